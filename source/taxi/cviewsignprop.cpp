/*
 * Shows one plan sign in the panel's fields and writes edits straight back into it. Picking a sign
 * or editing a field ends in updateView, which reads the sign afresh; the boxes it fills may
 * signal their own slots, so it can run nested inside itself. The slots do nothing while no sign
 * is held, which is the state after the held sign is destroyed.
 */
#include "cviewsignprop.h"

#include "csceneryglobalvar.h"
#include "ctaxisign.h"
#include "panelfield.h"
#include "ui_cviewsignprop.h"

#include <QEvent>

CViewSignProp::CViewSignProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CViewSignProp),
      watch([this](QGraphicsItem* item) { itemGoing(item); })
{
    ui->setupUi(this);
    PanelField::rangeOverPlan({ui->spinOffsetZ, ui->spinOffsetX});
}

CViewSignProp::~CViewSignProp()
{
    delete ui;
}

void CViewSignProp::setItem(CTaxiSign* shown)
{
    sign = shown;
    updateView();
}

void CViewSignProp::updateView()
{
    if (!sign)
        return;
    const PanelField::LatLon position = PanelField::latLonOf(sign->pos());
    ui->lblLat->setText(settings->latitudeToDms(position.lat, true));
    ui->lblLon->setText(settings->longitudeToDms(position.lon, true));
    // If the box rounds the value, its slot moves the sign and a nested refresh rewrites the
    // labels above from the rounded position. The nesting ends because setValue with an unchanged
    // value sends no signal.
    PanelField::show(ui->spinOffsetZ, sign->pos().y(), true);
    PanelField::show(ui->spinOffsetX, sign->pos().x(), true);
    PanelField::show(ui->spinHeading, sign->heading, true);
    // setValue sends no sliderMoved, so the slider never writes back; a heading read from a file
    // may lie beyond its range.
    ui->hsHeading->setValue(int(std::trunc(PanelField::bounded(ui->hsHeading, sign->heading))));
    // The id is padded to two places: 7 gives "Sign 7", 12 gives "Sign12".
    ui->lblName->setText(QStringLiteral("Sign%1").arg(sign->data(2).toInt(), 2, 10, QLatin1Char(' ')));
    ui->lblText->setText(sign->label);
}

void CViewSignProp::itemGoing(QGraphicsItem* item)
{
    // Other items' destructions are reported here too; the pointer is only compared, never
    // followed.
    if (sign && item == static_cast<QGraphicsItem*>(sign)) {
        sign = nullptr;
        clearView();
    }
}

void CViewSignProp::clearView()
{
    const PanelField::HeldSignals held(this);
    for (QLineEdit* edit : {ui->lblName, ui->lblLat, ui->lblLon, ui->lblText})
        edit->clear();
    for (QDoubleSpinBox* box : {ui->spinOffsetZ, ui->spinOffsetX, ui->spinHeading})
        box->setValue(0);
    ui->hsHeading->setValue(0);
}

void CViewSignProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void CViewSignProp::on_spinHeading_valueChanged(double value)
{
    if (!sign)
        return;
    sign->heading = value;
    updateView();
}

void CViewSignProp::on_spinOffsetX_valueChanged(double value)
{
    if (!sign)
        return;
    sign->setX(value);
    updateView();
}

void CViewSignProp::on_spinOffsetZ_valueChanged(double value)
{
    if (!sign)
        return;
    sign->setY(value);
    updateView();
}

void CViewSignProp::on_hsHeading_sliderMoved(int position)
{
    if (!sign)
        return;
    // The refresh carries the slider's whole number into the heading box.
    sign->heading = position;
    updateView();
}
