/*
 * Checks how start-up finds, opens and version-checks the SQLite databases of an installation, and
 * which boxes and messages come out when something is wrong. The tests work on a temporary
 * CTestInstall and run CGlobalVar or SqlMgr in this process, with a CPromptRecorder in place where
 * a box could appear. A version mismatch ends the process, so that case runs in a child program,
 * which is judged by its output and exit code. Qt keeps one registry of connections for the whole
 * process: connectionsIn reads it to see what was opened, and cleanup empties it between tests.
 */
#include "cdemoinstall.h"
#include "cglobalvar.h"
#include "cpromptrecorder.h"
#include "ctestinstall.h"
#include "sqlmgr.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cstdlib>

namespace {

// Collects the messages written while it lives, in order, instead of printing them.
class MessageCapture
{
public:
    // A Qt message handler is a plain function with no context argument, so the state has to be
    // static. That allows one live capture at a time: a nested one would store handle itself in
    // s_previous, and the handler in place before the outer capture would be lost.
    MessageCapture() { s_previous = qInstallMessageHandler(&MessageCapture::handle); }
    ~MessageCapture()
    {
        qInstallMessageHandler(s_previous);
        // The texts go with the object, so callers copy what they need through of() while the
        // capture is still in scope.
        s_messages.clear();
    }
    // Keeps the order of writing and matches the exact type, so a warning between two debug lines
    // does not disturb a comparison of the debug lines.
    QStringList of(QtMsgType type) const
    {
        QStringList texts;
        for (const auto& m : s_messages) {
            if (m.first == type)
                texts << m.second;
        }
        return texts;
    }

private:
    // Does not pass the message on to the previous handler. A message expected through
    // QTest::ignoreMessage would therefore go unnoticed while a capture lives.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        s_messages.append({type, text});
    }
    static QtMessageHandler s_previous;
    static QList<QPair<QtMsgType, QString>> s_messages;
};
QtMessageHandler MessageCapture::s_previous = nullptr;
QList<QPair<QtMsgType, QString>> MessageCapture::s_messages;

// Creates or replaces the file, but not its folder, which must exist. A short write counts as
// failure. An empty array is valid, since 0 bytes written equals size 0, and leaves an empty file,
// which the row "empty M3D file" relies on.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString pragma(const QString& connection, const QString& name)
{
    // The false stops Qt from opening a closed connection, so asking does not change the state
    // under test. The name may also carry an assignment such as "journal_mode = MEMORY"; SQLite
    // then answers with the mode now in force.
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(name)) || !query.next())
        return QStringLiteral("<failed>");
    return query.value(0).toString();
}

// The connections whose file lies in folder, by name.
QStringList connectionsIn(const QString& folder)
{
    QStringList names;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // Again without opening: the file name is known for closed connections too.
        const QFileInfo file(QSqlDatabase::database(name, false).databaseName());
        // Compares whole folders, not path beginnings, so a file in SQL/osm does not count for
        // SQL.
        if (file.absoluteDir() == QDir(folder))
            names << name;
    }
    // The registry promises no order. This sort is case-sensitive with capitals first, so the
    // expected lists have GEN_B.db before GEN_backup.db and both before gen_x.db.
    names.sort();
    return names;
}

// Start-up writes a debug line per folder and per file; keep them out of the test's report.
QtMessageHandler s_testHandler = nullptr;
// Warnings and worse still reach the handler that was installed before, so QTest::ignoreMessage
// goes on working. s_testHandler is null until initTestCase has run.
void dropDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtDebugMsg)
        s_testHandler(type, context, text);
}

// Matched by index with the members array and the "folders" column of foldersFromSimulatorIni, and
// in the order in which initDBPath writes its debug lines. The three have to change together.
const char* const kFolderKeys[] = {"GENDB", "M3DDB", "OBJDB", "TXYDB", "WPTDB", "RTEDB", "OSMDB"};

} // namespace

// Qt Test finds the tests as private slots and runs them in the order of declaration. A slot
// ending in _data fills the table for the slot of the same name, which then runs once a row, with
// cleanup after each run.
class TestDatabases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void foldersFromSimulatorIni_data();
    void foldersFromSimulatorIni();
    void defaultInstallation();
    void discovery_data();
    void discovery();
    void missingKindsAreReported();
    void fileThatIsNoDatabaseIsSkipped();

    void addTwiceOpensOnce();
    void openFailure();
    void nameOpenOnAnotherFile();
    void sqlErrorBox();

    void versionMismatchEndsTheProgram_data();
    void versionMismatchEndsTheProgram();
    void goodVersionsStartNormally();
};

void TestDatabases::initTestCase()
{
    // Qt Test has installed its own handler by now, so that is the one kept. dropDebug stays for
    // the whole run, and a MessageCapture puts it back when it ends.
    s_testHandler = qInstallMessageHandler(&dropDebug);
}

void TestDatabases::cleanup()
{
    // Connections are named after their files. A GEN.db left over from one installation would make
    // addDB refuse the GEN.db of the next, as nameOpenOnAnotherFile shows.
    CTestInstall::closeAllConnections();
}

void TestDatabases::foldersFromSimulatorIni_data()
{
    QTest::addColumn<bool>("haveIni");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("folders"); // GENDB ... OSMDB; "<SIM>" stands for the installation
    // Paths are compared as text, so the ".." parts must still be there: the fallback is expected
    // uncleaned.
    const QString fallback = QStringLiteral("<SIM>/../../SQL");
    const QStringList defaults = QVector<QString>(7, fallback).toList();
    QTest::newRow("no ini file") << false << QByteArray() << defaults;
    QTest::newRow("demo layout") << true
                                 << QByteArray("[SQL]\nGENDB=SQL\nM3DDB=SQL\nOBJDB=SQL\nTXYDB=SQL\nWPTDB=SQL\n"
                                               "RTEDB=SQL\nOSMDB=SQL/osm\n")
                                 << QStringList{"<SIM>/SQL", "<SIM>/SQL", "<SIM>/SQL", "<SIM>/SQL",
                                                "<SIM>/SQL", "<SIM>/SQL", "<SIM>/SQL/osm"};
    // The double slash is the point of this row: it would disappear if absolute values were
    // cleaned.
    QStringList absolute = defaults;
    absolute[3] = QStringLiteral("/opt/elsewhere//TXY");
    QTest::newRow("absolute folder taken unchanged") << true << QByteArray("[SQL]\nTXYDB=/opt/elsewhere//TXY\n")
                                                     << absolute;
    // A leading ".." survives, because cleaning applies to the value from the ini file and not to
    // the path joined with the installation.
    QStringList parent = defaults;
    parent[0] = QStringLiteral("<SIM>/../SQL");
    QTest::newRow("parent folder") << true << QByteArray("[SQL]\nGENDB=../SQL\n") << parent;
    // "./SQL//x" is cleaned to "SQL/x" before it is put behind the installation folder.
    QStringList cleaned = defaults;
    cleaned[4] = QStringLiteral("<SIM>/SQL/x");
    QTest::newRow("relative folder is cleaned") << true << QByteArray("[SQL]\nWPTDB=./SQL//x\n") << cleaned;
    QStringList trimmed = defaults;
    trimmed[6] = QStringLiteral("<SIM>/SQL/osm");
    QTest::newRow("blanks around a value") << true << QByteArray("[SQL]\nOSMDB =  SQL/osm  \n") << trimmed;
    // Neither the section [sql] nor the key gendb is recognised, so all seven folders fall back.
    QTest::newRow("section and keys are case-sensitive")
        << true << QByteArray("[sql]\ngendb=SQL\n[SQL]\ngendb=SQL\n") << defaults;
    // The database file is called ROUTE.db, but a ROUTEDB key has no effect.
    QTest::newRow("the ROUTE folder's key is RTEDB") << true << QByteArray("[SQL]\nROUTEDB=SQL\n") << defaults;
}

void TestDatabases::foldersFromSimulatorIni()
{
    QFETCH(bool, haveIni);
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, folders);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    const QString iniPath = install.path(QStringLiteral("system/AeroVantor.ini"));
    // The installation comes with an ini file, so the row without one has to remove it.
    QVERIFY(haveIni ? writeFile(iniPath, ini) : QFile::remove(iniPath));

    CGlobalVar vars;
    // Must be set before initDBPath, which builds the relative folders on it.
    vars.dirVantor.setPath(install.root());
    QStringList debug;
    {
        // Replaces dropDebug for this block; otherwise the debug lines to be compared would be
        // lost.
        MessageCapture capture;
        vars.initDBPath();
        debug = capture.of(QtDebugMsg);
    }
    const QDir* members[] = {&vars.GENDB, &vars.M3DDB, &vars.OBJDB, &vars.TXYDB,
                             &vars.WPTDB, &vars.RTEDB, &vars.OSMDB};
    QStringList expectedDebug{QStringLiteral("AeroVantor.ini settings")};
    for (int i = 0; i < 7; ++i) {
        // replace() changes the string in place, so it works on a copy of the table's entry.
        const QString expected = QString(folders.at(i)).replace(QLatin1String("<SIM>"), install.root());
        QCOMPARE(members[i]->path(), expected);
        // The folder stands in quotes because qDebug quotes a QString.
        expectedDebug << QStringLiteral("%1 \"%2\"").arg(QLatin1String(kFolderKeys[i]), expected);
    }
    QCOMPARE(debug, expectedDebug);
}

void TestDatabases::defaultInstallation()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    // A database in the OSM folder that would pass as a GEN file if that folder were scanned.
    QVERIFY(QFile::copy(install.path(QStringLiteral("SQL/GEN.db")),
                        install.path(QStringLiteral("SQL/osm/GEN_osm.db"))));
    // Must exist before init runs, so that a box is recorded and asked.size() can prove that none
    // came up.
    CPromptRecorder prompt;
    CGlobalVar vars;
    vars.dirVantor.setPath(install.root());
    QVERIFY(vars.init());
    QCOMPARE(vars.connGEN, QStringLiteral("GEN.db"));
    QCOMPARE(vars.connM3D, QStringLiteral("M3D.db"));
    QCOMPARE(vars.connOBJ, QStringLiteral("OBJ.db"));
    QCOMPARE(vars.connTXY, QStringLiteral("TXY.db"));
    QCOMPARE(vars.connWPT, QStringLiteral("WPT.db"));
    QCOMPARE(vars.connRTE, QStringLiteral("ROUTE.db"));
    // No kind is looked for in the OSM folder, so its connection name stays empty and the copy
    // made above is not opened.
    QVERIFY(vars.connOSM.isEmpty());
    QCOMPARE(connectionsIn(install.path(QStringLiteral("SQL/osm"))), QStringList());
    QCOMPARE(prompt.asked.size(), 0);
    // The connection of a kind stands on that kind's file.
    QCOMPARE(QFileInfo(QSqlDatabase::database(vars.connM3D).databaseName()).absoluteFilePath(),
             QFileInfo(install.path(QStringLiteral("SQL/M3D.db"))).absoluteFilePath());
    // init builds the tile tables once the databases are open.
    QVERIFY(vars.qgtLatTable[128].latDeg > 85);
    QCOMPARE(vars.globeLatTable[128].latDeg, vars.qgtLatTable[64].latDeg);
}

// Together the rows give the rule: a file counts if its name begins with the kind, in either case,
// and its suffix is exactly "db". All such files are opened in case-sensitive name order, and the
// last one is chosen.
void TestDatabases::discovery_data()
{
    QTest::addColumn<QStringList>("files"); // a name ending in "/" is made a folder
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("two of a kind, the last wins")
        << QStringList{"GEN_A.db", "GEN_B.db"} << "GEN_B.db" << QStringList{"GEN_A.db", "GEN_B.db"};
    QTest::newRow("prefix in lower case") << QStringList{"gen_x.db"} << "gen_x.db" << QStringList{"gen_x.db"};
    QTest::newRow("suffix in upper case") << QStringList{"GEN_X.DB"} << "" << QStringList();
    QTest::newRow("prefix inside the name") << QStringList{"OLD_GEN.db"} << "" << QStringList();
    QTest::newRow("base name ends at the first dot")
        << QStringList{"GEN.2013.db"} << "GEN.2013.db" << QStringList{"GEN.2013.db"};
    QTest::newRow("other suffixes") << QStringList{"GEN.sqlite", "GEN.db.bak", "GENdb"} << "" << QStringList();
    // '.' sorts before '_', so GEN.db is opened first and GEN_backup.db replaces it as the choice.
    QTest::newRow("a backup beside the database wins")
        << QStringList{"GEN.db", "GEN_backup.db"} << "GEN_backup.db" << QStringList{"GEN.db", "GEN_backup.db"};
    QTest::newRow("names sort with case") << QStringList{"gen_a.db", "GEN_B.db"} << "gen_a.db"
                                          << QStringList{"GEN_B.db", "gen_a.db"};
    // Six of the eight files qualify. OLD_GEN.db fails on the prefix and GEN_X.DB on the suffix;
    // gen_x.db comes last because small letters sort after capitals.
    QTest::newRow("all together")
        << QStringList{"gen_x.db", "OLD_GEN.db", "GEN_backup.db", "GEN_X.DB", "GEN_B.db", "GEN_A.db", "GEN.db",
                       "GEN.2013.db"}
        << "gen_x.db"
        << QStringList{"GEN.2013.db", "GEN.db", "GEN_A.db", "GEN_B.db", "GEN_backup.db", "gen_x.db"};
    // GEN_z.db would sort after GEN.db and win if folders were taken.
    QTest::newRow("a folder is no file")
        << QStringList{"GEN.db", "GEN_z.db/"} << "GEN.db" << QStringList{"GEN.db"};
}

void TestDatabases::discovery()
{
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    QFETCH(QStringList, opened);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    // A folder of its own keeps the GEN.db in SQL out of the result.
    const QString genFolder = install.path(QStringLiteral("SQL/gen"));
    QVERIFY(QDir().mkpath(genFolder));
    // Every file is a copy of the good GEN.db, so the name alone decides whether it is taken.
    for (const QString& name : files) {
        const QString path = genFolder + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::copy(install.sqlDir() + QStringLiteral("/GEN.db"), path));
    }
    QVERIFY(writeFile(install.path(QStringLiteral("system/AeroVantor.ini")),
                      "[SQL]\nGENDB=SQL/gen\nM3DDB=SQL\nOBJDB=SQL\nTXYDB=SQL\nWPTDB=SQL\nRTEDB=SQL\n"
                      "OSMDB=SQL/osm\n"));

    CPromptRecorder prompt;
    CGlobalVar vars;
    vars.dirVantor.setPath(install.root());
    // Has to be announced before init. It is also a check, because Qt Test fails the test if the
    // warning does not come.
    if (chosen.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("GEN.*/SQL/gen")));
    // init succeeds even when no GEN file qualifies; a missing kind costs a warning box, not the
    // start.
    QVERIFY(vars.init());
    QCOMPARE(vars.connGEN, chosen);
    QCOMPARE(connectionsIn(genFolder), opened);
    QCOMPARE(vars.connM3D, QStringLiteral("M3D.db"));
    QCOMPARE(prompt.count(QStringLiteral("critical")), 0);
    QCOMPARE(prompt.count(QStringLiteral("warning")), chosen.isEmpty() ? 1 : 0);
}

void TestDatabases::missingKindsAreReported()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    QVERIFY(QDir().mkpath(install.path(QStringLiteral("empty"))));
    // Two ways to be missing: the GEN folder does not exist, the WPT folder exists but is empty.
    // OSMDB is not set either, yet gives no warning, since that folder is not searched.
    QVERIFY(writeFile(install.path(QStringLiteral("system/AeroVantor.ini")),
                      "[SQL]\nGENDB=nowhere/a\nM3DDB=SQL\nOBJDB=SQL\nTXYDB=SQL\nWPTDB=empty\nRTEDB=SQL\n"));
    const QString genFolder = install.path(QStringLiteral("nowhere/a"));
    const QString wptFolder = install.path(QStringLiteral("empty"));

    CPromptRecorder prompt;
    CGlobalVar vars;
    vars.dirVantor.setPath(install.root());
    QStringList warnings;
    {
        MessageCapture capture;
        QVERIFY(vars.init()); // start-up goes on
        warnings = capture.of(QtWarningMsg);
    }
    // One warning line for each missing kind, whereas the user gets a single box that gathers them
    // all.
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings.at(0).contains(QLatin1String("GEN")) && warnings.at(0).contains(genFolder),
             qPrintable(warnings.at(0)));
    QVERIFY2(warnings.at(1).contains(QLatin1String("WPT")) && warnings.at(1).contains(wptFolder),
             qPrintable(warnings.at(1)));
    QVERIFY(vars.connGEN.isEmpty() && vars.connWPT.isEmpty());
    QCOMPARE(vars.connRTE, QStringLiteral("ROUTE.db"));

    QCOMPARE(prompt.asked.size(), 1);
    const CPromptRecorder::Asked& box = prompt.asked.first();
    QCOMPARE(box.what, QStringLiteral("warning"));
    for (const QString& part : {QStringLiteral("GEN"), genFolder, QStringLiteral("WPT"), wptFolder})
        QVERIFY2(box.text.contains(part), qPrintable(box.text));
    // Kinds that were found must not be named. The RTE database goes by the name ROUTE here.
    for (const char* present : {"M3D", "OBJ", "TXY", "ROUTE"})
        QVERIFY2(!box.text.contains(QLatin1String(present)), qPrintable(box.text));
}

void TestDatabases::fileThatIsNoDatabaseIsSkipped()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    // Both sort after the real files, so they would be chosen if they were taken.
    QVERIFY(writeFile(install.path(QStringLiteral("SQL/GEN_bad.db")), "this is a text file, not a database\n"));
    // Neither file has an SQLite header; one is a short line of text, the other 4096 bytes long.
    QVERIFY(writeFile(install.path(QStringLiteral("SQL/M3D_bad.db")), QByteArray(4096, 'x')));
    CPromptRecorder prompt;
    SqlMgr sql;
    // Returns false without a box. A version mismatch, by contrast, shows a critical box and ends
    // the program, so an unreadable file must not be taken for version 0.
    QVERIFY(!sql.checkDBVersion(QDir(install.sqlDir()), QStringLiteral("M3D_bad.db"), 3,
                                QStringLiteral("M3D")));
    QCOMPARE(prompt.asked.size(), 0);

    CGlobalVar vars;
    vars.dirVantor.setPath(install.root());
    QVERIFY(vars.init());
    QCOMPARE(vars.connGEN, QStringLiteral("GEN.db"));
    QCOMPARE(vars.connM3D, QStringLiteral("M3D.db"));
    QCOMPARE(prompt.asked.size(), 0);
}

void TestDatabases::addTwiceOpensOnce()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompt;
    SqlMgr sql;
    const QString path = install.sqlDir() + QStringLiteral("/TXY.db");
    QStringList debug;
    {
        MessageCapture capture;
        QVERIFY(sql.addDB(QStringLiteral("TXY.db"), install.sqlDir()));
        debug = capture.of(QtDebugMsg);
    }
    // Comparing the whole list also proves that opening writes no other debug line.
    QCOMPARE(debug, QStringList{QStringLiteral("\"%1\" is open").arg(path)});
    QCOMPARE(pragma(QStringLiteral("TXY.db"), QStringLiteral("journal_mode")), QStringLiteral("delete"));
    // SQLite reports synchronous as a number; 2 is FULL.
    QCOMPARE(pragma(QStringLiteral("TXY.db"), QStringLiteral("synchronous")), QStringLiteral("2"));

    // Were the pragmas run again, the journal would go back to a file.
    QCOMPARE(pragma(QStringLiteral("TXY.db"), QStringLiteral("journal_mode = MEMORY")),
             QStringLiteral("memory"));
    {
        MessageCapture capture;
        QVERIFY(sql.addDB(QStringLiteral("TXY.db"), install.sqlDir()));
        debug = capture.of(QtDebugMsg);
    }
    QCOMPARE(debug, QStringList());
    // The MEMORY mode belongs to the open connection, so closing and reopening the file would have
    // lost it as well.
    QCOMPARE(pragma(QStringLiteral("TXY.db"), QStringLiteral("journal_mode")), QStringLiteral("memory"));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QStringLiteral("TXY.db")});
    QCOMPARE(prompt.asked.size(), 0);
}

void TestDatabases::openFailure()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompt;
    SqlMgr sql;
    // SQLite creates a missing file but not a missing folder, so opening fails for certain.
    const QString folder = install.path(QStringLiteral("no/such/folder"));
    QStringList debug;
    {
        MessageCapture capture;
        QVERIFY(!sql.addDB(QStringLiteral("GEN.db"), folder));
        debug = capture.of(QtDebugMsg);
    }
    QCOMPARE(debug, QStringList{QStringLiteral("Database not found \"GEN.db\" \"%1\"").arg(folder)});
    QCOMPARE(prompt.asked.size(), 1);
    QCOMPARE(prompt.asked.first().what, QStringLiteral("critical"));
    QCOMPARE(prompt.asked.first().title, QStringLiteral("Ouverture de la base de données impossible."));
    QCOMPARE(prompt.asked.first().text, QStringLiteral("Impossible d\"établir la connexion avec GEN.db."));
    QCOMPARE(prompt.asked.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A failed open must not leave a folder behind.
    QVERIFY(!QFile::exists(folder));

    // The connection stays registered and closed; trying again asks nothing more.
    QVERIFY(QSqlDatabase::contains(QStringLiteral("GEN.db")));
    // Without the false, Qt would try to open the connection during the check itself.
    QVERIFY(!QSqlDatabase::database(QStringLiteral("GEN.db"), false).isOpen());
    QVERIFY(!sql.addDB(QStringLiteral("GEN.db"), folder));
    QCOMPARE(prompt.asked.size(), 1);
    // Nor does the version check show a version box for it.
    QVERIFY(!sql.checkDBVersion(QDir(folder), QStringLiteral("GEN.db"), 0, QStringLiteral("GEN")));
    QCOMPARE(prompt.asked.size(), 1);
}

// The connection name is the bare file name, so files of the same name in two folders compete for
// it. The first one keeps it, and asking for the second fails with a warning instead of handing
// out the wrong file.
void TestDatabases::nameOpenOnAnotherFile()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    // A file of the same name in the OSM folder, as an import file could name it.
    const QString osm = install.path(QStringLiteral("SQL/osm"));
    QVERIFY(QFile::copy(install.path(QStringLiteral("SQL/GEN.db")), osm + QStringLiteral("/GEN.db")));
    CPromptRecorder prompt;
    SqlMgr sql;
    QVERIFY(sql.addDB(QStringLiteral("GEN.db"), install.sqlDir()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("GEN\\.db.*osm")));
    QVERIFY(!sql.addDB(QStringLiteral("GEN.db"), osm));
    QCOMPARE(QFileInfo(QSqlDatabase::database(QStringLiteral("GEN.db")).databaseName()).absoluteFilePath(),
             QFileInfo(install.sqlDir() + QStringLiteral("/GEN.db")).absoluteFilePath());
    // The refusal leaves the open connection usable: asking for the first file again still
    // succeeds.
    QVERIFY(sql.addDB(QStringLiteral("GEN.db"), install.sqlDir()));
}

void TestDatabases::sqlErrorBox()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompt;
    SqlMgr sql;
    QVERIFY(sql.addDB(QStringLiteral("GEN.db"), install.sqlDir()));
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("GEN.db")));
    // The failed query keeps its text and its error, and showQueryError builds the box from these.
    QVERIFY(!query.exec(QStringLiteral("SELECT nothing FROM NoSuchTable")));
    SqlMgr::showQueryError(query);
    QCOMPARE(prompt.asked.size(), 1);
    const CPromptRecorder::Asked& box = prompt.asked.first();
    QCOMPARE(box.what, QStringLiteral("information"));
    QCOMPARE(box.title, QStringLiteral("SQL Error"));
    // The driver's part of the text is taken from the same query, so the test does not depend on
    // SQLite's wording.
    QCOMPARE(box.text, QStringLiteral("One of the query failed to execute.Error detail: "
                                      "SELECT nothing FROM NoSuchTable ") +
                           query.lastError().text());
    QVERIFY(box.text.contains(QLatin1String("NoSuchTable")));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The "expected" column holds the version the program requires of each kind: GEN 0, TXY 1, M3D 3,
// OBJ 4. Only an exact match passes, so a newer file fails like an older one.
void TestDatabases::versionMismatchEndsTheProgram_data()
{
    QTest::addColumn<QString>("file"); // in SQL/
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("written"); // -1: an empty file
    QTest::addColumn<int>("expected");
    QTest::newRow("M3D of version 2") << "M3D.db" << "M3D" << 2 << 3;
    QTest::newRow("GEN of version 1") << "GEN.db" << "GEN" << 1 << 0;
    // SQLite opens a file of 0 bytes as an empty database, whose version reads as 0.
    QTest::newRow("empty M3D file") << "M3D.db" << "M3D" << -1 << 3;
    QTest::newRow("TXY of version 0") << "TXY.db" << "TXY" << 0 << 1;
    // OBJ.db sorts first and passes; OBJ_new.db is then checked too and stops the start.
    QTest::newRow("newer OBJ after an accepted one") << "OBJ_new.db" << "OBJ" << 5 << 4;
}

// Runs start-up in a child process, because the mismatch ends the process and would take the test
// program with it.
void TestDatabases::versionMismatchEndsTheProgram()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(int, written);
    QFETCH(int, expected);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    const QString path = install.sqlDir() + QLatin1Char('/') + file;
    if (written < 0)
        QVERIFY(writeFile(path, QByteArray()));
    else
        QVERIFY(CDemoInstall::createDatabase(path, kind, written));
    const QByteArray iniBefore = readFile(QStringLiteral("scenery.ini"));
    QVERIFY(!iniBefore.isEmpty());

    QProcess child;
    // The child finds the installation by going up two folders from its working directory.
    child.setWorkingDirectory(install.workDir());
    child.start(QStringLiteral(DATABASES_CHILD), QStringList());
    QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    // An abort or crash would be reported as CrashExit; the program has to end through a regular
    // exit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The child returns 2 when init comes back with false, so EXIT_FAILURE shows that the process
    // ended inside init.
    QVERIFY2(child.exitCode() == EXIT_FAILURE, qPrintable(out + err));
    QVERIFY2(!out.contains(QLatin1String("init\t")), qPrintable(out)); // start-up did not go on

    QStringList boxes;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("box\t")))
            boxes << line;
    }
    QCOMPARE(boxes.size(), 1);
    const QStringList box = boxes.first().split(QLatin1Char('\t'));
    // Exactly five fields, because the child escapes tabs in title and text.
    QCOMPARE(box.size(), 5);
    QCOMPARE(box.at(1), QStringLiteral("critical"));
    QCOMPARE(box.at(2), QStringLiteral("Erreur de version de base de données"));
    const QString text = QString(box.at(3)).replace(QLatin1String("\\n"), QLatin1String("\n"));
    // The empty file is written as -1 in the table but reported as version 0, hence the qMax.
    const QString wording = QStringLiteral("%1 : La version attendue est %2.\nLa version trouvée est %3.\n"
                                           "Le programme va s'arréter.")
                                .arg(kind)
                                .arg(expected)
                                .arg(qMax(written, 0));
    QVERIFY2(text.startsWith(wording), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("/SQL/") + file), qPrintable(text));
    // The file's connection is gone before the box appears.
    QVERIFY2(!box.at(4).split(QLatin1Char(',')).contains(file), qPrintable(box.at(4)));

    const QString fatal = QStringLiteral("CGlobalVar::initDB %1 : erreur de version").arg(kind);
    QVERIFY2(err.contains(fatal), qPrintable(err));
    // Qt writes "still in use" when a connection is removed while a query or handle on it still
    // exists.
    QVERIFY2(!err.contains(QLatin1String("still in use")), qPrintable(err));
    // Cuts out the rest of that one line, so the path has to stand in the fatal message itself and
    // not just somewhere on stderr.
    const QString fatalLine = err.mid(err.indexOf(fatal)).section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(fatalLine.contains(QStringLiteral("/SQL/") + file), qPrintable(fatalLine));

    // Ending on a mismatch must not write the settings: the file stays the same byte for byte.
    QCOMPARE(readFile(QStringLiteral("scenery.ini")), iniBefore);
}

void TestDatabases::goodVersionsStartNormally()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    QProcess child;
    child.setWorkingDirectory(install.workDir());
    child.start(QStringLiteral(DATABASES_CHILD), QStringList());
    QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), EXIT_SUCCESS);
    // Compares the whole output, so a single box line would fail the test.
    QCOMPARE(out, QStringLiteral("init\ttrue\tGEN.db\n"));
}

// A QCoreApplication is enough here, since the boxes are recorded and no widget is created.
QTEST_GUILESS_MAIN(TestDatabases)
#include "tst_databases.moc"
