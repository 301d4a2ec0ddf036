#pragma once

#include <QGraphicsPolygonItem>
#include <QPolygonF>
#include <QString>

class CApronVertice;
class CSceneryGlobalVar;
class QDomDocument;
class QDomElement;
class QDomNode;

// A free polygon of the 2D plan: an apron, a triangle read back from the stored pavement, or an
// airport border. Its corners are its child handles (CApronVertice when drawn, CApronHandle when
// read from a project file), in child order, in the apron's item coordinates.
class CApron : public QGraphicsPolygonItem
{
public:
    enum ApronType { ApronNormal = 0, ApronImported = 1, ApronBorder = 2 };

    explicit CApron(QGraphicsItem* parent = nullptr);
    // From an "Apron" element of the project file.
    explicit CApron(const QDomElement& element, QGraphicsItem* parent = nullptr);
    // A triangle read back from the stored pavement, of type ApronImported. A plan can hold tens of
    // thousands of them, so the three handles are only made when they are first shown; until then
    // the three points stand for them.
    CApron(const QPointF& a, const QPointF& b, const QPointF& c, QGraphicsItem* parent = nullptr);
    ~CApron() override;

    CApronVertice* addVertex(const QPointF& p);
    // A new corner at p (apron coordinates) just before the corner `before` in the polygon's order,
    // of the same kind as that corner and shown as it is. Null when `before` is not a corner of this
    // apron.
    QGraphicsRectItem* insertCorner(const QPointF& p, QGraphicsItem* before);
    // The apron whose corner handle the item is, of either kind; null for any other item.
    static CApron* ofCorner(QGraphicsItem* item);
    // A border's handles stay hidden whatever is asked: a border is not reshaped by hand.
    void setVerticesVisible(bool visible);
    // Rebuilds polygon from the handles and returns it.
    QPolygonF polygonFromVertices();
    // Reverses polygon when its first corner turns counter-clockwise on the map.
    void fixOrientation();
    // Appends an "Apron" element holding the corners in plan coordinates; index is not written.
    void toXml(QDomDocument& document, int index, QDomNode& parent) const;

    // Brings polygon and the drawn outline up to date with the handles. The handles call it when
    // they move; whoever reorders the handles (stackBefore) calls it afterwards.
    void handlesChanged();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    CSceneryGlobalVar* settings;
    QPolygonF polygon;
    QString name;
    int type = ApronNormal;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void init();
    QPolygonF cornerPoints() const;
    void createStoredHandles();

    // The corners of a read-back triangle whose handles have not been made yet; empty otherwise.
    QPolygonF storedCorners;
    // While the corners of a project file's polygon are made: the outline is built once, after.
    bool readingCorners = false;
};
