/*
 * Builds the hidden square handle of a polygon corner and reports its moves to the parent polygon.
 */
#include "capronhandle.h"

#include "capron.h"
#include "planitemwatch.h"

#include <QPen>

CApronHandle::CApronHandle(const QPointF& pos, QGraphicsItem* parent)
    : QGraphicsRectItem(-10, -10, 20, 20, parent)
{
    setPen(QPen(Qt::red));
    setZValue(0);
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setVisible(false);
    setPos(pos);
    // setPos reports nothing when the position does not change, so a corner at (0, 0) needs this
    // call to report itself.
    if (auto* apron = dynamic_cast<CApron*>(parentItem()))
        apron->handlesChanged();
}

CApronHandle::~CApronHandle()
{
    PlanItemWatch::itemDestroyed(this);
}

QVariant CApronHandle::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged) {
        if (auto* apron = dynamic_cast<CApron*>(parentItem()))
            apron->handlesChanged();
    }
    return QGraphicsRectItem::itemChange(change, value);
}
