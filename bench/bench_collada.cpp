// The Collada import at the size that hurts, against a floor measured in the same run:
// - a generated file of 200,000 triangles (one geometry of ten triangles blocks, VERTEX, NORMAL and
//   TEXCOORD at offsets 0, 1 and 2, one 1024 x 1024 PNG), imported as built, in one transaction,
//   into a fresh copy of the M3D database each time, against the time the command-line tool
//   `assimp info <file>` takes to load the same file (goal: at most 1.0x), and, without a goal,
//   against `assimp info <file> -r`, a raw load without post-processing;
// - a file of 100 blocks sharing 10 pictures, imported with and without the picture cache.
// The peak resident sizes and the ratios come last. Without assimp the ratios are skipped, and the
// program says so.

#include "benchinstall.h"
#include "benchmain.h"
#include "bestseconds.h"
#include "ccollada.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "yesprompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The block count must divide the triangle total evenly, because gridDocument drops a remainder.
// BM_Import also expects exactly this many stored parts.
constexpr int kBlocks = 10;
// Used only in the closing printout; the generator derives its own figure from the cells. 400 x
// 250 x 2 / 10 gives the same 20,000, and a change to the grid or the block count has to be
// carried over here.
constexpr int kTrianglesPerBlock = 20000;
constexpr int kCellsX = 400;
constexpr int kCellsY = 250; // 400 x 250 cells of two triangles: 200,000 triangles
constexpr int kSharedBlocks = 100;
constexpr int kSharedPictures = 10;

// Everything the benchmarks share, filled once by prepare and owned by main. The generated files
// and the working database lie inside dir, so they disappear when this object is destroyed.
struct Setup
{
    QTemporaryDir dir;
    QString previousDir;
    CSceneryGlobalVar* settings = nullptr;
    QString pristineM3D; // the M3D database as the installation made it
    QString workM3D;     // the copy each import writes into
    QString bigFile;
    QString sharedFile;
    // Stays empty when the tool is not found, which both assimp benchmarks and the closing report
    // test for.
    QString assimp;
    qint64 bigFileBytes = 0;
    bool ok = false;
    QString error;
};

// Benchmark functions receive nothing but their State, so they reach the fixture through this
// pointer. main sets it before the run and clears it before the fixture is destroyed.
Setup* setup = nullptr;
// Written by BM_Import after its loop and printed by main. It stays 0 when that benchmark is not
// selected or stops early.
double importPeakRssMb = 0;
using BestSeconds::record;

// Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB. The value is a high-water mark
// that never falls during the process, so the moment of the call decides which work it covers. If
// getrusage fails, the zeroed structure yields 0.
double peakRssMb(int who)
{
    struct rusage usage = {};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The seed shifts only the red channel, by 31 per step modulo 256. Seeds 0 to 9 start at 0, 31, 62
// and so on to 248 and 23, so the ten pictures all differ, and each comes out the same on every
// run.
QImage texturePicture(int seed)
{
    QImage picture(1024, 1024, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        // An ARGB32 scan line is an array of 32-bit QRgb values, so it can be filled directly,
        // without a setPixel call per pixel.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgba((x * 7 + seed * 31) & 255, (y * 3 + x) & 255, (x ^ y) & 255, 255);
    }
    return picture;
}

void appendNumbers(QByteArray& xml, const QVector<float>& values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (i)
            xml += ' ';
        // QByteArray::number writes a decimal point whatever the locale, as XML needs. Seven
        // significant digits keep the text near float precision.
        xml += QByteArray::number(double(values[i]), 'g', 7);
    }
}

// Declares metres and Z up, in line with gridDocument, which writes the height as the third
// coordinate.
QByteArray header()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
           "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>Z_UP</up_axis></asset>\n";
}

// Writes the chain a reader must follow from a material to its file: mat0 refers to eff0, whose
// texture names sampler p0, then surface s0, then img0 and at last tex0.png. The file name has no
// folder, so prepare saves the pictures beside the document.
QByteArray pictureLibraries(int pictures)
{
    QByteArray xml = "<library_images>";
    for (int i = 0; i < pictures; ++i)
        xml += "<image id=\"img" + QByteArray::number(i) + "\"><init_from>tex" + QByteArray::number(i) +
               ".png</init_from></image>";
    xml += "</library_images>\n<library_effects>";
    for (int i = 0; i < pictures; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<effect id=\"eff" + n + "\"><profile_COMMON><newparam sid=\"s" + n +
               "\"><surface type=\"2D\"><init_from>img" + n +
               "</init_from></surface></newparam><newparam sid=\"p" + n + "\"><sampler2D><source>s" + n +
               "</source></sampler2D></newparam><technique sid=\"common\"><lambert><diffuse><texture "
               "texture=\"p" +
               n + "\" texcoord=\"uv\"/></diffuse></lambert></technique></profile_COMMON></effect>";
    }
    xml += "</library_effects>\n<library_materials>";
    for (int i = 0; i < pictures; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<material id=\"mat" + n + "\"><instance_effect url=\"#eff" + n + "\"/></material>";
    }
    return xml + "</library_materials>\n";
}

// A grid of cellsX x cellsY cells in one geometry, its triangles dealt out to blocks in order,
// block b using material b % pictures.
QByteArray gridDocument(int cellsX, int cellsY, int blocks, int pictures)
{
    // A row of cells needs one vertex more than it has cells. The large grid has 401 x 251 =
    // 100,651 vertices, each stored once and shared by the neighbouring cells.
    const int columns = cellsX + 1;
    const int vertexCount = columns * (cellsY + 1);
    QVector<float> positions, normals, uvs;
    positions.reserve(vertexCount * 3);
    normals.reserve(vertexCount * 3);
    uvs.reserve(vertexCount * 2);
    for (int y = 0; y <= cellsY; ++y) {
        for (int x = 0; x <= cellsX; ++x) {
            const float h = float(std::sin(x * 0.05) * std::cos(y * 0.07));
            positions << x * 0.731f << y * 0.649f << h * 3.17f;
            const float nx = -h * 0.1f, ny = h * 0.05f;
            // The 1 under the root keeps the length at 1 or more, so the divisions below cannot
            // meet zero and the normals come out with unit length.
            const float length = std::sqrt(nx * nx + ny * ny + 1);
            normals << nx / length << ny / length << 1 / length;
            // Texture coordinates run from 0 to 1 over the whole grid, so one picture covers it
            // once. Both cell counts must be above zero.
            uvs << float(x) / cellsX << float(y) / cellsY;
        }
    }
    QByteArray xml = header() + pictureLibraries(pictures);
    xml += "<library_visual_scenes><visual_scene id=\"scene\"><node id=\"grid\"><instance_geometry "
           "url=\"#grid\"><bind_material><technique_common>";
    // Binds the symbols used by the triangles blocks to the materials. A block whose symbol is
    // missing here would have no material to resolve.
    for (int i = 0; i < pictures; ++i)
        xml += "<instance_material symbol=\"sym" + QByteArray::number(i) + "\" target=\"#mat" +
               QByteArray::number(i) + "\"/>";
    xml += "</technique_common></bind_material></instance_geometry></node></visual_scene></"
           "library_visual_scenes>\n";

    // The array count is in numbers and the accessor count in vertices: 301,953 floats against
    // 100,651 vertices for the large grid, with a stride of 3 linking the two.
    xml += "<library_geometries><geometry id=\"grid\"><mesh>\n<source id=\"pos\"><float_array id=\"pos-a\" "
           "count=\"" +
           QByteArray::number(positions.size()) + "\">";
    appendNumbers(xml, positions);
    xml += "</float_array><technique_common><accessor source=\"#pos-a\" count=\"" +
           QByteArray::number(vertexCount) +
           "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param "
           "name=\"Z\" "
           "type=\"float\"/></accessor></technique_common></source>\n<source id=\"nrm\"><float_array "
           "id=\"nrm-a\" "
           "count=\"" +
           QByteArray::number(normals.size()) + "\">";
    appendNumbers(xml, normals);
    xml +=
        "</float_array><technique_common><accessor source=\"#nrm-a\" count=\"" +
        QByteArray::number(vertexCount) +
        "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param "
        "name=\"Z\" "
        "type=\"float\"/></accessor></technique_common></source>\n<source id=\"uv\"><float_array id=\"uv-a\" "
        "count=\"" +
        QByteArray::number(uvs.size()) + "\">";
    appendNumbers(xml, uvs);
    xml += "</float_array><technique_common><accessor source=\"#uv-a\" count=\"" +
           QByteArray::number(vertexCount) +
           "\" stride=\"2\"><param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/></accessor>"
           "</technique_common></source>\n<vertices id=\"vtx\"><input semantic=\"POSITION\" "
           "source=\"#pos\"/></vertices>\n";

    const int triangles = cellsX * cellsY * 2;
    // Integer division: 200,000 / 10 gives 20,000 and 20,000 / 100 gives 200, both without
    // remainder. Triangles left over would not be written.
    const int perBlock = triangles / blocks;
    // Counts through the whole grid and is not reset per block, so each block continues where the
    // previous one stopped. Block 1 of the large file starts at triangle 20,000, which is cell
    // 10,000, at x 0 and y 25.
    int triangle = 0;
    for (int b = 0; b < blocks; ++b) {
        xml += "<triangles material=\"sym" + QByteArray::number(b % pictures) + "\" count=\"" +
               QByteArray::number(perBlock) +
               "\"><input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/><input semantic=\"NORMAL\" "
               "source=\"#nrm\" offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"2\" "
               "set=\"0\"/><p>";
        for (int t = 0; t < perBlock; ++t, ++triangle) {
            const int cell = triangle / 2;
            const int x = cell % cellsX, y = cell / cellsX;
            const int a = y * columns + x, bb = a + 1, c = a + columns, d = c + 1;
            // Both triangles share the diagonal from a to d and turn counterclockwise seen from
            // above, so they face the same way. Triangle 3 of the large grid lies in cell 1: a is
            // 1, bb 2, c 402 and d 403, and being odd it takes 1, 403, 402.
            const int corners[2][3] = {{a, bb, d}, {a, d, c}};
            for (int v : corners[triangle % 2]) {
                const QByteArray n = QByteArray::number(v);
                // Puts a space before every corner but the first of the block. Comparing by value
                // is enough, because the three corners of a triangle are different vertices.
                if (t || v != corners[triangle % 2][0])
                    xml += ' ';
                // One index for each of the offsets 0, 1 and 2. They are equal because positions,
                // normals and texture coordinates were appended in the same vertex order.
                xml += n + ' ' + n + ' ' + n;
            }
        }
        xml += "</p></triangles>\n";
    }
    xml += "</mesh></geometry></library_geometries>\n<scene><instance_visual_scene url=\"#scene\"/></scene>\n"
           "</COLLADA>\n";
    return xml;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Stops at the first failure with the reason in error. The installation has to be opened first,
// because the database path below is read from its connection.
bool prepare(Setup& s)
{
    s.settings = BenchInstall::open(s.dir, &s.previousDir, &s.error);
    if (!s.settings)
        return false;
    // Must be read before the first import: freshM3D points this same connection name at the
    // working copy, and the original path could then no longer be had from it.
    s.pristineM3D = QSqlDatabase::database(s.settings->connM3D).databaseName();
    s.workM3D = s.dir.filePath(QStringLiteral("m3d-work.db"));

    const QString big = s.dir.filePath(QStringLiteral("big"));
    const QString shared = s.dir.filePath(QStringLiteral("shared"));
    if (!QDir().mkpath(big) || !QDir().mkpath(shared)) {
        s.error = QStringLiteral("no folder for the generated files");
        return false;
    }
    s.bigFile = big + QStringLiteral("/grid.dae");
    const QByteArray bigXml = gridDocument(kCellsX, kCellsY, kBlocks, 1);
    s.bigFileBytes = bigXml.size();
    if (!writeFile(s.bigFile, bigXml) || !texturePicture(0).save(big + QStringLiteral("/tex0.png"), "PNG")) {
        s.error = QStringLiteral("the 200,000-triangle file was not written");
        return false;
    }
    // 100 blocks of 200 triangles each, sharing 10 pictures.
    s.sharedFile = shared + QStringLiteral("/shared.dae");
    if (!writeFile(s.sharedFile, gridDocument(100, 100, kSharedBlocks, kSharedPictures))) {
        s.error = QStringLiteral("the shared-picture file was not written");
        return false;
    }
    for (int i = 0; i < kSharedPictures; ++i) {
        if (!texturePicture(i).save(shared + QStringLiteral("/tex%1.png").arg(i), "PNG")) {
            s.error = QStringLiteral("a shared picture was not written");
            return false;
        }
    }
    // A missing tool is not a setup failure, so the import benchmarks still run without it.
    s.assimp = QStandardPaths::findExecutable(QStringLiteral("assimp"));
    return true;
}

// Each import writes into a fresh copy of the installation's M3D database, under the program's
// connection name.
bool freshM3D()
{
    const QString name = setup->settings->connM3D;
    {
        // The handle lives in its own block because Qt wants no copy of it left when the
        // connection is removed. On the first call this closes the installation's own database, so
        // the copy is taken from a file this connection no longer holds open.
        QSqlDatabase old = QSqlDatabase::database(name, false);
        old.close();
    }
    QSqlDatabase::removeDatabase(name);
    // QFile::copy refuses to overwrite, so the previous copy has to go first. On the first call
    // there is none, and the result is therefore not checked.
    QFile::remove(setup->workM3D);
    if (!QFile::copy(setup->pristineM3D, setup->workM3D))
        return false;
    // Registering the same name again makes any code that looks up connM3D write into the copy and
    // leaves the pristine file unchanged.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(setup->workM3D);
    return db.open();
}

// Counts the whole table, so the comparisons with the block counts hold only if the pristine
// database has no rows in MOD. The -1 for a failed query can never equal a block count.
int storedParts()
{
    QSqlQuery q(QSqlDatabase::database(setup->settings->connM3D));
    return q.exec(QStringLiteral("SELECT count(*) FROM MOD")) && q.next() ? q.value(0).toInt() : -1;
}

// Only createModelFromCollada is timed. Building the reader happens before the timer starts, and
// counting the parts after the time was taken.
double importOnce(const QString& file, bool cache, int* parts)
{
    CCollada reader(QStringLiteral("bench"));
    reader.pictureCache = cache;
    QElapsedTimer timer;
    timer.start();
    reader.createModelFromCollada(file);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *parts = storedParts();
    return seconds;
}

void BM_Import(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    int parts = 0;
    for (auto _ : state) {
        if (!freshM3D()) {
            state.SkipWithError("no fresh copy of the M3D database");
            return;
        }
        const double seconds = importOnce(setup->bigFile, true, &parts);
        // The database copy is left out of the result because the benchmark uses this reported
        // time instead of its own clock.
        state.SetIterationTime(seconds);
        // main asks for this time again by the same label, so the two strings must stay equal.
        record("import", seconds);
    }
    // The benchmarks run in order: this is the peak of the large file's imports alone.
    importPeakRssMb = peakRssMb(RUSAGE_SELF);
    state.counters["parts"] = parts;
    state.counters["file MB"] = setup->bigFileBytes / 1e6;
    state.counters["peak RSS MB"] = importPeakRssMb;
    // A fast import that lost blocks would be a worthless figure, so the result is marked as an
    // error. The count comes from the last iteration.
    if (parts != kBlocks)
        state.SkipWithError("not every block was stored");
}

void assimpRun(benchmark::State& state, bool raw)
{
    REQUIRE_SETUP(state)
    if (setup->assimp.isEmpty()) {
        state.SkipWithError("assimp not installed (Debian package assimp-utils): no floor");
        return;
    }
    QStringList arguments = {QStringLiteral("info"), setup->bigFile};
    if (raw)
        arguments << QStringLiteral("-r");
    for (auto _ : state) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(setup->assimp, arguments);
        // Waits at most 600,000 ms, that is ten minutes. The time includes starting the process.
        // Waiting for its end also makes its memory count in the RUSAGE_CHILDREN figure that main
        // prints.
        const bool finished = process.waitForFinished(600000);
        const double seconds = timer.nsecsElapsed() / 1e9;
        // The exit code means something only after a normal exit, so a crash is ruled out before
        // the code is looked at.
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError("assimp info failed");
            return;
        }
        state.SetIterationTime(seconds);
        record(raw ? "assimp info -r" : "assimp info", seconds);
    }
}

void BM_AssimpInfo(benchmark::State& state)
{
    assimpRun(state, false);
}

void BM_AssimpInfoRaw(benchmark::State& state)
{
    assimpRun(state, true);
}

void BM_SharedPictures(benchmark::State& state)
{
    // Runs once per registered argument, 0 without the cache and 1 with it, and records each under
    // its own label so that main can compare them.
    REQUIRE_SETUP(state)
    const bool cache = state.range(0) == 1;
    int parts = 0;
    for (auto _ : state) {
        if (!freshM3D()) {
            state.SkipWithError("no fresh copy of the M3D database");
            return;
        }
        const double seconds = importOnce(setup->sharedFile, cache, &parts);
        state.SetIterationTime(seconds);
        record(cache ? "shared pictures, cache" : "shared pictures, no cache", seconds);
    }
    state.counters["parts"] = parts;
    if (parts != kSharedBlocks)
        state.SkipWithError("not every block was stored");
}

// Registration order is execution order. BM_Import must stay first, or its peak memory would
// include that of the other imports. UseManualTime makes the library take the seconds given to
// SetIterationTime.
BENCHMARK(BM_Import)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AssimpInfo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AssimpInfoRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SharedPictures)
    ->ArgName("cache")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, whose constructor chooses the platform plugin.
    BenchMain::offscreenUnlessSet();
    QApplication app(argc, argv);
    BenchMain::quietDiagnostics();
    YesPrompt yes;
    // Installed before prepare, so that prompts raised during the setup already go to this handler
    // instead of waiting for a user. The object must outlive its registration, which is taken back
    // at the end of main.
    CUserPrompt::setHandler(&yes);
    auto s = std::make_unique<Setup>();
    setup = s.get();
    s->ok = prepare(*s);
    // A failed setup is reported but does not end the program here; the benchmarks check for it
    // themselves.
    if (!s->ok)
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(s->error));

    if (!BenchMain::runSelected(&argc, argv))
        return 1;

    std::printf("\nBest of each, %d triangles in %d blocks, a file of %.1f MB:\n",
                kBlocks * kTrianglesPerBlock, kBlocks, s->bigFileBytes / 1e6);
    if (s->assimp.isEmpty()) {
        std::printf("assimp is not installed (Debian package assimp-utils): the ratios to it are skipped\n");
    } else {
        // The goal of 1.0 is met when the import takes no longer than the tool: 0.9 s against 1.0
        // s would be a ratio of 0.9.
        BestSeconds::printRatio("import against the tool", "import", "assimp info", "for assimp info", 1.0);
        BestSeconds::printRatioWithoutGoal("import against a raw load", "import", "assimp info -r",
                                           "for assimp info -r");
    }
    BestSeconds::printRatioWithoutGoal("100 blocks sharing 10 pictures, with the picture cache",
                                       "shared pictures, cache", "shared pictures, no cache", "without it");
    // RUSAGE_CHILDREN gives the peak of the largest single child that was waited for, not a sum
    // over the runs.
    std::printf("peak RSS: %.0f MB after the 200,000-triangle imports, %.0f MB for the largest assimp run, "
                "%.0f MB at the end (the imports without the picture cache keep a picture per part)\n",
                importPeakRssMb, peakRssMb(RUSAGE_CHILDREN), peakRssMb(RUSAGE_SELF));

    // Cleared while the fixture still exists. The temporary folder goes only when s is destroyed
    // at the end of main, after BenchInstall::close has used previousDir.
    setup = nullptr;
    BenchInstall::close(s->previousDir);
    CUserPrompt::setHandler(nullptr);
    return 0;
}
