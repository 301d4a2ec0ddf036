#pragma once

#include <QGraphicsView>
#include <QPointF>

// The view of the 2D plan, transparent so that the 2D map page under it shows through.
class CTaxiView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CTaxiView(QWidget* parent = nullptr);

signals:
    void aMousePos(QPointF pos);
    void aWheelZoom(int step);
    void aCenterOn();
    void aCenterOn(QPointF pos);
    void aResize();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
