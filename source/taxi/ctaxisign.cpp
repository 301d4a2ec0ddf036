/*
 * Holds one taxiway sign of the plan, made empty or from its XML element, and draws it as a small
 * box with a line showing its heading. Both constructors go through init() first, so attributes
 * read from the file replace its defaults.
 */
#include "ctaxisign.h"

#include "csceneryglobalvar.h"
#include "itemkind.h"
#include "planitemwatch.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPainter>

#include <cmath>

namespace {

// A number of the project file; what cannot be read as a finite number reads as 0.
double readNumber(const QDomElement& element, const QString& attribute)
{
    bool ok = false;
    const double value = element.attribute(attribute, QStringLiteral("0")).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace

CTaxiSign::CTaxiSign()
{
    init();
}

CTaxiSign::CTaxiSign(const QDomElement& element)
{
    init();
    name = element.attribute(QStringLiteral("name"), QStringLiteral("name"));
    label = element.attribute(QStringLiteral("label"), QStringLiteral("label"));
    setPos(readNumber(element, QStringLiteral("x")), readNumber(element, QStringLiteral("z")));
    heading = readNumber(element, QStringLiteral("heading"));
}

// Tells the watch, through which CTaxiScene drops its pointers to this item.
CTaxiSign::~CTaxiSign()
{
    PlanItemWatch::itemDestroyed(this);
}

void CTaxiSign::init()
{
    settings = CSceneryGlobalVar::instance();
    // The counter is shared through the settings, so the id is one above the last number given
    // out.
    const int id = ++settings->itemCounter;
    setData(1, KindSign);
    setData(2, id);
    setZValue(200);
    setFlags(ItemIsSelectable | ItemIsMovable);
    height = 2;
    width = 10;
    heading = 0;
    label.clear();
}

QDomElement CTaxiSign::toXml(QDomDocument& document) const
{
    QDomElement sign = document.createElement(QStringLiteral("TaxiwaySign"));
    sign.setAttribute(QStringLiteral("label"), label);
    // Rounded to the whole foot: 1234.6 is written as 1235. The scene's y is stored as z.
    sign.setAttribute(QStringLiteral("x"), QString::number(pos().x(), 'f', 0));
    sign.setAttribute(QStringLiteral("z"), QString::number(pos().y(), 'f', 0));
    sign.setAttribute(QStringLiteral("heading"), QString::number(heading, 'f', 0));
    return sign;
}

QRectF CTaxiSign::boundingRect() const
{
    // Centred on the position: 10 by 2 spans -5 to 5 across and -1 to 1 down.
    return QRectF(-(width / 2), -(height / 2), width, height);
}

void CTaxiSign::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(isSelected() ? settings->penColorSelected : settings->penColorNode);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(-(width / 2), -(height / 2), width, height));
    painter->drawLine(QLineF(0, 0, 0, -50));
    // setRotation always announces a geometry change, which schedules another paint: set it only
    // when the heading has changed, or a shown sign would repaint for ever.
    if (std::isfinite(heading) && rotation() != heading)
        setRotation(heading);
}
