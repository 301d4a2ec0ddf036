#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

class CObject3D;
class CSceneryGlobalVar;
class QSqlTableModel;

// An open 3D scenery project: the placed objects of one FNM scene name. It never touches a map
// page: every script leaves through aEvaluateJS, always for the 3D page (2).
class CScenery3D : public QObject
{
    Q_OBJECT

public:
    explicit CScenery3D(const QString& sceneName, QObject* parent = nullptr);
    ~CScenery3D() override;

    // Positions in decimal degrees.
    bool add3DObjWithDialog(double latDeg, double lonDeg);
    bool dup3DObj(const QString& modelName, double latDeg, double lonDeg);
    void del3DObj(const QString& markerName);
    void movePoly(int id, double latDeg, double lonDeg);
    void toggleDraggable();
    // x the longitude offset, y the latitude offset, in arc-seconds.
    void translateScene(const QPointF& delta);
    void updateMap();
    // The live object of an id, or nullptr.
    CObject3D* object(int id) const;

    CSceneryGlobalVar* settings;
    QString sceneName;
    unsigned int defaultScnno = 0;
    QList<CObject3D*> objects;
    QStringList jsLines;
    QSqlTableModel* objModel = nullptr;
    QSqlTableModel* fnmModel = nullptr;
    CObject3D* curObj = nullptr;
    bool draggable = false;
    int runningWorkers = 0;
    int curId = -1;
    bool modified = false;

signals:
    void avance(QString msg);
    void LoadScene();
    void aEvaluateJS(QString js, int mapType);

public slots:
    void avance3D(QString msg);
    void errorString(QString msg);
    void decCounter();
    void setChanged(bool value);
};
