// Opening a 3D project of 1,000 placed objects over 200 distinct models (5 lod 0 parts each, with
// their outline rows), in a model database of 10,000 MOD rows with blobs:
// - the time until LoadScene, against a serial floor: one thread on one connection that selects
//   the project's OBJ rows and, for each distinct model, runs the same MOD statements and decodes
//   the same rows and blobs, with no objects, signals or scripts;
// - the peak of the process's threads and file descriptors during the load;
// - without a goal: the first load (no outline rows: every footprint computed and stored), a
//   stand-in of one thread and one connection per object, run with a timeout, and the union
//   footprint alone for 100, 1,000 and 10,000 triangles.
// The ratios come last.

#include "benchinstall.h"
#include "benchmain.h"
#include "bestseconds.h"
#include "cdemoinstall.h"
#include "cmodel3d.h"
#include "cobject3d.h"
#include "cscenery3d.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "yesprompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsPolygonItem>
#include <QPolygonF>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Fills a temporary installation with box models and one project, then times CScenery3D loading
// that project and several simpler ways of reading the same data. prepare() writes the rows,
// timedLoad() runs one load in an event loop, and PeakSampler watches the process meanwhile. The
// benchmarks share the Setup and also the outline rows, those with lod 255 in MOD: the normal load
// and its floor need them, and the first load deletes them and has them computed again. main()
// prints the ratio and peaks from what the benchmarks recorded.
constexpr int kObjects = 1000;
constexpr int kModels = 200;
constexpr int kPartsPerModel = 5;
constexpr int kModRows = 10000;
// Written with the project by prepare() and used again by the serial floor to select the same OBJ
// rows, so both have to use this one value.
constexpr quint32 kScnno = 1700000000;
const QString kScene = QStringLiteral("BENCH");

struct Setup
{
    QTemporaryDir dir;
    QString previousDir;
    QString error;
    CSceneryGlobalVar* settings = nullptr;
    // The thread limit of the project's loader pool, kept here because the project is destroyed
    // before the result is printed.
    int poolMax = 0;
    int peakThreadsAbove = 0; // the last measured load's peak above the threads before it
    int peakFdsAbove = 0;
    bool ok = false;
};

Setup* setup = nullptr;
using BestSeconds::printRatio;
using BestSeconds::record;

// Under /proc/self each thread and each open descriptor is one directory entry, so counting
// entries counts them. QDir::System is needed for descriptors whose links lead to no existing
// file, such as pipes and sockets. A path that cannot be read counts as 0.
int countEntries(const char* path)
{
    return QDir(QString::fromLatin1(path))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
        .size();
}

// Samples the process's threads and open files from a thread of its own while it exists.
class PeakSampler
{
public:
    PeakSampler()
    {
        // Read before the sampling thread starts, hence the 1 added for it. With 4 threads before,
        // the base is 5, and a peak of 13 means 8 threads above it.
        m_baseThreads = countEntries("/proc/self/task") + 1; // with the sampler itself
        m_baseFds = countEntries("/proc/self/fd");
        // Started in the constructor's body, when the members declared after m_thread are already
        // initialized. Only this thread writes the peaks, so a load followed by a store is enough.
        // It samples without pausing, yet a peak that falls between two listings can be missed.
        m_thread = std::thread([this]() {
            while (!m_stop.load()) {
                m_peakThreads = std::max(m_peakThreads.load(), countEntries("/proc/self/task"));
                m_peakFds =
                    std::max(m_peakFds.load(), countEntries("/proc/self/fd") - 1); // the listing's own
                std::this_thread::yield();
            }
        });
    }
    ~PeakSampler() { stop(); }
    // May be called again, as the destructor does, because a joined thread is no longer joinable.
    // The join has to happen before destruction: destroying a std::thread that is still joinable
    // terminates the program.
    void stop()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            m_thread.join();
        }
    }
    int threadsAbove() const { return std::max(0, m_peakThreads.load() - m_baseThreads); }
    int fdsAbove() const { return std::max(0, m_peakFds.load() - m_baseFds); }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_peakThreads{0};
    std::atomic<int> m_peakFds{0};
    int m_baseThreads = 0;
    int m_baseFds = 0;
};

// A box of 12 triangles around (cx, cy), with a vertex of its own per face corner.
CDemoInstall::ModelPart boxPart(float cx, float cy, float size, int type)
{
    CDemoInstall::ModelPart part;
    part.type = type;
    part.ntex = QStringLiteral("TEX.BMP");
    const float h = size / 2;
    // Corners 0 to 3 are the bottom at height 0 and 4 to 7 the top at height size, so the box
    // stands on the ground rather than being centred on it.
    const float corners[8][3] = {{cx - h, cy - h, 0},    {cx + h, cy - h, 0},    {cx + h, cy + h, 0},
                                 {cx - h, cy + h, 0},    {cx - h, cy - h, size}, {cx + h, cy - h, size},
                                 {cx + h, cy + h, size}, {cx - h, cy + h, size}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& face : faces) {
        // The index of the face's first vertex. The third face starts at 8 and adds the triangles
        // 8 9 10 and 8 10 11; six faces give 24 vertices and 36 indices.
        const int first = part.vertices.size() / 3;
        for (int corner : face)
            part.vertices << corners[corner][0] << corners[corner][1] << corners[corner][2];
        part.indices << first << first + 1 << first + 2 << first << first + 2 << first + 3;
    }
    return part;
}

QString modelName(int m)
{
    return QStringLiteral("BENCH%1.OBJ").arg(m, 4, 10, QLatin1Char('0'));
}

bool prepare(Setup& s)
{
    s.settings = BenchInstall::open(s.dir, &s.previousDir, &s.error);
    if (!s.settings)
        return false;

    QSqlDatabase m3d = QSqlDatabase::database(s.settings->connM3D);
    // The handle and the connection name passed to writeModel() mean the same connection, so the
    // writes belong to this one transaction.
    m3d.transaction();
    // The project's models first, then other models up to the table's size.
    for (int m = 0; m < kModels; ++m) {
        QVector<CDemoInstall::ModelPart> parts;
        // The five boxes of a model stand 30 apart and are 20 to 30 wide. For model 0 they span
        // -10 to 10, 20 to 40 and so on, with gaps between them; for model 10, of size 30, they
        // just touch.
        for (int p = 0; p < kPartsPerModel; ++p)
            parts << boxPart(p * 30.0f, (m % 7) * 5.0f, 20.0f + m % 11, 1 + m % 40);
        if (!CDemoInstall::writeModel(s.settings->connM3D, modelName(m), parts))
            return false;
    }
    // 10,000 less 200 x 5 leaves 9,000 rows. They are written one part at a time, and i / 5 gives
    // five successive parts the same name, so there are 1,800 other models.
    const int others = kModRows - kModels * kPartsPerModel;
    for (int i = 0; i < others; ++i) {
        if (!CDemoInstall::writeModel(s.settings->connM3D,
                                      QStringLiteral("OTHER%1.OBJ").arg(i / kPartsPerModel),
                                      {boxPart(i % 50, 0, 10, 1)}))
            return false;
    }
    if (!m3d.commit())
        return false;

    QVector<CDemoInstall::PlacedObject> objects;
    for (int i = 0; i < kObjects; ++i) {
        CDemoInstall::PlacedObject o;
        // Objects 0, 200, 400, 600 and 800 share model 0, so each model is placed five times.
        o.mday = modelName(i % kModels);
        o.nday = CDemoInstall::PlacedObject().nday;
        o.latS = 45 * 3600.0 + i;
        o.lonS = 5 * 3600.0 + i;
        o.yori = i % 360;
        objects << o;
    }
    QSqlDatabase obj = QSqlDatabase::database(s.settings->connOBJ);
    obj.transaction();
    if (!CDemoInstall::writeProject(s.settings->connOBJ, kScene, {kScnno}, objects))
        return false;
    return obj.commit();
}

// Gives -1 when the count cannot be read, which callers comparing with kModels treat like missing
// rows.
int outlineRows()
{
    QSqlQuery query(QSqlDatabase::database(setup->settings->connM3D));
    query.exec(QStringLiteral("SELECT count(*) FROM MOD WHERE lod = 255"));
    return query.next() ? query.value(0).toInt() : -1;
}

// Puts the model database back to its state before the first load, so that the next load has to
// compute the footprints again.
void dropOutlines()
{
    QSqlQuery(QSqlDatabase::database(setup->settings->connM3D))
        .exec(QStringLiteral("DELETE FROM MOD WHERE lod = 255"));
}

// One project opened and loaded, timed until LoadScene; false when it did not load.
bool timedLoad(double* seconds, bool sample)
{
    setup->settings->object3DCounter = 0;
    // Created before the timer and the project, so the base leaves out the load's own threads and
    // the sampler's start is not timed.
    std::unique_ptr<PeakSampler> sampler;
    if (sample)
        sampler = std::make_unique<PeakSampler>();
    QElapsedTimer timer;
    timer.start();
    auto project = std::make_unique<CScenery3D>(kScene);
    QEventLoop loop;
    bool loaded = false;
    // Connected before loadScenery(), so a signal sent during that call is not lost. In that case
    // loaded is already true and exec() has to be left out: a quit() that comes before exec() does
    // not end it, and the loop would go on waiting.
    QObject::connect(project.get(), &CScenery3D::LoadScene, &loop, [&]() {
        loaded = true;
        loop.quit();
    });
    project->loadScenery();
    if (!loaded)
        loop.exec();
    *seconds = timer.nsecsElapsed() / 1e9;
    if (sampler) {
        sampler->stop();
        setup->poolMax = project->loaderPool()->maxThreadCount();
        // Keeps the highest value over the sampled loads, whereas poolMax is simply overwritten by
        // each.
        setup->peakThreadsAbove = std::max(setup->peakThreadsAbove, sampler->threadsAbove());
        setup->peakFdsAbove = std::max(setup->peakFdsAbove, sampler->fdsAbove());
    }
    // Has to be worked out before the project is destroyed. A load that ends with a number of
    // objects other than 1,000 counts as failed.
    const bool complete = loaded && project->objects.size() == kObjects;
    project.reset();
    return complete;
}

void BM_LoadProject(benchmark::State& state)
{
    if (!setup->ok) {
        state.SkipWithError("no installation");
        return;
    }
    // With fewer outline rows than models, at least one model has none, and its footprint would be
    // computed within the timing. One untimed load comes first then.
    if (outlineRows() < kModels) {
        double ignored = 0;
        timedLoad(&ignored, false); // stores the outline rows
    }
    for (auto _ : state) {
        // The pool's threads of the previous load have expired or stay idle: both count.
        double seconds = 0;
        if (!timedLoad(&seconds, true)) {
            state.SkipWithError("the load did not complete");
            return;
        }
        state.SetIterationTime(seconds);
        record("load", seconds);
    }
    state.counters["threads_above"] = setup->peakThreadsAbove;
    state.counters["pool_max"] = setup->poolMax;
    state.counters["fds_above"] = setup->peakFdsAbove;
}

// The same reading with nothing around it: the OBJ rows, then per distinct model the model's
// statements on one connection, their rows and blobs decoded.
void BM_LoadSerialFloor(benchmark::State& state)
{
    if (!setup->ok) {
        state.SkipWithError("no installation");
        return;
    }
    if (outlineRows() < kModels) {
        double ignored = 0;
        timedLoad(&ignored, false);
    }
    const QSqlDatabase objDb = QSqlDatabase::database(setup->settings->connOBJ);
    const QSqlDatabase m3d = QSqlDatabase::database(setup->settings->connM3D);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QStringList models;
        int rows = 0;
        {
            QSqlQuery objRows(objDb);
            objRows.prepare(QStringLiteral("SELECT *, rowid FROM OBJ WHERE scn = ? ORDER BY mday"));
            objRows.addBindValue(kScnno);
            objRows.exec();
            while (objRows.next()) {
                // Column 6 of "SELECT *" is taken for mday, so this depends on the column order of
                // the OBJ table. The rows come sorted by mday, which puts equal names next to each
                // other; comparing with the last name is enough to reduce 1,000 rows to 200
                // models.
                const QString mday = objRows.value(6).toString();
                if (models.isEmpty() || models.last() != mday)
                    models << mday;
                ++rows;
            }
        }
        int points = 0;
        {
            QSqlQuery typeQuery(m3d);
            // Both statements are prepared once and run again for each model. After exec() the
            // next addBindValue() starts at the first placeholder again.
            typeQuery.prepare(
                QStringLiteral("SELECT Type, tsp FROM MOD WHERE name = ? AND lod=0 ORDER BY rowid LIMIT 1"));
            QSqlQuery outline(m3d);
            outline.prepare(
                QStringLiteral("SELECT name, nvtx, vtab FROM MOD WHERE name = ? AND lod = ? ORDER BY rowid"));
            for (const QString& model : qAsConst(models)) {
                typeQuery.addBindValue(model);
                typeQuery.exec();
                const int type = typeQuery.next() ? typeQuery.value(0).toInt() : 0;
                benchmark::DoNotOptimize(type);
                outline.addBindValue(model);
                outline.addBindValue(255);
                outline.exec();
                QPolygonF footprint;
                while (outline.next()) {
                    const int nvtx = outline.value(1).toInt();
                    const QByteArray vtab = outline.value(2).toByteArray();
                    // A point takes 16 bytes, two little-endian doubles. The smaller of the stated
                    // count and what the blob holds is used: nvtx 5 with 64 bytes gives 4 points,
                    // and a negative nvtx gives none.
                    const int complete = std::min(std::max(nvtx, 0), int(vtab.size() / 16));
                    for (int i = 0; i < complete; ++i) {
                        double xy[2];
                        // Copied instead of read through a cast pointer, because the blob's bytes
                        // need not be aligned for a double.
                        std::memcpy(xy, vtab.constData() + 16 * i, 16);
                        footprint << QPointF(qFromLittleEndian(xy[0]), qFromLittleEndian(xy[1]));
                    }
                }
                points += footprint.size();
            }
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        // A floor that read too little would look fast and spoil the ratio, so its time is dropped
        // unless the 1,000 rows and at least one outline point were read.
        if (rows != kObjects || points == 0) {
            state.SkipWithError("the floor read the wrong rows");
            return;
        }
        state.SetIterationTime(seconds);
        record("load floor", seconds);
    }
}

// The first load of the project: no outline rows, every model's parts read and united.
void BM_FirstLoad(benchmark::State& state)
{
    if (!setup->ok) {
        state.SkipWithError("no installation");
        return;
    }
    // The outline rows are deleted before each load, outside its time; otherwise the second
    // iteration would find those stored by the first.
    for (auto _ : state) {
        dropOutlines();
        double seconds = 0;
        if (!timedLoad(&seconds, false)) {
            state.SkipWithError("the load did not complete");
            return;
        }
        state.SetIterationTime(seconds);
        record("first load", seconds);
    }
}

// A stand-in for one thread per object, all started at once: each opens its own connection, reads
// its model's lod 0 rows with every column and looks for the outline row, then counts itself down.
void BM_ThreadPerObject(benchmark::State& state)
{
    if (!setup->ok) {
        state.SkipWithError("no installation");
        return;
    }
    // Only the file's path is handed to the threads, since a QSqlDatabase connection may be used
    // only in the thread that created it.
    const QString path = QSqlDatabase::database(setup->settings->connM3D).databaseName();
    constexpr int kTimeoutMs = 120000;
    int lastPeak = 0;
    int lastFailures = 0;
    for (auto _ : state) {
        PeakSampler sampler;
        std::atomic<int> remaining{kObjects};
        std::atomic<int> failures{0};
        std::vector<QThread*> threads;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kObjects; ++i) {
            const QString model = modelName(i % kModels);
            // remaining and failures are captured by reference and live for one iteration only, so
            // no thread may outlast it. The connection name contains i, which keeps the 1,000
            // connections apart.
            QThread* thread = QThread::create([path, model, i, &remaining, &failures]() {
                const QString name = QStringLiteral("per-object-%1").arg(i);
                {
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                    db.setDatabaseName(path);
                    if (!db.open()) {
                        ++failures;
                    } else {
                        QSqlQuery query(db);
                        query.prepare(QStringLiteral("SELECT * FROM MOD WHERE name = ? AND lod = 0"));
                        query.addBindValue(model);
                        if (!query.exec())
                            ++failures;
                        int type = 0;
                        while (query.next())
                            type += query.value(1).toInt() + query.value(9).toByteArray().size();
                        benchmark::DoNotOptimize(type);
                        query.prepare(QStringLiteral("SELECT * FROM MOD WHERE name = ? AND lod = 255"));
                        query.addBindValue(model);
                        if (!query.exec())
                            ++failures;
                        while (query.next())
                            benchmark::DoNotOptimize(query.value(9).toByteArray().size());
                    }
                    db.close();
                }
                // The block above has destroyed the query and the handle by now, as
                // removeDatabase() requires. The countdown comes last and is also reached when
                // opening failed, so the waiting loop does not hang on a failure.
                QSqlDatabase::removeDatabase(name);
                --remaining;
            });
            threads.push_back(thread);
            thread->start();
        }
        // Looks once a millisecond until the threads are done or 120 seconds have passed. The
        // limit decides only whether the result counts: the loop below still waits for each thread
        // to finish before deleting it.
        while (remaining.load() > 0 && timer.elapsed() < kTimeoutMs)
            QThread::msleep(1);
        const double seconds = timer.nsecsElapsed() / 1e9;
        sampler.stop();
        const bool timedOut = remaining.load() > 0;
        for (QThread* thread : threads) {
            thread->wait();
            delete thread;
        }
        lastPeak = sampler.threadsAbove();
        lastFailures = failures.load();
        if (timedOut) {
            state.SkipWithError("timed out");
            return;
        }
        state.SetIterationTime(seconds);
        record("thread per object", seconds);
    }
    state.counters["threads_above"] = lastPeak;
    state.counters["failures"] = lastFailures;
}

// The union footprint alone: a strip of T triangles, each sharing an edge with the next, the way
// a model's ground mesh does.
void BM_UnionFootprint(benchmark::State& state)
{
    const int triangles = int(state.range(0));
    const int vertexCount = triangles + 2;
    QVector<float> vertices;
    QVector<float> normals;
    QVector<float> texCoords;
    QVector<qint32> indices;
    for (int v = 0; v < vertexCount; ++v) {
        // Even vertices form the lower side and odd ones the upper. The first four are (0, 0),
        // (0.7, 3.1), (2, 0.2) and (2.7, 3.3), so triangles 0 1 2 and 1 2 3 share the edge from 1
        // to 2. 100 triangles need 102 vertices.
        vertices << float(v / 2) * 2.0f + (v % 2) * 0.7f << (v % 2) * 3.0f + float(v % 5) * 0.1f << 0.0f;
        normals << 0.0f << 0.0f << 1.0f;
        texCoords << 0.0f << 0.0f;
    }
    for (int t = 0; t < triangles; ++t)
        indices << t << t + 1 << t + 2;
    CModel3D part;
    part.setArrays(vertices, normals, texCoords, indices);
    for (auto _ : state) {
        // A new object for each iteration, made before the timer starts, so no footprint from an
        // earlier union is there.
        CObject3D object;
        QElapsedTimer timer;
        timer.start();
        object.footprintFromUnion(&part);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.counters["points"] = object.footprintItem->polygon().size();
        state.SetIterationTime(seconds);
    }
}

// Run in this order: the first load comes after the two that want stored outlines, and leaves new
// ones behind for the thread-per-object run to read.
BENCHMARK(BM_LoadProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadSerialFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ThreadPerObject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnionFootprint)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which chooses its platform plugin while it is
    // constructed.
    BenchMain::offscreenUnlessSet();
    QApplication app(argc, argv);
    BenchMain::quietDiagnostics();
    YesPrompt yes;
    CUserPrompt::setHandler(&yes);
    auto s = std::make_unique<Setup>();
    s->ok = prepare(*s);
    if (!s->ok)
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(s->error));
    setup = s.get();
    if (!BenchMain::runSelected(&argc, argv))
        return 1;
    std::printf("\nBest of each, %d objects over %d models, %d MOD rows:\n", kObjects, kModels, kModRows);
    printRatio("load until LoadScene", "load", "load floor", "for the serial floor", 1.0);
    std::printf("peak threads during the load: %d above the threads before it (pool maximum %d)\n",
                setup->peakThreadsAbove, setup->poolMax);
    std::printf("peak file descriptors during the load: %d above those before it\n", setup->peakFdsAbove);
    setup = nullptr;
    // Comes before s.reset(), which destroys previousDir and removes the temporary directory.
    BenchInstall::close(s->previousDir);
    s.reset();
    CUserPrompt::setHandler(nullptr);
    return 0;
}
