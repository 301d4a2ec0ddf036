/*
 * Relays calls from the map page to the main window. Every public slot calls the window's function
 * of the same name with its arguments unchanged and returns nothing, so the page gets no result
 * back. The bridge keeps no state besides the window pointer.
 */
#include "cscenerybridge.h"

#include "mainwindow.h"

// The window is both parent and target: it deletes the bridge with its other children. It must not
// be null, since the slots dereference it without a test.
CSceneryBridge::CSceneryBridge(MainWindow* window) : QObject(window), m_window(window) {}

void CSceneryBridge::sMapCenterApt()
{
    m_window->sMapCenterApt();
}

void CSceneryBridge::sMapNewApt(double latD, double lonD)
{
    m_window->sMapNewApt(latD, lonD);
}

void CSceneryBridge::sShowAptProperties(QString name)
{
    m_window->sShowAptProperties(name);
}

// The text goes on as received; making sense of it is the window's job.
void CSceneryBridge::sMapEditApt(QString param)
{
    m_window->sMapEditApt(param);
}

void CSceneryBridge::sMoveApt(double latD, double lonD)
{
    m_window->sMoveApt(latD, lonD);
}

void CSceneryBridge::sRwyDrag(QString name, double latD, double lonD)
{
    m_window->sRwyDrag(name, latD, lonD);
}

void CSceneryBridge::sRwyDragEnd(QString name)
{
    m_window->sRwyDragEnd(name);
}

// Four doubles in a row: the compiler would not notice a swapped pair, so keep latS, lonS before
// latD, lonD.
void CSceneryBridge::sMapMoveScene(double latS, double lonS, double latD, double lonD)
{
    m_window->sMapMoveScene(latS, lonS, latD, lonD);
}

void CSceneryBridge::sAdd3DObjToScenery(double latD, double lonD)
{
    m_window->sAdd3DObjToScenery(latD, lonD);
}

void CSceneryBridge::sDup3DObjet(QString param, double latD, double lonD)
{
    m_window->sDup3DObjet(param, latD, lonD);
}

void CSceneryBridge::sDel3DObjFromScenery(QString param)
{
    m_window->sDel3DObjFromScenery(param);
}

void CSceneryBridge::sMovePoly(QString name, double latD, double lonD)
{
    m_window->sMovePoly(name, latD, lonD);
}

void CSceneryBridge::sMapEditScene()
{
    m_window->sMapEditScene();
}

void CSceneryBridge::sShowObjProperties(QString name, bool map)
{
    m_window->sShowObjProperties(name, map);
}

void CSceneryBridge::sMapMoveMouse(double latD, double lonD)
{
    m_window->sMapMoveMouse(latD, lonD);
}

void CSceneryBridge::sCenterAt(QPointF position)
{
    m_window->sCenterAt(position);
}

void CSceneryBridge::sSomething(QString param)
{
    m_window->sSomething(param);
}

void CSceneryBridge::sNotYet()
{
    m_window->sNotYet();
}
