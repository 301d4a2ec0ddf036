/*
 * Shows one node in a form and applies the edits to it at once. updateView copies the node into
 * the boxes; edits of the offsets, radius and line value change the node, update its geometry and,
 * for the offsets, refresh the form. Latitude and longitude run one way: they are worked out from
 * the position, and their slots only derive the texts beside them. The node pointer is null while
 * nothing is shown, and the slots then do nothing.
 */
#include "cviewnodeprop.h"

#include "cnode.h"
#include "csceneryglobalvar.h"
#include "panelfield.h"
#include "ui_cviewnodeprop.h"

#include <QEvent>

namespace {

// Arcseconds to decimal degrees with six decimals: 162000 gives "45.000000".
QString degreesText(double arcsec)
{
    return QStringLiteral("%1").arg(arcsec / kArcsecPerDegree, 7, 'f', 6, QLatin1Char('0'));
}

} // namespace

CViewNodeProp::CViewNodeProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CViewNodeProp),
      watch([this](QGraphicsItem* item) { itemGoing(item); })
{
    ui->setupUi(this);
    PanelField::rangeOverPlan({ui->spinOffsetZ, ui->spinOffsetX});
}

CViewNodeProp::~CViewNodeProp()
{
    delete ui;
}

void CViewNodeProp::setItem(CNode* shown)
{
    node = shown;
    updateView();
}

void CViewNodeProp::updateView()
{
    if (!node)
        return;
    // A runway end is written back into the airport's runway record from this panel: showing it must
    // not round it. The user's own edits of its boxes still move it.
    const bool feedBack = node->type != CNode::NodeEndRunway;
    ui->leName->setText(node->name);
    PanelField::show(ui->spinOffsetZ, node->pos().y(), feedBack);
    PanelField::show(ui->spinOffsetX, node->pos().x(), feedBack);
    PanelField::showWhole(ui->spinRadius, node->radius, feedBack);
    PanelField::showWhole(ui->spinLineRwy, node->lineRwy, feedBack);
    PanelField::showIndex(ui->comboType, node->type, feedBack);
    const PanelField::LatLon position = PanelField::latLonOf(node->pos());
    // These two boxes hold arcseconds; a changed value runs the slots that write the degree texts.
    ui->leLat->setValue(position.lat);
    ui->leLon->setValue(position.lon);
}

void CViewNodeProp::itemGoing(QGraphicsItem* item)
{
    if (node && item == static_cast<QGraphicsItem*>(node)) {
        // Cleared first, or a slot reached from clearView could move the dying node to 0.
        node = nullptr;
        clearView();
    }
}

void CViewNodeProp::clearView()
{
    const PanelField::HeldSignals held(this);
    for (QLineEdit* edit : {ui->leName, ui->lineEdit, ui->leLat2, ui->leLat3, ui->leLon2, ui->leLon3})
        edit->clear();
    for (QDoubleSpinBox* box : {ui->leLat, ui->leLon, ui->spinOffsetZ, ui->spinOffsetX})
        box->setValue(0);
    ui->spinRadius->setValue(0);
    ui->spinLineRwy->setValue(0);
    ui->comboType->setCurrentIndex(0);
}

void CViewNodeProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The form empties the type list and fills it again; neither step is a choice of the user.
        const int shownType = node ? node->type : ui->comboType->currentIndex();
        {
            // Refilling an emptied combo box selects its first entry. Without the blocker, a node
            // of type 2 would see -1, which the slot ignores, and then 0, which it would store as
            // the new type.
            const QSignalBlocker blocker(ui->comboType);
            ui->retranslateUi(this);
        }
        PanelField::showIndex(ui->comboType, shownType, false);
    }
}

void CViewNodeProp::on_comboType_currentIndexChanged(int index)
{
    // An index of -1 means that no entry is selected, which is not a type.
    if (!node || index < 0)
        return;
    node->type = index;
}

void CViewNodeProp::on_spinLineRwy_valueChanged(int value)
{
    if (!node)
        return;
    node->lineRwy = value;
    node->updateGeometry(true);
}

void CViewNodeProp::on_spinOffsetX_valueChanged(double value)
{
    if (!node)
        return;
    // Changes x alone. The geometry follows the move, and updateView comes last to show the new
    // latitude and longitude.
    node->setX(value);
    node->updateGeometry(true);
    updateView();
}

void CViewNodeProp::on_spinRadius_valueChanged(int value)
{
    if (!node)
        return;
    node->radius = value;
    node->updateGeometry(true);
}

void CViewNodeProp::on_spinOffsetZ_valueChanged(double value)
{
    if (!node)
        return;
    node->setY(value);
    node->updateGeometry(true);
    updateView();
}

void CViewNodeProp::on_leLat_valueChanged(double value)
{
    if (!node)
        return;
    // Derives both texts from the one arcsecond value: degrees, minutes and seconds here, decimal
    // degrees below. The node itself is not moved.
    ui->leLat3->setText(settings->latitudeToDms(value, true));
    ui->leLat2->setText(degreesText(value));
}

void CViewNodeProp::on_leLon_valueChanged(double value)
{
    if (!node)
        return;
    ui->leLon3->setText(settings->longitudeToDms(value, true));
    ui->leLon2->setText(degreesText(value));
}
