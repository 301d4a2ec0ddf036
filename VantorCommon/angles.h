#pragma once

#include <cmath>

// Angles as the program holds them: arc-seconds for positions, degrees for headings and the map
// pages. Every wrap is one std::fmod or std::remainder, so that a huge value costs the same as a
// small one; a non-finite value gives NaN, never a hang.

constexpr double kArcsecPerDegree = 3600.0;
constexpr double kArcsecToDeg = 1.0 / kArcsecPerDegree;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kArcsecPerTurn = 1296000.0;
constexpr double kArcsecPerHalfTurn = 648000.0;

// (-648000, 648000]: east positive, the antimeridian itself counted east. The range the 2D plan
// and the degree texts work in, and the one a longitude difference is measured in.
inline double arcsecPlusMinusHalfTurn(double arcsec)
{
    double v = std::remainder(arcsec, kArcsecPerTurn);
    if (v <= -kArcsecPerHalfTurn)
        v += kArcsecPerTurn;
    return v + 0.0; // + 0.0 turns -0 into 0
}

// [0, 1296000): a longitude as the demo installation writes it.
inline double arcsecZeroToTurn(double arcsec)
{
    double v = std::fmod(arcsec, kArcsecPerTurn);
    if (v < 0.0)
        v += kArcsecPerTurn;
    // A tiny negative value rounds up to a whole turn when added to it.
    if (v >= kArcsecPerTurn)
        v = 0.0;
    return v + 0.0;
}

// [0, 1296000]: a longitude brought into the stored range the way the simulator's own data does it,
// a whole turn taken off while above a full turn and added while below 0. A value of exactly one
// full turn (or any positive multiple) therefore stays a full turn.
inline double arcsecZeroToTurnInclusive(double arcsec)
{
    if (arcsec > kArcsecPerTurn) {
        const double v = std::fmod(arcsec, kArcsecPerTurn);
        return v == 0.0 ? kArcsecPerTurn : v;
    }
    if (arcsec < 0.0)
        return arcsecZeroToTurn(arcsec);
    return arcsec + 0.0;
}

// [0, 360): a heading in degrees.
inline double degreesZeroTo360(double degrees)
{
    double v = std::fmod(degrees, 360.0);
    if (v < 0.0)
        v += 360.0;
    if (v >= 360.0)
        v = 0.0;
    return v + 0.0;
}
