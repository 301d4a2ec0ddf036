#include "cdemorecords.h"

#include "angles.h"
#include "cglobalvar.h"

#include <QSqlError>
#include <QVariant>

#include <cmath>

namespace {

// Feet in one arc-second of latitude, as the 2D plan counts them.
constexpr double kFeetPerArcsec = 101.26859104938272;

CDemoRecords::PlacedEnd placedEnd(const CRunwayData::End& end)
{
    CDemoRecords::PlacedEnd placed;
    placed.id = end.id.left(4);
    placed.lat = CDemoRecords::latArcsec(end.latDeg);
    placed.lon = CDemoRecords::lonArcsec(end.lonDeg);
    placed.elevationFt = end.elevationFt;
    placed.displacedFt = end.displacedFt;
    return placed;
}

} // namespace

double CDemoRecords::latArcsec(double latDeg)
{
    return latDeg * kArcsecPerDegree;
}

double CDemoRecords::lonArcsec(double lonDeg)
{
    return arcsecZeroToTurn(lonDeg * kArcsecPerDegree);
}

const CGlobalVar& CDemoRecords::grid()
{
    static const CGlobalVar* grid = [] {
        auto* g = new CGlobalVar;
        g->buildQgtTable();
        g->buildGlobeTable(0);
        return g;
    }();
    return *grid;
}

int CDemoRecords::tileKey(double latArcsec, double lonArcsec)
{
    return grid().getQgtKey(latArcsec, lonArcsec);
}

CDemoRecords::PlacedRunway CDemoRecords::place(const CRunwayData::Runway& runway, double amag)
{
    PlacedEnd a = placedEnd(runway.ends[0]);
    PlacedEnd b = placedEnd(runway.ends[1]);
    // The bearing on the ground from one threshold to the other, as the program measures it when a
    // runway end is released: a second of longitude shortened by the cosine of the mean latitude,
    // the difference taken across the zero meridian.
    const double meanLat = (a.lat + b.lat) / 2.0 / kArcsecPerDegree * kDegToRad;
    const double dx = arcsecPlusMinusHalfTurn(b.lon - a.lon) * std::cos(meanLat);
    const double dy = b.lat - a.lat;
    const double h = (dx == 0.0 && dy == 0.0) ? 90.0 : degreesZeroTo360(std::atan2(dx, dy) / kDegToRad);
    // Each end's heading is the direction of take-off from its threshold; the end heading below 180
    // is the low end.
    const bool aIsLow = h < 180.0;
    PlacedRunway placed;
    placed.low = aIsLow ? a : b;
    placed.high = aIsLow ? b : a;
    placed.low.trueHeading = aIsLow ? h : h - 180.0;
    placed.high.trueHeading = placed.low.trueHeading + 180.0;
    placed.low.magneticHeading = degreesZeroTo360(placed.low.trueHeading + amag);
    placed.high.magneticHeading = degreesZeroTo360(placed.high.trueHeading + amag);
    placed.lengthFt =
        runway.lengthFt > 0 ? runway.lengthFt : int(std::lround(std::hypot(dx, dy) * kFeetPerArcsec));
    placed.widthFt = runway.widthFt;
    placed.surface = runway.surface;
    return placed;
}

bool CDemoRecords::ilsPosition(const QList<PlacedRunway>& runways, const QString& irwy, double* lat,
                               double* lon, int* altitudeFt)
{
    // The program pads a one-character end ("9") and stands the localizer at the far threshold; a
    // later runway with the same end wins, as it does there.
    const QString end = irwy.size() == 1 ? QLatin1Char('0') + irwy : irwy;
    bool found = false;
    for (const PlacedRunway& runway : runways) {
        const PlacedEnd* far = nullptr;
        if (end == runway.high.id)
            far = &runway.low;
        else if (end == runway.low.id)
            far = &runway.high;
        if (!far)
            continue;
        *lat = far->lat;
        *lon = far->lon;
        *altitudeFt = far->elevationFt;
        found = true;
    }
    return found;
}

CDemoRecords::CDemoRecords(const QSqlDatabase& gen) : m_rwy(gen)
{
    m_rwy.prepare(QStringLiteral(
        "INSERT INTO RWY(nseq, rapt, rlen, rwid, rsfc, rhid, rhla, rhlo, rhht, rhhd, rhmh, rhdt, "
        "rlid, rlla, rllo, rlht, rlhd, rlmh, rldt) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)"));
}

bool CDemoRecords::addRunway(const QString& airportKey, const PlacedRunway& runway)
{
    m_rwy.addBindValue(m_sequence);
    m_rwy.addBindValue(airportKey);
    m_rwy.addBindValue(runway.lengthFt);
    m_rwy.addBindValue(runway.widthFt);
    m_rwy.addBindValue(runway.surface);
    for (const PlacedEnd* end : {&runway.high, &runway.low}) {
        m_rwy.addBindValue(end->id);
        m_rwy.addBindValue(end->lat);
        m_rwy.addBindValue(end->lon);
        m_rwy.addBindValue(end->elevationFt);
        m_rwy.addBindValue(end->trueHeading);
        m_rwy.addBindValue(end->magneticHeading);
        m_rwy.addBindValue(end->displacedFt);
    }
    if (!m_rwy.exec()) {
        m_error = m_rwy.lastError().text();
        return false;
    }
    ++m_sequence;
    return true;
}
