#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace Ui {
class CDialogLatLon;
}

// Edits a copy of one position: the caller gives the pair with setLatLon, runs the dialog and,
// once it is accepted, reads lat and lon back. A rejected dialog leaves lat and lon at the values
// it was given, so the caller never sees a half-edited position.
//
// A position typed in one of the four text fields counts when OK is pressed, as it reads: signed
// arc-seconds or degrees, west longitudes also as the stored arc-seconds beyond the half turn. A
// text that is no such position keeps the dialog open with a message. A hemisphere change before
// that takes the magnitude typed, into the hemisphere chosen.
class CDialogLatLon : public QDialog
{
    Q_OBJECT

public:
    explicit CDialogLatLon(QWidget* parent = nullptr);
    ~CDialogLatLon() override;

    // Both in arc-seconds, as the record forms hold them.
    void setLatLon(double latArcsec, double lonArcsec);

    double lat = 0.0; // arc-seconds; north positive, south negative
    double lon = 0.0; // arc-seconds; east in [0, 648000], west in [648000, 1296000]

public slots:
    void accept() override;
    void reject() override;

private slots:
    void on_sbLatDeg_valueChanged(int latD);
    void on_sbLatMin_valueChanged(int min);
    void on_sbLatSec_valueChanged(double sec);
    void on_sbLonDeg_valueChanged(int lonD);
    void on_sbLonMin_valueChanged(int min);
    void on_sbLonSec_valueChanged(double sec);
    void on_cbEW_currentIndexChanged(int index);
    void on_cbNS_currentIndexChanged(int index);

private:
    void updateLat(double arcsec);
    void updateLon(double arcsec);
    void showLatitude();
    void showLongitude();
    void showLatText();
    void showLonText();
    // The position typed in the half's text field, when there is one; false when it is refused.
    bool readTypedLat(double* arcsec);
    bool readTypedLon(double* arcsec);
    bool refuseTyped(QLineEdit* field, const QString& message);
    static void showDms(double degrees, QSpinBox* deg, QSpinBox* min, QDoubleSpinBox* sec);

    Ui::CDialogLatLon* ui;
    double m_givenLat = 0.0;
    double m_givenLon = 0.0;
    // The text field of each half typed in since the half was last shown, or null.
    QLineEdit* m_typedLat = nullptr;
    QLineEdit* m_typedLon = nullptr;
};
