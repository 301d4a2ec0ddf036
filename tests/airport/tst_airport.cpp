/*
 * Drives a CAirport through a fixture and compares four things: the rows in its table models, its
 * dirty flags, what is stored in the databases, and the scripts and prompts it sends out. Each
 * test function builds its own Fixture and counts on starting from the same stored airports. The
 * usual path is to select or create an airport, change values in the models, call one CAirport
 * method, then read both the model and the database. The two are read separately because an edit
 * stays in the model until a submit succeeds. Positions are arc-seconds in the models, but degrees
 * in newApt and in the scripts.
 */
#include "cairport.h"
#include "cnode.h"
#include "cpromptrecorder.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "ctaxiscene.h"
#include "cairportfixture.h"
#include "ctestinstall.h"
#include "testsql.h"

#include <QDataWidgetMapper>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <cmath>

namespace {

// Same value as FEET_PER_ARCSEC in planprojection.h. Expected runway lengths on the equator are
// arc-seconds times this, so ends 20 arc-seconds apart give about 2025.37 ft.
constexpr double kFeetPerArcsec = 101.26859104938272;
// Handed to the fixture as the current time, so keys made from the clock can be predicted. Runway
// keys show it in decimal, frequency and ILS keys in hexadecimal, and each key already taken moves
// the next one up by one.
constexpr qint64 kClock = 1386500000; // gives the hexadecimal key 52A44FA0

// The airport fixture with the statements these tests run.
class Fixture : public CAirportFixture
{
public:
    // The fixed clock goes in here; a test that compares nseq, ckey or ikey with a literal depends
    // on it.
    Fixture() : CAirportFixture(kClock) {}

    // The connection is looked up by the name held in the settings, so it is the one the airport
    // code uses and both see the same rows.
    QSqlDatabase txy() const { return QSqlDatabase::database(settings->connTXY); }

    // A default-constructed QSqlDatabase is not valid, and that selects GEN. Tables of another
    // database need their connection passed explicitly, as txy() for Pave or Light; without it the
    // statement runs against GEN.
    bool exec(const QString& sql, const QVariantList& values = {}, const QSqlDatabase& db = QSqlDatabase())
    {
        return TestSql::exec(db.isValid() ? db : gen(), sql, values);
    }

    // Reads one value, with the same choice of connection as exec. The result is a QVariant, so
    // callers convert it; a NULL converts to 0 or to an empty string.
    QVariant scalar(const QString& sql, const QVariantList& values = {},
                    const QSqlDatabase& db = QSqlDatabase())
    {
        return TestSql::scalar(db.isValid() ? db : gen(), sql, values);
    }

    // Counts rows in GEN only, since no connection is passed on. Table and column go into the text
    // because SQL placeholders can stand only for values; the key is bound, so a quote in it does
    // no harm.
    int count(const QString& table, const QString& column, const QString& key)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {key})
            .toInt();
    }
};

// Reads the raw stored value of a column found by name. EditRole matters for the type columns,
// where the display role gives the lookup name instead of the id; the tests address those columns
// by number.
QVariant value(const QSqlTableModel* model, int row, const char* field)
{
    // A name the model does not have gives -1, hence an invalid index and an invalid QVariant.
    // That converts to 0 or an empty string, so a misspelt field can pass a comparison with 0.
    const int column = model->record().indexOf(QLatin1String(field));
    return model->data(model->index(row, column), Qt::EditRole);
}

// Puts a pending edit into the model, without a submit and without touching the airport's dirty
// flags; tests that need a flag set it themselves.
void setValue(QSqlTableModel* model, int row, const char* field, const QVariant& v)
{
    const int column = model->record().indexOf(QLatin1String(field));
    // QVERIFY2 returns from this helper only. A refused edit marks the test as failed and names
    // the field, but the calling test function runs on.
    QVERIFY2(model->setData(model->index(row, column), v), field);
}

// The scripts the airport object sent, each checked to be meant for the 3D map page.
QStringList scripts(const QSignalSpy& spy)
{
    // The order of the signals is kept, because several tests compare the exact sequence of
    // scripts.
    QStringList out;
    for (const QList<QVariant>& call : spy) {
        // The second signal argument is the map type. A script with another type is replaced by a
        // text naming that type, so the list comparison in the caller fails and shows the wrong
        // number.
        if (call.at(1).toInt() != 2)
            out << QStringLiteral("<wrong map type %1>").arg(call.at(1).toInt());
        else
            out << call.at(0).toString();
    }
    return out;
}

// The tables whose rows name their airport by its key, and where they are.
struct KeyLink
{
    // Table and column names are pasted into SQL text by keyRecords, so they must be plain
    // identifiers.
    const char* table;
    const char* column;
    // Points to the settings member that holds the connection name, not to a name itself. It is
    // resolved against the settings of the fixture in use, which is why the table can be a
    // constant built before any fixture exists.
    QString CGlobalVar::*connection;
};
// The order here is the order of the text keyRecords returns, and the tests compare that text
// literally. A table added or moved needs the expected strings changed with it. APT is absent
// because keyRecords counts it first, by ukey.
const KeyLink kKeyLinks[] = {
    {"RWY", "rapt", &CGlobalVar::connGEN},   {"COM", "capt", &CGlobalVar::connGEN},
    {"ILS", "iapt", &CGlobalVar::connGEN},   {"Pave", "aKey", &CGlobalVar::connTXY},
    {"Light", "aKey", &CGlobalVar::connTXY}, {"Node", "aKey", &CGlobalVar::connTXY},
    {"Arcs", "aKey", &CGlobalVar::connTXY},  {"SIDSTAR", "sapt", &CGlobalVar::connRTE},
};

// Every record of one airport key, as "APT 1 RWY 2 ...".
QString keyRecords(Fixture& f, const QString& key)
{
    // The result is one line such as "APT 1 RWY 2 COM 3 ILS 2 Pave 1 Light 1 Node 1 Arcs 1 SIDSTAR
    // 1", so a single comparison covers the three databases and a failure shows which table is
    // off.
    QStringList out{
        QStringLiteral("APT %1").arg(f.count(QStringLiteral("APT"), QStringLiteral("ukey"), key))};
    for (const KeyLink& link : kKeyLinks) {
        // The pointer to member picks the GEN, TXY or RTE connection for this table; a count run
        // on the wrong database would not find the table.
        const QSqlDatabase db = QSqlDatabase::database(f.settings->*link.connection);
        const int n = f.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                   .arg(QLatin1String(link.table), QLatin1String(link.column)),
                               {key}, db)
                          .toInt();
        out << QStringLiteral("%1 %2").arg(QLatin1String(link.table)).arg(n);
    }
    return out.join(QLatin1Char(' '));
}

// Taxiway records and a procedure for each airport, so that every table of the key has rows.
bool addKeyedRecords(Fixture& f, const QStringList& keys)
{
    // Pave, Light, Node and Arcs live in TXY and SIDSTAR in RTE, so the inserts need two
    // connections. The runways, frequencies and ILS of these airports are already in the fixture.
    const QSqlDatabase rte = QSqlDatabase::database(f.settings->connRTE);
    for (const QString& key : keys) {
        // The chain stops at the first refused insert and returns false; rows inserted before it
        // stay. Callers wrap the call in QVERIFY, so a half-filled database ends the test.
        if (!f.exec(QStringLiteral("INSERT INTO Pave(aKey, Type) VALUES(?, 1)"), {key}, f.txy()) ||
            !f.exec(QStringLiteral("INSERT INTO Light(aKey, Type) VALUES(?, 1)"), {key}, f.txy()) ||
            !f.exec(QStringLiteral("INSERT INTO Node(aKey, Ident) VALUES(?, 7)"), {key}, f.txy()) ||
            !f.exec(QStringLiteral("INSERT INTO Arcs(aKey, dim1) VALUES(?, 0)"), {key}, f.txy()) ||
            !f.exec(QStringLiteral("INSERT INTO SIDSTAR(sapt, strm) VALUES(?, 'RWY26 DEP')"), {key}, rte))
            return false;
    }
    return true;
}

// Rows come in the order SQLite scans the table, since there is no ORDER BY. The tests rely on
// that to notice a row that was deleted and inserted again at the end. A query that fails gives an
// empty list, just as an empty table does.
QStringList lookupRows(const QSqlDatabase& db, const QString& table)
{
    QStringList out;
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT id, name FROM %1").arg(table));
    while (query.next())
        out << QStringLiteral("%1 %2").arg(query.value(0).toInt()).arg(query.value(1).toString());
    return out;
}

// The high end, 27, of the runway newApt makes for 48.5, -1.5. It lies 10 arc-seconds east of the
// airport: 1290610 - 1296000 = -5390, and -5390 / 3600 = -1.49722222.
const QString kHigh = QStringLiteral("new google.maps.LatLng(48.50000000,-1.49722222)");
// The low end, 09, 10 arc-seconds west of the airport: 1290590 - 1296000 = -5410, and -5410 / 3600
// = -1.50277778.
const QString kLow = QStringLiteral("new google.maps.LatLng(48.50000000,-1.50277778)");

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named with the suffix
// _data supplies the rows for the slot of the same name. The pairing goes by name, so renaming one
// of a pair means renaming the other.
class TestAirport : public QObject
{
    Q_OBJECT

private slots:
    void chosenAirportFillsTheModels();
    void referenceLongitude_data();
    void referenceLongitude();
    void missingAirportGivesTheNullReference();
    void keyLiteralSelectsOnlyItsOwnRows_data();
    void keyLiteralSelectsOnlyItsOwnRows();
    void lookupTablesHoldExactlyOurRows();
    void lookupTablesAreRewrittenOnlyWhenTheyDiffer_data();
    void lookupTablesAreRewrittenOnlyWhenTheyDiffer();
    void unknownTypeIdsAreShownAndKept();
    void failedSubmitKeepsTheEdits();
    void failedSubmitAllStopsAtTheFailingTable();
    void submitAllWithNothingChanged();
    void deleteByKind_data();
    void deleteByKind();
    void deleteShownAirport_data();
    void deleteShownAirport();
    void runwaysGoIntoThePlan();

    // The next slots check the values new records start with. Several later tests build on them: a
    // runway 27/09 whose ends are 10 arc-seconds to either side of the airport.
    void newAirportDefaults();
    void newRunwayWrapsAndFollowsVariation_data();
    void newRunwayWrapsAndFollowsVariation();
    void newFrequencyAndIlsDefaults();
    void clockKeysNeverCollide();
    void frequenciesFollowTheAirport();

    void updateQFU_data();
    void updateQFU();
    void updateQFURedrawsInOrder();
    void updateQFUWithoutMatch();
    void dragRunwayEndMovesOnlyThatEnd();
    void moveAptLeavesFlagsAndFrequencies();
    void sceneMovesAddUnwrapped();
    void ilsFollowTheOppositeEnd();
    void nonFiniteCoordinatesAreRefused();

    // These slots compare script text exactly, down to line feeds and semicolons, so a change in
    // the script builders shows here even when the page would behave the same.
    void scriptsForARunwayWithIlsOnEachEnd();
    void pageLongitude_data();
    void pageLongitude();
    void ilsMarkerHeadingAndShortIdent();
    void storedTextsStayStrings_data();
    void storedTextsStayStrings();

    // Edits that must neither orphan records nor be dropped without a word.
    void editedKeyIsCarriedToEveryRecord_data();
    void editedKeyIsCarriedToEveryRecord();
    void editedKeyIsRefused_data();
    void editedKeyIsRefused();
    void failedKeyCarryWritesNothing_data();
    void failedKeyCarryWritesNothing();
    void unmatchedWriteIsAFailure_data();
    void unmatchedWriteIsAFailure();
    void reselectKeepsPendingChanges();
    void failedLookupRebuildKeepsTheOldRows_data();
    void failedLookupRebuildKeepsTheOldRows();
};

// ---------------------------------------------------------------------------------------------
// Selection, submits, deletions

void TestAirport::chosenAirportFillsTheModels()
{
    Fixture f;
    QVERIFY(f.valid);
    CAirport* a = f.airport;
    // An ident is looked up to a key, and the key is what the other calls take. An unknown ident
    // gives an empty key, not the ident back.
    QCOMPARE(a->ukeyFromIden(QStringLiteral("LFPG")), QStringLiteral("LFPG"));
    QVERIFY(a->ukeyFromIden(QStringLiteral("ZZZZ")).isEmpty());

    a->selectAirportData(QStringLiteral("LFPG"));
    QCOMPARE(a->aptModel()->rowCount(), 1);
    QCOMPARE(value(a->aptModel(), 0, "iden").toString(), QStringLiteral("LFPG"));
    QCOMPARE(a->rwyModel()->rowCount(), 2);
    QCOMPARE(a->comModel()->rowCount(), 3);
    QCOMPARE(a->ilsModel()->rowCount(), 2);
    // Both runway rows must carry the chosen key; a row count alone would not notice runways of
    // another airport.
    for (int row = 0; row < 2; ++row)
        QCOMPARE(value(a->rwyModel(), row, "rapt").toString(), QStringLiteral("LFPG"));
    // Frequencies sorted by name, ILS by name.
    QCOMPARE(value(a->comModel(), 0, "cnam").toString(), QStringLiteral("DE GAULLE ATIS"));
    QCOMPARE(value(a->comModel(), 2, "cnam").toString(), QStringLiteral("DE GAULLE TOUR"));
    QCOMPARE(value(a->ilsModel(), 0, "name").toString(), QStringLiteral("ILS 26R"));
    QCOMPARE(value(a->ilsModel(), 1, "name").toString(), QStringLiteral("ILS 27L"));
    // The type column shows the lookup name.
    QCOMPARE(a->aptModel()->data(a->aptModel()->index(0, 8)).toString(), QStringLiteral("Airport"));
    // The frequency type sits in column 4 and the airport type in column 8. Without a role, data()
    // returns the display text, here the name joined in from the lookup table.
    QCOMPARE(a->comModel()->data(a->comModel()->index(0, 4)).toString(), QStringLiteral("ATIS"));
    for (QDataWidgetMapper* mapper : {a->aptMapper(), a->comMapper(), a->rwyMapper(), a->ilsMapper()})
        QCOMPARE(mapper->currentIndex(), 0);

    // The reference point is kept in arc-seconds, so degrees are multiplied by 3600: 49.009722
    // gives about 176435. The plan projection measures from this point, which is why selecting an
    // airport has to set it.
    QCOMPARE(f.settings->refLatS, 49.009722 * 3600);
    QCOMPARE(f.settings->refLon, 2.547778 * 3600);
    QCOMPARE(f.settings->mapCenterLat, f.settings->refLatS);
    QCOMPARE(f.settings->mapCenterLon, f.settings->refLon);
    // The cosine of latitude 49.009722. It is stored beside the reference latitude and must change
    // with it, otherwise east-west distances in the plan are scaled for another airport.
    QVERIFY(std::fabs(f.settings->cosRefLat - 0.6559309597383571) < 1e-12);

    // Another airport replaces every model's rows.
    a->selectAirportData(QStringLiteral("LSGG"));
    // The counts drop from 2, 3 and 2 to 1 each, so rows left over from the first airport would be
    // noticed.
    QCOMPARE(a->rwyModel()->rowCount(), 1);
    QCOMPARE(a->comModel()->rowCount(), 1);
    QCOMPARE(a->ilsModel()->rowCount(), 1);
    QCOMPARE(value(a->ilsModel(), 0, "iapt").toString(), QStringLiteral("LSGG"));
}

void TestAirport::referenceLongitude_data()
{
    // alon is the stored longitude and refLon the reference expected from it, brought into the
    // half turn either side of zero. A full turn is 360 * 3600 = 1296000 arc-seconds, so 648001
    // becomes 648001 - 1296000 = -647999. Exactly 648000 stays positive.
    QTest::addColumn<double>("alon");
    QTest::addColumn<double>("refLon");
    QTest::newRow("a full turn and 10") << 1296010.0 << 10.0;
    QTest::newRow("just past the half turn") << 648001.0 << -647999.0;
    QTest::newRow("exactly the half turn") << 648000.0 << 648000.0;
    QTest::newRow("one degree west stored negative") << -3600.0 << -3600.0;
    QTest::newRow("one degree west stored east") << 1292400.0 << -3600.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestAirport::referenceLongitude()
{
    QFETCH(double, alon);
    QFETCH(double, refLon);
    Fixture f;
    QVERIFY(f.exec(
        QStringLiteral("INSERT INTO APT(ukey, iden, atyp, alat, alon) VALUES('REF', 'LREF', 2, 180000, ?)"),
        {alon}));
    // Only APT has a row for this key. The reference point must come from it without runways,
    // frequencies or ILS being there.
    f.airport->selectAirportData(QStringLiteral("REF"));
    QCOMPARE(f.settings->refLon, refLon);
    QCOMPARE(f.settings->mapCenterLon, refLon);
    QCOMPARE(f.settings->refLatS, 180000.0);
    // 180000 arc-seconds are 50 degrees, so the stored cosine is compared with that of 50 degrees.
    QVERIFY(std::fabs(f.settings->cosRefLat - std::cos(50.0 * M_PI / 180.0)) < 1e-12);
}

void TestAirport::missingAirportGivesTheNullReference()
{
    Fixture f;
    // A real airport is selected first, so the zeros checked below must have been written by the
    // second selection and cannot be the values the settings started with.
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    f.airport->selectAirportData(QStringLiteral("NOWHERE"));
    QCOMPARE(f.airport->aptModel()->rowCount(), 0);
    QCOMPARE(f.airport->rwyModel()->rowCount(), 0);
    QCOMPARE(f.settings->refLatS, 0.0);
    QCOMPARE(f.settings->refLon, 0.0);
    // A cosine of 1 belongs to latitude 0. It also keeps sceneToLatLon usable with no airport,
    // since that function divides by cosRefLat.
    QCOMPARE(f.settings->cosRefLat, 1.0);
}

void TestAirport::keyLiteralSelectsOnlyItsOwnRows_data()
{
    // rows is the number of APT rows the key must select, and the same number is expected from
    // RWY. Keys that no airport has must select nothing, even if their text would widen or cut
    // short the condition when pasted in raw.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("rows");
    QTest::newRow("key with a quote") << QStringLiteral("LF'X") << 1;
    QTest::newRow("always-true condition") << QStringLiteral("x' OR '1'='1") << 0;
    QTest::newRow("comment") << QStringLiteral("LFPG' --") << 0;
    // The C++ literal stands for A, a backslash, a double quote and B. In an SQL string literal
    // neither of these characters is special; only the single quote has to be doubled.
    QTest::newRow("backslash and double quote") << QStringLiteral("A\\\"B") << 1;
}

void TestAirport::keyLiteralSelectsOnlyItsOwnRows()
{
    QFETCH(QString, key);
    QFETCH(int, rows);
    Fixture f;
    // Both odd keys are stored for every data row, and the fixture has its own airports too. A
    // condition that became true for all rows would therefore return far more than the expected 0
    // or 1.
    for (const QString& k : {QStringLiteral("LF'X"), QStringLiteral("A\\\"B")}) {
        QVERIFY(f.exec(QStringLiteral("INSERT INTO APT(ukey, iden, atyp) VALUES(?, 'LFXX', 2)"), {k}));
        QVERIFY(
            f.exec(QStringLiteral("INSERT INTO RWY(nseq, rapt, rhid, rlid) VALUES(7, ?, '27', '09')"), {k}));
    }
    f.airport->selectAirportData(key);
    QCOMPARE(f.airport->aptModel()->rowCount(), rows);
    QCOMPARE(f.airport->rwyModel()->rowCount(), rows);
    if (rows)
        QCOMPARE(value(f.airport->aptModel(), 0, "ukey").toString(), key);
}

void TestAirport::lookupTablesHoldExactlyOurRows()
{
    Fixture f;
    // One row is added to each table under an id the program does not use. After the rebuild both
    // must be gone, so the tables are brought to the program's list and not merely completed.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO AptType VALUES(999, 'By hand')")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO ComType VALUES(3, 'Tower and clearance')")));
    CAirport::rebuildLookupTables(f.gen());
    // Reads in scan order, so the comparisons below also fix the order of the rows.
    auto rows = [&](const QString& table) {
        QStringList out;
        QSqlQuery query(f.gen());
        query.exec(QStringLiteral("SELECT id, name FROM %1").arg(table));
        while (query.next())
            out << QStringLiteral("%1 %2").arg(query.value(0).toInt()).arg(query.value(1).toString());
        return out;
    };
    // The ids after 0 are powers of two and 0 stands for Unknown. An id such as 1 for an airport
    // or 3 for a frequency has no row here; unknownTypeIdsAreShownAndKept covers that case.
    const QStringList aptTypes = {"0 Unknown",      "2 Airport",     "4 Heliport",  "8 Seaplane base",
                                  "16 Balloonport", "32 Gliderport", "64 Stolport", "128 Ultralight"};
    const QStringList comTypes = {"0 Unknown",  "1 Tower",      "2 Clearance",  "4 Ground",
                                  "8 Approach", "16 Departure", "32 FSS",       "64 Center",
                                  "128 ATIS",   "256 CTAF",     "512 Multicom", "1024 Emergency"};
    QCOMPARE(rows(QStringLiteral("AptType")), aptTypes);
    QCOMPARE(rows(QStringLiteral("ComType")), comTypes);

    // The first start: neither table exists yet.
    QVERIFY(f.exec(QStringLiteral("DROP TABLE AptType")));
    // With both tables dropped the rebuild has to create them before filling them, and must end
    // with the same rows as when it repaired existing ones.
    QVERIFY(f.exec(QStringLiteral("DROP TABLE ComType")));
    CAirport::rebuildLookupTables(f.gen());
    QCOMPARE(rows(QStringLiteral("AptType")), aptTypes);
    QCOMPARE(rows(QStringLiteral("ComType")), comTypes);
}

void TestAirport::lookupTablesAreRewrittenOnlyWhenTheyDiffer_data()
{
    // change holds statements run after a first rebuild, and written tells whether the second
    // rebuild has to touch the database. Only the empty list expects false; a single deviation in
    // either table is enough for true.
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<bool>("written");
    QTest::newRow("as they were left") << QStringList() << false;
    QTest::newRow("a name changed") << QStringList{"UPDATE AptType SET name = 'Aeroport' WHERE id = 2"}
                                    << true;
    // The row keeps its name but has id 5 where 4 is expected, so a comparison of names or of row
    // counts alone would miss it.
    QTest::newRow("an id changed") << QStringList{"UPDATE ComType SET id = 5 WHERE id = 4"} << true;
    QTest::newRow("a name stored as bytes")
        << QStringList{"UPDATE ComType SET name = CAST('Ground' AS BLOB) WHERE id = 4"} << true;
    // The missing row is the last one, so a check that walks the stored rows and stops where they
    // end would still find them all right. The number of rows has to be compared as well.
    QTest::newRow("a row missing") << QStringList{"DELETE FROM ComType WHERE id = 1024"} << true;
    QTest::newRow("a row added") << QStringList{"INSERT INTO AptType VALUES(256, 'Spaceport')"} << true;
    // A second row for id 0 would match twice when frequencies are joined to their type name, so a
    // duplicate counts as a difference although no name or id is wrong.
    QTest::newRow("a row twice") << QStringList{"INSERT INTO ComType VALUES(0, 'Unknown')"} << true;
    // Deleting id 0 and inserting it again puts it behind the others. The set of rows is unchanged
    // and only their order tells the difference.
    QTest::newRow("rows in another order")
        << QStringList{"DELETE FROM AptType WHERE id = 0", "INSERT INTO AptType VALUES(0, 'Unknown')"}
        << true;
    QTest::newRow("a table missing") << QStringList{"DROP TABLE AptType"} << true;
}

void TestAirport::lookupTablesAreRewrittenOnlyWhenTheyDiffer()
{
    QFETCH(QStringList, change);
    QFETCH(bool, written);
    Fixture f;
    // The first rebuild brings the tables to the expected state whatever the fixture left there,
    // so the data row's change is the only deviation.
    QVERIFY(CAirport::rebuildLookupTables(f.gen()));
    const QStringList aptTypes = lookupRows(f.gen(), QStringLiteral("AptType"));
    const QStringList comTypes = lookupRows(f.gen(), QStringLiteral("ComType"));
    for (const QString& sql : change)
        QVERIFY(f.exec(sql));
    // total_changes() counts the rows written on this connection since it was opened. It is read
    // after the data row's own statements, so a later difference can come only from the second
    // rebuild.
    const int changes = f.scalar(QStringLiteral("SELECT total_changes()")).toInt();

    QVERIFY(CAirport::rebuildLookupTables(f.gen()));
    // In the unchanged case the counter must stand still, which shows that the rebuild compared
    // the rows and did not rewrite equal ones.
    QCOMPARE(f.scalar(QStringLiteral("SELECT total_changes()")).toInt() != changes, written);
    QCOMPARE(lookupRows(f.gen(), QStringLiteral("AptType")), aptTypes);
    QCOMPARE(lookupRows(f.gen(), QStringLiteral("ComType")), comTypes);
    // Bytes and text with the same characters read alike through toString(), so the comparisons
    // above cannot tell them apart. The storage class is asked for separately.
    QCOMPARE(f.scalar(QStringLiteral("SELECT typeof(name) FROM ComType WHERE id = 4")).toString(),
             QStringLiteral("text"));
    QVERIFY(f.prompts.asked.isEmpty());
}

void TestAirport::unknownTypeIdsAreShownAndKept()
{
    Fixture f;
    CAirport* a = f.airport;
    // Neither type 1 for an airport nor type 3 for a frequency is in the lookup tables. With a
    // plain inner join such rows would vanish from the models, although they are stored.
    QVERIFY(f.exec(QStringLiteral("UPDATE APT SET atyp = 1 WHERE ukey = 'LFMN'")));
    QVERIFY(f.exec(QStringLiteral("UPDATE COM SET ctyp = 3 WHERE capt = 'LFMN' AND cnam = 'NICE SOL'")));
    a->selectAirportData(QStringLiteral("LFMN"));
    QCOMPARE(a->aptModel()->rowCount(), 1);
    QCOMPARE(a->comModel()->rowCount(), 2);
    QCOMPARE(f.settings->refLatS, 43.665278 * 3600); // not the null reference of a hidden row

    setValue(a->aptModel(), 0, "name", QStringLiteral("Nice"));
    // The row is looked up by name, so the test does not depend on how the two frequencies are
    // sorted. With two rows, not being row 0 means being row 1.
    const int sol = value(a->comModel(), 0, "cnam").toString() == QLatin1String("NICE SOL") ? 0 : 1;
    setValue(a->comModel(), sol, "frq1", 121.75);
    QVERIFY(a->submitApt());
    QVERIFY(a->submitCom());
    QCOMPARE(f.scalar(QStringLiteral("SELECT name FROM APT WHERE ukey = 'LFMN'")).toString(),
             QStringLiteral("Nice"));
    // The submit wrote the name but must leave the unknown type alone; writing the joined row back
    // must not turn 1 into 0 or NULL.
    QCOMPARE(f.scalar(QStringLiteral("SELECT atyp FROM APT WHERE ukey = 'LFMN'")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT frq1 FROM COM WHERE cnam = 'NICE SOL'")).toDouble(), 121.75);
    QCOMPARE(f.scalar(QStringLiteral("SELECT ctyp FROM COM WHERE cnam = 'NICE SOL'")).toInt(), 3);
    QCOMPARE(a->comModel()->rowCount(), 2);

    // Removing the row of unknown type removes exactly that row.
    const int tour = value(a->comModel(), 0, "cnam").toString() == QLatin1String("NICE SOL") ? 0 : 1;
    // tour is again the row of NICE SOL, looked up after the submits because the rows may have
    // been read anew since sol was taken.
    QVERIFY(a->comModel()->removeRow(tour));
    QVERIFY(a->submitCom());
    QCOMPARE(f.count(QStringLiteral("COM"), QStringLiteral("capt"), QStringLiteral("LFMN")), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT cnam FROM COM WHERE capt = 'LFMN'")).toString(),
             tour == sol ? QStringLiteral("NICE TOUR") : QStringLiteral("NICE SOL"));
    QCOMPARE(f.prompts.asked.size(), 0);
}

void TestAirport::failedSubmitKeepsTheEdits()
{
    Fixture f;
    CAirport* a = f.airport;
    // The trigger makes the database refuse a negative width with a known message and lets other
    // widths through, so the same edit can later be mended with 60.
    QVERIFY(f.exec(QStringLiteral("CREATE TRIGGER narrow BEFORE UPDATE ON RWY WHEN NEW.rwid < 0 "
                                  "BEGIN SELECT RAISE(ABORT, 'negative width'); END")));
    a->selectAirportData(QStringLiteral("LSGG"));
    setValue(a->rwyModel(), 0, "rwid", -5);
    a->rwyDirty = true;
    QVERIFY(!a->submitRwy());
    // A failed submit has to leave three things in place: the flag, the pending change in the
    // model and the value the user typed. Losing one of them would drop the edit or hide that it
    // is still unsaved.
    QVERIFY(a->rwyDirty);
    QVERIFY(a->rwyModel()->isDirty());
    QCOMPARE(value(a->rwyModel(), 0, "rwid").toInt(), -5);
    // The database still has the old width of 164, while the model shows -5.
    QCOMPARE(f.scalar(QStringLiteral("SELECT rwid FROM RWY WHERE rapt = 'LSGG'")).toInt(), 164);
    // One failure gives one message box, whose text carries the database's own message after the
    // fixed beginning.
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().title, QStringLiteral("SQL Error"));
    QVERIFY(f.prompts.asked.first().text.startsWith(
        QLatin1String("One of the query failed to execute.Error detail:")));
    QVERIFY(f.prompts.asked.first().text.contains(QLatin1String("negative width")));

    // Mended, the same edit goes through.
    setValue(a->rwyModel(), 0, "rwid", 60);
    QVERIFY(a->submitRwy());
    QVERIFY(!a->rwyDirty);
    QCOMPARE(f.scalar(QStringLiteral("SELECT rwid FROM RWY WHERE rapt = 'LSGG'")).toInt(), 60);
}

void TestAirport::failedSubmitAllStopsAtTheFailingTable()
{
    Fixture f;
    CAirport* a = f.airport;
    QVERIFY(f.exec(QStringLiteral("CREATE TRIGGER narrow BEFORE UPDATE ON RWY WHEN NEW.rwid < 0 "
                                  "BEGIN SELECT RAISE(ABORT, 'negative width'); END")));
    a->selectAirportData(QStringLiteral("LSGG"));
    setValue(a->aptModel(), 0, "name", QStringLiteral("Geneve Cointrin"));
    setValue(a->rwyModel(), 0, "rwid", -5);
    setValue(a->comModel(), 0, "frq1", 118.1);
    // All three edited tables are marked, as the callers would do. The ILS flag stays clear
    // because nothing was changed there.
    a->aptDirty = a->rwyDirty = a->comDirty = true;
    QVERIFY(!a->submitAllApt());
    // Even aptDirty stays set, although the airport row has been written by then. The flags are
    // cleared only once the whole submit has gone through, and a repeated submit is harmless for a
    // table with nothing pending.
    QVERIFY(a->aptDirty && a->rwyDirty && a->comDirty);
    // APT is written before RWY fails; COM is not tried and keeps its edit.
    QCOMPARE(f.scalar(QStringLiteral("SELECT name FROM APT WHERE ukey = 'LSGG'")).toString(),
             QStringLiteral("Geneve Cointrin"));
    QCOMPARE(f.scalar(QStringLiteral("SELECT frq1 FROM COM WHERE capt = 'LSGG'")).toDouble(), 118.7);
    QCOMPARE(value(a->comModel(), 0, "frq1").toDouble(), 118.1);
    QCOMPARE(value(a->rwyModel(), 0, "rwid").toInt(), -5);
    QCOMPARE(f.prompts.count(QStringLiteral("information")), 1);

    setValue(a->rwyModel(), 0, "rwid", 60);
    // The second call writes what is left, the runway and the frequency; the airport name is
    // already stored.
    QVERIFY(a->submitAllApt());
    QVERIFY(!a->aptDirty && !a->rwyDirty && !a->comDirty && !a->ilsDirty);
    QCOMPARE(f.scalar(QStringLiteral("SELECT frq1 FROM COM WHERE capt = 'LSGG'")).toDouble(), 118.1);
}

void TestAirport::submitAllWithNothingChanged()
{
    Fixture f;
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFLL"));
    // The flags say changed while no model holds a change, as happens when a value was edited and
    // then restored. The submit must succeed without a prompt and clear them.
    a->aptDirty = a->comDirty = a->rwyDirty = a->ilsDirty = true;
    QVERIFY(a->submitAllApt());
    QVERIFY(!a->aptDirty && !a->comDirty && !a->rwyDirty && !a->ilsDirty);
    QCOMPARE(f.prompts.asked.size(), 0);
}

void TestAirport::deleteByKind_data()
{
    // kind is the number deleteData takes; table and column say which rows must go. onTxy marks
    // the two kinds whose table is in TXY and not in GEN.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("onTxy");
    QTest::newRow("0 airport") << 0 << "APT"
                               << "ukey" << false;
    QTest::newRow("1 frequencies") << 1 << "COM"
                                   << "capt" << false;
    QTest::newRow("2 runways") << 2 << "RWY"
                               << "rapt" << false;
    QTest::newRow("3 ILS") << 3 << "ILS"
                           << "iapt" << false;
    QTest::newRow("4 navaids") << 4 << "NAV"
                               << "ukey" << false;
    QTest::newRow("10 pavements") << 10 << "Pave"
                                  << "aKey" << true;
    QTest::newRow("11 taxiway lights") << 11 << "Light"
                                       << "aKey" << true;
}

void TestAirport::deleteByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, onTxy);
    Fixture f;
    const QSqlDatabase db = onTxy ? f.txy() : f.gen();
    // Both airports get a row in the tables the fixture may leave empty. LFPG then has something
    // to delete in every case, and LFLL has something that must survive.
    for (const QString& key : {QStringLiteral("LFPG"), QStringLiteral("LFLL")}) {
        QVERIFY(f.exec(QStringLiteral("INSERT INTO NAV(ukey, iden) VALUES(?, 'X')"), {key}));
        QVERIFY(f.exec(QStringLiteral("INSERT INTO Pave(aKey, Type) VALUES(?, 1)"), {key}, f.txy()));
        QVERIFY(f.exec(QStringLiteral("INSERT INTO Light(aKey, Type) VALUES(?, 1)"), {key}, f.txy()));
    }
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column);
    const int others = f.scalar(countSql, {QStringLiteral("LFLL")}, db).toInt();
    // Without this check a deletion of nothing would also pass, since the count afterwards would
    // be 0 anyway.
    QVERIFY(f.scalar(countSql, {QStringLiteral("LFPG")}, db).toInt() > 0);
    QVERIFY(others > 0);
    const int airports = f.scalar(QStringLiteral("SELECT COUNT(*) FROM APT")).toInt();

    // 7 and 5 are not kinds the deletion knows. They must be refused with false, and the airport
    // count afterwards shows that no other kind was run in their place.
    QVERIFY(!f.airport->deleteData(QStringLiteral("LFPG"), 7));
    QVERIFY(!f.airport->deleteData(QStringLiteral("LFPG"), 5));
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM APT")).toInt(), airports);

    QVERIFY(f.airport->deleteData(QStringLiteral("LFPG"), kind));
    QCOMPARE(f.scalar(countSql, {QStringLiteral("LFPG")}, db).toInt(), 0);
    QCOMPARE(f.scalar(countSql, {QStringLiteral("LFLL")}, db).toInt(), others);
    QCOMPARE(f.prompts.asked.size(), 0);
}

void TestAirport::deleteShownAirport_data()
{
    // keyField is what stands in the key field when the airport is deleted. Whatever it holds, the
    // stored airport LFPG must go and no other, so the deletion has to work from the key the
    // airport was loaded under.
    QTest::addColumn<QString>("keyField");
    QTest::newRow("unchanged") << QStringLiteral("LFPG");
    QTest::newRow("another airport's key") << QStringLiteral("LFLL");
    QTest::newRow("emptied") << QString();
    QTest::newRow("always-true condition") << QStringLiteral("x' OR '1'='1");
}

void TestAirport::deleteShownAirport()
{
    QFETCH(QString, keyField);
    Fixture f;
    CAirport* a = f.airport;
    const int airports = f.scalar(QStringLiteral("SELECT COUNT(*) FROM APT")).toInt();
    a->iden = QStringLiteral("LFPG");
    a->selectAirportData(a->ukeyFromIden(QStringLiteral("LFPG")));
    // The user typed into the key field and added a runway before deleting.
    setValue(a->aptModel(), 0, "ukey", keyField);
    // The added runway exists only in the model. Unless the deletion also discards it, a later
    // submit would insert a runway for an airport that is gone.
    a->newRwy();
    a->aptDirty = a->rwyDirty = true;

    QVERIFY(a->deleteShownAirport());
    // The four GEN tables are checked for LFPG being gone and LFLL still being there. The second
    // check catches the case where LFLL was typed into the key field and followed.
    for (const auto& link : {std::make_pair("APT", "ukey"), std::make_pair("COM", "capt"),
                             std::make_pair("RWY", "rapt"), std::make_pair("ILS", "iapt")}) {
        const QString table = QLatin1String(link.first);
        const QString column = QLatin1String(link.second);
        QCOMPARE(f.count(table, column, QStringLiteral("LFPG")), 0);
        QVERIFY2(f.count(table, column, QStringLiteral("LFLL")) > 0, link.first);
    }
    // Exactly one airport fewer: neither the always-true text nor an empty key may widen the
    // deletion.
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM APT")).toInt(), airports - 1);
    QCOMPARE(a->aptModel()->rowCount(), 0);
    QCOMPARE(a->rwyModel()->rowCount(), 0);
    QVERIFY(!a->aptModel()->isDirty() && !a->rwyModel()->isDirty());
    QVERIFY(!a->aptDirty && !a->rwyDirty);
    // The ident is cleared with the models, so nothing still names the deleted airport as the one
    // shown.
    QVERIFY(a->iden.isEmpty());

    // Nothing of the deleted airport comes back, and a second delete has nothing to delete.
    QVERIFY(a->submitAllApt());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM APT")).toInt(), airports - 1);
    QCOMPARE(f.count(QStringLiteral("RWY"), QStringLiteral("rapt"), QStringLiteral("LFPG")), 0);
    // With no airport shown the call returns false and must not fall back to a condition that
    // matches rows.
    QVERIFY(!a->deleteShownAirport());
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM APT")).toInt(), airports - 1);
}

void TestAirport::runwaysGoIntoThePlan()
{
    Fixture f;
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFPG"));
    a->addRunwaysToScene();
    QList<CRunway*> runways;
    int nodes = 0;
    // items() also returns objects that are neither runways nor nodes, so the items are sorted out
    // by dynamic_cast.
    for (QGraphicsItem* item : f.scene->items()) {
        if (auto* runway = dynamic_cast<CRunway*>(item))
            runways << runway;
        else if (dynamic_cast<CNode*>(item))
            ++nodes;
    }
    QCOMPARE(runways.size(), 2);
    // Two runways with a node at each end give four nodes.
    QCOMPARE(nodes, 4);
    // The scene returns items in its own stacking order, not in the order they were added, so the
    // runways are sorted by the model row they remember.
    std::sort(runways.begin(), runways.end(), [](CRunway* x, CRunway* y) { return x->rwyRow < y->rwyRow; });
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(runways.at(row)->rwyRow, row);
        // first belongs to the high id and last to the low id. Swapping the two would turn the
        // runway round when its positions are written back.
        QCOMPARE(runways.at(row)->first->name, value(a->rwyModel(), row, "rhid").toString());
        QCOMPARE(runways.at(row)->last->name, value(a->rwyModel(), row, "rlid").toString());
        QCOMPARE(runways.at(row)->first->scene(), f.scene);
        QCOMPARE(runways.at(row)->last->scene(), f.scene);
    }

    // clear() deletes the items, so the pointers in runways must not be used after this. With an
    // airport that has no rows, nothing may be put back.
    f.scene->clear();
    a->selectAirportData(QStringLiteral("NOWHERE"));
    a->addRunwaysToScene();
    QCOMPARE(f.scene->items().size(), 0);
}

// ---------------------------------------------------------------------------------------------
// New records

void TestAirport::newAirportDefaults()
{
    Fixture f;
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFPG")); // a previous airport, replaced
    // Created after the first selection, so it records only what newApt sends.
    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    // newApt takes degrees and the models hold arc-seconds: 48.5 * 3600 = 174600, and -1.5 * 3600
    // = -5400, which is stored east as 1296000 - 5400 = 1290600.
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);

    QCOMPARE(a->ukey, QStringLiteral("FR99999"));
    QCOMPARE(a->iden, QStringLiteral("LFRN"));
    QCOMPARE(a->aptModel()->rowCount(), 1);
    QCOMPARE(a->comModel()->rowCount(), 0);
    QCOMPARE(a->ilsModel()->rowCount(), 0);
    QCOMPARE(a->aptMapper()->currentIndex(), 0);
    QSqlTableModel* apt = a->aptModel();
    QCOMPARE(value(apt, 0, "tile").toInt(), 16646311);
    QCOMPARE(value(apt, 0, "ukey").toString(), QStringLiteral("FR99999"));
    QCOMPARE(value(apt, 0, "iden").toString(), QStringLiteral("LFRN"));
    QCOMPARE(value(apt, 0, "name").toString(), QStringLiteral("LFRN"));
    QCOMPARE(value(apt, 0, "alat").toDouble(), 174600.0);
    QCOMPARE(value(apt, 0, "alon").toDouble(), 1290600.0);
    QCOMPARE(apt->data(apt->index(0, 8), Qt::EditRole).toInt(), 2);
    QCOMPARE(value(apt, 0, "anrw").toInt(), 1);
    QCOMPARE(value(apt, 0, "amag").toDouble(), 0.0);
    QCOMPARE(value(apt, 0, "aele").toInt(), 0);
    QVERIFY(value(apt, 0, "ctry").toString().isEmpty());
    // The country is an empty string and not NULL: toString() gives the same for both, so the
    // difference needs its own check.
    QVERIFY(!value(apt, 0, "ctry").isNull());

    QCOMPARE(a->rwyModel()->rowCount(), 1);
    QCOMPARE(a->rwyMapper()->currentIndex(), 0);
    QSqlTableModel* rwy = a->rwyModel();
    // The first runway of a new airport takes the clock value itself, since no runway holds it
    // yet.
    QCOMPARE(value(rwy, 0, "nseq").toLongLong(), kClock);
    QCOMPARE(value(rwy, 0, "rapt").toString(), QStringLiteral("FR99999"));
    QCOMPARE(value(rwy, 0, "rhid").toString(), QStringLiteral("27"));
    QCOMPARE(value(rwy, 0, "rlid").toString(), QStringLiteral("09"));
    QCOMPARE(value(rwy, 0, "rhla").toDouble(), 174600.0);
    // The ends lie 10 arc-seconds east and west of the airport on the same latitude. That fits
    // headings 270 and 90, with 27 at the east end.
    QCOMPARE(value(rwy, 0, "rhlo").toDouble(), 1290610.0);
    QCOMPARE(value(rwy, 0, "rlla").toDouble(), 174600.0);
    QCOMPARE(value(rwy, 0, "rllo").toDouble(), 1290590.0);
    // The length is a fixed starting value and not the distance between the ends, which would be
    // about 1342 ft at this latitude. updateQFU is what computes it.
    QCOMPARE(value(rwy, 0, "rlen").toInt(), 1000);
    QCOMPARE(value(rwy, 0, "rwid").toInt(), 50);
    QCOMPARE(value(rwy, 0, "rsfc").toInt(), 1);
    QCOMPARE(value(rwy, 0, "rhhd").toDouble(), 270.0);
    // Magnetic and true headings agree because the new airport's variation is 0.
    QCOMPARE(value(rwy, 0, "rhmh").toDouble(), 270.0);
    QCOMPARE(value(rwy, 0, "rlhd").toDouble(), 90.0);
    QCOMPARE(value(rwy, 0, "rlmh").toDouble(), 90.0);
    QCOMPARE(value(rwy, 0, "rhht").toDouble(), 0.0);
    QVERIFY(!value(rwy, 0, "rhel").isNull());

    // The new airport is the reference point at once.
    QCOMPARE(f.settings->refLatS, 174600.0);
    // The stored longitude 1290600 runs from 0 to a full turn, while the reference longitude is
    // signed: 1290600 - 1296000 = -5400.
    QCOMPARE(f.settings->refLon, -5400.0);
    QVERIFY(std::fabs(f.settings->cosRefLat - 0.6626200482157375) < 1e-12);

    QCOMPARE(
        scripts(spy),
        QStringList{
            "addAPTMarker(new google.maps.LatLng(48.50000000,-1.50000000),\"LFRN\",1,\"Airport LFRN\");\n"});

    // Only in the models until a submit.
    QCOMPARE(f.count(QStringLiteral("APT"), QStringLiteral("ukey"), QStringLiteral("FR99999")), 0);
    QCOMPARE(f.count(QStringLiteral("RWY"), QStringLiteral("rapt"), QStringLiteral("FR99999")), 0);
    // Now both records are inserted, and the stored values must equal those in the models, with
    // the type as its id and not as the lookup name.
    QVERIFY(a->submitAllApt());
    QCOMPARE(f.scalar(QStringLiteral("SELECT atyp FROM APT WHERE ukey = 'FR99999'")).toInt(), 2);
    QCOMPARE(f.scalar(QStringLiteral("SELECT alon FROM APT WHERE ukey = 'FR99999'")).toDouble(), 1290600.0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT rllo FROM RWY WHERE rapt = 'FR99999'")).toDouble(), 1290590.0);
    QCOMPARE(f.scalar(QStringLiteral("SELECT nseq FROM RWY WHERE rapt = 'FR99999'")).toLongLong(), kClock);
}

void TestAirport::newRunwayWrapsAndFollowsVariation_data()
{
    // alon and amag are the airport's longitude and variation; the rest is expected of the new
    // runway. Longitudes wrap at a full turn: 5 - 10 = -5 becomes 1295995. Magnetic headings are
    // true heading plus variation, wrapped at 360: 270 + 100 = 370 becomes 10, and 90 - 95 = -5
    // becomes 355. An empty variation counts as 0.
    QTest::addColumn<double>("alon");
    QTest::addColumn<QString>("amag");
    QTest::addColumn<double>("rhlo");
    QTest::addColumn<double>("rllo");
    QTest::addColumn<double>("rhmh");
    QTest::addColumn<double>("rlmh");
    QTest::newRow("low end across zero") << 5.0 << "" << 15.0 << 1295995.0 << 270.0 << 90.0;
    QTest::newRow("high end across zero") << 1295995.0 << "" << 5.0 << 1295985.0 << 270.0 << 90.0;
    QTest::newRow("variation 2.5") << 3600.0 << "2.5" << 3610.0 << 3590.0 << 272.5 << 92.5;
    QTest::newRow("variation -95") << 3600.0 << "-95" << 3610.0 << 3590.0 << 175.0 << 355.0;
    QTest::newRow("variation 100") << 3600.0 << "100" << 3610.0 << 3590.0 << 10.0 << 190.0;
}

void TestAirport::newRunwayWrapsAndFollowsVariation()
{
    QFETCH(double, alon);
    QFETCH(QString, amag);
    QFETCH(double, rhlo);
    QFETCH(double, rllo);
    QFETCH(double, rhmh);
    QFETCH(double, rlmh);
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 45.0, 1.0);
    // The values go into the model after newApt, without a submit. newRwy must therefore work from
    // the pending airport row, not from the stored one or from the arguments of newApt.
    setValue(a->aptModel(), 0, "alon", alon);
    setValue(a->aptModel(), 0, "amag", amag);
    a->newRwy();
    QCOMPARE(a->rwyModel()->rowCount(), 2);
    // Row 0 is the runway newApt made. The mapper must move to the new row, so that the input
    // fields show the runway just added.
    QCOMPARE(a->rwyMapper()->currentIndex(), 1);
    QCOMPARE(value(a->rwyModel(), 1, "rhlo").toDouble(), rhlo);
    QCOMPARE(value(a->rwyModel(), 1, "rllo").toDouble(), rllo);
    QCOMPARE(value(a->rwyModel(), 1, "rhmh").toDouble(), rhmh);
    QCOMPARE(value(a->rwyModel(), 1, "rlmh").toDouble(), rlmh);
    // The true headings stay 270 and 90 whatever the variation is; only the magnetic ones follow
    // it.
    QCOMPARE(value(a->rwyModel(), 1, "rhhd").toDouble(), 270.0);
    QCOMPARE(value(a->rwyModel(), 1, "rlhd").toDouble(), 90.0);
}

void TestAirport::newFrequencyAndIlsDefaults()
{
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);
    setValue(a->aptModel(), 0, "amag", QStringLiteral("1.5"));
    // Different heights at the two ends make it visible which end a new ILS copies its altitude
    // from.
    setValue(a->rwyModel(), 0, "rhht", 111);
    setValue(a->rwyModel(), 0, "rlht", 222);

    a->newCom();
    QCOMPARE(a->comModel()->rowCount(), 1);
    QCOMPARE(a->comMapper()->currentIndex(), 0);
    QSqlTableModel* com = a->comModel();
    QCOMPARE(value(com, 0, "tile").toString(), QStringLiteral("16646311"));
    // The clock value in hexadecimal, as text; no stored frequency holds it in this fixture, so it
    // is used unchanged.
    QCOMPARE(value(com, 0, "ckey").toString(), QStringLiteral("52A44FA0"));
    QCOMPARE(value(com, 0, "capt").toString(), QStringLiteral("FR99999"));
    QCOMPARE(value(com, 0, "cnam").toString(), QStringLiteral("COM"));
    QCOMPARE(com->data(com->index(0, 4), Qt::EditRole).toInt(), 0);
    QCOMPARE(value(com, 0, "frq1").toDouble(), 118.0);
    QCOMPARE(value(com, 0, "frq5").toDouble(), 0.0);
    // A new frequency stands at the airport's position. updateComPositions restores that after the
    // airport has moved.
    QCOMPARE(value(com, 0, "clat").toDouble(), 174600.0);
    QCOMPARE(value(com, 0, "clon").toDouble(), 1290600.0);

    // Both calls return 27 for this runway, so the end an ILS belongs to is read from irwy in its
    // row.
    QCOMPARE(a->newIlsLo(), QStringLiteral("27"));
    QCOMPARE(a->newIlsHi(), QStringLiteral("27"));
    QCOMPARE(a->ilsModel()->rowCount(), 2);
    QCOMPARE(a->ilsMapper()->currentIndex(), 1);
    QSqlTableModel* ils = a->ilsModel();
    // What differs between the two ILS rows; the remaining fields are the same for both and are
    // compared with literals in the loop.
    struct Expected
    {
        const char* irwy;
        double ilon;
        double ialt;
    };
    // An ILS stands at the end opposite to the one it serves. The one for 09 gets the position and
    // height of the 27 end, 1290610 and 111, and the one for 27 gets those of the 09 end, 1290590
    // and 222.
    const Expected expected[] = {{"09", 1290610.0, 111.0}, {"27", 1290590.0, 222.0}};
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(value(ils, row, "irwy").toString(), QLatin1String(expected[row].irwy));
        QCOMPARE(value(ils, row, "name").toString(),
                 QStringLiteral("LOC %1").arg(QLatin1String(expected[row].irwy)));
        QCOMPARE(value(ils, row, "ilat").toDouble(), 174600.0);
        QCOMPARE(value(ils, row, "ilon").toDouble(), expected[row].ilon);
        QCOMPARE(value(ils, row, "ialt").toDouble(), expected[row].ialt);
        QCOMPARE(value(ils, row, "tile").toString(), QStringLiteral("16646311"));
        QCOMPARE(value(ils, row, "iapt").toString(), QStringLiteral("FR99999"));
        QCOMPARE(value(ils, row, "iils").toString(), QStringLiteral("ILS"));
        QCOMPARE(value(ils, row, "ntyp").toInt(), 64);
        QCOMPARE(value(ils, row, "freq").toDouble(), 108.0);
        QCOMPARE(value(ils, row, "gsan").toDouble(), 3.0);
        QCOMPARE(value(ils, row, "mdev").toString(), QStringLiteral("1.5"));
        QCOMPARE(value(ils, row, "rang").toDouble(), 25.0);
    }
    QVERIFY(!a->comDirty && !a->ilsDirty); // the callers mark them
}

void TestAirport::clockKeysNeverCollide()
{
    Fixture f;
    CAirport* a = f.airport;
    // Another airport already holds the first frequency key of this second.
    QVERIFY(
        f.exec(QStringLiteral("INSERT INTO COM(ckey, capt, cnam, ctyp) VALUES('52A44FA0', 'LFPG', 'X', 0)")));
    // newApt brings the first runway, so together with the two newRwy calls there are three made
    // in one clock second.
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);
    a->newRwy();
    a->newRwy();
    a->newCom();
    a->newCom();
    a->newIlsHi();
    a->newIlsLo();
    QStringList nseq, ckey, ikey;
    for (int row = 0; row < a->rwyModel()->rowCount(); ++row)
        nseq << value(a->rwyModel(), row, "nseq").toString();
    for (int row = 0; row < a->comModel()->rowCount(); ++row)
        ckey << value(a->comModel(), row, "ckey").toString();
    for (int row = 0; row < a->ilsModel()->rowCount(); ++row)
        ikey << value(a->ilsModel(), row, "ikey").toString();
    // Runways take the clock value, then one and two more. Frequencies start at 52A44FA1, because
    // another airport has stored 52A44FA0. Both the rows pending in the model and the rows stored
    // for other airports must be looked at.
    QCOMPARE(nseq, (QStringList{"1386500000", "1386500001", "1386500002"}));
    QCOMPARE(ckey, (QStringList{"52A44FA1", "52A44FA2"}));
    QCOMPARE(ikey, (QStringList{"52A44FA0", "52A44FA1"}));

    // Written, they keep the next airport made in the same second off their keys too.
    QVERIFY(a->submitAllApt());
    // The models now hold a new airport, so the keys of the first one can be found only in the
    // database. Its three runways push the next key to 1386500003 and its two ILS push the next to
    // 52A44FA2.
    a->newApt(QStringLiteral("FR99998"), QStringLiteral("LFRM"), 48.0, -1.0);
    a->newIlsHi();
    QCOMPARE(value(a->rwyModel(), 0, "nseq").toString(), QStringLiteral("1386500003"));
    QCOMPARE(value(a->ilsModel(), 0, "ikey").toString(), QStringLiteral("52A44FA2"));
}

void TestAirport::frequenciesFollowTheAirport()
{
    Fixture f;
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFPG"));
    // The airport is moved in the model only; the frequencies must follow the pending position.
    setValue(a->aptModel(), 0, "alat", 176400.0);
    setValue(a->aptModel(), 0, "alon", 9000.0);
    a->updateComPositions();
    QVERIFY(a->comDirty);
    for (int row = 0; row < a->comModel()->rowCount(); ++row) {
        QCOMPARE(value(a->comModel(), row, "clat").toDouble(), 176400.0);
        QCOMPARE(value(a->comModel(), row, "clon").toDouble(), 9000.0);
    }
    // Going through the rows must leave the mapper on the first frequency, otherwise the input
    // fields would show another one after a move.
    QCOMPARE(a->comMapper()->currentIndex(), 0);

    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);
    a->comDirty = false;
    a->updateComPositions();
    // The flag is set even though the new airport has no frequency to move. The submit then finds
    // nothing to write and clears it, as in submitAllWithNothingChanged.
    QVERIFY(a->comDirty);
    QCOMPARE(a->comModel()->rowCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Runway headings and moves

void TestAirport::updateQFU_data()
{
    // The airport's latitude, which scales east-west distances. Most rows use 0, where the cosine
    // is 1 and the geometry can be read off directly.
    QTest::addColumn<double>("latDeg");
    QTest::addColumn<QString>("amag");
    QTest::addColumn<QPointF>("high"); // (lat, lon) in arc-seconds
    QTest::addColumn<QPointF>("low");
    // The id of the released end. It only selects the runway, so either end's id may be given; the
    // new ids are computed from the two positions.
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("rlid");
    QTest::addColumn<QString>("rhid");
    // rlhd is the direction from the low end to the high end and rhhd the opposite one; rlmh and
    // rhmh have the variation added. The ids come from the magnetic values.
    QTest::addColumn<double>("rlhd");
    QTest::addColumn<double>("rhhd");
    QTest::addColumn<double>("rlmh");
    QTest::addColumn<double>("rhmh");
    QTest::addColumn<double>("rlen");

    // East-west offsets that turn a north-south distance of 100 arc-seconds by 1, 2 or 12 degrees.
    // On the equator the runway is then 100 / cos(angle) arc-seconds long.
    const double tan1 = 100 * std::tan(1 * M_PI / 180), tan2 = 100 * std::tan(2 * M_PI / 180);
    const double tan12 = 100 * std::tan(12 * M_PI / 180);
    // 20 arc-seconds of longitude shrink by cos 45 to about 14.14, and 14.14 * 101.27 gives the
    // 1432.154 ft.
    QTest::newRow("east-west at 45N, released unmoved")
        << 45.0 << "" << QPointF(162000, 7210) << QPointF(162000, 7190) << "27"
        << "09"
        << "27" << 90.0 << 270.0 << 90.0 << 270.0 << 1432.154;
    // From 09 to 27 it is 10 north and about 14.14 east, so the heading is atan(14.14 / 10), about
    // 54.7, and the length about 17.32 arc-seconds or 1754 ft. The ids turn into 05 and 23.
    QTest::newRow("27 moved 10 north at 45N")
        << 45.0 << "" << QPointF(162010, 7210) << QPointF(162000, 7190) << "27"
        << "05"
        << "23" << 54.735 << 234.735 << 54.735 << 234.735 << 1754.0;
    // Two ends on one point have no direction. The headings must come out as 90 and 270, the
    // values the runway started with, and not as NaN; the length is 0.
    QTest::newRow("ends on one point") << 45.0 << "" << QPointF(162000, 7200) << QPointF(162000, 7200) << "27"
                                       << "09"
                                       << "27" << 90.0 << 270.0 << 90.0 << 270.0 << 0.0;
    // A heading of 2 rounds to 0 tens of degrees. There is no runway 00, so the low end becomes 36
    // and the high end 18.
    QTest::newRow("low direction 2 is 36")
        << 0.0 << "" << QPointF(50, 1000 + tan2) << QPointF(-50, 1000) << "09"
        << "36"
        << "18" << 2.0 << 182.0 << 2.0 << 182.0 << 100 / std::cos(2 * M_PI / 180) * kFeetPerArcsec;
    // The variation takes the high end across north: 359 + 3 = 362, which is 2. The low end has
    // 179 + 3 = 182, hence id 18, and the high end gets 36.
    QTest::newRow("359 true with variation 3")
        << 0.0 << "3" << QPointF(-50, 1000 + tan1) << QPointF(50, 1000) << "27"
        << "18"
        << "36" << 179.0 << 359.0 << 182.0 << 2.0 << 100 / std::cos(1 * M_PI / 180) * kFeetPerArcsec;
    // 12 degrees round to 1, which has to be written with a leading zero as 01.
    QTest::newRow("ids below 10") << 0.0 << "" << QPointF(50, 1000 + tan12) << QPointF(-50, 1000) << "09"
                                  << "01"
                                  << "19" << 12.0 << 192.0 << 12.0 << 192.0
                                  << 100 / std::cos(12 * M_PI / 180) * kFeetPerArcsec;
    // The low end has 178 + 10 = 188, and 18.8 rounds to 19. Adding 18 for the high end gives 37,
    // which wraps to 01. The true heading alone would have given 18 and 36.
    QTest::newRow("high id past 36 wraps")
        << 0.0 << "10" << QPointF(-50, 1000 + tan2) << QPointF(50, 1000) << "09"
        << "19"
        << "01" << 178.0 << 358.0 << 188.0 << 8.0 << 100 / std::cos(2 * M_PI / 180) * kFeetPerArcsec;
    // The plain difference 10 - 1295990 is almost a full turn west. Brought into the half turn it
    // is 20 east, and both heading and length depend on that.
    QTest::newRow("across the zero meridian")
        << 0.0 << "" << QPointF(0, 10) << QPointF(0, 1295990) << "27"
        << "09"
        << "27" << 90.0 << 270.0 << 90.0 << 270.0 << 20 * kFeetPerArcsec;
    // The low end now lies east of the high one, so the line from low to high points to 270. The
    // result is still 09 with 90 and 27 with 270: the low id stays in the lower half of the
    // circle.
    QTest::newRow("09 dragged east past 27 keeps the halves")
        << 0.0 << "" << QPointF(0, 1010) << QPointF(0, 1030) << "09"
        << "09"
        << "27" << 90.0 << 270.0 << 90.0 << 270.0 << 20 * kFeetPerArcsec;
}

void TestAirport::updateQFU()
{
    QFETCH(double, latDeg);
    QFETCH(QString, amag);
    QFETCH(QPointF, high);
    QFETCH(QPointF, low);
    QFETCH(QString, dragged);
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), latDeg, 2.0);
    setValue(a->aptModel(), 0, "amag", amag);
    QSqlTableModel* rwy = a->rwyModel();
    // The points hold latitude in x and longitude in y, the reverse of the x-east convention of
    // the plan.
    setValue(rwy, 0, "rhla", high.x());
    setValue(rwy, 0, "rhlo", high.y());
    setValue(rwy, 0, "rlla", low.x());
    setValue(rwy, 0, "rllo", low.y());

    a->updateQFU(dragged);
    // QTEST compares with the column of that name in the current data row, so these ids need no
    // QFETCH.
    QTEST(value(rwy, 0, "rlid").toString(), "rlid");
    QTEST(value(rwy, 0, "rhid").toString(), "rhid");
    QFETCH(double, rlhd);
    QFETCH(double, rhhd);
    QFETCH(double, rlmh);
    QFETCH(double, rhmh);
    const std::pair<const char*, double> headings[] = {
        {"rlhd", rlhd}, {"rhhd", rhhd}, {"rlmh", rlmh}, {"rhmh", rhmh}};
    for (const auto& heading : headings) {
        const double actual = value(rwy, 0, heading.first).toDouble();
        // The expected headings are given to three decimals, so they are compared within a
        // thousandth of a degree. The message shows field, actual and expected value, which a bare
        // QVERIFY would not.
        QVERIFY2(std::fabs(actual - heading.second) < 1e-3, qPrintable(QStringLiteral("%1 %2 instead of %3")
                                                                           .arg(QLatin1String(heading.first))
                                                                           .arg(actual, 0, 'f', 6)
                                                                           .arg(heading.second)));
    }
    QFETCH(double, rlen);
    const double length = value(rwy, 0, "rlen").toDouble();
    QVERIFY2(std::fabs(length - rlen) < 0.01,
             qPrintable(QStringLiteral("rlen %1 instead of %2").arg(length).arg(rlen)));
    // The ends stay where they were dragged.
    QCOMPARE(value(rwy, 0, "rhla").toDouble(), high.x());
    // Only ids, headings and length are recomputed. One coordinate of each end is checked against
    // what was set, to show that the positions are not adjusted to the rounded ids.
    QCOMPARE(value(rwy, 0, "rllo").toDouble(), low.y());
    QVERIFY(a->rwyDirty);
}

void TestAirport::updateQFURedrawsInOrder()
{
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);
    // Without an ILS the second and fourth script would only clear, and a missing redraw of the
    // markers would not show.
    a->newIlsHi();
    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    a->updateQFU(QStringLiteral("27"));
    const QStringList sent = scripts(spy);
    // Four scripts: the runway lines, the ILS drawn along with them, the end markers, and the ILS
    // once more. The order is part of the behaviour, as each script first clears its own kind of
    // mark.
    QCOMPARE(sent.size(), 4);
    QVERIFY(sent.at(0).startsWith(QLatin1String("clearRwy();drawRwy(")));
    QVERIFY(sent.at(1).startsWith(QLatin1String("clearIls();addILSMarker(")));
    QVERIFY(sent.at(2).startsWith(QLatin1String("clearMkrRwy();addRWYMarker(")));
    QCOMPARE(sent.at(3), sent.at(1));
    // Releasing a runway end moves the ILS too, so their table has something to save.
    QVERIFY(a->ilsDirty);
    QCOMPARE(a->rwyMapper()->currentIndex(), 0);
}

void TestAirport::updateQFUWithoutMatch()
{
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);
    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    // No runway end is called 33. Nothing may be computed, marked or sent, and the length stays at
    // its starting value.
    a->updateQFU(QStringLiteral("33"));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!a->rwyDirty);
    QCOMPARE(value(a->rwyModel(), 0, "rlen").toInt(), 1000);

    // With runway changes pending the map is still redrawn.
    a->rwyDirty = true;
    a->updateQFU(QStringLiteral("33"));
    // rwyDirty was set before the call, and that alone is enough for the four scripts. No runway
    // is recomputed, so the length is still 1000.
    QCOMPARE(spy.count(), 4);
    QCOMPARE(value(a->rwyModel(), 0, "rlen").toInt(), 1000);
}

void TestAirport::dragRunwayEndMovesOnlyThatEnd()
{
    Fixture f;
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFPG"));
    // The row of 09R is found by its id, as the order of the runways is not fixed. With two
    // runways the other one is row 1 - row.
    const int row = value(a->rwyModel(), 0, "rlid").toString() == QLatin1String("09R") ? 0 : 1;
    const double highLat = value(a->rwyModel(), row, "rhla").toDouble();
    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    a->dragRunwayEnd(QStringLiteral("09R"), 176000.5, 9200.25);
    QCOMPARE(value(a->rwyModel(), row, "rlla").toDouble(), 176000.5);
    QCOMPARE(value(a->rwyModel(), row, "rllo").toDouble(), 9200.25);
    QCOMPARE(value(a->rwyModel(), row, "rhla").toDouble(), highLat);
    QCOMPARE(value(a->rwyModel(), row, "rlid").toString(), QStringLiteral("09R"));
    // Called while the mouse is still moving, so only the position changes: no script goes back to
    // the page, no id is recomputed and no flag is set. updateQFU does all that at the release.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!a->rwyDirty);

    a->dragRunwayEnd(QStringLiteral("26R"), 176100.0, 9300.0);
    // 26R is the high end of the other runway, so this covers both the other row and the other
    // pair of fields.
    QCOMPARE(value(a->rwyModel(), 1 - row, "rhla").toDouble(), 176100.0);
    QCOMPARE(value(a->rwyModel(), 1 - row, "rhlo").toDouble(), 9300.0);

    // The earlier drags have to be taken back, otherwise isDirty() would be true whatever the
    // unmatched id 13 did.
    a->rwyModel()->revertAll();
    a->dragRunwayEnd(QStringLiteral("13"), 1.0, 1.0);
    QVERIFY(!a->rwyModel()->isDirty());
}

void TestAirport::moveAptLeavesFlagsAndFrequencies()
{
    Fixture f;
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFPG"));
    const double clat = value(a->comModel(), 0, "clat").toDouble();
    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    a->moveApt(176500.0, 9100.0);
    QCOMPARE(value(a->aptModel(), 0, "alat").toDouble(), 176500.0);
    QCOMPARE(value(a->aptModel(), 0, "alon").toDouble(), 9100.0);
    // The frequencies keep their old position while the airport is being dragged;
    // updateComPositions brings them along in a separate step.
    QCOMPARE(value(a->comModel(), 0, "clat").toDouble(), clat);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!a->aptDirty && !a->comDirty);
}

void TestAirport::sceneMovesAddUnwrapped()
{
    Fixture f;
    CAirport* a = f.airport;
    // 359.9 degrees are 1295640 arc-seconds, close enough to a full turn for the move by 400 to
    // pass it.
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, 359.9);
    const double alon = value(a->aptModel(), 0, "alon").toDouble();
    const double rhlo = value(a->rwyModel(), 0, "rhlo").toDouble();
    QSignalSpy spy(a, &CAirport::aEvaluateJS);

    a->moveAirport(400.0, -20.0);
    QCOMPARE(value(a->aptModel(), 0, "alon").toDouble(), alon + 400.0);
    // 1295640 + 400 = 1296040 stays as it is. The sum is not wrapped here, unlike the longitudes
    // newRwy writes; the scripts wrap on output.
    QVERIFY(value(a->aptModel(), 0, "alon").toDouble() > 1296000.0);
    QCOMPARE(value(a->aptModel(), 0, "alat").toDouble(), 174580.0);
    QCOMPARE(scripts(spy), QStringList{"setLastApt('LFRN');"});

    spy.clear();
    a->moveRunways(400.0, -20.0);
    // The first argument is the shift in longitude and the second in latitude. Both ends move by
    // the same amounts, so the runway keeps its length, headings and ids, and none are recomputed.
    QCOMPARE(value(a->rwyModel(), 0, "rhlo").toDouble(), rhlo + 400.0);
    QCOMPARE(value(a->rwyModel(), 0, "rlla").toDouble(), 174580.0);
    QCOMPARE(value(a->rwyModel(), 0, "rhla").toDouble(), 174580.0);
    const QStringList sent = scripts(spy);
    QCOMPARE(sent.size(), 3);
    QVERIFY(sent.at(0).startsWith(QLatin1String("clearRwy();drawRwy(")));
    // The airport is not editable, so the end markers are cleared and not drawn again.
    QCOMPARE(sent.at(2), QStringLiteral("clearMkrRwy();"));
    QVERIFY(!a->aptDirty && !a->rwyDirty);
}

void TestAirport::ilsFollowTheOppositeEnd()
{
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);
    a->newIlsHi();
    a->newIlsLo();
    QCOMPARE(value(a->ilsModel(), 1, "irwy").toString(), QStringLiteral("09"));
    setValue(a->ilsModel(), 1, "irwy", QStringLiteral("9")); // the one-character form of 09
    // The ends are moved far apart in both coordinates, so an ILS placed at the wrong end cannot
    // pass by accident.
    a->dragRunwayEnd(QStringLiteral("27"), 174650.0, 1290700.0);
    a->dragRunwayEnd(QStringLiteral("09"), 174550.0, 1290500.0);
    // Cleared first, so the check below sees what updateIlsPositions itself does with the flag.
    a->ilsDirty = false;
    a->updateIlsPositions();
    QVERIFY(a->ilsDirty);
    // The ILS of 27 stands at the 09 end and the other way round.
    QCOMPARE(value(a->ilsModel(), 0, "ilat").toDouble(), 174550.0);
    QCOMPARE(value(a->ilsModel(), 0, "ilon").toDouble(), 1290500.0);
    // Row 1 is stored as "9". It must be matched with runway end 09 and gets the position of 27.
    QCOMPARE(value(a->ilsModel(), 1, "ilat").toDouble(), 174650.0);
    QCOMPARE(value(a->ilsModel(), 1, "ilon").toDouble(), 1290700.0);
    QCOMPARE(a->ilsMapper()->currentIndex(), 0);

    a->newApt(QStringLiteral("FR99998"), QStringLiteral("LFRM"), 48.5, -1.5);
    a->ilsDirty = false;
    a->updateIlsPositions();
    // As with the frequencies, the flag is set even when the new airport has no ILS to move.
    QVERIFY(a->ilsDirty);
}

void TestAirport::nonFiniteCoordinatesAreRefused()
{
    Fixture f;
    CAirport* a = f.airport;
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    a->selectAirportData(QStringLiteral("LSGG"));
    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    // One call has a bad latitude, the next a bad longitude. newApt must check both before it
    // replaces anything, so that the airport shown so far stays complete.
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), nan, 2.0);
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 45.0, inf);
    QCOMPARE(a->ukey, QStringLiteral("LSGG"));
    QCOMPARE(value(a->aptModel(), 0, "iden").toString(), QStringLiteral("LSGG"));
    a->moveApt(nan, 1.0);
    a->dragRunwayEnd(QStringLiteral("22"), 1.0, -inf);
    a->moveAirport(inf, 0.0);
    a->moveRunways(0.0, nan);
    // NaN or infinity in one argument is enough to refuse the whole call. Had the finite
    // coordinate been written, the model would be dirty here.
    QVERIFY(!a->aptModel()->isDirty() && !a->rwyModel()->isDirty());
    QCOMPARE(spy.count(), 0);
    // The script builders return an empty text, so no "nan" or "inf" can reach the page as a piece
    // of JavaScript.
    QVERIFY(CAirport::aptMarkerJs(nan, 1.0, QStringLiteral("LFRN")).isEmpty());
    QVERIFY(CAirport::latLngJs(inf, 1.0).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Map scripts

void TestAirport::scriptsForARunwayWithIlsOnEachEnd()
{
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);
    a->newIlsHi();
    a->newIlsLo();
    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    const QString rwyLines = "clearRwy();drawRwy(" + kHigh + "," + kLow + ");";
    // The marker is drawn at the runway end the ILS serves, with that end's true heading. LOC 27
    // therefore appears at the 27 end, although its stored position is at the 09 end.
    const QString ilsMarkers = "clearIls();addILSMarker(" + kHigh + ",\"LOC 27\", 270);\naddILSMarker(" +
                               kLow + ",\"LOC 09\", 90);\n";
    const QString endMarkers =
        "clearMkrRwy();addRWYMarker(" + kHigh + ",\"27\");addRWYMarker(" + kLow + ",\"09\")\n;";

    a->centerMap();
    a->setLastApt();
    a->drawRwyMarkers();
    a->drawIls();
    // drawRwyMarkers draws the end markers even while the airport is not editable; that condition
    // belongs to refreshRwy, as the next steps show.
    QCOMPARE(scripts(spy), (QStringList{"map.setCenter(new google.maps.LatLng(48.50000000,-1.50000000));",
                                        "setLastApt('LFRN');", endMarkers, ilsMarkers}));
    spy.clear();
    a->drawRwy();
    QCOMPARE(scripts(spy), (QStringList{rwyLines, ilsMarkers}));
    spy.clear();
    a->refreshRwy();
    // Not editable: the old end markers are removed and none are drawn, as they are the handles
    // for dragging a runway end.
    QCOMPARE(scripts(spy), (QStringList{rwyLines, ilsMarkers, "clearMkrRwy();"}));
    spy.clear();
    a->setEditable(true);
    QVERIFY(a->editable);
    // Switching to editable redraws the runways with their end markers and then lets the airport
    // marker be dragged. Switching back sends the same steps without the markers.
    QCOMPARE(scripts(spy), (QStringList{rwyLines, ilsMarkers, endMarkers, "lastApt.setDraggable(true);"}));
    spy.clear();
    a->setEditable(false);
    QVERIFY(!a->editable);
    QCOMPARE(scripts(spy),
             (QStringList{rwyLines, ilsMarkers, "clearMkrRwy();", "lastApt.setDraggable(false);"}));

    // An ident with an apostrophe stays inside the single-quoted literal.
    a->iden = QStringLiteral("O'H");
    spy.clear();
    a->setLastApt();
    QCOMPARE(scripts(spy), QStringList{"setLastApt('O\\'H');"});

    // With nothing to draw each script only clears its kind.
    a->selectAirportData(QStringLiteral("NOWHERE"));
    spy.clear();
    a->setEditable(true);
    // Each clearing script must still be sent, or the marks of the previous airport would stay on
    // the map. The airport marker's draggable state is sent regardless of rows.
    QCOMPARE(scripts(spy),
             (QStringList{"clearRwy();", "clearIls();", "clearMkrRwy();", "lastApt.setDraggable(true);"}));
}

void TestAirport::pageLongitude_data()
{
    // The page wants signed degrees. 1295999.9 is 0.1 west of zero, so -0.1 / 3600 = -0.00002778;
    // 648001 becomes -647999 / 3600 = -179.99972222; 1299600 is one degree past a full turn and
    // becomes 1. Exactly 648000 stays 180.
    QTest::addColumn<double>("latArcsec");
    QTest::addColumn<double>("lonArcsec");
    QTest::addColumn<QString>("js");
    QTest::newRow("just west of zero")
        << 0.0 << 1295999.9 << "new google.maps.LatLng(0.00000000,-0.00002778)";
    QTest::newRow("half turn") << 0.0 << 648000.0 << "new google.maps.LatLng(0.00000000,180.00000000)";
    QTest::newRow("past the half turn")
        << 0.0 << 648001.0 << "new google.maps.LatLng(0.00000000,-179.99972222)";
    QTest::newRow("negative") << 174600.0 << -3600.0 << "new google.maps.LatLng(48.50000000,-1.00000000)";
    QTest::newRow("past a full turn")
        << -174600.0 << 1299600.0 << "new google.maps.LatLng(-48.50000000,1.00000000)";
}

void TestAirport::pageLongitude()
{
    QFETCH(double, latArcsec);
    QFETCH(double, lonArcsec);
    QTEST(CAirport::latLngJs(latArcsec, lonArcsec), "js");

    Fixture f;
    // Set directly, without selecting an airport, so centerMap gets an unwrapped reference
    // longitude that a selection would have normalised.
    f.settings->refLatS = latArcsec;
    f.settings->refLon = lonArcsec;
    QSignalSpy spy(f.airport, &CAirport::aEvaluateJS);
    f.airport->centerMap();
    QFETCH(QString, js);
    QCOMPARE(scripts(spy), QStringList{"map.setCenter(" + js + ");"});
}

void TestAirport::ilsMarkerHeadingAndShortIdent()
{
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), QStringLiteral("LFRN"), 48.5, -1.5);
    a->newIlsHi();
    // The long fraction shows how the heading is shortened: it is sent as 243.435, and a whole
    // value such as 90 without decimals.
    setValue(a->rwyModel(), 0, "rhhd", 243.43494882292202);
    a->newIlsLo();
    // The ident is matched as 09, but the marker shows the stored name "LOC 9" unchanged.
    setValue(a->ilsModel(), 1, "irwy", QStringLiteral("9"));
    setValue(a->ilsModel(), 1, "name", QStringLiteral("LOC 9"));
    a->newIlsLo();
    // No runway of this airport has an end 13, so this ILS has neither place nor heading. It must
    // be left out without disturbing the two markers before it.
    setValue(a->ilsModel(), 2, "irwy", QStringLiteral("13"));
    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    a->drawIls();
    QCOMPARE(scripts(spy),
             QStringList{"clearIls();addILSMarker(" + kHigh + ",\"LOC 27\", 243.435);\naddILSMarker(" + kLow +
                         ",\"LOC 9\", 90);\n"});
}

void TestAirport::storedTextsStayStrings_data()
{
    QTest::addColumn<QString>("stored");
    // Both quote kinds are needed because setLastApt uses a single-quoted literal and the markers
    // double-quoted ones. An unescaped line feed would end the literal with a syntax error.
    QTest::newRow("quotes, backslash, line feed") << QStringLiteral("A\"B'C\\D\nE");
    // Besides the carriage return, U+2028 and U+2029 also count as line ends in JavaScript, and
    // older engines reject them inside a string literal.
    QTest::newRow("other line terminators") << QStringLiteral("x\ry\u2028z\u2029w");
    QTest::newRow("end of a script element") << QStringLiteral("</script><b>x</b>");
    // The text closes a single-quoted and then a double-quoted literal and calls got.push itself.
    // If it ran as code, an additional entry would appear in the recorded list.
    QTest::newRow("statement injection") << QStringLiteral("');got.push('pwned');//\");got.push(\"pwned");
    // The literal is split after \x01 because a hexadecimal escape takes all digits that follow,
    // and the c would be read as one of them.
    QTest::newRow("control characters") << QStringLiteral("a\tb\x01"
                                                          "c\x7f");
    // Chained QString::arg calls would replace such a marker inside a text inserted earlier, so
    // the scripts must not be built in a way that scans stored text again.
    QTest::newRow("percent signs") << QStringLiteral("L%1F%4%5");
}

void TestAirport::storedTextsStayStrings()
{
    QFETCH(QString, stored);
    Fixture f;
    CAirport* a = f.airport;
    a->newApt(QStringLiteral("FR99999"), stored, 48.5, -1.5);
    // The stored text replaces the high id. The ILS is made for the low end, whose id 09 stays
    // intact, so it can still be matched with a runway end and drawn.
    setValue(a->rwyModel(), 0, "rhid", stored);
    a->newIlsLo();
    setValue(a->ilsModel(), 0, "name", stored);

    QSignalSpy spy(a, &CAirport::aEvaluateJS);
    a->setLastApt();
    a->drawRwyMarkers();
    a->drawIls();
    // The airport marker script is built directly, since newApt sent its own before the spy
    // existed. With the three below that makes four, in the order of the expected list.
    const QStringList sent = QStringList{CAirport::aptMarkerJs(48.5, -1.5, stored)} + scripts(spy);
    QCOMPARE(sent.size(), 4);

    // The page's own functions, recording what they receive.
    QWebPage page;
    QWebFrame* frame = page.mainFrame();
    // The stubs push each text they are given onto got. LatLng has to exist because the marker
    // scripts construct one, and the clearing functions because the scripts begin with them; a
    // missing name would stop a script with an error.
    frame->evaluateJavaScript(QStringLiteral(
        "var got = [];"
        "var google = {maps: {LatLng: function(a, b) { this.lat = a; this.lng = b; }}};"
        "var lastApt = {setDraggable: function(on) { got.push('draggable ' + on); }};"
        "function setLastApt(ident) { got.push(ident); }"
        "function addAPTMarker(p, ident, n, title) { got.push(ident); got.push(title); }"
        "function addRWYMarker(p, id) { got.push(id); }"
        "function addILSMarker(p, name, heading) { got.push(name); }"
        "function clearMkrRwy() {} function clearIls() {} function clearRwy() {} function drawRwy(a, b) {}"));
    // One list per script: the airport marker passes ident and title, setLastApt the ident, the
    // runway markers the high then the low id, and the ILS marker its name.
    const QList<QStringList> expected = {{stored, "Airport " + stored}, {stored}, {stored, "09"}, {stored}};
    for (int i = 0; i < sent.size(); ++i) {
        // Emptied before each script, so a script that fails to parse leaves an empty list and not
        // the result of the one before.
        frame->evaluateJavaScript(QStringLiteral("got = [];"));
        frame->evaluateJavaScript(sent.at(i));
        // The text has gone through escaping and the real JavaScript parser; getting it back
        // unchanged proves the escaping without prescribing its form.
        QCOMPARE(frame->evaluateJavaScript(QStringLiteral("got")).toStringList(), expected.at(i));
    }
}

// ---------------------------------------------------------------------------------------------
// Edits that must neither orphan records nor be dropped without a word

void TestAirport::editedKeyIsCarriedToEveryRecord_data()
{
    // The new key must be carried the same way whether the airport alone is submitted or
    // everything is saved.
    QTest::addColumn<bool>("saveAll");
    QTest::newRow("the airport's submit") << false;
    QTest::newRow("save all") << true;
}

void TestAirport::editedKeyIsCarriedToEveryRecord()
{
    QFETCH(bool, saveAll);
    Fixture f;
    CAirport* a = f.airport;
    QVERIFY(addKeyedRecords(f, {QStringLiteral("LFPG"), QStringLiteral("LFLL")}));
    // A record left under the new key by an airport deleted long ago joins the airport too.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO Pave(aKey, Type) VALUES('LFPX', 2)"), {}, f.txy()));
    // LFLL is the control: its counts are taken before the change and compared after the submit
    // and again after the deletion.
    const QString others = keyRecords(f, QStringLiteral("LFLL"));
    QCOMPARE(keyRecords(f, QStringLiteral("LFPG")),
             QStringLiteral("APT 1 RWY 2 COM 3 ILS 2 Pave 1 Light 1 Node 1 Arcs 1 SIDSTAR 1"));

    a->iden = QStringLiteral("LFPG");
    a->selectAirportData(a->ukeyFromIden(QStringLiteral("LFPG")));
    // A runway added and another one edited before the key, all waiting for the submit.
    a->newRwy();
    // nseq does not depend on the airport's key, so the edited runway can be found again after its
    // rapt has changed.
    const QVariant nseq = value(a->rwyModel(), 0, "nseq");
    setValue(a->rwyModel(), 0, "rwid", 77);
    setValue(a->aptModel(), 0, "ukey", QStringLiteral("LFPX"));
    a->aptDirty = a->rwyDirty = true;

    // Even the airport's own submit writes the waiting runway changes, since the key change
    // touches the rows of the other tables too.
    QVERIFY(saveAll ? a->submitAllApt() : a->submitApt());
    QCOMPARE(f.prompts.asked.size(), 0);
    // Three runways are the two stored ones and the added one. Two pavements are the airport's own
    // and the one already stored under LFPX.
    QCOMPARE(keyRecords(f, QStringLiteral("LFPX")),
             QStringLiteral("APT 1 RWY 3 COM 3 ILS 2 Pave 2 Light 1 Node 1 Arcs 1 SIDSTAR 1"));
    QCOMPARE(keyRecords(f, QStringLiteral("LFPG")),
             QStringLiteral("APT 0 RWY 0 COM 0 ILS 0 Pave 0 Light 0 Node 0 Arcs 0 SIDSTAR 0"));
    QCOMPARE(keyRecords(f, QStringLiteral("LFLL")), others);
    QCOMPARE(f.scalar(QStringLiteral("SELECT rwid FROM RWY WHERE nseq = ?"), {nseq}).toInt(), 77);
    // The airport is shown under its new key, with nothing left to save.
    QCOMPARE(a->ukey, QStringLiteral("LFPX"));
    QCOMPARE(value(a->aptModel(), 0, "ukey").toString(), QStringLiteral("LFPX"));
    QCOMPARE(a->rwyModel()->rowCount(), 3);
    QCOMPARE(a->comModel()->rowCount(), 3);
    QVERIFY(!a->aptModel()->isDirty() && !a->rwyModel()->isDirty());
    QVERIFY(!a->aptDirty && !a->rwyDirty && !a->comDirty && !a->ilsDirty);

    // The deletion removes the airport under the key it has now, and nothing of another one.
    QVERIFY(a->deleteShownAirport());
    for (const auto& link : {std::make_pair("APT", "ukey"), std::make_pair("COM", "capt"),
                             std::make_pair("RWY", "rapt"), std::make_pair("ILS", "iapt")})
        QCOMPARE(f.count(QLatin1String(link.first), QLatin1String(link.second), QStringLiteral("LFPX")), 0);
    QCOMPARE(keyRecords(f, QStringLiteral("LFLL")), others);
}

void TestAirport::editedKeyIsRefused_data()
{
    // typed is what stands in the key field and warning the full expected text. A key of spaces
    // only is treated as empty, so it gets the same warning.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    const QString empty = QStringLiteral(
        "La clé de l'aéroport ne peut pas être vide.\nLes modifications n'ont pas été enregistrées.");
    QTest::newRow("another airport's key")
        << "LFLL" << QStringLiteral("La clé LFLL existe déjà dans GEN.db.\nL'aéroport n'a pas été créé.");
    QTest::newRow("emptied") << "" << empty;
    QTest::newRow("only spaces") << "   " << empty;
}

void TestAirport::editedKeyIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    Fixture f;
    CAirport* a = f.airport;
    // The record counts of both airports are taken first: a refused key must neither move LFPG's
    // rows nor mix them with LFLL's.
    const QString lfpg = keyRecords(f, QStringLiteral("LFPG"));
    const QString lfll = keyRecords(f, QStringLiteral("LFLL"));
    a->selectAirportData(QStringLiteral("LFPG"));
    const QVariant nseq = value(a->rwyModel(), 0, "nseq");
    const int width = value(a->rwyModel(), 0, "rwid").toInt();
    setValue(a->rwyModel(), 0, "rwid", width + 3);
    setValue(a->aptModel(), 0, "ukey", typed);
    a->aptDirty = a->rwyDirty = true;

    QVERIFY(!a->submitApt());
    QVERIFY(!a->submitAllApt());
    // One warning for each of the two submits. The refusal is a warning about the input, not the
    // SQL Error box, as the database is not asked to write.
    QCOMPARE(f.prompts.asked.size(), 2);
    for (const CPromptRecorder::Asked& asked : f.prompts.asked) {
        QCOMPARE(asked.what, QStringLiteral("warning"));
        QCOMPARE(asked.title, QStringLiteral("Attention"));
        QCOMPARE(asked.text, warning);
    }
    // Nothing is written, and every edit waits to be mended.
    QCOMPARE(keyRecords(f, QStringLiteral("LFPG")), lfpg);
    QCOMPARE(keyRecords(f, QStringLiteral("LFLL")), lfll);
    // The runway edit was valid on its own, yet it is not written either: a refused key holds back
    // the whole submit.
    QCOMPARE(f.scalar(QStringLiteral("SELECT rwid FROM RWY WHERE nseq = ?"), {nseq}).toInt(), width);
    QCOMPARE(value(a->aptModel(), 0, "ukey").toString(), typed);
    QCOMPARE(value(a->rwyModel(), 0, "rwid").toInt(), width + 3);
    QVERIFY(a->aptDirty && a->rwyDirty);
    // The airport still counts as LFPG, the key its stored rows have, while the field shows what
    // was typed.
    QCOMPARE(a->ukey, QStringLiteral("LFPG"));
}

void TestAirport::failedKeyCarryWritesNothing_data()
{
    // Each case makes one step of the key change fail, in GEN before or during the commit or in
    // TXY. mend undoes the refusal, so the same edits can be submitted again.
    QTest::addColumn<QStringList>("refuse"); // statements that make the database refuse
    QTest::addColumn<QString>("mend");
    QTest::addColumn<QString>("connection"); // where they run: "GEN" or "TXY"
    QTest::addColumn<QString>("error");

    QTest::newRow("a runway refuses the key")
        << QStringList{"CREATE TRIGGER refuse BEFORE UPDATE OF rapt ON RWY "
                       "BEGIN SELECT RAISE(ABORT, 'runway key refused'); END"}
        << "DROP TRIGGER refuse"
        << "GEN"
        << "runway key refused";
    QTest::newRow("an ILS refuses the key")
        << QStringList{"CREATE TRIGGER refuse BEFORE UPDATE OF iapt ON ILS "
                       "BEGIN SELECT RAISE(ABORT, 'ILS key refused'); END"}
        << "DROP TRIGGER refuse"
        << "GEN"
        << "ILS key refused";
    QTest::newRow("a taxiway light refuses the key")
        << QStringList{"CREATE TRIGGER refuse BEFORE UPDATE OF aKey ON Light "
                       "BEGIN SELECT RAISE(ABORT, 'light key refused'); END"}
        << "DROP TRIGGER refuse"
        << "TXY"
        << "light key refused";
    // GEN is committed after the other databases: their rows must be moved back.
    QTest::newRow("GEN refuses the commit")
        << QStringList{"PRAGMA foreign_keys = ON", "CREATE UNIQUE INDEX aptKey ON APT(ukey)",
                       "CREATE TABLE guard(k TEXT REFERENCES APT(ukey) DEFERRABLE INITIALLY DEFERRED)",
                       "INSERT INTO guard VALUES('LFPG')"}
        << "DELETE FROM guard"
        << "GEN"
        << "FOREIGN KEY constraint failed";
}

void TestAirport::failedKeyCarryWritesNothing()
{
    QFETCH(QStringList, refuse);
    QFETCH(QString, mend);
    QFETCH(QString, connection);
    QFETCH(QString, error);
    Fixture f;
    CAirport* a = f.airport;
    // The trigger must be made on the connection that owns the table, and mend has to run there
    // too.
    const QSqlDatabase db = connection == QLatin1String("TXY") ? f.txy() : f.gen();
    QVERIFY(addKeyedRecords(f, {QStringLiteral("LFPG")}));
    // An orphan already under the new key stays where it is when the others are moved back.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO Pave(aKey, Type) VALUES('LFPX', 2)"), {}, f.txy()));
    // In the commit case the guard row refers to LFPG through a deferred foreign key. SQLite
    // checks that only at COMMIT, so the updates themselves succeed and the failure comes at the
    // last moment.
    for (const QString& sql : refuse)
        QVERIFY(f.exec(sql, {}, db));
    // Taken after the refusing statements and before the submit, so the comparison below covers
    // just what the submit did across the three databases.
    const QString before = keyRecords(f, QStringLiteral("LFPG"));
    const QString orphans = keyRecords(f, QStringLiteral("LFPX"));

    a->selectAirportData(QStringLiteral("LFPG"));
    const QVariant nseq = value(a->rwyModel(), 0, "nseq");
    const int width = value(a->rwyModel(), 0, "rwid").toInt();
    setValue(a->rwyModel(), 0, "rwid", width + 3);
    setValue(a->aptModel(), 0, "ukey", QStringLiteral("LFPX"));
    a->aptDirty = a->rwyDirty = true;

    // Runway width and key are pending together. The failure of one table has to undo the others,
    // even those in another database file.
    QVERIFY(!a->submitAllApt());
    QCOMPARE(f.prompts.count(QStringLiteral("information")), 1);
    const CPromptRecorder::Asked* box = f.prompts.last(QStringLiteral("information"));
    QCOMPARE(box->title, QStringLiteral("SQL Error"));
    QVERIFY2(box->text.contains(error), qPrintable(box->text));
    QCOMPARE(keyRecords(f, QStringLiteral("LFPG")), before);
    // The pavement that was under LFPX beforehand must still be there. Moving back all rows with
    // the new key would take it along to LFPG, so the rows moved have to be told apart from it.
    QCOMPARE(keyRecords(f, QStringLiteral("LFPX")), orphans);
    QCOMPARE(f.scalar(QStringLiteral("SELECT rwid FROM RWY WHERE nseq = ?"), {nseq}).toInt(), width);
    QCOMPARE(value(a->aptModel(), 0, "ukey").toString(), QStringLiteral("LFPX"));
    QCOMPARE(value(a->rwyModel(), 0, "rwid").toInt(), width + 3);
    QVERIFY(a->aptDirty && a->rwyDirty);
    // The database kept the old key, so the airport object must keep it too; with LFPX here the
    // next submit would look for rows that do not exist.
    QCOMPARE(a->ukey, QStringLiteral("LFPG"));

    // The edits kept are the ones written once the database takes them.
    QVERIFY(f.exec(mend, {}, db));
    QVERIFY(a->submitAllApt());
    QCOMPARE(f.count(QStringLiteral("APT"), QStringLiteral("ukey"), QStringLiteral("LFPX")), 1);
    QCOMPARE(f.count(QStringLiteral("RWY"), QStringLiteral("rapt"), QStringLiteral("LFPX")), 2);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM Light WHERE aKey = 'LFPX'"), {}, f.txy()).toInt(),
             1);
    // The width typed before the failure is stored now, which shows that the pending runway edit
    // survived the undo.
    QCOMPARE(f.scalar(QStringLiteral("SELECT rwid FROM RWY WHERE nseq = ?"), {nseq}).toInt(), width + 3);
    QCOMPARE(f.prompts.count(QStringLiteral("information")), 1);
}

void TestAirport::unmatchedWriteIsAFailure_data()
{
    // The second runway is the stale one and the first is always a valid edit. statement is the
    // beginning of the write that finds no row, as named in the message.
    QTest::addColumn<bool>("removeSecond"); // else the second runway is edited
    QTest::addColumn<QString>("behind");    // what another program did to the second runway
    QTest::addColumn<QString>("statement");
    QTest::newRow("an edited runway changed since") << false << "UPDATE RWY SET rwid = 99 WHERE nseq = ?"
                                                    << "UPDATE RWY";
    QTest::newRow("an edited runway deleted since") << false << "DELETE FROM RWY WHERE nseq = ?"
                                                    << "UPDATE RWY";
    // nseq is unchanged here and only the length differs, so the deletion must compare the values
    // read earlier and not just the key. Otherwise it would remove a row the user has never seen
    // in this state.
    QTest::newRow("a removed runway changed since") << true << "UPDATE RWY SET rlen = rlen + 1 WHERE nseq = ?"
                                                    << "DELETE FROM RWY";
}

void TestAirport::unmatchedWriteIsAFailure()
{
    QFETCH(bool, removeSecond);
    QFETCH(QString, behind);
    QFETCH(QString, statement);
    Fixture f;
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFPG"));
    QCOMPARE(a->rwyModel()->rowCount(), 2);
    const QVariant first = value(a->rwyModel(), 0, "nseq");
    const QVariant second = value(a->rwyModel(), 1, "nseq");
    const int width = value(a->rwyModel(), 0, "rwid").toInt();
    setValue(a->rwyModel(), 0, "rwid", 70);
    if (removeSecond)
        QVERIFY(a->rwyModel()->removeRow(1));
    else
        setValue(a->rwyModel(), 1, "rwid", 71);
    a->rwyDirty = true;
    // Runs directly on the connection, behind the model's back. The model still holds the values
    // it read at the selection.
    QVERIFY(f.exec(behind, {second}));
    // Gives, for example, "1 99" after the width was changed. If the row was deleted, MAX is NULL,
    // which makes the whole expression NULL and the text empty. Either way the comparison after
    // the submit shows that the other program's state was left alone.
    const QString secondStored =
        f.scalar(QStringLiteral("SELECT COUNT(*) || ' ' || MAX(rwid) FROM RWY WHERE nseq = ?"), {second})
            .toString();

    // An UPDATE or DELETE that matches no row is no error for SQL. The submit has to check the
    // number of rows itself, or the edit would be lost without a word.
    QVERIFY(!a->submitRwy());
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().title, QStringLiteral("SQL Error"));
    QVERIFY2(f.prompts.asked.first().text.startsWith(
                 QStringLiteral("One of the query failed to execute.Error detail: %1 ").arg(statement)),
             qPrintable(f.prompts.asked.first().text));
    QVERIFY2(f.prompts.asked.first().text.contains(QStringLiteral("a été modifié ou supprimé dans la base")),
             qPrintable(f.prompts.asked.first().text));
    // Not even the first runway, which was found, is written; both edits wait.
    QCOMPARE(f.scalar(QStringLiteral("SELECT rwid FROM RWY WHERE nseq = ?"), {first}).toInt(), width);
    QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) || ' ' || MAX(rwid) FROM RWY WHERE nseq = ?"), {second})
                 .toString(),
             secondStored);
    QVERIFY(a->rwyDirty);
    QCOMPARE(value(a->rwyModel(), 0, "rwid").toInt(), 70);
    QVERIFY(a->rwyModel()->isDirty(a->rwyModel()->index(0, 3)));

    // Once the stale runway's change is dropped, the other one's still goes through.
    a->rwyModel()->revertRow(1);
    // Nothing was reread in between, so the first runway's edit must still be pending in its
    // original form.
    QVERIFY(a->submitRwy());
    QCOMPARE(f.scalar(QStringLiteral("SELECT rwid FROM RWY WHERE nseq = ?"), {first}).toInt(), 70);
    QCOMPARE(f.prompts.asked.size(), 1);
}

void TestAirport::reselectKeepsPendingChanges()
{
    Fixture f;
    CAirport* a = f.airport;
    // With no airport shown there is nothing to read again, and no whole table is read instead.
    a->reselectUnchanged();
    // An empty model must not be selected without a filter, which would load every airport in the
    // table.
    QCOMPARE(a->aptModel()->rowCount(), 0);
    QCOMPARE(a->rwyModel()->rowCount(), 0);

    a->selectAirportData(QStringLiteral("LSGG"));
    // The frequency has a real pending change. The airport below has only its flag set, so the two
    // show whether the decision goes by the model's changes or by the flag.
    setValue(a->comModel(), 0, "frq1", 118.1);
    a->comDirty = true;
    a->aptDirty = true; // a shown value differed, though nothing was changed
    // The stored rows of three tables are changed behind the models; the unchanged ones must take
    // this over, the edited one must not.
    QVERIFY(f.exec(QStringLiteral("UPDATE APT SET name = 'Geneve Cointrin' WHERE ukey = 'LSGG'")));
    QVERIFY(f.exec(QStringLiteral("UPDATE RWY SET rwid = 170 WHERE rapt = 'LSGG'")));
    QVERIFY(f.exec(QStringLiteral("UPDATE COM SET cnam = 'GENEVE TOUR' WHERE capt = 'LSGG'")));

    a->reselectUnchanged();
    QCOMPARE(value(a->aptModel(), 0, "name").toString(), QStringLiteral("Geneve Cointrin"));
    QCOMPARE(value(a->rwyModel(), 0, "rwid").toInt(), 170);
    // The frequency table was skipped, so the typed 118.1 is still there and was not overwritten
    // by the stored 118.7.
    QCOMPARE(value(a->comModel(), 0, "frq1").toDouble(), 118.1);
    // Once reread, the airport agrees with the database, so its flag is cleared although the test
    // had set it.
    QVERIFY(!a->aptDirty && !a->rwyDirty);
    QVERIFY(a->comDirty);
    // Reading again resets a model and with it the mapper's position; it must be back on the first
    // row for the fields to show anything.
    QCOMPARE(a->aptMapper()->currentIndex(), 0);
    QCOMPARE(a->rwyMapper()->currentIndex(), 0);

    // The frequency kept its edit, on a row that is no longer stored: its submit says so.
    QVERIFY(!a->submitCom());
    // The stored name changed since the row was read, so the UPDATE matches nothing, as in
    // unmatchedWriteIsAFailure. The box appears, the stored frequency stays 118.7 and the flag
    // stays set.
    QCOMPARE(f.prompts.count(QStringLiteral("information")), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT frq1 FROM COM WHERE capt = 'LSGG'")).toDouble(), 118.7);
    QVERIFY(a->comDirty);
}

void TestAirport::failedLookupRebuildKeepsTheOldRows_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("error");
    // The additional AptType row forces a rewrite of that table, and the trigger lets the refill
    // of ComType run until id 1024. The failure therefore comes when part of the work is already
    // done and has to be undone.
    QTest::newRow("a refill refused half-way")
        << QStringList{"INSERT INTO AptType VALUES(999, 'By hand')",
                       "CREATE TRIGGER full BEFORE INSERT ON ComType WHEN NEW.id = 1024 "
                       "BEGIN SELECT RAISE(ABORT, 'lookup refused'); END"}
        << "lookup refused";
    // The table exists but has a third column, so it cannot be filled as the two-column table the
    // program expects. It must be reported and left as it is, not dropped and made anew.
    QTest::newRow("a table of another shape")
        << QStringList{"DROP TABLE ComType", "CREATE TABLE ComType(id int, name varchar(20), shown int)",
                       "INSERT INTO ComType VALUES(1, 'Tower', 1)"}
        << "ComType";
}

void TestAirport::failedLookupRebuildKeepsTheOldRows()
{
    QFETCH(QStringList, before);
    QFETCH(QString, error);
    Fixture f;
    for (const QString& sql : before)
        QVERIFY(f.exec(sql));
    const QStringList aptTypes = lookupRows(f.gen(), QStringLiteral("AptType"));
    const QStringList comTypes = lookupRows(f.gen(), QStringLiteral("ComType"));
    // lookupRows also returns an empty list when its query fails; without this check two failed
    // reads would compare as equal.
    QVERIFY(!comTypes.isEmpty());

    QVERIFY(!CAirport::rebuildLookupTables(f.gen()));
    // AptType must keep even the row 999 entered by hand: the two tables are rewritten together or
    // not at all.
    QCOMPARE(lookupRows(f.gen(), QStringLiteral("AptType")), aptTypes);
    QCOMPARE(lookupRows(f.gen(), QStringLiteral("ComType")), comTypes);
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().title, QStringLiteral("SQL Error"));
    QVERIFY2(f.prompts.asked.first().text.contains(error), qPrintable(f.prompts.asked.first().text));
    // The connection is left without a transaction: the next statements are written at once.
    QVERIFY(f.exec(QStringLiteral("UPDATE APT SET name = 'Geneve' WHERE ukey = 'LSGG'")));
    // SQLite refuses to begin a transaction inside another, so this succeeds only if the failed
    // rebuild has ended its own.
    QVERIFY(f.gen().transaction());
    QVERIFY(f.gen().commit());
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; without it the meta-object and the test slots would be missing at link time.
QTEST_MAIN(TestAirport)
#include "tst_airport.moc"
