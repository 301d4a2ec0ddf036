/*
 * Checks four angle-wrapping functions and the unit constants that go with them. Qt Test pairs
 * wraps_data() with wraps() by name: the first fills a table of function pointer, input and
 * expected result, and the second runs once per row. Expected values are written with literal turn
 * lengths, so they do not move if a constant changes; constants() checks separately that the
 * constants agree with one another.
 */
#include "angles.h"

#include <QtTest>

#include <limits>

// The wraps of angles: each range's edges, values far outside it, and non-finite input, which
// gives NaN rather than a hang or a value that looks like a position.
class TestAngles : public QObject
{
    Q_OBJECT

private slots:
    void wraps_data();
    void wraps();
    void constants();
};

using Wrap = double (*)(double);
// addColumn and QFETCH need a metatype for their column type, and the alias gives the macro one
// plain name for the function pointer.
Q_DECLARE_METATYPE(Wrap)

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

void TestAngles::wraps_data()
{
    QTest::addColumn<Wrap>("wrap");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    struct Row
    {
        const char* name;
        double value;
        double expected;
    };
    // Ranges differ in which end they include, so the same input can have different answers:
    // 1296000 gives 0 in the half-open range but stays 1296000 in the inclusive one. The tiny
    // negative rows cover rounding: -1e-12 + 1296000 rounds to 1296000 in a double, which lies
    // outside [0, 1296000), so 0 is expected.
    const struct
    {
        const char* range;
        Wrap wrap;
        std::vector<Row> rows;
    } ranges[] = {
        {"(-648000, 648000]",
         &arcsecPlusMinusHalfTurn,
         {{"0", 0, 0},
          {"-0", -0.0, 0},
          {"half turn stays east", 648000, 648000},
          {"minus half turn is east", -648000, 648000},
          {"just past the half turn", 648000.5, -647999.5},
          {"just before minus the half turn", -647999.5, -647999.5},
          {"full turn", 1296000, 0},
          {"full turn and a bit", 1296010, 10},
          {"negative", -10, -10},
          {"three turns west and a bit", -3 * 1296000.0 - 10, -10},
          {"1e300", 1e300, std::remainder(1e300, 1296000.0)},
          {"NaN", kNaN, kNaN},
          {"+inf", kInf, kNaN},
          {"-inf", -kInf, kNaN}}},
        {"[0, 1296000)",
         &arcsecZeroToTurn,
         {{"0", 0, 0},
          {"-0", -0.0, 0},
          {"half turn", 648000, 648000},
          {"minus half turn", -648000, 648000},
          {"full turn is 0", 1296000, 0},
          {"minus full turn is 0", -1296000, 0},
          {"negative", -10, 1295990},
          {"tiny negative", -1e-12, 0},
          {"two turns and a bit", 2 * 1296000.0 + 10, 10},
          {"1e300", 1e300, std::fmod(1e300, 1296000.0)},
          {"NaN", kNaN, kNaN},
          {"+inf", kInf, kNaN},
          {"-inf", -kInf, kNaN}}},
        {"[0, 1296000]",
         &arcsecZeroToTurnInclusive,
         {{"0", 0, 0},
          {"-0", -0.0, 0},
          {"half turn", 648000, 648000},
          {"full turn stays", 1296000, 1296000},
          {"two full turns are one", 2592000, 1296000},
          {"full turn and a bit", 1296010, 10},
          {"minus full turn is 0", -1296000, 0},
          {"negative", -10, 1295990},
          {"1e300", 1e300, std::fmod(1e300, 1296000.0)},
          {"-1e300", -1e300, std::fmod(-1e300, 1296000.0) + 1296000.0},
          {"NaN", kNaN, kNaN},
          {"+inf", kInf, kNaN},
          {"-inf", -kInf, kNaN}}},
        {"[0, 360) degrees",
         &degreesZeroTo360,
         {{"0", 0, 0},
          {"-0", -0.0, 0},
          {"half turn", 180, 180},
          {"full turn is 0", 360, 0},
          {"negative", -90, 270},
          {"tiny negative", -1e-15, 0},
          {"many turns", 3600 + 45, 45},
          {"1e300", 1e300, std::fmod(1e300, 360.0)},
          {"NaN", kNaN, kNaN},
          {"+inf", kInf, kNaN},
          {"-inf", -kInf, kNaN}}},
    };
    for (const auto& range : ranges) {
        // The range goes into the row name because names such as "0" and "NaN" recur in every
        // group.
        for (const Row& row : range.rows)
            QTest::addRow("%s %s", range.range, row.name) << range.wrap << row.value << row.expected;
    }
}

void TestAngles::wraps()
{
    QFETCH(Wrap, wrap);
    QFETCH(double, value);
    QFETCH(double, expected);

    const double result = wrap(value);
    // NaN compares unequal even to itself, so these rows are tested by class and return before the
    // value and sign checks. On failure, 17 significant digits identify the double exactly.
    if (std::isnan(expected)) {
        QVERIFY2(std::isnan(result), qPrintable(QString::number(result, 'g', 17)));
        return;
    }
    // Exact: every wrap is a single exact remainder plus at most one exact addition.
    QCOMPARE(result, expected);
    // Never a negative zero, which prints as "-0" in scripts and files.
    if (expected == 0)
        QVERIFY(!std::signbit(result));
}

void TestAngles::constants()
{
    QCOMPARE(kArcsecPerTurn, 360 * kArcsecPerDegree);
    QCOMPARE(kArcsecPerHalfTurn * 2, kArcsecPerTurn);
    QCOMPARE(kDegToRad * 180.0, M_PI);
}

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAngles)
#include "tst_angles.moc"
