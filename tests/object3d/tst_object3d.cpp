/*
 * Checks CObject3D from both ends: what it takes from a row of the project database and turns into
 * map script, and the footprint it derives from a model in the M3D database. QtTest calls init
 * before each test and each data row and cleanup after it, so the fixture, its settings and its
 * databases are new each time. Tests of the second kind first write a model, then read it through
 * readModel, readFromM3D or process. The first read computes an outline from the triangles and
 * stores it as a row with lod 255; later reads take that row, so the order of reads inside a test
 * matters.
 */
#include "cmessagecapture.h"
#include "cmodel3d.h"
#include "cmodelfixture.h"
#include "cobject3d.h"
#include "csceneryglobalvar.h"
#include "planprojection.h"
#include "testfiles.h"
#include "testsql.h"

#include <QDir>
#include <QFile>
#include <QGraphicsPolygonItem>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using ModelPart = CDemoInstall::ModelPart;

namespace {

// A relative path, resolved against the working directory. Reads of unknown models append to this
// file, so a test that compares its content or its absence has to remove it first.
const QString kMissingFile = QStringLiteral("data/missingFiles.txt");

// One triangle, its corners given as they stand in the footprint (x already negated, as every
// reader negates the stored x).
ModelPart triangle(QPointF a, QPointF b, QPointF c, int type = 1, const QString& ntex = QString())
{
    // The x negated here and the x negated by the reader cancel out, so a test can write the same
    // corners in the model and in the expected polygon. Coordinates pass through float: 0.1 comes
    // back as the float nearest to 0.1, widened to double.
    ModelPart part;
    part.type = type;
    part.ntex = ntex;
    part.vertices = {float(-a.x()), float(a.y()), 0, float(-b.x()), float(b.y()), 0,
                     float(-c.x()), float(c.y()), 0};
    part.indices = {0, 1, 2};
    return part;
}

// The unit square of the fixture as it stands in a footprint: x negated.
QPolygonF negatedSquareCorners()
{
    // Two triangles of three corners each, with the shared corners (0, 0) and (-1, 1) repeated and
    // nothing closed. This is the form kept by the types that list corners; a united outline of
    // the same square has five points.
    return QPolygonF({{0, 0}, {-1, 0}, {-1, 1}, {0, 0}, {-1, 1}, {0, 1}});
}

QByteArray doublesBlob(const QVector<double>& values)
{
    // The bytes may start uninitialized because the loop writes all 8 bytes of each value. Two
    // consecutive doubles make one outline point, x then y.
    QByteArray blob(values.size() * 8, Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian(values[i], blob.data() + 8 * i);
    return blob;
}

// Writes a stored outline directly, without computing one. nvtx is passed apart from the blob so
// that a test can make the count and the bytes disagree.
bool insertOutlineRow(const QSqlDatabase& db, const QString& model, int nvtx, const QByteArray& vtab)
{
    return TestSql::exec(
        db,
        QStringLiteral("INSERT INTO MOD (name, Type, tsp, ntex, ftop, fbot, lod, nvtx, nind, vtab) "
                       "VALUES (?, 1, 0, '', 0, 0, 255, ?, 0, ?)"),
        {model, nvtx, vtab});
}

// Outline rows are told from the model's own triangle rows by lod 255; a model read any number of
// times should leave a count of 1.
int outlineRows(const QSqlDatabase& db, const QString& model)
{
    return TestSql::scalar(db, QStringLiteral("SELECT count(*) FROM MOD WHERE name = ? AND lod = 255"),
                           {model})
        .toInt();
}

// A polygon as text, for readable failures.
QString text(const QPolygonF& p)
{
    QStringList points;
    for (const QPointF& q : p)
        points << QStringLiteral("(%1, %2)").arg(q.x()).arg(q.y());
    return points.join(QLatin1Char(' '));
}

// The rows of the project written by the fixture, read back the way the loader reads them.
QList<QSqlRecord> objRows(const QSqlDatabase& db)
{
    QList<QSqlRecord> rows;
    QSqlQuery q(db);
    // Ordering by rowid keeps the order of insertion, so the first record is the first placed
    // object. A failing query gives an empty list, which the callers notice by checking the size.
    q.exec(QStringLiteral("SELECT * FROM OBJ ORDER BY rowid"));
    while (q.next())
        rows << q.record();
    return rows;
}

} // namespace

// Each name ending in _data fills the table for the test of the same name without the suffix;
// QtTest runs that test once per row.
class TestObject3D : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowConstructorWrapsLon_data();
    void rowConstructorWrapsLon();
    void rowConstructorReadsRowAndCounter();
    void qgtColumn_data();
    void qgtColumn();
    void updateQgtFromItemPosition();
    void positionKeys_data();
    void positionKeys();

    void markerAndFootprintScript_data();
    void markerAndFootprintScript();
    void exactQuarterTurns_data();
    void exactQuarterTurns();
    void markerNameStaysOneLiteral();
    void scriptsCarryOnlyFiniteNumbers_data();
    void scriptsCarryOnlyFiniteNumbers();

    void missingModels();
    void missingModelWithoutDataFolder();
    void databaseThatCannotBeOpened();
    void failingStatementIsDatabaseError();
    void outlineRowBytes();
    void unitSquareUnionAndStoredRow();
    void footprintMode_data();
    void footprintMode();
    void skipsSedanTextureRow();
    void nightModelIsLogged();
    void storedOutlinePoints_data();
    void storedOutlinePoints();
    void footprintGuards_data();
    void footprintGuards();
    void nonFiniteTriangles_data();
    void nonFiniteTriangles();
    void storedOutlineDropsNonFinitePoints();
    void concurrentReadersLeaveOneOutline();
    void processReadsThenFinishes();

private:
    // Owned by the test class: created in init, deleted in cleanup, and never shared between two
    // tests or two data rows.
    CModelFixture* f = nullptr;
};

void TestObject3D::init()
{
    f = new CModelFixture;
    QVERIFY(f->valid);
    // The reference point is 45 degrees north, 5 degrees east, in arc-seconds: 45 * 3600 = 162000
    // and 5 * 3600 = 18000. The cosine must belong to the same latitude, since it scales
    // longitudes to scene feet.
    f->settings->refLatS = 162000;
    f->settings->refLon = 18000;
    f->settings->cosRefLat = std::cos(45 * kDegToRad);
}

void TestObject3D::cleanup()
{
    delete f;
    f = nullptr;
}

void TestObject3D::rowConstructorWrapsLon_data()
{
    // Longitudes are in arc-seconds and a full turn is 1296000. The held range is open at -648000
    // and closed at 648000: exactly half a turn stays, while 648000.5 becomes 648000.5 - 1296000 =
    // -647999.5.
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("held");
    QTest::newRow("a whole turn") << 1296000.0 << 0.0;
    QTest::newRow("half a turn stays") << 648000.0 << 648000.0;
    QTest::newRow("just past half a turn") << 648000.5 << -647999.5;
    QTest::newRow("west stays") << -10.0 << -10.0;
    QTest::newRow("two turns and one") << 2 * 1296000.0 + 1 << 1.0;
}

void TestObject3D::rowConstructorWrapsLon()
{
    QFETCH(double, stored);
    QFETCH(double, held);
    CDemoInstall::PlacedObject placed;
    placed.mday = QStringLiteral("TREE.OBJ");
    placed.latS = 162000;
    placed.lonS = stored;
    QVERIFY(CDemoInstall::writeProject(f->settings->connOBJ, QStringLiteral("P"), {7}, {placed}));
    const QList<QSqlRecord> rows = objRows(f->obj());
    QCOMPARE(rows.size(), 1);
    CObject3D object(rows.first(), false);
    QCOMPARE(object.lon, held);
    // The expected position is computed from the wrapped longitude, so an item placed from the
    // stored value before wrapping would land a whole turn away and fail here.
    const QPointF expected = latLonToScene(162000, held);
    QCOMPARE(object.pos(), expected);
}

void TestObject3D::rowConstructorReadsRowAndCounter()
{
    CDemoInstall::PlacedObject a;
    a.mday = QStringLiteral("TREE.OBJ");
    a.nday = QStringLiteral("TREEN.OBJ");
    a.latS = 162000.5;
    a.lonS = 18000.25;
    a.yori = 37.5;
    a.qgt = 12;
    a.xk = 34;
    a.yk = 56;
    CDemoInstall::PlacedObject b = a;
    // A model name with a space in it: the marker name "HANGAR 2.SMF 1" can only be split
    // correctly at its last space, giving "HANGAR 2.SMF" and 1.
    b.mday = QStringLiteral("HANGAR 2.SMF");
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so the scenery number
    // survives only if it is written and read as unsigned.
    QVERIFY(CDemoInstall::writeProject(f->settings->connOBJ, QStringLiteral("P"), {4000000000u}, {a, b}));
    const QList<QSqlRecord> rows = objRows(f->obj());
    QCOMPARE(rows.size(), 2);

    // The counter lives in the shared settings. Each construction takes its current value as id
    // and raises it by one, so starting from 0 makes the ids and marker names predictable.
    f->settings->object3DCounter = 0;
    CObject3D first(rows.at(0), false);
    CObject3D second(rows.at(1), false);
    QCOMPARE(first.id, 0);
    QCOMPARE(second.id, 1);
    QCOMPARE(f->settings->object3DCounter, 2);
    QCOMPARE(first.markerName, QStringLiteral("TREE.OBJ 0"));
    QCOMPARE(second.markerName, QStringLiteral("HANGAR 2.SMF 1"));
    QString model;
    int id = -1;
    QVERIFY(CObject3D::splitMarkerName(second.markerName, &model, &id));
    QCOMPARE(model, b.mday);
    QCOMPARE(id, 1);

    QCOMPARE(first.mday, a.mday);
    QCOMPARE(first.nday, a.nday);
    QCOMPARE(first.lat, a.latS);
    QCOMPARE(first.lon, a.lonS);
    QCOMPARE(first.yori, a.yori);
    QCOMPARE(first.qgt, 12);
    QCOMPARE(first.xk, 34);
    QCOMPARE(first.yk, 56);
    QCOMPARE(first.type, 1);
    QCOMPARE(first.kind, qint64(1836016234));
    QCOMPARE(first.scn, 4000000000u);
    QCOMPARE(first.pm1, 0);
    QCOMPARE(first.pm2, 0);
    QCOMPARE(first.modelType, 0);
    QVERIFY(!first.usePosition);
    // Constructing from a row reads no model: the footprint stays empty and modelType stays 0
    // until the M3D database is read.
    QVERIFY(first.footprintItem->polygon().isEmpty());
    QCOMPARE(first.zValue(), 100.0);
}

void TestObject3D::qgtColumn_data()
{
    // The column sits above the low 16 bits and is 2531.25 arc-seconds wide, 512 to a turn. 648000
    // / 2531.25 = 256, and 256 << 16 = 16777216. Ten seconds west counts as 1295990, which falls
    // in the last column, 511.
    QTest::addColumn<double>("lonS");
    QTest::addColumn<int>("column");
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("one column") << 2531.25 << 65536;
    QTest::newRow("half a turn") << 648000.0 << 16777216;
    QTest::newRow("one second short of a turn") << 1295999.0 << (511 << 16);
    QTest::newRow("ten seconds west") << -10.0 << (511 << 16);
    QTest::newRow("a whole turn") << 1296000.0 << 0;
}

void TestObject3D::qgtColumn()
{
    QFETCH(double, lonS);
    QFETCH(int, column);
    const double latS = 162000;
    const int row = f->settings->GetVerticalQgtNumber(latS);

    // A zero lon is taken from the item position, which stands on the reference meridian.
    f->settings->refLon = 0;
    CObject3D object;
    object.lat = latS;
    object.lon = lonS;
    object.updateQgt();
    QCOMPARE(object.qgt, row + column);
    // Only the tile number uses the wrapped longitude; the object's own value stays as it was
    // given, so -10 is still -10 afterwards.
    QCOMPARE(object.lon, lonS);

    // The static function must give the same number as the object does. Null is passed for the two
    // keys that are not wanted here.
    int qgt = -1;
    CObject3D::positionKeys(latS, lonS, nullptr, nullptr, &qgt);
    QCOMPARE(qgt, row + column);
}

void TestObject3D::updateQgtFromItemPosition()
{
    CObject3D object;
    // Scene units are feet and y grows downwards, so y = -2000 lies 2000 feet north of the
    // reference point and raises the latitude.
    object.setPos(1000, -2000);
    object.updateQgt();
    // A foot of longitude spans more arc-seconds than a foot of latitude, hence the extra division
    // by the cosine. The result is a little over 18000, and 18000 / 2531.25 is about 7.1, so the
    // expected column is 7.
    const double lon = 18000 + 1000 / FEET_PER_ARCSEC / std::cos(45 * kDegToRad);
    const double lat = 162000 + 2000 / FEET_PER_ARCSEC;
    QVERIFY(qFuzzyCompare(object.lon, lon));
    QVERIFY(qFuzzyCompare(object.lat, lat));
    QCOMPARE(object.qgt, f->settings->GetVerticalQgtNumber(lat) + (int(lon / 2531.25) << 16));

    // Half an arc-second is a position, not an unset value.
    CObject3D near;
    near.setPos(1000, -2000);
    // Both values are set by hand and differ from the item position, so the checks below show that
    // the position did not overwrite them. 0.5 falls in column 0, which leaves the row number
    // alone in the tile number.
    near.lon = 0.5;
    near.lat = 162000;
    near.updateQgt();
    QCOMPARE(near.lon, 0.5);
    QCOMPARE(near.lat, 162000.0);
    QCOMPARE(near.qgt, f->settings->GetVerticalQgtNumber(162000));
}

void TestObject3D::positionKeys_data()
{
    // xk is the share of a full turn scaled to 2^30 and cut to a whole number: 1260000 / 1296000 *
    // 2^30 is 1043915662.2. The same meridian written as -36000 gives the same key, and a whole
    // turn gives 0 rather than 2^30. yk keeps the sign of the latitude, with equal size north and
    // south.
    QTest::addColumn<double>("latS");
    QTest::addColumn<double>("lonS");
    QTest::addColumn<int>("xk");
    QTest::addColumn<int>("yk");
    QTest::newRow("350 degrees, 45 north") << 162000.0 << 1260000.0 << 1043915662 << 134217727;
    QTest::newRow("10 degrees west") << 162000.0 << -36000.0 << 1043915662 << 134217727;
    QTest::newRow("360 degrees is 0") << 0.0 << 1296000.0 << 0 << 0;
    QTest::newRow("south") << -162000.0 << 0.0 << 0 << -134217727;
}

void TestObject3D::positionKeys()
{
    QFETCH(double, latS);
    QFETCH(double, lonS);
    QFETCH(int, xk);
    QFETCH(int, yk);
    int gotXk = -1;
    int gotYk = -1;
    int qgt = -1;
    CObject3D::positionKeys(latS, lonS, &gotXk, &gotYk, &qgt);
    QCOMPARE(gotXk, xk);
    QCOMPARE(gotYk, yk);
    // The low 16 bits hold the row alone, so masking leaves the column out of this comparison; it
    // has its own test in qgtColumn.
    QCOMPARE(qgt & 0xffff, f->settings->GetVerticalQgtNumber(latS));
}

void TestObject3D::markerAndFootprintScript_data()
{
    // The footprint point (100, 0) is turned by 180 - yori degrees. Heading 90 moves it 100 feet
    // south, 0.00027430 degrees. Heading 0 moves it west by 0.00038792 degrees, which is the same
    // distance divided by cos 45. Longitudes are printed in the half-turn range, so 350 east and
    // 10 west give equal lines.
    QTest::addColumn<double>("lonS");
    QTest::addColumn<double>("yori");
    QTest::addColumn<QString>("markerLon");
    QTest::addColumn<QString>("pointLine");
    QTest::newRow("heading 90") << 18000.0 << 90.0 << "5.00000000"
                                << "new google.maps.LatLng(44.99972570,5.00000000),\n";
    QTest::newRow("heading 0") << 18000.0 << 0.0 << "5.00000000"
                               << "new google.maps.LatLng(45.00000000,4.99961208),\n";
    QTest::newRow("10 degrees west") << -36000.0 << 90.0 << "-10.00000000"
                                     << "new google.maps.LatLng(44.99972570,-10.00000000),\n";
    QTest::newRow("350 degrees east") << 1260000.0 << 90.0 << "-10.00000000"
                                      << "new google.maps.LatLng(44.99972570,-10.00000000),\n";
}

void TestObject3D::markerAndFootprintScript()
{
    QFETCH(double, lonS);
    QFETCH(double, yori);
    QFETCH(QString, markerLon);
    QFETCH(QString, pointLine);
    CObject3D object;
    object.markerName = QStringLiteral("TREE.OBJ 0");
    object.lat = 162000;
    object.lon = lonS;
    object.yori = yori;
    // An empty footprint still gives the opening and closing line of the path, so the script stays
    // well formed with no points in it.
    QCOMPARE(object.mapScript(false), QStringList({"path = [", "];"}));

    object.footprintItem->setPolygon(QPolygonF({QPointF(100, 0)}));
    const QStringList expected = {
        QStringLiteral("addOBJMarker(new google.maps.LatLng(45.00000000,%1),\"TREE.OBJ 0\",1);\n")
            .arg(markerLon),
        "path = [", pointLine, "];"};
    QCOMPARE(object.mapScript(true), expected);
    // The argument only decides whether the marker line comes first; the path lines after it are
    // the same in both cases.
    QCOMPARE(object.mapScript(false), expected.mid(1));
}

void TestObject3D::exactQuarterTurns_data()
{
    // A point far out shows any rounding of a sine or cosine that should be 0: the turned point
    // must lie exactly on an axis. The signs are those of (latitude, longitude).
    QTest::addColumn<double>("yori");
    QTest::addColumn<int>("latSign");
    QTest::addColumn<int>("lonSign");
    // The row names give the turn, 180 - yori: a heading of -90 turns by 270 and a heading of 450
    // by -270. Both signs are covered because a shortcut for quarter turns has to recognise
    // negative angles too.
    QTest::newRow("turn 90") << 90.0 << -1 << 0;
    QTest::newRow("turn 180") << 0.0 << 0 << -1;
    QTest::newRow("turn 270") << -90.0 << 1 << 0;
    QTest::newRow("turn -90") << 270.0 << 1 << 0;
    QTest::newRow("turn -270") << 450.0 << -1 << 0;
}

void TestObject3D::exactQuarterTurns()
{
    QFETCH(double, yori);
    QFETCH(int, latSign);
    QFETCH(int, lonSign);
    CObject3D object;
    object.yori = yori;
    // In double arithmetic the cosine of 90 degrees comes out near 6e-17 instead of 0. Times 1e20
    // that is some 6000 feet, far above the eight printed decimals, whereas with an ordinary
    // footprint the error would be invisible.
    object.footprintItem->setPolygon(QPolygonF({QPointF(1e20, 0)}));
    const QStringList lines = object.mapScript(false);
    QCOMPARE(lines.size(), 3);
    QString line = lines.at(1);
    QVERIFY(line.startsWith(QLatin1String("new google.maps.LatLng(")) &&
            line.endsWith(QLatin1String("),\n")));
    // Cuts off the 23 characters of the constructor text in front and the 3 characters of bracket,
    // comma and newline behind, leaving the two numbers.
    line = line.mid(23, line.size() - 23 - 3);
    const QStringList numbers = line.split(QLatin1Char(','));
    QCOMPARE(numbers.size(), 2);
    // Works on the printed text, so a coordinate shown as -0.00000000 counts as negative and fails
    // where 0 is expected.
    const auto sign = [](const QString& n) {
        if (n == QLatin1String("0.00000000"))
            return 0;
        return n.startsWith(QLatin1Char('-')) ? -1 : 1;
    };
    QCOMPARE(sign(numbers.at(0)), latSign);
    QCOMPARE(sign(numbers.at(1)), lonSign);
}

void TestObject3D::markerNameStaysOneLiteral()
{
    CObject3D object;
    // Each special character here would end or break a quoted JavaScript string if copied as it
    // is. U+2028 is among them because engines older than ES2019 treat it as a line end inside a
    // literal.
    object.markerName = QStringLiteral("A\"B\\C\nD") + QChar(0x2028) + QStringLiteral("E 3");
    const QStringList lines = object.mapScript(true);
    QCOMPARE(lines.first(), QStringLiteral("addOBJMarker(new google.maps.LatLng(0.00000000,0.00000000),"
                                           "\"A\\\"B\\\\C\\nD\\u2028E 3\",1);\n"));
}

void TestObject3D::scriptsCarryOnlyFiniteNumbers_data()
{
    QTest::addColumn<double>("latS");
    QTest::addColumn<double>("lonS");
    QTest::addColumn<double>("yori");
    QTest::addColumn<QPolygonF>("footprint");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<int>("points");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three finite corners, so a row that expects 0 points shows that the object's own latitude,
    // longitude or heading removed them, not the footprint.
    const QPolygonF square({{100, 0}, {100, 100}, {0, 100}});
    // Of five corners only (100, 0) and (0, 100) are finite in both coordinates, so two points
    // remain.
    QTest::newRow("corners that are not finite among finite ones")
        << 162000.0 << 18000.0 << 0.0 << QPolygonF({{100, 0}, {nan, 0}, {0, inf}, {-inf, 1}, {0, 100}})
        << true << 2;
    // Without a finite position neither marker nor points can be placed. A heading that is not
    // finite spoils only the turned points, so in the last two rows the marker stays.
    QTest::newRow("latitude nan") << nan << 18000.0 << 0.0 << square << false << 0;
    QTest::newRow("latitude inf") << inf << 18000.0 << 0.0 << square << false << 0;
    QTest::newRow("longitude -inf") << 162000.0 << -inf << 0.0 << square << false << 0;
    QTest::newRow("heading nan") << 162000.0 << 18000.0 << nan << square << true << 0;
    QTest::newRow("heading inf") << 162000.0 << 18000.0 << inf << square << true << 0;
}

// The page stops a script at the first "nan" or "inf", and every object after it is lost.
void TestObject3D::scriptsCarryOnlyFiniteNumbers()
{
    QFETCH(double, latS);
    QFETCH(double, lonS);
    QFETCH(double, yori);
    QFETCH(QPolygonF, footprint);
    QFETCH(bool, marker);
    QFETCH(int, points);
    CObject3D object;
    // The search below covers the whole script, name included, so the name must not itself contain
    // "nan" or "inf".
    object.markerName = QStringLiteral("TREE.OBJ 0");
    object.lat = latS;
    object.lon = lonS;
    object.yori = yori;
    object.footprintItem->setPolygon(footprint);

    const QStringList lines = object.mapScript(true);
    const QString script = lines.join(QString());
    QVERIFY2(!script.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
                 !script.contains(QLatin1String("inf"), Qt::CaseInsensitive),
             qPrintable(script));
    QCOMPARE(lines.first().startsWith(QLatin1String("addOBJMarker(")), marker);
    // One line for the marker if there is one, two for the path's opening and closing, one per
    // point: the first data row gives 1 + 2 + 2 = 5.
    QCOMPARE(lines.size(), (marker ? 1 : 0) + 2 + points);
    QCOMPARE(lines.at(marker ? 1 : 0), QStringLiteral("path = ["));
    QCOMPARE(lines.last(), QStringLiteral("];"));
}

void TestObject3D::missingModels()
{
    QFile::remove(kMissingFile);
    QStringList errors;
    // A comes twice on purpose: a missing model is reported and written to the file at each read,
    // not only the first time.
    for (const QString& model : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}) {
        CObject3D object;
        object.mday = model;
        QSignalSpy error(&object, &CObject3D::error);
        QVERIFY(!object.readFromM3D());
        QCOMPARE(error.count(), 1);
        errors << error.first().first().toString();
        QCOMPARE(object.modelType, 0);
        QVERIFY(object.footprintItem->polygon().isEmpty());
    }
    const QString a = QStringLiteral("CObject3D::readFromM3D : l'objet lod=0 A n'existe pas dans M3D' ");
    const QString b = QStringLiteral("CObject3D::readFromM3D : l'objet lod=0 B n'existe pas dans M3D' ");
    QCOMPARE(errors, QStringList({a, b, a}));
    // The file holds the error texts themselves, one per line in UTF-8, in the order of the reads.
    QCOMPARE(TestFiles::readFile(kMissingFile), (a + "\n" + b + "\n" + a + "\n").toUtf8());
    QCOMPARE(CObject3D::readModel(f->m3d(), QStringLiteral("A")).status, ModelFootprint::Missing);
}

void TestObject3D::missingModelWithoutDataFolder()
{
    // With the folder gone the file cannot be opened for writing. The read must still report its
    // error once, process must still end with finished, and the folder's file must not appear.
    QVERIFY(QDir(QStringLiteral("data")).removeRecursively());
    CObject3D object;
    object.mday = QStringLiteral("A");
    QSignalSpy error(&object, &CObject3D::error);
    QSignalSpy finished(&object, &CObject3D::finished);
    object.process();
    QCOMPARE(error.count(), 1);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!QFile::exists(kMissingFile));
}

void TestObject3D::databaseThatCannotBeOpened()
{
    QFile::remove(kMissingFile);
    QSqlDatabase db = QSqlDatabase::database(f->settings->connM3D);
    // QSqlDatabase objects of one connection name share the connection, so changing this copy
    // changes what the object under test opens. The new path lies in a folder that does not exist,
    // and SQLite creates files but not folders.
    db.close();
    db.setDatabaseName(f->install.path(QStringLiteral("no folder/M3D.db")));
    QVERIFY(!db.open());
    // Taken before the object makes its own attempt, so that its message can be compared with the
    // driver's text word for word.
    const QString driverText = db.lastError().text();
    QVERIFY(!driverText.isEmpty());

    CObject3D object;
    object.mday = QStringLiteral("TREE.OBJ");
    QSignalSpy error(&object, &CObject3D::error);
    QVERIFY(!object.readFromM3D());
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.first().first().toString(),
             QStringLiteral("CObject3D::readFromM3D : erreur de la base M3D pour l'objet TREE.OBJ : ") +
                 driverText);
    // A database that cannot be opened says nothing about the model, so the name must not be
    // listed among the missing ones.
    QVERIFY(!QFile::exists(kMissingFile));
    QCOMPARE(object.modelType, 0);
}

void TestObject3D::failingStatementIsDatabaseError()
{
    // The connection stays open and only the statement fails, which separates this case from a
    // model that is absent from an intact table.
    QVERIFY(TestSql::exec(f->m3d(), QStringLiteral("DROP TABLE MOD")));
    const ModelFootprint result = CObject3D::readModel(f->m3d(), QStringLiteral("TREE.OBJ"));
    QCOMPARE(result.status, ModelFootprint::DatabaseError);
    QVERIFY2(result.errorText.contains(QLatin1String("no such table")), qPrintable(result.errorText));
    // A driver text that contains %1 has to come through as written; a further arg() call on the
    // finished message would take it for a place marker.
    QCOMPARE(CObject3D::databaseErrorText(QStringLiteral("M"), QStringLiteral("%1 x")),
             QStringLiteral("CObject3D::readFromM3D : erreur de la base M3D pour l'objet M : %1 x"));
}

void TestObject3D::outlineRowBytes()
{
    // Corner mode keeps the corners as they are: (1.5, -2), (0.1, 3), (0, 0).
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("POLE.SMF"),
                                     {triangle({1.5, -2}, {0.1, 3}, {0, 0}, 45)}));
    const ModelFootprint result = CObject3D::readModel(f->m3d(), QStringLiteral("POLE.SMF"));
    QCOMPARE(result.status, ModelFootprint::Found);
    QVERIFY(result.computed);
    QCOMPARE(result.modelType, 45);
    QCOMPARE(result.vertexCount, qint64(3));

    QSqlQuery q(f->m3d());
    QVERIFY(q.exec(QStringLiteral("SELECT name, Type, tsp, ntex, ftop, fbot, nvtx, nind, vtab, ntab IS NULL, "
                                  "ttab IS NULL, xtab IS NULL FROM MOD WHERE lod = 255")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("POLE.SMF"));
    QCOMPARE(q.value(1).toInt(), 45);
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toString(), QString(""));
    QCOMPARE(q.value(4).toDouble(), 0.0);
    QCOMPARE(q.value(5).toDouble(), 0.0);
    QCOMPARE(q.value(6).toInt(), 3);
    QCOMPARE(q.value(7).toInt(), 0);
    // Six little-endian doubles, x before y. Comparing bytes is stricter than comparing numbers:
    // it also shows a negative zero, and the float rounding of 0.1 kept in the stored value.
    const QByteArray expected = QByteArray::fromHex("000000000000F83F"
                                                    "00000000000000C0"
                                                    "000000A09999B93F"
                                                    "0000000000000840"
                                                    "0000000000000000"
                                                    "0000000000000000");
    QCOMPARE(q.value(8).toByteArray().toHex(), expected.toHex());
    QVERIFY(q.value(9).toBool());
    QVERIFY(q.value(10).toBool());
    QVERIFY(q.value(11).toBool());
    // The query has no model name in it, so this also shows that a single read adds no more than
    // one outline row.
    QVERIFY(!q.next());
}

void TestObject3D::unitSquareUnionAndStoredRow()
{
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("BOX.SMF"),
                                     {CModelFixture::unitSquare()}));
    CObject3D first;
    first.mday = QStringLiteral("BOX.SMF");
    // The spy has to exist before the read. The progress signal comes once when an outline is
    // computed and not at all when a stored one is used, which tells the two paths apart below.
    QSignalSpy avance(&first, &CObject3D::avance);
    QVERIFY(first.readFromM3D());
    const QPolygonF footprint = first.footprintItem->polygon();
    // The two triangles merge into one square of four corners, with the first repeated at the end.
    // The x range is -1 to 0 because the stored x is negated.
    QCOMPARE(footprint.size(), 5);
    QVERIFY(footprint.isClosed());
    QCOMPARE(QPolygonF(footprint).boundingRect(), QRectF(-1, 0, 1, 1));
    QCOMPARE(first.modelType, 1);
    QCOMPARE(avance.count(), 1);
    QCOMPARE(avance.first().first().toString(),
             QStringLiteral("CObject3D::readFromM3D : objet lod=0 BOX.SMF début traitement (4 vertices) "));
    QCOMPARE(outlineRows(f->m3d(), QStringLiteral("BOX.SMF")), 1);
    // The stored count includes the closing point, so the polygon read back is equal to the
    // computed one without being closed again.
    QCOMPARE(TestSql::scalar(f->m3d(), QStringLiteral("SELECT nvtx FROM MOD WHERE lod = 255")).toInt(), 5);

    // A new object is used so that nothing can be left over from the first; the outline can only
    // come from the database.
    CObject3D next;
    next.mday = QStringLiteral("BOX.SMF");
    QSignalSpy nextAvance(&next, &CObject3D::avance);
    QVERIFY(next.readFromM3D());
    QCOMPARE(nextAvance.count(), 0);
    QCOMPARE(next.footprintItem->polygon(), footprint);
    QCOMPARE(next.modelType, 1);
    QCOMPARE(outlineRows(f->m3d(), QStringLiteral("BOX.SMF")), 1);
}

void TestObject3D::footprintMode_data()
{
    // Types 45 to 48 keep the triangle corners as they are, the others tested here unite the
    // triangles. 44 and 49 stand just outside the range and pin both of its ends.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("corners");
    QTest::newRow("44 unites") << 44 << false;
    QTest::newRow("45 corners") << 45 << true;
    QTest::newRow("46 corners") << 46 << true;
    QTest::newRow("47 corners") << 47 << true;
    QTest::newRow("48 corners") << 48 << true;
    QTest::newRow("49 unites") << 49 << false;
}

void TestObject3D::footprintMode()
{
    QFETCH(int, type);
    QFETCH(bool, corners);
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("M"),
                                     {CModelFixture::unitSquare(type)}));
    const ModelFootprint result = CObject3D::readModel(f->m3d(), QStringLiteral("M"));
    QCOMPARE(result.modelType, type);
    // The square gives six points as a list of corners and five as a united outline, so the two
    // modes cannot be mistaken for each other.
    if (corners)
        QCOMPARE(result.footprint, negatedSquareCorners());
    else
        QCOMPARE(result.footprint.size(), 5);
}

void TestObject3D::skipsSedanTextureRow()
{
    // Only the texture name in capitals leads to a skipped part; the lower-case one stays, so the
    // comparison is case-sensitive. The type lists corners, so each kept part shows as its own
    // three points.
    QVERIFY(
        CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("CAR.SMF"),
                                 {triangle({0, 0}, {1, 0}, {1, 1}, 45, QStringLiteral("BODY.RAW")),
                                  triangle({10, 0}, {11, 0}, {11, 1}, 45, QStringLiteral("TMSEDAN.RAW")),
                                  triangle({20, 0}, {21, 0}, {21, 1}, 45, QStringLiteral("tmsedan.raw"))}));
    const ModelFootprint result = CObject3D::readModel(f->m3d(), QStringLiteral("CAR.SMF"));
    QCOMPARE(result.footprint, QPolygonF({{0, 0}, {1, 0}, {1, 1}, {20, 0}, {21, 0}, {21, 1}}));
    // The skipped part's vertices are still counted: 3 + 3 + 3 = 9, although only six points reach
    // the footprint.
    QCOMPARE(result.vertexCount, qint64(9));
}

void TestObject3D::nightModelIsLogged()
{
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("CABIN.SMF"),
                                     {CModelFixture::unitSquare(3)}));
    // Must exist before the read, since the message is logged while the read runs.
    CMessageCapture capture;
    CObject3D object;
    object.mday = QStringLiteral("CABIN.SMF");
    // The model has a full square of triangles, yet the empty footprint is a success and not an
    // error.
    QVERIFY(object.readFromM3D());
    QCOMPARE(object.modelType, 3);
    QVERIFY(object.footprintItem->polygon().isEmpty());
    QVERIFY(capture.of(QtDebugMsg)
                .contains(QStringLiteral("CObject3D::readFromM3D : l'objet CABIN.SMF est un modèle de nuit "
                                         "(nom terminé par N) : pas d'emprise")));
    // Its outline row is stored empty, and the next read finds it.
    QCOMPARE(TestSql::scalar(f->m3d(), QStringLiteral("SELECT nvtx FROM MOD WHERE lod = 255")).toInt(), 0);
    const ModelFootprint again = CObject3D::readModel(f->m3d(), QStringLiteral("CABIN.SMF"));
    QVERIFY(!again.computed);
    // The flag is set on a read from the stored row as well, so a caller can tell a night model
    // from an outline that is empty for another reason.
    QVERIFY(again.nightModel);
    QVERIFY(again.footprint.isEmpty());
}

void TestObject3D::storedOutlinePoints_data()
{
    // A point takes 16 bytes. The number read is the smaller of nvtx and the whole points in the
    // blob, and never below 0: 40 bytes hold two points and 8 bytes over, so a count of 3 gives 2.
    QTest::addColumn<int>("nvtx");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("points");
    QTest::newRow("whole") << 3 << 48 << 3;
    QTest::newRow("vtab short of its last point") << 3 << 40 << 2;
    QTest::newRow("negative count") << -1 << 48 << 0;
    QTest::newRow("more bytes than points") << 1 << 48 << 1;
}

void TestObject3D::storedOutlinePoints()
{
    QFETCH(int, nvtx);
    QFETCH(int, bytes);
    QFETCH(int, points);
    // The model also has triangles. As soon as an outline row exists they are not used, even when
    // that row yields fewer points than it claims.
    QVERIFY(
        CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("M"), {CModelFixture::unitSquare()}));
    const QByteArray vtab = doublesBlob({1.5, -2, 0.25, 3, 7, 8}).left(bytes);
    QVERIFY(insertOutlineRow(f->m3d(), QStringLiteral("M"), nvtx, vtab));
    // A second row of the same model adds its points after the first's.
    QVERIFY(insertOutlineRow(f->m3d(), QStringLiteral("M"), 1, doublesBlob({9, 10})));
    const ModelFootprint result = CObject3D::readModel(f->m3d(), QStringLiteral("M"));
    QVERIFY(!result.computed);
    const QPolygonF all({{1.5, -2}, {0.25, 3}, {7, 8}});
    // For the negative count mid(0, 0) is empty and only (9, 10) remains: a bad first row does not
    // stop the reading of the second.
    QCOMPARE(result.footprint, QPolygonF(all.mid(0, points)) << QPointF(9, 10));
}

void TestObject3D::footprintGuards_data()
{
    // A part given as raw counts and blobs, next to a good triangle (0,0) (1,0) (1,1).
    QTest::addColumn<int>("nvtx");
    QTest::addColumn<int>("nind");
    QTest::addColumn<int>("vtabFloats");
    QTest::addColumn<QVector<qint32>>("indices");
    QTest::addColumn<int>("extraPoints");
    // Four indices make one whole triangle and a leftover, which is dropped while the triangle
    // stays. In the other rows counts and blobs contradict each other and the whole part goes:
    // "short xtab" claims six indices but stores three, and even its complete first triangle is
    // not used.
    QTest::newRow("incomplete last triangle") << 3 << 4 << 9 << QVector<qint32>{0, 1, 2, 0} << 3;
    QTest::newRow("short vtab") << 3 << 3 << 8 << QVector<qint32>{0, 1, 2} << 0;
    QTest::newRow("index at nvtx") << 3 << 3 << 9 << QVector<qint32>{0, 1, 3} << 0;
    QTest::newRow("negative index") << 3 << 3 << 9 << QVector<qint32>{0, -1, 2} << 0;
    QTest::newRow("negative nind") << 3 << -3 << 9 << QVector<qint32>{0, 1, 2} << 0;
    QTest::newRow("short xtab") << 3 << 6 << 9 << QVector<qint32>{0, 1, 2} << 0;
}

void TestObject3D::footprintGuards()
{
    QFETCH(int, nvtx);
    QFETCH(int, nind);
    QFETCH(int, vtabFloats);
    QFETCH(QVector<qint32>, indices);
    QFETCH(int, extraPoints);
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("M"),
                                     {triangle({0, 0}, {1, 0}, {1, 1}, 45)}));
    // The x values are negative as stored and become 5, 6 and 6 in the footprint. Cutting to 8
    // floats loses only the last z, so every x and y is still there and the part is refused on its
    // size alone.
    QVector<float> floats = {-5, 0, 0, -6, 0, 0, -6, 1, 0};
    floats.resize(vtabFloats);
    QByteArray vtab(reinterpret_cast<const char*>(floats.constData()), floats.size() * 4);
    QByteArray xtab(reinterpret_cast<const char*>(indices.constData()), indices.size() * 4);
    // Written by a plain statement so that nvtx and nind can disagree with the blobs.
    QVERIFY(TestSql::exec(
        f->m3d(),
        QStringLiteral("INSERT INTO MOD (name, Type, tsp, ntex, ftop, fbot, lod, nvtx, nind, vtab, "
                       "ntab, ttab, xtab) VALUES ('M', 45, 0, '', 0, 0, 0, ?, ?, ?, ?, ?, ?)"),
        {nvtx, nind, vtab, QByteArray(36, 0), QByteArray(24, 0), xtab}));
    CMessageCapture capture;
    const ModelFootprint result = CObject3D::readModel(f->m3d(), QStringLiteral("M"));
    const QPolygonF good({{0, 0}, {1, 0}, {1, 1}});
    const QPolygonF extra({{5, 0}, {6, 0}, {6, 1}});
    // The good part has to survive unchanged beside the bad one, whichever row is being tested.
    QCOMPARE(result.footprint, QPolygonF(good + extra.mid(0, extraPoints)));
    if (extraPoints == 0) {
        const QStringList warnings = capture.of(QtWarningMsg);
        QCOMPARE(warnings.size(), 1);
        // The warning names the row as well as the model: rowid 1 is the good part written first,
        // rowid 2 the one inserted here.
        QVERIFY2(warnings.first().contains(QLatin1String("model M (rowid 2)")), qPrintable(warnings.first()));
    }
}

void TestObject3D::nonFiniteTriangles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("badX");
    QTest::addColumn<float>("badY");
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("inf x, united") << 1 << inf << 0.0f;
    QTest::newRow("-inf y, united") << 1 << 0.0f << -inf;
    QTest::newRow("nan x, united") << 1 << nan << 0.0f;
    QTest::newRow("inf x, corners") << 45 << inf << 0.0f;
    QTest::newRow("nan y, corners") << 45 << 0.0f << nan;
}

// A triangle with a corner that is not finite stays out of the footprint and of the stored
// outline; the rest of the model gives what it gives alone.
void TestObject3D::nonFiniteTriangles()
{
    QFETCH(int, type);
    QFETCH(float, badX);
    QFETCH(float, badY);
    const ModelPart good = triangle({0, 0}, {1, 0}, {1, 1}, type);
    ModelPart bad = triangle({5, 0}, {6, 0}, {6, 1}, type);
    // Entries 3 and 4 are the x and y of the second corner. x is negated as in triangle(), so an
    // infinity reaches the footprint with the sign given in the table. One bad coordinate is
    // enough to drop the triangle.
    bad.vertices[3] = -badX;
    bad.vertices[4] = badY;
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("GOOD"), {good}));
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("HOSTILE"), {good, bad}));
    // Both in one part as well, the bad triangle first.
    ModelPart mixed = bad;
    // The good vertices follow the three bad ones, so indices 3 to 5 reach them. With both
    // triangles in one part, the test shows that the triangle is dropped and not the part, and
    // that a bad one in front does not end the loop.
    mixed.vertices += good.vertices;
    mixed.indices = {0, 1, 2, 3, 4, 5};
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("MIXED"), {mixed}));

    // The reference is read with the same type, so it is united or listed by corners in the same
    // way as the two models compared with it.
    const ModelFootprint expected = CObject3D::readModel(f->m3d(), QStringLiteral("GOOD"));
    QVERIFY(!expected.footprint.isEmpty());
    for (const QString& model : {QStringLiteral("HOSTILE"), QStringLiteral("MIXED")}) {
        // This read computes the outline and stores it; the next one takes the stored row. The
        // order lets both the computed and the stored result be compared with the reference.
        const ModelFootprint computed = CObject3D::readModel(f->m3d(), model);
        QVERIFY(computed.computed);
        QCOMPARE(computed.footprint, expected.footprint);
        const ModelFootprint stored = CObject3D::readModel(f->m3d(), model);
        QVERIFY(!stored.computed);
        QCOMPARE(stored.footprint, expected.footprint);
    }
}

// An outline stored by an earlier version from such a model keeps only its finite points.
void TestObject3D::storedOutlineDropsNonFinitePoints()
{
    QVERIFY(
        CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("M"), {CModelFixture::unitSquare()}));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The four points are (1, 2), (nan, 3), (4, -inf) and (5, 6). One coordinate that is not
    // finite removes its whole point, so pairs never shift and only the first and last remain.
    QVERIFY(insertOutlineRow(f->m3d(), QStringLiteral("M"), 4, doublesBlob({1, 2, nan, 3, 4, -inf, 5, 6})));
    const ModelFootprint result = CObject3D::readModel(f->m3d(), QStringLiteral("M"));
    QVERIFY(!result.computed);
    QCOMPARE(result.footprint, QPolygonF() << QPointF(1, 2) << QPointF(5, 6));
}

// Two threads read the same model, neither finding an outline at the start if their work overlaps.
// Whatever the timing, one outline row may remain and both must return the same polygon.
void TestObject3D::concurrentReadersLeaveOneOutline()
{
    // Enough triangles that the two readers' work overlaps.
    ModelPart part;
    for (int i = 0; i < 200; ++i) {
        const float x = float(i);
        part.vertices << x << 0 << 0 << x + 1 << 0 << 0 << x + 1 << 1 << 0;
        part.indices << 3 * i << 3 * i + 1 << 3 * i + 2;
    }
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("FENCE.SMF"), {part}));
    // Only the path goes to the threads: a QSqlDatabase connection may be used only in the thread
    // that created it, so each reader opens its own under its own name.
    const QString path = f->m3d().databaseName();

    // Each thread writes only its own element and the test reads them after wait() has returned,
    // so no lock is needed.
    ModelFootprint results[2];
    QThread* threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = QThread::create([&results, i, path] {
            const QString connection = QStringLiteral("reader-%1").arg(i);
            {
                // The inner block ends the life of this handle before removeDatabase runs; Qt
                // warns that a connection is still in use if a copy of it exists at that moment.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(path);
                if (db.open())
                    results[i] = CObject3D::readModel(db, QStringLiteral("FENCE.SMF"));
                db.close();
            }
            QSqlDatabase::removeDatabase(connection);
        });
    }
    // Both threads are created before either starts, which brings their starts close together.
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        QVERIFY(t->wait(60000));
        delete t;
    }
    // If a thread could not open the database its result keeps the default values, so the status
    // is checked before anything else.
    QCOMPARE(results[0].status, ModelFootprint::Found);
    QCOMPARE(results[1].status, ModelFootprint::Found);
    QCOMPARE(outlineRows(f->m3d(), QStringLiteral("FENCE.SMF")), 1);
    QVERIFY(!results[0].footprint.isEmpty());
    QVERIFY2(results[0].footprint == results[1].footprint,
             qPrintable(text(results[0].footprint) + " / " + text(results[1].footprint)));
    // At least one reader must have computed the outline, since none existed beforehand. The other
    // may have computed it too or found the row already stored, so neither case is demanded.
    QVERIFY(results[0].computed || results[1].computed);
}

void TestObject3D::processReadsThenFinishes()
{
    QVERIFY(CDemoInstall::writeModel(f->settings->connM3D, QStringLiteral("BOX.SMF"),
                                     {CModelFixture::unitSquare(12)}));
    CObject3D object;
    object.mday = QStringLiteral("BOX.SMF");
    QSignalSpy finished(&object, &CObject3D::finished);
    QSignalSpy error(&object, &CObject3D::error);
    // Called directly in this thread, so the read is complete and the spies hold their final
    // counts when it returns.
    object.process();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(error.count(), 0);
    QCOMPARE(object.modelType, 12);
    QCOMPARE(object.footprintItem->polygon().size(), 5);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it for the signals, slots and test functions to be known.
QTEST_MAIN(TestObject3D)
#include "tst_object3d.moc"
