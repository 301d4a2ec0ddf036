/*
 * Checks the static field descriptions in fieldTables from two sides: against expected values
 * written into the tests, and against the column layouts of SQLite databases in a test install.
 * The layout tests get a connection name from open(), pass it to tableInfo() and compare what
 * SQLite reports with the descriptions. The last test reads rows instead and checks that they
 * agree with each other across tables. The install is made once in initTestCase() and shared, so
 * open() works only after that. Connections stay registered and are reused between tests.
 */
#include "cdemoinstall.h"
#include "cglobalvar.h"
#include "ctestinstall.h"
#include "fielddesc.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <iterator>

namespace {

struct Column
{
    QString name;
    // Upper-cased by tableInfo(), which affinity() and the "INTEGER" comparison rely on.
    QString type;
    bool primaryKey;
};

QList<Column> tableInfo(const QString& connection, const QString& table)
{
    QList<Column> columns;
    QSqlQuery query(QSqlDatabase::database(connection));
    query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (query.next())
        columns.append(
            {query.value(1).toString(), query.value(2).toString().toUpper(), query.value(5).toInt() > 0});
    return columns;
}

// SQLite's own rules for the affinity of a declared type.
char affinity(const QString& declared)
{
    // The first match wins, so the order of the tests matters: a type holding both INT and CHAR is
    // an integer. The search is case-sensitive and expects upper case.
    if (declared.contains(QLatin1String("INT")))
        return 'I';
    if (declared.contains(QLatin1String("CHAR")) || declared.contains(QLatin1String("CLOB")) ||
        declared.contains(QLatin1String("TEXT")))
        return 'C';
    // A column declared without a type has blob affinity.
    if (declared.isEmpty() || declared.contains(QLatin1String("BLOB")))
        return 'B';
    if (declared.contains(QLatin1String("REAL")) || declared.contains(QLatin1String("FLOA")) ||
        declared.contains(QLatin1String("DOUB")))
        return 'D';
    // Numeric affinity. No dictionary type uses this letter, so a column declared NUMERIC or DATE
    // fails the comparison with the dictionary.
    return 'N';
}

// Exact, case-sensitive search. The result points into the static table and is null for an unknown
// name, so check it before use.
const FieldTable* dictionaryTable(const QString& name)
{
    for (const FieldTable& table : fieldTables) {
        if (name == QLatin1String(table.table))
            return &table;
    }
    return nullptr;
}

} // namespace

class TestDictionary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tables_data();
    void tables();
    void everyColumnIsWellFormed();
    void tableNames();
    void labelsAndWidthsAsTheSimulatorHasThem_data();
    void labelsAndWidthsAsTheSimulatorHasThem();

    void demoHoldsEveryDictionaryTable();
    void demoHoldsTheOtherTables_data();
    void demoHoldsTheOtherTables();
    void demoVersionsAndNoUniqueKeys();
    void demoRowsHangTogether();

private:
    QString open(const QString& kind);

    // Owned. Null until initTestCase() has run, deleted in cleanupTestCase().
    CTestInstall* m_install = nullptr;
};

// Returns the name of a connection, not the connection: "GEN" gives "dictionary-GEN". The database
// is added and opened at the first call for a kind, and later calls find it by name.
QString TestDictionary::open(const QString& kind)
{
    const QString name = QStringLiteral("dictionary-") + kind;
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // OSM has a fixed path in the install; the other kinds take their default file name under
        // the SQL folder.
        db.setDatabaseName(kind == QLatin1String("OSM") ? m_install->path(QStringLiteral("SQL/osm/OSM.db"))
                                                        : m_install->sqlDir() + QLatin1Char('/') +
                                                              CDemoInstall::defaultFileName(kind));
        // Must be set before open() to take effect. Read-only keeps the tests from changing the
        // shared install, and SQLite does not create a missing file in this mode.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    return name;
}

// Qt Test runs this once before the test functions and skips them if it fails, so they need not
// check the install again.
void TestDictionary::initTestCase()
{
    m_install = new CTestInstall;
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
}

void TestDictionary::cleanupTestCase()
{
    delete m_install;
}

void TestDictionary::tables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("columns");
    QTest::addColumn<quintptr>("array");
    QTest::addColumn<int>("arraySize");
// Uses the bare name twice: as text for the row and pasted into the name of the array. ROW(APT,
// "GEN", 50) yields a row "APT" with the address and the real length of fieldsAPT. The address
// travels as an integer so that it fits a data column and QCOMPARE can print it.
#define ROW(t, db, n) QTest::newRow(#t) << #t << db << n << quintptr(fields##t) << int(std::size(fields##t))
    ROW(APT, "GEN", 50);
    ROW(RWY, "GEN", 71);
    ROW(NAV, "GEN", 17);
    ROW(COM, "GEN", 12);
    ROW(ILS, "GEN", 14);
    ROW(WPT, "WPT", 16);
    ROW(SIDSTAR, "ROUTE", 11);
    ROW(BDRY, "ROUTE", 21);
    ROW(ATSROUTE, "ROUTE", 26);
    ROW(CTY, "GEN", 2);
    ROW(State, "", 4);
    ROW(Light, "TXY", 8);
    ROW(MOD, "M3D", 13);
    ROW(TEXTURE, "M3D", 4);
    ROW(Pave, "TXY", 5);
#undef ROW
}

void TestDictionary::tables()
{
    QFETCH(QString, table);
    QFETCH(QString, database);
    QFETCH(int, columns);
    QFETCH(quintptr, array);
    QFETCH(int, arraySize);
    const FieldTable* t = dictionaryTable(table);
    QVERIFY(t);
    QCOMPARE(QString::fromLatin1(t->database), database);
    // The count must match both the expected number and the real array length, since other loops
    // run up to count and would otherwise leave the array or miss its end.
    QCOMPARE(t->count, columns);
    QCOMPARE(arraySize, columns);
    // Catches an entry that points at another table's array. The counts alone would not: State and
    // TEXTURE both have 4 columns.
    QCOMPARE(quintptr(t->fields), array);
}

void TestDictionary::everyColumnIsWellFormed()
{
    int total = 0;
    for (const FieldTable& table : fieldTables) {
        QSet<QString> codes;
        for (int i = 0; i < table.count; ++i) {
            const FieldDesc& f = table.fields[i];
            const QString where = QStringLiteral("%1.%2").arg(QLatin1String(table.table), f.code);
            // The stored index must equal the position in the array.
            QVERIFY2(f.index == i, qPrintable(where));
            // SQLite column names ignore case, so two codes differing only in case would clash.
            // The set is new for each table, so different tables may share a code.
            QVERIFY2(!f.code.isEmpty() && !codes.contains(f.code.toLower()), qPrintable(where));
            codes.insert(f.code.toLower());
            QVERIFY2(QByteArray("ICDFB").contains(f.type), qPrintable(where));
            QVERIFY2(!f.label.isEmpty(), qPrintable(where));
            // Only text columns have a width, but for the simulator's own exceptions.
            static const QStringList exceptions = {"APT.amag", "SIDSTAR.swid", "SIDSTAR.tile", "SIDSTAR.swpt",
                                                   "SIDSTAR.salt"};
            const bool exception = exceptions.contains(where);
            // The exceptions go both ways: APT.amag and SIDSTAR.swid are text with width 0, while
            // SIDSTAR.tile (10), swpt (4) and salt (4) are numbers with a width.
            QVERIFY2((f.type == 'C') == (f.width > 0) || exception, qPrintable(where));
            ++total;
        }
    }
    // The sum of the column counts in tables_data(): 50 + 71 + 17 and so on down to 5. A table
    // with columns added to fieldTables but not listed there shows up here. Change both together.
    QCOMPARE(total, 274);
}

void TestDictionary::tableNames()
{
    // The leading :: is needed, as the plain name would find this test function. Order counts too,
    // and the list says TEX where the dictionary table is called TEXTURE.
    QCOMPARE(::tableNames,
             (QStringList{"APT", "COM", "RWY", "ILS", "NAV", "WPT", "Light", "Pave", "MOD", "TEX"}));
}

// Misspelt labels are expected values here, so correcting one in the dictionary breaks the test.
// The row names point out what is odd about a field.
void TestDictionary::labelsAndWidthsAsTheSimulatorHasThem_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("label");
    QTest::newRow("Longuest") << "APT" << 46 << "alrw" << "I" << 0 << "Longuest runway in feet";
    QTest::newRow("magnetic variation is text without width")
        << "APT" << 17 << "amag" << "C" << 0 << "Magnetic variation";
    QTest::newRow("Threhold, high end") << "RWY" << 25 << "rhth" << "C" << 1 << "Threhold lights";
    QTest::newRow("Threhold, low end") << "RWY" << 54 << "rlth" << "C" << 1 << "Threhold lights";
    QTest::newRow("Ligth, high end") << "RWY" << 34 << "rhl1" << "C" << 1 << "Ligth system 1";
    QTest::newRow("Ligth, low end") << "RWY" << 63 << "rll1" << "C" << 1 << "Ligth system 1";
    QTest::newRow("low end named Hi") << "RWY" << 42 << "rlid" << "C" << 4 << "Hi End ID";
    QTest::newRow("NAV frequency is float") << "NAV" << 4 << "nfrq" << "F" << 0 << "NAV frequency";
    QTest::newRow("SIDSTAR tile width") << "SIDSTAR" << 0 << "tile" << "I" << 10 << "Tile key";
    QTest::newRow("SIDSTAR waypoint id") << "SIDSTAR" << 6 << "swid" << "C" << 0 << "Waypoint ID";
    QTest::newRow("SIDSTAR waypoint type") << "SIDSTAR" << 7 << "swpt" << "I" << 4 << "Waypoint Type";
    QTest::newRow("SIDSTAR altitude") << "SIDSTAR" << 8 << "salt" << "F" << 4 << "Altitude";
    QTest::newRow("longitude 0") << "BDRY" << 13 << "bln0" << "D" << 0 << "longitude 0";
    QTest::newRow("Indentifier") << "ATSROUTE" << 15 << "nvi2" << "C" << 6 << "Navaid Indentifier 2";
    QTest::newRow("lat2 says Navaid 1") << "ATSROUTE" << 24 << "lat2" << "D" << 0 << "latitude Navaid 1";
    QTest::newRow("Light key") << "Light" << 0 << "aKey" << "C" << 10 << "Airport key";
    QTest::newRow("model name") << "MOD" << 0 << "name" << "C" << 256 << "Key: SMF or BIN file name";
    // The tab at the end belongs to the label; the comparison is exact.
    QTest::newRow("tab after Index table") << "MOD" << 12 << "xtab" << "B" << 0 << "Index table\t";
    QTest::newRow("height in pixel") << "TEXTURE" << 2 << "ht" << "I" << 0 << "height in pixel";
    QTest::newRow("State name") << "State" << 3 << "name" << "C" << 40 << "State name";
    QTest::newRow("Pave blob") << "Pave" << 4 << "vTab" << "B" << 0 << "Vertex table";
}

void TestDictionary::labelsAndWidthsAsTheSimulatorHasThem()
{
    QFETCH(QString, table);
    QFETCH(int, index);
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(int, width);
    QFETCH(QString, label);
    const FieldTable* t = dictionaryTable(table);
    // Guards the array access below against an unknown table or an index past the end.
    QVERIFY(t && index < t->count);
    const FieldDesc& f = t->fields[index];
    QCOMPARE(f.code, code);
    QCOMPARE(QString(QLatin1Char(f.type)), type);
    QCOMPARE(f.width, width);
    QCOMPARE(f.label, label);
}

void TestDictionary::demoHoldsEveryDictionaryTable()
{
    for (const FieldTable& table : fieldTables) {
        if (!*table.database)
            continue;
        const QString name = QLatin1String(table.table);
        const QList<Column> columns = tableInfo(open(QLatin1String(table.database)), name);
        // Must come before the loop, which indexes columns up to table.count.
        QVERIFY2(columns.size() == table.count,
                 qPrintable(QStringLiteral("%1 has %2 columns").arg(name).arg(columns.size())));
        for (int i = 0; i < table.count; ++i) {
            const FieldDesc& f = table.fields[i];
            const Column& c = columns.at(i);
            const QString where = QStringLiteral("%1.%2 (%3)").arg(name, f.code, c.type);
            QVERIFY2(c.name == f.code, qPrintable(where + QStringLiteral(" found ") + c.name));
            // affinity() has one letter for floating point, so the dictionary's F and D both
            // expect D. NAV.nfrq, for example, is F and needs a REAL, FLOAT or DOUBLE column.
            const char expected = f.type == 'F' ? 'D' : f.type;
            QVERIFY2(affinity(c.type) == expected, qPrintable(where));
            // The width must stand in brackets in the declared type: MOD.name with width 256 needs
            // "(256)". Widths of numeric columns and text of width 0 are not compared.
            if (f.type == 'C' && f.width > 0)
                QVERIFY2(c.type.contains(QStringLiteral("(%1)").arg(f.width)), qPrintable(where));
        }
    }
}

void TestDictionary::demoHoldsTheOtherTables_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("SCN") << "M3D" << "SCN" << QStringList{"key", "Type", "sType"};
    QTest::newRow("FNM") << "OBJ" << "FNM" << QStringList{"key", "file", "scene", "scnno"};
    QTest::newRow("OBJ") << "OBJ" << "OBJ"
                         << QStringList{"qgt",  "type", "xk",   "yk",   "kind", "flag", "mday",
                                        "nday", "lon",  "lat",  "xori", "yori", "zori", "fobj",
                                        "nozb", "nozu", "pm1",  "pm2",  "name", "desc", "scn"};
    // This Light has 12 columns and lives in OBJ. It is not the dictionary's Light, which has 8
    // and belongs to TXY.
    QTest::newRow("Light of OBJ") << "OBJ" << "Light"
                                  << QStringList{"xk",     "yk",     "mod",  "mode",   "color", "texture",
                                                 "radius", "freq",   "ontime", "dx",   "dy",    "dz"};
    QTest::newRow("Arcs") << "TXY" << "Arcs"
                          << QStringList{"aKey",    "dim1", "tkoEdge", "dim2",   "tkoPath",
                                         "dim3",    "lndEdge", "dim4", "lndPath"};
    QTest::newRow("Node") << "TXY" << "Node"
                          << QStringList{"aKey", "Ident", "Lat", "Lon", "Alt", "rwid", "type", "Sector", "rfu"};
    QTest::newRow("OSM_OBJ") << "OSM" << "OSM_OBJ" << QStringList{"Ident"};
}

void TestDictionary::demoHoldsTheOtherTables()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QStringList found;
    for (const Column& c : tableInfo(open(kind), table))
        found << c.name;
    // Compares names, case and order. A missing table gives an empty list and fails as well.
    QCOMPARE(found, columns);
}

void TestDictionary::demoVersionsAndNoUniqueKeys()
{
    const QList<QPair<QString, int>> versions = {{"GEN", 0}, {"M3D", 3}, {"OBJ", 4}, {"TXY", 1},
                                                 {"WPT", 0}, {"ROUTE", 0}};
    for (const auto& v : versions) {
        QSqlQuery query(QSqlDatabase::database(open(v.first)));
        // user_version is an integer in the database file that SQLite leaves to the application;
        // it reads 0 when never set.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
        QVERIFY2(query.value(0).toInt() == v.second, qPrintable(v.first));
        // Replacing rows must act as inserting them, so no table of the default layout has a key.
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'")) &&
                query.next());
        // UNIQUE constraints and non-integer primary keys of ordinary tables create automatic
        // indexes that sqlite_master lists, so a count of 0 rules them out too.
        QVERIFY2(query.value(0).toInt() == 0, qPrintable(v.first));
    }
    // The database numbers the files of a scene itself.
    const QList<Column> fnm = tableInfo(open(QStringLiteral("OBJ")), QStringLiteral("FNM"));
    // Only the exact type INTEGER makes a primary key an alias of the rowid. SQLite then fills it
    // in when an insert leaves it out, and needs no index, which is why OBJ still passes the count
    // above.
    QVERIFY(!fnm.isEmpty() && fnm.first().primaryKey && fnm.first().type == QLatin1String("INTEGER"));
}

void TestDictionary::demoRowsHangTogether()
{
    // Supplies the tile keys that the stored ones are compared with below.
    CGlobalVar grid;
    grid.buildQgtTable();
    grid.buildGlobeTable(0);
    QSqlQuery query(QSqlDatabase::database(open(QStringLiteral("GEN"))));
    QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM CTY")) && query.next());
    // Row 83 is counted from 0, so at least 84 rows are needed.
    QVERIFY2(query.value(0).toInt() > 83, "the default country row 83 selects nothing");

    QSet<QString> airports;
    QVERIFY(query.exec(QStringLiteral("SELECT ukey, tile, alat, alon, atyp FROM APT")));
    while (query.next()) {
        const QString ukey = query.value(0).toString();
        const double lat = query.value(2).toDouble();
        const double lon = query.value(3).toDouble();
        // Coordinates are in arc seconds: 90 * 3600 = 324000 and 360 * 3600 = 1296000. Latitude is
        // signed, but longitude runs eastwards from 0, so 5 degrees west is 355 * 3600 = 1278000.
        QVERIFY2(std::fabs(lat) <= 324000 && lon >= 0 && lon < 1296000, qPrintable(ukey));
        QVERIFY2(query.value(1).toInt() == grid.getQgtKey(lat, lon), qPrintable(ukey));
        QVERIFY2(query.value(4).toInt() == 2, qPrintable(ukey));
        airports.insert(ukey);
    }
    // Without this an empty table would pass, since the loop would check nothing.
    QVERIFY(!airports.isEmpty());

    // Every runway, frequency and ILS belongs to an airport, an ILS to one of its runway ends, and a
    // runway end's number is its heading.
    QSet<QString> runwayEnds;
    QVERIFY(query.exec(QStringLiteral("SELECT rapt, rhid, rhhd, rlid, rlhd FROM RWY")));
    while (query.next()) {
        const QString where = query.value(0).toString() + QLatin1Char(' ') + query.value(3).toString();
        QVERIFY2(airports.contains(query.value(0).toString()), qPrintable(where));
        // The position of an end's ID in the SELECT; its heading follows at end + 1.
        for (int end : {1, 3}) {
            const double heading = query.value(end + 1).toDouble();
            // "27L" gives 27 and so 270 degrees. IDs need two leading digits: "9L" would not parse
            // and would count as 0.
            const double number = query.value(end).toString().left(2).toInt() * 10.0;
            // The remainder folds the difference into -180 to 180, so heading 3 on runway 36 is 3
            // degrees off and not 357.
            const double off = std::fabs(std::remainder(heading - number, 360.0));
            QVERIFY2(off < 15, qPrintable(where + QStringLiteral(": %1 on %2").arg(heading).arg(number)));
        }
        // The high end holds the heading from 180 upwards, the low end the one below.
        QVERIFY2(query.value(2).toDouble() >= 180 && query.value(4).toDouble() < 180, qPrintable(where));
        // End IDs repeat between airports, so the ident is part of the entry, as in "LFPG/27L".
        // The ILS check below builds the same form.
        runwayEnds << query.value(0).toString() + QLatin1Char('/') + query.value(1).toString()
                   << query.value(0).toString() + QLatin1Char('/') + query.value(3).toString();
    }
    QVERIFY(!runwayEnds.isEmpty());
    // Zero or a single bit up to 1024; a combination such as 3 is rejected.
    const QSet<int> comTypes = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    QVERIFY(query.exec(QStringLiteral("SELECT capt, ctyp FROM COM")));
    while (query.next()) {
        QVERIFY2(airports.contains(query.value(0).toString()), qPrintable(query.value(0).toString()));
        QVERIFY2(comTypes.contains(query.value(1).toInt()), qPrintable(query.value(1).toString()));
    }
    QVERIFY(query.exec(QStringLiteral("SELECT iapt, irwy FROM ILS")));
    while (query.next()) {
        const QString end = query.value(0).toString() + QLatin1Char('/') + query.value(1).toString();
        QVERIFY2(runwayEnds.contains(end), qPrintable(end));
    }
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
