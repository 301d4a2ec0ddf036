// The main window's side of the airport records: the forms of the "Aéroport" page bound to the
// airport object's models, their buttons, choosing, creating and deleting an airport, and the
// position dialog of the six position fields.

#include "mainwindow.h"

#include "airportcolumns.h"
#include "cairport.h"
#include "cdialoglatlon.h"
#include "csceneryglobalvar.h"
#include "ctaxiscene.h"
#include "cuserprompt.h"
#include "maptype.h"
#include "planprojection.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QDebug>
#include <QGraphicsLineItem>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRelationalTableModel>

#include <cmath>

namespace {


// The record tables, as removeShownRecord names them.
enum RecordTable { TableCom, TableRwy, TableIls };

const char* const kDirtyStyle = "QToolButton {background-color: rgb(255, 118, 108)}";
const char* const kCleanStyle = "QToolButton {}";

QVariant cell(const QAbstractItemModel* model, int row, int column)
{
    return model->data(model->index(row, column), Qt::EditRole);
}

struct Mapping
{
    QWidget* widget;
    int column;
};

void addMappings(QDataWidgetMapper* mapper, std::initializer_list<Mapping> mappings)
{
    for (const Mapping& m : mappings)
        mapper->addMapping(m.widget, m.column);
}

QString submitStyle(bool dirty)
{
    return QLatin1String(dirty ? kDirtyStyle : kCleanStyle);
}

} // namespace

// ---- Forms ----

void MainWindow::setupAirportForms()
{
    // The models, the mappers with their delegates and the two type lookups come from the airport
    // object; the widgets are ours.
    airport->createModels(this);
    const QSqlDatabase gen = QSqlDatabase::database(settings->connGEN);

    if (QSqlTableModel* types = airport->aptModel()->relationModel(AptAtyp)) {
        side()->leApt_atyp->setModel(types);
        side()->leApt_atyp->setModelColumn(types->fieldIndex(QStringLiteral("name")));
    }
    aptCountryModel = new QSqlQueryModel(this);
    aptCountryModel->setQuery(QStringLiteral("SELECT cuid FROM CTY"), gen);
    // A country beyond the model's first batch must be found too.
    while (aptCountryModel->canFetchMore())
        aptCountryModel->fetchMore();
    side()->leApt_ctry->setModel(aptCountryModel);
    addMappings(airport->aptMapper(), {{side()->leApt_ukey, AptUkey},
                                       {side()->leApt_iden, AptIden},
                                       {side()->leApt_name, AptName},
                                       {side()->leApt_ctry, AptCtry},
                                       {side()->leApt_atyp, AptAtyp},
                                       {side()->leApt_alat, AptAlat},
                                       {side()->leApt_alon, AptAlon},
                                       {side()->leApt_aele, AptAele},
                                       {side()->leApt_amag, AptAmag}});

    if (QSqlTableModel* types = airport->comModel()->relationModel(ComCtyp)) {
        side()->leCom_ctyp->setModel(types);
        side()->leCom_ctyp->setModelColumn(types->fieldIndex(QStringLiteral("name")));
    }
    addMappings(
        airport->comMapper(),
        {{side()->leCom_cnam, ComCnam}, {side()->leCom_ctyp, ComCtyp}, {side()->leCom_frq1, ComFrq1}});
    side()->cbCOMList->setModel(airport->comModel());
    side()->cbCOMList->setModelColumn(ComCnam);

    addMappings(airport->rwyMapper(), {{side()->leRwy_rlen, RwyRlen},
                                       {side()->leRwy_rwid, RwyRwid},
                                       {side()->leRwy_rhid, RwyRhid},
                                       {side()->leRwy_rhla, RwyRhla},
                                       {side()->leRwy_rhlo, RwyRhlo},
                                       {side()->leRwy_rhht, RwyRhht},
                                       {side()->leRwy_rhhd, RwyRhhd},
                                       {side()->leRwy_rhmh, RwyRhmh},
                                       {side()->leRwy_rlid, RwyRlid},
                                       {side()->leRwy_rlla, RwyRlla},
                                       {side()->leRwy_rllo, RwyRllo},
                                       {side()->leRwy_rlht, RwyRlht},
                                       {side()->leRwy_rlhd, RwyRlhd},
                                       {side()->leRwy_rlmh, RwyRlmh}});
    side()->cbRwyList->setModel(airport->rwyModel());
    side()->cbRwyList->setModelColumn(RwyRlid);

    addMappings(airport->ilsMapper(), {{side()->leIls_irwy, IlsIrwy},
                                       {side()->leIls_iils, IlsIils},
                                       {side()->leIls_name, IlsName},
                                       {side()->leIls_ialt, IlsIalt},
                                       {side()->leIls_freq, IlsFreq}});
    side()->cbILSList->setModel(airport->ilsModel());
    side()->cbILSList->setModelColumn(IlsIils);

    // A press on the text of a spin box reaches its line edit, not the box the constructor
    // watches; the position dialog must open there too.
    for (QDoubleSpinBox* box : {side()->leApt_alat, side()->leApt_alon, side()->leRwy_rhla,
                                side()->leRwy_rhlo, side()->leRwy_rlla, side()->leRwy_rllo}) {
        if (QLineEdit* text = box->findChild<QLineEdit*>())
            text->installEventFilter(this);
    }
}

void MainWindow::updateSubmitStyles()
{
    side()->btnAptSubmit->setStyleSheet(submitStyle(airport->aptDirty));
    side()->btnComSubmit->setStyleSheet(submitStyle(airport->comDirty));
    side()->btnIlsSubmit->setStyleSheet(submitStyle(airport->ilsDirty));
    side()->btnRwySubmit->setStyleSheet(submitStyle(airport->rwyDirty));
    side()->btnSubmitAllApt->setStyleSheet(
        submitStyle(airport->aptDirty || airport->comDirty || airport->rwyDirty || airport->ilsDirty));
}

void MainWindow::markAptDirty()
{
    if (!airport || fillingForms || !side()->frameApt2->isEnabled())
        return;
    airport->aptDirty = true;
    updateSubmitStyles();
}

void MainWindow::markComDirty()
{
    if (airport && !fillingForms && side()->frameCom2->isEnabled() && !navigating) {
        airport->comDirty = true;
        updateSubmitStyles();
    }
    navigating = false;
}

void MainWindow::markRwyDirty()
{
    if (!airport || fillingForms || !side()->frameRunway2->isEnabled())
        return;
    airport->rwyDirty = true;
    updateSubmitStyles();
}

void MainWindow::markIlsDirty()
{
    if (!airport || fillingForms || !side()->frameIls2->isEnabled())
        return;
    airport->ilsDirty = true;
    updateSubmitStyles();
}

void MainWindow::commitFocusedField()
{
    // A field hands its value to the model when it loses the focus. A submit from a button's
    // shortcut leaves the focus where it is, so the field still being edited is committed here, or
    // its value would be left out.
    QDataWidgetMapper* const mappers[] = {airport->aptMapper(), airport->comMapper(), airport->rwyMapper(),
                                          airport->ilsMapper()};
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        for (QDataWidgetMapper* mapper : mappers) {
            const int column = mapper->mappedSection(w);
            if (column < 0)
                continue;
            const int row = mapper->currentIndex();
            if (row >= 0)
                mapper->itemDelegate()->setModelData(w, mapper->model(), mapper->model()->index(row, column));
            return;
        }
    }
}

void MainWindow::showFirstRecords()
{
    // A model that was selected again has left its mapper without a row: later edits would go
    // nowhere. Moving the forms changes no record, so it marks nothing.
    fillingForms = true;
    airport->aptMapper()->toFirst();
    airport->comMapper()->toFirst();
    airport->rwyMapper()->toFirst();
    airport->ilsMapper()->toFirst();
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
    side()->cbILSList->setCurrentIndex(airport->ilsMapper()->currentIndex());
    fillingForms = false;
}

void MainWindow::enableRecordFrames(bool newAirport)
{
    for (QWidget* frame :
         {side()->frameApt, side()->frameCom, side()->frameRunway, side()->frameIls, side()->frameApt2})
        frame->setEnabled(true);
    side()->frameCom2->setEnabled(!newAirport && airport->comModel()->rowCount() > 0);
    side()->frameRunway2->setEnabled(newAirport || airport->rwyModel()->rowCount() > 0);
    side()->frameIls2->setEnabled(!newAirport && airport->ilsModel()->rowCount() > 0);
}

// ---- Submit, revert, delete ----

void MainWindow::panel_btnSubmitAllApt_clicked()
{
    commitFocusedField();
    if (side()->leApt_iden->text().isEmpty()) {
        CUserPrompt::warning(nullptr, tr("Saisie incomplète"),
                             tr("Vous devez saisir le code OACI avant de sauvegarder."));
        return;
    }
    const bool saved = airport->submitAllApt();
    showFirstRecords();
    if (saved)
        updateSubmitStyles();
}

void MainWindow::panel_btnAptSubmit_clicked()
{
    commitFocusedField();
    const QString keyBefore = airport->ukey;
    if (!airport->submitApt())
        return;
    // A new key was written with every table of the airport, which were all read again.
    if (airport->ukey != keyBefore)
        showFirstRecords();
    airport->aptDirty = false;
    updateSubmitStyles();
}

void MainWindow::panel_btnComSubmit_clicked()
{
    commitFocusedField();
    if (airport->submitCom()) {
        airport->comDirty = false;
        updateSubmitStyles();
    }
}

void MainWindow::panel_btnRwySubmit_clicked()
{
    commitFocusedField();
    if (airport->submitRwy()) {
        airport->rwyDirty = false;
        updateSubmitStyles();
    }
}

void MainWindow::panel_btnIlsSubmit_clicked()
{
    commitFocusedField();
    if (airport->submitIls()) {
        airport->ilsDirty = false;
        updateSubmitStyles();
    }
}

namespace {

// Drops the cached changes of the row the mapper shows and shows its stored values again, a value
// typed but not yet handed to the model included.
void revertShownRow(QSqlTableModel* model, QDataWidgetMapper* mapper)
{
    const int row = mapper->currentIndex();
    if (row >= 0)
        model->revertRow(row);
    // Reverting a record never submitted removes its row.
    if (mapper->currentIndex() < 0)
        mapper->toFirst();
    mapper->revert();
}

} // namespace

// Each revert drops the changes of the shown row only; the flag then tells whether other rows of
// the table still hold changes, so that none is written unseen by a later submit.

void MainWindow::panel_btnAptRevert_clicked()
{
    if (!airport->aptDirty)
        return;
    revertShownRow(airport->aptModel(), airport->aptMapper());
    airport->aptDirty = airport->aptModel()->isDirty();
    updateSubmitStyles();
}

void MainWindow::panel_btnComRevert_clicked()
{
    if (!airport->comDirty)
        return;
    revertShownRow(airport->comModel(), airport->comMapper());
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
    airport->comDirty = airport->comModel()->isDirty();
    updateSubmitStyles();
}

void MainWindow::panel_btnRwyRevert_clicked()
{
    if (!airport->rwyDirty)
        return;
    revertShownRow(airport->rwyModel(), airport->rwyMapper());
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
    airport->refreshRwy();
    airport->rwyDirty = airport->rwyModel()->isDirty();
    updateSubmitStyles();
}

void MainWindow::panel_btnIlsRevert_clicked()
{
    if (!airport->ilsDirty)
        return;
    revertShownRow(airport->ilsModel(), airport->ilsMapper());
    side()->cbILSList->setCurrentIndex(airport->ilsMapper()->currentIndex());
    airport->ilsDirty = airport->ilsModel()->isDirty();
    updateSubmitStyles();
}

bool MainWindow::removeShownRecord(int table, const QString& question)
{
    QSqlTableModel* model = nullptr;
    QDataWidgetMapper* mapper = nullptr;
    bool (CAirport::*submit)() = nullptr;
    bool* dirty = nullptr;
    switch (table) {
    case TableCom:
        model = airport->comModel(), mapper = airport->comMapper(), submit = &CAirport::submitCom;
        dirty = &airport->comDirty;
        break;
    case TableRwy:
        model = airport->rwyModel(), mapper = airport->rwyMapper(), submit = &CAirport::submitRwy;
        dirty = &airport->rwyDirty;
        break;
    default:
        model = airport->ilsModel(), mapper = airport->ilsMapper(), submit = &CAirport::submitIls;
        dirty = &airport->ilsDirty;
        break;
    }
    const int row = mapper->currentIndex();
    if (model->rowCount() == 0 || row < 0)
        return false;
    const QString ident = cell(airport->aptModel(), 0, AptIden).toString();
    if (CUserPrompt::warning(this, QStringLiteral("Attention"), question.arg(ident),
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    model->removeRow(row);
    mapper->submit();
    // A refused removal waits in the cache for the next submit of the table, and says so.
    if (!(airport->*submit)())
        *dirty = true;
    return true;
}

void MainWindow::panel_btnComDel_clicked()
{
    if (!removeShownRecord(TableCom, tr("Vous allez supprimer une fréquence COM de l'aéroport %1.\n"
                                        "L'opération est irréversible.\nVoulez vous continuer ?")))
        return;
    if (airport->comModel()->rowCount() == 0) {
        // The emptied fields are no change of the user's.
        fillingForms = true;
        airport->comMapper()->revert();
        fillingForms = false;
        side()->frameCom2->setEnabled(false);
    }
    updateSubmitStyles();
}

void MainWindow::panel_btnRwyDel_clicked()
{
    if (!removeShownRecord(TableRwy,
                           tr("Vous allez supprimer une piste l'aéroport %1.\n Voulez vous continuer ?")))
        return;
    airport->refreshRwy();
    if (airport->rwyModel()->rowCount() == 0)
        side()->frameRunway2->setEnabled(false);
    updateSubmitStyles();
}

void MainWindow::panel_btnIlsDel_clicked()
{
    if (!removeShownRecord(TableIls,
                           tr("Vous allez supprimer un ILS de l'aéroport %1.\n Voulez vous continuer ?")))
        return;
    airport->drawIls();
    if (airport->ilsModel()->rowCount() == 0) {
        // The emptied fields are no change of the user's.
        fillingForms = true;
        airport->ilsMapper()->revert();
        fillingForms = false;
        side()->frameIls2->setEnabled(false);
    }
    updateSubmitStyles();
}

// ---- Lists, previous and next ----

void MainWindow::panel_cbCOMList_currentIndexChanged(int index)
{
    if (airport && airport->comMapper())
        airport->comMapper()->setCurrentIndex(index);
}

void MainWindow::panel_cbRwyList_currentIndexChanged(int index)
{
    if (airport && airport->rwyMapper())
        airport->rwyMapper()->setCurrentIndex(index);
}

void MainWindow::panel_cbILSList_currentIndexChanged(int index)
{
    if (airport && airport->ilsMapper())
        airport->ilsMapper()->setCurrentIndex(index);
}

void MainWindow::panel_btnComPrev_clicked()
{
    navigating = true;
    airport->comMapper()->toPrevious();
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
}

void MainWindow::panel_btnComNext_clicked()
{
    navigating = true;
    airport->comMapper()->toNext();
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
}

void MainWindow::panel_btnRwyPrev_clicked()
{
    airport->rwyMapper()->toPrevious();
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
}

void MainWindow::panel_btnRwyNext_clicked()
{
    airport->rwyMapper()->toNext();
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
}

void MainWindow::panel_btnIlsPrev_clicked()
{
    airport->ilsMapper()->toPrevious();
    side()->cbILSList->setCurrentIndex(airport->ilsMapper()->currentIndex());
}

void MainWindow::panel_btnIlsNext_clicked()
{
    airport->ilsMapper()->toNext();
    side()->cbILSList->setCurrentIndex(airport->ilsMapper()->currentIndex());
}

// ---- New records ----

void MainWindow::panel_btnComAdd_clicked()
{
    airport->newCom();
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
    side()->frameCom2->setEnabled(true);
    airport->comDirty = true;
    updateSubmitStyles();
}

void MainWindow::panel_btnRwyAdd_clicked()
{
    airport->newRwy();
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
    side()->frameRunway2->setEnabled(true);
    airport->editable = true;
    airport->rwyDirty = true;
    updateSubmitStyles();
    airport->refreshRwy();
}

void MainWindow::addIls(bool highEnd)
{
    // An ILS belongs to the runway shown in the runway form.
    if (airport->rwyMapper()->currentIndex() < 0)
        return;
    const QString end = highEnd ? airport->newIlsHi() : airport->newIlsLo();
    side()->cbILSList->setCurrentIndex(airport->ilsMapper()->currentIndex());
    side()->frameIls2->setEnabled(true);
    airport->drawIls();
    CUserPrompt::information(this, QString(), tr("Un ILS a été ajouté à la piste %1").arg(end));
    markIlsDirty();
}

void MainWindow::panel_btnILSHi_clicked()
{
    addIls(true);
}

void MainWindow::panel_btnILSLo_clicked()
{
    addIls(false);
}

// ---- Change slots of the form fields ----

void MainWindow::panel_leApt_ukey_textChanged(const QString&)
{
    markAptDirty();
}

void MainWindow::panel_leApt_iden_textChanged(const QString&)
{
    markAptDirty();
}

void MainWindow::panel_leApt_name_textChanged(const QString&)
{
    markAptDirty();
}

void MainWindow::panel_leApt_atyp_currentIndexChanged(int)
{
    markAptDirty();
}

void MainWindow::panel_leApt_ctry_currentIndexChanged(int)
{
    markAptDirty();
}

void MainWindow::panel_leApt_aele_valueChanged(double)
{
    markAptDirty();
}

void MainWindow::panel_leApt_amag_valueChanged(double)
{
    markAptDirty();
}

void MainWindow::panel_leApt_alat_valueChanged(double)
{
    if (!airport || !airport->comMapper() || fillingForms)
        return;
    airport->updateComPositions();
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
    markAptDirty();
}

void MainWindow::panel_leApt_alon_valueChanged(double)
{
    if (!airport || !airport->comMapper() || fillingForms)
        return;
    airport->updateComPositions();
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
    markAptDirty();
}

void MainWindow::panel_leCom_cnam_textChanged(const QString&)
{
    markComDirty();
}

void MainWindow::panel_leCom_frq1_valueChanged(double)
{
    markComDirty();
}

void MainWindow::panel_leRwy_rwid_valueChanged(int)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rhid_textChanged(const QString&)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rhht_valueChanged(double)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rhhd_valueChanged(double)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rhmh_valueChanged(double)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rhdt_valueChanged(int)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rlid_textChanged(const QString&)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rlht_valueChanged(double)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rlhd_valueChanged(double)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rlmh_valueChanged(double)
{
    markRwyDirty();
}

void MainWindow::panel_leRwy_rlth_valueChanged(int)
{
    markRwyDirty();
}

void MainWindow::panel_leIls_irwy_textChanged(const QString&)
{
    markIlsDirty();
}

void MainWindow::panel_leIls_iils_textChanged(const QString&)
{
    markIlsDirty();
}

void MainWindow::panel_leIls_name_textChanged(const QString&)
{
    markIlsDirty();
}

void MainWindow::panel_leIls_ialt_valueChanged(double)
{
    markIlsDirty();
}

void MainWindow::panel_leIls_freq_valueChanged(double)
{
    markIlsDirty();
}

// ---- Choosing, creating and deleting an airport ----

bool MainWindow::hasUnsavedAirportEdits() const
{
    if (!airport || !airport->hasModels())
        return false;
    // A position dragged on the map goes into a model's cache without a flag; it is an edit all the
    // same.
    return airport->aptDirty || airport->comDirty || airport->rwyDirty || airport->ilsDirty ||
           airport->aptModel()->isDirty() || airport->comModel()->isDirty() ||
           airport->rwyModel()->isDirty() || airport->ilsModel()->isDirty();
}

bool MainWindow::confirmCloseAirport()
{
    if (!hasUnsavedAirportEdits())
        return false;
    // Each button does what it says; the default keeps everything as it is.
    const QMessageBox::StandardButton answer = CUserPrompt::warning(
        nullptr, QStringLiteral("Attention"),
        tr("Des modifications ont été effectuées.\nEtes vous sur de fermer %1 ?\n").arg(airport->iden),
        QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    switch (answer) {
    case QMessageBox::Discard:
        return false;
    case QMessageBox::SaveAll: {
        commitFocusedField();
        // As "Enregistre tout": an airport without its ICAO code is not saved, and nothing goes.
        if (side()->leApt_iden->text().isEmpty()) {
            CUserPrompt::warning(nullptr, tr("Saisie incomplète"),
                                 tr("Vous devez saisir le code OACI avant de sauvegarder."));
            return true;
        }
        const bool saved = airport->submitAllApt();
        showFirstRecords();
        if (!saved)
            return true;
        updateSubmitStyles();
        return false;
    }
    default:
        // Cancel, and a box closed without an answer: the airport stays with its changes.
        return true;
    }
}

void MainWindow::clearPlanItems()
{
    // An insertion under way holds pointers into the plan; it ends first, as Escape ends it.
    taxiScene->endInsertion();
    // The rubber line belongs to the scene only while an insertion is under way and must survive
    // the clearing.
    if (QGraphicsLineItem* rubber = taxiScene->rubberLine) {
        if (rubber->scene() == taxiScene)
            taxiScene->removeItem(rubber);
    }
    taxiScene->clear();
    // Nothing is left to save.
    taxiScene->modified = false;
    update2DSaveStyle();
}

void MainWindow::sShowAptProperties(QString name)
{
    if (!airport)
        return;
    if (!airport->iden.isEmpty() && confirmCloseAirport())
        return;
    if (name == airport->iden)
        return;
    const QString key = airport->ukeyFromIden(name);
    if (key.isEmpty())
        return;
    if (confirmClosePlan())
        return;

    clearPlanItems();
    airport->iden = name;
    airport->editable = false;
    airport->selectAirportData(key);
    airport->addRunwaysToScene();
    init2DView();
    airport->refreshRwy();
    enableAptExportButtons(true);
    airport->centerMap();
    airport->setLastApt();
    // What filling the forms marked is not a change of the user's.
    airport->clearDirty();
    updateSubmitStyles();
    airport->drawIls();
    side()->toolBox->setCurrentIndex(2);
    enableRecordFrames(false);

    const double latD = cell(airport->aptModel(), 0, AptAlat).toDouble() / 3600.0;
    const double lonD = cell(airport->aptModel(), 0, AptAlon).toDouble() / 3600.0;
    centerGoogleMap(latD, lonD, MapType::Map2D);
    centerGoogleMap(latD, lonD, MapType::Map3D);
    // The 2D page keeps the zoom init2DView paired with the plan's scale; another zoom there would
    // draw the plan at the wrong size over its map.
    evaluateJavaScript(QStringLiteral("map.setZoom(14);"), MapType::Map3D);
    ui->tabWScene->setCurrentIndex(0);
}

void MainWindow::panel_edSearchApt_editingFinished()
{
    // A box shown from here takes the focus from the field, which finishes its editing again.
    if (searchingApt || !airport)
        return;
    const QString code = side()->edSearchApt->text().toUpper();
    if (code.isEmpty())
        return;
    searchingApt = true;
    QSqlQuery query(QSqlDatabase::database(settings->connGEN));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM APT WHERE iden = ?"));
    query.addBindValue(code);
    if (!query.exec())
        qWarning() << "MainWindow::panel_edSearchApt_editingFinished" << query.lastError().text();
    const bool known = query.next() && query.value(0).toInt() > 0;
    if (known) {
        sShowAptProperties(code);
        side()->toolBox->setCurrentIndex(0);
        airport->setLastApt();
    } else {
        CUserPrompt::information(this, tr("aéroport"), tr("L'aéroport %1 est inconnu").arg(code));
    }
    searchingApt = false;
}

void MainWindow::sMapNewApt(double latD, double lonD)
{
    // The page runs a script from the network: a position that is no position creates nothing.
    if (!airport || !std::isfinite(latD) || !std::isfinite(lonD) || std::fabs(latD) > 90.0)
        return;
    if (confirmCloseAirport() || confirmClosePlan())
        return;
    QString key;
    if (!CUserPrompt::text(this, tr("Nom du nouvel aéroport"),
                           tr("Saisissez la clé unique du nouvel aéroport :\nPar exemple FR99999"),
                           QStringLiteral("FR99999"), &key))
        return;
    key = key.trimmed().toUpper();
    if (key.isEmpty())
        return;
    // Records of other tables find their airport by this key: a second airport under it would
    // merge with the first.
    if (airport->aptKeyExists(key)) {
        CUserPrompt::warning(this, QStringLiteral("Attention"),
                             tr("La clé %1 existe déjà dans GEN.db.\n"
                                "L'aéroport n'a pas été créé.")
                                 .arg(key));
        return;
    }
    QString ident;
    if (!CUserPrompt::text(this, tr("OACI du nouvel aéroport"),
                           tr("Saisissez le code OACI du nouvel aéroport"), QStringLiteral("OACI"), &ident))
        return;
    ident = ident.trimmed().toUpper();
    if (ident.isEmpty())
        return;

    // The plan of the previous airport must not stay under the new one.
    clear2DScene();
    airport->newApt(key, ident, latD, lonD);
    // The new airport is the current one on the map too, before its marker is made draggable.
    airport->setLastApt();
    side()->toolBox->setCurrentIndex(2);
    airport->setEditable(true);
    airport->refreshRwy();
    enableRecordFrames(true);
    side()->cbRwyList->setCurrentIndex(airport->rwyMapper()->currentIndex());
    side()->toolBox->setCurrentIndex(0);
    // The new airport has no frequency or ILS yet; only its airport and runway rows wait.
    airport->clearDirty();
    airport->aptDirty = true;
    airport->rwyDirty = true;
    updateSubmitStyles();
}

void MainWindow::panel_btnAptAdd_clicked()
{
    double latD = 0;
    double lonD = 0;
    // A page that yields no centre (still loading, failed) gives no place for an airport.
    if (read3DCenter(&latD, &lonD))
        sMapNewApt(latD, lonD);
}

void MainWindow::panel_btnAptDel_clicked()
{
    // The airport deleted is the one chosen or created, named by its stored key: what the key
    // field holds may be an edit not yet submitted.
    if (airport->ukey.isEmpty())
        return;
    const QMessageBox::StandardButton answer = CUserPrompt::warning(
        this, QStringLiteral("Attention"),
        tr("Vous allez supprimer l'intégralité de l'aéroport %1 dans GEN.db.\n Voulez vous continuer ?")
            .arg(airport->iden),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    // The plan goes with the airport, whether its deletion succeeds or not.
    if (answer != QMessageBox::Yes || confirmClosePlan())
        return;
    const bool deleted = airport->deleteShownAirport();
    clear2DScene();
    enable2DProjectControls(false);
    if (!deleted)
        return;
    // The models are empty now; nothing of the deleted airport can be saved back.
    for (QWidget* frame : {side()->frameApt, side()->frameApt2, side()->frameCom, side()->frameCom2,
                           side()->frameRunway, side()->frameRunway2, side()->frameIls, side()->frameIls2})
        frame->setEnabled(false);
    enableAptExportButtons(false);
    airport->refreshRwy();
    updateSubmitStyles();
    // The map shows the country as the database now holds it, and no current airport.
    sReadDataSQL();
    airport->setLastApt();
}

// ---- Position dialog ----

bool MainWindow::editPositionOnPress(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !airport || !airport->aptMapper())
        return false;
    QObject* pressed = watched;
    if (qobject_cast<QLineEdit*>(watched))
        pressed = watched->parent();

    struct Pair
    {
        QDoubleSpinBox* lat;
        QDoubleSpinBox* lon;
        QDataWidgetMapper* mapper;
        bool runway;
    };
    const Pair pairs[] = {{side()->leApt_alat, side()->leApt_alon, airport->aptMapper(), false},
                          {side()->leRwy_rhla, side()->leRwy_rhlo, airport->rwyMapper(), true},
                          {side()->leRwy_rlla, side()->leRwy_rllo, airport->rwyMapper(), true}};
    const Pair* pair = nullptr;
    for (const Pair& p : pairs) {
        if (pressed == p.lat || pressed == p.lon)
            pair = &p;
    }
    // A disabled form or a form without a record has no position to edit.
    if (!pair || !pair->lat->isEnabled() || pair->mapper->currentIndex() < 0)
        return false;

    CDialogLatLon dialog(this);
    dialog.setLatLon(pair->lat->value(), pair->lon->value());
    if (CUserPrompt::exec(&dialog) != QDialog::Accepted)
        return false;
    if (!std::isfinite(dialog.lat) || !std::isfinite(dialog.lon))
        return true;
    pair->lat->setValue(dialog.lat);
    pair->lon->setValue(dialog.lon);
    // The pair goes into the record at once, as the boxes show it: the frequencies and ILS that
    // follow it read the record, not the boxes.
    QAbstractItemModel* model = pair->mapper->model();
    const int row = pair->mapper->currentIndex();
    model->setData(model->index(row, pair->mapper->mappedSection(pair->lat)), pair->lat->value());
    model->setData(model->index(row, pair->mapper->mappedSection(pair->lon)), pair->lon->value());

    if (pair->runway) {
        airport->rwyDirty = true;
        updateSubmitStyles();
        airport->updateIlsPositions();
        side()->cbILSList->setCurrentIndex(airport->ilsMapper()->currentIndex());
        airport->drawIls();
        return true;
    }
    settings->setReferencePoint(pair->lat->value(), pair->lon->value());
    sCenterAt();
    airport->setLastApt();
    airport->aptDirty = true;
    updateSubmitStyles();
    airport->updateComPositions();
    side()->cbCOMList->setCurrentIndex(airport->comMapper()->currentIndex());
    return true;
}
