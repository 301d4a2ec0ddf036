#pragma once

#include <QDialog>
#include <QString>

class CSceneryGlobalVar;
class QLabel;
class QLineEdit;
namespace Ui {
class CDialogOption;
}

// The options dialog: drawing colours of the 2D plan, defaults of new taxiways and the two folders.
// It works on its own copies in the widgets and hands them to the settings object only on OK;
// "scenery.ini" itself is written when the settings object goes away at shutdown.
class CDialogOption : public QDialog
{
    Q_OBJECT

public:
    explicit CDialogOption(QWidget* parent = nullptr);
    ~CDialogOption() override;

private slots:
    void on_toolButton_4_clicked();
    void on_toolButton_3_clicked();
    void on_buttonBox_accepted();
    void on_pushButton_1_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_6_clicked();
    void on_pushButton_7_clicked();
    void on_pushButton_8_clicked();
    void on_pushButton_9_clicked();
    void on_pushButton_10_clicked();
    void on_pushButton_11_clicked();
    void on_pushButton_12_clicked();
    void on_pushButton_13_clicked();
    void on_pushButton_14_clicked();

private:
    // Colour rows are numbered 1 to 14 like their buttons; rows 11 to 14 are spare.
    void pickColor(int row);
    QLabel* swatch(int row) const;
    void pickFolder(QLineEdit* edit, const QString& caption);

    CSceneryGlobalVar* settings;
    // Where a folder picker opens when its line edit does not name an existing folder.
    QString startFolder;
    Ui::CDialogOption* ui;
};
