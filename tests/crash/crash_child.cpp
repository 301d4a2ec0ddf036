// Imports one exchange file into an installation as the program does, agreeing to the whole-table
// deletion. Arguments: the installation's folder and the file. It writes "importing" on stdout
// just before the import starts, so that the test knows from when to count, and "imported" with
// the result once the import has returned.
#include "cglobalvar.h"
#include "ciodatabase.h"
#include "cpromptrecorder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: crash_child <installation> <file.CSV>\n");
        return 2;
    }
    // Silent: the test reads only the two lines below.
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));
    CPromptRecorder prompt;
    prompt.buttons.enqueue(QMessageBox::Ok);
    bool ok = false;
    {
        CGlobalVar settings;
        settings.dirVantor.setPath(arguments.at(1));
        if (!settings.init() || settings.connGEN.isEmpty()) {
            std::fprintf(stderr, "no installation in %s\n", qPrintable(arguments.at(1)));
            return 2;
        }
        std::printf("importing\n");
        std::fflush(stdout);
        ok = CIODataBase().importFile(arguments.at(2), &settings);
    }
    std::printf("imported\t%s\n", ok ? "true" : "false");
    std::fflush(stdout);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
