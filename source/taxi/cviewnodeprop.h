#pragma once

#include <QWidget>

class CNode;
class CSceneryGlobalVar;
namespace Ui {
class CViewNodeProp;
}

// The property panel of a taxiway node of the 2D plan, a page of the side panel's property stack.
class CViewNodeProp : public QWidget
{
    Q_OBJECT

public:
    explicit CViewNodeProp(QWidget* parent = nullptr);
    ~CViewNodeProp() override;

    // Shows the item; the panel keeps it, without owning it, until the next call.
    void setItem(CNode* node);
    void updateView();

    CSceneryGlobalVar* settings;
    Ui::CViewNodeProp* ui;
    CNode* node = nullptr;

protected:
    void changeEvent(QEvent* event) override;
};
