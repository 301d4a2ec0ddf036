#include "ctaxiview.h"

#include "csceneryglobalvar.h"
#include "ctaxiscene.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

constexpr double kMinUnitWidth = 0.02;
constexpr double kMaxUnitWidth = 10.0;
constexpr qreal kArrowStep = 20;

} // namespace

CTaxiView::CTaxiView(QWidget* parent) : QGraphicsView(parent), settings(CSceneryGlobalVar::instance())
{
    // The position label follows the mouse even when no button is down.
    setMouseTracking(true);
    setCacheMode(QGraphicsView::CacheBackground);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
}

CTaxiView::~CTaxiView() = default;

void CTaxiView::zoomBy(double factor)
{
    QTransform scaled = transform();
    scaled.scale(factor, factor);
    const double width = scaled.mapRect(QRectF(0, 0, 1, 1)).width();
    // Written so that a factor that is not a number is refused as well.
    if (!(width >= kMinUnitWidth && width <= kMaxUnitWidth))
        return;
    scale(factor, factor);
    emit aZoomFactor(transform().m11());
}

void CTaxiView::sCenterScene()
{
    emit aCenterOn();
}

void CTaxiView::mousePressEvent(QMouseEvent* event)
{
    buttonDown = true;
    QGraphicsView::mousePressEvent(event);
}

void CTaxiView::mouseReleaseEvent(QMouseEvent* event)
{
    buttonDown = false;
    QGraphicsView::mouseReleaseEvent(event);
}

void CTaxiView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CTaxiView::mouseMoveEvent(QMouseEvent* event)
{
    // The step is taken before the base scrolls the view, so both points map through the same
    // transform and the map page moves by exactly what the plan is about to move.
    if (handDragging && buttonDown) {
        const QPointF step = mapToScene(lastMousePos) - mapToScene(event->pos());
        lastMousePos = event->pos();
        emit aCenterOn(step);
    } else {
        lastMousePos = event->pos();
    }
    emit aMousePos(mapToScene(event->pos()));
    QGraphicsView::mouseMoveEvent(event);
}

void CTaxiView::wheelEvent(QWheelEvent* event)
{
    // The main window zooms the view and the map page together; scrolling here would part them.
    emit aWheelZoom(event->angleDelta().y() / 8 / 15);
    event->accept();
}

void CTaxiView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
        zoomBy(2);
        break;
    case Qt::Key_Minus:
        zoomBy(0.5);
        break;
    case Qt::Key_Escape:
        // The view may show a plain scene, which has no insertion to end.
        if (auto* taxiScene = qobject_cast<CTaxiScene*>(scene()))
            taxiScene->endInsertion();
        break;
    case Qt::Key_Left:
        translate(kArrowStep, 0);
        break;
    case Qt::Key_Up:
        translate(0, -kArrowStep);
        break;
    case Qt::Key_Right:
        translate(-kArrowStep, 0);
        break;
    case Qt::Key_Down:
        translate(0, kArrowStep);
        break;
    default:
        break;
    }
    if (event->modifiers() == Qt::ShiftModifier) {
        handDragging = true;
        setDragMode(QGraphicsView::ScrollHandDrag);
    }
    QGraphicsView::keyPressEvent(event);
}

void CTaxiView::keyReleaseEvent(QKeyEvent* event)
{
    if (handDragging) {
        handDragging = false;
        setDragMode(QGraphicsView::NoDrag);
    }
    QGraphicsView::keyReleaseEvent(event);
}

void CTaxiView::resizeEvent(QResizeEvent* event)
{
    emit aResize();
    QGraphicsView::resizeEvent(event);
}
