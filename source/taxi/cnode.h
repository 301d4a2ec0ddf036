#pragma once

#include <QGraphicsItem>
#include <QString>

class CRunway;
class CSceneryGlobalVar;

// A point of the taxiway network in the 2D plan.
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

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    CSceneryGlobalVar* settings;
    QString name;
    int type = NodeNormal;
    CRunway* runway = nullptr;
    double radius;
};
