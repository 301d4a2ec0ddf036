// The main window's slots of the 2D plan: the project list, the plan view's pairing with its map
// page, and the plan controls.
#include "mainwindow.h"

#include "cairport.h"
#include "csceneryglobalvar.h"
#include "ctaxicompiler.h"
#include "ctaxiscene.h"
#include "maptype.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QSqlRelationalTableModel>
#include <QTransform>

void MainWindow::fill2DProjectList()
{
    // A cancelled folder question leaves no project folder; "" would otherwise read as ".".
    if (settings->dirProject.path().isEmpty())
        return;
    // The folder itself (its "." entry) and every entry directly inside it, but not its parent.
    const QFileInfoList entries =
        settings->dirProject.entryInfoList(QDir::AllEntries | QDir::NoDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!entry.isDir())
            continue;
        const QDir folder(entry.filePath(), QStringLiteral("*.xml"), QDir::Unsorted);
        for (const QFileInfo& match : folder.entryInfoList())
            ui->lw2DSceneList->addItem(match.filePath());
    }
    ui->lw2DSceneList->sortItems(Qt::AscendingOrder);
}

void MainWindow::enable2DProjectControls(bool enable)
{
    ui->btn2DProjectSave->setEnabled(enable);
    ui->btn2DProjectClose->setEnabled(enable);
    ui->btnUpdateTXI->setEnabled(enable);
    ui->btnDelTaxi->setEnabled(enable);
    ui->gb2DZoom->setEnabled(enable);
    ui->gb2DInsert->setEnabled(enable);
    ui->gb2DTaxi->setEnabled(enable);
    ui->gb2DPoly->setEnabled(enable);
    // Borders and signs are read from project files only.
    ui->btnInsertSign->setEnabled(false);
    ui->btnInsertBorder->setEnabled(false);
}

void MainWindow::init2DView()
{
    // Called for every plan opened: one connection is enough.
    connect(taxiScene, SIGNAL(aSetMainButton()), this, SLOT(sSetMainButton()), Qt::UniqueConnection);
    connect(taxiScene, SIGNAL(aViewProperties(QGraphicsItem*)), this, SLOT(sViewProperties(QGraphicsItem*)),
            Qt::UniqueConnection);
    const double scale = 1.0 / settings->cosRefLat / 7.82;
    ui->taxiView->setTransform(QTransform::fromScale(scale, scale));
    const int zoom = 16;
    evaluateJavaScript(QStringLiteral("map.setZoom(%1);").arg(zoom), MapType::Map2D);
    updateZoomLabel(ui->taxiView->transform().m11(), zoom);
}

void MainWindow::clear2DScene()
{
    // The rubber line is the window's, and is shown again by the next insertion.
    if (taxiScene->rubberLine && taxiScene->rubberLine->scene())
        taxiScene->removeItem(taxiScene->rubberLine);
    taxiScene->clear();
    settings->itemCounter = 0;
    enable2DProjectControls(false);
}

void MainWindow::updateZoomLabel(double viewScale, int mapZoom)
{
    zoomLabel->setText(tr("Zoom %1 - %2").arg(viewScale, 0, 'f', 4).arg(mapZoom));
}

void MainWindow::sItemChanged() {}

void MainWindow::sWheelZoom(int) {}

void MainWindow::sSetMainButton() {}

void MainWindow::sViewProperties(QGraphicsItem*) {}

void MainWindow::sMousePosLbl(QPointF) {}

void MainWindow::on_btn2DProjectOpen_clicked() {}

void MainWindow::on_btn2DProjectNew_clicked() {}

void MainWindow::on_btn2DProjectSave_clicked() {}

void MainWindow::on_btn2DProjectClose_clicked() {}

void MainWindow::on_btnUpdateTXI_clicked()
{
    QSqlRelationalTableModel* apt = airport ? airport->aptModel : nullptr;
    if (!apt || apt->rowCount() == 0)
        return;
    const QString ukey = apt->data(apt->index(0, 1), Qt::EditRole).toString();
    const QString iden = apt->data(apt->index(0, 3), Qt::EditRole).toString();
    CTaxiCompiler::compile(taxiScene, settings->cosRefLat, settings->connTXY, ukey, iden,
                           [this] { return deleteTaxiways(); });
}

bool MainWindow::deleteTaxiways()
{
    QSqlRelationalTableModel* apt = airport ? airport->aptModel : nullptr;
    if (!apt || apt->rowCount() == 0)
        return false;
    const QString ukey = apt->data(apt->index(0, 1), Qt::EditRole).toString();
    return airport->deleteData(ukey, 10) && airport->deleteData(ukey, 11);
}

void MainWindow::on_btnZoomIn_clicked() {}

void MainWindow::on_btnZoomOut_clicked() {}

void MainWindow::on_btnInsertApron_clicked() {}

void MainWindow::on_btnInsertBorder_clicked() {}

void MainWindow::on_btnInsertTaxi_clicked() {}

void MainWindow::on_btnInsertSign_clicked() {}

void MainWindow::on_btnReadPolyFromDB_clicked() {}

void MainWindow::on_btnCleanPolyFromDB_clicked() {}

void MainWindow::on_cbShowCenterMarking_clicked() {}

void MainWindow::on_cbShowCenterLighting_clicked() {}

void MainWindow::on_cbShowSideMarking_clicked() {}

void MainWindow::on_cbShowSideLighting_clicked() {}

void MainWindow::on_cbShowNode_clicked() {}

void MainWindow::on_cbShowMesh_clicked() {}

void MainWindow::on_twNodeEdge_itemClicked(QTreeWidgetItem*, int) {}

void MainWindow::on_lw2DSceneList_itemDoubleClicked(QListWidgetItem*) {}

void MainWindow::on_btnDelTaxi_clicked() {}

void MainWindow::on_btnExportTaxiPoly_clicked()
{
    // The export reports its outcome itself.
    if (airport)
        airport->exportTXY();
}
