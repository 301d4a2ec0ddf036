/*
 * Exercises the CSV exchange of CIODataBase in both directions: how values become text, how rows
 * become ";"-separated lines, and how files of such lines change the SQLite databases. A typical
 * test builds a Fixture, seeds rows with insertRow, runs one import or export, and then compares
 * rows, dialogs and files with what was there before. Imports that must be refused are checked
 * with dumpAll, which has to give the same list before and after. The settings object is shared
 * through CSceneryGlobalVar::instance(), so a Fixture destroys it at its end, and relative file
 * names land in the temporary installation's working directory.
 */
#include "ccsvwriter.h"
#include "cdemoinstall.h"
#include "ciodatabase.h"
#include "cpromptrecorder.h"
#include "csceneryglobalvar.h"
#include "csqlitestatement.h"
#include "ctestinstall.h"
#include "testfiles.h"
#include "testsql.h"

#include <QDate>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTranslator>
#include <QtTest>

#include <sqlite3.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

// Readable rows in failure messages.
char* toString(const QStringList& row)
{
    // QtTest frees the returned text with delete[], so it has to be a qstrdup copy; the QByteArray
    // it is taken from dies at the end of this statement.
    return qstrdup(row.join(QLatin1Char('|')).toUtf8().constData());
}

namespace {

using TestSql::column;
using TestSql::exec;

// A constant date keeps the expected file names constant: it shows up in them as 131208, two
// digits each for year, month and day.
const QDate kDate(2013, 12, 8);

using Table = CIODataBase::Table;

// The pair has to be in the exchange's table list; the assertion stops a debug build on a misspelt
// one. The code is needed beside the name because OBJ and TXY both have a table called Light.
const Table& table(const char* code, const char* name)
{
    const Table* t = CIODataBase::findTable(QLatin1String(code), QLatin1String(name));
    Q_ASSERT(t);
    return *t;
}

// One test's installation with the databases open the way the program opens them, and every
// dialog answered by the recorder.
class Fixture
{
public:
    // QVERIFY can only leave the function it stands in, so a constructor cannot fail a test with
    // it. The outcome goes into valid instead, and a test checks that before it touches a
    // database.
    Fixture()
    {
        // The installation's root has to be set before init(), which opens the databases found
        // there.
        gv = CSceneryGlobalVar::instance();
        gv->dirVantor.setPath(install.root());
        valid = install.isValid() && gv->init();
        // Exports go to folders inside the temporary installation, so the file lists taken before
        // and after a test see whatever they leave behind.
        gv->dirWork.setPath(install.path(QStringLiteral("work")));
        gv->dirProject.setPath(install.path(QStringLiteral("projects")));
    }
    // A destructor body runs before the members are destroyed, so the settings object goes away
    // while the recorder still answers dialogs and the installation's folder still exists.
    ~Fixture() { CSceneryGlobalVar::destroyInstance(); }

    // The table holds a pointer to the settings member that carries its connection name, not the
    // name itself, so this follows the value the settings have at the time of the call.
    QString connection(const Table& t) const { return gv->*t.connection; }

    CTestInstall install;
    CPromptRecorder prompts;
    CSceneryGlobalVar* gv = nullptr;
    bool valid = false;
};

// Declared types of a table's columns, by name in lower case.
QHash<QString, QString> declaredTypes(const QString& connection, const QString& tableName)
{
    QHash<QString, QString> types;
    QSqlQuery query(QSqlDatabase::database(connection));
    query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(tableName));
    // table_info gives the column's name in field 1 and its declared type in field 2. Names are
    // lowered and types raised, so callers have to look up with toLower() and compare with
    // upper-case type names.
    while (query.next())
        types.insert(query.value(1).toString().toLower(), query.value(2).toString().toUpper());
    return types;
}

// Deleting and inserting again gives rows other positions in the table, so two row lists are
// comparable only once sorted. Duplicates stay in the list, so a row stored twice still shows.
void sortRows(QList<QStringList>& rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const QStringList& a, const QStringList& b) { return a.join('|') < b.join('|'); });
}

// The rows of t (exchange columns, each with its storage class) whose key column equals key, sorted.
QList<QStringList> rowsOf(const QString& connection, const Table& t, const QString& keyColumn = QString(),
                          const QVariant& key = QVariant())
{
    // Without a key column the statement reads the whole table; with one it carries a placeholder
    // that is bound further down.
    QString sql = t.selectSql(keyColumn);
    QStringList types;
    for (const QString& column : t.columns)
        types << QStringLiteral("typeof(\"%1\")").arg(column);
    // The storage classes are put behind the exchange columns, so with n columns value i is in
    // field i and its class in field n + i: for the five columns of Pave, the blob is field 4 and
    // its class field 9. This relies on " FROM " occurring just once in the statement.
    sql.replace(QLatin1String(" FROM "), QStringLiteral(", %1 FROM ").arg(types.join(QLatin1Char(','))));
    QSqlQuery query(QSqlDatabase::database(connection));
    query.prepare(sql);
    if (!keyColumn.isEmpty())
        query.addBindValue(key);
    QList<QStringList> rows;
    // A failing statement is logged and gives an empty list, so a comparison with existing rows
    // fails and the log tells why.
    if (!query.exec()) {
        qWarning() << query.lastQuery() << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < t.count(); ++i) {
            const QVariant value = query.value(i);
            const QString type = query.value(t.count() + i).toString();
            // The class in front keeps apart what would print alike: "integer:118" and "real:118",
            // or "null:" and "text:". Blobs are shown in hexadecimal because their bytes need not
            // be readable text.
            row << type + QLatin1Char(':') +
                       (type == QLatin1String("blob") ? QString::fromLatin1(value.toByteArray().toHex())
                                                      : value.toString());
        }
        rows << row;
    }
    sortRows(rows);
    return rows;
}

// What the exchange keeps of a row: a NULL comes back as the empty text or the empty blob, and
// as 0 in the whole-number fields of the tables with their own builder.
QList<QStringList> asReimported(const QString& connection, const Table& t, QList<QStringList> rows)
{
    // The declared types are needed only to recognise the whole-number columns, where a table with
    // its own builder writes 0 for a NULL.
    const QHash<QString, QString> types = declaredTypes(connection, t.table);
    for (QStringList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            // Only NULLs may change on the way through a file; any other value has to come back
            // with the same text and the same storage class.
            if (row[i] != QLatin1String("null:"))
                continue;
            // The order of the cases matters: a blob column gives "blob:" whatever the builder.
            // After that, a NULL in a column declared exactly INTEGER becomes "integer:0" if the
            // table has its own builder, and the rest becomes "text:".
            if (t.isBlob(i))
                row[i] = QStringLiteral("blob:");
            else if (t.builder != CIODataBase::Builder::Generic &&
                     types.value(t.columns.at(i).toLower()) == QLatin1String("INTEGER"))
                row[i] = QStringLiteral("integer:0");
            else
                row[i] = QStringLiteral("text:");
        }
    }
    // Replacing the NULLs changed the texts the rows are sorted by, so the order has to be made
    // again before comparing with rowsOf.
    sortRows(rows);
    return rows;
}

// Every row of every table, each value as an SQL literal so that its storage class shows.
QStringList dumpDatabase(const QString& connection)
{
    QStringList dump;
    QSqlDatabase db = QSqlDatabase::database(connection);
    for (const QString& name : db.tables()) {
        QStringList values;
        const QSqlRecord columns = db.record(name);
        for (int i = 0; i < columns.count(); ++i)
            values << QStringLiteral("quote(\"%1\")").arg(columns.fieldName(i));
        QSqlQuery query(db);
        // Rows are listed in rowid order and not sorted, so a row that was deleted and put back at
        // another place shows as a difference even when its values are the same.
        query.exec(
            QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(values.join(QLatin1Char(',')), name));
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < columns.count(); ++i)
                row << query.value(i).toString();
            dump << name + QLatin1Char('|') + row.join(QLatin1Char('|'));
        }
    }
    return dump;
}

// Every row of every database of the installation, the OSM database included, and every file.
QStringList dumpAll(const Fixture& f)
{
    QStringList dump;
    for (const QString* connection :
         {&f.gv->connGEN, &f.gv->connWPT, &f.gv->connRTE, &f.gv->connM3D, &f.gv->connOBJ, &f.gv->connTXY})
        dump << QStringLiteral("== ") + *connection << dumpDatabase(*connection);
    {
        // The OSM database gets a connection of its own, so that the dump does not depend on
        // whether an import has opened it through the settings.
        QSqlDatabase osm = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check-osm"));
        osm.setDatabaseName(f.install.path(QStringLiteral("SQL/osm/OSM.db")));
        osm.open();
        dump << QStringLiteral("== OSM") << dumpDatabase(QStringLiteral("check-osm"));
    }
    // Qt wants no QSqlDatabase or query of a connection to be alive when it is removed; the block
    // above ends before this call for that reason.
    QSqlDatabase::removeDatabase(QStringLiteral("check-osm"));
    // Only the paths are recorded, not what the files hold. A test must therefore create its CSV
    // file before the first dump, or the file itself would count as a difference.
    QDirIterator files(f.install.root(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    QStringList names;
    while (files.hasNext())
        names << files.next();
    // QDirIterator promises no order, so the names are sorted to make two dumps comparable.
    names.sort();
    return dump << names;
}

using TestFiles::filesUnder;
using TestFiles::linesOf;
using TestFiles::readFile;

// Inserts one row into t with a value for every exchange column, made from seed: whole numbers
// (some negative), reals that survive 15 significant digits (1e-05 among them), texts with an
// accent and quotes, blobs with 00 and ff bytes, an empty blob, and a few NULLs.
bool insertRow(const QString& connection, const Table& t, int seed, const QVariantMap& fixed = {})
{
    const QHash<QString, QString> types = declaredTypes(connection, t.table);
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < t.count(); ++i) {
        const QString column = t.columns.at(i);
        const QString type = types.value(column.toLower());
        QVariant value;
        // A value given by the caller wins over the generated ones. The lookup is by the exact
        // column name, letter case included.
        if (fixed.contains(column)) {
            value = fixed.value(column);
        } else if (t.isBlob(i)) {
            // An empty but non-null QByteArray is stored as an empty blob, which is not the same
            // as NULL. Otherwise the first byte depends on seed and column: seed 1 and column 2
            // give 1 * 97 + 2 = 99, so the blob is 63 00 ff 10 ab.
            value =
                (seed + i) % 5 == 0
                    ? QByteArray("", 0)
                    : QByteArray::fromHex(
                          QByteArray::number((seed * 97 + i) % 256, 16).rightJustified(2, '0') + "00ff10ab");
        } else if ((seed + i) % 13 == 6) {
            // A null variant is bound as SQL NULL. With seed 1 this hits columns 5 and 18, since 1
            // + 5 = 6 and 1 + 18 = 19 = 13 + 6; blob columns were dealt with above and never get
            // here.
            value = QVariant(QVariant::String);
        } else if (type.contains(QLatin1String("INT"))) {
            // Every third column is negative and the number names its origin: seed 2 gives -2003
            // in column 3 and 2005 in column 5, so a value that lands in the wrong column is easy
            // to recognise.
            value = qlonglong((i % 3 == 0 ? -1 : 1) * (seed * 1000 + i));
        } else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("NUMERIC"))) {
            // A quarter is exact in binary, so a value such as 2001.25 keeps all its digits when
            // written with 15. The 1e-05 brings in the exponent form.
            value = i % 7 == 3 ? 1e-05 : (seed * 1000 + i) + 0.25;
        } else {
            // The quote characters would break a statement put together from text, and the accent
            // shows a wrong encoding.
            value = QStringLiteral("%1 é'\"%2").arg(seed).arg(column);
        }
        names << QLatin1Char('"') + column + QLatin1Char('"');
        marks << QStringLiteral("?");
        values << value;
    }
    return exec(connection,
                QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                    .arg(t.table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values);
}

QString writeFile(const QString& path, const QByteArray& text)
{
    // A relative path ends up in the working directory of the installation. An existing file is
    // replaced whole, so a test can reuse one name for several contents without changing the list
    // of files.
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}

// The lines that the airport and taxiway exports write: each table's block for one key.
QString writeBlocks(const Fixture& f, const QString& path, const QList<const Table*>& tables,
                    const QString& key)
{
    CCsvWriter writer(path);
    if (!writer.open())
        return QString();
    for (const Table* t : tables) {
        // A negative count means that the block was refused or failed. The function then leaves
        // without commit() and hands back an empty name, which the callers check.
        if (CIODataBase::writeKeyBlock(writer.stream(), f.connection(*t), *t, key, false) < 0)
            return QString();
    }
    return writer.commit() ? path : QString();
}

int rowCount(const QString& connection, const QString& tableName)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    query.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(tableName));
    // -1 marks a query that gave no row, for instance on a missing table, so that it cannot be
    // taken for an empty table.
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

// QtTest runs a function once for each row its "_data" partner adds, and a case that needs
// databases builds its own Fixture, so no case builds on rows left by another.
class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void valueText_data();
    void valueText();
    void realsAsPrintfWrites();
    void tableBuilders();
    void everyTableImports_data();
    void everyTableImports();
    void airportRoundTrip();
    void wholeTableRoundTrip_data();
    void wholeTableRoundTrip();
    void modelRoundTrip();
    void projectRoundTrip();
    void taxiwayRoundTrip();
    void badLinesChangeNothing_data();
    void badLinesChangeNothing();
    void failureRollsBackEveryDatabase();
    void longRunsKeepLineOrder();
    void longRunsStoreWhatLinesStore_data();
    void longRunsStoreWhatLinesStore();
    void longRunFailureReadsAsALineFailure_data();
    void longRunFailureReadsAsALineFailure();
    void blankLinesAndLooseEndsAreRead();
    void crLfFile();
    void utf8LettersAndByteOrderMarkAreKept();
    void refusalsInEnglish_data();
    void refusalsInEnglish();
    void wholeTableDeletionAsks_data();
    void wholeTableDeletionAsks();
    void osmListDeletes();
    void osmListRefused_data();
    void osmListRefused();
    void importFilesGoesOnAfterAMissingFile();
    void exportAsksBeforeOverwriting_data();
    void exportAsksBeforeOverwriting();
    void unsafeNameWritesNothing_data();
    void unsafeNameWritesNothing();
    void safePathComponent_data();
    void safePathComponent();
    void exportReportsWriteErrors();
    void exportRefusesUnrepresentableValues();
    void exportWithoutRowsOrProject();
    void fileNames();
};

void TestCsv::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("small real in exponent form") << QVariant(1e-05) << "1e-05";
    // The sum is 0.30000000000000004 as a double; the error sits in the 17th digit and disappears
    // at 15.
    QTest::newRow("sum kept to 15 digits") << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("17 digits cut to 15") << QVariant(243.43494882292202) << "243.434948822922";
    // 1e15 needs 16 digits before the point, one more than the 15 that are written, so the format
    // switches to an exponent.
    QTest::newRow("large real in exponent form") << QVariant(1e15) << "1e+15";
    QTest::newRow("negative zero keeps its sign") << QVariant(-0.0) << "-0";
    QTest::newRow("whole real without point") << QVariant(118.0) << "118";
    QTest::newRow("negative integer") << QVariant(qlonglong(-42)) << "-42";
    // This is a null variant of type Double, not the number 0, so it has to give an empty field.
    QTest::newRow("null") << QVariant(QVariant::Double) << "";
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "";
    QTest::newRow("text as stored") << QVariant(QStringLiteral(" Orly é ")) << " Orly é ";
    QTest::newRow("blob lower-case hex") << QVariant(QByteArray::fromHex("00FF10AB")) << "00ff10ab";
    QTest::newRow("empty blob") << QVariant(QByteArray("", 0)) << "";
}

void TestCsv::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(CIODataBase::valueText(value), text);
}

void TestCsv::realsAsPrintfWrites()
{
    // Around every switch between plain and exponent form, and values that need all 17 digits.
    QVector<double> values = {0.0,
                              5e-324,
                              1.7976931348623157e308,
                              123456789012345.0,
                              999999999999999.0,
                              999999999999999.9,
                              0.0001,
                              0.00009999999999999999,
                              1295999.9};
    // Starting from a constant makes the sequence the same in every run, so a failing value can be
    // found again. The start must not be zero: the shifts and exclusive-ors below would keep it
    // zero for good.
    quint64 bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        // The scale runs from 10^-20 to 10^19: a remainder of 23, for example, gives 10^3. That
        // covers both sides of the switches to exponent form.
        const double scale = std::pow(10.0, double(int(bits % 40) - 20));
        // Dividing by 7 mostly gives a fraction that never ends, so the rounding to 15 digits has
        // real work to do. The lowest bit chooses the sign.
        values << (double(bits % 100000000) / 7.0) * scale * ((bits & 1) ? -1 : 1);
    }
    // The C library is the reference; it rounds exact ties to even, as the C format does.
    const QByteArray locale = std::setlocale(LC_NUMERIC, nullptr);
    // The old locale name was copied into a QByteArray first, because this call may overwrite the
    // string the earlier one returned. The "C" locale makes snprintf write a decimal point, where
    // a French one would write a comma.
    std::setlocale(LC_NUMERIC, "C");
    for (double v : values) {
        // The longest result has 22 characters, as in -1.79769313486232e+308, so the buffer has
        // ample room.
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.15g", v);
        QCOMPARE(CIODataBase::valueText(v), QString::fromLatin1(expected));
    }
    std::setlocale(LC_NUMERIC, locale.constData());
}

void TestCsv::tableBuilders()
{
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(
        exec(f.gv->connGEN,
             "INSERT INTO COM VALUES(16646311, '52A44FA0', 'FR99999', 'COM', 0, 118.0, 0.0, 0.0, 0.0, 0.0, "
             "174600.0, 1290600.0)"));
    QSqlQuery com(QSqlDatabase::database(f.gv->connGEN));
    QVERIFY(com.prepare(table("GEN", "COM").selectSql("ckey")));
    com.addBindValue("52A44FA0");
    QVERIFY(com.exec() && com.next());
    // This builder closes each field with ";", the last one included, and writes the real 118.0 as
    // 118. The builders of single tables checked further down put ";" only between fields.
    QCOMPARE(CIODataBase::lineFromRecord(com.record(), 12),
             QStringLiteral("16646311;52A44FA0;FR99999;COM;0;118;0;0;0;0;174600;1290600;"));
    // The two ways of building a line, from a record and from a query standing on the row, have to
    // agree, since both produce lines for the same import.
    QCOMPARE(CIODataBase::lineFromQuery(com), CIODataBase::lineFromRecord(com.record(), 12));

    QVERIFY(exec(f.gv->connM3D, "INSERT INTO TEXTURE VALUES('T1', 2, 1, x'00FF10AB')"));
    QVERIFY(exec(f.gv->connM3D,
                 "INSERT INTO MOD VALUES('M.SMF', 3, 'Y', 'T1', 12.3456789, -0.000123456789, 2.7, NULL, 5, "
                 "x'01', x'', NULL, x'ABCD')"));
    QVERIFY(exec(f.gv->connTXY, "INSERT INTO Pave VALUES('K', 1, 2, 3, x'')"));
    QVERIFY(exec(f.gv->connTXY, "INSERT INTO Light VALUES('K', 1, 2, 3, 4, 5, 6, x'0102')"));
    QVERIFY(exec(f.gv->connTXY, "INSERT INTO Arcs VALUES('K', 1, x'01', 2, x'02', 3, NULL, 4, x'04')"));
    QSqlQuery q(QSqlDatabase::database(f.gv->connM3D));
    QVERIFY(q.exec(table("M3D", "TEXTURE").selectSql()) && q.next());
    QCOMPARE(CIODataBase::lineTEXTURE(q), QStringLiteral("T1;2;1;00ff10ab"));
    // tsp is written as stored; ftop and fbot with 6 digits; whole-number columns as whole numbers.
    QVERIFY(q.exec(table("M3D", "MOD").selectSql()) && q.next());
    // Among the whole-number columns 2.7 is rounded to 3 and NULL becomes 0. The empty blob and
    // the NULL blob both give an empty field, so the file cannot tell them apart.
    QCOMPARE(CIODataBase::lineMOD(q), QStringLiteral("M.SMF;3;Y;T1;12.3457;-0.000123457;3;0;5;01;;;abcd"));
    QSqlQuery t(QSqlDatabase::database(f.gv->connTXY));
    QVERIFY(t.exec(table("TXY", "Pave").selectSql()) && t.next());
    // The last ";" is a separator in front of the empty blob, not a closing one: four values and
    // an empty fifth.
    QCOMPARE(CIODataBase::linePave(t), QStringLiteral("K;1;2;3;"));
    QVERIFY(t.exec(table("TXY", "Light").selectSql()) && t.next());
    QCOMPARE(CIODataBase::lineLight(t), QStringLiteral("K;1;2;3;4;5;6;0102"));
    QVERIFY(t.exec(table("TXY", "Arcs").selectSql()) && t.next());
    QCOMPARE(CIODataBase::lineArcs(t), QStringLiteral("K;1;01;2;02;3;;4;04"));
}

void TestCsv::everyTableImports_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // The cases come from the exchange's own table list, so a table added there is tested without
    // a change here. The code is part of the case name because Light occurs twice.
    for (const Table& t : CIODataBase::tables())
        QTest::newRow(qPrintable(t.code + QLatin1Char('/') + t.table)) << t.code << t.table;
}

void TestCsv::everyTableImports()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    Fixture f;
    QVERIFY(f.valid);
    const Table& t = *CIODataBase::findTable(code, name);
    const QString connection = f.connection(t);
    // A table without a key column of its own is looked up and deleted by its first column.
    const int key = t.keyColumn.isEmpty() ? 0 : t.columnIndex(t.keyColumn);
    const int rowsBefore = rowCount(connection, t.table);
    QStringList values;
    QStringList expected;
    for (int i = 0; i < t.count(); ++i) {
        // Each field gets a different value, so a shifted column cannot go unnoticed: column 2
        // gets 902. Blob fields mix letter cases, 0A0b04 for column 4, and have to be the bytes 0a
        // 0b 04 whichever case is used.
        values << (t.isBlob(i) ? QStringLiteral("0A0b%1").arg(i, 2, 10, QLatin1Char('0'))
                               : QString::number(900 + i));
        expected << (t.isBlob(i) ? QStringLiteral("0a0b%1").arg(i, 2, 10, QLatin1Char('0'))
                                 : QString::number(900 + i));
    }
    // The file is written before the first dump, because the dump also lists files.
    const QString file = writeFile(QStringLiteral("one.CSV"),
                                   QStringLiteral("%1;%2;+;%3\n").arg(code, name, values.join(';')).toUtf8());
    // Every other table of every database stays as it was: "Light" of OBJ is not "Light" of TXY.
    const QStringList before = dumpAll(f);
    QVERIFY(CIODataBase().importFile(file, f.gv));
    QCOMPARE(rowCount(connection, t.table), rowsBefore + 1);
    QSqlQuery query(QSqlDatabase::database(connection));
    QVERIFY(query.prepare(t.selectSql(t.columns.at(key))));
    query.addBindValue(values.at(key));
    QVERIFY(query.exec() && query.next());
    for (int i = 0; i < t.count(); ++i) {
        const QVariant v = query.value(i);
        QCOMPARE(t.isBlob(i) ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString(), expected.at(i));
    }
    const QStringList after = dumpAll(f);
    QStringList added;
    for (const QString& row : after) {
        if (!before.contains(row))
            added << row;
    }
    // One added line in all the databases together, along with the row count above on the table's
    // own connection, shows that the row went to the right table and nowhere else.
    QCOMPARE(added.size(), 1);
    QVERIFY(added.first().startsWith(t.table + QLatin1Char('|')));

    // Ends the open SELECT, so that no statement is still reading when the next import writes to
    // the database.
    query.finish();
    // The "-" line names its key column in any letter case and deletes by the bound key.
    writeFile(file, QStringLiteral("%1;%2;-;%3;%4;\n")
                        .arg(code, name, t.columns.at(key).toUpper(), values.at(key))
                        .toUtf8());
    QVERIFY(CIODataBase().importFile(file, f.gv));
    QCOMPARE(rowCount(connection, t.table), rowsBefore);
    // Adding the row and deleting it again has to leave everything as in the first dump, the order
    // of the rows included.
    QCOMPARE(dumpAll(f), before);
}

void TestCsv::airportRoundTrip()
{
    Fixture f;
    QVERIFY(f.valid);
    const Table& apt = table("GEN", "APT");
    const Table& com = table("GEN", "COM");
    const Table& rwy = table("GEN", "RWY");
    const Table& ils = table("GEN", "ILS");
    const QString gen = f.gv->connGEN;
    QVERIFY(insertRow(gen, apt, 1, {{"ukey", "FR99999"}}));
    QVERIFY(insertRow(gen, rwy, 2, {{"rapt", "FR99999"}}));
    QVERIFY(insertRow(gen, rwy, 3, {{"rapt", "FR99999"}}));
    QVERIFY(insertRow(gen, com, 4, {{"capt", "FR99999"}}));
    QVERIFY(insertRow(gen, com, 5, {{"capt", "FR99999"}}));
    QVERIFY(insertRow(gen, ils, 6, {{"iapt", "FR99999"}}));
    const QList<const Table*> blocks = {&apt, &com, &rwy, &ils};
    // The rows are read back before the export, with their NULLs; asReimported turns them into
    // what the import should leave.
    QList<QList<QStringList>> original;
    for (const Table* t : blocks)
        original << rowsOf(gen, *t, t->keyColumn, "FR99999");
    // LFPG is an airport of the installation that the file does not mention; it serves to show
    // that the deletion by key spares the others.
    const QList<QStringList> lfpg = rowsOf(gen, apt, "ukey", "LFPG");

    const QString file = writeBlocks(f, QStringLiteral("FR99999_ALL.CSV"), blocks, QStringLiteral("FR99999"));
    QVERIFY(!file.isEmpty());
    const QStringList lines = linesOf(file);
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.at(0), QStringLiteral("GEN;APT;-;ukey;FR99999;"));
    QVERIFY(lines.at(1).startsWith(QLatin1String("GEN;APT;+;")));
    // Three fields for code, table and action and the 50 columns of APT, each closed by ";", give
    // 53.
    QCOMPARE(lines.at(1).count(';'), 53);
    QCOMPARE(lines.at(2), QStringLiteral("GEN;COM;-;capt;FR99999;"));
    QCOMPARE(lines.at(5), QStringLiteral("GEN;RWY;-;rapt;FR99999;"));
    QCOMPARE(lines.at(8), QStringLiteral("GEN;ILS;-;iapt;FR99999;"));

    // The target has older rows of the airport, one of them not in the file: the "-" lines remove them.
    QVERIFY(exec(gen, "UPDATE APT SET name = 'old', alat = 0 WHERE ukey = 'FR99999'"));
    QVERIFY(exec(gen, "DELETE FROM COM WHERE capt = 'FR99999'"));
    QVERIFY(insertRow(gen, rwy, 7, {{"rapt", "FR99999"}}));
    QVERIFY(CIODataBase().importFile(file, f.gv));
    for (int i = 0; i < blocks.size(); ++i)
        QCOMPARE(rowsOf(gen, *blocks.at(i), blocks.at(i)->keyColumn, "FR99999"),
                 asReimported(gen, *blocks.at(i), original.at(i)));
    QCOMPARE(rowsOf(gen, apt, "ukey", "LFPG"), lfpg);
    const CPromptRecorder::Asked* done = f.prompts.last("information");
    QVERIFY(done);
    QCOMPARE(done->title, QStringLiteral("Importation"));
    QCOMPARE(done->text, QStringLiteral("Importation terminée\n %1").arg(file));
    QCOMPARE(f.prompts.count("warning"), 0);
}

void TestCsv::wholeTableRoundTrip_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("report");
    // In the report %1 stands for the number of rows and %2 for the file. The empty key in the
    // first line is what asks the import to delete the whole table.
    QTest::newRow("navaids") << "GEN"
                             << "GEN;NAV;-;ukey;;"
                             << "%1 NAVAID ont été exportés dans %2";
    QTest::newRow("waypoints") << "WPT"
                               << "WPT;WPT;-;ukey;;"
                               << "%1 WAYPOINT ont été exportés dans %2";
}

void TestCsv::wholeTableRoundTrip()
{
    QFETCH(QString, code);
    QFETCH(QString, firstLine);
    QFETCH(QString, report);
    Fixture f;
    QVERIFY(f.valid);
    const bool nav = code == QLatin1String("GEN");
    const Table& t = nav ? table("GEN", "NAV") : table("WPT", "WPT");
    const QString connection = f.connection(t);
    QVERIFY(insertRow(connection, t, 1));
    QVERIFY(insertRow(connection, t, 2));
    // A row without a key is exported and counted like the others.
    QVERIFY(insertRow(connection, t, 3, {{"ukey", QVariant(QVariant::String)}}));
    const QList<QStringList> original = rowsOf(connection, t);
    const QString file =
        nav ? CIODataBase::navFileName(f.gv->dirWork, kDate) : CIODataBase::wptFileName(f.gv->dirWork, kDate);
    CIODataBase io;
    QVERIFY(nav ? io.exportAllNAV(connection, file) : io.exportAllWPT(connection, file));
    const QStringList lines = linesOf(file);
    // One "-" line for the whole table and the three rows.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.first(), firstLine);
    QVERIFY(readFile(file).endsWith('\n'));
    QVERIFY(!readFile(file).contains('\r'));
    const CPromptRecorder::Asked* done = f.prompts.last("information");
    QVERIFY(done);
    QCOMPARE(done->title, QStringLiteral("Exportation"));
    // arg() replaces the lowest numbered marker still in the text, so the count has to be given
    // before the file.
    QCOMPARE(done->text, report.arg(3).arg(file));

    QVERIFY(exec(connection, QStringLiteral("DELETE FROM \"%1\"").arg(t.table)));
    // A row the file does not hold: the import has to remove it, or the comparison below finds one
    // row too many.
    QVERIFY(insertRow(connection, t, 9));
    // Deleting a whole table asks first, and the default answer is Cancel; without this queued Ok
    // the import would be called off.
    f.prompts.buttons.enqueue(QMessageBox::Ok);
    QVERIFY(CIODataBase().importFile(file, f.gv));
    QCOMPARE(rowsOf(connection, t), asReimported(connection, t, original));
}

void TestCsv::modelRoundTrip()
{
    Fixture f;
    QVERIFY(f.valid);
    const Table& mod = table("M3D", "MOD");
    const Table& texture = table("M3D", "TEXTURE");
    const QString m3d = f.gv->connM3D;
    // ftop and fbot get short values because the builder of MOD writes them with 6 digits; a
    // longer number would not come back equal.
    QVERIFY(insertRow(
        m3d, mod, 1,
        {{"name", "HANGAR.SMF"}, {"ntex", "hangar_tex"}, {"ftop", 12.5}, {"fbot", -0.5}, {"tsp", "Y"}}));
    QVERIFY(insertRow(m3d, mod, 2,
                      {{"name", "HANGAR.SMF"}, {"ntex", "other_tex"}, {"ftop", 1.0}, {"fbot", 0.0}}));
    QVERIFY(insertRow(m3d, mod, 3,
                      {{"name", "HANGARN.SMF"}, {"ntex", "night_tex"}, {"ftop", 2.0}, {"fbot", 0.0}}));
    // This model uses the same texture as HANGAR.SMF but is not part of the export, so its row has
    // to stay out of the file.
    QVERIFY(insertRow(m3d, mod, 4,
                      {{"name", "OTHER.SMF"}, {"ntex", "hangar_tex"}, {"ftop", 2.0}, {"fbot", 0.0}}));
    QVERIFY(insertRow(m3d, texture, 5, {{"xname", "hangar_tex"}}));
    QVERIFY(insertRow(m3d, texture, 6, {{"xname", "other_tex"}}));
    QVERIFY(insertRow(m3d, texture, 7, {{"xname", "night_tex"}}));
    // In both lists the first two names are exported and the third is not; the loop at the end
    // relies on that order.
    const QStringList modNames = {"HANGAR.SMF", "HANGARN.SMF", "OTHER.SMF"};
    const QStringList textureNames = {"hangar_tex", "night_tex", "other_tex"};
    QList<QList<QStringList>> mods, textures;
    for (const QString& name : modNames)
        mods << rowsOf(m3d, mod, "name", name);
    for (const QString& name : textureNames)
        textures << rowsOf(m3d, texture, "xname", name);

    // The name is given in small letters and appears in capitals in the file name.
    const QString file = CIODataBase::m3dFileName(f.gv->dirWork, QStringLiteral("hangar.smf"), kDate);
    QCOMPARE(file, f.gv->dirWork.path() + QStringLiteral("/M3D_HANGAR.SMF_131208.CSV"));
    QVERIFY(CIODataBase().exportM3D(m3d, QStringLiteral("HANGAR.SMF"), file));
    const QStringList lines = linesOf(file);
    // HANGAR.SMF gives a "-" line and 2 rows, then hangar_tex, the night model HANGARN.SMF and
    // night_tex give 2 lines each: 3 + 2 + 2 + 2 = 9. There is no block for other_tex, although
    // the second row of HANGAR.SMF names it.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.at(0), QStringLiteral("M3D;MOD;-;name;HANGAR.SMF;"));
    QVERIFY(lines.at(1).startsWith(QLatin1String("M3D;MOD;+;HANGAR.SMF;")));
    QCOMPARE(lines.at(3), QStringLiteral("M3D;TEXTURE;-;xname;hangar_tex;"));
    QCOMPARE(lines.at(5), QStringLiteral("M3D;MOD;-;name;HANGARN.SMF;"));
    QCOMPARE(lines.at(7), QStringLiteral("M3D;TEXTURE;-;xname;night_tex;"));
    QCOMPARE(f.prompts.last("information")->text,
             QStringLiteral("L'objet 3D HANGAR.SMF a été enregistré dans %1").arg(file));

    // The exported rows are removed or altered in three ways, so the import has to insert missing
    // models, replace a changed texture and bring back a deleted one.
    QVERIFY(exec(m3d, "DELETE FROM MOD WHERE name <> 'OTHER.SMF'"));
    QVERIFY(exec(m3d, "UPDATE TEXTURE SET tex = x'00' WHERE xname = 'hangar_tex'"));
    QVERIFY(exec(m3d, "DELETE FROM TEXTURE WHERE xname = 'night_tex'"));
    QVERIFY(CIODataBase().importFile(file, f.gv));
    // The rows of the file come back; the others were not touched.
    for (int i = 0; i < 3; ++i) {
        // The third name never went through the file, so it is compared as read, with its NULLs
        // still NULL.
        QCOMPARE(rowsOf(m3d, mod, "name", modNames.at(i)),
                 i < 2 ? asReimported(m3d, mod, mods.at(i)) : mods.at(i));
        QCOMPARE(rowsOf(m3d, texture, "xname", textureNames.at(i)),
                 i < 2 ? asReimported(m3d, texture, textures.at(i)) : textures.at(i));
    }
}

void TestCsv::projectRoundTrip()
{
    Fixture f;
    QVERIFY(f.valid);
    const Table& fnm = table("OBJ", "FNM");
    const Table& obj = table("OBJ", "OBJ");
    const QString conn = f.gv->connOBJ;
    const QString scene = QStringLiteral("lfpg_hangars");
    // The scene has three files with the numbers 7, 8 and 9. Objects exist below for 7, twice, and
    // for 9, but not for 8; number 10 belongs to the other scene.
    QVERIFY(insertRow(conn, fnm, 1, {{"key", 1}, {"scene", scene}, {"scnno", 7}}));
    QVERIFY(insertRow(conn, fnm, 2, {{"key", 2}, {"scene", scene}, {"scnno", 8}}));
    QVERIFY(insertRow(conn, fnm, 3, {{"key", 3}, {"scene", scene}, {"scnno", 9}}));
    QVERIFY(insertRow(conn, fnm, 4, {{"key", 4}, {"scene", "other"}, {"scnno", 10}}));
    QVERIFY(insertRow(conn, obj, 5, {{"scn", 7}}));
    QVERIFY(insertRow(conn, obj, 6, {{"scn", 7}}));
    QVERIFY(insertRow(conn, obj, 7, {{"scn", 9}}));
    QVERIFY(insertRow(conn, obj, 8, {{"scn", 10}}));
    const QList<QStringList> files = rowsOf(conn, fnm, "scene", scene);
    const QList<QStringList> otherFiles = rowsOf(conn, fnm, "scene", "other");
    QList<QList<QStringList>> objects;
    for (int scn : {7, 9, 10})
        objects << rowsOf(conn, obj, "scn", scn);

    const QString file = CIODataBase::objFileName(f.gv->dirProject, scene, kDate);
    // The project's folder keeps the letter case of the scene, while the file name has it in
    // capitals.
    QCOMPARE(file, f.gv->dirProject.path() + QStringLiteral("/lfpg_hangars/OBJ_LFPG_HANGARS_131208.CSV"));
    QVERIFY(CIODataBase().exportOBJ(conn, f.gv->dirProject, scene, file));
    const QStringList lines = linesOf(file);
    // The FNM block takes 1 + 3 lines, the objects of 7 take 1 + 2 and those of 9 take 1 + 1,
    // which makes 9. Number 8 has no objects and gets no block, not even a "-" line.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.at(0), QStringLiteral("OBJ;FNM;-;scene;lfpg_hangars;"));
    QCOMPARE(lines.at(4), QStringLiteral("OBJ;OBJ;-;scn;7;"));
    QCOMPARE(lines.at(7), QStringLiteral("OBJ;OBJ;-;scn;9;"));
    QCOMPARE(f.prompts.last("information")->text,
             QStringLiteral("Le projet 3D lfpg_hangars a été enregistré dans %1").arg(file));

    QVERIFY(exec(conn, "DELETE FROM FNM WHERE scene = 'lfpg_hangars'"));
    QVERIFY(exec(conn, "UPDATE OBJ SET name = 'moved' WHERE scn = 9"));
    QVERIFY(exec(conn, "DELETE FROM OBJ WHERE scn = 7"));
    QVERIFY(CIODataBase().importFile(file, f.gv));
    QCOMPARE(rowsOf(conn, fnm, "scene", scene), asReimported(conn, fnm, files));
    QCOMPARE(rowsOf(conn, fnm, "scene", "other"), otherFiles);
    QCOMPARE(rowsOf(conn, obj, "scn", 7), asReimported(conn, obj, objects.at(0)));
    QCOMPARE(rowsOf(conn, obj, "scn", 9), asReimported(conn, obj, objects.at(1)));
    // The objects of the other scene are compared without asReimported: nothing may have written
    // them again, so even their NULLs have to be unchanged.
    QCOMPARE(rowsOf(conn, obj, "scn", 10), objects.at(2));
}

void TestCsv::taxiwayRoundTrip()
{
    Fixture f;
    QVERIFY(f.valid);
    const QList<const Table*> tables = {&table("TXY", "Light"), &table("TXY", "Pave"), &table("TXY", "Arcs"),
                                        &table("TXY", "Node")};
    const QString txy = f.gv->connTXY;
    int seed = 1;
    // The seed goes up with each row, so no two rows are alike, and each table gets two rows of
    // the exported key and one of a key that must be left alone.
    for (const Table* t : tables) {
        QVERIFY(insertRow(txy, *t, seed++, {{"aKey", "LFPG"}}));
        QVERIFY(insertRow(txy, *t, seed++, {{"aKey", "LFPG"}}));
        QVERIFY(insertRow(txy, *t, seed++, {{"aKey", "LFLL"}}));
    }
    QList<QList<QStringList>> original, untouched;
    for (const Table* t : tables) {
        original << rowsOf(txy, *t, "aKey", "LFPG");
        untouched << rowsOf(txy, *t, "aKey", "LFLL");
    }
    const QString file = writeBlocks(f, QStringLiteral("LFPG_TXY.CSV"), tables, QStringLiteral("LFPG"));
    QVERIFY(!file.isEmpty());
    QCOMPARE(linesOf(file).size(), 12);
    QCOMPARE(linesOf(file).at(3), QStringLiteral("TXY;Pave;-;aKey;LFPG;"));

    for (const Table* t : tables)
        QVERIFY(exec(txy, QStringLiteral("DELETE FROM \"%1\" WHERE aKey = 'LFPG'").arg(t->table)));
    QVERIFY(CIODataBase().importFile(file, f.gv));
    for (int i = 0; i < tables.size(); ++i) {
        QCOMPARE(rowsOf(txy, *tables.at(i), "aKey", "LFPG"),
                 asReimported(txy, *tables.at(i), original.at(i)));
        QCOMPARE(rowsOf(txy, *tables.at(i), "aKey", "LFLL"), untouched.at(i));
    }
}

void TestCsv::badLinesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // A good line that would delete LFPG. Put in front of a bad one, it shows in the dump if the
    // import applied lines before it had checked the whole file.
    const QByteArray del = "GEN;APT;-;ukey;LFPG;\n";
    // The row has 5 fields, while APT needs 53: code, table and action and its 50 columns.
    QTest::newRow("too few fields") << del + "GEN;APT;+;1;2\n"
                                    << "warning"
                                    << "Erreur CSV"
                                    << "Ligne 2 : 5 champs au lieu de 53\nGEN;APT;+;1;2";
    QTest::newRow("delete line without key") << del + "GEN;APT;-;ukey\n"
                                             << "warning"
                                             << "Erreur CSV"
                                             << "Ligne 2 : 4 champs au lieu de 5";
    // Codes are compared with their letter case, so "gen" is not GEN.
    QTest::newRow("unknown code") << del + "gen;APT;+;x\n"
                                  << "warning"
                                  << "Erreur SQL"
                                  << "La base de données gen est inconnue.\ngen;APT;+;x";
    // The table name is empty here, which is why the expected message has two blanks in a row.
    QTest::newRow("code alone") << del + "GEN\n"
                                << "warning"
                                << "Erreur SQL"
                                << "La table  est inconnue dans la base de données GEN.\nGEN";
    // WPT is a table of the exchange, but of the database WPT and not of GEN: the two have to
    // match as a pair.
    QTest::newRow("unknown table") << del + "GEN;WPT;+;x\n"
                                   << "warning"
                                   << "Erreur SQL"
                                   << "La table WPT est inconnue dans la base de données GEN.\nGEN;WPT;+;x";
    QTest::newRow("table name holding SQL")
        << del + "GEN;APT\" WHERE 1=1 --;-;ukey;LFLL;\n"
        << "warning"
        << "Erreur SQL"
        << "La table APT\" WHERE 1=1 -- est inconnue dans la base de données GEN.";
    // Lines with an unknown action, or with none, are passed over and do not count as errors. The
    // import reports success, and since no other line is in the file nothing may change.
    QTest::newRow("unknown action") << QByteArray("GEN;APT;*;ukey;LFPG;\nGEN;APT\n") << "information"
                                    << "Importation"
                                    << "Importation terminée";
    QTest::newRow("key column holding SQL") << del + "GEN;APT;-;iden or 1=1;LFLL;\n"
                                            << "warning"
                                            << "Erreur CSV"
                                            << "la colonne iden or 1=1 n'existe pas dans la table GEN/APT";
    // capt is a real column, but of COM; the name has to be looked up in the table the line is
    // for.
    QTest::newRow("key column of another table") << del + "GEN;APT;-;capt;LFLL;\n"
                                                 << "warning"
                                                 << "Erreur CSV"
                                                 << "la colonne capt n'existe pas";
    // Three hexadecimal digits do not make whole bytes. Fields are counted from 0, so the blob
    // after TXY, Pave, + and four values is field 7.
    QTest::newRow("odd blob") << del + "TXY;Pave;+;K;1;2;3;abc\n"
                              << "warning"
                              << "Erreur CSV"
                              << "le champ 7 (vTab) n'est pas un hexadécimal valide";
    QTest::newRow("non-hex blob") << del + "M3D;TEXTURE;+;T;1;1;0g1a\n"
                                  << "warning"
                                  << "Erreur CSV"
                                  << "le champ 6 (tex) n'est pas un hexadécimal valide";
    // QByteArray::fromHex skips characters that are not digits and would turn "00 ff" into two
    // bytes without complaint, so the text has to be checked before it is converted.
    QTest::newRow("blob with a blank") << del + "TXY;Pave;+;K;1;2;3;00 ff\n"
                                       << "warning"
                                       << "Erreur CSV"
                                       << "le champ 7 (vTab)";
    // As bound values these keys are plain text that matches no airport: the import succeeds and
    // deletes nothing. Put into the statement as text, the first would match every row.
    QTest::newRow("key holding SQL") << QByteArray("GEN;APT;-;ukey;x' OR '1'='1;\nGEN;APT;-;ukey;LFPG' --;\n")
                                     << "information"
                                     << "Importation"
                                     << "Importation terminée";
    QTest::newRow("OSM list without a name") << del + "OSM\n"
                                             << "warning"
                                             << "Erreur CSV"
                                             << "ne nomme aucune base de données";

    // Text that is not UTF-8 would be stored with U+FFFD in place of its letters.
    const QString notUtf8 = QStringLiteral("Ligne 2 : le texte n'est pas de l'UTF-8 valide\n");
    // E8 is the letter è in Latin-1, but in UTF-8 it opens a sequence of three bytes, and the "v"
    // after it cannot continue one. The quoted line shows U+FFFD in its place.
    QTest::newRow("Latin-1 letter") << del + "WPT;WPT;+;1;A;B;Gen\xE8ve;D;E;F;1;2;3;4;5;6;7;8;9;\n"
                                    << "warning"
                                    << "Erreur CSV"
                                    << "contient une ligne invalide : rien n'a été importé.\n" + notUtf8 +
                                           QString::fromUtf8("WPT;WPT;+;1;A;B;Gen\xEF\xBF\xBDve;");
    QTest::newRow("Latin-1 key") << QByteArray("GEN;APT;-;ukey;Gen\xE8ve;\n") << "warning"
                                 << "Erreur CSV"
                                 << "Ligne 1 : le texte n'est pas de l'UTF-8 valide";
    // C0 AF spells "/" in two bytes although one is enough; UTF-8 forbids such longer spellings.
    // The next case does the same with three bytes.
    QTest::newRow("overlong slash") << del + "GEN;APT;-;ukey;\xC0\xAF;\n"
                                    << "warning"
                                    << "Erreur CSV" << notUtf8;
    QTest::newRow("overlong three bytes") << del + "GEN;APT;-;ukey;\xE0\x80\xAF;\n"
                                          << "warning"
                                          << "Erreur CSV" << notUtf8;
    // These bytes would decode to U+D800, half of a UTF-16 pair, which is not a character of its
    // own.
    QTest::newRow("surrogate") << del + "GEN;APT;-;ukey;\xED\xA0\x80;\n"
                               << "warning"
                               << "Erreur CSV" << notUtf8;
    // These bytes would decode to U+110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << del + "GEN;APT;-;ukey;\xF4\x90\x80\x80;\n"
                                    << "warning"
                                    << "Erreur CSV" << notUtf8;
    // C3 announces one more byte, but the line ends there; the check must not look for it beyond
    // the line.
    QTest::newRow("sequence cut by the line end") << del + "GEN;APT;-;ukey;Gen\xC3\r\n"
                                                  << "warning"
                                                  << "Erreur CSV" << notUtf8;
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows: unsplit, the letters a to f would become part of the number.
    QTest::newRow("lone continuation byte") << del + "GEN;APT;-;ukey;\x80" "abcdefgh;\n"
                                            << "warning"
                                            << "Erreur CSV" << notUtf8;
    // The code is unknown as well, but the encoding is what gets reported: a name that cannot be
    // read is not looked up.
    QTest::newRow("unknown code not in UTF-8") << del + "G\xC9N;APT;+;x\n"
                                               << "warning"
                                               << "Erreur CSV" << notUtf8;
    QTest::newRow("OSM name not in UTF-8") << del + "OSM\nOSM\xE8.db\n"
                                           << "warning"
                                           << "Erreur CSV"
                                           << "Ligne 3 : le texte n'est pas de l'UTF-8 valide";
    QTest::newRow("OSM ident not in UTF-8") << del + "OSM\nOSM.db\nID1\nGen\xE8ve\n"
                                            << "warning"
                                            << "Erreur CSV"
                                            << "Ligne 5 : le texte n'est pas de l'UTF-8 valide";

    // Of several bad lines, the first in the file is the one named, whatever its kind.
    QTest::newRow("short line before an unknown code")
        << del + "GEN;APT;+;1;2\ngen;APT;+;x\n"
        << "warning"
        << "Erreur CSV"
        << "contient 2 lignes invalides : rien n'a été importé.\nLigne 2 : 5 champs au lieu de 53";
    // The same two bad lines as in the case before, in the other order: now the unknown code comes
    // first and decides title and text.
    QTest::newRow("unknown code before a short line") << del + "gen;APT;+;x\nGEN;APT;+;1;2\n"
                                                      << "warning"
                                                      << "Erreur SQL"
                                                      << "La base de données gen est inconnue.";
    QTest::newRow("short line before an unknown table") << del + "GEN;APT;+;1;2\nGEN;WPT;+;x\n"
                                                        << "warning"
                                                        << "Erreur CSV"
                                                        << "Ligne 2 : 5 champs au lieu de 53";
    QTest::newRow("short line before Latin-1") << del + "GEN;APT;+;1;2\nGEN;APT;-;ukey;Gen\xE8ve;\n"
                                               << "warning"
                                               << "Erreur CSV"
                                               << "contient 2 lignes invalides : rien n'a été "
                                                  "importé.\nLigne 2 : 5 champs au lieu de 53";
    QTest::newRow("Latin-1 before an unknown table") << del + "GEN;APT;-;ukey;Gen\xE8ve;\nGEN;WPT;+;x\n"
                                                     << "warning"
                                                     << "Erreur CSV" << notUtf8;
    QTest::newRow("short line before a bad OSM name") << del + "GEN;APT;+;1;2\nOSM\n../GEN.db\n"
                                                      << "warning"
                                                      << "Erreur CSV"
                                                      << "Ligne 2 : 5 champs au lieu de 53";
    QTest::newRow("short line before an unnamed OSM list") << del + "GEN;APT;+;1;2\nOSM\n"
                                                           << "warning"
                                                           << "Erreur CSV"
                                                           << "Ligne 2 : 5 champs au lieu de 53";
}

void TestCsv::badLinesChangeNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.valid);
    const QString file = writeFile(QStringLiteral("bad.CSV"), text);
    const QStringList before = dumpAll(f);
    const bool applied = CIODataBase().importFile(file, f.gv);
    // An import counts as applied even when its lines matched nothing or were passed over; only a
    // refusal gives false.
    QCOMPARE(applied, kind == QLatin1String("information"));
    // One dialog for the whole file, however many lines are bad.
    QCOMPARE(f.prompts.asked.size(), 1);
    const CPromptRecorder::Asked& box = f.prompts.asked.first();
    QCOMPARE(box.what, kind);
    QCOMPARE(box.title, title);
    QVERIFY2(box.text.contains(message), qPrintable(box.text));
    QCOMPARE(dumpAll(f), before);
}

void TestCsv::failureRollsBackEveryDatabase()
{
    Fixture f;
    QVERIFY(f.valid);
    // FNM.key is an INTEGER PRIMARY KEY: a text there fails when the statement runs, after the GEN
    // and WPT lines already ran inside their transactions.
    const QString file = writeFile(QStringLiteral("fails.CSV"), "GEN;APT;-;ukey;LFPG;\n"
                                                                "WPT;WPT;+;1;A;B;C;D;E;F;1;2;3;4;5;6;7;8;9;\n"
                                                                "OBJ;FNM;+;1;f;s;1;\n"
                                                                "OBJ;FNM;+;abc;f;s;1;\n");
    const QStringList before = dumpAll(f);
    // The second FNM line is the one that fails. By then an airport has been deleted and a
    // waypoint and a first FNM row written, and all three databases have to go back.
    QVERIFY(!CIODataBase().importFile(file, f.gv));
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().title, QStringLiteral("SQL Error"));
    QVERIFY(f.prompts.asked.first().text.contains(QLatin1String("REPLACE INTO \"FNM\"")));
    QCOMPARE(dumpAll(f), before);

    // A database that was never found cannot take its lines; nothing else is applied either.
    f.gv->connRTE.clear();
    // The recorder keeps adding to its list, so it is emptied before the second import to count
    // that one's dialogs alone.
    f.prompts.asked.clear();
    writeFile(file, "GEN;APT;-;ukey;LFPG;\nRTE;BDRY;-;bkey;X;\n");
    QVERIFY(!CIODataBase().importFile(file, f.gv));
    QCOMPARE(f.prompts.asked.size(), 1);
    QVERIFY2(
        f.prompts.asked.first().text.startsWith(QStringLiteral("La base de données RTE n'est pas ouverte")),
        qPrintable(f.prompts.asked.first().text));
    // The installation starts with 4 airports; LFPG is still among them, although its line came
    // before the one that could not be applied.
    QCOMPARE(rowCount(f.gv->connGEN, "APT"), 4);
}

void TestCsv::longRunsKeepLineOrder()
{
    Fixture f;
    QVERIFY(f.valid);
    // Long runs of "+" lines are replaced several rows per statement; the result must be that of
    // one line after the other: a key seen twice keeps its last row, a "-" line between "+" lines
    // removes only the rows before it.
    QByteArray text;
    // The expected table, kept by applying each line to a map. Its keys are in ascending order,
    // which matches the ORDER BY key of the query below.
    QMap<int, QString> expected;
    for (int line = 0; line < 300; ++line) {
        if (line == 170) {
            text += "OBJ;FNM;-;scene;gone;\n";
            // The "-" line takes out the rows whose scene is "gone" at this point; erase() returns
            // the next entry, so the loop must not step on after it.
            for (auto it = expected.begin(); it != expected.end();)
                it = it.value().endsWith(QLatin1String("|gone")) ? expected.erase(it) : it + 1;
            continue;
        }
        // Some keys come back on the very next line, inside one statement's rows.
        const int key = (line % 25 == 1 ? line - 1 : line) % 130;
        const QString scene = line < 170 && line % 7 == 0 ? QStringLiteral("gone") : QStringLiteral("kept");
        text += QStringLiteral("OBJ;FNM;+;%1;file %2 é;%3;%2;\n").arg(key).arg(line).arg(scene).toUtf8();
        expected[key] = QStringLiteral("%1|file %2 é|%3").arg(key).arg(line).arg(scene);
    }
    const QString file = writeFile(QStringLiteral("long.CSV"), text);
    QVERIFY(CIODataBase().importFile(file, f.gv));
    QSqlQuery query(QSqlDatabase::database(f.gv->connOBJ));
    QVERIFY(query.exec("SELECT key, file, scene FROM FNM ORDER BY key"));
    QStringList rows;
    while (query.next())
        rows << QStringLiteral("%1|%2|%3")
                    .arg(query.value(0).toInt())
                    .arg(query.value(1).toString(), query.value(2).toString());
    // The text of a row includes its line number, so the comparison shows which of several lines
    // with the same key was stored last.
    QCOMPARE(rows, QStringList(expected.values()));

    // A row that fails in the middle of a long run takes the whole file back.
    const QStringList before = dumpAll(f);
    // The failing row has 150 good ones before it and 49 after, and a deletion in another database
    // comes first, so both a half-applied run and a half-applied file would show.
    QByteArray failing = "GEN;APT;-;ukey;LFPG;\n";
    for (int line = 0; line < 200; ++line)
        failing += QStringLiteral("OBJ;FNM;+;%1;f;s;1;\n")
                       .arg(line == 150 ? QStringLiteral("abc") : QString::number(line + 500))
                       .toUtf8();
    writeFile(file, failing);
    f.prompts.asked.clear();
    QVERIFY(!CIODataBase().importFile(file, f.gv));
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().title, QStringLiteral("SQL Error"));
    QCOMPARE(dumpAll(f), before);
}

void TestCsv::longRunsStoreWhatLinesStore_data()
{
    everyTableImports_data();
}

void TestCsv::longRunsStoreWhatLinesStore()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    Fixture f;
    QVERIFY(f.valid);
    const Table& t = *CIODataBase::findTable(code, name);
    const QString connection = f.connection(t);
    // Enough rows for several statements of many rows each and a remainder applied line by line;
    // the rows hold NULLs, empty and non-empty blobs, accents and quotes.
    const int rows = 150;
    // The rows of the installation are removed, so that only the 150 generated ones are counted
    // and compared.
    QVERIFY(exec(connection, QStringLiteral("DELETE FROM \"%1\"").arg(t.table)));
    for (int seed = 1; seed <= rows; ++seed)
        QVERIFY(insertRow(connection, t, seed));
    QByteArray lines;
    {
        // The stream and the query live only in this block: the stream writes out its buffer when
        // it is destroyed, so the text is complete only after the block, and no SELECT is open
        // when the table is emptied.
        QSqlQuery query(QSqlDatabase::database(connection));
        QVERIFY(query.exec(t.selectSql()));
        QTextStream out(&lines);
        // Without this the stream would write in the encoding of the system, and the import
        // accepts only UTF-8.
        out.setCodec("UTF-8");
        QCOMPARE(CIODataBase::writeRows(out, t, query), rows);
    }
    const QString bulkFile = writeFile(QStringLiteral("bulk.CSV"), lines);
    // The same lines, each after a "-" line that matches no row: every line then runs alone.
    const QByteArray noMatch =
        CIODataBase::deleteLine(t, t.columns.first(), QStringLiteral("no such row")).toUtf8() + '\n';
    // The text ends with a line feed, so split() gives an empty last piece and the file ends with
    // one more "-" line that matches nothing.
    const QString oneByOneFile =
        writeFile(QStringLiteral("alone.CSV"), noMatch + lines.split('\n').join('\n' + noMatch));

    // Both files are imported into an empty table, one after the other, so the two results depend
    // on nothing but the way the lines were applied.
    QVERIFY(exec(connection, QStringLiteral("DELETE FROM \"%1\"").arg(t.table)));
    QVERIFY(CIODataBase().importFile(oneByOneFile, f.gv));
    const QList<QStringList> oneByOne = rowsOf(connection, t);
    QVERIFY(exec(connection, QStringLiteral("DELETE FROM \"%1\"").arg(t.table)));
    QVERIFY(CIODataBase().importFile(bulkFile, f.gv));
    const QList<QStringList> bulk = rowsOf(connection, t);
    // The number is checked first, because two empty results would be equal as well.
    QCOMPARE(bulk.size(), rows);
    QCOMPARE(bulk, oneByOne);
    QCOMPARE(f.prompts.count("warning"), 0);
}

void TestCsv::longRunFailureReadsAsALineFailure_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("lengthLimit"); // the database's longest value in bytes; 0 as it is
    QTest::addColumn<QString>("reason");
    QTest::newRow("text in an integer key") << "abc"
                                            << "f" << 0 << "datatype mismatch";
    QTest::newRow("value longer than the database takes")
        << "650" << QString(5000, QLatin1Char('x')) << 1000 << "too big";
}

void TestCsv::longRunFailureReadsAsALineFailure()
{
    QFETCH(QString, key);
    QFETCH(QString, fileName);
    QFETCH(int, lengthLimit);
    QFETCH(QString, reason);
    Fixture f;
    QVERIFY(f.valid);
    const QString bad = QStringLiteral("OBJ;FNM;+;%1;%2;s;1;\n").arg(key, fileName);
    // The bad line on its own, after a good one, gives the wording that the long run has to match.
    QByteArray alone = "GEN;APT;-;ukey;LFPG;\n" + bad.toUtf8();
    QByteArray inRun = "GEN;APT;-;ukey;LFPG;\n";
    for (int line = 0; line < 200; ++line)
        inRun +=
            line == 150 ? bad.toUtf8() : QStringLiteral("OBJ;FNM;+;%1;f;s;1;\n").arg(line + 500).toUtf8();
    // Qt has no call for SQLite's limits, so the test needs the library's own handle of the
    // connection that the import uses.
    sqlite3* obj = CSqliteStatement::handle(QSqlDatabase::database(f.gv->connOBJ));
    QVERIFY(obj);
    // Created before the dump so that its name is in the list; the loop then only replaces its
    // contents.
    const QString file = writeFile(QStringLiteral("fails.CSV"), alone);
    const QStringList before = dumpAll(f);
    QStringList reasons;
    for (const QByteArray& text : {alone, inRun}) {
        writeFile(file, text);
        f.prompts.asked.clear();
        // sqlite3_limit returns the value it replaces. It is put back right after the import,
        // before any check can leave the function and before the dump reads the database.
        const int oldLimit = lengthLimit > 0 ? sqlite3_limit(obj, SQLITE_LIMIT_LENGTH, lengthLimit) : 0;
        const bool applied = CIODataBase().importFile(file, f.gv);
        if (lengthLimit > 0)
            sqlite3_limit(obj, SQLITE_LIMIT_LENGTH, oldLimit);
        QVERIFY(!applied);
        QCOMPARE(f.prompts.asked.size(), 1);
        const CPromptRecorder::Asked& box = f.prompts.asked.first();
        QCOMPARE(box.title, QStringLiteral("SQL Error"));
        QVERIFY2(box.text.contains(QLatin1String("REPLACE INTO \"FNM\"")), qPrintable(box.text));
        // The statement differs; what the database said of the row does not.
        reasons << box.text.section(QLatin1Char(')'), -1).trimmed();
        // The reason is what follows the last ")" of the message, where the quoted statement ends.
        // It is cut off there because a statement for many rows is longer than one for a single
        // row.
        QVERIFY2(reasons.last().contains(reason), qPrintable(box.text));
        QCOMPARE(dumpAll(f), before);
    }
    // The user has to read the same reason whether the row was written alone or among many.
    QCOMPARE(reasons.last(), reasons.first());
}

void TestCsv::blankLinesAndLooseEndsAreRead()
{
    Fixture f;
    QVERIFY(f.valid);
    const Table& com = table("GEN", "COM");
    QVERIFY(insertRow(f.gv->connGEN, com, 1, {{"capt", "K"}, {"ckey", "C1"}}));
    const QList<QStringList> original = rowsOf(f.gv->connGEN, com, "capt", "K");
    QSqlQuery query(QSqlDatabase::database(f.gv->connGEN));
    QVERIFY(query.prepare(com.selectSql("capt")));
    query.addBindValue("K");
    QVERIFY(query.exec() && query.next());
    // The line is built by the export's own functions, so the test only adds the blanks and loose
    // ends around it. It already ends with ";", and the two more put behind it below add empty
    // fields.
    const QByteArray plus = (CIODataBase::replacePrefix(com) + CIODataBase::lineFromQuery(query)).toUtf8();
    query.finish();
    // A blank line between the "-" line and its "+" line, blanks around lines, extra empty
    // fields: the row comes back all the same.
    const QString file =
        writeFile(QStringLiteral("loose.CSV"), "  GEN;COM;-; capt ;K;\n\n \t\n\t" + plus + ";;\n\n");
    QVERIFY(CIODataBase().importFile(file, f.gv));
    QCOMPARE(rowsOf(f.gv->connGEN, com, "capt", "K"), asReimported(f.gv->connGEN, com, original));
    QCOMPARE(f.prompts.count("warning"), 0);
}

void TestCsv::crLfFile()
{
    Fixture f;
    QVERIFY(f.valid);
    // The checked-in file has CR LF line ends, upper-case hex, a leading blank and a key that
    // ends its line.
    const QString file = QStringLiteral(VANTOR_SOURCE_DIR "/tests/csv/crlf.CSV");
    // Guards the test's own data: a checkout that converted the line ends would leave nothing to
    // test here.
    QVERIFY(readFile(file).contains("\r\n"));
    QVERIFY(CIODataBase().importFile(file, f.gv));
    const QList<QStringList> wpt = rowsOf(f.gv->connWPT, table("WPT", "WPT"));
    QCOMPARE(wpt.size(), 1);
    QCOMPARE(wpt.first().at(15), QStringLiteral("text:LFPG"));
    // The number has to arrive as a real, since a text in its place would compare and sort
    // differently in SQL.
    QCOMPARE(wpt.first().at(9), QStringLiteral("real:174600"));
    QCOMPARE(wpt.first().at(3), QStringLiteral("text:Point é"));
    const QList<QStringList> pave = rowsOf(f.gv->connTXY, table("TXY", "Pave"));
    QCOMPARE(pave.size(), 1);
    QCOMPARE(pave.first().at(4), QStringLiteral("blob:00ff10ab"));
    // The file deletes LFPG, one of the 4 airports the installation starts with.
    QCOMPARE(rowCount(f.gv->connGEN, "APT"), 3);
    QCOMPARE(rowsOf(f.gv->connGEN, table("GEN", "APT"), "ukey", "LFPG").size(), 0);
    // The connection of an OSM database is named after its file, with "OSM:" in front; the import
    // leaves that name in the settings.
    QCOMPARE(f.gv->connOSM, QStringLiteral("OSM:OSM.db"));
}

void TestCsv::utf8LettersAndByteOrderMarkAreKept()
{
    Fixture f;
    QVERIFY(f.valid);
    // Letters of two, three and four bytes; the mark before the first line is no part of it.
    const QString name = QString::fromUtf8("Genève ✈ \xF0\x9D\x84\x9E");
    const QString file = writeFile(QStringLiteral("bom.CSV"),
                                   "\xEF\xBB\xBFWPT;WPT;-;ukey;KW1;\nWPT;WPT;+;1;W1;KW1;" + name.toUtf8() +
                                       ";FR;;E;1;2;174600;1290600;10;1.5;0;0;NAV;\n");
    // If the mark were kept, the first line would begin with a code other than WPT and the whole
    // file would be refused.
    QVERIFY(CIODataBase().importFile(file, f.gv));
    QCOMPARE(column(f.gv->connWPT, QStringLiteral("SELECT name FROM WPT WHERE ukey = ?"), {"KW1"}),
             QStringList{name});
    QCOMPARE(f.prompts.count("warning"), 0);
}

void TestCsv::refusalsInEnglish_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // Together with the next case this covers both forms of the count, "one invalid line" and "2
    // invalid lines", which the translation has to supply separately.
    QTest::newRow("not UTF-8") << QByteArray("GEN;APT;-;ukey;LFPG;\nGEN;APT;-;ukey;Gen\xE8ve;\n") << "CSV error"
                               << "holds one invalid line: nothing was imported.\nLine 2: the text is not "
                                  "valid UTF-8\n";
    QTest::newRow("too few fields") << QByteArray("GEN;APT;+;1;2\nGEN;COM;+;1\n") << "CSV error"
                                    << "holds 2 invalid lines: nothing was imported.\nLine 1: 5 fields "
                                       "instead of 53\n";
    QTest::newRow("unknown code") << QByteArray("gen;APT;+;x\n") << "SQL error"
                                  << "The database gen is unknown.\ngen;APT;+;x";
    QTest::newRow("OSM list without a name") << QByteArray("OSM\n") << "CSV error"
                                             << "The OSM list of line 1 names no database.";
}

void TestCsv::refusalsInEnglish()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, title);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.valid);
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(VANTOR_PROGRAM_DIR "/vantorscenery_en.qm")));
    // The translator is in place only while the import runs; the other tests compare the French
    // texts.
    QCoreApplication::installTranslator(&english);
    const bool applied = CIODataBase().importFile(writeFile(QStringLiteral("bad.CSV"), text), f.gv);
    QCoreApplication::removeTranslator(&english);
    QVERIFY(!applied);
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().title, title);
    QVERIFY2(f.prompts.asked.first().text.contains(message), qPrintable(f.prompts.asked.first().text));
}

void TestCsv::wholeTableDeletionAsks_data()
{
    QTest::addColumn<int>("answer");
    // NoButton stands for an empty answer queue: the recorder then presses the box's default
    // button.
    QTest::newRow("default button") << int(QMessageBox::NoButton);
    QTest::newRow("cancel") << int(QMessageBox::Cancel);
    // A value that none of the box's buttons has: anything but Ok has to count as a refusal.
    QTest::newRow("closed") << int(QMessageBox::Escape);
    QTest::newRow("ok") << int(QMessageBox::Ok);
}

void TestCsv::wholeTableDeletionAsks()
{
    QFETCH(int, answer);
    Fixture f;
    QVERIFY(f.valid);
    const Table& objLight = table("OBJ", "Light");
    // The table of the same name in TXY must keep its row when the one in OBJ is emptied.
    const Table& txyLight = table("TXY", "Light");
    QVERIFY(insertRow(f.gv->connOBJ, objLight, 1));
    QVERIFY(insertRow(f.gv->connOBJ, objLight, 2));
    QVERIFY(insertRow(f.gv->connTXY, txyLight, 3));
    // The deletion in GEN comes before the line that needs the question, so a refusal also shows
    // whether earlier lines had been applied already.
    const QString file = writeFile(QStringLiteral("light.CSV"), "GEN;APT;-;ukey;LFPG;\n"
                                                                "OBJ;Light;-;xk;;\n"
                                                                "OBJ;Light;+;1;2;3;4;5;6;7;8;9;10;11;12;\n");
    const QStringList before = dumpAll(f);
    const QList<QStringList> txyRows = rowsOf(f.gv->connTXY, txyLight);
    if (answer != QMessageBox::NoButton)
        f.prompts.buttons.enqueue(QMessageBox::StandardButton(answer));
    const bool applied = CIODataBase().importFile(file, f.gv);
    QVERIFY(!f.prompts.asked.isEmpty());
    const CPromptRecorder::Asked& question = f.prompts.asked.first();
    QCOMPARE(question.title, QStringLiteral("Attention"));
    QCOMPARE(
        question.text,
        QStringLiteral(
            "Vous allez effacer la totalité des données de la table OBJ/Light.\nVoulez vous continuer ?"));
    QCOMPARE(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(question.defaultButton, QMessageBox::Cancel);
    // The question comes first and then one message, either that the import is done or that it was
    // called off.
    QCOMPARE(f.prompts.asked.size(), 2);
    if (answer == QMessageBox::Ok) {
        QVERIFY(applied);
        QCOMPARE(f.prompts.asked.at(1).title, QStringLiteral("Importation"));
        // The two seeded rows are gone and the one row of the file is there.
        QCOMPARE(rowCount(f.gv->connOBJ, "Light"), 1);
        QCOMPARE(rowsOf(f.gv->connGEN, table("GEN", "APT"), "ukey", "LFPG").size(), 0);
        QCOMPARE(rowsOf(f.gv->connTXY, txyLight), txyRows);
    } else {
        QVERIFY(!applied);
        QCOMPARE(f.prompts.asked.at(1).what, QStringLiteral("information"));
        QCOMPARE(f.prompts.asked.at(1).title, QStringLiteral("Import"));
        QCOMPARE(f.prompts.asked.at(1).text, QStringLiteral("L'import a été annulé."));
        // Not even the line before the question was applied.
        QCOMPARE(dumpAll(f), before);
    }
}

void TestCsv::osmListDeletes()
{
    Fixture f;
    QVERIFY(f.valid);
    const QString osmPath = f.install.path(QStringLiteral("SQL/osm/osm_test.db"));
    QVERIFY(CDemoInstall::createDatabase(osmPath, QStringLiteral("OSM"), 0));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill-osm"));
        db.setDatabaseName(osmPath);
        QVERIFY(db.open());
        // ID1 is stored twice and one ident is empty, so the list has to delete all the rows of an
        // ident, not only the first.
        QVERIFY(exec("fill-osm", "INSERT INTO OSM_OBJ VALUES('ID1'), (''), ('ID2'), ('ID3'), ('ID1')"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill-osm"));
    // After the line "OSM" comes the file name of the database and then one ident per line. The
    // ordinary lines before it belong to the same import.
    const QString file =
        writeFile(QStringLiteral("osm.CSV"), "GEN;APT;-;ukey;LFPG;\nOSM\nosm_test.db\nID1\n\nID2\n");
    QVERIFY(CIODataBase().importFile(file, f.gv));
    QCOMPARE(f.gv->connOSM, QStringLiteral("OSM:osm_test.db"));
    QSqlQuery query(QSqlDatabase::database(f.gv->connOSM));
    QVERIFY(query.exec("SELECT Ident FROM OSM_OBJ"));
    QStringList left;
    while (query.next())
        left << query.value(0).toString();
    // Both rows of ID1, the one of ID2 and the one with the empty ident are gone.
    QCOMPARE(left, QStringList{"ID3"});
    // The OSM database is opened by the import itself, with the same journal as the others.
    QCOMPARE(column(f.gv->connOSM, QStringLiteral("PRAGMA journal_mode")), QStringList{"delete"});
    // SQLite reports FULL as 2.
    QCOMPARE(column(f.gv->connOSM, QStringLiteral("PRAGMA synchronous")), QStringList{"2"});
    QCOMPARE(rowsOf(f.gv->connGEN, table("GEN", "APT"), "ukey", "LFPG").size(), 0);
    QCOMPARE(f.prompts.last("information")->title, QStringLiteral("Importation"));
}

void TestCsv::osmListRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("parent folder") << "../GEN.db"
                                   << "n'est pas un simple nom de fichier";
    QTest::newRow("folder below") << "sub/x.db"
                                  << "n'est pas un simple nom de fichier";
    QTest::newRow("backslash") << "..\\x.db"
                               << "n'est pas un simple nom de fichier";
    // On Windows this means x.db in the current folder of drive C, so it is a path even without a
    // slash.
    QTest::newRow("drive") << "C:x.db"
                           << "n'est pas un simple nom de fichier";
    QTest::newRow("dot dot") << ".."
                             << "n'est pas un simple nom de fichier";
    // The folder is known only when the test runs, so the test puts it in place of the marker.
    QTest::newRow("absolute") << "@ROOT@/SQL/GEN.db"
                              << "n'est pas un simple nom de fichier";
    QTest::newRow("missing file") << "missing.db"
                                  << "La base de données OSM missing.db est introuvable";
    // GEN.db exists one folder higher and is open, but not in the OSM folder; the name must not
    // lead to the open database.
    QTest::newRow("name of an open connection") << "GEN.db"
                                                << "La base de données OSM GEN.db est introuvable";
    // This marker makes the test create a database of another kind; the expected text is then the
    // title of the box, not part of its message.
    QTest::newRow("not an OSM database") << "@NOTOSM@"
                                         << "SQL Error";
}

void TestCsv::osmListRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.valid);
    name.replace(QLatin1String("@ROOT@"), f.install.root());
    if (name == QLatin1String("@NOTOSM@")) {
        name = QStringLiteral("other.db");
        // The file opens as a database but was made for WPT, so the refusal comes only when the
        // SQL runs. It is created before the dump, which lists files.
        QVERIFY(CDemoInstall::createDatabase(f.install.path("SQL/osm/other.db"), QStringLiteral("WPT"), 0));
    }
    const QString file =
        writeFile(QStringLiteral("osm.CSV"), ("GEN;APT;-;ukey;LFPG;\nOSM\n" + name + "\nID1\n").toUtf8());
    const QStringList before = dumpAll(f);
    QVERIFY(!CIODataBase().importFile(file, f.gv));
    QCOMPARE(f.prompts.asked.size(), 1);
    const CPromptRecorder::Asked& box = f.prompts.asked.first();
    QVERIFY2(box.text.contains(message) || box.title == message, qPrintable(box.text));
    QCOMPARE(dumpAll(f), before);
    // SQLite creates a missing file when it opens one, so the import has to find out that the file
    // is absent before it opens anything.
    QVERIFY(!QFileInfo::exists(f.install.path("SQL/osm/missing.db")));
}

void TestCsv::importFilesGoesOnAfterAMissingFile()
{
    Fixture f;
    QVERIFY(f.valid);
    const QString first = writeFile(QStringLiteral("a.CSV"), "GEN;APT;-;ukey;LFPG;\n");
    const QString second = writeFile(QStringLiteral("b.CSV"), "GEN;APT;-;ukey;LFLL;\n");
    const QString missing = QStringLiteral("nowhere.CSV");
    // One entry of the queue is the answer to one dialog: here the user picks three files at once,
    // the middle one missing.
    f.prompts.files.enqueue({first, missing, second});
    CIODataBase io;
    io.importFiles(f.gv);
    QCOMPARE(io.settings, static_cast<CGlobalVar*>(f.gv));
    // The dialog that opens the files, then one message for each of the three.
    QCOMPARE(f.prompts.asked.size(), 4);
    QCOMPARE(f.prompts.asked.at(0).what, QStringLiteral("open"));
    QCOMPARE(f.prompts.asked.at(0).title, QStringLiteral("Ouvrir un fichier d'import"));
    QCOMPARE(f.prompts.asked.at(1).text, QStringLiteral("Importation terminée\n %1").arg(first));
    QCOMPARE(f.prompts.asked.at(2).what, QStringLiteral("warning"));
    QCOMPARE(f.prompts.asked.at(2).text, QStringLiteral("Impossible d'ouvrir le fichier nowhere.CSV"));
    QCOMPARE(f.prompts.asked.at(3).text, QStringLiteral("Importation terminée\n %1").arg(second));
    // Two of the 4 airports are deleted: the file after the missing one was imported too.
    QCOMPARE(rowCount(f.gv->connGEN, "APT"), 2);
}

void TestCsv::exportAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    // The order has to match the list of files and the switch in the test, which both go by this
    // index.
    const char* names[] = {"navaids", "waypoints", "project", "model"};
    for (int kind = 0; kind < 4; ++kind) {
        QTest::newRow(qPrintable(QStringLiteral("%1, no").arg(names[kind]))) << kind << int(QMessageBox::No);
        // With nothing queued the recorder presses the default button, and the old file has to
        // survive that.
        QTest::newRow(qPrintable(QStringLiteral("%1, default").arg(names[kind])))
            << kind << int(QMessageBox::NoButton);
        QTest::newRow(qPrintable(QStringLiteral("%1, yes").arg(names[kind])))
            << kind << int(QMessageBox::Yes);
    }
}

void TestCsv::exportAsksBeforeOverwriting()
{
    QFETCH(int, kind);
    QFETCH(int, answer);
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(insertRow(f.gv->connGEN, table("GEN", "NAV"), 1));
    QVERIFY(insertRow(f.gv->connWPT, table("WPT", "WPT"), 1));
    QVERIFY(insertRow(f.gv->connOBJ, table("OBJ", "FNM"), 1, {{"key", 1}, {"scene", "s1"}, {"scnno", 1}}));
    QVERIFY(insertRow(f.gv->connM3D, table("M3D", "MOD"), 1, {{"name", "M.SMF"}}));
    // The old project file can only be written if its folder exists.
    QVERIFY(f.gv->dirProject.mkdir("s1"));
    const QString files[] = {CIODataBase::navFileName(f.gv->dirWork, kDate),
                             CIODataBase::wptFileName(f.gv->dirWork, kDate),
                             CIODataBase::objFileName(f.gv->dirProject, "s1", kDate),
                             CIODataBase::m3dFileName(f.gv->dirWork, "M.SMF", kDate)};
    const QString file = files[kind];
    writeFile(file, "old\n");
    // Taken after the old file was written, so the list has to be the same whether the file is
    // replaced or kept.
    const QStringList before = filesUnder(f.install.root());
    if (answer != QMessageBox::NoButton)
        f.prompts.buttons.enqueue(QMessageBox::StandardButton(answer));
    CIODataBase io;
    bool written = false;
    switch (kind) {
    case 0:
        written = io.exportAllNAV(f.gv->connGEN, file);
        break;
    case 1:
        written = io.exportAllWPT(f.gv->connWPT, file);
        break;
    case 2:
        written = io.exportOBJ(f.gv->connOBJ, f.gv->dirProject, "s1", file);
        break;
    default:
        written = io.exportM3D(f.gv->connM3D, "M.SMF", file);
        break;
    }
    QVERIFY(!f.prompts.asked.isEmpty());
    const CPromptRecorder::Asked& question = f.prompts.asked.first();
    QCOMPARE(question.title, QStringLiteral("Attention"));
    QCOMPARE(question.text, QStringLiteral("Le fichier %1 existe déja.\nVoulez vous l'écraser ?").arg(file));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(written, answer == QMessageBox::Yes);
    // After a Yes a second message reports the export; after a No the question is the only dialog.
    if (written) {
        QCOMPARE(f.prompts.asked.size(), 2);
        QVERIFY(readFile(file) != "old\n");
    } else {
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(readFile(file), QByteArray("old\n"));
    }
    // Nothing else appears beside it: no temporary file is left behind.
    QCOMPARE(filesUnder(f.install.root()), before);
}

void TestCsv::unsafeNameWritesNothing_data()
{
    QTest::addColumn<bool>("project");
    QTest::addColumn<QString>("name");
    const QStringList names = {"",
                               ".",
                               "..",
                               "../x",
                               "a/b",
                               "a\\b",
                               "C:",
                               "tab\there",
                               QStringLiteral("bell\x07"),
                               QStringLiteral("del\x7f")};
    for (const QString& name : names) {
        // The names include an empty one and control characters, so the case is labelled with
        // their bytes in hexadecimal. Each name is tried as a scene and as a model.
        QTest::newRow(qPrintable("scene " + name.toUtf8().toHex())) << true << name;
        QTest::newRow(qPrintable("model " + name.toUtf8().toHex())) << false << name;
    }
}

void TestCsv::unsafeNameWritesNothing()
{
    QFETCH(bool, project);
    QFETCH(QString, name);
    Fixture f;
    QVERIFY(f.valid);
    // The rows exist, so only the name check stands between them and a file outside the folder.
    QVERIFY(insertRow(f.gv->connOBJ, table("OBJ", "FNM"), 1, {{"key", 1}, {"scene", name}, {"scnno", 1}}));
    QVERIFY(insertRow(f.gv->connM3D, table("M3D", "MOD"), 1, {{"name", name}}));
    const QStringList before = filesUnder(f.install.root());
    CIODataBase io;
    const bool written =
        project ? io.exportOBJ(f.gv->connOBJ, f.gv->dirProject, name,
                               CIODataBase::objFileName(f.gv->dirProject, name, kDate))
                : io.exportM3D(f.gv->connM3D, name, CIODataBase::m3dFileName(f.gv->dirWork, name, kDate));
    QVERIFY(!written);
    // The warning about the name has to be the only dialog, and the list of files below must not
    // have grown by a folder either.
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().what, QStringLiteral("warning"));
    QVERIFY(f.prompts.asked.first().text.startsWith(
        QStringLiteral("Le nom \"%1\" ne peut pas servir").arg(name)));
    QCOMPARE(filesUnder(f.install.root()), before);
}

void TestCsv::safePathComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("ident") << "LFPG" << true;
    QTest::newRow("model with dots") << "HANGAR.SMF" << true;
    // Only one and two dots have a meaning in a path; three are an ordinary name.
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("accent and blank") << "scène 1" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("colon") << "C:" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    // A text of one character with the code 0, which is not the same as the empty name above.
    QTest::newRow("nul") << QString(QChar(0)) << false;
    // U+0085 is a control character outside ASCII, so a test for codes below 32 would not be
    // enough.
    QTest::newRow("next line control") << QString(QChar(0x85)) << false;
}

void TestCsv::safePathComponent()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(CIODataBase::isSafePathComponent(name), safe);
}

void TestCsv::exportReportsWriteErrors()
{
    Fixture f;
    QVERIFY(f.valid);
    const Table& nav = table("GEN", "NAV");
    // Enough rows for the export to pass the 4096 bytes allowed further down.
    for (int seed = 1; seed <= 300; ++seed)
        QVERIFY(insertRow(f.gv->connGEN, nav, seed));
    const QString file = CIODataBase::navFileName(f.gv->dirWork, kDate);
    writeFile(file, "old\n");
    const QStringList before = filesUnder(f.install.root());

    // A full disk: writes past 4 KiB fail, the way they fail on a full file system.
    f.prompts.buttons.enqueue(QMessageBox::Yes);
    // Passing the size limit raises this signal, which ends the process by default. When it is
    // ignored, the write fails with an error that the export can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again
    // without special rights.
    rlimit small = previous;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = CIODataBase().exportAllNAV(f.gv->connGEN, file);
    // Limit and signal are put back before the first check, since a failing check leaves the
    // function and the limit holds for the whole process, the test's own output included.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!written);
    // The question about overwriting, answered with Yes, and then the warning.
    QCOMPARE(f.prompts.asked.size(), 2);
    QCOMPARE(f.prompts.asked.at(1).what, QStringLiteral("warning"));
    QCOMPARE(f.prompts.asked.at(1).title, QStringLiteral("Erreur CSV"));
    QCOMPARE(f.prompts.asked.at(1).text, QStringLiteral("Impossible d'écrire le fichier %1").arg(file));
    // Agreeing to overwrite is not enough to lose the old file: it is replaced only when the new
    // one is complete.
    QCOMPARE(readFile(file), QByteArray("old\n"));
    QCOMPARE(filesUnder(f.install.root()), before);

    // A file that cannot be opened: its folder is a plain file.
    f.prompts.asked.clear();
    // The path treats a plain file as a folder, so opening fails whatever rights the user has.
    const QString blocked = writeFile(f.install.path("work/blocked"), "") + QStringLiteral("/NAV.CSV");
    QVERIFY(!CIODataBase().exportAllNAV(f.gv->connGEN, blocked));
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().title, QStringLiteral("Erreur CSV"));
    QCOMPARE(f.prompts.asked.first().text,
             QStringLiteral("exportNAV: Impossible d'ouvrir le fichier %1").arg(blocked));
}

void TestCsv::exportRefusesUnrepresentableValues()
{
    Fixture f;
    QVERIFY(f.valid);
    // The format has no escape: a ";" would shift every later field of the row on import.
    QVERIFY(insertRow(f.gv->connWPT, table("WPT", "WPT"), 1));
    QVERIFY(insertRow(f.gv->connWPT, table("WPT", "WPT"), 2, {{"name", "A;B"}}));
    const QString file = CIODataBase::wptFileName(f.gv->dirWork, kDate);
    // The first row could be written, but one that cannot stops the whole export and no file
    // appears.
    QVERIFY(!CIODataBase().exportAllWPT(f.gv->connWPT, file));
    QCOMPARE(f.prompts.asked.size(), 1);
    QVERIFY2(f.prompts.asked.first().text.contains(QStringLiteral("ne peut pas être exportée")),
             qPrintable(f.prompts.asked.first().text));
    QVERIFY(!QFileInfo::exists(file));

    // Nor may a key that the import would read differently.
    f.prompts.asked.clear();
    QString text;
    QTextStream out(&text);
    // An empty key would make the import delete the whole table; in the next two, the ";" would
    // end the key early and the blank at its end would be lost when the field is trimmed.
    QCOMPARE(CIODataBase::writeBlock(out, table("GEN", "APT"), QString(), {}), -1);
    QCOMPARE(CIODataBase::writeBlock(out, table("GEN", "APT"), QStringLiteral("K;X"), {}), -1);
    QCOMPARE(CIODataBase::writeBlock(out, table("GEN", "APT"), QStringLiteral("K "), {}), -1);
    QCOMPARE(f.prompts.count("warning"), 3);
    QVERIFY(text.isEmpty());
    // The result is the number of rows written, so a block without rows gives 0 and still holds
    // its "-" line.
    QCOMPARE(CIODataBase::writeBlock(out, table("GEN", "APT"), QStringLiteral("K"), {}), 0);
    out.flush();
    QCOMPARE(text, QStringLiteral("GEN;APT;-;ukey;K;\n"));
}

void TestCsv::exportWithoutRowsOrProject()
{
    Fixture f;
    QVERIFY(f.valid);
    const QStringList before = filesUnder(f.install.root());
    CIODataBase io;
    // An empty table gives no file and no dialog, unlike a project or a model that is not found.
    QVERIFY(!io.exportAllNAV(f.gv->connGEN, CIODataBase::navFileName(f.gv->dirWork, kDate)));
    QVERIFY(f.prompts.asked.isEmpty());
    QVERIFY(!io.exportOBJ(f.gv->connOBJ, f.gv->dirProject, "nothere",
                          CIODataBase::objFileName(f.gv->dirProject, "nothere", kDate)));
    QCOMPARE(f.prompts.asked.last().title, QStringLiteral("Erreur SQL"));
    QCOMPARE(f.prompts.asked.last().text,
             QStringLiteral("Impossible de trouver le projet nothere dans la base de donnée %1")
                 .arg(f.gv->connOBJ));
    // The apostrophe would end a text put into the statement; the expected answer is "not found"
    // and not an SQL error.
    QVERIFY(!io.exportM3D(f.gv->connM3D, "X'.SMF", CIODataBase::m3dFileName(f.gv->dirWork, "X'.SMF", kDate)));
    QCOMPARE(
        f.prompts.asked.last().text,
        QStringLiteral("Impossible de trouver l'objet X'.SMF dans la base de donnée %1").arg(f.gv->connM3D));
    QCOMPARE(filesUnder(f.install.root()), before);
}

void TestCsv::fileNames()
{
    const QDir work(QStringLiteral("/inst/work"));
    QCOMPARE(CIODataBase::navFileName(work, kDate), QStringLiteral("/inst/work/NAV_GEN_131208.CSV"));
    QCOMPARE(CIODataBase::wptFileName(work, kDate), QStringLiteral("/inst/work/WPT_WPT_131208.CSV"));
    QCOMPARE(CIODataBase::objFileName(QDir("/inst/projects"), "lfpg_hangars", kDate),
             QStringLiteral("/inst/projects/lfpg_hangars/OBJ_LFPG_HANGARS_131208.CSV"));
    QCOMPARE(CIODataBase::airportFileName(QDir("/inst/projects"), "LFPG", "ALL", kDate),
             QStringLiteral("/inst/projects/LFPG/LFPG_ALL_131208.CSV"));
    // Airport names keep their letter case in folder and file name, unlike the scene above.
    QCOMPARE(CIODataBase::airportFileName(QDir("/inst/projects"), "lfpg", "TXY", kDate),
             QStringLiteral("/inst/projects/lfpg/lfpg_TXY_131208.CSV"));
    QCOMPARE(CIODataBase::nightModelName("HANGAR.SMF"), QStringLiteral("HANGARN.SMF"));
    // The N goes in front of every point, so a name with two points gets two; a name without a
    // point stays as it is.
    QCOMPARE(CIODataBase::nightModelName("A.B.C"), QStringLiteral("AN.BN.C"));
    QCOMPARE(CIODataBase::nightModelName("HANGAR"), QStringLiteral("HANGAR"));
}

// The recorder answers the dialogs, so a QCoreApplication without windows is enough. The class is
// defined in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
