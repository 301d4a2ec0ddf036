/*
 * Drives the main window on a temporary installation and checks what the user, the log and the two
 * map pages get to see. A test usually prepares files, then a CPromptRecorder that answers
 * questions, then a Window, because the window asks its questions while it is being built. Scripts
 * go to a page through evaluateJavaScript, and the page keeps a __log of the calls it received,
 * which the tests clear before an action and read after it. In the other direction, tests run page
 * scripts that call the "Scenery" object and look at the window's models and labels. The settings
 * object is shared by the process and is dropped after each test.
 */
#include "cairport.h"
#include "cglwidget.h"
#include "cmapscript.h"
#include "cmodalguard.h"
#include "cnode.h"
#include "cobject3d.h"
#include "cpromptrecorder.h"
#include "cscenery3d.h"
#include "cscenerybridge.h"
#include "csceneryglobalvar.h"
#include "cstartup.h"
#include "ctaxiscene.h"
#include "ctestinstall.h"
#include "cview3dprop.h"
#include "cviewapronprop.h"
#include "cviewedgeprop.h"
#include "cviewnodeprop.h"
#include "cviewsignprop.h"
#include "mainwindow.h"
#include "maptype.h"
#include "mywebpage.h"
#include "planprojection.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QSqlTableModel>
#include <QStackedLayout>
#include <QTranslator>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// A Qt message handler is a plain function without a context pointer, so the collected text has to
// live in a global.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

// Stores the message and passes nothing on to the previous handler, so captured output does not
// show up in the test's own log.
void captureMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // The index is the value of QtMsgType, whose order is debug, warning, critical, fatal, info.
    // The array has to keep that order.
    static const char* const kinds[] = {"debug", "warning", "critical", "fatal", "info"};
    // Both texts go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, a "%2" inside the first text would be replaced as well.
    g_messages << QStringLiteral("%1: %2").arg(QLatin1String(kinds[type]), text);
}

// Collects the program's debug output, each message as "debug: text" or "warning: text".
class MessageCapture
{
public:
    // Starts with an empty list and remembers the handler to put back. The list and the saved
    // handler are shared, so one capture may be alive at a time.
    MessageCapture()
    {
        g_messages.clear();
        g_previousHandler = qInstallMessageHandler(captureMessage);
    }
    ~MessageCapture() { qInstallMessageHandler(g_previousHandler); }
    QStringList messages() const { return g_messages; }
    // Drops what was logged so far, so that a test can compare the exact messages of one action
    // without those of the start-up.
    void clear() { g_messages.clear(); }
};

// Stores start values by their full key, such as "origineMap/country". It has to run before the
// window is built, since the settings object reads the file once, when it is first asked for.
void writeIni(const QVariantMap& values)
{
    QSettings ini(QStringLiteral("scenery.ini"), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    // Writes the values to the file at once, so a settings object created next finds them.
    ini.sync();
}

// The main window on the current installation, with both page loads watched from the start.
class Window
{
public:
    // The spies connect to views that the window's constructor makes, so the window has to be
    // initialised first; the order of the member declarations below decides that. They are
    // connected before the test runs the event loop, so waitForPages sees the first load of both
    // views.
    Window()
        : w(new MainWindow), loaded2D(w->ui->map2D, &QWebView::loadFinished),
          loaded3D(w->ui->map3D, &QWebView::loadFinished)
    {
    }

    bool waitForPages()
    {
        // Runs the event loop until both views have reported a finished load, or gives up after 30
        // seconds and returns false. The spies keep their entries, so once both have loaded a
        // later call returns at once.
        return QTest::qWaitFor([this] { return !loaded2D.isEmpty() && !loaded3D.isEmpty(); }, 30000);
    }

    // Runs a script and returns its value. Map type 1 is the 2D page and 2 the 3D page; for other
    // numbers the result is an invalid QVariant, as scriptsRunInTheNamedPage checks.
    QVariant js(const QString& script, int mapType) { return w->evaluateJavaScript(script, mapType); }

    // What the page was asked to do since its load or the last clearLog, one text per call.
    QStringList log(int mapType)
    {
        // The list crosses from the page as one JSON text, so quotes, commas and backslashes
        // inside a call arrive unchanged. A result that is not a JSON array gives an empty list.
        const QJsonArray calls =
            QJsonDocument::fromJson(js(QStringLiteral("JSON.stringify(__log)"), mapType).toString().toUtf8())
                .array();
        QStringList out;
        for (const QJsonValue& call : calls)
            out << call.toString();
        return out;
    }

    // Replaces the page's list with an empty one. Tests call it right before the action they
    // watch, since the calls made while loading would otherwise be counted too.
    void clearLog(int mapType) { js(QStringLiteral("__log = [];"), mapType); }

    // A page call through the "Scenery" object: "ran" or "threw" and the error.
    QString callFromPage(const QString& statement)
    {
        // The wrapper turns an exception in the page into text, because evaluating a script that
        // throws would give no usable result. It runs in page 2, the 3D page, where the "Scenery"
        // object is published.
        return js(QStringLiteral(
                      "(function () { try { %1; return 'ran'; } catch (e) { return 'threw ' + e; } })()")
                      .arg(statement),
                  2)
            .toString();
    }

    bool reload3D()
    {
        // The spy is created before reload() so that the signal cannot be missed. The result is
        // false when no load finishes within 30 seconds.
        QSignalSpy finished(w->ui->map3D, &QWebView::loadFinished);
        w->ui->map3D->reload();
        return finished.wait(30000);
    }

    // Members are initialised in this order and destroyed in reverse: the window has to exist
    // before the spies connect to its views, and the spies are gone before the window is.
    std::unique_ptr<MainWindow> w;
    QSignalSpy loaded2D;
    QSignalSpy loaded3D;
};

// Keeps the calls of one function, in their order. The bracket is part of the comparison, so
// asking for "map.setZoom" does not also match a longer name that begins the same way.
QStringList callsOf(const QStringList& log, const QString& name)
{
    QStringList out;
    for (const QString& call : log) {
        if (call.startsWith(name + QLatin1Char('(')))
            out << call;
    }
    return out;
}

// The idents of the markers that follow the one clearAllAPTMarker of a marker script, which must
// come as one block: the clear, then every marker, nothing in between.
QStringList markerBlock(const QStringList& log, QString* problem)
{
    // On success *problem is left untouched, so the caller passes an empty string and tests
    // whether it is still empty. Equal first and last positions prove that there is exactly one
    // clear.
    const int clear = log.indexOf(QStringLiteral("clearAllAPTMarker()"));
    if (clear < 0 || log.lastIndexOf(QStringLiteral("clearAllAPTMarker()")) != clear) {
        *problem = QStringLiteral("not exactly one clearAllAPTMarker in %1").arg(log.join(QLatin1Char('|')));
        return {};
    }
    QStringList idents;
    for (int i = clear + 1; i < log.size() && log.at(i).startsWith(QLatin1String("addAPTMarker(")); ++i) {
        // addAPTMarker(LatLng(lat,lon),"IDENT",1,"Airport IDENT"): the arguments after the position.
        const QString call = log.at(i);
        // In addAPTMarker(LatLng(48.5,2.5),"LFPG",1,"Airport LFPG") the first ")," ends the
        // position, and two characters on is the quote before LFPG. Cutting the last bracket
        // leaves "LFPG",1,"Airport LFPG", which between square brackets is a JSON array with the
        // ident first. Parsing it undoes the escapes, so an ident containing quotes comes back as
        // it was stored.
        const int from = call.indexOf(QLatin1String("),")) + 2;
        const QByteArray args = "[" + call.mid(from, call.size() - from - 1).toUtf8() + "]";
        idents << QJsonDocument::fromJson(args).array().at(0).toString();
    }
    // The loop stops at the first call that is not a marker. Counting markers over the whole log
    // reveals one sent before the clear or after such an interruption.
    if (callsOf(log, QStringLiteral("addAPTMarker")).size() != idents.size())
        *problem = QStringLiteral("markers outside the block: %1").arg(log.join(QLatin1Char('|')));
    return idents;
}

// Reads through the model, so edits it holds but has not yet submitted are seen too. An unknown
// column name gives an invalid value and therefore 0.0, not an error.
double cell(const QSqlTableModel* model, int row, const char* column)
{
    return model->record(row).value(QLatin1String(column)).toDouble();
}

} // namespace

// QtTest runs the private slots in the order declared here, calls initTestCase first and cleanup
// after each test or table row, and takes the rows of a test from the slot of the same name ending
// in _data.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startupMessages();
    void stateAfterStart();
    void planPanelsWhenThePageOpens();
    void folderQuestions_data();
    void folderQuestions();
    void projectList();
    void markersPerLoadAndCountry();
    void markerScript_data();
    void markerScript();
    void scriptsRunInTheNamedPage();
    void pageCallsReachTheirSlots();
    void pageCannotReachTheWindow();
    void alertsAndUserAgent();
    void shutdownKeepsOrReadsTheCentre_data();
    void shutdownKeepsOrReadsTheCentre();
    void centringScripts();
    void panLimit_data();
    void panLimit();
    void sceneMove();
    void planViewAndClear();
    void markerNames_data();
    void markerNames();
    void storedLongitude_data();
    void storedLongitude();
    void translatorByLanguage_data();
    void translatorByLanguage();
    void programPicksPageAndTranslation_data();
    void programPicksPageAndTranslation();

    // The map pages stay the program's own.
    void pagesRefuseNavigation_data();
    void pagesRefuseNavigation();
    void ownPageFile_data();
    void ownPageFile();

    // What the pages show of the airport chosen, deleted or created.
    void airportChoiceKeepsThePlanOnItsMap();
    void markersFollowDeletionAndCreation();

private:
    // Closes any modal dialog that would otherwise hang the test, and remembers its title.
    std::unique_ptr<CModalGuard> m_modalGuard;
};

void TestShell::initTestCase()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    // The page names begin with a slash, so they are appended to the folder without a separator. A
    // failure here makes QtTest skip the tests, which is quicker to understand than a page load
    // timing out in each of them.
    QVERIFY2(QFileInfo::exists(programDir + CStartup::map2DPage()), "the map pages must lie beside the test");
    QVERIFY2(QFileInfo::exists(programDir + CStartup::map3DPage(QStringLiteral("en"))),
             "the map pages must lie beside the test");
    m_modalGuard = std::make_unique<CModalGuard>();
}

void TestShell::cleanup()
{
    // A test whose unexpected dialog was closed by the guard would otherwise pass. Taking the
    // titles here fails the test or row that opened the dialog.
    const QString modalsClosed = m_modalGuard->takeClosed();
    QVERIFY2(modalsClosed.isEmpty(), qPrintable(modalsClosed));
    // Drops the shared settings object, so the next test or row builds its own from the
    // scenery.ini it finds.
    CSceneryGlobalVar::destroyInstance();
}

void TestShell::startupMessages()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MessageCapture capture;
    // Taken once the installation exists. The log below names this folder first and the
    // installation's root after it, so the two paths have to be told apart.
    const QString work = QDir::currentPath();
    const QString root = QDir::cleanPath(install.root());
    Window win;
    const QStringList messages = capture.messages();

    QCOMPARE(prompts.asked.size(), 0);
    // The start line carries the current date and time, so it is found by a pattern. The position
    // it returns anchors the exact comparison that follows.
    const int start = messages.indexOf(QRegularExpression(
        QStringLiteral("^debug: \n\n-------------------->\nStarting VantorScenery \"\\d\\d-\\d\\d-\\d\\d "
                       "\\d\\d:\\d\\d:\\d\\d\"$")));
    QVERIFY2(start >= 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QStringList expected = {
        QStringLiteral("debug: dirVantor \"%1\"").arg(work),
        QStringLiteral("debug: dirVantor \"%1\"").arg(root),
        QStringLiteral("debug: dirVantor \"%1\"").arg(root),
        QStringLiteral("debug: dirProject \"%1/projects\"").arg(root),
        QStringLiteral("debug: dirWork \"%1/work\"").arg(root),
        QStringLiteral("debug: AeroVantor.ini settings"),
    };
    for (const char* key : {"GENDB", "M3DDB", "OBJDB", "TXYDB", "WPTDB", "RTEDB"})
        expected << QStringLiteral("debug: %1 \"%2/SQL\"").arg(QLatin1String(key), root);
    expected << QStringLiteral("debug: OSMDB \"%1/SQL/osm\"").arg(root);
    for (const char* file : {"GEN", "M3D", "OBJ", "TXY", "WPT", "ROUTE"})
        expected << QStringLiteral("debug: \"%1/SQL/%2.db\" is open").arg(root, QLatin1String(file));
    expected << QStringLiteral("debug: Start ended");
    // Compares one unbroken slice of the log, so a message missing, added or moved between the
    // start line and "Start ended" fails the test.
    QCOMPARE(messages.mid(start + 1, expected.size()), expected);

    // Every slot named after a widget found its widget and signal, the side panel's too once it
    // is made.
    win.w->side();
    for (const QString& message : capture.messages())
        QVERIFY2(!message.contains(QLatin1String("connectSlots")), qPrintable(message));
}

void TestShell::stateAfterStart()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    MainWindow* w = win.w.get();
    Ui::MainWindow* ui = w->ui;
    // The first window shows no side panel: its content waits until it is asked for or shown.
    QVERIFY(!w->hasSidePanel());
    QVERIFY(ui->dockWidgetContents->children().isEmpty());
    QVERIFY(!w->settings->swProperties);
    // The first side() call creates the panel's content, so the checks that it is absent have to
    // stay above this line.
    Ui::SidePanel* side = w->side();
    QCOMPARE(ui->dockWidget->widget(), ui->dockWidgetContents);
    QCOMPARE(side->toolBox->parentWidget(), ui->dockWidgetContents);

    QCOMPARE(w->windowTitle(), QStringLiteral("Vantor Scenery - version 0.1"));
    QCOMPARE(ui->twMenuBar->currentIndex(), 0);
    QCOMPARE(side->toolBox->currentIndex(), 2);
    QCOMPARE(side->tabWidget->currentIndex(), 2);
    QCOMPARE(ui->tabWScene->currentIndex(), 0);
    QVERIFY(ui->gbTest2D->isHidden());
    QVERIFY(ui->gbTest3D->isHidden());

    // The five panels, in the order the plan and the 3D project address them. The plan's four wait
    // until one is needed: the first window shows none of them.
    CSceneryGlobalVar* s = w->settings;
    QCOMPARE(s->swProperties, side->swProperties);
    // Has to come before the list below: edgePanel(), nodePanel(), apronPanel() and signPanel()
    // create their panel when asked. The search covers the window's whole object tree, not just
    // the stack.
    QVERIFY(!w->findChild<CViewEdgeProp*>() && !w->findChild<CViewNodeProp*>() &&
            !w->findChild<CViewApronProp*>() && !w->findChild<CViewSignProp*>());
    // The position in this list is the page number in the stack: edge 0, node 1, 3D 2, apron 3,
    // sign 4. Other code selects panels by these numbers, so the order must not change.
    const QList<QWidget*> panels = {s->edgePanel(), s->nodePanel(), s->view3DProp, s->apronPanel(),
                                    s->signPanel()};
    QCOMPARE(side->swProperties->count(), 5);
    QCOMPARE(side->swProperties->currentIndex(), 0);
    for (int i = 0; i < panels.size(); ++i)
        QCOMPARE(side->swProperties->widget(i), panels.at(i));
    QVERIFY(!s->prop3DEnabled);
    QCOMPARE(s->lwDebug, ui->lwDebug);
    // The 3D panel's OpenGL preview waits until that panel is first shown: made at the start, it
    // would also have turned the widgets around it into windows of their own.
    QVERIFY(!w->findChild<CGLWidget*>());
    for (const QWidget* child : w->findChildren<QWidget*>())
        QVERIFY2(!child->testAttribute(Qt::WA_NativeWindow), qPrintable(child->objectName()));

    // The type is spelled out because the entries are buttons and group boxes, from which no
    // common pointer type can be deduced. A failing entry is reported by its object name.
    for (QWidget* off : std::initializer_list<QWidget*>{
             ui->btn3DProjectSave,  ui->btn3DProjectDelete,  ui->btn3DProjectExport, ui->btn3DCloseProject,
             ui->gb2DZoom,          ui->gb2DInsert,          ui->gb2DTaxi,           ui->gb2DPoly,
             ui->btn2DProjectSave,  ui->btn2DProjectClose,   ui->btnUpdateTXI,       ui->btnDelTaxi,
             side->btnExportAllApt, side->btnExportAPT,      side->btnExportRWY,     side->btnExportILS,
             side->btnExportCOM,    side->btnExportTaxiPoly, ui->btnInsertSign,      ui->btnInsertBorder})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    // Opening or starting a project has to stay possible while the controls that act on an open
    // one are off.
    QVERIFY(ui->btn3DProjectNew->isEnabled());
    QVERIFY(ui->btn2DProjectOpen->isEnabled());

    // The plan view lies over the 2D page, both filling the tab.
    auto* stack = qobject_cast<QStackedLayout*>(ui->tab2D->layout());
    QVERIFY(stack);
    QCOMPARE(stack->stackingMode(), QStackedLayout::StackAll);
    // QCOMPARE needs both sides to have the same type, so pointers to derived classes are cast to
    // the base that the getter returns.
    QCOMPARE(stack->widget(0), static_cast<QWidget*>(ui->map2D));
    QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(ui->taxiView));
    QCOMPARE(ui->taxiView->scene(), static_cast<QGraphicsScene*>(w->taxiScene));
    QCOMPARE(w->taxiScene->sceneRect(), QRectF(-30000, -30000, 60000, 60000));
    // The rubber line exists from the start but belongs to no scene until it is used.
    // planViewAndClear checks that it also outlives the clearing of the plan.
    QVERIFY(w->taxiScene->rubberLine && !w->taxiScene->rubberLine->scene());
    QCOMPARE(w->taxiScene->rubberLine->zValue(), 1000.0);

    // Status labels, and the country selector on the saved row (83 by default) in the top bar.
    QVERIFY(w->posLabel && w->zoomLabel);
    QVERIFY(w->posLabel->text().isEmpty() && w->zoomLabel->text().isEmpty());
    QCOMPARE(w->countryCombo->parentWidget(), static_cast<QWidget*>(ui->mainToolBar));
    QCOMPARE(w->countryCombo->currentIndex(), 83);
    QVERIFY(!w->scenery3D);

    // The ranges hold every valid stored value, and the computed headings never take the focus.
    QCOMPARE(side->leCom_frq1->minimum(), 108.0);
    QCOMPARE(side->leApt_aele->minimum(), -1500.0);
    QCOMPARE(side->leRwy_rhht->minimum(), -1500.0);
    for (QDoubleSpinBox* heading : {side->leRwy_rhhd, side->leRwy_rhmh, side->leRwy_rlhd, side->leRwy_rlmh}) {
        // A spin box rounds to its number of decimals, so three decimals keep thousandths of a
        // degree in the headings.
        QCOMPARE(heading->decimals(), 3);
        QCOMPARE(heading->focusPolicy(), Qt::NoFocus);
    }
    // The tool strip is as tall as its pages need; a cap below that made its buttons overlap.
    QVERIFY(ui->twMenuBar->maximumHeight() >= ui->twMenuBar->sizeHint().height());
    QVERIFY(prompts.asked.isEmpty());
}

// The side panel's property page, opened before anything was chosen, shows the empty edge panel
// as it did when the panels were made at the start.
void TestShell::planPanelsWhenThePageOpens()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    MainWindow* w = win.w.get();
    Ui::MainWindow* ui = w->ui;
    w->show();
    // Visibility and the surface type are known once the window is really on screen, so the test
    // waits for that before it looks.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // A plain raster window: nothing of the first window draws through OpenGL.
    QCOMPARE(w->windowHandle()->surfaceType(), QSurface::RasterSurface);
    QVERIFY(!ui->cbShowProperties->isChecked());
    QVERIFY(!w->hasSidePanel());
    // Shown for the first time, the panel is made and shows its content.
    ui->cbShowProperties->trigger();
    QVERIFY(ui->dockWidget->isVisible());
    QVERIFY(w->hasSidePanel());
    Ui::SidePanel* side = w->side();
    QVERIFY(side->toolBox->isVisible());
    QVERIFY(!w->findChild<CViewEdgeProp*>());

    // Page 3 holds the property panels; the tool box starts on page 2. Making it current is what
    // creates the four plan panels.
    side->toolBox->setCurrentIndex(3);
    QVERIFY(side->swProperties->isVisible());
    // The plain pointers are read here, not edgePanel() and its fellows. Those would create a
    // missing panel and so hide that opening the page had not done it.
    CSceneryGlobalVar* s = w->settings;
    QVERIFY(s->viewEdgeProp && s->viewNodeProp && s->viewApronProp && s->viewSignProp);
    QCOMPARE(side->swProperties->count(), 5);
    QCOMPARE(side->swProperties->currentWidget(), static_cast<QWidget*>(s->viewEdgeProp));
    QVERIFY(s->viewEdgeProp->isVisible());
    QVERIFY(!s->view3DProp->isVisible());
    // The 3D panel was never shown on the way: its preview was not made.
    QVERIFY(!w->findChild<CGLWidget*>());
    // Asked for later, they are the same panels.
    QCOMPARE(s->nodePanel(), s->viewNodeProp);
    QCOMPARE(side->swProperties->count(), 5);
}

void TestShell::folderQuestions_data()
{
    // When true, AeroVantor.exe stays in the installation; when false, the test deletes it and the
    // simulator folder has to be asked for.
    QTest::addColumn<bool>("simulatorMarker");
    QTest::addColumn<QString>("project"); // "ok", "missing" or "empty"
    QTest::addColumn<QString>("work");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("answers"); // relative to the installation; a null text cancels

    // These are the source texts of the program, which is written in French. No translator is
    // installed in this test, so the dialogs show them as they are.
    const QString sim = QStringLiteral("Sélectionner le répertoire de Aero Vantor");
    const QString prj = QStringLiteral("Sélectionner le répertoire de projets");
    const QString wrk = QStringLiteral("Sélectionner le répertoire de travail");
    QTest::newRow("all there") << true << "ok"
                               << "ok" << QStringList() << QStringList();
    QTest::newRow("project folder gone") << true << "missing"
                                         << "ok" << QStringList{prj} << QStringList{"projects"};
    QTest::newRow("work folder stored empty") << true << "ok"
                                              << "empty" << QStringList{wrk} << QStringList{"work"};
    QTest::newRow("no simulator two levels up") << false << "ok"
                                                << "ok" << QStringList{sim} << QStringList{"."};
    // Fixes the order of the questions as well: simulator, projects, work. The answers are taken
    // from a queue, so a different order would put folders in the wrong settings.
    QTest::newRow("everything missing")
        << false << "empty"
        << "missing" << QStringList{sim, prj, wrk} << QStringList{".", "projects", "work"};
    // The null text stands for a cancelled dialog. The program then goes on with an empty project
    // folder and does not ask again.
    QTest::newRow("project question cancelled") << true << "missing"
                                                << "ok" << QStringList{prj} << QStringList{QString()};
}

void TestShell::folderQuestions()
{
    QFETCH(bool, simulatorMarker);
    QFETCH(QString, project);
    QFETCH(QString, work);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, answers);

    CTestInstall install;
    const QString root = QDir::cleanPath(install.root());
    if (!simulatorMarker)
        QVERIFY(QFile::remove(install.path(QStringLiteral("AeroVantor.exe"))));
    // "ok" gives a folder of the installation, "missing" a path that is never created, and any
    // other word an empty text.
    const auto stored = [&](const QString& state, const QString& folder) {
        return state == QLatin1String("ok")        ? root + QLatin1Char('/') + folder
               : state == QLatin1String("missing") ? root + QStringLiteral("/nowhere")
                                                   : QString();
    };
    writeIni({{QStringLiteral("directory/dirProject"), stored(project, QStringLiteral("projects"))},
              {QStringLiteral("directory/dirWork"), stored(work, QStringLiteral("work"))}});
    CPromptRecorder prompts;
    QStringList answered;
    for (const QString& answer : answers) {
        // An answer of "." becomes the installation's root once cleanPath has removed the dot. A
        // null answer is passed on as null, since joining it to the root would turn a cancelled
        // dialog into a valid folder.
        answered << (answer.isNull() ? QString() : QDir::cleanPath(root + QLatin1Char('/') + answer));
        // The answers have to be queued before the window exists, because the questions are asked
        // while it is being built.
        prompts.directories.enqueue(answered.last());
    }
    MessageCapture capture;
    Window win;

    QStringList asked;
    for (const CPromptRecorder::Asked& a : prompts.asked) {
        asked << a.title;
        // Asked for every recorded question: it is a choice of folder, and it starts in the
        // program's own folder.
        QCOMPARE(a.what, QStringLiteral("directory"));
        QCOMPARE(a.text, QCoreApplication::applicationDirPath());
    }
    QCOMPARE(asked, captions);
    const QStringList messages = capture.messages();
    for (const char* folder : {"dirVantor", "dirProject", "dirWork"}) {
        const QString notFound = QStringLiteral("debug: %1 not found").arg(QLatin1String(folder));
        const bool wasAsked = (folder == QByteArray("dirVantor") && !simulatorMarker) ||
                              (folder == QByteArray("dirProject") && project != QLatin1String("ok")) ||
                              (folder == QByteArray("dirWork") && work != QLatin1String("ok"));
        // Checked in both directions: a folder that was asked about is logged as not found, and
        // one that was fine is not.
        QCOMPARE(messages.contains(notFound), wasAsked);
    }
    // The answers are used as they are, a cancelled one included.
    CSceneryGlobalVar* s = win.w->settings;
    // Walks through the answers in the order of the questions, and a folder that was not asked for
    // uses none. With only the work folder empty, dirWork therefore takes answer 0; with
    // everything missing it takes answer 2.
    int next = 0;
    if (!simulatorMarker)
        QCOMPARE(QDir::cleanPath(s->dirVantor.path()), answered.at(next++));
    if (project != QLatin1String("ok"))
        QCOMPARE(s->dirProject.path(), answered.at(next++));
    if (work != QLatin1String("ok"))
        QCOMPARE(s->dirWork.path(), answered.at(next++));
    QCOMPARE(s->connGEN, QStringLiteral("GEN.db"));
}

void TestShell::projectList()
{
    CTestInstall install;
    const QString projects = install.path(QStringLiteral("projects"));
    // mkpath also creates the LFPG folder on the way to the deeper one, so files can be placed on
    // both levels.
    QVERIFY(QDir().mkpath(projects + QStringLiteral("/LFPG/deeper")));
    QVERIFY(QDir().mkpath(projects + QStringLiteral("/empty")));
    // The five files try the limits of the search. LFPG.XML has its ending in capitals and is
    // listed; old.xml lies two levels down, notes.txt has another ending and outside.xml lies
    // above the project folder, so those three are not.
    for (const QString& file :
         {QStringLiteral("a.xml"), QStringLiteral("LFPG/LFPG.XML"), QStringLiteral("notes.txt"),
          QStringLiteral("LFPG/deeper/old.xml"), QStringLiteral("../outside.xml")}) {
        QFile f(projects + QLatin1Char('/') + file);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.fileName()));
    }
    CPromptRecorder prompts;
    Window win;

    // Each file is shown by its path in the project folder, and holds its whole path to be opened.
    QStringList shown;
    QStringList opened;
    for (int i = 0; i < win.w->side()->lw2DSceneList->count(); ++i) {
        shown << win.w->side()->lw2DSceneList->item(i)->text();
        opened << win.w->side()->lw2DSceneList->item(i)->data(Qt::UserRole).toString();
    }
    // Comparing with a sorted copy tests the order by itself, so a failure tells a wrong order
    // from a wrong set of files. Capitals sort before small letters, which puts LFPG before a.xml.
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(shown, sorted);
    QCOMPARE(shown, QStringList({QStringLiteral("LFPG/LFPG.XML"), QStringLiteral("a.xml")}));
    QCOMPARE(opened,
             QStringList({projects + QStringLiteral("/LFPG/LFPG.XML"), projects + QStringLiteral("/a.xml")}));
}

void TestShell::markersPerLoadAndCountry()
{
    CTestInstall install;
    // A stored ident that tries to leave its string; it must arrive as plain text.
    const QString hostile = QStringLiteral("Q\"'\\X\");Scenery.sSomething(\"escaped\");//");
    {
        // The database handle and the query end with this block, so neither still uses the
        // connection when the connections are closed after it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(install.sqlDir() + QStringLiteral("/GEN.db"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO APT(ukey, iden, name, ctry, alat, alon) VALUES(?, ?, ?, 'FR', ?, ?)"));
        q.addBindValue(QStringLiteral("ZZZZ"));
        q.addBindValue(hostile);
        q.addBindValue(QStringLiteral("Quoted"));
        // The position is stored in arc-seconds: 174600 is 48.5 degrees, and 1295999 is one
        // arc-second short of a full turn, just west of the prime meridian.
        q.addBindValue(174600.0);
        q.addBindValue(1295999.0);
        QVERIFY(q.exec());
    }
    CTestInstall::closeAllConnections();
    // Row 0 is France (the countries sort by name), row 1 Switzerland, row 2 a country without airports.
    writeIni({{QStringLiteral("origineMap/country"), 0},
              {QStringLiteral("origineMap/centerLat"), 44.75},
              {QStringLiteral("origineMap/centerLon"), -1.125}});
    CPromptRecorder prompts;
    MessageCapture capture;
    Window win;
    QVERIFY(win.waitForPages());

    QString problem;
    QStringList log = win.log(2);
    QStringList idents = markerBlock(log, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Sorted because the order in which the database returns the airports is not part of what is
    // tested.
    idents.sort();
    QCOMPARE(idents,
             QStringList({QStringLiteral("LFLL"), QStringLiteral("LFMN"), QStringLiteral("LFPG"), hostile}));
    QVERIFY(!capture.messages().join(QLatin1Char('\n')).contains(QLatin1String("escaped")));
    // The first load also centres the page on the saved centre.
    QCOMPARE(callsOf(log, QStringLiteral("map.setCenter")),
             QStringList{"map.setCenter(LatLng(44.75,-1.125))"});

    // Every load sends the markers again; only the first one centres.
    QVERIFY(win.reload3D());
    // A reload replaces the page and its log with it, so this list holds just the calls made since
    // the second load.
    log = win.log(2);
    idents = markerBlock(log, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(idents.size(), 4);
    QVERIFY(callsOf(log, QStringLiteral("map.setCenter")).isEmpty());

    // A change of country sends that country's markers, and an empty country clears the map.
    win.clearLog(2);
    // The change signal and the scripts it sends run within this call, so the log can be read on
    // the next line without waiting.
    win.w->countryCombo->setCurrentIndex(1);
    idents = markerBlock(win.log(2), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(idents, QStringList{"LSGG"});
    QCOMPARE(win.w->settings->country, 1);
    win.clearLog(2);
    win.w->countryCombo->setCurrentIndex(2);
    // The whole log is compared: clearing has to happen even though there is no marker to send
    // afterwards, or the previous country would stay on the map.
    QCOMPARE(win.log(2), QStringList{"clearAllAPTMarker()"});
    QVERIFY(win.log(1).filter(QStringLiteral("APTMarker")).isEmpty());
    QVERIFY(prompts.asked.isEmpty());
}

void TestShell::markerScript_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<double>("alat");
    QTest::addColumn<double>("alon");
    QTest::addColumn<QString>("line");

    // 1295999 arc-seconds are 359.99972222 degrees. That is more than 180, so a full turn comes
    // off and the script gets -0.00027778.
    QTest::newRow("just west of the prime meridian")
        << "LFAA" << 174600.0 << 1295999.0
        << "addAPTMarker(new google.maps.LatLng(48.50000000,-0.00027778),\"LFAA\",1,\"Airport LFAA\");\n";
    // Exactly 180 degrees stays positive, as the range given to the page includes 180 but not
    // -180. The latitude is only divided: -162000 / 3600 is -45.
    QTest::newRow("half a turn")
        << "LFBB" << -162000.0 << 648000.0
        << "addAPTMarker(new google.maps.LatLng(-45.00000000,180.00000000),\"LFBB\",1,"
           "\"Airport LFBB\");\n";
    // One arc-second more, 180.00027778 degrees, passes the limit and becomes -179.99972222.
    QTest::newRow("just past half a turn") << "LFCC" << 0.0 << 648001.0
                                           << "addAPTMarker(new google.maps.LatLng(0.00000000,-179.99972222),"
                                              "\"LFCC\",1,\"Airport LFCC\");\n";
    // The ident appears twice in the call, as the name and inside the title, and has to be escaped
    // in both places.
    QTest::newRow("quotes and backslash") << "A\"B'C\\D" << 3600.0 << 7200.0
                                          << "addAPTMarker(new google.maps.LatLng(1.00000000,2.00000000),"
                                             "\"A\\\"B\\'C\\\\D\",1,\"Airport A\\\"B\\'C\\\\D\");\n";
    // A null ident inserts no row, so the expected script is just the clearing line.
    QTest::newRow("no airport") << QString() << 0.0 << 0.0 << QString();
}

void TestShell::markerScript()
{
    QFETCH(QString, ident);
    QFETCH(double, alat);
    QFETCH(double, alon);
    QFETCH(QString, line);

    // The script builder needs nothing but an executed query, so this test uses a small table in
    // memory under its own connection name and no installation.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("markers"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE APT(iden TEXT, alat REAL, alon REAL)")));
    // Tests for null, not for empty, so that a row with an empty ident could still be added to the
    // table.
    if (!ident.isNull()) {
        q.prepare(QStringLiteral("INSERT INTO APT VALUES(?, ?, ?)"));
        q.addBindValue(ident);
        q.addBindValue(alat);
        q.addBindValue(alon);
        QVERIFY(q.exec());
    }
    QVERIFY(q.exec(QStringLiteral("SELECT iden, alat, alon FROM APT")));
    QCOMPARE(CMapScript::countryMarkers(q), QStringLiteral("clearAllAPTMarker();\n") + line);
    // The query and the handle have to let go of the connection before removeDatabase, which
    // otherwise warns that it is still in use. The name is then free for the next row.
    q.clear();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("markers"));
}

void TestShell::scriptsRunInTheNamedPage()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();

    const QString where = QStringLiteral("location.pathname");
    QVERIFY(win.js(where, 1).toString().endsWith(QLatin1String("/bm_scenery.html")));
    QVERIFY(win.js(where, 2).toString().endsWith(QLatin1String("/gm_scenery_en.html")));
    // These numbers name no page. The script must not run anywhere, and the two checks after the
    // loop look for its variable in both real pages.
    for (int other : {0, 3, -1}) {
        QVERIFY(!win.js(where, other).isValid());
        QVERIFY(!win.js(QStringLiteral("var ranHere = true; 1"), other).isValid());
    }
    QCOMPARE(win.js(QStringLiteral("typeof ranHere"), 1).toString(), QStringLiteral("undefined"));
    QCOMPARE(win.js(QStringLiteral("typeof ranHere"), 2).toString(), QStringLiteral("undefined"));

    // The signal of the airport and the 3D project: 2 is the 3D page, every other value the 2D page.
    for (int mapType : {0, 1, 2, 3}) {
        // Each round sets a variable with a new name, so one left by an earlier round cannot make
        // a later check pass.
        const QString mark = QStringLiteral("mark%1").arg(mapType + 1);
        w->sEvaluateJS(QStringLiteral("var %1 = true;").arg(mark), mapType);
        const int page = mapType == 2 ? 2 : 1;
        QVERIFY2(win.js(QStringLiteral("typeof %1").arg(mark), page).toString() == QLatin1String("boolean"),
                 qPrintable(mark));
        // 3 - page is the other page, since the two are numbered 1 and 2. A script sent to both
        // would pass the check before this one but fail here.
        QCOMPARE(win.js(QStringLiteral("typeof %1").arg(mark), 3 - page).toString(),
                 QStringLiteral("undefined"));
    }
}

void TestShell::pageCallsReachTheirSlots()
{
    CTestInstall install;
    CPromptRecorder prompts;
    MessageCapture capture;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();

    // The arguments are latitude and longitude in degrees, but the label starts with the
    // longitude: -2.25 becomes 2 degrees 15 minutes west and 48.5 becomes 48 degrees 30 minutes
    // north. The decimal part that follows has the latitude first.
    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sMapMoveMouse(48.5, -2.25)")), QStringLiteral("ran"));
    QCOMPARE(w->posLabel->text(),
             QStringLiteral("lat/lon 002 15' 00.00\" W 48 30' 00.00\" N - lat/lon 48.50000 -2.25000"));

    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sSomething('from the page')")), QStringLiteral("ran"));
    QVERIFY(capture.messages().contains(QStringLiteral("debug: \"from the page\"")));

    // The airport slots turn degrees into stored arc-seconds.
    if (!w->airport)
        w->airport = new CAirport(w->taxiScene, QString());
    CAirport* airport = w->airport;
    if (!airport->aptModel())
        airport->createModels(w);
    // Loads the row that the moves below change. The models are filled by the record's key, so the
    // ident is looked up first.
    airport->selectAirportData(airport->ukeyFromIden(QStringLiteral("LSGG")));
    QCOMPARE(airport->aptModel()->rowCount(), 1);
    win.clearLog(2);
    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sMoveApt(48.5, 2.25)")), QStringLiteral("ran"));
    // 48.5 and 2.25 degrees times 3600. The airport is not left marked as changed after the move.
    QCOMPARE(cell(airport->aptModel(), 0, "alat"), 174600.0);
    QCOMPARE(cell(airport->aptModel(), 0, "alon"), 8100.0);
    QVERIFY(!airport->aptDirty);
    QVERIFY(win.log(2).isEmpty()); // the page has moved its marker already

    const struct
    {
        // The longitude in degrees as the page sends it, followed by the arc-seconds expected in
        // the table. -0.5 gives -1800, and a full turn of 1296000 brings it to 1294200. 360 stays
        // at 1296000 and does not become 0, while 361 wraps to 3600.
        double lonD;
        double stored;
    } drags[] = {{-0.5, 1294200.0}, {360.0, 1296000.0}, {361.0, 3600.0}, {2.25, 8100.0}};
    for (const auto& drag : drags) {
        QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sRwyDrag('22', 45.0, %1)").arg(drag.lonD)),
                 QStringLiteral("ran"));
        // A drag of end 22 arrives in the columns rhla and rhlo. The latitude is 45 degrees times
        // 3600 in every round.
        QCOMPARE(cell(airport->rwyModel(), 0, "rhla"), 162000.0);
        QCOMPARE(cell(airport->rwyModel(), 0, "rhlo"), drag.stored);
    }
}

void TestShell::pageCannotReachTheWindow()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();
    // The window has to be visible, or the later check could not show that a call to hide() or
    // close() had no effect.
    w->show();
    // A QPointer becomes null when its object is deleted, so the check after the calls can detect
    // a deletion without touching freed memory.
    QPointer<CSceneryBridge> bridge = w->findChild<CSceneryBridge*>();
    QVERIFY(bridge);

    // Only the page slots can be called; QObject's own members and the window's are out of reach.
    const QStringList refused = {
        "Scenery.deleteLater()",
        "Scenery['deleteLater()']()",
        "Scenery.destroyed()",
        "Scenery['destroyed(QObject*)'](null)",
        "Scenery.objectNameChanged('x')",
        "Scenery.close()",
        "Scenery.hide()",
        "Scenery.setWindowTitle('x')",
        "Scenery.menuBar.hide()",
        "Scenery.actionOptions.trigger()",
        "Scenery.centralWidget.hide()",
        "Scenery.on_btnUpdateTXI_clicked()",
        "Scenery.on_btn3DProjectDelete_clicked()",
        "Scenery.sReadDataSQL()",
        "Scenery.sEvaluateJS('1', 1)",
        "Scenery.evaluateJavaScript('1', 1)",
        "Scenery.sPopulateJavaScriptWindowObject()",
    };
    for (const QString& call : refused)
        QVERIFY2(win.callFromPage(call).startsWith(QLatin1String("threw")), qPrintable(call));
    // deleteLater() takes effect when its event is delivered. Delivering such events now makes a
    // call that got through visible before the bridge is checked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(bridge);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Vantor Scenery - version 0.1"));

    // The engine lists a published object's methods by signature.
    const QString callable = win.js(QStringLiteral("(function () { var n = {}, out = [];"
                                                   "  for (var k in Scenery) {"
                                                   "    if (typeof Scenery[k] === 'function')"
                                                   "      n[k.split('(')[0]] = true; }"
                                                   "  for (var m in n) out.push(m);"
                                                   "  return out.sort().join(','); })()"),
                                    2)
                                 .toString();
    // The complete list of what the page may call. A slot added to the bridge fails this test
    // until it is entered here, which keeps a widening of the interface from going unnoticed.
    QStringList expected = {"sMapCenterApt",
                            "sMapNewApt",
                            "sShowAptProperties",
                            "sMapEditApt",
                            "sMoveApt",
                            "sRwyDrag",
                            "sRwyDragEnd",
                            "sMapMoveScene",
                            "sAdd3DObjToScenery",
                            "sDup3DObjet",
                            "sDel3DObjFromScenery",
                            "sMovePoly",
                            "sMapEditScene",
                            "sShowObjProperties",
                            "sMapMoveMouse",
                            "sCenterAt",
                            "sSomething",
                            "sNotYet"};
    expected.sort();
    QCOMPARE(callable, expected.join(QLatin1Char(',')));
    // And the object is published again at every load.
    QVERIFY(win.reload3D());
    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sMapEditScene()")), QStringLiteral("ran"));
}

void TestShell::alertsAndUserAgent()
{
    CTestInstall install;
    CPromptRecorder prompts;
    MessageCapture capture;
    Window win;
    QVERIFY(win.waitForPages());

    capture.clear();
    win.js(QStringLiteral("alert('from the 3D page')"), 2);
    win.js(QStringLiteral("alert('from the 2D page')"), 1);
    // The whole list is compared, so it shows two things: an alert of the 3D page becomes one
    // warning in the log, and an alert of the 2D page leaves no trace. Neither opens a dialog.
    QCOMPARE(capture.messages(), QStringList{"warning: MainWindow::receiveData \"from the 3D page\""});
    QVERIFY(prompts.asked.isEmpty());
    for (int mapType : {1, 2})
        QCOMPARE(win.js(QStringLiteral("navigator.userAgent"), mapType).toString(),
                 QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/535.2 (KHTML, like Gecko) "
                                "Chrome/15.0.874.121 Safari/535.2"));
}

void TestShell::shutdownKeepsOrReadsTheCentre_data()
{
    // Runs in the 3D page before the window closes and decides what the page can report as its
    // centre. The two numbers after it are what the file should hold afterwards: 45.5 and 6.25 are
    // the values saved beforehand.
    QTest::addColumn<QString>("script");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    QTest::newRow("the page's centre") << "map.setCenter(new google.maps.LatLng(43.25,1.5));" << 43.25 << 1.5;
    QTest::newRow("page without map") << "map = undefined;" << 45.5 << 6.25;
    // The page answers, but with text. Converted blindly it would become 0 and overwrite the saved
    // centre with a point on the equator.
    QTest::newRow("centre that is no number")
        << "map.getCenter = function () { return { lat: function () { return 'x'; }, "
           "lng: function () { return 'y'; } }; };"
        << 45.5 << 6.25;
    // These are of the number type, so checking the type alone does not reject them.
    QTest::newRow("centre that is not finite")
        << "map.getCenter = function () { return new google.maps.LatLng(NaN, Infinity); };" << 45.5 << 6.25;
}

void TestShell::shutdownKeepsOrReadsTheCentre()
{
    QFETCH(QString, script);
    QFETCH(double, lat);
    QFETCH(double, lon);

    CTestInstall install;
    writeIni(
        {{QStringLiteral("origineMap/centerLat"), 45.5}, {QStringLiteral("origineMap/centerLon"), 6.25}});
    CPromptRecorder prompts;
    {
        Window win;
        QVERIFY(win.waitForPages());
        win.js(script, 2);
        // A resize on a page without a centre keeps the saved one and sends the 3D page nowhere.
        win.clearLog(2);
        // invokeMethod calls the slot by name, whatever its access level. Window and test share a
        // thread, so it runs at once and its scripts are in the log on return.
        QMetaObject::invokeMethod(win.w.get(), "sResizeView");
        // Picks the rows that keep the saved centre. 45.5 has an exact binary form, so comparing
        // with == is reliable here.
        if (lat == 45.5)
            QVERIFY(callsOf(win.log(2), QStringLiteral("map.setCenter")).isEmpty());
    }
    // The window's end reads the centre into the settings; main() then saves them.
    CSceneryGlobalVar::destroyInstance();
    QSettings ini(QStringLiteral("scenery.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("origineMap/centerLat")).toDouble(), lat);
    QCOMPARE(ini.value(QStringLiteral("origineMap/centerLon")).toDouble(), lon);
    // The same count as on a first start, so closing the window adds no key and loses none. The
    // simulator's folder is not among them.
    QCOMPARE(ini.allKeys().size(), 54);
    QVERIFY(!ini.allKeys().join(QLatin1Char(' ')).contains(QLatin1String("dirVantor")));
}

void TestShell::centringScripts()
{
    // The exact texts; the pages read them as numbers.
    QCOMPARE(CMapScript::setCenter(48.123456789, 2.5),
             QStringLiteral("map.setCenter(new google.maps.LatLng(48.12345679,2.50000000));"));
    QCOMPARE(CMapScript::resizeAndCenter(45.5, -0.25),
             QStringLiteral(" google.maps.event.trigger(map, 'resize');map.setCenter(new "
                            "google.maps.LatLng(45.50000000,-0.25000000));"));
    // A position that is not finite gives an empty script, so no call with "nan" or "inf" in it
    // reaches a page.
    QVERIFY(CMapScript::setCenter(qQNaN(), 1).isEmpty());
    QVERIFY(CMapScript::resizeAndCenter(1, qInf()).isEmpty());

    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();
    CSceneryGlobalVar* s = w->settings;

    win.clearLog(1);
    win.clearLog(2);
    QMetaObject::invokeMethod(w, "centerGoogleMap", Q_ARG(double, 48.123456789), Q_ARG(double, 2.5),
                              Q_ARG(int, 1));
    QCOMPARE(win.log(1), QStringList{"map.setCenter(LatLng(48.12345679,2.5))"});
    QVERIFY(win.log(2).isEmpty());

    // The reference longitude reaches the 2D page in (-180, 180].
    s->refLatS = 162000;
    // Stored longitudes are arc-seconds: -1000 / 3600 is -0.27777778, and 1295000 / 3600 is
    // 359.72222222, which less a full turn is the same point. 648000 is exactly 180 and stays. The
    // settings keep the value as it was, and only the script gets the converted one.
    for (const auto& ref : {std::make_pair(-1000.0, QStringLiteral("-0.27777778")),
                            std::make_pair(1295000.0, QStringLiteral("-0.27777778")),
                            std::make_pair(648000.0, QStringLiteral("180"))}) {
        s->refLon = ref.first;
        win.clearLog(1);
        QMetaObject::invokeMethod(w, "sCenterAt");
        QCOMPARE(win.log(1), QStringList{QStringLiteral("map.setCenter(LatLng(45,%1))").arg(ref.second)});
        QCOMPARE(s->mapCenterLon, ref.first);
        QCOMPARE(s->mapCenterLat, 162000.0);
    }

    // A position for the 3D page: the 2D page stays on the reference point.
    s->refLon = 3600;
    win.clearLog(1);
    win.clearLog(2);
    // The point holds the longitude in x and the latitude in y, both in arc-seconds: 9000 / 3600
    // is 2.5 and 180000 / 3600 is 50. The 2D page gets the reference point, 162000 and 3600, which
    // is 45 and 1.
    w->sCenterAt(QPointF(9000, 180000));
    QCOMPARE(win.log(2), QStringList{"map.setCenter(LatLng(50,2.5))"});
    QCOMPARE(win.log(1), QStringList{"map.setCenter(LatLng(45,1))"});
    QCOMPARE(s->mapCenterLon, 9000.0);

    // A resize centres the 2D page on its centre and the 3D page on the one it reports.
    win.js(QStringLiteral("map.setCenter(new google.maps.LatLng(43.25,1.5));"), 2);
    // The two pages take their centres from different places: the 2D page from these stored
    // arc-seconds, the 3D page from what it reports itself in degrees. Different values make a
    // mix-up visible.
    s->mapCenterLat = 162000;
    s->mapCenterLon = 1295000;
    win.clearLog(1);
    win.clearLog(2);
    QMetaObject::invokeMethod(w, "sResizeView");
    // The resize event has to come before the centring, because the map works out its centre from
    // the size it knows.
    QCOMPARE(win.log(1), QStringList({"google.maps.event.trigger(object,\"resize\")",
                                      "map.setCenter(LatLng(45,-0.27777778))"}));
    QCOMPARE(callsOf(win.log(2), QStringLiteral("map.setCenter")),
             QStringList{"map.setCenter(LatLng(43.25,1.5))"});
    // The centre reported by the 3D page is stored as well, in degrees, while mapCenterLat and
    // mapCenterLon are arc-seconds.
    QCOMPARE(s->centerLat, 43.25);
    QCOMPARE(s->centerLon, 1.5);
}

void TestShell::panLimit_data()
{
    QTest::addColumn<double>("refLatDeg");
    // The offset from the reference point in plan coordinates: x grows to the east and y to the
    // south, so a positive y lowers the latitude.
    QTest::addColumn<QPointF>("offsetFeet");
    QTest::addColumn<bool>("latMoves");
    QTest::addColumn<bool>("lonMoves");

    // With about 101.27 feet to the arc-second, 15000 feet are some 148.1 arc-seconds, inside the
    // limit of 149.
    QTest::newRow("15000 ft south") << 45.0 << QPointF(0, 15000) << true << true;
    QTest::newRow("15090 ft south, past 149 arc-seconds") << 45.0 << QPointF(0, 15090) << false << true;
    QTest::newRow("15089 ft north, 148.9998 arc-seconds") << 45.0 << QPointF(0, -15089) << true << true;
    // An arc-second of longitude is shorter away from the equator. The cosine of 60 degrees is
    // 0.5, so the same 15000 feet become about 296.2 arc-seconds and are refused. At the equator
    // they are 148.1 and pass.
    QTest::newRow("15000 ft east at 60 degrees") << 60.0 << QPointF(15000, 0) << true << false;
    QTest::newRow("15000 ft east at the equator") << 0.0 << QPointF(15000, 0) << true << true;
    // 16000 feet are about 158 arc-seconds. Each axis is judged by itself, and here both stay
    // where they were.
    QTest::newRow("both axes too far") << 0.0 << QPointF(-16000, 16000) << false << false;
}

void TestShell::panLimit()
{
    QFETCH(double, refLatDeg);
    QFETCH(QPointF, offsetFeet);
    QFETCH(bool, latMoves);
    QFETCH(bool, lonMoves);

    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();
    if (!w->airport)
        w->airport = new CAirport(w->taxiScene, QString());
    CSceneryGlobalVar* s = w->settings;
    // The map starts on the reference point. The cosine is set by hand because no airport is
    // chosen in this test, and the conversion of x divides by it.
    s->refLatS = s->mapCenterLat = refLatDeg * 3600;
    s->refLon = s->mapCenterLon = 7200;
    s->cosRefLat = std::cos(refLatDeg * M_PI / 180);
    win.clearLog(1);
    QMetaObject::invokeMethod(w, "sCenterAtPos", Q_ARG(QPointF, offsetFeet));

    // The same conversion as the program's, worked out here from the offset. The result counts
    // only on an axis that is allowed to move; the other has to keep its start value.
    const double lat = refLatDeg * 3600 - offsetFeet.y() / FEET_PER_ARCSEC;
    const double lon = 7200 + offsetFeet.x() / FEET_PER_ARCSEC / s->cosRefLat;
    QCOMPARE(s->mapCenterLat, latMoves ? lat : refLatDeg * 3600);
    QCOMPARE(s->mapCenterLon, lonMoves ? lon : 7200.0);
    // The page is centred again either way.
    QCOMPARE(callsOf(win.log(1), QStringLiteral("map.setCenter")).size(), 1);
}

void TestShell::sceneMove()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();
    if (!w->airport)
        w->airport = new CAirport(w->taxiScene, QString());
    CAirport* airport = w->airport;
    if (!airport->aptModel())
        airport->createModels(w);
    airport->selectAirportData(airport->ukeyFromIden(QStringLiteral("LFPG")));
    // The positions are read before the move because the checks look at the change, not at fixed
    // coordinates. One value from each end of the runway is enough to see that both ends follow.
    const double alat = cell(airport->aptModel(), 0, "alat");
    const double alon = cell(airport->aptModel(), 0, "alon");
    const double rhla = cell(airport->rwyModel(), 0, "rhla");
    const double rllo = cell(airport->rwyModel(), 0, "rllo");

    // Without an open 3D project nothing moves and the page hears nothing.
    win.clearLog(2);
    // The arguments are the old and the new position of the dragged marker. The scene moves by the
    // difference, not to the new point.
    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sMapMoveScene(48.0, 2.0, 48.001, 1.999)")),
             QStringLiteral("ran"));
    QCOMPARE(cell(airport->aptModel(), 0, "alat"), alat);
    QVERIFY(win.log(2).isEmpty());

    w->scenery3D = new CScenery3D(QStringLiteral("TEST"), w);
    // Any value but zero will do: the move draws the 3D objects again, and the counter has to be
    // back at 0 afterwards.
    w->settings->object3DCounter = 5;
    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sMapMoveScene(48.0, 2.0, 48.001, 1.999)")),
             QStringLiteral("ran"));
    // 0.001 degrees are 3.6 arc-seconds, north in latitude and west in longitude. 48.001 - 48.0 is
    // not exact in binary, hence the tolerance.
    QVERIFY(qAbs(cell(airport->aptModel(), 0, "alat") - (alat + 3.6)) < 1e-6);
    QVERIFY(qAbs(cell(airport->aptModel(), 0, "alon") - (alon - 3.6)) < 1e-6);
    QVERIFY(qAbs(cell(airport->rwyModel(), 0, "rhla") - (rhla + 3.6)) < 1e-6);
    QVERIFY(qAbs(cell(airport->rwyModel(), 0, "rllo") - (rllo - 3.6)) < 1e-6);
    QVERIFY(win.log(2).contains(QStringLiteral("show3DPoly(true)")));
    QVERIFY(w->scenery3D->modified);
    QCOMPARE(w->settings->object3DCounter, 0);

    // A marker name without an object number moves nothing; a live one is handed on.
    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sMovePoly('Hangar x', 48.0, 2.0)")),
             QStringLiteral("ran"));
    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sMovePoly('Hangar', 48.0, 2.0)")),
             QStringLiteral("ran"));
    // The project's own scripts reach the 3D page once the window listens to it, as opening a
    // project does.
    QObject::connect(w->scenery3D, SIGNAL(aEvaluateJS(QString, int)), w, SLOT(sEvaluateJS(QString, int)));
    // Cleared after the connection is made, so the log holds just what the project sends for
    // sMapEditScene.
    win.clearLog(2);
    QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sMapEditScene()")), QStringLiteral("ran"));
    QCOMPARE(win.log(2), QStringList{"set3DDraggable(true)"});
}

void TestShell::planViewAndClear()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();
    CTaxiScene* scene = w->taxiScene;

    // The plan's scale follows the reference latitude and replaces any zoom of the previous plan.
    w->settings->cosRefLat = 0.5;
    // A leftover zoom and rotation. If the new scale were multiplied onto it, m11 would be about
    // twice as large and m12 would not be 0.
    w->ui->taxiView->setTransform(QTransform::fromScale(2, 2).rotate(10));
    win.clearLog(1);
    w->init2DView();
    const QTransform t = w->ui->taxiView->transform();
    QCOMPARE(t.m11(), 1.0 / 0.5 / 7.82);
    QCOMPARE(t.m22(), 1.0 / 0.5 / 7.82);
    QCOMPARE(t.m12(), 0.0);
    QCOMPARE(w->zoomLabel->text(), QStringLiteral("Zoom 0.2558 - 16"));
    QCOMPARE(callsOf(win.log(1), QStringLiteral("map.setZoom")), QStringList{"map.setZoom(16)"});

    // Clearing destroys the plan's items, but not the window's rubber line.
    w->enable2DProjectControls(true);
    // Enabling the project controls leaves the sign and border buttons off, as they are after the
    // start.
    QVERIFY(w->ui->gb2DInsert->isEnabled());
    QVERIFY(!w->ui->btnInsertSign->isEnabled() && !w->ui->btnInsertBorder->isEnabled());
    scene->addItem(new CNode);
    scene->addItem(new CNode);
    // Clearing a QGraphicsScene deletes the items it holds, so the rubber line has to be taken out
    // first. Putting it into the scene here makes the test cover that step.
    scene->addItem(scene->rubberLine);
    w->settings->itemCounter = 7;
    w->clear2DScene();
    QVERIFY(scene->items().isEmpty());
    // Reads the rubber line after the clearing, which is possible only while the object still
    // exists.
    QCOMPARE(scene->rubberLine->zValue(), 1000.0);
    QCOMPARE(w->settings->itemCounter, 0);
    QVERIFY(!w->ui->gb2DInsert->isEnabled() && !w->ui->btn2DProjectSave->isEnabled());
}

void TestShell::markerNames_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("id");

    QTest::newRow("model and id") << "Hangar 7" << true << "Hangar" << 7;
    // The split is at the last space, so a model name may contain spaces itself.
    QTest::newRow("model name with spaces") << "Big Hangar 12" << true << "Big Hangar" << 12;
    QTest::newRow("no id") << "Hangar" << false << "Hangar" << -1;
    QTest::newRow("id not a number") << "Hangar x" << false << "Hangar" << -1;
    // The part after the space has to be a number as a whole; reading just the leading 7 would
    // name a wrong object.
    QTest::newRow("id with trailing text") << "Hangar 7b" << false << "Hangar" << -1;
}

void TestShell::markerNames()
{
    QFETCH(QString, marker);
    QFETCH(bool, valid);
    QFETCH(QString, model);
    QFETCH(int, id);

    QString foundModel;
    // Starts at -1, the value expected for a name that is refused, so a call that fails must not
    // leave any other id behind.
    int foundId = -1;
    QCOMPARE(CObject3D::splitMarkerName(marker, &foundModel, &foundId), valid);
    QCOMPARE(foundId, id);
    if (valid)
        QCOMPARE(foundModel, model);
    // The model a duplicate is made of: everything before the last space, or the whole text.
    QCOMPARE(CObject3D::markerModelName(marker), model);
}

void TestShell::storedLongitude_data()
{
    QTest::addColumn<double>("pageArcsec");
    QTest::addColumn<double>("stored");

    QTest::newRow("half a degree west") << -1800.0 << 1294200.0;
    // A plain remainder would turn a full turn into 0. The stored range includes both ends, so
    // 1296000 is kept, while the row a full turn west ends at 0.
    QTest::newRow("a full turn stays") << 1296000.0 << 1296000.0;
    QTest::newRow("a degree past a full turn") << 1299600.0 << 3600.0;
    QTest::newRow("a full turn west") << -1296000.0 << 0.0;
    QTest::newRow("in range") << 8100.0 << 8100.0;
    // 6480010 arc-seconds are five full turns and 10 more. Taking off a single turn would not be
    // enough.
    QTest::newRow("far east") << 1296000.0 * 5 + 10 << 10.0;
}

void TestShell::storedLongitude()
{
    QFETCH(double, pageArcsec);
    QFETCH(double, stored);
    // Called directly, without a window. pageCallsReachTheirSlots checks the same values on their
    // way through the page and into the table.
    QCOMPARE(arcsecZeroToTurnInclusive(pageArcsec), stored);
}

void TestShell::translatorByLanguage_data()
{
    QTest::addColumn<QString>("language");
    // Every language but French gets the English texts and the English page, since French is the
    // language of the source texts.
    QTest::addColumn<bool>("english");

    QTest::newRow("French") << "fr" << false;
    QTest::newRow("English") << "en" << true;
    QTest::newRow("German") << "de" << true;
    QTest::newRow("C locale") << "C" << true;
}

void TestShell::translatorByLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, english);

    CTestInstall install(false);
    // VANTOR_PROGRAM_DIR is a string literal set by the build, so the compiler joins it with the
    // file name.
    const QString built = QStringLiteral(VANTOR_PROGRAM_DIR "/vantorscenery_en.qm");
    // Copied into the working directory for French too, so that row shows the file being left
    // alone although it is there.
    QVERIFY2(QFile::copy(built, QStringLiteral("vantorscenery_en.qm")), qPrintable(built));
    QTranslator translator;
    MessageCapture capture;
    QCOMPARE(CStartup::installTranslator(&translator, language), english);
    QCOMPARE(capture.messages().contains(QStringLiteral("debug: english version loaded")), english);
    // translate() returns its source text when no installed translator knows it, which is the
    // expected result for French.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Voir les propriétés"),
             english ? QStringLiteral("Show properties") : QStringLiteral("Voir les propriétés"));
    QCOMPARE(CStartup::map3DPage(language),
             english ? QStringLiteral("/gm_scenery_en.html") : QStringLiteral("/gm_scenery_fr.html"));
    QCoreApplication::removeTranslator(&translator);
}

void TestShell::programPicksPageAndTranslation_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("page");

    QTest::newRow("French") << "fr_FR.UTF-8"
                            << "fr";
    QTest::newRow("American") << "en_US.UTF-8"
                              << "en";
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "en";
}

void TestShell::programPicksPageAndTranslation()
{
    QFETCH(QString, locale);
    QFETCH(QString, page);

    // The program itself, copied beside stand-in pages whose alert names the page that loaded.
    CTestInstall install;
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    const QString program = programDir.filePath(QStringLiteral("VantorScenery"));
    // A copy and not a link: the program's folder is found from the real path of its file, and a
    // link would lead back to the build folder and its real pages.
    QVERIFY(QFile::copy(QStringLiteral(VANTOR_PROGRAM_DIR "/VantorScenery"), program));
    for (const QString& name :
         {QStringLiteral("bm_scenery"), QStringLiteral("gm_scenery_fr"), QStringLiteral("gm_scenery_en")}) {
        QFile html(programDir.filePath(name + QStringLiteral(".html")));
        QVERIFY(html.open(QIODevice::WriteOnly));
        // The empty map object stands in for the one that the program's scripts refer to. The
        // alert of a 3D page is written to the log, which is how the test learns the page's name
        // from outside the process.
        html.write(
            QStringLiteral("<html><body><script>var map = {}; window.onload = function () { alert('%1'); };"
                           "</script></body></html>")
                .arg(name)
                .toUtf8());
    }
    // An old log is planted here so that its absence at the end shows that the program removed it.
    QFile oldLog(QStringLiteral("scenery_debug.log"));
    QVERIFY(oldLog.open(QIODevice::WriteOnly));
    oldLog.close();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL takes precedence over LANG and the other LC_ variables, so the machine's own locale
    // does not decide the result.
    env.insert(QStringLiteral("LC_ALL"), locale);
    // The offscreen platform lets the program run on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    // Debug messages go to the error channel. Merging the channels lets one readAll() collect them
    // together with normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(install.workDir());
    process.start(program, QStringList());
    QVERIFY(process.waitForStarted());
    QString output;
    const QString pageLoaded = QStringLiteral("MainWindow::receiveData \"gm_scenery_%1\"").arg(page);
    // Stops waiting as soon as the page is named or the process ends. An early end also counts as
    // success here, so the page is checked again after the kill.
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     // Output arrives in pieces that can break in the middle of a line, so it is
                     // gathered and the whole text searched.
                     output += QString::fromUtf8(process.readAll());
                     return output.contains(pageLoaded) || process.state() == QProcess::NotRunning;
                 },
                 60000),
             qPrintable(output));
    process.kill();
    // Waits until the process is really gone before the temporary folders are removed.
    process.waitForFinished();
    QVERIFY2(output.contains(pageLoaded), qPrintable(output));
    // The part before the dot is compared: "fr_FR.UTF-8" is logged as "fr_FR".
    QVERIFY(output.contains(QStringLiteral("locale \"%1\"").arg(locale.section(QLatin1Char('.'), 0, 0))));
    QCOMPARE(output.contains(QLatin1String("english version loaded")), page == QLatin1String("en"));
    QVERIFY(!output.contains(QLatin1String("bm_scenery"))); // the 2D page's alert is dropped
    QVERIFY(!QFileInfo::exists(QStringLiteral("scenery_debug.log")));
}

// ---- The map pages stay the program's own ----

namespace {

// A page that would take the "Scenery" object and call it, if it were ever shown in a map view.
QUrl writeDecoyPage(const CTestInstall& install)
{
    const QString path = install.path(QStringLiteral("decoy.html"));
    QFile html(path);
    // An empty URL tells the caller that the page could not be written. The test checks for that,
    // since a refusal to open an invalid URL would prove nothing.
    if (!html.open(QIODevice::WriteOnly))
        return QUrl();
    // The page betrays itself in two ways: it defines a variable, and it sends a text through
    // "Scenery" that the test looks for in the log.
    html.write("<html><body><script>var decoy = true;"
               "if (window.Scenery) Scenery.sSomething('decoy reached the bridge');"
               "</script></body></html>");
    return QUrl::fromLocalFile(path);
}

// Drops the mime data at a point of the window as the window system does: on the widget under the
// point, or the first of its parents that takes drops; returns that widget, or null.
QWidget* dropAt(QWidget* window, QPoint pos, QMimeData* data)
{
    QWidget* target = window->childAt(pos);
    // The plan lies over the 2D page, so the widget under the point need not be the map view.
    // Climbing to a parent that takes drops finds who would really receive it.
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    if (!target)
        return nullptr;
    const QPoint local = target->mapFrom(window, pos);
    // A drop is preceded by an enter and a move event. They are sent directly and handled within
    // the call, so the data, which stays the caller's, may live on the stack.
    QDragEnterEvent enter(local, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(local, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(local, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return target;
}

} // namespace

void TestShell::pagesRefuseNavigation_data()
{
    QTest::addColumn<int>("mapType");
    QTest::addColumn<QString>("attempt"); // a script (%1 the decoy's URL as a string), "click" or "drop"

    const struct
    {
        const char* name;
        const char* attempt;
    } attempts[] = {
        {"location assigned", "location.href = %1;"},
        {"location replaced", "location.replace(%1);"},
        {"form submitted", "var f = document.createElement('form'); f.action = %1; f.method = 'get';"
                           "document.body.appendChild(f); f.submit();"},
        {"new window", "window.open(%1);"},
        {"link clicked", "click"},
        {"file dropped", "drop"},
    };
    // Every attempt is tried on both pages, which makes twelve rows. The row name joins the page
    // and the attempt.
    for (int mapType : {MapType::Map2D, MapType::Map3D}) {
        for (const auto& a : attempts)
            QTest::addRow("%s page, %s", mapType == MapType::Map2D ? "2D" : "3D", a.name)
                << mapType << QString::fromLatin1(a.attempt);
    }
}

void TestShell::pagesRefuseNavigation()
{
    QFETCH(int, mapType);
    QFETCH(QString, attempt);

    CTestInstall install;
    const QUrl decoy = writeDecoyPage(install);
    QVERIFY(decoy.isValid());
    CPromptRecorder prompts;
    MessageCapture capture;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();
    // The view needs a real size and place on the screen, or the click and the drop would not hit
    // it.
    w->resize(1200, 900);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QWebView* view = mapType == MapType::Map3D ? w->ui->map3D : w->ui->map2D;
    // The view's tab has to be in front, since childAt() does not find hidden widgets.
    w->ui->tabWScene->setCurrentWidget(mapType == MapType::Map3D ? w->ui->tab3D : w->ui->tab2D);
    const QUrl own = view->page()->mainFrame()->url();
    // A script variable is lost when the page is loaded anew. It therefore also reveals a load
    // that ends at the same address, which comparing URLs would miss.
    win.js(QStringLiteral("var stillHere = true;"), mapType);
    // Connected after the first load has finished, so an entry in it means that a new load was
    // started.
    QSignalSpy started(view->page(), &QWebPage::loadStarted);
    // Wraps the address in a JSON array and cuts off the two square brackets. What remains is a
    // quoted and escaped string that can be placed in a script as it is.
    const QString decoyText =
        QString::fromUtf8(QJsonDocument(QJsonArray{decoy.toString()}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);

    if (attempt == QLatin1String("click")) {
        // A link over the whole page, clicked where the user would.
        win.js(QStringLiteral("var a = document.createElement('a'); a.href = %1; a.textContent = 'decoy';"
                              "a.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;"
                              "z-index:100000;display:block;background:white';"
                              "document.body.appendChild(a);")
                   .arg(decoyText),
               mapType);
        // The click goes straight to the view, so it reaches the 2D page as well although the plan
        // lies over it.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
    } else if (attempt == QLatin1String("drop")) {
        QMimeData data;
        data.setUrls({decoy});
        data.setText(decoy.toString());
        // dropAt works in window coordinates, so the centre of the view is converted first.
        const QPoint centre = view->mapTo(w, view->rect().center());
        QWidget* target = dropAt(w, centre, &data);
        // A drop taken by another widget, or by none, is fine. The later checks still make sure
        // that it led to no navigation.
        QVERIFY2(!qobject_cast<QWebView*>(target), "a map view took the drop");
    } else {
        win.js(attempt.arg(decoyText), mapType);
    }
    // A navigation starts after the script has returned; give it the time to show.
    QVERIFY(!QTest::qWaitFor([&] { return !started.isEmpty(); }, 1000));

    QCOMPARE(view->page()->mainFrame()->url(), own);
    QCOMPARE(win.js(QStringLiteral("typeof stillHere"), mapType).toString(), QStringLiteral("boolean"));
    QVERIFY(!capture.messages().join(QLatin1Char('\n')).contains(QLatin1String("decoy reached")));
    // The program itself still loads its page.
    if (mapType == MapType::Map3D) {
        // Refusing everything would also pass the checks above. The reload shows that the page's
        // own address is still let through and gets its "Scenery" object back.
        QVERIFY(win.reload3D());
        QCOMPARE(win.callFromPage(QStringLiteral("Scenery.sSomething('own page')")), QStringLiteral("ran"));
    }
    QVERIFY(prompts.asked.isEmpty());
}

void TestShell::ownPageFile_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("own");

    const QString page = QStringLiteral("/opt/vantor/gm_scenery_en.html");
    QTest::newRow("the page file") << QUrl::fromLocalFile(page) << true;
    // A fragment or a query does not change which file is shown, so both still count as the page.
    QTest::newRow("with a fragment") << QUrl(QUrl::fromLocalFile(page).toString() + "#airport") << true;
    QTest::newRow("with a query") << QUrl(QUrl::fromLocalFile(page).toString() + "?x=1") << true;
    QTest::newRow("through a dot segment")
        << QUrl::fromLocalFile(QStringLiteral("/opt/vantor/./gm_scenery_en.html")) << true;
    // Sharing the folder is not enough, and neither is sharing the name in the next row: the whole
    // path has to match.
    QTest::newRow("another page beside it") << QUrl::fromLocalFile("/opt/vantor/bm_scenery.html") << false;
    QTest::newRow("the same name elsewhere") << QUrl::fromLocalFile("/tmp/gm_scenery_en.html") << false;
    QTest::newRow("the same path on the network")
        << QUrl(QStringLiteral("http://example.invalid") + page) << false;
    // The scheme and the path are the same as the page's, and only the host differs, so the host
    // has to be part of the comparison.
    QTest::newRow("the same path on another host")
        << QUrl(QStringLiteral("file://example.invalid") + page) << false;
    QTest::newRow("a blank page") << QUrl(QStringLiteral("about:blank")) << false;
    QTest::newRow("no address") << QUrl() << false;
}

// The one page a map view may show, and the only one the 3D page's "Scenery" object is given to.
void TestShell::ownPageFile()
{
    QFETCH(QUrl, url);
    QFETCH(bool, own);
    myWebPage page;
    QVERIFY(!page.isOwnPage(url)); // nothing is the page's own before it loads one
    // The answer is asked for right after this call, before the event loop has run, so it does not
    // depend on the load succeeding and the file need not exist.
    page.loadOwnPage(QUrl::fromLocalFile(QStringLiteral("/opt/vantor/gm_scenery_en.html")));
    QCOMPARE(page.isOwnPage(url), own);
}

// ---- What the pages show of the airport chosen, deleted or created ----

void TestShell::airportChoiceKeepsThePlanOnItsMap()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();
    // Both logs are cleared because the pages may already have been given a zoom while loading,
    // and the checks below count the calls.
    win.clearLog(1);
    win.clearLog(2);
    w->sShowAptProperties(QStringLiteral("LFPG"));

    // The plan is drawn at the scale of zoom 16, and the 2D page stays at that zoom.
    const double cosLat = std::cos(49.009722 * M_PI / 180.0);
    QVERIFY(std::fabs(w->settings->cosRefLat - cosLat) < 1e-6);
    QVERIFY(std::fabs(w->ui->taxiView->transform().m11() - 1.0 / (cosLat * 7.82)) < 1e-9);
    // Exactly one call is expected. The plan is drawn over the map at a fixed scale, so a second
    // zoom would leave the two out of step.
    QCOMPARE(callsOf(win.log(1), QStringLiteral("map.setZoom")), QStringList{"map.setZoom(16)"});
    QCOMPARE(win.js(QStringLiteral("map.getZoom()"), 1).toInt(), 16);
    QVERIFY(w->zoomLabel->text().endsWith(QLatin1String(" - 16")));
    // The 3D page shows the airport closer than the country.
    QCOMPARE(callsOf(win.log(2), QStringLiteral("map.setZoom")), QStringList{"map.setZoom(14)"});
    QVERIFY(prompts.asked.isEmpty());
}

void TestShell::markersFollowDeletionAndCreation()
{
    CTestInstall install;
    writeIni({{QStringLiteral("origineMap/country"), 0}}); // France
    CPromptRecorder prompts;
    Window win;
    QVERIFY(win.waitForPages());
    MainWindow* w = win.w.get();
    // Gives the ident of the page's current airport and whether it has a position, for example
    // "LFPG shown". With no current airport the ident is empty and the text begins with a space.
    const QString current = QStringLiteral("lastApt.ident + (lastApt.position ? ' shown' : ' not shown')");
    w->sShowAptProperties(QStringLiteral("LFPG"));
    QCOMPARE(win.js(current, 2).toString(), QStringLiteral("LFPG shown"));

    // Deleted: its marker goes with the country's markers sent again, and no airport is current.
    prompts.buttons << QMessageBox::Yes;
    win.clearLog(2);
    // The question is asked and answered inside this click, so the Yes has to be queued before it.
    w->side()->btnAptDel->click();
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(w->airport->iden.isEmpty());
    QString problem;
    QStringList idents = markerBlock(win.log(2), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    idents.sort();
    // LFPG is gone, and the other two French airports of the installation remain.
    QCOMPARE(idents, QStringList({QStringLiteral("LFLL"), QStringLiteral("LFMN")}));
    QCOMPARE(win.js(current, 2).toString(), QStringLiteral(" not shown"));

    // Created: the new airport is the current one on the map, and its marker is the one to drag.
    w->sShowAptProperties(QStringLiteral("LFLL"));
    QCOMPARE(win.js(current, 2).toString(), QStringLiteral("LFLL shown"));
    // The two texts answer two questions in turn. The second is typed in small letters and comes
    // back as LFXX, both in the window and on the page.
    prompts.texts << QStringLiteral("fr12345") << QStringLiteral("lfxx");
    win.clearLog(2);
    w->sMapNewApt(45.5, 5.25);
    QCOMPARE(w->airport->iden, QStringLiteral("LFXX"));
    QCOMPARE(win.js(current, 2).toString(), QStringLiteral("LFXX shown"));
    QCOMPARE(win.js(QStringLiteral("lastApt.draggable"), 2).toBool(), true);
    const QStringList log = win.log(2);
    // On a string list the pattern has to match a whole entry, hence the ".*" at its end.
    const int marker = log.indexOf(QRegularExpression(QStringLiteral("addAPTMarker\\(.*\"LFXX\".*")));
    const int named = log.indexOf(QStringLiteral("setLastApt(\"LFXX\")"));
    const int draggable = log.indexOf(QStringLiteral("lastApt.setDraggable(true)"));
    // The order matters: the marker has to exist before it can be made the current one, and
    // setDraggable acts on whichever is current at that moment.
    QVERIFY2(marker >= 0 && marker < named && named < draggable, qPrintable(log.join(QLatin1Char('|'))));
}

// Unlike the settings tests, these need a full QApplication, because they create widgets and web
// views.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
