/*
 * Builds small taxiway plans in memory, runs one operation of the nodes, edges or runways on them,
 * and compares the geometry, item lifetimes, file attributes or selection that result with figures
 * worked by hand. Qt Test calls init() and cleanup() around each data row, so a row starts from
 * newly made settings with the fixture's defaults. A slot ending in _data fills the table that its
 * namesake fetches by column name. Taxiway defaults a test varies are set before its items are
 * created, because items copy them. The junction and edge geometry tests then call settle(), which
 * updates edge ends before junctions, and only afterwards read any figures.
 */
#include "cnodefillet.h"
#include "ctestinstall.h"
#include "cviewedgeprop.h"
#include "cviewnodeprop.h"
#include "itemkind.h"
#include "planfixture.h"
#include "planitemwatch.h"

#include <QDomDocument>
#include <QGraphicsLineItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <QtTest>

#include <limits>
#include <memory>

// The items of the taxiway network, nodes, edges and runways: the junction and edge geometry with
// its worked figures, the topology operations, the project file's elements, the destroyed-item
// notice, and a person dragging them in a view.
class TestTaxiItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Junctions
    void junctionFigures_data();
    void junctionFigures();
    void acuteOpeningPutsNearLightsBeyondTheCentre();
    void degenerateJunctions_data();
    void degenerateJunctions();
    void junctionCounts_data();
    void junctionCounts();
    void holdMarkings_data();
    void holdMarkings();

    // Edges
    void edgeParts_data();
    void edgeParts();
    void pavementSwitchedOff_data();
    void pavementSwitchedOff();
    void projectPoint_data();
    void projectPoint();
    void normalHits_data();
    void normalHits();

    // Runways
    void runway_data();
    void runway();
    void runwayRebuildsItsPavementOnly();
    void isLongEnough_data();
    void isLongEnough();

    // Topology
    void mergeFrom_data();
    void mergeFrom();
    void detach_data();
    void detach();
    void splitAtCopiesDimensionsNotFlags();
    void projectionOntoTheRunway_data();
    void projectionOntoTheRunway();

    // Elements of the project file
    void nodeToXml_data();
    void nodeToXml();
    void nodeFromXml_data();
    void nodeFromXml();
    void edgeToXml_data();
    void edgeToXml();
    void edgeFromXml_data();
    void edgeFromXml();

    // The destroyed-item notice
    void notifiesOnce_data();
    void notifiesOnce();
    void notifiesEveryItemUnderClear();

    // A person with a mouse
    void personDragsThePlan();

private:
    // Made first in init() and released last in cleanup(), so the settings singleton does not
    // outlive the install it was created under.
    std::unique_ptr<CTestInstall> m_install;
    // Borrowed from the singleton: cleanup() ends it through destroyInstance(), never through this
    // pointer, and sets it to null so that no row can use the settings of the row before.
    CSceneryGlobalVar* m_settings = nullptr;
};

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFigure = 0.01; // the worked figures are given to two decimals

// The returned element stays usable after doc goes out of scope, because QDom nodes are reference
// counted and an element holds its own attributes.
QDomElement parseElement(const QString& xml)
{
    QDomDocument doc;
    doc.setContent(xml);
    return doc.documentElement();
}

// QDom does not promise an order for attributes, so they are collected into a map sorted by name.
// Comparing whole maps also fails on an attribute that should not be there, which checking the
// expected names one by one would miss.
QMap<QString, QString> attributesOf(const QDomElement& element)
{
    QMap<QString, QString> map;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        map.insert(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    return map;
}

// Counts the destroyed-item notices per item while it lives.
class NoticeCounter
{
public:
    // The callback captures this, so a counter has to stay where it was built. The ++ on
    // counts[item] inserts a missing item at 0 first, which makes counts.size() the number of
    // distinct items destroyed, while value() gives 0 for an item never reported and inserts
    // nothing. The pointers serve as keys only: by the time a test looks at them the items are
    // gone.
    NoticeCounter() : m_watch([this](QGraphicsItem* item) { ++counts[item]; }) {}
    QHash<QGraphicsItem*, int> counts;

private:
    // Declared after counts so that it is constructed after the hash and destroyed before it; the
    // callback thus has a live hash to write to for as long as it is registered.
    PlanItemWatch::Scoped m_watch;
};

} // namespace

// A failed QVERIFY2 leaves init() at once, before the settings are touched, and Qt Test then does
// not run the test function, so a broken install shows up as its own message and not as wrong
// figures.
void TestTaxiItems::init()
{
    m_install = std::make_unique<CTestInstall>(false);
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    m_settings = CSceneryGlobalVar::instance();
    setTaxiwayDefaults(m_settings);
}

// Undoes init() in reverse order: first the settings, then the install beneath them.
void TestTaxiItems::cleanup()
{
    CSceneryGlobalVar::destroyInstance();
    m_settings = nullptr;
    m_install.reset();
}

// ---------------------------------------------------------------------------------------------
// Junctions

void TestTaxiItems::junctionFigures_data()
{
    QTest::addColumn<QList<double>>("angles");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("stepAngle");
    QTest::addColumn<QPointF>("center"); // of the fillet from the first edge to the second
    QTest::addColumn<int>("sections");
    QTest::addColumn<double>("sectionAngle");
    QTest::addColumn<int>("polygonSize");
    QTest::addColumn<QList<int>>("at"); // indices into the junction polygon
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QPolygonF>("corners"); // per edge: startLeft, startRight, startPoint

    // Three corners per edge. Both edges start 125 ft from the node, 25 ft of half width plus the
    // 100 ft radius. Seen outward, the left of the east edge is north (y = -25) and the left of
    // the north edge is west (x = -25), as y grows southwards.
    const QPolygonF rightAngleCorners =
        points({{125, -25}, {125, 25}, {125, 0}, {-25, -125}, {25, -125}, {0, -125}});
    // Points 0 and 9 end the inner arc, 100 ft from the centre (125, -125). Points 10 and 19 end
    // the arc around the outside of the bend, which has the same centre but a radius of 150 ft:
    // from (125, -125) to (-25, -125) is 150, and so is the distance to (125, 25).
    const QPolygonF rightAnglePoints = points({{125, -25}, {25, -125}, {-25, -125}, {125, 25}});
    const QList<int> arcEnds{0, 9, 10, 19};
    QTest::newRow("right angle") << QList<double>{0, 90} << 100.0 << 10.0 << QPointF(125, -125) << 10 << 10.0
                                 << 20 << arcEnds << rightAnglePoints << rightAngleCorners;
    // A step angle that is not positive, or not a number, counts as 10 degrees.
    for (double step : {0.0, -1.0, kNaN}) {
        // NaN needs a row of its own: it compares false with everything, so a check such as step
        // <= 0 would let it through. The %g puts the value into the row name and keeps the three
        // names distinct.
        QTest::addRow("right angle, step angle %g", step)
            << QList<double>{0, 90} << 100.0 << step << QPointF(125, -125) << 10 << 10.0 << 20 << arcEnds
            << rightAnglePoints << rightAngleCorners;
    }
    // With an opening of 180 degrees there is nothing to turn, so each of the two fillets keeps
    // just two cross-sections at the same angle. That gives four polygon points in two coinciding
    // pairs, one at y = -25 and one at y = 25.
    QTest::newRow("straight east-west")
        << QList<double>{0, 180} << 100.0 << 10.0 << QPointF(0, 125) << 2 << 0.0 << 4
        << QList<int>{0, 1, 2, 3} << points({{0, -25}, {0, -25}, {0, 25}, {0, 25}})
        << points({{0, -25}, {0, 25}, {0, 0}, {0, 25}, {0, -25}, {0, 0}});
    // The pavement sides meet 25 / tan(22.5) = 60.36 ft along the axis and the centre lies 50 ft
    // further on, at 110.36. It is 45.71 ft from either axis, so the inner arc has a radius of
    // 20.71 ft and not the full 100. The turn is 180 - 45 = 135 degrees; 13 whole steps of 10 fit,
    // each is stretched to 135 / 13, and 13 steps need 14 cross-sections.
    QTest::newRow("45 degrees") << QList<double>{0, 45} << 100.0 << 10.0 << QPointF(110.36, -45.71) << 14
                                << 135.0 / 13 << 28 << QList<int>{0, 13}
                                << points({{110.36, -25}, {95.71, -60.36}}) << QPolygonF();
    // No radius: the inner corner is sharp, every near point is the fillet's centre.
    QTest::newRow("radius 0") << QList<double>{0, 90} << 0.0 << 10.0 << QPointF(25, -25) << 10 << 10.0 << 20
                              << QList<int>{0, 5, 9, 10, 19}
                              << points({{25, -25}, {25, -25}, {25, -25}, {-25, -25}, {25, 25}})
                              << points({{25, -25}, {25, 25}, {25, 0}, {-25, -25}, {25, -25}, {0, -25}});
}

void TestTaxiItems::junctionFigures()
{
    QFETCH(QList<double>, angles);
    QFETCH(double, radius);
    QFETCH(double, stepAngle);
    QFETCH(QPointF, center);
    QFETCH(int, sections);
    QFETCH(double, sectionAngle);
    QFETCH(int, polygonSize);
    QFETCH(QList<int>, at);
    QFETCH(QPolygonF, points);
    QFETCH(QPolygonF, corners);

    // Has to come before the Plan: a node made earlier would already hold the old defaults.
    m_settings->defStepAngle = stepAngle;
    m_settings->defPaveRadius = radius;
    Plan plan;
    CNode* node = plan.star(angles);
    plan.settle();

    // The same pair of edges the junction starts with, so this fillet's cross-sections can be held
    // against the first points of node->polygon. The edges come from the node, which keeps them
    // ordered by angle.
    const CNodeFillet fillet(node->edges.at(0), node->edges.at(1), node, false);
    COMPARE_POINT(fillet.center, center, kFigure);
    QCOMPARE(fillet.steps.size(), sections);
    for (int k = 0; k + 1 < sections; ++k) {
        // Point 0 of a cross-section is the fillet's centre and point 6 lies on the centre line,
        // so this line is the ray along which the section is cut. angleTo() answers between 0 and
        // 360 degrees, and a turn of 10 the other way reads as 350; folding values above 180 makes
        // the comparison independent of the direction.
        const QLineF ray(fillet.steps.at(k).at(0), fillet.steps.at(k).at(6));
        const QLineF next(fillet.steps.at(k + 1).at(0), fillet.steps.at(k + 1).at(6));
        COMPARE_NEAR(ray.angleTo(next) > 180 ? 360 - ray.angleTo(next) : ray.angleTo(next), sectionAngle,
                     1e-6);
    }

    QCOMPARE(node->polygon.size(), polygonSize);
    for (int i = 0; i < at.size(); ++i)
        COMPARE_POINT(node->polygon.at(at.at(i)), points.at(i), kFigure);
    // A row with an empty corners column, such as the 45 degree one, runs this loop zero times and
    // so checks no corners.
    for (int i = 0; i < corners.size() / 3; ++i) {
        const CEdge* edge = plan.edges.at(i);
        COMPARE_POINT(edge->startLeft, corners.at(3 * i), kFigure);
        COMPARE_POINT(edge->startRight, corners.at(3 * i + 1), kFigure);
        COMPARE_POINT(edge->startPoint, corners.at(3 * i + 2), kFigure);
    }
    for (const CNode* n : qAsConst(plan.nodes))
        QVERIFY(isFinite(n));
    for (const CEdge* e : qAsConst(plan.edges))
        QVERIFY(isFinite(e));
}

// Side lights stand 30 ft from an edge's axis and the pavement ends at 25 ft, so a light lies 5 ft
// past the pavement side, towards the fillet's centre. With an opening of only 4 degrees the inner
// arc's radius is smaller than those 5 ft, and the light ends up on the other side of the centre.
void TestTaxiItems::acuteOpeningPutsNearLightsBeyondTheCentre()
{
    Plan plan;
    CNode* node = plan.star({0, 4});
    plan.settle();

    const CNodeFillet fillet(node->edges.at(0), node->edges.at(1), node, false);
    // Without this a fillet with no cross-sections would pass, as the loop below would check
    // nothing.
    QVERIFY(!fillet.steps.isEmpty());
    for (int k = 0; k < fillet.steps.size(); ++k) {
        const QPolygonF& step = fillet.steps.at(k);
        const QPointF toLight = step.at(1) - step.at(0);
        const QPointF toEdge = step.at(2) - step.at(0);
        // A negative dot product means that the light (point 1) and the pavement side (point 2)
        // lie in opposite directions from the centre (point 0).
        QVERIFY2(QPointF::dotProduct(toLight, toEdge) < 0, qPrintable(QString::number(k)));
        COMPARE_POINT(node->sideLights.at(k), step.at(1), 1e-9);
    }
}

void TestTaxiItems::degenerateJunctions_data()
{
    QTest::addColumn<QPolygonF>("neighbours");
    QTest::addColumn<bool>("collapseFirst"); // the first neighbour then moves onto the node
    QTest::addColumn<int>("polygonSize");
    QTest::addColumn<QPointF>("firstDirection");

    QTest::newRow("two edges leaving in one direction")
        << points({{500, 0}, {300, 0}}) << false << 0 << QPointF(1, 0);
    // The opening between the two parallel edges is 0 and gives no fillet; the openings of 90 and
    // 270 degrees turn by 90 each and give 10 points each, hence 20.
    QTest::newRow("three edges, two in one direction")
        << points({{500, 0}, {300, 0}, {0, -500}}) << false << 20 << QPointF(1, 0);
    // An edge that never had a length has no direction of its own to compute and reports (1, 0),
    // the value expected here and in the next row.
    QTest::newRow("two nodes on one position") << points({{0, 0}, {500, 0}}) << false << 0 << QPointF(1, 0);
    QTest::newRow("two nodes on one position, alone") << points({{0, 0}}) << false << 0 << QPointF(1, 0);
    // Here the edge is built with a length and loses it later. The expected (0, -1) is the
    // direction from before the move, since nothing can be derived from a line of length zero.
    QTest::newRow("an edge shrunk to nothing keeps its direction")
        << points({{0, -500}, {500, 0}}) << true << 0 << QPointF(0, -1);
}

void TestTaxiItems::degenerateJunctions()
{
    QFETCH(QPolygonF, neighbours);
    QFETCH(bool, collapseFirst);
    QFETCH(int, polygonSize);
    QFETCH(QPointF, firstDirection);

    Plan plan;
    CNode* node = plan.node(QPointF(0, 0));
    for (const QPointF& p : neighbours)
        plan.edge(node, plan.node(p));
    plan.settle();
    if (collapseFirst) {
        // The node under test is number 0 in the plan, so number 1 is the first neighbour. The
        // second settle() is needed because the figures are only recomputed there.
        plan.nodes.at(1)->setPos(node->pos());
        plan.settle();
    }

    QCOMPARE(node->polygon.size(), polygonSize);
    const CEdge* first = plan.edges.first();
    COMPARE_POINT(QPointF(first->direction.x(), first->direction.y()), firstDirection, 1e-6);
    for (const CNode* n : qAsConst(plan.nodes))
        QVERIFY(isFinite(n));
    for (const CEdge* e : qAsConst(plan.edges)) {
        QVERIFY(isFinite(e));
        // An edge below the minimum length must drop its pavement, markings and lights altogether.
        // Dividing by such a length is what would otherwise bring NaN or infinity into the
        // outlines.
        if (e->line.length() < CEdge::kMinLength) {
            QVERIFY(e->polygon().isEmpty());
            QVERIFY(e->centerMarking.isEmpty() && e->sideMarkingLeft.isEmpty() &&
                    e->sideMarkingRight.isEmpty());
            QVERIFY(e->centerLights.isEmpty() && e->sideLights.isEmpty());
        }
    }
}

// A fillet turns by the difference between its opening and 180 degrees and has one cross-section
// more than whole steps of 10 fit in, with two as the least. For {0, 103, 225} the openings 103,
// 122 and 135 turn by 77, 58 and 45, giving 8 + 6 + 5 = 19 polygon points and side lights.
// Markings span neighbouring sections, so each fillet has one fewer: 16. With {0, 85, 183, 272}
// the fillets give 35 centre markings and the two crossings one each, 37 in all.
void TestTaxiItems::junctionCounts_data()
{
    QTest::addColumn<QList<double>>("angles");
    QTest::addColumn<int>("polygonSize");
    QTest::addColumn<int>("sideLights");
    QTest::addColumn<int>("sideMarkings");
    QTest::addColumn<int>("centerMarkings");
    QTest::addColumn<int>("centerLights");

    // Openings are chosen so that no fillet's turn is a whole number of step angles.
    // Two fillets of 8 cross-sections.
    QTest::newRow("2 edges") << QList<double>{0, 105} << 16 << 16 << 14 << 14 << 16;
    // Fillets of 8, 6 and 5 cross-sections, and no crossing.
    QTest::newRow("3 edges") << QList<double>{0, 103, 225} << 19 << 19 << 16 << 16 << 19;
    // Fillets of 10, 9, 10 and 10; the crossings (0, 2) and (1, 3) of 2 each, whose centre lights
    // replace the fillets'.
    QTest::newRow("4 edges") << QList<double>{0, 85, 183, 272} << 39 << 39 << 35 << 37 << 2;
    // Fillets of 11, 11, 11, 11 and 12; crossings (0, 2), (1, 3) and (2, 4) of 4 each.
    QTest::newRow("5 edges") << QList<double>{0, 72, 145, 216, 291} << 56 << 56 << 51 << 60 << 4;
    // Both edges of the same whole degree are kept, in the order of their exact angles whatever the
    // order they were drawn in: fillets of 18, 2 and 2.
    QTest::newRow("two edges within one degree")
        << QList<double>{10.7, 10.2, 180} << 22 << 22 << 19 << 19 << 22;
}

void TestTaxiItems::junctionCounts()
{
    QFETCH(QList<double>, angles);
    QFETCH(int, polygonSize);
    QFETCH(int, sideLights);
    QFETCH(int, sideMarkings);
    QFETCH(int, centerMarkings);
    QFETCH(int, centerLights);

    Plan plan;
    CNode* node = plan.star(angles);
    plan.settle();

    QCOMPARE(node->edges.size(), angles.size());
    for (CEdge* edge : qAsConst(plan.edges))
        QVERIFY(node->edges.contains(edge));
    // The strict comparison asks for ascending angles without ties. In the last row the edge at
    // 10.2 degrees has to come before the one at 10.7 although it was added after it.
    for (int i = 0; i + 1 < node->edges.size(); ++i)
        QVERIFY(node->outwardAngle(node->edges.at(i)) < node->outwardAngle(node->edges.at(i + 1)));
    QCOMPARE(node->polygon.size(), polygonSize);
    QCOMPARE(node->sideLights.size(), sideLights);
    QCOMPARE(node->sideMarkings.size(), sideMarkings);
    QCOMPARE(node->centerMarkings.size(), centerMarkings);
    QCOMPARE(node->centerLights.size(), centerLights);
    QVERIFY(node->holdMarkings.isEmpty());

    const int n = node->edges.size();
    if (n > 3) {
        // The centre lights are those of the last crossing alone.
        const CNodeFillet lastCrossing(node->edges.at(n - 3), node->edges.at(n - 1), node, false);
        QCOMPARE(node->centerLights.size(), lastCrossing.steps.size());
        for (int k = 0; k < lastCrossing.steps.size(); ++k)
            COMPARE_POINT(node->centerLights.at(k), lastCrossing.steps.at(k).at(6), 1e-9);
    }
}

void TestTaxiItems::holdMarkings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPolygonF>("neighbours");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("bars");
    QTest::addColumn<QPolygonF>("barCentres");
    QTest::addColumn<double>("barLength");
    QTest::addColumn<double>("barThickness");
    QTest::addColumn<double>("dashLength");
    QTest::addColumn<double>("dashThickness");

    // The first edge leaves east: d = (1, 0), n = (0, -1).
    const QPolygonF two = points({{500, 0}, {-500, 0}});
    const QPolygonF three = points({{500, 0}, {-500, 0}, {0, -500}});
    // The bars column holds indices into holdMarkings. Here the 17 dashes come first and the bars
    // last, at 17 and 18; in the next row the two bars come first. Whatever index is not listed is
    // checked as a dash.
    QTest::newRow("type 1: 17 dashes and two bars")
        << int(CNode::NodeIntersection) << two << 19 << QList<int>{17, 18} << points({{2, 0}, {3, 0}}) << 42.0
        << 0.5 << 3.0 << 0.5;
    QTest::newRow("type 2: 2 bars and 9 dashes")
        << int(CNode::NodeSimpleStop) << two << 11 << QList<int>{0, 1} << points({{-1.25, 0}, {1.75, 0}})
        << 50.0 << 1.0 << 1.0 << 3.0;
    QTest::newRow("type 3: 9 dashes")
        << int(CNode::NodeCatIIorIII) << two << 9 << QList<int>() << QPolygonF() << 0.0 << 0.0 << 3.0 << 1.0;
    // Neither these types nor, in the rows after them, a node with three edges paints a hold
    // marking: it takes one of the three holding types and exactly the two-edge layout used above.
    for (int type : {CNode::NodeNormal, CNode::NodeOnRunway, CNode::NodeEndRunway, CNode::NodeRunwayStub})
        QTest::addRow("type %d: none", type)
            << type << two << 0 << QList<int>() << QPolygonF() << 0.0 << 0.0 << 0.0 << 0.0;
    for (int type : {CNode::NodeIntersection, CNode::NodeSimpleStop, CNode::NodeCatIIorIII})
        QTest::addRow("type %d with 3 edges: none", type)
            << type << three << 0 << QList<int>() << QPolygonF() << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestTaxiItems::holdMarkings()
{
    QFETCH(int, type);
    QFETCH(QPolygonF, neighbours);
    QFETCH(int, count);
    QFETCH(QList<int>, bars);
    QFETCH(QPolygonF, barCentres);
    QFETCH(double, barLength);
    QFETCH(double, barThickness);
    QFETCH(double, dashLength);
    QFETCH(double, dashThickness);

    Plan plan;
    CNode* node = plan.node(QPointF(0, 0));
    // Set before the edges are drawn and settled, because the markings are chosen by type when the
    // junction is computed.
    node->type = type;
    for (const QPointF& p : neighbours)
        plan.edge(node, plan.node(p));
    plan.settle();

    QCOMPARE(node->holdMarkings.size(), count);
    // A bar from P to Q across the edge is (P - k, P + k, Q + k, Q - k).
    const auto across = [](const QPolygonF& bar) {
        // The midpoint of the first two corners is P and that of the last two is Q, since k
        // cancels out. The line is therefore the bar's own axis, free of its thickness.
        return QLineF((bar[0] + bar[1]) / 2, (bar[2] + bar[3]) / 2);
    };
    for (int i = 0; i < node->holdMarkings.size(); ++i) {
        const QPolygonF& marking = node->holdMarkings.at(i);
        QCOMPARE(marking.size(), 4);
        // indexOf() gives -1 for a dash; otherwise it is the position of the matching entry in
        // barCentres.
        const int bar = bars.indexOf(i);
        const QLineF line = across(marking);
        // The first two corners are P - k and P + k, so their distance is twice the length of k,
        // the full thickness along the edge.
        const double thickness = QLineF(marking[0], marking[1]).length();
        // Bars and dashes run across the edge, along n.
        COMPARE_NEAR(line.p1().x(), line.p2().x(), 1e-6);
        if (bar >= 0) {
            COMPARE_NEAR(line.length(), barLength, 1e-6);
            COMPARE_NEAR(thickness, barThickness, 1e-6);
            COMPARE_POINT(line.center(), barCentres.at(bar), 1e-6);
        } else {
            COMPARE_NEAR(line.length(), dashLength, 1e-6);
            COMPARE_NEAR(thickness, dashThickness, 1e-6);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Edges

void TestTaxiItems::edgeParts_data()
{
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("centerSpace");
    QTest::addColumn<double>("sideSpace");
    QTest::addColumn<QPolygonF>("pavement");
    QTest::addColumn<QPolygonF>("centerMarking");
    QTest::addColumn<QPolygonF>("sideLeft");
    QTest::addColumn<QPolygonF>("sideRight");
    QTest::addColumn<QPolygonF>("centerLights");
    QTest::addColumn<QPolygonF>("sideLights");

    // From (0, 0) east: n = (0, -1). The side bands lie 1.5 to 2.5 ft inside the pavement, the
    // side lights 30 ft from the axis.
    QTest::newRow("250 ft edge") << QPointF(250, 0) << 100.0 << 100.0
                                 << points({{0, -25}, {0, 25}, {250, 25}, {250, -25}, {0, -25}})
                                 << points({{0, 0.5}, {250, 0.5}, {250, -0.5}, {0, -0.5}})
                                 << points({{0, -22.5}, {250, -22.5}, {250, -23.5}, {0, -23.5}})
                                 << points({{0, 23.5}, {250, 23.5}, {250, 22.5}, {0, 22.5}})
                                 << points({{0, 0}, {125, 0}})
                                 << points({{0, -30}, {125, -30}, {0, 30}, {125, 30}});
    // At 60 ft no whole spacing of 100 fits, which leaves the one light at the start on the axis
    // and one on either side. In the row above, two spacings fit into 250 ft and are stretched to
    // 125; the lights stand at 0 and 125 and none at the far end.
    QTest::newRow("shorter than its spacing")
        << QPointF(60, 0) << 100.0 << 100.0 << points({{0, -25}, {0, 25}, {60, 25}, {60, -25}, {0, -25}})
        << points({{0, 0.5}, {60, 0.5}, {60, -0.5}, {0, -0.5}})
        << points({{0, -22.5}, {60, -22.5}, {60, -23.5}, {0, -23.5}})
        << points({{0, 23.5}, {60, 23.5}, {60, 22.5}, {0, 22.5}}) << points({{0, 0}})
        << points({{0, -30}, {0, 30}});
    // A spacing of 0 cannot be divided by; it is expected to give the single light at the start,
    // just as an edge shorter than its spacing does.
    QTest::newRow("spacing 0") << QPointF(250, 0) << 0.0 << 0.0
                               << points({{0, -25}, {0, 25}, {250, 25}, {250, -25}, {0, -25}})
                               << points({{0, 0.5}, {250, 0.5}, {250, -0.5}, {0, -0.5}})
                               << points({{0, -22.5}, {250, -22.5}, {250, -23.5}, {0, -23.5}})
                               << points({{0, 23.5}, {250, 23.5}, {250, 22.5}, {0, 22.5}}) << points({{0, 0}})
                               << points({{0, -30}, {0, 30}});
}

void TestTaxiItems::edgeParts()
{
    QFETCH(QPointF, end);
    QFETCH(double, centerSpace);
    QFETCH(double, sideSpace);
    QFETCH(QPolygonF, pavement);
    QFETCH(QPolygonF, centerMarking);
    QFETCH(QPolygonF, sideLeft);
    QFETCH(QPolygonF, sideRight);
    QFETCH(QPolygonF, centerLights);
    QFETCH(QPolygonF, sideLights);

    m_settings->defCenterLightSpace = centerSpace;
    m_settings->defSideLightSpace = sideSpace;
    Plan plan;
    CEdge* edge = plan.edge(plan.node(QPointF(0, 0)), plan.node(end));
    plan.settle();

    COMPARE_POLYGON(edge->polygon(), pavement, 1e-6);
    COMPARE_POLYGON(edge->centerMarking, centerMarking, 1e-6);
    COMPARE_POLYGON(edge->sideMarkingLeft, sideLeft, 1e-6);
    COMPARE_POLYGON(edge->sideMarkingRight, sideRight, 1e-6);
    COMPARE_POLYGON(edge->centerLights.toVector(), centerLights, 1e-6);
    // The order matters to the comparison: first the lights on the left of the edge from start to
    // end, then those on the right.
    COMPARE_POLYGON(edge->sideLights.toVector(), sideLights, 1e-6);
    QCOMPARE(edge->boundingRect(), pavement.boundingRect());
}

void TestTaxiItems::pavementSwitchedOff_data()
{
    QTest::addColumn<bool>("offFromTheStart");
    QTest::newRow("switched off after a build") << false;
    QTest::newRow("off from the start") << true;
}

// Switching the pavement off freezes it rather than clearing it: a polygon built earlier stays as
// it was, and an edge that never had one stays without.
void TestTaxiItems::pavementSwitchedOff()
{
    QFETCH(bool, offFromTheStart);

    m_settings->defHasPolygon = !offFromTheStart;
    Plan plan;
    CNode* from = plan.node(QPointF(0, 0));
    CNode* to = plan.node(QPointF(250, 0));
    CEdge* edge = plan.edge(from, to);
    plan.settle();
    const QPolygonF before = edge->polygon();
    QCOMPARE(before.isEmpty(), offFromTheStart);

    edge->hasPolygon = false;
    // The axis now runs along (3, 1) / sqrt(10), so the normal is (1, -3) / sqrt(10). Point 1 of
    // the centre marking lies half a foot against that normal from the end, which is the offset
    // (-0.5, 1.5) / sqrt(10) used below.
    to->setPos(300, 100);
    plan.settle();
    QCOMPARE(edge->polygon(), before);
    // The markings and lights follow the node all the same.
    COMPARE_POINT(edge->centerMarking.at(1), QPointF(300, 100) + QPointF(-0.5, 1.5) / std::sqrt(10.0), 1e-5);
    // The edge is now sqrt(300 * 300 + 100 * 100) = 316.2 ft long. Three spacings of 100 fit, so
    // the lights stand at the start, one third and two thirds, the second at (100, 33.33).
    QCOMPARE(edge->centerLights.size(), 3);
    COMPARE_POINT(edge->centerLights.at(1), QPointF(100, 100.0 / 3), 1e-6);
}

void TestTaxiItems::projectPoint_data()
{
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<QPointF>("foot");

    // The axis runs from (0, 0) to (100, 100).
    QTest::newRow("on the axis") << QPointF(30, 30) << QPointF(30, 30);
    QTest::newRow("beside the axis") << QPointF(0, 100) << QPointF(50, 50);
    // The projection is onto the endless line and is not clamped to the edge: along the diagonal
    // both coordinates of the foot are the mean of the point's, (300 + 100) / 2 = 200, twice as
    // far out as the last node.
    QTest::newRow("beyond the last node") << QPointF(300, 100) << QPointF(200, 200);
    QTest::newRow("before the first node") << QPointF(-10, -30) << QPointF(-20, -20);
}

void TestTaxiItems::projectPoint()
{
    QFETCH(QPointF, p);
    QFETCH(QPointF, foot);

    Plan plan;
    CEdge* edge = plan.edge(plan.node(QPointF(0, 0)), plan.node(QPointF(100, 100)));
    plan.settle();
    COMPARE_POINT(edge->projectPoint(p), foot, 1e-9);
}

void TestTaxiItems::normalHits_data()
{
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<int>("hits");

    // From (0, 0) east; the normal segment runs north from p, as long as p is far from the origin.
    QTest::newRow("crosses the edge")
        << QPointF(100, 0) << QPointF(50, 30) << int(QLineF::BoundedIntersection);
    QTest::newRow("meets the line beyond the edge")
        << QPointF(100, 0) << QPointF(150, 30) << int(QLineF::UnboundedIntersection);
    QTest::newRow("from the origin") << QPointF(100, 0) << QPointF(0, 0) << int(QLineF::NoIntersection);
    QTest::newRow("zero-length axis") << QPointF(0, 0) << QPointF(50, 30) << int(QLineF::NoIntersection);
}

void TestTaxiItems::normalHits()
{
    QFETCH(QPointF, end);
    QFETCH(QPointF, p);
    QFETCH(int, hits);

    Plan plan;
    CEdge* edge = plan.edge(plan.node(QPointF(0, 0)), plan.node(end));
    plan.settle();
    QCOMPARE(edge->normalHits(p), hits);
}

// ---------------------------------------------------------------------------------------------
// Runways

void TestTaxiItems::runway_data()
{
    QTest::addColumn<bool>("defHasPolygon");
    QTest::newRow("taxiways paved by default") << true;
    QTest::newRow("taxiways without pavement by default") << false;
}

void TestTaxiItems::runway()
{
    QFETCH(bool, defHasPolygon);

    // Reference at 50 degrees north on the meridian; the ends lie 10 arc-seconds west and east of it,
    // the western one stored as a longitude just below a full turn.
    m_settings->setReferencePoint(180000, 0);
    m_settings->defHasPolygon = defHasPolygon;
    // The positions passed here are only fillers: the four coordinate columns are overwritten
    // below with raw arc-seconds, so that the runway's own conversion is tested and not the
    // fixture's inverse of it.
    QSqlRecord record = runwayRecord(QStringLiteral("27"), QPointF(), QStringLiteral("09"), QPointF(), 148);
    record.setValue(14, 180000.0);
    // A full turn is 360 * 3600 = 1296000 arc-seconds, so this is 10 arc-seconds west of the
    // meridian. Taken without the wrap, the end would land almost a full turn to the east.
    record.setValue(15, 1295990.0);
    record.setValue(43, 180000.0);
    record.setValue(44, 10.0);
    QGraphicsScene scene;
    auto* runway = new CRunway(record);
    scene.addItem(runway);
    scene.addItem(runway->first);
    scene.addItem(runway->last);

    QCOMPARE(runway->name, QStringLiteral("Piste 09/27"));
    // A degree of longitude shrinks with the cosine of the latitude; 180000 arc-seconds are 50
    // degrees, which is why the factor is cos(50).
    const double x = 10 * FEET_PER_ARCSEC * std::cos(50 * kDegToRad);
    COMPARE_POINT(runway->first->pos(), QPointF(-x, 0), 1e-6);
    COMPARE_POINT(runway->last->pos(), QPointF(x, 0), 1e-6);
    QCOMPARE(runway->first->name, QStringLiteral("27"));
    QCOMPARE(runway->last->name, QStringLiteral("09"));
    QCOMPARE(runway->width, 148.0);

    QCOMPARE(runway->data(1).toInt(), int(KindRunway));
    QCOMPARE(runway->zValue(), 20.0);
    QVERIFY(!(runway->flags() & (QGraphicsItem::ItemIsFocusable | QGraphicsItem::ItemIsSelectable |
                                 QGraphicsItem::ItemIsMovable)));
    QVERIFY(!runway->hasCenterMarking && !runway->hasSideMarking);
    QVERIFY(!runway->hasCenterLighting && !runway->hasSideLighting);
    QCOMPARE(runway->hasPolygon, defHasPolygon);
    // The runway is an edge itself: it must be the only entry in the list of each of its ends, and
    // each end must point back to it.
    for (const CNode* end : {runway->first, runway->last}) {
        QCOMPARE(end->type, int(CNode::NodeEndRunway));
        QCOMPARE(end->runway, runway);
        QCOMPARE(end->edges, QList<CEdge*>{runway});
        QVERIFY(!(end->flags() & (QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable)));
        QVERIFY(end->data(2).toInt() != runway->data(2).toInt());
    }

    // Its pavement, at full width at both ends, and drawn filled.
    QCOMPARE(runway->polygon().size(), 5);
    const QRectF paved = runway->polygon().boundingRect();
    COMPARE_NEAR(paved.left(), -x, 1e-4);
    COMPARE_NEAR(paved.right(), x, 1e-4);
    // Half of the 148 ft width on either side of the axis.
    COMPARE_NEAR(paved.top(), -74, 1e-4);
    COMPARE_NEAR(paved.bottom(), 74, 1e-4);
    QVERIFY(runway->centerLights.isEmpty() && runway->sideLights.isEmpty() &&
            runway->centerMarking.isEmpty());
    m_settings->showMesh = true;
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Source and target have the same size, so a pixel is a foot and pixel (60, 80) shows the
        // plan at (-40, 30). That point is 30 ft off the axis, well inside the 74 ft of half
        // width, so its colour is the fill and not an outline.
        scene.render(&painter, QRectF(0, 0, 200, 100), QRectF(-100, -50, 200, 100));
    }
    QCOMPARE(QColor(image.pixel(60, 80)), m_settings->brushColorRunway);
}

// Lists that no build would produce are put in place by hand, then the runway is moved and
// rebuilt. Finding them unchanged afterwards shows that rebuild() touches the pavement and leaves
// markings and lights alone.
void TestTaxiItems::runwayRebuildsItsPavementOnly()
{
    Plan plan;
    CRunway* runway = plan.runway(QPointF(-500, 0), QPointF(500, 0));
    const QList<QPointF> lights{{1, 2}};
    const QPolygonF marking = points({{3, 4}, {5, 6}, {7, 8}});
    runway->centerLights = runway->sideLights = lights;
    runway->centerMarking = runway->sideMarkingLeft = runway->sideMarkingRight = marking;

    runway->last->setPos(500, 100);
    runway->updateEnd(runway->last);
    runway->rebuild();
    // The moved end lies at y = 100, and half of the fixture's default width of 60 ft makes 130.
    QCOMPARE(runway->polygon().boundingRect().bottom(), 130.0);
    QCOMPARE(runway->centerLights, lights);
    QCOMPARE(runway->sideLights, lights);
    QCOMPARE(runway->centerMarking, marking);
    QCOMPARE(runway->sideMarkingLeft, marking);
    QCOMPARE(runway->sideMarkingRight, marking);
}

void TestTaxiItems::isLongEnough_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("longEnough");
    // A line length and a fillet radius: 200 ft.
    QTest::newRow("199 ft") << 199.0 << false;
    QTest::newRow("200 ft") << 200.0 << false;
    QTest::newRow("201 ft") << 201.0 << true;
}

void TestTaxiItems::isLongEnough()
{
    QFETCH(double, distance);
    QFETCH(bool, longEnough);

    Plan plan;
    CRunway* runway = plan.runway(QPointF(-500, 0), QPointF(500, 0));
    const QPointF a(30, 40);
    // (0.6, -0.8) has length 1, so the two points are exactly distance apart along a slanted line.
    // The limit itself is not enough: 200 is refused and 201 accepted.
    QCOMPARE(runway->isLongEnough(a, a + QPointF(0.6, -0.8) * distance), longEnough);
}

// ---------------------------------------------------------------------------------------------
// Topology

void TestTaxiItems::mergeFrom_data()
{
    // The list is flat, two entries per edge: {0, 1, 1, 2, 3, 0} stands for the edges 0-1, 1-2 and
    // 3-0.
    QTest::addColumn<QList<int>>("pairs"); // edges as first and last node indices; node 1 merges into 0
    QTest::addColumn<int>("edgesLeft");
    QTest::addColumn<int>("edgesDeleted");

    QTest::newRow("joined by an edge") << QList<int>{0, 1, 1, 2, 3, 0} << 2 << 1;
    // Both edges between nodes 0 and 1 would start and end at the survivor after the merge, so
    // both must go, whichever way they were drawn. Only 1-2 is left, now running from node 0.
    QTest::newRow("joined by two edges") << QList<int>{0, 1, 1, 0, 1, 2} << 1 << 2;
    QTest::newRow("not joined, the other node first") << QList<int>{1, 2, 3, 0} << 2 << 0;
    QTest::newRow("not joined, the other node last") << QList<int>{2, 1, 3, 0} << 2 << 0;
}

void TestTaxiItems::mergeFrom()
{
    QFETCH(QList<int>, pairs);
    QFETCH(int, edgesLeft);
    QFETCH(int, edgesDeleted);

    Plan plan;
    for (const QPointF& p : {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(-100, 0)})
        plan.node(p);
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        plan.edge(plan.nodes.at(pairs.at(i)), plan.nodes.at(pairs.at(i + 1)));
    plan.settle();
    CNode* survivor = plan.nodes.at(0);
    CNode* merged = plan.nodes.at(1);

    // Created after the plan is complete and destroyed before the plan, so it counts what the
    // merge destroys and nothing of the teardown.
    NoticeCounter notices;
    survivor->mergeFrom(merged);
    QCOMPARE(notices.counts.value(merged), 1);
    int deleted = 0;
    // Some of these pointers may belong to deleted edges by now; they are looked up as keys and
    // must not be dereferenced.
    for (CEdge* edge : qAsConst(plan.edges))
        deleted += notices.counts.value(edge);
    QCOMPARE(deleted, edgesDeleted);
    // The merged node and its doomed edges are all that may disappear, so an extra deletion
    // anywhere in the plan fails here.
    QCOMPARE(notices.counts.size(), edgesDeleted + 1);

    QCOMPARE(survivor->edges.size(), edgesLeft);
    for (const CEdge* edge : qAsConst(survivor->edges)) {
        QVERIFY(edge->first != edge->last);
        QVERIFY(edge->first == survivor || edge->last == survivor);
        QVERIFY(edge->first != merged && edge->last != merged);
    }
    survivor->updateGeometry(true);
    QVERIFY(isFinite(survivor));
}

void TestTaxiItems::detach_data()
{
    QTest::addColumn<QList<int>>("pairs");    // the first edge is detached
    QTest::addColumn<QList<bool>>("deleted"); // per node

    QTest::newRow("the only edge between two nodes") << QList<int>{0, 1} << QList<bool>{true, true, false};
    QTest::newRow("an edge of a node with another one")
        << QList<int>{0, 1, 1, 2} << QList<bool>{true, false, false};
    QTest::newRow("between two nodes with other edges")
        << QList<int>{0, 1, 1, 2, 0, 2} << QList<bool>{false, false, false};
}

// Detaching takes the edge out of its nodes and deletes a node that is left with no edge, but the
// edge itself survives and belongs to the caller.
void TestTaxiItems::detach()
{
    QFETCH(QList<int>, pairs);
    QFETCH(QList<bool>, deleted);

    Plan plan;
    for (const QPointF& p : {QPointF(0, 0), QPointF(300, 0), QPointF(300, 300)})
        plan.node(p);
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        plan.edge(plan.nodes.at(pairs.at(i)), plan.nodes.at(pairs.at(i + 1)));
    plan.settle();
    CEdge* edge = plan.edges.first();
    const QList<CNode*> ends{edge->first, edge->last};

    NoticeCounter notices;
    edge->detach();
    QCOMPARE(notices.counts.value(edge), 0);
    // The edge's pointer to a deleted end must be null, while one to a node that stays is kept.
    QCOMPARE(edge->first == nullptr, deleted.at(0));
    QCOMPARE(edge->last == nullptr, deleted.at(1));
    for (int i = 0; i < plan.nodes.size(); ++i) {
        QCOMPARE(notices.counts.value(plan.nodes.at(i)), deleted.at(i) ? 1 : 0);
        // A deleted node may only be used as a key, so its edge list is read solely for the nodes
        // that stay.
        if (!deleted.at(i))
            QVERIFY(!plan.nodes.at(i)->edges.contains(edge));
    }
    // The nodes that stay are recomputed without the edge: the corner's fillets are gone, and the
    // edge left alone at (300, 0) has its corners back on the node.
    for (int i = 1; i < plan.edges.size(); ++i)
        QVERIFY(!plan.edges.at(i)->polygon().isEmpty());
    // Four entries mean two edges, the corner case. The edge left over runs south from (300, 0),
    // so its left is east: half the width of 50 puts the corners at x = 325 and x = 275.
    if (pairs.size() == 4) {
        QVERIFY(plan.nodes.at(1)->polygon.isEmpty());
        COMPARE_POINT(plan.edges.at(1)->startLeft, QPointF(325, 0), 1e-4);
        COMPARE_POINT(plan.edges.at(1)->startRight, QPointF(275, 0), 1e-4);
    }
    // No notice was counted for the edge, so it is still alive and the test has to delete it.
    delete edge;
}

// Every dimension is given a value other than its default, and two flags and the texture are
// changed as well. What the new piece then holds tells which values were copied and which were set
// afresh.
void TestTaxiItems::splitAtCopiesDimensionsNotFlags()
{
    Plan plan;
    CNode* a = plan.node(QPointF(0, 0));
    CNode* b = plan.node(QPointF(400, 0));
    CEdge* edge = plan.edge(a, b);
    edge->width = 37.5;
    edge->sideLineWidth = 2;
    edge->sideLineInset = 3;
    edge->centerLineWidth = 1.5;
    edge->centerLightSpace = 40;
    edge->sideLightSpace = 60;
    edge->sideLightOffset = 7;
    edge->hasCenterLighting = false;
    edge->hasSideMarking = false;
    edge->texture = QStringLiteral("concrete");
    plan.settle();

    // Splitting at one of the edge's own ends would leave a piece of no length; it returns null
    // and must leave the edge as it was.
    QCOMPARE(edge->splitAt(a), nullptr);
    QCOMPARE(edge->splitAt(b), nullptr);
    QCOMPARE(edge->last, b);

    CNode* middle = plan.node(QPointF(200, 0));
    // The edge keeps its first node and now ends at the middle one, while the new piece takes over
    // the rest up to b. The piece comes back without a scene, so the caller adds it.
    CEdge* piece = edge->splitAt(middle);
    QVERIFY(piece);
    plan.scene.addItem(piece);
    QCOMPARE(edge->first, a);
    QCOMPARE(edge->last, middle);
    QCOMPARE(piece->first, middle);
    QCOMPARE(piece->last, b);
    QCOMPARE(middle->edges.size(), 2);
    QVERIFY(middle->edges.contains(edge) && middle->edges.contains(piece));
    QCOMPARE(b->edges, QList<CEdge*>{piece});

    QCOMPARE(piece->width, 37.5);
    QCOMPARE(piece->sideLineWidth, 2.0);
    QCOMPARE(piece->sideLineInset, 3.0);
    QCOMPARE(piece->centerLineWidth, 1.5);
    QCOMPARE(piece->centerLightSpace, 40.0);
    QCOMPARE(piece->sideLightSpace, 60.0);
    QCOMPARE(piece->sideLightOffset, 7.0);
    // The edge had its centre lighting and side marking switched off, yet the piece has every flag
    // on and the default texture.
    QVERIFY(piece->hasPolygon && piece->hasCenterLighting && piece->hasSideLighting);
    QVERIFY(piece->hasCenterMarking && piece->hasSideMarking);
    QCOMPARE(piece->texture, QStringLiteral("default"));
    QVERIFY(!edge->hasCenterLighting && !edge->hasSideMarking);

    // Both pieces are paved at full width, end to end.
    COMPARE_POLYGON(edge->polygon().boundingRect(), QRectF(0, -18.75, 200, 37.5), 1e-4);
    COMPARE_POLYGON(piece->polygon().boundingRect(), QRectF(200, -18.75, 200, 37.5), 1e-4);
}

void TestTaxiItems::projectionOntoTheRunway_data()
{
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<QPointF>("moveTo");
    QTest::addColumn<QPointF>("node");
    QTest::addColumn<QPointF>("source");
    QTest::addColumn<QPointF>("dest");

    // The runway runs from (-1000, 0) to (1000, 0); the stubs start 200 ft either side of the node.
    QTest::newRow("far from both ends")
        << true << QPointF(300, 40) << QPointF(300, 0) << QPointF(100, 0) << QPointF(500, 0);
    // The node lands 100 ft from the end at -1000, too close for a stub 200 ft before it. That
    // stub keeps its place at -200 and only the other one moves, to -900 + 200 = -700.
    QTest::newRow("nearer the first end than L")
        << true << QPointF(-900, -30) << QPointF(-900, 0) << QPointF(-200, 0) << QPointF(-700, 0);
    // Exactly 200 ft to the end still counts as too close, in line with isLongEnough() refusing
    // 200. The dest stub stays at 200 while source moves to 800 - 200 = 600.
    QTest::newRow("exactly L from the last end")
        << true << QPointF(800, 10) << QPointF(800, 0) << QPointF(600, 0) << QPointF(200, 0);
    // With no runway set, the node goes where it was put, 40 ft off the axis, and neither stub
    // follows.
    QTest::newRow("without a host runway")
        << false << QPointF(300, 40) << QPointF(300, 40) << QPointF(-200, 0) << QPointF(200, 0);
}

void TestTaxiItems::projectionOntoTheRunway()
{
    QFETCH(bool, hosted);
    QFETCH(QPointF, moveTo);
    QFETCH(QPointF, node);
    QFETCH(QPointF, source);
    QFETCH(QPointF, dest);

    Plan plan;
    CRunway* runway = plan.runway(QPointF(-1000, 0), QPointF(1000, 0));
    CNode* onRunway = plan.node(QPointF(0, 0));
    onRunway->type = CNode::NodeOnRunway;
    onRunway->runway = hosted ? runway : nullptr;
    const auto stub = [&](const QPointF& p, const char* name) {
        auto* end = new CNode(p, CNode::NodeRunwayStub);
        plan.scene.addItem(end);
        plan.nodes << end;
        plan.edge(onRunway, end)->name = QLatin1String(name);
        return end;
    };
    CNode* sourceStub = stub(QPointF(-200, 0), "source");
    CNode* destStub = stub(QPointF(200, 0), "dest");
    QVERIFY(!(sourceStub->flags() & (QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable)));
    plan.settle();

    // The move alone triggers everything checked below: the node is pulled back onto the axis and
    // the stubs are placed from within the position change, without a settle() in between.
    onRunway->setPos(moveTo);
    COMPARE_POINT(onRunway->pos(), node, 1e-9);
    COMPARE_POINT(sourceStub->pos(), source, 1e-9);
    COMPARE_POINT(destStub->pos(), dest, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Elements of the project file

void TestTaxiItems::nodeToXml_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("hold");
    QTest::addColumn<QStringList>("written"); // x, z, r
    QTest::addColumn<QPointF>("readPos");

    QTest::newRow("rounded to the foot")
        << QPointF(10.6, -3.4) << 100.7 << 2 << 3 << QStringList{"11", "-3", "101"} << QPointF(11, -3);
    // Rounding goes away from zero on both sides, so -2.5 becomes -3; rounding half upwards would
    // give -2 and shift a plan that is mirrored about the axis.
    QTest::newRow("halves away from zero")
        << QPointF(2.5, -2.5) << 37.5 << 1 << 0 << QStringList{"3", "-3", "38"} << QPointF(3, -3);
}

void TestTaxiItems::nodeToXml()
{
    QFETCH(QPointF, pos);
    QFETCH(double, radius);
    QFETCH(int, type);
    QFETCH(int, hold);
    QFETCH(QStringList, written);
    QFETCH(QPointF, readPos);

    CNode node;
    node.setPos(pos);
    node.radius = radius;
    node.type = type;
    node.hold = hold;
    // Given a value here so that the comparison below would show it if it were written; the node
    // read back has 0 instead.
    node.rwyKey = 99;
    QDomDocument doc;
    const QDomElement element = node.toXml(doc, 7);
    const QMap<QString, QString> expected{{"index", "7"},
                                          {"x", written.at(0)},
                                          {"z", written.at(1)},
                                          {"r", written.at(2)},
                                          {"type", QString::number(type)},
                                          {"hold", QString::number(hold)}};
    QCOMPARE(attributesOf(element), expected);

    const CNode read(element);
    // The position comes back as whole feet, so saving and reading moves a node by up to half a
    // foot on each axis.
    QCOMPARE(read.pos(), readPos);
    QCOMPARE(read.radius, written.at(2).toDouble());
    QCOMPARE(read.type, type);
    QCOMPARE(read.hold, hold);
    QCOMPARE(read.rwyKey, 0);
    // The item number is not part of the file: a node that is read takes a new one, so two nodes
    // made from the same element remain distinguishable.
    QVERIFY(read.data(2).toInt() != node.data(2).toInt());
}

void TestTaxiItems::nodeFromXml_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rwyKey");
    QTest::addColumn<int>("hold");

    QTest::newRow("no attributes") << "<Node/>" << QPointF(0, 0) << 0.0 << 0 << 0 << 0;
    QTest::newRow("every attribute") << R"(<Node x="12.5" z="-7" r="80" type="3" rwyKey="42" hold="1"/>)"
                                     << QPointF(12.5, -7) << 80.0 << 3 << 42 << 1;
    // The radius is read as a whole number, so a fraction makes the conversion fail and gives 0
    // rather than 100. Positions are read as real numbers, which is why 12.5 is kept in the row
    // above.
    QTest::newRow("a radius that is not a whole number")
        << R"(<Node r="100.7"/>)" << QPointF(0, 0) << 0.0 << 0 << 0 << 0;
    // "nan" and "inf" do convert to a double in Qt, so checking the conversion alone would not
    // stop them; a position that is not finite has to become 0. The type falls back to 0 when it
    // is outside the known range, here 9 and in the next row -1.
    QTest::newRow("numbers that are not")
        << R"(<Node x="east" z="nan" r="wide" type="9"/>)" << QPointF(0, 0) << 0.0 << 0 << 0 << 0;
    QTest::newRow("infinite position")
        << R"(<Node x="inf" z="-inf" type="-1"/>)" << QPointF(0, 0) << 0.0 << 0 << 0 << 0;
}

void TestTaxiItems::nodeFromXml()
{
    QFETCH(QString, xml);
    QFETCH(QPointF, pos);
    QFETCH(double, radius);
    QFETCH(int, type);
    QFETCH(int, rwyKey);
    QFETCH(int, hold);

    // The counter is raised before it is used, so starting from 4 the node becomes number 5, both
    // in its name and in data(2).
    m_settings->itemCounter = 4;
    const CNode node(parseElement(xml));
    QCOMPARE(node.pos(), pos);
    QCOMPARE(node.radius, radius);
    QCOMPARE(node.type, type);
    QCOMPARE(node.rwyKey, rwyKey);
    QCOMPARE(node.hold, hold);
    QCOMPARE(node.name, QStringLiteral("Node5"));
    QCOMPARE(node.data(1).toInt(), int(KindNode));
    QCOMPARE(node.data(2).toInt(), 5);
    QVERIFY(node.flags() & QGraphicsItem::ItemIsMovable);
}

void TestTaxiItems::edgeToXml_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("writtenWidth");
    QTest::addColumn<bool>("flagsOn");

    QTest::newRow("whole width") << 50.0 << "50" << true;
    QTest::newRow("half a foot") << 37.5 << "37.5" << false;
    // The width is written with six significant digits, so this one reads back as 1234570. Reading
    // is therefore compared with the written text and not with the original width.
    QTest::newRow("six significant digits") << 1234567.0 << "1.23457e+06" << true;
}

void TestTaxiItems::edgeToXml()
{
    QFETCH(double, width);
    QFETCH(QString, writtenWidth);
    QFETCH(bool, flagsOn);

    Plan plan;
    CEdge* edge = plan.edge(plan.node(QPointF(0, 0)), plan.node(QPointF(100, 0)));
    edge->width = width;
    edge->hasCenterLighting = flagsOn;
    edge->hasSideMarking = flagsOn;
    // Set opposite to the other two flags, so that an attribute written from the wrong member
    // would be noticed in either row.
    edge->hasPolygon = !flagsOn;
    edge->texture = QStringLiteral("concrete");
    QDomDocument doc;
    // The index of the edge and those of its two nodes are supplied by the caller and written as
    // they are, the -1 included.
    const QDomElement element = edge->toXml(doc, 3, 0, -1);
    const QString on = flagsOn ? "1" : "0";
    const QString off = flagsOn ? "0" : "1";
    const QMap<QString, QString> expected{{"index", "3"},
                                          {"First", "0"},
                                          {"Last", "-1"},
                                          {"hasCenterLighting", on},
                                          {"hasCenterMarking", "1"},
                                          {"hasSideLighting", "1"},
                                          {"hasSideMarking", on},
                                          {"hasPolygon", off},
                                          {"width", writtenWidth},
                                          {"texture", "concrete"}};
    QCOMPARE(attributesOf(element), expected);

    const CEdge read(element, plan.nodes.at(0), plan.nodes.at(1));
    QCOMPARE(read.width, writtenWidth.toDouble());
    QCOMPARE(read.hasCenterLighting, flagsOn);
    QCOMPARE(read.hasSideMarking, flagsOn);
    QCOMPARE(read.hasPolygon, !flagsOn);
    QVERIFY(read.hasCenterMarking && read.hasSideLighting);
    QCOMPARE(read.texture, QStringLiteral("concrete"));
    // The read edge is listed in both of its nodes; leave them before it goes.
    plan.nodes.at(0)->removeEdge(const_cast<CEdge*>(&read));
    plan.nodes.at(1)->removeEdge(const_cast<CEdge*>(&read));
}

void TestTaxiItems::edgeFromXml_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>(
        "flags"); // centre lighting, centre marking, side lighting, side marking, polygon
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("texture");

    QTest::newRow("no attributes") << "<Edge/>"
                                   << "11111" << 50.0 << "default";
    // A flag that is missing counts as on, and one that is present is read as a whole number: 0 is
    // off, text such as x fails to convert and is off too, and any other number, such as 2, is on.
    QTest::newRow("hasPolygon 0") << R"(<Edge hasPolygon="0"/>)"
                                  << "11110" << 50.0 << "default";
    QTest::newRow("hasPolygon x") << R"(<Edge hasPolygon="x"/>)"
                                  << "11110" << 50.0 << "default";
    QTest::newRow("hasPolygon 2") << R"(<Edge hasPolygon="2"/>)"
                                  << "11111" << 50.0 << "default";
    QTest::newRow("every flag off")
        << R"(<Edge hasCenterLighting="0" hasCenterMarking="0" hasSideLighting="0")"
           R"( hasSideMarking="0" hasPolygon="0"/>)"
        << "00000" << 50.0 << "default";
    QTest::newRow("width 12.5 and a texture") << R"(<Edge width="12.5" texture="grass"/>)"
                                              << "11111" << 12.5 << "grass";
    QTest::newRow("width not a number") << R"(<Edge width="wide"/>)"
                                        << "11111" << 50.0 << "default";
    // "inf" converts without an error, so it takes a separate check for finite values to end up at
    // the default of 50.
    QTest::newRow("width infinite") << R"(<Edge width="inf"/>)"
                                    << "11111" << 50.0 << "default";
}

void TestTaxiItems::edgeFromXml()
{
    QFETCH(QString, xml);
    QFETCH(QString, flags);
    QFETCH(double, width);
    QFETCH(QString, texture);

    m_settings->defSideLineWidth = 3; // a read edge takes the current line and light dimensions
    Plan plan;
    CNode* a = plan.node(QPointF(0, 0));
    CNode* b = plan.node(QPointF(200, 0));
    // The constructor enters the edge in the lists of both nodes, as checked below. It is added to
    // the plan by hand, since Plan::edge() would build one without an element, and settle() only
    // visits edges it finds in plan.edges.
    auto* edge = new CEdge(parseElement(xml), a, b);
    plan.scene.addItem(edge);
    plan.edges << edge;

    const auto on = [&flags](int i) { return flags.at(i) == QLatin1Char('1'); };
    QCOMPARE(edge->hasCenterLighting, on(0));
    QCOMPARE(edge->hasCenterMarking, on(1));
    QCOMPARE(edge->hasSideLighting, on(2));
    QCOMPARE(edge->hasSideMarking, on(3));
    QCOMPARE(edge->hasPolygon, on(4));
    QCOMPARE(edge->width, width);
    QCOMPARE(edge->texture, texture);
    QCOMPARE(edge->sideLineWidth, 3.0);
    QCOMPARE(a->edges, QList<CEdge*>{edge});
    QCOMPARE(b->edges, QList<CEdge*>{edge});
    plan.settle();
    QVERIFY(isFinite(edge));
}

// ---------------------------------------------------------------------------------------------
// The destroyed-item notice

void TestTaxiItems::notifiesOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("node") << "node";
    QTest::newRow("stub node") << "stub";
    QTest::newRow("edge") << "edge";
    QTest::newRow("runway") << "runway";
}

void TestTaxiItems::notifiesOnce()
{
    QFETCH(QString, kind);

    Plan plan;
    CEdge* edge = plan.edge(plan.node(QPointF(0, 0)), plan.node(QPointF(300, 0)));
    CRunway* runway = plan.runway(QPointF(-500, 300), QPointF(500, 300));
    auto* stub = new CNode(QPointF(0, 300), CNode::NodeRunwayStub);
    plan.scene.addItem(stub);
    plan.settle();
    QGraphicsItem* item = kind == "node"   ? plan.nodes.first()
                          : kind == "stub" ? stub
                          : kind == "edge" ? static_cast<QGraphicsItem*>(edge)
                                           : runway;

    NoticeCounter notices;
    // Edges and runways go through deleteEdge(), which takes an edge pointer and so covers both,
    // while nodes are deleted directly. Each way of going has to raise the notice exactly once.
    if (kind == "edge" || kind == "runway")
        CNode::deleteEdge(static_cast<CEdge*>(item));
    else
        delete item;
    QCOMPARE(notices.counts.value(item), 1);
    // Nothing else may be reported: deleting an edge leaves its nodes alive, and deleting a runway
    // does not take its two ends along.
    QCOMPARE(notices.counts.size(), 1);
    QVERIFY(!plan.scene.items().contains(item));
}

// QGraphicsScene::clear() does not promise an order, so a node may go before its edges or after
// them. Whatever the order, each item has to be reported, and none twice through a neighbour's
// destruction.
void TestTaxiItems::notifiesEveryItemUnderClear()
{
    Plan plan;
    CNode* centre = plan.star({0, 90, 200});
    plan.runway(QPointF(-500, 300), QPointF(500, 300));
    auto* stub = new CNode(QPointF(0, 300), CNode::NodeRunwayStub);
    plan.scene.addItem(stub);
    plan.edge(centre, stub)->name = QStringLiteral("dest");
    plan.settle();
    // Copied before the clear; afterwards the pointers are good only for looking up counts.
    const QList<QGraphicsItem*> items = plan.scene.items();
    QCOMPARE(items.size(), 4 + 3 + 3 + 2); // the star, the runway, the stub with its edge

    NoticeCounter notices;
    plan.scene.clear();
    QCOMPARE(notices.counts.size(), items.size());
    for (QGraphicsItem* item : items)
        QCOMPARE(notices.counts.value(item), 1);
}

// ---------------------------------------------------------------------------------------------
// A person with a mouse

namespace {

// The view shows the plan at one pixel a foot.
class PlanView
{
public:
    // The viewport is larger than the 1000 by 800 scene rectangle and has no scroll bars, so the
    // whole plan is visible and the view cannot scroll during a drag. Scrolling would shift the
    // mapping between pixels and plan between two events.
    explicit PlanView(QGraphicsScene* scene) : view(scene)
    {
        view.setSceneRect(-500, -400, 1000, 800);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(1040, 840);
        view.show();
    }

    // Rounds to whole pixels. Drags are still exact as long as they cover whole feet, because
    // start and end are rounded alike and the difference is kept.
    QPoint at(const QPointF& plan) const { return view.mapFromScene(plan); }

    // A press that no item takes (on the runway) is not accepted by the view either: sent directly,
    // it is not reported as a warning.
    void press(Qt::MouseButton button, const QPointF& plan)
    {
        send(QEvent::MouseButtonPress, button, button, plan);
    }

    // Moves with the button held, in a few steps as a hand would.
    void moveTo(Qt::MouseButton button, const QPointF& from, const QPointF& to)
    {
        // Steps in between may fall on half pixels, such as 30 / 4 = 7.5, and be rounded. The
        // fourth uses the factor 1 and ends on the target itself, so rounding does not add up.
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, Qt::NoButton, button, from + (to - from) * (step / 4.0));
    }

    void release(Qt::MouseButton button, const QPointF& plan)
    {
        send(QEvent::MouseButtonRelease, button, {}, plan);
    }

    // Follows Qt's convention for mouse events: button is the one that caused the event, held the
    // state after it. A press therefore names its button in both, a move has no causing button but
    // one held, and a release has nothing held any more.
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPointF& plan)
    {
        const QPoint p = at(plan);
        QMouseEvent event(type, p, view.viewport()->mapToGlobal(p), button, held, Qt::NoModifier);
        // Sent to the viewport, which is the widget that receives a graphics view's mouse events,
        // and handled before the call returns, so a test can check the result on its next line.
        QApplication::sendEvent(view.viewport(), &event);
    }

    QGraphicsView view;
};

QList<QGraphicsLineItem*> rubberLinesIn(const QGraphicsScene& scene)
{
    QList<QGraphicsLineItem*> lines;
    for (QGraphicsItem* item : scene.items()) {
        // The cast goes by the item's type number and so picks out plain line items, not the
        // plan's own nodes, edges and runways.
        if (auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item))
            lines << line;
    }
    return lines;
}

} // namespace

// One long session on a single plan, where every drag starts from the positions the previous one
// left. The middle node goes from (0, -100) to (30, -60), then with its edge to (80, -40), and the
// later blocks expect it there.
void TestTaxiItems::personDragsThePlan()
{
    Plan plan;
    CNode* a = plan.node(QPointF(-200, -100));
    CNode* b = plan.node(QPointF(0, -100));
    CNode* c = plan.node(QPointF(200, -100));
    CEdge* ab = plan.edge(a, b);
    CEdge* bc = plan.edge(b, c);
    CRunway* runway = plan.runway(QPointF(-400, 200), QPointF(400, 200));
    plan.settle();
    // Declared after the plan, so the view is gone before the scene it shows.
    PlanView view(&plan.scene);
    QVERIFY(QTest::qWaitForWindowExposed(&view.view));
    // The side panel's stack, showing some other page.
    QStackedWidget stack;
    auto* otherPage = new QWidget;
    auto* nodePanel = new CViewNodeProp;
    auto* edgePanel = new CViewEdgeProp;
    for (QWidget* page : {otherPage, static_cast<QWidget*>(nodePanel), static_cast<QWidget*>(edgePanel)})
        stack.addWidget(page);
    // The items find the side panel through the settings, so these three must be in place before
    // the first press.
    m_settings->swProperties = &stack;
    m_settings->viewNodeProp = nodePanel;
    m_settings->viewEdgeProp = edgePanel;

    // Dragging the middle node: its edges make way for two rubber lines, which follow it.
    view.press(Qt::LeftButton, b->pos());
    QVERIFY(b->isSelected());
    QVERIFY(!ab->isVisible() && !bc->isVisible());
    QList<QGraphicsLineItem*> lines = rubberLinesIn(plan.scene);
    QCOMPARE(lines.size(), 2);
    view.moveTo(Qt::LeftButton, QPointF(0, -100), QPointF(30, -60));
    COMPARE_POINT(b->pos(), QPointF(30, -60), 1e-9);
    QCOMPARE(stack.currentWidget(), nodePanel);
    QCOMPARE(nodePanel->node, b);
    QPolygonF neighbours;
    for (const QGraphicsLineItem* line : qAsConst(lines)) {
        COMPARE_POINT(line->line().p1(), b->pos(), 1e-9);
        neighbours << line->line().p2();
    }
    // Each line runs from the dragged node to one neighbour. The order of the lines is not fixed,
    // so the far ends are collected and looked up.
    QVERIFY(neighbours.contains(a->pos()) && neighbours.contains(c->pos()));
    view.release(Qt::LeftButton, QPointF(30, -60));
    QVERIFY(rubberLinesIn(plan.scene).isEmpty());
    QVERIFY(ab->isVisible() && bc->isVisible());
    COMPARE_POINT(a->pos(), QPointF(-200, -100), 1e-9);
    plan.settle(); // as the node's panel does after a drag

    // A right-button press shows the lines too, but neither selects nor moves the node.
    plan.scene.clearSelection();
    view.press(Qt::RightButton, c->pos());
    // The last node has one edge only, hence a single line.
    QCOMPARE(rubberLinesIn(plan.scene).size(), 1);
    QVERIFY(!bc->isVisible());
    view.moveTo(Qt::RightButton, QPointF(200, -100), QPointF(250, -50));
    view.release(Qt::RightButton, QPointF(250, -50));
    QVERIFY(!c->isSelected());
    COMPARE_POINT(c->pos(), QPointF(200, -100), 1e-9);
    QVERIFY(rubberLinesIn(plan.scene).isEmpty());
    QVERIFY(bc->isVisible());

    // Dragging an edge by its middle moves both of its nodes, and not the edge item.
    stack.setCurrentWidget(otherPage);
    const QPointF middle = (a->pos() + b->pos()) / 2;
    // Makes sure that the edge is the topmost item at this point; a press that hit a junction
    // instead would drag a node and make the checks below misleading.
    QCOMPARE(plan.scene.items(middle).value(0), static_cast<QGraphicsItem*>(ab));
    view.press(Qt::LeftButton, middle);
    QVERIFY(ab->isSelected());
    view.moveTo(Qt::LeftButton, middle, middle + QPointF(50, 20));
    view.release(Qt::LeftButton, middle + QPointF(50, 20));
    // Both ends move by (50, 20): a from (-200, -100), b from (30, -60) where the first drag left
    // it.
    COMPARE_POINT(a->pos(), QPointF(-150, -80), 1e-9);
    COMPARE_POINT(b->pos(), QPointF(80, -40), 1e-9);
    COMPARE_POINT(c->pos(), QPointF(200, -100), 1e-9);
    // An edge's outline is computed from its nodes in plan coordinates. If the item were shifted
    // as well, the pavement would be displaced twice.
    QCOMPARE(ab->pos(), QPointF(0, 0));
    QCOMPARE(stack.currentWidget(), edgePanel);
    QCOMPARE(edgePanel->edge, ab);
    plan.settle();

    // A right-button drag on an edge neither selects nor moves it.
    plan.scene.clearSelection();
    const QPointF bcMiddle = (b->pos() + c->pos()) / 2;
    view.press(Qt::RightButton, bcMiddle);
    view.moveTo(Qt::RightButton, bcMiddle, bcMiddle + QPointF(40, 40));
    view.release(Qt::RightButton, bcMiddle + QPointF(40, 40));
    QVERIFY(!bc->isSelected());
    COMPARE_POINT(b->pos(), QPointF(80, -40), 1e-9);
    COMPARE_POINT(c->pos(), QPointF(200, -100), 1e-9);

    // Dragging over the runway, or from one of its ends, moves nothing and leaves no line behind.
    const QPolygonF paved = runway->polygon();
    // Copied before the drags, since comparing the runway with its own current state would prove
    // nothing.
    const QPointF runwayEnd = runway->last->pos();
    // The middle of the runway and its last end: neither can be selected or moved, so both drags
    // must leave the whole plan as it was, the taxiway nodes included.
    for (const QPointF& from : {QPointF(0, 200), runwayEnd}) {
        view.press(Qt::LeftButton, from);
        QVERIFY(rubberLinesIn(plan.scene).isEmpty());
        QVERIFY(runway->isVisible());
        view.moveTo(Qt::LeftButton, from, from + QPointF(60, -80));
        view.release(Qt::LeftButton, from + QPointF(60, -80));
        QVERIFY(plan.scene.selectedItems().isEmpty());
        COMPARE_POINT(runway->first->pos(), QPointF(-400, 200), 1e-6);
        COMPARE_POINT(runway->last->pos(), runwayEnd, 1e-9);
        QCOMPARE(runway->pos(), QPointF(0, 0));
        QCOMPARE(runway->polygon(), paved);
        COMPARE_POINT(a->pos(), QPointF(-150, -80), 1e-9);
        COMPARE_POINT(b->pos(), QPointF(80, -40), 1e-9);
    }
    // The stack and the two panels it owns are destroyed when this function returns, while the
    // settings live on until cleanup(). The plan's items are destroyed after the stack, so no
    // pointer to it may remain.
    m_settings->swProperties = nullptr;
    m_settings->viewNodeProp = nullptr;
    m_settings->viewEdgeProp = nullptr;
}

QTEST_MAIN(TestTaxiItems)
#include "tst_taxiitems.moc"
