#include "cviewapronprop.h"

#include "csceneryglobalvar.h"
#include "ui_cviewapronprop.h"

#include <QEvent>

CViewApronProp::CViewApronProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CViewApronProp)
{
    ui->setupUi(this);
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

void CViewApronProp::updateView() {}

void CViewApronProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
