#pragma once

#include "angles.h"
#include "csceneryglobalvar.h"

#include <QPointF>

// Feet in one arc-second of latitude.
constexpr double FEET_PER_ARCSEC = 101.26859104938272;

// Plan position in feet of a position in arc-seconds: x east, y south of the reference point.
inline QPointF latLonToScene(double latArcsec, double lonArcsec)
{
    const CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    const double dLon = arcsecPlusMinusHalfTurn(lonArcsec - s->refLon);
    return QPointF(dLon * FEET_PER_ARCSEC * s->cosRefLat, -(latArcsec - s->refLatS) * FEET_PER_ARCSEC);
}

// The inverse: x is the longitude, y the latitude, both in arc-seconds.
inline QPointF sceneToLatLon(const QPointF& pos)
{
    const CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    return QPointF(s->refLon + pos.x() / (FEET_PER_ARCSEC * s->cosRefLat), s->refLatS - pos.y() / FEET_PER_ARCSEC);
}
