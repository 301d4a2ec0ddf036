// The 2D taxiway plan at the size of a large airport (3,000 nodes, 4,000 edges, 200 aprons, 20
// signs), in a bare scene:
// - building every junction and edge once at a step angle of 10 degrees and at 1 degree, where the
//   fillets have about ten times the cross-sections;
// - one frame of the whole plan, QGraphicsScene::render into a 1920 x 1080 image with every view
//   switch on, then again with showMesh, against a floor: the same polygons and light ellipses,
//   taken from the items, drawn with one QPainter in the same order with the same pens and brushes.
// The ratios come last.

#include "benchmain.h"
#include "bestseconds.h"
#include "capron.h"
#include "cdemoplan.h"
#include "cedge.h"
#include "cnode.h"
#include "csceneryglobalvar.h"
#include "itemkind.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const CDemoPlan::Counts kCounts{3000, 4000, 200, 20};
const QSize kFrame(1920, 1080);

// What one item draws with one pen and one brush.
struct Batch
{
    QPen pen;
    QBrush brush;
    // Already moved to scene coordinates, so drawFloor can set one world transform and draw the
    // batches of items at different positions with it.
    QVector<QPolygonF> polygons;
    QVector<QRectF> ellipses;
};

// State the benchmarks share, since Google Benchmark passes them nothing but its own State. main
// fills it before the run. Members go in reverse order of declaration, so the plan is destroyed
// before the scene and the temporary folder after both, even when main returns early.
struct Setup
{
    QTemporaryDir dir;
    QString previousDir;
    // Not owned: it points to the singleton, which main ends with destroyInstance().
    CSceneryGlobalVar* settings = nullptr;
    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<CDemoPlan> plan;
    // The step angle of the last geometry build, 0 before the first. The frame benchmarks compare
    // it with 10 to decide whether they must rebuild, so code that builds at another angle has to
    // update it. Whole degrees are exact in a double, which makes the plain comparison sound.
    double builtAtStepAngle = 0;
    QImage image;
    QRectF source; // the whole plan
};

// Points into the Setup that main owns. It must be set before buildAt, renderScene or a benchmark
// runs, as they read it without a null check.
Setup* setup = nullptr;
using BestSeconds::printRatio;
using BestSeconds::record;

// Sets the angle before the build, so that the build runs under it, and then notes it for the
// frame benchmarks.
void buildAt(double stepAngle)
{
    setup->settings->defStepAngle = stepAngle;
    setup->plan->buildGeometry();
    setup->builtAtStepAngle = stepAngle;
}

// The painter transform QGraphicsScene::render sets for Qt::KeepAspectRatio.
QTransform fitted(const QRectF& target, const QRectF& source)
{
    // The smaller ratio wins, so the whole source fits. A source of 20,000 x 20,000 in 1920 x 1080
    // gives min(0.096, 0.054) = 0.054 and covers 1080 x 1080 pixels.
    const double scale = std::min(target.width() / source.width(), target.height() / source.height());
    // QTransform applies the last call first: a point is moved so that the source corner is at the
    // origin, then scaled, then moved to the target corner. The spare width or height stays at the
    // right or the bottom, as nothing centres the plan.
    return QTransform()
        .translate(target.left(), target.top())
        .scale(scale, scale)
        .translate(-source.left(), -source.top());
}

void renderScene()
{
    // Made inside the timed call, as in drawFloor, so that both sides of the ratio pay for
    // starting and ending a painter.
    QPainter painter(&setup->image);
    setup->scene->render(&painter, QRectF(setup->image.rect()), setup->source, Qt::KeepAspectRatio);
}

// What the items paint at the current settings, but for the node circles with their ids, the
// edges' dotted axes with their labels, and the signs, in scene coordinates and stacking order.
QVector<Batch> floorBatches()
{
    const CSceneryGlobalVar* s = setup->settings;
    const double r = s->defLightRadius;
    QVector<Batch> batches;
    // With showMesh on, polygons lose their brush and only their outlines are drawn.
    const auto fill = [s](const QColor& color) { return s->showMesh ? QBrush(Qt::NoBrush) : QBrush(color); };
    // Adds only the item's scene position, which matches the scene as long as the items carry no
    // rotation or scale of their own.
    const auto polygons = [&batches](const QPen& pen, const QBrush& brush, const QList<QPolygonF>& list,
                                     const QPointF& at) {
        // The braces fill the members in the order they are declared in Batch, so reordering those
        // changes the meaning here.
        Batch batch{pen, brush, {}, {}};
        for (const QPolygonF& polygon : list)
            batch.polygons << polygon.translated(at);
        // A batch is added even when its list is empty; the floor then still pays for setting the
        // pen and the brush.
        batches << batch;
    };
    // Takes its brush without going through fill, so lights stay filled under showMesh.
    const auto lights = [&batches, r](const QColor& pen, const QColor& brush, const QList<QPointF>& list,
                                      const QPointF& at) {
        Batch batch{QPen(pen), QBrush(brush), {}, {}};
        // Turns a centre into the rectangle drawEllipse wants. A light at (10, 5) in an item at
        // (100, 0) with r = 2 gives a 4 x 4 rectangle with its corner at (108, 3).
        for (const QPointF& p : list)
            batch.ellipses << QRectF(p.x() + at.x() - r, p.y() + at.y() - r, 2 * r, 2 * r);
        batches << batch;
    };

    // Ascending order lists the bottom item first, so what is drawn later covers what is drawn
    // earlier, as in the scene.
    const QList<QGraphicsItem*> items = setup->scene->items(Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        if (!item->isVisible())
            continue;
        const QPointF at = item->scenePos();
        // The kind stored under key 1 decides the static_casts below. They check nothing, so an
        // item tagged with another class's kind would be read as the wrong type.
        const int kind = item->data(1).toInt();
        if (kind == KindApron) {
            const auto* apron = static_cast<const CApron*>(item);
            // Pen and brush are read from the item as they stand now, so a frame has to be
            // rendered between a change of showMesh and this call.
            polygons(apron->pen(), apron->brush(), {apron->QGraphicsPolygonItem::polygon()}, at);
        } else if (kind == KindEdge) {
            const auto* edge = static_cast<const CEdge*>(item);
            // An edge without a polygon of its own still gets its outline batch, but no pavement
            // brush.
            const bool filled = !s->showMesh && edge->hasPolygon;
            polygons(QPen(s->penColorMesh), filled ? QBrush(s->brushColorPavement) : QBrush(Qt::NoBrush),
                     {edge->polygon()}, at);
            // An edge needs both its own flag and the view switch. Nodes below are asked for the
            // switch alone, and one without markings or lights simply adds an empty batch.
            if (edge->hasCenterMarking && s->showCenterMarking)
                polygons(QPen(s->penColorCenterLine), fill(s->brushColorCenterLine), {edge->centerMarking},
                         at);
            if (edge->hasSideMarking && s->showSideMarking)
                polygons(QPen(s->penColorSideLine), fill(s->brushColorSideLine),
                         {edge->sideMarkingLeft, edge->sideMarkingRight}, at);
            if (edge->hasCenterLighting && s->showCenterLighting)
                lights(s->penColorCenterLight, s->brushColorCenterLight, edge->centerLights, at);
            if (edge->hasSideLighting && s->showSideLighting)
                lights(s->penColorSideLight, s->brushColorSideLight, edge->sideLights, at);
        } else if (kind == KindNode) {
            const auto* node = static_cast<const CNode*>(item);
            polygons(QPen(s->penColorMesh), fill(s->brushColorPavement), {node->polygon}, at);
            if (s->showCenterMarking)
                polygons(QPen(s->penColorCenterLine), fill(s->brushColorCenterLine), node->centerMarkings,
                         at);
            if (s->showSideMarking)
                polygons(QPen(s->penColorSideLine), fill(s->brushColorSideLine), node->sideMarkings, at);
            if (s->showCenterLighting)
                lights(s->penColorCenterLight, s->brushColorCenterLight, node->centerLights, at);
            if (s->showSideLighting)
                lights(s->penColorSideLight, s->brushColorSideLight, node->sideLights, at);
        }
    }
    return batches;
}

void drawFloor(const QVector<Batch>& batches)
{
    QPainter painter(&setup->image);
    const QRectF target(setup->image.rect());
    // The clip is set before the transform because the target is in image pixels; afterwards the
    // same rectangle would be taken as scene coordinates.
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setWorldTransform(fitted(target, setup->source), true);
    for (const Batch& batch : batches) {
        painter.setPen(batch.pen);
        painter.setBrush(batch.brush);
        for (const QPolygonF& polygon : batch.polygons)
            painter.drawPolygon(polygon);
        for (const QRectF& ellipse : batch.ellipses)
            painter.drawEllipse(ellipse);
    }
}

// The text is the key under which times are recorded and later looked up for the ratio, so both
// places must call this. The angle is cut to a whole number: 10.0 gives "10", and 1.5 would share
// its key with 1.
std::string stepName(double stepAngle)
{
    return "junctions and edges at " + std::to_string(int(stepAngle));
}

// Also a key shared by the recording and the ratios: (true, true) gives "mesh frame floor",
// (false, false) gives "frame".
std::string frameName(bool mesh, bool floor)
{
    return std::string(mesh ? "mesh frame" : "frame") + (floor ? " floor" : "");
}

void BM_JunctionsAndEdges(benchmark::State& state)
{
    const double stepAngle = double(state.range(0));
    // Set directly and not through buildAt, so that the timer holds buildGeometry and nothing
    // else.
    setup->settings->defStepAngle = stepAngle;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        setup->plan->buildGeometry();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record(stepName(stepAngle), seconds);
    }
    // Tells the frame benchmarks which geometry was left behind. After the run at 1 degree they
    // see 1 and rebuild at 10.
    setup->builtAtStepAngle = stepAngle;
    // Counted after the loop, from the last build, to show how much more geometry the finer step
    // gives.
    int junctionPoints = 0;
    for (const CNode* node : setup->plan->nodes())
        junctionPoints += node->polygon.size();
    state.counters["junction points"] = junctionPoints;
}

void BM_Frame(benchmark::State& state)
{
    const bool mesh = state.range(0) != 0;
    setup->settings->showMesh = mesh;
    // Rebuilds only when another angle was left behind, so the frame benchmarks measure the same
    // plan whichever benchmarks were selected or ran before.
    if (setup->builtAtStepAngle != 10)
        buildAt(10);
    // The first frame builds the scene's index, and the aprons take their pens: not every frame's work.
    renderScene();
    for (auto _ : state) {
        // Cleared before the timer starts, so the fill is in neither the frame nor the floor.
        setup->image.fill(Qt::white);
        QElapsedTimer timer;
        timer.start();
        renderScene();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record(frameName(mesh, false), seconds);
    }
}

void BM_FrameFloor(benchmark::State& state)
{
    const bool mesh = state.range(0) != 0;
    setup->settings->showMesh = mesh;
    if (setup->builtAtStepAngle != 10)
        buildAt(10);
    renderScene(); // the aprons' pens follow showMesh at their next paint
    // Collected once, ahead of the loop: the floor is drawing alone, without walking the items or
    // building polygons.
    const QVector<Batch> batches = floorBatches();
    int polygons = 0;
    int ellipses = 0;
    for (const Batch& batch : batches) {
        polygons += batch.polygons.size();
        ellipses += batch.ellipses.size();
    }
    for (auto _ : state) {
        setup->image.fill(Qt::white);
        QElapsedTimer timer;
        timer.start();
        drawFloor(batches);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record(frameName(mesh, true), seconds);
    }
    state.counters["polygons"] = polygons;
    state.counters["light ellipses"] = ellipses;
}

// With manual time the library reports what SetIterationTime was given, which leaves out the work
// around the timer. The arguments arrive as state.range(0).
BENCHMARK(BM_JunctionsAndEdges)
    ->ArgName("step")
    ->Arg(10)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Frame)
    ->ArgName("mesh")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_FrameFloor)
    ->ArgName("mesh")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when it is constructed.
    BenchMain::offscreenUnlessSet();
    QApplication app(argc, argv);
    auto s = std::make_unique<Setup>();
    if (!s->dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // The settings object reads and writes scenery.ini in the working folder.
    s->previousDir = QDir::currentPath();
    QDir::setCurrent(s->dir.path());
    s->settings = CSceneryGlobalVar::instance();
    CDemoPlan::useStandardDefaults(s->settings);
    s->scene = std::make_unique<QGraphicsScene>();
    s->plan = std::make_unique<CDemoPlan>(s->scene.get(), kCounts);
    s->image = QImage(kFrame, QImage::Format_ARGB32_Premultiplied);
    // buildAt works through this pointer, so it is set first.
    setup = s.get();
    buildAt(10);
    // Taken after the build, so that the rectangle covers the finished shapes.
    s->source = s->scene->itemsBoundingRect();

    if (!BenchMain::runSelected(&argc, argv))
        return 1;

    std::printf("\nBest of each, %d nodes, %d edges, %d aprons, %d signs:\n", kCounts.nodes, kCounts.edges,
                kCounts.aprons, kCounts.signs);
    printRatio("junctions and edges at 1 degree", stepName(1), stepName(10), "at 10 degrees", 12);
    printRatio("frame, every switch on", frameName(false, false), frameName(false, true), "for the floor", 2);
    printRatio("frame with showMesh", frameName(true, false), frameName(true, true), "for the floor", 2);

    // The plan goes before the scene it was built in, and both before the settings object. The
    // working folder is moved back before s, and with it the temporary folder, is destroyed at the
    // return.
    setup = nullptr;
    s->plan.reset();
    s->scene.reset();
    CSceneryGlobalVar::destroyInstance();
    QDir::setCurrent(s->previousDir);
    return 0;
}
