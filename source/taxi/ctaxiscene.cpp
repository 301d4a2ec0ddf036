#include "ctaxiscene.h"

#include "csceneryglobalvar.h"

CTaxiScene::CTaxiScene(MainWindow* window) : QGraphicsScene(nullptr), mainWindow(window),
    settings(CSceneryGlobalVar::instance())
{
}

CTaxiScene::~CTaxiScene()
{
    // The scene outlives the main window's own shutdown path in some exits; make sure the
    // settings are written either way (a second call does nothing).
    CSceneryGlobalVar::destroyInstance();
}
