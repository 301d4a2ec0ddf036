#include "cdialoglatlon.h"

#include "angles.h"
#include "ui_cdialoglatlon.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

const double poleArcsec = 324000.0;

// The arc-second fields take free text. Anything that is not a finite number reads as 0: "inf"
// or "1e300" would otherwise never leave the normalisation below, and the window would hang.
double readArcsec(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString arcsecText(double arcsec)
{
    return QStringLiteral("%1").arg(arcsec, 0, 'f', 2);
}

QString degreeText(double degrees)
{
    return QStringLiteral("%1°").arg(degrees, 0, 'f', 5);
}

} // namespace

CDialogLatLon::CDialogLatLon(QWidget* parent) : QDialog(parent), ui(new Ui::CDialogLatLon)
{
    ui->setupUi(this);
}

CDialogLatLon::~CDialogLatLon()
{
    delete ui;
}

void CDialogLatLon::setLatLon(double latArcsec, double lonArcsec)
{
    lat = latArcsec;
    lon = lonArcsec;
    m_givenLat = latArcsec;
    m_givenLon = lonArcsec;

    // Filling the boxes one after the other must not rebuild the position from boxes that still
    // hold the previous one, even when one of them has the focus.
    const QSignalBlocker blockNS(ui->cbNS);
    const QSignalBlocker blockLatDeg(ui->sbLatDeg);
    const QSignalBlocker blockLatMin(ui->sbLatMin);
    const QSignalBlocker blockLatSec(ui->sbLatSec);
    const QSignalBlocker blockEW(ui->cbEW);
    const QSignalBlocker blockLonDeg(ui->sbLonDeg);
    const QSignalBlocker blockLonMin(ui->sbLonMin);
    const QSignalBlocker blockLonSec(ui->sbLonSec);

    showLatText();
    double latDeg = lat / 3600.0;
    if (latDeg > 0.0) {
        ui->cbNS->setCurrentIndex(0);
    } else {
        ui->cbNS->setCurrentIndex(1);
        latDeg = -latDeg;
    }
    showDms(latDeg, ui->sbLatDeg, ui->sbLatMin, ui->sbLatSec);

    showLonText();
    double lonDeg = arcsecPlusMinusHalfTurn(lon) / 3600.0;
    if (lonDeg > 0.0) {
        ui->cbEW->setCurrentIndex(0);
    } else {
        ui->cbEW->setCurrentIndex(1);
        lonDeg = -lonDeg;
    }
    showDms(lonDeg, ui->sbLonDeg, ui->sbLonMin, ui->sbLonSec);
}

void CDialogLatLon::reject()
{
    lat = m_givenLat;
    lon = m_givenLon;
    QDialog::reject();
}

void CDialogLatLon::showDms(double degrees, QSpinBox* deg, QSpinBox* min, QDoubleSpinBox* sec)
{
    deg->setValue(int(std::trunc(degrees)));
    const double minutes = (degrees - std::floor(degrees)) * 60.0;
    min->setValue(int(std::floor(minutes)));
    sec->setValue((minutes - std::trunc(minutes)) * 60.0);
}

void CDialogLatLon::showLatText()
{
    ui->edLat->setText(arcsecText(lat));
    ui->edLat_2->setText(degreeText(lat / 3600.0));
}

void CDialogLatLon::showLonText()
{
    ui->edLon->setText(arcsecText(lon));
    ui->edLon_2->setText(degreeText(arcsecPlusMinusHalfTurn(lon) / 3600.0));
}

// The slots run only for the user's own edits: a box changed by the program does not have the focus.

void CDialogLatLon::on_sbLatDeg_valueChanged(int latD)
{
    if (!ui->sbLatDeg->hasFocus())
        return;
    updateLat(std::abs(latD) * 3600.0 + ui->sbLatMin->value() * 60.0 + ui->sbLatSec->value());
}

void CDialogLatLon::on_sbLatMin_valueChanged(int min)
{
    if (!ui->sbLatMin->hasFocus())
        return;
    updateLat(std::abs(ui->sbLatDeg->value()) * 3600.0 + min * 60.0 + ui->sbLatSec->value());
}

void CDialogLatLon::on_sbLatSec_valueChanged(double sec)
{
    if (!ui->sbLatSec->hasFocus())
        return;
    updateLat(std::abs(ui->sbLatDeg->value()) * 3600.0 + ui->sbLatMin->value() * 60.0 + sec);
}

void CDialogLatLon::on_sbLonDeg_valueChanged(int lonD)
{
    if (!ui->sbLonDeg->hasFocus())
        return;
    updateLon(std::abs(lonD) * 3600.0 + ui->sbLonMin->value() * 60.0 + ui->sbLonSec->value());
}

void CDialogLatLon::on_sbLonMin_valueChanged(int min)
{
    if (!ui->sbLonMin->hasFocus())
        return;
    updateLon(std::abs(ui->sbLonDeg->value()) * 3600.0 + min * 60.0 + ui->sbLonSec->value());
}

void CDialogLatLon::on_sbLonSec_valueChanged(double sec)
{
    if (!ui->sbLonSec->hasFocus())
        return;
    updateLon(std::abs(ui->sbLonDeg->value()) * 3600.0 + ui->sbLonMin->value() * 60.0 + sec);
}

void CDialogLatLon::on_cbEW_currentIndexChanged(int)
{
    if (!ui->cbEW->hasFocus())
        return;
    updateLon(readArcsec(ui->edLon->text()));
}

void CDialogLatLon::on_cbNS_currentIndexChanged(int)
{
    if (!ui->cbNS->hasFocus())
        return;
    updateLat(readArcsec(ui->edLat->text()));
}

void CDialogLatLon::updateLat(double arcsec)
{
    // The degree box reaches 90 so that the northernmost airports can be shown, which also lets
    // 90 degrees and some minutes be entered; no latitude lies beyond the pole.
    const double magnitude = std::min(std::fabs(arcsec), poleArcsec);
    lat = ui->cbNS->currentIndex() == 0 ? magnitude : -magnitude;
    showLatText();
}

void CDialogLatLon::updateLon(double arcsec)
{
    // More than 180 degrees in one hemisphere comes back as 360 degrees minus the entry, in the
    // same hemisphere; a west longitude of 0 is kept as a full turn.
    const double magnitude = std::fabs(arcsecPlusMinusHalfTurn(arcsec));
    lon = ui->cbEW->currentIndex() == 0 ? magnitude : kArcsecPerTurn - magnitude;
    showLonText();
}
