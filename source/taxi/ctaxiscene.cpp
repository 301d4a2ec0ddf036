#include "ctaxiscene.h"

#include "csceneryglobalvar.h"

CTaxiScene::CTaxiScene(MainWindow* window) : QGraphicsScene(nullptr), mainWindow(window),
    settings(CSceneryGlobalVar::instance())
{
}

void CTaxiScene::endInsertion()
{
    // The insertion modes of the plan end here: the chain, the apron or the border being drawn.
}
