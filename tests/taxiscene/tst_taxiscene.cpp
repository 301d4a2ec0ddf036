/*
 * Drives the taxi plan through a shown view, sending synthetic mouse and key events to it and then
 * reading back the nodes, edges and aprons in the scene. A new fixture airport, window and view
 * are built before a test or data row and torn down after it, so nothing carries over. Points are
 * given in the runway's own frame, along and across it, and click helpers return the plan point of
 * the pixel hit, which is what results are compared with. Commands run through the context menu's
 * actions or directly by slot name. An insertion starts when the test sets the insert mode, and
 * ends with Escape or a double click, which puts the mode back, so the next chain must set it
 * again.
 */
#include "../taxiitems/planfixture.h"
#include "cairport.h"
#include "cairportfixture.h"
#include "capron.h"
#include "capronhandle.h"
#include "capronvertice.h"
#include "cobject3d.h"
#include "ctaxiprojectfile.h"
#include "ctaxiscene.h"
#include "ctaxiview.h"
#include "insertmode.h"

#include <QAction>
#include <QGraphicsLineItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Rounding moves a point by at most half a foot on an axis, about 0.71 ft in all, so one foot
// covers it.
constexpr double kFoot = 1.0; // a click lands on a whole pixel, one foot at the unit scale

// The length is the divisor, so the vector must not be zero.
QPointF unit(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return v / length;
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Mouse events sent to the viewport as the window system would, with the buttons held.
void sendMouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    // For a release, held no longer includes the released button; for a move, button is NoButton
    // and held says what is down. sendEvent delivers at once, so the handlers have finished when
    // this returns.
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The other end of a node's only edge.
CNode* otherEndOf(const CNode* node)
{
    // A node with no edge, or with several, has no single other end, so the answer is null and a
    // comparison with an expected node fails.
    if (node->edges.size() != 1)
        return nullptr;
    const CEdge* edge = node->edges.first();
    return edge->first == node ? edge->last : edge->first;
}

} // namespace

// The plan edited with the mouse and the context menu, on the fixture airport's runway.
class TestTaxiScene : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row too, not just around each test function.
    void init();
    void cleanup();

    void drivesThePlanAsAPerson();

    void chainClickByWhatLiesUnder_data();
    void chainClickByWhatLiesUnder();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void commandsThatDoNothing_data();
    void commandsThatDoNothing();
    void noEdgeFromANodeToItself_data();
    void noEdgeFromANodeToItself();
    void cornerCommandsOnEveryApron_data();
    void cornerCommandsOnEveryApron();

private:
    // Both accessors go through the fixture, so they may be used only between its creation in init
    // and its reset in cleanup.
    CTaxiScene* scene() const { return m_fixture->scene; }
    CSceneryGlobalVar* settings() const { return m_fixture->settings; }
    QPointF onRunway(double along, double across) const;
    QPointF click(const QPointF& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QPointF doubleClick(const QPointF& p);
    void drag(const QPointF& from, const QPointF& to);
    void escape();
    bool trigger(const QString& text);
    CNode* addNode(const QPointF& p);
    CEdge* join(CNode* a, CNode* b);
    // A negative type matches nodes of any type.
    QList<CNode*> nodes(int type) const;
    QList<CEdge*> taxiEdges() const;
    QString planText() const;
    void verifySound() const;

    // Owns the scene's surroundings and must outlive the window, whose view shows that scene.
    // Members are destroyed in reverse order, which agrees with the explicit order in cleanup.
    std::unique_ptr<CAirportFixture> m_fixture;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: the view is a child of m_window and goes with it.
    CTaxiView* m_view = nullptr;
    // Owned by the test, although the scene puts it in and takes it out as chains begin and end. A
    // scene deletes the items it still holds, so cleanup takes the line out first.
    QGraphicsLineItem* m_rubber = nullptr;
    CRunway* m_runway = nullptr;
    QPointF m_start; // the runway's first end
    QPointF m_along; // unit vector from the first end to the last
    // Unit vector at a right angle to m_along.
    QPointF m_across;
    double m_length = 0;
};

void TestTaxiScene::init()
{
    m_fixture = std::make_unique<CAirportFixture>(1700000000);
    QVERIFY(m_fixture->valid);
    setTaxiwayDefaults(settings());
    settings()->insertMode = InsertNone;
    m_fixture->airport->selectAirportData(QStringLiteral("LFPG"));
    m_fixture->airport->addRunwaysToScene();
    // A view can't centre on a point too near or beyond the edge of the scene rectangle. This
    // large fixed one lets the helpers centre on any point the tests use, and it doesn't grow as
    // items are added.
    scene()->setSceneRect(-30000, -30000, 60000, 60000);
    m_rubber = new QGraphicsLineItem;
    // Puts the line above the plan's items, so that it comes first in a hit list and a click has
    // to look past it to find a node.
    m_rubber->setZValue(1000);
    scene()->rubberLine = m_rubber;
    // The main window's answer to the end of an insertion.
    CTaxiScene* s = scene();
    CSceneryGlobalVar* g = settings();
    // The lambda captures the two pointers by value, with the scene as context, so the connection
    // ends with the scene. Both branches read the insert mode, so it is reset after them; reset
    // earlier, the last node or vertex would be kept and the next insertion would go on from it.
    connect(s, &CTaxiScene::aSetMainButton, s, [s, g] {
        if (g->insertMode == InsertTaxi)
            s->lastNode = nullptr;
        if (g->insertMode == InsertApron) {
            s->lastVertex = nullptr;
            s->polygonStarted = false;
        }
        g->insertMode = InsertNone;
    });

    // The pointer left from the previous row refers to a deleted scene, so it is cleared before
    // the search. With several runways the last one found is used.
    m_runway = nullptr;
    const QList<QGraphicsItem*> all = scene()->items();
    for (QGraphicsItem* item : all) {
        if (auto* r = dynamic_cast<CRunway*>(item))
            m_runway = r;
    }
    QVERIFY(m_runway && m_runway->first && m_runway->last);
    m_start = m_runway->first->pos();
    // The unit vector and its perpendicular form the frame used by onRunway. Turning (x, y) into
    // (-y, x) keeps the length at 1: along (0, 1) gives across (-1, 0).
    m_along = unit(m_runway->last->pos() - m_start);
    m_across = QPointF(-m_along.y(), m_along.x());
    m_length = distance(m_start, m_runway->last->pos());
    // The tests need room for a stub 200 ft to either side of the middle. At 1000 ft the middle is
    // 500 ft from both ends, which leaves 300 ft beyond each stub.
    QVERIFY2(m_length > 1000, qPrintable(QString::number(m_length)));

    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 700);
    // The window is the parent and deletes the view.
    m_view = new CTaxiView(m_window.get());
    m_view->setGeometry(0, 0, 800, 600);
    m_view->setScene(scene());
    m_window->show();
    // Events and coordinate mapping rely on a view that has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTaxiScene::cleanup()
{
    // The view goes before the scene it shows, which is released with the fixture further down.
    m_window.reset();
    m_view = nullptr;
    if (m_fixture) {
        // The line is in a scene only while an insertion is pending, so a test that stopped
        // halfway can leave it there. It is removed, and the scene's pointer to it cleared, before
        // the line is deleted.
        if (m_rubber->scene())
            m_rubber->scene()->removeItem(m_rubber);
        scene()->rubberLine = nullptr;
    }
    delete m_rubber;
    m_rubber = nullptr;
    // Last, because the steps above still reach the scene through the fixture.
    m_fixture.reset();
}

QPointF TestTaxiScene::onRunway(double along, double across) const
{
    // For a runway from (0, 0) pointing along (0, 1), onRunway(150, 10) is (0, 0) + (0, 150) +
    // (-10, 0) = (-10, 150). A negative along, or one above m_length, lies beyond an end.
    return m_start + m_along * along + m_across * across;
}

// Clicks the whole pixel nearest to p and returns the point of the plan that pixel shows.
QPointF TestTaxiScene::click(const QPointF& p, Qt::KeyboardModifiers modifiers)
{
    // Centring comes first, since it scrolls the view and so changes which pixel shows p.
    m_view->centerOn(p);
    const QPoint pixel = m_view->mapFromScene(p);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, modifiers, pixel);
    // Mapped back after the click, so the result is right as long as the click itself doesn't
    // scroll or scale the view. Compare positions with this point, not with p, which may be a
    // fraction of a foot away.
    return m_view->mapToScene(pixel);
}

// Like click, returns the plan point of the pixel that was hit.
QPointF TestTaxiScene::doubleClick(const QPointF& p)
{
    m_view->centerOn(p);
    const QPoint pixel = m_view->mapFromScene(p);
    // The window system's sequence: the first click, then the second press as a double click.
    QWidget* viewport = m_view->viewport();
    // The first press and release already count as a plain click, so in an insert mode they place
    // a node before the double click arrives.
    sendMouse(viewport, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
    sendMouse(viewport, QEvent::MouseButtonDblClick, pixel, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
    return m_view->mapToScene(pixel);
}

void TestTaxiScene::drag(const QPointF& from, const QPointF& to)
{
    // Both pixels are taken after a single centring, so they belong to the same scroll position.
    // The ends may lie outside the 800 by 600 view, as in the long drag to the stub; the events
    // still go to the viewport, with pixels outside its bounds.
    m_view->centerOn((from + to) / 2);
    const QPoint a = m_view->mapFromScene(from);
    const QPoint b = m_view->mapFromScene(to);
    QWidget* viewport = m_view->viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    // A halfway move makes this a drag in steps, with the left button held, instead of a jump from
    // press to release.
    sendMouse(viewport, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

void TestTaxiScene::escape()
{
    // Sent to the view, not to its viewport. It is used to end a chain or an apron, after which
    // the insert mode is InsertNone.
    QTest::keyClick(m_view, Qt::Key_Escape);
}

// Triggers the context menu's entry of that text for the current selection.
bool TestTaxiScene::trigger(const QString& text)
{
    // Parent of the actions, so they are deleted when this method returns.
    QObject owner;
    const QList<QAction*> actions = scene()->contextMenuActions(&owner);
    for (QAction* action : actions) {
        // The whole text must match, accents included. If the selection doesn't offer the entry,
        // nothing runs and false comes back, which callers check.
        if (action->text() == text) {
            // trigger runs the command before it returns, while the owner and its actions still
            // exist.
            action->trigger();
            return true;
        }
    }
    return false;
}

CNode* TestTaxiScene::addNode(const QPointF& p)
{
    // Placed without a click, so neither the insert mode nor the chain's last node is involved.
    // The scene takes ownership.
    auto* node = new CNode;
    node->setPos(p);
    scene()->addItem(node);
    return node;
}

CEdge* TestTaxiScene::join(CNode* a, CNode* b)
{
    // Joins two nodes without the mouse, which lets a test build shapes such as two edges between
    // the same pair. Pass two different, non-null nodes that are already placed. The scene owns
    // the edge.
    auto* edge = new CEdge(a, b);
    scene()->addItem(edge);
    edge->updateEnd(a);
    a->updateGeometry(true);
    b->updateGeometry(true);
    edge->rebuild();
    return edge;
}

QList<CNode*> TestTaxiScene::nodes(int type) const
{
    QList<CNode*> found;
    const QList<QGraphicsItem*> all = scene()->items();
    for (QGraphicsItem* item : all) {
        auto* node = dynamic_cast<CNode*>(item);
        if (node && (type < 0 || node->type == type))
            found << node;
    }
    return found;
}

QList<CEdge*> TestTaxiScene::taxiEdges() const
{
    QList<CEdge*> found;
    const QList<QGraphicsItem*> all = scene()->items();
    for (QGraphicsItem* item : all) {
        auto* edge = dynamic_cast<CEdge*>(item);
        // A CRunway is a CEdge too and has to be left out by type. Stub edges aren't filtered by
        // name, so after a join onto the runway the tests compare with an earlier count instead of
        // a fixed number.
        if (edge && !dynamic_cast<CRunway*>(edge))
            found << edge;
    }
    return found;
}

// Every item of the plan by its kind and position, to tell whether a command changed anything.
QString TestTaxiScene::planText() const
{
    QStringList lines;
    // The stacking order is part of the text, so a command that merely restacks items shows up as
    // well.
    const QList<QGraphicsItem*> all = scene()->items(Qt::AscendingOrder);
    for (QGraphicsItem* item : all) {
        QString line = QStringLiteral("%1 %2").arg(item->data(1).toInt()).arg(pointText(item->scenePos()));
        if (auto* node = dynamic_cast<CNode*>(item))
            line += QStringLiteral(" edges %1").arg(node->edges.size());
        // Runways pass this cast too, so a moved runway end changes the text.
        if (auto* edge = dynamic_cast<CEdge*>(item))
            line += QStringLiteral(" %1-%2").arg(pointText(edge->first->pos()), pointText(edge->last->pos()));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// No edge joins a node to itself, every edge is listed by both its ends, and no figure is NaN.
void TestTaxiScene::verifySound() const
{
    // A failed QVERIFY leaves this helper but not the calling test, which runs on although it is
    // recorded as failed.
    const QList<CEdge*> edges = taxiEdges();
    for (CEdge* edge : edges) {
        QVERIFY(edge->first && edge->last);
        QVERIFY(edge->first != edge->last);
        // A node's edge list and an edge's two ends describe the same link from both sides. A
        // split, merge or delete that updates one side alone is caught here.
        QVERIFY(edge->first->edges.contains(edge));
        QVERIFY(edge->last->edges.contains(edge));
        QVERIFY2(isFinite(edge), qPrintable(edge->name));
    }
    // Covers nodes of any type, including the runway's ends and the stubs.
    const QList<CNode*> all = nodes(-1);
    for (CNode* node : all)
        QVERIFY2(isFinite(node), qPrintable(node->name));
}

// ---------------------------------------------------------------------------------------------
// A person at work

void TestTaxiScene::drivesThePlanAsAPerson()
{
    // The numbered steps below share one plan and build on each other: step 5 reuses the runway
    // crossing of step 3, and step 6 deletes the corner p3 of step 1. Adding or moving a click can
    // change later counts.
    const QPointF field = onRunway(m_length / 2, 3000); // open ground, far from the runway
    QVERIFY(scene()->items(field).isEmpty());
    const int freeBefore = nodes(CNode::NodeNormal).size();
    // With no free node at the start, steps 1 and 2 can check absolute counts.
    QCOMPARE(freeBefore, 0);

    // 1. A chain of three clicks, then a double click that adds one node and ends the chain.
    settings()->insertMode = InsertTaxi;
    const QPointF p1 = click(field);
    const QPointF p2 = click(field + QPointF(300, 0));
    const QPointF p3 = click(field + QPointF(300, 300));
    QCOMPARE(nodes(CNode::NodeNormal).size(), 3);
    QCOMPARE(taxiEdges().size(), 2);
    // The rubber line stays in the scene as long as the chain waits for its next point.
    QCOMPARE(m_rubber->scene(), scene());
    // Created after the three clicks, so it counts just the signal that ends the chain.
    QSignalSpy mainButton(scene(), &CTaxiScene::aSetMainButton);
    // The first half of the double click places p4 and joins it to p3, giving 4 nodes and 3 edges;
    // the second half adds nothing and ends the chain.
    const QPointF p4 = doubleClick(field + QPointF(0, 300));
    QCOMPARE(nodes(CNode::NodeNormal).size(), 4);
    QCOMPARE(taxiEdges().size(), 3);
    QCOMPARE(mainButton.count(), 1);
    QCOMPARE(settings()->insertMode, int(InsertNone));
    QVERIFY(!scene()->lastNode);
    QVERIFY(!m_rubber->scene());
    const QList<QPointF> corners{p1, p2, p3, p4};
    for (const QPointF& p : corners) {
        // The hit list starts with the topmost item, so a corner's node has to lie above the edges
        // that meet there. The tight tolerance shows that a node is placed exactly where the pixel
        // maps, without snapping.
        const QList<QGraphicsItem*> here = scene()->items(p);
        QVERIFY(!here.isEmpty());
        auto* node = dynamic_cast<CNode*>(here.first());
        QVERIFY(node);
        COMPARE_POINT(node->pos(), p, 1e-9);
    }

    // 2. A click on an edge splits it at the foot of the perpendicular; the chain goes on from there.
    settings()->insertMode = InsertTaxi;
    // Fifth node. The next click, 8 ft off the edge from p1 to p2, adds a sixth by splitting it: 3
    // edges become 4, and the chain's own edge makes 5.
    const QPointF q1 = click(field + QPointF(150, -600));
    click(field + QPointF(150, 8));
    QCOMPARE(nodes(CNode::NodeNormal).size(), 6);
    QCOMPARE(taxiEdges().size(), 5);
    CNode* split = scene()->lastNode;
    QVERIFY(split);
    // The points are whole feet apart and so share the same rounding. The foot of the
    // perpendicular can therefore be checked closely as p1 plus 150 ft, without the 8 ft offset.
    COMPARE_POINT(split->pos(), QPointF(p1.x() + 150, p1.y()), 1e-6);
    // The two halves of the split edge and the one from the chain.
    QCOMPARE(split->edges.size(), 3);
    // The new edge crosses the one between p3 and p4 without splitting it, since only the clicked
    // place counts: 5 edges become 6.
    click(field + QPointF(150, 600));
    QCOMPARE(taxiEdges().size(), 6);
    QVERIFY(scene()->lastNode != split);
    QCOMPARE(scene()->lastNode->edges.size(), 1);
    QCOMPARE(otherEndOf(scene()->lastNode), split);
    escape();
    QVERIFY(!scene()->lastNode);
    Q_UNUSED(q1);

    // 3. Joins onto the runway, each from a chain that starts on open ground beside it.
    const double keep = settings()->defLineRwy + settings()->defPaveRadius;
    // The distance from a runway node to its stubs, summed from the fixture's settings. The 150 ft
    // case and the stub positions below assume 200.
    QCOMPARE(keep, 200.0);
    // Lists the stub edges by name. The chain's own edge is passed over because its last end is
    // not a stub, and sorting makes the result independent of the order in the node's edge list.
    const auto stubsOf = [](CNode* node) {
        QStringList names;
        for (CEdge* edge : qAsConst(node->edges)) {
            if (edge->last && edge->last->type == CNode::NodeRunwayStub)
                names << edge->name;
        }
        names.sort();
        return names;
    };

    // Far from both ends: both stubs.
    settings()->insertMode = InsertTaxi;
    const double middle = m_length / 2;
    // Starts the chain 800 ft to the side; the next click is 10 ft off the centre line and must
    // still end up on it.
    click(onRunway(middle, 800));
    const QPointF pressed = click(onRunway(middle, 10));
    CNode* crossing = scene()->lastNode;
    QVERIFY(crossing);
    QCOMPARE(crossing->type, int(CNode::NodeOnRunway));
    QCOMPARE(crossing->runway, m_runway);
    // The node is compared closely with the projection of the point really pressed, and within a
    // foot of the intended middle, because the press was rounded to a pixel.
    COMPARE_POINT(crossing->pos(), m_runway->projectPoint(pressed), 1e-6);
    COMPARE_NEAR(distance(crossing->pos(), onRunway(middle, 0)), 0, kFoot);
    QCOMPARE(stubsOf(crossing), (QStringList{QStringLiteral("dest"), QStringLiteral("source")}));
    CNode* destStub = nullptr;
    for (CEdge* edge : qAsConst(crossing->edges)) {
        if (edge->name == QLatin1String("dest"))
            destStub = edge->last;
        // The source stub lies back towards the first end and the dest stub ahead. On a runway of
        // 10000 ft the crossing is at 5000, source at 4800 and dest at 5200.
        if (edge->name == QLatin1String("source"))
            COMPARE_NEAR(distance(edge->last->pos(), crossing->pos() - m_along * keep), 0, 1e-6);
    }
    QVERIFY(destStub);
    COMPARE_NEAR(distance(destStub->pos(), crossing->pos() + m_along * keep), 0, 1e-6);
    escape();

    // Within 200 ft of the first end: only the stub towards the last end.
    settings()->insertMode = InsertTaxi;
    // A source stub would fall at 150 - 200 = -50, before the runway begins, so it is left out;
    // dest fits at 350.
    click(onRunway(150, 800));
    click(onRunway(150, 10));
    CNode* nearEnd = scene()->lastNode;
    QCOMPARE(nearEnd->type, int(CNode::NodeOnRunway));
    QCOMPARE(stubsOf(nearEnd), QStringList{QStringLiteral("dest")});
    escape();

    // On a stub over the runway: a node of its own on the runway, the stub left alone.
    settings()->insertMode = InsertTaxi;
    click(onRunway(middle + keep, 800));
    // The stub node and the runway are both under this pixel. The runway takes the click and gets
    // a new node at the projected point.
    const QPointF onStub = click(destStub->pos());
    CNode* besideStub = scene()->lastNode;
    QVERIFY(besideStub != destStub);
    QCOMPARE(besideStub->type, int(CNode::NodeOnRunway));
    COMPARE_NEAR(distance(besideStub->pos(), m_runway->projectPoint(onStub)), 0, 1e-6);
    // Still just the edge to its own crossing.
    QCOMPARE(destStub->edges.size(), 1);
    escape();

    // Beyond the last end, where only the end node is hit: the chain joins the end node.
    const QPointF beyond = m_runway->last->pos() + m_along * 12;
    // At 12 ft past the end the node's shape is still hit but the runway's is not. Both checks
    // guard that premise, since otherwise the click would be a runway join.
    QVERIFY(!scene()->items(beyond).contains(m_runway));
    QVERIFY(scene()->items(beyond).contains(m_runway->last));
    // Taken before the join, so the check doesn't depend on what the end node already lists.
    const int endEdges = m_runway->last->edges.size();
    settings()->insertMode = InsertTaxi;
    click(beyond + m_across * 800);
    CNode* outside = scene()->lastNode;
    click(beyond);
    QCOMPARE(scene()->lastNode, m_runway->last);
    QCOMPARE(m_runway->last->edges.size(), endEdges + 1);
    QCOMPARE(otherEndOf(outside), m_runway->last);
    escape();

    // 4. A click on the chain's own last node adds nothing; Escape ends the chain.
    settings()->insertMode = InsertTaxi;
    const int edgesBefore = taxiEdges().size();
    const QPointF lone = field + QPointF(-2000, 0);
    click(lone);
    CNode* last = scene()->lastNode;
    // The click hits the node the chain would continue from; joining it would make an edge from
    // the node to itself.
    click(lone);
    QCOMPARE(scene()->lastNode, last);
    QCOMPARE(taxiEdges().size(), edgesBefore);
    QCOMPARE(last->edges.size(), 0);
    escape();
    QVERIFY(!scene()->lastNode);
    QVERIFY(!m_rubber->scene());
    QCOMPARE(settings()->insertMode, int(InsertNone));

    // 5. The newest node dropped onto an older one: one node with every edge.
    settings()->insertMode = InsertTaxi;
    const QPointF older = field + QPointF(-1000, 0);
    // Two separate chains of two clicks, the older first. Each leaves a node with one edge at the
    // place used by the drag.
    click(older);
    click(older + QPointF(0, 400));
    escape();
    settings()->insertMode = InsertTaxi;
    const QPointF newer = older + QPointF(-400, 0);
    click(newer);
    click(newer + QPointF(0, -400));
    escape();
    // value(0) gives null for an empty list, so a missing node fails the next check instead of
    // crashing.
    CNode* survivor = dynamic_cast<CNode*>(scene()->items(older).value(0));
    QVERIFY(survivor);
    const int nodeCount = nodes(-1).size();
    QList<QGraphicsItem*> shown;
    connect(scene(), &CTaxiScene::aViewProperties, this, [&shown](QGraphicsItem* item) { shown << item; });
    // Escape has put the mode back to InsertNone, so the press takes hold of the node instead of
    // adding one.
    drag(newer, older);
    QCOMPARE(nodes(-1).size(), nodeCount - 1);
    // One edge of its own and one taken over from the dropped node.
    QCOMPARE(survivor->edges.size(), 2);
    QVERIFY(!shown.isEmpty());
    // Other items may be shown during the drag; the last one has to be the surviving node, not the
    // one that was merged away.
    QCOMPARE(shown.last(), static_cast<QGraphicsItem*>(survivor));
    // The lambda refers to the local list, while the scene and this object outlive the function,
    // so the connection has to end here.
    disconnect(scene(), &CTaxiScene::aViewProperties, this, nullptr);
    QCOMPARE(scene()->propertiesItem, static_cast<QGraphicsItem*>(survivor));
    for (QGraphicsItem* item : scene()->items()) {
        QVERIFY2(item->type() != QGraphicsLineItem::Type, "a rubber line is left");
    }

    // A drop onto a stub merges nothing.
    CNode* sourceStub = nullptr;
    for (CEdge* edge : qAsConst(crossing->edges)) {
        if (edge->name == QLatin1String("source"))
            sourceStub = edge->last;
    }
    QVERIFY(sourceStub);
    // A copy of the position, so the checks don't depend on where the drag leaves things.
    const QPointF stubPlace = sourceStub->pos();
    const int beforeStubDrop = nodes(-1).size();
    drag(older, stubPlace);
    QCOMPARE(nodes(-1).size(), beforeStubDrop);
    QCOMPARE(sourceStub->edges.size(), 1);
    QCOMPARE(survivor->edges.size(), 2);
    verifySound();

    // 6. A node deleted from the menu while it ends the chain: the next clicks start a new chain.
    settings()->insertMode = InsertTaxi;
    click(field + QPointF(2000, 0));
    // Ends the chain on the existing corner, which the click also selects, as the menu entry
    // needs.
    click(p3);
    CNode* corner = scene()->lastNode;
    QVERIFY(corner->isSelected());
    QVERIFY(trigger(QStringLiteral("Supprimer node")));
    QVERIFY(!scene()->lastNode);
    QVERIFY(!m_rubber->scene());
    // From here corner is compared as an address and not dereferenced, because the command has
    // taken the node out of the plan.
    QVERIFY(!nodes(-1).contains(corner));
    settings()->insertMode = InsertTaxi;
    // Counted after the deletion, which also removed edges. Two clicks must then add exactly one
    // edge; one more would mean the chain went on from the deleted node.
    const int edgesNow = taxiEdges().size();
    click(field + QPointF(2000, 1000));
    click(field + QPointF(2400, 1000));
    QCOMPARE(taxiEdges().size(), edgesNow + 1);
    QCOMPARE(scene()->lastNode->edges.size(), 1);
    escape();
    verifySound();

    // The apron being drawn deleted from the menu, then Escape and a click.
    settings()->insertMode = InsertApron;
    const QPointF a0 = field + QPointF(0, 2000);
    click(a0);
    click(a0 + QPointF(600, 0));
    click(a0 + QPointF(600, 600));
    CApron* apron = scene()->currentPolygon;
    QVERIFY(apron);
    // Inside the triangle: at x = 400 its y runs from 0 to 400, and 200 lies between. The click
    // lands on the apron and selects it.
    click(a0 + QPointF(400, 200));
    QVERIFY(apron->isSelected());
    QVERIFY(trigger(QStringLiteral("Supprimer le(s) polygone")));
    QVERIFY(!scene()->currentPolygon);
    QVERIFY(!scene()->lastVertex);
    // Escape has to cope with an apron that no longer exists.
    escape();
    settings()->insertMode = InsertApron;
    click(a0 + QPointF(-2000, 0));
    QVERIFY(scene()->currentPolygon);
    // One vertex, so the new apron starts afresh and takes over no corner from the deleted one.
    QCOMPARE(scene()->currentPolygon->childItems().size(), 1);
    escape();
    int aprons = 0;
    for (QGraphicsItem* item : scene()->items()) {
        if (dynamic_cast<CApron*>(item))
            ++aprons;
    }
    QCOMPARE(aprons, 1);
    verifySound();
}

// ---------------------------------------------------------------------------------------------
// A chain click, by what lies under it

void TestTaxiScene::chainClickByWhatLiesUnder_data()
{
    QTest::addColumn<QString>("under");
    QTest::addColumn<QString>("result"); // "new", "split", "runway", "that node", "end node"

    QTest::newRow("open ground") << "ground"
                                 << "new";
    // The rubber line must not hide the node beneath it.
    QTest::newRow("the rubber line on top of a node") << "rubber over node"
                                                      << "that node";
    QTest::newRow("a runway") << "runway"
                              << "runway";
    QTest::newRow("an edge") << "edge"
                             << "split";
    QTest::newRow("a node") << "node"
                            << "that node";
    // Where the runway and a node of its own are both hit, the runway wins and gets a new node. An
    // end node is joined directly only where the runway is not under the click.
    QTest::newRow("an end node over its runway") << "end over runway"
                                                 << "runway";
    QTest::newRow("an end node alone") << "end alone"
                                       << "end node";
    QTest::newRow("a stub node over its runway") << "stub"
                                                 << "runway";
    // Aprons don't catch a taxiway click; the node is placed on top.
    QTest::newRow("an apron") << "apron"
                              << "new";
}

void TestTaxiScene::chainClickByWhatLiesUnder()
{
    QFETCH(QString, under);
    QFETCH(QString, result);

    const QPointF field = onRunway(m_length / 2, 3000);
    // Set where an existing node matters to the result. It stays null for open ground, a runway,
    // an edge, an apron and the end over its runway.
    CNode* target = nullptr;
    CEdge* edge = nullptr;
    QPointF at = field + QPointF(500, 0);
    if (under == QLatin1String("rubber over node") || under == QLatin1String("node")) {
        target = addNode(at);
    } else if (under == QLatin1String("runway")) {
        at = onRunway(m_length / 2, 10);
    } else if (under == QLatin1String("edge")) {
        // The edge runs straight up and down through x = 500. The click 7 ft beside it and 50 ft
        // along has its foot back at x = 500, which the split result checks.
        edge = join(addNode(at + QPointF(0, -300)), addNode(at + QPointF(0, 300)));
        at += QPointF(7, 50);
    } else if (under == QLatin1String("end over runway")) {
        at = m_start + m_along * 3;
        QVERIFY(scene()->items(at).contains(m_runway));
    } else if (under == QLatin1String("end alone")) {
        at = m_start - m_along * 12;
        target = m_runway->first;
        QVERIFY(!scene()->items(at).contains(m_runway));
    } else if (under == QLatin1String("stub")) {
        auto* host = new CNode;
        // Makes the crossing and its stubs without the mouse; the dest stub is then the place to
        // click.
        scene()->connectNodeToRunway(host, m_runway, onRunway(m_length / 2, 0));
        for (CEdge* e : qAsConst(host->edges)) {
            if (e->name == QLatin1String("dest"))
                target = e->last;
        }
        QVERIFY(target);
        at = target->pos();
    } else if (under == QLatin1String("apron")) {
        // A triangle around the click point, which lies well inside it.
        scene()->addItem(new CApron(at + QPointF(-100, -100), at + QPointF(100, -100), at + QPointF(0, 100)));
    }

    settings()->insertMode = InsertTaxi;
    click(field);
    CNode* start = scene()->lastNode;
    QVERIFY(start);
    if (under == QLatin1String("rubber over node")) {
        // The first click has put the line in the scene. It is drawn 100 ft long and 4 wide across
        // the node, and the check confirms that it really is the topmost hit.
        m_rubber->setPen(QPen(Qt::black, 4));
        m_rubber->setLine(QLineF(at - QPointF(50, 0), at + QPointF(50, 0)));
        QCOMPARE(scene()->items(at).value(0), static_cast<QGraphicsItem*>(m_rubber));
    }
    const int nodesBefore = nodes(-1).size();
    const QPointF clicked = click(at);
    CNode* node = scene()->lastNode;
    QVERIFY(node && node != start);
    // Whatever lies under the click, the chain ends up as one edge from the start to the node now
    // last.
    QCOMPARE(otherEndOf(start), node);

    if (result == QLatin1String("new")) {
        QCOMPARE(nodes(-1).size(), nodesBefore + 1);
        QCOMPARE(node->type, int(CNode::NodeNormal));
        COMPARE_POINT(node->pos(), clicked, 1e-9);
    } else if (result == QLatin1String("that node") || result == QLatin1String("end node")) {
        QCOMPARE(nodes(-1).size(), nodesBefore);
        QCOMPARE(node, target);
    } else if (result == QLatin1String("split")) {
        QCOMPARE(nodes(-1).size(), nodesBefore + 1);
        COMPARE_POINT(node->pos(), edge->projectPoint(clicked), 1e-6);
        COMPARE_NEAR(node->pos().x(), field.x() + 500, 1e-6);
        QCOMPARE(node->edges.size(), 3);
    } else if (result == QLatin1String("runway")) {
        // The number of nodes is not checked here, as a join can add stubs as well.
        QCOMPARE(node->type, int(CNode::NodeOnRunway));
        QCOMPARE(node->runway, m_runway);
        COMPARE_POINT(node->pos(), m_runway->projectPoint(clicked), 1e-6);
        // Non-null in the stub row alone, where the stub must keep its single edge.
        if (target)
            QCOMPARE(target->edges.size(), 1);
    }
    escape();
    verifySound();
}

// ---------------------------------------------------------------------------------------------
// The context menu

void TestTaxiScene::contextMenuEntries_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("entries");

    // Offered whatever is selected, and first in the list. The comparison below covers the order
    // of the entries as well as their texts.
    const QString centre = QStringLiteral("Centre la scène");
    QTest::newRow("nothing") << "nothing" << QStringList{centre};
    // The entries depend on the kind of item, not on whether the command can act: merging two
    // nodes is offered with one selected.
    QTest::newRow("a node") << "node"
                            << QStringList{centre, "Retirer node", "Supprimer node", "Fusionner 2 nodes",
                                           "Aligner la sélection de nodes"};
    QTest::newRow("an edge") << "edge" << QStringList{centre, "Supprimer edge", "Insérer node"};
    QTest::newRow("an apron") << "apron" << QStringList{centre, "Supprimer le(s) polygone"};
    QTest::newRow("a 3D object") << "object" << QStringList{centre, "Supprimer l'objet 3D"};
    QTest::newRow("a vertex") << "vertex" << QStringList{centre, "Supprimer sommet(s)", "Insérer un sommet"};
}

void TestTaxiScene::contextMenuEntries()
{
    QFETCH(QString, selected);
    QFETCH(QStringList, entries);

    const QPointF field = onRunway(m_length / 2, 3000);
    QGraphicsItem* item = nullptr;
    // Present in every row, so the menu is seen to follow the selection and not what the plan
    // contains.
    auto* apron = new CApron;
    scene()->addItem(apron);
    apron->addVertex(field + QPointF(0, 500));
    if (selected == QLatin1String("node"))
        item = addNode(field);
    else if (selected == QLatin1String("edge"))
        item = join(addNode(field), addNode(field + QPointF(400, 0)));
    else if (selected == QLatin1String("apron"))
        item = apron;
    else if (selected == QLatin1String("vertex"))
        item = apron->childItems().first();
    else if (selected == QLatin1String("object")) {
        item = new CObject3D;
        scene()->addItem(item);
    }
    // Null in the row where nothing is selected.
    if (item)
        item->setSelected(true);
    QCOMPARE(scene()->selectedItems().size(), item ? 1 : 0);

    QObject owner;
    const QList<QAction*> actions = scene()->contextMenuActions(&owner);
    QStringList texts;
    for (QAction* action : actions) {
        texts << action->text();
        // The caller's object has to own the actions, since trigger relies on it to delete them.
        QCOMPARE(action->parent(), &owner);
    }
    QCOMPARE(texts, entries);

    // The first entry centres the view that shows the scene.
    QSignalSpy centred(m_view, SIGNAL(aCenterOn()));
    actions.first()->trigger();
    QCOMPARE(centred.count(), 1);

    // Each menu is made anew.
    QObject other;
    // The first owner is still alive here, so its actions keep their addresses. Had they been
    // deleted, a new action could reuse an address and look like an old one.
    const QList<QAction*> again = scene()->contextMenuActions(&other);
    QCOMPARE(again.size(), actions.size());
    for (QAction* action : again)
        QVERIFY(!actions.contains(action));
}

// ---------------------------------------------------------------------------------------------
// Commands whose selection does not fit

void TestTaxiScene::commandsThatDoNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("command"); // the slot: which menu shows depends on the selection order

    QTest::newRow("merge: a node and an edge") << "node and edge" << QByteArray("sJoinNode");
    QTest::newRow("merge: three nodes") << "three nodes" << QByteArray("sJoinNode");
    QTest::newRow("remove: a node with one edge") << "one edge" << QByteArray("sRemoveNode");
    QTest::newRow("remove: a node with three edges") << "three edges" << QByteArray("sRemoveNode");
    QTest::newRow("delete: a node with no edge") << "lone node" << QByteArray("sDeleteNode");
    QTest::newRow("align: two nodes") << "two nodes" << QByteArray("sAlignNodes");
    QTest::newRow("insert a vertex: one vertex") << "one vertex" << QByteArray("sInsertVertice");
    QTest::newRow("insert a vertex: a vertex and a node")
        << "vertex and node" << QByteArray("sInsertVertice");
}

void TestTaxiScene::commandsThatDoNothing()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, command);

    const QPointF o = onRunway(m_length / 2, 3000);
    CNode* centre = addNode(o);
    // The lone centre node is the default selection, and the setups below add to it or replace it.
    QList<QGraphicsItem*> selection{centre};
    // Matches both vertex setups. The apron gets two vertices, so one can be selected while its
    // neighbour is not.
    if (setup.contains(QLatin1String("vertex"))) {
        auto* apron = new CApron;
        scene()->addItem(apron);
        apron->addVertex(o + QPointF(0, 800));
        apron->addVertex(o + QPointF(400, 800));
        selection = {apron->childItems().first()};
        if (setup == QLatin1String("vertex and node"))
            selection << centre;
    }
    if (setup == QLatin1String("node and edge")) {
        CEdge* e = join(addNode(o + QPointF(0, 500)), addNode(o + QPointF(400, 500)));
        selection << e;
    } else if (setup == QLatin1String("three nodes")) {
        CNode* b = addNode(o + QPointF(400, 0));
        CNode* c = addNode(o + QPointF(0, 400));
        join(centre, b);
        selection << b << c;
    } else if (setup == QLatin1String("one edge")) {
        join(centre, addNode(o + QPointF(400, 0)));
    } else if (setup == QLatin1String("three edges")) {
        join(centre, addNode(o + QPointF(400, 0)));
        join(centre, addNode(o + QPointF(0, 400)));
        join(centre, addNode(o + QPointF(-400, 0)));
    } else if (setup == QLatin1String("two nodes")) {
        CNode* b = addNode(o + QPointF(400, 100));
        join(centre, b);
        selection << b;
    }
    for (QGraphicsItem* item : selection)
        item->setSelected(true);
    // Taken after selecting, so whatever the selection itself changes is not blamed on the
    // command.
    const QString before = planText();

    // False if the scene has no slot of that name, so a misspelt row fails instead of passing as a
    // command that did nothing. The scene lives in this thread, so the slot has finished when the
    // call returns.
    QVERIFY(QMetaObject::invokeMethod(scene(), command.constData()));
    QCOMPARE(planText(), before);
    verifySound();
}

// ---------------------------------------------------------------------------------------------
// Commands that would join a node to itself

void TestTaxiScene::noEdgeFromANodeToItself_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("nodesAfter");
    QTest::addColumn<int>("edgesAfter");

    // Starts with a-b and b-c. Merging a and b drops their shared edge, and b-c goes on from the
    // survivor: 2 nodes and 1 edge.
    QTest::newRow("merge two nodes that share an edge") << "shared edge"
                                                        << "Fusionner 2 nodes" << 2 << 1;
    // Both edges of b lead to a, so removing b would join a to itself. The plan must stay at 2
    // nodes and 2 edges.
    QTest::newRow("remove a node whose two edges lead to one node") << "double edge"
                                                                    << "Retirer node" << 2 << 2;
}

void TestTaxiScene::noEdgeFromANodeToItself()
{
    QFETCH(QString, setup);
    QFETCH(QString, command);
    QFETCH(int, nodesAfter);
    QFETCH(int, edgesAfter);

    const QPointF o = onRunway(m_length / 2, 3000);
    CNode* a = addNode(o);
    CNode* b = addNode(o + QPointF(400, 0));
    CNode* c = addNode(o + QPointF(400, 400));
    if (setup == QLatin1String("shared edge")) {
        join(a, b);
        join(b, c);
        a->setSelected(true);
        b->setSelected(true);
    } else {
        // This setup needs just two nodes. c goes before any edge refers to it, and deleting an
        // item takes it out of its scene.
        delete c;
        join(a, b);
        join(b, a);
        b->setSelected(true);
    }
    const int freeNodes = nodes(CNode::NodeNormal).size();
    QCOMPARE(freeNodes, setup == QLatin1String("shared edge") ? 3 : 2);

    QVERIFY(trigger(command));
    QCOMPARE(nodes(CNode::NodeNormal).size(), nodesAfter);
    QCOMPARE(taxiEdges().size(), edgesAfter);
    verifySound();
}

// ---------------------------------------------------------------------------------------------
// The corner commands, whatever made the apron

namespace {

// The apron's corners in plan coordinates, in the polygon's order.
QPolygonF planCorners(CApron* apron)
{
    // The vertices are in the apron's own coordinates, so they are mapped before being compared
    // with clicked points.
    QPolygonF corners;
    for (const QPointF& p : apron->polygonFromVertices())
        corners << apron->mapToScene(p);
    return corners;
}

// The corners the project file would keep of the plan's only apron.
QPolygonF writtenCorners(QGraphicsScene* scene)
{
    // Built from the scene in memory, so nothing has to be saved to see what a file would hold.
    const QDomDocument doc = CTaxiProjectFile(scene).document();
    QPolygonF corners;
    const QDomNodeList aprons = doc.elementsByTagName(QStringLiteral("Apron"));
    // With no apron or several, the polygon stays empty and the comparison fails, instead of
    // checking the wrong apron.
    if (aprons.size() != 1)
        return corners;
    // The plan's y is kept in the attribute z. Each child element is read as one corner, in
    // document order.
    for (QDomElement c = aprons.at(0).firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        corners << QPointF(c.attribute(QStringLiteral("x")).toDouble(),
                           c.attribute(QStringLiteral("z")).toDouble());
    return corners;
}

} // namespace

void TestTaxiScene::cornerCommandsOnEveryApron_data()
{
    QTest::addColumn<QString>("apron");

    // The three rows reach an apron by different ways: clicks, loading a project file and the
    // constructor that takes three points. The same commands must then work on it.
    QTest::newRow("drawn apron") << "drawn";
    QTest::newRow("drawn apron, saved and reopened") << "reopened";
    QTest::newRow("triangle read back from the stored pavement") << "triangle";
}

void TestTaxiScene::cornerCommandsOnEveryApron()
{
    QFETCH(QString, apron);

    const QPointF a0 = onRunway(m_length / 2, 3000);
    QPolygonF corners;
    if (apron == QLatin1String("triangle")) {
        corners << a0 << a0 + QPointF(600, 0) << a0 + QPointF(600, 600);
        scene()->addItem(new CApron(corners.at(0), corners.at(1), corners.at(2)));
    } else {
        settings()->insertMode = InsertApron;
        for (const QPointF& p : {a0, a0 + QPointF(600, 0), a0 + QPointF(600, 600), a0 + QPointF(0, 600)})
            corners << click(p);
        escape();
        // Whole feet, as the file keeps them.
        for (QPointF& p : corners)
            p = QPointF(std::round(p.x()), std::round(p.y()));
    }
    if (apron == QLatin1String("reopened")) {
        // The directory is deleted at the end of this block, so the file is loaded within it.
        QTemporaryDir projects;
        QVERIFY(projects.isValid());
        QVERIFY(CTaxiProjectFile(scene()).save(projects.path(), QStringLiteral("LFPG")));
        // Removed before loading, so that the apron found below can only be the one read from the
        // file.
        delete scene()->currentPolygon;
        QVERIFY(CTaxiProjectFile(scene()).load(
            CTaxiProjectFile::fileName(projects.path(), QStringLiteral("LFPG"))));
    }
    CApron* shape = nullptr;
    for (QGraphicsItem* item : scene()->items()) {
        if (auto* found = dynamic_cast<CApron*>(item)) {
            // Fails on a second apron, which would make it unclear which one is being edited.
            QVERIFY(!shape);
            shape = found;
        }
    }
    QVERIFY(shape);
    // Rounding to whole feet moves a coordinate by up to 0.5, which is the tolerance here.
    COMPARE_POLYGON(planCorners(shape), corners, 0.5);

    // A click inside shows the corners; a click on one and a Ctrl+click on the next select both.
    click((corners.at(0) + corners.at(2)) / 2);
    QVERIFY(shape->isSelected());
    click(corners.at(1));
    click(corners.at(2), Qt::ControlModifier);
    const QList<QGraphicsItem*> picked = scene()->selectedItems();
    QCOMPARE(picked.size(), 2);
    for (QGraphicsItem* corner : picked) {
        // Both selected items are corners of this apron, so the apron itself is no longer
        // selected.
        QCOMPARE(corner->parentItem(), static_cast<QGraphicsItem*>(shape));
        if (apron == QLatin1String("reopened"))
            QVERIFY(dynamic_cast<CApronHandle*>(corner));
    }

    QVERIFY(trigger(QStringLiteral("Insérer un sommet")));
    QPolygonF expected = corners;
    // The new corner goes between the two selected ones. In the triangle, (600, 0) and (600, 600)
    // from a0 give (600, 300) at index 2.
    expected.insert(2, (corners.at(1) + corners.at(2)) / 2);
    COMPARE_POLYGON(planCorners(shape), expected, 0.5);
    // Checked in the scene and in the project document, so a corner that is drawn but not written,
    // or written in another order, is noticed.
    COMPARE_POLYGON(writtenCorners(scene()), expected, 0.5);

    // Without Ctrl the click replaces the selection, so the deletion takes this one corner.
    click(corners.at(0));
    QVERIFY(trigger(QStringLiteral("Supprimer sommet(s)")));
    // Indexes shift down by one: the corner inserted at 2 is now at 1, which the following clicks
    // count on.
    expected.removeFirst();
    COMPARE_POLYGON(planCorners(shape), expected, 0.5);
    COMPARE_POLYGON(writtenCorners(scene()), expected, 0.5);

    // The new corner is one like the others: shown, picked by a click, and kept in its place when
    // another one comes.
    click(expected.at(1));
    click(expected.at(2), Qt::ControlModifier);
    QCOMPARE(scene()->selectedItems().size(), 2);
    QVERIFY(trigger(QStringLiteral("Insérer un sommet")));
    // In the triangle the picked corners are now (600, 300) and (600, 600) from a0, so the next
    // one is (600, 450).
    expected.insert(2, (expected.at(1) + expected.at(2)) / 2);
    COMPARE_POLYGON(planCorners(shape), expected, 0.5);
    COMPARE_POLYGON(writtenCorners(scene()), expected, 0.5);
}

// Supplies main with the QApplication that widgets need. The moc file is included below because a
// class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestTaxiScene)
#include "tst_taxiscene.moc"
