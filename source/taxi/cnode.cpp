/*
 * Computes and draws the junction where edges meet in the plan. updateGeometry is the hub: it has
 * the edges lay their corners at the node, lets the neighbours do the same, orders the edges by
 * angle, joins them with fillets and then rebuilds them. The node's shapes are in its own
 * coordinates, while the edges hold plan coordinates. During a drag, rubber lines stand in for the
 * hidden edges, and itemChange holds a runway node to the runway's axis. An edge is listed by both
 * its nodes, so lists and end pointers must change together.
 */
#include "cnode.h"

#include "angles.h"
#include "cedge.h"
#include "cnodefillet.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "cviewnodeprop.h"
#include "itemkind.h"
#include "planitemwatch.h"

#include <QDomDocument>
#include <QDomElement>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace {

// A decimal attribute of the project file; one that does not read as a finite number reads as 0,
// the value of a missing one.
double decimalAttribute(const QDomElement& element, const QString& key)
{
    bool ok = false;
    const double value = element.attribute(key, QStringLiteral("0")).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

int wholeAttribute(const QDomElement& element, const QString& key)
{
    return element.attribute(key, QStringLiteral("0")).toInt();
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

CNode::CNode(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    init();
}

CNode::CNode(const QDomElement& element)
{
    // init comes first because it resets type, hold and radius. The file's z is the plan's y.
    init();
    setPos(decimalAttribute(element, QStringLiteral("x")), decimalAttribute(element, QStringLiteral("z")));
    radius = wholeAttribute(element, QStringLiteral("r"));
    const int readType = wholeAttribute(element, QStringLiteral("type"));
    type = readType >= NodeNormal && readType <= NodeRunwayStub ? readType : NodeNormal;
    rwyKey = wholeAttribute(element, QStringLiteral("rwyKey"));
    hold = wholeAttribute(element, QStringLiteral("hold"));
}

CNode::CNode(const QPointF& position, int nodeType, QGraphicsItem* parent) : QGraphicsItem(parent)
{
    init();
    setPos(position);
    // Has to follow init, which turns both flags on.
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsMovable, false);
    type = nodeType;
    show();
}

// Neither deletes nor unlinks edges. Whoever deletes a node must first see to it that no edge
// still points to it, as CEdge::detach and mergeFrom do.
CNode::~CNode()
{
    PlanItemWatch::itemDestroyed(this);
}

void CNode::init()
{
    settings = CSceneryGlobalVar::instance();
    const int id = ++settings->itemCounter;
    name = QStringLiteral("Node%1").arg(id);
    type = NodeNormal;
    runway = nullptr;
    lineRwy = int(settings->defLineRwy);
    hold = 0;
    setData(1, KindNode);
    setData(2, settings->itemCounter);
    setZValue(200);
    setFlags(ItemSendsGeometryChanges | ItemIsSelectable | ItemIsMovable);
    radius = settings->defPaveRadius;
    fillet = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Edges

void CNode::addEdge(CEdge* edge)
{
    edges << edge;
}

void CNode::removeEdge(CEdge* edge)
{
    // Removes one listing and one angle entry, so an edge that has this node at both ends needs
    // two calls.
    edges.removeOne(edge);
    for (auto it = edgeAngles.begin(); it != edgeAngles.end(); ++it) {
        if (it->second == edge) {
            edgeAngles.erase(it);
            break;
        }
    }
}

void CNode::deleteEdge(CEdge* edge)
{
    if (!edge)
        return;
    // Both ends drop the edge before it is deleted, so no dangling pointer stays in their lists.
    // Unlike CEdge::detach, this neither recomputes the nodes nor deletes one left without edges.
    if (edge->first)
        edge->first->removeEdge(edge);
    if (edge->last)
        edge->last->removeEdge(edge);
    delete edge;
}

void CNode::mergeFrom(CNode* other)
{
    if (!other || other == this)
        return;
    // Works on a copy because the loop changes the other node's list. Merging B into A with edges
    // A-B and B-C deletes A-B, which would become a loop, and turns B-C into A-C. No geometry is
    // computed here; the merged node needs updateGeometry afterwards.
    const QList<CEdge*> taken = other->edges;
    for (CEdge* edge : taken) {
        if (!other->edges.contains(edge))
            continue; // listed twice, and already gone
        const bool joinsThem = edge->first == this || edge->last == this;
        const bool loopsOnOther = edge->first == other && edge->last == other;
        if (joinsThem || loopsOnOther) {
            // All listings go from both nodes before the delete, so that the contains test above
            // can skip a second copy in the list without touching the deleted edge.
            while (other->edges.contains(edge))
                other->removeEdge(edge);
            while (edges.contains(edge))
                removeEdge(edge);
            delete edge;
            continue;
        }
        if (edge->first == other)
            edge->first = this;
        else
            edge->last = this;
        edges << edge;
    }
    delete other;
}

QDomElement CNode::toXml(QDomDocument& doc, int index) const
{
    QDomElement element = doc.createElement(QStringLiteral("Node"));
    element.setAttribute(QStringLiteral("index"), index);
    // Positions are rounded to whole units: 12.6 is written as 13.
    element.setAttribute(QStringLiteral("x"), QString::number(pos().x(), 'f', 0));
    element.setAttribute(QStringLiteral("z"), QString::number(pos().y(), 'f', 0));
    element.setAttribute(QStringLiteral("r"), QString::number(radius, 'f', 0));
    element.setAttribute(QStringLiteral("type"), type);
    element.setAttribute(QStringLiteral("hold"), hold);
    return element;
}

double CNode::outwardAngle(const CEdge* edge) const
{
    // The line's angle points from first to last, so at the last end it is turned around to lead
    // away from the node: 30 becomes -150, which is 210.
    double angle = edge->line.angle();
    if (edge->last == this)
        angle -= 180.0;
    return degreesZeroTo360(angle);
}

// ---------------------------------------------------------------------------------------------
// Junction

void CNode::updateGeometry(bool recurse)
{
    if (edges.isEmpty())
        return;
    clearGeometry();
    for (CEdge* edge : qAsConst(edges))
        edge->updateEnd(this);
    // The neighbours come before the sort because outwardAngle reads the edge's line, which is
    // refreshed by rebuild. Their pass lays the far ends and rebuilds the shared edges, so the
    // angles below fit the current positions. They are called without recursion, or two nodes
    // would call each other endlessly.
    if (recurse) {
        for (CEdge* edge : qAsConst(edges)) {
            CNode* other = edge->first == this ? edge->last : edge->first;
            if (other && other != this)
                other->updateGeometry(false);
        }
    }

    // Edges within one degree share a key; among them the exact angle decides, so that each
    // fillet joins two neighbours around the node.
    QList<CEdge*> sorted = edges;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const CEdge* a, const CEdge* b) { return outwardAngle(a) < outwardAngle(b); });
    edgeAngles.clear();
    for (CEdge* edge : qAsConst(sorted))
        edgeAngles.emplace(int(outwardAngle(edge)), edge);
    edges.clear();
    for (const auto& entry : edgeAngles)
        edges << entry.second;

    const int n = edges.size();
    // Each edge is joined to the next one around, the last to the first. Two edges thus give two
    // fillets, one for each side of the bend; a single edge gives none.
    if (n > 1) {
        for (int i = 0; i < n; ++i)
            buildFillet(i);
    }
    // Crossings join edges two places apart: with four edges these are 0 with 2 and 1 with 3.
    if (n > 3) {
        for (int i = 0; i <= n - 3; ++i)
            buildCrossing(i);
    }
    // The edges are rebuilt after the fillets and crossings, because those move the end points
    // from which the centre lines are built.
    for (CEdge* edge : qAsConst(edges))
        edge->rebuild();
    // Hold markings follow one edge's axis, so they are drawn just where the node has exactly two
    // edges. The range test relies on the order of the type values.
    if (n == 2 && type >= NodeIntersection && type <= NodeCatIIorIII)
        buildHoldMarkings();
    update();
}

void CNode::clearGeometry()
{
    polygon.clear();
    centerMarkings.clear();
    sideMarkings.clear();
    holdMarkings.clear();
    centerLights.clear();
    sideLights.clear();
    update();
}

void CNode::moveCenterLineEnd(CEdge* edge, const QPolygonF& section)
{
    const QPointF q = mapToScene(section.at(6));
    QPointF& end = edge->first == this ? edge->startPoint : edge->endPoint;
    // An end still on the node is moved to the section; after that it moves only to a nearer one.
    // Sections 30, 20 and 40 away leave it at 20, so the straight line reaches the curve that
    // starts closest to the node.
    const QPointF here = scenePos();
    if (distance(end, here) > distance(q, here) || end == here)
        end = q;
}

void CNode::buildFillet(int index)
{
    CEdge* a = edges.at(index);
    CEdge* b = edges.at((index + 1) % edges.size());
    // Tells which side of the sections faces the gap between the two edges. Edges at 350 and 20
    // degrees leave a gap of 30, so the near side is used; the other way round the gap is 330 and
    // the far side is used.
    const bool nearSide = degreesZeroTo360(outwardAngle(b) - outwardAngle(a)) < 180.0;
    CNodeFillet built(a, b, this, true);
    if (!built.isValid())
        return;
    // Points to a local object, so it has to be null again before the method returns.
    fillet = &built;
    const QList<QPolygonF>& steps = built.steps;
    const auto either = [a, b](bool CEdge::*flag) { return a->*flag || b->*flag; };

    if (either(&CEdge::hasPolygon)) {
        // A section's points mirror each other about the centre point 6, so index i on one side
        // matches 12 - i on the other: 2 and 10 here, 1 and 11 for lights. Successive fillets
        // append to the same polygon, so calling them in angle order keeps the outline running
        // around the node.
        for (const QPolygonF& step : steps)
            polygon << step.at(nearSide ? 2 : 10);
    }
    if (either(&CEdge::hasSideLighting)) {
        for (const QPolygonF& step : steps)
            sideLights << step.at(nearSide ? 1 : 11);
    }
    if (either(&CEdge::hasCenterLighting)) {
        for (const QPolygonF& step : steps)
            centerLights << step.at(6);
    }
    if (either(&CEdge::hasSideMarking)) {
        const int inner = nearSide ? 3 : 9;
        const int outer = nearSide ? 4 : 8;
        for (int k = 0; k + 1 < steps.size(); ++k)
            sideMarkings << QPolygonF(
                {steps[k][inner], steps[k + 1][inner], steps[k + 1][outer], steps[k][outer]});
    }
    if (either(&CEdge::hasCenterMarking)) {
        moveCenterLineEnd(a, steps.first());
        moveCenterLineEnd(b, steps.last());
        for (int k = 0; k + 1 < steps.size(); ++k)
            centerMarkings << QPolygonF({steps[k][5], steps[k + 1][5], steps[k + 1][7], steps[k][7]});
    }
    fillet = nullptr;
}

void CNode::buildCrossing(int index)
{
    // The index needs no wrap-around, since updateGeometry stops at n - 3. A crossing adds centre
    // lines and lights but no pavement or side markings.
    CEdge* a = edges.at(index);
    CEdge* b = edges.at(index + 2);
    CNodeFillet built(a, b, this, false);
    if (!built.isValid())
        return;
    fillet = &built;
    const QList<QPolygonF>& steps = built.steps;
    if (a->hasCenterLighting || b->hasCenterLighting) {
        // Where four or more edges meet, the centre lights follow the crossings, not the fillets.
        centerLights.clear();
        for (const QPolygonF& step : steps)
            centerLights << step.at(6);
    }
    if (a->hasCenterMarking || b->hasCenterMarking) {
        moveCenterLineEnd(a, steps.first());
        moveCenterLineEnd(b, steps.last());
        for (int k = 0; k + 1 < steps.size(); ++k)
            centerMarkings << QPolygonF({steps[k][5], steps[k + 1][5], steps[k + 1][7], steps[k][7]});
    }
    fillet = nullptr;
}

void CNode::buildHoldMarkings()
{
    // The shapes are centred on the node's own origin. Direction and normal come from the edge's
    // rebuild, which is why updateGeometry calls this last.
    const CEdge* j = edges.first();
    const double w = j->width;
    const QPointF d(j->direction.x(), j->direction.y());
    const QPointF n(j->normal.x(), j->normal.y());
    // A bar across the edge from p to q, k being half its thickness along the edge.
    const auto bar = [](const QPointF& p, const QPointF& q, const QPointF& k) {
        return QPolygonF({p - k, p + k, q + k, q - k});
    };

    switch (type) {
    case NodeIntersection: {
        const QPolygonF dash = bar(-1.5 * n, 1.5 * n, 0.25 * d);
        holdMarkings << dash;
        // At width 50 the count is int(4.17) = 4, so dashes 3 wide stand at 0, 6, 12 and 18 to
        // both sides, in two rows 1 apart. The two solid bars are then (2 * 4 - 1) * 6 = 42 long,
        // from -21 to 21, at 2 and 3 along the edge.
        const int count = int(w / 2 / 6);
        for (int i = 0; i < count; ++i) {
            holdMarkings << dash.translated(6 * i * n) << dash.translated(6 * i * n + d)
                         << dash.translated(-6 * i * n) << dash.translated(-6 * i * n + d);
        }
        const double length = (2 * count - 1) * 6.0;
        const QPolygonF across = bar(-length / 2 * n, length / 2 * n, 0.25 * d);
        holdMarkings << across.translated(2 * d) << across.translated(3 * d);
        break;
    }
    case NodeSimpleStop: {
        // The two full bars lie at -1.25 and 1.75 along the edge, with short strokes 3 long
        // between them. At width 50 the count is 2, which puts pairs of strokes at 0 and 2, 10 and
        // 12, and -10 and -8 across it.
        const QPolygonF full = bar(-(w / 2) * n - 1.25 * d, (w / 2) * n - 1.25 * d, 0.5 * d);
        holdMarkings << full << full.translated(3 * d);
        const QPolygonF dash = bar(-0.5 * n, 0.5 * n, 1.5 * d);
        holdMarkings << dash;
        const int count = int(w / 2 / 10);
        for (int i = 0; i < count; ++i) {
            holdMarkings << dash.translated(10 * i * n) << dash.translated(10 * i * n + 2 * n)
                         << dash.translated(-10 * i * n) << dash.translated(-10 * i * n + 2 * n);
        }
        break;
    }
    case NodeCatIIorIII: {
        const QPolygonF dash = bar(-1.5 * n, 1.5 * n, 0.5 * d);
        holdMarkings << dash;
        const int count = int(w / 2 / 6);
        for (int i = 0; i < count; ++i)
            holdMarkings << dash.translated(6 * i * n) << dash.translated(-6 * i * n);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

QRectF CNode::boundingRect() const
{
    // Twice the drawn circle's radius, and shape uses the same square, so a click just outside the
    // circle still hits the node.
    const double r = 2 * settings->defNodeRadius;
    return QRectF(-r, -r, 2 * r, 2 * r);
}

QPainterPath CNode::shape() const
{
    QPainterPath path;
    path.addPolygon(QPolygonF(boundingRect()));
    return path;
}

void CNode::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const auto fill = [this](const QColor& color) {
        return settings->showMesh ? QBrush(Qt::NoBrush) : QBrush(color);
    };
    painter->setPen(settings->penColorMesh);
    painter->setBrush(fill(settings->brushColorPavement));
    painter->drawPolygon(polygon);
    if (settings->showCenterMarking) {
        painter->setPen(settings->penColorCenterLine);
        painter->setBrush(fill(settings->brushColorCenterLine));
        for (const QPolygonF& marking : qAsConst(centerMarkings))
            painter->drawPolygon(marking);
    }
    if (settings->showSideMarking) {
        painter->setPen(settings->penColorSideLine);
        painter->setBrush(fill(settings->brushColorSideLine));
        for (const QPolygonF& marking : qAsConst(sideMarkings))
            painter->drawPolygon(marking);
    }
    const double r = settings->defLightRadius;
    if (settings->showCenterLighting) {
        painter->setPen(settings->penColorCenterLight);
        painter->setBrush(QBrush(settings->brushColorCenterLight));
        for (const QPointF& p : qAsConst(centerLights))
            painter->drawEllipse(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
    }
    if (settings->showSideLighting) {
        painter->setPen(settings->penColorSideLight);
        painter->setBrush(QBrush(settings->brushColorSideLight));
        for (const QPointF& p : qAsConst(sideLights))
            painter->drawEllipse(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
    }
    if (!settings->showNode)
        return;
    const double nodeRadius = settings->defNodeRadius;
    const QRectF circle(-nodeRadius, -nodeRadius, 2 * nodeRadius, 2 * nodeRadius);
    painter->setPen(isSelected() ? settings->penColorSelected : settings->penColorNode);
    painter->setBrush(QBrush(settings->brushColorNode));
    painter->drawEllipse(circle);
    painter->setFont(QFont(QStringLiteral("Arial"), 10));
    painter->setPen(Qt::white);
    painter->drawText(circle, Qt::AlignCenter, QStringLiteral("%1").arg(data(2).toInt(), 2));
}

// ---------------------------------------------------------------------------------------------
// Mouse

void CNode::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    for (CEdge* edge : qAsConst(edges)) {
        edge->hide();
        const CNode* other = edge->first == this ? edge->last : edge->first;
        if (!other || !scene())
            continue;
        // The far end is stored as the line's second point; itemChange keeps that point and moves
        // the first one with the node.
        auto* rubber = new QGraphicsLineItem(QLineF(pos(), other->pos()));
        rubber->setZValue(1000);
        scene()->addItem(rubber);
        rubberLines << rubber;
    }
    // The press stays accepted here, so the release still arrives and takes the rubber lines away.
    if (event->button() == Qt::RightButton)
        return;
    QGraphicsItem::mousePressEvent(event);
    // A node that cannot move passes the press on, and so never sees the release that would take
    // the lines away again.
    if (!event->isAccepted())
        removeRubberLines();
}

void CNode::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (isSelected()) {
        if (CViewNodeProp* panel = settings->nodePanel()) {
            if (settings->swProperties)
                settings->swProperties->setCurrentWidget(panel);
            panel->setItem(this);
        }
        // The junction is blanked during the drag, because its shapes fit the old position.
        clearGeometry();
    }
    QGraphicsItem::mouseMoveEvent(event);
}

void CNode::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    removeRubberLines();
    if (event->button() == Qt::RightButton)
        return;
    QGraphicsItem::mouseReleaseEvent(event);
}

void CNode::removeRubberLines()
{
    qDeleteAll(rubberLines);
    // The list is emptied as well because itemChange walks it on later moves.
    rubberLines.clear();
    for (CEdge* edge : qAsConst(edges))
        edge->show();
}

QVariant CNode::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange) {
        // At this stage the returned value becomes the position, so a node on a runway lands on
        // the foot of the perpendicular to the axis, whatever was proposed. Both branches depend
        // on ItemSendsGeometryChanges, set in init.
        const QPointF proposed = value.toPointF();
        for (QGraphicsLineItem* rubber : qAsConst(rubberLines))
            rubber->setLine(QLineF(proposed, rubber->line().p2()));
        if (type == NodeOnRunway && runway)
            return QGraphicsItem::itemChange(change, runway->projectPoint(proposed));
    } else if (change == ItemPositionHasChanged && type == NodeOnRunway && runway) {
        keepRunwayStubs(value.toPointF());
    }
    return QGraphicsItem::itemChange(change, value);
}

void CNode::keepRunwayStubs(const QPointF& position)
{
    // The stubs stay one line length (and a fillet) away from the node, toward their runway end,
    // as long as that end is farther away.
    const double keep = settings->defLineRwy + settings->defPaveRadius;
    for (CEdge* edge : qAsConst(edges)) {
        CNode* stub = edge->last;
        if (!stub || stub->type != NodeRunwayStub)
            continue;
        // The edge's name tells which runway end its stub belongs to; edges with other names are
        // left alone.
        const CNode* end = nullptr;
        if (edge->name == QLatin1String("source"))
            end = runway->first;
        else if (edge->name == QLatin1String("dest"))
            end = runway->last;
        if (!end)
            continue;
        // With a keep of 250 and the end 1000 away, the stub is put 250 from the node toward that
        // end. With the end 180 away the stub stays where it is, as it would otherwise pass the
        // runway's end.
        QLineF toEnd(position, end->pos());
        if (toEnd.length() > keep) {
            toEnd.setLength(keep);
            stub->setPos(toEnd.p2());
        }
    }
}
