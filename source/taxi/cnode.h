#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <map>

class CEdge;
class CNodeFillet;
class CRunway;
class CSceneryGlobalVar;
class QDomDocument;
class QDomElement;
class QGraphicsLineItem;

// A point of the taxiway network in the 2D plan, where edges end and meet. It holds the junction
// its edges form (pavement, markings and lights joining their strips), in its own item
// coordinates: relative to its position, which is its origin.
//
// A plan is built by code as the scene builds it: place the nodes, make the edges between them,
// then updateEnd of each edge for its first node and updateGeometry(true) of every node.
class CNode : public QGraphicsItem
{
public:
    enum NodeType {
        NodeNormal = 0,
        NodeIntersection = 1,
        NodeSimpleStop = 2,
        NodeCatIIorIII = 3,
        NodeOnRunway = 4,
        NodeEndRunway = 5,
        NodeRunwayStub = 6
    };

    explicit CNode(QGraphicsItem* parent = nullptr);
    // A "Node" element of the 2D project file.
    explicit CNode(const QDomElement& element);
    // The fixed far end of a stub edge tying a node to a runway: neither selectable nor movable.
    CNode(const QPointF& position, int nodeType, QGraphicsItem* parent = nullptr);
    ~CNode() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void init();
    void addEdge(CEdge* edge);
    // Takes the first occurrence of the edge out of this node's lists.
    void removeEdge(CEdge* edge);
    // Takes the edge out of both of its nodes' lists and deletes it; recomputes nothing.
    static void deleteEdge(CEdge* edge);
    // Takes over the other node's edges and deletes it; recomputes nothing. An edge between the
    // two nodes would end up joining this node to itself, so it is deleted instead.
    void mergeFrom(CNode* other);
    QDomElement toXml(QDomDocument& doc, int index) const;

    // The direction in which the edge leaves this node, degrees in [0, 360).
    double outwardAngle(const CEdge* edge) const;

    void updateGeometry(bool recurse);
    void clearGeometry();
    void buildFillet(int index);
    void buildCrossing(int index);
    void buildHoldMarkings();

    CSceneryGlobalVar* settings = nullptr;
    QString name;
    int hold = 0;
    int type = NodeNormal;
    int rwyKey = 0;
    CRunway* runway = nullptr;
    int lineRwy = 0;
    // Edges under their outward angle in whole degrees; edges within one degree share a key.
    std::multimap<int, CEdge*> edgeAngles;
    CNodeFillet* fillet = nullptr;
    QList<CEdge*> edges;
    QPolygonF polygon;
    QList<QPolygonF> centerMarkings;
    QList<QPolygonF> sideMarkings;
    QList<QPolygonF> holdMarkings;
    QList<QPointF> centerLights;
    QList<QPointF> sideLights;
    double radius = 0;
    QList<QGraphicsLineItem*> rubberLines;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void removeRubberLines();
    void keepRunwayStubs(const QPointF& position);
    void moveCenterLineEnd(CEdge* edge, const QPolygonF& section);
};
