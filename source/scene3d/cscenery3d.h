#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVector>

#include <atomic>
#include <memory>

class CObject3D;
class CObjTableModel;
class CSceneryGlobalVar;
class QSqlTableModel;
struct ModelFootprint;

// An open 3D scenery project: the placed objects of one FNM scene name. It never touches a map
// page: every script leaves through aEvaluateJS, always for the 3D page (2).
//
// An object's id is its index in objects for the whole life of the project (a deleted object
// leaves an empty slot); its OBJ row is rowOf(id). Stored rows are found by their rowid, rows
// added since the last save by the order they were added in, so neither a deletion nor the
// re-sorting select after a save can make an id name another row.
class CScenery3D : public QObject
{
    Q_OBJECT

public:
    explicit CScenery3D(const QString& sceneName, QObject* parent = nullptr);
    ~CScenery3D() override;

    // Builds the objects of the OBJ rows and reads their models on the project's pool.
    bool loadScenery();

    // Positions in decimal degrees.
    bool add3D(const QString& dayModel, const QString& nightModel, double latDeg, double lonDeg);
    bool add3DObjWithDialog(double latDeg, double lonDeg);
    bool dup3DObj(const QString& modelName, double latDeg, double lonDeg);
    void del3DObj(const QString& markerName);
    void movePoly(int id, double latDeg, double lonDeg);
    // Positions in arc-seconds, the heading in degrees: the object of the 3D panel.
    void change3DObjLat(double latS);
    void change3DObjLon(double lonS);
    void rotate3DObj(double heading);
    // mode 0: a and b the latitude and longitude in degrees; 1: a the latitude in arc-seconds;
    // 2: b the longitude in arc-seconds. Collects the lines in jsLines and emits nothing.
    bool move3DObj(int id, double a, double b, int mode, bool withMarker);
    bool set3DObjOrientation(int id, double heading);
    void toggleDraggable();
    // x the longitude offset, y the latitude offset, in arc-seconds.
    void translateScene(const QPointF& delta);
    void updateMap();
    void clearObjects();
    bool updateCurObj(int id);
    bool isModelInM3D(const QString& name);
    int indexOfObject(const QString& name) const;
    void centerOnCurObj();
    // Writes the row cache in one transaction. On failure nothing is written, the cache is kept,
    // and saveError holds the database's text.
    bool saveScenery();
    // Drops every unsaved edit of the row cache and rebuilds the objects from the stored rows.
    // Asked for while a load runs, it runs once that load has ended.
    bool revertScenery();
    // The rows of the project that the next save keeps: the objects the project holds.
    int objectCount() const;
    // Tells the page whether the markers are draggable, as draggable says.
    void sendDragState();

    // The live object of an id, or nullptr.
    CObject3D* object(int id) const;
    // The objModel row of an object, or -1; the id of the object of a row, or -1.
    int rowOf(int id) const;
    int idOfRow(int row) const;

    // A load runs from loadScenery until LoadScene has been emitted; the object commands wait.
    bool isLoading() const { return loading; }
    QThreadPool* loaderPool() { return &pool; }

    CSceneryGlobalVar* settings;
    QString sceneName;
    unsigned int defaultScnno = 0;
    QList<CObject3D*> objects;
    QStringList jsLines;
    CObjTableModel* objModel = nullptr;
    QSqlTableModel* fnmModel = nullptr;
    CObject3D* curObj = nullptr;
    bool draggable = false;
    int runningWorkers = 0;
    int curId = -1;
    // Set by every edit, cleared by a successful save; setChanged tells aModifiedChanged.
    bool modified = false;
    QString saveError;     // the database's text of the last failed save
    QString saveStatement; // the statement that failed

    static constexpr int kMaxModelName = 256; // MOD.name

signals:
    void avance(QString msg);
    void LoadScene();
    void aEvaluateJS(QString js, int mapType);
    void aModifiedChanged(bool modified);

public slots:
    void avance3D(QString msg);
    void errorString(QString msg);
    void decCounter();
    void setChanged(bool value);

private:
    void emitLines();
    void emitScript(const QString& script);
    bool refusedDuringLoad(const char* command) const;
    CObject3D* panelObject() const;
    void selectObjModel();
    void setRowPosition(int row, double latS, double lonS);
    void applyModelResult(int generation, const QString& model, const ModelFootprint& result);
    void finishLoad();

    bool loading = false;
    bool reloadPending = false;
    bool revertPending = false;
    int loadGeneration = 0;
    QHash<QString, QVector<int>> loadingModels; // model name -> ids of its objects
    std::shared_ptr<std::atomic<bool>> cancelled;
    QThreadPool pool;

    int selectedRows = 0;          // rows read by the last select; added rows follow them
    QHash<qint64, int> rowOfRowid; // stored rows, as placed by the last select
    QHash<qint64, int> idOfRowid;
    QList<int> pendingIds;      // the objects of the added rows, in the model's order
    QSet<qint64> removedRowids; // stored rows marked for removal
};
