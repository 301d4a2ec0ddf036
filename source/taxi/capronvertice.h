#pragma once

#include <QGraphicsRectItem>
#include <QObject>

// A corner handle of a polygon drawn in the 2D plan: a 20 x 20 ft square centred on the corner. The
// right button neither selects nor drags it.
class CApronVertice : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    CApronVertice(const QPointF& pos, QGraphicsItem* parent);
    ~CApronVertice() override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};
