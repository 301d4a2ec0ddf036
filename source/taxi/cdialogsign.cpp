#include "cdialogsign.h"

#include "ui_cdialogsign.h"

#include <QEvent>

CDialogSign::CDialogSign(QWidget* parent) : QDialog(parent), ui(new Ui::CDialogSign)
{
    // The picture lives in the static library; make sure the linker keeps it.
    Q_INIT_RESOURCE(images);
    ui->setupUi(this);
}

CDialogSign::~CDialogSign()
{
    delete ui;
}

void CDialogSign::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
