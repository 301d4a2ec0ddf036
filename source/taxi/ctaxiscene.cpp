#include "ctaxiscene.h"

#include "csceneryglobalvar.h"

CTaxiScene::CTaxiScene(MainWindow* window) : QGraphicsScene(nullptr), mainWindow(window),
    settings(CSceneryGlobalVar::instance())
{
}
