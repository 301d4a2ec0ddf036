/*
 * Builds CDemoPlan objects into fresh graphics scenes and checks them through their node, edge,
 * apron and sign lists, and once through the scene's own item list. Qt Test runs init before each
 * data row and cleanup after it, so a row starts with its own install and its own settings
 * singleton. The plan tests take their sizes from addCounts or a table of their own. The geometry
 * tests also call buildGeometry, then examine the points stored in the nodes and edges. Helpers in
 * the unnamed namespace flatten those points so that two plans can be compared.
 */
#include "capron.h"
#include "cdemoplan.h"
#include "cedge.h"
#include "cnode.h"
#include "csceneryglobalvar.h"
#include "ctaxisign.h"
#include "ctestinstall.h"
#include "itemkind.h"

#include <QGraphicsScene>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <memory>

// addColumn and QFETCH pass values through Qt's meta-type system, which knows a custom struct only
// once it is declared here.
Q_DECLARE_METATYPE(CDemoPlan::Counts)

// The synthetic plan the taxiway benchmarks run on: it must be the plan it says it is (its counts,
// every degree from 1 to 6, the same plan from the same counts), and its geometry must be the one
// the scene would build, finite everywhere, or the benchmarks measure something else.
class TestDemoPlan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countsAreBuilt_data() { addCounts(); }
    void countsAreBuilt();
    void degreesRunFromOneToSix_data() { addCounts(); }
    void degreesRunFromOneToSix();
    void sameCountsGiveTheSamePlan_data() { addCounts(); }
    void sameCountsGiveTheSamePlan();
    void geometryIsFinite_data();
    void geometryIsFinite();
    void geometryIsTheScenesRecipe();

private:
    static void addCounts();

    // Created before the settings singleton is fetched and released after it is destroyed; keep
    // that nesting.
    std::unique_ptr<CTestInstall> m_install;
    // Borrowed from the singleton, never deleted through this pointer, and null outside the span
    // from init to cleanup.
    CSceneryGlobalVar* m_settings = nullptr;
};

namespace {

bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// An empty container counts as finite, so a test that needs points to exist must check that
// separately.
template <typename Points> bool allFinite(const Points& points)
{
    return std::all_of(points.begin(), points.end(), [](const QPointF& p) { return isFinite(p); });
}

bool allFinite(const QList<QPolygonF>& polygons)
{
    return std::all_of(polygons.begin(), polygons.end(), [](const QPolygonF& p) { return allFinite(p); });
}

// Compares in order, point by point, allowing 1e-9 on each coordinate: 2.0 and 2.0000000001 match,
// 2.0 and 2.00001 do not. The same outline started from another corner counts as different.
bool samePoints(const QPolygonF& a, const QPolygonF& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > 1e-9 || std::abs(a[i].y() - b[i].y()) > 1e-9)
            return false;
    }
    return true;
}

QPolygonF joined(const QList<QPolygonF>& polygons)
{
    QPolygonF all;
    // Without the separator, {ab, c} and {a, bc} would both flatten to abc. With it they become
    // ab|c| and a|bc|, equal in length but different at the second point.
    for (const QPolygonF& polygon : polygons)
        all << polygon << QPointF(-1e300, -1e300); // keeps the polygons apart
    return all;
}

// Everything a node or an edge draws, in one row of points, for comparing two geometries.
QPolygonF drawnPoints(const CNode* node)
{
    return node->polygon + joined(node->centerMarkings) + joined(node->sideMarkings) +
           joined(node->holdMarkings) + QPolygonF(node->centerLights.toVector()) +
           QPolygonF(node->sideLights.toVector());
}

QPolygonF drawnPoints(const CEdge* edge)
{
    return edge->polygon() + edge->centerMarking + edge->sideMarkingLeft + edge->sideMarkingRight +
           QPolygonF(edge->centerLights.toVector()) + QPolygonF(edge->sideLights.toVector());
}

} // namespace

void TestDemoPlan::init()
{
    m_install = std::make_unique<CTestInstall>(false);
    // On failure QVERIFY2 returns from init at once, before the settings singleton is fetched.
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    m_settings = CSceneryGlobalVar::instance();
    CDemoPlan::useStandardDefaults(m_settings);
}

void TestDemoPlan::cleanup()
{
    CSceneryGlobalVar::destroyInstance();
    m_settings = nullptr;
    m_install.reset();
}

void TestDemoPlan::addCounts()
{
    QTest::addColumn<CDemoPlan::Counts>("counts");
    // Joining 60 nodes into one piece takes at least 59 edges, so 70 leaves 11 to spare. The later
    // rows vary that margin: 31 spare edges for 200 nodes, 501 for 500 nodes.
    QTest::newRow("four hubs and little else") << CDemoPlan::Counts{60, 70, 4, 2};
    QTest::newRow("a few more edges than the tree") << CDemoPlan::Counts{200, 230, 10, 3};
    QTest::newRow("about two edges a node") << CDemoPlan::Counts{500, 1000, 20, 5};
    QTest::newRow("the benchmarks' plan") << CDemoPlan::Counts{3000, 4000, 200, 20};
}

void TestDemoPlan::countsAreBuilt()
{
    QFETCH(CDemoPlan::Counts, counts);
    // Declared before the plan so that it is destroyed after it, since the plan is given its
    // address.
    QGraphicsScene scene;
    const CDemoPlan plan(&scene, counts);
    QCOMPARE(plan.nodes().size(), counts.nodes);
    QCOMPARE(plan.edges().size(), counts.edges);
    QCOMPARE(plan.aprons().size(), counts.aprons);
    QCOMPARE(plan.signs().size(), counts.signs);

    QHash<int, int> inScene;
    QSet<int> apronTypes;
    const QList<QGraphicsItem*> items = scene.items();
    for (const QGraphicsItem* item : items) {
        // QGraphicsScene::items also returns child items, so only top-level ones are counted; a
        // child carrying a kind of its own would otherwise inflate the totals.
        if (!item->parentItem())
            ++inScene[item->data(1).toInt()];
        // The kind stored under data key 1 is the only thing that justifies the static_cast, which
        // does no check at run time.
        if (item->data(1).toInt() == KindApron)
            apronTypes << static_cast<const CApron*>(item)->type;
    }
    QCOMPARE(inScene.value(KindNode), counts.nodes);
    QCOMPARE(inScene.value(KindEdge), counts.edges);
    QCOMPARE(inScene.value(KindApron), counts.aprons);
    QCOMPARE(inScene.value(KindSign), counts.signs);
    // Set equality demands that both types occur and that no third one does.
    QCOMPARE(apronTypes, QSet<int>({CApron::ApronNormal, CApron::ApronImported}));
}

void TestDemoPlan::degreesRunFromOneToSix()
{
    QFETCH(CDemoPlan::Counts, counts);
    QGraphicsScene scene;
    const CDemoPlan plan(&scene, counts);
    QMap<int, int> nodesOfDegree;
    for (const CNode* node : plan.nodes())
        ++nodesOfDegree[node->edges.size()];
    // QMap returns its keys in ascending order, so one comparison catches a missing degree as well
    // as an unexpected 0 or 7.
    QCOMPARE(nodesOfDegree.keys(), QList<int>({1, 2, 3, 4, 5, 6}));

    // Six edges at most, because no edge joins a node to itself or repeats another.
    QSet<QPair<CNode*, CNode*>> ends;
    for (const CEdge* edge : plan.edges()) {
        QVERIFY(edge->first && edge->last && edge->first != edge->last);
        // Ordering the two pointers makes A to B and B to A the same pair, so a repeated
        // connection leaves the set smaller than the edge count.
        ends << qMakePair(std::min(edge->first, edge->last), std::max(edge->first, edge->last));
    }
    QCOMPARE(ends.size(), counts.edges);
}

void TestDemoPlan::sameCountsGiveTheSamePlan()
{
    QFETCH(CDemoPlan::Counts, counts);
    QGraphicsScene sceneA;
    QGraphicsScene sceneB;
    const CDemoPlan a(&sceneA, counts);
    const CDemoPlan b(&sceneB, counts);
    for (int i = 0; i < a.nodes().size(); ++i) {
        QCOMPARE(a.nodes()[i]->pos(), b.nodes()[i]->pos());
        QCOMPARE(a.nodes()[i]->type, b.nodes()[i]->type);
        QCOMPARE(a.nodes()[i]->radius, b.nodes()[i]->radius);
    }
    for (int i = 0; i < a.edges().size(); ++i) {
        // The two plans hold different node objects, so ends are compared by position in the node
        // list rather than by pointer. Each indexOf is a linear search, which makes this loop the
        // costly one for large plans.
        QCOMPARE(a.nodes().indexOf(a.edges()[i]->first), b.nodes().indexOf(b.edges()[i]->first));
        QCOMPARE(a.nodes().indexOf(a.edges()[i]->last), b.nodes().indexOf(b.edges()[i]->last));
        QCOMPARE(a.edges()[i]->width, b.edges()[i]->width);
    }
    for (int i = 0; i < a.aprons().size(); ++i)
        QCOMPARE(a.aprons()[i]->polygonFromVertices(), b.aprons()[i]->polygonFromVertices());
    for (int i = 0; i < a.signs().size(); ++i) {
        QCOMPARE(a.signs()[i]->pos(), b.signs()[i]->pos());
        QCOMPARE(a.signs()[i]->heading, b.signs()[i]->heading);
    }
}

void TestDemoPlan::geometryIsFinite_data()
{
    QTest::addColumn<CDemoPlan::Counts>("counts");
    QTest::addColumn<double>("stepAngle");
    QTest::newRow("small plan, 10 degrees") << CDemoPlan::Counts{60, 70, 4, 2} << 10.0;
    QTest::newRow("the benchmarks' plan, 10 degrees") << CDemoPlan::Counts{3000, 4000, 200, 20} << 10.0;
    QTest::newRow("the benchmarks' plan, 1 degree") << CDemoPlan::Counts{3000, 4000, 200, 20} << 1.0;
}

void TestDemoPlan::geometryIsFinite()
{
    QFETCH(CDemoPlan::Counts, counts);
    QFETCH(double, stepAngle);
    // Set before the plan is built. The change ends with this row, because cleanup destroys the
    // settings instance.
    m_settings->defStepAngle = stepAngle;
    QGraphicsScene scene;
    CDemoPlan plan(&scene, counts);
    plan.buildGeometry();
    int holding = 0;
    for (const CNode* node : plan.nodes()) {
        QVERIFY2(allFinite(node->polygon) && allFinite(node->centerMarkings) &&
                     allFinite(node->sideMarkings) && allFinite(node->holdMarkings) &&
                     allFinite(node->centerLights) && allFinite(node->sideLights),
                 qPrintable(node->name));
        holding += node->holdMarkings.isEmpty() ? 0 : 1;
    }
    // Empty hold markings pass the finite check, so at least one node must have some for that
    // check to mean anything.
    QVERIFY(holding > 0);
    for (const CEdge* edge : plan.edges()) {
        QVERIFY2(!edge->polygon().isEmpty(), qPrintable(edge->name));
        QVERIFY2(allFinite(edge->polygon()) && allFinite(edge->centerMarking) &&
                     allFinite(edge->sideMarkingLeft) && allFinite(edge->sideMarkingRight) &&
                     allFinite(edge->centerLights) && allFinite(edge->sideLights),
                 qPrintable(edge->name));
    }
    for (CApron* apron : plan.aprons())
        QVERIFY(apron->polygonFromVertices().size() >= 3 && allFinite(apron->polygon));
}

void TestDemoPlan::geometryIsTheScenesRecipe()
{
    // Aprons and signs are left out because only nodes and edges are compared below.
    const CDemoPlan::Counts counts{500, 1000, 0, 0};
    QGraphicsScene built;
    QGraphicsScene byRecipe;
    CDemoPlan plan(&built, counts);
    const CDemoPlan reference(&byRecipe, counts);
    plan.buildGeometry();
    // Repeats the build by hand: every edge is updated through its first end, and only then is
    // every node updated. buildGeometry has to match the result of this sequence.
    for (CEdge* edge : reference.edges())
        edge->updateEnd(edge->first);
    for (CNode* node : reference.nodes())
        node->updateGeometry(true);

    // Pairing by index relies on equal counts giving equal plans, which sameCountsGiveTheSamePlan
    // checks.
    for (int i = 0; i < counts.nodes; ++i)
        QVERIFY2(samePoints(drawnPoints(plan.nodes()[i]), drawnPoints(reference.nodes()[i])),
                 qPrintable(plan.nodes()[i]->name));
    for (int i = 0; i < counts.edges; ++i)
        QVERIFY2(samePoints(drawnPoints(plan.edges()[i]), drawnPoints(reference.edges()[i])),
                 qPrintable(plan.edges()[i]->name));
}

// Supplies main with the Qt application object and runs the private slots; the moc include after
// it is needed because the Q_OBJECT class lives in a source file.
QTEST_MAIN(TestDemoPlan)
#include "tst_demoplan.moc"
