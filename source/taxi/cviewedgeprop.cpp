#include "cviewedgeprop.h"

#include "csceneryglobalvar.h"
#include "ui_cviewedgeprop.h"

#include <QEvent>

CViewEdgeProp::CViewEdgeProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CViewEdgeProp)
{
    ui->setupUi(this);
}

CViewEdgeProp::~CViewEdgeProp()
{
    delete ui;
}

void CViewEdgeProp::setItem(CEdge* shown)
{
    edge = shown;
    updateView();
}

void CViewEdgeProp::updateView() {}

void CViewEdgeProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
