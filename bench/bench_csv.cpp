// The CSV exchange against the sqlite3 command-line tool on the same 200,000 waypoint rows and the
// same schema: importing the exchange file against ".import" of a plain CSV of those rows, and the
// waypoint export against sqlite3's own CSV output of the table. The ratios come last.

#include "benchmain.h"
#include "bestseconds.h"
#include "cdemoinstall.h"
#include "cglobalvar.h"
#include "ciodatabase.h"
#include "cuserprompt.h"
#include "yesprompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

// Used for the size of both files, the items rate and the printed heading, so they cannot drift
// apart. Up to 1,000,000 rows the zero-padded names in prepare() keep their width.
constexpr int kRows = 200000;

// The state the benchmarks share. Members are destroyed in reverse order, so dir, declared first,
// removes its folder only after gv is gone.
struct Setup
{
    QTemporaryDir dir;
    CGlobalVar gv;
    QString exchangeFile; // "WPT;WPT;-;ukey;;" then the "+" lines
    QString plainFile;    // the same rows, values only, for sqlite3's ".import"
    QString floorDb;      // a WPT database of its own for sqlite3
    QString exportFile;
    QString floorExportFile;
    QString sqlite3;
    // Stays false unless prepare() reaches its end; each benchmark then skips with an error
    // instead of timing missing data.
    bool ok = false;
};

// Benchmark functions receive only their State, so they reach the fixture here. main() owns the
// object; this pointer is valid only while the benchmarks run.
Setup* setup = nullptr;
using BestSeconds::printRatio;
using BestSeconds::record;

// Stops at the first step that fails. It works on its argument, not on the global pointer, which
// main() sets only afterwards.
bool prepare(Setup& s)
{
    if (!s.dir.isValid())
        return false;
    CDemoInstall::Report report;
    if (!CDemoInstall::create(s.dir.path(), QString(), &report))
        return false;
    s.gv.dirVantor.setPath(s.dir.path());
    if (!s.gv.init())
        return false;
    s.exchangeFile = s.dir.filePath(QStringLiteral("WPT_WPT.CSV"));
    s.plainFile = s.dir.filePath(QStringLiteral("plain.csv"));
    s.floorDb = s.dir.filePath(QStringLiteral("floor.db"));
    s.exportFile = s.dir.filePath(QStringLiteral("export.CSV"));
    s.floorExportFile = s.dir.filePath(QStringLiteral("floor-export.csv"));
    s.sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (s.sqlite3.isEmpty() || !CDemoInstall::createDatabase(s.floorDb, QStringLiteral("WPT"), 0))
        return false;
    QFile exchange(s.exchangeFile);
    QFile plain(s.plainFile);
    if (!exchange.open(QIODevice::WriteOnly) || !plain.open(QIODevice::WriteOnly))
        return false;
    QTextStream x(&exchange);
    QTextStream p(&plain);
    // The names hold a non-ASCII letter, so the encoding is fixed before the first write; the
    // stream's default would follow the locale.
    x.setCodec("UTF-8");
    p.setCodec("UTF-8");
    x << "WPT;WPT;-;ukey;;\n";
    for (int i = 0; i < kRows; ++i) {
        // Row 5000 becomes 16647215;W005000;K0005000;WAYPOINT 5000
        // É;FR;;E;2;2;177100.25;1289350.75;0;1.5;140;5;NAV5, since 5000 % 4096 is 904 and 5000 %
        // 3600 is 1400. The 15 digits keep the fractions: six would turn 174600.25 into 174600.
        const QString values =
            QStringLiteral("%1;W%2;K%3;WAYPOINT %4 É;FR;;E;%5;%6;%7;%8;%9;1.5;%10;%11;NAV%12")
                .arg(16646311 + i % 4096)
                .arg(i, 6, 10, QLatin1Char('0'))
                .arg(i, 7, 10, QLatin1Char('0'))
                .arg(i)
                .arg(i % 7)
                .arg(i % 3)
                .arg(QString::number(174600.25 + i * 0.5, 'g', 15))
                .arg(QString::number(1290600.75 - i * 0.25, 'g', 15))
                .arg(i % 5000)
                .arg(QString::number((i % 3600) / 10.0, 'g', 15))
                .arg(QString::number(i / 1000.0, 'g', 15))
                .arg(i % 999);
        x << "WPT;WPT;+;" << values << '\n';
        p << values << '\n';
    }
    // Text may still sit in the streams' buffers, so they are flushed before the status is read;
    // otherwise a failure to write the last rows would go unnoticed.
    x.flush();
    p.flush();
    return x.status() == QTextStream::Ok && p.status() == QTextStream::Ok;
}

// sqlite3 echoes the journal mode; its output is not part of the table.
int runQuiet(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // -1 waits without a limit, where the default would give up after 30 seconds. A program that
    // did not start or that crashed gives -1, so callers need only compare with 0.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// Gives every timed import an empty table, so rows of an earlier round neither pile up nor clash.
// Callers run it before starting their timer.
void emptyTables()
{
    QSqlQuery(QSqlDatabase::database(setup->gv.connWPT)).exec(QStringLiteral("DELETE FROM WPT"));
    runQuiet(setup->sqlite3, {setup->floorDb, QStringLiteral("DELETE FROM WPT;")});
}

// The -cmd options run before the arguments placed after the database name, which then run in
// order. Each call is a new process with a new connection, and synchronous is not stored in the
// database, so the settings are passed every time.
int runSqlite(const QStringList& arguments)
{
    // The same settings as the program's own connections.
    QStringList all = {QStringLiteral("-cmd"), QStringLiteral("PRAGMA synchronous = FULL"),
                       QStringLiteral("-cmd"), QStringLiteral("PRAGMA journal_mode = DELETE"),
                       setup->floorDb};
    return runQuiet(setup->sqlite3, all + arguments);
}

void BM_ImportExchangeFile(benchmark::State& state)
{
    if (!setup->ok) {
        state.SkipWithError("no installation or no sqlite3");
        return;
    }
    for (auto _ : state) {
        emptyTables();
        QElapsedTimer timer;
        timer.start();
        // The temporary object is created and destroyed within this statement, so both count in
        // the measured time.
        const bool ok = CIODataBase().importFile(setup->exchangeFile, &setup->gv);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("import failed");
            return;
        }
        // Manual time leaves the emptying of the tables out of the result. The same value goes to
        // record() for the ratio main() prints.
        state.SetIterationTime(seconds);
        record("import", seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImportSqliteFloor(benchmark::State& state)
{
    if (!setup->ok) {
        state.SkipWithError("no installation or no sqlite3");
        return;
    }
    for (auto _ : state) {
        emptyTables();
        QElapsedTimer timer;
        timer.start();
        // ".mode csv" sets the separator to a comma, so ".separator ;" must follow it. The table
        // already exists, so sqlite3 takes the first line as data, which is why the plain file has
        // no header. The time includes starting the process.
        const int code = runSqlite({QStringLiteral(".mode csv"), QStringLiteral(".separator ;"),
                                    QStringLiteral(".import %1 WPT").arg(setup->plainFile)});
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (code != 0) {
            state.SkipWithError("sqlite3 .import failed");
            return;
        }
        state.SetIterationTime(seconds);
        record("import floor", seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void fillBothTables()
{
    emptyTables();
    CIODataBase().importFile(setup->exchangeFile, &setup->gv);
    runSqlite({QStringLiteral(".mode csv"), QStringLiteral(".separator ;"),
               QStringLiteral(".import %1 WPT").arg(setup->plainFile)});
}

void BM_ExportWaypoints(benchmark::State& state)
{
    if (!setup->ok) {
        state.SkipWithError("no installation or no sqlite3");
        return;
    }
    // Filled once, outside the timed loop; all iterations export the same rows.
    fillBothTables();
    for (auto _ : state) {
        QFile::remove(setup->exportFile);
        QElapsedTimer timer;
        timer.start();
        const bool ok = CIODataBase().exportAllWPT(setup->gv.connWPT, setup->exportFile);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("export failed");
            return;
        }
        state.SetIterationTime(seconds);
        record("export", seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ExportSqliteFloor(benchmark::State& state)
{
    if (!setup->ok) {
        state.SkipWithError("no installation or no sqlite3");
        return;
    }
    for (auto _ : state) {
        QFile::remove(setup->floorExportFile);
        QElapsedTimer timer;
        timer.start();
        // ".output" must precede the SELECT, or the rows would go to standard output, which
        // runQuiet() discards.
        const int code = runSqlite({QStringLiteral(".mode csv"), QStringLiteral(".separator ;"),
                                    QStringLiteral(".output %1").arg(setup->floorExportFile),
                                    QStringLiteral("SELECT * FROM WPT;")});
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (code != 0) {
            state.SkipWithError("sqlite3 output failed");
            return;
        }
        state.SetIterationTime(seconds);
        record("export floor", seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Benchmarks run in the order registered here. The export floor does not fill its table itself: it
// reads the rows that earlier benchmarks left in floorDb.
BENCHMARK(BM_ImportExchangeFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportSqliteFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportWaypoints)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportSqliteFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchMain::quietDiagnostics();
    YesPrompt yes;
    CUserPrompt::setHandler(&yes);
    auto s = std::make_unique<Setup>();
    s->ok = prepare(*s);
    setup = s.get();
    if (!BenchMain::runSelected(&argc, argv))
        return 1;
    std::printf("\nBest of each, %d waypoint rows:\n", kRows);
    // The second and third arguments must match the labels passed to record().
    printRatio("import", "import", "import floor", "for sqlite3", 1);
    printRatio("export", "export", "export floor", "for sqlite3", 2);
    // Cleared before the object goes, so it never dangles. The Setup goes before the connections
    // are removed, because Qt warns when a connection is removed while still in use.
    setup = nullptr;
    s.reset();
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
    // The handler is a local of main(), so it is unregistered before it is destroyed.
    CUserPrompt::setHandler(nullptr);
    return 0;
}
