#include "cdialoglatlon.h"

#include "angles.h"
#include "cuserprompt.h"
#include "ui_cdialoglatlon.h"

#include <QLineEdit>
#include <QLocale>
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

// A number as the user types it: with the decimal point, or in the user's own language.
bool readNumber(QString text, double* value)
{
    text = text.trimmed();
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok)
        v = QLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// The degree fields show their sign after the number; typing it back is no error.
QString withoutDegreeSign(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(QChar(0x00B0)))
        t.chop(1);
    return t;
}

double readDegreesAsArcsec(const QString& text)
{
    const double v = readArcsec(withoutDegreeSign(text)) * 3600.0;
    return std::isfinite(v) ? v : 0.0;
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
    for (QLineEdit* field : {ui->edLat, ui->edLat_2})
        connect(field, &QLineEdit::textEdited, this, [this, field] { m_typedLat = field; });
    for (QLineEdit* field : {ui->edLon, ui->edLon_2})
        connect(field, &QLineEdit::textEdited, this, [this, field] { m_typedLon = field; });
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

    showLatitude();
    showLongitude();
}

void CDialogLatLon::showLatitude()
{
    // Filling the boxes one after the other must not rebuild the position from boxes that still
    // hold the previous one, even when one of them has the focus.
    const QSignalBlocker blockNS(ui->cbNS);
    const QSignalBlocker blockLatDeg(ui->sbLatDeg);
    const QSignalBlocker blockLatMin(ui->sbLatMin);
    const QSignalBlocker blockLatSec(ui->sbLatSec);
    showLatText();
    double latDeg = lat / 3600.0;
    if (latDeg > 0.0) {
        ui->cbNS->setCurrentIndex(0);
    } else {
        ui->cbNS->setCurrentIndex(1);
        latDeg = -latDeg;
    }
    showDms(latDeg, ui->sbLatDeg, ui->sbLatMin, ui->sbLatSec);
}

void CDialogLatLon::showLongitude()
{
    const QSignalBlocker blockEW(ui->cbEW);
    const QSignalBlocker blockLonDeg(ui->sbLonDeg);
    const QSignalBlocker blockLonMin(ui->sbLonMin);
    const QSignalBlocker blockLonSec(ui->sbLonSec);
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

void CDialogLatLon::accept()
{
    // Both halves are read before either is taken, so a refusal leaves the position as it was.
    double typedLat = lat;
    double typedLon = lon;
    if (!readTypedLat(&typedLat) || !readTypedLon(&typedLon))
        return;
    if (m_typedLat) {
        lat = typedLat;
        showLatitude();
    }
    if (m_typedLon) {
        lon = typedLon;
        showLongitude();
    }
    QDialog::accept();
}

bool CDialogLatLon::refuseTyped(QLineEdit* field, const QString& message)
{
    CUserPrompt::warning(this, tr("Saisie incorrecte"), message);
    field->setFocus();
    field->selectAll();
    return false;
}

bool CDialogLatLon::readTypedLat(double* arcsec)
{
    QLineEdit* field = m_typedLat;
    if (!field)
        return true;
    const bool degrees = field == ui->edLat_2;
    double v = 0.0;
    const bool number = readNumber(degrees ? withoutDegreeSign(field->text()) : field->text(), &v);
    const double typed = degrees ? v * 3600.0 : v;
    if (!number || !(std::fabs(typed) <= poleArcsec)) {
        return refuseTyped(
            field, tr("La latitude \"%1\" n'est pas valable.\nSaisissez une valeur entre %2 et %3.")
                       .arg(field->text(), degrees ? QStringLiteral("-90°") : QStringLiteral("-324000"),
                            degrees ? QStringLiteral("90°") : QStringLiteral("324000")));
    }
    *arcsec = typed;
    return true;
}

bool CDialogLatLon::readTypedLon(double* arcsec)
{
    QLineEdit* field = m_typedLon;
    if (!field)
        return true;
    const bool degrees = field == ui->edLon_2;
    double v = 0.0;
    const bool number = readNumber(degrees ? withoutDegreeSign(field->text()) : field->text(), &v);
    const double typed = degrees ? v * 3600.0 : v;
    const double limit = degrees ? kArcsecPerHalfTurn : kArcsecPerTurn;
    if (!number || !(std::fabs(typed) <= limit)) {
        return refuseTyped(
            field, tr("La longitude \"%1\" n'est pas valable.\nSaisissez une valeur entre %2 et %3.")
                       .arg(field->text(), degrees ? QStringLiteral("-180°") : QStringLiteral("-1296000"),
                            degrees ? QStringLiteral("180°") : QStringLiteral("1296000")));
    }
    // West is stored beyond the half turn, as the records hold it.
    *arcsec = typed < 0.0 ? typed + kArcsecPerTurn : typed + 0.0;
    return true;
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
    m_typedLat = nullptr;
    ui->edLat->setText(arcsecText(lat));
    ui->edLat_2->setText(degreeText(lat / 3600.0));
}

void CDialogLatLon::showLonText()
{
    m_typedLon = nullptr;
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

// A hemisphere change takes the magnitude typed last, in arc-seconds or in degrees.

void CDialogLatLon::on_cbEW_currentIndexChanged(int)
{
    if (!ui->cbEW->hasFocus())
        return;
    updateLon(m_typedLon == ui->edLon_2 ? readDegreesAsArcsec(ui->edLon_2->text())
                                        : readArcsec(ui->edLon->text()));
}

void CDialogLatLon::on_cbNS_currentIndexChanged(int)
{
    if (!ui->cbNS->hasFocus())
        return;
    updateLat(m_typedLat == ui->edLat_2 ? readDegreesAsArcsec(ui->edLat_2->text())
                                        : readArcsec(ui->edLat->text()));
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
