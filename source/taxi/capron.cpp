#include "capron.h"

#include "capronhandle.h"
#include "capronvertice.h"
#include "csceneryglobalvar.h"
#include "itemkind.h"
#include "planitemwatch.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// A coordinate of the project file; what cannot be read as a finite number reads as 0.
double readFeet(const QDomElement& element, const QString& attribute)
{
    bool ok = false;
    const double value = element.attribute(attribute, QStringLiteral("0")).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

CApron::CApron(QGraphicsItem* parent) : QGraphicsPolygonItem(parent)
{
    init();
}

CApron::CApron(const QDomElement& element, QGraphicsItem* parent) : QGraphicsPolygonItem(parent)
{
    init();
    type = element.attribute(QStringLiteral("type"), QStringLiteral("0")).toInt();
    if (type == ApronBorder) {
        setFlag(ItemIsSelectable, false);
        setFlag(ItemIsMovable, false);
    }
    // Each handle made tells the apron, which would rebuild its outline from all the handles made
    // before it: on a polygon of many corners, a cost growing with the square of their number.
    readingCorners = true;
    for (QDomElement corner = element.firstChildElement(); !corner.isNull();
         corner = corner.nextSiblingElement()) {
        new CApronHandle(
            QPointF(readFeet(corner, QStringLiteral("x")), readFeet(corner, QStringLiteral("z"))), this);
    }
    readingCorners = false;
    handlesChanged();
}

CApron::CApron(const QPointF& a, const QPointF& b, const QPointF& c, QGraphicsItem* parent)
    : QGraphicsPolygonItem(parent)
{
    init();
    type = ApronImported;
    storedCorners << a << b << c;
    // No child is created here, so no child event would build the polygon; it is done by hand.
    handlesChanged();
}

CApron::~CApron()
{
    PlanItemWatch::itemDestroyed(this);
}

void CApron::init()
{
    settings = CSceneryGlobalVar::instance();
    // The same number serves the name and the item data: a counter at 7 gives "Apron8" and 8.
    const int id = ++settings->itemCounter;
    name = QStringLiteral("Apron%1").arg(id);
    setData(1, KindApron);
    setData(2, id);
    setZValue(50);
    setFlags(ItemSendsGeometryChanges | ItemIsSelectable | ItemIsMovable);
}

CApronVertice* CApron::addVertex(const QPointF& p)
{
    // A read-back triangle gets its own three handles first, so that the new corner comes last.
    createStoredHandles();
    auto* vertex = new CApronVertice(p, this);
    if (type == ApronBorder)
        vertex->setVisible(false);
    return vertex;
}

QGraphicsRectItem* CApron::insertCorner(const QPointF& p, QGraphicsItem* before)
{
    if (ofCorner(before) != this)
        return nullptr;
    // The polygon's order is the handles' stacking order, which sorts by Z first: a corner of the
    // other kind would sooner or later move behind every corner read from the file. It is made like
    // its neighbour.
    QGraphicsRectItem* corner = nullptr;
    if (dynamic_cast<CApronHandle*>(before))
        corner = new CApronHandle(p, this);
    else
        corner = addVertex(p);
    corner->setVisible(before->isVisible());
    corner->stackBefore(before);
    handlesChanged();
    update();
    return corner;
}

CApron* CApron::ofCorner(QGraphicsItem* item)
{
    if (!item || item->type() != QGraphicsRectItem::Type)
        return nullptr;
    return dynamic_cast<CApron*>(item->parentItem());
}

void CApron::setVerticesVisible(bool visible)
{
    const bool shown = visible && type != ApronBorder;
    if (shown)
        createStoredHandles();
    // The list is taken after the stored handles were made, so it includes them.
    const QList<QGraphicsItem*> children = childItems();
    for (QGraphicsItem* child : children)
        child->setVisible(shown);
}

void CApron::createStoredHandles()
{
    if (storedCorners.isEmpty())
        return;
    // The stored corners stand for the handles until the last one is made, so the polygon does not
    // pass through one and two corners on the way.
    for (const QPointF& corner : qAsConst(storedCorners))
        (new CApronVertice(corner, this))->setVisible(false);
    // From here cornerPoints() reads the children instead of the stored corners, so the polygon is
    // compared again at once.
    storedCorners.clear();
    handlesChanged();
}

QPolygonF CApron::cornerPoints() const
{
    if (!storedCorners.isEmpty())
        return storedCorners;
    QPolygonF corners;
    // childItems() follows the stacking order, which is the order of creation while the Z values
    // are equal; another Z value on a handle would reorder the corners.
    const QList<QGraphicsItem*> children = childItems();
    for (const QGraphicsItem* child : children) {
        if (child->type() == QGraphicsRectItem::Type)
            corners << child->pos();
    }
    return corners;
}

void CApron::handlesChanged()
{
    if (readingCorners)
        return;
    const QPolygonF corners = cornerPoints();
    if (corners == polygon)
        return;
    // boundingRect() reads polygon, so the scene must learn of the change before polygon changes.
    prepareGeometryChange();
    polygon = corners;
    setPolygon(polygon);
}

QPolygonF CApron::polygonFromVertices()
{
    handlesChanged();
    return polygon;
}

void CApron::fixOrientation()
{
    if (polygon.size() < 3)
        return;
    const QPointF& p0 = polygon.at(0);
    const QPointF& p1 = polygon.at(1);
    const QPointF& p2 = polygon.at(2);
    // x east and y south: a negative turn is counter-clockwise on the map.
    const double turn = (p1.x() - p0.x()) * (p2.y() - p1.y()) - (p1.y() - p0.y()) * (p2.x() - p1.x());
    // For (0,0), (0,10), (10,10) the turn is 0*0 - 10*10 = -100, so the order is reversed; (0,0),
    // (10,0), (10,10) gives 100 and stays.
    if (turn < 0)
        std::reverse(polygon.begin(), polygon.end());
}

void CApron::toXml(QDomDocument& document, int, QDomNode& parent) const
{
    QDomElement apron = document.createElement(QStringLiteral("Apron"));
    apron.setAttribute(QStringLiteral("type"), type);
    const QPolygonF corners = cornerPoints();
    for (const QPointF& corner : corners) {
        // Corners are relative to the item, so mapping them includes any move of the whole apron.
        // They are written as whole numbers: 12.6 becomes "13".
        const QPointF plan = mapToScene(corner);
        QDomElement node = document.createElement(QStringLiteral("Node"));
        node.setAttribute(QStringLiteral("x"), QString::number(plan.x(), 'f', 0));
        node.setAttribute(QStringLiteral("z"), QString::number(plan.y(), 'f', 0));
        apron.appendChild(node);
    }
    parent.appendChild(apron);
}

QRectF CApron::boundingRect() const
{
    return polygon.boundingRect().adjusted(-10, -10, 10, 10);
}

void CApron::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Border and imported aprons are tested first, so the mesh setting and the selection brush do
    // not apply to them.
    if (type == ApronBorder) {
        setPen(QPen(isSelected() ? settings->penColorSelected : QColor(Qt::blue)));
    } else if (type == ApronImported) {
        setPen(QPen(Qt::cyan));
    } else if (isSelected()) {
        setPen(QPen(settings->penColorSelected));
        setBrush(QBrush(settings->brushColorSelected));
    } else if (settings->showMesh) {
        setPen(QPen(settings->penColorMesh));
        setBrush(Qt::NoBrush);
    } else {
        setPen(Qt::NoPen);
        setBrush(QBrush(settings->brushColorApron));
    }
    QGraphicsPolygonItem::paint(painter, option, widget);
}

QVariant CApron::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Only becoming selected shows the corners; this also creates the handles of an imported
    // triangle.
    if (change == ItemSelectedHasChanged && value.toBool())
        setVerticesVisible(true);
    else if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        handlesChanged();
    return QGraphicsPolygonItem::itemChange(change, value);
}
