#pragma once

#include <QGraphicsRectItem>

// A corner handle of a polygon read from a project file: the same 20 x 20 ft square as a drawn
// corner, but hidden at first, at Z 0, and with Qt's own handling of every mouse button.
class CApronHandle : public QGraphicsRectItem
{
public:
    CApronHandle(const QPointF& pos, QGraphicsItem* parent);
    ~CApronHandle() override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};
