#include "csceneryglobalvar.h"
#include "cstartup.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    CStartup::prepareApplication();
    QApplication app(argc, argv);
    // Nothing writes this file any more; an old one would only mislead.
    QFile::remove(QStringLiteral("scenery_debug.log"));
    const QString localeName = QLocale::system().name();
    qDebug() << "locale" << localeName;
    const QString language = CStartup::languageOf(localeName);
    QTranslator translator;
    CStartup::installTranslator(&translator, language);
    QTranslator qtTranslator;
    CStartup::installQtTranslator(&qtTranslator, language);
    int status = 0;
    {
        MainWindow w;
        w.show();
        status = app.exec();
    }
    // Only now that the window and everything it owns are gone: their destructors still read the
    // settings, and destroying the object writes "scenery.ini".
    CSceneryGlobalVar::destroyInstance();
    return status;
}
