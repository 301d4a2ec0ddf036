#include "cairport.h"
#include "capron.h"
#include "cmodalguard.h"
#include "cpromptrecorder.h"
#include "cscenery3d.h"
#include "csceneryglobalvar.h"
#include "ctaxiprojectfile.h"
#include "ctaxiscene.h"
#include "ctestinstall.h"
#include "cview3dprop.h"
#include "itemkind.h"
#include "mainwindow.h"
#include "testsql.h"
#include "ui_cview3dprop.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QAction>
#include <QDataWidgetMapper>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QSqlRelationalTableModel>
#include <QToolBox>
#include <QWebView>
#include <QtTest>

#include <memory>

#include <cmath>

using TestSql::exec;
using TestSql::scalar;

namespace {

const QString kUnsaved = QStringLiteral("QToolButton {background-color: rgb(255, 118, 108)}");
const QString kSaved = QStringLiteral("QToolButton {}");

// The three questions, by what they ask about.
const QString kAirportQuestion =
    QStringLiteral("Des modifications ont été effectuées.\nEtes vous sur de fermer LFPG ?\n");
const QString kPlanQuestion =
    QStringLiteral("Le projet 2D LFPG a été modifié.\nEnregistrer les modifications ?");
const QString kSceneQuestion =
    QStringLiteral("Des modifications ont été effectuées.\nEtes vous sur de fermer LFPG_DEMO.\n");

// Points of the LFPG plan that lie on nothing but the plan's background.
const QList<QPointF> kFreeChain = {QPointF(-3000, -9000), QPointF(-2000, -9000), QPointF(-2000, -8000),
                                   QPointF(-1000, -8000)};

// Mouse events sent to the viewport as the window system would, with the buttons held.
void sendMouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The main window on the demo installation, shown once its two map pages have loaded.
class Window : public MainWindow
{
public:
    Window()
    {
        QSignalSpy loaded2D(ui->map2D, &QWebView::loadFinished);
        QSignalSpy loaded3D(ui->map3D, &QWebView::loadFinished);
        if (!QTest::qWaitFor([&] { return !loaded2D.isEmpty() && !loaded3D.isEmpty(); }, 30000))
            qWarning() << "the map pages did not finish loading";
        resize(1400, 1000);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning() << "the window was not shown";
    }

    QString planFile() const { return settings->dirProject.filePath(QStringLiteral("LFPG/LFPG.XML")); }
    QSqlDatabase objDb() const { return QSqlDatabase::database(settings->connOBJ); }
    QSqlDatabase genDb() const { return QSqlDatabase::database(settings->connGEN); }

    // The view centred on p, and the pixel of p.
    QPoint pixelOf(const QPointF& p)
    {
        ui->taxiView->centerOn(p);
        return ui->taxiView->mapFromScene(p);
    }

    void click(const QPointF& p, bool twice = false)
    {
        const QPoint pixel = pixelOf(p);
        QWidget* viewport = ui->taxiView->viewport();
        sendMouse(viewport, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
        if (!twice)
            return;
        sendMouse(viewport, QEvent::MouseButtonDblClick, pixel, Qt::LeftButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
    }

    // The corners clicked one after the other after the button, the last one with a double click.
    void draw(QAbstractButton* insert, const QList<QPointF>& corners)
    {
        QTest::mouseClick(insert, Qt::LeftButton);
        for (int i = 0; i + 1 < corners.size(); ++i)
            click(corners.at(i));
        click(corners.last(), true);
    }

    // The 3D demo project opened with a double click on its name, its load waited for.
    bool openDemoProject()
    {
        side()->toolBox->setCurrentIndex(2);
        QListView* projects = side()->lv3DSceneList;
        QModelIndex name;
        for (int row = 0; row < sceneListModel->rowCount(); ++row) {
            if (sceneListModel->index(row, 0).data().toString() == QLatin1String("LFPG_DEMO"))
                name = sceneListModel->index(row, 0);
        }
        if (!name.isValid())
            return false;
        projects->scrollTo(name);
        const QPoint at = projects->visualRect(name).center();
        QTest::mouseClick(projects->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(projects->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return QTest::qWaitFor([&] { return scenery3D && side()->lv3DSceneDetail->isEnabled(); }, 20000);
    }

    // The first hangar of the demo project, by its row in the project's list.
    int hangarRow()
    {
        const QAbstractItemModel* rows = side()->lv3DSceneDetail->model();
        for (int row = 0; rows && row < rows->rowCount(); ++row) {
            if (rows->index(row, 6).data().toString() == QLatin1String("HANGAR.OBJ"))
                return row;
        }
        return -1;
    }

    // The hangar picked in the project's list and turned as the panel's heading box turns it.
    bool turnHangar(double heading)
    {
        const int row = hangarRow();
        if (row < 0)
            return false;
        QMetaObject::invokeMethod(this, "panel_lv3DSceneDetail_clicked",
                                  Q_ARG(QModelIndex, side()->lv3DSceneDetail->model()->index(row, 6)));
        if (!settings->view3DProp->object)
            return false;
        sRotatePoly(heading);
        return scenery3D->modified;
    }

    // An unsubmitted name in the airport's form.
    void renameAirport(const QString& name)
    {
        side()->leApt_name->setText(name);
        emit airport->aptMapper()->itemDelegate()->commitData(side()->leApt_name);
        airport->aptDirty = true;
    }

    int turnedHangars() const
    {
        return scalar(objDb(), QStringLiteral("SELECT COUNT(*) FROM OBJ WHERE yori = 120")).toInt();
    }
    QString storedAirportName() const
    {
        return scalar(genDb(), QStringLiteral("SELECT name FROM APT WHERE iden = 'LFPG'")).toString();
    }
};

// The centre of the only apron of a plan, in plan feet.
QPointF apronCentre(const QGraphicsScene& scene)
{
    for (QGraphicsItem* item : scene.items()) {
        if (item->data(1).toInt() == KindApron && !item->parentItem())
            return item->sceneBoundingRect().center();
    }
    return QPointF(qQNaN(), qQNaN());
}

// The centre of the apron a project file holds.
QPointF storedApronCentre(const QString& file)
{
    QGraphicsScene scene;
    if (!CTaxiProjectFile(&scene).load(file))
        return QPointF(qQNaN(), qQNaN());
    return apronCentre(scene);
}

bool near(const QPointF& a, const QPointF& b, double feet)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < feet;
}

QString pointText(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

// Whatever the user has not saved is asked about before the window goes: the airport's records, the
// 2D plan and the 3D project, in this order, each only when it holds an edit.
class TestUnsaved : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closeAsksInTurn_data();
    void closeAsksInTurn();

    void personClosesTheWindowWithEdits();

private:
    std::unique_ptr<CTestInstall> install;
    std::unique_ptr<CPromptRecorder> prompts;
    std::unique_ptr<CModalGuard> m_modalGuard;
};

void TestUnsaved::initTestCase()
{
    m_modalGuard = std::make_unique<CModalGuard>();
}

void TestUnsaved::init()
{
    // The installation the demo tool makes, without the downloaded airport data.
    CDemoInstall::Sources demo;
    demo.navaids = true;
    demo.models = true;
    demo.firstStart = true;
    install = std::make_unique<CTestInstall>(demo);
    QVERIFY2(install->isValid(), qPrintable(install->error()));
    prompts = std::make_unique<CPromptRecorder>();
}

void TestUnsaved::cleanup()
{
    const QString modalsClosed = m_modalGuard->takeClosed();
    QVERIFY2(modalsClosed.isEmpty(), qPrintable(modalsClosed));
    prompts.reset();
    CSceneryGlobalVar::destroyInstance();
    install.reset();
    CTestInstall::closeAllConnections();
}

void TestUnsaved::closeAsksInTurn_data()
{
    QTest::addColumn<QString>("edits");   // a: airport records, p: 2D plan, s: 3D project
    QTest::addColumn<QString>("refused"); // the save that fails: "p" or "s"
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("asked"); // the questions, in order
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("saved"); // what was written

    const int saveAll = QMessageBox::SaveAll;
    const int discard = QMessageBox::Discard;
    const int cancel = QMessageBox::Cancel;
    QTest::newRow("nothing to save") << ""
                                     << "" << QList<int>() << "" << true << "";
    QTest::newRow("airport, cancel") << "a"
                                     << "" << QList<int>{cancel} << "a" << false << "";
    QTest::newRow("airport, discard") << "a"
                                      << "" << QList<int>{discard} << "a" << true << "";
    QTest::newRow("airport, save all") << "a"
                                       << "" << QList<int>{saveAll} << "a" << true << "a";
    QTest::newRow("plan, cancel") << "p"
                                  << "" << QList<int>{cancel} << "p" << false << "";
    QTest::newRow("plan, discard") << "p"
                                   << "" << QList<int>{discard} << "p" << true << "";
    QTest::newRow("plan, save all") << "p"
                                    << "" << QList<int>{saveAll} << "p" << true << "p";
    QTest::newRow("plan, save all failing") << "p"
                                            << "p" << QList<int>{saveAll} << "p" << false << "";
    QTest::newRow("project, cancel") << "s"
                                     << "" << QList<int>{cancel} << "s" << false << "";
    QTest::newRow("project, discard") << "s"
                                      << "" << QList<int>{discard} << "s" << true << "";
    QTest::newRow("project, save all") << "s"
                                       << "" << QList<int>{saveAll} << "s" << true << "s";
    QTest::newRow("project, save all failing") << "s"
                                               << "s" << QList<int>{saveAll} << "s" << false << "";
    QTest::newRow("all three, discard each")
        << "aps"
        << "" << QList<int>{discard, discard, discard} << "aps" << true << "";
    QTest::newRow("all three, save all each")
        << "aps"
        << "" << QList<int>{saveAll, saveAll, saveAll} << "aps" << true << "aps";
    QTest::newRow("all three, plan cancelled") << "aps"
                                               << "" << QList<int>{discard, cancel} << "ap" << false << "";
    QTest::newRow("all three, plan's save failing")
        << "aps"
        << "p" << QList<int>{saveAll, saveAll} << "ap" << false << "a";
    QTest::newRow("all three, project cancelled")
        << "aps"
        << "" << QList<int>{saveAll, saveAll, cancel} << "aps" << false << "ap";
    QTest::newRow("plan and project, project's save failing")
        << "ps"
        << "s" << QList<int>{discard, saveAll} << "ps" << false << "";
}

void TestUnsaved::closeAsksInTurn()
{
    QFETCH(QString, edits);
    QFETCH(QString, refused);
    QFETCH(QList<int>, answers);
    QFETCH(QString, asked);
    QFETCH(bool, closed);
    QFETCH(QString, saved);
    Window w;
    const QString storedName = w.storedAirportName();

    // The 3D project first: opening it chooses its airport, LFPG.
    if (edits.contains(QLatin1Char('s'))) {
        QVERIFY(w.openDemoProject());
        QVERIFY(w.turnHangar(120));
    }
    if (edits.contains(QLatin1Char('p'))) {
        prompts->texts << QStringLiteral("LFPG");
        w.ui->btn2DProjectNew->click();
        w.draw(w.ui->btnInsertTaxi, {kFreeChain.at(0), kFreeChain.at(1)});
        QVERIFY(w.taxiScene->modified);
    }
    if (edits.contains(QLatin1Char('a'))) {
        if (w.airport->iden.isEmpty())
            w.sShowAptProperties(QStringLiteral("LFPG"));
        w.renameAirport(QStringLiteral("Roissy"));
    }
    if (refused == QLatin1String("p"))
        QVERIFY(QDir(w.settings->dirProject.path()).removeRecursively());
    if (refused == QLatin1String("s"))
        QVERIFY(exec(w.objDb(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON OBJ BEGIN "
                                               "SELECT RAISE(ABORT, 'refused'); END")));
    const int planNodes = w.taxiScene->items().size();
    prompts->asked.clear();
    for (int i = 0; i < answers.size(); ++i) {
        prompts->buttons << QMessageBox::StandardButton(answers.at(i));
        // A plan that is written says where, in a box of its own.
        if (asked.at(i) == QLatin1Char('p') && answers.at(i) == QMessageBox::SaveAll && refused != "p")
            prompts->buttons << QMessageBox::Ok;
    }

    QCOMPARE(w.close(), closed);

    QString questions;
    for (const CPromptRecorder::Asked& a : qAsConst(prompts->asked)) {
        if (a.text == kAirportQuestion)
            questions += QLatin1Char('a');
        else if (a.text == kPlanQuestion)
            questions += QLatin1Char('p');
        else if (a.text == kSceneQuestion)
            questions += QLatin1Char('s');
        else
            continue;
        QCOMPARE(a.buttons, QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(a.defaultButton, QMessageBox::Cancel);
    }
    QCOMPARE(questions, asked);
    QCOMPARE(w.isVisible(), !closed);

    QCOMPARE(w.storedAirportName(), saved.contains(QLatin1Char('a')) ? QStringLiteral("Roissy") : storedName);
    QCOMPARE(QFile::exists(w.planFile()), saved.contains(QLatin1Char('p')));
    QCOMPARE(w.turnedHangars(), saved.contains(QLatin1Char('s')) ? 1 : 0);
    if (closed)
        return;
    // The window stays with every edit that was not saved.
    if (edits.contains(QLatin1Char('a')) && !saved.contains(QLatin1Char('a')))
        QVERIFY(w.airport->aptDirty);
    if (edits.contains(QLatin1Char('p'))) {
        QCOMPARE(w.taxiScene->items().size(), planNodes);
        QCOMPARE(w.taxiScene->modified, !saved.contains(QLatin1Char('p')));
    }
    if (edits.contains(QLatin1Char('s'))) {
        QVERIFY(w.scenery3D);
        QVERIFY(w.scenery3D->modified);
        QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kUnsaved);
    }
}

// ---- A person's session ----

void TestUnsaved::personClosesTheWindowWithEdits()
{
    Window w;
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (!w.settings->showProperties)
        w.ui->cbShowProperties->trigger();

    // A new plan for LFPG with an apron, saved.
    prompts->texts << QStringLiteral("lfpg");
    QTest::mouseClick(w.ui->btn2DProjectNew, Qt::LeftButton);
    QCOMPARE(w.airport->iden, QStringLiteral("LFPG"));
    const QList<QPointF> corners = {QPointF(-3000, -9000), QPointF(-2000, -9000), QPointF(-2000, -8000),
                                    QPointF(-3000, -8000)};
    w.draw(w.ui->btnInsertApron, corners);
    const QPointF drawn = apronCentre(*w.taxiScene);
    QVERIFY2(near(drawn, QPointF(-2500, -8500), 20), qPrintable(pointText(drawn)));
    QTest::mouseClick(w.ui->btn2DProjectSave, Qt::LeftButton);
    QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), kSaved);
    QVERIFY2(near(storedApronCentre(w.planFile()), drawn, 1), qPrintable(pointText(drawn)));

    // The apron dragged 400 ft to the east: the Save button turns red.
    const QPoint from = w.pixelOf(drawn);
    const QPoint to = w.ui->taxiView->mapFromScene(drawn + QPointF(400, 0));
    QWidget* viewport = w.ui->taxiView->viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(viewport, QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const QPointF dragged = apronCentre(*w.taxiScene);
    QVERIFY2(near(dragged, drawn + QPointF(400, 0), 20), qPrintable(pointText(dragged)));
    QCOMPARE(w.ui->btn2DProjectSave->styleSheet(), kUnsaved);

    // The window closed: Cancel keeps it open with the dragged apron, and the file as it was.
    prompts->buttons << QMessageBox::Cancel;
    QVERIFY(!w.close());
    QCOMPARE(prompts->last(QStringLiteral("warning"))->text, kPlanQuestion);
    QVERIFY(w.isVisible());
    QVERIFY(near(apronCentre(*w.taxiScene), dragged, 1));
    QVERIFY(near(storedApronCentre(w.planFile()), drawn, 1));

    // The demo's 3D project opened and its first hangar turned from 80 to 120 in the panel.
    QVERIFY(w.openDemoProject());
    QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kSaved);
    const int row = w.hangarRow();
    QVERIFY(row >= 0);
    QListView* objects = w.side()->lv3DSceneDetail;
    const QModelIndex hangar = objects->model()->index(row, 6);
    objects->scrollTo(hangar);
    QTest::mouseClick(objects->viewport(), Qt::LeftButton, Qt::NoModifier,
                      objects->visualRect(hangar).center());
    const CView3DProp* panel = w.settings->view3DProp;
    QVERIFY(panel->object);
    QCOMPARE(panel->object->yori, 80.0);
    QDoubleSpinBox* heading = panel->ui->spinHeading;
    QVERIFY(heading->isVisible());
    QTest::mouseClick(heading, Qt::LeftButton);
    heading->selectAll();
    QTest::keyClicks(heading, QStringLiteral("120"));
    QTest::keyClick(heading, Qt::Key_Enter);
    QCOMPARE(panel->object->yori, 120.0);
    QCOMPARE(w.ui->btn3DProjectSave->styleSheet(), kUnsaved);
    QCOMPARE(w.turnedHangars(), 0);

    // The window closed again: Save All for the plan, then for the 3D project, and it goes.
    prompts->asked.clear();
    // The file saved before is replaced, which the user is asked first, and a plan that is written
    // says where, in a box of its own.
    prompts->buttons << QMessageBox::SaveAll << QMessageBox::Yes << QMessageBox::Ok << QMessageBox::SaveAll;
    QVERIFY(w.close());
    QStringList questions;
    for (const CPromptRecorder::Asked& a : qAsConst(prompts->asked)) {
        if (a.what == QLatin1String("warning"))
            questions << a.text;
    }
    QCOMPARE(questions, QStringList({kPlanQuestion, kSceneQuestion}));
    QVERIFY(!w.isVisible());
    const QPointF stored = storedApronCentre(w.planFile());
    QVERIFY2(near(stored, dragged, 1), qPrintable(pointText(stored)));
    QCOMPARE(w.turnedHangars(), 1);
}

QTEST_MAIN(TestUnsaved)
#include "tst_unsaved.moc"
