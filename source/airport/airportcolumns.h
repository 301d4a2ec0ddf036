/*
 * Names the zero-based positions by which the airport code reads and writes model cells. The
 * numbers must follow the column order of the tables; the gaps are columns without a name here.
 */
#pragma once

// Column numbers of the simulator's APT, RWY, COM and ILS tables, as the airport models hold them.
enum AptColumn {
    AptTile = 0,
    AptUkey = 1,
    AptIden = 3,
    AptName = 4,
    AptCtry = 5,
    AptAtyp = 8,
    AptAlat = 9,
    AptAlon = 10,
    AptAele = 11,
    AptAmag = 17,
    AptAnrw = 45,
    // One past the last column: newApt fills columns 11 to 49 with 0 before it sets the named
    // ones.
    AptColumns = 50
};

enum RwyColumn {
    RwyNseq = 0,
    RwyRapt = 1,
    RwyRlen = 2,
    RwyRwid = 3,
    RwyRsfc = 4,
    RwyRhid = 13,
    RwyRhla = 14,
    RwyRhlo = 15,
    RwyRhht = 16,
    RwyRhhd = 17,
    RwyRhmh = 18,
    RwyRlid = 42,
    RwyRlla = 43,
    RwyRllo = 44,
    RwyRlht = 45,
    RwyRlhd = 46,
    RwyRlmh = 47,
    RwyColumns = 71
};

enum ComColumn {
    ComTile = 0,
    ComCkey = 1,
    ComCapt = 2,
    ComCnam = 3,
    ComCtyp = 4,
    ComFrq1 = 5,
    ComClat = 10,
    ComClon = 11
};

enum IlsColumn {
    IlsTile = 0,
    IlsIkey = 1,
    IlsIapt = 2,
    IlsIrwy = 3,
    IlsIils = 4,
    IlsName = 5,
    IlsNtyp = 6,
    IlsIlat = 7,
    IlsIlon = 8,
    IlsIalt = 9,
    IlsFreq = 10,
    IlsGsan = 11,
    IlsMdev = 12,
    IlsRang = 13
};
