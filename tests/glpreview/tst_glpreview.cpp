/*
 * Drives a real CGLWidget in a shown window and judges it by its public state and by the pixels it
 * draws. init gives each test row a new fixture and a new 200 x 200 view, and cleanup removes
 * them, so no turn, zoom or part list carries over. A test sets fields or sends mouse and wheel
 * events, then calls frame() and counts colours or measures the drawn area. Exact pictures are not
 * compared, which leaves room for differences between GL drivers.
 */
#include "cglwidget.h"
#include "cmodel3d.h"
#include "cmodelfixture.h"

#include <QMouseEvent>
#include <QSet>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// The widget's GL entry points, reachable from the test.
class Probe : public CGLWidget
{
public:
    using CGLWidget::paintGL;
    using CGLWidget::resizeGL;

    // One frame drawn into the back buffer and read back, without a swap in between.
    QImage frame()
    {
        // paintGL is called here outside Qt's own paint cycle, so the context must be made current
        // first. glFinish waits until the drawing is done before the pixels are read.
        makeCurrent();
        paintGL();
        glFinish();
        return grabFrameBuffer();
    }
};

QColor pixel(const QImage& image, int x, int y)
{
    // This QColor constructor ignores the alpha of the pixel and makes the colour opaque, so it
    // can be compared directly with named colours.
    return QColor(image.pixel(x, y));
}

bool isReddish(const QColor& c)
{
    // The limits are wide so that shading does not matter. The light gray background has a high
    // red too, but its green and blue are just as high, so it does not count.
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}

bool isBluish(const QColor& c)
{
    return c.blue() > 150 && c.red() < 90 && c.green() < 90;
}

int count(const QImage& image, bool (*test)(const QColor&))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(pixel(image, x, y)) ? 1 : 0;
    return n;
}

// Colours of the frame other than the background: a face with the placeholder picture has many,
// an untextured one a single flat colour.
int foregroundColours(const QImage& image)
{
    // A set keeps each colour once, so the result tells how varied the picture is and not how
    // large it is. A frame with nothing but background gives 0.
    QSet<QRgb> colours;
    const QRgb background = QColor(Qt::lightGray).rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The alpha is forced to opaque because the frame buffer may hold another one, and
            // then the comparison with the opaque background would fail.
            const QRgb c = image.pixel(x, y) | 0xff000000u;
            if (c != background)
                colours.insert(c);
        }
    return colours.size();
}

QImage solid(const QColor& colour)
{
    // Each texel has the same colour, so texture coordinates and filtering cannot change what a
    // face looks like.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A flat square in the ground plane from x0 to x0 + 1.5 and y -1 to 1, with a picture.
std::unique_ptr<CModel3D> square(float x0, const QColor& colour)
{
    auto part = std::make_unique<CModel3D>();
    // The arrays are positions, normals, texture coordinates and indices: 4 corners with 3, 3 and
    // 2 floats, and two triangles that share the diagonal 0-2.
    part->setArrays({x0, -1, 0, x0 + 1.5f, -1, 0, x0 + 1.5f, 1, 0, x0, 1, 0},
                    {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3});
    part->texture = solid(colour);
    return part;
}

// A closed box from (x0, y0, 0) to (x0 + w, y0 + d, h), one picture on all its faces.
std::unique_ptr<CModel3D> box(float x0, float y0, float w, float d, float h, const QColor& colour)
{
    QVector<float> v;
    // The bits of the corner number choose the side: 1 for x, 2 for y, 4 for z. Corner 5 is
    // therefore (x0 + w, y0, h). The index list below relies on this order.
    for (int corner = 0; corner < 8; ++corner)
        v << x0 + ((corner & 1) ? w : 0) << y0 + ((corner & 2) ? d : 0) << ((corner & 4) ? h : 0);
    QVector<float> n;
    QVector<float> t;
    for (int corner = 0; corner < 8; ++corner) {
        // The eight corners are shared between faces, so each has only one normal, straight up.
        // That is enough for tests that ask only where the box is drawn.
        n << 0 << 0 << 1;
        t << (corner & 1) << ((corner >> 1) & 1);
    }
    // Two triangles for each of the six faces, 36 indices in all: bottom and top first, then the
    // four sides.
    const QVector<qint32> faces = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 5, 1, 0, 4, 5,
                                   2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    auto part = std::make_unique<CModel3D>();
    part->setArrays(v, n, t, faces);
    part->texture = solid(colour);
    return part;
}

// The smallest rectangle round the pixels that are not the background.
QRect drawnRect(const QImage& image)
{
    const QRgb background = QColor(Qt::lightGray).rgb();
    // Starts as a null rectangle, which the first union replaces. It stays null when the whole
    // image is background, and callers can test that with isEmpty().
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xff000000u) != background)
                drawn |= QRect(x, y, 1, 1);
        }
    return drawn;
}

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    // sendEvent delivers the event before it returns, so the widget's state can be checked right
    // after the call. A move passes NoButton as its button and gives the pressed ones in held.
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

class TestGlPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAsSpecified();
    void viewportIsCentredSquare_data();
    void viewportIsCentredSquare();
    void dragsTurn_data();
    void dragsTurn();
    void wheelZooms_data();
    void wheelZooms();
    void placeholderCubeIsTextured();
    void eachPartHasItsOwnPicture();
    void damagedPartIsNotDrawn_data();
    void damagedPartIsNotDrawn();
    void firstViewFitsTheParts_data();
    void firstViewFitsTheParts();

private:
    std::unique_ptr<CModelFixture> fixture;
    // Made after the fixture and destroyed before it.
    std::unique_ptr<Probe> view;
};

// Runs before each test row. If one of its checks fails, Qt Test does not run the row.
void TestGlPreview::init()
{
    fixture = std::make_unique<CModelFixture>();
    QVERIFY(fixture->valid);
    view = std::make_unique<Probe>();
    view->resize(200, 200);
    view->show();
    // A frame is only worth reading once the window is on the screen, so wait for that first.
    // isValid() then confirms that the widget has a working GL context.
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QVERIFY(view->isValid());
}

void TestGlPreview::cleanup()
{
    view.reset();
    fixture.reset();
}

void TestGlPreview::startsAsSpecified()
{
    QCOMPARE(view->clearColor, QColor(Qt::lightGray));
    QCOMPARE(view->yRot, 0);
    QCOMPARE(view->zRot, 0);
    QCOMPARE(view->zoom, 0.1);
    QCOMPARE(view->sizeHint(), QSize(200, 200));
    QCOMPARE(view->minimumSizeHint(), QSize(50, 50));
    // Six faces with four corners each. Corners are not shared between faces, so each can carry
    // its own texture coordinate, and the two lists must have equal length.
    QCOMPARE(view->cubeVertices.size(), 24);
    QCOMPARE(view->cubeTexCoords.size(), 24);
    for (const QVector3D& corner : qAsConst(view->cubeVertices)) {
        for (int axis = 0; axis < 3; ++axis)
            QVERIFY(qFuzzyCompare(qAbs(corner[axis]), 0.2f));
    }
    QCOMPARE(view->cubeTexCoords.at(0), QVector2D(1, 1));
    QCOMPARE(view->cubeTexCoords.at(2), QVector2D(0, 0));
}

// The viewport is a square as wide as the shorter side, centred along the longer one: (300 - 200)
// / 2 = 50, and (300 - 201) / 2 = 49 with the half pixel dropped.
void TestGlPreview::viewportIsCentredSquare_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("viewport");
    QTest::newRow("wider than high") << QSize(300, 200) << QRect(50, 0, 200, 200);
    QTest::newRow("higher than wide, odd margin") << QSize(201, 300) << QRect(0, 49, 201, 201);
}

void TestGlPreview::viewportIsCentredSquare()
{
    QFETCH(QSize, size);
    QFETCH(QRect, viewport);
    // resizeGL is called directly, so the window keeps its size and no window manager can
    // interfere. Both this call and the query below need the current context.
    view->makeCurrent();
    view->resizeGL(size.width(), size.height());
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    QCOMPARE(QRect(v[0], v[1], v[2], v[3]), viewport);
}

// A pixel counts as 8 units. The right button turns sideways motion into yRot and the left one
// into zRot; both ignore vertical motion.
void TestGlPreview::dragsTurn_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("motion");
    QTest::addColumn<int>("yRot");
    QTest::addColumn<int>("zRot");
    QTest::newRow("right, 10 px right") << int(Qt::RightButton) << QPoint(10, 0) << 80 << 0;
    QTest::newRow("right, vertical only") << int(Qt::RightButton) << QPoint(0, 10) << 0 << 0;
    QTest::newRow("left, 10 px right") << int(Qt::LeftButton) << QPoint(10, 0) << 0 << 80;
    QTest::newRow("left, 10 px down") << int(Qt::LeftButton) << QPoint(0, 10) << 0 << 0;
    // With the middle button both axes work at once: 4 pixels down give yRot 32 and 3 pixels right
    // give zRot 24.
    QTest::newRow("middle, (3, 4)") << int(Qt::MiddleButton) << QPoint(3, 4) << 32 << 24;
    // The result is -16 and not a wrapped positive angle, so negative turns are kept as they are.
    QTest::newRow("right and left, right wins") << int(Qt::RightButton | Qt::LeftButton) << QPoint(-2, 0) << -16
                                               << 0;
    QTest::newRow("no button") << int(Qt::NoButton) << QPoint(5, 5) << 0 << 0;
}

void TestGlPreview::dragsTurn()
{
    QFETCH(int, button);
    QFETCH(QPoint, motion);
    QFETCH(int, yRot);
    QFETCH(int, zRot);
    const auto held = Qt::MouseButtons(button);
    const QPoint start(100, 100);
    // The spy has to exist before the press, since it counts only the signals sent after it was
    // made.
    QSignalSpy clicked(view.get(), SIGNAL(clicked()));
    // Qt delivers a motion without buttons only to a widget that tracks the mouse.
    view->setMouseTracking(held == Qt::NoButton);
    sendMouse(view.get(), QEvent::MouseButtonPress, start, Qt::MouseButton(button), held);
    QCOMPARE(view->lastPos, start);
    sendMouse(view.get(), QEvent::MouseMove, start + motion, Qt::NoButton, held);
    QCOMPARE(view->yRot, yRot);
    QCOMPARE(view->zRot, zRot);
    QCOMPARE(view->lastPos, start + motion);
    // The next motion counts from where the last one ended.
    sendMouse(view.get(), QEvent::MouseMove, start + 2 * motion, Qt::NoButton, held);
    QCOMPARE(view->yRot, 2 * yRot);
    QCOMPARE(view->zRot, 2 * zRot);
    sendMouse(view.get(), QEvent::MouseButtonRelease, start + 2 * motion, Qt::MouseButton(button), Qt::NoButton);
    // One press and release gives one clicked(), even with two drags in between and even in the
    // row without a button.
    QCOMPARE(clicked.count(), 1);
}

// Only the sign of the delta matters: below zero divides the zoom by 1.1, and zero or more
// multiplies it by 1.1. 960 is eight usual notches of 120 and still counts as one step.
void TestGlPreview::wheelZooms_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("zoom");
    QTest::newRow("forward") << 120 << 0.1 * 1.1;
    QTest::newRow("back") << -120 << 0.1 / 1.1;
    QTest::newRow("zero zooms in") << 0 << 0.1 * 1.1;
    QTest::newRow("a large step counts once") << 960 << 0.1 * 1.1;
}

void TestGlPreview::wheelZooms()
{
    QFETCH(int, delta);
    QFETCH(double, zoom);
    const QPointF pos(100, 100);
    // The delta goes in as the vertical angle; the pixel delta stays empty.
    QWheelEvent event(pos, view->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &event);
    QVERIFY(qFuzzyCompare(view->zoom, zoom));
}

void TestGlPreview::placeholderCubeIsTextured()
{
    // With no parts set, the widget draws its placeholder cube. At the start zoom of 0.1 it would
    // cover too few pixels to judge its picture.
    view->zoom = 1.0;
    const QImage image = view->frame();
    QCOMPARE(image.size(), QSize(200, 200));
    QCOMPARE(pixel(image, 0, 0), QColor(Qt::lightGray));
    const QColor centre = pixel(image, 100, 100);
    // The centre must show the cube's picture: light gray would mean that no face is there, and
    // white that the face has no texture.
    QVERIFY2(centre != QColor(Qt::lightGray) && centre != QColor(Qt::white), qPrintable(centre.name()));
    QVERIFY2(foregroundColours(image) > 20, "the cube's faces carry no picture");
}

void TestGlPreview::eachPartHasItsOwnPicture()
{
    // The squares span x from -2.0 to -0.5 and from 0.5 to 2.0, so neither hides the other. If
    // both used one texture, one of the two counts below would be 0.
    std::unique_ptr<CModel3D> red = square(-2.0f, Qt::red);
    std::unique_ptr<CModel3D> blue = square(0.5f, Qt::blue);
    // The unique_ptrs own the parts and the list holds plain pointers, so the parts must outlive
    // each frame that draws them.
    view->parts = {red.get(), blue.get()};
    const QImage both = view->frame();
    QCOMPARE(pixel(both, 0, 0), QColor(Qt::lightGray));
    QVERIFY(count(both, isReddish) > 50);
    QVERIFY(count(both, isBluish) > 50);

    // The turn and the zoom stay as they are while the parts change, and an empty list brings
    // the placeholder back.
    view->yRot = 160;
    view->parts.clear();
    view->zoom = 1.0;
    const QImage cube = view->frame();
    QCOMPARE(view->yRot, 160);
    // No red or blue may remain, so neither the old parts nor their textures show up on the cube.
    QCOMPARE(count(cube, isReddish) + count(cube, isBluish), 0);
    QVERIFY(foregroundColours(cube) > 20);
}

void TestGlPreview::damagedPartIsNotDrawn_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("drawn");
    // The control row: it takes the same path with an unchanged part and must draw, so a view that
    // shows nothing at all cannot pass this test.
    QTest::newRow("sound part") << "" << true;
    QTest::newRow("index reaches nvtx") << "index" << false;
    QTest::newRow("negative index") << "negative" << false;
    QTest::newRow("normals shorter than nvtx") << "normals" << false;
    QTest::newRow("texture coordinates shorter") << "texcoords" << false;
    QTest::newRow("nind beyond the indices") << "nind" << false;
    QTest::newRow("nvtx beyond the vertices") << "nvtx" << false;
}

void TestGlPreview::damagedPartIsNotDrawn()
{
    QFETCH(QString, damage);
    QFETCH(bool, drawn);
    std::unique_ptr<CModel3D> part = square(-0.75f, Qt::red);
    // The same arrays as in square(), repeated so that each row spoils just one of them. The part
    // has 4 corners and 6 indices, so index 4 is already one too many.
    const QVector<float> v = {-0.75f, -1, 0, 0.75f, -1, 0, 0.75f, 1, 0, -0.75f, 1, 0};
    const QVector<float> n = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const QVector<float> t = {0, 0, 1, 0, 1, 1, 0, 1};
    // The last two cases leave the arrays alone and raise only the stored counts, to 600 indices
    // and 400 vertices, so the counts no longer match the data.
    if (damage == "index")
        part->setArrays(v, n, t, {0, 1, 2, 0, 2, 4});
    else if (damage == "negative")
        part->setArrays(v, n, t, {0, 1, 2, 0, 2, -1});
    else if (damage == "normals")
        part->setArrays(v, {0, 0, 1}, t, {0, 1, 2, 0, 2, 3});
    else if (damage == "texcoords")
        part->setArrays(v, n, {0, 0, 1, 0}, {0, 1, 2, 0, 2, 3});
    else if (damage == "nind")
        part->nind = 600;
    else if (damage == "nvtx")
        part->nvtx = 400;
    view->parts = {part.get()};
    const QImage image = view->frame();
    QCOMPARE(pixel(image, 0, 0), QColor(Qt::lightGray));
    // More than 50 red pixels count as drawn, which leaves room for stray edge pixels.
    QCOMPARE(count(image, isReddish) > 50, drawn);
    // A damaged part has to leave the frame entirely empty. The placeholder must not step in,
    // because the list is not empty.
    if (!drawn)
        QCOMPARE(foregroundColours(image), 0);
}

void TestGlPreview::firstViewFitsTheParts_data()
{
    // Model units as the parts hold them (feet): a block of a few feet is already larger than the
    // start view, a hangar many times so.
    QTest::addColumn<QVector<float>>("boxes"); // x0, y0, w, d, h for each part
    QTest::addColumn<int>("yRot");
    QTest::addColumn<int>("zRot");
    QTest::newRow("small") << QVector<float>{-0.02f, -0.01f, 0.04f, 0.02f, 0.01f} << 0 << 0;
    QTest::newRow("block") << QVector<float>{-10, -10, 20, 20, 12} << 0 << 0;
    QTest::newRow("large hangar") << QVector<float>{-150, -100, 300, 200, 80} << 0 << 0;
    // This box lies far from the origin, so zooming alone cannot bring it into view; the centre
    // has to move as well.
    QTest::newRow("off centre") << QVector<float>{500, -320, 40, 20, 15} << 0 << 0;
    QTest::newRow("two parts far apart") << QVector<float>{-60, 0, 10, 10, 10, 40, 20, 10, 10, 30} << 0 << 0;
    // Turned before the fit, so the zoom has to suit the box as it appears after the turn and not
    // along its own axes.
    QTest::newRow("turned before") << QVector<float>{200, 200, 300, 60, 80} << 16 * 45 << 16 * 120;
}

void TestGlPreview::firstViewFitsTheParts()
{
    QFETCH(QVector<float>, boxes);
    QFETCH(int, yRot);
    QFETCH(int, zRot);
    std::vector<std::unique_ptr<CModel3D>> owned;
    QList<CModel3D*> parts;
    // Five floats describe one box, so a list of ten gives two parts. The condition b + 4 keeps an
    // incomplete group at the end from being read.
    for (int b = 0; b + 4 < boxes.size(); b += 5) {
        // owned keeps the boxes alive until the end of the test, while parts only points to them.
        owned.push_back(box(boxes[b], boxes[b + 1], boxes[b + 2], boxes[b + 3], boxes[b + 4], Qt::red));
        parts << owned.back().get();
    }
    // Set before fitToParts(), which must take the turn into account but leave it unchanged.
    view->yRot = yRot;
    view->zRot = zRot;
    view->parts = parts;
    view->fitToParts();
    QCOMPARE(view->yRot, yRot);
    QCOMPARE(view->zRot, zRot);
    const QImage image = view->frame();
    const QRect drawn = drawnRect(image);
    QVERIFY(!drawn.isEmpty());
    // Nothing is cut by the edges of the view: the outer ring of pixels is all background.
    const QRect inner = image.rect().adjusted(1, 1, -1, -1);
    QVERIFY2(inner.contains(drawn), qPrintable(QStringLiteral("drawn %1,%2 %3x%4")
                                                   .arg(drawn.x())
                                                   .arg(drawn.y())
                                                   .arg(drawn.width())
                                                   .arg(drawn.height())));
    // Guards against a fit that is too small: in a 200 pixel frame the parts must span at least
    // 100 pixels in one direction.
    QVERIFY2(drawn.width() >= image.width() / 2 || drawn.height() >= image.height() / 2,
             qPrintable(QStringLiteral("%1x%2").arg(drawn.width()).arg(drawn.height())));
    // Its middle is the middle of the view.
    QVERIFY(qAbs(drawn.center().x() - image.width() / 2) < image.width() / 4);
    // Less than a quarter of the frame, 50 of 200 pixels, may lie between the two middles in each
    // direction.
    QVERIFY(qAbs(drawn.center().y() - image.height() / 2) < image.height() / 4);

    // The wheel then zooms from the fitted view, as always.
    const double fitted = view->zoom;
    const QPointF pos(100, 100);
    QWheelEvent wheel(pos, view->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    // The zoom must grow from the fitted value. A step counted from the start zoom would throw the
    // fit away.
    QVERIFY(qFuzzyCompare(view->zoom, fitted * 1.1));

    // An empty list brings back the placeholder's own view.
    view->parts.clear();
    // Without parts there is nothing to measure, so the call must restore the start zoom and put
    // the centre back at the origin, or the cube would appear at the scale of the last model.
    view->fitToParts();
    QCOMPARE(view->zoom, CGLWidget::kStartZoom);
    QCOMPARE(view->centre, QVector3D());
}

QTEST_MAIN(TestGlPreview)
#include "tst_glpreview.moc"
