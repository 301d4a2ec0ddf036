// The main window's slots of the 3D projects and the objects' property panel.
#include "mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::enable3DProjectButtons(bool enable)
{
    ui->btn3DProjectSave->setEnabled(enable);
    ui->btn3DProjectDelete->setEnabled(enable);
    ui->btn3DProjectExport->setEnabled(enable);
    ui->btn3DCloseProject->setEnabled(enable);
}

void MainWindow::sShowObjProperties(QString, bool) {}

void MainWindow::sMapLoadScene() {}

void MainWindow::sRotatePoly(double) {}

void MainWindow::sChange3DObjLat(double) {}

void MainWindow::sChange3DObjLon(double) {}

void MainWindow::on_btn3DProjectNew_clicked() {}

void MainWindow::on_btn3DProjectSave_clicked() {}

void MainWindow::on_btn3DProjectDelete_clicked() {}

void MainWindow::on_btn3DCloseProject_clicked() {}

void MainWindow::on_btnAcceptTranslate_clicked() {}

void MainWindow::on_btnResetTranslate_clicked() {}

void MainWindow::on_ed3DSearchScn_textChanged(const QString&) {}

void MainWindow::on_lv3DSceneDetail_clicked(const QModelIndex&) {}

void MainWindow::on_lv3DSceneList_doubleClicked(const QModelIndex&) {}
