#pragma once

#include <QGraphicsPolygonItem>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QVector2D>

class CNode;
class CSceneryGlobalVar;
class QDomDocument;
class QDomElement;

// One taxiway segment of the 2D plan: a straight strip of pavement between two nodes, with its
// markings and lights. The item stays at (0, 0), so its item coordinates are plan coordinates.
// Its geometry is computed in two halves: updateEnd puts an end's corners at its node, the node's
// junction trims them back, and rebuild then builds the pavement, markings and lights from them.
class CEdge : public QGraphicsPolygonItem
{
public:
    // Below this length (feet) an edge has no direction of its own: two nodes on one position.
    static constexpr double kMinLength = 1e-6;

    explicit CEdge(QGraphicsItem* parent = nullptr);
    // Registers the edge with both nodes; computes no geometry (see updateEnd and rebuild).
    CEdge(CNode* first, CNode* last);
    // An "Edge" element of the 2D project file between the two nodes.
    CEdge(const QDomElement& element, CNode* first, CNode* last);
    ~CEdge() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void init();

    // The foot of the perpendicular from p on the axis taken as an infinite line.
    QPointF projectPoint(const QPointF& p) const;
    // How the axis meets the segment from p along the axis's normal, as long as p is far from the
    // origin: QLineF::NoIntersection, BoundedIntersection or UnboundedIntersection.
    int normalHits(const QPointF& p) const;

    // Leaves both nodes; a node left without edges is deleted (and its pointer set to null), the
    // other is recomputed. The edge itself is not deleted.
    void detach();
    // Cuts the edge at a node lying on it: this edge ends at the node, and the returned new edge
    // runs from the node to the old last node (the caller adds it to the scene). Null when the node
    // is one of the edge's own ends, which would give an edge from a node to itself.
    CEdge* splitAt(CNode* node);

    QDomElement toXml(QDomDocument& doc, int index, int firstIndex, int lastIndex) const;

    void updateEnd(CNode* node);
    void updateDirection();
    void rebuild();
    void buildPavement();
    void buildCenterMarking();
    void buildSideMarking();
    void buildCenterLights();
    void buildSideLights();

    // N points from a toward b, N the number of whole spacings in the distance, at least 1; b is
    // never one of them.
    static QList<QPointF> lightRow(const QPointF& a, const QPointF& b, double spacing);

    CSceneryGlobalVar* settings = nullptr;
    QString name;
    CNode* first = nullptr;
    CNode* last = nullptr;
    int rwyRow = -1; // runways only: the row of the record in CAirport::rwyModel()

    double width = 0;
    double sideLineWidth = 0;
    double sideLineInset = 0;
    double centerLineWidth = 0;
    double centerLightSpace = 0;
    double sideLightSpace = 0;
    double sideLightOffset = 0;

    // [0] first node, [1] first + h·n, [2] last + h·n, [3] last node, [4] last − h·n, [5] first − h·n
    QPointF baseOutline[6];
    // The same points once the junctions have trimmed them.
    QPointF startPoint;
    QPointF startLeft;
    QPointF endLeft;
    QPointF endPoint;
    QPointF endRight;
    QPointF startRight;

    // Zero until the first rebuild: the first updateEnd of a new edge then puts its corners on the
    // node, and the edge has its full width once both of its nodes have been updated.
    QVector2D direction;
    QVector2D normal;
    QLineF line;

    QPolygonF centerMarking;
    QPolygonF sideMarkingLeft;
    QPolygonF sideMarkingRight;
    QList<QPointF> centerLights;
    QList<QPointF> sideLights; // the +normal row first

    bool hasPolygon = true;
    bool hasSideMarking = true;
    bool hasCenterMarking = true;
    bool hasSideLighting = true;
    bool hasCenterLighting = true;
    QString texture;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    void paintPavementStyle(QPainter* painter) const;
    void paintMarkingsAndLights(QPainter* painter) const;
    void paintLabel(QPainter* painter) const;

private:
    void setEnds(CNode* firstNode, CNode* lastNode);
};
