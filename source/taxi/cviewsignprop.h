#pragma once

#include <QWidget>

class CTaxiSign;
class CSceneryGlobalVar;
namespace Ui {
class CViewSignProp;
}

// The property panel of a taxiway sign of the 2D plan, a page of the side panel's property stack.
class CViewSignProp : public QWidget
{
    Q_OBJECT

public:
    explicit CViewSignProp(QWidget* parent = nullptr);
    ~CViewSignProp() override;

    // Shows the item; the panel keeps it, without owning it, until the next call.
    void setItem(CTaxiSign* sign);
    void updateView();

    CSceneryGlobalVar* settings;
    Ui::CViewSignProp* ui;
    CTaxiSign* sign = nullptr;

protected:
    void changeEvent(QEvent* event) override;
};
