#pragma once

#include "cobject3d.h"

#include <QPointer>
#include <QWidget>

class CGLWidget;
class CSceneryGlobalVar;
namespace Ui {
class CView3DProp;
}

// The property panel of a placed 3D object: its names, models, position and heading. The main
// window listens to the position and heading boxes and applies them to the open 3D project.
class CView3DProp : public QWidget
{
    Q_OBJECT

public:
    explicit CView3DProp(QWidget* parent = nullptr);
    ~CView3DProp() override;

    // Shows the object; the panel keeps it, without owning it, until the next call. The pointer
    // clears itself when the project deletes the object. With no object the panel is emptied.
    void setItem(CObject3D* shown);
    void updateView();
    void loadModels(CObject3D* shown);
    // The preview of the day model, in the frame under the form, made the first time the panel is
    // shown or has a model to show: an OpenGL view is costly to create and turns every widget
    // around it into a window of its own, and many sessions never show this panel.
    CGLWidget* preview();

    CSceneryGlobalVar* settings;
    Ui::CView3DProp* ui;
    QPointer<CObject3D> object;

signals:
    void changed3D(bool value);

private slots:
    void on_spinHeading_valueChanged(double value);
    void on_hsHeading_sliderMoved(int position);
    void on_cbL100_toggled(bool checked);
    void on_cbL10_toggled(bool checked);
    void on_cbL1_toggled(bool checked);
    void on_pbChg3DType_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearView();
    void setHeading(double heading);
    void setPositionStep(double arcsec);

    CGLWidget* m_preview = nullptr;
};
