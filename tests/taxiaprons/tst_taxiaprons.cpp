/*
 * Tests aprons, taxi signs and the sign dialog through a real QGraphicsScene, real views and the
 * XML text the items write. Rows of test data choose how an apron is made; makeApron puts it in a
 * scene, a test then changes it through handles, selection or mouse events, and the outcome is
 * read back with writeApron, boundingRect or a scene lookup. The rows share one settings
 * singleton, which init fills and cleanup destroys, so no row inherits item counters or defaults
 * from the one before. A recurring rule is that corners come from the handles at once, without
 * waiting for a paint.
 */
#include "capron.h"
#include "capronhandle.h"
#include "capronvertice.h"
#include "cdialogsign.h"
#include "csceneryglobalvar.h"
#include "ctaxisign.h"
#include "itemkind.h"
#include "planitemwatch.h"
#include "ui_cdialogsign.h"

#include <QDialogButtonBox>
#include <QDomDocument>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Feeds the failure messages. arg() prints a double with six significant digits, so two points
// that differ by less than that look alike in the message although the comparison failed.
QString describe(const QPolygonF& points)
{
    QStringList texts;
    for (const QPointF& p : points)
        texts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return texts.join(QLatin1Char(' '));
}

// Order and starting point count as well as the set of points: the same square begun at another
// corner is a mismatch. The tolerance applies to x and y separately, and its default of 1e-9 only
// absorbs floating-point noise.
bool samePoints(const QPolygonF& actual, const QPolygonF& expected, double tolerance = 1e-9)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (std::abs(actual.at(i).x() - expected.at(i).x()) > tolerance ||
            std::abs(actual.at(i).y() - expected.at(i).y()) > tolerance)
            return false;
    }
    return true;
}

// Taking an initializer list lets the rows write nested braces such as {{0, 0}, {100, 0}}, each
// inner pair becoming one QPointF.
QPolygonF points(std::initializer_list<QPointF> list)
{
    return QPolygonF(QVector<QPointF>(list));
}

// Has to be a macro, because QVERIFY2 returns from the function it stands in and reports that
// place as the failure. Usable only in functions that return void. Both arguments are evaluated
// once, into a_ and e_, so a call with side effects such as a rebuild of the polygon runs a single
// time.
#define COMPARE_POINTS(actual, expected)                                                                     \
    do {                                                                                                     \
        const QPolygonF a_ = (actual);                                                                       \
        const QPolygonF e_ = (expected);                                                                     \
        QVERIFY2(samePoints(a_, e_),                                                                         \
                 qPrintable(QStringLiteral("got %1, expected %2").arg(describe(a_), describe(e_))));         \
    } while (false)

// Wraps both points in polygons of one point, so that a single position gets the same tolerance
// and the same message as a list of corners.
#define COMPARE_POINT(actual, expected) COMPARE_POINTS(QPolygonF() << (actual), QPolygonF() << (expected))

// Two opposite corners fix a rectangle, so comparing those two points is enough and reuses the
// tolerance of samePoints.
bool sameRect(const QRectF& actual, const QRectF& expected)
{
    return samePoints(QPolygonF() << actual.topLeft() << actual.bottomRight(),
                      QPolygonF() << expected.topLeft() << expected.bottomRight());
}

#define COMPARE_RECT(actual, expected)                                                                       \
    do {                                                                                                     \
        const QRectF a_ = (actual);                                                                          \
        const QRectF e_ = (expected);                                                                        \
        QVERIFY2(sameRect(a_, e_),                                                                           \
                 qPrintable(QStringLiteral("got (%1, %2, %3, %4), expected (%5, %6, %7, %8)")                \
                                .arg(a_.x())                                                                 \
                                .arg(a_.y())                                                                 \
                                .arg(a_.width())                                                             \
                                .arg(a_.height())                                                            \
                                .arg(e_.x())                                                                 \
                                .arg(e_.y())                                                                 \
                                .arg(e_.width())                                                             \
                                .arg(e_.height())));                                                         \
    } while (false)

// Every taxiway default as the tests expect it, whatever the settings file held.
void setTaxiwayDefaults(CSceneryGlobalVar* settings)
{
    settings->defHasPolygon = true;
    settings->defHasMarking = true;
    settings->defHasLighting = true;
    settings->defPaveWidth = 50;
    settings->defPaveRadius = 100;
    settings->defLineRwy = 100;
    settings->defSideLineWidth = 1;
    settings->defSideLineInset = 2;
    settings->defCenterLineWidth = 1;
    settings->defCenterLightSpace = 100;
    settings->defSideLightSpace = 100;
    settings->defSideLightOffset = 5;
    settings->defLightRadius = 2;
    // The expected apron bounds reach 10 past the corners and the expected handle squares run from
    // -10 to 10, the same number as here. Change them together.
    settings->defNodeRadius = 10;
    settings->defStepAngle = 10;
    settings->showMesh = false;
}

// An element parsed from text; the document is kept with it.
struct Parsed
{
    // Unreadable text leaves ok false and prints the parser's message; element() may then be a
    // null element. Tests whose XML comes from a row check ok before they use it.
    explicit Parsed(const QString& xml)
    {
        QString error;
        ok = document.setContent(xml, &error);
        if (!ok)
            qWarning("unreadable fixture: %s", qPrintable(error));
    }
    QDomElement element() const { return document.documentElement(); }

    QDomDocument document;
    bool ok = false;
};

// What the project file keeps of an apron: its "Apron" element, written out and read back as text.
struct WrittenApron
{
    // Counts the child elements of the root whatever their tag, so 1 means that toXml added one
    // element and nothing beside it.
    int apronElements = 0;
    QString type;
    // cornerTags, corners and points run in parallel: index i speaks of the same corner in all
    // three. corners keeps the text, which shows how a number was rounded, while points holds it
    // parsed for comparisons with a tolerance.
    QStringList cornerTags;
    QStringList corners; // "x z" as written
    QPolygonF points;
};

// Going through text and a second parse means the tests see what a reader of the file would see,
// not the state of the DOM objects that toXml built. The apron needs no scene for this.
WrittenApron writeApron(const CApron& apron)
{
    QDomDocument document;
    QDomElement aprons = document.createElement(QStringLiteral("Aprons"));
    document.appendChild(aprons);
    apron.toXml(document, 7, aprons);

    WrittenApron written;
    Parsed reread(document.toString());
    const QDomElement root = reread.element();
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++written.apronElements;
    const QDomElement element = root.firstChildElement(QStringLiteral("Apron"));
    written.type = element.attribute(QStringLiteral("type"), QStringLiteral("(none)"));
    for (QDomElement corner = element.firstChildElement(); !corner.isNull();
         corner = corner.nextSiblingElement()) {
        const QString x = corner.attribute(QStringLiteral("x"));
        const QString z = corner.attribute(QStringLiteral("z"));
        written.cornerTags << corner.tagName();
        written.corners << x + QLatin1Char(' ') + z;
        written.points << QPointF(x.toDouble(), z.toDouble());
    }
    return written;
}

// The attributes of the sign's element, read back from the text, as "name=value" in name order.
QStringList writtenSign(const CTaxiSign& sign, QString* tagName)
{
    QDomDocument document;
    // Unlike an apron, which gets the parent element and appends itself, a sign hands its element
    // back and the caller has to insert it.
    document.appendChild(sign.toXml(document));
    Parsed reread(document.toString());
    const QDomElement element = reread.element();
    *tagName = element.tagName();
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes << attribute.name() + QLatin1Char('=') + attribute.value();
    }
    // QDom promises no order for attributes, so they are sorted to make the list comparable with
    // the fixed lists in the rows.
    attributes.sort();
    return attributes;
}

// The opposite way to writeApron: builds the text of an apron from points, one Node for each
// corner in polygon order. The numbers pass through arg() and keep six significant digits, which
// is plenty for the whole numbers used here.
QString apronXml(const QPolygonF& corners, int type)
{
    QString xml = QStringLiteral("<Apron type=\"%1\">").arg(type);
    for (const QPointF& p : corners)
        xml += QStringLiteral("<Node x=\"%1\" z=\"%2\"/>").arg(p.x()).arg(p.y());
    return xml + QStringLiteral("</Apron>");
}

// Filters by the type number of QGraphicsRectItem, which both kinds of handle report. childItems
// comes in stacking order, so for handles of equal z value index i is corner i of the outline.
// Tests that pick a corner by index rely on this.
QList<QGraphicsItem*> handlesOf(const QGraphicsItem* apron)
{
    QList<QGraphicsItem*> handles;
    const QList<QGraphicsItem*> children = apron->childItems();
    for (QGraphicsItem* child : children) {
        if (child->type() == QGraphicsRectItem::Type)
            handles << child;
    }
    return handles;
}

// Paints the whole scene once, as a view showing it would.
void paintScene(QGraphicsScene& scene)
{
    // The empty target rectangle stands for the whole image, and the source covers the bounds of
    // all items, so no item is left out for lying outside the painted part. No view or window is
    // involved.
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(), scene.itemsBoundingRect());
}

// Mouse moves with a button held: QTest's widget mouseMove only moves the pointer.
void dragTo(QWidget* viewport, const QPoint& pos, Qt::MouseButtons held)
{
    // For a move the changed button is NoButton and the pressed ones go into the buttons argument.
    // Qt's item dragging looks at that argument, so without it the move would not drag anything.
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// held is the state after the event: a press includes its own button and a release leaves it out.
// Letting the left button go while the right stays down is therefore button LeftButton with held
// RightButton.
void sendButton(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// Counts the paints that reach a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base filter returns false, so the counted event still reaches the widget and
        // painting goes on as usual.
        return QObject::eventFilter(watched, event);
    }
};

// A plan view at one foot a pixel, showing the scene from (-100, -100) to (400, 400).
struct PlanView
{
    explicit PlanView(QGraphicsScene* scene) : view(scene)
    {
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A fixed scene rectangle keeps the view from growing its area, and so from scrolling,
        // when an item is dragged outwards. It is smaller than the window of 520 and gets centred
        // in it, which is why positions must go through at() rather than be added up by hand.
        view.setSceneRect(-100, -100, 500, 500);
        view.resize(520, 520);
        view.show();
    }
    QPoint at(const QPointF& scenePoint) const { return view.mapFromScene(scenePoint); }
    QWidget* viewport() const { return view.viewport(); }

    QGraphicsView view;
};

// A sign that counts its paints.
class CountedSign : public CTaxiSign
{
public:
    int paints = 0;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        // The real paint still runs after the count, because the question is whether that paint
        // asks for another one.
        ++paints;
        CTaxiSign::paint(painter, option, widget);
    }
};

// In the order northwest, northeast, southeast, southwest, with y running south. Several tests
// count on the indexes: corner 1 is (200, 0) and corner 2 is (200, 200).
const QPolygonF kSquare = points({{0, 0}, {200, 0}, {200, 200}, {0, 200}});

// The source decides the handles. Drawn gets a CApronVertice for each addVertex, FromElement gets
// CApronHandle items from the XML, and StoredTriangle has no handles until they are first needed.
// Rows pass the value as int, which needs no metatype registration for QFETCH.
enum ApronSource { Drawn, FromElement, StoredTriangle };

// An apron of the given kind with the given corners (three for a stored triangle), in the scene.
CApron* makeApron(QGraphicsScene& scene, int source, const QPolygonF& corners, int type = CApron::ApronNormal)
{
    CApron* apron = nullptr;
    if (source == StoredTriangle) {
        // Uses the first three corners and ignores the type argument: this constructor sets
        // ApronImported itself. Given kSquare, the triangle is (0, 0), (200, 0), (200, 200).
        apron = new CApron(corners.at(0), corners.at(1), corners.at(2));
    } else if (source == FromElement) {
        Parsed parsed(apronXml(corners, type));
        apron = new CApron(parsed.element());
    } else {
        apron = new CApron;
        // Set before the corners are added, so that addVertex already finds the final type; a
        // border must keep its handles hidden.
        apron->type = type;
        for (const QPointF& p : corners)
            apron->addVertex(p);
    }
    // From here on the scene owns the apron and deletes it with itself, so callers keep a plain
    // pointer and must not use it after the scene is gone.
    scene.addItem(apron);
    return apron;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for its
// namesake, which then runs once for each row, with init before and cleanup after each of these
// runs.
class TestTaxiAprons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fixOrientation_data();
    void fixOrientation();

    void handlesGiveTheWrittenPoints_data();
    void handlesGiveTheWrittenPoints();
    void boundingRectFollowsHandles_data();
    void boundingRectFollowsHandles();

    void borderHandlesStayHidden_data();
    void borderHandlesStayHidden();

    void handleMouseButtons_data();
    void handleMouseButtons();

    void storedTriangleWithoutHandles();
    void storedTriangleHandlesWhenFirstShown_data();
    void storedTriangleHandlesWhenFirstShown();

    void apronElement_data();
    void apronElement();
    void signElement_data();
    void signElement();
    void placedSignSavedAndReopened();

    void signBoundingRect_data();
    void signBoundingRect();
    void signTurnsToHeading_data();
    void signTurnsToHeading();
    void shownSignIsNotRepaintedForEver();

    void notificationOnDelete_data();
    void notificationOnDelete();
    void notificationOnClear_data();
    void notificationOnClear();

    void signDialogForm_data();
    void signDialogForm();
    void signDialogContent();
    void signDialogAnswers_data();
    void signDialogAnswers();

    void dragShownApronHandle_data();
    void dragShownApronHandle();

private:
    // These two stand under plain private, not under private slots, so that Qt Test does not take
    // them for tests.
    void addHandleChangeRows();
    CApron* applyHandleChange(QGraphicsScene& scene, int change);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

// The current directory is switched before the settings singleton is asked for, so whatever it
// reads or writes under a relative name belongs to an empty temporary directory and not to the
// place the test was started from. The defaults are then set by hand, as the expected numbers
// depend on them.
void TestTaxiAprons::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    setTaxiwayDefaults(CSceneryGlobalVar::instance());
}

// The order is the reverse of init. The singleton goes while the temporary directory is still
// current, and the process leaves that directory before it is removed, since some platforms refuse
// to delete the current directory of a process.
void TestTaxiAprons::cleanup()
{
    CSceneryGlobalVar::destroyInstance();
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

// ---------------------------------------------------------------------------------------------
// Orientation before triangulation

void TestTaxiAprons::fixOrientation_data()
{
    QTest::addColumn<QPolygonF>("corners");
    QTest::addColumn<QPolygonF>("expected");

    const QPolygonF one = points({{5, 5}});
    const QPolygonF two = points({{0, 0}, {100, 0}});
    // North is up on the map, so y runs south: east then north turns counter-clockwise.
    const QPolygonF counterClockwise = points({{0, 0}, {100, 0}, {0, -100}});
    const QPolygonF clockwise = points({{0, 0}, {0, -100}, {100, 0}});
    // The first three points turn from east to north, which is counter-clockwise, although the
    // outline as a whole runs clockwise. It is still expected reversed, which shows that the turn
    // at the second point decides and not the sign of the area.
    const QPolygonF firstCornerCounterClockwise =
        points({{0, 0}, {100, 0}, {100, -50}, {300, -50}, {300, 200}, {-100, 200}});
    // The first three points lie on one line, so there is no turn to judge and the order stays,
    // even though the outline as a whole runs counter-clockwise.
    const QPolygonF straightFirstCorner = points({{0, 0}, {100, 0}, {200, 0}, {100, -100}});

    QTest::newRow("one point unchanged") << one << one;
    QTest::newRow("two points unchanged") << two << two;
    QTest::newRow("counter-clockwise reversed") << counterClockwise << points({{0, -100}, {100, 0}, {0, 0}});
    QTest::newRow("clockwise kept") << clockwise << clockwise;
    QTest::newRow("only the first corner decides")
        << firstCornerCounterClockwise
        << points({{-100, 200}, {300, 200}, {300, -50}, {100, -50}, {100, 0}, {0, 0}});
    QTest::newRow("straight first corner kept") << straightFirstCorner << straightFirstCorner;
}

// The result is read from the polygon member. What polygonFromVertices returns is checked before
// and after, to show that fixOrientation leaves the handles alone.
void TestTaxiAprons::fixOrientation()
{
    QFETCH(QPolygonF, corners);
    QFETCH(QPolygonF, expected);

    CApron apron;
    for (const QPointF& p : corners)
        apron.addVertex(p);
    COMPARE_POINTS(apron.polygonFromVertices(), corners);
    apron.fixOrientation();
    COMPARE_POINTS(apron.polygon, expected);
    // The handles keep their order: the next rebuild gives the drawn order again.
    COMPARE_POINTS(apron.polygonFromVertices(), corners);
}

// ---------------------------------------------------------------------------------------------
// The points come from the handles, whenever the apron was last painted

namespace {
// Ways in which the corners can differ from what was last painted. The first two have never been
// painted at all; the others change something after one paint.
enum HandleChange {
    ReadNeverPainted,
    StoredTriangleNeverPainted,
    DrawnHandleMovedAfterPaint,
    ElementHandleMovedAfterPaint,
    HandleAddedAfterPaint,
    HandleDeletedAfterPaint,
    HandlesReorderedAfterPaint,
    ApronMovedAfterPaint,
};
} // namespace

// Both tests below share these rows and so hold the written points and the geometry to the same
// expectation. The first test doesn't fetch apronPos, which is allowed.
void TestTaxiAprons::addHandleChangeRows()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QPolygonF>("expected"); // plan coordinates
    QTest::addColumn<QPointF>("apronPos");

    const QPointF origin(0, 0);
    QTest::newRow("read from an element, never painted")
        << int(ReadNeverPainted) << points({{10, -4}, {300, -3}, {300, 250}}) << origin;
    QTest::newRow("stored triangle, never painted")
        << int(StoredTriangleNeverPainted) << points({{1000, 1000}, {1100, 1000}, {1000, 900}}) << origin;
    QTest::newRow("drawn handle moved after the last paint")
        << int(DrawnHandleMovedAfterPaint) << points({{0, 0}, {350, -120}, {200, 200}, {0, 200}}) << origin;
    QTest::newRow("read handle moved after the last paint")
        << int(ElementHandleMovedAfterPaint) << points({{0, 0}, {200, 0}, {-150, 400}, {0, 200}}) << origin;
    QTest::newRow("handle added after the last paint")
        << int(HandleAddedAfterPaint) << points({{0, 0}, {200, 0}, {200, 200}, {0, 200}, {-250, 100}})
        << origin;
    QTest::newRow("handle deleted after the last paint")
        << int(HandleDeletedAfterPaint) << points({{0, 0}, {200, 0}, {0, 200}}) << origin;
    // Corners 1 and 2 change places: the order of the points follows the stacking order of the
    // handles, not the order in which they were made.
    QTest::newRow("handles reordered after the last paint")
        << int(HandlesReorderedAfterPaint) << points({{0, 0}, {200, 200}, {200, 0}, {0, 200}}) << origin;
    // The handles keep their places relative to the apron, yet the file holds plan coordinates, so
    // each written corner carries the shift of (100, 50).
    QTest::newRow("apron moved after the last paint")
        << int(ApronMovedAfterPaint) << kSquare.translated(100, 50) << QPointF(100, 50);
}

// Builds the apron, paints it once unless the row is about one never painted, then makes a single
// change and returns without painting again. An apron that refreshed its corners in paint would
// still have the old ones at this point. The scene owns the returned item.
CApron* TestTaxiAprons::applyHandleChange(QGraphicsScene& scene, int change)
{
    CApron* apron = nullptr;
    switch (change) {
    case ReadNeverPainted:
        apron = makeApron(scene, FromElement, points({{10, -4}, {300, -3}, {300, 250}}));
        break;
    case StoredTriangleNeverPainted:
        apron = makeApron(scene, StoredTriangle, points({{1000, 1000}, {1100, 1000}, {1000, 900}}));
        break;
    case ElementHandleMovedAfterPaint:
        apron = makeApron(scene, FromElement, kSquare);
        break;
    default:
        apron = makeApron(scene, Drawn, kSquare);
        break;
    }
    if (change == ReadNeverPainted || change == StoredTriangleNeverPainted)
        return apron;

    // Painting also builds the scene's index of the items where they are now.
    paintScene(scene);
    const QList<QGraphicsItem*> handles = handlesOf(apron);
    switch (change) {
    case DrawnHandleMovedAfterPaint:
        // Moved by setPos alone, with no further call to the apron: it has to learn of the move
        // from the handle.
        handles.at(1)->setPos(350, -120);
        break;
    case ElementHandleMovedAfterPaint:
        handles.at(2)->setPos(-150, 400);
        break;
    case HandleAddedAfterPaint:
        apron->addVertex(QPointF(-250, 100));
        break;
    case HandleDeletedAfterPaint:
        // The destructor of a QGraphicsItem takes it out of its parent, so the apron must lose the
        // corner without being told otherwise. The pointer in handles is dead afterwards.
        delete handles.at(2);
        break;
    case HandlesReorderedAfterPaint:
        // Putting corner 2 beneath corner 1 gives the child order 0, 2, 1, 3. Qt sends no item
        // change for a new order among siblings, hence the explicit handlesChanged call after it.
        handles.at(2)->stackBefore(handles.at(1));
        apron->handlesChanged();
        break;
    case ApronMovedAfterPaint:
        apron->setPos(100, 50);
        break;
    }
    return apron;
}

void TestTaxiAprons::handlesGiveTheWrittenPoints_data()
{
    addHandleChangeRows();
}

// The rows stick to whole numbers because the file holds rounded ones; a corner at 10.6 would come
// back as 11 and fail the comparison.
void TestTaxiAprons::handlesGiveTheWrittenPoints()
{
    QFETCH(int, change);
    QFETCH(QPolygonF, expected);

    QGraphicsScene scene;
    CApron* apron = applyHandleChange(scene, change);
    const WrittenApron written = writeApron(*apron);
    QCOMPARE(written.apronElements, 1);
    COMPARE_POINTS(written.points, expected);
}

void TestTaxiAprons::boundingRectFollowsHandles_data()
{
    addHandleChangeRows();
}

// Checks the geometry in three ways right after the change: the bounds, the polygon held by the Qt
// base class, and the scene's own lookup.
void TestTaxiAprons::boundingRectFollowsHandles()
{
    QFETCH(int, change);
    QFETCH(QPolygonF, expected);
    QFETCH(QPointF, apronPos);

    QGraphicsScene scene;
    CApron* apron = applyHandleChange(scene, change);
    // boundingRect and the polygon are in the apron's own coordinates, so its position is taken
    // off. For the moved apron this leads back to the plain square.
    const QPolygonF inApron = expected.translated(-apronPos);

    // Ten units are added on each side so that the handles fit in: the square from (0, 0) to (200,
    // 200) gives bounds from (-10, -10) to (210, 210).
    COMPARE_RECT(apron->boundingRect(), inApron.boundingRect().adjusted(-10, -10, 10, 10));
    // What a view draws, and what the compiler reads, without waiting for a paint.
    COMPARE_POINTS(apron->QGraphicsPolygonItem::polygon(), inApron);
    COMPARE_POINTS(apron->polygonFromVertices(), inApron);
    // The scene finds the apron at each of its corners, so a view repaints and picks it there.
    for (const QPointF& corner : expected) {
        // The scene looks items up in an index made from the bounds it knew. Had the apron grown
        // without announcing it through prepareGeometryChange, a corner outside the old bounds
        // would not find it. The mode compares bounds alone, so the shape of the apron plays no
        // part.
        const QList<QGraphicsItem*> found =
            scene.items(QRectF(corner - QPointF(1, 1), QSizeF(2, 2)), Qt::IntersectsItemBoundingRect);
        QVERIFY2(found.contains(apron), qPrintable(describe(QPolygonF() << corner)));
    }
}

// ---------------------------------------------------------------------------------------------
// Borders are never reshaped by hand

namespace {
enum HandleAction { ShowHandles, SelectApron, AddHandle, ShowThenAddHandle };
} // namespace

// The type settles the outcome, not the source or the action: the five border rows expect hidden
// handles and the three others, among them an imported polygon, visible ones.
void TestTaxiAprons::borderHandlesStayHidden_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("shown");

    QTest::newRow("drawn border, shown")
        << int(Drawn) << int(CApron::ApronBorder) << int(ShowHandles) << false;
    QTest::newRow("drawn border, selected")
        << int(Drawn) << int(CApron::ApronBorder) << int(SelectApron) << false;
    QTest::newRow("read border, shown")
        << int(FromElement) << int(CApron::ApronBorder) << int(ShowHandles) << false;
    QTest::newRow("handle added to a border")
        << int(Drawn) << int(CApron::ApronBorder) << int(AddHandle) << false;
    QTest::newRow("handle added to a read border after a show")
        << int(FromElement) << int(CApron::ApronBorder) << int(ShowThenAddHandle) << false;
    QTest::newRow("drawn apron, selected")
        << int(Drawn) << int(CApron::ApronNormal) << int(SelectApron) << true;
    QTest::newRow("read apron, shown")
        << int(FromElement) << int(CApron::ApronNormal) << int(ShowHandles) << true;
    QTest::newRow("read imported polygon, selected")
        << int(FromElement) << int(CApron::ApronImported) << int(SelectApron) << true;
}

void TestTaxiAprons::borderHandlesStayHidden()
{
    QFETCH(int, source);
    QFETCH(int, type);
    QFETCH(int, action);
    QFETCH(bool, shown);

    QGraphicsScene scene;
    CApron* apron = makeApron(scene, source, kSquare, type);
    // Starts from hidden handles, so that visible ones at the end can only come from the action
    // under test.
    apron->setVerticesVisible(false);
    switch (action) {
    case ShowHandles:
        apron->setVerticesVisible(true);
        break;
    case SelectApron:
        // setSelected does nothing on an item that lacks this flag, and the row would then pass
        // without testing anything. A border read from an element lacks it, as apronElement
        // checks, so there is no row that selects one.
        QVERIFY(apron->flags() & QGraphicsItem::ItemIsSelectable);
        apron->setSelected(true);
        QVERIFY(apron->isSelected());
        break;
    case AddHandle:
        apron->addVertex(QPointF(-50, 100));
        break;
    case ShowThenAddHandle:
        apron->setVerticesVisible(true);
        apron->addVertex(QPointF(-50, 100));
        break;
    }
    const QList<QGraphicsItem*> handles = handlesOf(apron);
    // Keeps the loop below from passing on an empty list. The comparison is not for equality
    // because the rows that add a handle end with five.
    QVERIFY(handles.size() >= kSquare.size());
    for (const QGraphicsItem* handle : handles)
        QCOMPARE(handle->isVisible(), shown);
}

// ---------------------------------------------------------------------------------------------
// The right button on a handle

namespace {
// The last gesture presses the right button while the left one drags, lets the left go first, then
// the right, and starts a second drag.
enum Gesture { LeftDrag, RightDrag, RightClickDuringLeftDrag };
} // namespace

void TestTaxiAprons::handleMouseButtons_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("gesture");
    QTest::addColumn<QPointF>("handleAfter");
    QTest::addColumn<bool>("handleSelected");

    // The handle starts at (0, 0); every gesture drags by (40, 30) and, for the last, then by (0, 50).
    QTest::newRow("drawn handle, left drag") << int(Drawn) << int(LeftDrag) << QPointF(40, 30) << true;
    QTest::newRow("drawn handle, right drag") << int(Drawn) << int(RightDrag) << QPointF(0, 0) << false;
    QTest::newRow("read handle, left drag") << int(FromElement) << int(LeftDrag) << QPointF(40, 30) << true;
    // Qt's own handling, which the read handles keep, selects and drags with the left button only.
    QTest::newRow("read handle, right drag") << int(FromElement) << int(RightDrag) << QPointF(0, 0) << false;
    // Qt ends a drag when the last button goes up; the read handle sees that last right release, so
    // its next drag starts where it lies.
    QTest::newRow("read handle, right click during a drag, then a drag")
        << int(FromElement) << int(RightClickDuringLeftDrag) << QPointF(40, 80) << true;
}

void TestTaxiAprons::handleMouseButtons()
{
    QFETCH(int, source);
    QFETCH(int, gesture);
    QFETCH(QPointF, handleAfter);
    QFETCH(bool, handleSelected);

    QGraphicsScene scene;
    CApron* apron = makeApron(scene, source, kSquare);
    apron->setVerticesVisible(true);
    // The first handle is the corner at (0, 0), where the gestures start.
    QGraphicsItem* handle = handlesOf(apron).first();
    if (source == Drawn)
        QVERIFY(dynamic_cast<CApronVertice*>(handle));
    else
        QVERIFY(dynamic_cast<CApronHandle*>(handle));
    // Made after the handles are shown. The positions further down are mapped once the window is
    // exposed, when the layout of the view is final.
    PlanView plan(&scene);
    QVERIFY(QTest::qWaitForWindowExposed(&plan.view));
    QWidget* viewport = plan.viewport();

    const QPoint start = plan.at(QPointF(0, 0));
    const QPoint end = plan.at(QPointF(40, 30));
    if (gesture == RightClickDuringLeftDrag) {
        // Sent by hand because two buttons overlap and each event has to state exactly which of
        // them are down.
        sendButton(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        dragTo(viewport, end, Qt::LeftButton);
        sendButton(viewport, QEvent::MouseButtonPress, end, Qt::RightButton,
                   Qt::LeftButton | Qt::RightButton);
        sendButton(viewport, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::RightButton);
        sendButton(viewport, QEvent::MouseButtonRelease, end, Qt::RightButton, Qt::NoButton);
        const QPoint further = plan.at(QPointF(40, 80));
        // The second drag goes from (40, 30) to (40, 80), a shift of (0, 50), and the handle
        // should follow to (40, 80). If the last release had been swallowed, Qt would still hold
        // the start of the first drag and add the shift to (0, 0), leaving the handle at (0, 50).
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, end);
        dragTo(viewport, further, Qt::LeftButton);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, further);
    } else {
        const Qt::MouseButton button = gesture == LeftDrag ? Qt::LeftButton : Qt::RightButton;
        QTest::mousePress(viewport, button, Qt::NoModifier, start);
        // The press stops at the handle: the apron under it is not pressed.
        QCOMPARE(scene.mouseGrabberItem(), handle);
        dragTo(viewport, (start + end) / 2, button);
        dragTo(viewport, end, button);
        QTest::mouseRelease(viewport, button, Qt::NoModifier, end);
    }

    COMPARE_POINT(handle->pos(), handleAfter);
    QCOMPARE(handle->isSelected(), handleSelected);
    QVERIFY(!apron->isSelected());
    // A handle's pos() is relative to the apron and would look the same if the whole apron had
    // been moved, so the apron's own position is checked as well.
    COMPARE_POINT(apron->pos(), QPointF(0, 0));
}

// ---------------------------------------------------------------------------------------------
// Triangles read back from the stored pavement

void TestTaxiAprons::storedTriangleWithoutHandles()
{
    // Fractions on purpose: the outline and the bounds must keep them, while the file gets whole
    // numbers, 10.6 as 11, -3.4 as -3 and 90.5 as 91.
    const QPolygonF corners = points({{10.6, -3.4}, {120.2, 15}, {-40, 90.5}});
    QGraphicsScene scene;
    auto* triangle = new CApron(corners.at(0), corners.at(1), corners.at(2));
    scene.addItem(triangle);
    QCOMPARE(triangle->type, int(CApron::ApronImported));
    QCOMPARE(triangle->data(1).toInt(), int(KindApron));
    // Hiding handles that do not exist yet must not create them.
    triangle->setVerticesVisible(false);
    QVERIFY(triangle->childItems().isEmpty());

    COMPARE_POINTS(triangle->polygonFromVertices(), corners);
    const WrittenApron written = writeApron(*triangle);
    QCOMPARE(written.type, QStringLiteral("1"));
    QCOMPARE(written.corners, (QStringList{"11 -3", "120 15", "-40 91"}));
    COMPARE_RECT(triangle->boundingRect(), corners.boundingRect().adjusted(-10, -10, 10, 10));
    // The point lies inside the triangle itself, so hit testing by shape works from the three
    // stored corners without any handles.
    QVERIFY(scene.items(QPointF(60, 20)).contains(triangle));
    // None of that made the handles.
    QVERIFY(triangle->childItems().isEmpty());
}

namespace {
// The three events that turn the stored corners into handles.
enum FirstShow { ShownByCall, ShownBySelection, CornerAdded };
} // namespace

void TestTaxiAprons::storedTriangleHandlesWhenFirstShown_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("storedHandlesShown");

    QTest::newRow("shown") << int(ShownByCall) << true;
    QTest::newRow("selected") << int(ShownBySelection) << true;
    // Adding a corner needs handles for the old ones too, since the outline is read from the
    // handles from then on. The old three stay hidden; the new one is visible.
    QTest::newRow("corner added while hidden") << int(CornerAdded) << false;
}

// Whatever the trigger, there must be one CApronVertice for each stored corner, in the stored
// order, with an added corner at the end.
void TestTaxiAprons::storedTriangleHandlesWhenFirstShown()
{
    QFETCH(int, how);
    QFETCH(bool, storedHandlesShown);

    const QPolygonF corners = points({{0, 0}, {100, 0}, {0, -80}});
    QGraphicsScene scene;
    CApron* triangle = makeApron(scene, StoredTriangle, corners);
    QPolygonF expected = corners;
    switch (how) {
    case ShownByCall:
        triangle->setVerticesVisible(true);
        break;
    case ShownBySelection:
        triangle->setSelected(true);
        break;
    case CornerAdded:
        triangle->addVertex(QPointF(-60, 30));
        expected << QPointF(-60, 30);
        break;
    }

    const QList<QGraphicsItem*> handles = handlesOf(triangle);
    QCOMPARE(handles.size(), expected.size());
    for (int i = 0; i < handles.size(); ++i) {
        QVERIFY(dynamic_cast<CApronVertice*>(handles.at(i)));
        COMPARE_POINT(handles.at(i)->pos(), expected.at(i));
        // Indexes 0 to 2 are the stored corners and follow the row. Index 3 exists only when a
        // corner was added, and that handle is always expected to be visible.
        QCOMPARE(handles.at(i)->isVisible(), i < corners.size() ? storedHandlesShown : true);
    }
    COMPARE_POINTS(triangle->polygonFromVertices(), expected);

    // From now on the handles are the corners.
    handles.at(0)->setPos(-30, -30);
    expected[0] = QPointF(-30, -30);
    COMPARE_POINTS(writeApron(*triangle).points, expected);
    COMPARE_RECT(triangle->boundingRect(), expected.boundingRect().adjusted(-10, -10, 10, 10));
    // A second show must find the handles already there; making them again would double the
    // corners.
    triangle->setVerticesVisible(true);
    QCOMPARE(handlesOf(triangle).size(), expected.size());
}

// ---------------------------------------------------------------------------------------------
// The items' elements of the project file

void TestTaxiAprons::apronElement_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("selectableAndMovable");
    QTest::addColumn<QStringList>("corners");

    // Coordinates are written rounded to the nearest whole number: 200.4 gives 200 and 150.5 gives
    // 151.
    QTest::newRow("apron") << "<Apron type=\"0\"><Node x=\"10.6\" z=\"-3.4\"/><Node x=\"200\" z=\"-3\"/>"
                              "<Node x=\"200.4\" z=\"150.5\"/></Apron>"
                           << 0 << true << QStringList{"11 -3", "200 -3", "200 151"};
    QTest::newRow("imported polygon")
        << "<Apron type=\"1\"><Node x=\"1\" z=\"2\"/><Node x=\"3\" z=\"4\"/></Apron>" << 1 << true
        << QStringList{"1 2", "3 4"};
    // Halves are rounded away from zero on both sides, 2.5 to 3 and -2.5 to -3. A border is the
    // one type in these rows that can be neither selected nor moved.
    QTest::newRow("border")
        << "<Apron type=\"2\"><Node x=\"-10.4\" z=\"2.5\"/><Node x=\"-2.5\" z=\"4\"/></Apron>" << 2 << false
        << QStringList{"-10 3", "-3 4"};
    QTest::newRow("no type") << "<Apron><Node x=\"5\" z=\"6\"/></Apron>" << 0 << true << QStringList("5 6");
    // A type that is missing or not a number counts as 0, but a number without a meaning of its
    // own, such as 7 below, is kept and written back unchanged.
    QTest::newRow("type not a number")
        << "<Apron type=\"border\"><Node x=\"5\" z=\"6\"/></Apron>" << 0 << true << QStringList("5 6");
    QTest::newRow("unknown type kept")
        << "<Apron type=\"7\"><Node x=\"5\" z=\"6\"/></Apron>" << 7 << true << QStringList("5 6");
    QTest::newRow("comment and text between corners")
        << "<Apron type=\"0\"><!-- east --><Node x=\"1\" z=\"2\"/>text<Node x=\"3\" z=\"4\"/></Apron>" << 0
        << true << QStringList{"1 2", "3 4"};
    QTest::newRow("any child element is a corner")
        << "<Apron><Corner x=\"7\" z=\"8\"/></Apron>" << 0 << true << QStringList("7 8");
    QTest::newRow("corner without attributes") << "<Apron><Node/></Apron>" << 0 << true << QStringList("0 0");
    QTest::newRow("corner with unreadable numbers")
        << "<Apron><Node x=\"east\" z=\"nan\"/><Node x=\"inf\" z=\"1e999\"/></Apron>" << 0 << true
        << QStringList{"0 0", "0 0"};
    QTest::newRow("no corner") << "<Apron type=\"1\"/>" << 1 << true << QStringList();
}

void TestTaxiAprons::apronElement()
{
    QFETCH(QString, xml);
    QFETCH(int, type);
    QFETCH(bool, selectableAndMovable);
    QFETCH(QStringList, corners);

    Parsed parsed(xml);
    QVERIFY(parsed.ok);
    CApron apron(parsed.element());
    QCOMPARE(apron.type, type);
    QCOMPARE(bool(apron.flags() & QGraphicsItem::ItemIsSelectable), selectableAndMovable);
    QCOMPARE(bool(apron.flags() & QGraphicsItem::ItemIsMovable), selectableAndMovable);
    QCOMPARE(apron.data(1).toInt(), int(KindApron));
    QCOMPARE(apron.zValue(), 50.0);
    // data(2) holds the number the item got when it was made, and the name ends in that number.
    // data(1) holds the kind.
    QCOMPARE(apron.name, QStringLiteral("Apron%1").arg(apron.data(2).toInt()));

    const QList<QGraphicsItem*> handles = handlesOf(&apron);
    QCOMPARE(handles.size(), corners.size());
    for (const QGraphicsItem* handle : handles) {
        QVERIFY(dynamic_cast<const CApronHandle*>(handle));
        // Handles read from an element start hidden for all types, until the apron is shown or
        // selected.
        QVERIFY(!handle->isVisible());
        QCOMPARE(handle->zValue(), 0.0);
        // The square is centred on the origin of the handle, so the handle's position is the
        // corner itself and needs no offset.
        QCOMPARE(static_cast<const QGraphicsRectItem*>(handle)->rect(), QRectF(-10, -10, 20, 20));
    }

    const WrittenApron written = writeApron(apron);
    QCOMPARE(written.apronElements, 1);
    QCOMPARE(written.type, QString::number(type));
    QCOMPARE(written.corners, corners);
    for (const QString& tag : written.cornerTags)
        QCOMPARE(tag, QStringLiteral("Node"));

    // Read back, the written element gives the same element again.
    QDomDocument document;
    QDomElement aprons = document.createElement(QStringLiteral("Aprons"));
    apron.toXml(document, 0, aprons);
    // A second round must change nothing. The first one has already rounded the corners, 10.6 to
    // 11, and 11 stays 11; an unknown type has to survive as well.
    CApron reread(aprons.firstChildElement());
    QCOMPARE(reread.type, type);
    QCOMPARE(writeApron(reread).corners, corners);
}

void TestTaxiAprons::signElement_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("heading");
    QTest::addColumn<QStringList>("written");

    // The name is read but not written back: the expected list has no name. In memory position and
    // heading keep their fractions; the rounding happens only on writing.
    QTest::newRow("every attribute")
        << "<TaxiwaySign name=\"S1\" label=\"A1-B\" x=\"10.6\" z=\"-3.4\" heading=\"90.4\"/>"
        << "S1"
        << "A1-B" << QPointF(10.6, -3.4) << 90.4 << QStringList{"heading=90", "label=A1-B", "x=11", "z=-3"};
    QTest::newRow("no attribute") << "<TaxiwaySign/>"
                                  << "name"
                                  << "label" << QPointF(0, 0) << 0.0
                                  << QStringList{"heading=0", "label=label", "x=0", "z=0"};
    // An empty label is a value of its own and stays empty, whereas a missing attribute is
    // replaced by the text "label".
    QTest::newRow("empty label kept")
        << "<TaxiwaySign label=\"\" heading=\"-2.5\"/>"
        << "name"
        << "" << QPointF(0, 0) << -2.5 << QStringList{"heading=-3", "label=", "x=0", "z=0"};
    QTest::newRow("unreadable numbers")
        << "<TaxiwaySign x=\"east\" z=\"inf\" heading=\"nan\"/>"
        << "name"
        << "label" << QPointF(0, 0) << 0.0 << QStringList{"heading=0", "label=label", "x=0", "z=0"};
}

void TestTaxiAprons::signElement()
{
    QFETCH(QString, xml);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QPointF, pos);
    QFETCH(double, heading);
    QFETCH(QStringList, written);

    Parsed parsed(xml);
    QVERIFY(parsed.ok);
    CTaxiSign sign(parsed.element());
    QCOMPARE(sign.name, name);
    QCOMPARE(sign.label, label);
    COMPARE_POINT(sign.pos(), pos);
    QVERIFY(std::abs(sign.heading - heading) < 1e-9);
    QCOMPARE(sign.width, 10);
    QCOMPARE(sign.height, 2);
    QCOMPARE(sign.data(1).toInt(), int(KindSign));
    // Higher than the 50 of an apron, so a sign is drawn above the pavement and gets the mouse
    // first.
    QCOMPARE(sign.zValue(), 200.0);
    QVERIFY(sign.flags() & QGraphicsItem::ItemIsSelectable);
    QVERIFY(sign.flags() & QGraphicsItem::ItemIsMovable);

    QString tag;
    QCOMPARE(writtenSign(sign, &tag), written);
    QCOMPARE(tag, QStringLiteral("TaxiwaySign"));
}

void TestTaxiAprons::placedSignSavedAndReopened()
{
    CSceneryGlobalVar* settings = CSceneryGlobalVar::instance();
    // The counter is raised first and then used: from 41 the placed sign gets 42, and the reopened
    // one, made after it, gets 43. The number is not kept in the file.
    settings->itemCounter = 41;
    CTaxiSign placed;
    QCOMPARE(placed.data(2).toInt(), 42);
    QCOMPARE(settings->itemCounter, 42);
    QVERIFY(placed.name.isEmpty());
    QVERIFY(placed.label.isEmpty());
    QCOMPARE(placed.heading, 0.0);
    placed.setPos(-120.4, 35.6);

    QDomDocument document;
    document.appendChild(placed.toXml(document));
    Parsed reread(document.toString());
    CTaxiSign reopened(reread.element());
    QCOMPARE(reopened.data(2).toInt(), 43);
    // The empty name was never written, so the reopened sign falls back to "name". The empty label
    // was written as an empty attribute and therefore stays empty.
    QCOMPARE(reopened.name, QStringLiteral("name"));
    QVERIFY(reopened.label.isEmpty());
    COMPARE_POINT(reopened.pos(), QPointF(-120, 36));
}

// ---------------------------------------------------------------------------------------------
// Drawing a sign

void TestTaxiAprons::signBoundingRect_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("default size") << 10 << 2 << QRectF(-5, -1, 10, 2);
    // The halves come from integer division, 7 / 2 = 3 and 3 / 2 = 1, while the full size is kept.
    // The rectangle thus runs from -3 to 4 and from -1 to 2, slightly off centre.
    QTest::newRow("odd size, halves truncated") << 7 << 3 << QRectF(-3, -1, 7, 3);
}

void TestTaxiAprons::signBoundingRect()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRectF, expected);

    CTaxiSign sign;
    sign.width = width;
    sign.height = height;
    QCOMPARE(sign.boundingRect(), expected);
}

// A point 50 ahead of the sign is (0, -50) in its own coordinates, that is, north on the map. Qt
// turns clockwise for positive angles when y runs south, so heading 90 takes it to (50, 0).
void TestTaxiAprons::signTurnsToHeading_data()
{
    QTest::addColumn<double>("heading");
    QTest::addColumn<QPointF>("tickEnd"); // from the sign's position, plan coordinates

    QTest::newRow("north") << 0.0 << QPointF(0, -50);
    QTest::newRow("east") << 90.0 << QPointF(50, 0);
    QTest::newRow("south") << 180.0 << QPointF(0, 50);
    QTest::newRow("west") << 270.0 << QPointF(-50, 0);
}

void TestTaxiAprons::signTurnsToHeading()
{
    QFETCH(double, heading);
    QFETCH(QPointF, tickEnd);

    QGraphicsScene scene;
    auto* sign = new CTaxiSign;
    sign->setPos(100, 200);
    scene.addItem(sign);
    // heading is a plain member and is set after the sign joined the scene. The rotation is looked
    // at after one paint, which is when it has to match.
    sign->heading = heading;
    paintScene(scene);
    QCOMPARE(sign->rotation(), heading);
    const QPointF end = sign->mapToScene(QPointF(0, -50)) - sign->pos();
    QVERIFY2(std::abs(end.x() - tickEnd.x()) < 1e-9 && std::abs(end.y() - tickEnd.y()) < 1e-9,
             qPrintable(describe(QPolygonF() << end)));
}

void TestTaxiAprons::shownSignIsNotRepaintedForEver()
{
    QGraphicsScene scene;
    auto* sign = new CountedSign;
    sign->heading = 90;
    scene.addItem(sign);
    PlanView plan(&scene);
    QVERIFY(QTest::qWaitForWindowExposed(&plan.view));
    // Waits in the event loop until the first paint has arrived, for a limited time, instead of
    // expecting it right after the window is exposed.
    QTRY_VERIFY(sign->paints > 0);
    QCOMPARE(sign->rotation(), 90.0);
    // Each round of events would carry a paint if painting asked for the next one.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    // The first rounds let paints that follow from showing and turning the sign die down. After
    // that, twenty more rounds must not add a single one.
    const int settled = sign->paints;
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(sign->paints, settled);
}

// ---------------------------------------------------------------------------------------------
// The destroyed-item notification

namespace {
enum Deleted {
    DrawnApron,
    ReadApron,
    HiddenStoredTriangle,
    ShownStoredTriangle,
    Sign,
    OneVertex,
    OneReadHandle
};

// Every item reported, in order.
struct Reports
{
    // The callback captures this, so a Reports object must stay where it was made and not be
    // copied or moved.
    Reports() : scoped([this](QGraphicsItem* item) { items << item; }) {}
    // Declared before scoped: members are built in order and destroyed in reverse, so the list
    // exists before the first report can arrive and outlives the watch.
    QList<QGraphicsItem*> items;
    PlanItemWatch::Scoped scoped;
};
} // namespace

// An item counts itself and its handles: 1 + 4 for a square, 1 + 3 for a shown triangle, and 1 for
// a triangle whose handles were never made.
void TestTaxiAprons::notificationOnDelete_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("reports");

    QTest::newRow("drawn apron and its four corners") << int(DrawnApron) << 5;
    QTest::newRow("read apron and its four corners") << int(ReadApron) << 5;
    QTest::newRow("stored triangle never shown") << int(HiddenStoredTriangle) << 1;
    QTest::newRow("stored triangle and its three corners") << int(ShownStoredTriangle) << 4;
    QTest::newRow("sign") << int(Sign) << 1;
    QTest::newRow("one drawn corner") << int(OneVertex) << 1;
    QTest::newRow("one read corner") << int(OneReadHandle) << 1;
}

void TestTaxiAprons::notificationOnDelete()
{
    QFETCH(int, deleted);
    QFETCH(int, reports);

    QGraphicsScene scene;
    QGraphicsItem* item = nullptr;
    CApron* apron = nullptr;
    switch (deleted) {
    case DrawnApron:
    case OneVertex:
        item = apron = makeApron(scene, Drawn, kSquare);
        break;
    case ReadApron:
    case OneReadHandle:
        item = apron = makeApron(scene, FromElement, kSquare);
        break;
    case HiddenStoredTriangle:
    case ShownStoredTriangle:
        // makeApron takes the first three corners of the square for the triangle, which is why the
        // count for the shown one is four and not five.
        item = apron = makeApron(scene, StoredTriangle, kSquare);
        if (deleted == ShownStoredTriangle)
            apron->setVerticesVisible(true);
        break;
    case Sign:
        item = new CTaxiSign;
        scene.addItem(item);
        break;
    }
    if (deleted == OneVertex || deleted == OneReadHandle)
        item = handlesOf(apron).at(1);

    // Collected before the deletion, while the children can still be asked for. Afterwards these
    // pointers are only compared as addresses and never followed.
    QList<QGraphicsItem*> expected;
    expected << item << item->childItems();
    // The watch starts after the setup, so that just the deletion below is counted.
    Reports reported;
    delete item;
    QCOMPARE(reported.items.size(), reports);
    // The item first, then what it held.
    QCOMPARE(reported.items.first(), expected.first());
    for (QGraphicsItem* gone : expected)
        QCOMPARE(reported.items.count(gone), 1);

    if (deleted == OneVertex || deleted == OneReadHandle) {
        // The apron stays, without that corner.
        COMPARE_POINTS(writeApron(*apron).points, QPolygonF()
                                                      << kSquare.at(0) << kSquare.at(2) << kSquare.at(3));
    }
}

// Both ways of ending a scene must report the same items, although clear() leaves the scene itself
// usable.
void TestTaxiAprons::notificationOnClear_data()
{
    QTest::addColumn<bool>("deleteScene");

    QTest::newRow("scene cleared") << false;
    QTest::newRow("scene deleted") << true;
}

void TestTaxiAprons::notificationOnClear()
{
    QFETCH(bool, deleteScene);

    auto scene = std::make_unique<QGraphicsScene>();
    CApron* drawn = makeApron(*scene, Drawn, kSquare);
    CApron* border = makeApron(*scene, FromElement, kSquare, CApron::ApronBorder);
    makeApron(*scene, StoredTriangle, kSquare);
    CApron* shown = makeApron(*scene, StoredTriangle, kSquare.translated(500, 0));
    shown->setVerticesVisible(true);
    scene->addItem(new CTaxiSign);
    const QList<QGraphicsItem*> items = scene->items();
    // Sixteen in all. items() includes hidden ones, so the handles of the border count, while the
    // triangle that was never shown brings none.
    QCOMPARE(items.size(), (1 + 4) + (1 + 4) + 1 + (1 + 3) + 1);
    QList<QPair<QGraphicsItem*, QList<QGraphicsItem*>>> held;
    // Has to be gathered before the scene lets go of the items. The hidden triangle is left out
    // because it has no handles to compare.
    for (CApron* apron : {drawn, border, shown})
        held << qMakePair(static_cast<QGraphicsItem*>(apron), handlesOf(apron));

    Reports reported;
    if (deleteScene)
        scene.reset();
    else
        scene->clear();
    QCOMPARE(reported.items.size(), items.size());
    for (QGraphicsItem* item : items)
        QCOMPARE(reported.items.count(item), 1);
    // Corners go with their apron, after it.
    for (const auto& apron : held) {
        for (QGraphicsItem* handle : apron.second)
            QVERIFY(reported.items.indexOf(handle) > reported.items.indexOf(apron.first));
    }
}

// ---------------------------------------------------------------------------------------------
// The sign dialog

void TestTaxiAprons::signDialogForm_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("dialog") << "CDialogSign"
                            << "CDialogSign" << QRect(0, 0, 400, 300);
    QTest::newRow("buttons") << "buttonBox"
                             << "QDialogButtonBox" << QRect(30, 240, 341, 32);
    QTest::newRow("picture") << "label"
                             << "QLabel" << QRect(80, 20, 201, 181);
}

void TestTaxiAprons::signDialogForm()
{
    QFETCH(QString, objectName);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);

    CDialogSign dialog;
    // findChild searches below the dialog and would not find the dialog itself, so that row is
    // handled apart.
    QWidget* widget = objectName == dialog.objectName() ? &dialog : dialog.findChild<QWidget*>(objectName);
    QVERIFY2(widget, qPrintable(objectName));
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    // The window system chooses where a dialog appears, so only its size is compared, placed at
    // (0, 0); the child widgets are compared with their position too.
    QCOMPARE(widget == &dialog ? QRect(QPoint(0, 0), dialog.size()) : widget->geometry(), geometry);
}

void TestTaxiAprons::signDialogContent()
{
    CDialogSign dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.ui->buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(dialog.ui->buttonBox->orientation(), Qt::Horizontal);
    QVERIFY(dialog.ui->label->text().isEmpty());
    const QPixmap picture = dialog.ui->label->pixmap(Qt::ReturnByValue);
    // Checked before the sizes, because two pictures that both failed to load would have equal
    // sizes and pass.
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QPixmap(QStringLiteral(":/img/images/menatwork.jpg")).size());
    // The dialog asks nothing.
    QCOMPARE(dialog.findChildren<QLabel*>().size(), 1);
    QCOMPARE(dialog.findChildren<QPushButton*>().size(), 2);

    // Changes both texts and then delivers a LanguageChange by hand, which must set them anew from
    // the form. setText also replaces the picture of a QLabel, so the picture has to be checked
    // before this point.
    dialog.setWindowTitle(QStringLiteral("elsewhere"));
    dialog.ui->label->setText(QStringLiteral("text"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QVERIFY(dialog.ui->label->text().isEmpty());
}

void TestTaxiAprons::signDialogAnswers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");

    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
}

void TestTaxiAprons::signDialogAnswers()
{
    QFETCH(int, button);
    QFETCH(int, result);

    CDialogSign dialog;
    // -1 is neither Accepted nor Rejected. A new dialog starts with the value of Rejected, so
    // without this the Cancel row would pass even if the button did nothing.
    dialog.setResult(-1);
    // show() returns at once, unlike exec(), which would block before the click could be sent.
    dialog.show();
    QPushButton* pushButton = dialog.ui->buttonBox->button(QDialogButtonBox::StandardButton(button));
    QVERIFY(pushButton);
    QTest::mouseClick(pushButton, Qt::LeftButton);
    QCOMPARE(dialog.result(), result);
    QVERIFY(!dialog.isVisible());
}

// ---------------------------------------------------------------------------------------------
// A person reshaping an apron

void TestTaxiAprons::dragShownApronHandle_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QPolygonF>("corners");

    QTest::newRow("drawn apron") << int(Drawn) << kSquare;
    QTest::newRow("apron read from a file") << int(FromElement) << kSquare;
    // Corner 1 is at (200, 0) in this triangle as in the square, and (60, 60) lies inside both, so
    // the same clicks serve all rows.
    QTest::newRow("stored triangle") << int(StoredTriangle) << points({{0, 0}, {200, 0}, {0, 200}});
}

void TestTaxiAprons::dragShownApronHandle()
{
    QFETCH(int, source);
    QFETCH(QPolygonF, corners);

    QGraphicsScene scene;
    CApron* apron = makeApron(scene, source, corners);
    apron->setVerticesVisible(false);
    // A bystander away from the apron, there to show that the drag moves nothing else.
    auto* sign = new CTaxiSign;
    sign->setPos(300, 300);
    scene.addItem(sign);
    PlanView plan(&scene);
    QVERIFY(QTest::qWaitForWindowExposed(&plan.view));
    QWidget* viewport = plan.viewport();
    // Lets the paints still waiting from showing the view happen now, before the counter is
    // installed.
    QCoreApplication::processEvents();

    // A click inside the apron selects it and shows its corners.
    const QPoint inside = plan.at(QPointF(60, 60));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, inside);
    QVERIFY(apron->isSelected());
    // Fetched after the click and not earlier, because a stored triangle makes its handles only
    // when it is selected.
    const QList<QGraphicsItem*> handles = handlesOf(apron);
    QCOMPARE(handles.size(), corners.size());
    for (const QGraphicsItem* handle : handles)
        QVERIFY(handle->isVisible());

    // The corner at (200, 0) is dragged to (260, -40); nothing is painted meanwhile.
    PaintCounter paints;
    // Nothing from here to the removal of the filter runs the event loop, so no paint should
    // arrive. The zero below confirms that the corners checked afterwards can't have been brought
    // up to date by painting.
    viewport->installEventFilter(&paints);
    const QPoint from = plan.at(corners.at(1));
    const QPoint to = plan.at(QPointF(260, -40));
    // The apron is selected and movable at this moment. If the press went past the handle to the
    // apron, the whole outline would be dragged instead of one corner.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    dragTo(viewport, from + QPoint(10, -5), Qt::LeftButton);
    dragTo(viewport, (from + to) / 2, Qt::LeftButton);
    dragTo(viewport, to, Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    viewport->removeEventFilter(&paints);
    QCOMPARE(paints.paints, 0);

    QPolygonF expected = corners;
    expected[1] = QPointF(260, -40);
    COMPARE_POINT(handles.at(1)->pos(), expected.at(1));
    COMPARE_POINTS(writeApron(*apron).points, expected);
    // In all three rows the corners now span (0, -40) to (260, 200), so the bounds run from (-10,
    // -50) to (270, 210).
    COMPARE_RECT(apron->boundingRect(), expected.boundingRect().adjusted(-10, -10, 10, 10));
    // (250, -30) lies outside the old bounds, which ended at 210 to the east and -10 to the north,
    // so it is found only if the scene's index followed the drag.
    QVERIFY(scene.items(QPointF(250, -30), Qt::IntersectsItemBoundingRect).contains(apron));
    // The rest of the plan stayed put.
    COMPARE_POINT(apron->pos(), QPointF(0, 0));
    COMPARE_POINT(sign->pos(), QPointF(300, 300));
}

// With widgets linked in, this main creates a QApplication, which the views and dialogs need. The
// moc output is included after it because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_MAIN(TestTaxiAprons)
#include "tst_taxiaprons.moc"
