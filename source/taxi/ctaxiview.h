#pragma once

#include "insertmode.h"

#include <QGraphicsView>
#include <QPoint>
#include <QPointF>

class CSceneryGlobalVar;

// The view of the 2D plan, transparent so that the 2D map page under it shows through. It turns the
// wheel, the keys and Shift-dragging into zoom and pan requests for the main window, which keeps the
// map page in step.
class CTaxiView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CTaxiView(QWidget* parent = nullptr);
    ~CTaxiView() override;

    // Scales the view by factor unless the unit square would end up narrower than 0.02 or wider
    // than 10 pixels; the limits themselves are reached.
    void zoomBy(double factor);

    CSceneryGlobalVar* settings;
    bool handDragging = false;
    QPoint lastMousePos;
    bool buttonDown = false;

signals:
    void aSetMainButton(InsertMode mode);
    void aMousePos(QPointF pos);
    void aZoomFactor(double zoom);
    void aWheelZoom(int step);
    void aZoomIn();
    void aZoomOut();
    void aResize();
    void aCenterOn();
    void aCenterOn(QPointF pos);

public slots:
    void sCenterScene();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
