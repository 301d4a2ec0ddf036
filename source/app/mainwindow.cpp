#include "mainwindow.h"

#include "cairport.h"
#include "cmapscript.h"
#include "cobject3d.h"
#include "cscenery3d.h"
#include "cscenerybridge.h"
#include "csceneryglobalvar.h"
#include "cstartup.h"
#include "ctaxiscene.h"
#include "cuserprompt.h"
#include "cview3dprop.h"
#include "cviewapronprop.h"
#include "cviewedgeprop.h"
#include "cviewnodeprop.h"
#include "cviewsignprop.h"
#include "maptype.h"
#include "mywebpage.h"
#include "planprojection.h"
#include "slotsbyprefix.h"
#include "ui_cview3dprop.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTransform>
#include <QUrl>
#include <QWebFrame>
#include <QWebView>

#include <cmath>

namespace {

const char* const kVersion = "0.1";

// 15000 feet of latitude in arc-seconds: how far the 2D page may be panned from the reference point.
constexpr double kPanLimitArcsec = 148.12095087493992;

// A folder the program cannot use: an empty stored path is as missing as one that does not exist.
bool isMissing(const QDir& folder)
{
    return folder.path().isEmpty() || !folder.exists();
}

// A number the page returned; a page still loading, without "map" or failing gives none.
bool pageNumber(const QVariant& value, double* number)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return false;
    }
    const double n = value.toDouble();
    if (!std::isfinite(n))
        return false;
    *number = n;
    return true;
}

// A map view shows its own page file and nothing dropped on it: a dropped link or file would
// replace the page.
void showOwnPage(QWebView* view, const QUrl& url)
{
    auto* page = new myWebPage;
    view->setPage(page);
    view->setAcceptDrops(false);
    page->loadOwnPage(url);
}

bool finite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    qDebug() << "\n\n-------------------->\nStarting VantorScenery"
             << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    settings = CSceneryGlobalVar::instance();
    checkFolders();
    settings->init();

    // The images live in the static library; make sure the linker keeps them.
    Q_INIT_RESOURCE(images);
    ui->setupUi(this);

    settings->setReferencePoint(settings->refLatS, settings->refLon);
    settings->mapCenterLon = settings->refLon;
    settings->mapCenterLat = settings->refLatS;
    settings->lwDebug = ui->lwDebug;

    // The plan view lies over the 2D map page; being transparent, it lets the page show through.
    auto* stack = new QStackedLayout;
    stack->addWidget(ui->map2D);
    stack->addWidget(ui->taxiView);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setCurrentWidget(ui->taxiView);
    ui->tab2D->setLayout(stack);

    settings->prop3DEnabled = false;
    setWindowTitle(tr("Vantor Scenery - version %1").arg(QLatin1String(kVersion)));

    taxiScene = new CTaxiScene(this);
    ui->taxiView->setScene(taxiScene);
    auto* rubberLine = new QGraphicsLineItem;
    rubberLine->setZValue(1000);
    taxiScene->rubberLine = rubberLine;
    taxiScene->setSceneRect(-30000, -30000, 60000, 60000);

    const QString programDir = QCoreApplication::applicationDirPath();
    showOwnPage(ui->map2D, QUrl::fromLocalFile(programDir + CStartup::map2DPage()));
    showOwnPage(ui->map3D, QUrl::fromLocalFile(programDir + CStartup::map3DPage(CStartup::systemLanguage())));

    // The first window shows neither the side panel nor the 2D plan's panels: the side panel is
    // made the first time it is asked for or shown, the plan's panels the first time one is asked
    // for or the property stack is shown. The 3D panel is the 3D code's from the start.
    settings->view3DProp = new CView3DProp;
    settings->makePlanPanels = [this] { makePlanPanels(); };
    // The side panel's list of 3D projects.
    sceneListModel = new QSqlQueryModel(this);
    if (!settings->connOBJ.isEmpty()) {
        sceneListModel->setQuery(QStringLiteral("SELECT DISTINCT scene FROM FNM ORDER BY scene"),
                                 QSqlDatabase::database(settings->connOBJ));
    }

    initStatusBar();
    enable3DProjectButtons(false);
    enable2DProjectControls(false);
    applyShowProperties();
    qDebug() << "Start ended";

    airport = new CAirport(taxiScene);
    // The first window shows no airport form: the models and the forms' bindings wait until a
    // model is first asked for. The type lookups are made right in the database at every start.
    CAirport::rebuildLookupTables(QSqlDatabase::database(settings->connGEN));
    airport->makeModels = [this] { setupAirportForms(); };
    scenery3D = nullptr;
    navigating = false;

    bridge = new CSceneryBridge(this);
    connect(ui->map3D->page(), SIGNAL(sendData(QString)), this, SLOT(sReceiveData(QString)));
    // The first load's centring comes before the airport markers: the markers' canvas is then laid
    // out once, at the saved centre, instead of again when the view is reset there.
    firstLoadCentring = connect(ui->map3D, &QWebView::loadFinished, this, [this] {
        disconnect(firstLoadCentring);
        centerGoogleMap(settings->centerLat, settings->centerLon, MapType::Map3D);
    });
    connect(ui->map3D, SIGNAL(loadFinished(bool)), this, SLOT(sReadDataSQL()));
    connect(ui->map3D->page()->mainFrame(), SIGNAL(javaScriptWindowObjectCleared()), this,
            SLOT(sPopulateJavaScriptWindowObject()));
    connect(ui->taxiView, SIGNAL(aMousePos(QPointF)), this, SLOT(sMousePosLbl(QPointF)));
    connect(ui->taxiView, SIGNAL(aWheelZoom(int)), this, SLOT(sWheelZoom(int)));
    connect(ui->taxiView, SIGNAL(aCenterOn()), this, SLOT(sCenterAt()));
    connect(ui->taxiView, SIGNAL(aResize()), this, SLOT(sResizeView()));
    connect(ui->taxiView, SIGNAL(aCenterOn(QPointF)), this, SLOT(sCenterAtPos(QPointF)));
    if (airport)
        connect(airport, SIGNAL(aEvaluateJS(QString, int)), this, SLOT(sEvaluateJS(QString, int)));
    const Ui::CView3DProp* panel3D = settings->view3DProp->ui;
    connect(panel3D->spinHeading, SIGNAL(valueChanged(double)), this, SLOT(sRotatePoly(double)));
    connect(panel3D->sbLat, SIGNAL(valueChanged(double)), this, SLOT(sChange3DObjLat(double)));
    connect(panel3D->sbLon, SIGNAL(valueChanged(double)), this, SLOT(sChange3DObjLon(double)));
    connect(taxiScene, SIGNAL(aItemChanged()), this, SLOT(sItemChanged()));

    ui->gbTest2D->hide();
    ui->gbTest3D->hide();

    setupCountrySelector();
}

MainWindow::~MainWindow()
{
    // Nothing that runs from here on may have the airport's forms made.
    if (airport)
        airport->makeModels = nullptr;
    double latD = 0;
    double lonD = 0;
    if (read3DCenter(&latD, &lonD)) {
        settings->centerLat = latD;
        settings->centerLon = lonD;
    }

    // A page still loading reports its cancelled load while it is destroyed, and nothing of this
    // window may hear it any more.
    QWebPage* pages[] = {ui->map2D->page(), ui->map3D->page()};
    for (QObject* sender : std::initializer_list<QObject*>{ui->map2D, ui->map3D, pages[0], pages[1],
                                                           pages[0]->mainFrame(), pages[1]->mainFrame()})
        sender->disconnect(this);
    countryCombo->disconnect(this);

    // What the window owns goes before the form: the 3D project and the airport write to the log
    // widget and the panels, and the scene's items paint with the settings. The settings object
    // itself outlives the window; main() saves and destroys it.
    delete scenery3D;
    scenery3D = nullptr;
    delete airport;
    airport = nullptr;
    if (taxiScene->rubberLine && !taxiScene->rubberLine->scene())
        delete taxiScene->rubberLine;
    taxiScene->rubberLine = nullptr;
    delete taxiScene;
    taxiScene = nullptr;

    settings->lwDebug = nullptr;
    settings->makePlanPanels = nullptr;
    settings->swProperties = nullptr;
    settings->viewEdgeProp = nullptr;
    settings->viewNodeProp = nullptr;
    // Until the side panel is made, the 3D panel has no parent to take it.
    if (!sideUi)
        delete settings->view3DProp;
    settings->view3DProp = nullptr;
    settings->viewApronProp = nullptr;
    settings->viewSignProp = nullptr;

    delete sideUi;
    sideUi = nullptr;
    delete ui;
    ui = nullptr;
    for (QWebPage* page : pages)
        delete page;
    delete countryModel;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (confirmCloseAirport() || confirmClosePlan() || confirmCloseScene()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the side panel's widgets are watched.
    if (!sideUi)
        return QMainWindow::eventFilter(watched, event);
    if (watched == sideUi->swProperties && event->type() == QEvent::Show)
        settings->preparePlanPanels();
    if (watched == sideUi->pageAirport && event->type() == QEvent::Show && airport)
        airport->prepareModels();
    if (editPositionOnPress(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// The stack holds the panels in the order they always had around the 3D panel, the edge panel
// first and shown: everything that picks a panel asks for the plan's panels before it does.
void MainWindow::makePlanPanels()
{
    QStackedWidget* stack = side()->swProperties;
    settings->viewEdgeProp = new CViewEdgeProp;
    settings->viewNodeProp = new CViewNodeProp;
    settings->viewApronProp = new CViewApronProp;
    settings->viewSignProp = new CViewSignProp;
    stack->insertWidget(0, settings->viewEdgeProp);
    stack->insertWidget(1, settings->viewNodeProp);
    stack->addWidget(settings->viewApronProp);
    stack->addWidget(settings->viewSignProp);
    stack->setCurrentIndex(0);
    // It may be this very page's show that asked for the panels.
    stack->removeWidget(panelPlaceholder);
    panelPlaceholder->deleteLater();
    panelPlaceholder = nullptr;
}

Ui::SidePanel* MainWindow::side()
{
    if (!sideUi)
        makeSidePanel();
    return sideUi;
}

// What the constructor did for the side panel when the window made it, now done when the panel is
// made: its own slots, the property stack's first pages, the watched fields and the 2D projects.
void MainWindow::makeSidePanel()
{
    sideUi = new Ui::SidePanel;
    sideUi->setupUi(ui->dockWidgetContents);
    connectSlotsByPrefix(this, ui->dockWidgetContents, "panel_");

    QStackedWidget* stack = sideUi->swProperties;
    settings->swProperties = stack;
    // Until the plan's panels are made an empty page stands where the edge panel goes, so that a
    // property page opened first shows what it always showed, and never the 3D panel, whose
    // preview would be made.
    panelPlaceholder = new QWidget;
    stack->addWidget(panelPlaceholder);
    stack->addWidget(settings->view3DProp);
    stack->installEventFilter(this);
    sideUi->pageAirport->installEventFilter(this);
    for (QWidget* field :
         {static_cast<QWidget*>(sideUi->leRwy_rhla), static_cast<QWidget*>(sideUi->leRwy_rhlo),
          static_cast<QWidget*>(sideUi->leRwy_rlla), static_cast<QWidget*>(sideUi->leRwy_rllo),
          static_cast<QWidget*>(sideUi->leApt_alat), static_cast<QWidget*>(sideUi->leApt_alon)})
        field->installEventFilter(this);

    enableAptExportButtons(false);
    sideUi->lv3DSceneList->setModel(sceneListModel);
    fill2DProjectList();
}

void MainWindow::checkFolders()
{
    // The answer is taken as it is, a cancelled question included; nothing is saved here.
    const auto ask = [](const QString& caption) {
        return CUserPrompt::existingDirectory(nullptr, caption, QCoreApplication::applicationDirPath());
    };
    settings->dirVantor = QDir::current();
    qDebug() << "dirVantor" << QDir::currentPath();
    settings->dirVantor.cdUp();
    settings->dirVantor.cdUp();
    qDebug() << "dirVantor" << settings->dirVantor.path();
    if (!QFileInfo(settings->dirVantor.filePath(QStringLiteral("AeroVantor.exe"))).isFile()) {
        qDebug() << "dirVantor not found";
        settings->dirVantor.setPath(ask(QObject::tr("Sélectionner le répertoire de Aero Vantor")));
    }
    qDebug() << "dirVantor" << settings->dirVantor.path();

    if (isMissing(settings->dirProject)) {
        qDebug() << "dirProject not found";
        settings->dirProject.setPath(ask(QObject::tr("Sélectionner le répertoire de projets")));
    }
    qDebug() << "dirProject" << settings->dirProject.path();

    if (isMissing(settings->dirWork)) {
        qDebug() << "dirWork not found";
        settings->dirWork.setPath(ask(QObject::tr("Sélectionner le répertoire de travail")));
    }
    qDebug() << "dirWork" << settings->dirWork.path();
}

void MainWindow::setupCountrySelector()
{
    countryCombo = new QComboBox;
    countryModel = new QSqlQueryModel;
    if (!settings->connGEN.isEmpty()) {
        countryModel->setQuery(QStringLiteral("SELECT cnam, cuid FROM CTY ORDER BY cnam"),
                               QSqlDatabase::database(settings->connGEN));
        // The saved row may lie beyond the first batch the model reads.
        while (countryModel->canFetchMore())
            countryModel->fetchMore();
    }
    countryCombo->setModel(countryModel);
    countryCombo->setCurrentIndex(settings->country);
    ui->mainToolBar->addWidget(countryCombo);
    // Connected only now, so that selecting the saved row sends nothing: the 3D page gets its
    // markers when it has loaded.
    connect(countryCombo, SIGNAL(currentIndexChanged(QString)), this, SLOT(sReadDataSQL()));
}

QVariant MainWindow::evaluateJavaScript(const QString& script, int mapType)
{
    QWebView* view = nullptr;
    if (mapType == MapType::Map3D)
        view = ui->map3D;
    else if (mapType == MapType::Map2D)
        view = ui->map2D;
    if (!view)
        return QVariant();
    return view->page()->mainFrame()->evaluateJavaScript(script);
}

bool MainWindow::read3DCenter(double* latD, double* lonD)
{
    double lat = 0;
    double lon = 0;
    if (!pageNumber(evaluateJavaScript(QStringLiteral("map.getCenter().lat()"), MapType::Map3D), &lat) ||
        !pageNumber(evaluateJavaScript(QStringLiteral("map.getCenter().lng()"), MapType::Map3D), &lon))
        return false;
    *latD = lat;
    *lonD = lon;
    return true;
}

void MainWindow::initStatusBar()
{
    posLabel = new QLabel;
    ui->statusBar->addPermanentWidget(posLabel, 0);
    zoomLabel = new QLabel;
    ui->statusBar->addPermanentWidget(zoomLabel, 0);
}

void MainWindow::enableAptExportButtons(bool enable)
{
    side()->btnExportAllApt->setEnabled(enable);
    side()->btnExportAPT->setEnabled(enable);
    side()->btnExportRWY->setEnabled(enable);
    side()->btnExportCOM->setEnabled(enable);
    side()->btnExportILS->setEnabled(enable);
    side()->btnExportTaxiPoly->setEnabled(enable);
}

// ---- Bridge to the map pages ----

void MainWindow::sEvaluateJS(QString script, int mapType)
{
    evaluateJavaScript(script, mapType == MapType::Map3D ? MapType::Map3D : MapType::Map2D);
}

void MainWindow::sPopulateJavaScriptWindowObject()
{
    // The bridge creates airports and moves records: it goes to the program's own page only,
    // should anything else ever come to be shown in the view.
    auto* page = qobject_cast<myWebPage*>(ui->map3D->page());
    QWebFrame* frame = ui->map3D->page()->mainFrame();
    if (page && page->isOwnPage(frame->url()))
        frame->addToJavaScriptWindowObject(QStringLiteral("Scenery"), bridge);
}

void MainWindow::sReceiveData(QString msg)
{
    qWarning() << "MainWindow::receiveData" << msg;
}

void MainWindow::sReadDataSQL()
{
    // The 3D page may finish loading before the country selector exists.
    if (!countryCombo || !countryModel)
        return;
    const int row = countryCombo->currentIndex();
    settings->country = row;
    const QString cuid = countryModel->record(row).value(QStringLiteral("cuid")).toString();
    QSqlQuery query(QSqlDatabase::database(settings->connGEN));
    query.prepare(QStringLiteral("SELECT iden, alat, alon FROM APT WHERE ctry = ?"));
    query.addBindValue(cuid);
    if (!query.exec()) {
        // The markers on the page stay: an error is no reason to empty the map.
        qWarning() << "MainWindow::sReadDataSQL" << query.lastError().text();
        return;
    }
    evaluateJavaScript(CMapScript::countryMarkers(query), MapType::Map3D);
}

void MainWindow::sSomething(QString param)
{
    qDebug() << param;
}

void MainWindow::sMapCenterApt()
{
    if (airport)
        airport->centerMap();
}

void MainWindow::sMapEditApt(QString)
{
    if (airport)
        airport->setEditable(!airport->editable);
}

void MainWindow::sMoveApt(double latD, double lonD)
{
    if (airport)
        airport->moveApt(latD * 3600.0, arcsecZeroToTurnInclusive(lonD * 3600.0));
}

void MainWindow::sRwyDrag(QString name, double latD, double lonD)
{
    if (airport)
        airport->dragRunwayEnd(name, latD * 3600.0, arcsecZeroToTurnInclusive(lonD * 3600.0));
}

void MainWindow::sRwyDragEnd(QString name)
{
    if (!airport || !airport->rwyMapper())
        return;
    airport->updateQFU(name);
    // The renumbering moved the runway and ILS forms to their first rows; the lists follow them,
    // and the submit buttons show what now waits to be saved.
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
    side()->cbILSList->setCurrentIndex(airport->ilsMapper()->currentIndex());
    updateSubmitStyles();
}

void MainWindow::sMapMoveScene(double latS, double lonS, double latD, double lonD)
{
    if (!scenery3D || !finite({latS, lonS, latD, lonD}))
        return;
    settings->object3DCounter = 0;
    const double dLon = (lonD - lonS) * 3600.0;
    const double dLat = (latD - latS) * 3600.0;
    scenery3D->translateScene(QPointF(dLon, dLat));
    scenery3D->updateMap();
    if (airport) {
        airport->refreshRwy();
        airport->moveAirport(dLon, dLat);
        airport->moveRunways(dLon, dLat);
    }
    evaluateJavaScript(QStringLiteral("show3DPoly(true)"), MapType::Map3D);
    if (airport)
        airport->setLastApt();
    scenery3D->setChanged(true);
}

void MainWindow::showObjectProperties()
{
    settings->preparePlanPanels();
    side()->swProperties->setCurrentWidget(settings->view3DProp);
    settings->prop3DEnabled = false;
    settings->view3DProp->setItem(scenery3D->curObj);
    settings->prop3DEnabled = true;
    side()->toolBox->setCurrentIndex(3);
}

void MainWindow::sAdd3DObjToScenery(double latD, double lonD)
{
    if (!scenery3D || !finite({latD, lonD}))
        return;
    // An object whose model is missing is added but not made current: no panel shows it.
    if (scenery3D->add3DObjWithDialog(latD, lonD) && scenery3D->curObj)
        showObjectProperties();
}

void MainWindow::sDup3DObjet(QString param, double latD, double lonD)
{
    if (!scenery3D || !finite({latD, lonD}))
        return;
    if (scenery3D->dup3DObj(CObject3D::markerModelName(param), latD, lonD) && scenery3D->curObj)
        showObjectProperties();
}

void MainWindow::sDel3DObjFromScenery(QString param)
{
    if (scenery3D)
        scenery3D->del3DObj(param);
}

void MainWindow::sMovePoly(QString name, double latD, double lonD)
{
    if (!scenery3D || !finite({latD, lonD}))
        return;
    // A name without a number, or with the number of an object that is gone, names no object.
    int id = -1;
    if (!CObject3D::splitMarkerName(name, nullptr, &id) || !scenery3D->object(id))
        return;
    scenery3D->movePoly(id, latD, lonD);
}

void MainWindow::sMapEditScene()
{
    if (scenery3D)
        scenery3D->toggleDraggable();
}

// ---- Map centring and status bar ----

void MainWindow::centerGoogleMap(double latD, double lonD, int scenery2D)
{
    const QString script = CMapScript::setCenter(latD, lonD);
    if (!script.isEmpty())
        evaluateJavaScript(script, scenery2D);
}

void MainWindow::sCenterAt()
{
    ui->taxiView->centerOn(0, 0);
    settings->mapCenterLon = settings->refLon;
    settings->mapCenterLat = settings->refLatS;
    centerGoogleMap(settings->refLatS / 3600.0, arcsecPlusMinusHalfTurn(settings->refLon) / 3600.0, MapType::Map2D);
}

void MainWindow::sCenterAt(QPointF position)
{
    settings->mapCenterLon = position.x();
    settings->mapCenterLat = position.y();
    centerGoogleMap(position.y() / 3600.0, position.x() / 3600.0, MapType::Map3D);
    centerGoogleMap(settings->refLatS / 3600.0, settings->refLon / 3600.0, MapType::Map2D);
}

void MainWindow::sCenterAtPos(QPointF pos)
{
    if (!airport)
        return;
    // Each axis is tested on its own against the whole arc-seconds of its distance from the
    // reference point; the page is centred again either way.
    const double newLat = settings->mapCenterLat - pos.y() / FEET_PER_ARCSEC;
    if (std::fabs(std::trunc(newLat - settings->refLatS)) <= kPanLimitArcsec)
        settings->mapCenterLat = newLat;
    const double newLon = settings->mapCenterLon + pos.x() / FEET_PER_ARCSEC / settings->cosRefLat;
    if (std::fabs(std::trunc(newLon - settings->refLon)) <= kPanLimitArcsec)
        settings->mapCenterLon = newLon;
    centerGoogleMap(settings->mapCenterLat / 3600.0, arcsecPlusMinusHalfTurn(settings->mapCenterLon) / 3600.0,
                    MapType::Map2D);
}

void MainWindow::sResizeView()
{
    const QString script2D = CMapScript::resizeAndCenter(settings->mapCenterLat / 3600.0,
                                                         arcsecPlusMinusHalfTurn(settings->mapCenterLon) / 3600.0);
    if (!script2D.isEmpty())
        evaluateJavaScript(script2D, MapType::Map2D);
    // A page that yields no centre (still loading, failed) keeps the saved one, and is not sent
    // to 0, 0.
    double latD = 0;
    double lonD = 0;
    if (!read3DCenter(&latD, &lonD))
        return;
    settings->centerLat = latD;
    settings->centerLon = lonD;
    evaluateJavaScript(CMapScript::resizeAndCenter(latD, lonD), MapType::Map3D);
}

void MainWindow::sMapMoveMouse(double latD, double lonD)
{
    posLabel->setText(
        tr("lat/lon %1 %2 - lat/lon %3 %4")
            .arg(settings->longitudeToDms(lonD * 3600.0, true), settings->latitudeToDms(latD * 3600.0, true))
            .arg(latD, 7, 'f', 5, QLatin1Char('0'))
            .arg(lonD, 7, 'f', 5, QLatin1Char('0')));
}


