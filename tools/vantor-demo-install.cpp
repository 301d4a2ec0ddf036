// vantor-demo-install DIR [--airports PACKAGE_DIR]
// Lays out a stand-in simulator installation in DIR for the editor to run on.
#include "cdemoinstall.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString airports;
    const int flag = args.indexOf(QStringLiteral("--airports"));
    if (flag >= 0 && flag + 1 < args.size()) {
        airports = args.at(flag + 1);
        args.erase(args.begin() + flag, args.begin() + flag + 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vantor-demo-install DIR [--airports PACKAGE_DIR]\n");
        return 2;
    }
    CDemoInstall::Report report;
    if (!CDemoInstall::create(args.first(), airports, &report)) {
        std::fprintf(stderr, "vantor-demo-install: %s\n", qPrintable(report.error));
        return 1;
    }
    if (!report.usedAirportData)
        std::fprintf(stderr, "vantor-demo-install: no airport data found%s; only the hand-entered airports "
                             "were added\n",
                     airports.isEmpty() ? "" : qPrintable(QStringLiteral(" in ") + airports));
    std::printf("Installation created in %s: %d airports, %d countries; working directory %s\n",
                qPrintable(args.first()), report.airports, report.countries,
                qPrintable(CDemoInstall::workDir(args.first())));
    return 0;
}
