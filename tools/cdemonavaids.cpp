/*
 * Holds a small fixed set of navaids and waypoints and inserts them as rows into the NAV and WPT
 * tables through positional prepared queries. Navaid rows come straight from their table. A
 * waypoint has no stored position: its navaid is looked up by ident, the point is projected from
 * there by bearing and distance, and the row carries that navaid's key. Both inserts derive the
 * key from the navaid's place in the table, so the two databases agree only when written from the
 * same table order.
 */
#include "cdemonavaids.h"

#include "angles.h"
#include "cdemorecords.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

// The navaid types the demo writes into NAV ntyp, one bit each like the frequency types.
enum NavType { Vor = 1, Dme = 2, Ndb = 4 };

struct HandNavaid
{
    const char* ident;
    const char* name;
    // NavType bits OR-ed together, so Vor | Dme is stored as 3.
    int type;
    double frequencyMHz;
    double lat, lon; // degrees
    int elevationFt;
    const char* country;
    int rangeNm;
};

const HandNavaid kNavaids[] = {
    {"PON", "PONTOISE", Vor | Dme, 111.60, 49.0967, 2.0353, 325, "FR", 80},
    {"RBT", "RAMBOUILLET", Vor | Dme, 114.70, 48.6536, 1.9986, 550, "FR", 130},
    {"MLN", "MELUN", Vor | Dme, 109.80, 48.4558, 2.8136, 300, "FR", 80},
    {"BVS", "BEAUVAIS", Vor | Dme, 115.90, 49.4363, 2.1481, 350, "FR", 130},
    {"MTL", "MONTELIMAR", Vor | Dme, 113.65, 44.5567, 4.7825, 250, "FR", 130},
    {"NIZ", "NICE", Vor | Dme, 112.40, 43.7717, 7.2553, 1000, "FR", 130},
    {"GVA", "GENEVE", Vor | Dme, 114.60, 46.2511, 6.1286, 1400, "CH", 130},
    {"PAS", "PASSEIRY", Vor | Dme, 116.60, 46.1664, 5.9992, 1500, "CH", 130},
};

struct HandWaypoint
{
    const char* ident;
    const char* country;
    const char* navaid; // index into kNavaids by ident
    double radialDeg;   // true bearing from the navaid
    double distanceNm;
};

// The third field must match an ident in kNavaids exactly, or addWaypoints stops at that row with
// an error.
const HandWaypoint kWaypoints[] = {
    {"LORNI", "FR", "PON", 15, 22}, {"OKIPA", "FR", "MLN", 200, 15}, {"BANOX", "FR", "RBT", 260, 18},
    {"BELEP", "FR", "MTL", 10, 40}, {"MERLU", "FR", "NIZ", 190, 12}, {"BENOT", "CH", "PAS", 250, 10},
};

constexpr double kEarthRadiusNm = 3440.065;

// Returns a pointer into kNavaids itself, not a copy; addWaypoints subtracts the array's start
// from it to get the index. Null when no ident matches.
const HandNavaid* navaid(const char* ident)
{
    for (const HandNavaid& n : kNavaids) {
        if (qstrcmp(n.ident, ident) == 0)
            return &n;
    }
    return nullptr;
}

// Takes a zero-based index but numbers from one, padded to six digits: index 2 (MLN) gives
// N000003.
QString navaidKey(int index)
{
    return QStringLiteral("N%1").arg(index + 1, 6, 10, QLatin1Char('0'));
}

// The point at a true bearing and distance on the sphere.
void destination(double latDeg, double lonDeg, double bearingDeg, double distanceNm, double* lat, double* lon)
{
    // Distance as an angle at the earth's centre, in radians: 22 nm gives about 0.0064.
    const double d = distanceNm / kEarthRadiusNm;
    const double b = bearingDeg * kDegToRad;
    const double p1 = latDeg * kDegToRad;
    const double l1 = lonDeg * kDegToRad;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    // Needs the new latitude p2, so it comes second. The sum is not wrapped here; lonArcsec brings
    // it into range later.
    const double l2 =
        l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    *lat = p2 / kDegToRad;
    *lon = l2 / kDegToRad;
}

// Returns false so that callers can report and leave in one statement; error may be null.
bool fail(const QSqlQuery& query, QString* error)
{
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

QStringList CDemoNavaids::navaidIdents()
{
    QStringList idents;
    for (const HandNavaid& n : kNavaids)
        idents << QLatin1String(n.ident);
    return idents;
}

QStringList CDemoNavaids::waypointIdents()
{
    QStringList idents;
    for (const HandWaypoint& w : kWaypoints)
        idents << QLatin1String(w.ident);
    return idents;
}

bool CDemoNavaids::addNavaids(const QSqlDatabase& gen, int* count, QString* error)
{
    QSqlQuery nav(gen);
    nav.prepare(
        QStringLiteral("INSERT INTO NAV(tile, ukey, iden, name, nfrq, nmdv, nsvr, ctry, ntyp, nlat, nlon, "
                       "nalt, nrgn) VALUES(?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?)"));
    // Counts in table order from zero, which keeps these keys equal to those addWaypoints computes
    // from n - kNavaids.
    int index = 0;
    for (const HandNavaid& n : kNavaids) {
        const double lat = CDemoRecords::latArcsec(n.lat);
        const double lon = CDemoRecords::lonArcsec(n.lon);
        // Values bind by position, so this order must follow the column list; nmdv and nsvr are
        // literal zeros there and take no bind.
        nav.addBindValue(CDemoRecords::tileKey(lat, lon));
        nav.addBindValue(navaidKey(index++));
        nav.addBindValue(QLatin1String(n.ident));
        nav.addBindValue(QLatin1String(n.name));
        nav.addBindValue(n.frequencyMHz);
        nav.addBindValue(QLatin1String(n.country));
        nav.addBindValue(n.type);
        nav.addBindValue(lat);
        nav.addBindValue(lon);
        nav.addBindValue(n.elevationFt);
        nav.addBindValue(n.rangeNm);
        if (!nav.exec())
            return fail(nav, error);
        // Adds to the caller's number without resetting it, so count must be non-null and
        // initialised. After a failure it still includes the rows already inserted, which are left
        // for the caller's transaction to keep or undo.
        ++*count;
    }
    return true;
}

bool CDemoNavaids::addWaypoints(const QSqlDatabase& wpt, int* count, QString* error)
{
    QSqlQuery query(wpt);
    query.prepare(
        QStringLiteral("INSERT INTO WPT(tile, iden, ukey, name, ctry, wtyp, wlat, wlon, walt, wmag, wbrg, "
                       "wdis, wnav) VALUES(?, ?, ?, ?, ?, 1, ?, ?, 0, 0, ?, ?, ?)"));
    int index = 0;
    for (const HandWaypoint& w : kWaypoints) {
        const HandNavaid* n = navaid(w.navaid);
        if (!n) {
            if (error)
                *error = QStringLiteral("waypoint %1: no navaid %2")
                             .arg(QLatin1String(w.ident), QLatin1String(w.navaid));
            return false;
        }
        double latDeg = 0;
        double lonDeg = 0;
        destination(n->lat, n->lon, w.radialDeg, w.distanceNm, &latDeg, &lonDeg);
        const double lat = CDemoRecords::latArcsec(latDeg);
        const double lon = CDemoRecords::lonArcsec(lonDeg);
        query.addBindValue(CDemoRecords::tileKey(lat, lon));
        query.addBindValue(QLatin1String(w.ident));
        // Incremented before use, so the first waypoint is W000001.
        query.addBindValue(QStringLiteral("W%1").arg(++index, 6, 10, QLatin1Char('0')));
        // The ident again, this time as the name column.
        query.addBindValue(QLatin1String(w.ident));
        query.addBindValue(QLatin1String(w.country));
        query.addBindValue(lat);
        query.addBindValue(lon);
        // Seen from the waypoint, the navaid lies the other way.
        query.addBindValue(degreesZeroTo360(w.radialDeg + 180.0));
        query.addBindValue(w.distanceNm);
        // The same key addNavaids gave this navaid's row: OKIPA, placed from MLN on bearing 200,
        // stores N000003 with a wbrg of 20.
        query.addBindValue(navaidKey(int(n - kNavaids)));
        if (!query.exec())
            return fail(query, error);
        ++*count;
    }
    return true;
}
