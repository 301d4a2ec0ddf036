#include "cviewsignprop.h"

#include "csceneryglobalvar.h"
#include "ui_cviewsignprop.h"

#include <QEvent>

CViewSignProp::CViewSignProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CViewSignProp)
{
    ui->setupUi(this);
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

void CViewSignProp::updateView() {}

void CViewSignProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
