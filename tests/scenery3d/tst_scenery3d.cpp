/*
 * Runs an open 3D project against an installation generated by the fixture, and checks it from
 * outside: the rows in the OBJ table, the scripts sent through aEvaluateJS, the boxes asked and
 * the log. init builds a new fixture and log before a test, and cleanup takes them down, so tests
 * share no state. Most tests write models and rows first, load the project, send commands, then
 * save and read the table back through storedRows. The loader tests instead hook the posting of
 * job results, to freeze a load halfway or to choose the order in which models finish. Models,
 * rows and prompt answers must be in place before the call that uses them, because loading and the
 * dialogs read them at that moment.
 */
#include "cmodelfixture.h"
#include "cmodeljob.h"
#include "cobject3d.h"
#include "cobjtablemodel.h"
#include "cscenery3d.h"
#include "csceneryglobalvar.h"
#include "cview3dprop.h"
#include "testsql.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextEdit>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using Placed = CDemoInstall::PlacedObject;

namespace {

// Factor from seconds of arc to the integer position keys. 350 degrees is 1260000 seconds, and
// 1260000 times this factor is 1043915662.2, stored as 1043915662. A whole turn comes to about
// 1073741824, so a key still fits a 32-bit int.
constexpr double kKeyScale = 828.5044938271604;
const QString kScene = QStringLiteral("SCENE");
constexpr quint32 kScnno = 1700000000;

// Tests give degrees, while the table and the objects hold seconds of arc. 45 degrees becomes
// 162000 here, so checks on stored values multiply by 3600 again.
Placed placed(const QString& mday, double latDeg, double lonDeg, double yori = 0)
{
    return CModelFixture::placed(mday, latDeg * 3600, lonDeg * 3600, yori);
}

// Writes a model with a single part. The type given here comes back as the modelType of the
// objects and as the last argument of add3DPolyMarker, so tests use different types to tell models
// apart.
bool addModel(const CModelFixture& fx, const QString& name, int type)
{
    return CDemoInstall::writeModel(fx.settings->connM3D, name, {CModelFixture::unitSquare(type)});
}

// Writes one scene with its scene numbers and its placed objects. With an empty object list the
// project still exists and has a number, which the tests of added objects need.
bool addProject(const CModelFixture& fx, const QVector<Placed>& objects, const QString& scene = kScene,
                const QList<quint32>& scnnos = {kScnno})
{
    return CDemoInstall::writeProject(fx.settings->connOBJ, scene, scnnos, objects);
}

// Takes the script out of each recorded aEvaluateJS call. A call whose second argument is not 2
// gets a prefix, so that a script sent to the wrong page fails the text comparison instead of
// going unnoticed.
QStringList scripts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& call : spy) {
        out << call.at(0).toString();
        if (call.at(1).toInt() != 2)
            out.last().prepend(QStringLiteral("<not the 3D page> "));
    }
    return out;
}

// Every OBJ row with its rowid first, in rowid order.
QList<QVariantList> storedRows(const CModelFixture& fx)
{
    // Reads the table itself and not the project's model, so edits that are still waiting in the
    // model's cache don't show here.
    QList<QVariantList> rows;
    QSqlQuery query(fx.obj());
    if (!query.exec(QStringLiteral("SELECT rowid, * FROM OBJ ORDER BY rowid")))
        qWarning() << query.lastError().text();
    while (query.next()) {
        QVariantList row;
        // The rowid takes index 0, so table column c is at index 1 + c. The tests keep that sum
        // written out: 1 + 9 is the latitude, 1 + 8 the longitude.
        for (int c = 0; c < query.record().count(); ++c)
            row << query.value(c);
        rows << row;
    }
    return rows;
}

// Joins without a separator, because the script lines carry their own line feeds where the page
// needs them.
QString joined(const QStringList& lines)
{
    return lines.join(QString());
}

// The position keys as the OBJ table defines them.
void expectedKeys(CSceneryGlobalVar* settings, double latS, double lonS, int* xk, int* yk, int* qgt)
{
    *xk = int(std::trunc(lonS * kKeyScale));
    *yk = int(std::trunc(latS * kKeyScale));
    *qgt = settings->GetVerticalQgtNumber(latS) + ((int(std::trunc(lonS / 2531.25)) & 0x1ff) << 16);
}

// Holds the results of the loading jobs until the test posts them, in the order it chooses.
class HeldResults
{
public:
    HeldResults()
    {
        // The hook runs on the pool's threads while the test reads the list on its own thread,
        // hence the mutex around both members.
        CModelJob::setPostHook([this](const QString& model, const std::function<void()>& post) {
            QMutexLocker lock(&m_mutex);
            if (m_passThrough) {
                // The result is posted with the lock released, so that work started by the post
                // can't meet a mutex this thread already holds.
                lock.unlock();
                post();
                return;
            }
            // The job ends here without delivering anything. To the project the model is still
            // loading until the test calls post or passThrough.
            m_held.append({model, post});
        });
    }
    // The hook refers to this object, so it is removed before the members go. Tests declare this
    // object ahead of the project, so the project is destroyed first, while the hook is still in
    // place.
    ~HeldResults() { CModelJob::setPostHook({}); }

    // Tests wait for this to reach the number of distinct models, not of objects: two objects of
    // one model share one job.
    int count()
    {
        QMutexLocker lock(&m_mutex);
        return m_held.size();
    }
    // Posts the held result of a model.
    bool post(const QString& model)
    {
        std::function<void()> post;
        {
            QMutexLocker lock(&m_mutex);
            for (int i = 0; i < m_held.size(); ++i) {
                if (m_held.at(i).first == model) {
                    // Takes the first match out of the list under the lock and leaves the call for
                    // later, outside it.
                    post = m_held.takeAt(i).second;
                    break;
                }
            }
        }
        // False means that no result of this model is held, either because its job has not got
        // that far or because it was posted before.
        if (!post)
            return false;
        post();
        return true;
    }
    // From now on the results are posted at once; the held ones go first.
    void passThrough()
    {
        QList<QPair<QString, std::function<void()>>> held;
        {
            QMutexLocker lock(&m_mutex);
            // The flag is set and the list emptied under one lock. A job that comes in afterwards
            // sees the flag, so no result can be left in the list with nobody to post it.
            m_passThrough = true;
            held.swap(m_held);
        }
        for (const auto& one : held)
            one.second();
    }

private:
    QMutex m_mutex;
    bool m_passThrough = false;
    QList<QPair<QString, std::function<void()>>> m_held;
};

// The debug lines written while it exists.
class DebugLines
{
public:
    // Installs the handler before the list is known, and for that reason the handler tests the
    // pointer. Messages caught meanwhile go to the list alone; they are not passed on to the
    // previous handler.
    DebugLines() : m_previous(qInstallMessageHandler(&DebugLines::handler)) { s_lines = &lines; }
    ~DebugLines()
    {
        // The former handler comes back first, and only then is the pointer dropped, so later
        // messages take their usual way.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (s_lines)
            s_lines->append(text);
    }
    // A Qt message handler is a plain function pointer without a context argument, so the list is
    // reached through a static. One instance at a time can therefore collect lines.
    static QStringList* s_lines;
    QtMessageHandler m_previous;
};
QStringList* DebugLines::s_lines = nullptr;

} // namespace

// The open 3D project against a generated installation: its rows, its commands and scripts, its
// saving, and its loading on the pool.
class TestScenery3D : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row as well as around each plain test, so
    // every row of a table starts with its own installation.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row and reads its values with QFETCH.
    void newObjectRow_data();
    void newObjectRow();
    void objFilter_data();
    void objFilter();
    void addScripts();
    void dialogName_data();
    void dialogName();
    void dupLooksUpTheModel();
    void toggleDraggable();
    void deleteObject_data();
    void deleteObject();
    void unknownIdsChangeNothing_data();
    void unknownIdsChangeNothing();
    void deleteThenAddKeepsIds();
    void percentInModelName_data();
    void percentInModelName();
    void panelEdits();
    void centerOnCurObj();
    void selectionNamesTheSelectedObject();
    void modelLookUpFailure();
    void addedDeletedMovedSaved();
    void identicalRowsDeleteOne();
    void editAfterResortingSave();
    void movesStoreKeys();
    void sceneMoveKeepsDeletedObjects();
    void failedSaveChangesNothing();

    void loadScriptsAndLog();
    void emptyProject();
    void modelWithNonFiniteCorners();
    void reverseFinishKeepsRowOrder();
    void databaseErrorDuringLoad();
    void sceneMoveDuringLoad();
    void commandsDuringLoad();
    void destroyDuringLoad();

private:
    std::unique_ptr<CScenery3D> openLoaded(const QString& scene = kScene);

    std::unique_ptr<CModelFixture> fx;
    std::unique_ptr<QTextEdit> log;
};

void TestScenery3D::init()
{
    fx = std::make_unique<CModelFixture>();
    QVERIFY2(fx->valid, qPrintable(fx->install.error()));
    log = std::make_unique<QTextEdit>();
    // The loader writes its messages to this widget, and the loader tests read them back from it.
    // It has to be set before a project is loaded.
    fx->settings->lwDebug = log.get();
}

void TestScenery3D::cleanup()
{
    // The settings hold a bare pointer to the log, so it is cleared before the widget is deleted.
    // The condition covers a fixture that was never completed.
    if (fx && fx->settings)
        fx->settings->lwDebug = nullptr;
    log.reset();
    fx.reset();
    // Comes last, once the fixture that uses the connections is gone, so that the next test opens
    // its databases anew.
    CTestInstall::closeAllConnections();
}

// Opens a project and returns it once its load has ended. The wait runs the event loop, which the
// results posted by the pool need in order to arrive.
std::unique_ptr<CScenery3D> TestScenery3D::openLoaded(const QString& scene)
{
    auto project = std::make_unique<CScenery3D>(scene);
    project->loadScenery();
    // A load that never ends shows in the test's own checks.
    if (!QTest::qWaitFor([&]() { return !project->isLoading(); }, 20000))
        qWarning("the load did not end");
    return project;
}

// ---- The project ----

void TestScenery3D::newObjectRow_data()
{
    QTest::addColumn<double>("latDeg");
    QTest::addColumn<double>("lonDeg");
    QTest::addColumn<double>("storedLon");
    QTest::addColumn<int>("xk");

    // The longitude is stored within one turn: -36000 seconds plus 1296000 gives 1260000. The
    // range includes 0 and excludes the full turn, so 360 degrees in the next row is stored as 0.
    QTest::newRow("10 degrees west") << 45.0 << -10.0 << 1260000.0 << 1043915662;
    QTest::newRow("a whole turn is 0") << 45.0 << 360.0 << 0.0 << 0;
    QTest::newRow("south, east") << -33.5 << 151.25 << 151.25 * 3600
                                 << int(std::trunc(151.25 * 3600 * kKeyScale));
}

void TestScenery3D::newObjectRow()
{
    QFETCH(double, latDeg);
    QFETCH(double, lonDeg);
    QFETCH(double, storedLon);
    QFETCH(int, xk);
    QVERIFY(addModel(*fx, QStringLiteral("TREE.OBJ"), 1));
    QVERIFY(addProject(*fx, {}));

    auto project = openLoaded();
    // A new object is stored under the project's default scene number, which is read from the
    // scene's own entry. Column 20 is compared with the same number below.
    QCOMPARE(project->defaultScnno, uint(kScnno));
    QVERIFY(project->add3D(QStringLiteral("TREE.OBJ"), QStringLiteral("TREEN.OBJ"), latDeg, lonDeg));
    QVERIFY(project->modified);
    QVERIFY(project->saveScenery());

    const QList<QVariantList> rows = storedRows(*fx);
    QCOMPARE(rows.size(), 1);
    const QVariantList& row = rows.first();
    const double latS = latDeg * 3600;
    int expXk = 0, expYk = 0, expQgt = 0;
    expectedKeys(fx->settings, latS, storedLon, &expXk, &expYk, &expQgt);
    // Compares the helper with the number written in the table above, so that a slip in
    // expectedKeys can't confirm itself.
    QCOMPARE(expXk, xk);
    // rowid, then the 21 columns in table order.
    QCOMPARE(row.at(1 + 0).toInt(), expQgt);
    QCOMPARE(row.at(1 + 1).toInt(), 1);
    QCOMPARE(row.at(1 + 2).toInt(), xk);
    QCOMPARE(row.at(1 + 3).toInt(), expYk);
    QCOMPARE(row.at(1 + 4).toLongLong(), Q_INT64_C(1836016234));
    QCOMPARE(row.at(1 + 5).toInt(), 0);
    QCOMPARE(row.at(1 + 6).toString(), QStringLiteral("TREE.OBJ"));
    QCOMPARE(row.at(1 + 7).toString(), QStringLiteral("TREEN.OBJ"));
    QCOMPARE(row.at(1 + 8).toDouble(), storedLon);
    QCOMPARE(row.at(1 + 9).toDouble(), latS);
    // Column 11 is the orientation, which is 0 for a new object; panelEdits shows it changing.
    for (int c : {10, 11, 12, 13, 14, 15, 16, 17})
        QCOMPARE(row.at(1 + c).toDouble(), 0.0);
    QCOMPARE(row.at(1 + 18).toString(), QString());
    QCOMPARE(row.at(1 + 19).toString(), QString());
    QCOMPARE(row.at(1 + 20).toUInt(), uint(kScnno));
    // 162000 times the key factor falls just short of 134217728. The key is truncated, not
    // rounded, and so ends in 727.
    if (latDeg == 45.0)
        QCOMPARE(expYk, 134217727);
    // The object took the stored rowid, and keeps its id through the re-sorting select.
    CObject3D* added = project->object(0);
    QVERIFY(added);
    // Before the save the row has no place in the table. Afterwards the object must know the rowid
    // it was given, because later edits and deletions find their row by it.
    QCOMPARE(added->rowid, row.at(0).toLongLong());
    QCOMPARE(project->rowOf(0), 0);
    QCOMPARE(project->idOfRow(0), 0);
}

void TestScenery3D::objFilter_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<uint>("defaultScnno");
    QTest::addColumn<int>("objects");

    // The filter selects by number, not by name. The scene has three numbers, so it also gets the
    // objects that other scenes wrote under 12 and 13; the first number becomes the default for
    // new objects.
    QTest::newRow("three scene files")
        << QStringLiteral("THREE") << QStringLiteral("scn=11 or scn=12 or scn=13") << 11u << 3;
    // A scene without an entry falls back to number 0, and shows the one object stored under 0.
    QTest::newRow("no FNM row") << QStringLiteral("NONE") << QStringLiteral("scn=0") << 0u << 1;
    // The quote must reach the query as part of the name. If it were dropped, the scene OHARE with
    // number 22 would be found instead.
    QTest::newRow("a quote in the name") << QStringLiteral("O'HARE") << QStringLiteral("scn=21") << 21u << 1;
}

void TestScenery3D::objFilter()
{
    QFETCH(QString, scene);
    QFETCH(QString, filter);
    QFETCH(uint, defaultScnno);
    QFETCH(int, objects);
    QVERIFY(addModel(*fx, QStringLiteral("TREE.OBJ"), 1));
    // One object under each number, and one of another project named like this one but for the quote.
    QVERIFY(addProject(*fx, {placed("TREE.OBJ", 1, 1)}, QStringLiteral("THREE"), {11, 12, 13}));
    QVERIFY(addProject(*fx, {placed("TREE.OBJ", 1, 2)}, QStringLiteral("THREE-12"), {12}));
    QVERIFY(addProject(*fx, {placed("TREE.OBJ", 1, 3)}, QStringLiteral("THREE-13"), {13}));
    QVERIFY(addProject(*fx, {placed("TREE.OBJ", 2, 1)}, QStringLiteral("O'HARE"), {21}));
    QVERIFY(addProject(*fx, {placed("TREE.OBJ", 2, 2)}, QStringLiteral("OHARE"), {22}));
    QVERIFY(addProject(*fx, {placed("TREE.OBJ", 3, 3)}, QStringLiteral("UNNAMED"), {0}));
    // Removes the name but leaves the object, so number 0 has a row that belongs to no named
    // scene.
    QVERIFY(TestSql::exec(fx->obj(), QStringLiteral("DELETE FROM FNM WHERE scene = 'UNNAMED'")));

    auto project = openLoaded(scene);
    QCOMPARE(project->objModel->filter(), filter);
    QCOMPARE(project->defaultScnno, defaultScnno);
    QCOMPARE(project->objects.size(), objects);
    QCOMPARE(project->objModel->rowCount(), objects);
}

void TestScenery3D::addScripts()
{
    QVERIFY(addModel(*fx, QStringLiteral("TREE.OBJ"), 3));
    QVERIFY(addProject(*fx, {}));
    auto project = openLoaded();
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);

    QVERIFY(project->add3D(QStringLiteral("TREE.OBJ"), QStringLiteral("TREEN.OBJ"), 45, 5));
    // One addition sends three scripts in this order: the marker with its footprint, the dragging
    // switched off, then the selection. The selection comes last because it names an object the
    // page must already know.
    const QStringList sent = scripts(spy);
    QCOMPARE(sent.size(), 3);
    const CObject3D* added = project->object(0);
    QVERIFY(added);
    QCOMPARE(added->markerName, QStringLiteral("TREE.OBJ 0"));
    QCOMPARE(added->modelType, 3);
    QVERIFY(!added->footprintItem->polygon().isEmpty());
    QVERIFY2(sent.at(0).startsWith(QStringLiteral(
                 "addOBJMarker(new google.maps.LatLng(45.00000000,5.00000000),\"TREE.OBJ 0\",1);\npath = [")),
             qPrintable(sent.at(0)));
    // The first script is the object's own mapScript followed by the outline with the model's
    // type, 3 here.
    QCOMPARE(sent.at(0), joined(added->mapScript(true)) +
                             QStringLiteral("\nadd3DPolyMarker(path,3);\nshow3DPoly(true);"));
    QCOMPARE(sent.at(1), QStringLiteral("set3DDraggable(false);"));
    QCOMPARE(sent.at(2), QStringLiteral("setSelected(0,255);"));
    QCOMPARE(project->curId, 0);
    QCOMPARE(project->curObj, added);
    QCOMPARE(fx->prompts.asked.size(), 0);

    // A model that is not in the database: the object is still placed, without the selection.
    spy.clear();
    // Without a model there is no outline, so the type is 0 and the path is empty. The row is
    // added all the same.
    QVERIFY(project->add3D(QStringLiteral("GONE.OBJ"), QStringLiteral("GONEN.OBJ"), 45, 5));
    const QStringList second = scripts(spy);
    QCOMPARE(second.size(), 3);
    QVERIFY(second.at(0).endsWith(QStringLiteral("];\nadd3DPolyMarker(path,0);\nshow3DPoly(true);")));
    QCOMPARE(second.at(1), QStringLiteral("set3DDraggable(false);"));
    // The new object can't be selected, so the only selection script gives object 0 its look back:
    // the second argument is its model type, 3, where 255 marks an object as selected.
    QCOMPARE(second.at(2), QStringLiteral("setSelected(0,3);"));
    QCOMPARE(fx->prompts.count(QStringLiteral("warning")), 1);
    QCOMPARE(fx->prompts.last(QStringLiteral("warning"))->text,
             QStringLiteral(
                 "L'objet GONE.OBJ est absent de la base M3D.\nImpossible d'en examiner les propriétés."));
    QCOMPARE(fx->prompts.last(QStringLiteral("warning"))->title, QString());
    // The id stays at the object selected before, although the addition itself succeeded.
    QCOMPARE(project->curId, 0);
    QCOMPARE(project->objModel->rowCount(), 2);
}

void TestScenery3D::dialogName_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain") << QStringLiteral("HANGAR.OBJ") << true;
    // Leading spaces are part of the name and are stored as typed; only a name that is blank
    // throughout is refused.
    QTest::newRow("kept as typed") << QStringLiteral(" HANGAR.OBJ") << true;
    // The limit is inclusive: 256 characters pass, 257 don't.
    QTest::newRow("256 characters") << QString(256, QLatin1Char('A')) << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank") << QStringLiteral("   ") << false;
    QTest::newRow("257 characters") << QString(257, QLatin1Char('A')) << false;
    QTest::newRow("slash") << QStringLiteral("a/b.OBJ") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b.OBJ") << false;
    QTest::newRow("colon") << QStringLiteral("c:b.OBJ") << false;
    QTest::newRow("line feed") << QStringLiteral("a\nb") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
}

void TestScenery3D::dialogName()
{
    QFETCH(QString, day);
    QFETCH(bool, accepted);
    QVERIFY(addProject(*fx, {}));
    auto project = openLoaded();
    // The queued function plays the user: it fills in the two fields of the chooser and accepts
    // it. The fields are found by object name, so renaming them in the dialog breaks these tests.
    fx->prompts.dialogs.enqueue([day](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("edObjDay"))->setText(day);
        dialog->findChild<QLineEdit*>(QStringLiteral("edObjNight"))->setText(QStringLiteral("NIGHT.OBJ"));
        return int(QDialog::Accepted);
    });
    QCOMPARE(project->add3DObjWithDialog(45, 5), accepted);
    if (accepted) {
        QCOMPARE(project->objects.size(), 1);
        QCOMPARE(project->objects.first()->mday, day);
        QCOMPARE(project->objects.first()->nday, QStringLiteral("NIGHT.OBJ"));
        // None of the accepted names has a model in the fixture, so the selection that follows the
        // addition raises the box. It is a different one from the refusal box, which has a title.
        QCOMPARE(fx->prompts.last(QStringLiteral("warning"))->title, QString()); // the "absent" box
    } else {
        QCOMPARE(project->objects.size(), 0);
        QCOMPARE(project->objModel->rowCount(), 0);
        QCOMPARE(fx->prompts.count(QStringLiteral("warning")), 1);
        QCOMPARE(fx->prompts.last(QStringLiteral("warning"))->title, QStringLiteral("Objet 3D"));
        QCOMPARE(fx->prompts.last(QStringLiteral("warning"))->text,
                 QStringLiteral(
                     "Le nom \"%1\" n'est pas accepté : il faut de 1 à 256 caractères, sans /, \\, : ni "
                     "caractère de contrôle.")
                     .arg(day));
    }

    // A cancelled chooser adds nothing.
    const int before = project->objects.size();
    // No answer is queued for this second call, so the chooser comes back cancelled.
    QCOMPARE(project->add3DObjWithDialog(45, 5), false);
    QCOMPARE(project->objects.size(), before);
}

void TestScenery3D::dupLooksUpTheModel()
{
    QVERIFY(addModel(*fx, QStringLiteral("HANGAR.OBJ"), 2));
    QVERIFY(addProject(*fx, {}));
    auto project = openLoaded();
    QVERIFY(project->dup3DObj(QStringLiteral("HANGAR.OBJ"), 45, 5));
    QCOMPARE(project->objects.size(), 1);
    // The copy is given the day name only. The night name is derived from it by putting an N
    // before the extension: HANGAR.OBJ gives HANGARN.OBJ.
    QCOMPARE(project->objects.first()->nday, QStringLiteral("HANGARN.OBJ"));
    QCOMPARE(project->curId, 0);

    // A model without rows is still copied; the selection reports it.
    QVERIFY(project->dup3DObj(QStringLiteral("NONE.OBJ"), 45, 5));
    QCOMPARE(project->objects.size(), 2);
    QCOMPARE(fx->prompts.count(QStringLiteral("warning")), 1);

    // A failing statement: the SQL error box, and nothing added.
    QVERIFY(TestSql::exec(fx->m3d(), QStringLiteral("ALTER TABLE MOD RENAME TO MOD_AWAY")));
    QVERIFY(!project->dup3DObj(QStringLiteral("HANGAR.OBJ"), 45, 5));
    QCOMPARE(project->objects.size(), 2);
    QCOMPARE(fx->prompts.last(QStringLiteral("information"))->title, QStringLiteral("SQL Error"));
    QVERIFY(TestSql::exec(fx->m3d(), QStringLiteral("ALTER TABLE MOD_AWAY RENAME TO MOD")));
}

void TestScenery3D::toggleDraggable()
{
    QVERIFY(addProject(*fx, {}));
    auto project = openLoaded();
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);
    // Dragging is off after a load, so the first call switches it on and the second off again.
    project->toggleDraggable();
    project->toggleDraggable();
    QCOMPARE(scripts(spy), QStringList({QStringLiteral("set3DDraggable(true);"),
                                        QStringLiteral("set3DDraggable(false);")}));
}

void TestScenery3D::deleteObject_data()
{
    QTest::addColumn<QString>("markerName");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("deleted");

    QTest::newRow("yes") << QStringLiteral("TREE.OBJ 7") << int(QMessageBox::Yes) << 7;
    // A deleted value of -1 means that nothing may be removed.
    QTest::newRow("no") << QStringLiteral("TREE.OBJ 7") << int(QMessageBox::No) << -1;
    // The number is what follows the last space, so this name picks object 3. The text before it
    // is not compared: object 3 is called TREE.OBJ here, and is deleted nonetheless.
    QTest::newRow("a model name with a space")
        << QStringLiteral("BIG TREE.OBJ 3") << int(QMessageBox::Yes) << 3;
    // The question is still asked for a name without a number, but a Yes then finds no object.
    QTest::newRow("no number") << QStringLiteral("TREE.OBJ") << int(QMessageBox::Yes) << -1;
}

void TestScenery3D::deleteObject()
{
    QFETCH(QString, markerName);
    QFETCH(int, answer);
    QFETCH(int, deleted);
    QVERIFY(addModel(*fx, QStringLiteral("TREE.OBJ"), 1));
    QVector<Placed> rows;
    for (int i = 0; i < 8; ++i)
        rows << placed(QStringLiteral("TREE.OBJ"), 45, 5 + i);
    QVERIFY(addProject(*fx, rows));
    auto project = openLoaded();
    QCOMPARE(project->objects.size(), 8);
    // With deleted at -1 the look-up has to return null, not reach outside the list. The guarded
    // pointer shows later that the object was really destroyed.
    QPointer<CObject3D> target = project->object(deleted);
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);

    fx->prompts.buttons.enqueue(QMessageBox::StandardButton(answer));
    project->del3DObj(markerName);
    QCOMPARE(fx->prompts.count(QStringLiteral("question")), 1);
    QCOMPARE(fx->prompts.last(QStringLiteral("question"))->title, QStringLiteral("Effacer un objet 3D"));
    QCOMPARE(fx->prompts.last(QStringLiteral("question"))->text,
             QStringLiteral("Souhaitez vous effacer %1 ?").arg(markerName));
    if (deleted < 0) {
        QCOMPARE(spy.count(), 0);
        QVERIFY(!project->modified);
        for (int id = 0; id < 8; ++id)
            QVERIFY(project->object(id));
        return;
    }
    QCOMPARE(scripts(spy), QStringList(QStringLiteral("delOBJMarker(%1); delPath(%1);").arg(deleted)));
    // The object is gone but its slot stays as a null entry, so the list keeps its 8 places. Ids
    // are positions in that list, and the page goes on using them for the other objects.
    QVERIFY(!target);
    QVERIFY(!project->object(deleted));
    QCOMPARE(project->objects.size(), 8);
    QVERIFY(project->modified);
    QVERIFY(project->saveScenery());
    // The row leaves the table with the save, not with the deletion: 8 rows minus 1.
    QCOMPARE(storedRows(*fx).size(), 7);
}

void TestScenery3D::unknownIdsChangeNothing_data()
{
    QTest::addColumn<QString>("markerName");
    QTest::newRow("no space") << QStringLiteral("X");
    QTest::newRow("past the end") << QStringLiteral("X 99");
    QTest::newRow("not a number") << QStringLiteral("X abc");
    QTest::newRow("negative") << QStringLiteral("X -1");
    QTest::newRow("deleted slot") << QStringLiteral("TREE.OBJ 1");
}

void TestScenery3D::unknownIdsChangeNothing()
{
    QFETCH(QString, markerName);
    QVERIFY(addModel(*fx, QStringLiteral("TREE.OBJ"), 1));
    QVERIFY(
        addProject(*fx, {placed("TREE.OBJ", 45, 5), placed("TREE.OBJ", 45, 6), placed("TREE.OBJ", 45, 7)}));
    auto project = openLoaded();
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    // Empties slot 1 for the row that names a deleted object. The save and the cleared flag after
    // it make sure that any change seen later comes from the commands below.
    project->del3DObj(QStringLiteral("TREE.OBJ 1"));
    QVERIFY(project->saveScenery());
    const QList<QVariantList> before = storedRows(*fx);
    project->modified = false;
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);

    int id = -1;
    // Gives an id far past the three objects: "X" has 1 character and becomes 100, "X abc" has 5
    // and becomes 500.
    if (!CObject3D::splitMarkerName(markerName, nullptr, &id))
        id = markerName.size() * 100; // a name without a number names no object either
    // If the question is asked, the answer is Yes, so the refusal has to come from the id and not
    // from the user.
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    project->del3DObj(markerName);
    project->movePoly(id, 46, 6);
    // Both values of the fourth argument are tried, since each must check the id before it touches
    // the list.
    QVERIFY(!project->move3DObj(id, 46, 6, 0, true));
    QVERIFY(!project->move3DObj(id, 46, 6, 1, true));
    QVERIFY(!project->set3DObjOrientation(id, 90));
    QVERIFY(!project->updateCurObj(id));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!project->modified);
    QCOMPARE(project->rowOf(id), -1);
    // Saving with nothing to save counts as success and leaves the rows identical, rowids
    // included.
    QVERIFY(project->saveScenery());
    QCOMPARE(storedRows(*fx), before);
    QCOMPARE(fx->prompts.count(QStringLiteral("warning")), 0);
}

void TestScenery3D::deleteThenAddKeepsIds()
{
    QVERIFY(addModel(*fx, QStringLiteral("TREE.OBJ"), 1));
    QVector<Placed> rows;
    for (int i = 0; i < 5; ++i)
        rows << placed(QStringLiteral("TREE.OBJ"), 45, 5 + i);
    QVERIFY(addProject(*fx, rows));
    auto project = openLoaded();
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    project->del3DObj(QStringLiteral("TREE.OBJ 2"));
    // The objects behind the deleted one keep their ids while their rows may shift. rowOf and
    // idOfRow must remain the inverse of each other for every object left.
    for (int id : {0, 1, 3, 4}) {
        QVERIFY(project->object(id));
        QCOMPARE(project->object(id)->id, id);
        QCOMPARE(project->idOfRow(project->rowOf(id)), id);
    }
    QVERIFY(!project->object(2));
    QVERIFY(project->add3D(QStringLiteral("TREE.OBJ"), QStringLiteral("TREEN.OBJ"), 45, 20));
    // A new object goes to the end and never into the free slot: ids 0 to 4 were used, so it gets
    // 5, although only four objects remain.
    QCOMPARE(project->objects.size(), 6);
    QCOMPARE(project->object(5)->id, 5);
    QCOMPARE(project->object(5)->markerName, QStringLiteral("TREE.OBJ 5"));
    QCOMPARE(project->idOfRow(project->rowOf(5)), 5);
}

void TestScenery3D::percentInModelName_data()
{
    QTest::addColumn<QString>("model");
    // With chained arg calls on "%1 %2", this name would give "HANGAR%1.OBJ %2" after the first
    // call, and the number would then replace the %1 inside the name: "HANGAR0.OBJ %2".
    QTest::newRow("%1 inside") << QStringLiteral("HANGAR%1.OBJ");
    QTest::newRow("a lone percent sign") << QStringLiteral("100%.OBJ");
    QTest::newRow("%2 before %1, and a space") << QStringLiteral("%2%1 BIG.OBJ");
}

// A model name is text, never a pattern: its objects' markers name the model and the object.
void TestScenery3D::percentInModelName()
{
    QFETCH(QString, model);
    QVERIFY(addModel(*fx, model, 2));
    QVERIFY(addProject(*fx, {placed(model, 45, 5)}));
    auto project = openLoaded();
    // The expected text is put together with + for the same reason: building it with arg could go
    // wrong in the same way as the code under test.
    QCOMPARE(project->object(0)->markerName, model + " 0");
    QVERIFY2(joined(project->jsLines).contains("\"" + model + " 0\""), qPrintable(joined(project->jsLines)));

    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);
    QVERIFY(project->add3D(model, QStringLiteral("NIGHT.OBJ"), 45, 6));
    const QString marker = model + " 1";
    QCOMPARE(project->object(1)->markerName, marker);
    QVERIFY2(scripts(spy).first().contains("\"" + marker + "\""), qPrintable(scripts(spy).first()));
    QCOMPARE(project->curId, 1);

    // The page hands the marker name back: it picks that object and no other.
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    // Here the marker name goes the other way and is split again. In the name with a space, the
    // split must take the last space, not the first.
    project->del3DObj(marker);
    QCOMPARE(fx->prompts.last(QStringLiteral("question"))->text,
             QStringLiteral("Souhaitez vous effacer %1 ?").arg(marker));
    QVERIFY(!project->object(1));
    QVERIFY(project->object(0));
}

void TestScenery3D::panelEdits()
{
    QVERIFY(addModel(*fx, QStringLiteral("TREE.OBJ"), 1));
    QVector<Placed> rows;
    for (int i = 0; i < 5; ++i)
        rows << placed(QStringLiteral("TREE.OBJ"), 45, 5 + i);
    QVERIFY(addProject(*fx, rows));
    auto project = openLoaded();
    CView3DProp panel;
    // The edit commands have no id of their own; they act on the object shown in this panel. The
    // settings keep a bare pointer to a local, so it is cleared at the end of the test.
    fx->settings->view3DProp = &panel;
    CObject3D* four = project->object(4);
    panel.setItem(four);
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);

    const QString lonDeg = QString::number(four->lon / 3600, 'f', 8);
    // The panel passes seconds of arc, while movePoly takes degrees: 46 degrees is 165600 here.
    project->change3DObjLat(46 * 3600.0);
    QCOMPARE(spy.count(), 1);
    QString sent = spy.takeFirst().at(0).toString();
    // An edit replaces the path of the existing outline and moves the existing marker. Sending
    // addOBJMarker again would leave a second marker on the map.
    QCOMPARE(sent,
             joined(four->mapScript(false)) +
                 QStringLiteral("list3DPoly[4].setPath(path);moveOBJMarker(4,46.00000000,%1);").arg(lonDeg));
    QVERIFY(!sent.contains(QLatin1String("addOBJMarker")));
    QVERIFY(sent.startsWith(QStringLiteral("path = [")));
    QCOMPARE(four->lat, 46 * 3600.0);
    QVERIFY(project->modified);

    // A longitude past the antimeridian: the object keeps it, the row stores it in a turn, and the
    // marker gets it in (-180, 180].
    project->change3DObjLon(350 * 3600.0);
    sent = spy.takeFirst().at(0).toString();
    // 350 degrees minus 360 gives the -10 of the script, while the object keeps 1260000 seconds.
    QVERIFY2(sent.endsWith(
                 QStringLiteral("list3DPoly[4].setPath(path);moveOBJMarker(4,46.00000000,-10.00000000);")),
             qPrintable(sent));
    QCOMPARE(four->lon, 350 * 3600.0);

    project->rotate3DObj(90);
    sent = spy.takeFirst().at(0).toString();
    // Turning an object changes its outline but not its place, so no marker move is sent.
    QCOMPARE(sent, joined(four->mapScript(false)) + QStringLiteral("list3DPoly[4].setPath(path);"));
    QCOMPARE(four->yori, 90.0);

    QVERIFY(project->saveScenery());
    QVariantList row;
    for (const QVariantList& stored : storedRows(*fx)) {
        // The row is looked up by rowid, because its position in the table says nothing about the
        // object's id.
        if (stored.at(0).toLongLong() == four->rowid)
            row = stored;
    }
    QVERIFY(!row.isEmpty());
    QCOMPARE(row.at(1 + 9).toDouble(), 46 * 3600.0);
    QCOMPARE(row.at(1 + 8).toDouble(), 350 * 3600.0);
    QCOMPARE(row.at(1 + 11).toDouble(), 90.0);

    // The panel's object deleted: the panel lets go of it, and its edits do nothing.
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    project->del3DObj(QStringLiteral("TREE.OBJ 4"));
    // The panel must drop the object at its deletion; otherwise the three edits below would work
    // on freed memory.
    QVERIFY(!panel.object);
    spy.clear();
    project->change3DObjLat(10);
    project->change3DObjLon(10);
    project->rotate3DObj(10);
    QCOMPARE(spy.count(), 0);
    fx->settings->view3DProp = nullptr;
}

void TestScenery3D::centerOnCurObj()
{
    QVERIFY(addModel(*fx, QStringLiteral("TREE.OBJ"), 1));
    QVERIFY(addProject(*fx, {}));
    auto project = openLoaded();
    QVERIFY(project->add3D(QStringLiteral("TREE.OBJ"), QStringLiteral("TREEN.OBJ"), 45, -10));
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);
    // Works on the selected object, here the one just added. The centre uses the longitude as
    // stored in a turn, 350, and not the -10 that was given.
    project->centerOnCurObj();
    QCOMPARE(scripts(spy),
             QStringList(QStringLiteral("map.setCenter(new google.maps.LatLng(45.00000000,350.00000000));")));
}

void TestScenery3D::selectionNamesTheSelectedObject()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 5));
    QVERIFY(addModel(*fx, QStringLiteral("C.OBJ"), 7));
    QVERIFY(addProject(*fx, {placed("A.OBJ", 45, 5), placed("B.OBJ", 45, 6), placed("C.OBJ", 45, 7)}));
    auto project = openLoaded();
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);

    QVERIFY(project->updateCurObj(0));
    QCOMPARE(scripts(spy), QStringList(QStringLiteral("setSelected(0,255);")));
    spy.clear();
    // A model that is missing: the box; the page no longer selects the former object, and no
    // object is current.
    QVERIFY(!project->updateCurObj(1));
    QCOMPARE(scripts(spy), QStringList(QStringLiteral("setSelected(0,5);")));
    QCOMPARE(
        fx->prompts.last(QStringLiteral("warning"))->text,
        QStringLiteral("L'objet B.OBJ est absent de la base M3D.\nImpossible d'en examiner les propriétés."));
    QCOMPARE(project->curId, 0);
    QVERIFY(!project->curObj);
    spy.clear();
    QVERIFY(project->updateCurObj(2));
    // As the id was left at 0, object 0 is given its type again before object 2 is selected.
    QCOMPARE(scripts(spy),
             QStringList({QStringLiteral("setSelected(0,5);"), QStringLiteral("setSelected(2,255);")}));
    spy.clear();
    // The selected object deleted: nothing to deselect.
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    project->del3DObj(QStringLiteral("C.OBJ 2"));
    spy.clear();
    // Deleting the selected object forgets the selection. Without that, this call would first send
    // a script for an id the page no longer has.
    QVERIFY(project->updateCurObj(0));
    QCOMPARE(scripts(spy), QStringList(QStringLiteral("setSelected(0,255);")));
}

void TestScenery3D::modelLookUpFailure()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 5));
    QVERIFY(addProject(*fx, {placed("A.OBJ", 45, 5)}));
    auto project = openLoaded();
    QVERIFY(TestSql::exec(fx->m3d(), QStringLiteral("ALTER TABLE MOD RENAME TO MOD_AWAY")));
    // False stands for both a missing model and a failed query; the boxes tell them apart. A
    // failure shows the SQL error and not the warning that the model is absent.
    QVERIFY(!project->isModelInM3D(QStringLiteral("A.OBJ")));
    QCOMPARE(fx->prompts.count(QStringLiteral("warning")), 0);
    QCOMPARE(fx->prompts.count(QStringLiteral("information")), 1);
    QCOMPARE(fx->prompts.last(QStringLiteral("information"))->title, QStringLiteral("SQL Error"));
    QVERIFY(TestSql::exec(fx->m3d(), QStringLiteral("ALTER TABLE MOD_AWAY RENAME TO MOD")));
    QVERIFY(project->isModelInM3D(QStringLiteral("A.OBJ")));
}

void TestScenery3D::addedDeletedMovedSaved()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 1));
    QVERIFY(addModel(*fx, QStringLiteral("B.OBJ"), 1));
    QVERIFY(addProject(*fx, {}));
    auto project = openLoaded();
    QVERIFY(project->add3D(QStringLiteral("A.OBJ"), QStringLiteral("AN.OBJ"), 45, 5));
    QVERIFY(project->add3D(QStringLiteral("B.OBJ"), QStringLiteral("BN.OBJ"), 45, 6));
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    project->del3DObj(QStringLiteral("A.OBJ 0"));
    // The deleted object had never been saved, so its row leaves the model at once and the row of
    // object 1 moves up from 1 to 0.
    QCOMPARE(project->rowOf(1), 0);
    // The move must follow object 1 to its new row. With the old row number it would miss or
    // change another object.
    project->movePoly(1, 46, 7);
    QVERIFY(project->add3D(QStringLiteral("A.OBJ"), QStringLiteral("AN.OBJ"), 47, 8));
    QCOMPARE(project->object(2)->id, 2);
    QVERIFY(project->saveScenery());

    const QList<QVariantList> rows = storedRows(*fx);
    QCOMPARE(rows.size(), 2);
    // The deleted A.OBJ was never written, so B.OBJ comes first in rowid order and the later A.OBJ
    // second.
    QCOMPARE(rows.at(0).at(1 + 6).toString(), QStringLiteral("B.OBJ"));
    QCOMPARE(rows.at(0).at(1 + 9).toDouble(), 46 * 3600.0);
    QCOMPARE(rows.at(0).at(1 + 8).toDouble(), 7 * 3600.0);
    QCOMPARE(rows.at(1).at(1 + 6).toString(), QStringLiteral("A.OBJ"));
    QCOMPARE(rows.at(1).at(1 + 9).toDouble(), 47 * 3600.0);
}

void TestScenery3D::identicalRowsDeleteOne()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 1));
    // Two rows equal in every column. They differ by rowid alone, so a deletion that compares
    // column values would take both.
    QVERIFY(addProject(*fx, {placed("A.OBJ", 45, 5, 30), placed("A.OBJ", 45, 5, 30)}));
    auto project = openLoaded();
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    project->del3DObj(QStringLiteral("A.OBJ 0"));
    QVERIFY(project->saveScenery());
    QCOMPARE(storedRows(*fx).size(), 1);

    // The other one is still addressed: an edit reaches its row alone.
    project->movePoly(1, 46, 5);
    QVERIFY(project->saveScenery());
    const QList<QVariantList> rows = storedRows(*fx);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).at(1 + 9).toDouble(), 46 * 3600.0);
}

void TestScenery3D::editAfterResortingSave()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 1));
    QVERIFY(addModel(*fx, QStringLiteral("M.OBJ"), 1));
    QVERIFY(addModel(*fx, QStringLiteral("Z.OBJ"), 1));
    QVERIFY(addProject(*fx, {placed("M.OBJ", 45, 5), placed("Z.OBJ", 45, 6)}));
    auto project = openLoaded();
    // The added A.OBJ sorts first once saved, ahead of the rows loaded before it.
    QVERIFY(project->add3D(QStringLiteral("A.OBJ"), QStringLiteral("AN.OBJ"), 45, 7));
    QVERIFY(project->saveScenery());
    QCOMPARE(project->objModel->data(project->objModel->index(0, 6)).toString(), QStringLiteral("A.OBJ"));
    // The save sorts the rows by day model into A, M, Z, which have the ids 2, 0 and 1. Row
    // numbers change with it and ids don't, so object 1 is now at row 2.
    QCOMPARE(project->rowOf(2), 0);
    QCOMPARE(project->rowOf(1), 2);
    QCOMPARE(project->idOfRow(1), 0);

    const QList<QVariantList> before = storedRows(*fx);
    // The edit goes to Z.OBJ through the new row number. The loop below checks that the other rows
    // are equal to the last value.
    project->movePoly(1, 10, 20);
    QVERIFY(project->saveScenery());
    const QList<QVariantList> after = storedRows(*fx);
    QCOMPARE(after.size(), 3);
    for (int i = 0; i < 3; ++i) {
        if (after.at(i).at(1 + 6).toString() == QLatin1String("Z.OBJ")) {
            QCOMPARE(after.at(i).at(1 + 9).toDouble(), 10 * 3600.0);
            QCOMPARE(after.at(i).at(1 + 8).toDouble(), 20 * 3600.0);
        } else {
            QCOMPARE(after.at(i), before.at(i));
        }
    }
    project->movePoly(2, 11, 21);
    QVERIFY(project->saveScenery());
    // The table is read in rowid order, so A.OBJ is third here, although it is the first row of
    // the sorted model.
    QCOMPARE(storedRows(*fx).at(2).at(1 + 9).toDouble(), 11 * 3600.0);
    QCOMPARE(storedRows(*fx).at(2).at(1 + 6).toString(), QStringLiteral("A.OBJ"));
}

void TestScenery3D::movesStoreKeys()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 1));
    // The second row as a CSV import may leave it: a longitude below 0.
    QVERIFY(addProject(*fx, {placed("A.OBJ", 10, 5), placed("A.OBJ", -20, -30)}));
    auto project = openLoaded();
    // A move has to store the keys together with the coordinates. -10 degrees ends up as the same
    // 1260000 seconds and the same key as for a new object.
    project->movePoly(0, 45, -10);
    QVERIFY(project->saveScenery());
    QVariantList row = storedRows(*fx).at(0);
    QCOMPARE(row.at(1 + 8).toDouble(), 1260000.0);
    QCOMPARE(row.at(1 + 2).toInt(), 1043915662);
    QCOMPARE(row.at(1 + 3).toInt(), 134217727);

    // A scene move 20 degrees east and 1 north: the second object goes past the antimeridian.
    project->translateScene(QPointF(20 * 3600.0, 3600.0));
    QVERIFY(project->saveScenery());
    const QList<QVariantList> rows = storedRows(*fx);
    // The first object goes from 350 to 370 degrees, stored as 10. The second goes from -30 to
    // -10, stored as 350.
    const double lons[] = {10 * 3600.0, 350 * 3600.0};
    const double lats[] = {46 * 3600.0, -19 * 3600.0};
    for (int i = 0; i < 2; ++i) {
        row = rows.at(i);
        const double lonS = row.at(1 + 8).toDouble();
        QVERIFY(lonS >= 0 && lonS < 1296000);
        QCOMPARE(lonS, lons[i]);
        QCOMPARE(row.at(1 + 9).toDouble(), lats[i]);
        int xk = 0, yk = 0, qgt = 0;
        expectedKeys(fx->settings, lats[i], lons[i], &xk, &yk, &qgt);
        QCOMPARE(row.at(1 + 0).toInt(), qgt);
        QCOMPARE(row.at(1 + 2).toInt(), xk);
        // Keys of southern latitudes are truncated toward zero: -68400 seconds gives -56669707.4,
        // stored as -56669707, where rounding down would give 708.
        QCOMPARE(row.at(1 + 3).toInt(), yk);
    }
}

void TestScenery3D::sceneMoveKeepsDeletedObjects()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 1));
    QVERIFY(addModel(*fx, QStringLiteral("B.OBJ"), 1));
    QVERIFY(addProject(*fx, {placed("A.OBJ", 45, 5), placed("B.OBJ", 45, 6), placed("B.OBJ", 45, 7)}));
    auto project = openLoaded();
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    project->del3DObj(QStringLiteral("B.OBJ 1"));
    // At the move the project holds a loaded row, a deleted one and an added one that is not saved
    // yet; the reload has to respect all three.
    QVERIFY(project->add3D(QStringLiteral("A.OBJ"), QStringLiteral("AN.OBJ"), 40, 1));
    QSignalSpy loaded(project.get(), &CScenery3D::LoadScene);

    // The counter is set back to 0 before the reload, and the reloaded objects are numbered from 0
    // again.
    fx->settings->object3DCounter = 0;
    project->translateScene(QPointF(3600.0, 0));
    project->updateMap();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 20000);
    // The deletion and the addition both survive, although neither was saved. The ids are dense
    // again: the slot of the deleted object is gone, and the added object goes from 3 to 2.
    QCOMPARE(project->objects.size(), 3);
    QStringList names;
    for (int id = 0; id < 3; ++id) {
        QCOMPARE(project->object(id)->id, id);
        names << project->object(id)->markerName;
        QCOMPARE(project->idOfRow(project->rowOf(id)), id);
    }
    QCOMPARE(names,
             QStringList({QStringLiteral("A.OBJ 0"), QStringLiteral("B.OBJ 1"), QStringLiteral("A.OBJ 2")}));
    QCOMPARE(project->object(1)->lat, 45 * 3600.0);
    // The B.OBJ that is left was placed at 7 degrees and is moved by 1.
    QCOMPARE(project->object(1)->lon, 8 * 3600.0);
    QCOMPARE(project->object(2)->lon, 2 * 3600.0);

    QVERIFY(project->saveScenery());
    const QList<QVariantList> rows = storedRows(*fx);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(1).at(1 + 8).toDouble(), 8 * 3600.0);
}

void TestScenery3D::failedSaveChangesNothing()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 1));
    QVERIFY(addProject(*fx, {placed("A.OBJ", 45, 5), placed("A.OBJ", 45, 6), placed("A.OBJ", 45, 7)}));
    const QList<QVariantList> before = storedRows(*fx);
    {
        QSqlDatabase db = fx->obj();
        db.close();
        // The options take effect when a connection is opened, hence the close before and the open
        // after. Reading still works, so the project loads normally and only the save fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
    }
    auto project = openLoaded();
    project->movePoly(0, 10, 10);
    fx->prompts.buttons.enqueue(QMessageBox::Yes);
    project->del3DObj(QStringLiteral("A.OBJ 1"));
    QVERIFY(project->add3D(QStringLiteral("A.OBJ"), QStringLiteral("AN.OBJ"), 1, 1));
    const int rowCount = project->objModel->rowCount();
    QList<qint64> rowids;
    QList<int> rows;
    for (int id = 0; id < project->objects.size(); ++id) {
        // A deleted object has no rowid to note, so -1 marks its slot in both lists.
        rowids << (project->object(id) ? project->object(id)->rowid : -1);
        rows << project->rowOf(id);
    }

    // A failed save is all or nothing: the table is as it was, and the model keeps the move, the
    // deletion and the addition for another try.
    QVERIFY(!project->saveScenery());
    QVERIFY(!project->saveError.isEmpty());
    QCOMPARE(storedRows(*fx), before);
    QCOMPARE(project->objModel->rowCount(), rowCount);
    QVERIFY(project->objModel->isDirty(project->objModel->index(project->rowOf(0), 9)));
    // The moved latitude is still waiting in the cache: 10 degrees, 36000 seconds.
    QCOMPARE(project->objModel->data(project->objModel->index(project->rowOf(0), 9)).toDouble(), 36000.0);
    QCOMPARE(project->objModel->data(project->objModel->index(project->rowOf(3), 6)).toString(),
             QStringLiteral("A.OBJ"));
    for (int id = 0; id < project->objects.size(); ++id) {
        QCOMPARE(project->object(id) ? project->object(id)->rowid : -1, rowids.at(id));
        QCOMPARE(project->rowOf(id), rows.at(id));
    }
    // A second try meets the same cache, and fails the same way.
    QVERIFY(!project->saveScenery());
    QCOMPARE(storedRows(*fx), before);
}

// ---- The loader ----

void TestScenery3D::loadScriptsAndLog()
{
    // The list of missing models is written to this folder under the working directory, which has
    // to exist before the load.
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 3));
    QVERIFY(addModel(*fx, QStringLiteral("B.OBJ"), 4));
    // Rows sorted by day model: A, A, B, M (missing), M, Y (missing).
    QVERIFY(addProject(*fx, {placed("M.OBJ", 45, 1), placed("B.OBJ", 45, 2), placed("A.OBJ", 45, 3),
                             placed("Y.OBJ", 45, 4), placed("A.OBJ", 45, 5), placed("M.OBJ", 45, 6)}));
    auto project = std::make_unique<CScenery3D>(kScene);
    QSignalSpy loaded(project.get(), &CScenery3D::LoadScene);
    QStringList debugLines;
    {
        DebugLines debug;
        // The debug lines are collected during this call only. The results come later through the
        // event loop, so the first line caught is the summary with the object count.
        project->loadScenery();
        debugLines = debug.lines;
    }
    QVERIFY(!debugLines.isEmpty());
    QCOMPARE(debugLines.first(), QStringLiteral("\n-------------------------\n SCENE 6 objects"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 20000);
    // Lets anything still queued arrive, so that a second LoadScene signal would be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(loaded.count(), 1);

    const QStringList models = {"A.OBJ", "A.OBJ", "B.OBJ", "M.OBJ", "M.OBJ", "Y.OBJ"};
    // The types follow the sorted rows, not the order in which the rows were written. Models that
    // are missing have type 0.
    const int types[] = {3, 3, 4, 0, 0, 0};
    QString expected;
    for (int id = 0; id < models.size(); ++id) {
        const CObject3D* one = project->object(id);
        QVERIFY(one);
        QCOMPARE(one->id, id);
        QCOMPARE(one->markerName, QStringLiteral("%1 %2").arg(models.at(id)).arg(id));
        QCOMPARE(one->modelType, types[id]);
        expected +=
            joined(one->mapScript(true)) + QStringLiteral("\nadd3DPolyMarker(path,%1);").arg(types[id]);
    }
    // Two objects of one model have the same polygon at different places, so a footprint is
    // relative to the object's own position.
    QCOMPARE(project->object(0)->footprintItem->polygon(), project->object(1)->footprintItem->polygon());
    QVERIFY(project->object(3)->footprintItem->polygon().isEmpty());
    QVERIFY(
        joined(project->jsLines)
            .startsWith(QStringLiteral(
                "addOBJMarker(new google.maps.LatLng(45.00000000,3.00000000),\"A.OBJ 0\",1);\npath = [")));
    QCOMPARE(joined(project->jsLines), expected);

    // One missing-model text per object of a missing model, in the log and in the file.
    const QString missM = CObject3D::missingModelText(QStringLiteral("M.OBJ"));
    const QString missY = CObject3D::missingModelText(QStringLiteral("Y.OBJ"));
    QCOMPARE(missM, QStringLiteral("CObject3D::readFromM3D : l'objet lod=0 M.OBJ n'existe pas dans M3D' "));
    const QStringList logLines = log->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(logLines.last(), QStringLiteral("Chargement terminé"));
    QCOMPARE(logLines.count(missM), 2);
    QCOMPARE(logLines.count(missY), 1);
    QFile missing(QStringLiteral("data/missingFiles.txt"));
    QVERIFY(missing.open(QIODevice::ReadOnly));
    QStringList fileLines = QString::fromUtf8(missing.readAll()).split(QLatin1Char('\n'));
    // Each line of the file ends in a line feed, so the split leaves an empty string at the end,
    // which is taken off.
    QCOMPARE(fileLines.takeLast(), QString());
    // M.OBJ and Y.OBJ are loaded by separate jobs that may finish in either order, so the lines
    // are sorted before the comparison.
    fileLines.sort();
    QCOMPARE(fileLines, QStringList({missM, missM, missY}));
    // No job connection is left behind.
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("M3D-job-")), qPrintable(name));
}

void TestScenery3D::emptyProject()
{
    QVERIFY(addProject(*fx, {}));
    CScenery3D project(kScene);
    QSignalSpy loaded(&project, &CScenery3D::LoadScene);
    // Without rows there are no jobs to wait for. The signal and the closing log line come before
    // this call returns, so the test needs no event loop.
    QVERIFY(project.loadScenery());
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!project.isLoading());
    QVERIFY(project.jsLines.isEmpty());
    QCOMPARE(log->toPlainText(), QStringLiteral("Chargement terminé"));
}

// A model with corners that are not finite (stored before the import refused them) loads and is
// placed: its footprint keeps its sound triangles and the page gets numbers only.
void TestScenery3D::modelWithNonFiniteCorners()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CDemoInstall::ModelPart bad = CModelFixture::unitSquare(1);
    // The first part is damaged and the second is whole, so the footprint still has triangles to
    // keep.
    bad.vertices[3] = inf;
    bad.vertices[7] = nan;
    QVERIFY(CDemoInstall::writeModel(fx->settings->connM3D, QStringLiteral("HOSTILE.OBJ"),
                                     {bad, CModelFixture::unitSquare(1)}));
    QVERIFY(addProject(*fx, {placed("HOSTILE.OBJ", 45, 5), placed("HOSTILE.OBJ", 45, 6)}));
    auto project = openLoaded();
    QVERIFY(!project->isLoading());
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);
    QVERIFY(project->add3D(QStringLiteral("HOSTILE.OBJ"), QStringLiteral("HOSTILEN.OBJ"), 45, 7));

    const QString script = joined(project->jsLines) + scripts(spy).join(QString());
    // The script also contains the model's names, so the name chosen for this test must contain
    // neither "nan" nor "inf".
    QVERIFY2(!script.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
                 !script.contains(QLatin1String("inf"), Qt::CaseInsensitive),
             qPrintable(script));
    for (int id = 0; id < 3; ++id) {
        const QPolygonF footprint = project->object(id)->footprintItem->polygon();
        // The bounds are those of the whole square, for the two loaded objects and for the added
        // one. One corner that is not finite would spoil the rectangle.
        QCOMPARE(footprint.boundingRect(), QRectF(-1, 0, 1, 1));
    }
}

void TestScenery3D::reverseFinishKeepsRowOrder()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 3));
    QVERIFY(addModel(*fx, QStringLiteral("B.OBJ"), 4));
    QVERIFY(addModel(*fx, QStringLiteral("C.OBJ"), 5));
    QVERIFY(addProject(*fx, {placed("C.OBJ", 45, 3), placed("A.OBJ", 45, 1), placed("B.OBJ", 45, 2),
                             placed("A.OBJ", 45, 4)}));
    HeldResults held;
    auto project = std::make_unique<CScenery3D>(kScene);
    QSignalSpy loaded(project.get(), &CScenery3D::LoadScene);
    project->loadScenery();
    // Four objects use three models, so three results are held.
    QTRY_COMPARE_WITH_TIMEOUT(held.count(), 3, 20000);
    QVERIFY(held.post(QStringLiteral("C.OBJ")));
    // A result is applied to its objects as soon as it arrives. The sorted rows are A, A, B, C,
    // which makes C.OBJ object 3.
    QTRY_COMPARE_WITH_TIMEOUT(project->object(3)->modelType, 5, 20000);
    QVERIFY(project->isLoading());
    QVERIFY(held.post(QStringLiteral("B.OBJ")));
    QTRY_COMPARE_WITH_TIMEOUT(project->object(2)->modelType, 4, 20000);
    QCOMPARE(loaded.count(), 0);
    QVERIFY(held.post(QStringLiteral("A.OBJ")));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 20000);

    // The outlines were computed as the results came: C, then B, then A.
    const QString text = log->toPlainText();
    QVERIFY(text.indexOf(QLatin1String("C.OBJ")) < text.indexOf(QLatin1String("B.OBJ")));
    QVERIFY(text.indexOf(QLatin1String("B.OBJ")) < text.indexOf(QLatin1String("A.OBJ")));
    const QString script = joined(project->jsLines);
    QStringList markers;
    for (const QString& line : qAsConst(project->jsLines)) {
        // Takes the text between the first pair of double quotes, which is the marker name.
        if (line.startsWith(QLatin1String("addOBJMarker")))
            markers << line.section(QLatin1Char('"'), 1, 1);
    }
    // The scripts keep the row order even though the results came in reverse, because the page's
    // list of outlines is addressed by id.
    QCOMPARE(markers, QStringList({"A.OBJ 0", "A.OBJ 1", "B.OBJ 2", "C.OBJ 3"}));
    QVERIFY(script.endsWith(QStringLiteral("\nadd3DPolyMarker(path,5);")));
    QCOMPARE(project->object(0)->modelType, 3);
    QCOMPARE(project->object(1)->modelType, 3);
    QCOMPARE(log->toPlainText().split(QLatin1Char('\n')).last(), QStringLiteral("Chargement terminé"));
}

void TestScenery3D::databaseErrorDuringLoad()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QVERIFY(addProject(*fx, {placed("A.OBJ", 45, 1), placed("A.OBJ", 45, 2)}));
    QVERIFY(TestSql::exec(fx->m3d(), QStringLiteral("ALTER TABLE MOD RENAME TO MOD_AWAY")));
    auto project = openLoaded();
    QCOMPARE(project->objects.size(), 2);
    const QStringList logLines = log->toPlainText().split(QLatin1Char('\n'));
    // Two objects of the one model give two error lines, and the closing line makes three.
    QCOMPARE(logLines.size(), 3);
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(
            logLines.at(i).startsWith(QStringLiteral("CObject3D::readFromM3D : erreur de la base M3D pour "
                                                     "l'objet A.OBJ : ")),
            qPrintable(logLines.at(i)));
    }
    QCOMPARE(logLines.last(), QStringLiteral("Chargement terminé"));
    // A model that could not be read is not reported as missing. The folder was created above, so
    // the absence of the file does not come from a missing folder.
    QVERIFY(!QFile::exists(QStringLiteral("data/missingFiles.txt")));
    QCOMPARE(project->object(0)->modelType, 0);
    QVERIFY(TestSql::exec(fx->m3d(), QStringLiteral("ALTER TABLE MOD_AWAY RENAME TO MOD")));
}

void TestScenery3D::sceneMoveDuringLoad()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 3));
    QVERIFY(addModel(*fx, QStringLiteral("B.OBJ"), 4));
    QVERIFY(addProject(*fx, {placed("A.OBJ", 45, 1), placed("B.OBJ", 45, 2)}));
    HeldResults held;
    auto project = std::make_unique<CScenery3D>(kScene);
    QSignalSpy loaded(project.get(), &CScenery3D::LoadScene);
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);
    project->loadScenery();
    QTRY_COMPARE_WITH_TIMEOUT(held.count(), 2, 20000);
    QPointer<CObject3D> first = project->object(0);

    // The main window's scene move, in the middle of the load.
    fx->settings->object3DCounter = 0;
    project->translateScene(QPointF(3600.0, 0));
    project->updateMap();
    // The move and the reload wait for the running load. Clearing the page or deleting the objects
    // now would pull them from under the results still to come.
    QCOMPARE(spy.count(), 0);
    QVERIFY(first);
    QVERIFY(project->isLoading());

    held.passThrough();
    // The first signal ends the interrupted load, the second the reload that was put off. The
    // results of the reload go straight through the hook.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!project->isLoading(), 20000);
    QCoreApplication::processEvents();
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(scripts(spy), QStringList({QStringLiteral("clearAll3DPolyMarker();"),
                                        QStringLiteral("clearAllOBJMarker();")}));
    // The reload replaced the objects instead of moving the old ones.
    QVERIFY(!first);
    QCOMPARE(project->objects.size(), 2);
    QCOMPARE(project->object(0)->lon, 2 * 3600.0);
    QCOMPARE(project->object(1)->lon, 3 * 3600.0);
    QCOMPARE(project->object(1)->modelType, 4);
    // Two markers and not four: the scripts of the first load are dropped before the second adds
    // its own.
    QCOMPARE(joined(project->jsLines).count(QStringLiteral("addOBJMarker")), 2);
    // The reload cleared the log of the first load.
    QCOMPARE(log->toPlainText().count(QStringLiteral("Chargement terminé")), 1);
    QVERIFY(log->toPlainText().endsWith(QStringLiteral("Chargement terminé")));
}

void TestScenery3D::commandsDuringLoad()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 3));
    QVERIFY(addProject(*fx, {placed("A.OBJ", 45, 1), placed("A.OBJ", 45, 2)}));
    HeldResults held;
    auto project = std::make_unique<CScenery3D>(kScene);
    CView3DProp panel;
    fx->settings->view3DProp = &panel;
    project->loadScenery();
    // Both objects share one model, so a single held result keeps the project loading.
    QTRY_COMPARE_WITH_TIMEOUT(held.count(), 1, 20000);
    panel.setItem(project->object(0));
    // The panel's preview reports the fixture model's missing picture; the commands below ask nothing.
    fx->prompts.asked.clear();
    QSignalSpy spy(project.get(), &CScenery3D::aEvaluateJS);
    // This answer would fill in and accept the chooser, so the refusal below is due to the load
    // and not to a cancelled dialog.
    fx->prompts.dialogs.enqueue([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("edObjDay"))->setText(QStringLiteral("A.OBJ"));
        return int(QDialog::Accepted);
    });

    QVERIFY(!project->add3D(QStringLiteral("A.OBJ"), QStringLiteral("AN.OBJ"), 1, 1));
    QVERIFY(!project->add3DObjWithDialog(1, 1));
    QVERIFY(!project->dup3DObj(QStringLiteral("A.OBJ"), 1, 1));
    // This command and the edits after it return nothing, so their refusal shows only in what
    // stays unchanged: no script, no question, no changed cell.
    project->del3DObj(QStringLiteral("A.OBJ 0"));
    project->movePoly(0, 10, 10);
    project->change3DObjLat(10);
    project->change3DObjLon(10);
    project->rotate3DObj(10);
    QVERIFY(!project->move3DObj(0, 10, 10, 0, true));
    QVERIFY(!project->set3DObjOrientation(0, 10));
    QVERIFY(!project->updateCurObj(0));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(fx->prompts.asked.size(), 0);
    QCOMPARE(project->objects.size(), 2);
    QCOMPARE(project->objModel->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < CObjTableModel::kColumnCount; ++c)
            QVERIFY(!project->objModel->isDirty(project->objModel->index(row, c)));
    }
    QCOMPARE(project->object(0)->lat, 45 * 3600.0);
    QCOMPARE(project->object(0)->yori, 0.0);
    QVERIFY(!project->modified);
    QCOMPARE(project->curId, -1);

    held.passThrough();
    QTRY_VERIFY_WITH_TIMEOUT(!project->isLoading(), 20000);
    // The same call that was refused above now works, so the refusal ends with the load.
    QVERIFY(project->updateCurObj(0));
    fx->settings->view3DProp = nullptr;
}

void TestScenery3D::destroyDuringLoad()
{
    QVERIFY(addModel(*fx, QStringLiteral("A.OBJ"), 3));
    QVector<Placed> rows;
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        // Pads the number to two digits, so that sorting by name gives the numeric order and
        // M00.OBJ is the first job.
        names << QStringLiteral("M%1.OBJ").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(addModel(*fx, names.last(), 3));
        rows << placed(names.last(), 45, i);
    }
    QVERIFY(addProject(*fx, rows));
    QSemaphore started;
    QSemaphore gate;
    std::atomic<int> reached{0};
    CModelJob::setPostHook([&](const QString& model, const std::function<void()>& post) {
        ++reached;
        // The first job holds the pool's only thread, so the others wait in the queue.
        if (model == QLatin1String("M00.OBJ")) {
            started.release();
            // Blocks the pool thread inside the job until the gate is released, so the destruction
            // below happens with one job running and eleven queued.
            gate.acquire();
        }
        post();
    });
    auto project = std::make_unique<CScenery3D>(kScene);
    // Set before the load, since with more threads other jobs would run next to the blocked one
    // and the count at the end would not be 1.
    project->loaderPool()->setMaxThreadCount(1);
    // A check that fails below must not leave the job holding the pool the project waits for.
    struct LetGo
    {
        QSemaphore& gate;
        ~LetGo() { gate.release(); }
    } letGo{gate};
    // LetGo was declared after the project, so on an early return it opens the gate before the
    // project's destructor waits for the pool.
    QSignalSpy loaded(project.get(), &CScenery3D::LoadScene);
    project->loadScenery();
    QVERIFY(started.tryAcquire(1, 20000));
    QList<QPointer<CObject3D>> placedObjects;
    // The objects must go with the project although their models never arrived; these guarded
    // pointers show it.
    for (CObject3D* one : qAsConst(project->objects))
        placedObjects << one;
    QCOMPARE(placedObjects.size(), 12);
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(CModelJob::liveCount(), 12);

    // The running job is let go only once the queued ones are gone, that is, once the destructor
    // has cleared the queue and waits.
    std::thread releaser([&]() {
        QDeadlineTimer deadline(20000);
        while (CModelJob::liveCount() > 1 && !deadline.hasExpired())
            std::this_thread::yield();
        gate.release();
    });
    project.reset();
    releaser.join();
    // The running job posted its result while the project was being destroyed. Processing the
    // events shows that the late result reaches nothing.
    QCoreApplication::processEvents();
    CModelJob::setPostHook({});
    // Only the first job got as far as its post; the queued ones were removed without running.
    QCOMPARE(reached.load(), 1);
    QCOMPARE(CModelJob::liveCount(), 0);
    for (const QPointer<CObject3D>& one : qAsConst(placedObjects))
        QVERIFY(!one);
    for (const QString& name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("M3D-job-")), qPrintable(name));
    QCOMPARE(fx->settings->object3DCounter, 0);
    QVERIFY(!log->toPlainText().contains(QStringLiteral("Chargement terminé")));
}

// The tests create widgets and dialogs, which need an application object; this main function
// creates it and runs the slots. The include after it brings in the meta-object code of the test
// class, needed because the class is declared in a source file.
QTEST_MAIN(TestScenery3D)
#include "tst_scenery3d.moc"
