#include "ctaxiview.h"

#include <QMouseEvent>
#include <QWheelEvent>

CTaxiView::CTaxiView(QWidget* parent) : QGraphicsView(parent)
{
    setStyleSheet(QStringLiteral("background-color: transparent;"));
}

void CTaxiView::mouseMoveEvent(QMouseEvent* event)
{
    emit aMousePos(mapToScene(event->pos()));
    QGraphicsView::mouseMoveEvent(event);
}

void CTaxiView::wheelEvent(QWheelEvent* event)
{
    emit aWheelZoom(event->angleDelta().y() / 8 / 15);
    event->accept();
}

void CTaxiView::resizeEvent(QResizeEvent* event)
{
    emit aResize();
    QGraphicsView::resizeEvent(event);
}
