#pragma once

#include "planitemwatch.h"

#include <QWidget>

class CTaxiSign;
class CSceneryGlobalVar;
class QGraphicsItem;
namespace Ui {
class CViewSignProp;
}

// The property panel of a taxiway sign of the 2D plan, a page of the side panel's property stack.
// The offsets move the sign and the heading turns it, at once.
class CViewSignProp : public QWidget
{
    Q_OBJECT

public:
    explicit CViewSignProp(QWidget* parent = nullptr);
    ~CViewSignProp() override;

    // Shows the item; the panel keeps it, without owning it, until the next call or until the item
    // is destroyed, when the panel empties its fields.
    void setItem(CTaxiSign* sign);
    void updateView();

    CSceneryGlobalVar* settings;
    Ui::CViewSignProp* ui;
    CTaxiSign* sign = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_spinHeading_valueChanged(double value);
    void on_spinOffsetX_valueChanged(double value);
    void on_spinOffsetZ_valueChanged(double value);
    void on_hsHeading_sliderMoved(int position);

private:
    void itemGoing(QGraphicsItem* item);
    void clearView();

    PlanItemWatch::Scoped watch;
};
