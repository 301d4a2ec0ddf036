/*
 * Drives the application's main window through its 2D taxiway plan and checks the plan, project
 * files, prompts, database rows and labels that result. A test first builds an installation,
 * queues answers in a prompt recorder, opens a window on that installation, and then clicks
 * buttons, sends mouse events or emits signals. Answers have to be queued before the action that
 * raises the dialog, because the dialog is answered inside that call. The scene's items carry
 * their kind in data(1) and their id in data(2), and the helpers at the top read the plan through
 * these. One modal guard lives for the whole run, while the global settings instance is destroyed
 * after a test, so tests do not build on each other's state.
 */
#include "cairport.h"
#include "capron.h"
#include "cmodalguard.h"
#include "cnode.h"
#include "cpromptrecorder.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "ctaxicompiler.h"
#include "ctaxiscene.h"
#include "ctaxiview.h"
#include "ctestinstall.h"
#include "cviewnodeprop.h"
#include "insertmode.h"
#include "itemkind.h"
#include "mainwindow.h"
#include "planprojection.h"
#include "testsql.h"
#include "ui_cviewnodeprop.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QDataWidgetMapper>
#include <QDir>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlRelationalTableModel>
#include <QSqlTableModel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWebView>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The save button's style sheet is compared as an exact string, so a change of colour or even of
// spacing in the window has to be repeated here. The runway submit button uses the same two
// strings.
const QString kUnsaved = QStringLiteral("QToolButton {background-color: rgb(255, 118, 108)}");
const QString kSaved = QStringLiteral("QToolButton {}");

// Column positions in the runway table model. The first two belong to the end the runway test
// leaves alone, the last two to runway->last, so they depend on the column order of RWY.
enum { RwyRhla = 14, RwyRhlo = 15, RwyRlla = 43, RwyRllo = 44 };

using TestSql::exec;
using TestSql::scalar;

// Mouse events sent to the viewport as the window system would, with the buttons held.
void sendMouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    // The button argument is the one that caused the event, and held is the state after it: a
    // release names the left button but passes NoButton as held. sendEvent delivers synchronously
    // and does not take ownership, so the event can live on the stack and the handlers have run on
    // return.
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// One stored vertex as the compile writes it: u, v, longitude and latitude offsets, height.
QByteArray vertex(float lonOffset, float latOffset)
{
    // Five 4-byte floats make 20 bytes. The longitude offset lands at bytes 8 to 11 and the
    // latitude offset at bytes 12 to 15.
    QByteArray bytes(20, '\0');
    const float values[5] = {0.5f, 0.5f, lonOffset, latOffset, 0.0f};
    for (int i = 0; i < 5; ++i) {
        quint32 bits = 0;
        // The float's bit pattern is copied into an integer so that it can be written
        // little-endian whatever the byte order of the host.
        std::memcpy(&bits, &values[i], sizeof bits);
        qToLittleEndian(bits, bytes.data() + 4 * i);
    }
    return bytes;
}

// count vertices, the i-th at (i, -i) arc-seconds.
QByteArray vertices(int count)
{
    QByteArray blob;
    // vertices(3) gives (0, 0), (1, -1), (2, -2) in 60 bytes, and a count of 0 gives an empty
    // blob. The points lie on one line, so triangles built from them have no area; the tests look
    // at corners and counts only.
    for (int i = 0; i < count; ++i)
        blob += vertex(float(i), float(-i));
    return blob;
}

// Top-level aprons of one type; items that hang below another item are left out.
QList<CApron*> aprons(const QGraphicsScene* scene, int type)
{
    QList<CApron*> out;
    for (QGraphicsItem* item : scene->items()) {
        // The kind is tested before the static_cast, which checks nothing itself: an item marked
        // KindApron has to be a CApron.
        if (item->data(1).toInt() == KindApron && !item->parentItem() &&
            static_cast<CApron*>(item)->type == type)
            out << static_cast<CApron*>(item);
    }
    return out;
}

// Nodes of type NodeNormal only. Runway ends are nodes too but have another type, so a new project
// with two runways and a chain of four points yields 4 here, not 8.
QList<CNode*> drawnNodes(const QGraphicsScene* scene)
{
    QList<CNode*> out;
    for (QGraphicsItem* item : scene->items()) {
        auto* node = dynamic_cast<CNode*>(item);
        if (node && node->type == CNode::NodeNormal)
            out << node;
    }
    return out;
}

int countKind(const QGraphicsScene* scene, int kind)
{
    int n = 0;
    // An item without data(1) reads as 0, so asking for a kind numbered 0 would count unmarked
    // items as well.
    for (QGraphicsItem* item : scene->items())
        n += item->data(1).toInt() == kind ? 1 : 0;
    return n;
}

// Returns the first runway in the scene's item order, or null in a plan without one; callers check
// the result before using it.
CRunway* firstRunway(const QGraphicsScene* scene)
{
    for (QGraphicsItem* item : scene->items()) {
        if (auto* runway = dynamic_cast<CRunway*>(item))
            return runway;
    }
    return nullptr;
}

// The plan as its names and ends: "Node3 (0, 0)" for nodes, "Edge5 Node3-Node4" for edges, sorted.
QStringList planText(const QGraphicsScene* scene)
{
    // An entry reads "node (-3000, -9000)" or "edge (-3000, -9000)-(-2000, -9000)", with
    // coordinates rounded to whole units. Names and ids do not appear, so a plan saved and read
    // back compares equal even if its items were numbered afresh.
    QStringList out;
    for (QGraphicsItem* item : scene->items()) {
        // The cast has to be followed by the type test so that runway ends stay out. In the edge
        // branch a CRunway is also a CEdge and is excluded by a second cast, and an edge lacking
        // an end is passed over before its ends are read.
        if (auto* node = dynamic_cast<CNode*>(item); node && node->type == CNode::NodeNormal)
            out << QStringLiteral("node (%1, %2)").arg(qRound(node->x())).arg(qRound(node->y()));
        else if (auto* edge = dynamic_cast<CEdge*>(item);
                 edge && !dynamic_cast<CRunway*>(edge) && edge->first && edge->last)
            out << QStringLiteral("edge (%1, %2)-(%3, %4)")
                       .arg(qRound(edge->first->x()))
                       .arg(qRound(edge->first->y()))
                       .arg(qRound(edge->last->x()))
                       .arg(qRound(edge->last->y()));
    }
    // The scene returns items in stacking order, which may differ between a drawn and a reopened
    // plan; sorting makes the lists comparable.
    out.sort();
    return out;
}

// The main window on the current installation, shown, once its two map pages have loaded, with a
// project folder of its own.
class Window : public MainWindow
{
public:
    // The base class has built the whole user interface before this body runs, so ui and settings
    // are usable here. A timeout in either wait only logs a warning, and the test then goes on to
    // its own checks.
    explicit Window(const CTestInstall& install)
    {
        // The spies count loadFinished, whatever its result. The wait ends as soon as both pages
        // have reported at least once, or after 30 seconds.
        QSignalSpy loaded2D(ui->map2D, &QWebView::loadFinished);
        QSignalSpy loaded3D(ui->map3D, &QWebView::loadFinished);
        if (!QTest::qWaitFor([&] { return !loaded2D.isEmpty() && !loaded3D.isEmpty(); }, 30000))
            qWarning() << "the map pages did not finish loading";
        // Several tests write files to install.path("projects/...") before the window exists, so
        // this path must stay the same as theirs. mkpath also succeeds when the folder is already
        // there.
        settings->dirProject.setPath(install.path(QStringLiteral("projects")));
        QDir().mkpath(settings->dirProject.path());
        resize(1400, 1000);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning() << "the window was not shown";
    }

    // The zoom is asked of the page itself rather than of the window's own state, so it shows
    // whether the two moved together. A reply that is no number reads as 0 and fails the
    // comparison.
    int pageZoom() { return evaluateJavaScript(QStringLiteral("map.getZoom()"), 1).toInt(); }

    // The plan point under a pixel of the view, after the view was centred on p.
    QPoint pixelOf(const QPointF& p)
    {
        // Centring first brings p into the viewport, but it also scrolls the view, so a pixel
        // obtained for an earlier point no longer fits. The result is a whole pixel, and mapping
        // it back can miss p by a fraction of a pixel's width in plan units.
        ui->taxiView->centerOn(p);
        return ui->taxiView->mapFromScene(p);
    }

    // Press and release share one pixel, computed once. Centring again between the two would not
    // be needed, and a differing pixel would turn the click into a drag.
    void press(const QPointF& p)
    {
        const QPoint pixel = pixelOf(p);
        QWidget* viewport = ui->taxiView->viewport();
        sendMouse(viewport, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
    }

    // Follows the order in which Qt reports a double click: press, release, double click, release.
    // The handlers thus see an ordinary press first, which is why the last point of a chain
    // becomes a node before the double click ends the chain.
    void doubleClick(const QPointF& p)
    {
        const QPoint pixel = pixelOf(p);
        QWidget* viewport = ui->taxiView->viewport();
        sendMouse(viewport, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
        sendMouse(viewport, QEvent::MouseButtonDblClick, pixel, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
    }

    // A new project for the airport, the input dialog answered with ident.
    void newProject(CPromptRecorder& prompts, const QString& ident)
    {
        // The text has to be waiting before the click, since the dialog is opened and answered
        // inside click(). If the open plan has edits, the question about them comes up as well,
        // and its answer must be queued by the caller.
        prompts.texts << ident;
        ui->btn2DProjectNew->click();
    }

    // A chain of taxiway nodes drawn at the points, the last one ending it with a double click.
    void drawChain(const QList<QPointF>& points)
    {
        // The button starts the insertion; n points then give n nodes and n - 1 edges. The loop
        // stops one short because the double click places the last point. The list must not be
        // empty, as last() requires an element.
        ui->btnInsertTaxi->click();
        for (int i = 0; i + 1 < points.size(); ++i)
            press(points.at(i));
        doubleClick(points.last());
    }

    QString projectFile(const QString& ident) const
    {
        // Both markers take the same argument, so LFPG gives LFPG/LFPG.XML below the project
        // folder. The case of ident is kept, so pass it in upper case.
        return settings->dirProject.filePath(QStringLiteral("%1/%1.XML").arg(ident));
    }
};

// The number of nodes a project file holds, or -1 when there is no such file.
int storedNodes(const QString& file)
{
    // A file that exists but cannot be parsed gives -1 as well. One without a Nodes element gives
    // 0, because a null element has no children; a file made by writeEmptyPlan therefore counts as
    // 0.
    QFile f(file);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return -1;
    return doc.documentElement().firstChildElement(QStringLiteral("Nodes")).childNodes().count();
}

// A project file holding an empty plan.
bool writeEmptyPlan(const QString& file)
{
    // WriteOnly does not create folders, so the parent is made first. An existing file is
    // truncated, and the content is flushed when f goes out of scope on return.
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write("<!DOCTYPE VantorScenery>\n<Taxiway/>\n") > 0;
}

// Compared as a whole to recognise and count the question, so the plan being dropped in these
// tests must be that of LFPG.
const QString kPlanQuestion =
    QStringLiteral("Le projet 2D LFPG a été modifié.\nEnregistrer les modifications ?");

// Points of the LFPG plan that lie on nothing but the plan's background.
const QList<QPointF> kFreeChain = {QPointF(-3000, -9000), QPointF(-2000, -9000), QPointF(-2000, -8000),
                                   QPointF(-1000, -8000)};

} // namespace

// Qt Test runs the private slots in declaration order, calling a test once per row of its _data
// slot, with cleanup after each of these calls. Windows, recorders and installations are locals of
// the tests, so a row leaves none of them behind.
class TestTaxiWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // The project commands.
    void newProject_data();
    void newProject();
    void openLooksUpTheFileName_data();
    void openLooksUpTheFileName();
    void openAsksOnceAboutUnsubmittedRecords_data();
    void openAsksOnceAboutUnsubmittedRecords();
    void saveClearsTheMarkOnlyWhenSaved_data();
    void saveClearsTheMarkOnlyWhenSaved();
    void openedPlanGoesOnNumbering();
    void closeEmptiesThePlan();
    void deleteTaxiways_data();
    void deleteTaxiways();
    void treeListsAndPicks();
    void planAskedAboutBeforeItGoes_data();
    void planAskedAboutBeforeItGoes();
    void listFollowsTheSaves_data();
    void listFollowsTheSaves();

    // Runway ends written back from the picked end.
    void runwayEndsWrittenOnlyWhenMoved();

    // The stored pavement over the plan.
    void readBack_data();
    void readBack();
    void readBackOfACompiledPlan();

    // Zoom, labels and controls.
    void zoomLabelAtSixtyDegrees();
    void zoomButtons_data();
    void zoomButtons();
    void wheelComesBack();
    void mouseLabel_data();
    void mouseLabel();
    void insertButtons_data();
    void insertButtons();
    void connectedOnce();
    void controlsFollowTheProject();

    // A person's session with the 2D plan.
    void personDrawsSavesAndReopens();

private:
    // Created before the first test and kept until the test object goes; cleanup empties it after
    // each test or row.
    std::unique_ptr<CModalGuard> m_modalGuard;
};

void TestTaxiWindow::initTestCase()
{
    // cleanup dereferences the guard without a check, so it has to exist before the first test
    // ends.
    m_modalGuard = std::make_unique<CModalGuard>();
}

void TestTaxiWindow::cleanup()
{
    // Takes the record of message boxes the guard closed during the test. A box that nobody queued
    // an answer for thus fails the test with its text instead of hanging the run.
    const QString modalsClosed = m_modalGuard->takeClosed();
    QVERIFY2(modalsClosed.isEmpty(), qPrintable(modalsClosed));
    // By now the test function has returned and its window is destroyed, so no window uses the
    // instance any more. Destroying it earlier would pull the settings from under a live window.
    CSceneryGlobalVar::destroyInstance();
}

// ---- Project commands ----

void TestTaxiWindow::newProject_data()
{
    QTest::addColumn<QString>("typed"); // a null text cancels the dialog
    QTest::addColumn<QString>("iden");
    QTest::addColumn<QString>("warning");
    QTest::newRow("lower case") << "lfpg"
                                << "LFPG"
                                << "";
    // The lookup is done on the upper-case form, which is why typing xxxx gives a message about
    // XXXX.
    QTest::newRow("unknown") << "xxxx"
                             << "LSGG"
                             << "L'aéroport XXXX est absent de la base GEN ou n'existe pas.";
    QTest::newRow("empty answer") << ""
                                  << "LSGG"
                                  << "";
    // A null string stands for a cancelled dialog, whereas the row above confirms it with nothing
    // typed. Both must leave LSGG open and raise no warning.
    QTest::newRow("cancelled") << QString() << "LSGG"
                               << "";
}

void TestTaxiWindow::newProject()
{
    QFETCH(QString, typed);
    QFETCH(QString, iden);
    QFETCH(QString, warning);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    // Another airport is shown first, so the refused rows have a state that must survive: its
    // ident, its model row and the number of items in the scene.
    w.sShowAptProperties(QStringLiteral("LSGG"));
    const int itemsBefore = w.taxiScene->items().size();
    w.newProject(prompts, typed);

    // last() yields the latest prompt of the given kind, or null if there was none, hence the
    // check before its fields are read.
    const CPromptRecorder::Asked* asked = prompts.last(QStringLiteral("text"));
    QVERIFY(asked);
    QCOMPARE(asked->title, QStringLiteral("Nouveau projet"));
    QCOMPARE(asked->text, QStringLiteral("Indicatif OACI de l'aéroport"));
    QCOMPARE(w.airport->iden, iden);
    if (!warning.isEmpty()) {
        const CPromptRecorder::Asked* box = prompts.last(QStringLiteral("warning"));
        QVERIFY(box);
        QCOMPARE(box->title, QString());
        QCOMPARE(box->text, warning);
        QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    } else {
        QCOMPARE(prompts.count(QStringLiteral("warning")), 0);
    }
    // Only the lower-case row opens a project; in the other three the save button and the insert
    // group must stay disabled.
    const bool opened = iden == QLatin1String("LFPG");
    QCOMPARE(w.ui->btn2DProjectSave->isEnabled(), opened);
    QCOMPARE(w.ui->gb2DInsert->isEnabled(), opened);
    if (!opened) {
        // The plan and the airport stay as they were.
        QCOMPARE(w.taxiScene->items().size(), itemsBefore);
        // The model is read as well as iden, since a refused ident could leave the two
        // disagreeing. Column 3 holds the ident.
        QCOMPARE(w.airport->aptModel()->data(w.airport->aptModel()->index(0, 3)).toString(),
                 QStringLiteral("LSGG"));
        return;
    }
    // The plan holds the airport's two runways and their ends, and nothing is written yet.
    QCOMPARE(countKind(w.taxiScene, KindRunway), 2);
    // Two runways with two ends each: 2 + 4 = 6 items, so nothing else may be in a fresh plan.
    QCOMPARE(w.taxiScene->items().size(), 6);
    QVERIFY(!QFile::exists(w.projectFile(QStringLiteral("LFPG"))));
    QCOMPARE(w.pageZoom(), 16);
    QCOMPARE(w.ui->tabWScene->currentIndex(), 1);
    // The ends and the next node drawn all carry ids of their own.
    w.drawChain({kFreeChain.at(0), kFreeChain.at(1)});
    QSet<int> ids;
    QSet<QString> nodeNames;
    for (QGraphicsItem* item : w.taxiScene->items()) {
        const int kind = item->data(1).toInt();
        // Items of other kinds are left out, as this check is about the numbering shared by nodes,
        // edges and runways.
        if (kind == KindNode || kind == KindEdge || kind == KindRunway)
            ids.insert(item->data(2).toInt());
        if (kind == KindNode)
            nodeNames.insert(static_cast<CNode*>(item)->name);
    }
    // A set swallows duplicates, so a reused id makes it smaller. Expected are 4 runway ends, 2
    // runways, 2 drawn nodes and 1 drawn edge, nine in all; the names cover the 4 ends and the 2
    // nodes.
    QCOMPARE(ids.size(), 4 + 2 + 2 + 1);
    QCOMPARE(nodeNames.size(), 4 + 2);
}

void TestTaxiWindow::openLooksUpTheFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("warning"); // empty: the project opens
    // The extension goes, the base name abcd_v2 is cut to its first six characters, abcd_v, and
    // the lookup uses ABCD_V. With a base name of four characters, as in the next rows, nothing is
    // cut.
    QTest::newRow("first six characters") << "abcd_v2.xml"
                                          << "L'aéroport ABCD_V est absent de la base GEN.";
    QTest::newRow("upper-case extension") << "abcd.XML"
                                          << "L'aéroport ABCD est absent de la base GEN.";
    QTest::newRow("a known airport in lower case") << "lfll.xml"
                                                   << "";
}

void TestTaxiWindow::openLooksUpTheFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, warning);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.sShowAptProperties(QStringLiteral("LSGG"));
    const QString path = w.settings->dirProject.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE VantorScenery>\n<Taxiway/>\n");
    // Closing flushes the content, so the window does not read an empty file when it opens the
    // project.
    file.close();

    prompts.files << QStringList{path};
    w.ui->btn2DProjectOpen->click();
    const CPromptRecorder::Asked* dialog = prompts.last(QStringLiteral("open"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title, QStringLiteral("Ouvrir un projet existant"));
    // For a file dialog the recorder's text field holds the folder the dialog starts in.
    QCOMPARE(dialog->text, w.settings->dirProject.path());
    if (warning.isEmpty()) {
        QCOMPARE(w.airport->iden, QStringLiteral("LFLL"));
        QCOMPARE(prompts.count(QStringLiteral("warning")), 0);
        QCOMPARE(w.side()->toolBox->currentIndex(), 1);
        QCOMPARE(w.ui->tabWScene->currentIndex(), 1);
        QVERIFY(w.ui->btn2DProjectClose->isEnabled());
    } else {
        QCOMPARE(w.airport->iden, QStringLiteral("LSGG"));
        const CPromptRecorder::Asked* box = prompts.last(QStringLiteral("warning"));
        QVERIFY(box);
        QCOMPARE(box->title, QString());
        QCOMPARE(box->text, warning);
        // LSGG was only shown, never opened as a 2D project, so after a refused file there is
        // still nothing to close.
        QVERIFY(!w.ui->btn2DProjectClose->isEnabled());
    }
}

void TestTaxiWindow::openAsksOnceAboutUnsubmittedRecords_data()
{
    QTest::addColumn<bool>("fromTheList");
    // The button travels as an int and is cast back to a StandardButton when it is queued.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("iden");
    QTest::newRow("double click, Cancel") << true << int(QMessageBox::Cancel) << "LFPG";
    QTest::newRow("double click, Discard") << true << int(QMessageBox::Discard) << "LFLL";
    QTest::newRow("open button, Cancel") << false << int(QMessageBox::Cancel) << "LFPG";
    QTest::newRow("open button, Discard") << false << int(QMessageBox::Discard) << "LFLL";
}

void TestTaxiWindow::openAsksOnceAboutUnsubmittedRecords()
{
    QFETCH(bool, fromTheList);
    QFETCH(int, answer);
    QFETCH(QString, iden);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.sShowAptProperties(QStringLiteral("LFLL"));
    // Writes a project file for LFLL while that airport is shown, so there is a valid file to open
    // later. LFPG then takes its place as the open project.
    QVERIFY(w.airport->saveProject(w.taxiScene));
    const QString file = w.projectFile(QStringLiteral("LFLL"));
    QVERIFY(QFile::exists(file));
    w.newProject(prompts, QStringLiteral("LFPG"));
    // An unsubmitted record of the open airport.
    w.side()->leApt_name->setText(QStringLiteral("Roissy"));
    // setText alone changes only the field. Emitting the delegate's commitData makes the mapper
    // carry the text into the model, as leaving the field would; the dirty flag is then set by
    // hand.
    emit w.airport->aptMapper()->itemDelegate()->commitData(w.side()->leApt_name);
    w.airport->aptDirty = true;
    // Prompts from setting up the projects are forgotten, so the counts below cover the open
    // command alone.
    prompts.asked.clear();

    prompts.buttons << QMessageBox::StandardButton(answer);
    if (fromTheList) {
        w.side()->lw2DSceneList->addItem(file);
        QListWidgetItem* entry = w.side()->lw2DSceneList->item(w.side()->lw2DSceneList->count() - 1);
        // The signal is emitted directly, which runs the same handler as a real double click
        // without needing the list to be visible.
        emit w.side()->lw2DSceneList->itemDoubleClicked(entry);
    } else {
        prompts.files << QStringList{file};
        w.ui->btn2DProjectOpen->click();
    }
    int questions = 0;
    for (const CPromptRecorder::Asked& a : qAsConst(prompts.asked)) {
        // Matched by its beginning, as the text goes on after this sentence. Both ways of opening
        // must ask exactly once, even where one command calls another that has the same check.
        if (a.text.startsWith(QStringLiteral("Des modifications ont été effectuées."))) {
            ++questions;
            QCOMPARE(a.buttons, QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel);
        }
    }
    QCOMPARE(questions, 1);
    QCOMPARE(w.airport->iden, iden);
    // Cancel stops before the file dialog.
    QCOMPARE(prompts.count(QStringLiteral("open")), !fromTheList && answer == QMessageBox::Discard ? 1 : 0);
    if (answer == QMessageBox::Cancel)
        QCOMPARE(w.side()->leApt_name->text(), QStringLiteral("Roissy"));
}

void TestTaxiWindow::saveClearsTheMarkOnlyWhenSaved_data()
{
    // The text is taken apart by the test: its beginning selects the preparation, and its ending
    // selects the answer to the overwrite question.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << "new file" << true;
    QTest::newRow("overwrite accepted") << "overwrite yes" << true;
    QTest::newRow("overwrite declined") << "overwrite no" << false;
    QTest::newRow("project folder gone") << "no folder" << false;
}

void TestTaxiWindow::saveClearsTheMarkOnlyWhenSaved()
{
    QFETCH(QString, how);
    QFETCH(bool, saved);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    if (how.startsWith(QLatin1String("overwrite"))) {
        // Saving once without the button puts a file in place, so the click below has to ask
        // before replacing it.
        QVERIFY(w.airport->saveProject(w.taxiScene));
        prompts.buttons << (how.endsWith(QLatin1String("yes")) ? QMessageBox::Yes : QMessageBox::No);
    } else if (how == QLatin1String("no folder")) {
        // With the folder gone the write cannot succeed, which lets the test see whether a failed
        // save leaves the plan marked as modified.
        QVERIFY(QDir(w.settings->dirProject.path()).removeRecursively());
    }
    w.drawChain({kFreeChain.at(0), kFreeChain.at(1)});
    // Drawing must have set both the flag and the button before the save; otherwise the rows that
    // expect the mark to stay would prove nothing.
    QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), kUnsaved);
    QVERIFY(w.taxiScene->modified);

    w.ui->btn2DProjectSave->click();
    // Flag and button are checked separately because a save that was declined or failed has to
    // leave both as they were.
    QCOMPARE(w.taxiScene->modified, !saved);
    QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), saved ? kSaved : kUnsaved);
}

void TestTaxiWindow::openedPlanGoesOnNumbering()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    w.drawChain(kFreeChain);
    w.ui->btn2DProjectSave->click();
    QVERIFY(!w.taxiScene->modified);

    w.open2DProject(w.projectFile(QStringLiteral("LFPG")));
    // Four nodes and the three edges between them; runway ends and runways are not part of
    // planText.
    QCOMPARE(planText(w.taxiScene).size(), 4 + 3);
    int highest = 0;
    for (QGraphicsItem* item : w.taxiScene->items())
        highest = qMax(highest, item->data(2).toInt());
    // After loading, the counter has to stand at the highest id in the plan. A lower value would
    // hand out an id, and with it a node name, that the file already uses.
    QCOMPARE(w.settings->itemCounter, highest);
    w.drawChain({QPointF(-3000, -7000), QPointF(-2500, -7000)});
    QStringList names;
    for (CNode* node : drawnNodes(w.taxiScene))
        names << node->name;
    // The first node drawn after reopening takes the next number: if the highest id is 13, it is
    // named Node14.
    QVERIFY2(names.contains(QStringLiteral("Node%1").arg(highest + 1)), qPrintable(names.join(' ')));
    // removeDuplicates returns how many entries it removed, so 0 means that all names differ.
    QCOMPARE(names.removeDuplicates(), 0);
}

void TestTaxiWindow::closeEmptiesThePlan()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    w.drawChain(kFreeChain);
    QVERIFY(w.taxiScene->modified);
    // Closing in the middle of a chain ends it first.
    w.ui->btnInsertTaxi->click();
    w.press(QPointF(-3000, -7000));
    // The rubber line is in the scene only while an insertion runs, so this confirms that the
    // close below really interrupts one.
    QVERIFY(w.taxiScene->rubberLine->scene());

    // The unsaved plan is dropped once the user says so.
    prompts.buttons << QMessageBox::Discard;
    w.ui->btn2DProjectClose->click();
    QCOMPARE(prompts.last(QStringLiteral("warning"))->text, kPlanQuestion);
    QVERIFY(w.taxiScene->items().isEmpty());
    // The line must have left the scene but still be set, because the next chain uses it again.
    // QGraphicsScene::clear() deletes the items it holds, so a line still inside at that moment
    // would leave this pointer dangling.
    QVERIFY(w.taxiScene->rubberLine && !w.taxiScene->rubberLine->scene());
    QCOMPARE(w.settings->insertMode, InsertNone);
    QVERIFY(!w.ui->btnInsertTaxi->isChecked());
    // lastNode would point to a node of the emptied plan, and a new chain would try to join it.
    QVERIFY(!w.taxiScene->lastNode);
    QCOMPARE(w.settings->itemCounter, 0);
    QVERIFY(!w.taxiScene->modified);
    QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), kSaved);
    // The object name is the failure message, so a failing run tells which of the eight controls
    // stayed enabled.
    for (QWidget* off : std::initializer_list<QWidget*>{w.ui->btn2DProjectSave, w.ui->btn2DProjectClose,
                                                        w.ui->btnUpdateTXI, w.ui->btnDelTaxi, w.ui->gb2DZoom,
                                                        w.ui->gb2DInsert, w.ui->gb2DTaxi, w.ui->gb2DPoly})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    // The new project's input dialog and the question about the plan only.
    QCOMPARE(prompts.asked.size(), 2);
}

void TestTaxiWindow::deleteTaxiways_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("left"); // "LFPG Pave, LFPG Light, LFLL Pave" as counts
    QTest::newRow("Cancel deletes nothing") << int(QMessageBox::Cancel) << "1 1 1";
    QTest::newRow("Ok deletes the airport's rows") << int(QMessageBox::Ok) << "0 0 1";
}

void TestTaxiWindow::deleteTaxiways()
{
    QFETCH(int, answer);
    QFETCH(QString, left);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    // The connection is looked up by the name the window uses, so rows inserted here are the ones
    // its delete command sees.
    const QSqlDatabase txy = QSqlDatabase::database(w.settings->connTXY);
    QVERIFY(exec(txy, QStringLiteral("INSERT INTO Pave VALUES('LFPG', 1, 1, 3, ?)"), {vertices(3)}));
    QVERIFY(exec(txy, QStringLiteral("INSERT INTO Light VALUES('LFPG', 1, 0, 3, 0, 0, 1, x'01')")));
    // A row of another airport serves as the control: it must remain in both cases, which shows
    // that the deletion is limited to the open airport.
    QVERIFY(exec(txy, QStringLiteral("INSERT INTO Pave VALUES('LFLL', 1, 1, 3, ?)"), {vertices(3)}));

    prompts.buttons << QMessageBox::StandardButton(answer);
    w.ui->btnDelTaxi->click();
    const CPromptRecorder::Asked* q = prompts.last(QStringLiteral("question"));
    QVERIFY(q);
    QCOMPARE(q->title, QStringLiteral("Suppression des taxiway"));
    QCOMPARE(q->text,
             QStringLiteral("Vous allez supprimer les taxiways de l'aéroport LFPG.\nCette opération est "
                            "irréversible.\nConfirmez-vous l'opération ?"));
    QCOMPARE(q->buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // Cancel is the default, so pressing Enter by reflex does not start a deletion that cannot be
    // undone.
    QCOMPARE(q->defaultButton, QMessageBox::Cancel);
    // The table name is put into the text because SQL parameters can stand for values only; the
    // key is bound.
    const auto count = [&](const char* table, const char* key) {
        return scalar(txy, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE aKey = ?").arg(QLatin1String(table)),
                      {QLatin1String(key)})
            .toInt();
    };
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(count("Pave", "LFPG"))
                 .arg(count("Light", "LFPG"))
                 .arg(count("Pave", "LFLL")),
             left);
}

void TestTaxiWindow::planAskedAboutBeforeItGoes_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("after"); // the airport of the plan once it has gone
    // Seven ways to lose the plan, crossed with five answers, give 35 rows. The after column
    // matters only for "save all" and "discard", since the plan stays in the other three. Closing
    // keeps LFPG as the airport, while deleting it leaves the ident empty.
    const struct
    {
        const char* place;
        const char* after;
    } places[] = {{"new", "LSGG"},        {"open button", "LFLL"},    {"list", "LFLL"},
                  {"close", "LFPG"},      {"airport chosen", "LSGG"}, {"new airport", "ZZZZ"},
                  {"airport deleted", ""}};
    for (const auto& p : places) {
        // addRow formats the row name like printf. The plain character strings are stored as
        // QString, which matches the column types.
        for (const char* answer : {"save all", "save all declined", "save all failing", "discard", "cancel"})
            QTest::addRow("%s, %s", p.place, answer) << p.place << answer << p.after;
    }
}

void TestTaxiWindow::planAskedAboutBeforeItGoes()
{
    QFETCH(QString, place);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    CTestInstall install;
    CPromptRecorder prompts;
    const QString other = install.path(QStringLiteral("projects/LFLL/LFLL.XML"));
    // Gives the open button and the project list a second project to go to.
    QVERIFY(writeEmptyPlan(other));
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    const QString file = w.projectFile(QStringLiteral("LFPG"));
    // This save happens before anything is drawn, so the file holds 0 nodes. That number later
    // tells the old file from one overwritten with the two new nodes.
    if (answer == QLatin1String("save all declined")) {
        // The file exists, and the question whether to replace it is answered No.
        w.ui->btn2DProjectSave->click();
        QVERIFY(QFile::exists(file));
    }
    w.drawChain({kFreeChain.at(0), kFreeChain.at(1)});
    // Removed after drawing and before the command, so that the save started by the question
    // fails.
    if (answer == QLatin1String("save all failing"))
        QVERIFY(QDir(w.settings->dirProject.path()).removeRecursively());
    const QStringList plan = planText(w.taxiScene);
    QCOMPARE(plan.size(), 2 + 1);
    QVERIFY(w.taxiScene->modified);
    prompts.asked.clear();

    // Index of the plan question among the prompts. Deleting an airport first asks for its own
    // confirmation, so there the plan question is the second entry.
    int questionAt = 0;
    if (place == QLatin1String("airport deleted")) {
        prompts.buttons << QMessageBox::Yes;
        questionAt = 1;
    }
    if (answer == QLatin1String("cancel"))
        prompts.buttons << QMessageBox::Cancel;
    else if (answer == QLatin1String("discard"))
        prompts.buttons << QMessageBox::Discard;
    else
        prompts.buttons << QMessageBox::SaveAll;
    // Answers must be queued in the order the boxes come up: the deletion's Yes if there is one,
    // then the answer about the plan, and last the No to replacing the file.
    if (answer == QLatin1String("save all declined"))
        prompts.buttons << QMessageBox::No;

    if (place == QLatin1String("new")) {
        w.newProject(prompts, QStringLiteral("LSGG"));
    } else if (place == QLatin1String("open button")) {
        prompts.files << QStringList{other};
        w.ui->btn2DProjectOpen->click();
    } else if (place == QLatin1String("list")) {
        const QList<QListWidgetItem*> entries =
            w.side()->lw2DSceneList->findItems(QStringLiteral("LFLL/LFLL.XML"), Qt::MatchExactly);
        QCOMPARE(entries.size(), 1);
        emit w.side()->lw2DSceneList->itemDoubleClicked(entries.first());
    } else if (place == QLatin1String("close")) {
        w.ui->btn2DProjectClose->click();
    } else if (place == QLatin1String("airport chosen")) {
        w.sShowAptProperties(QStringLiteral("LSGG"));
    } else if (place == QLatin1String("new airport")) {
        // Creating an airport asks for two texts in turn; the second one becomes its ident, as the
        // expected ZZZZ shows.
        prompts.texts << QStringLiteral("FR99999") << QStringLiteral("ZZZZ");
        w.sMapNewApt(45.0, 5.0);
    } else {
        // The slot is called by name, so a renamed slot is found only at run time. invokeMethod
        // then returns false and the check fails.
        QVERIFY(QMetaObject::invokeMethod(&w, "panel_btnAptDel_clicked"));
    }

    // Asked once, before anything else the command does.
    QVERIFY(prompts.asked.size() > questionAt);
    const CPromptRecorder::Asked& asked = prompts.asked.at(questionAt);
    QCOMPARE(asked.what, QStringLiteral("warning"));
    QCOMPARE(asked.title, QStringLiteral("Attention"));
    QCOMPARE(asked.text, kPlanQuestion);
    QCOMPARE(asked.buttons, QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(asked.defaultButton, QMessageBox::Cancel);
    int questions = 0;
    for (const CPromptRecorder::Asked& a : qAsConst(prompts.asked))
        questions += a.text == kPlanQuestion ? 1 : 0;
    QCOMPARE(questions, 1);

    // Only a successful save or Discard lets the command go on. Cancel, a declined overwrite and a
    // failed save must all stop it, or the edits would be lost.
    const bool dropped = answer == QLatin1String("save all") || answer == QLatin1String("discard");
    if (!dropped) {
        // The command stopped there: the plan, its mark and its airport are as they were.
        QCOMPARE(planText(w.taxiScene), plan);
        QVERIFY(w.taxiScene->modified);
        QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), kUnsaved);
        QVERIFY(w.ui->btn2DProjectSave->isEnabled());
        QCOMPARE(w.airport->iden, QStringLiteral("LFPG"));
        // No text or file dialog may have opened, which shows that the question comes before the
        // command's own dialogs.
        QCOMPARE(prompts.count(QStringLiteral("text")), 0);
        QCOMPARE(prompts.count(QStringLiteral("open")), 0);
        // A declined overwrite leaves the earlier file with 0 nodes. With Cancel nothing was ever
        // written, and after the failing save the folder is missing, so both give -1.
        QCOMPARE(storedNodes(file), answer == QLatin1String("save all declined") ? 0 : -1);
        // The deletion was already confirmed with Yes at this point, yet stopping at the plan
        // question must keep the airport's row.
        if (place == QLatin1String("airport deleted"))
            QCOMPARE(scalar(w.airport->aptModel()->database(),
                            QStringLiteral("SELECT COUNT(*) FROM APT WHERE iden = 'LFPG'"))
                         .toInt(),
                     1);
        return;
    }
    // The saved file holds the two drawn nodes and not the four runway ends. After Discard there
    // is no file at all.
    QCOMPARE(storedNodes(file), answer == QLatin1String("save all") ? 2 : -1);
    QCOMPARE(w.airport->iden, after);
    QVERIFY(drawnNodes(w.taxiScene).isEmpty());
    // What takes the plan's place holds no edit.
    QVERIFY(!w.taxiScene->modified);
    QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), kSaved);
}

void TestTaxiWindow::listFollowsTheSaves_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("listed");
    const QStringList before = {QStringLiteral("LFLL/LFLL.XML"), QStringLiteral("loose.xml")};
    QTest::newRow("new file") << "new file"
                              << QStringList({QStringLiteral("LFLL/LFLL.XML"),
                                              QStringLiteral("LFPG/LFPG.XML"), QStringLiteral("loose.xml")});
    // Here the LFPG entry is appended after loose.xml; the test sorts the expected names, so the
    // order in a row does not matter.
    QTest::newRow("file replaced") << "overwrite" << QStringList(before + QStringList{"LFPG/LFPG.XML"});
    QTest::newRow("failed save") << "failed" << before;
}

void TestTaxiWindow::listFollowsTheSaves()
{
    QFETCH(QString, how);
    QFETCH(QStringList, listed);
    // The sort is case-sensitive, which puts LFLL/LFLL.XML and LFPG/LFPG.XML ahead of loose.xml.
    listed.sort();
    CTestInstall install;
    CPromptRecorder prompts;
    QVERIFY(writeEmptyPlan(install.path(QStringLiteral("projects/LFLL/LFLL.XML"))));
    QVERIFY(writeEmptyPlan(install.path(QStringLiteral("projects/loose.xml"))));
    if (how == QLatin1String("overwrite"))
        QVERIFY(writeEmptyPlan(install.path(QStringLiteral("projects/LFPG/LFPG.XML"))));
    Window w(install);
    QListWidget* list = w.side()->lw2DSceneList;
    w.newProject(prompts, QStringLiteral("LFPG"));
    w.drawChain({kFreeChain.at(0), kFreeChain.at(1)});
    if (how == QLatin1String("overwrite"))
        prompts.buttons << QMessageBox::Yes;
    if (how == QLatin1String("failed")) {
        // A folder where the file should go.
        QVERIFY(QDir().mkpath(w.projectFile(QStringLiteral("LFPG"))));
        prompts.buttons << QMessageBox::Yes;
    }
    w.ui->btn2DProjectSave->click();
    QCOMPARE(w.taxiScene->modified, how == QLatin1String("failed"));

    // Each file once, by its path in the project folder.
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    // The displayed names are not sorted before the comparison, so the widget has to present them
    // in this order itself. A replaced file listed twice would also fail here.
    QCOMPARE(shown, listed);
    if (how == QLatin1String("failed"))
        return;

    // The entry opens the file it names.
    const QList<QListWidgetItem*> entries =
        list->findItems(QStringLiteral("LFPG/LFPG.XML"), Qt::MatchExactly);
    QCOMPARE(entries.size(), 1);
    // The text is the path within the project folder, while UserRole holds the full path of the
    // file.
    QCOMPARE(entries.first()->data(Qt::UserRole).toString(), w.projectFile(QStringLiteral("LFPG")));
    // Moving to another airport first makes the reopening visible in iden. The plan was just
    // saved, so leaving it raises no question.
    w.sShowAptProperties(QStringLiteral("LSGG"));
    emit list->itemDoubleClicked(entries.first());
    QCOMPARE(w.airport->iden, QStringLiteral("LFPG"));
    QCOMPARE(drawnNodes(w.taxiScene).size(), 2);
    QCOMPARE(prompts.count(QStringLiteral("warning")), 0);
}

void TestTaxiWindow::treeListsAndPicks()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    // Three points give three nodes and two edges, and only the second node joins two of those
    // edges.
    w.drawChain({kFreeChain.at(0), kFreeChain.at(1), kFreeChain.at(2)});
    w.ui->btn2DProjectSave->click();
    QVERIFY(!w.taxiScene->modified);
    w.open2DProject(w.projectFile(QStringLiteral("LFPG")));

    QTreeWidget* tree = w.side()->twNodeEdge;
    QCOMPARE(tree->topLevelItemCount(), 4);
    QStringList tops;
    for (int i = 0; i < 4; ++i)
        tops << tree->topLevelItem(i)->text(0);
    QCOMPARE(tops, QStringList({"Node", "Edge", "Sign", "Apron"}));
    // Three drawn nodes and four runway ends; two drawn edges and two runways.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 7);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 4);
    QTreeWidgetItem* middle = nullptr;
    for (int i = 0; i < 7; ++i) {
        QTreeWidgetItem* entry = tree->topLevelItem(0)->child(i);
        // An entry's children are the edges at that node, so the one with two children is the
        // middle of the chain.
        if (entry->childCount() == 2)
            middle = entry;
    }
    QVERIFY(middle);
    QCOMPARE(middle->text(1), QStringLiteral("0"));

    // A click on the middle node's entry selects that node and pans the map page by its position.
    const double latBefore = w.settings->mapCenterLat;
    emit tree->itemClicked(middle, 0);
    const QList<QGraphicsItem*> selected = w.taxiScene->selectedItems();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(static_cast<CNode*>(selected.first())->name, middle->text(0));
    // Scene y is in feet and grows southwards, so dividing by the feet per arc-second and
    // subtracting gives the latitude in arc-seconds. For a node near y = -9000 the centre
    // therefore moves north. The node's actual y is used because a press lands on a whole pixel.
    QVERIFY(std::fabs(w.settings->mapCenterLat - (latBefore - selected.first()->y() / FEET_PER_ARCSEC)) <
            1e-6);
    // A kind's own entry matches nothing.
    w.taxiScene->clearSelection();
    emit tree->itemClicked(tree->topLevelItem(0), 0);
    QVERIFY(w.taxiScene->selectedItems().isEmpty());
}

// ---- Runway ends ----

void TestTaxiWindow::runwayEndsWrittenOnlyWhenMoved()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    // Ends that lie between whole feet, as surveyed positions do.
    QVERIFY(exec(QSqlDatabase::database(w.settings->connGEN),
                 QStringLiteral("UPDATE RWY SET rhla = rhla + 0.1234, rhlo = rhlo + 0.4321, "
                                "rlla = rlla - 0.2718, rllo = rllo - 0.3141 WHERE rapt = 'LFPG'")));
    w.newProject(prompts, QStringLiteral("LFPG"));
    QSqlTableModel* rwy = w.airport->rwyModel();
    CRunway* runway = firstRunway(w.taxiScene);
    QVERIFY(runway);
    const int row = runway->rwyRow;
    // Reads the four coordinates from the model, not the table, in the order latitude and
    // longitude of one end, then of the other. The indexes 2 and 3 used below are thus the moved
    // end's latitude and longitude.
    const auto stored = [&] {
        QList<double> out;
        for (int column : {RwyRhla, RwyRhlo, RwyRlla, RwyRllo})
            out << rwy->data(rwy->index(row, column)).toDouble();
        return out;
    };
    const QList<double> before = stored();

    // Presses on the runway and on both of its ends change nothing.
    QSignalSpy picked(w.taxiScene, &CTaxiScene::aViewProperties);
    const QPointF middle = (runway->first->pos() + runway->last->pos()) / 2;
    for (const QPointF& p : {middle, runway->first->pos(), runway->last->pos()})
        w.press(p);
    QVERIFY(picked.size() >= 6);
    QCOMPARE(stored(), before);
    QVERIFY(!rwy->isDirty());
    QVERIFY(!w.airport->rwyDirty);
    QCOMPARE(w.side()->btnRwySubmit->styleSheet(), kSaved);
    QCOMPARE(w.side()->toolBox->currentIndex(), 3);
    QCOMPARE(w.settings->swProperties->currentWidget(), static_cast<QWidget*>(w.settings->viewNodeProp));

    // The last end moved 12 ft north through the node panel is written at the next press on it, in
    // the model only.
    QCOMPARE(w.settings->viewNodeProp->node, runway->last);
    const double yBefore = runway->last->y();
    QDoubleSpinBox* offsetZ = w.settings->viewNodeProp->ui->spinOffsetZ;
    // North is towards smaller y, so taking 12 off the offset moves the end 12 ft north. Half a
    // foot is allowed for rounding.
    offsetZ->setValue(offsetZ->value() - 12);
    QVERIFY(std::fabs(runway->last->y() - (yBefore - 12)) < 0.5);
    // Moving the end changes the plan only; the model must still hold the old values until the
    // press that follows.
    QCOMPARE(stored(), before);
    w.press(runway->last->pos());
    const QList<double> after = stored();
    QCOMPARE(after.mid(0, 2), before.mid(0, 2));
    // The point returned has the latitude in y and the longitude in x, both in arc-seconds like
    // the stored columns.
    const QPointF shown = sceneToLatLon(runway->last->pos());
    QVERIFY2(std::fabs(after.at(2) - shown.y()) < 0.001,
             qPrintable(QString::number(after.at(2) - shown.y(), 'f', 6)));
    // One arc-second of latitude is about 101.27 ft here, so 12 ft come to roughly 0.118
    // arc-seconds. The tolerance is the half foot allowed above, converted in the same way.
    QVERIFY(std::fabs(after.at(2) - before.at(2) - 12 / FEET_PER_ARCSEC) < 0.5 / FEET_PER_ARCSEC);
    QVERIFY(std::fabs(after.at(3) - before.at(3)) < 0.001);
    QVERIFY(w.airport->rwyDirty);
    QCOMPARE(w.side()->btnRwySubmit->styleSheet(), kUnsaved);
    // Column 0 is the row's key. It is used to read the table directly, past the model, and so
    // tell a pending change from a submitted one.
    const int nseq = rwy->data(rwy->index(row, 0)).toInt();
    QCOMPARE(scalar(QSqlDatabase::database(w.settings->connGEN),
                    QStringLiteral("SELECT rlla FROM RWY WHERE nseq = ?"), {nseq})
                 .toDouble(),
             before.at(2));
    // The RWY submit writes it.
    QVERIFY(w.side()->btnRwySubmit->isEnabled());
    w.side()->btnRwySubmit->click();
    QCOMPARE(scalar(QSqlDatabase::database(w.settings->connGEN),
                    QStringLiteral("SELECT rlla FROM RWY WHERE nseq = ?"), {nseq})
                 .toDouble(),
             after.at(2));
    QVERIFY(!w.airport->rwyDirty);
    QCOMPARE(prompts.count(QStringLiteral("warning")), 0);
}

// ---- Stored pavement ----

void TestTaxiWindow::readBack_data()
{
    QTest::addColumn<QStringList>("rows"); // "Type Nbvt records" per Pave row of the airport
    QTest::addColumn<int>("triangles");
    QTest::newRow("one row of two triangles") << QStringList{"1 6 6"} << 2;
    QTest::newRow("other types are passed over") << QStringList{"2 6 6", "3 3 3", "1 3 3"} << 1;
    // The blob ends after 7 vertices although the row claims 9; 7 / 3 gives two whole triangles
    // and the seventh vertex is left over.
    QTest::newRow("a short blob gives whole triangles") << QStringList{"1 9 7"} << 2;
    // The row's count also limits the reading: 3 vertices are declared, so one triangle comes out
    // although the blob would fill three.
    QTest::newRow("a count below the blob's") << QStringList{"1 3 9"} << 1;
    QTest::newRow("two rows") << QStringList{"1 3 3", "1 6 6"} << 3;
    QTest::newRow("no rows") << QStringList{} << 0;
}

void TestTaxiWindow::readBack()
{
    QFETCH(QStringList, rows);
    QFETCH(int, triangles);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    const QSqlDatabase txy = QSqlDatabase::database(w.settings->connTXY);
    for (const QString& row : rows) {
        const QStringList v = row.split(QLatin1Char(' '));
        // The three numbers of a row are its type, its declared vertex count and the number of
        // vertices really stored. The last two may differ on purpose.
        QVERIFY(exec(txy, QStringLiteral("INSERT INTO Pave VALUES('LFPG', ?, 1, ?, ?)"),
                     {v.at(0).toInt(), v.at(1).toInt(), vertices(v.at(2).toInt())}));
    }
    // Another airport's rows are not shown.
    QVERIFY(exec(txy, QStringLiteral("INSERT INTO Pave VALUES('LFPGX', 1, 1, 3, ?)"), {vertices(3)}));
    w.drawChain({QPointF(-3000, -9000), QPointF(-2000, -9000)});
    // A drawn apron and a drawn taxiway stand for the user's own work, which cleaning must not
    // touch. addItem hands the apron over to the scene.
    auto* drawn = new CApron;
    drawn->addVertex(QPointF(0, 0));
    drawn->addVertex(QPointF(100, 0));
    drawn->addVertex(QPointF(100, 100));
    w.taxiScene->addItem(drawn);
    const int itemsBefore = w.taxiScene->items().size();

    w.ui->btnReadPolyFromDB->click();
    QList<CApron*> imported = aprons(w.taxiScene, CApron::ApronImported);
    QCOMPARE(imported.size(), triangles);
    if (triangles > 0) {
        // The vertices stand at their offsets, and their handles are hidden.
        const double cos = w.settings->cosRefLat;
        QSet<QString> corners;
        for (CApron* apron : imported) {
            const QPolygonF shape = apron->polygonFromVertices();
            QCOMPARE(shape.size(), 3);
            for (QGraphicsItem* handle : apron->childItems())
                QVERIFY(!handle->isVisible());
            // Turns plan feet back into arc-seconds. East-west distances shrink with the cosine of
            // the latitude, so x is divided by it, and y changes sign because it grows southwards.
            for (const QPointF& p : shape)
                corners.insert(QStringLiteral("%1 %2")
                                   .arg(qRound(p.x() / FEET_PER_ARCSEC / cos))
                                   .arg(qRound(-p.y() / FEET_PER_ARCSEC)));
        }
        // The second vertex of each blob has offsets (1, -1). Swapped axes or a wrong sign would
        // give "-1 1", "1 1" or "-1 -1" instead.
        QVERIFY(corners.contains(QStringLiteral("1 -1")));
    }
    QCOMPARE(prompts.count(QStringLiteral("information")), 0);
    // Pressed again, the triangles are there twice.
    w.ui->btnReadPolyFromDB->click();
    QCOMPARE(aprons(w.taxiScene, CApron::ApronImported).size(), 2 * triangles);

    // "Nettoyer" takes the imported triangles only; the stored rows stay.
    w.ui->btnCleanPolyFromDB->click();
    QCOMPARE(aprons(w.taxiScene, CApron::ApronImported).size(), 0);
    QCOMPARE(w.taxiScene->items().size(), itemsBefore);
    // The list holds the very pointer added above, so the drawn apron was neither removed nor
    // replaced.
    QCOMPARE(aprons(w.taxiScene, CApron::ApronNormal), QList<CApron*>{drawn});
    QCOMPARE(scalar(txy, QStringLiteral("SELECT COUNT(*) FROM Pave WHERE aKey = 'LFPG'")).toInt(),
             rows.size());
}

void TestTaxiWindow::readBackOfACompiledPlan()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    w.drawChain(kFreeChain);
    // The expected triangles come from the same collecting step, run before the plan is written
    // and read back. The frame must be built with the window's reference latitude, or the corners
    // would not match.
    const CTaxiCompiler::Collections compiled =
        CTaxiCompiler::collect(w.taxiScene, CTaxiCompiler::frameOf(w.taxiScene, w.settings->cosRefLat));
    // Pavement comes before aprons, and the comparison by index below relies on this order.
    QVector<CTaxiCompiler::Triangle> expected = compiled.pavementTriangles + compiled.apronTriangles;
    QVERIFY(!expected.isEmpty());
    prompts.buttons << QMessageBox::Yes;
    w.ui->btnUpdateTXI->click();

    w.ui->btnReadPolyFromDB->click();
    const QList<CApron*> imported = aprons(w.taxiScene, CApron::ApronImported);
    QCOMPARE(imported.size(), expected.size());
    // Read in the order written; each corner comes back to float precision.
    QList<CApron*> inOrder = imported;
    // items() follows stacking order, not reading order. Ids grow as the triangles are created, so
    // sorting by data(2) restores the order of reading.
    std::sort(inOrder.begin(), inOrder.end(),
              [](const CApron* a, const CApron* b) { return a->data(2).toInt() < b->data(2).toInt(); });
    for (int i = 0; i < expected.size(); ++i) {
        const QPolygonF shape = inOrder.at(i)->polygonFromVertices();
        for (int k = 0; k < 3; ++k) {
            const QPointF d = shape.at(k) - expected.at(i)[k];
            // Corners pass through 4-byte floats in the table, so they cannot come back exactly; a
            // hundredth of a foot is allowed.
            QVERIFY2(std::hypot(d.x(), d.y()) < 0.01,
                     qPrintable(QStringLiteral("triangle %1 corner %2").arg(i).arg(k)));
        }
    }
}

// ---- Zoom, labels and controls ----

void TestTaxiWindow::zoomLabelAtSixtyDegrees()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    // The reference point is given in arc-seconds, latitude first. At 60 degrees the cosine is
    // 0.5, so the scale is 1 / (0.5 * 7.82) = 1 / 3.91, about 0.25575, and the label rounds it to
    // 0.2558.
    w.settings->setReferencePoint(60 * 3600.0, 0);
    w.init2DView();
    QVERIFY(std::fabs(w.ui->taxiView->transform().m11() - 1.0 / (0.5 * 7.82)) < 1e-9);
    QCOMPARE(w.zoomLabel->text(), QStringLiteral("Zoom 0.2558 - 16"));
    QCOMPARE(w.pageZoom(), 16);
    QCOMPARE(w.ui->tabWScene->currentIndex(), 1);
}

void TestTaxiWindow::zoomButtons_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("factor");
    // One zoom level doubles or halves the scale. Level 19 is the upper limit, where page, view
    // and label must all stay put.
    QTest::newRow("in from 18") << true << 18 << 19 << 2.0;
    QTest::newRow("in at 19 does nothing") << true << 19 << 19 << 1.0;
    QTest::newRow("out from 16") << false << 16 << 15 << 0.5;
}

void TestTaxiWindow::zoomButtons()
{
    QFETCH(bool, in);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, factor);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    w.evaluateJavaScript(QStringLiteral("map.setZoom(%1);").arg(from), 1);
    // Scale and label are read after the page was put on the starting level, so they are the
    // baseline for the click alone.
    const double scale = w.ui->taxiView->transform().m11();
    const QString label = w.zoomLabel->text();
    (in ? w.ui->btnZoomIn : w.ui->btnZoomOut)->click();
    QCOMPARE(w.pageZoom(), to);
    QVERIFY(std::fabs(w.ui->taxiView->transform().m11() - scale * factor) < 1e-9);
    if (from == to)
        QCOMPARE(w.zoomLabel->text(), label);
    else
        QCOMPARE(w.zoomLabel->text(), QStringLiteral("Zoom %1 - %2").arg(scale * factor, 0, 'f', 4).arg(to));
}

void TestTaxiWindow::wheelComesBack()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    const double scale = w.ui->taxiView->transform().m11();
    const QString label = w.zoomLabel->text();
    QWidget* viewport = w.ui->taxiView->viewport();
    const QPoint centre = viewport->rect().center();
    const auto wheel = [&](int notches) {
        // An angle delta of 120 is one notch of a standard wheel, and its sign gives the
        // direction.
        QWheelEvent event(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    for (int i = 0; i < 3; ++i)
        wheel(1);
    QCOMPARE(w.pageZoom(), 19);
    // Three notches double the scale three times, 2 * 2 * 2 = 8, while the page goes from level 16
    // to 19. The same number of notches back has to restore both exactly.
    QVERIFY(std::fabs(w.ui->taxiView->transform().m11() - 8 * scale) < 1e-9);
    for (int i = 0; i < 3; ++i)
        wheel(-1);
    QCOMPARE(w.pageZoom(), 16);
    QVERIFY(std::fabs(w.ui->taxiView->transform().m11() - scale) < 1e-9);
    QCOMPARE(w.zoomLabel->text(), label);
    // A step of 0 changes nothing.
    QMetaObject::invokeMethod(&w, "sWheelZoom", Q_ARG(int, 0));
    QCOMPARE(w.pageZoom(), 16);
    QCOMPARE(w.zoomLabel->text(), label);
}

void TestTaxiWindow::mouseLabel_data()
{
    QTest::addColumn<QPointF>("pos");
    // Compared with the beginning of the label only, so a row can stop once it has covered its
    // case.
    QTest::addColumn<QString>("label");
    const double f = FEET_PER_ARCSEC;
    const double cos50 = std::cos(50 * M_PI / 180);
    // The reference point is 180000 and 7200 arc-seconds, which is 50 degrees north and 2 degrees
    // east when divided by 3600.
    QTest::newRow("the reference point")
        << QPointF(0, 0)
        << "x,y 0, 0 - lat/lon 002 00' 00.00\" E 50 00' 00.00\" N - lat/lon 180000.000 7200.000 - lat/lon "
           "50.00000000 2.00000000";
    // Halves go towards the larger number on both axes: 2.5 becomes 3 and -2.5 becomes -2, unlike
    // rounding away from zero.
    QTest::newRow("a half goes up") << QPointF(2.5, -2.5) << "x,y 3, -2 -";
    // 7300 arc-seconds west of 7200 is -100, or 1 minute 40 seconds west. The arc-second form
    // wraps by a full circle, 1296000 - 100 = 1295900, while the decimal form stays negative, -100
    // / 3600 = -0.02777778.
    QTest::newRow("west across the meridian")
        << QPointF(-7300 * f * cos50, 0)
        << "x,y -475188, 0 - lat/lon 000 01' 40.00\" W 50 00' 00.00\" N - lat/lon 180000.000 1295900.000 - "
           "lat/lon 50.00000000 -0.02777778";
}

void TestTaxiWindow::mouseLabel()
{
    QFETCH(QPointF, pos);
    QFETCH(QString, label);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.settings->setReferencePoint(180000, 7200);
    QMetaObject::invokeMethod(&w, "sMousePosLbl", Q_ARG(QPointF, pos));
    QVERIFY2(w.posLabel->text().startsWith(label), qPrintable(w.posLabel->text()));
}

void TestTaxiWindow::insertButtons_data()
{
    QTest::addColumn<QString>("running"); // what runs when the button is clicked
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("checked");
    QTest::newRow("taxiway from nothing") << ""
                                          << "taxi" << int(InsertTaxi) << true;
    QTest::newRow("apron from nothing") << ""
                                        << "apron" << int(InsertApron) << true;
    // While an insertion runs, a click on either button must not change the mode. The mode column
    // is therefore the running one, and checked is the state of the button that was clicked.
    QTest::newRow("apron during a chain") << "taxi"
                                          << "apron" << int(InsertTaxi) << false;
    QTest::newRow("taxiway during an apron") << "apron"
                                             << "taxi" << int(InsertApron) << false;
    QTest::newRow("taxiway again during a chain") << "taxi"
                                                  << "taxi" << int(InsertTaxi) << false;
}

void TestTaxiWindow::insertButtons()
{
    QFETCH(QString, running);
    QFETCH(QString, button);
    QFETCH(int, mode);
    QFETCH(bool, checked);
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    w.newProject(prompts, QStringLiteral("LFPG"));
    const auto buttonOf = [&](const QString& name) {
        return name == QLatin1String("taxi") ? w.ui->btnInsertTaxi : w.ui->btnInsertApron;
    };
    // Two points put the insertion in its middle, with a last node or an open polygon that a
    // change of mode would leave hanging.
    if (!running.isEmpty()) {
        buttonOf(running)->click();
        w.press(kFreeChain.at(0));
        w.press(kFreeChain.at(1));
    }
    const QStringList before = planText(w.taxiScene);
    buttonOf(button)->click();
    QCOMPARE(int(w.settings->insertMode), mode);
    QCOMPARE(buttonOf(button)->isChecked(), checked);
    if (running.isEmpty())
        return;
    // The insertion goes on, and ends only in the plan.
    w.press(kFreeChain.at(2));
    QCOMPARE(int(w.settings->insertMode), mode);
    // planText lists nodes and edges, so a further apron vertex need not change it; for a chain
    // the press must have added something.
    QVERIFY(planText(w.taxiScene) != before || running == QLatin1String("apron"));
    w.doubleClick(kFreeChain.at(3));
    QCOMPARE(w.settings->insertMode, InsertNone);
    QVERIFY(!w.ui->btnInsertTaxi->isChecked());
    QVERIFY(!w.ui->btnInsertApron->isChecked());
    // What the scene remembers between clicks has to be cleared, or the next insertion would carry
    // on from this one.
    QVERIFY(!w.taxiScene->lastNode);
    QVERIFY(!w.taxiScene->lastVertex);
    QVERIFY(!w.taxiScene->polygonStarted);
}

void TestTaxiWindow::connectedOnce()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    // Connecting the same signals repeatedly could run a slot several times per signal, so the
    // function has to tolerate being called again.
    for (int i = 0; i < 3; ++i)
        w.connectSceneSignals();
    w.newProject(prompts, QStringLiteral("LFPG"));
    CRunway* runway = firstRunway(w.taxiScene);
    QVERIFY(runway);
    // Each show of a panel sends the tool box to the properties page: count the shows.
    int shown = 0;
    connect(w.side()->toolBox, &QToolBox::currentChanged, this,
            [&](int index) { shown += index == 3 ? 1 : 0; });
    QMetaObject::invokeMethod(&w, "sViewProperties", Q_ARG(QGraphicsItem*, runway->first));
    QCOMPARE(shown, 1);
    // currentChanged fires only when the page really changes. Without going back to page 0 the
    // second show would not be counted.
    w.side()->toolBox->setCurrentIndex(0);
    shown = 0;
    emit w.taxiScene->aViewProperties(runway->first);
    QCOMPARE(shown, 1);
    QCOMPARE(w.settings->viewNodeProp->node, runway->first);
}

void TestTaxiWindow::controlsFollowTheProject()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    const QList<QWidget*> controls = {w.ui->btnInsertTaxi, w.ui->btnInsertApron,       w.ui->cbShowNode,
                                      w.ui->cbShowMesh,    w.ui->cbShowCenterLighting, w.ui->btnZoomIn};
    for (QWidget* c : controls)
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    w.newProject(prompts, QStringLiteral("LFPG"));
    for (QWidget* c : controls)
        QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
    // Signs and borders come from project files only.
    QVERIFY(!w.ui->btnInsertSign->isEnabled());
    QVERIFY(!w.ui->btnInsertBorder->isEnabled());

    // A switch flips its setting and its box; it holds for the next project.
    const bool meshBefore = w.settings->showMesh;
    // The value before the click is kept rather than assumed, so the test does not depend on the
    // default setting.
    w.ui->cbShowMesh->click();
    QCOMPARE(w.settings->showMesh, !meshBefore);
    QCOMPARE(w.ui->cbShowMesh->isChecked(), !meshBefore);
    // Nothing was drawn, so closing raises no question and no answer is queued.
    w.ui->btn2DProjectClose->click();
    for (QWidget* c : controls)
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    w.newProject(prompts, QStringLiteral("LSGG"));
    QCOMPARE(w.settings->showMesh, !meshBefore);
    QCOMPARE(w.ui->cbShowMesh->isChecked(), !meshBefore);
    QCOMPARE(w.ui->cbShowProperties->isChecked(), w.settings->showProperties);
    QCOMPARE(w.ui->dockWidget->isVisible(), w.settings->showProperties);
}

// ---- A person's session ----

void TestTaxiWindow::personDrawsSavesAndReopens()
{
    CTestInstall install;
    CPromptRecorder prompts;
    Window w(install);
    // Key presses need a focused field, and focus needs an active window, so the test waits for
    // activation before going on.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The properties dock must be open, since the node panel's field is clicked and typed into
    // later. The action toggles, so it is triggered only when the dock is closed.
    if (!w.settings->showProperties)
        w.ui->cbShowProperties->trigger();

    // A new project for the demo airport.
    w.newProject(prompts, QStringLiteral("lfpg"));
    QCOMPARE(w.airport->iden, QStringLiteral("LFPG"));
    QVERIFY(w.ui->taxiView->isVisible());

    // The Taxiway button, three clicks and a double click in the plan.
    QTest::mouseClick(w.ui->btnInsertTaxi, Qt::LeftButton);
    QCOMPARE(w.settings->insertMode, InsertTaxi);
    for (int i = 0; i < 3; ++i)
        w.press(kFreeChain.at(i));
    w.doubleClick(kFreeChain.at(3));
    QCOMPARE(w.settings->insertMode, InsertNone);
    QCOMPARE(drawnNodes(w.taxiScene).size(), 4);
    QCOMPARE(planText(w.taxiScene).size(), 4 + 3);
    QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), kUnsaved);

    // A press on a node shows it in the node panel.
    const QPointF picked = kFreeChain.at(1);
    // No insertion is running any more, so this press picks the node under it instead of adding
    // one.
    w.press(picked);
    CNode* node = w.settings->viewNodeProp->node;
    QVERIFY(node);
    // A click lands on a whole pixel, some feet across at this zoom.
    QVERIFY2(std::hypot(node->x() - picked.x(), node->y() - picked.y()) < 10,
             qPrintable(QStringLiteral("%1 %2").arg(node->x()).arg(node->y())));
    QCOMPARE(w.settings->swProperties->currentWidget(), static_cast<QWidget*>(w.settings->viewNodeProp));
    QCOMPARE(w.side()->toolBox->currentIndex(), 3);
    QDoubleSpinBox* offsetX = w.settings->viewNodeProp->ui->spinOffsetX;
    // The field shows whole feet, while the node keeps its exact position.
    QCOMPARE(offsetX->value(), double(qRound(node->x())));

    // Typing an offset there moves the node, its edges with it.
    QVERIFY(offsetX->isVisible());
    QTest::mouseClick(offsetX, Qt::LeftButton);
    // Selecting the old number makes the typed one replace it; Enter then commits it to the node.
    offsetX->selectAll();
    QTest::keyClicks(offsetX, QStringLiteral("-2250"));
    QTest::keyClick(offsetX, Qt::Key_Enter);
    QVERIFY2(std::fabs(node->x() + 2250) < 0.5, qPrintable(QString::number(node->x())));
    // Taken after the move, so the comparison at the end also shows that the edited position was
    // saved.
    const QStringList drawn = planText(w.taxiScene);
    QVERIFY(drawn.contains(QStringLiteral("node (-2250, %1)").arg(qRound(node->y()))));

    // Save writes the file, Close empties the plan.
    QTest::mouseClick(w.ui->btn2DProjectSave, Qt::LeftButton);
    const QString file = w.projectFile(QStringLiteral("LFPG"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), kSaved);
    QTest::mouseClick(w.ui->btn2DProjectClose, Qt::LeftButton);
    QVERIFY(w.taxiScene->items().isEmpty());
    // Closing empties the scene, so a panel still holding the node would write to an item that is
    // gone.
    QVERIFY(!w.settings->viewNodeProp->node);

    // The new file is listed by its path in the project folder; a double click there opens it again
    // with the same nodes and edges.
    w.side()->toolBox->setCurrentIndex(1);
    const QList<QListWidgetItem*> entries =
        w.side()->lw2DSceneList->findItems(QStringLiteral("LFPG/LFPG.XML"), Qt::MatchExactly);
    QCOMPARE(entries.size(), 1);
    QListWidgetItem* entry = entries.first();
    w.side()->lw2DSceneList->scrollToItem(entry);
    QVERIFY(w.side()->lw2DSceneList->isVisible());
    // visualItemRect is in viewport coordinates and depends on scrolling, so it is read after
    // scrollToItem, and the events go to the viewport rather than to the list.
    const QPoint at = w.side()->lw2DSceneList->visualItemRect(entry).center();
    QWidget* listViewport = w.side()->lw2DSceneList->viewport();
    sendMouse(listViewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(listViewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    sendMouse(listViewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(listViewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(w.airport->iden, QStringLiteral("LFPG"));
    // The reopened plan has to match the one on screen before the close, including the node moved
    // to -2250.
    QCOMPARE(planText(w.taxiScene), drawn);

    // Zoom + doubles the view.
    const double scale = w.ui->taxiView->transform().m11();
    QTest::mouseClick(w.ui->btnZoomIn, Qt::LeftButton);
    QVERIFY(std::fabs(w.ui->taxiView->transform().m11() - 2 * scale) < 1e-9);
    QCOMPARE(w.pageZoom(), 17);
    // Covers the whole session: with the plan saved before closing and reopened unchanged, no step
    // has a reason to warn.
    QCOMPARE(prompts.count(QStringLiteral("warning")), 0);
}

// Supplies main() with an application object and runs the test class. The generated moc code is
// included below it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestTaxiWindow)
#include "tst_taxiwindow.moc"
