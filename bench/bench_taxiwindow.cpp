// The main window's 2D plan at the sizes that hurt, each against a floor measured in the same run:
// - reading back the stored pavement of 50,000 triangles, one Pave row of 150,000 vertices of the
//   demo installation's LFPG: the time to make the imported aprons, the heap they take and the
//   first full paint of the plan, against a bare QGraphicsScene given one QGraphicsPolygonItem per
//   triangle, decoded from the same blob read by the same query;
// - dragging a selected node of degree 6, whose neighbours' edges are lit and marked, one mouse
//   move at a time through the view, the scene and the node panel's refresh, against one
//   updateGeometry(true) of that node.
// The ratios come last.

#include "benchinstall.h"
#include "benchmain.h"
#include "bestseconds.h"
#include "cairport.h"
#include "cdemoinstall.h"
#include "cdemoplan.h"
#include "cedge.h"
#include "cnode.h"
#include "cpavementreadback.h"
#include "csceneryglobalvar.h"
#include "ctaxiscene.h"
#include "ctaxiview.h"
#include "cuserprompt.h"
#include "cviewnodeprop.h"
#include "planprojection.h"
#include "sqlmgr.h"
#include "yesprompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsPolygonItem>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QString kKey = QStringLiteral("LFPG");
constexpr int kTriangles = 50000;
const QSize kFrame(1920, 1080);
constexpr int kDegree = 6;
// An even number, so that the back-and-forth drag ends each run where it began.
constexpr int kMovesPerRun = 200;

// State main prepares once for all the benchmarks. The airport is built on airportScene and its
// models are made under owner, so main takes the airport down first.
struct Setup
{
    QTemporaryDir dir;
    QString previousDir;
    CSceneryGlobalVar* settings = nullptr;
    std::unique_ptr<CTaxiScene> airportScene;
    std::unique_ptr<CAirport> airport;
    std::unique_ptr<QObject> owner;
    QRectF pavementRect; // the stored triangles' extent in plan feet
    bool ok = false;
    QString error;
};

Setup* setup = nullptr;
using BestSeconds::printRatio;
using BestSeconds::record;

// Heap bytes in use, mapped blocks included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // glibc counts large blocks that it maps on their own in hblkhd and not in uordblks, so a
    // large buffer would be missed without the sum.
    return info.uordblks + info.hblkhd;
}

// The lowest heap figure per name, in bytes. As a function-local static it exists from the first
// use, and main reads it after the run.
std::map<std::string, double>& heapTable()
{
    static std::map<std::string, double> best;
    return best;
}

void recordHeap(const std::string& name, double bytes)
{
    // Keeps the smallest value: the first for a name is stored as it is, later ones only if they
    // are lower.
    auto found = heapTable().find(name);
    if (found == heapTable().end() || bytes < found->second)
        heapTable()[name] = bytes;
}

// Appends one vertex of 20 bytes: five 32-bit floats, with the longitude and latitude offsets
// third and fourth. The bytes are little-endian whatever the host is, so 0.5 becomes 00 00 00 3F.
void appendVertex(QByteArray& blob, float lonOffset, float latOffset)
{
    const float values[5] = {0.5f, 0.5f, lonOffset, latOffset, 0.0f};
    for (float v : values) {
        quint32 bits = 0;
        // Copies the float's bits into an integer for the byte-order conversion; a cast of the
        // value would round it instead.
        std::memcpy(&bits, &v, sizeof bits);
        char bytes[4];
        qToLittleEndian(bits, bytes);
        blob.append(bytes, 4);
    }
}

// 50,000 triangles of 40 ft on a grid of about 20,000 ft around the reference point.
QByteArray pavementBlob(double cosRefLat, QRectF* extent)
{
    QByteArray blob;
    // 50,000 triangles of 3 vertices of 20 bytes are 3,000,000 bytes, reserved at once so that the
    // appends don't reallocate.
    blob.reserve(kTriangles * 3 * 20);
    // The root of 50,000 is 223.6, so 224 triangles go in a row and the step is about 89.3 ft.
    // Triangles of 40 ft therefore neither touch nor overlap. The last row, the 224th, holds the
    // remaining 48.
    const int perRow = int(std::ceil(std::sqrt(double(kTriangles))));
    const double step = 20000.0 / perRow;
    // Feet become arc seconds. One of longitude gets shorter away from the equator, hence the
    // division by the cosine of the reference latitude. Latitude changes sign because y grows
    // southwards in the plan.
    const auto lonOf = [cosRefLat](double x) { return float(x / FEET_PER_ARCSEC / cosRefLat); };
    const auto latOf = [](double y) { return float(-y / FEET_PER_ARCSEC); };
    for (int i = 0; i < kTriangles; ++i) {
        const double x = -10000 + (i % perRow) * step;
        const double y = -10000 + (i / perRow) * step;
        appendVertex(blob, lonOf(x), latOf(y));
        appendVertex(blob, lonOf(x + 40), latOf(y));
        appendVertex(blob, lonOf(x), latOf(y + 40));
    }
    *extent = QRectF(-10000, -10000, 20000 + 40, 20000 + 40);
    return blob;
}

// Opens the demo installation, selects the airport and stores the pavement row. It returns false
// with s.error filled when the row can't be written, and false as well when the installation
// doesn't open.
bool prepare(Setup& s)
{
    s.settings = BenchInstall::open(s.dir, &s.previousDir, &s.error);
    if (!s.settings)
        return false;
    s.airportScene = std::make_unique<CTaxiScene>(nullptr);
    s.airport = std::make_unique<CAirport>(s.airportScene.get());
    s.owner = std::make_unique<QObject>();
    s.airport->createModels(s.owner.get());
    CDemoPlan::useStandardDefaults(s.settings);
    s.airport->selectAirportData(kKey);

    QSqlQuery insert(QSqlDatabase::database(s.settings->connTXY));
    // The values are bound by position, so the three addBindValue calls must follow the order of
    // the question marks.
    insert.prepare(QStringLiteral("INSERT INTO Pave (aKey, Type, aUse, Nbvt, vTab) VALUES(?, 1, 1, ?, ?)"));
    insert.addBindValue(kKey);
    // The row counts vertices, not triangles: 150,000.
    insert.addBindValue(3 * kTriangles);
    // Encoded with the cosRefLat in force after the airport was selected. Both readers decode with
    // the same setting, which brings the triangles back to their places in pavementRect.
    insert.addBindValue(pavementBlob(s.settings->cosRefLat, &s.pavementRect));
    if (!insert.exec()) {
        s.error = QStringLiteral("the Pave row was not written");
        return false;
    }
    return true;
}

std::unique_ptr<QGraphicsScene> planScene(bool taxiScene)
{
    std::unique_ptr<QGraphicsScene> scene;
    if (taxiScene)
        scene = std::make_unique<CTaxiScene>(nullptr);
    else
        scene = std::make_unique<QGraphicsScene>();
    // With a fixed scene rectangle Qt doesn't have to grow the scene's extent as items arrive,
    // which would add to the measured time. It leaves wide room around the pavement, which ends
    // near 10,000 ft.
    scene->setSceneRect(-30000, -30000, 60000, 60000);
    return scene;
}

// Returns the seconds for one paint of the pavement. Called on a fresh scene it includes the work
// Qt puts off until the first paint. The image is allocated and cleared before the timer starts.
double paintAll(QGraphicsScene* scene)
{
    QImage image(kFrame, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&image);
    scene->render(&painter, QRectF(image.rect()), setup->pavementRect, Qt::KeepAspectRatio);
    // Ended before the clock is read, so that any drawing still pending is counted.
    painter.end();
    return timer.nsecsElapsed() / 1e9;
}

// The floor: the same query and the same decoding into plain polygon items. With itemData, each
// item also gets the kind, the id and the flags every item of the plan carries, which tells how much
// of the difference is Qt's own cost of item data.
int floorRead(QGraphicsScene* scene, bool itemData)
{
    QSqlQuery query(QSqlDatabase::database(setup->settings->connTXY));
    // A failed query returns 0, which readBack then reports as an error since the count is wrong.
    if (!setup->settings->sqlMgr->findPAVE(kKey, true, query))
        return 0;
    int added = 0;
    // The body reads a row before next() is called, so it relies on findPAVE leaving the query on
    // the first one. A continue here jumps to the condition and so still moves on to the next row.
    do {
        if (query.value(1).toInt() != 1)
            continue;
        const QVector<CPavementReadBack::Triangle> triangles = CPavementReadBack::triangles(
            query.value(4).toByteArray(), query.value(3).toInt(), setup->settings->cosRefLat);
        for (const CPavementReadBack::Triangle& t : triangles) {
            auto* item = new QGraphicsPolygonItem(QPolygonF({t[0], t[1], t[2]}));
            if (itemData) {
                item->setData(1, 3);
                // Ids start at 1, because added is raised only after the item is in the scene.
                item->setData(2, added + 1);
                item->setFlags(QGraphicsItem::ItemSendsGeometryChanges | QGraphicsItem::ItemIsSelectable |
                               QGraphicsItem::ItemIsMovable);
            }
            // The scene takes ownership, so destroying it frees the items.
            scene->addItem(item);
            ++added;
        }
    } while (query.next());
    return added;
}

// Measures both the real read-back and its floor, so that the two share the same timing and heap
// steps. The argument is looked at only for the floor, since BM_ReadBack is registered without one
// and state.range(0) would have nothing to return.
void readBack(benchmark::State& state, bool floor)
{
    REQUIRE_SETUP(state)
    const bool itemData = floor && state.range(0) == 1;
    const std::string name =
        floor ? (itemData ? "read-back floor with item data" : "read-back floor") : "read-back";
    for (auto _ : state) {
        std::unique_ptr<QGraphicsScene> scene = planScene(!floor);
        // Reset so that each iteration starts from the same count.
        setup->settings->itemCounter = 0;
        // Taken after the scene exists, so the figure covers what the reading adds and not the
        // empty scene.
        const size_t heapBefore = heapInUse();
        QElapsedTimer timer;
        timer.start();
        const int added = floor ? floorRead(scene.get(), itemData)
                                : CPavementReadBack::read(scene.get(), setup->settings->connTXY, kKey,
                                                          setup->settings->cosRefLat);
        const double seconds = timer.nsecsElapsed() / 1e9;
        // Read before the paint, so that what Qt allocates for painting is left out.
        const double heap = double(heapInUse() - heapBefore);
        const double paint = paintAll(scene.get());
        state.SetIterationTime(seconds);
        record(name, seconds);
        record(name + " paint", paint);
        recordHeap(name, heap);
        // Counters show the last iteration, while the heap table keeps the lowest one; the two may
        // differ.
        state.counters["triangles"] = added;
        state.counters["heap MB"] = heap / 1e6;
        state.counters["paint ms"] = paint * 1000;
        // With another number of triangles the ratio would compare unequal work, so the benchmark
        // is marked as failed.
        if (added != kTriangles)
            state.SkipWithError("not every triangle was read");
        // The items go outside the measurement.
        timer.invalidate();
        scene.reset();
    }
}

void BM_ReadBack(benchmark::State& state)
{
    readBack(state, false);
}

void BM_ReadBackFloor(benchmark::State& state)
{
    readBack(state, true);
}

// A node of degree 6 at the origin, each edge lit and marked, each neighbour going on with one more
// edge so that its own junction is a fillet; shown in a view with the node panel on its stack.
struct DragPlan
{
    DragPlan()
    {
        scene = planScene(true);
        stack = std::make_unique<QStackedWidget>();
        // The stack becomes its parent in addWidget and deletes it.
        panel = new CViewNodeProp;
        stack->addWidget(panel);
        // Plain pointers through which the settings expose the panel. The destructor has to clear
        // them, as the widgets die with this object while the settings live on.
        setup->settings->swProperties = stack.get();
        setup->settings->viewNodeProp = panel;

        centre = new CNode;
        scene->addItem(centre);
        QList<CEdge*> edges;
        for (int i = 0; i < kDegree; ++i) {
            // Neighbours stand 60 degrees apart at a distance of 400. The far node is turned by a
            // further 0.3 radians, so the two edges meet at an angle: for i = 1 near is at about
            // (200, 346) and far at about (200, 878).
            const double a = 2 * M_PI * i / kDegree;
            auto* near = new CNode;
            near->setPos(400 * std::cos(a), 400 * std::sin(a));
            auto* far = new CNode;
            far->setPos(900 * std::cos(a + 0.3), 900 * std::sin(a + 0.3));
            scene->addItem(near);
            scene->addItem(far);
            for (auto* edge : {new CEdge(centre, near), new CEdge(near, far)}) {
                edge->hasCenterLighting = edge->hasSideLighting = true;
                edge->hasCenterMarking = edge->hasSideMarking = true;
                scene->addItem(edge);
                edges << edge;
            }
        }
        // Runs once all twelve edges are in place, followed by the thirteen nodes, so that no
        // junction is computed while edges are still being added.
        for (CEdge* edge : qAsConst(edges))
            edge->updateEnd(edge->first);
        for (QGraphicsItem* item : scene->items()) {
            if (auto* node = dynamic_cast<CNode*>(item))
                node->updateGeometry(true);
        }

        window.resize(kFrame);
        // A child of window, which deletes it.
        view = new CTaxiView(&window);
        view->setGeometry(QRect(QPoint(0, 0), kFrame));
        view->setScene(scene.get());
        view->centerOn(0, 0);
        window.show();
        centre->setSelected(true);
    }

    ~DragPlan()
    {
        // Cleared first, so that nothing in the teardown below reaches the panel through the
        // settings. The scene is then taken from the view before it is destroyed, and window and
        // stack follow as members.
        setup->settings->viewNodeProp = nullptr;
        setup->settings->swProperties = nullptr;
        window.hide();
        view->setScene(nullptr);
        scene.reset();
    }

    // Delivers the event at once to the viewport, the widget through which a graphics view gets
    // its mouse input. button is the one that changed and held those down afterwards: a move has
    // no button but left held, a release has left and none held.
    void send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWidget* viewport = view->viewport();
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<QStackedWidget> stack;
    CViewNodeProp* panel = nullptr;
    QWidget window;
    CTaxiView* view = nullptr;
    CNode* centre = nullptr;
};

void BM_Drag(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    DragPlan plan;
    // In viewport pixels, so the view must already be sized and centred, which the constructor
    // sees to.
    const QPoint start = plan.view->mapFromScene(plan.centre->pos());
    plan.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int moves = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kMovesPerRun; ++i) {
            // Back and forth by a few pixels, so every run drags over the same ground.
            const QPoint to = start + QPoint(i % 2 == 0 ? 6 : 0, i % 2 == 0 ? 3 : 0);
            plan.send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        }
        // Divided by the 200 moves, so the reported time is that of a single move and compares
        // directly with the floor.
        const double seconds = timer.nsecsElapsed() / 1e9 / kMovesPerRun;
        state.SetIterationTime(seconds);
        record("drag move", seconds);
        moves += kMovesPerRun;
    }
    plan.send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    state.counters["moves"] = moves;
    // Shows 1 when the panel really follows the dragged node; with 0 the time would not include
    // its refresh for that node.
    state.counters["panel shows centre"] = plan.panel->node == plan.centre ? 1 : 0;
}

void BM_DragFloor(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    DragPlan plan;
    // Builds the same plan but sends no events, so what the drag takes beyond this is the view,
    // the scene, the panel and any further updates.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kMovesPerRun; ++i)
            plan.centre->updateGeometry(true);
        const double seconds = timer.nsecsElapsed() / 1e9 / kMovesPerRun;
        state.SetIterationTime(seconds);
        record("drag floor", seconds);
    }
}

BENCHMARK(BM_ReadBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadBackFloor)
    ->ArgName("item data")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Ten iterations of 200 give 2,000 moves.
BENCHMARK(BM_Drag)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);
BENCHMARK(BM_DragFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    BenchMain::offscreenUnlessSet();
    QApplication app(argc, argv);
    BenchMain::quietDiagnostics();
    // Declared in main so that it outlives its use as the handler, which is removed again before
    // main returns. It is set before prepare so that questions asked during setup find it.
    YesPrompt yes;
    CUserPrompt::setHandler(&yes);
    auto s = std::make_unique<Setup>();
    setup = s.get();
    s->ok = prepare(*s);
    // The run goes on after this message; the benchmarks check the setup themselves at their
    // start.
    if (!s->ok)
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(s->error));

    if (!BenchMain::runSelected(&argc, argv))
        return 1;

    std::printf("\nBest of each, %d stored triangles, a node of degree %d:\n", kTriangles, kDegree);
    printRatio("read-back, time", "read-back", "read-back floor", "for bare polygon items", 2);
    const auto& heap = heapTable();
    // A benchmark left out on the command line has no entry, and at() would throw, so both names
    // are looked for first.
    if (heap.count("read-back") && heap.count("read-back floor"))
        std::printf(
            "read-back, heap: %.1f MB against %.1f MB for bare polygon items, ratio %.2f (goal: at most 2)\n",
            heap.at("read-back") / 1e6, heap.at("read-back floor") / 1e6,
            heap.at("read-back") / heap.at("read-back floor"));
    printRatio("read-back, first paint", "read-back paint", "read-back floor paint", "for bare polygon items",
               2);
    printRatio("read-back, time (for information)", "read-back", "read-back floor with item data",
               "for polygon items with the plan's item data", 2);
    const auto& best = BestSeconds::table();
    if (best.count("drag move") && best.count("drag floor"))
        std::printf(
            "drag, per move: %.1f us against %.1f us for one updateGeometry(true), ratio %.2f (goal: at "
            "most 3)\n",
            best.at("drag move") * 1e6, best.at("drag floor") * 1e6,
            best.at("drag move") / best.at("drag floor"));

    // The airport goes first, then the owner of its models, then the scene it was built on. The
    // installation is closed after them.
    setup = nullptr;
    s->airport.reset();
    s->owner.reset();
    s->airportScene.reset();
    BenchInstall::close(s->previousDir);
    CUserPrompt::setHandler(nullptr);
    return 0;
}
