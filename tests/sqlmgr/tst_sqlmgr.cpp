/*
 * Exercises the find, delete and selectAll methods of SqlMgr against SQLite databases in a
 * temporary install that init() fills with known rows. The finds and deletes tests take a method
 * name from their data table, look it up in a map of callables, and run it on a query bound to the
 * matching connection. Results are judged by the row the query stands on, by row counts taken
 * before and after, and by the message boxes a recorder has collected. Because the fixture is
 * built and torn down around every data row, a test may delete rows or drop a table without
 * disturbing the next. The last test checks the journal settings of the connections themselves.
 */
#include "cdemoinstall.h"
#include "cglobalvar.h"
#include "cpromptrecorder.h"
#include "ctestinstall.h"
#include "fielddesc.h"
#include "sqlmgr.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

using Find = std::function<bool(SqlMgr&, const QString&, bool, QSqlQuery&)>;
using Delete = bool (SqlMgr::*)(const QString&, QSqlQuery&);

// Pairs a find method with the short database name that connection() turns into a connection, so a
// data row need only give the method's name.
struct Finder
{
    // A default-constructed Finder, which QMap::value() returns for a name not in the map, has a
    // null pointer here; finds() relies on that to catch a misspelled name.
    const char* kind;
    Find find;
};

// Wraps a member function pointer as a Find. The pointer is captured by value, so the returned
// callable stays usable after this function has returned.
Find member(bool (SqlMgr::*f)(const QString&, bool, QSqlQuery&))
{
    return [f](SqlMgr& sql, const QString& key, bool exact, QSqlQuery& q) { return (sql.*f)(key, exact, q); };
}

// Maps the text in the "finder" data column to its method and database. The map is a
// function-local static, built on the first call and shared by reference afterwards. A new find
// method needs an entry here before a data row can name it.
const QMap<QString, Finder>& finders()
{
    static const QMap<QString, Finder> map = {
        {"findAPT", {"GEN", member(&SqlMgr::findAPT)}},
        {"findNAV", {"GEN", member(&SqlMgr::findNAV)}},
        {"findWPT", {"WPT", member(&SqlMgr::findWPT)}},
        {"findILS", {"GEN", member(&SqlMgr::findILS)}},
        {"findCOM", {"GEN", member(&SqlMgr::findCOM)}},
        {"findRWY", {"GEN", member(&SqlMgr::findRWY)}},
        {"findArcs", {"TXY", member(&SqlMgr::findArcs)}},
        {"findNode", {"TXY", member(&SqlMgr::findNode)}},
        {"findPAVE", {"TXY", member(&SqlMgr::findPAVE)}},
        {"findLIGHT", {"TXY", member(&SqlMgr::findLIGHT)}},
        {"findMOD", {"M3D", member(&SqlMgr::findMOD)}},
        {"findTEXTURE", {"M3D", member(&SqlMgr::findTEXTURE)}},
        {"findOBJByDay", {"OBJ", member(&SqlMgr::findOBJByDay)}},
        {"findOBJByScene",
         {"OBJ", [](SqlMgr& sql, const QString& key, bool exact, QSqlQuery& q) {
              // This finder takes the scene as an int, so it doesn't fit member() and needs its
              // own lambda. toInt() yields 0 for text that is not a number, so the keys in the
              // data rows must be numeric.
              return sql.findOBJByScene(key.toInt(), exact, q);
          }}},
        {"findFNM", {"OBJ", member(&SqlMgr::findFNM)}},
        {"findATSROUTE", {"ROUTE", member(&SqlMgr::findATSROUTE)}},
        {"findSIDSTAR", {"ROUTE", member(&SqlMgr::findSIDSTAR)}},
        {"findBDRY", {"ROUTE", member(&SqlMgr::findBDRY)}},
    };
    return map;
}

// The delete methods share one signature, including deleteOBJByScene, which takes its scene as
// text, so plain member pointers are enough here. A name not in the map yields a null member
// pointer, which deletes() checks before calling.
const QMap<QString, Delete>& deleters()
{
    static const QMap<QString, Delete> map = {
        {"deleteAPT", &SqlMgr::deleteAPT},
        {"deleteNAV", &SqlMgr::deleteNAV},
        {"deleteWPT", &SqlMgr::deleteWPT},
        {"deleteILS", &SqlMgr::deleteILS},
        {"deleteCOM", &SqlMgr::deleteCOM},
        {"deleteRWY", &SqlMgr::deleteRWY},
        {"deletePAVE", &SqlMgr::deletePAVE},
        {"deleteLIGHT", &SqlMgr::deleteLIGHT},
        {"deleteMOD", &SqlMgr::deleteMOD},
        {"deleteTEXTURE", &SqlMgr::deleteTEXTURE},
        {"deleteOBJByDay", &SqlMgr::deleteOBJByDay},
        {"deleteOBJByScene", &SqlMgr::deleteOBJByScene},
        {"deleteFNM", &SqlMgr::deleteFNM},
        {"deleteATSROUTE", &SqlMgr::deleteATSROUTE},
        {"deleteSIDSTARByProcedure", &SqlMgr::deleteSIDSTARByProcedure},
        {"deleteSIDSTARByAirport", &SqlMgr::deleteSIDSTARByAirport},
        {"deleteBDRY", &SqlMgr::deleteBDRY},
    };
    return map;
}

// Holds both kinds of quote, a semicolon, a DROP statement and a comment mark, so it would break
// or alter a statement it was pasted into. init() stores it as the name of airport Q1, and the
// tests then search for it whole and in part.
const QString kTrickyName = QStringLiteral("O'Hare \"Intl\"; DROP TABLE APT; --");

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a slot from the one with the same
// name plus "_data". init() and cleanup() run around every data row, not just once per test
// function. The class is defined in a .cpp file, so the generated moc code has to be included at
// the end.
class TestSqlMgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finds_data();
    void finds();
    void findSelectsEveryColumnInOrder();
    void findLeavesTheRestToNext();
    void deletes_data();
    void deletes();
    void keysStayData();
    void failingStatementIsReported();
    void selectAll_data();
    void selectAll();
    void connectionsJournalToAFile_data();
    void connectionsJournalToAFile();

private:
    QString connection(const QString& kind) const;
    void run(const QString& kind, const QString& sql, const QVariantList& values = {});
    int count(const QString& kind, const QString& table, const QString& where = QString(),
              const QVariant& value = QVariant());

    // Created first and deleted last: the databases the other two members work with live under its
    // root.
    CTestInstall* m_install = nullptr;
    CPromptRecorder* m_prompt = nullptr;
    // Optional so that it can be built and destroyed inside init() and cleanup(). It is empty
    // outside that span, so connection() and the tests may use it only between the two.
    std::optional<CGlobalVar> m_vars;
};

// Translates a short database name into the connection name held by m_vars. The map is rebuilt on
// every call because m_vars is a new object for each test. An unknown name gives a null string,
// not an error.
QString TestSqlMgr::connection(const QString& kind) const
{
    const QMap<QString, QString> names = {{"GEN", m_vars->connGEN}, {"M3D", m_vars->connM3D},
                                          {"OBJ", m_vars->connOBJ}, {"TXY", m_vars->connTXY},
                                          {"WPT", m_vars->connWPT}, {"ROUTE", m_vars->connRTE}};
    return names.value(kind);
}

// Executes one statement with its values bound to the question marks in order. A failing QVERIFY2
// marks the test as failed but returns only from this helper, so the caller carries on with its
// next line.
void TestSqlMgr::run(const QString& kind, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(QSqlDatabase::database(connection(kind)));
    QVERIFY2(query.prepare(sql), qPrintable(sql));
    for (const QVariant& value : values)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(sql));
}

// Counts the rows of a table, or those whose column "where" equals "value". The table and column
// are pasted into the statement and must be plain names from the tests; only the value is bound.
// Any failure gives -1, which differs from 0, so a missing table can't pass for an empty one.
int TestSqlMgr::count(const QString& kind, const QString& table, const QString& where, const QVariant& value)
{
    QSqlQuery query(QSqlDatabase::database(connection(kind)));
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE %1 = ?").arg(where);
    if (!query.prepare(sql))
        return -1;
    if (!where.isEmpty())
        query.addBindValue(value);
    // A fresh result stands before its first row, so next() is needed before value(0) can be read.
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

// Runs once, ahead of all tests. Only debug output of the default category is switched off;
// warnings stay on, and selectAll() needs them.
void TestSqlMgr::initTestCase()
{
    // Opening the databases writes a debug line per file; nothing here reads them.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

// Builds the whole fixture in dependency order: install, recorder, global variables, then rows. If
// a check fails here, Qt Test skips the test function for that data row.
void TestSqlMgr::init()
{
    m_install = new CTestInstall;
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    // The recorder has to exist before m_vars->init(), so that a box raised while the databases
    // are opened is counted by the check below.
    m_prompt = new CPromptRecorder;
    m_vars.emplace();
    // init() takes no path, so the directory must point at the temporary install before it is
    // called.
    m_vars->dirVantor.setPath(m_install->root());
    QVERIFY(m_vars->init());
    QCOMPARE(m_prompt->asked.size(), 0);

    // The demo holds LFPG, LFLL, LFMN and LSGG with their runways, frequencies and ILS; add rows
    // that tell the search columns apart.
    const QString apt = QStringLiteral("INSERT INTO APT(ukey, iden, name, atyp) VALUES(?, ?, ?, 2)");
    // The ident XB of A100 is also the start of the key XB12. A prefix search for "XB" therefore
    // shows that ukey is tried first and gives XB12, while an exact search finds no such ukey and
    // falls through to iden, giving A100.
    run("GEN", apt, {"A100", "XB", "Aerodrome du Lac"});
    run("GEN", apt, {"XB12", "QQQ", "Base des Quais"});
    run("GEN", apt, {"Q1", "QX", kTrickyName});
    const QString nav = QStringLiteral("INSERT INTO NAV(ukey, iden, name) VALUES(?, ?, ?)");
    // The same trap for NAV: "N00" begins the key N001 but is the whole ident of N002, so the
    // prefix search gives N001 and the exact one N002.
    run("GEN", nav, {"N001", "PGS", "PONTOISE"});
    run("GEN", nav, {"N002", "N00", "NOMINAL"});
    const QString wpt = QStringLiteral("INSERT INTO WPT(ukey, iden, name) VALUES(?, ?, ?)");
    // "ABB" begins both the ident of W1 and the key ABB01. W1 is inserted first, so finding ABB01
    // shows that the column order decides, not the row order.
    run("WPT", wpt, {"W1", "ABBEY", "ABBEY POINT"});
    run("WPT", wpt, {"ABB01", "ZZZ", "ZULU"});
    for (const char* table : {"Pave", "Light", "Arcs", "Node"}) {
        run("TXY", QStringLiteral("INSERT INTO %1(aKey) VALUES(?)").arg(QLatin1String(table)), {"LFPG"});
        run("TXY", QStringLiteral("INSERT INTO %1(aKey) VALUES(?)").arg(QLatin1String(table)), {"LFLL"});
    }
    run("M3D", QStringLiteral("INSERT INTO MOD(name, Type) VALUES(?, 1)"), {"hangar_big.bin"});
    run("M3D", QStringLiteral("INSERT INTO TEXTURE(xname, wd, ht) VALUES(?, 64, 64)"), {"concrete.bmp"});
    run("OBJ", QStringLiteral("INSERT INTO OBJ(mday, scn, name) VALUES(?, ?, ?)"), {"20240102", 123, "tower"});
    run("OBJ", QStringLiteral("INSERT INTO FNM(file, scene, scnno) VALUES(?, ?, ?)"),
        {"paris.obj", "Paris", 123});
    run("ROUTE", QStringLiteral("INSERT INTO ATSROUTE(akey, aaid) VALUES(?, ?)"), {"R1", "UN869"});
    // S3 belongs to LFLL but its procedure name starts with LFPG. Searching "LFPG" must give an
    // LFPG airport row, whereas "LFPG2" matches no airport and must reach S3 through the procedure
    // column.
    const QString sid = QStringLiteral("INSERT INTO SIDSTAR(skey, sapt, strm) VALUES(?, ?, ?)");
    run("ROUTE", sid, {"S1", "LFPG", "OPALE1A"});
    run("ROUTE", sid, {"S2", "LFPG", "OPALE1B"});
    run("ROUTE", sid, {"S3", "LFLL", "LFPG2B"});
    run("ROUTE", QStringLiteral("INSERT INTO BDRY(bkey, bnam) VALUES(?, ?)"), {"LFFF", "PARIS"});
}

// Tears down in the reverse order of init(), so that m_vars is gone before the install removes the
// connections it was using. Resetting the pointers keeps them from dangling between tests.
void TestSqlMgr::cleanup()
{
    m_vars.reset();
    delete m_prompt;
    m_prompt = nullptr;
    delete m_install; // removes the connections
    m_install = nullptr;
}

// Each row gives a method, a key, the exact flag and the expected result. Rows come in contrasting
// pairs, such as "LFP" found as a prefix but not as an exact key. For a row with found set to
// false, column and value are not read.
void TestSqlMgr::finds_data()
{
    QTest::addColumn<QString>("finder");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("column"); // of the row found
    QTest::addColumn<QString>("value");
    QTest::newRow("APT exact ukey")
        << "findAPT" << "LFPG" << true << true << "name" << "Paris Charles de Gaulle";
    QTest::newRow("APT exact is no prefix") << "findAPT" << "LFP" << true << false << "" << "";
    QTest::newRow("APT exact iden") << "findAPT" << "XB" << true << true << "ukey" << "A100";
    QTest::newRow("APT ukey prefix before iden") << "findAPT" << "XB" << false << true << "ukey" << "XB12";
    QTest::newRow("APT prefix") << "findAPT" << "LFP" << false << true << "ukey" << "LFPG";
    QTest::newRow("APT prefix ignores case") << "findAPT" << "lfmn" << false << true << "ukey" << "LFMN";
    QTest::newRow("APT exact keeps case") << "findAPT" << "lfmn" << true << false << "" << "";
    QTest::newRow("APT name contains") << "findAPT" << "Gaulle" << false << true << "ukey" << "LFPG";
    QTest::newRow("APT exact name") << "findAPT" << "Geneve" << true << true << "ukey" << "LSGG";
    QTest::newRow("APT exact name is whole") << "findAPT" << "Gaulle" << true << false << "" << "";
    QTest::newRow("APT no match") << "findAPT" << "ZZZZ" << false << false << "" << "";
    // Without exact, the wildcards of LIKE in a key stay active: the underscore in "L_MN" stands
    // for the F of LFMN. With exact the same key is compared as it is, so the next row finds
    // nothing.
    QTest::newRow("APT _ matches one character") << "findAPT" << "L_MN" << false << true << "ukey" << "LFMN";
    QTest::newRow("APT _ is literal with exact") << "findAPT" << "L_MN" << true << false << "" << "";
    QTest::newRow("APT % matches any run") << "findAPT" << "L%GG" << false << true << "ukey" << "LSGG";
    QTest::newRow("APT empty key matches the first row")
        << "findAPT" << "" << false << true << "ukey" << "LFPG";
    QTest::newRow("APT quotes and SQL words as text")
        << "findAPT" << kTrickyName << true << true << "ukey" << "Q1";
    QTest::newRow("APT quotes inside a contains pattern")
        << "findAPT" << "\"Intl\"; DROP" << false << true << "ukey" << "Q1";
    QTest::newRow("APT always-true text matches nothing") << "findAPT" << "x' OR '1'='1" << false << false << ""
                                                          << "";
    QTest::newRow("APT comment text matches nothing")
        << "findAPT" << "' OR 1=1 --" << true << false << "" << "";
    QTest::newRow("NAV ukey before iden") << "findNAV" << "N00" << false << true << "ukey" << "N001";
    QTest::newRow("NAV exact iden") << "findNAV" << "N00" << true << true << "ukey" << "N002";
    QTest::newRow("NAV name contains") << "findNAV" << "TOIS" << false << true << "iden" << "PGS";
    QTest::newRow("WPT ukey before iden") << "findWPT" << "ABB" << false << true << "ukey" << "ABB01";
    QTest::newRow("WPT exact iden") << "findWPT" << "ABBEY" << true << true << "ukey" << "W1";
    QTest::newRow("ILS airport prefix") << "findILS" << "LFL" << false << true << "iapt" << "LFLL";
    QTest::newRow("ILS ident prefix") << "findILS" << "GA" << false << true << "iils" << "GAU";
    QTest::newRow("ILS name contains") << "findILS" << "27L" << false << true << "iils" << "CGN";
    QTest::newRow("ILS key contains") << "findILS" << "000012" << false << true << "iapt" << "LFMN";
    QTest::newRow("COM airport prefix") << "findCOM" << "LFP" << false << true << "capt" << "LFPG";
    QTest::newRow("COM name prefix") << "findCOM" << "SAINT" << false << true << "cnam" << "SAINT EXUPERY TOUR";
    // SAINT EXUPERY TOUR contains TOUR but does not start with it. COM names match by prefix only,
    // unlike APT, NAV and ILS names, which also match in the middle.
    QTest::newRow("COM name is no contains") << "findCOM" << "TOUR" << false << false << "" << "";
    QTest::newRow("COM key contains")
        << "findCOM" << "00007" << false << true << "cnam" << "SAINT EXUPERY ATIS";
    QTest::newRow("COM key contains, not exact") << "findCOM" << "00007" << true << false << "" << "";
    QTest::newRow("RWY airport prefix") << "findRWY" << "LFM" << false << true << "rapt" << "LFMN";
    QTest::newRow("RWY exact") << "findRWY" << "LFM" << true << false << "" << "";
    QTest::newRow("Arcs") << "findArcs" << "LFL" << false << true << "aKey" << "LFLL";
    QTest::newRow("Node") << "findNode" << "LFLL" << true << true << "aKey" << "LFLL";
    QTest::newRow("PAVE in the Pave table") << "findPAVE" << "LFPG" << true << true << "aKey" << "LFPG";
    QTest::newRow("LIGHT in the Light table") << "findLIGHT" << "LF" << false << true << "aKey" << "LFPG";
    QTest::newRow("MOD prefix") << "findMOD" << "hangar" << false << true << "name" << "hangar_big.bin";
    QTest::newRow("MOD exact") << "findMOD" << "hangar" << true << false << "" << "";
    QTest::newRow("TEXTURE") << "findTEXTURE" << "concrete.bmp" << true << true << "wd" << "64";
    QTest::newRow("OBJ by day") << "findOBJByDay" << "2024" << false << true << "name" << "tower";
    QTest::newRow("OBJ by scene prefix") << "findOBJByScene" << "12" << false << true << "name" << "tower";
    QTest::newRow("OBJ by scene exact") << "findOBJByScene" << "123" << true << true << "name" << "tower";
    QTest::newRow("OBJ by scene exact is whole") << "findOBJByScene" << "12" << true << false << "" << "";
    QTest::newRow("FNM") << "findFNM" << "Par" << false << true << "file" << "paris.obj";
    QTest::newRow("ATSROUTE") << "findATSROUTE" << "UN8" << false << true << "akey" << "R1";
    QTest::newRow("SIDSTAR airport before procedure")
        << "findSIDSTAR" << "LFPG" << false << true << "strm" << "OPALE1A";
    QTest::newRow("SIDSTAR procedure") << "findSIDSTAR" << "LFPG2" << false << true << "skey" << "S3";
    QTest::newRow("BDRY") << "findBDRY" << "LFF" << false << true << "bnam" << "PARIS";
    // PARIS is the bnam of LFFF, so this row fixes that boundaries are found by key and not by
    // name.
    QTest::newRow("BDRY no match") << "findBDRY" << "PARIS" << false << false << "" << "";
}

// Runs one search from the table. The query must be opened on the database the finder belongs to,
// which is why the connection comes from f.kind.
void TestSqlMgr::finds()
{
    QFETCH(QString, finder);
    QFETCH(QString, key);
    QFETCH(bool, exact);
    QFETCH(bool, found);
    QFETCH(QString, column);
    QFETCH(QString, value);
    const Finder f = finders().value(finder);
    QVERIFY(f.kind);
    QSqlQuery query(QSqlDatabase::database(connection(QLatin1String(f.kind))));
    SqlMgr& sql = *m_vars->sqlMgr;
    QCOMPARE(f.find(sql, key, exact, query), found);
    if (found) {
        // A successful find leaves the query standing on the matching row, so the value is read
        // without calling next().
        QVERIFY(query.isValid());
        QCOMPARE(query.value(column).toString(), value);
    }
    // Finding nothing is an ordinary result and must not raise a box. The count of 7, four demo
    // airports plus the three from init(), shows that no key text changed the table.
    QCOMPARE(m_prompt->asked.size(), 0);
    QCOMPARE(count("GEN", "APT"), 7);
}

// Checks that the result columns come in the order of fieldsRWY, which matters to code that reads
// values by index.
void TestSqlMgr::findSelectsEveryColumnInOrder()
{
    QSqlQuery query(QSqlDatabase::database(m_vars->connGEN));
    QVERIFY(m_vars->sqlMgr->findRWY(QStringLiteral("LFPG"), true, query));
    const QSqlRecord record = query.record();
    // A wrong count ends the test here, so the index into fieldsRWY below stays under 71.
    QCOMPARE(record.count(), 71);
    for (int i = 0; i < record.count(); ++i)
        QCOMPARE(record.fieldName(i), fieldsRWY[i].code);
}

// A find positions the query on the first match and leaves further matches to be fetched with
// next(). The first name is therefore read before the loop; starting with next() would lose one of
// the three frequencies.
void TestSqlMgr::findLeavesTheRestToNext()
{
    QSqlQuery query(QSqlDatabase::database(m_vars->connGEN));
    QVERIFY(m_vars->sqlMgr->findCOM(QStringLiteral("LFPG"), true, query));
    QStringList names{query.value("cnam").toString()};
    while (query.next())
        names << query.value("cnam").toString();
    // Sorted because the test makes no demand on the order in which the rows arrive.
    names.sort();
    QCOMPARE(names, (QStringList{"DE GAULLE ATIS", "DE GAULLE SOL", "DE GAULLE TOUR"}));
}

// Each row names the table and column a delete should act on and how many rows must go. The last
// three expect 0: deletes compare the whole key, so neither the prefix "LFP" nor a "%" may remove
// anything.
void TestSqlMgr::deletes_data()
{
    QTest::addColumn<QString>("deleter");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("removed");
    QTest::newRow("APT") << "deleteAPT" << "GEN" << "LFPG" << "APT" << "ukey" << 1;
    QTest::newRow("NAV") << "deleteNAV" << "GEN" << "N001" << "NAV" << "ukey" << 1;
    QTest::newRow("WPT") << "deleteWPT" << "WPT" << "W1" << "WPT" << "ukey" << 1;
    QTest::newRow("every ILS of an airport") << "deleteILS" << "GEN" << "LFPG" << "ILS" << "iapt" << 2;
    QTest::newRow("every COM of an airport") << "deleteCOM" << "GEN" << "LFPG" << "COM" << "capt" << 3;
    QTest::newRow("every RWY of an airport") << "deleteRWY" << "GEN" << "LFPG" << "RWY" << "rapt" << 2;
    QTest::newRow("PAVE") << "deletePAVE" << "TXY" << "LFPG" << "Pave" << "aKey" << 1;
    QTest::newRow("LIGHT") << "deleteLIGHT" << "TXY" << "LFLL" << "Light" << "aKey" << 1;
    QTest::newRow("MOD") << "deleteMOD" << "M3D" << "hangar_big.bin" << "MOD" << "name" << 1;
    QTest::newRow("TEXTURE") << "deleteTEXTURE" << "M3D" << "concrete.bmp" << "TEXTURE" << "xname" << 1;
    QTest::newRow("OBJ by day") << "deleteOBJByDay" << "OBJ" << "20240102" << "OBJ" << "mday" << 1;
    QTest::newRow("OBJ by scene") << "deleteOBJByScene" << "OBJ" << "123" << "OBJ" << "scn" << 1;
    QTest::newRow("FNM") << "deleteFNM" << "OBJ" << "Paris" << "FNM" << "scene" << 1;
    QTest::newRow("ATSROUTE") << "deleteATSROUTE" << "ROUTE" << "UN869" << "ATSROUTE" << "aaid" << 1;
    QTest::newRow("SIDSTAR by procedure") << "deleteSIDSTARByProcedure" << "ROUTE" << "OPALE1A" << "SIDSTAR"
                                          << "strm" << 1;
    // Takes S1 and S2 but must leave S3, whose procedure name starts with LFPG while its airport
    // is LFLL.
    QTest::newRow("SIDSTAR by airport") << "deleteSIDSTARByAirport" << "ROUTE" << "LFPG" << "SIDSTAR" << "sapt"
                                        << 2;
    QTest::newRow("BDRY") << "deleteBDRY" << "ROUTE" << "LFFF" << "BDRY" << "bkey" << 1;
    QTest::newRow("no match") << "deleteAPT" << "GEN" << "ZZZZ" << "APT" << "ukey" << 0;
    QTest::newRow("a prefix deletes nothing") << "deleteRWY" << "GEN" << "LFP" << "RWY" << "rapt" << 0;
    QTest::newRow("LIKE wildcards delete nothing") << "deleteCOM" << "GEN" << "%" << "COM" << "capt" << 0;
}

// Compares counts before and after. For the runways of LFPG, 2 of 7 rows match beforehand, then 0
// match and 5 remain.
void TestSqlMgr::deletes()
{
    QFETCH(QString, deleter);
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, removed);
    const Delete d = deleters().value(deleter);
    QVERIFY(d);
    const int before = count(kind, table);
    // Confirms that the fixture really holds the expected matches; otherwise a delete that did
    // nothing could pass.
    QCOMPARE(count(kind, table, column, key), removed);
    QSqlQuery query(QSqlDatabase::database(connection(kind)));
    // True means the statement ran, not that a row was removed: the rows with 0 removals expect
    // true as well.
    QVERIFY((m_vars->sqlMgr->*d)(key, query));
    QCOMPARE(count(kind, table, column, key), 0);
    // The total catches a delete that reaches too far, which the count of matching rows alone
    // would not show.
    QCOMPARE(count(kind, table), before - removed);
    QCOMPARE(m_prompt->asked.size(), 0);
}

// Passes keys that would widen or extend the statement if they were read as SQL. Each must be
// taken as a plain value that equals no key, so the deletes succeed and both tables keep their 7
// rows.
void TestSqlMgr::keysStayData()
{
    SqlMgr& sql = *m_vars->sqlMgr;
    QSqlQuery query(QSqlDatabase::database(m_vars->connGEN));
    for (const QString& key : {QStringLiteral("' OR '1'='1"), QStringLiteral("LFPG'; DROP TABLE APT; --"),
                               QStringLiteral("LFPG\" OR \"\"=\""), QStringLiteral("1; DELETE FROM APT")}) {
        QVERIFY(sql.deleteAPT(key, query));
        QVERIFY(sql.deleteRWY(key, query));
    }
    QCOMPARE(count("GEN", "APT"), 7);
    QCOMPARE(count("GEN", "RWY"), 7);
    // The row whose name is made of SQL goes only when named exactly.
    QVERIFY(sql.deleteAPT(QStringLiteral("Q1"), query));
    QCOMPARE(count("GEN", "APT", "name", kTrickyName), 0);
    QCOMPARE(count("GEN", "APT"), 6);
    QCOMPARE(m_prompt->asked.size(), 0);
}

// Checks that a failing statement returns false and raises one "SQL Error" box per failed attempt.
// Running a query on the wrong database provokes the failure without damaging anything.
void TestSqlMgr::failingStatementIsReported()
{
    SqlMgr& sql = *m_vars->sqlMgr;
    // The WPT database has no APT table: each of the three search columns fails in turn.
    QSqlQuery wrong(QSqlDatabase::database(m_vars->connWPT));
    QVERIFY(!sql.findAPT(QStringLiteral("LFPG"), true, wrong));
    QCOMPARE(m_prompt->count(QStringLiteral("information")), 3);
    for (const CPromptRecorder::Asked& box : m_prompt->asked) {
        QCOMPARE(box.title, QStringLiteral("SQL Error"));
        QVERIFY2(box.text.startsWith(QLatin1String("One of the query failed to execute.Error detail: ")) &&
                     box.text.contains(QLatin1String("APT")),
                 qPrintable(box.text));
    }
    // The recorder keeps adding to its list, so it is emptied before each stage to let the next
    // count start from zero.
    m_prompt->asked.clear();
    QVERIFY(!sql.deleteAPT(QStringLiteral("LFPG"), wrong));
    QCOMPARE(m_prompt->asked.size(), 1);
    QCOMPARE(m_prompt->asked.first().title, QStringLiteral("SQL Error"));

    m_prompt->asked.clear();
    // Dropping the table is harmless to other tests because each starts with a newly built
    // install.
    run("ROUTE", QStringLiteral("DROP TABLE BDRY"));
    QSqlQuery route(QSqlDatabase::database(m_vars->connRTE));
    QVERIFY(!sql.findBDRY(QStringLiteral("LFFF"), true, route));
    QVERIFY(!sql.deleteBDRY(QStringLiteral("LFFF"), route));
    // One box from the find, which tries a single column for BDRY, and one from the delete.
    QCOMPARE(m_prompt->count(QStringLiteral("information")), 2);
    QVERIFY(m_prompt->last(QStringLiteral("information"))->text.contains(QLatin1String("BDRY")));
    // The other tables of that database still answer.
    QVERIFY(sql.findATSROUTE(QStringLiteral("UN869"), true, route));
}

// Only plain names of known tables are accepted. The refused rows include sqlite_master, which
// does exist in every SQLite database, so existence alone is not enough.
void TestSqlMgr::selectAll_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("columns");
    QTest::newRow("APT") << "APT" << true << 50;
    QTest::newRow("CTY") << "CTY" << true << 2;
    QTest::newRow("statement after the name") << "APT; DROP TABLE APT" << false << 0;
    QTest::newRow("the schema table") << "sqlite_master" << false << 0;
    QTest::newRow("a condition after the name") << "APT WHERE 1=1" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void TestSqlMgr::selectAll()
{
    QFETCH(QString, table);
    QFETCH(bool, accepted);
    QFETCH(int, columns);
    QSqlQuery query(QSqlDatabase::database(m_vars->connGEN));
    // Must be registered before the call. It also makes the warning compulsory: Qt Test fails the
    // row if no message matching "selectAll" arrives.
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("selectAll")));
    QCOMPARE(m_vars->sqlMgr->selectAll(query, table), accepted);
    if (accepted) {
        // Unlike the find methods, selectAll() leaves the query before the first row, so next()
        // comes first; this also requires the table to hold at least one row.
        QVERIFY(query.next());
        QCOMPARE(query.record().count(), columns);
    } else {
        // An inactive query shows that no statement was executed for a refused name.
        QVERIFY(!query.isActive());
    }
    QCOMPARE(count("GEN", "APT"), 7);
    QCOMPARE(m_prompt->asked.size(), 0);
}

void TestSqlMgr::connectionsJournalToAFile_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"GEN", "M3D", "OBJ", "TXY", "WPT", "ROUTE"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestSqlMgr::connectionsJournalToAFile()
{
    // A rollback journal kept in memory, or commits that do not wait for the disk, leave a
    // damaged database behind when the program is killed in the middle of a write.
    QFETCH(QString, kind);
    QSqlQuery query(QSqlDatabase::database(connection(kind)));
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("delete"));
    QVERIFY(query.exec(QStringLiteral("PRAGMA synchronous")) && query.next());
    QCOMPARE(query.value(0).toInt(), 2); // FULL

    // While a write is open its journal lies on disk beside the database, where the next open
    // finds it after a crash; it goes with the transaction.
    const QString journal =
        QSqlDatabase::database(connection(kind)).databaseName() + QStringLiteral("-journal");
    // BEGIN IMMEDIATE takes the write lock but does not create the journal yet; SQLite does that
    // at the first change to a page. Writing user_version changes the header page, which is
    // enough. Which number is written has no lasting effect, because the ROLLBACK undoes it.
    QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(CDemoInstall::expectedVersion(kind))));
    QVERIFY(QFileInfo::exists(journal));
    QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
    // In "delete" mode SQLite removes the journal file when the transaction ends, by rollback as
    // well as by commit.
    QVERIFY(!QFileInfo::exists(journal));
}

// Creates a QCoreApplication, which the Qt SQL drivers need, without requiring a display.
QTEST_GUILESS_MAIN(TestSqlMgr)
#include "tst_sqlmgr.moc"
