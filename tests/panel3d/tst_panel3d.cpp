/*
 * Tests the property panel CView3DProp without a main window. init() writes one category and two
 * models into a fresh fixture and creates the panel; load() stores a project of one object and
 * waits for it to load, and show() also hands that object to the panel. The tests then compare the
 * panel's widgets, the object's own fields and the preview with expected values. The panel and the
 * project use the fixture's settings and databases, so both are destroyed before it.
 */
#include "cdialog3dobj.h"
#include "cglwidget.h"
#include "cmodelfixture.h"
#include "cobject3d.h"
#include "cscenery3d.h"
#include "csceneryglobalvar.h"
#include "cview3dprop.h"
#include "ui_cdialog3dobj.h"
#include "ui_cview3dprop.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using Placed = CDemoInstall::PlacedObject;

namespace {

const QString kScene = QStringLiteral("SCENE");

} // namespace

// The object panel on its own, over a loaded project of the fixture's models.
class TestPanel3D : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheObject_data();
    void showsTheObject();
    void headingFromARowIsShownAtOnce_data();
    void headingFromARowIsShownAtOnce();
    void categoryOfAnotherObjectIsNotKept();
    void stepBoxes_data();
    void stepBoxes();
    void headingEditsOnlyWhenEnabled();
    void previewGetsEveryPartOfTheDayModel();
    void previewIsMadeWhenThePanelIsFirstShown_data();
    void previewIsMadeWhenThePanelIsFirstShown();
    void typeButtonOpensTheChooser();

private:
    // Latitude and longitude are in seconds of arc, the heading in degrees. The result is null
    // when the project can't be written or doesn't load in time, so callers check it first. The
    // object belongs to project and goes when that is reset.
    CObject3D* load(double latS, double lonS, double yori, const QString& model = QStringLiteral("TREE.OBJ"));
    CObject3D* show(double latS, double lonS, double yori, const QString& model = QStringLiteral("TREE.OBJ"));

    // Members are destroyed in reverse order, which gives the order cleanup() uses: panel, then
    // project, then fixture.
    std::unique_ptr<CModelFixture> fx;
    std::unique_ptr<CScenery3D> project;
    std::unique_ptr<CView3DProp> panel;
};

void TestPanel3D::init()
{
    fx = std::make_unique<CModelFixture>();
    QVERIFY2(fx->valid, qPrintable(fx->install.error()));
    // Category 12 is the one given to the parts of TREE.OBJ below, so its type text can be found.
    QVERIFY(CDemoInstall::writeScnRow(fx->settings->connM3D, 12, QStringLiteral("Nature"),
                                      QStringLiteral("Arbres")));
    QVERIFY(CDemoInstall::writeModel(
        fx->settings->connM3D, QStringLiteral("TREE.OBJ"),
        {CModelFixture::unitSquare(12), CModelFixture::unitSquare(12), CModelFixture::unitSquare(12)}));
    QVERIFY(CDemoInstall::writeModel(fx->settings->connM3D, QStringLiteral("ROCK.OBJ"),
                                     {CModelFixture::unitSquare(40)}));
    panel = std::make_unique<CView3DProp>();
    fx->settings->view3DProp = panel.get();
    // Edits made in the panel don't reach the object until a test turns this on.
    fx->settings->prop3DEnabled = false;
}

void TestPanel3D::cleanup()
{
    panel.reset();
    project.reset();
    // fx can be empty or without settings when init() stopped early. The settings hold a plain
    // pointer, which would otherwise still lead to the panel destroyed above.
    if (fx && fx->settings)
        fx->settings->view3DProp = nullptr;
    fx.reset();
    CTestInstall::closeAllConnections();
}

CObject3D* TestPanel3D::load(double latS, double lonS, double yori, const QString& model)
{
    if (!CDemoInstall::writeProject(fx->settings->connOBJ, kScene, {1700000000},
                                    {CModelFixture::placed(model, latS, lonS, yori)}))
        return nullptr;
    project = std::make_unique<CScenery3D>(kScene);
    project->loadScenery();
    // The load can still be running when loadScenery() returns. The wait runs the event loop until
    // it ends; a load that takes more than 20 seconds counts as failed.
    if (!QTest::qWaitFor([&]() { return !project->isLoading(); }, 20000))
        return nullptr;
    return project->object(0);
}

CObject3D* TestPanel3D::show(double latS, double lonS, double yori, const QString& model)
{
    CObject3D* shown = load(latS, lonS, yori, model);
    if (shown)
        panel->setItem(shown);
    return shown;
}

void TestPanel3D::showsTheObject_data()
{
    QTest::addColumn<double>("yori");
    QTest::addColumn<double>("lonS");
    QTest::addColumn<double>("heading"); // shown, and stored back into the object
    QTest::addColumn<int>("slider");
    QTest::addColumn<double>("boxLon");
    QTest::addColumn<QString>("lonText");
    QTest::newRow("negative heading")
        << -30.0 << 2.0 * 3600 << 330.0 << 330 << 7200.0 << "002° 00' 00.00\" E";
    // The longitude box runs eastward through the full circle, in seconds of arc: -36000 becomes
    // 1296000 - 36000 = 1260000. The text beside it still says 10 degrees west.
    QTest::newRow("west longitude") << 45.0 << -36000.0 << 45.0 << 45 << 1260000.0 << "010° 00' 00.00\" W";
    QTest::newRow("a turn and more") << 725.0 << 0.0 << 5.0 << 5 << 0.0 << "000° 00' 00.00\" E";
}

void TestPanel3D::showsTheObject()
{
    QFETCH(double, yori);
    QFETCH(double, lonS);
    QFETCH(double, heading);
    QFETCH(int, slider);
    QFETCH(double, boxLon);
    QFETCH(QString, lonText);
    CObject3D* shown = show(45.5 * 3600, lonS, yori);
    QVERIFY(shown);
    const Ui::CView3DProp* ui = panel->ui;
    QCOMPARE(shown->yori, heading);
    QCOMPARE(ui->spinHeading->value(), heading);
    QCOMPARE(ui->hsHeading->value(), slider);
    QCOMPARE(ui->sbLon->value(), boxLon);
    QCOMPARE(ui->sbLat->value(), 45.5 * 3600);
    QCOMPARE(ui->edLon->text(), fx->settings->longitudeToDms(boxLon, true));
    // Of lonText only the last character, the hemisphere letter, is compared; the digits are
    // covered by the comparison with longitudeToDms() above.
    QVERIFY2(ui->edLon->text().endsWith(lonText.right(1)), qPrintable(ui->edLon->text()));
    QCOMPARE(ui->edLat->text(), fx->settings->latitudeToDms(45.5 * 3600, true));
    QCOMPARE(ui->leTile->text(), QString::number(shown->qgt));
    QCOMPARE(ui->edName->text(), QStringLiteral("TREE.OBJ 0"));
    QCOMPARE(ui->edObjmDay->text(), QStringLiteral("TREE.OBJ"));
    QCOMPARE(ui->edObjnDay->text(), QStringLiteral("TREEN.OBJ"));
    QCOMPARE(ui->edType3D->toPlainText(), QStringLiteral("Nature\n-> Arbres"));
}

void TestPanel3D::headingFromARowIsShownAtOnce_data()
{
    QTest::addColumn<double>("yori");
    QTest::addColumn<double>("heading");
    const double inf = std::numeric_limits<double>::infinity();
    // 1e20 - 360 == 1e20: a wrap that takes turns off one by one never ends there.
    QTest::newRow("1e20") << 1e20 << 280.0;
    // 1000 leaves 280 when divided by 360, and 2800 leaves 280 again, so higher powers of ten do
    // too. Hence 1e20 gives 280, -1e20 gives 360 - 280 = 80, and 1e12 + 45 gives 325.
    QTest::newRow("-1e20") << -1e20 << 80.0;
    QTest::newRow("a thousand million turns and 45") << 1e12 + 45 << 325.0;
    // A heading that isn't a finite number has no remainder and becomes 0.
    QTest::newRow("NaN") << std::nan("") << 0.0;
    QTest::newRow("inf") << inf << 0.0;
    QTest::newRow("-inf") << -inf << 0.0;
    QTest::newRow("725") << 725.0 << 5.0;
    QTest::newRow("-30") << -30.0 << 330.0;
}

void TestPanel3D::headingFromARowIsShownAtOnce()
{
    QFETCH(double, yori);
    QFETCH(double, heading);
    // SQLite stores a NaN as NULL, so that heading is put on the loaded object instead.
    CObject3D* shown = load(45 * 3600, 5 * 3600, std::isnan(yori) ? 0.0 : yori);
    QVERIFY(shown);
    if (std::isnan(yori))
        shown->yori = yori;
    else
        QCOMPARE(shown->yori, yori);
    QElapsedTimer timer;
    timer.start();
    panel->setItem(shown);
    // An endless wrap would hang in setItem(); this limit catches one that ends but takes time in
    // proportion to the number of turns.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(shown->yori, heading);
    QCOMPARE(panel->ui->spinHeading->value(), heading);
    QCOMPARE(panel->ui->hsHeading->value(), int(heading));
}

void TestPanel3D::categoryOfAnotherObjectIsNotKept()
{
    QVERIFY(show(45 * 3600, 5 * 3600, 0));
    // The text must be filled first, or the empty text expected at the end would prove nothing.
    QVERIFY(!panel->ui->edType3D->toPlainText().isEmpty());
    // ROCK.OBJ's category 40 has no SCN row.
    QVERIFY(CDemoInstall::writeProject(
        fx->settings->connOBJ, QStringLiteral("OTHER"), {1700000001},
        {CModelFixture::placed(QStringLiteral("ROCK.OBJ"), 45 * 3600, 5 * 3600, 0)}));
    // This project is destroyed at the end of the test while the panel still shows its object; the
    // panel's pointer becomes null by itself, as headingEditsOnlyWhenEnabled() checks.
    CScenery3D other(QStringLiteral("OTHER"));
    other.loadScenery();
    QVERIFY(QTest::qWaitFor([&]() { return !other.isLoading(); }, 20000));
    panel->setItem(other.object(0));
    QCOMPARE(panel->ui->edType3D->toPlainText(), QString());
    QCOMPARE(panel->ui->edObjmDay->text(), QStringLiteral("ROCK.OBJ"));
}

void TestPanel3D::stepBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("step");
    QTest::newRow("1.00") << "cbL100" << 1.0;
    QTest::newRow("0.10") << "cbL10" << 0.1;
}

void TestPanel3D::stepBoxes()
{
    QFETCH(QString, box);
    QFETCH(double, step);
    const Ui::CView3DProp* ui = panel->ui;
    QVERIFY(ui->cbL1->isChecked());
    QCOMPARE(ui->sbLat->singleStep(), 0.01);
    panel->findChild<QAbstractButton*>(box)->click();
    for (QDoubleSpinBox* spin : {ui->sbLat, ui->sbLon}) {
        spin->setValue(1000);
        spin->stepUp();
        // QCOMPARE allows a small relative error between doubles, so 1000 + 0.1 needs no exact
        // binary match.
        QCOMPARE(spin->value(), 1000 + step);
    }
    ui->cbL1->click();
    QCOMPARE(ui->sbLon->singleStep(), 0.01);
}

void TestPanel3D::headingEditsOnlyWhenEnabled()
{
    CObject3D* shown = show(45 * 3600, 5 * 3600, 10);
    QVERIFY(shown);
    QSignalSpy changed(panel.get(), &CView3DProp::changed3D);
    fx->settings->prop3DEnabled = false;
    panel->ui->spinHeading->setValue(100);
    // QSlider sends sliderMoved only while a user drags the handle, not on setValue(), so the
    // tests emit it themselves to imitate a drag.
    emit panel->ui->hsHeading->sliderMoved(120);
    QCOMPARE(shown->yori, 10.0);
    QCOMPARE(changed.count(), 0);

    fx->settings->prop3DEnabled = true;
    emit panel->ui->hsHeading->sliderMoved(120);
    QCOMPARE(shown->yori, 120.0);
    QCOMPARE(panel->ui->spinHeading->value(), 120.0);
    // One drag also changes the spin box, so the number of signals is left open; only the first
    // one's argument is checked.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.first().at(0).toBool(), true);

    // The object gone: the panel lets go of it, and an edit reaches nothing.
    project.reset();
    QVERIFY(!panel->object);
    changed.clear();
    panel->ui->spinHeading->setValue(200);
    QCOMPARE(changed.count(), 0);
}

void TestPanel3D::previewGetsEveryPartOfTheDayModel()
{
    QVERIFY(show(45 * 3600, 5 * 3600, 0));
    const CGLWidget* preview = panel->preview();
    QCOMPARE(preview->objectName(), QStringLiteral("viewOpenGL"));
    QCOMPARE(preview->parts.size(), 3);
    // The first view holds the model whole, its middle in the middle: the unit square, its x
    // negated by the read.
    QCOMPARE(preview->centre, QVector3D(-0.5f, 0.5f, 0));
    // The square's corners lie half a diagonal, about 0.7071, from its centre, which gives a zoom
    // of 0.45 / 0.7071, about 0.6364.
    QVERIFY(qAbs(preview->zoom - 0.45 / (std::sqrt(2.0) / 2)) < 1e-5);
    // Another object's model takes the place of the earlier parts.
    QVERIFY(CDemoInstall::writeProject(
        fx->settings->connOBJ, QStringLiteral("OTHER"), {1700000001},
        {CModelFixture::placed(QStringLiteral("ROCK.OBJ"), 45 * 3600, 5 * 3600, 0),
         CModelFixture::placed(QStringLiteral("NONE.OBJ"), 45 * 3600, 5 * 3600, 0)}));
    CScenery3D other(QStringLiteral("OTHER"));
    other.loadScenery();
    QVERIFY(QTest::qWaitFor([&]() { return !other.isLoading(); }, 20000));
    // The object is looked up by model name, so the test doesn't depend on the order in which the
    // two were loaded.
    panel->setItem(other.object(other.indexOfObject(QStringLiteral("ROCK.OBJ"))));
    QCOMPARE(preview->parts.size(), 1);
    // A model the database does not hold: the placeholder.
    panel->setItem(other.object(other.indexOfObject(QStringLiteral("NONE.OBJ"))));
    QCOMPARE(preview->parts.size(), 0);
    QCOMPARE(preview->zoom, CGLWidget::kStartZoom);
}

void TestPanel3D::previewIsMadeWhenThePanelIsFirstShown_data()
{
    QTest::addColumn<bool>("inStack");
    QTest::newRow("shown on its own") << false;
    QTest::newRow("turned to in the property stack") << true;
}

void TestPanel3D::previewIsMadeWhenThePanelIsFirstShown()
{
    QFETCH(bool, inStack);
    // Creating the panel makes no preview; a CGLWidget child may appear only once the panel
    // becomes visible.
    QVERIFY(!panel->findChild<CGLWidget*>());
    QStackedWidget stack;
    if (inStack) {
        stack.addWidget(new QWidget);
        stack.addWidget(panel.get());
        stack.resize(300, 800);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        // Hidden behind the first page, the panel needs no preview yet.
        QVERIFY(!panel->findChild<CGLWidget*>());
        stack.setCurrentWidget(panel.get());
    } else {
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }
    auto* preview = panel->findChild<CGLWidget*>(QStringLiteral("viewOpenGL"));
    QVERIFY(preview);
    QCOMPARE(preview->parentWidget(), panel->ui->frameOpenGL);
    QVERIFY(preview->isVisible());
    // The layout gives the preview its size through later events, so the check is repeated while
    // events run.
    QTRY_VERIFY(preview->width() >= preview->minimumSizeHint().width() &&
                preview->height() >= preview->minimumSizeHint().height());
    QVERIFY(preview->parts.isEmpty());
    // The window around it is a plain raster window, as the program makes them all; the preview
    // draws in a window of its own: the placeholder cube on the grey background.
    QCOMPARE(preview->window()->windowHandle()->surfaceType(), QSurface::RasterSurface);
    QImage frame;
    // Draws a frame and reads it back. The corner pixel lies outside the cube, so light grey there
    // means that the background was really painted; the frame is kept for the look at the centre
    // pixel.
    const auto drawn = [&] {
        preview->updateGL();
        frame = preview->grabFrameBuffer();
        return QColor(frame.pixel(0, 0)) == QColor(Qt::lightGray);
    };
    QTRY_VERIFY(drawn());
    const QColor centre(frame.pixel(frame.width() / 2, frame.height() / 2));
    QVERIFY2(centre != QColor(Qt::lightGray), qPrintable(centre.name()));
    // The object shown afterwards goes into that same preview.
    QVERIFY(show(45 * 3600, 5 * 3600, 0));
    QCOMPARE(panel->preview(), preview);
    QCOMPARE(panel->findChildren<CGLWidget*>().size(), 1);
    QCOMPARE(preview->parts.size(), 3);
    if (inStack) {
        // The stack has become the panel's parent and would delete it at the end of this function,
        // although the unique_ptr owns it. removeWidget() doesn't change the parent, so that is
        // cleared separately.
        stack.removeWidget(panel.get());
        panel->setParent(nullptr);
    }
}

void TestPanel3D::typeButtonOpensTheChooser()
{
    QVERIFY(show(45 * 3600, 5 * 3600, 0));
    QString search;
    bool tableShown = false;
    fx->prompts.dialogs.enqueue([&](QDialog* dialog) {
        auto* chooser = qobject_cast<CDialog3DObj*>(dialog);
        if (chooser) {
            search = chooser->ui->edSearch3D->text();
            // The chooser is never shown here, so isVisible() would be false for its children in
            // any case. isHidden() tells whether the table itself was hidden.
            tableShown = !chooser->ui->type3DView->isHidden();
        }
        return int(QDialog::Accepted);
    });
    const QString before = project->object(0)->mday;
    panel->ui->pbChg3DType->click();
    QCOMPARE(fx->prompts.count(QStringLiteral("dialog")), 1);
    QCOMPARE(search, QStringLiteral("TREE.OBJ"));
    QVERIFY(tableShown);
    // Accepting the chooser with the model it started with is no edit: the object keeps its model
    // and the project stays unmarked.
    QCOMPARE(project->object(0)->mday, before);
    QVERIFY(!project->modified);
}

QTEST_MAIN(TestPanel3D)
#include "tst_panel3d.moc"
