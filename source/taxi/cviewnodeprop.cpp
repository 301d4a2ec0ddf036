#include "cviewnodeprop.h"

#include "csceneryglobalvar.h"
#include "ui_cviewnodeprop.h"

#include <QEvent>

CViewNodeProp::CViewNodeProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CViewNodeProp)
{
    ui->setupUi(this);
}

CViewNodeProp::~CViewNodeProp()
{
    delete ui;
}

void CViewNodeProp::setItem(CNode* shown)
{
    node = shown;
    updateView();
}

void CViewNodeProp::updateView() {}

void CViewNodeProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
