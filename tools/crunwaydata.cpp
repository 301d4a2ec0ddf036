/*
 * Loads an SQLite runway database into a hash of airports and then answers lookups from memory.
 * The load runs two queries: the first joins runways, airports and ends and groups consecutive
 * rows into runways, the second adds magnetic variation and may thereby create an airport that has
 * no runways. Both fill local containers, which replace the members only after both queries could
 * be executed, so a failed load leaves the object empty. Pointers handed out by a lookup point
 * into the member hash and do not survive another load.
 */
#include "crunwaydata.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <cmath>

namespace {

// NULL is tested first because its conversion could yield 0 and place the end at 0/0. The outputs
// may already be written when this returns false, so callers must go by the result alone.
bool position(const QVariant& latValue, const QVariant& lonValue, double* latDeg, double* lonDeg)
{
    if (latValue.isNull() || lonValue.isNull())
        return false;
    bool latOk = false;
    bool lonOk = false;
    *latDeg = latValue.toDouble(&latOk);
    *lonDeg = lonValue.toDouble(&lonOk);
    return latOk && lonOk && std::isfinite(*latDeg) && std::isfinite(*lonDeg) && std::fabs(*latDeg) <= 90.0 &&
           std::fabs(*lonDeg) <= 180.0;
}

// Rounds to the nearest integer, halves away from zero: 1499.5 gives 1500. The 1e9 bound keeps the
// result within int; NULL, non-numeric text and non-finite values give the fallback.
int wholeNumber(const QVariant& value, int fallback)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && !value.isNull() && std::isfinite(number) && std::fabs(number) < 1e9
               ? int(std::lround(number))
               : fallback;
}

} // namespace

int CRunwayData::surfaceCode(const QString& surface)
{
    // The RWY surface codes of our databases: 0 unknown, 1 asphalt (a new runway's surface),
    // 2 concrete, 3 grass, 4 gravel, 5 dirt, 6 water, 7 metal (steel planking). The data's other
    // texts, "unknown" among them, read as unknown.
    static const QHash<QString, int> codes = {
        {QStringLiteral("asphalt"), 1}, {QStringLiteral("concrete"), 2}, {QStringLiteral("grass"), 3},
        {QStringLiteral("gravel"), 4},  {QStringLiteral("dirt"), 5},     {QStringLiteral("water"), 6},
        {QStringLiteral("metal"), 7},
    };
    return codes.value(surface.trimmed().toLower(), 0);
}

const CRunwayData::Airport* CRunwayData::airport(const QString& ident) const
{
    const auto found = m_airports.constFind(ident);
    return found == m_airports.constEnd() ? nullptr : &found.value();
}

bool CRunwayData::load(const QString& path, QString* error)
{
    m_airports.clear();
    m_runwayCount = 0;
    QString message;
    if (!QFileInfo(path).isFile())
        message = QStringLiteral("%1 is not a file").arg(path);
    QHash<QString, Airport> airports;
    int count = 0;
    // Connection names are shared by the whole process, and adding one under a name in use would
    // replace that connection, hence the unique suffix.
    const QString name = QStringLiteral("runway-data-") + QUuid::createUuid().toString();
    bool ok = message.isEmpty();
    if (ok) {
        // The block ends the lifetime of db and query before removeDatabase, which must not run
        // while objects still use the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        ok = db.open();
        if (!ok)
            message = db.lastError().text();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The ends of one runway come one after the other; a runway is kept when it has exactly two.
        ok = ok && query.exec(QStringLiteral(
                       "SELECT a.icao, a.elevation_ft, r.id, r.length_ft, r.width_ft, r.surface, e.ident, "
                       "e.latitude_deg, e.longitude_deg, e.elevation_ft, e.displaced_threshold_ft "
                       "FROM runways r JOIN airports a ON a.id = r.airport_id "
                       "JOIN runway_ends e ON e.runway_id = r.id ORDER BY r.id, e.id"));
        QString ident;
        QVariant runwayId;
        Runway runway;
        int ends = 0;
        bool placeable = true;
        // Two ends at the same point are dropped too, since they give the runway no direction.
        auto flush = [&] {
            if (ends == 2 && placeable &&
                (runway.ends[0].latDeg != runway.ends[1].latDeg ||
                 runway.ends[0].lonDeg != runway.ends[1].lonDeg)) {
                airports[ident].runways.append(runway);
                ++count;
            }
        };
        while (ok && query.next()) {
            // The invalid initial runwayId differs from the first row's id, so the first flush
            // sees zero ends and adds nothing.
            if (query.value(2) != runwayId) {
                flush();
                ident = query.value(0).toString();
                runwayId = query.value(2);
                runway = Runway();
                runway.lengthFt = wholeNumber(query.value(3), 0);
                runway.widthFt = wholeNumber(query.value(4), 0);
                runway.surface = surfaceCode(query.value(5).toString());
                ends = 0;
                placeable = true;
            }
            // A third end is counted but not stored: the array stays in bounds, and ends == 3
            // makes flush drop the runway.
            if (ends < 2) {
                End& end = runway.ends[ends];
                end.id = query.value(6).toString().trimmed();
                placeable = placeable && !end.id.isEmpty() &&
                            position(query.value(7), query.value(8), &end.latDeg, &end.lonDeg);
                // With no elevation for the end and 433.6 for the airport this gives 434; with
                // neither it gives 0.
                end.elevationFt = wholeNumber(query.value(9), wholeNumber(query.value(1), 0));
                end.displacedFt = wholeNumber(query.value(10), 0);
            }
            ++ends;
        }
        // No further row follows the last runway to trigger its flush.
        flush();
        ok = ok && query.exec(QStringLiteral(
                       "SELECT icao, magnetic_variation FROM airports WHERE magnetic_variation IS NOT NULL"));
        while (ok && query.next()) {
            bool numeric = false;
            const double variation = query.value(1).toDouble(&numeric);
            if (!numeric || !std::isfinite(variation) || std::fabs(variation) > 180.0)
                continue;
            Airport& airport = airports[query.value(0).toString()];
            airport.hasVariation = true;
            airport.variationDeg = variation;
        }
        if (!ok && message.isEmpty())
            message = query.lastError().text();
        query.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        if (error)
            *error = message;
        return false;
    }
    m_airports = std::move(airports);
    m_runwayCount = count;
    return true;
}
