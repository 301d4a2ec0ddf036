#pragma once

#include <cstdint>

// One boundary row of a latitude table of the tile grids. Only latDeg (QGT grid) and latArcsec
// (globe grid) are read by the lookups; the other fields are kept for the simulator's tools.
struct LatitudeRow
{
    double latDeg = 0;
    double latArcsec = 0;
    double heightArcsec = 0;
    double heightBy32 = 0;
    double midArcsec = 0;
    double widthNm = 0;
    double cosLat = 0;
    double secLat = 0;
    double rangeFt = 0;
    float widthFt = 0;
    float rangeNm = 0;
    float extra = 0;
    int16_t columnsInRange = 0;
    int16_t rowsNorth = 0;
    int16_t rowsSouth = 0;
};
