#include "../taxiitems/planfixture.h"
#include "csceneryglobalvar.h"
#include "ctaxicompiler.h"
#include "ctaxiscene.h"
#include "ctaxiview.h"
#include "ctestinstall.h"
#include "cviewnodeprop.h"
#include "itemkind.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <cmath>
#include <memory>
#include <utility>

// Lets InsertMode be stored in a QVariant, the form in which QSignalSpy keeps signal arguments;
// initTestCase adds the run-time registration under its name.
Q_DECLARE_METATYPE(InsertMode)

namespace {

// An absolute bound, used alike for matrix elements, zoom factors and scene coordinates.
// Coordinates reach 30000 here, where rounding errors of a double are still far below it.
constexpr double kTolerance = 1e-9;

// Records the keys the view hands on to its scene, which is where the base handling of the view
// sends them.
template <class Base> class KeyRecordingScene : public Base
{
public:
    // Forwards whatever the base constructor takes, so that the same template serves PlainScene,
    // made without arguments, and TaxiScene, made with a null pointer.
    template <class... Args> explicit KeyRecordingScene(Args&&... args) : Base(std::forward<Args>(args)...) {}

    // Keys in order of arrival, repeats included: a key delivered twice shows up as two entries,
    // which the exact list comparisons in the tests then reject.
    QList<int> pressed;
    QList<int> released;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The key is noted before the base sees it, so the log does not depend on what the base
        // does with it. The base call must stay, since CTaxiScene has to act on Escape in the
        // chain row of escape.
        pressed << event->key();
        Base::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        released << event->key();
        Base::keyReleaseEvent(event);
    }
};

using PlainScene = KeyRecordingScene<QGraphicsScene>;
using TaxiScene = KeyRecordingScene<CTaxiScene>;

bool near(const QPointF& a, const QPointF& b)
{
    return std::fabs(a.x() - b.x()) < kTolerance && std::fabs(a.y() - b.y()) < kTolerance;
}

bool near(const QTransform& a, const QTransform& b)
{
    // All nine elements are compared, so a stray projective part fails as well as a wrong scale or
    // translation.
    const double pairs[][2] = {{a.m11(), b.m11()}, {a.m12(), b.m12()}, {a.m13(), b.m13()},
                               {a.m21(), b.m21()}, {a.m22(), b.m22()}, {a.m23(), b.m23()},
                               {a.m31(), b.m31()}, {a.m32(), b.m32()}, {a.m33(), b.m33()}};
    for (const auto& pair : pairs) {
        if (std::fabs(pair[0] - pair[1]) > kTolerance)
            return false;
    }
    return true;
}

// Describes a transform for failure messages. It leaves out m13, m23 and m33, so two transforms
// that near tells apart only by those print the same text.
QString text(const QTransform& t)
{
    return QStringLiteral("(%1 %2 / %3 %4 / %5 %6)")
        .arg(t.m11())
        .arg(t.m12())
        .arg(t.m21())
        .arg(t.m22())
        .arg(t.m31())
        .arg(t.m32());
}

// Key events are built by hand: QTest presses every modifier key on its own before the key, which
// would start a hand drag on its Shift alone. The modifiers are those the event carries; a
// modifier key reports its own modifier as held.
void sendKey(QWidget* view, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event can live on the stack because sendEvent delivers it before returning and does not
    // take ownership. Its effects can therefore be checked on the next line, without running the
    // event loop.
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(view, &event);
}

void pressKey(QWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendKey(view, QEvent::KeyPress, key, modifiers);
}

void releaseKey(QWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendKey(view, QEvent::KeyRelease, key, modifiers);
}

// Mouse events are sent to the viewport as the window system would: QTest's widget mouseMove
// only moves the pointer.
void sendMouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    // Following Qt's convention, button is the one that caused the event and held is the state
    // after it: a left press carries left in both, a left release carries left and an empty held,
    // and a move carries no button.
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void moveMouse(QWidget* viewport, const QPoint& pos, Qt::MouseButtons held)
{
    sendMouse(viewport, QEvent::MouseMove, pos, Qt::NoButton, held);
}

// Reads step i from a spy on the aCenterOn overload that carries a QPointF. The index must be
// below the spy's count, so callers compare the counts first.
QPointF centerStep(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).toPointF();
}

} // namespace

// The view of the 2D plan: its zoom keys and limits, the arrows, the wheel, the Shift hand drag and
// its pan steps, the position it reports, and what it hands on to the scene.
class TestTaxiView : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests. A slot ending in _data supplies the rows for the
    // slot of the same name, and init and cleanup run around each row, so no row sees the view or
    // scene of another.
    void initTestCase();
    void init();
    void cleanup();

    void setUpForTheMapPage();

    // Zoom and pan by the keyboard
    void zoomLimits_data();
    void zoomLimits();
    void keyActions_data();
    void keyActions();
    void keysReachTheSceneOnce_data();
    void keysReachTheSceneOnce();
    void escape_data();
    void escape();

    // The wheel
    void wheel_data();
    void wheel();

    // The hand drag
    void handDrag_data();
    void handDrag();
    void panSteps_data();
    void panSteps();

    // What the main window hears
    void mousePosOnEveryMove_data();
    void mousePosOnEveryMove();
    void resizeReportedBeforeTheView_data();
    void resizeReportedBeforeTheView();
    void centreRequestAndSilentSignals();

    // A node dragged with the mouse
    void draggedNodeKeepsItsJunction_data();
    void draggedNodeKeepsItsJunction();

private:
    void makeView(QGraphicsScene* scene);

    // Made first and released last, so that it outlasts the scene, the view and the shared
    // settings object.
    std::unique_ptr<CTestInstall> m_install;
    // Owns the view, which is its child: resetting the window deletes the view too and leaves
    // m_view dangling until it is set again.
    std::unique_ptr<QWidget> m_window;
    // Owned here because a QGraphicsView does not own the scene it shows.
    std::unique_ptr<QGraphicsScene> m_scene;
    CTaxiView* m_view = nullptr;
};

void TestTaxiView::initTestCase()
{
    qRegisterMetaType<InsertMode>("InsertMode");
}

void TestTaxiView::init()
{
    // A failed check below returns from init before any scene or view exists, and QtTest then does
    // not run the test function, so tests may use m_view without a null check.
    m_install = std::make_unique<CTestInstall>(false);
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    auto* scene = new TaxiScene(nullptr);
    m_scene.reset(scene);
    makeView(scene);
}

void TestTaxiView::cleanup()
{
    // The view goes with the window while its scene is still alive. The settings object follows
    // the scene, since escape sets insertMode on that shared instance and the next row should not
    // inherit it.
    m_window.reset();
    m_view = nullptr;
    m_scene.reset();
    CSceneryGlobalVar::destroyInstance();
    m_install.reset();
}

// The view sits in a plain window, as in the main form, so that its resizes arrive at once.
void TestTaxiView::makeView(QGraphicsScene* scene)
{
    // On a second call this deletes the earlier view while m_scene still holds the scene it shows.
    // Callers that swap scenes must therefore call makeView before they reset m_scene.
    m_window.reset();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 800);
    m_view = new CTaxiView(m_window.get());
    // Placed by hand without a layout, so that the tests can resize the view directly. The mouse
    // points used below, up to (340, 250), lie well inside its 640 by 480 pixels.
    m_view->setGeometry(0, 0, 640, 480);
    // A null scene is allowed; the "no scene" row of escape uses it to press keys on a view that
    // shows nothing.
    if (scene) {
        // A fixed rectangle much larger than the view leaves room to scroll and does not grow when
        // items are added. Even at a scale of 0.02 it is 60000 * 0.02 = 1200 pixels wide, against
        // 640 for the view.
        scene->setSceneRect(-30000, -30000, 60000, 60000);
        m_view->setScene(scene);
    }
    // Qt holds back the resize event of a hidden widget until it is shown, so without this the
    // resize tests would find the old layout.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Checks the state the view is in before any input, which the later tests take as their starting
// point: no drag, no button down and the last mouse position at the origin.
void TestTaxiView::setUpForTheMapPage()
{
    QCOMPARE(m_view->settings, CSceneryGlobalVar::instance());
    // Without mouse tracking Qt delivers moves to a widget only while a button is held.
    QVERIFY(m_view->hasMouseTracking());
    // The cache mode is a flag set in Qt, so the expected enum value is wrapped to give QCOMPARE
    // the same type on both sides.
    QCOMPARE(m_view->cacheMode(), QGraphicsView::CacheMode(QGraphicsView::CacheBackground));
    QCOMPARE(m_view->viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
    QCOMPARE(m_view->contextMenuPolicy(), Qt::DefaultContextMenu);
    QCOMPARE(m_view->styleSheet(), QStringLiteral("background-color: transparent;"));
    QVERIFY(!m_view->handDragging);
    QVERIFY(!m_view->buttonDown);
    QCOMPARE(m_view->lastMousePos, QPoint(0, 0));
    QCOMPARE(m_view->dragMode(), QGraphicsView::NoDrag);
}

// ---------------------------------------------------------------------------------------------
// Zoom and pan by the keyboard

void TestTaxiView::zoomLimits_data()
{
    QTest::addColumn<QTransform>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QTransform>("end");
    QTest::addColumn<QList<double>>("zooms"); // every aZoomFactor, in order

    // Rows ask for more presses than there are zooms, so the surplus must change and report
    // nothing. Here 1.25 doubles to 2.5, 5 and 10; the fourth and fifth presses would give 20 and
    // are refused.
    QTest::newRow("'+' reaches 10 from 1.25") << QTransform::fromScale(1.25, 1.25) << int(Qt::Key_Plus) << 5
                                              << QTransform::fromScale(10, 10) << QList<double>{2.5, 5, 10};
    QTest::newRow("'+' stops at 8 from 1, 16 being too close")
        << QTransform() << int(Qt::Key_Plus) << 5 << QTransform::fromScale(8, 8) << QList<double>{2, 4, 8};
    // Four halvings lead from 0.32 to exactly 0.02, which is still allowed; the last two presses
    // would give 0.01 and do nothing.
    QTest::newRow("'-' reaches 0.02 from 0.32")
        << QTransform::fromScale(0.32, 0.32) << int(Qt::Key_Minus) << 6 << QTransform::fromScale(0.02, 0.02)
        << QList<double>{0.16, 0.08, 0.04, 0.02};
    // Five halvings give 1/32 = 0.03125. The next would be 0.015625, below the 0.02 that the row
    // above still reaches.
    QTest::newRow("'-' stops at 1/32 from 1, 1/64 being too far")
        << QTransform() << int(Qt::Key_Minus) << 7 << QTransform::fromScale(1.0 / 32, 1.0 / 32)
        << QList<double>{0.5, 0.25, 0.125, 0.0625, 0.03125};
    // Turned, the unit square's mapped width is the scale times sqrt 2: 5 is allowed as 7.07 wide,
    // its double is not, though its m11 would still be 7.07.
    QTest::newRow("turned 45 degrees, the mapped width decides")
        << QTransform().rotate(45).scale(5, 5) << int(Qt::Key_Plus) << 2
        << QTransform().rotate(45).scale(5, 5) << QList<double>{};
    // Halved to 0.02, it is still 0.028 wide though its m11 is 0.014; once more it would be too narrow.
    QTest::newRow("turned 45 degrees, halving by the mapped width")
        << QTransform().rotate(45).scale(0.04, 0.04) << int(Qt::Key_Minus) << 3
        << QTransform().rotate(45).scale(0.02, 0.02) << QList<double>{0.02 * std::sqrt(0.5)};
}

void TestTaxiView::zoomLimits()
{
    QFETCH(QTransform, start);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(QTransform, end);
    QFETCH(QList<double>, zooms);

    m_view->setTransform(start);
    // Created after setTransform, so that it holds just what the key presses send.
    QSignalSpy zoomSpy(m_view, &CTaxiView::aZoomFactor);
    for (int i = 0; i < presses; ++i)
        pressKey(m_view, key);

    QVERIFY2(near(m_view->transform(), end), qPrintable(text(m_view->transform())));
    // QCOMPARE leaves the function on a mismatch, which keeps the indexing below within the spy's
    // entries.
    QCOMPARE(zoomSpy.count(), zooms.count());
    for (int i = 0; i < zooms.count(); ++i) {
        // The reported factor is m11, not the mapped width that decides the limit: turned by 45
        // degrees at a scale of 0.02, it is 0.02 * sqrt(0.5), about 0.0141.
        const double zoom = zoomSpy.at(i).at(0).toDouble();
        QVERIFY2(std::fabs(zoom - zooms.at(i)) < kTolerance, qPrintable(QString::number(zoom)));
    }
}

void TestTaxiView::keyActions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QTransform>("end"); // from a scale of 2
    QTest::addColumn<bool>("zooms");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The translation is in scene feet, so at a scale of 2 the view moves by 40 pixels.
    QTest::newRow("Left") << int(Qt::Key_Left) << none << QTransform(2, 0, 0, 2, 40, 0) << false;
    // Each arrow shifts by 20 feet, 20 * 2 = 40 in the matrix. The signs differ by axis: Left is
    // positive and Right negative, while Up is negative and Down positive.
    QTest::newRow("Up") << int(Qt::Key_Up) << none << QTransform(2, 0, 0, 2, 0, -40) << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << QTransform(2, 0, 0, 2, -40, 0) << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << QTransform(2, 0, 0, 2, 0, 40) << false;
    QTest::newRow("'+'") << int(Qt::Key_Plus) << none << QTransform::fromScale(4, 4) << true;
    QTest::newRow("'-'") << int(Qt::Key_Minus) << none << QTransform::fromScale(1, 1) << true;
    // The keypad modifier does not stop the zoom, whereas handDrag expects it to stop a hand drag.
    QTest::newRow("'+' on the keypad") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                       << QTransform::fromScale(4, 4) << true;
    // This row and the next two use keys that have no action on the view, so the scale of 2 must
    // survive and no zoom may be reported.
    QTest::newRow("Space") << int(Qt::Key_Space) << none << QTransform::fromScale(2, 2) << false;
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                         << QTransform::fromScale(2, 2) << false;
    QTest::newRow("A") << int(Qt::Key_A) << none << QTransform::fromScale(2, 2) << false;
}

void TestTaxiView::keyActions()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QTransform, end);
    QFETCH(bool, zooms);

    m_view->setTransform(QTransform::fromScale(2, 2));
    QSignalSpy zoomSpy(m_view, &CTaxiView::aZoomFactor);
    QSignalSpy wheelSpy(m_view, &CTaxiView::aWheelZoom);
    // The signal aCenterOn has two overloads, one with a QPointF for a pan step and one without
    // arguments for a centre request, so the wanted one has to be picked explicitly.
    QSignalSpy panSpy(m_view, QOverload<QPointF>::of(&CTaxiView::aCenterOn));
    pressKey(m_view, key, modifiers);

    QVERIFY2(near(m_view->transform(), end), qPrintable(text(m_view->transform())));
    // The keys change the view alone: the main window hears only the new scale.
    QCOMPARE(zoomSpy.count(), zooms ? 1 : 0);
    if (zooms)
        QVERIFY(std::fabs(zoomSpy.at(0).at(0).toDouble() - end.m11()) < kTolerance);
    QVERIFY(wheelSpy.isEmpty());
    QVERIFY(panSpy.isEmpty());
    QVERIFY(!m_view->handDragging);
}

void TestTaxiView::keysReachTheSceneOnce_data()
{
    QTest::addColumn<bool>("taxiScene");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // The list mixes keys the view leaves alone with ones it acts on itself, such as '+', Left and
    // Escape, and with Shift combinations that start a hand drag. Acting on a key must neither
    // swallow it nor send it on twice.
    const struct
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"A", Qt::Key_A, Qt::NoModifier},
        {"F5", Qt::Key_F5, Qt::NoModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
        {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier},
        {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"A with Shift", Qt::Key_A, Qt::ShiftModifier},
        {"'+'", Qt::Key_Plus, Qt::NoModifier},
        {"'-'", Qt::Key_Minus, Qt::NoModifier},
        {"Left", Qt::Key_Left, Qt::NoModifier},
        {"Down with Shift", Qt::Key_Down, Qt::ShiftModifier},
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
    };
    // Eleven keys over two kinds of scene give 22 rows; the scene goes into the row name to keep
    // the names distinct.
    for (bool taxi : {true, false}) {
        for (const auto& k : keys) {
            QTest::addRow("%s, %s", taxi ? "taxi scene" : "plain scene", k.name)
                << taxi << k.key << k.modifiers;
        }
    }
}

void TestTaxiView::keysReachTheSceneOnce()
{
    QFETCH(bool, taxiScene);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QList<int>* pressed = nullptr;
    QList<int>* released = nullptr;
    if (taxiScene) {
        // The cast holds because init put a TaxiScene into m_scene and nothing has replaced it
        // yet.
        auto* scene = static_cast<TaxiScene*>(m_scene.get());
        pressed = &scene->pressed;
        released = &scene->released;
    } else {
        auto* scene = new PlainScene;
        // The old view must be gone before m_scene lets go of the old scene. Until the reset
        // below, the new scene has no owner.
        makeView(scene);
        m_scene.reset(scene);
        pressed = &scene->pressed;
        released = &scene->released;
    }

    pressKey(m_view, key, modifiers);
    QCOMPARE(*pressed, QList<int>{key});
    QVERIFY(released->isEmpty());
    releaseKey(m_view, key, modifiers);
    // Checked again after the release, so that a release passed on as a second press would be
    // noticed.
    QCOMPARE(*pressed, QList<int>{key});
    QCOMPARE(*released, QList<int>{key});
}

void TestTaxiView::escape_data()
{
    QTest::addColumn<QString>("scene");

    QTest::newRow("taxi scene") << QStringLiteral("taxi");
    QTest::newRow("taxi scene during a chain") << QStringLiteral("chain");
    QTest::newRow("plain scene") << QStringLiteral("plain");
    QTest::newRow("no scene") << QString();
}

// Escape ends the scene's insertion; over a scene that has none, or no scene at all, it changes
// nothing of the view and still goes on to the base.
void TestTaxiView::escape()
{
    QFETCH(QString, scene);

    // Stays null in the row without a scene, where there is no log to compare.
    QList<int>* pressed = nullptr;
    // The rubber line is the window's: it leaves the scene before the scene goes.
    auto* taxi = static_cast<TaxiScene*>(m_scene.get());
    // Takes the line out of its scene before deleting it and clears the scene's pointer, so that
    // neither the scene nor its destructor touches a deleted item. It uses taxi, which the plain
    // and empty rows delete; that is fine because a unique_ptr does not call its deleter while it
    // holds null, as it does in those rows.
    const auto dropLine = [taxi](QGraphicsLineItem* line) {
        if (line->scene())
            line->scene()->removeItem(line);
        taxi->rubberLine = nullptr;
        delete line;
    };
    // A local of the test, so it is released on every return, including a failed check, and before
    // cleanup deletes the scene.
    std::unique_ptr<QGraphicsLineItem, decltype(dropLine)> rubberLine(nullptr, dropLine);
    std::unique_ptr<QSignalSpy> mainButton;
    if (scene == QLatin1String("taxi")) {
        pressed = &taxi->pressed;
    } else if (scene == QLatin1String("chain")) {
        pressed = &taxi->pressed;
        // The line starts outside any scene, so finding it in taxi after the clicks shows that the
        // insertion put it there.
        rubberLine.reset(new QGraphicsLineItem);
        rubberLine->setZValue(1000);
        taxi->rubberLine = rubberLine.get();
        CSceneryGlobalVar::instance()->insertMode = InsertTaxi;
        // Two clicks 200 pixels apart leave an insertion in progress: lastNode is set and the
        // rubber line is in the scene. Without that state Escape would have nothing to end.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
        QVERIFY(taxi->lastNode);
        QCOMPARE(rubberLine->scene(), taxi);
        // Created after the clicks, so the single signal expected below can come only from the
        // Escape.
        mainButton = std::make_unique<QSignalSpy>(taxi, &CTaxiScene::aSetMainButton);
    } else if (scene == QLatin1String("plain")) {
        auto* plain = new PlainScene;
        makeView(plain);
        m_scene.reset(plain);
        pressed = &plain->pressed;
    } else {
        makeView(nullptr);
        m_scene.reset();
    }
    const QTransform start = QTransform::fromScale(3, 3);
    // A scale other than 1, so that a reset of the transform would be noticed too.
    m_view->setTransform(start);
    QSignalSpy zoomSpy(m_view, &CTaxiView::aZoomFactor);

    pressKey(m_view, Qt::Key_Escape);
    releaseKey(m_view, Qt::Key_Escape);

    QVERIFY(near(m_view->transform(), start));
    QVERIFY(zoomSpy.isEmpty());
    QCOMPARE(m_view->dragMode(), QGraphicsView::NoDrag);
    if (pressed)
        QCOMPARE(*pressed, QList<int>{Qt::Key_Escape});
    if (rubberLine) {
        // Escape removes the line from the scene but must not delete it, since the test still owns
        // it and reads it here.
        QVERIFY(!rubberLine->scene());
        QCOMPARE(mainButton->count(), 1);
    }
}

// ---------------------------------------------------------------------------------------------
// The wheel

void TestTaxiView::wheel_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("step");

    // The step is the delta divided by 120, the value of one wheel notch in Qt, with the fraction
    // dropped: 60 / 120 and -60 / 120 both give 0, and 239 / 120 gives 1.
    QTest::newRow("half a notch") << 60 << 0;
    QTest::newRow("half a notch back, truncated toward zero") << -60 << 0;
    QTest::newRow("one notch back") << -120 << -1;
    QTest::newRow("two notches") << 240 << 2;
    QTest::newRow("just under two notches") << 239 << 1;
}

void TestTaxiView::wheel()
{
    QFETCH(int, delta);
    QFETCH(int, step);

    m_view->setTransform(QTransform::fromScale(2, 2));
    const int horizontal = m_view->horizontalScrollBar()->value();
    const int vertical = m_view->verticalScrollBar()->value();
    QSignalSpy wheelSpy(m_view, &CTaxiView::aWheelZoom);
    QSignalSpy zoomSpy(m_view, &CTaxiView::aZoomFactor);

    const QPointF pos(320, 240);
    // Only the vertical angle delta is filled in; the pixel delta stays null, so the step has to
    // come from the angle.
    QWheelEvent event(pos, m_view->viewport()->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &event);

    // One signal is expected even when the step is 0, so the half-notch rows still count one.
    QCOMPARE(wheelSpy.count(), 1);
    QCOMPARE(wheelSpy.at(0).at(0).toInt(), step);
    QVERIFY(event.isAccepted());
    // The main window does the zooming; the view itself neither scales nor scrolls.
    QVERIFY(near(m_view->transform(), QTransform::fromScale(2, 2)));
    QVERIFY(zoomSpy.isEmpty());
    QCOMPARE(m_view->horizontalScrollBar()->value(), horizontal);
    QCOMPARE(m_view->verticalScrollBar()->value(), vertical);
}

// ---------------------------------------------------------------------------------------------
// The hand drag

void TestTaxiView::handDrag_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers"); // as the event carries them
    QTest::addColumn<bool>("drags");

    // The rows follow one rule: the drag starts when Shift and no other modifier is in force. A
    // Shift press carrying nothing counts as Shift, while one carrying Ctrl counts as both and
    // does not drag. The keypad modifier also rules it out.
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << Qt::KeyboardModifiers() << true;
    QTest::newRow("A with Shift") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("'+' with Shift") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("Shift with Ctrl held")
        << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("A with Shift and Ctrl")
        << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << false;
    QTest::newRow("5 with Shift on the keypad")
        << int(Qt::Key_5) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier) << false;
    QTest::newRow("A alone") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << Qt::KeyboardModifiers() << false;
}

void TestTaxiView::handDrag()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, drags);

    const QGraphicsView::DragMode mode = drags ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag;
    QWidget* viewport = m_view->viewport();
    pressKey(m_view, key, modifiers);
    QCOMPARE(m_view->handDragging, drags);
    QCOMPARE(m_view->dragMode(), mode);

    // Dragging with the mouse and letting go of the button keeps the hand drag.
    moveMouse(viewport, QPoint(300, 200), Qt::NoButton);
    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton, Qt::LeftButton);
    // The button state is tracked apart from the drag: this must hold in the rows without a hand
    // drag as well.
    QVERIFY(m_view->buttonDown);
    moveMouse(viewport, QPoint(320, 230), Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(320, 230), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!m_view->buttonDown);
    QCOMPARE(m_view->handDragging, drags);
    QCOMPARE(m_view->dragMode(), mode);
    // With the button up the mouse no longer pans the map.
    QSignalSpy panSpy(m_view, QOverload<QPointF>::of(&CTaxiView::aCenterOn));
    moveMouse(viewport, QPoint(340, 250), Qt::NoButton);
    QVERIFY(panSpy.isEmpty());

    // Any key let go ends it, whichever key started it.
    releaseKey(m_view, Qt::Key_B);
    QVERIFY(!m_view->handDragging);
    QCOMPARE(m_view->dragMode(), QGraphicsView::NoDrag);
}

void TestTaxiView::panSteps_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers"); // of the A pressed before the drag
    QTest::addColumn<int>("button");                      // pressed at the first point, or none
    QTest::addColumn<QList<QPoint>>("path");
    QTest::addColumn<QList<QPointF>>("steps"); // in scene feet

    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Four points give three steps: from (300, 200) to (310, 200) is (-10, 0), then (0, -30), then
    // (20, -20) back to (290, 250).
    const QList<QPoint> path{{300, 200}, {310, 200}, {310, 230}, {290, 250}};
    // Each step is where the mouse was minus where it is, so the map moves against the mouse.
    QTest::newRow("Shift, left button, scale 1")
        << 1.0 << shift << int(Qt::LeftButton) << path << QList<QPointF>{{-10, 0}, {0, -30}, {20, -20}};
    // Pixel steps are divided by the scale to give feet: -10 / 2 = -5 here, and -10 / 0.25 = -40
    // in the next row.
    QTest::newRow("Shift, left button, scale 2")
        << 2.0 << shift << int(Qt::LeftButton) << path << QList<QPointF>{{-5, 0}, {0, -15}, {10, -10}};
    QTest::newRow("Shift, left button, scale 1/4")
        << 0.25 << shift << int(Qt::LeftButton) << path << QList<QPointF>{{-40, 0}, {0, -120}, {80, -80}};
    QTest::newRow("Shift, right button")
        << 1.0 << shift << int(Qt::RightButton) << path << QList<QPointF>{{-10, 0}, {0, -30}, {20, -20}};
    // The hand drag is on but no button is held, so moving the mouse must not pan.
    QTest::newRow("Shift, no button") << 1.0 << shift << int(Qt::NoButton) << path << QList<QPointF>{};
    QTest::newRow("Shift and Ctrl, left button")
        << 1.0 << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << int(Qt::LeftButton)
        << path << QList<QPointF>{};
    QTest::newRow("no Shift, left button")
        << 1.0 << Qt::KeyboardModifiers() << int(Qt::LeftButton) << path << QList<QPointF>{};
}

void TestTaxiView::panSteps()
{
    QFETCH(qreal, scale);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, button);
    QFETCH(QList<QPoint>, path);
    QFETCH(QList<QPointF>, steps);

    m_view->setTransform(QTransform::fromScale(scale, scale));
    QWidget* viewport = m_view->viewport();
    const auto mouseButton = Qt::MouseButton(button);
    const Qt::MouseButtons held(mouseButton);
    // The same key is used in each row, so that the modifiers alone decide whether a hand drag
    // starts.
    pressKey(m_view, Qt::Key_A, modifiers);
    // Brings the mouse to the first point before the spies listen. The first expected step is thus
    // measured from (300, 200), not from the (0, 0) at which lastMousePos begins.
    moveMouse(viewport, path.first(), Qt::NoButton);
    QSignalSpy panSpy(m_view, QOverload<QPointF>::of(&CTaxiView::aCenterOn));
    QSignalSpy centreSpy(m_view, QOverload<>::of(&CTaxiView::aCenterOn));
    // In the row without a button no press is sent, and the moves below then carry an empty button
    // state.
    if (mouseButton != Qt::NoButton)
        sendMouse(viewport, QEvent::MouseButtonPress, path.first(), mouseButton, held);
    for (int i = 1; i < path.count(); ++i)
        moveMouse(viewport, path.at(i), held);

    QCOMPARE(panSpy.count(), steps.count());
    for (int i = 0; i < steps.count(); ++i)
        QVERIFY2(near(centerStep(panSpy, i), steps.at(i)), qPrintable(QStringLiteral("step %1: %2, %3")
                                                                          .arg(i)
                                                                          .arg(centerStep(panSpy, i).x())
                                                                          .arg(centerStep(panSpy, i).y())));
    QVERIFY(centreSpy.isEmpty());
    // The last position follows the mouse in the rows that do not pan too; otherwise a drag begun
    // later would open with a jump.
    QCOMPARE(m_view->lastMousePos, path.last());
}

// ---------------------------------------------------------------------------------------------
// What the main window hears

void TestTaxiView::mousePosOnEveryMove_data()
{
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("button");

    // With both a turn and a scale, a position that ignored either would miss the expected point.
    const QTransform turned = QTransform().rotate(30).scale(4, 4);
    QTest::newRow("no button") << QTransform() << false << int(Qt::NoButton);
    QTest::newRow("left button held") << QTransform() << false << int(Qt::LeftButton);
    QTest::newRow("hand drag, left button held") << QTransform() << true << int(Qt::LeftButton);
    QTest::newRow("hand drag, no button") << QTransform() << true << int(Qt::NoButton);
    QTest::newRow("scaled and turned, no button") << turned << false << int(Qt::NoButton);
    QTest::newRow("scaled and turned, hand drag") << turned << true << int(Qt::LeftButton);
}

void TestTaxiView::mousePosOnEveryMove()
{
    QFETCH(QTransform, transform);
    QFETCH(bool, shift);
    QFETCH(int, button);

    m_view->setTransform(transform);
    QWidget* viewport = m_view->viewport();
    const auto mouseButton = Qt::MouseButton(button);
    const Qt::MouseButtons held(mouseButton);
    if (shift)
        pressKey(m_view, Qt::Key_Shift);
    moveMouse(viewport, QPoint(100, 100), Qt::NoButton);
    if (mouseButton != Qt::NoButton)
        sendMouse(viewport, QEvent::MouseButtonPress, QPoint(100, 100), mouseButton, held);
    // Created after the opening move and press, so the count has to equal the four moves of the
    // path, the last of them just one pixel long.
    QSignalSpy posSpy(m_view, &CTaxiView::aMousePos);

    // The hand drag scrolls the view under the mouse, so each position is the scene point under
    // the mouse at the moment it moves there.
    const QList<QPoint> path{{120, 100}, {120, 140}, {60, 20}, {61, 20}};
    QList<QPointF> expected;
    for (const QPoint& p : path) {
        // Mapping has to come before the move. With Qt's hand drag at scale 1, going from (100,
        // 100) to (120, 100) scrolls by 20 pixels, after which the pixel (120, 100) shows the
        // scene point that was under (100, 100).
        expected << m_view->mapToScene(p);
        moveMouse(viewport, p, held);
    }

    QCOMPARE(posSpy.count(), path.count());
    for (int i = 0; i < path.count(); ++i) {
        const QPointF pos = posSpy.at(i).at(0).toPointF();
        QVERIFY2(near(pos, expected.at(i)),
                 qPrintable(QStringLiteral("move %1: %2, %3").arg(i).arg(pos.x()).arg(pos.y())));
    }
}

void TestTaxiView::resizeReportedBeforeTheView_data()
{
    QTest::addColumn<QSize>("size");

    QTest::newRow("wider and taller") << QSize(900, 700);
    QTest::newRow("narrower and shorter") << QSize(300, 200);
}

// The main window fits the map page to the view when it hears of the resize; the view itself
// lays out its scroll range only afterwards.
void TestTaxiView::resizeReportedBeforeTheView()
{
    QFETCH(QSize, size);

    const int oldPage = m_view->horizontalScrollBar()->pageStep();
    // Confirms that the scroll bar's page step equals the viewport width once the layout is done,
    // which lets the test use it to tell whether the view has laid itself out yet.
    QCOMPARE(oldPage, m_view->viewport()->width());
    QList<int> pagesHeard;
    QList<int> widthsHeard;
    // Sender and receiver share a thread, so the lambda runs inside the emit, while the view is
    // still handling its resize, and records the state at that moment.
    connect(m_view, &CTaxiView::aResize, this, [&] {
        pagesHeard << m_view->horizontalScrollBar()->pageStep();
        widthsHeard << m_view->viewport()->width();
    });

    m_view->resize(size);

    QCOMPARE(widthsHeard.count(), 1);
    // At the time of the signal the page step is still the old one while the viewport already has
    // its new width; the last check then shows that the page step has caught up.
    QCOMPARE(pagesHeard, QList<int>{oldPage});
    QVERIFY(widthsHeard.first() != oldPage);
    QCOMPARE(m_view->horizontalScrollBar()->pageStep(), m_view->viewport()->width());
}

// The centre request comes only from the scene's menu entry; the signals kept for the main window's
// buttons are never sent by the view.
void TestTaxiView::centreRequestAndSilentSignals()
{
    QSignalSpy centreSpy(m_view, QOverload<>::of(&CTaxiView::aCenterOn));
    QSignalSpy panSpy(m_view, QOverload<QPointF>::of(&CTaxiView::aCenterOn));
    QSignalSpy buttonSpy(m_view, &CTaxiView::aSetMainButton);
    QSignalSpy zoomInSpy(m_view, &CTaxiView::aZoomIn);
    QSignalSpy zoomOutSpy(m_view, &CTaxiView::aZoomOut);
    // A spy that failed to connect would also stay empty, so the check for silence below would
    // mean nothing without this.
    QVERIFY(buttonSpy.isValid());

    // A session of every input the view answers.
    QWidget* viewport = m_view->viewport();
    // Shift is not among the keys, so no hand drag is on and the left-button move below must not
    // send a pan step.
    for (int key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                    Qt::Key_Escape, Qt::Key_Space}) {
        pressKey(m_view, key);
        releaseKey(m_view, key);
    }
    QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    moveMouse(viewport, QPoint(100, 100), Qt::NoButton);
    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    moveMouse(viewport, QPoint(150, 120), Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(150, 120), Qt::LeftButton, Qt::NoButton);
    m_view->resize(500, 400);
    QVERIFY(centreSpy.isEmpty());

    // Calling the slot directly stands for the menu entry; it must send the overload without
    // arguments once and leave the pan overload silent.
    m_view->sCenterScene();
    QCOMPARE(centreSpy.count(), 1);
    QVERIFY(panSpy.isEmpty());
    QVERIFY(buttonSpy.isEmpty());
    // The '+' and '-' presses above changed the scale in the view itself, so they must not also
    // ask for a zoom through these signals.
    QVERIFY(zoomInSpy.isEmpty());
    QVERIFY(zoomOutSpy.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// A node dragged with the mouse

namespace {

// The corner of an L: one edge to the west and one to the south, built as the scene builds them.
struct Corner
{
    CNode* centre = nullptr;
    CNode* west = nullptr;
    CNode* south = nullptr;
};

Corner buildCorner(QGraphicsScene& scene, const QPointF& centre, const QPointF& west, const QPointF& south)
{
    Corner c;
    QList<CNode*> nodes;
    for (const QPointF& p : {centre, west, south}) {
        auto* node = new CNode;
        node->setPos(p);
        scene.addItem(node);
        nodes << node;
    }
    c.centre = nodes.at(0);
    c.west = nodes.at(1);
    c.south = nodes.at(2);
    QList<CEdge*> edges;
    for (CNode* end : {c.west, c.south}) {
        auto* edge = new CEdge(c.centre, end);
        scene.addItem(edge);
        edges << edge;
    }
    for (CEdge* edge : qAsConst(edges))
        edge->updateEnd(edge->first);
    for (CNode* node : qAsConst(nodes))
        node->updateGeometry(true);
    return c;
}

QString rowsText(const QVector<CTaxiCompiler::Row>& rows)
{
    QStringList texts;
    for (const CTaxiCompiler::Row& row : rows)
        texts << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(row.table)
                     .arg(row.type)
                     .arg(row.aUse)
                     .arg(row.sCol)
                     .arg(row.count);
    return texts.join(QLatin1Char(' '));
}

} // namespace

void TestTaxiView::draggedNodeKeepsItsJunction_data()
{
    QTest::addColumn<QPointF>("pressOffset"); // feet from the node's centre
    QTest::addColumn<QList<double>>("moves"); // feet to the west, one mouse move each

    QTest::newRow("pressed at its centre, 6 ft along an edge") << QPointF(0, 0) << QList<double>{6};
    QTest::newRow("the last move within the same whole foot")
        << QPointF(0, -2) << QList<double>{1, 1, 1, 0.3};
}

// Whatever lies on top where the drag ends, and whatever the node panel last showed, the node ends
// with its junction, and the compiled plan is the one its final place gives.
void TestTaxiView::draggedNodeKeepsItsJunction()
{
    QFETCH(QPointF, pressOffset);
    QFETCH(QList<double>, moves);

    CSceneryGlobalVar* settings = CSceneryGlobalVar::instance();
    setTaxiwayDefaults(settings);
    auto* scene = static_cast<CTaxiScene*>(m_scene.get());
    // The node panel as the main window shows it.
    QStackedWidget stack;
    auto* panel = new CViewNodeProp;
    stack.addWidget(panel);
    settings->swProperties = &stack;
    settings->viewNodeProp = panel;
    connect(scene, &CTaxiScene::aViewProperties, panel, [panel](QGraphicsItem* item) {
        if (item->data(1).toInt() == KindNode)
            panel->setItem(static_cast<CNode*>(item));
    });

    // Ten pixels to the foot, the node on a pixel that shows a whole foot.
    m_view->setTransform(QTransform::fromScale(10, 10));
    m_view->centerOn(QPointF(1000, 1000));
    QPoint pixel = m_view->mapFromScene(QPointF(1000, 1000));
    while (m_view->mapToScene(pixel).x() != std::round(m_view->mapToScene(pixel).x()))
        pixel.rx() += 1;
    while (m_view->mapToScene(pixel).y() != std::round(m_view->mapToScene(pixel).y()))
        pixel.ry() += 1;
    const QPointF start = m_view->mapToScene(pixel);
    const Corner plan = buildCorner(*scene, start, start + QPointF(-300, 0), start + QPointF(0, 300));
    QVERIFY(!plan.centre->polygon.isEmpty());

    QWidget* viewport = m_view->viewport();
    QPoint at = pixel + (pressOffset * 10).toPoint();
    sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(plan.centre->isSelected());
    double west = 0;
    for (double move : moves) {
        west += move;
        at = pixel + (pressOffset * 10).toPoint() - QPoint(int(std::round(west * 10)), 0);
        moveMouse(viewport, at, Qt::LeftButton);
    }
    sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);

    // The release picked the node, not a line drawn over it.
    QCOMPARE(scene->propertiesItem, static_cast<QGraphicsItem*>(plan.centre));
    QCOMPARE(panel->node, plan.centre);
    // The node went where the mouse took it, to the foot or to the nearest whole foot.
    COMPARE_NEAR(plan.centre->pos().x(), start.x() - west, 0.5);
    COMPARE_NEAR(plan.centre->pos().y(), start.y(), 1e-9);
    for (QGraphicsItem* item : scene->items())
        QVERIFY2(item->type() != QGraphicsLineItem::Type, "a drag line is left");

    // The same corner built where the node ended.
    QGraphicsScene reference;
    reference.setSceneRect(scene->sceneRect());
    const Corner built = buildCorner(reference, plan.centre->pos(), plan.west->pos(), plan.south->pos());
    QVERIFY(!plan.centre->polygon.isEmpty());
    COMPARE_POLYGON(plan.centre->polygon, built.centre->polygon, 1e-6);
    COMPARE_POLYGON(plan.centre->centerMarkings.value(0), built.centre->centerMarkings.value(0), 1e-6);
    QCOMPARE(plan.centre->sideLights.size(), built.centre->sideLights.size());

    const CTaxiCompiler::Frame frame = CTaxiCompiler::frameOf(scene, 1);
    const CTaxiCompiler::Collections dragged = CTaxiCompiler::collect(scene, frame);
    const CTaxiCompiler::Collections expected = CTaxiCompiler::collect(&reference, frame);
    QCOMPARE(dragged.pavementTriangles.size(), expected.pavementTriangles.size());
    QVERIFY(expected.pavementTriangles.size() > 4);
    QCOMPARE(dragged.centerMarkingTriangles.size(), expected.centerMarkingTriangles.size());
    QCOMPARE(dragged.sideLightPoints.size(), expected.sideLightPoints.size());
    QCOMPARE(rowsText(CTaxiCompiler::rows(dragged, frame)), rowsText(CTaxiCompiler::rows(expected, frame)));

    settings->swProperties = nullptr;
    settings->viewNodeProp = nullptr;
}

// Supplies main with the application object that the widgets need. The test class is declared in a
// .cpp, so its moc output has to be included after it, in the line below.
QTEST_MAIN(TestTaxiView)
#include "tst_taxiview.moc"
