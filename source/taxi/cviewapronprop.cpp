/*
 * Shows one polygon of the plan in a form and writes the user's edits straight back to it. setItem
 * stores the polygon, updateView fills the fields from it, and the slots, which setupUi connects
 * by their names, change it and refresh the view. They share the apron pointer, which is null
 * while nothing is shown, so each slot tests it first.
 */
#include "cviewapronprop.h"

#include "capron.h"
#include "csceneryglobalvar.h"
#include "panelfield.h"
#include "ui_cviewapronprop.h"

#include <QEvent>

CViewApronProp::CViewApronProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CViewApronProp),
      watch([this](QGraphicsItem* item) { itemGoing(item); })
{
    ui->setupUi(this);
    PanelField::rangeOverPlan({ui->spinOffsetZ, ui->spinOffsetX});
}

CViewApronProp::~CViewApronProp()
{
    delete ui;
}

void CViewApronProp::setItem(CApron* shown)
{
    apron = shown;
    updateView();
}

void CViewApronProp::updateView()
{
    if (!apron)
        return;
    ui->edName->setText(apron->name);
    PanelField::show(ui->spinOffsetZ, apron->pos().y(), true);
    PanelField::show(ui->spinOffsetX, apron->pos().x(), true);
    const PanelField::LatLon position = PanelField::latLonOf(apron->pos());
    ui->edLat->setText(settings->latitudeToDms(position.lat, true));
    ui->edLon->setText(settings->longitudeToDms(position.lon, true));
}

void CViewApronProp::itemGoing(QGraphicsItem* item)
{
    // The item reported may be another one, so the addresses are compared.
    if (apron && item == static_cast<QGraphicsItem*>(apron)) {
        // Dropped before the fields are emptied, so that a slot still reached cannot move the
        // polygon to 0.
        apron = nullptr;
        clearView();
    }
}

void CViewApronProp::clearView()
{
    const PanelField::HeldSignals held(this);
    for (QLineEdit* edit : {ui->edName, ui->edLat, ui->edLat2, ui->edLat3, ui->edLon, ui->edLon2, ui->edLon3})
        edit->clear();
    ui->spinOffsetZ->setValue(0);
    ui->spinOffsetX->setValue(0);
}

void CViewApronProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void CViewApronProp::on_comboBox_currentIndexChanged(int index)
{
    if (!apron || index < 0)
        return;
    apron->type = index;
}

void CViewApronProp::on_spinOffsetX_valueChanged(double value)
{
    if (!apron)
        return;
    apron->setX(value);
    // Brings latitude and longitude along. This does not loop, because a spin box emits
    // valueChanged only when its value differs.
    updateView();
}

void CViewApronProp::on_spinOffsetZ_valueChanged(double value)
{
    if (!apron)
        return;
    apron->setY(value);
    updateView();
}
