#include "cobject3d.h"

#include "csceneryglobalvar.h"

#include <QGraphicsPolygonItem>

CObject3D::CObject3D(QGraphicsItem* parent) : QGraphicsObject(parent), settings(CSceneryGlobalVar::instance())
{
    id = settings->object3DCounter++;
    setZValue(100);
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
    footprintItem = new QGraphicsPolygonItem(this);
    footprintItem->setFlag(QGraphicsItem::ItemStacksBehindParent);
}

CObject3D::~CObject3D() = default;

void CObject3D::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

QRectF CObject3D::boundingRect() const
{
    return QRectF(-10, -10, 20, 20);
}

bool CObject3D::splitMarkerName(const QString& markerName, QString* modelName, int* id)
{
    const int space = markerName.lastIndexOf(QLatin1Char(' '));
    if (space < 0)
        return false;
    bool ok = false;
    const int number = markerName.mid(space + 1).toInt(&ok, 10);
    if (!ok)
        return false;
    if (modelName)
        *modelName = markerName.left(space);
    if (id)
        *id = number;
    return true;
}

QString CObject3D::markerModelName(const QString& markerName)
{
    const int space = markerName.lastIndexOf(QLatin1Char(' '));
    return space < 0 ? markerName : markerName.left(space);
}

void CObject3D::process()
{
    emit finished();
}
