#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

// Ends a benchmark that cannot run because the program's set-up failed: the program's global
// `setup` holds `ok` and the reason, `error`.
#define REQUIRE_SETUP(state)                                                                                 \
    if (!setup->ok) {                                                                                        \
        state.SkipWithError(qPrintable(setup->error));                                                       \
        return;                                                                                              \
    }

// What every benchmark program's main does around its own set-up and report.
namespace BenchMain {

// Without a display named, the widgets draw offscreen.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The program reports its progress to the debug output; only warnings and errors interrupt the
// result table.
inline void quietDiagnostics()
{
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));
}

// Runs the benchmarks the command line selects; false when it holds an argument they do not know.
inline bool runSelected(int* argc, char** argv)
{
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

} // namespace BenchMain
