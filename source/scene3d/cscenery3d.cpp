#include "cscenery3d.h"

#include "cobject3d.h"
#include "csceneryglobalvar.h"
#include "maptype.h"

#include <QTextEdit>

CScenery3D::CScenery3D(const QString& name, QObject* parent)
    : QObject(parent), settings(CSceneryGlobalVar::instance()), sceneName(name)
{
    // Ids and marker names follow the row indexes of the project.
    settings->object3DCounter = 0;
}

CScenery3D::~CScenery3D()
{
    settings->object3DCounter = 0;
    qDeleteAll(objects);
}

bool CScenery3D::add3DObjWithDialog(double, double)
{
    return false;
}

bool CScenery3D::dup3DObj(const QString&, double, double)
{
    return false;
}

void CScenery3D::del3DObj(const QString&) {}

void CScenery3D::movePoly(int, double, double) {}

void CScenery3D::toggleDraggable()
{
    draggable = !draggable;
    emit aEvaluateJS(draggable ? QStringLiteral("set3DDraggable(true);")
                               : QStringLiteral("set3DDraggable(false);"),
                     MapType::Map3D);
}

void CScenery3D::translateScene(const QPointF&) {}

void CScenery3D::updateMap() {}

CObject3D* CScenery3D::object(int id) const
{
    return id >= 0 && id < objects.size() ? objects.at(id) : nullptr;
}

void CScenery3D::avance3D(QString msg)
{
    if (settings->lwDebug)
        settings->lwDebug->append(msg);
}

void CScenery3D::errorString(QString msg)
{
    if (settings->lwDebug)
        settings->lwDebug->append(msg);
}

void CScenery3D::decCounter() {}

void CScenery3D::setChanged(bool value)
{
    modified = value;
}
