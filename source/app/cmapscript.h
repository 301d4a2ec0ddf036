#pragma once

#include <QString>

class QSqlQuery;

// Scripts that the main window runs in the map pages. Numbers are written in fixed notation with
// 8 decimals; a position that is not finite gives no script at all, so a page never receives
// "nan" or "inf" in place of a number.
class CMapScript
{
public:
    static QString number8(double value);

    // "map.setCenter(new google.maps.LatLng(lat,lon));", positions in degrees.
    static QString setCenter(double latD, double lonD);
    // The same after the page's resize event; the leading space is part of the text.
    static QString resizeAndCenter(double latD, double lonD);
    // "clearAllAPTMarker();\n" followed by one marker line per airport row of the query, which
    // must have been run and hold the columns iden, alat and alon. Only clears when it has no row.
    static QString countryMarkers(QSqlQuery& query);
};
