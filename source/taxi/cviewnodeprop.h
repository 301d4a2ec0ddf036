#pragma once

#include "planitemwatch.h"

#include <QWidget>

class CNode;
class CSceneryGlobalVar;
class QGraphicsItem;
namespace Ui {
class CViewNodeProp;
}

// The property panel of a taxiway node of the 2D plan, a page of the side panel's property stack.
// Every edit acts on the node at once.
class CViewNodeProp : public QWidget
{
    Q_OBJECT

public:
    explicit CViewNodeProp(QWidget* parent = nullptr);
    ~CViewNodeProp() override;

    // Shows the item; the panel keeps it, without owning it, until the next call or until the item
    // is destroyed, when the panel empties its fields.
    void setItem(CNode* node);
    void updateView();

    CSceneryGlobalVar* settings;
    Ui::CViewNodeProp* ui;
    CNode* node = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_comboType_currentIndexChanged(int index);
    void on_spinLineRwy_valueChanged(int value);
    void on_spinOffsetX_valueChanged(double value);
    void on_spinRadius_valueChanged(int value);
    void on_spinOffsetZ_valueChanged(double value);
    void on_leLat_valueChanged(double value);
    void on_leLon_valueChanged(double value);

private:
    void itemGoing(QGraphicsItem* item);
    void clearView();

    PlanItemWatch::Scoped watch;
};
