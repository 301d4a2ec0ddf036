#include "crunway.h"

#include "cnode.h"
#include "csceneryglobalvar.h"
#include "itemkind.h"
#include "planprojection.h"

#include <QCoreApplication>
#include <QPainter>

CRunway::CRunway(const QSqlRecord& rwy) : settings(CSceneryGlobalVar::instance())
{
    const int id = ++settings->itemCounter;
    setData(1, KindRunway);
    setData(2, id);
    setZValue(20);
    setFlags(QGraphicsItem::GraphicsItemFlags());
    first = new CNode;
    first->setPos(latLonToScene(rwy.value(14).toDouble(), rwy.value(15).toDouble()));
    first->name = rwy.value(13).toString();
    last = new CNode;
    last->setPos(latLonToScene(rwy.value(43).toDouble(), rwy.value(44).toDouble()));
    last->name = rwy.value(42).toString();
    for (CNode* end : {first, last}) {
        end->runway = this;
        end->type = CNode::NodeEndRunway;
        end->setFlag(QGraphicsItem::ItemIsSelectable, false);
        end->setFlag(QGraphicsItem::ItemIsMovable, false);
    }
    width = rwy.value(3).toInt();
    name = QCoreApplication::translate("CRunway", "Piste %1/%2").arg(rwy.value(42).toString(), rwy.value(13).toString());
}

QRectF CRunway::boundingRect() const
{
    const double margin = width / 2.0 + 1.0;
    return QRectF(first->pos(), last->pos()).normalized().adjusted(-margin, -margin, margin, margin);
}

void CRunway::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPen pen(settings->brushColorRunway, width, Qt::SolidLine, Qt::FlatCap);
    painter->setPen(pen);
    painter->drawLine(first->pos(), last->pos());
}
