#include "cview3dprop.h"

#include "cobject3d.h"
#include "csceneryglobalvar.h"
#include "ui_cview3dprop.h"

CView3DProp::CView3DProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CView3DProp)
{
    ui->setupUi(this);
}

CView3DProp::~CView3DProp()
{
    delete ui;
}

void CView3DProp::setItem(CObject3D* shown)
{
    object = shown;
    updateView();
    loadModels(shown);
}

void CView3DProp::updateView() {}

void CView3DProp::loadModels(CObject3D*) {}

void CView3DProp::setHeading(double heading)
{
    // Filling the panel must not act on the object, hence the settings' switch.
    if (!settings->prop3DEnabled || !object)
        return;
    object->yori = heading;
    emit changed3D(true);
    updateView();
}

void CView3DProp::on_spinHeading_valueChanged(double value)
{
    setHeading(value);
}

void CView3DProp::on_hsHeading_sliderMoved(int position)
{
    setHeading(position);
}

void CView3DProp::setPositionStep(double arcsec)
{
    ui->sbLat->setSingleStep(arcsec);
    ui->sbLon->setSingleStep(arcsec);
}

void CView3DProp::on_cbL100_toggled(bool checked)
{
    if (checked)
        setPositionStep(1.0);
}

void CView3DProp::on_cbL10_toggled(bool checked)
{
    if (checked)
        setPositionStep(0.1);
}

void CView3DProp::on_cbL1_toggled(bool checked)
{
    if (checked)
        setPositionStep(0.01);
}

void CView3DProp::on_pbChg3DType_clicked() {}
