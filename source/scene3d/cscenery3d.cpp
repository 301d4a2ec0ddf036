/*
 * Keeps one scene's objects in step across the cached OBJ rows, the CObject3D instances and the
 * map page, which is driven by script text. An object's id is its index in objects; rowids link
 * stored rows to ids, and pendingIds does so for rows added since the last select. loadScenery
 * builds the objects and starts one pool job per distinct model, and the last result to arrive
 * leads to finishLoad. Edits of single objects are refused while that runs, and reach the database
 * only in saveScenery. Reloads and reverts asked for during a load wait for its end.
 */
#include "cscenery3d.h"

#include "angles.h"
#include "cdialog3dobj.h"
#include "ciodatabase.h"
#include "cmapscript.h"
#include "cmodeljob.h"
#include "cobject3d.h"
#include "cobjtablemodel.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "cview3dprop.h"
#include "maptype.h"
#include "sqlmgr.h"
#include "ui_cdialog3dobj.h"

#include <QDebug>
#include <QDialog>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTextEdit>
#include <QThread>

#include <cmath>

namespace {

// The OBJ columns the project addresses by index.
constexpr int kColQgt = 0;
constexpr int kColXk = 2;
constexpr int kColYk = 3;
// Also the sort column of objModel, so stored objects of the same model get consecutive ids in a
// load.
constexpr int kColMday = 6;
constexpr int kColLon = 8;
constexpr int kColLat = 9;
constexpr int kColYori = 11;

// Both values go through a single arg() call, so a model name that holds "%2" comes out unchanged.
QString progressText(const QString& model, qint64 vertices)
{
    // The texts a job's object would have given the log itself.
    return CObject3D::tr("CObject3D::readFromM3D : objet lod=0 %1 début traitement (%2 vertices) ")
        .arg(model, QString::number(vertices));
}

QString nightModelText(const QString& model)
{
    // tr() is called on CObject3D, so the text is looked up in that class's translation context,
    // where readFromM3D has the same one.
    return CObject3D::tr("CObject3D::readFromM3D : l'objet %1 est un modèle de nuit (nom terminé par "
                         "N) : pas d'emprise")
        .arg(model);
}

} // namespace

// Selects the rows but builds no object: that is left to loadScenery. FNM has to be read before
// OBJ, because the scnno values found there make up the OBJ filter.
CScenery3D::CScenery3D(const QString& name, QObject* parent)
    : QObject(parent), settings(CSceneryGlobalVar::instance()), sceneName(name),
      cancelled(std::make_shared<std::atomic<bool>>(false))
{
    // Ids and marker names follow the row indexes of the project.
    settings->object3DCounter = 0;
    pool.setMaxThreadCount(QThread::idealThreadCount());

    const QSqlDatabase db = QSqlDatabase::database(settings->connOBJ);
    fnmModel = new QSqlTableModel(this, db);
    fnmModel->setTable(QStringLiteral("FNM"));
    fnmModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // The filter is raw SQL: the name goes in as a literal the driver quotes, so O'HARE is a name.
    QSqlField sceneField(QStringLiteral("scene"), QVariant::String);
    sceneField.setValue(sceneName);
    if (db.driver())
        fnmModel->setFilter(QStringLiteral("scene=") + db.driver()->formatValue(sceneField));
    fnmModel->select();
    // The model fetches its rows in batches when the driver cannot tell the result's size, as with
    // SQLite, and rowCount() counts only those fetched. Without this loop a long result would be
    // cut short.
    while (fnmModel->canFetchMore())
        fnmModel->fetchMore();

    QStringList equalities;
    for (int row = 0; row < fnmModel->rowCount(); ++row) {
        const uint scnno = fnmModel->record(row).value(QStringLiteral("scnno")).toUInt();
        // The first row's number is the one add3D gives to new objects.
        if (row == 0)
            defaultScnno = scnno;
        equalities << QStringLiteral("scn=%1").arg(scnno);
    }
    // An empty filter would select the OBJ rows of all scenes. With scnno 3 and 7 the filter reads
    // "scn=3 or scn=7"; with no FNM row it reads "scn=0".
    if (equalities.isEmpty())
        equalities << QStringLiteral("scn=0");

    objModel = new CObjTableModel(this, db);
    objModel->setTable(QStringLiteral("OBJ"));
    // Edits stay in the model's cache until saveScenery writes them with its own statements. That
    // cache is also what lets isDirty() name the changed cells and revertAll() drop them.
    objModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    objModel->setFilter(equalities.join(QStringLiteral(" or ")));
    objModel->setSort(kColMday, Qt::AscendingOrder);
    selectObjModel();
}

CScenery3D::~CScenery3D()
{
    // Jobs that have not started are dropped; the running ones hold no object, so they are only
    // waited for, and whatever they post is discarded with this object.
    cancelled->store(true);
    pool.clear();
    pool.waitForDone();
    loading = false;
    settings->object3DCounter = 0;
    // Slots of deleted objects hold null, which delete accepts.
    qDeleteAll(objects);
    objects.clear();
}

// ---- Rows and ids ----

void CScenery3D::selectObjModel()
{
    // select() throws away unsubmitted changes, so a caller must have stored them, as saveScenery
    // has, or mean to lose them, as revertScenery does.
    objModel->select();
    while (objModel->canFetchMore())
        objModel->fetchMore();
    // The boundary between stored and added rows: rows below it came from the database, rows from
    // it on were appended by add3D. It holds until the next select, because removing a stored row
    // only marks it and moves nothing.
    selectedRows = objModel->rowCount();
    rowOfRowid.clear();
    for (int row = 0; row < selectedRows; ++row)
        rowOfRowid.insert(objModel->rowidOf(row), row);
}

CObject3D* CScenery3D::object(int id) const
{
    // Null stands for an id out of range as well as for a deleted object, whose slot is kept
    // empty. Callers have to test the result.
    return id >= 0 && id < objects.size() ? objects.at(id) : nullptr;
}

int CScenery3D::rowOf(int id) const
{
    const CObject3D* found = object(id);
    if (!found)
        return -1;
    // A stored object is found by its rowid, since its row number changes when a save sorts the
    // rows again.
    if (found->rowid != 0)
        return rowOfRowid.value(found->rowid, -1);
    // An added row has no rowid yet, so its place follows from its position in pendingIds. With 10
    // selected rows and pendingIds {12, 14}, id 14 is at row 11.
    const int added = pendingIds.indexOf(id);
    return added < 0 ? -1 : selectedRows + added;
}

// The inverse of rowOf. It gives -1 for a row without an object: a stored row marked for removal,
// or any row between clearObjects and the next load.
int CScenery3D::idOfRow(int row) const
{
    if (row < 0 || row >= objModel->rowCount())
        return -1;
    if (row < selectedRows)
        return idOfRowid.value(objModel->rowidOf(row), -1);
    const int added = row - selectedRows;
    return added < pendingIds.size() ? pendingIds.at(added) : -1;
}

// Stores a position into a row: the longitude in [0, 1296000) and the keys computed from it.
void CScenery3D::setRowPosition(int row, double latS, double lonS)
{
    // A longitude of -3600 is stored as 1292400. The keys below are computed from this wrapped
    // value, so the row's lon and its keys agree.
    const double storedLon = arcsecZeroToTurn(lonS);
    int xk = 0;
    int yk = 0;
    int qgt = 0;
    // At 180 degrees storedLon is 648000, and 648000 / 2531.25 gives globe column 256, which
    // enters qgt as 256 << 16.
    CObject3D::positionKeys(latS, storedLon, &xk, &yk, &qgt);
    objModel->setData(objModel->index(row, kColLon), storedLon);
    objModel->setData(objModel->index(row, kColLat), latS);
    objModel->setData(objModel->index(row, kColQgt), qgt);
    objModel->setData(objModel->index(row, kColXk), xk);
    objModel->setData(objModel->index(row, kColYk), yk);
    // Only the keys are copied to the object. Its lat and lon are left to the caller, because
    // move3DObj may keep a longitude there that is not wrapped.
    const int id = idOfRow(row);
    if (CObject3D* placed = object(id)) {
        placed->xk = xk;
        placed->yk = yk;
        placed->qgt = qgt;
    }
}

// ---- Scripts ----

void CScenery3D::emitLines()
{
    // The lines are joined without a separator, so each one brings its own line feed or semicolon.
    // jsLines stays filled afterwards, which is why the methods that build a script clear it
    // first.
    emit aEvaluateJS(jsLines.join(QString()), MapType::Map3D);
}

void CScenery3D::emitScript(const QString& script)
{
    emit aEvaluateJS(script, MapType::Map3D);
}

// Commands that touch single objects call this first and return at once when it gives true, before
// anything has changed.
bool CScenery3D::refusedDuringLoad(const char* command) const
{
    if (!loading)
        return false;
    // The page holds no marker of this project until the load is complete, and the objects'
    // footprints are still being read: an edit now would reach the wrong marker, or none.
    qDebug().noquote()
        << QStringLiteral("CScenery3D::%1 : refused while the project loads").arg(QLatin1String(command));
    return true;
}

CObject3D* CScenery3D::panelObject() const
{
    if (!settings->view3DProp)
        return nullptr;
    CObject3D* shown = settings->view3DProp->object.data();
    // The id alone would not do: an object of another project can carry the same number. The
    // panel's object counts only if it is the very instance held under that id.
    return shown && object(shown->id) == shown ? shown : nullptr;
}

// ---- Loading ----

bool CScenery3D::loadScenery()
{
    // True here means that the request was noted, not that a load started: finishLoad starts it
    // later.
    if (loading) {
        reloadPending = true;
        return true;
    }
    if (!objects.isEmpty())
        clearObjects();
    // The CObject3D constructor takes its id from this counter, so it has to be back at 0 before
    // the first object is built.
    settings->object3DCounter = 0;
    jsLines.clear();
    qDebug().noquote() << QStringLiteral("\n-------------------------\n %2 %1 objects")
                              .arg(QString::number(objModel->rowCount()), sceneName);
    runningWorkers = 0;
    // Each job's callback carries this number. A result from an earlier load no longer matches it
    // and is dropped by applyModelResult.
    ++loadGeneration;
    loadingModels.clear();
    // Both id maps are rebuilt in the row loop. Added rows come after all stored ones, so
    // appending in row order puts each id at the offset rowOf expects.
    pendingIds.clear();
    idOfRowid.clear();

    QStringList models; // in the order of their first object
    for (int row = 0; row < objModel->rowCount(); ++row) {
        const qint64 rowid = objModel->rowidOf(row);
        // A stored row marked for removal stays in the model until the next save.
        if (rowid != 0 && removedRowids.contains(rowid))
            continue;
        auto* placed = new CObject3D(objModel->record(row), false);
        placed->rowid = rowid;
        // The counter is shared through the settings, while here the id must equal the index in
        // objects. When it differs, the marker name is made again too, because del3DObj reads the
        // id back from it.
        if (placed->id != objects.size()) {
            placed->id = objects.size();
            placed->markerName = QStringLiteral("%1 %2").arg(placed->mday, QString::number(placed->id));
        }
        objects.append(placed);
        if (rowid != 0)
            idOfRowid.insert(rowid, placed->id);
        else
            pendingIds.append(placed->id);
        // Objects are grouped by day model, so a model placed forty times is read once and its
        // result is applied to forty ids.
        auto models3D = loadingModels.find(placed->mday);
        if (models3D == loadingModels.end()) {
            models << placed->mday;
            loadingModels.insert(placed->mday, {placed->id});
        } else {
            models3D->append(placed->id);
        }
    }

    // Set before any result can be applied, since applyModelResult and decCounter ignore calls
    // while it is false.
    loading = true;
    // Without objects no job would ever report back, so the load is finished here.
    if (objects.isEmpty()) {
        finishLoad();
        return true;
    }
    // Counts objects, not jobs. With three objects of one model and two of another it starts at 5,
    // and the two results take off 3 and 2.
    runningWorkers = objects.size();
    // A connection belongs to its thread: the jobs get the file, not the GUI thread's connection.
    const QString m3dPath = QSqlDatabase::database(settings->connM3D).databaseName();
    const int generation = loadGeneration;
    for (const QString& model : models) {
        // The callback is delivered to this object's thread, so it can touch the objects without a
        // lock. It captures the generation and the model by value, because a later load may be
        // current by the time it runs.
        pool.start(new CModelJob(
            m3dPath, model, this,
            [this, generation, model](const ModelFootprint& result) {
                applyModelResult(generation, model, result);
            },
            cancelled));
    }
    return true;
}

void CScenery3D::applyModelResult(int generation, const QString& model, const ModelFootprint& result)
{
    if (generation != loadGeneration || !loading)
        return;
    // take() removes the group, so its objects cannot be counted down twice. It also leaves a
    // local list, which stays valid if the last countdown below starts a new load and clears
    // loadingModels.
    const QVector<int> ids = loadingModels.take(model);
    if (result.computed)
        avance3D(progressText(model, result.vertexCount));
    if (result.nightModel)
        avance3D(nightModelText(model));
    for (int id : ids) {
        if (CObject3D* placed = object(id))
            placed->applyFootprint(result);
        // Reported once per object, so a missing model placed three times gives three lines in the
        // log and in the file.
        if (result.status == ModelFootprint::Missing) {
            const QString text = CObject3D::missingModelText(model);
            errorString(text);
            CObject3D::appendMissingFile(text);
        } else if (result.status == ModelFootprint::DatabaseError) {
            errorString(CObject3D::databaseErrorText(model, result.errorText));
        }
        // Must come last for each object: at zero it runs finishLoad, which may delete all objects
        // for a pending reload. Zero is reached only at the last id of the last model, so the loop
        // has nothing left to visit then.
        decCounter();
    }
}

void CScenery3D::decCounter()
{
    if (!loading || runningWorkers <= 0)
        return;
    if (--runningWorkers > 0)
        return;
    finishLoad();
}

// Builds the page lines of the whole project in jsLines, ends the loading state and announces it
// with LoadScene, then runs a reload or revert that was put off.
void CScenery3D::finishLoad()
{
    jsLines.clear();
    for (const CObject3D* placed : qAsConst(objects)) {
        if (!placed)
            continue;
        // The page variable path is assigned anew for each object, so the polygon line has to
        // follow its own object's path directly.
        jsLines << placed->mapScript(true)
                << QStringLiteral("\nadd3DPolyMarker(path,%1);").arg(placed->modelType);
    }
    // Cleared before the signal and the deferred calls: while it is true, commands from a
    // LoadScene handler would be refused, and the revert or reload would be put off again.
    loading = false;
    emit LoadScene();
    avance3D(tr("Chargement terminé"));
    // A revert reloads too: it takes the place of a reload asked for at the same time.
    if (revertPending) {
        // The flags are reset before the call, because a load without objects comes back into
        // finishLoad at once and would find them still set, without end.
        revertPending = false;
        reloadPending = false;
        revertScenery();
    } else if (reloadPending) {
        reloadPending = false;
        updateMap();
    }
}

void CScenery3D::updateMap()
{
    if (loading) {
        // The objects of the running load are still being read; the reload follows it.
        reloadPending = true;
        qDebug() << "CScenery3D::updateMap : deferred until the running load is complete";
        return;
    }
    // The page is emptied before the objects go, so it keeps no marker whose id the next load will
    // give to another object.
    emitScript(QStringLiteral("clearAll3DPolyMarker();"));
    emitScript(QStringLiteral("clearAllOBJMarker();"));
    clearObjects();
    if (settings->lwDebug)
        settings->lwDebug->clear();
    settings->object3DCounter = 0;
    loadScenery();
}

void CScenery3D::clearObjects()
{
    if (refusedDuringLoad("clearObjects"))
        return;
    qDeleteAll(objects);
    objects.clear();
    // Both would otherwise refer to a deleted object. With curId at -1, updateCurObj sends no
    // deselect for it.
    curObj = nullptr;
    curId = -1;
    // The added rows stay in the cache without an object until the next load gives them one.
    for (int& id : pendingIds)
        id = -1;
    // pendingIds keeps its length above, since an entry's position gives its row; only the ids in
    // it are voided.
    idOfRowid.clear();
}

// ---- Objects ----

bool CScenery3D::add3D(const QString& dayModel, const QString& nightModel, double latDeg, double lonDeg)
{
    if (refusedDuringLoad("add3D"))
        return false;
    // Tested before an object, a row or a script exists, so a refused position leaves no trace.
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg))
        return false;
    auto* placed = new CObject3D();
    objects.append(placed);
    if (placed->id != objects.size() - 1)
        placed->id = objects.size() - 1;
    const int id = placed->id;
    // In one arg(): a model name may hold "%1", which a second arg() would fill.
    placed->markerName = QStringLiteral("%1 %2").arg(dayModel, QString::number(id));
    placed->mday = dayModel;
    placed->nday = nightModel;
    placed->lat = latDeg * kArcsecPerDegree;
    placed->lon = arcsecZeroToTurn(lonDeg * kArcsecPerDegree);
    placed->scn = defaultScnno;
    CObject3D::positionKeys(placed->lat, placed->lon, &placed->xk, &placed->yk, &placed->qgt);
    // Reads the model at once on this thread's connection. The result is not tested: an object
    // whose model is missing is still added, with an empty footprint and type 0.
    placed->readFromM3D();

    QSqlRecord row = objModel->record();
    row.setValue(QStringLiteral("qgt"), placed->qgt);
    row.setValue(QStringLiteral("type"), placed->type);
    row.setValue(QStringLiteral("xk"), placed->xk);
    row.setValue(QStringLiteral("yk"), placed->yk);
    row.setValue(QStringLiteral("kind"), placed->kind);
    row.setValue(QStringLiteral("flag"), placed->flag);
    row.setValue(QStringLiteral("mday"), placed->mday);
    row.setValue(QStringLiteral("nday"), placed->nday);
    row.setValue(QStringLiteral("lon"), placed->lon);
    row.setValue(QStringLiteral("lat"), placed->lat);
    row.setValue(QStringLiteral("xori"), placed->xori);
    row.setValue(QStringLiteral("yori"), placed->yori);
    row.setValue(QStringLiteral("zori"), placed->zori);
    row.setValue(QStringLiteral("fobj"), placed->fobj);
    row.setValue(QStringLiteral("nozb"), placed->nozb);
    row.setValue(QStringLiteral("nozu"), placed->nozu);
    row.setValue(QStringLiteral("pm1"), placed->pm1);
    row.setValue(QStringLiteral("pm2"), placed->pm2);
    row.setValue(QStringLiteral("name"), placed->name);
    row.setValue(QStringLiteral("desc"), placed->desc);
    row.setValue(QStringLiteral("scn"), placed->scn);
    const int rowidField = row.indexOf(QStringLiteral("rowid"));
    // A field that is not generated is left out of the inserted row. Its rowid therefore reads as
    // 0, the mark of a row not yet stored, and SQLite assigns one at the save.
    if (rowidField >= 0)
        row.setGenerated(rowidField, false);
    // Row -1 appends at the end, so the new row sits at selectedRows plus the index that its id
    // gets in pendingIds on the next line. The two calls belong together.
    objModel->insertRecord(-1, row);
    pendingIds.append(id);

    jsLines.clear();
    jsLines << placed->mapScript(true) << QStringLiteral("\nadd3DPolyMarker(path,%1);").arg(placed->modelType)
            << QStringLiteral("\nshow3DPoly(true);");
    emitLines();
    setChanged(true);
    sendDragState();
    qDebug() << "CScenery3D::add3D" << placed->markerName << objects.size() << id;
    // The result is ignored: when the model is absent the user is warned and nothing becomes
    // current, but the object has been added all the same.
    updateCurObj(id);
    return true;
}

bool CScenery3D::add3DObjWithDialog(double latDeg, double lonDeg)
{
    if (refusedDuringLoad("add3DObjWithDialog"))
        return false;
    CDialog3DObj dialog;
    if (CUserPrompt::exec(&dialog) != QDialog::Accepted)
        return false;
    const QString day = dialog.ui->edObjDay->text();
    const QString night = dialog.ui->edObjNight->text();
    // The name becomes a MOD key and, in the exports, a file name.
    if (day.trimmed().isEmpty() || day.size() > kMaxModelName || !CIODataBase::isSafePathComponent(day)) {
        CUserPrompt::warning(
            nullptr, tr("Objet 3D"),
            tr("Le nom \"%1\" n'est pas accepté : il faut de 1 à %2 caractères, sans /, \\, : "
               "ni caractère de contrôle.")
                .arg(day, QString::number(kMaxModelName)));
        return false;
    }
    return add3D(day, night, latDeg, lonDeg);
}

bool CScenery3D::dup3DObj(const QString& modelName, double latDeg, double lonDeg)
{
    if (refusedDuringLoad("dup3DObj"))
        return false;
    QSqlQuery query(QSqlDatabase::database(settings->connM3D));
    query.prepare(QStringLiteral("SELECT rowid FROM MOD WHERE name = ? AND lod = 0 ORDER BY rowid"));
    query.addBindValue(modelName);
    // A failing query ends the copy here, before any object or row is made.
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        return false;
    }
    query.finish();
    // Whether the model has rows does not stop the copy: the selection reports a missing model.
    add3D(modelName, CIODataBase::nightModelName(modelName), latDeg, lonDeg);
    return true;
}

// Mode 0 takes both coordinates in degrees, mode 1 only a latitude and mode 2 only a longitude,
// both in arc-seconds; 48.5 degrees in mode 0 becomes 174600. It changes the object and its row
// and fills jsLines, but the caller sends the lines and marks the project as changed.
bool CScenery3D::move3DObj(int id, double a, double b, int mode, bool withMarker)
{
    if (refusedDuringLoad("move3DObj"))
        return false;
    CObject3D* placed = object(id);
    const int row = rowOf(id);
    if (!placed || row < 0)
        return false;
    double latS = placed->lat;
    double lonS = placed->lon;
    switch (mode) {
    case 0:
        latS = a * kArcsecPerDegree;
        lonS = arcsecZeroToTurn(b * kArcsecPerDegree);
        break;
    case 1:
        latS = a;
        break;
    case 2:
        lonS = b; // the object keeps the value as given; its row stores it wrapped
        break;
    default:
        return false;
    }
    // The only check on the new values, made before the object or the row is touched.
    if (!std::isfinite(latS) || !std::isfinite(lonS))
        return false;
    curObj = placed;
    placed->lat = latS;
    placed->lon = lonS;
    setRowPosition(row, latS, lonS);

    jsLines.clear();
    jsLines << placed->mapScript(withMarker) << QStringLiteral("list3DPoly[%1].setPath(path);").arg(id);
    // Modes 1 and 2 move the marker by script. movePoly, which follows a drag on the map, uses
    // mode 0 and gets no such line.
    if (mode == 1 || mode == 2) {
        // The page takes longitudes around zero: 1292400 arc-seconds goes out as -1 degree.
        jsLines << QStringLiteral("moveOBJMarker(%1,%2,%3);")
                       .arg(QString::number(id), CMapScript::number8(latS / kArcsecPerDegree),
                            CMapScript::number8(arcsecPlusMinusHalfTurn(lonS) / kArcsecPerDegree));
    }
    return true;
}

void CScenery3D::movePoly(int id, double latDeg, double lonDeg)
{
    if (refusedDuringLoad("movePoly"))
        return;
    if (!move3DObj(id, latDeg, lonDeg, 0, false))
        return;
    emitLines();
    setChanged(true);
    // A drag on the map of the object the panel shows: the panel follows it. Filling the panel is
    // not an edit, so its boxes' rounded values must not come back into the row.
    CObject3D* shown = panelObject();
    if (shown && shown == object(id)) {
        // The former value is put back, rather than true, so that edits already disabled by
        // someone else stay disabled.
        const bool enabled = settings->prop3DEnabled;
        settings->prop3DEnabled = false;
        settings->view3DProp->updateView();
        settings->prop3DEnabled = enabled;
    }
}

void CScenery3D::change3DObjLat(double latS)
{
    if (refusedDuringLoad("change3DObjLat"))
        return;
    CObject3D* shown = panelObject();
    if (!shown || !std::isfinite(latS))
        return;
    // Set before updateView, so the panel is refilled with the new latitude and not the old one;
    // move3DObj then stores it in the row.
    shown->lat = latS;
    settings->view3DProp->updateView();
    if (!move3DObj(shown->id, latS, 0, 1, false))
        return;
    emitLines();
    setChanged(true);
}

void CScenery3D::change3DObjLon(double lonS)
{
    if (refusedDuringLoad("change3DObjLon"))
        return;
    CObject3D* shown = panelObject();
    if (!shown || !std::isfinite(lonS))
        return;
    // The object and the panel keep the value as given: with -3600 they hold -3600, while the row
    // gets 1292400.
    shown->lon = lonS;
    settings->view3DProp->updateView();
    if (!move3DObj(shown->id, 0, lonS, 2, false))
        return;
    emitLines();
    setChanged(true);
}

// Stores the heading as given, without wrapping it, and has mapScript turn the footprint. Like
// move3DObj it only fills jsLines; rotate3DObj sends them and marks the change. The marker needs
// no line, since the position stays.
bool CScenery3D::set3DObjOrientation(int id, double heading)
{
    if (refusedDuringLoad("set3DObjOrientation"))
        return false;
    CObject3D* placed = object(id);
    const int row = rowOf(id);
    if (!placed || row < 0 || !std::isfinite(heading))
        return false;
    objModel->setData(objModel->index(row, kColYori), heading);
    jsLines.clear();
    curObj = placed;
    placed->yori = heading;
    jsLines << placed->mapScript(false) << QStringLiteral("list3DPoly[%1].setPath(path);").arg(id);
    return true;
}

void CScenery3D::rotate3DObj(double heading)
{
    if (refusedDuringLoad("rotate3DObj"))
        return;
    CObject3D* shown = panelObject();
    if (!shown || !set3DObjOrientation(shown->id, heading))
        return;
    emitLines();
    setChanged(true);
}

void CScenery3D::del3DObj(const QString& markerName)
{
    if (refusedDuringLoad("del3DObj"))
        return;
    if (CUserPrompt::question(nullptr, tr("Effacer un objet 3D"),
                              tr("Souhaitez vous effacer %1 ?").arg(markerName),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    int id = -1;
    // Only the number after the last space is used: "HANGAR B 12" gives id 12.
    if (!CObject3D::splitMarkerName(markerName, nullptr, &id))
        return;
    CObject3D* placed = object(id);
    const int row = rowOf(id);
    if (!placed || row < 0)
        return;
    if (placed->rowid != 0) {
        // A stored row stays in the model, marked, until the save deletes it by its rowid.
        removedRowids.insert(placed->rowid);
        idOfRowid.remove(placed->rowid);
        // With manual submit this only marks the row, so the row count, selectedRows and the
        // numbers of the other stored rows stay as they are.
        objModel->removeRows(row, 1);
    } else {
        // An added row leaves the model at once, and the added rows after it move up.
        objModel->removeRows(row, 1);
        // Uses the row number found before the removal: with 10 selected rows, row 11 is entry 1.
        // Dropping that entry moves the later ids up together with their rows.
        pendingIds.removeAt(row - selectedRows);
    }
    // The slot is emptied, not removed: the ids of later objects are their indexes and are also
    // known to the page.
    objects[id] = nullptr;
    delete placed;
    curObj = nullptr;
    // One arg() call fills both places of %1.
    emitScript(QStringLiteral("delOBJMarker(%1); delPath(%1);").arg(id));
    setChanged(true);
}

void CScenery3D::toggleDraggable()
{
    draggable = !draggable;
    sendDragState();
}

// The flag is kept here and the page is only told its value, so add3D sends it again once the new
// marker exists.
void CScenery3D::sendDragState()
{
    emitScript(draggable ? QStringLiteral("set3DDraggable(true);")
                         : QStringLiteral("set3DDraggable(false);"));
}

// Shifts the rows by an offset in arc-seconds, x to the east and y to the north, so (3600, 0) is
// one degree east. Only rows and keys change; the objects' lat and lon and the page follow at the
// next load, which builds them from the rows.
void CScenery3D::translateScene(const QPointF& delta)
{
    if (!std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return;
    for (int row = 0; row < objModel->rowCount(); ++row) {
        const qint64 rowid = objModel->rowidOf(row);
        if (rowid != 0 && removedRowids.contains(rowid))
            continue;
        const double lonS = objModel->data(objModel->index(row, kColLon)).toDouble() + delta.x();
        const double latS = objModel->data(objModel->index(row, kColLat)).toDouble() + delta.y();
        setRowPosition(row, latS, lonS);
    }
}

bool CScenery3D::updateCurObj(int id)
{
    if (refusedDuringLoad("updateCurObj"))
        return false;
    CObject3D* target = object(id);
    if (!target)
        return false;
    // The deselect names the object the page has selected, with that object's own type.
    if (const CObject3D* selected = object(curId)) {
        // Skipped when curId is -1 or its object was deleted, since object() then gives null.
        jsLines.clear();
        jsLines << QStringLiteral("setSelected(%1,%2);").arg(curId).arg(selected->modelType);
        emitLines();
    }
    qDebug() << "CScenery3D::updateCurObj" << objects.size() << id;
    if (!isModelInM3D(target->mday)) {
        // The page no longer selects the former object, and the one asked for cannot be shown:
        // nothing is current, so no edit of the panel reaches an object the user did not pick.
        curObj = nullptr;
        if (settings->view3DProp)
            settings->view3DProp->setItem(nullptr);
        return false;
    }
    curObj = target;
    curId = id;
    jsLines.clear();
    jsLines << QStringLiteral("setSelected(%1,255);").arg(id);
    emitLines();
    return true;
}

// Any row of that name counts, whatever its lod. False covers both a failed query and an absent
// model, and the user has been told in either case.
bool CScenery3D::isModelInM3D(const QString& name)
{
    QSqlQuery query(QSqlDatabase::database(settings->connM3D));
    query.prepare(QStringLiteral("SELECT rowid FROM MOD WHERE name = ? LIMIT 1"));
    query.addBindValue(name);
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        return false;
    }
    if (query.next())
        return true;
    CUserPrompt::warning(
        nullptr, QString(),
        tr("L'objet %1 est absent de la base M3D.\nImpossible d'en examiner les propriétés.").arg(name),
        QMessageBox::Ok);
    return false;
}

// With 10 stored rows, 2 added and 3 of the stored ones marked for removal, the count is 12 - 3 =
// 9.
int CScenery3D::objectCount() const
{
    // A stored row marked for removal stays in the model until the save; an added one leaves it.
    return objModel->rowCount() - removedRowids.size();
}

int CScenery3D::indexOfObject(const QString& name) const
{
    for (int id = 0; id < objects.size(); ++id) {
        if (objects.at(id) && objects.at(id)->mday == name)
            return id;
    }
    // No match gives the list's size, not -1, so callers compare with that. Slots of deleted
    // objects are passed over.
    return objects.size();
}

void CScenery3D::centerOnCurObj()
{
    if (!curObj)
        return;
    const QString script =
        CMapScript::setCenter(curObj->lat / kArcsecPerDegree, curObj->lon / kArcsecPerDegree);
    if (!script.isEmpty())
        emitScript(script);
}

// ---- Saving ----

bool CScenery3D::saveScenery()
{
    saveError.clear();
    saveStatement.clear();
    QSqlDatabase db = objModel->database();
    const QSqlDriver* driver = db.driver();
    const QSqlRecord table = db.record(objModel->tableName());
    QStringList columns;
    // Leaves out the rowid. The model selects the table's own columns first and in the table's
    // order, so c names the same column in this list and in objModel.
    for (int c = 0; c < CObjTableModel::kColumnCount && c < table.count(); ++c)
        columns << driver->escapeIdentifier(table.fieldName(c), QSqlDriver::FieldName);

    // Filled during the transaction but applied to the objects only after the commit, so a failed
    // save leaves them marked as not stored.
    QHash<int, qint64> storedIds; // object id -> the rowid its row gets
    // Inserts, updates and deletes succeed or fail together. On failure the model's cache,
    // pendingIds and removedRowids are untouched, and the same save can be tried again.
    bool ok = db.transaction();
    QSqlQuery query(db);
    QString failed;
    auto run = [&](const QString& what) {
        if (query.exec())
            return true;
        failed = what;
        return false;
    };

    if (ok) {
        QStringList marks;
        for (int c = 0; c < columns.size(); ++c)
            marks << QStringLiteral("?");
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(driver->escapeIdentifier(objModel->tableName(), QSqlDriver::TableName),
                     columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        for (int added = 0; ok && added < pendingIds.size(); ++added) {
            const int row = selectedRows + added;
            query.prepare(insert);
            for (int c = 0; c < columns.size(); ++c)
                query.addBindValue(objModel->data(objModel->index(row, c), Qt::EditRole));
            ok = run(QStringLiteral("INSERT"));
            // An entry of -1 is an added row whose object was cleared: the row is still inserted,
            // but there is no object to receive its rowid.
            if (ok && pendingIds.at(added) >= 0)
                storedIds.insert(pendingIds.at(added), query.lastInsertId().toLongLong());
        }
    }
    for (int row = 0; ok && row < selectedRows; ++row) {
        const qint64 rowid = objModel->rowidOf(row);
        // The row is deleted further down, so changes made to it before its removal are not
        // written.
        if (removedRowids.contains(rowid))
            continue;
        QStringList sets;
        QVariantList values;
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex cell = objModel->index(row, c);
            // Only changed cells go into the UPDATE, and a row without any gets no statement.
            if (objModel->isDirty(cell)) {
                sets << columns.at(c) + QStringLiteral("=?");
                values << objModel->data(cell, Qt::EditRole);
            }
        }
        if (sets.isEmpty())
            continue;
        query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                          .arg(driver->escapeIdentifier(objModel->tableName(), QSqlDriver::TableName),
                               sets.join(QLatin1Char(','))));
        for (const QVariant& value : qAsConst(values))
            query.addBindValue(value);
        // Placeholders are filled in order, so the rowid for the WHERE clause has to be bound
        // after the column values.
        query.addBindValue(rowid);
        ok = run(QStringLiteral("UPDATE"));
    }
    for (auto removed = removedRowids.cbegin(); ok && removed != removedRowids.cend(); ++removed) {
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid=?")
                          .arg(driver->escapeIdentifier(objModel->tableName(), QSqlDriver::TableName)));
        query.addBindValue(*removed);
        ok = run(QStringLiteral("DELETE"));
    }
    if (ok && !db.commit())
        ok = false;

    if (!ok) {
        // A failed commit leaves no error on the query, whose last statement succeeded; the text
        // then comes from the connection. Both are read before finish() and rollback(), which may
        // reset them.
        const bool statementFailed = query.lastError().isValid();
        saveError = statementFailed ? query.lastError().text() : db.lastError().text();
        saveStatement = statementFailed ? query.lastQuery() : QStringLiteral("COMMIT");
        query.finish();
        db.rollback();
        qWarning().noquote() << "CScenery3D::saveScenery" << failed << saveError;
        return false;
    }
    query.finish();
    for (auto stored = storedIds.cbegin(); stored != storedIds.cend(); ++stored) {
        if (CObject3D* placed = object(stored.key())) {
            placed->rowid = stored.value();
            idOfRowid.insert(stored.value(), stored.key());
        }
    }
    // Cleared before the new select: the added rows are stored rows from now on and count in
    // selectedRows, so old entries would point past the end.
    pendingIds.clear();
    removedRowids.clear();
    // The rows come back sorted; the objects and their ids stay as they are.
    selectObjModel();
    setChanged(false);
    return true;
}

bool CScenery3D::revertScenery()
{
    if (loading) {
        // The running load's objects are still being built from the rows; the revert follows it.
        revertPending = true;
        qDebug() << "CScenery3D::revertScenery : deferred until the running load is complete";
        return true;
    }
    objModel->revertAll();
    pendingIds.clear();
    // Has to be empty before updateMap, or the load would skip the very rows the revert brings
    // back.
    removedRowids.clear();
    selectObjModel();
    updateMap();
    // What the rows hold is what is stored: nothing is left to ask about at the close.
    setChanged(false);
    return true;
}

// ---- Slots ----

void CScenery3D::avance3D(QString msg)
{
    if (settings->lwDebug)
        settings->lwDebug->append(msg);
}

void CScenery3D::errorString(QString msg)
{
    if (settings->lwDebug)
        settings->lwDebug->append(msg);
}

void CScenery3D::setChanged(bool value)
{
    // The signal goes out even when the value is the same as before.
    modified = value;
    emit aModifiedChanged(value);
}
