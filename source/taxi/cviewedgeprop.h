#pragma once

#include <QWidget>

class CEdge;
class CSceneryGlobalVar;
namespace Ui {
class CViewEdgeProp;
}

// The property panel of the edges and runways of the 2D plan, a page of the side panel's property stack.
class CViewEdgeProp : public QWidget
{
    Q_OBJECT

public:
    explicit CViewEdgeProp(QWidget* parent = nullptr);
    ~CViewEdgeProp() override;

    // Shows the item; the panel keeps it, without owning it, until the next call.
    void setItem(CEdge* edge);
    void updateView();

    CSceneryGlobalVar* settings;
    Ui::CViewEdgeProp* ui;
    CEdge* edge = nullptr;

protected:
    void changeEvent(QEvent* event) override;
};
