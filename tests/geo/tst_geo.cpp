/*
 * Checks the degree texts, row lookups, tile keys and latitude tables of CGlobalVar against fixed
 * values and against a plain walk through the tables. Angles go in as arc-seconds, so 1296000 is a
 * full turn and 324000 is a pole. initTestCase builds both latitude tables once on a single
 * object, and the tests after it share that object and only read its tables. It also has to run
 * before the _data functions, because one of them takes its input from a table.
 */
#include "cglobalvar.h"
#include "ctestinstall.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Largest i in 0..last with table[i] <= a, found by walking the whole table.
int largestAtOrBelow(const double* boundaries, int last, double a)
{
    // Starting from 0 makes 0 the answer when no entry qualifies, as with NaN, which compares
    // false with everything. An entry equal to a counts: with entries 0, 5062.5 and about 10123.5,
    // a = 5062.5 gives 1. The loop does not stop at the first larger entry, so it does not rely on
    // the table being sorted.
    int found = 0;
    for (int i = 0; i <= last; ++i) {
        if (boundaries[i] <= a)
            found = i;
    }
    return found;
}

} // namespace

// Qt Test calls the private slots by name and in order of declaration: initTestCase once before
// the tests, cleanup after each test row. A slot named like a test plus _data supplies the rows of
// that test, so both halves of a pair must be renamed together.
class TestGeo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void latitudeText_data();
    void latitudeText();
    void longitudeText_data();
    void longitudeText();
    void decimalPointUnderFrenchLocale();
    void nonFiniteGivesOneFixedText();
    void hugeValuesReturn_data();
    void hugeValuesReturn();

    void qgtRow_data();
    void qgtRow();
    void everyBoundaryStartsItsRow();
    void globeRow_data();
    void globeRow();
    void globeRowOfNaN();
    void rowsMatchBruteForce();

    void tileKey_data();
    void tileKey();
    void tileKeyOfOutlandishLongitude_data();
    void tileKeyOfOutlandishLongitude();

    void latitudeTables_data();
    void latitudeTables();
    void evenGlobeRowsFallOnQgtRows();
    void rowCounts_data();
    void rowCounts();

    void keyText_data();
    void keyText();
    void unusedExtras();

private:
    // Made before m_grid and kept in place for the whole run.
    CTestInstall* m_install = nullptr;
    // One object for all tests. A test that changed its tables would change the input of the tests
    // after it.
    CGlobalVar* m_grid = nullptr;
};

void TestGeo::initTestCase()
{
    m_install = new CTestInstall(false);
    // If this fails, Qt Test runs none of the tests, so no test meets a null m_grid.
    QVERIFY(m_install->isValid());
    m_grid = new CGlobalVar;
    m_grid->buildQgtTable();
    m_grid->buildGlobeTable(0);
}

// Runs even when a comparison has ended the test early, so the French default set by one test
// cannot reach the next.
void TestGeo::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

// 163815.5 splits into 45 * 3600 = 162000, then 30 * 60 = 1800, and 15.5 seconds are left. The
// sign shows only as N or S, and mark adds the double quote after the seconds.
void TestGeo::latitudeText_data()
{
    QTest::addColumn<double>("arcsec");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("text");
    QTest::newRow("north") << 163815.5 << false << "45 30' 15.50 N";
    QTest::newRow("north with the seconds mark") << 163815.5 << true << "45 30' 15.50\" N";
    QTest::newRow("south") << -163815.5 << false << "45 30' 15.50 S";
    QTest::newRow("south with the seconds mark") << -163815.5 << true << "45 30' 15.50\" S";
    // The split comes before the rounding: 59 minutes take 3540, and the remaining 59.996 seconds
    // print as 60.00 with two decimals. The minutes must stay at 59.
    QTest::newRow("seconds read 60 without a carry") << 3599.996 << false << "00 59' 60.00 N";
    QTest::newRow("pole") << 324000.0 << false << "90 00' 00.00 N";
    QTest::newRow("one second") << 1.0 << false << "00 00' 01.00 N";
    QTest::newRow("zero") << 0.0 << false << "00 00' 00.00 N";
    // -0.0 is not less than 0, so it has to read as north, like plain zero.
    QTest::newRow("negative zero") << -0.0 << false << "00 00' 00.00 N";
    // Latitudes are not clamped at 90 degrees: 111 * 3600 = 399600, and the last 400 seconds are 6
    // minutes 40.
    QTest::newRow("beyond the pole prints its degrees") << 400000.0 << false << "111 06' 40.00 N";
}

void TestGeo::latitudeText()
{
    QFETCH(double, arcsec);
    QFETCH(bool, mark);
    QFETCH(QString, text);
    QCOMPARE(m_grid->latitudeToDms(arcsec, mark), text);
}

// Longitudes are first reduced to one turn, and what lies beyond 648000 is counted back from the
// full turn as west. 1132184.5 is 1296000 - 163815.5, hence the same text as -163815.5.
void TestGeo::longitudeText_data()
{
    QTest::addColumn<double>("arcsec");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative west") << -163815.5 << false << "045 30' 15.50 W";
    QTest::newRow("west past the antimeridian") << 1132184.5 << false << "045 30' 15.50 W";
    QTest::newRow("west with the seconds mark") << 1132184.5 << true << "045 30' 15.50\" W";
    QTest::newRow("antimeridian is east") << 648000.0 << false << "180 00' 00.00 E";
    // 1296000 - 648000.5 = 647999.5, which is 179 degrees, 59 minutes and 59.5 seconds to the
    // west. Exactly 648000 still belongs to the east, from whichever side it is reached.
    QTest::newRow("just past the antimeridian") << 648000.5 << false << "179 59' 59.50 W";
    QTest::newRow("one turn") << 1296000.0 << false << "000 00' 00.00 E";
    QTest::newRow("two turns") << 2592000.0 << false << "000 00' 00.00 E";
    QTest::newRow("one second west") << -1.0 << false << "000 00' 01.00 W";
    // Only 0.001 second is left to the west, which prints as 0.00. The W stays, because the letter
    // follows the unrounded value.
    QTest::newRow("a hair short of a turn") << 1295999.999 << false << "000 00' 00.00 W";
    QTest::newRow("negative zero") << -0.0 << false << "000 00' 00.00 E";
    QTest::newRow("one turn west") << -1296000.0 << false << "000 00' 00.00 E";
    QTest::newRow("half a turn west is east") << -648000.0 << false << "180 00' 00.00 E";
    QTest::newRow("many turns west") << -1296000.0 * 5 - 163815.5 << false << "045 30' 15.50 W";
    // 1e15 = 771604938 turns and 352000 arc-seconds.
    QTest::newRow("1e15") << 1e15 << false << "097 46' 40.00 E";
    // 1e22 = 16000 * (2^15 * 5^19), which leaves 496000 arc-seconds of a turn.
    QTest::newRow("1e22") << 1e22 << false << "137 46' 40.00 E";
    QTest::newRow("-1e22") << -1e22 << false << "137 46' 40.00 W";
}

void TestGeo::longitudeText()
{
    QFETCH(double, arcsec);
    QFETCH(bool, mark);
    QFETCH(QString, text);
    QCOMPARE(m_grid->longitudeToDms(arcsec, mark), text);
}

// French writes a decimal comma. The texts must keep the point whatever the default locale is, and
// cleanup puts the C locale back.
void TestGeo::decimalPointUnderFrenchLocale()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QCOMPARE(m_grid->latitudeToDms(163815.5, false), QStringLiteral("45 30' 15.50 N"));
    QCOMPARE(m_grid->longitudeToDms(-163815.5, true), QStringLiteral("045 30' 15.50\" W"));
}

void TestGeo::nonFiniteGivesOneFixedText()
{
    // The wording itself is not pinned down here. Whatever latitudeToDms returns for NaN becomes
    // the reference for the other calls.
    const QString fixed = m_grid->latitudeToDms(kNaN, false);
    QVERIFY(!fixed.isEmpty());
    QVERIFY2(!fixed.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
                 !fixed.contains(QLatin1String("inf"), Qt::CaseInsensitive),
             qPrintable(fixed));
    // The seconds mark, the sign and the choice of latitude or longitude must make no difference
    // once the value is not finite.
    for (double value : {kNaN, kInf, -kInf}) {
        for (bool mark : {false, true}) {
            QCOMPARE(m_grid->latitudeToDms(value, mark), fixed);
            QCOMPARE(m_grid->longitudeToDms(value, mark), fixed);
        }
    }
}

void TestGeo::hugeValuesReturn_data()
{
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<double>("arcsec");
    QTest::addColumn<QString>("pattern");
    // Only the shape is checked, since neighbouring doubles of this size lie far more than a turn
    // apart. [0-6] lets the seconds read 60.00 after rounding.
    const QString lon = QStringLiteral("^\\d{3} [0-5]\\d' [0-6]\\d\\.\\d\\d [EW]$");
    QTest::newRow("longitude 1e300") << false << 1e300 << lon;
    QTest::newRow("longitude -1e300") << false << -1e300 << lon;
    QTest::newRow("longitude of the largest double") << false << std::numeric_limits<double>::max() << lon;
    // 1e300 / 3600 is about 2.8e296, a number of 297 digits, so the degrees must be written out in
    // full and not in exponent form.
    QTest::newRow("latitude 1e300") << true << 1e300 << "^\\d{297} 00' 00.00 N$";
    QTest::newRow("latitude -1e22") << true << -1e22 << "^\\d{19} \\d\\d' \\d\\d\\.\\d\\d S$";
}

void TestGeo::hugeValuesReturn()
{
    QFETCH(bool, latitude);
    QFETCH(double, arcsec);
    QFETCH(QString, pattern);
    const QString text =
        latitude ? m_grid->latitudeToDms(arcsec, false) : m_grid->longitudeToDms(arcsec, false);
    QVERIFY2(QRegularExpression(pattern).match(text).hasMatch(), qPrintable(text));
}

// Rows count from the equator: 128 + k to the north and 127 - k to the south, where k is the last
// boundary at or below the absolute latitude. 5000 lies below 5062.5, so k is 0 and the row 128.
// The poles lie beyond the last boundary and stay in the end rows 255 and 0.
void TestGeo::qgtRow_data()
{
    QTest::addColumn<double>("arcsec");
    QTest::addColumn<int>("row");
    QTest::newRow("equator belongs to the south") << 0.0 << 127;
    QTest::newRow("just north") << 1.0 << 128;
    QTest::newRow("just south") << -1.0 << 127;
    QTest::newRow("north pole") << 324000.0 << 255;
    QTest::newRow("south pole") << -324000.0 << 0;
    QTest::newRow("below L(1) north") << 5000.0 << 128;
    QTest::newRow("on L(1) north") << 1.40625 * 3600 << 129;
    QTest::newRow("on L(1) south") << -1.40625 * 3600 << 126;
    // Taken from the table and not typed in, because a rounded literal could fall just short of
    // the boundary and land in row 129.
    QTest::newRow("on L(2) north") << m_grid->qgtLatTable[2].latDeg * 3600 << 130;
    QTest::newRow("on L(2) south") << -m_grid->qgtLatTable[2].latDeg * 3600 << 125;
}

void TestGeo::qgtRow()
{
    QFETCH(double, arcsec);
    QFETCH(int, row);
    QCOMPARE(m_grid->getQgtRow(arcsec), row);
}

// A latitude exactly on a boundary belongs to the row farther from the equator, in both
// hemispheres. Index 0 is left out because there the sign rule decides, and the last index because
// it only closes the last row.
void TestGeo::everyBoundaryStartsItsRow()
{
    for (int k = 1; k <= 127; ++k) {
        const double arcsec = m_grid->qgtLatTable[k].latDeg * 3600;
        QVERIFY2(m_grid->getQgtRow(arcsec) == 128 + k, qPrintable(QString::number(k)));
        QVERIFY2(m_grid->getQgtRow(-arcsec) == 127 - k, qPrintable(QString::number(k)));
    }
    // The globe table is twice as fine, so the rows are 256 + k and 255 - k, and its boundaries
    // are read directly in arc-seconds.
    for (int k = 1; k <= 255; ++k) {
        const double arcsec = m_grid->globeLatTable[k].latArcsec;
        QVERIFY2(m_grid->GetVerticalQgtNumber(arcsec) == 256 + k, qPrintable(QString::number(k)));
        QVERIFY2(m_grid->GetVerticalQgtNumber(-arcsec) == 255 - k, qPrintable(QString::number(k)));
    }
}

// Unlike the QGT rows, the equator counts as north here: 0.0 gives 256, while getQgtRow gives 127,
// its first southern row.
void TestGeo::globeRow_data()
{
    QTest::addColumn<double>("arcsec");
    QTest::addColumn<int>("row");
    QTest::newRow("equator belongs to the north") << 0.0 << 256;
    QTest::newRow("just north") << 1.0 << 256;
    QTest::newRow("just south") << -1.0 << 255;
    QTest::newRow("north pole") << 324000.0 << 511;
    QTest::newRow("south pole") << -324000.0 << 0;
    QTest::newRow("on G(1) north") << 0.703125 * 3600 << 257;
    QTest::newRow("on G(1) south") << -0.703125 * 3600 << 254;
}

void TestGeo::globeRow()
{
    QFETCH(double, arcsec);
    QFETCH(int, row);
    QCOMPARE(m_grid->GetVerticalQgtNumber(arcsec), row);
}

// The expected messages must be registered before the call. Qt Test fails the test if one of them
// does not arrive, so the count of seven is checked along with the result.
void TestGeo::globeRowOfNaN()
{
    // Every one of the seven passes meets an unordered comparison.
    for (int pass = 0; pass < 7; ++pass)
        QTest::ignoreMessage(QtDebugMsg, "QNAN detected");
    QCOMPARE(m_grid->GetVerticalQgtNumber(kNaN), 127);
}

// Compares both lookups with largestAtOrBelow over a fine sweep and over the spots where an error
// of one row is most likely.
void TestGeo::rowsMatchBruteForce()
{
    double qgt[129];
    // Uses the same product of degrees and 3600 as the boundary test, since a difference in the
    // last bit would matter for the neighbouring doubles below.
    for (int i = 0; i <= 128; ++i)
        qgt[i] = m_grid->qgtLatTable[i].latDeg * 3600;
    double globe[257];
    for (int i = 0; i <= 256; ++i)
        globe[i] = m_grid->globeLatTable[i].latArcsec;

    // The sweep runs to 330000 on both sides, past the poles at 324000, so the end rows are
    // covered too. A step of 97.3 is far smaller than a row near the equator.
    QVector<double> latitudes;
    for (double arcsec = -330000; arcsec <= 330000; arcsec += 97.3)
        latitudes << arcsec;
    // Every boundary, and the doubles on either side of it, in both hemispheres.
    for (int i = 0; i <= 256; ++i) {
        // For b = 0 this also yields -0.0 and the smallest doubles on either side of zero, where
        // the two sign rules differ.
        const double b = globe[i];
        for (double v : {b, std::nextafter(b, -kInf), std::nextafter(b, kInf)})
            latitudes << v << -v;
    }
    for (int i = 0; i <= 128; ++i) {
        const double b = qgt[i];
        for (double v : {b, std::nextafter(b, -kInf), std::nextafter(b, kInf)})
            latitudes << v << -v;
    }

    for (double lat : latitudes) {
        // The last index is 127 and not 128: beyond the final boundary the row must stay 255 or 0.
        const int i = largestAtOrBelow(qgt, 127, std::fabs(lat));
        // Zero takes the southern branch here and the northern one for the globe row below. For
        // 5062.5, i is 1 and the row 129; for -5062.5 it is 126.
        const int qgtRow = lat > 0 ? 128 + i : 127 - i;
        QVERIFY2(m_grid->getQgtRow(lat) == qgtRow,
                 qPrintable(QStringLiteral("QGT row of %1: %2, expected %3")
                                .arg(lat, 0, 'g', 17).arg(m_grid->getQgtRow(lat)).arg(qgtRow)));
        const int g = largestAtOrBelow(globe, 255, std::fabs(lat));
        const int globeRow = lat >= 0 ? 256 + g : 255 - g;
        QVERIFY2(m_grid->GetVerticalQgtNumber(lat) == globeRow,
                 qPrintable(QStringLiteral("globe row of %1: %2, expected %3")
                                .arg(lat, 0, 'g', 17).arg(m_grid->GetVerticalQgtNumber(lat)).arg(globeRow)));
    }
}

void TestGeo::tileKey_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<int>("key");
    QTest::newRow("origin") << 0.0 << 0.0 << 127;
    QTest::newRow("last column") << 1.0 << 1295999.0 << 128 + 255 * 65536;
    QTest::newRow("a full turn is column 0") << 1.0 << 1296000.0 << 128;
    QTest::newRow("just short of column 1") << 1.0 << 5062.4 << 128;
    QTest::newRow("column 1") << 1.0 << 5062.5 << 128 + 65536;
    // The quotient is cut toward zero before it wraps: -1 / 5062.5 becomes column 0, and only from
    // -5062.5 on does -1 wrap to 255. Rounding down instead would give different keys for western
    // longitudes.
    QTest::newRow("just west of 0") << 1.0 << -1.0 << 128;
    QTest::newRow("just east of -5062.5") << 1.0 << -5062.4 << 128;
    QTest::newRow("on -5062.5") << 1.0 << -5062.5 << 128 + 255 * 65536;
    QTest::newRow("just east of -10125") << 1.0 << -10124.9 << 128 + 255 * 65536;
    QTest::newRow("on -10125") << 1.0 << -10125.0 << 128 + 254 * 65536;
    // The longitude is about 9172 arc-seconds, or 1.81 columns, hence column 1. Row 167 is 128 +
    // 39.
    QTest::newRow("Paris") << 49.009722 * 3600 << 2.547778 * 3600 << 167 + 65536;
}

void TestGeo::tileKey()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(int, key);
    QCOMPARE(m_grid->getQgtKey(lat, lon), key);
}

void TestGeo::tileKeyOfOutlandishLongitude_data()
{
    QTest::addColumn<double>("lon");
    QTest::newRow("NaN") << kNaN;
    QTest::newRow("+inf") << kInf;
    QTest::newRow("-inf") << -kInf;
    QTest::newRow("1e20") << 1e20;
    QTest::newRow("-1e20") << -1e20;
    QTest::newRow("1e300") << 1e300;
}

void TestGeo::tileKeyOfOutlandishLongitude()
{
    QFETCH(double, lon);
    const int key = m_grid->getQgtKey(1.0, lon);
    // No particular column is asked for, only one within 0..255. The row must still be that of
    // latitude 1.0, so an odd longitude may not spill into the lower 16 bits.
    QCOMPARE(key & 0xFFFF, 128);
    QVERIFY2(key >= 0 && (key >> 16) <= 255, qPrintable(QString::number(key)));
}

// The odd globe rows listed lie halfway between two QGT rows: G(3) = 2.109163 is the mean of L(1)
// = 1.40625 and L(2) = 2.812076.
void TestGeo::latitudeTables_data()
{
    QTest::addColumn<bool>("globe");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("degrees");
    QTest::newRow("L(0)") << false << 0 << 0.0;
    QTest::newRow("L(1)") << false << 1 << 1.40625;
    QTest::newRow("L(2)") << false << 2 << 2.812076;
    QTest::newRow("L(32)") << false << 32 << 41.129001;
    QTest::newRow("L(64)") << false << 64 << 66.772329;
    QTest::newRow("L(127)") << false << 127 << 85.078996;
    QTest::newRow("L(128)") << false << 128 << 85.199627;
    QTest::newRow("G(0)") << true << 0 << 0.0;
    QTest::newRow("G(1)") << true << 1 << 0.703125;
    QTest::newRow("G(2)") << true << 2 << 1.40625;
    QTest::newRow("G(3)") << true << 3 << 2.109163;
    QTest::newRow("G(128)") << true << 128 << 66.772329;
    QTest::newRow("G(255)") << true << 255 << 85.139311;
    QTest::newRow("G(256)") << true << 256 << 85.199627;
}

void TestGeo::latitudeTables()
{
    QFETCH(bool, globe);
    QFETCH(int, row);
    QFETCH(double, degrees);
    const LatitudeRow& r = globe ? m_grid->globeLatTable[row] : m_grid->qgtLatTable[row];
    // The expected degrees carry six decimals, so half a unit of the last one is allowed. The
    // arc-seconds get the same margin times 3600, which is 0.0018.
    QVERIFY2(std::fabs(r.latDeg - degrees) < 5e-7, qPrintable(QString::number(r.latDeg, 'f', 9)));
    QVERIFY2(std::fabs(r.latArcsec - degrees * 3600) < 5e-7 * 3600,
             qPrintable(QString::number(r.latArcsec, 'f', 6)));
}

void TestGeo::evenGlobeRowsFallOnQgtRows()
{
    // Both lookups depend on this match: globe row 2k starts where QGT row k starts. QCOMPARE
    // allows doubles a tiny relative difference.
    for (int k = 0; k <= 128; ++k) {
        QCOMPARE(m_grid->globeLatTable[2 * k].latDeg, m_grid->qgtLatTable[k].latDeg);
        QCOMPARE(m_grid->globeLatTable[2 * k].latArcsec, m_grid->qgtLatTable[k].latArcsec);
    }
    // Rows strictly grow, or no bisection could work on them.
    for (int i = 1; i <= 256; ++i)
        QVERIFY(m_grid->globeLatTable[i].latDeg > m_grid->globeLatTable[i - 1].latDeg);
}

void TestGeo::rowCounts_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("north");
    QTest::addColumn<int>("south");
    // -1: no value given for that direction.
    QTest::newRow("row 0") << 0 << 2 << 2;
    for (int row = 1; row <= 25; ++row)
        QTest::addRow("row %d", row) << row << 2 << -1;
    QTest::newRow("row 32") << 32 << 3 << -1;
    QTest::newRow("row 64") << 64 << 5 << 5;
    QTest::newRow("row 96") << 96 << 11 << 9;
    QTest::newRow("row 111") << 111 << 16 << -1;
    QTest::newRow("row 125") << 125 << 2 << -1;
    QTest::newRow("row 126") << 126 << 2 << 16;
    QTest::newRow("row 127") << 127 << 1 << 16;
    QTest::newRow("row 128") << 128 << 0 << 0;
}

void TestGeo::rowCounts()
{
    QFETCH(int, row);
    QFETCH(int, north);
    QFETCH(int, south);
    const LatitudeRow& r = m_grid->qgtLatTable[row];
    // The -1 of the table skips a direction. The casts give QCOMPARE two ints to compare and
    // print.
    if (north >= 0)
        QCOMPARE(int(r.rowsNorth), north);
    if (south >= 0)
        QCOMPARE(int(r.rowsSouth), south);
}

// The text is the column, then the row: 8388808 = 128 * 65536 + 200. Input that is not an unsigned
// number reads as key 0 and does not raise an error.
void TestGeo::keyText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("column 128 row 200") << "8388808" << "128 200";
    QTest::newRow("zero") << "0" << "0 0";
    // All 32 bits are set, which a signed int could not hold, so the key has to be parsed as
    // unsigned.
    QTest::newRow("largest") << "4294967295" << "65535 65535";
    QTest::newRow("no number") << "abc" << "0 0";
    QTest::newRow("negative") << "-1" << "0 0";
    QTest::newRow("empty") << "" << "0 0";
}

void TestGeo::keyText()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(CGlobalVar::qgtKeyToText(key), text);
}

void TestGeo::unusedExtras()
{
    // A globe column is 2531.25 arc-seconds wide, half a QGT column. 2531.24 falls just short of
    // column 1.
    QCOMPARE(CGlobalVar::getGlobeColumn(2531.24), 0);
    QCOMPARE(CGlobalVar::getGlobeColumn(2531.25 * 700), 700); // not reduced to 0..511
    QCOMPARE(CGlobalVar::getGlobeColumn(-2531.25), -1);
    // 331776000 is 256 * 1296000. The result is cut toward zero, so -1.5 gives -1 and not -2.
    QCOMPARE(CGlobalVar::divideBy256Turns(331776000.0 * 2.5), 2);
    QCOMPARE(CGlobalVar::divideBy256Turns(-331776000.0 * 1.5), -1);
    // Row 300 is globe row 300 and 300 * 0.5 = 150.
    const double row300 = m_grid->globeLatTable[44].latArcsec + 1;
    QCOMPARE(m_grid->GetVerticalQgtNumber(row300), 300);
    // The comparison is strict: half of row 300 is 150, which is above 149 but not above 150.
    QVERIFY(m_grid->isGlobeRowAbove(row300, 149));
    QVERIFY(!m_grid->isGlobeRowAbove(row300, 150));
}

QTEST_GUILESS_MAIN(TestGeo)
#include "tst_geo.moc"
