#include "cobject3d.h"

#include "csceneryglobalvar.h"

#include <QGraphicsPolygonItem>
#include <QSqlDatabase>
#include <QSqlRecord>

CObject3D::CObject3D(QGraphicsItem* parent) : QGraphicsObject(parent), settings(CSceneryGlobalVar::instance())
{
    id = settings->object3DCounter++;
    setZValue(100);
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
    footprintItem = new QGraphicsPolygonItem(this);
    footprintItem->setFlag(QGraphicsItem::ItemStacksBehindParent);
}

CObject3D::CObject3D(const QSqlRecord&, bool, QGraphicsItem* parent) : CObject3D(parent) {}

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

// Placeholders until the model reading lands.
void CObject3D::updateQgt() {}

QStringList CObject3D::mapScript(bool) const
{
    return {};
}

bool CObject3D::readFromM3D()
{
    return false;
}

void CObject3D::footprintFromUnion(CModel3D*) {}

void CObject3D::footprintFromTriangles(CModel3D*) {}

void CObject3D::applyFootprint(const ModelFootprint&) {}

ModelFootprint CObject3D::readModel(const QSqlDatabase&, const QString&)
{
    return {};
}

QString CObject3D::missingModelText(const QString&)
{
    return {};
}

QString CObject3D::databaseErrorText(const QString&, const QString&)
{
    return {};
}

void CObject3D::appendMissingFile(const QString&) {}

void CObject3D::positionKeys(double, double, int*, int*, int*) {}
