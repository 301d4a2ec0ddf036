#include "cnode.h"

#include "csceneryglobalvar.h"
#include "itemkind.h"

#include <QPainter>

CNode::CNode(QGraphicsItem* parent) : QGraphicsItem(parent), settings(CSceneryGlobalVar::instance())
{
    radius = settings->defPaveRadius;
    const int id = ++settings->itemCounter;
    name = QStringLiteral("Node%1").arg(id);
    setData(1, KindNode);
    setData(2, id);
    setZValue(200);
}

QRectF CNode::boundingRect() const
{
    const double r = settings->defNodeRadius;
    return QRectF(-r, -r, 2 * r, 2 * r);
}

void CNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!settings->showNode)
        return;
    painter->setPen(settings->penColorNode);
    painter->setBrush(settings->brushColorNode);
    painter->drawEllipse(boundingRect());
}
