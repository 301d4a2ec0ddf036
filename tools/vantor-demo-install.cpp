// vantor-demo-install DIR [--airports PACKAGE_DIR] [--runways RUNWAY_DB]
// vantor-demo-install DIR --settings-only
// Lays out a stand-in simulator installation in DIR for the editor to run on, with the settings of
// a first start when its working directory has no scenery.ini yet. --settings-only writes only
// that scenery.ini, into an installation that exists.
#include "cdemoinstall.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

const char kUsage[] = "usage: vantor-demo-install DIR [--airports PACKAGE_DIR] [--runways RUNWAY_DB]\n"
                      "       vantor-demo-install DIR --settings-only\n";

// Shared by both modes; written is false when an existing settings file was kept, which counts as
// success.
void reportSettings(bool written, const QString& dir)
{
    const QString ini = CDemoInstall::workDir(dir) + QStringLiteral("/scenery.ini");
    if (written)
        std::printf("%s written for a first start: France, the 3D map over Paris, the side panel shown\n",
                    qPrintable(ini));
    else
        std::printf("%s exists and was left as it is\n", qPrintable(ini));
}

} // namespace

// Returns 2 for a wrong command line, 1 when the installation or its settings could not be
// written, and 0 otherwise, even if airport or runway data was missing. Results go to stdout,
// errors and warnings to stderr.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption airportsOption(QStringLiteral("airports"), QString(),
                                            QStringLiteral("PACKAGE_DIR"));
    const QCommandLineOption runwaysOption(QStringLiteral("runways"), QString(), QStringLiteral("RUNWAY_DB"));
    const QCommandLineOption settingsOption(QStringLiteral("settings-only"));
    parser.addOptions({airportsOption, runwaysOption, settingsOption});
    // parse() only reports failure, whereas process() would end the program itself; this way the
    // usage text and exit code 2 stay under control here.
    const bool parsed = parser.parse(app.arguments());
    const QStringList dirs = parser.positionalArguments();
    const bool settingsOnly = parser.isSet(settingsOption);
    // Data sources have no use when only settings are written, so "DIR --settings-only --runways
    // x.db" is refused. That line parses correctly, so only the usage text appears, without a
    // parser error.
    if (!parsed || dirs.size() != 1 ||
        (settingsOnly && (parser.isSet(airportsOption) || parser.isSet(runwaysOption)))) {
        if (!parsed)
            std::fprintf(stderr, "vantor-demo-install: %s\n", qPrintable(parser.errorText()));
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString dir = dirs.first();

    if (settingsOnly) {
        bool written = false;
        QString error;
        if (!CDemoInstall::writeFirstStartSettings(dir, &written, &error)) {
            std::fprintf(stderr, "vantor-demo-install: %s\n", qPrintable(error));
            return 1;
        }
        reportSettings(written, dir);
        return 0;
    }

    CDemoInstall::Sources sources;
    // An option that was not given yields an empty string; the warnings below test for that to
    // choose their wording.
    sources.airportDataDir = parser.value(airportsOption);
    sources.runwayFile = parser.value(runwaysOption);
    sources.navaids = true;
    sources.models = true;
    sources.firstStart = true;
    CDemoInstall::Report report;
    if (!CDemoInstall::create(dir, sources, &report)) {
        std::fprintf(stderr, "vantor-demo-install: %s\n", qPrintable(report.error));
        return 1;
    }
    // Missing airport data is a warning, not a failure. The directory is named only if one was
    // given. The temporary strings behind qPrintable live until the fprintf call has finished, so
    // their pointers may be passed directly but not stored.
    if (!report.usedAirportData)
        std::fprintf(stderr,
                     "vantor-demo-install: no airport data found%s; only the hand-entered airports "
                     "were added\n",
                     sources.airportDataDir.isEmpty()
                         ? ""
                         : qPrintable(QStringLiteral(" in ") + sources.airportDataDir));
    // Tells apart a database that was never given from one that was given but could not be used,
    // and quotes the reason for the latter.
    if (!report.usedRunwayData)
        std::fprintf(
            stderr,
            "vantor-demo-install: %s; the hand-entered airports keep their own runways and the "
            "others have none\n",
            sources.runwayFile.isEmpty()
                ? "no runway database given"
                : qPrintable(QStringLiteral("runway database not used (%1)").arg(report.runwayDataError)));
    // The absolute path shows where a relative DIR ended up.
    std::printf(
        "Installation created in %s: %d airports, %d runways, %d countries, %d navaids, %d waypoints, "
        "%d 3D models, a 3D project of %d objects; working directory %s\n",
        qPrintable(QDir(dir).absolutePath()), report.airports, report.runways, report.countries,
        report.navaids, report.waypoints, report.models, report.projectObjects,
        qPrintable(CDemoInstall::workDir(dir)));
    // Asking for first-start settings does not mean they were written, so the outcome is taken
    // from the report.
    reportSettings(report.wroteFirstStart, dir);
    return 0;
}
