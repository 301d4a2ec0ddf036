// The main window's slots of the 3D projects and the objects' property panel.
#include "mainwindow.h"

#include "cairport.h"
#include "ciodatabase.h"
#include "cobject3d.h"
#include "cobjtablemodel.h"
#include "cscenery3d.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "cview3dprop.h"
#include "maptype.h"
#include "sqlmgr.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QSqlTableModel>

namespace {

// A project name becomes a folder name in the project export.
constexpr int kMaxProjectName = 256;

// The projects' own object counts, "Projet en cours %1\n%2 objets".
QString projectLabel(const QString& name, int objects)
{
    return MainWindow::tr("Projet en cours %1\n%2 objets").arg(name, QString::number(objects));
}

} // namespace

void MainWindow::enable3DProjectButtons(bool enable)
{
    ui->btn3DProjectSave->setEnabled(enable);
    ui->btn3DProjectDelete->setEnabled(enable);
    ui->btn3DProjectExport->setEnabled(enable);
    ui->btn3DCloseProject->setEnabled(enable);
    // Keeping or undoing a move of the scene means nothing without a project.
    ui->btnAcceptTranslate->setEnabled(enable);
    ui->btnResetTranslate->setEnabled(enable);
}

// ---- Open project ----

void MainWindow::destroyScene()
{
    if (!scenery3D)
        return;
    // The list shows the project's own model, which goes with it.
    side()->lv3DSceneDetail->setModel(nullptr);
    delete scenery3D;
    scenery3D = nullptr;
    side()->lblProject->clear();
    update3DSaveStyle();
}

void MainWindow::clear3DMarkers()
{
    evaluateJavaScript(QStringLiteral("clearAll3DPolyMarker();"), MapType::Map3D);
    evaluateJavaScript(QStringLiteral("clearAllOBJMarker();"), MapType::Map3D);
}

// The project keeps the failed statement and its message as plain texts; they are wrapped in a
// QSqlError so that the usual query error display can show them. Call it right after saveScenery()
// returned false.
void MainWindow::showSceneSaveError()
{
    if (scenery3D)
        SqlMgr::showQueryError(scenery3D->saveStatement,
                               QSqlError(QString(), scenery3D->saveError, QSqlError::TransactionError));
}

void MainWindow::hideRemovedObjectRows()
{
    if (!scenery3D || side()->lv3DSceneDetail->model() != scenery3D->objModel)
        return;
    // The model marks a row it will delete at the next save with "!" in its vertical header.
    const CObjTableModel* rows = scenery3D->objModel;
    for (int row = 0; row < rows->rowCount(); ++row)
        side()->lv3DSceneDetail->setRowHidden(row, rows->headerData(row, Qt::Vertical).toString() ==
                                                       QLatin1String("!"));
}

void MainWindow::show3DProjectLabel()
{
    if (scenery3D)
        side()->lblProject->setText(projectLabel(scenery3D->sceneName, scenery3D->objectCount()));
}

void MainWindow::loadScene(const QString& name)
{
    ui->lwDebug->clear();
    scenery3D = new CScenery3D(name);
    connect(scenery3D, &CScenery3D::LoadScene, this, &MainWindow::sMapLoadScene);
    connect(scenery3D, SIGNAL(aEvaluateJS(QString, int)), this, SLOT(sEvaluateJS(QString, int)));
    connect(settings->view3DProp, &CView3DProp::changed3D, scenery3D, &CScenery3D::setChanged);
    // The page keeps its drag state when its markers are cleared: the new project's is sent.
    scenery3D->sendDragState();
    connect(scenery3D, &CScenery3D::aModifiedChanged, this, &MainWindow::update3DSaveStyle);
    // The project made here holds no edit yet, whatever the one before it held.
    update3DSaveStyle();

    // The objects exist only once the load is complete; until then a click would name none.
    side()->lv3DSceneDetail->setEnabled(false);
    side()->lv3DSceneDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    side()->lv3DSceneDetail->setModel(scenery3D->objModel);
    side()->lv3DSceneDetail->setModelColumn(6);
    CObjTableModel* rows = scenery3D->objModel;
    connect(rows, &QAbstractItemModel::headerDataChanged, this, &MainWindow::hideRemovedObjectRows);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &MainWindow::hideRemovedObjectRows);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &MainWindow::hideRemovedObjectRows);
    connect(rows, &QAbstractItemModel::modelReset, this, &MainWindow::hideRemovedObjectRows);
    // A deletion marks a stored row (its header changes) or takes out an added one.
    connect(rows, &QAbstractItemModel::rowsInserted, this, &MainWindow::show3DProjectLabel);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &MainWindow::show3DProjectLabel);
    connect(rows, &QAbstractItemModel::headerDataChanged, this, &MainWindow::show3DProjectLabel);
    connect(rows, &QAbstractItemModel::modelReset, this, &MainWindow::show3DProjectLabel);

    scenery3D->loadScenery();
}

void MainWindow::sMapLoadScene()
{
    if (!scenery3D)
        return;
    evaluateJavaScript(scenery3D->jsLines.join(QString()) + QStringLiteral("OBJMgr.fitMapToMarkers();"),
                       MapType::Map3D);
    hideRemovedObjectRows();
    side()->lv3DSceneDetail->setEnabled(true);
}

// Returns true when the project must stay open and false when the caller may go on closing it. No
// project, or one without edits, gives false without a question.
bool MainWindow::confirmCloseScene()
{
    if (!scenery3D || !scenery3D->modified)
        return false;
    // Each button does what it says; the default keeps everything as it is.
    const QMessageBox::StandardButton answer = CUserPrompt::warning(
        nullptr, QStringLiteral("Attention"),
        tr("Des modifications ont été effectuées.\nEtes vous sur de fermer %1.\n").arg(scenery3D->sceneName),
        QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    // Discard lets the close go on, SaveAll does so only if the save succeeds, and Cancel or
    // anything else keeps the project open.
    switch (answer) {
    case QMessageBox::Discard:
        return false;
    case QMessageBox::SaveAll:
        if (scenery3D->saveScenery())
            return false;
        // Nothing was written: the project stays open with its edits.
        showSceneSaveError();
        return true;
    default:
        return true;
    }
}

void MainWindow::openScene(const QString& name)
{
    if (scenery3D) {
        if (!scenery3D->sceneName.isEmpty() && confirmCloseScene())
            return;
        if (scenery3D->sceneName == name)
            return;
    }
    if (scenery3D) {
        destroyScene();
        clear3DMarkers();
    }
    // The old project's workers append to the file until its load has ended, which the
    // destruction waits for.
    QFile::remove(QStringLiteral("data/missingFiles.txt"));
    loadScene(name);
    enable3DProjectButtons(true);
    show3DProjectLabel();
    ui->tabWScene->setCurrentIndex(0);
    side()->toolBox->setCurrentIndex(2);
}

// Returns true when the name cannot be used: either it is taken or the query failed. The user has
// been told in both cases, so the caller just stops.
bool MainWindow::projectExists(const QString& name)
{
    QSqlQuery query(QSqlDatabase::database(settings->connOBJ));
    query.prepare(QStringLiteral("SELECT scene FROM FNM WHERE scene=?;"));
    query.addBindValue(name);
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        return true;
    }
    if (!query.next())
        return false;
    CUserPrompt::information(this, QString(), tr("Le projet %1 existe déja").arg(name));
    return true;
}

// DISTINCT is needed because a project can own several FNM rows. The query has no filter, so the
// list shows all projects again, even after a search.
void MainWindow::refreshSceneList()
{
    sceneListModel->setQuery(QStringLiteral("SELECT DISTINCT scene FROM FNM"),
                             QSqlDatabase::database(settings->connOBJ));
}

void MainWindow::update3DSaveStyle()
{
    const QString sheet = scenery3D && scenery3D->modified
                              ? QStringLiteral("QToolButton {background-color: rgb(255, 118, 108)}")
                              : QStringLiteral("QToolButton {}");
    // Every step of a heading's slider marks the project again; the look changes only with the mark.
    if (ui->btn3DProjectSave->styleSheet() != sheet)
        ui->btn3DProjectSave->setStyleSheet(sheet);
}

// ---- Project commands ----

void MainWindow::panel_lv3DSceneList_doubleClicked(const QModelIndex& index)
{
    const QString name = index.data(Qt::DisplayRole).toString();
    openScene(name);

    // A project is named after its airport: the ICAO code leads its file-name part.
    QString fileName = name;
    const int separator =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    if (separator >= 0)
        fileName = fileName.mid(separator + 1);
    const QString icao = fileName.left(4);
    QSqlQuery query(QSqlDatabase::database(settings->connGEN));
    query.prepare(QStringLiteral("SELECT * FROM APT WHERE iden=?"));
    query.addBindValue(icao);
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        return;
    }
    if (!query.next())
        return;
    query.finish();
    sShowAptProperties(icao);
    if (airport)
        airport->setLastApt();
}

void MainWindow::on_btn3DProjectNew_clicked()
{
    if (scenery3D) {
        if (confirmCloseScene())
            return;
        destroyScene();
        clear3DMarkers();
        enable3DProjectButtons(false);
    }
    QString answer;
    if (!CUserPrompt::text(this, tr("Ouvrir un nouveau projet"), tr("Nom du projet"), QString(), &answer))
        return;
    const QString name = answer.toUpper();
    if (name.isEmpty())
        return;
    if (name.trimmed().isEmpty() || name.size() > kMaxProjectName ||
        !CIODataBase::isSafePathComponent(name)) {
        CUserPrompt::warning(
            this, tr("Ouvrir un nouveau projet"),
            tr("Le nom \"%1\" n'est pas accepté : il faut de 1 à %2 caractères, sans /, \\, : "
               "ni caractère de contrôle.")
                .arg(name, QString::number(kMaxProjectName)));
        return;
    }
    if (projectExists(name))
        return;
    ui->tabWScene->setCurrentIndex(0);

    // Two projects made in the same second must not share their scene-file number.
    QSqlQuery query(QSqlDatabase::database(settings->connOBJ));
    qint64 scnno = QDateTime::currentDateTimeUtc().toSecsSinceEpoch();
    query.prepare(QStringLiteral("SELECT 1 FROM FNM WHERE scnno=?"));
    for (;;) {
        query.addBindValue(scnno);
        if (!query.exec()) {
            SqlMgr::showQueryError(query);
            return;
        }
        if (!query.next())
            break;
        ++scnno;
    }
    query.finish();
    query.prepare(QStringLiteral("INSERT INTO FNM (file,scene,scnno) VALUES ('',?,?)"));
    query.addBindValue(name);
    query.addBindValue(scnno);
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        return;
    }
    qDebug().noquote() << query.lastQuery() << name << scnno;

    loadScene(name);
    show3DProjectLabel();
    refreshSceneList();
    ui->tabWScene->setCurrentIndex(0);
    enable3DProjectButtons(true);
}

void MainWindow::on_btn3DProjectSave_clicked()
{
    if (!scenery3D)
        return;
    if (CUserPrompt::question(this, tr("Enregistrer le projet"),
                              tr("Souhaitez vous enregistrer le projet en cours ?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // After a failed save the project stays open, and the message of success below is not shown.
    if (!scenery3D->saveScenery()) {
        showSceneSaveError();
        return;
    }
    CUserPrompt::information(nullptr, tr("Enregistrer le projet"),
                             tr("Le projet 3D en cours a été mis à jour."));
}

void MainWindow::on_btn3DCloseProject_clicked()
{
    if (!scenery3D)
        return;
    if (CUserPrompt::question(this, QStringLiteral("Attention"),
                              tr("Etes vous sur de fermer le projet %1 ?\n").arg(scenery3D->sceneName),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    clear3DMarkers();
    side()->lv3DSceneDetail->setModel(nullptr);
    scenery3D->modified = false;
    update3DSaveStyle();
    destroyScene();
    enable3DProjectButtons(false);
    ui->lwDebug->clear();
}

void MainWindow::on_btn3DProjectDelete_clicked()
{
    if (!scenery3D)
        return;
    // The name is copied because the last message needs it after destroyScene() has deleted the
    // project.
    const QString name = scenery3D->sceneName;
    if (CUserPrompt::question(this, QStringLiteral("Attention"),
                              tr("Etes vous sur d'effacer le projet %1 ?\n").arg(name),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;

    // A project may have several FNM rows, each with its own scnno; the objects in OBJ refer to
    // these numbers through scn.
    QVariantList numbers;
    for (int row = 0; row < scenery3D->fnmModel->rowCount(); ++row)
        numbers << scenery3D->fnmModel->record(row).value(QStringLiteral("scnno"));
    // One placeholder is made per number, so three numbers give "IN (?,?,?)" and the values
    // themselves are bound, not pasted into the SQL.
    QStringList marks;
    for (int i = 0; i < numbers.size(); ++i)
        marks << QStringLiteral("?");

    // Both tables or neither: a project without its objects, or objects without their project,
    // would be left otherwise.
    QSqlDatabase db = QSqlDatabase::database(settings->connOBJ);
    if (!db.transaction()) {
        SqlMgr::showQueryError(QStringLiteral("BEGIN"), db.lastError());
        return;
    }
    QSqlQuery query(db);
    bool ok = true;
    // With no number the list would be an empty "IN ()", so both deletes are skipped; the project
    // is still closed below.
    if (!numbers.isEmpty()) {
        const QString in = marks.join(QLatin1Char(','));
        for (const QString& sql : {QStringLiteral("DELETE FROM OBJ WHERE scn IN (%1)").arg(in),
                                   QStringLiteral("DELETE FROM FNM WHERE scnno IN (%1)").arg(in)}) {
            query.prepare(sql);
            for (const QVariant& number : qAsConst(numbers))
                query.addBindValue(number);
            if (!query.exec()) {
                ok = false;
                SqlMgr::showQueryError(query);
                break;
            }
            qDebug().noquote() << sql << numbers;
        }
    }
    // The statement is released before the transaction ends, so that no active query stands in the
    // way of the commit.
    query.finish();
    if (ok && !db.commit()) {
        ok = false;
        SqlMgr::showQueryError(QStringLiteral("COMMIT"), db.lastError());
    }
    // A failed delete and a failed commit both end here: the rollback restores the rows, and the
    // project stays open as it was.
    if (!ok) {
        db.rollback();
        return;
    }

    // The screen is cleared only after the commit, so what the user sees always matches the
    // tables.
    clear3DMarkers();
    destroyScene();
    refreshSceneList();
    enable3DProjectButtons(false);
    ui->lwDebug->clear();
    CUserPrompt::information(this, QString(), tr("Le projet %1 a été effacé").arg(name));
}

void MainWindow::panel_ed3DSearchScn_textChanged(const QString& text)
{
    // The text is data: a quote, "%" or "_" typed by the user only widens the search.
    QSqlQuery query(QSqlDatabase::database(settings->connOBJ));
    query.prepare(QStringLiteral("SELECT DISTINCT scene FROM FNM WHERE scene LIKE ?;"));
    query.addBindValue(QLatin1Char('%') + text.toUpper() + QLatin1Char('%'));
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        return;
    }
    sceneListModel->setQuery(query);
}

// ---- Objects ----

void MainWindow::showObject3D(int id)
{
    // The project must accept the id as its current object first; otherwise the panel and the map
    // stay on what they showed.
    if (!scenery3D || !scenery3D->updateCurObj(id))
        return;
    showObjectProperties();
    scenery3D->centerOnCurObj();
}

void MainWindow::panel_lv3DSceneDetail_clicked(const QModelIndex& index)
{
    if (!scenery3D || !index.isValid())
        return;
    // Several objects can share a day model: the row itself names the object.
    qDebug().noquote() << index.data(Qt::DisplayRole).toString();
    showObject3D(scenery3D->idOfRow(index.row()));
}

// Takes two forms of name. With map true it is a marker name, from which the id is cut out, and
// one that cannot be split is ignored; otherwise it is an object name looked up in the project.
void MainWindow::sShowObjProperties(QString name, bool map)
{
    qDebug().noquote() << name;
    if (!scenery3D)
        return;
    int id = -1;
    if (map) {
        if (!CObject3D::splitMarkerName(name, nullptr, &id))
            return;
    } else {
        id = scenery3D->indexOfObject(name);
    }
    showObject3D(id);
}

// The panel's boxes change with every object it shows; only the user's own edits reach the
// project, which the switch tells apart.
void MainWindow::sRotatePoly(double angle)
{
    if (!scenery3D || !settings->prop3DEnabled || !settings->view3DProp->object)
        return;
    // The switch is off during the call, so box changes caused by refreshing the panel return at
    // the guard above, as they do in CView3DProp::setHeading(). It must be set back on every path,
    // or later edits would be ignored.
    settings->prop3DEnabled = false;
    scenery3D->rotate3DObj(angle);
    settings->prop3DEnabled = true;
}

// The value is the latitude box's content in arc-seconds. The guard also needs an object in the
// panel, whose pointer turns null when the object is deleted.
void MainWindow::sChange3DObjLat(double value)
{
    if (!scenery3D || !settings->prop3DEnabled || !settings->view3DProp->object)
        return;
    settings->prop3DEnabled = false;
    scenery3D->change3DObjLat(value);
    settings->prop3DEnabled = true;
}

// The box holds longitudes from 0 to 1296000 arc-seconds, so one degree west arrives as 1292400
// and not as -3600.
void MainWindow::sChange3DObjLon(double value)
{
    if (!scenery3D || !settings->prop3DEnabled || !settings->view3DProp->object)
        return;
    settings->prop3DEnabled = false;
    scenery3D->change3DObjLon(value);
    settings->prop3DEnabled = true;
}

// ---- Move of the whole scene ----

void MainWindow::on_btnAcceptTranslate_clicked()
{
    if (scenery3D && !scenery3D->saveScenery())
        showSceneSaveError();
    if (airport) {
        // A model whose rows did not reach the database keeps its mark.
        if (airport->hasModels()) {
            if (airport->aptModel()->submitAll())
                airport->aptDirty = false;
            else
                SqlMgr::showQueryError(airport->aptModel()->tableName(), airport->aptModel()->lastError());
        }
        if (airport->hasModels()) {
            if (airport->rwyModel()->submitAll())
                airport->rwyDirty = false;
            else
                SqlMgr::showQueryError(airport->rwyModel()->tableName(), airport->rwyModel()->lastError());
        }
    }
    updateSubmitStyles();
}

void MainWindow::on_btnResetTranslate_clicked()
{
    if (CUserPrompt::question(this, QStringLiteral("Attention"),
                              tr("Souhaitez vous annuler toutes les modifications non enregistrées du projet "
                                 "3D et de l'aéroport ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    if (scenery3D)
        scenery3D->revertScenery();
    if (airport) {
        if (airport->hasModels()) {
            airport->aptModel()->revertAll();
            airport->rwyModel()->revertAll();
        }
        airport->aptDirty = false;
        airport->rwyDirty = false;
    }
    updateSubmitStyles();
}
