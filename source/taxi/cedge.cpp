/*
 * Draws one straight strip of pavement between two nodes and keeps it in step with them. Work runs
 * in a fixed order: updateEnd lays the corners at a node, the node's junction code may move the
 * trimmed copies, and rebuild derives axis, pavement, markings and lights, which paint then draws.
 * baseOutline keeps the corners as laid, while startPoint, endLeft and the like can be trimmed.
 * Sizes, colours and show switches come from the shared CSceneryGlobalVar, and dragging the strip
 * means moving its nodes.
 */
#include "cedge.h"

#include "cnode.h"
#include "csceneryglobalvar.h"
#include "cviewedgeprop.h"
#include "itemkind.h"
#include "planitemwatch.h"

#include <QDomDocument>
#include <QDomElement>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStackedWidget>

#include <climits>
#include <cmath>

namespace {

QPointF toPoint(const QVector2D& v)
{
    return QPointF(v.x(), v.y());
}

// A missing attribute reads as on. Text that toInt cannot read, such as "true", gives 0 and so
// reads as off.
bool flagAttribute(const QDomElement& element, const QString& key)
{
    return element.attribute(key, QStringLiteral("1")).toInt() != 0;
}

// Takes away one registration per call. An edge with the same node at both ends is listed there
// twice, so both ends have to be cleared separately.
void removeOnce(CNode* node, CEdge* edge)
{
    if (node)
        node->removeEdge(edge);
}

} // namespace

CEdge::CEdge(QGraphicsItem* parent) : QGraphicsPolygonItem(parent)
{
    init();
}

CEdge::CEdge(CNode* firstNode, CNode* lastNode)
{
    setEnds(firstNode, lastNode);
    init();
}

CEdge::CEdge(const QDomElement& element, CNode* firstNode, CNode* lastNode)
{
    setEnds(firstNode, lastNode);
    // init has to run before the attributes are read: it fills the same flags, width and texture
    // with defaults and would overwrite them.
    init();
    hasCenterLighting = flagAttribute(element, QStringLiteral("hasCenterLighting"));
    hasCenterMarking = flagAttribute(element, QStringLiteral("hasCenterMarking"));
    hasSideLighting = flagAttribute(element, QStringLiteral("hasSideLighting"));
    hasSideMarking = flagAttribute(element, QStringLiteral("hasSideMarking"));
    hasPolygon = flagAttribute(element, QStringLiteral("hasPolygon"));
    // A width that does not read as a number would carry NaN or infinity into every point.
    bool ok = false;
    const double readWidth = element.attribute(QStringLiteral("width"), QStringLiteral("50")).toDouble(&ok);
    width = ok && std::isfinite(readWidth) ? readWidth : 50.0;
    texture = element.attribute(QStringLiteral("texture"), QStringLiteral("default"));
}

CEdge::~CEdge()
{
    PlanItemWatch::itemDestroyed(this);
}

void CEdge::setEnds(CNode* firstNode, CNode* lastNode)
{
    first = firstNode;
    last = lastNode;
    if (first)
        first->addEdge(this);
    if (last)
        last->addEdge(this);
}

void CEdge::init()
{
    settings = CSceneryGlobalVar::instance();
    const int id = ++settings->itemCounter;
    name = QStringLiteral("Edge%1").arg(id);
    // rebuild reads this kind to tell a runway from a taxiway edge.
    setData(1, KindEdge);
    setData(2, id);
    setZValue(100);
    setFlags(ItemSendsGeometryChanges | ItemIsSelectable | ItemIsMovable);
    width = settings->defPaveWidth;
    sideLineWidth = settings->defSideLineWidth;
    sideLineInset = settings->defSideLineInset;
    centerLineWidth = settings->defCenterLineWidth;
    centerLightSpace = settings->defCenterLightSpace;
    sideLightSpace = settings->defSideLightSpace;
    sideLightOffset = settings->defSideLightOffset;
    hasPolygon = settings->defHasPolygon;
    hasSideMarking = settings->defHasMarking;
    hasCenterMarking = settings->defHasMarking;
    hasSideLighting = settings->defHasLighting;
    hasCenterLighting = settings->defHasLighting;
    texture = QStringLiteral("default");
}

// ---------------------------------------------------------------------------------------------
// Queries

QPointF CEdge::projectPoint(const QPointF& p) const
{
    // The foot's place on the axis is a share of its length: for an axis from (0, 0) to (100, 0)
    // and p (30, 40) the share is 3000 / 10000 = 0.3, so the foot is (30, 0). Shares outside 0 to
    // 1 give points beyond the ends.
    const QPointF a = line.p1();
    const QPointF d = line.p2() - a;
    const double lengthSquared = QPointF::dotProduct(d, d);
    // The negated comparison also catches NaN; an axis without length answers with its first point
    // instead of dividing by 0.
    if (!(lengthSquared > kMinLength * kMinLength))
        return a;
    return a + d * (QPointF::dotProduct(p - a, d) / lengthSquared);
}

int CEdge::normalHits(const QPointF& p) const
{
    const QLineF fromOrigin(QPointF(0, 0), p);
    // The segment leaves p in one direction. For an axis from (0, 0) to (100, 0), p (30, 40) gives
    // a segment to (30, -10), which crosses it; p (30, -40) gives one to (30, -90), which leads
    // away, so the result is UnboundedIntersection.
    QLineF normalSegment = QLineF::fromPolar(fromOrigin.length(), line.angle() + 90.0);
    normalSegment.translate(p);
    return line.intersects(normalSegment, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Topology

void CEdge::detach()
{
    removeOnce(first, this);
    removeOnce(last, this);
    for (CNode** end : {&first, &last}) {
        CNode* node = *end;
        if (!node)
            continue;
        if (node->edges.isEmpty()) {
            // An edge from a node to itself would see the node twice; it is gone after the first.
            if (end == &first && last == node)
                last = nullptr;
            delete node;
            *end = nullptr;
        } else {
            node->updateGeometry(true);
        }
    }
}

CEdge* CEdge::splitAt(CNode* node)
{
    if (!node || node == first || node == last || !first || !last)
        return nullptr;
    CNode* oldFirst = first;
    CNode* oldLast = last;
    // The node lists and the end pointer change before any junction is computed, because
    // updateGeometry works from a node's edge list and each edge decides by its pointers which end
    // lies there.
    oldLast->removeEdge(this);
    last = node;
    node->addEdge(this);
    updateEnd(node);
    oldFirst->updateGeometry(true);
    node->updateGeometry(true);
    rebuild();

    auto* piece = new CEdge(node, oldLast);
    // The sizes are copied before the first updateEnd, since corners and markings are computed
    // from them.
    piece->width = width;
    piece->sideLineWidth = sideLineWidth;
    piece->sideLineInset = sideLineInset;
    piece->centerLineWidth = centerLineWidth;
    piece->centerLightSpace = centerLightSpace;
    piece->sideLightSpace = sideLightSpace;
    piece->sideLightOffset = sideLightOffset;
    // The piece has no direction yet, so its corners start on the node itself. Recomputing the
    // node rebuilds the piece and gives it a direction; recomputing oldLast then lays the corners
    // at both ends at full width.
    piece->updateEnd(node);
    node->updateGeometry(true);
    oldLast->updateGeometry(true);
    piece->rebuild();
    return piece;
}

QDomElement CEdge::toXml(QDomDocument& doc, int index, int firstIndex, int lastIndex) const
{
    QDomElement element = doc.createElement(QStringLiteral("Edge"));
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    element.setAttribute(QStringLiteral("index"), index);
    element.setAttribute(QStringLiteral("First"), firstIndex);
    element.setAttribute(QStringLiteral("Last"), lastIndex);
    element.setAttribute(QStringLiteral("hasCenterLighting"), flag(hasCenterLighting));
    element.setAttribute(QStringLiteral("hasCenterMarking"), flag(hasCenterMarking));
    element.setAttribute(QStringLiteral("hasSideLighting"), flag(hasSideLighting));
    element.setAttribute(QStringLiteral("hasSideMarking"), flag(hasSideMarking));
    element.setAttribute(QStringLiteral("hasPolygon"), flag(hasPolygon));
    // Six significant digits: 123.4567 becomes 123.457. Line widths and light spacings are not
    // written, so an edge read back takes them from the settings.
    element.setAttribute(QStringLiteral("width"), QString::number(width, 'g', 6));
    element.setAttribute(QStringLiteral("texture"), texture);
    return element;
}

// ---------------------------------------------------------------------------------------------
// Geometry

void CEdge::updateEnd(CNode* node)
{
    // A node other than the first is taken for the last end without a check, so callers must pass
    // one of the edge's own nodes.
    CNode* end = node == first ? first : last;
    if (!end)
        return;
    prepareGeometryChange();
    const QPointF p = end->scenePos();
    // Half the width goes to each side along the last known normal. Width 50 and direction (1, 0)
    // give the normal (0, -1), so a first node at (0, 0) puts startLeft at (0, -25) and startRight
    // at (0, 25). Earlier trimming at this end is overwritten.
    const QPointF side = toPoint(normal) * (0.5 * width);
    if (end == first) {
        baseOutline[0] = startPoint = p;
        baseOutline[1] = startLeft = p + side;
        baseOutline[5] = startRight = p - side;
    } else {
        baseOutline[3] = endPoint = p;
        baseOutline[2] = endLeft = p + side;
        baseOutline[4] = endRight = p - side;
    }
}

void CEdge::updateDirection()
{
    // The axis runs between the untrimmed node positions, so trimming neither shortens nor turns
    // it.
    line = QLineF(baseOutline[0], baseOutline[3]);
    const double length = line.length();
    if (length < kMinLength) {
        // Two nodes on one position: the unit vector would be NaN. The last direction stays, so
        // the corners keep a width when the nodes part again.
        if (direction.isNull())
            direction = QVector2D(1, 0);
    } else {
        direction = QVector2D(float(line.dx() / length), float(line.dy() / length));
    }
    normal = QVector2D(direction.y(), -direction.x());
}

void CEdge::rebuild()
{
    updateDirection();
    const bool runway = data(1).toInt() == KindRunway;
    if (line.length() < kMinLength) {
        // Nothing to pave between two nodes on one position; what was built before lies where the
        // nodes were, so it goes, as far as it would have been rebuilt.
        if (runway || hasPolygon)
            setPolygon(QPolygonF());
        if (!runway) {
            centerMarking.clear();
            sideMarkingLeft.clear();
            sideMarkingRight.clear();
            centerLights.clear();
            sideLights.clear();
        }
        update();
        return;
    }
    // A runway gets its pavement whatever hasPolygon says, and its marking and light lists are
    // left alone.
    if (runway) {
        buildPavement();
        return;
    }
    // Emptied before the flags are tested, so that a marking or light row that has been switched
    // off does not linger from the last build.
    centerMarking.clear();
    sideMarkingLeft.clear();
    sideMarkingRight.clear();
    centerLights.clear();
    sideLights.clear();
    if (hasPolygon)
        buildPavement();
    if (hasCenterMarking)
        buildCenterMarking();
    if (hasSideMarking)
        buildSideMarking();
    if (hasCenterLighting)
        buildCenterLights();
    if (hasSideLighting)
        buildSideLights();
    update();
}

void CEdge::buildPavement()
{
    setPolygon(QPolygonF({startLeft, startRight, endRight, endLeft, startLeft}));
}

void CEdge::buildCenterMarking()
{
    // The trimmed end points are used here: moveCenterLineEnd may have pulled them off the nodes
    // so that the line stops where a fillet's curve takes over.
    const QPointF c = toPoint(normal) * (0.5 * centerLineWidth);
    centerMarking = QPolygonF({startPoint - c, endPoint - c, endPoint + c, startPoint + c});
}

void CEdge::buildSideMarking()
{
    // Inward is minus the normal on the left and plus on the right. With an inset of 2 and a line
    // width of 1, the stripe lies 1.5 to 2.5 inside the corner line, which at width 50 is 22.5 to
    // 23.5 from the axis.
    const QPointF n = toPoint(normal);
    const QPointF a = n * (sideLineInset - 0.5 * sideLineWidth);
    const QPointF b = n * (sideLineInset + 0.5 * sideLineWidth);
    sideMarkingLeft = QPolygonF({startLeft - b, endLeft - b, endLeft - a, startLeft - a});
    sideMarkingRight = QPolygonF({startRight + a, endRight + a, endRight + b, startRight + b});
}

void CEdge::buildCenterLights()
{
    // Runs from node to node on the untrimmed axis, unlike the side rows, which follow the trimmed
    // corners.
    centerLights = lightRow(baseOutline[0], baseOutline[3], centerLightSpace);
}

void CEdge::buildSideLights()
{
    // A positive offset puts both rows outside the pavement, hence the opposite signs below.
    const QPointF o = toPoint(normal) * sideLightOffset;
    sideLights = lightRow(startLeft + o, endLeft + o, sideLightSpace);
    sideLights += lightRow(startRight - o, endRight - o, sideLightSpace);
}

QList<QPointF> CEdge::lightRow(const QPointF& a, const QPointF& b, double spacing)
{
    const QPointF span = b - a;
    // Rounding the count down and spreading the lights evenly keeps the gaps from falling below
    // the spacing: 100 at a spacing of 30 is 3.33, so 3 lights stand at 0, 33.3 and 66.7. The
    // upper bound keeps the conversion to int defined when the spacing is tiny.
    const double spacings = std::hypot(span.x(), span.y()) / spacing;
    // A spacing of 0 (or one that is not a number) gives no count at all: one light then.
    const int count = spacings >= 1.0 && spacings < double(INT_MAX) ? int(spacings) : 1;
    QList<QPointF> row;
    row.reserve(count);
    for (int i = 0; i < count; ++i)
        row << a + span * (double(i) / count);
    return row;
}

// ---------------------------------------------------------------------------------------------
// Drawing

QRectF CEdge::boundingRect() const
{
    return polygon().boundingRect();
}

QPainterPath CEdge::shape() const
{
    QPainterPath path;
    path.addPolygon(polygon());
    path.closeSubpath();
    return path;
}

void CEdge::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintPavementStyle(painter);
    painter->drawPolygon(polygon(), Qt::OddEvenFill);
    paintMarkingsAndLights(painter);
    paintLabel(painter);
}

void CEdge::paintPavementStyle(QPainter* painter) const
{
    painter->setPen(isSelected() ? settings->penColorSelected : settings->penColorMesh);
    if (settings->showMesh || !hasPolygon)
        painter->setBrush(Qt::NoBrush);
    else
        painter->setBrush(QBrush(settings->brushColorPavement));
}

void CEdge::paintMarkingsAndLights(QPainter* painter) const
{
    const auto markingBrush = [this](const QColor& color) {
        return settings->showMesh ? QBrush(Qt::NoBrush) : QBrush(color);
    };
    // Each layer needs both the edge's own flag and the plan-wide show switch. Mesh mode empties
    // the markings, but the lights stay filled.
    if (hasCenterMarking && settings->showCenterMarking) {
        painter->setPen(settings->penColorCenterLine);
        painter->setBrush(markingBrush(settings->brushColorCenterLine));
        painter->drawPolygon(centerMarking);
    }
    if (hasSideMarking && settings->showSideMarking) {
        painter->setPen(settings->penColorSideLine);
        painter->setBrush(markingBrush(settings->brushColorSideLine));
        painter->drawPolygon(sideMarkingLeft);
        painter->drawPolygon(sideMarkingRight);
    }
    const double r = settings->defLightRadius;
    if (hasCenterLighting && settings->showCenterLighting) {
        painter->setPen(settings->penColorCenterLight);
        painter->setBrush(QBrush(settings->brushColorCenterLight));
        for (const QPointF& p : centerLights)
            painter->drawEllipse(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
    }
    if (hasSideLighting && settings->showSideLighting) {
        painter->setPen(settings->penColorSideLight);
        painter->setBrush(QBrush(settings->brushColorSideLight));
        for (const QPointF& p : sideLights)
            painter->drawEllipse(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
    }
}

void CEdge::paintLabel(QPainter* painter) const
{
    painter->setPen(QPen(settings->penColorAxialLine, 0, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(line);
    painter->setFont(QFont(QStringLiteral("Arial"), 12));
    painter->setPen(Qt::blue);
    const QPointF p1 = line.p1();
    const QPointF span = line.p2() - p1;
    // S and D sit at 10 % and 90 % of the axis, marking the first and the last end.
    painter->drawText(p1 + 0.1 * span, QStringLiteral("S"));
    painter->drawText(p1 + 0.9 * span, QStringLiteral("D"));
    painter->drawText(
        p1 + 0.5 * span,
        QStringLiteral("Edge %1-%2°").arg(data(2).toInt(), 2).arg(QString::number(line.angle(), 'f', 0)));
}

// ---------------------------------------------------------------------------------------------
// Mouse

void CEdge::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press goes on to the items beneath, and the edge does not grab the mouse.
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    QGraphicsPolygonItem::mousePressEvent(event);
}

// The base class is not called: it would move the item itself off (0, 0), and the plan coordinates
// stored in its points would then be drawn displaced.
void CEdge::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The edge itself stays at (0, 0): it is its nodes that move, and the edge's panel refresh
    // recomputes the junctions and the edge from their new positions.
    const QPointF d = event->pos() - event->lastPos();
    for (CNode* end : {first, last}) {
        if (!end)
            continue;
        end->setX(end->x() + d.x());
        end->setY(end->y() + d.y());
    }
    if (!isSelected())
        return;
    if (CViewEdgeProp* panel = settings->edgePanel()) {
        if (settings->swProperties)
            settings->swProperties->setCurrentWidget(panel);
        panel->setItem(this);
    }
}

void CEdge::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->ignore();
        return;
    }
    QGraphicsPolygonItem::mouseReleaseEvent(event);
}
