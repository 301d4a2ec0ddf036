#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A handful of the radio navaids and waypoints around the hand-entered airports, so that the
// navaid and waypoint exports have rows to write. The navaids' positions and frequencies are
// rounded from published aerodrome charts; each waypoint is placed by a true bearing and distance
// from one of them, which its row records.
class CDemoNavaids
{
public:
    // The navaids into GEN's NAV table, in the caller's transaction.
    static bool addNavaids(const QSqlDatabase& gen, int* count, QString* error);
    // The waypoints into the WPT database's WPT table, in the caller's transaction.
    static bool addWaypoints(const QSqlDatabase& wpt, int* count, QString* error);

    static QStringList navaidIdents();
    static QStringList waypointIdents();
};
