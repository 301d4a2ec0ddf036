#pragma once

#include "planitemwatch.h"

#include <QWidget>

class CApron;
class CSceneryGlobalVar;
class QGraphicsItem;
namespace Ui {
class CViewApronProp;
}

// The property panel of an apron or border polygon of the 2D plan, a page of the side panel's
// property stack. The offsets move the whole polygon, at once.
class CViewApronProp : public QWidget
{
    Q_OBJECT

public:
    explicit CViewApronProp(QWidget* parent = nullptr);
    ~CViewApronProp() override;

    // Shows the item; the panel keeps it, without owning it, until the next call or until the item
    // is destroyed, when the panel empties its fields.
    void setItem(CApron* apron);
    void updateView();

    CSceneryGlobalVar* settings;
    Ui::CViewApronProp* ui;
    CApron* apron = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_comboBox_currentIndexChanged(int index);
    void on_spinOffsetX_valueChanged(double value);
    void on_spinOffsetZ_valueChanged(double value);

private:
    void itemGoing(QGraphicsItem* item);
    void clearView();

    PlanItemWatch::Scoped watch;
};
