#pragma once

#include "planitemwatch.h"

#include <QWidget>

class CEdge;
class CNode;
class CSceneryGlobalVar;
class QDoubleSpinBox;
class QGraphicsItem;
namespace Ui {
class CViewEdgeProp;
}

// The property panel of the edges and runways of the 2D plan, a page of the side panel's property
// stack. Every edit acts on the edge or its end nodes at once.
class CViewEdgeProp : public QWidget
{
    Q_OBJECT

public:
    explicit CViewEdgeProp(QWidget* parent = nullptr);
    ~CViewEdgeProp() override;

    // Shows the item; the panel keeps it, without owning it, until the next call or until the item
    // or one of its end nodes is destroyed, when the panel empties its fields.
    void setItem(CEdge* edge);
    void updateView();

    CSceneryGlobalVar* settings;
    Ui::CViewEdgeProp* ui;
    CEdge* edge = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_leDestLon_textChanged(const QString& text);
    void on_leDestLat_textChanged(const QString& text);
    void on_leSourceLon_textChanged(const QString& text);
    void on_leSourceLat_textChanged(const QString& text);
    void on_spinWidth_valueChanged(double value);
    void on_cbPave_clicked(bool checked);
    void on_cbSideLight_clicked(bool checked);
    void on_cbCenterLight_clicked(bool checked);
    void on_cbCenterMarking_clicked(bool checked);
    void on_cbSideMarking_clicked(bool checked);
    void on_spinOffXDest_valueChanged(double value);
    void on_spinOffZDest_valueChanged(double value);
    void on_spinOffXOrg_valueChanged(double value);
    void on_spinOffZOrg_valueChanged(double value);

private:
    bool hasEnds() const;
    bool isRunway() const;
    void showEnd(CNode* end, QDoubleSpinBox* offsetZ, QDoubleSpinBox* offsetX);
    void moveEnd(CNode* end, double x, double y);
    void setFlag(bool CEdge::*flag, bool checked);
    void itemGoing(QGraphicsItem* item);
    void clearView();

    PlanItemWatch::Scoped watch;
};
