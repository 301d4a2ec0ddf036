/*
 * Drives the main window through the life of a 3D project: creating, opening, editing, saving,
 * undoing, closing and deleting it. Each test fills the object database through Window::store(),
 * queues the answers to coming prompts in the recorder, and then uses buttons, slots or the map
 * page's script. Results are read from the widgets, from the row cache objModel, from the SQL
 * tables and from the page's own state, since these can differ until a save or a reload. Loads run
 * in the background, so a test waits with loaded() or stops one midway with LoadGate.
 * Installation, prompts and settings are made anew for each test.
 */
#include "cairport.h"
#include "cdialog3dobj.h"
#include "cmodalguard.h"
#include "cmodelfixture.h"
#include "cmodeljob.h"
#include "cobject3d.h"
#include "cobjtablemodel.h"
#include "cpromptrecorder.h"
#include "cscenery3d.h"
#include "csceneryglobalvar.h"
#include "ctestinstall.h"
#include "cview3dprop.h"
#include "mainwindow.h"
#include "testsql.h"
#include "ui_cdialog3dobj.h"
#include "ui_cview3dprop.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMutex>
#include <QSignalSpy>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRelationalTableModel>
#include <QSqlTableModel>
#include <QStackedWidget>
#include <QToolBox>
#include <QWebView>
#include <QtTest>

#include <memory>

using Placed = CDemoInstall::PlacedObject;
using TestSql::exec;
using TestSql::scalar;

namespace {

// Style sheets of the Save button with and without unsaved edits. They are compared as exact text,
// so a change of the style in the window must be repeated here.
const QString kUnsaved = QStringLiteral("QToolButton {background-color: rgb(255, 118, 108)}");
const QString kPlain = QStringLiteral("QToolButton {}");

// The main window on the current installation, shown once its two map pages have loaded, with
// two models in its model database.
class Window : public MainWindow
{
public:
    Window()
    {
        // Both spies are connected before the wait below lets events run, so neither page's
        // loadFinished is missed.
        QSignalSpy loaded2D(ui->map2D, &QWebView::loadFinished);
        QSignalSpy loaded3D(ui->map3D, &QWebView::loadFinished);
        // A constructor can't end the test as QVERIFY does, so a timeout here only leaves a
        // warning in the log to explain the failures that follow.
        if (!QTest::qWaitFor([&] { return !loaded2D.isEmpty() && !loaded3D.isEmpty(); }, 30000))
            qWarning() << "the map pages did not finish loading";
        resize(1400, 1000);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning() << "the window was not shown";
        CDemoInstall::writeScnRow(settings->connM3D, 1, QStringLiteral("Bâtiments"), QStringLiteral("Blocs"));
        for (const QString& name : {QStringLiteral("BOX.OBJ"), QStringLiteral("TREE.OBJ")}) {
            CDemoInstall::ModelPart part;
            // Four corners as x, y, z form a flat square of 10 by 10 around the origin; the
            // indices cut it into the triangles 0-1-2 and 0-2-3.
            part.vertices = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0};
            part.indices = {0, 1, 2, 0, 2, 3};
            CDemoInstall::writeModel(settings->connM3D, name, {part});
        }
    }

    QSqlDatabase objDb() const { return QSqlDatabase::database(settings->connOBJ); }

    // A stored project; its name is listed as after a start.
    void store(const QString& scene, quint32 scnno, const QVector<Placed>& objects)
    {
        // The result of the write isn't checked here. A project that didn't get stored shows up
        // later, when listed() finds no row for it.
        CDemoInstall::writeProject(settings->connOBJ, scene, {scnno}, objects);
        refreshSceneList();
    }

    // Gives an invalid index when no row has that name, which the tests also use to show that a
    // project has left the list.
    QModelIndex listed(const QString& scene)
    {
        for (int row = 0; row < sceneListModel->rowCount(); ++row) {
            if (sceneListModel->index(row, 0).data().toString() == scene)
                return sceneListModel->index(row, 0);
        }
        return QModelIndex();
    }

    // The list slots as the form's connections call them.
    void doubleClickProject(const QModelIndex& index)
    {
        // The slot is found by its name at run time. If it is renamed, this still compiles and
        // merely logs a warning, and the test then fails because nothing was opened.
        QMetaObject::invokeMethod(this, "panel_lv3DSceneList_doubleClicked", Q_ARG(QModelIndex, index));
    }
    void clickObjectRow(int row)
    {
        QMetaObject::invokeMethod(this, "panel_lv3DSceneDetail_clicked",
                                  Q_ARG(QModelIndex, side()->lv3DSceneDetail->model()->index(row, 6)));
    }

    // Opens a project as a double click does and waits for its load.
    bool open(const QString& scene)
    {
        // True says that some project is open and at rest, not that it is this one. If the
        // question about unsaved edits is cancelled, the earlier project satisfies loaded() too,
        // so tests compare sceneName where it matters.
        doubleClickProject(listed(scene));
        return loaded();
    }

    bool loaded()
    {
        // With no project open this waits the full 20 seconds and then gives false.
        return QTest::qWaitFor([&] { return scenery3D && !scenery3D->isLoading(); }, 20000);
    }

    // Asks the page how many objects it holds. That shows whether the window's script calls
    // arrived, which the project's own list can't tell.
    int pageObjects() { return evaluateJavaScript(QStringLiteral("Page3D.state().objects"), 2).toInt(); }

    // The project buttons and the scene move's Save and Cancel.
    bool buttonsEnabled() const
    {
        return ui->btn3DProjectSave->isEnabled() && ui->btn3DProjectDelete->isEnabled() &&
               ui->btn3DProjectExport->isEnabled() && ui->btn3DCloseProject->isEnabled() &&
               ui->btnAcceptTranslate->isEnabled() && ui->btnResetTranslate->isEnabled();
    }
    // Not the opposite of buttonsEnabled(): both ask for the same state on all six buttons, so a
    // mixture fails either check.
    bool buttonsDisabled() const
    {
        return !ui->btn3DProjectSave->isEnabled() && !ui->btn3DProjectDelete->isEnabled() &&
               !ui->btn3DProjectExport->isEnabled() && !ui->btn3DCloseProject->isEnabled() &&
               !ui->btnAcceptTranslate->isEnabled() && !ui->btnResetTranslate->isEnabled();
    }

    // The units differ. moveObject() takes degrees like the map page, so 49.5 is stored as 49.5 *
    // 3600 = 178200, while changeLat() and changeLon() take seconds of arc like the panel's boxes.
    void moveObject(const QString& marker, double latD, double lonD) { sMovePoly(marker, latD, lonD); }
    void rotate(double angle) { sRotatePoly(angle); }
    void changeLat(double value) { sChange3DObjLat(value); }
    void changeLon(double value) { sChange3DObjLon(value); }
};

int rows(const QSqlDatabase& db, const QString& sql)
{
    return scalar(db, sql).toInt();
}

// Holds the results of the model jobs while it is shut, so that a test acts in the middle of a
// load. Open it before the window goes: a held result names the project it was read for.
class LoadGate
{
public:
    LoadGate()
    {
        // The hook gets a function that delivers a job's result. While the gate is shut the
        // function is kept instead of called, so the project goes on counting as loading. The
        // mutex guards m_open and m_held, as the hook can run on another thread than the test.
        CModelJob::setPostHook([this](const QString&, const std::function<void()>& post) {
            QMutexLocker lock(&m_mutex);
            if (m_open) {
                // Released before the call, so that the result is delivered without the lock and
                // other jobs aren't held up by it.
                lock.unlock();
                post();
                return;
            }
            m_held.append(post);
        });
    }
    // The hook holds a pointer to this gate and must be gone before it. Results still held at that
    // point are dropped, not delivered.
    ~LoadGate() { CModelJob::setPostHook({}); }

    int held()
    {
        QMutexLocker lock(&m_mutex);
        return m_held.size();
    }
    void open()
    {
        QList<std::function<void()>> held;
        {
            // Opening the gate and taking the list happen under one lock, so a result either is in
            // the list or goes straight through. Those that arrive from now on may overtake the
            // held ones; nothing may rely on the order.
            QMutexLocker lock(&m_mutex);
            m_open = true;
            held.swap(m_held);
        }
        for (const auto& post : held)
            post();
    }

private:
    QMutex m_mutex;
    bool m_open = false;
    QList<std::function<void()>> m_held;
};

// Every cell of the project's row cache as it was read.
bool cacheIsClean(const CScenery3D* project)
{
    const CObjTableModel* model = project->objModel;
    for (int row = 0; row < model->rowCount(); ++row) {
        // QSqlTableModel marks an inserted row with * and a deleted one with ! in the vertical
        // header. Comparing the header with the plain row number, counted from 1, finds both
        // kinds.
        if (model->headerData(row, Qt::Vertical).toString() != QString::number(row + 1))
            return false; // a row added or marked for removal
        for (int c = 0; c < CObjTableModel::kColumnCount; ++c) {
            if (model->isDirty(model->index(row, c)))
                return false;
        }
    }
    return true;
}

} // namespace

class TestProjects3D : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newProject_data();
    void newProject();
    void newProjectNumbers();
    void saveReportsOnlyASave_data();
    void saveReportsOnlyASave();
    void closeQuestion_data();
    void closeQuestion();
    void saveLookFollowsTheMark_data();
    void saveLookFollowsTheMark();
    void closeLeavesNoProject();
    void failedDeleteKeepsEverything();
    void doubleClicks_data();
    void doubleClicks();
    void oldLoadEndsBeforeTheMissingModelsFileGoes();
    void searchBindsItsPattern_data();
    void searchBindsItsPattern();
    void objectListFollowsItsRows();
    void showingAnObjectWritesNothing();
    void goneObjectTakesNoEdit();
    void acceptKeepsTheMarkOfAFailedSubmit();
    void resetAsksFirst();
    void resetDuringALoad_data();
    void resetDuringALoad();
    void missingModelLeavesThePanelEmpty_data();
    void missingModelLeavesThePanelEmpty();
    void dragRefreshesThePanel_data();
    void dragRefreshesThePanel();
    void labelCountsTheObjects();
    void projectSendsItsDragState_data();
    void projectSendsItsDragState();

    void personMakesPlacesSavesReopensDeletes();

private:
    // The first two are made for each test in init(); the guard is made once and watches the whole
    // run.
    std::unique_ptr<CTestInstall> install;
    std::unique_ptr<CPromptRecorder> prompts;
    std::unique_ptr<CModalGuard> m_modalGuard;
};

void TestProjects3D::initTestCase()
{
    m_modalGuard = std::make_unique<CModalGuard>();
}

void TestProjects3D::init()
{
    install = std::make_unique<CTestInstall>();
    QVERIFY2(install->isValid(), qPrintable(install->error()));
    prompts = std::make_unique<CPromptRecorder>();
}

void TestProjects3D::cleanup()
{
    // Fetched first, so that a modal window the guard had to close is charged to the test that
    // opened it.
    const QString modalsClosed = m_modalGuard->takeClosed();
    QVERIFY2(modalsClosed.isEmpty(), qPrintable(modalsClosed));
    prompts.reset();
    // The test's Window is a local and has gone by now. The shared settings go next, so that the
    // following test builds its own on a new installation.
    CSceneryGlobalVar::destroyInstance();
    install.reset();
    CTestInstall::closeAllConnections();
}

// ---- Project commands ----

void TestProjects3D::newProject_data()
{
    QTest::addColumn<QString>("typed"); // a null text cancels the dialog
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("box"); // what the user is told, "kind: text"
    // Names are stored in capitals, whatever was typed; this also makes "old" collide with the
    // stored OLD in the next row.
    QTest::newRow("lower case") << "abc"
                                << "ABC"
                                << "";
    QTest::newRow("existing") << "old"
                              << ""
                              << "information: Le projet OLD existe déja";
    // A cancelled dialog and an empty name end the same way: no project and no message.
    QTest::newRow("cancelled") << QString() << ""
                               << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("path")
        << "a/b"
        << ""
        << "warning: Le nom \"A/B\" n'est pas accepté : il faut de 1 à 256 caractères, sans /, "
           "\\, : ni caractère de contrôle.";
    QTest::newRow("blank")
        << "   "
        << ""
        << "warning: Le nom \"   \" n'est pas accepté : il faut de 1 à 256 caractères, sans /, "
           "\\, : ni caractère de contrôle.";
    // The name is put into a message that has a placeholder of its own. A %1 in the name must come
    // out as typed and not be replaced by a later argument.
    QTest::newRow("a path with a percent sign")
        << "%1/b"
        << ""
        << "warning: Le nom \"%1/B\" n'est pas accepté : il faut de 1 à 256 caractères, sans /, "
           "\\, : ni caractère de contrôle.";
    QTest::newRow("a percent sign") << "a%1"
                                    << "A%1"
                                    << "";
}

void TestProjects3D::newProject()
{
    QFETCH(QString, typed);
    QFETCH(QString, created);
    QFETCH(QString, box);
    Window w;
    w.store(QStringLiteral("OLD"), 17, {});
    const int before = rows(w.objDb(), QStringLiteral("SELECT COUNT(*) FROM FNM"));
    // Taken before the click, because the new project's number is a time in seconds: it must lie
    // between this moment and the one after the insert.
    const qint64 start = QDateTime::currentDateTimeUtc().toSecsSinceEpoch();
    // Answers are queued before the click: the prompt is answered while click() runs.
    prompts->texts << typed;
    w.ui->btn3DProjectNew->click();

    const CPromptRecorder::Asked* asked = prompts->last(QStringLiteral("text"));
    QVERIFY(asked);
    QCOMPARE(asked->title, QStringLiteral("Ouvrir un nouveau projet"));
    QCOMPARE(asked->text, QStringLiteral("Nom du projet"));
    QStringList told;
    // Gathers the boxes other than the name dialog as "kind: text", joined with a bar, so an
    // unexpected extra box fails the comparison as well as a missing one.
    for (const CPromptRecorder::Asked& a : prompts->asked) {
        if (a.what != QLatin1String("text"))
            told << a.what + QStringLiteral(": ") + a.text;
    }
    QCOMPARE(told.join(QLatin1Char('|')), box);
    if (created.isEmpty()) {
        QCOMPARE(rows(w.objDb(), QStringLiteral("SELECT COUNT(*) FROM FNM")), before);
        QVERIFY(!w.scenery3D);
        QVERIFY(w.buttonsDisabled());
        return;
    }
    QSqlQuery q(w.objDb());
    QVERIFY(q.prepare(QStringLiteral("SELECT file, scnno FROM FNM WHERE scene=?")));
    q.addBindValue(created);
    QVERIFY(q.exec());
    QVERIFY(q.next());
    // A NULL and an empty text both pass, as QString compares them as equal.
    QCOMPARE(q.value(0).toString(), QString());
    QVERIFY(q.value(1).toLongLong() >= start);
    QVERIFY(q.value(1).toLongLong() <= QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    QVERIFY(w.scenery3D);
    QCOMPARE(w.scenery3D->sceneName, created);
    QCOMPARE(w.side()->lblProject->text(), "Projet en cours " + created + "\n0 objets");
    QVERIFY(w.buttonsEnabled());
    QVERIFY(w.listed(created).isValid());
}

void TestProjects3D::newProjectNumbers()
{
    Window w;
    // The numbers of this second and the next are taken already.
    const qint64 now = QDateTime::currentDateTimeUtc().toSecsSinceEpoch();
    w.store(QStringLiteral("FIRST"), quint32(now), {});
    w.store(QStringLiteral("SECOND"), quint32(now + 1), {});
    prompts->texts << QStringLiteral("third");
    w.ui->btn3DProjectNew->click();
    prompts->texts << QStringLiteral("fourth");
    w.ui->btn3DProjectNew->click();
    // Four projects need four numbers. With now and now + 1 taken, THIRD gets now + 2 or, if the
    // clock has moved on, something later, and FOURTH must avoid THIRD's number as well.
    QCOMPARE(rows(w.objDb(), QStringLiteral("SELECT COUNT(DISTINCT scnno) FROM FNM")), 4);
    QVERIFY(scalar(w.objDb(), QStringLiteral("SELECT scnno FROM FNM WHERE scene='THIRD'")).toLongLong() >=
            now + 2);

    // An insert the database refuses opens nothing.
    QVERIFY(exec(w.objDb(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON FNM BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")));
    prompts->texts << QStringLiteral("fifth");
    w.ui->btn3DProjectNew->click();
    QCOMPARE(prompts->last(QStringLiteral("information"))->title, QStringLiteral("SQL Error"));
    // FOURTH was open before this attempt, so the refused insert doesn't fall back to it: no
    // project is open and the buttons are off.
    QVERIFY(!w.scenery3D);
    QVERIFY(w.buttonsDisabled());
    QCOMPARE(rows(w.objDb(), QStringLiteral("SELECT COUNT(*) FROM FNM WHERE scene='FIFTH'")), 0);
}

void TestProjects3D::saveReportsOnlyASave_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("told"); // the title of the box after the question
    QTest::newRow("yes") << int(QMessageBox::Yes) << false << "Enregistrer le projet";
    QTest::newRow("no") << int(QMessageBox::No) << false << "";
    QTest::newRow("refused") << int(QMessageBox::Yes) << true << "SQL Error";
}

void TestProjects3D::saveReportsOnlyASave()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    QFETCH(QString, told);
    Window w;
    // 176400 and 9000 are seconds of arc, that is 49 and 2.5 degrees. Most tests place their first
    // object there.
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    w.moveObject(QStringLiteral("BOX.OBJ 0"), 49.5, 2.5);
    QVERIFY(w.scenery3D->modified);
    if (refused)
        QVERIFY(exec(w.objDb(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON OBJ BEGIN "
                                               "SELECT RAISE(ABORT, 'refused'); END")));
    // Dropped so that asked.first() below is the save question.
    prompts->asked.clear();
    prompts->buttons << QMessageBox::StandardButton(answer);
    w.ui->btn3DProjectSave->click();

    QCOMPARE(prompts->asked.first().title, QStringLiteral("Enregistrer le projet"));
    QCOMPARE(prompts->asked.first().text, QStringLiteral("Souhaitez vous enregistrer le projet en cours ?"));
    // Declining asks the question and says nothing more; saving adds one box, either the
    // confirmation or the database's error.
    QCOMPARE(prompts->asked.size(), told.isEmpty() ? 1 : 2);
    if (!told.isEmpty()) {
        QCOMPARE(prompts->asked.last().title, told);
        if (!refused)
            QCOMPARE(prompts->asked.last().text, QStringLiteral("Le projet 3D en cours a été mis à jour."));
        else
            QVERIFY(prompts->asked.last().text.contains(QLatin1String("refused")));
    }
    const bool saved = answer == QMessageBox::Yes && !refused;
    // The table has one row. It holds the moved latitude of 178200 after a successful save and the
    // stored 176400 otherwise.
    QCOMPARE(scalar(w.objDb(), QStringLiteral("SELECT lat FROM OBJ")).toDouble(),
             saved ? 49.5 * 3600 : 176400.0);
    QVERIFY(w.scenery3D);
    // What is stored is no longer an unsaved edit.
    QCOMPARE(w.scenery3D->modified, !saved);
    QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), saved ? kPlain : kUnsaved);
}

void TestProjects3D::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("open"); // the project open afterwards
    QTest::addColumn<double>("storedLat");
    // A refused save must act like a cancel: the project stays open with its edits, and LFPG_B
    // isn't opened over it.
    QTest::newRow("save all") << int(QMessageBox::SaveAll) << false << "LFPG_B" << 49.5 * 3600;
    QTest::newRow("discard") << int(QMessageBox::Discard) << false << "LFPG_B" << 176400.0;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << "LFPG_A" << 176400.0;
    QTest::newRow("save all refused") << int(QMessageBox::SaveAll) << true << "LFPG_A" << 176400.0;
}

void TestProjects3D::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    QFETCH(QString, open);
    QFETCH(double, storedLat);
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    w.store(QStringLiteral("LFPG_B"), 6, {});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    w.moveObject(QStringLiteral("BOX.OBJ 0"), 49.5, 2.5);
    if (refused)
        QVERIFY(exec(w.objDb(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON OBJ BEGIN "
                                               "SELECT RAISE(ABORT, 'refused'); END")));
    prompts->asked.clear();
    prompts->buttons << QMessageBox::StandardButton(answer);
    // Opening the second project is what makes the window ask about the edits of the first.
    w.doubleClickProject(w.listed(QStringLiteral("LFPG_B")));

    const CPromptRecorder::Asked& asked = prompts->asked.first();
    QCOMPARE(asked.title, QStringLiteral("Attention"));
    QCOMPARE(asked.text,
             QStringLiteral("Des modifications ont été effectuées.\nEtes vous sur de fermer LFPG_A.\n"));
    QCOMPARE(asked.buttons, QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(asked.defaultButton, QMessageBox::Cancel);
    QCOMPARE(prompts->count(QStringLiteral("information")), refused ? 1 : 0); // the SQL error box
    QVERIFY(w.scenery3D);
    QCOMPARE(w.scenery3D->sceneName, open);
    // LFPG_B has no objects, so the single row in OBJ is always the one of LFPG_A, whichever
    // project is open.
    QCOMPARE(scalar(w.objDb(), QStringLiteral("SELECT lat FROM OBJ")).toDouble(), storedLat);
    if (open == QLatin1String("LFPG_A"))
        QVERIFY(w.scenery3D->modified);
    // The airport look-up runs whatever became of the project.
    QCOMPARE(w.airport->iden, QStringLiteral("LFPG"));
}

void TestProjects3D::saveLookFollowsTheMark_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("outcome"); // saved, undone with the scene move's Cancel, or dropped
    // Six kinds of edit and three outcomes give 18 rows, so an edit that forgets to set or clear
    // the mark is named in the result.
    for (const char* edit : {"moved on the map", "turned in the panel", "latitude typed", "heading slider",
                             "scene moved", "deleted"}) {
        for (const char* outcome : {"saved", "reverted", "dropped"})
            QTest::addRow("%s, %s", edit, outcome) << edit << outcome;
    }
}

void TestProjects3D::saveLookFollowsTheMark()
{
    QFETCH(QString, edit);
    QFETCH(QString, outcome);
    const bool saved = outcome == QLatin1String("saved");
    const bool reverted = outcome == QLatin1String("reverted");
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    w.store(QStringLiteral("LFPG_B"), 6, {});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    // The edits made in the panel need an object shown there. Choosing it must not mark the
    // project, which the next line checks.
    w.clickObjectRow(0);
    QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kPlain);

    if (edit == QLatin1String("moved on the map")) {
        w.moveObject(QStringLiteral("BOX.OBJ 0"), 49.5, 2.5);
    } else if (edit == QLatin1String("turned in the panel")) {
        w.rotate(45);
    } else if (edit == QLatin1String("latitude typed")) {
        w.changeLat(176410);
    } else if (edit == QLatin1String("heading slider")) {
        emit w.settings->view3DProp->ui->hsHeading->sliderMoved(90);
    } else if (edit == QLatin1String("scene moved")) {
        // A move of the scene starts a reload, so the Save or Cancel that follows can come while
        // objects are still being read.
        w.sMapMoveScene(49.0, 2.5, 49.001, 2.501);
    } else {
        prompts->buttons << QMessageBox::Yes;
        w.sDel3DObjFromScenery(QStringLiteral("BOX.OBJ 0"));
    }
    QVERIFY(w.scenery3D->modified);
    QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kUnsaved);

    if (saved) {
        prompts->buttons << QMessageBox::Yes;
        w.ui->btn3DProjectSave->click();
        QVERIFY(!w.scenery3D->modified);
        QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kPlain);
    }
    if (reverted) {
        prompts->buttons << QMessageBox::Yes;
        w.ui->btnResetTranslate->click();
        QVERIFY(w.loaded());
        QVERIFY(!w.scenery3D->modified);
        QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kPlain);
    }
    // What is saved or undone is not asked about again; the project opened in its place holds no edit.
    prompts->asked.clear();
    // An answer is queued only where the question is expected; after a save or an undo, opening
    // LFPG_B must do without one.
    if (!saved && !reverted)
        prompts->buttons << QMessageBox::Discard;
    QVERIFY(w.open(QStringLiteral("LFPG_B")));
    int asked = 0;
    // The question is recognised by its text, so other boxes shown on the way don't disturb the
    // count.
    for (const CPromptRecorder::Asked& a : qAsConst(prompts->asked))
        asked += a.text.contains(QLatin1String("fermer LFPG_A")) ? 1 : 0;
    QCOMPARE(asked, saved || reverted ? 0 : 1);
    QCOMPARE(w.scenery3D->sceneName, QStringLiteral("LFPG_B"));
    QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kPlain);
}

void TestProjects3D::closeLeavesNoProject()
{
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    QVERIFY(w.buttonsDisabled());
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    QVERIFY(w.buttonsEnabled());
    w.moveObject(QStringLiteral("BOX.OBJ 0"), 49.5, 2.5);
    w.update3DSaveStyle();
    QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kUnsaved);

    // Answering No leaves the project open, with its edits, for the second attempt below.
    prompts->buttons << QMessageBox::No;
    w.ui->btn3DCloseProject->click();
    QVERIFY(w.scenery3D);
    QCOMPARE(prompts->last(QStringLiteral("question"))->text,
             QStringLiteral("Etes vous sur de fermer le projet LFPG_A ?\n"));

    prompts->buttons << QMessageBox::Yes;
    w.ui->btn3DCloseProject->click();
    QVERIFY(!w.scenery3D);
    QVERIFY(w.buttonsDisabled());
    QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kPlain);
    QCOMPARE(w.pageObjects(), 0);
    // Closing empties the label and the page as well as the pointer; a project left on the page
    // would still show its objects.
    QCOMPARE(w.side()->lblProject->text(), QString());
    QCOMPARE(prompts->count(QStringLiteral("warning")), 0); // the edits are not asked about again
}

void TestProjects3D::failedDeleteKeepsEverything()
{
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    // Only the deletion from FNM is refused. The object row must survive too, so a failed deletion
    // may not leave a project without its objects.
    QVERIFY(exec(w.objDb(), QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON FNM BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")));
    prompts->buttons << QMessageBox::Yes;
    w.ui->btn3DProjectDelete->click();
    QCOMPARE(prompts->asked.first().text, QStringLiteral("Etes vous sur d'effacer le projet LFPG_A ?\n"));
    QCOMPARE(prompts->count(QStringLiteral("information")), 1);
    QCOMPARE(prompts->last(QStringLiteral("information"))->title, QStringLiteral("SQL Error"));
    QCOMPARE(rows(w.objDb(), QStringLiteral("SELECT COUNT(*) FROM OBJ")), 1);
    QCOMPARE(rows(w.objDb(), QStringLiteral("SELECT COUNT(*) FROM FNM")), 1);
    QVERIFY(w.scenery3D);
    QVERIFY(w.buttonsEnabled());
    QCOMPARE(w.pageObjects(), 1);
}

void TestProjects3D::doubleClicks_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("airport");
    // The airport code is the first four characters of the last path part: projets/LSGG_X gives
    // LSGG_X and then LSGG. Slashes and back slashes both separate, and a shorter name is used
    // whole.
    QTest::newRow("file name part") << "projets/LSGG_X"
                                    << "LSGG";
    QTest::newRow("back slashes") << "c:\\projets\\LFMN_Y"
                                  << "LFMN";
    // ZZZZ is no known airport, so the airport's ident stays empty, but the project opens all the
    // same.
    QTest::newRow("no airport") << "ZZZZ_Z"
                                << "";
    QTest::newRow("shorter than an ICAO code") << "ABC"
                                               << "ABC";
}

void TestProjects3D::doubleClicks()
{
    QFETCH(QString, scene);
    QFETCH(QString, airport);
    Window w;
    // An airport whose ident is the whole short name, a copy of LFPG under another key.
    const QSqlDatabase gen = QSqlDatabase::database(w.settings->connGEN);
    // A temporary table is visible only on the connection that made it, so the three statements
    // must share gen. Changing ukey as well as iden keeps the copy from standing under the key of
    // LFPG.
    QVERIFY(exec(gen, QStringLiteral("CREATE TEMP TABLE copy AS SELECT * FROM APT WHERE iden='LFPG'")));
    QVERIFY(exec(gen, QStringLiteral("UPDATE copy SET iden='ABC', ukey='ABC'")));
    QVERIFY(exec(gen, QStringLiteral("INSERT INTO APT SELECT * FROM copy")));
    w.store(scene, 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    QVERIFY(w.open(scene));
    QCOMPARE(w.airport->iden, airport);
    QCOMPARE(w.side()->lblProject->text(), QStringLiteral("Projet en cours %1\n1 objets").arg(scene));
    QCOMPARE(w.side()->toolBox->currentIndex(), 2);
    QCOMPARE(w.pageObjects(), 1);

    // The open project again: nothing asked, nothing reloaded.
    const CScenery3D* first = w.scenery3D;
    // Another airport is shown first, so that the second double click has something to change: it
    // brings back the project's airport, while ZZZZ_Z finds none and leaves LFLL.
    w.sShowAptProperties(QStringLiteral("LFLL"));
    w.doubleClickProject(w.listed(scene));
    QCOMPARE(w.scenery3D, first);
    QCOMPARE(prompts->count(QStringLiteral("warning")), 0);
    QCOMPARE(w.airport->iden, airport.isEmpty() ? QStringLiteral("LFLL") : airport);
}

void TestProjects3D::oldLoadEndsBeforeTheMissingModelsFileGoes()
{
    Window w;
    QVector<Placed> missing;
    // Forty different names that have no model give the old load plenty to report, and with it
    // time to overlap with the new one.
    for (int i = 0; i < 40; ++i)
        missing << CModelFixture::placed(QStringLiteral("GONE%1.OBJ").arg(i), 176400, 9000 + i);
    w.store(QStringLiteral("LFPG_OLD"), 5, missing);
    w.store(QStringLiteral("LFPG_NEW"), 6, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    // The new project is opened while the old one is still reporting its missing models.
    w.doubleClickProject(w.listed(QStringLiteral("LFPG_OLD")));
    w.doubleClickProject(w.listed(QStringLiteral("LFPG_NEW")));
    QVERIFY(w.loaded());
    QCOMPARE(w.scenery3D->sceneName, QStringLiteral("LFPG_NEW"));
    QFile file(QStringLiteral("data/missingFiles.txt"));
    // If the file doesn't exist, no line of the old load can be in it, and the test passes.
    if (file.open(QIODevice::ReadOnly))
        QVERIFY2(!file.readAll().contains("GONE"), "a line of the old project's load");
}

void TestProjects3D::searchBindsItsPattern_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // The search finds the typed text at any place in the name and ignores case: fpg matches
    // LFPG_A. The expected lists are in sorted order, as the test sorts the names it reads.
    QTest::newRow("part") << "fpg" << QStringList{"LFPG_A", "LFPG_O'B"};
    // Bound as a value, the quote is an ordinary character. Put straight into the SQL text it
    // would end the string and cause an error box.
    QTest::newRow("quote") << "'" << QStringList{"LFPG_O'B"};
    // A typed % still works as the wildcard of LIKE, so by itself it lists all three projects,
    // including the two without a percent sign.
    QTest::newRow("percent") << "%" << QStringList{"LFPG_A", "LFPG_O'B", "LSGG_50%"};
    QTest::newRow("percent sign in a name") << "50%" << QStringList{"LSGG_50%"};
    QTest::newRow("nothing") << "xyz" << QStringList{};
}

void TestProjects3D::searchBindsItsPattern()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5, {});
    w.store(QStringLiteral("LFPG_O'B"), 6, {});
    w.store(QStringLiteral("LSGG_50%"), 7, {});
    w.side()->ed3DSearchScn->setText(typed);
    QStringList names;
    for (int row = 0; row < w.sceneListModel->rowCount(); ++row)
        names << w.sceneListModel->index(row, 0).data().toString();
    names.sort();
    QCOMPARE(names, listed);
    QCOMPARE(prompts->count(QStringLiteral("information")), 0);
}

// ---- Objects ----

void TestProjects3D::objectListFollowsItsRows()
{
    Window w;
    QVector<Placed> trees;
    for (int i = 0; i < 6; ++i)
        trees << CModelFixture::placed(QStringLiteral("TREE.OBJ"), 176400 + 10 * i, 9000);
    w.store(QStringLiteral("LFPG_T"), 5, trees);
    w.doubleClickProject(w.listed(QStringLiteral("LFPG_T")));
    // The list reads its rows from the cache, but a click needs the object behind the row, so the
    // list is disabled until the load ends.
    QListView* list = w.side()->lv3DSceneDetail;
    // Until the objects exist, the list names none.
    QCOMPARE(list->isEnabled(), !w.scenery3D->isLoading());
    QVERIFY(w.loaded());
    QVERIFY(list->isEnabled());
    QCOMPARE(w.pageObjects(), 6);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);

    w.clickObjectRow(4);
    const CObject3D* shown = w.settings->view3DProp->object.data();
    QVERIFY(shown);
    // Row numbers and object ids are separate counts; idOfRow() translates, and a row must not be
    // used as an id directly.
    QCOMPARE(shown, w.scenery3D->object(w.scenery3D->idOfRow(4)));
    // The latitude is in column 9 of the cache. The other tests also read column 8, the longitude,
    // and column 11, the heading.
    QCOMPARE(shown->lat, w.scenery3D->objModel->index(4, 9).data().toDouble());
    QCOMPARE(w.settings->swProperties->currentWidget(), w.settings->view3DProp);
    QCOMPARE(w.side()->toolBox->currentIndex(), 3);

    // A deleted object's row stays in the cache until the save, out of sight.
    prompts->buttons << QMessageBox::Yes;
    w.sDel3DObjFromScenery(shown->markerName);
    // Only the deleted object's row is hidden; its neighbour must stay visible, which would show a
    // hidden row that is off by one.
    QVERIFY(list->isRowHidden(4));
    QVERIFY(!list->isRowHidden(3));
}

void TestProjects3D::showingAnObjectWritesNothing()
{
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5,
            {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400.123, 9000.456, 359.6)});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    w.clickObjectRow(0);
    const CView3DProp* panel = w.settings->view3DProp;
    QVERIFY(panel->object);
    // The values are finer than the panel can show. The heading box displays whole degrees and
    // cuts 359.6 to 359; if filling the boxes counted as an edit, such shortened values would be
    // written back to the row.
    QCOMPARE(panel->ui->spinHeading->value(), 359.0);
    QVERIFY(!w.scenery3D->modified);
    QVERIFY(!w.scenery3D->objModel->isDirty());
    // The third decimal is the telling one, since the latitude box has only two.
    QCOMPARE(w.scenery3D->objModel->index(0, 9).data().toDouble(), 176400.123);
    QCOMPARE(w.scenery3D->objModel->index(0, 11).data().toDouble(), 359.6);

    // A drag of the slider still turns the object.
    emit panel->ui->hsHeading->sliderMoved(90);
    QCOMPARE(w.scenery3D->objModel->index(0, 11).data().toDouble(), 90.0);
    QVERIFY(w.scenery3D->modified);
    // The box as the user types in it moves the object.
    panel->ui->sbLat->setValue(176410);
    QCOMPARE(w.scenery3D->objModel->index(0, 9).data().toDouble(), 176410.0);
}

void TestProjects3D::goneObjectTakesNoEdit()
{
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    // The object goes in two ways: first by a reload with the project still open, then by closing
    // the project. The second pass finds the project open already and merely chooses the object
    // again.
    for (int step = 0; step < 2; ++step) {
        QVERIFY(w.open(QStringLiteral("LFPG_A")));
        w.clickObjectRow(0);
        QVERIFY(w.settings->view3DProp->object);
        if (step == 0) {
            // Reloaded: the objects are made anew.
            w.scenery3D->updateMap();
            QVERIFY(w.loaded());
        } else {
            prompts->buttons << QMessageBox::Yes;
            w.ui->btn3DCloseProject->click();
        }
        // The panel's pointer must have become null by itself. The four edits that follow would
        // otherwise change an object that no longer exists.
        QVERIFY(!w.settings->view3DProp->object);
        w.rotate(45);
        w.changeLat(10);
        w.changeLon(10);
        emit w.settings->view3DProp->ui->hsHeading->sliderMoved(30);
        // After the close there is no project left to examine.
        if (w.scenery3D) {
            QVERIFY(!w.scenery3D->modified);
            QVERIFY(!w.scenery3D->objModel->isDirty());
        }
    }
}

void TestProjects3D::acceptKeepsTheMarkOfAFailedSubmit()
{
    Window w;
    w.sShowAptProperties(QStringLiteral("LFPG"));
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    w.sMapMoveScene(49.0, 2.5, 49.001, 2.501);
    QVERIFY(w.scenery3D->modified);
    // Both marks are set by hand, so that Accept has an airport and runways to submit besides the
    // project.
    w.airport->aptDirty = true;
    w.airport->rwyDirty = true;
    const QSqlDatabase gen = w.airport->rwyModel()->database();
    QVERIFY(exec(gen, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON RWY BEGIN "
                                     "SELECT RAISE(ABORT, 'refused'); END")));
    w.ui->btnAcceptTranslate->click();
    // The three submits stand apart: the refused runways keep their mark for another attempt,
    // while the airport's mark is cleared and the project is stored.
    QVERIFY(w.airport->rwyDirty);
    QVERIFY(!w.airport->aptDirty);
    QCOMPARE(prompts->count(QStringLiteral("information")), 1);
    QCOMPARE(prompts->last(QStringLiteral("information"))->title, QStringLiteral("SQL Error"));
    // The scene went north by 0.001 degree, which is 3.6 seconds of arc.
    QCOMPARE(scalar(w.objDb(), QStringLiteral("SELECT lat FROM OBJ")).toDouble(), 176400 + 3.6);
}

void TestProjects3D::resetAsksFirst()
{
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    w.moveObject(QStringLiteral("BOX.OBJ 0"), 49.5, 2.5);

    prompts->buttons << QMessageBox::No;
    w.ui->btnResetTranslate->click();
    const CPromptRecorder::Asked* asked = prompts->last(QStringLiteral("question"));
    QCOMPARE(asked->title, QStringLiteral("Attention"));
    QCOMPARE(asked->text,
             QStringLiteral("Souhaitez vous annuler toutes les modifications non enregistrées du "
                            "projet 3D et de l'aéroport ?"));
    QCOMPARE(asked->defaultButton, QMessageBox::No);
    // After No the edit is still in the cache.
    QCOMPARE(w.scenery3D->objModel->index(0, 9).data().toDouble(), 49.5 * 3600);

    prompts->buttons << QMessageBox::Yes;
    w.ui->btnResetTranslate->click();
    QVERIFY(w.loaded());
    QCOMPARE(w.scenery3D->objModel->index(0, 9).data().toDouble(), 176400.0);
    // Checked in the object as well as in the row: undoing the row alone would leave the object at
    // the dragged place.
    QCOMPARE(w.scenery3D->object(w.scenery3D->idOfRow(0))->lat, 176400.0);
    QCOMPARE(w.pageObjects(), 1);
}

void TestProjects3D::resetDuringALoad_data()
{
    QTest::addColumn<bool>("added");     // an object added before the scene move
    QTest::addColumn<int>("extraMoves"); // scene moves after the first, during the same load
    QTest::newRow("one move") << false << 0;
    QTest::newRow("a second move during the load") << false << 1;
    QTest::newRow("an object added, then the scene moved") << true << 0;
}

void TestProjects3D::resetDuringALoad()
{
    QFETCH(bool, added);
    QFETCH(int, extraMoves);
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5,
            {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000),
             CModelFixture::placed(QStringLiteral("TREE.OBJ"), 176410, 9010)});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    if (added) {
        // add3D() takes degrees. The new row exists only in the cache, so undoing must remove it,
        // not merely restore its cells.
        QVERIFY(w.scenery3D->add3D(QStringLiteral("BOX.OBJ"), QStringLiteral("BOXN.OBJ"), 49.1, 2.6));
        QCOMPARE(w.pageObjects(), 3);
    }

    // The scene moved: its reload is held in the middle.
    LoadGate gate;
    w.sMapMoveScene(49.0, 2.5, 49.001, 2.501);
    QVERIFY(w.scenery3D->isLoading());
    // Waits until at least one result has been held back. From then on the load is certainly under
    // way and can't finish before the gate opens.
    QTRY_VERIFY_WITH_TIMEOUT(gate.held() > 0, 20000);
    for (int move = 0; move < extraMoves; ++move)
        w.sMapMoveScene(49.0, 2.5, 49.001, 2.501);
    // The moved rows must count as changed here, or the check for a clean cache after the undo
    // would pass without meaning.
    QVERIFY(!cacheIsClean(w.scenery3D));

    prompts->buttons << QMessageBox::Yes;
    w.ui->btnResetTranslate->click();
    // The undo is asked for while the gate is still shut, so it has to wait its turn behind the
    // running load.
    QVERIFY(w.scenery3D->isLoading());
    gate.open();
    // The held load ends, and the revert's own reload follows it at once.
    QVERIFY(w.loaded());

    QVERIFY(cacheIsClean(w.scenery3D));
    // Two rows again: in the case with an added object, the third has gone.
    QCOMPARE(w.scenery3D->objModel->rowCount(), 2);
    QCOMPARE(w.scenery3D->object(w.scenery3D->idOfRow(0))->lat, 176400.0);
    QCOMPARE(w.scenery3D->object(w.scenery3D->idOfRow(1))->lon, 9010.0);
    QCOMPARE(w.pageObjects(), 2);
    // A later save writes nothing of the undone edits.
    QVERIFY(w.scenery3D->saveScenery());
    QCOMPARE(rows(w.objDb(), QStringLiteral("SELECT COUNT(*) FROM OBJ")), 2);
    QCOMPARE(scalar(w.objDb(), QStringLiteral("SELECT lat FROM OBJ WHERE mday='BOX.OBJ'")).toDouble(),
             176400.0);
}

void TestProjects3D::missingModelLeavesThePanelEmpty_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("added with the chooser") << "add";
    QTest::newRow("copied on the map") << "copy";
    QTest::newRow("picked in the list") << "list";
}

void TestProjects3D::missingModelLeavesThePanelEmpty()
{
    QFETCH(QString, how);
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5,
            {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000, 80),
             CModelFixture::placed(QStringLiteral("GONE.OBJ"), 176410, 9010)});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    // BOX.OBJ is shown first. The test is about the panel letting go of it when the next object
    // can't be shown.
    w.clickObjectRow(0);
    const CView3DProp* panel = w.settings->view3DProp;
    CObject3D* first = w.scenery3D->object(w.scenery3D->idOfRow(0));
    QCOMPARE(panel->object.data(), first);
    QCOMPARE(panel->ui->edObjmDay->text(), QStringLiteral("BOX.OBJ"));

    prompts->asked.clear();
    if (how == QLatin1String("add")) {
        prompts->dialogs.enqueue([](QDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("edObjDay"))->setText(QStringLiteral("GONE.OBJ"));
            return int(QDialog::Accepted);
        });
        w.sAdd3DObjToScenery(49.2, 2.7);
    } else if (how == QLatin1String("copy")) {
        // A marker name is the model name followed by the object's id, here 1.
        w.sDup3DObjet(QStringLiteral("GONE.OBJ 1"), 49.2, 2.7);
    } else {
        w.clickObjectRow(1);
    }
    const QString absent = QStringLiteral(
        "L'objet GONE.OBJ est absent de la base M3D.\nImpossible d'en examiner les propriétés.");
    QVERIFY(std::any_of(prompts->asked.cbegin(), prompts->asked.cend(),
                        [&](const CPromptRecorder::Asked& a) { return a.text == absent; }));
    // A missing model doesn't stop an object from being added or copied: the project grows to
    // three, and only the panel stays empty.
    QCOMPARE(w.scenery3D->objects.size(), how == QLatin1String("list") ? 2 : 3);

    // The panel shows no object: its texts are empty and none of its edits lands anywhere.
    QVERIFY(!panel->object);
    QVERIFY(!w.scenery3D->curObj);
    for (const QLineEdit* edit : {panel->ui->edName, panel->ui->edObjmDay, panel->ui->edObjnDay,
                                  panel->ui->edLat, panel->ui->edLon, panel->ui->leTile})
        QCOMPARE(edit->text(), QString());
    // Adding and copying are edits in themselves and may have marked the project already, so the
    // mark is compared with its state at this point and not with false.
    const bool wasModified = w.scenery3D->modified;
    // Tries the panel's own widgets and then the window's slots, each with values that differ from
    // those stored for BOX.OBJ.
    panel->ui->spinHeading->setValue(120);
    emit panel->ui->hsHeading->sliderMoved(200);
    panel->ui->sbLat->setValue(176500);
    panel->ui->sbLon->setValue(9100);
    w.rotate(45);
    w.changeLat(10);
    w.changeLon(10);
    QCOMPARE(first->yori, 80.0);
    QCOMPARE(first->lat, 176400.0);
    QCOMPARE(first->lon, 9000.0);
    for (int id = 0; id < w.scenery3D->objects.size(); ++id) {
        const int row = w.scenery3D->rowOf(id);
        // Longitude, latitude and heading must be untouched. Id 2 is left out because the object
        // just added or copied has new cells of its own.
        for (int c : {8, 9, 11})
            QVERIFY2(id == 2 || !w.scenery3D->objModel->isDirty(w.scenery3D->objModel->index(row, c)),
                     qPrintable(QStringLiteral("object %1, column %2").arg(id).arg(c)));
    }
    // When the object was picked in the list there is no id 2, and this gives null. Otherwise the
    // new object must still have heading 0 and the latitude it was placed at, 49.2 degrees.
    if (CObject3D* copy = w.scenery3D->object(2)) {
        QCOMPARE(copy->yori, 0.0);
        QCOMPARE(copy->lat, 49.2 * 3600);
    }
    QCOMPARE(w.scenery3D->modified, wasModified);
}

void TestProjects3D::dragRefreshesThePanel_data()
{
    QTest::addColumn<int>("shownRow");
    QTest::addColumn<int>("draggedRow");
    QTest::newRow("the shown object") << 0 << 0;
    QTest::newRow("another object") << 1 << 0;
}

void TestProjects3D::dragRefreshesThePanel()
{
    QFETCH(int, shownRow);
    QFETCH(int, draggedRow);
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5,
            {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000),
             CModelFixture::placed(QStringLiteral("TREE.OBJ"), 176410, 9010)});
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    w.sMapEditScene(); // the page's "Permettre de déplacer les objets 3D"
    w.clickObjectRow(shownRow);
    const CView3DProp* panel = w.settings->view3DProp;
    const CObject3D* shown = panel->object.data();
    QVERIFY(shown);
    // Remembered before the drag: when another object is dragged, the panel must go on showing
    // this value.
    const double shownLat = shown->lat;
    CObject3D* dragged = w.scenery3D->object(w.scenery3D->idOfRow(draggedRow));

    // Dropped at a latitude finer than the box shows.
    const double latD = 49.012345678;
    const double lonD = 2.556789012;
    w.evaluateJavaScript(
        QStringLiteral("Scenery.sMovePoly(\"%1\", %2, %3);")
            .arg(dragged->markerName, QString::number(latD, 'f', 9), QString::number(lonD, 'f', 9)),
        2);
    QCOMPARE(dragged->lat, latD * 3600);
    const bool same = shown == dragged;
    QCOMPARE(panel->object.data(), shown);
    // 49.012345678 degrees is 176444.4444408 seconds. The box shows 176444.44, rounded to its two
    // decimals, while the object and its row keep the full value.
    QVERIFY(qAbs(panel->ui->sbLat->value() - (same ? std::round(latD * 3600 * 100) / 100 : shownLat)) < 1e-6);
    QCOMPARE(panel->ui->edLat->text(), w.settings->latitudeToDms(same ? latD * 3600 : shownLat, true));
    QCOMPARE(panel->ui->edLon->text(), w.settings->longitudeToDms(shown->lon, true));
    // Showing the new place is no edit: the row keeps the dropped position, unrounded.
    QCOMPARE(w.scenery3D->objModel->index(draggedRow, 9).data().toDouble(), latD * 3600);
    QVERIFY(qAbs(w.scenery3D->objModel->index(draggedRow, 8).data().toDouble() - lonD * 3600) < 1e-6);
}

void TestProjects3D::labelCountsTheObjects()
{
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5,
            {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000),
             CModelFixture::placed(QStringLiteral("TREE.OBJ"), 176410, 9010)});
    w.store(QStringLiteral("LFPG_B"), 6, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    const auto label = [&] { return w.side()->lblProject->text(); };
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    QCOMPARE(label(), QStringLiteral("Projet en cours LFPG_A\n2 objets"));

    w.sDup3DObjet(QStringLiteral("BOX.OBJ 0"), 49.2, 2.7);
    QCOMPARE(label(), QStringLiteral("Projet en cours LFPG_A\n3 objets"));
    prompts->buttons << QMessageBox::Yes;
    // The object's row stays in the cache until the save, so the label has to count the living
    // objects: 3 - 1 = 2, not the rows.
    w.sDel3DObjFromScenery(QStringLiteral("TREE.OBJ 1"));
    QCOMPARE(label(), QStringLiteral("Projet en cours LFPG_A\n2 objets"));
    prompts->buttons << QMessageBox::Yes;
    // The copy got id 2, and deleting id 1 in between doesn't renumber it, so its marker is still
    // BOX.OBJ 2.
    w.sDel3DObjFromScenery(QStringLiteral("BOX.OBJ 2"));
    QCOMPARE(label(), QStringLiteral("Projet en cours LFPG_A\n1 objets"));
    // Saved: the deleted row goes, the count stays.
    QVERIFY(w.scenery3D->saveScenery());
    QCOMPARE(label(), QStringLiteral("Projet en cours LFPG_A\n1 objets"));
    w.sDup3DObjet(QStringLiteral("BOX.OBJ 0"), 49.2, 2.7);
    QCOMPARE(label(), QStringLiteral("Projet en cours LFPG_A\n2 objets"));
    // Undone: the added object goes.
    prompts->buttons << QMessageBox::Yes;
    w.ui->btnResetTranslate->click();
    QVERIFY(w.loaded());
    QCOMPARE(label(), QStringLiteral("Projet en cours LFPG_A\n1 objets"));

    prompts->buttons << QMessageBox::Yes;
    w.ui->btn3DCloseProject->click();
    QCOMPARE(label(), QString());
    // Opened after a close, so the count must start from the new project and not carry on from
    // LFPG_A.
    QVERIFY(w.open(QStringLiteral("LFPG_B")));
    QCOMPARE(label(), QStringLiteral("Projet en cours LFPG_B\n1 objets"));
    prompts->buttons << QMessageBox::Yes;
    w.ui->btn3DProjectDelete->click();
    QCOMPARE(label(), QString());
}

void TestProjects3D::projectSendsItsDragState_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("opened after a close") << "close";
    QTest::newRow("opened over the first") << "open";
    QTest::newRow("created") << "new";
}

void TestProjects3D::projectSendsItsDragState()
{
    QFETCH(QString, next);
    Window w;
    w.store(QStringLiteral("LFPG_A"), 5, {CModelFixture::placed(QStringLiteral("BOX.OBJ"), 176400, 9000)});
    w.store(QStringLiteral("LFPG_B"), 6, {CModelFixture::placed(QStringLiteral("TREE.OBJ"), 176400, 9000)});
    // Read from the page itself: the project and the page each keep their own drag state, and the
    // two can part when a project is replaced.
    const auto pageDraggable = [&] {
        return w.evaluateJavaScript(QStringLiteral("Page3D.state().objectsDraggable"), 2).toBool();
    };
    QVERIFY(w.open(QStringLiteral("LFPG_A")));
    w.sMapEditScene();
    QVERIFY(w.scenery3D->draggable);
    QVERIFY(pageDraggable());

    if (next == QLatin1String("close")) {
        prompts->buttons << QMessageBox::Yes;
        w.ui->btn3DCloseProject->click();
        QVERIFY(w.open(QStringLiteral("LFPG_B")));
    } else if (next == QLatin1String("open")) {
        // Switching on dragging is no edit, so this opens without a question and needs no queued
        // answer.
        QVERIFY(w.open(QStringLiteral("LFPG_B")));
    } else {
        prompts->texts << QStringLiteral("fresh");
        w.ui->btn3DProjectNew->click();
        QVERIFY(w.loaded());
    }
    QVERIFY(w.scenery3D);
    QVERIFY(w.scenery3D->sceneName != QLatin1String("LFPG_A"));
    // A new project starts with dragging off and must say so to the page, which otherwise keeps
    // the state left by LFPG_A.
    QVERIFY(!w.scenery3D->draggable);
    QVERIFY(!pageDraggable());
    // The page's own entry turns it on again, for this project's markers.
    w.sMapEditScene();
    QVERIFY(pageDraggable());
}

// ---- A person's session ----

void TestProjects3D::personMakesPlacesSavesReopensDeletes()
{
    Window w;
    QSqlDatabase obj = w.objDb();

    // A new project.
    prompts->texts << QStringLiteral("test");
    w.ui->btn3DProjectNew->click();
    QSqlQuery q(obj);
    QVERIFY(q.exec(QStringLiteral("SELECT file, scnno FROM FNM WHERE scene='TEST'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString());
    const qint64 scnno = q.value(1).toLongLong();
    QVERIFY(scnno > 0);
    // Ends the SELECT, so that no statement stays active on this connection while the window
    // writes to the same tables.
    q.finish();

    // An object placed through the page, its model chosen in the chooser.
    prompts->dialogs.enqueue([](QDialog* dialog) {
        auto* chooser = qobject_cast<CDialog3DObj*>(dialog);
        if (!chooser)
            return int(QDialog::Rejected);
        // The recorder hands over the dialog unshown. It must be visible for the list to lay out
        // its rows, or visualRect() would give no usable place to click.
        chooser->show();
        QListView* list = chooser->ui->list3DObj;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() == QLatin1String("BOX.OBJ")) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualRect(index).center());
                break;
            }
        }
        // Accepts only if the mouse click really put the model into the name field; otherwise the
        // dialog is rejected and no object is added.
        const int result =
            chooser->ui->edObjDay->text() == QLatin1String("BOX.OBJ") ? QDialog::Accepted : QDialog::Rejected;
        chooser->hide();
        return result;
    });
    // The script call returns only after the dialog has been answered and the object added, so the
    // checks need no waiting.
    w.evaluateJavaScript(QStringLiteral("Scenery.sAdd3DObjToScenery(49.01, 2.55);"), 2);
    QCOMPARE(prompts->count(QStringLiteral("dialog")), 1);
    QCOMPARE(w.scenery3D->objects.size(), 1);
    QCOMPARE(w.pageObjects(), 1);
    const CView3DProp* panel = w.settings->view3DProp;
    QCOMPARE(panel->ui->edObjmDay->text(), QStringLiteral("BOX.OBJ"));

    // Moved with the panel's latitude box.
    panel->ui->sbLat->setValue(49.01 * 3600 + 2);
    QCOMPARE(w.scenery3D->object(0)->lat, 49.01 * 3600 + 2);

    // Saved.
    prompts->buttons << QMessageBox::Yes;
    w.ui->btn3DProjectSave->click();
    QCOMPARE(prompts->last(QStringLiteral("information"))->text,
             QStringLiteral("Le projet 3D en cours a été mis à jour."));
    QVERIFY(q.exec(QStringLiteral("SELECT mday, nday, lat, lon, scn, qgt, xk, yk FROM OBJ")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("BOX.OBJ"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("BOXN.OBJ"));
    QCOMPARE(q.value(2).toDouble(), 49.01 * 3600 + 2);
    QVERIFY(qAbs(q.value(3).toDouble() - 2.55 * 3600) < 1e-6);
    QCOMPARE(q.value(4).toLongLong(), scnno);
    int xk = 0, yk = 0, qgt = 0;
    // The stored keys depend on the position, so they are worked out here from the place after the
    // move, not from the first one.
    CObject3D::positionKeys(49.01 * 3600 + 2, 2.55 * 3600, &xk, &yk, &qgt);
    QCOMPARE(q.value(5).toInt(), qgt);
    QCOMPARE(q.value(6).toInt(), xk);
    QCOMPARE(q.value(7).toInt(), yk);
    QVERIFY(!q.next());
    q.finish();

    // Closed, and opened again by a double click on its name.
    prompts->buttons << QMessageBox::Yes;
    w.ui->btn3DCloseProject->click();
    QVERIFY(!w.scenery3D);
    QCOMPARE(w.pageObjects(), 0);
    // Brings up the page with the project list; a list on a hidden page wouldn't get the mouse
    // events as a user's click does.
    w.side()->toolBox->setCurrentIndex(2);
    QListView* projects = w.side()->lv3DSceneList;
    const QModelIndex name = w.listed(QStringLiteral("TEST"));
    QVERIFY(name.isValid());
    // visualRect() gives a place inside the viewport only when the row is scrolled into view.
    projects->scrollTo(name);
    const QPoint at = projects->visualRect(name).center();
    QTest::mouseClick(projects->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // A real double click follows the single one, so this also tests the form's connection, which
    // doubleClickProject() bypasses.
    QTest::mouseDClick(projects->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(w.loaded());
    // The list may be enabled a little after isLoading() turns false, so it gets a short wait of
    // its own.
    QVERIFY(QTest::qWaitFor([&] { return w.side()->lv3DSceneDetail->isEnabled(); }, 5000));
    QCOMPARE(w.side()->lblProject->text(), QStringLiteral("Projet en cours TEST\n1 objets"));
    QCOMPARE(w.pageObjects(), 1);

    // Deleted.
    prompts->buttons << QMessageBox::Yes;
    w.ui->btn3DProjectDelete->click();
    QCOMPARE(prompts->last(QStringLiteral("information"))->text,
             QStringLiteral("Le projet TEST a été effacé"));
    QCOMPARE(rows(obj, QStringLiteral("SELECT COUNT(*) FROM FNM WHERE scene='TEST'")), 0);
    // Deleting the project takes its objects along; nothing else was stored in OBJ.
    QCOMPARE(rows(obj, QStringLiteral("SELECT COUNT(*) FROM OBJ")), 0);
    QVERIFY(!w.scenery3D);
    QVERIFY(w.buttonsDisabled());
    QVERIFY(!w.listed(QStringLiteral("TEST")).isValid());
    QCOMPARE(w.pageObjects(), 0);
}

QTEST_MAIN(TestProjects3D)
#include "tst_projects3d.moc"
