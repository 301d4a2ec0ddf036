// The main window's slots of the 2D plan: the project commands and the plan's tree, the property
// panels of picked items, the plan view's pairing with its map page, the status labels, the plan
// controls and the stored pavement shown over the plan.
#include "mainwindow.h"

#include "cairport.h"
#include "capron.h"
#include "cnode.h"
#include "cpavementreadback.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "ctaxicompiler.h"
#include "ctaxiscene.h"
#include "ctaxisign.h"
#include "cuserprompt.h"
#include "cviewapronprop.h"
#include "cviewedgeprop.h"
#include "cviewnodeprop.h"
#include "cviewsignprop.h"
#include "itemkind.h"
#include "maptype.h"
#include "planprojection.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QDataWidgetMapper>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QListWidget>
#include <QSqlRelationalTableModel>
#include <QStackedWidget>
#include <QTransform>
#include <QTreeWidget>

#include <cmath>

namespace {

// The "*.xml" files of the project folder and of the folders directly inside it, by whole path.
QStringList projectFiles(const QDir& projectDir)
{
    QStringList files;
    // A cancelled folder question leaves no project folder; "" would otherwise read as ".".
    if (projectDir.path().isEmpty())
        return files;
    // The folder itself (its "." entry) and every entry directly inside it, but not its parent.
    const QFileInfoList entries = projectDir.entryInfoList(QDir::AllEntries | QDir::NoDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir())
            continue;
        const QDir folder(entry.filePath(), QStringLiteral("*.xml"), QDir::Unsorted);
        for (const QFileInfo& match : folder.entryInfoList())
            files << QDir::cleanPath(match.absoluteFilePath());
    }
    return files;
}

// What a list entry opens: its whole path, or its text for an entry made without one.
QString listedProjectFile(const QListWidgetItem* entry)
{
    const QString file = entry->data(Qt::UserRole).toString();
    return file.isEmpty() ? entry->text() : file;
}

} // namespace

void MainWindow::fill2DProjectList()
{
    QListWidget* list = side()->lw2DSceneList;
    list->clear();
    // The whole path would be cut at the panel's width, its folder part hiding the file's name.
    for (const QString& file : projectFiles(settings->dirProject)) {
        auto* entry = new QListWidgetItem(settings->dirProject.relativeFilePath(file), list);
        entry->setData(Qt::UserRole, file);
    }
    list->sortItems(Qt::AscendingOrder);
}

void MainWindow::enable2DProjectControls(bool enable)
{
    ui->btn2DProjectSave->setEnabled(enable);
    ui->btn2DProjectClose->setEnabled(enable);
    ui->btnUpdateTXI->setEnabled(enable);
    ui->btnDelTaxi->setEnabled(enable);
    ui->gb2DZoom->setEnabled(enable);
    ui->gb2DInsert->setEnabled(enable);
    ui->gb2DTaxi->setEnabled(enable);
    ui->gb2DPoly->setEnabled(enable);
    // Borders and signs are read from project files only.
    ui->btnInsertSign->setEnabled(false);
    ui->btnInsertBorder->setEnabled(false);
}

void MainWindow::connectSceneSignals()
{
    ui->tabWScene->setCurrentIndex(1);
    // Called for every plan set up: one connection is enough.
    connect(taxiScene, SIGNAL(aSetMainButton()), this, SLOT(sSetMainButton()), Qt::UniqueConnection);
    connect(taxiScene, SIGNAL(aViewProperties(QGraphicsItem*)), this, SLOT(sViewProperties(QGraphicsItem*)),
            Qt::UniqueConnection);
}

void MainWindow::init2DView()
{
    connectSceneSignals();
    const double scale = 1.0 / settings->cosRefLat / 7.82;
    ui->taxiView->setTransform(QTransform::fromScale(scale, scale));
    const int zoom = 16;
    evaluateJavaScript(QStringLiteral("map.setZoom(%1);").arg(zoom), MapType::Map2D);
    updateZoomLabel(ui->taxiView->transform().m11(), zoom);
}

void MainWindow::clear2DScene()
{
    clearPlanItems();
    settings->itemCounter = 0;
    enable2DProjectControls(false);
}

void MainWindow::updateZoomLabel(double viewScale, int mapZoom)
{
    zoomLabel->setText(tr("Zoom %1 - %2").arg(viewScale, 0, 'f', 4).arg(mapZoom));
}

// ---- Project commands ----

void MainWindow::startPlan(const QString& ukey)
{
    airport->selectAirportData(ukey);
    // The airport's forms hold its records now, and take edits as when it is chosen on the map: the
    // runway ends the plan writes back must be submittable.
    enableRecordFrames(false);
    enableAptExportButtons(true);
    clearPlanItems();
    // Counted again from 0 after the clearing, so that the new plan's names do not repeat.
    settings->itemCounter = 0;
    airport->addRunwaysToScene();
}

void MainWindow::on_btn2DProjectNew_clicked()
{
    if (confirmCloseAirport() || confirmClosePlan())
        return;
    QString answer;
    if (!CUserPrompt::text(this, tr("Nouveau projet"), tr("Indicatif OACI de l'aéroport"), QString(),
                           &answer))
        return;
    const QString ident = answer.toUpper();
    if (ident.isEmpty())
        return;
    // The airport stays the current one until the new one is found.
    const QString ukey = airport->ukeyFromIden(ident);
    if (ukey.isEmpty()) {
        CUserPrompt::warning(this, QString(),
                             tr("L'aéroport %1 est absent de la base GEN ou n'existe pas.").arg(ident),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return;
    }
    airport->iden = ident;
    startPlan(ukey);
    airport->clearDirty();
    updateSubmitStyles();
    side()->twNodeEdge->clear();
    init2DView();
    enable2DProjectControls(true);
    syncShowButtons();
    centerGoogleMap(settings->refLatS / 3600.0, settings->refLon / 3600.0, MapType::Map2D);
}

void MainWindow::on_btn2DProjectOpen_clicked()
{
    if (confirmCloseAirport() || confirmClosePlan())
        return;
    const QString file = CUserPrompt::openFileName(this, tr("Ouvrir un projet existant"),
                                                   settings->dirProject.path(), tr("Fichier projet (*.xml)"));
    if (!file.isEmpty())
        open2DProject(file, true);
}

void MainWindow::panel_lw2DSceneList_itemDoubleClicked(QListWidgetItem* item)
{
    if (item)
        open2DProject(listedProjectFile(item));
}

void MainWindow::open2DProject(const QString& file, bool confirmed)
{
    const QString ident = QFileInfo(file).baseName().toUpper().left(6);
    // Unsubmitted records of whichever airport is open, and the open plan, would be dropped below.
    if (!confirmed && (confirmCloseAirport() || confirmClosePlan()))
        return;
    const QString ukey = airport->ukeyFromIden(ident);
    if (ukey.isEmpty()) {
        CUserPrompt::warning(this, QString(), tr("L'aéroport %1 est absent de la base GEN.").arg(ident),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return;
    }
    airport->iden = ident;
    startPlan(ukey);
    airport->loadProject(file);
    fillPlanTree();
    enable2DProjectControls(true);
    init2DView();
    syncShowButtons();
    airport->clearDirty();
    updateSubmitStyles();
    ui->tabWScene->setCurrentIndex(1);
    side()->toolBox->setCurrentIndex(1);
    centerGoogleMap(settings->refLatS / 3600.0, settings->refLon / 3600.0, MapType::Map2D);
}

bool MainWindow::save2DProject()
{
    // A refused name, a declined overwrite or a failed write leaves the plan marked unsaved.
    if (!airport->saveProject(taxiScene))
        return false;
    taxiScene->modified = false;
    update2DSaveStyle();
    // A plan saved for the first time has a file the list does not show yet.
    fill2DProjectList();
    return true;
}

bool MainWindow::confirmClosePlan()
{
    // Without an open project (its controls off) the plan shows the airport's runways only, and
    // what is done to them is in the airport's records, which have their own question.
    if (!taxiScene->modified || !ui->btn2DProjectSave->isEnabled())
        return false;
    // The same buttons as the airport's and the 3D project's questions; the default keeps the plan.
    const QMessageBox::StandardButton answer = CUserPrompt::warning(
        nullptr, QStringLiteral("Attention"),
        tr("Le projet 2D %1 a été modifié.\nEnregistrer les modifications ?").arg(airport->iden),
        QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Discard:
        return false;
    case QMessageBox::SaveAll:
        return !save2DProject();
    default:
        // Cancel, and a box closed without an answer.
        return true;
    }
}

void MainWindow::on_btn2DProjectSave_clicked()
{
    save2DProject();
}

void MainWindow::on_btn2DProjectClose_clicked()
{
    if (confirmCloseAirport() || confirmClosePlan())
        return;
    clear2DScene();
    enable2DProjectControls(false);
    taxiScene->modified = false;
    update2DSaveStyle();
}

void MainWindow::fillPlanTree()
{
    QTreeWidget* tree = side()->twNodeEdge;
    tree->clear();
    auto* nodes = new QTreeWidgetItem(tree, {tr("Node")});
    auto* edges = new QTreeWidgetItem(tree, {tr("Edge")});
    auto* signs = new QTreeWidgetItem(tree, {tr("Sign")});
    auto* aprons = new QTreeWidgetItem(tree, {tr("Apron")});
    const QList<QGraphicsItem*> all = taxiScene->items();
    for (QGraphicsItem* item : all) {
        switch (item->data(1).toInt()) {
        case KindNode: {
            const auto* node = static_cast<const CNode*>(item);
            auto* entry = new QTreeWidgetItem(nodes, {node->name, QString::number(node->type)});
            for (const CEdge* edge : node->edges)
                new QTreeWidgetItem(entry, {edge->name});
            break;
        }
        case KindEdge:
        case KindRunway: {
            const auto* edge = static_cast<const CEdge*>(item);
            new QTreeWidgetItem(edges, {edge->name, edge->first ? edge->first->name : QString(),
                                        edge->last ? edge->last->name : QString()});
            break;
        }
        case KindSign:
            new QTreeWidgetItem(signs, {static_cast<const CTaxiSign*>(item)->name});
            break;
        case KindApron:
            if (!item->parentItem())
                new QTreeWidgetItem(aprons, {static_cast<const CApron*>(item)->name});
            break;
        default:
            break;
        }
    }
}

namespace {

// The name the plan's tree lists an item under; empty for what the tree does not list.
QString planItemName(const QGraphicsItem* item)
{
    switch (item->data(1).toInt()) {
    case KindNode:
        return static_cast<const CNode*>(item)->name;
    case KindEdge:
    case KindRunway:
        return static_cast<const CEdge*>(item)->name;
    case KindSign:
        return static_cast<const CTaxiSign*>(item)->name;
    case KindApron:
        return static_cast<const CApron*>(item)->name;
    default:
        return QString();
    }
}

} // namespace

void MainWindow::panel_twNodeEdge_itemClicked(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    const QString text = item->text(0);
    // The top-level entries name kinds; no item carries their names.
    if (!item->parent() || text.isEmpty())
        return;
    const QList<QGraphicsItem*> all = taxiScene->items();
    for (QGraphicsItem* planItem : all) {
        if (planItemName(planItem) != text)
            continue;
        planItem->setSelected(true);
        sCenterAtPos(planItem->pos());
    }
}

// ---- Property panels ----

namespace {

// An end's position as the panels show it: arc-seconds to 3 decimals, the longitude in the stored
// range [0, 1296000].
QPointF shownEndPosition(const CNode* end)
{
    const QPointF latLon = sceneToLatLon(end->scenePos());
    const auto thousandths = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    return QPointF(thousandths(arcsecZeroToTurnInclusive(latLon.x())), thousandths(latLon.y()));
}

} // namespace

bool MainWindow::storeRunwayEnd(int row, bool highEnd, const QPointF& lonLat)
{
    QSqlTableModel* rwy = airport->rwyModel();
    const int latColumn = highEnd ? 14 : 43;
    const int lonColumn = highEnd ? 15 : 44;
    const QModelIndex latIndex = rwy->index(row, latColumn);
    const QModelIndex lonIndex = rwy->index(row, lonColumn);
    const double storedLat = rwy->data(latIndex, Qt::EditRole).toDouble();
    const double storedLon = arcsecZeroToTurnInclusive(rwy->data(lonIndex, Qt::EditRole).toDouble());
    // The plan holds an end to the thousandth of an arc-second; an end that was not moved is the
    // stored one, and is not written again rounded.
    const double tolerance = 0.001;
    bool written = false;
    if (std::fabs(lonLat.y() - storedLat) > tolerance)
        written = rwy->setData(latIndex, lonLat.y()) || written;
    if (std::fabs(arcsecZeroToTurnInclusive(lonLat.x()) - storedLon) > tolerance)
        written = rwy->setData(lonIndex, lonLat.x()) || written;
    return written;
}

void MainWindow::storeRunwayEnds(const CRunway* runway, const CNode* end)
{
    QSqlTableModel* rwy = airport ? airport->rwyModel() : nullptr;
    if (!rwy || !runway || runway->rwyRow < 0 || runway->rwyRow >= rwy->rowCount())
        return;
    bool written = false;
    for (const CNode* e : {runway->first, runway->last}) {
        if (e && (!end || e == end))
            written = storeRunwayEnd(runway->rwyRow, e == runway->first, shownEndPosition(e)) || written;
    }
    if (!written)
        return;
    // The runway form shows its first record again; filling it is no edit of the user's.
    fillingForms = true;
    airport->rwyMapper()->toFirst();
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
    fillingForms = false;
    airport->rwyDirty = true;
    updateSubmitStyles();
}

void MainWindow::sViewProperties(QGraphicsItem* item)
{
    if (!item)
        return;
    switch (item->data(1).toInt()) {
    case KindNode: {
        auto* node = static_cast<CNode*>(item);
        side()->swProperties->setCurrentWidget(settings->nodePanel());
        settings->nodePanel()->setItem(node);
        if (node->type == CNode::NodeEndRunway)
            storeRunwayEnds(dynamic_cast<const CRunway*>(node->runway), node);
        break;
    }
    case KindEdge:
        side()->swProperties->setCurrentWidget(settings->edgePanel());
        settings->edgePanel()->setItem(static_cast<CEdge*>(item));
        break;
    case KindApron: {
        auto* apron = static_cast<CApron*>(item);
        apron->setVerticesVisible(true);
        side()->swProperties->setCurrentWidget(settings->apronPanel());
        settings->apronPanel()->setItem(apron);
        break;
    }
    case KindSign:
        side()->swProperties->setCurrentWidget(settings->signPanel());
        settings->signPanel()->setItem(static_cast<CTaxiSign*>(item));
        break;
    case KindRunway: {
        auto* runway = static_cast<CRunway*>(item);
        side()->swProperties->setCurrentWidget(settings->edgePanel());
        settings->edgePanel()->setItem(runway);
        storeRunwayEnds(runway, nullptr);
        break;
    }
    default:
        break;
    }
    side()->toolBox->setCurrentIndex(3);
}

void MainWindow::on_btnDelTaxi_clicked()
{
    QSqlRelationalTableModel* apt = airport ? airport->aptModel() : nullptr;
    const QString iden =
        apt && apt->rowCount() > 0 ? apt->data(apt->index(0, 3), Qt::EditRole).toString() : QString();
    const QMessageBox::StandardButton answer = CUserPrompt::question(
        this, tr("Suppression des taxiway"),
        tr("Vous allez supprimer les taxiways de l'aéroport %1.\nCette opération est irréversible.\n"
           "Confirmez-vous l'opération ?")
            .arg(iden),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Ok)
        deleteTaxiways();
}

void MainWindow::on_btnUpdateTXI_clicked()
{
    QSqlRelationalTableModel* apt = airport ? airport->aptModel() : nullptr;
    if (!apt || apt->rowCount() == 0)
        return;
    const QString ukey = apt->data(apt->index(0, 1), Qt::EditRole).toString();
    const QString iden = apt->data(apt->index(0, 3), Qt::EditRole).toString();
    CTaxiCompiler::compile(taxiScene, settings->cosRefLat, settings->connTXY, ukey, iden,
                           [this] { return deleteTaxiways(); });
}

bool MainWindow::deleteTaxiways()
{
    QSqlRelationalTableModel* apt = airport ? airport->aptModel() : nullptr;
    if (!apt || apt->rowCount() == 0)
        return false;
    const QString ukey = apt->data(apt->index(0, 1), Qt::EditRole).toString();
    return airport->deleteData(ukey, 10) && airport->deleteData(ukey, 11);
}

// ---- Zoom and status labels ----

int MainWindow::mapZoom()
{
    // A page that does not answer gives 0, and the commands go on with it.
    return evaluateJavaScript(QStringLiteral("map.getZoom(map.getZoom());"), MapType::Map2D).toInt();
}

void MainWindow::zoomPlan(int zoom, int step)
{
    evaluateJavaScript(QStringLiteral("map.setZoom(%1);").arg(zoom), MapType::Map2D);
    // Each map level doubles the plan's scale, so that plan and map keep lying over each other.
    const double factor = std::pow(2.0, step);
    ui->taxiView->scale(factor, factor);
    updateZoomLabel(ui->taxiView->transform().m11(), zoom);
}

void MainWindow::on_btnZoomIn_clicked()
{
    const int zoom = mapZoom();
    if (zoom > 18)
        return;
    zoomPlan(zoom + 1, 1);
}

void MainWindow::on_btnZoomOut_clicked()
{
    zoomPlan(mapZoom() - 1, -1);
}

void MainWindow::sWheelZoom(int step)
{
    zoomPlan(mapZoom() + step, step);
}

void MainWindow::sMousePosLbl(QPointF pos)
{
    const double lon =
        arcsecZeroToTurnInclusive(pos.x() / FEET_PER_ARCSEC / settings->cosRefLat + settings->refLon);
    const double lat = settings->refLatS - pos.y() / FEET_PER_ARCSEC;
    double lonDeg = degreesZeroTo360(lon / 3600.0);
    if (lonDeg > 180.0)
        lonDeg -= 360.0;
    const double latDeg = lat / 3600.0;
    posLabel->setText(tr("x,y %1, %2 - lat/lon %3 %4 - lat/lon %5 %6 - lat/lon %7 %8")
                          .arg(qRound(pos.x()))
                          .arg(qRound(pos.y()))
                          .arg(settings->longitudeToDms(lon, true), settings->latitudeToDms(lat, true))
                          .arg(lat, 7, 'f', 3, QLatin1Char('0'))
                          .arg(lon, 7, 'f', 3, QLatin1Char('0'))
                          .arg(latDeg, 0, 'f', 8)
                          .arg(lonDeg, 0, 'f', 8));
}

// ---- Plan controls ----

namespace {

const char* const kUnsavedStyle = "QToolButton {background-color: rgb(255, 118, 108)}";
const char* const kSavedStyle = "QToolButton {}";

} // namespace

void MainWindow::sItemChanged()
{
    taxiScene->modified = true;
    update2DSaveStyle();
}

void MainWindow::update2DSaveStyle()
{
    ui->btn2DProjectSave->setStyleSheet(QLatin1String(taxiScene->modified ? kUnsavedStyle : kSavedStyle));
}

void MainWindow::startInsertion(QAbstractButton* button, InsertMode mode)
{
    // An insertion ends in the plan only (double click, Escape); no second one starts meanwhile.
    if (settings->insertMode != InsertNone) {
        button->setChecked(false);
        return;
    }
    settings->insertMode = button->isChecked() ? mode : InsertNone;
}

void MainWindow::on_btnInsertTaxi_clicked()
{
    startInsertion(ui->btnInsertTaxi, InsertTaxi);
}

void MainWindow::on_btnInsertApron_clicked()
{
    startInsertion(ui->btnInsertApron, InsertApron);
}

void MainWindow::on_btnInsertBorder_clicked()
{
    settings->insertMode = ui->btnInsertBorder->isChecked() ? InsertBorder : InsertNone;
}

void MainWindow::on_btnInsertSign_clicked()
{
    settings->insertMode = ui->btnInsertSign->isChecked() ? InsertSign : InsertNone;
}

void MainWindow::sSetMainButton()
{
    switch (settings->insertMode) {
    case InsertTaxi:
        ui->btnInsertTaxi->setChecked(false);
        taxiScene->lastNode = nullptr;
        break;
    case InsertApron:
        ui->btnInsertApron->setChecked(false);
        taxiScene->lastVertex = nullptr;
        taxiScene->polygonStarted = false;
        break;
    case InsertBorder:
        ui->btnInsertBorder->setChecked(false);
        break;
    case InsertSign:
        ui->btnInsertSign->setChecked(false);
        break;
    default:
        break;
    }
    settings->insertMode = InsertNone;
}

void MainWindow::flipShowSwitch(bool& shown, QAbstractButton* box)
{
    shown = !shown;
    box->setChecked(shown);
    // The items read the switches when they paint.
    taxiScene->invalidate(taxiScene->sceneRect(), QGraphicsScene::AllLayers);
}

void MainWindow::on_cbShowCenterMarking_clicked()
{
    flipShowSwitch(settings->showCenterMarking, ui->cbShowCenterMarking);
}

void MainWindow::on_cbShowCenterLighting_clicked()
{
    flipShowSwitch(settings->showCenterLighting, ui->cbShowCenterLighting);
}

void MainWindow::on_cbShowSideMarking_clicked()
{
    flipShowSwitch(settings->showSideMarking, ui->cbShowSideMarking);
}

void MainWindow::on_cbShowSideLighting_clicked()
{
    flipShowSwitch(settings->showSideLighting, ui->cbShowSideLighting);
}

void MainWindow::on_cbShowNode_clicked()
{
    flipShowSwitch(settings->showNode, ui->cbShowNode);
}

void MainWindow::on_cbShowMesh_clicked()
{
    flipShowSwitch(settings->showMesh, ui->cbShowMesh);
}

void MainWindow::syncShowButtons()
{
    ui->cbShowCenterMarking->setChecked(settings->showCenterMarking);
    ui->cbShowCenterLighting->setChecked(settings->showCenterLighting);
    ui->cbShowSideMarking->setChecked(settings->showSideMarking);
    ui->cbShowSideLighting->setChecked(settings->showSideLighting);
    ui->cbShowNode->setChecked(settings->showNode);
    ui->cbShowMesh->setChecked(settings->showMesh);
    applyShowProperties();
}

// ---- Stored pavement ----

void MainWindow::on_btnReadPolyFromDB_clicked()
{
    QSqlRelationalTableModel* apt = airport ? airport->aptModel() : nullptr;
    if (!apt || apt->rowCount() == 0)
        return;
    const QString ukey = apt->data(apt->index(0, 1), Qt::EditRole).toString();
    CPavementReadBack::read(taxiScene, settings->connTXY, ukey, settings->cosRefLat);
}

void MainWindow::on_btnCleanPolyFromDB_clicked()
{
    CPavementReadBack::removeImported(taxiScene);
    ui->taxiView->invalidateScene();
}

void MainWindow::panel_btnExportTaxiPoly_clicked()
{
    // The export reports its outcome itself.
    if (airport)
        airport->exportTXY();
}
