#pragma once

#include <QGraphicsObject>
#include <QString>

class CSceneryGlobalVar;
class QGraphicsPolygonItem;

// One placed 3D object of the open 3D project: one row of the OBJ table, the name of its marker
// on the 3D map page ("<day model> <id>") and the footprint of its model.
class CObject3D : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit CObject3D(QGraphicsItem* parent = nullptr);
    ~CObject3D() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    // Splits a marker name into the model name (the text before the last space) and the object
    // id (the last word). Model names may hold spaces, so the id is always taken from the end.
    // False when there is no space or the last word is not a decimal number.
    static bool splitMarkerName(const QString& markerName, QString* modelName, int* id);
    // The model name of a marker name: the text before its last space, or all of it.
    static QString markerModelName(const QString& markerName);

    CSceneryGlobalVar* settings;
    bool usePosition = false;
    QString markerName;
    int id = 0;
    int modelType = 0;
    int qgt = 0;
    int type = 1;
    int xk = 0;
    int yk = 0;
    qint64 kind = 0x6d6f626a;
    int flag = 0;
    QString mday;
    QString nday;
    double lon = 0;
    double lat = 0;
    double xori = 0;
    double yori = 0;
    double zori = 0;
    int fobj = 0;
    int nozb = 0;
    int nozu = 0;
    int pm1 = 0;
    int pm2 = 0;
    QString name;
    QString desc;
    unsigned int scn = 0;
    QGraphicsPolygonItem* footprintItem = nullptr;

signals:
    void finished();
    void error(QString err);
    void avance(QString msg);

public slots:
    void process();
};
