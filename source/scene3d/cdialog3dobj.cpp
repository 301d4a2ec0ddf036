#include "cdialog3dobj.h"

#include "csceneryglobalvar.h"
#include "ui_cdialog3dobj.h"

CDialog3DObj::CDialog3DObj(QWidget* parent)
    : QDialog(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CDialog3DObj)
{
    ui->setupUi(this);
}

CDialog3DObj::~CDialog3DObj()
{
    delete ui;
}
