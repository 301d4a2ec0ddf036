/*
 * Runs the square corner handle of a drawn polygon: its placing and each later move are reported
 * to the parent polygon, which then brings its outline up to date from the handles.
 */
#include "capronvertice.h"

#include "capron.h"
#include "planitemwatch.h"

#include <QGraphicsSceneMouseEvent>
#include <QPen>

CApronVertice::CApronVertice(const QPointF& pos, QGraphicsItem* parent)
    : QGraphicsRectItem(-10, -10, 20, 20, parent)
{
    setPen(QPen(Qt::red));
    setZValue(50);
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setPos(pos);
    // A corner at (0, 0) sends no position change from setPos, so the polygon is told here as
    // well.
    if (auto* apron = dynamic_cast<CApron*>(parentItem()))
        apron->handlesChanged();
}

CApronVertice::~CApronVertice()
{
    PlanItemWatch::itemDestroyed(this);
}

QRectF CApronVertice::boundingRect() const
{
    return QGraphicsRectItem::boundingRect();
}

QPainterPath CApronVertice::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void CApronVertice::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Returning without ignore() leaves the press accepted, so it stops at this handle instead of
    // reaching the polygon underneath.
    if (event->button() == Qt::RightButton)
        return;
    QGraphicsItem::mousePressEvent(event);
}

void CApronVertice::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    QGraphicsItem::mouseReleaseEvent(event);
}

QVariant CApronVertice::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged) {
        if (auto* apron = dynamic_cast<CApron*>(parentItem()))
            apron->handlesChanged();
    }
    return QGraphicsRectItem::itemChange(change, value);
}
