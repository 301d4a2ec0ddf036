#include "cstartup.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Nothing writes this file any more; an old one would only mislead.
    QFile::remove(QStringLiteral("scenery_debug.log"));
    const QString localeName = QLocale::system().name();
    qDebug() << "locale" << localeName;
    QTranslator translator;
    CStartup::installTranslator(&translator, CStartup::languageOf(localeName));
    MainWindow w;
    w.show();
    return app.exec();
}
