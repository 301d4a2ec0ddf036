#pragma once

#include <QDialog>

namespace Ui {
class CDialogSign;
}

// Asked before a sign is placed in the plan; it asks nothing yet and only answers OK or Cancel.
class CDialogSign : public QDialog
{
    Q_OBJECT

public:
    explicit CDialogSign(QWidget* parent = nullptr);
    ~CDialogSign() override;

    Ui::CDialogSign* ui;

protected:
    void changeEvent(QEvent* event) override;
};
