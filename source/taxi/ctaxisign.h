#pragma once

#include <QGraphicsItem>
#include <QString>

class CSceneryGlobalVar;
class QDomDocument;
class QDomElement;

// A taxiway sign of the 2D plan: a small rectangle with a tick toward its heading. The label is kept
// and edited but not drawn.
class CTaxiSign : public QGraphicsItem
{
public:
    CTaxiSign();
    // From a "TaxiwaySign" element of the project file.
    explicit CTaxiSign(const QDomElement& element);
    ~CTaxiSign() override;

    // The "TaxiwaySign" element: label, position and heading; the name is not written.
    QDomElement toXml(QDomDocument& document) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    CSceneryGlobalVar* settings;
    QString name;
    QString label;
    // Degrees clockwise from north.
    double heading;
    // Of the drawn rectangle, in feet.
    int height;
    int width;

private:
    void init();
};
