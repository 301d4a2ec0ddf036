/*
 * Sets the settings' base folder two levels above the current directory, before init runs, then
 * logs the six connection names and ends without starting an event loop.
 */
#include "csceneryglobalvar.h"
#include "sqlmgr.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    CSceneryGlobalVar* settings = CSceneryGlobalVar::instance();
    settings->dirVantor = QDir::current();
    settings->dirVantor.cdUp();
    settings->dirVantor.cdUp();
    settings->init();
    qDebug() << "GEN" << settings->connGEN << "M3D" << settings->connM3D << "OBJ" << settings->connOBJ << "TXY"
             << settings->connTXY << "WPT" << settings->connWPT << "ROUTE" << settings->connRTE;
    CSceneryGlobalVar::destroyInstance();
    return 0;
}
