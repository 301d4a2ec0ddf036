#pragma once

#include "csceneryglobalvar.h"

#include <QPointF>

#include <cmath>

// Feet in one arc-second of latitude.
constexpr double FEET_PER_ARCSEC = 101.26859104938272;

// Brings a longitude in arc-seconds into (-648000, 648000], the range the plan works in.
inline double planLongitude(double lonArcsec)
{
    lonArcsec = std::fmod(lonArcsec, 1296000.0);
    if (lonArcsec < 0.0)
        lonArcsec += 1296000.0;
    if (lonArcsec > 648000.0)
        lonArcsec -= 1296000.0;
    return lonArcsec;
}

// Brings a longitude in arc-seconds from a map page into the stored range [0, 1296000]: while
// above a full turn subtract one, while below 0 add one, so a full turn itself stays.
inline double wrapStoredLongitude(double lonArcsec)
{
    if (lonArcsec > 1296000.0) {
        lonArcsec = std::fmod(lonArcsec, 1296000.0);
        if (lonArcsec == 0.0)
            lonArcsec = 1296000.0;
    } else if (lonArcsec < 0.0) {
        lonArcsec = std::fmod(lonArcsec, 1296000.0) + 1296000.0;
        if (lonArcsec >= 1296000.0)
            lonArcsec = 0.0;
    }
    return lonArcsec + 0.0; // + 0.0 turns -0 into 0
}

// Plan position in feet of a position in arc-seconds: x east, y south of the reference point.
inline QPointF latLonToScene(double latArcsec, double lonArcsec)
{
    const CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    double dLon = planLongitude(lonArcsec) - planLongitude(s->refLon);
    if (dLon > 648000.0)
        dLon -= 1296000.0;
    else if (dLon <= -648000.0)
        dLon += 1296000.0;
    return QPointF(dLon * FEET_PER_ARCSEC * s->cosRefLat, -(latArcsec - s->refLatS) * FEET_PER_ARCSEC);
}

// The inverse: x is the longitude, y the latitude, both in arc-seconds.
inline QPointF sceneToLatLon(const QPointF& pos)
{
    const CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    return QPointF(s->refLon + pos.x() / (FEET_PER_ARCSEC * s->cosRefLat), s->refLatS - pos.y() / FEET_PER_ARCSEC);
}
