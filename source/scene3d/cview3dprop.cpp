#include "cview3dprop.h"

#include "angles.h"
#include "cdialog3dobj.h"
#include "cglwidget.h"
#include "cmodel3d.h"
#include "cobject3d.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "planprojection.h"
#include "ui_cdialog3dobj.h"
#include "ui_cview3dprop.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cmath>

CView3DProp::CView3DProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CView3DProp)
{
    ui->setupUi(this);
}

CView3DProp::~CView3DProp()
{
    // The preview's parts are the panel's.
    if (m_preview) {
        qDeleteAll(m_preview->parts);
        m_preview->parts.clear();
    }
    delete ui;
}

CGLWidget* CView3DProp::preview()
{
    if (!m_preview) {
        m_preview = new CGLWidget(ui->frameOpenGL);
        m_preview->setObjectName(QStringLiteral("viewOpenGL"));
        ui->verticalLayoutOpenGL->addWidget(m_preview);
        // A child added to a shown frame stays hidden until it is shown itself.
        if (ui->frameOpenGL->isVisible())
            m_preview->show();
    }
    return m_preview;
}

void CView3DProp::showEvent(QShowEvent* event)
{
    preview();
    QWidget::showEvent(event);
}

void CView3DProp::setItem(CObject3D* shown)
{
    object = shown;
    if (shown)
        updateView();
    else
        clearView();
    loadModels(shown);
}

void CView3DProp::clearView()
{
    // Emptying the panel is no edit: the boxes' listeners must not take their zeros for one.
    const QSignalBlocker heading(ui->spinHeading);
    const QSignalBlocker slider(ui->hsHeading);
    const QSignalBlocker lat(ui->sbLat);
    const QSignalBlocker lon(ui->sbLon);
    for (QLineEdit* edit : {ui->leTile, ui->edName, ui->edObjName, ui->edObjDesc, ui->edObjmDay,
                            ui->edObjnDay, ui->edLat, ui->edLon})
        edit->clear();
    ui->edType3D->clear();
    ui->spinHeading->setValue(0);
    ui->hsHeading->setValue(0);
    ui->sbLat->setValue(0);
    ui->sbLon->setValue(0);
}

void CView3DProp::updateView()
{
    CObject3D* shown = object.data();
    if (!shown)
        return;
    ui->leTile->setText(QString::number(shown->qgt));
    ui->edName->setText(shown->markerName);
    ui->edObjName->setText(shown->name);
    ui->edObjDesc->setText(shown->desc);
    ui->edObjmDay->setText(shown->mday);
    ui->edObjnDay->setText(shown->nday);

    // A row or an import may hold any number: the wrap costs the same for 1e20 as for 725, and a
    // heading that is no number is shown as north.
    double heading = degreesZeroTo360(shown->yori);
    if (!std::isfinite(heading))
        heading = 0;
    shown->yori = heading;
    // The boxes' signals stay live: a slider drag reaches the project through the spin box.
    ui->spinHeading->setValue(heading);
    ui->hsHeading->setValue(static_cast<int>(heading));

    QSqlQuery query(QSqlDatabase::database(settings->connM3D));
    query.prepare(QStringLiteral("SELECT * FROM SCN WHERE key=?"));
    query.addBindValue(shown->modelType);
    if (query.exec() && query.next())
        ui->edType3D->setText(
            QStringLiteral("%1\n-> %2").arg(query.value(1).toString(), query.value(2).toString()));
    else
        ui->edType3D->clear(); // the previous object's category is not this one's

    double latS = shown->lat;
    double lonS = shown->lon;
    if (shown->usePosition) {
        const QPointF lonLat = sceneToLatLon(shown->pos());
        latS = lonLat.y();
        lonS = lonLat.x();
    }
    ui->edLat->setText(settings->latitudeToDms(latS, true));
    ui->edLon->setText(settings->longitudeToDms(arcsecZeroToTurnInclusive(lonS), true));
    ui->sbLat->setValue(shown->lat);
    ui->sbLon->setValue(arcsecZeroToTurnInclusive(shown->lon));
}

void CView3DProp::loadModels(CObject3D* shown)
{
    // Without a preview yet there is nothing to empty, and the one made later starts with its
    // placeholder.
    if (!shown && !m_preview)
        return;
    CGLWidget* view = preview();
    qDeleteAll(view->parts);
    view->parts.clear();
    if (shown) {
        QSqlQuery query(QSqlDatabase::database(settings->connM3D));
        query.prepare(QStringLiteral("SELECT rowid FROM MOD where name=? AND lod=0 ORDER BY rowid;"));
        query.addBindValue(shown->mday);
        if (query.exec()) {
            while (query.next())
                view->parts << new CModel3D(query.value(0).toInt());
        }
    }
    // Without a part the preview shows its placeholder.
    view->fitToParts();
    view->updateGL();
}

void CView3DProp::setHeading(double heading)
{
    // Filling the panel must not act on the object, hence the settings' switch.
    if (!settings->prop3DEnabled || !object)
        return;
    object->yori = heading;
    emit changed3D(true);
    updateView();
}

void CView3DProp::on_spinHeading_valueChanged(double value)
{
    setHeading(value);
}

void CView3DProp::on_hsHeading_sliderMoved(int position)
{
    setHeading(position);
}

void CView3DProp::setPositionStep(double arcsec)
{
    ui->sbLat->setSingleStep(arcsec);
    ui->sbLon->setSingleStep(arcsec);
}

void CView3DProp::on_cbL100_toggled(bool checked)
{
    if (checked)
        setPositionStep(1.0);
}

void CView3DProp::on_cbL10_toggled(bool checked)
{
    if (checked)
        setPositionStep(0.1);
}

void CView3DProp::on_cbL1_toggled(bool checked)
{
    if (checked)
        setPositionStep(0.01);
}

void CView3DProp::on_pbChg3DType_clicked()
{
    // The chooser is opened for its category table; what it returns does not change the object.
    CDialog3DObj dialog;
    const QString day = ui->edObjmDay->text();
    {
        // The list is filtered once, by the chooser's own search, even for an empty name.
        const QSignalBlocker quiet(dialog.ui->edSearch3D);
        dialog.ui->edSearch3D->setText(day);
    }
    dialog.on_edSearch3D_textChanged(day);
    dialog.ui->type3DView->setVisible(true);
    CUserPrompt::exec(&dialog);
}
