/*
 * Builds a runway as an edge with its own two end nodes, taking positions, names and width from
 * fixed columns of one database record. The constructor places and links the nodes, locks the
 * items and sets the end type, and only then computes the geometry, which starts from placed and
 * linked nodes. Painting fills the polygon first so that markings, lights and label stay visible
 * on top.
 */
#include "crunway.h"

#include "cnode.h"
#include "csceneryglobalvar.h"
#include "itemkind.h"
#include "planprojection.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

// Columns of the RWY record, by position.
enum RwyColumn {
    RwyRwid = 3,
    RwyRhid = 13,
    RwyRhla = 14,
    RwyRhlo = 15,
    RwyRlid = 42,
    RwyRlla = 43,
    RwyRllo = 44
};

} // namespace

// A column that is null or absent reads as 0 or as an empty string, so an end without stored
// coordinates is placed from latitude 0 and longitude 0.
CRunway::CRunway(const QSqlRecord& rwy) : CEdge(nullptr)
{
    first = new CNode;
    first->setPos(latLonToScene(rwy.value(RwyRhla).toDouble(), rwy.value(RwyRhlo).toDouble()));
    first->name = rwy.value(RwyRhid).toString();
    last = new CNode;
    last->setPos(latLonToScene(rwy.value(RwyRlla).toDouble(), rwy.value(RwyRllo).toDouble()));
    last->name = rwy.value(RwyRlid).toString();
    first->addEdge(this);
    last->addEdge(this);
    first->runway = this;
    last->runway = this;
    width = rwy.value(RwyRwid).toInt();
    name = QCoreApplication::translate("CRunway", "Piste %1/%2")
               .arg(rwy.value(RwyRlid).toString(), rwy.value(RwyRhid).toString());
    initRunway();
    updateEnd(first);
    first->updateGeometry(true);
    last->updateGeometry(true);
    rebuild();
}

// Both end nodes must exist before this call, because they are dereferenced below.
void CRunway::initRunway()
{
    setZValue(20);
    setData(1, KindRunway);
    hasSideMarking = false;
    hasCenterMarking = false;
    hasSideLighting = false;
    hasCenterLighting = false;
    setFlag(ItemIsFocusable, false);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    for (CNode* end : {first, last}) {
        end->setFlag(ItemIsSelectable, false);
        end->setFlag(ItemIsMovable, false);
        end->type = CNode::NodeEndRunway;
    }
}

bool CRunway::isLongEnough(const QPointF& a, const QPointF& b) const
{
    // The limit itself is refused: with a line length of 100 and a radius of 50, points 150 apart
    // give false and 151 apart give true.
    return QLineF(a, b).length() > settings->defLineRwy + settings->defPaveRadius;
}

void CRunway::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // A runway is always drawn filled: it is the background the taxiways are joined onto.
    painter->setPen(settings->penColorRunway);
    painter->setBrush(QBrush(settings->brushColorRunway));
    painter->drawPolygon(polygon(), Qt::OddEvenFill);
    paintMarkingsAndLights(painter);
    paintLabel(painter);
}
