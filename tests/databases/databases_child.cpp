// Start-up as the program does it, in the current working directory, with every box printed on
// stdout instead of shown: "box", kind, title, text and the connections registered at that moment,
// separated by tabs, with line breaks in the text written as "\n".
#include "cpromptrecorder.h"
#include "csceneryglobalvar.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdio>
#include <cstdlib>

namespace {

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
}

class PrintingPrompt : public CPromptRecorder
{
public:
    QMessageBox::StandardButton message(const CUserPrompt::Message& m) override
    {
        const QMessageBox::StandardButton answer = CPromptRecorder::message(m);
        const Asked& a = asked.last();
        const QString line = QStringList{QStringLiteral("box"), a.what, escaped(a.title), escaped(a.text),
                                         QSqlDatabase::connectionNames().join(QLatin1Char(','))}
                                 .join(QLatin1Char('\t'));
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
        return answer;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    PrintingPrompt prompt;
    CSceneryGlobalVar* settings = CSceneryGlobalVar::instance();
    settings->dirVantor = QDir::current();
    settings->dirVantor.cdUp();
    settings->dirVantor.cdUp();
    const bool ok = settings->init();
    std::printf("init\t%s\t%s\n", ok ? "true" : "false", qPrintable(settings->connGEN));
    std::fflush(stdout);
    CSceneryGlobalVar::destroyInstance();
    return ok ? EXIT_SUCCESS : 2;
}
