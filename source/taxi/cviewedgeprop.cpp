/*
 * Fills a form from an edge and its two end nodes, and applies each edit to them at once. An edit
 * of an offset goes through moveEnd, which moves the node and calls updateView again, while width
 * and check box edits change the edge and then update both nodes. The arcsecond fields feed the
 * degree texts beside them through their textChanged slots. All of this hangs on the edge pointer,
 * which is dropped as soon as the edge or one of its ends goes away.
 */
#include "cviewedgeprop.h"

#include "cedge.h"
#include "cnode.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "panelfield.h"
#include "ui_cviewedgeprop.h"

#include <QEvent>

namespace {

QString arcsecText(double arcsec)
{
    return QStringLiteral("%1").arg(arcsec, 7, 'f', 3, QLatin1Char('0'));
}

} // namespace

CViewEdgeProp::CViewEdgeProp(QWidget* parent)
    : QWidget(parent), settings(CSceneryGlobalVar::instance()), ui(new Ui::CViewEdgeProp),
      watch([this](QGraphicsItem* item) { itemGoing(item); })
{
    ui->setupUi(this);
    PanelField::rangeOverPlan({ui->spinOffZOrg, ui->spinOffXOrg, ui->spinOffZDest, ui->spinOffXDest});
    edge = nullptr;
}

CViewEdgeProp::~CViewEdgeProp()
{
    delete ui;
}

void CViewEdgeProp::setItem(CEdge* shown)
{
    edge = shown;
    updateView();
}

// An edge can be without one of its nodes for a moment, so whatever reads or moves the ends must
// ask here, not just test the edge.
bool CViewEdgeProp::hasEnds() const
{
    return edge && edge->first && edge->last;
}

bool CViewEdgeProp::isRunway() const
{
    // The cast of a null edge gives null, so no edge counts as no runway.
    return dynamic_cast<const CRunway*>(edge) != nullptr;
}

// Needs a non-null end. The node's type is tested as well as the edge's, so an ordinary edge that
// meets a runway end does not round that end either.
void CViewEdgeProp::showEnd(CNode* end, QDoubleSpinBox* offsetZ, QDoubleSpinBox* offsetX)
{
    // The ends of a runway are written back into the airport's runway record from this panel:
    // showing them must not round them. The user's own edits still move them.
    const bool feedBack = !isRunway() && end->type != CNode::NodeEndRunway;
    PanelField::show(offsetZ, end->pos().y(), feedBack);
    PanelField::show(offsetX, end->pos().x(), feedBack);
}

void CViewEdgeProp::updateView()
{
    if (!hasEnds())
        return;
    ui->lblName->setText(edge->name);
    ui->lblOrigine->setText(edge->first->name);
    ui->lblEnd->setText(edge->last->name);
    showEnd(edge->first, ui->spinOffZOrg, ui->spinOffXOrg);
    showEnd(edge->last, ui->spinOffZDest, ui->spinOffXDest);
    // setChecked does not emit clicked, the signal the check box slots listen to, so filling the
    // boxes never writes a flag back.
    ui->cbCenterMarking->setChecked(edge->hasCenterMarking);
    ui->cbCenterLight->setChecked(edge->hasCenterLighting);
    ui->cbSideMarking->setChecked(edge->hasSideMarking);
    ui->cbSideLight->setChecked(edge->hasSideLighting);
    ui->cbPave->setChecked(edge->hasPolygon);
    PanelField::show(ui->spinWidth, edge->width, !isRunway());
    // The texture is not chosen here: the list holds the edge's own and nothing else.
    ui->cbTexture->clear();
    ui->cbTexture->addItem(edge->texture);
    ui->cbTexture->setCurrentIndex(0);
    const PanelField::LatLon source = PanelField::latLonOf(edge->first->pos());
    const PanelField::LatLon dest = PanelField::latLonOf(edge->last->pos());
    // A changed text runs the matching slot, which fills the degree field. The slots need the
    // edge, so setItem has to store it before it calls updateView.
    ui->leSourceLat->setText(arcsecText(source.lat));
    ui->leSourceLon->setText(arcsecText(source.lon));
    ui->leDestLat->setText(arcsecText(dest.lat));
    ui->leDestLon->setText(arcsecText(dest.lon));
}

// The edge's own address is compared first: when it matches, the test stops there and the end
// pointers of an edge being destroyed are not read.
void CViewEdgeProp::itemGoing(QGraphicsItem* item)
{
    if (!edge)
        return;
    // An edge is deleted with its nodes, or keeps going for a moment without one (detaching): either
    // way there is nothing left to show.
    if (item == static_cast<QGraphicsItem*>(edge) || item == edge->first || item == edge->last) {
        // Must come before clearView, so that a slot reached while the boxes go to 0 finds no edge
        // to change.
        edge = nullptr;
        clearView();
    }
}

void CViewEdgeProp::clearView()
{
    const PanelField::HeldSignals held(this);
    for (QLineEdit* edit :
         {ui->lblName, ui->lblOrigine, ui->leSourceLat, ui->leSourceLat3, ui->leSourceLon, ui->leSourceLon3,
          ui->lblEnd, ui->leDestLat, ui->leDestLat3, ui->leDestLon, ui->leDestLon3})
        edit->clear();
    for (QDoubleSpinBox* box :
         {ui->spinOffZOrg, ui->spinOffXOrg, ui->spinOffZDest, ui->spinOffXDest, ui->spinWidth})
        box->setValue(0);
    for (QCheckBox* box :
         {ui->cbCenterMarking, ui->cbSideMarking, ui->cbCenterLight, ui->cbSideLight, ui->cbPave})
        box->setChecked(false);
    ui->cbTexture->clear();
}

void CViewEdgeProp::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void CViewEdgeProp::on_leDestLon_textChanged(const QString& text)
{
    if (edge)
        ui->leDestLon3->setText(settings->longitudeToDms(text.toDouble(), true));
}

void CViewEdgeProp::on_leDestLat_textChanged(const QString& text)
{
    if (edge)
        ui->leDestLat3->setText(settings->latitudeToDms(text.toDouble(), true));
}

void CViewEdgeProp::on_leSourceLon_textChanged(const QString& text)
{
    if (edge)
        ui->leSourceLon3->setText(settings->longitudeToDms(text.toDouble(), true));
}

void CViewEdgeProp::on_leSourceLat_textChanged(const QString& text)
{
    if (edge)
        ui->leSourceLat3->setText(settings->latitudeToDms(text.toDouble(), true));
}

void CViewEdgeProp::on_spinWidth_valueChanged(double value)
{
    if (!hasEnds())
        return;
    // Stored before the updates, so that whatever they read from the edge is already the new
    // width.
    edge->width = value;
    edge->updateEnd(edge->first);
    edge->updateEnd(edge->last);
    edge->first->updateGeometry(true);
    edge->last->updateGeometry(true);
}

// Shared by the five check boxes, each of which passes the member it stands for. Both end nodes
// are updated, since the edge belongs to the two of them.
void CViewEdgeProp::setFlag(bool CEdge::*flag, bool checked)
{
    if (!hasEnds())
        return;
    edge->*flag = checked;
    edge->first->updateGeometry(true);
    edge->last->updateGeometry(true);
}

void CViewEdgeProp::on_cbPave_clicked(bool checked)
{
    setFlag(&CEdge::hasPolygon, checked);
}

void CViewEdgeProp::on_cbSideLight_clicked(bool checked)
{
    setFlag(&CEdge::hasSideLighting, checked);
}

void CViewEdgeProp::on_cbCenterLight_clicked(bool checked)
{
    setFlag(&CEdge::hasCenterLighting, checked);
}

void CViewEdgeProp::on_cbCenterMarking_clicked(bool checked)
{
    setFlag(&CEdge::hasCenterMarking, checked);
}

void CViewEdgeProp::on_cbSideMarking_clicked(bool checked)
{
    setFlag(&CEdge::hasSideMarking, checked);
}

// The geometry is updated only once the node stands at its new place, and updateView then renews
// the arcsecond and degree fields.
void CViewEdgeProp::moveEnd(CNode* end, double x, double y)
{
    end->setPos(x, y);
    end->updateGeometry(true);
    updateView();
}

void CViewEdgeProp::on_spinOffXDest_valueChanged(double value)
{
    // The other coordinate is read from the node, not from its box: while updateView fills the
    // boxes one after another, that box may still show the previous edge.
    if (hasEnds())
        moveEnd(edge->last, value, edge->last->pos().y());
}

void CViewEdgeProp::on_spinOffZDest_valueChanged(double value)
{
    if (hasEnds())
        moveEnd(edge->last, edge->last->pos().x(), value);
}

void CViewEdgeProp::on_spinOffXOrg_valueChanged(double value)
{
    if (hasEnds())
        moveEnd(edge->first, value, edge->first->pos().y());
}

void CViewEdgeProp::on_spinOffZOrg_valueChanged(double value)
{
    if (hasEnds())
        moveEnd(edge->first, edge->first->pos().x(), value);
}
