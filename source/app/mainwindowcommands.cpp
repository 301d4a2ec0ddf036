// The window's own commands: the about boxes, the options dialog, the side panel switch, the
// coupling of the tool strip, the scene tabs and the side panel's tool box, the script tests and
// the placeholder.

#include "mainwindow.h"

#include "cdialogoption.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "maptype.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QMessageBox>

namespace {

// The release the about box names; the window title names the version number alone.
const char* const kVersionText = "0.1 - Novembre 2013";

// The pages the coupling moves between: the tool strip's project tabs, the scene tabs, and the
// tool box pages listing the scenes.
constexpr int kMenu3DProject = 0;
constexpr int kMenu2DProject = 1;
constexpr int kScene3D = 0;
constexpr int kScene2D = 1;
constexpr int kPageScenery2D = 1;
constexpr int kPageScenery3D = 2;

} // namespace

void (*MainWindow::aboutQtBox)(QWidget* parent, const QString& title) = &QMessageBox::aboutQt;

void MainWindow::on_actionA_propos_de_Vantor_Scenery_triggered()
{
    // Laid out as QMessageBox::about lays out its box, with the program's icon, but run through
    // the prompt seam like every other box.
    QMessageBox box(QMessageBox::Information, tr("A propos de Vantor Scenery"),
                    tr("Vantor Scenery\nversion %1").arg(QLatin1String(kVersionText)), QMessageBox::Ok, this);
    const QIcon icon = box.windowIcon();
    if (!icon.isNull())
        box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
    CUserPrompt::exec(&box);
}

void MainWindow::on_actionA_propos_de_Qt_triggered()
{
    // An empty title lets Qt name its own box.
    aboutQtBox(this, QString());
}

void MainWindow::on_actionOptions_triggered()
{
    // A fresh dialog each time, so that it shows the settings as they are now. It writes them
    // itself on OK.
    CDialogOption dialog(this);
    if (CUserPrompt::exec(&dialog) != QDialog::Accepted)
        return;
    // The plan reads its colours and sizes at every paint.
    ui->taxiView->viewport()->update();
}

void MainWindow::on_cbShowProperties_triggered()
{
    // The action has already switched its own check mark; the setting decides, and the mark and
    // the panel are set from it.
    settings->showProperties = !settings->showProperties;
    applyShowProperties();
}

void MainWindow::applyShowProperties()
{
    ui->cbShowProperties->setChecked(settings->showProperties);
    // The panel's content is made before the panel is first shown.
    if (settings->showProperties)
        side();
    ui->dockWidget->setVisible(settings->showProperties);
}

// The three selectors show the same kind of work, 3D or 2D. A selector set to the page it already
// shows emits nothing, so a change goes round the three at most once.

void MainWindow::on_tabWScene_currentChanged(int index)
{
    if (index == kScene3D)
        ui->twMenuBar->setCurrentIndex(kMenu3DProject);
    else if (index == kScene2D)
        ui->twMenuBar->setCurrentIndex(kMenu2DProject);
}

void MainWindow::on_twMenuBar_currentChanged(int index)
{
    // The tools tab belongs to neither scene and leaves both where they are.
    if (index == kMenu3DProject) {
        ui->tabWScene->setCurrentIndex(kScene3D);
        side()->toolBox->setCurrentIndex(kPageScenery3D);
    } else if (index == kMenu2DProject) {
        ui->tabWScene->setCurrentIndex(kScene2D);
        side()->toolBox->setCurrentIndex(kPageScenery2D);
    }
}

void MainWindow::panel_toolBox_currentChanged(int index)
{
    // The airport, properties and 3D object pages serve both kinds of work.
    if (index == kPageScenery2D)
        ui->twMenuBar->setCurrentIndex(kMenu2DProject);
    else if (index == kPageScenery3D)
        ui->twMenuBar->setCurrentIndex(kMenu3DProject);
}

// The script tests lie in group boxes that start-up hides for good; they serve the developer only.

void MainWindow::on_btnTestScript_clicked()
{
    runTestScript(MapType::Map3D);
}

void MainWindow::on_btnTestScript2D_clicked()
{
    runTestScript(MapType::Map2D);
}

void MainWindow::runTestScript(int mapType)
{
    QString script;
    // A cancelled question would run an empty script, which does nothing either.
    if (!CUserPrompt::text(this, tr("JavaScript"), tr("Saisir un script"), QStringLiteral("map.setZoom(16);"),
                           &script))
        return;
    evaluateJavaScript(script, mapType);
}

void MainWindow::sNotYet()
{
    CUserPrompt::information(this, tr("Attention"), tr("Fonction non implémentée"), QMessageBox::Ok);
}
