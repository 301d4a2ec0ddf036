// The buttons of the CSV exchange: the import, and the exports of the navaids, the waypoints, the
// open 3D project and one 3D model. The work itself is CIODataBase's; each press gets its own.
// Beside them, the import of a 3D model from a Collada file, whose work is CCollada's.

#include "mainwindow.h"

#include "cairport.h"
#include "ccollada.h"
#include "cdialog3dobj.h"
#include "ciodatabase.h"
#include "cscenery3d.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "ui_cdialog3dobj.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QDataWidgetMapper>
#include <QDate>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QSqlRelationalTableModel>

void MainWindow::importCsvFile()
{
    CIODataBase importer;
    importer.importFiles(settings);
    if (!airport || airport->ukey.isEmpty())
        return;
    // The import may have rewritten the shown airport's rows: the forms show them as stored now,
    // and a later save matches the rows that are really there. Reading them again is no change of
    // the user's.
    fillingForms = true;
    airport->reselectUnchanged();
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
    side()->cbILSList->setCurrentIndex(airport->ilsMapper()->currentIndex());
    fillingForms = false;
    side()->frameCom2->setEnabled(airport->comModel()->rowCount() > 0);
    side()->frameRunway2->setEnabled(airport->rwyModel()->rowCount() > 0);
    side()->frameIls2->setEnabled(airport->ilsModel()->rowCount() > 0);
    airport->refreshRwy();
    updateSubmitStyles();
}

void MainWindow::on_btnImportApt_clicked()
{
    importCsvFile();
}

void MainWindow::on_btn3DObjectImport_clicked()
{
    // Any exchange file is accepted here too, not only model lines.
    importCsvFile();
}

void MainWindow::on_btn3DProjectImport_clicked()
{
    importCsvFile();
    // Imported projects show in the list of 3D scenes, sorted as at start-up.
    if (!settings->connOBJ.isEmpty()) {
        sceneListModel->setQuery(QStringLiteral("SELECT DISTINCT scene FROM FNM ORDER BY scene"),
                                 QSqlDatabase::database(settings->connOBJ));
    }
}

namespace {

// The folder of the last Collada file imported while the program runs.
QString& lastColladaFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void MainWindow::on_btnDAEObjectImport_clicked()
{
    // The models' own folder where it exists, else where the user took the last file from.
    QString start = QStringLiteral("G:/Qt/Collada/Model/");
    if (!QFileInfo(start).isDir())
        start = lastColladaFolder().isEmpty() ? settings->dirWork.path() : lastColladaFolder();
    const QString fileName =
        CUserPrompt::openFileName(this, tr("Ouvrir fichier Collada"), start, tr("Fichier Collada (*.dae)"));
    if (fileName.isEmpty())
        return;
    QString name;
    if (!CUserPrompt::text(this, tr("Import Collada"), tr("Nom à donner à l'objet"),
                           CCollada::proposedName(fileName), &name) ||
        name.isEmpty())
        return;
    // The name becomes the model's and, upper-cased, its textures' names, as typed.
    if (!CCollada::isAcceptedName(name)) {
        CUserPrompt::warning(nullptr, tr("Import Collada"), CCollada::nameRefusal(name));
        return;
    }
    lastColladaFolder() = QFileInfo(fileName).absolutePath();
    CCollada(name).createModelFromCollada(fileName);
}

void MainWindow::on_btnExportAllNAV_clicked()
{
    CIODataBase().exportAllNAV(settings->connGEN,
                               CIODataBase::navFileName(settings->dirWork, QDate::currentDate()));
}

void MainWindow::on_btnExportWPT_clicked()
{
    CIODataBase().exportAllWPT(settings->connWPT,
                               CIODataBase::wptFileName(settings->dirWork, QDate::currentDate()));
}

void MainWindow::on_btn3DProjectExport_clicked()
{
    // The button is enabled only while a project is open; without one there is nothing to export.
    if (!scenery3D)
        return;
    const QString scene = scenery3D->sceneName;
    // The scene's folder is made by the export, once it has checked that the name is one plain
    // folder name and that the project exists.
    CIODataBase().exportOBJ(settings->connOBJ, settings->dirProject, scene,
                            CIODataBase::objFileName(settings->dirProject, scene, QDate::currentDate()));
}

void MainWindow::on_btn3DObjectExport_clicked()
{
    CDialog3DObj chooser;
    if (CUserPrompt::exec(&chooser) != QDialog::Accepted)
        return;
    // The day model as chosen or typed; the export finds its night variant itself.
    const QString dayName = chooser.ui->edObjDay->text();
    CIODataBase().exportM3D(settings->connM3D, dayName,
                            CIODataBase::m3dFileName(settings->dirWork, dayName, QDate::currentDate()));
}

// The airport export buttons: the shown airport, whole or one table. Every outcome is reported by
// the export itself.
void MainWindow::panel_btnExportAllApt_clicked()
{
    if (airport)
        airport->exportAirport(0);
}

void MainWindow::panel_btnExportAPT_clicked()
{
    if (airport)
        airport->exportAirport(1);
}

void MainWindow::panel_btnExportRWY_clicked()
{
    if (airport)
        airport->exportAirport(2);
}

void MainWindow::panel_btnExportILS_clicked()
{
    if (airport)
        airport->exportAirport(3);
}

void MainWindow::panel_btnExportCOM_clicked()
{
    if (airport)
        airport->exportAirport(4);
}
