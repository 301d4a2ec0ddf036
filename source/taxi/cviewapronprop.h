#pragma once

#include <QWidget>

class CApron;
class CSceneryGlobalVar;
namespace Ui {
class CViewApronProp;
}

// The property panel of an apron or border polygon of the 2D plan, a page of the side panel's property stack.
class CViewApronProp : public QWidget
{
    Q_OBJECT

public:
    explicit CViewApronProp(QWidget* parent = nullptr);
    ~CViewApronProp() override;

    // Shows the item; the panel keeps it, without owning it, until the next call.
    void setItem(CApron* apron);
    void updateView();

    CSceneryGlobalVar* settings;
    Ui::CViewApronProp* ui;
    CApron* apron = nullptr;

protected:
    void changeEvent(QEvent* event) override;
};
