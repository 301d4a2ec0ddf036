/*
 * Holds the database folders, the file names chosen for them and the two latitude tables behind
 * the tile lookups. init fills all of this from dirVantor, which must be set before. The class
 * owns its SqlMgr and cannot be copied, since a copy would delete the same object again.
 */
#pragma once

#include "latituderow.h"

#include <QDir>
#include <QString>

#include <cstdint>

class SqlMgr;

// What concerns the simulator's databases: connections, folders and the tile-grid tables.
class CGlobalVar
{
public:
    CGlobalVar();
    ~CGlobalVar();
    CGlobalVar(const CGlobalVar&) = delete;
    CGlobalVar& operator=(const CGlobalVar&) = delete;

    virtual void saveSettings() {}
    virtual void loadSettings() {}

    bool init();
    void initDBPath();
    bool initDB();

    // Position text and tile keys.
    QString latitudeToDms(double latArcsec, bool secondsMark) const;
    QString longitudeToDms(double lonArcsec, bool secondsMark) const;
    int getQgtRow(double latArcsec) const;
    int getQgtKey(double latArcsec, double lonArcsec) const;
    int GetVerticalQgtNumber(double latArcsec) const;
    void buildQgtTable();
    void buildGlobeTable(float rangeNm);
    int16_t countRowsNorth(int16_t row) const;
    int16_t countRowsSouth(int16_t row) const;
    static int getGlobeColumn(double lonArcsec);
    static int divideBy256Turns(double value);
    static QString qgtKeyToText(const QString& key);
    bool isGlobeRowAbove(double latArcsec, int row) const;

    SqlMgr* sqlMgr;
    QString connGEN;
    QString connM3D;
    QString connOBJ;
    QString connTXY;
    QString connWPT;
    QString connRTE;
    QString connOSM;
    QDir dirVantor;
    QDir dirWork;
    QDir GENDB;
    QDir M3DDB;
    QDir OBJDB;
    QDir TXYDB;
    QDir WPTDB;
    QDir RTEDB;
    QDir OSMDB;
    // One hemisphere each, index 0 at the equator; the last entry only closes the row below it.
    // globeLatTable[2 * i] has the latitude of qgtLatTable[i].
    LatitudeRow qgtLatTable[129];
    LatitudeRow globeLatTable[257];
};
