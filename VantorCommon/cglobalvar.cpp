/*
 * Locates the simulator's databases and builds two latitude tables that turn positions into tile
 * rows and keys. init runs the steps in order: the folders are read from the ini file, each kind's
 * folder is searched for its database, then the 129-entry table is built, and after it the
 * 257-entry table, which copies every second latitude from the first. The row lookups search these
 * tables, so they need both build methods to have run. Rows are numbered from south to north, with
 * the equator in the middle.
 */
#include "cglobalvar.h"

#include "angles.h"
#include "cuserprompt.h"
#include "sqlmgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>

#include <cmath>

namespace {

// A full turn is 1,296,000 arc-seconds: 256 columns of 5062.5, or 512 columns of 2531.25 in the
// finer grid.
constexpr double kQgtColumnArcsec = 5062.5;
constexpr double kGlobeColumnArcsec = 2531.25;
constexpr double kFeetPerNm = 6076.115462962963;
constexpr double kQgtRangeNm = 140.0;

double cosDeg(double deg)
{
    return std::cos(deg * M_PI / 180.0);
}

// One database kind scanned at start-up.
struct DbKind
{
    const char* kind;
    const char* prefix;
    QDir CGlobalVar::*folder;
    QString CGlobalVar::*connection;
    int expectedVersion;
};

// The prefix tells the kinds apart when several share one folder, as they do with the default ini
// value. OSMDB has a folder key but no entry here, so the scan leaves connOSM alone.
const DbKind kScannedKinds[] = {
    {"GEN", "GEN", &CGlobalVar::GENDB, &CGlobalVar::connGEN, 0},
    {"M3D", "M3D", &CGlobalVar::M3DDB, &CGlobalVar::connM3D, 3},
    {"OBJ", "OBJ", &CGlobalVar::OBJDB, &CGlobalVar::connOBJ, 4},
    {"TXY", "TXY", &CGlobalVar::TXYDB, &CGlobalVar::connTXY, 1},
    {"WPT", "WPT", &CGlobalVar::WPTDB, &CGlobalVar::connWPT, 0},
    {"ROUTE", "ROUTE", &CGlobalVar::RTEDB, &CGlobalVar::connRTE, 0},
};

struct DbFolderKey
{
    const char* name;
    QDir CGlobalVar::*folder;
};

const DbFolderKey kFolderKeys[] = {
    {"GENDB", &CGlobalVar::GENDB}, {"M3DDB", &CGlobalVar::M3DDB}, {"OBJDB", &CGlobalVar::OBJDB},
    {"TXYDB", &CGlobalVar::TXYDB}, {"WPTDB", &CGlobalVar::WPTDB}, {"RTEDB", &CGlobalVar::RTEDB},
    {"OSMDB", &CGlobalVar::OSMDB},
};

// Degrees, minutes and seconds of a non-negative angle in arc-seconds, the degrees padded to
// degreeWidth characters. The seconds are rounded only by the formatting.
QString dmsText(double arcsec, int degreeWidth, bool secondsMark, const QString& letter)
{
    // Example: 175530 is 48.7583 degrees, so 48; the remainder times 60 is 45.5, so 45 minutes;
    // that remainder times 60 is 30.00 seconds. The letter is %1 but stands last in the text.
    const double f = arcsec / 3600.0;
    const double degrees = std::trunc(f);
    const double m = (f - degrees) * 60.0;
    const double minutes = std::trunc(m);
    const double seconds = (m - minutes) * 60.0 + 0.0; // + 0.0 turns -0 into 0
    const QString format = secondsMark ? QStringLiteral("%2 %3' %4\" %1") : QStringLiteral("%2 %3' %4 %1");
    return format.arg(letter)
        .arg(degrees + 0.0, degreeWidth, 'f', 0, QLatin1Char('0'))
        .arg(minutes + 0.0, 2, 'f', 0, QLatin1Char('0'))
        .arg(seconds, 5, 'f', 2, QLatin1Char('0'));
}

const QString kNoPositionText = QStringLiteral("---");

} // namespace

CGlobalVar::CGlobalVar() : sqlMgr(new SqlMgr) {}

CGlobalVar::~CGlobalVar()
{
    delete sqlMgr;
}

bool CGlobalVar::init()
{
    initDBPath();
    const bool ok = initDB();
    if (ok) {
        buildQgtTable();
        // With a range of zero the geometry is filled in, but columnsInRange is 0 for rows 1 to
        // 255 until the table is rebuilt with a real range.
        buildGlobeTable(0);
    }
    return ok;
}

// dirVantor must be set first: the ini file is found through it, and relative folders, including
// the ../../SQL used for a missing key, start from it and not from the current directory.
void CGlobalVar::initDBPath()
{
    QSettings ini(QStringLiteral("%1/system/AeroVantor.ini").arg(dirVantor.path()), QSettings::IniFormat);
    qDebug() << "AeroVantor.ini settings";
    for (const DbFolderKey& key : kFolderKeys) {
        const QString text =
            ini.value(QStringLiteral("SQL/%1").arg(QLatin1String(key.name)), QStringLiteral("../../SQL")).toString();
        QDir& folder = this->*key.folder;
        if (QDir::isRelativePath(text))
            folder.setPath(QStringLiteral("%1/%2").arg(dirVantor.path(), QDir::cleanPath(text)));
        else
            folder.setPath(text);
        qDebug() << key.name << folder.path();
    }
}

bool CGlobalVar::initDB()
{
    QStringList missing;
    for (const DbKind& kind : kScannedKinds) {
        QDir& folder = this->*kind.folder;
        QString& connection = this->*kind.connection;
        folder.setNameFilters({QStringLiteral("*.db")});
        const QStringList files = folder.entryList(QDir::Files, QDir::Name);
        connection.clear();
        // Each accepted file overwrites the one before, so among several usable databases the last
        // in name order is kept.
        for (const QString& name : files) {
            const QFileInfo info(name);
            if (!info.baseName().startsWith(QLatin1String(kind.prefix), Qt::CaseInsensitive))
                continue;
            // The *.db name filter ignores case, this comparison does not: a file ending in .DB is
            // skipped.
            if (info.suffix() != QLatin1String("db"))
                continue;
            if (sqlMgr->checkDBVersion(folder, name, kind.expectedVersion, QLatin1String(kind.kind)))
                connection = name;
        }
        if (connection.isEmpty()) {
            // Every later query of this kind would fail without a hint why; say where we looked.
            qWarning() << "No" << kind.kind << "database found in" << folder.path();
            missing << QStringLiteral("%1 : %2").arg(QLatin1String(kind.kind), QDir::toNativeSeparators(folder.path()));
        }
    }
    if (!missing.isEmpty()) {
        CUserPrompt::warning(nullptr, QCoreApplication::translate("CGlobalVar", "Base de données introuvable"),
                             QCoreApplication::translate("CGlobalVar",
                                                         "Aucune base de données trouvée pour :\n%1")
                                 .arg(missing.join(QLatin1Char('\n'))),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    }
    // A missing database is reported but does not stop start-up; init still builds the tables,
    // which need no database.
    return true;
}

QString CGlobalVar::latitudeToDms(double latArcsec, bool secondsMark) const
{
    if (!std::isfinite(latArcsec))
        return kNoPositionText;
    QString letter = QStringLiteral("N");
    if (latArcsec < 0) {
        letter = QStringLiteral("S");
        latArcsec = -latArcsec;
    }
    return dmsText(latArcsec, 2, secondsMark, letter);
}

QString CGlobalVar::longitudeToDms(double lonArcsec, bool secondsMark) const
{
    if (!std::isfinite(lonArcsec))
        return kNoPositionText;
    double value = arcsecPlusMinusHalfTurn(lonArcsec);
    QString letter = QStringLiteral("E");
    // dmsText expects a non-negative angle, so the sign moves into the letter. Zero counts as E.
    if (value < 0) {
        letter = QStringLiteral("W");
        value = -value;
    }
    return dmsText(value, 3, secondsMark, letter);
}

// Searches the table by halving steps from row 64, then steps back once if the boundary found
// still lies above the position. The table covers one hemisphere: 6000 arc-seconds north lies in
// row 1 and gives 129, the same distance south gives 126. The equator itself counts as south here
// (127), unlike in GetVerticalQgtNumber.
int CGlobalVar::getQgtRow(double latArcsec) const
{
    // Compared in arc-seconds, the unit of the argument: dividing the latitude by 3600 can round it
    // below a boundary it lies on (it does for row 22), and the position would fall in the row below.
    const double a = std::fabs(latArcsec);
    auto boundary = [this](int row) { return qgtLatTable[row].latDeg * 3600.0; };
    int i = 64;
    for (int step = 32; step >= 1; step /= 2) {
        if (boundary(i) < a && !(boundary(i + step) > a))
            i += step;
        else if (boundary(i) > a)
            i -= step;
    }
    if (boundary(i) > a)
        --i;
    return latArcsec > 0 ? 128 + i : 127 - i;
}

int CGlobalVar::getQgtKey(double latArcsec, double lonArcsec) const
{
    const int row = getQgtRow(latArcsec);
    int column = 0;
    if (std::isfinite(lonArcsec)) {
        // The low 8 bits of the truncated quotient, computed without an integer cast that would
        // overflow for huge longitudes.
        const double quotient = std::trunc(lonArcsec / kQgtColumnArcsec);
        const double low = std::fmod(quotient, 256.0);
        // fmod keeps the sign of the quotient, so 256 is added before masking: -1 becomes 255,
        // while 1 stays 1.
        column = (static_cast<int>(low) + 256) & 0xFF;
    }
    // Row in the low 16 bits, column above them: row 129 in column 2 gives 131201, which
    // qgtKeyToText shows as "2 129".
    return row + column * 65536;
}

// Same idea as getQgtRow on the finer table, with rows 0 to 511. Seven halving steps end on the
// right row or the one above it, which the last test corrects. The equator counts as north and
// gives 256. A NaN matches neither comparison, so i stays at 128.
int CGlobalVar::GetVerticalQgtNumber(double latArcsec) const
{
    const double a = std::fabs(latArcsec);
    int i = 128;
    int step = 64;
    for (int pass = 0; pass < 7; ++pass) {
        const double boundary = globeLatTable[i].latArcsec;
        if (a == boundary)
            break;
        if (a > boundary)
            i += step;
        else if (a < boundary)
            i -= step;
        else
            qDebug() << "QNAN detected";
        step /= 2;
    }
    if (globeLatTable[i].latArcsec > a)
        --i;
    return latArcsec >= 0 ? 256 + i : 255 - i;
}

void CGlobalVar::buildQgtTable()
{
    double lat[129];
    lat[0] = 0.0;
    for (int i = 1; i <= 128; ++i) {
        // Each row is 1.40625 degrees times the cosine of its lower edge high. Columns shrink by
        // the same cosine, so tiles stay about as high as they are wide.
        const double c = i == 1 ? 1.0 : (i == 2 ? 0.9996988186962042 : cosDeg(lat[i - 1]));
        lat[i] = lat[i - 1] + 1.40625 * c;
    }
    for (int i = 0; i <= 128; ++i) {
        LatitudeRow& row = qgtLatTable[i];
        row = LatitudeRow();
        const double c = cosDeg(lat[i]);
        row.latDeg = lat[i];
        row.latArcsec = lat[i] * 3600.0;
        if (i < 128) {
            row.heightArcsec = lat[i + 1] * 3600.0 - lat[i] * 3600.0;
            row.midArcsec = (lat[i] * 3600.0 + lat[i + 1] * 3600.0) * 0.5;
        }
        row.widthNm = c * 21600.0 / 256.0;
        row.widthFt = static_cast<float>(c * 131244094.0 / 256.0);
        row.extra = i == 0 ? 0.000016f : 0.0f;
        // Row 0 is 21600 / 256 = 84.375 nautical miles wide, so 140 / 84.375 = 1.66 is cut to 1
        // and the result is 2 columns.
        row.columnsInRange = static_cast<int16_t>(std::trunc(kQgtRangeNm / row.widthNm) + 1);
    }
    // A second pass, because the counts add up the widths of neighbouring rows, which must all be
    // filled in first.
    for (int i = 0; i < 128; ++i) {
        qgtLatTable[i].rowsNorth = countRowsNorth(static_cast<int16_t>(i));
        qgtLatTable[i].rowsSouth = countRowsSouth(static_cast<int16_t>(i));
    }
    LatitudeRow& last = qgtLatTable[128];
    last.columnsInRange = 0;
    last.rowsNorth = 0;
    last.rowsSouth = 0;
    last.widthNm = 0;
    qgtLatTable[127].rowsNorth = 1;
    qgtLatTable[126].rowsNorth = 2;
}

void CGlobalVar::buildGlobeTable(float rangeNm)
{
    double lat[257];
    lat[0] = 0.0;
    for (int i = 1; i <= 256; ++i) {
        // Even rows take their latitude from qgtLatTable, so two globe rows fill one row of that
        // table exactly. buildQgtTable must therefore run first.
        if (i % 2 == 1)
            lat[i] = lat[i - 1] + 0.703125 * cosDeg(lat[i - 1]);
        else
            lat[i] = qgtLatTable[i / 2].latDeg;
    }
    for (int i = 0; i <= 256; ++i) {
        LatitudeRow& row = globeLatTable[i];
        row = LatitudeRow();
        const double c = cosDeg(lat[i]);
        row.latDeg = lat[i];
        row.latArcsec = lat[i] * 3600.0;
        if (i < 256) {
            row.heightArcsec = lat[i + 1] * 3600.0 - lat[i] * 3600.0;
            row.heightBy32 = row.heightArcsec * 0.03125;
        }
        row.widthNm = c * 21600.0 / 512.0;
        row.cosLat = c;
        // No division by zero: each latitude step is a small fraction of the distance left to 90
        // degrees, so the pole is never reached.
        row.secLat = 1.0 / c;
        row.rangeFt = (rangeNm - row.widthNm * 0.125) * kFeetPerNm;
        row.widthFt = static_cast<float>(c * 131244094.0 / 512.0);
        row.rangeNm = rangeNm;
        if (i == 0) {
            row.columnsInRange = 2;
        } else if (i < 256) {
            const int columns = static_cast<int>(std::ceil(rangeNm / row.widthNm));
            // A single column is raised to 2. At 42.18 miles wide, a range of 40 gives 2 and a
            // range of 100 gives 3.
            row.columnsInRange = static_cast<int16_t>(columns == 1 ? 2 : columns);
        }
    }
}

// Counts the rows, the own one included, that use up 140 miles going north, taking a tile's width
// as its height. From row 0, 140 - 84.375 leaves 55.6 and row 1 uses that up, so the count is 2.
// It stops at 127 - row.
int16_t CGlobalVar::countRowsNorth(int16_t row) const
{
    if (row >= 127)
        return 0;
    float remainder = static_cast<float>(kQgtRangeNm - qgtLatTable[row].widthNm);
    int16_t count = 1;
    while (count != 127 - row && remainder > 0) {
        remainder = static_cast<float>(remainder - qgtLatTable[row + count].widthNm);
        ++count;
    }
    return count;
}

int16_t CGlobalVar::countRowsSouth(int16_t row) const
{
    float remainder = static_cast<float>(kQgtRangeNm - qgtLatTable[row].widthNm);
    int16_t count = 1;
    for (int r = row - 1; r >= 0 && remainder > 0; --r) {
        remainder = static_cast<float>(remainder - qgtLatTable[r].widthNm);
        ++count;
    }
    // Across the equator the southern rows mirror the northern ones.
    for (int r = 0; r < 127 && remainder > 0; ++r) {
        remainder = static_cast<float>(remainder - qgtLatTable[r].widthNm);
        ++count;
    }
    return count;
}

int CGlobalVar::getGlobeColumn(double lonArcsec)
{
    return static_cast<int>(std::trunc(lonArcsec / kGlobeColumnArcsec));
}

int CGlobalVar::divideBy256Turns(double value)
{
    // 331,776,000 is 256 times the 1,296,000 arc-seconds of a turn. The cast needs a quotient that
    // fits an int.
    return static_cast<int>(std::trunc(value / 331776000.0));
}

QString CGlobalVar::qgtKeyToText(const QString& key)
{
    bool ok = false;
    uint value = key.toUInt(&ok);
    // Text that is not a number is shown as key 0, "0 0".
    if (!ok)
        value = 0;
    return QStringLiteral("%1 %2").arg(value >> 16).arg(value & 0xFFFF);
}

bool CGlobalVar::isGlobeRowAbove(double latArcsec, int row) const
{
    // Two globe rows make one row, and the half is kept: globe row 257 gives 128.5 and is above
    // row 128, globe row 256 is not.
    return GetVerticalQgtNumber(latArcsec) * 0.5 > row;
}
