#pragma once

#include "crunwaydata.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class CGlobalVar;

// The runway rows of the demo installation, laid out the way the program itself would lay them out:
// headings and the choice of the low and high end follow its heading rule, and an ILS sits where
// its own ILS rule puts it. So releasing a runway end that was not moved, or recomputing the ILS
// positions, changes nothing in a freshly created installation.
class CDemoRecords
{
public:
    struct PlacedEnd
    {
        QString id;
        double lat = 0; // arc-seconds, longitude in [0, 1296000)
        double lon = 0;
        int elevationFt = 0;
        int displacedFt = 0;
        double trueHeading = 0;
        double magneticHeading = 0;
    };

    struct PlacedRunway
    {
        PlacedEnd low;  // true heading below 180
        PlacedEnd high; // true heading of 180 or more
        int lengthFt = 0;
        int widthFt = 0;
        int surface = 0;
    };

    // amag is the airport's APT amag: the program adds it to a true heading to get the magnetic one.
    static PlacedRunway place(const CRunwayData::Runway& runway, double amag);

    // The position and altitude the program gives the ILS of runway end irwy: the threshold of the
    // runway's other end. False when no runway has that end.
    static bool ilsPosition(const QList<PlacedRunway>& runways, const QString& irwy, double* lat, double* lon,
                            int* altitudeFt);

    // The APT amag of a magnetic variation given east positive.
    static double amagOfVariation(double variationEastDeg) { return -variationEastDeg; }

    static double latArcsec(double latDeg);
    static double lonArcsec(double lonDeg); // [0, 1296000)
    static int tileKey(double latArcsec, double lonArcsec);
    // The tile tables the program builds when it starts, built once for the demo's writers, which
    // run without the program's settings object.
    static const CGlobalVar& grid();

    // Prepares the RWY insert on gen; the caller holds the transaction.
    explicit CDemoRecords(const QSqlDatabase& gen);
    bool addRunway(const QString& airportKey, const PlacedRunway& runway);
    QString error() const { return m_error; }

private:
    QSqlQuery m_rwy;
    int m_sequence = 1;
    QString m_error;
};
