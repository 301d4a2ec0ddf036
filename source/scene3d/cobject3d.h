#pragma once

#include <QGraphicsObject>
#include <QPolygonF>
#include <QString>
#include <QStringList>

class CGlobalVar;
class CModel3D;
class CSceneryGlobalVar;
class QGraphicsPolygonItem;
class QSqlDatabase;
class QSqlRecord;

// What reading one model from the model database gives its objects. It is a plain value, so a
// worker thread can hand it over to the GUI thread, which applies it to every object of the model.
struct ModelFootprint
{
    enum Status { Found, Missing, DatabaseError };
    Status status = Missing;
    int modelType = 0;
    QPolygonF footprint;
    bool computed = false;   // the outline was computed (and stored) by this read
    qint64 vertexCount = 0;  // the sum of nvtx over the model's lod 0 rows, when computed
    bool nightModel = false; // its rows were skipped because its name ends with N
    QString errorText;       // the driver's text, for DatabaseError
};

// One placed 3D object of the open 3D project: one row of the OBJ table, the name of its marker
// on the 3D map page ("<day model> <id>") and the footprint of its model.
class CObject3D : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit CObject3D(QGraphicsItem* parent = nullptr);
    // An object from an OBJ row.
    CObject3D(const QSqlRecord& objRow, bool usePosition, QGraphicsItem* parent = nullptr);
    ~CObject3D() override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    // Splits a marker name into the model name (the text before the last space) and the object
    // id (the last word). Model names may hold spaces, so the id is always taken from the end.
    // False when there is no space or the last word is not a decimal number.
    static bool splitMarkerName(const QString& markerName, QString* modelName, int* id);
    // The model name of a marker name: the text before its last space, or all of it.
    static QString markerModelName(const QString& markerName);

    void updateQgt();
    // The page lines of the object's footprint ("path = [" ... "];"), after its marker line
    // when withMarker is set.
    QStringList mapScript(bool withMarker) const;
    // Reads the object's model on the settings' M3D connection (the GUI thread's) and applies it.
    bool readFromM3D();
    void footprintFromUnion(CModel3D* part);
    void footprintFromTriangles(CModel3D* part);
    void applyFootprint(const ModelFootprint& result);

    // The work of readFromM3D for one model, on a connection that belongs to the calling thread.
    // It touches no object, so a pool job runs it once for every object of the model.
    static ModelFootprint readModel(const QSqlDatabase& db, const QString& model);
    // The texts a missing model and a database error give the log.
    static QString missingModelText(const QString& model);
    static QString databaseErrorText(const QString& model, const QString& error);
    // Appends text and a line feed to "data/missingFiles.txt"; safe from any thread.
    static void appendMissingFile(const QString& text);
    // The OBJ keys of a position in arc-seconds: xk and yk, and the globe-tile key qgt, on the
    // settings' globe table.
    static void positionKeys(double latS, double lonS, int* xk, int* yk, int* qgt);
    // The same keys on the globe table of grid, for a writer that runs without the settings object.
    static void positionKeys(const CGlobalVar& grid, double latS, double lonS, int* xk, int* yk, int* qgt);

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
    // The SQLite rowid of the object's OBJ row, 0 until the row is stored.
    qint64 rowid = 0;

signals:
    void finished();
    void error(QString err);
    void avance(QString msg);

public slots:
    void process();
};
