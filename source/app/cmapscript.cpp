/*
 * Builds JavaScript text for the map pages and returns it; running it is left to the caller. An
 * empty string from setCenter passes up through resizeAndCenter, so callers can test either result
 * the same way.
 */
#include "cmapscript.h"

#include "cairport.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

QString CMapScript::number8(double value)
{
    // Without the fixed format 0.00001 would come out as "1e-05"; here it is "0.00001000". The
    // decimal sign is a point in any locale, so it cannot split an argument list.
    return QString::number(value, 'f', 8);
}

QString CMapScript::setCenter(double latD, double lonD)
{
    if (!std::isfinite(latD) || !std::isfinite(lonD))
        return QString();
    return QStringLiteral("map.setCenter(new google.maps.LatLng(%1,%2));").arg(number8(latD), number8(lonD));
}

QString CMapScript::resizeAndCenter(double latD, double lonD)
{
    const QString center = setCenter(latD, lonD);
    if (center.isEmpty())
        return QString();
    return QStringLiteral(" google.maps.event.trigger(map, 'resize');") + center;
}

QString CMapScript::countryMarkers(QSqlQuery& query)
{
    const QSqlRecord columns = query.record();
    const int iden = columns.indexOf(QStringLiteral("iden"));
    const int alat = columns.indexOf(QStringLiteral("alat"));
    const int alon = columns.indexOf(QStringLiteral("alon"));
    QString script = QStringLiteral("clearAllAPTMarker();\n");
    // Starts with next(), so a row the caller has already stepped to is not included. alat is
    // divided by 3600: 180000 becomes 50 degrees.
    while (query.next()) {
        // aptMarkerJs escapes the ident and leaves out a row whose position is not a number.
        script += CAirport::aptMarkerJs(query.value(alat).toDouble() / 3600.0,
                                        CAirport::pageLongitude(query.value(alon).toDouble()),
                                        query.value(iden).toString());
    }
    return script;
}
