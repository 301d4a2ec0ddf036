/*
 * Runs the airport export of CAirport against a test installation and compares the CSV files, the
 * recorded prompts and the database with exact expectations. A test builds its own Fixture, may
 * alter the database or settings, shows an airport with selectAirportData, may edit the form
 * models, and then calls exportAirport with a kind: 0 for the whole airport, 1 to 4 for APT, RWY,
 * ILS or COM alone. That order matters, because the export works on what the models hold, pending
 * edits included. The helpers at the top pick lines out of an exported file, read table rows with
 * their storage classes, and edit models as the forms would. Some tests also feed the file back
 * through CIODataBase::importFile, and those about refused or failed exports compare the list of
 * paths before and after.
 */
#include "cairport.h"
#include "ciodatabase.h"
#include "cpromptrecorder.h"
#include "csceneryglobalvar.h"
#include "ctaxiscene.h"
#include "cairportfixture.h"
#include "ctestinstall.h"
#include "testfiles.h"
#include "testsql.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// Readable rows in failure messages.
char* toString(const QStringList& row)
{
    // Qt Test frees the returned text with delete[], so it has to come from new[], which qstrdup
    // uses. A pointer into the temporary byte array would dangle as soon as this statement ends.
    return qstrdup(row.join(QLatin1Char('|')).toUtf8().constData());
}

namespace {

constexpr qint64 kClock = 1386500000; // 8 December 2013, around 11:00 in Europe
// The day of kClock as year, month and day with two digits each, the way it ends the exported file
// names. It must change together with kClock.
const QString kDate = QStringLiteral("131208");

// The airport fixture with its project folder, and the statements these tests run.
class Fixture : public CAirportFixture
{
public:
    // The base class gets the fixed clock, so the date in the file names does not depend on the
    // day the tests run.
    Fixture() : CAirportFixture(kClock)
    {
        // The project folder lies under the test installation, so a listing of install.root() also
        // shows whatever an export writes here.
        settings->dirProject.setPath(install.path(QStringLiteral("projects")));
    }

    // An empty connection name means the GEN database of the fixture. Only the test that imports
    // into a copy passes another name.
    bool exec(const QString& sql, const QVariantList& values = {}, const QString& connection = QString())
    {
        return TestSql::exec(connection.isEmpty() ? gen() : QSqlDatabase::database(connection), sql, values);
    }

    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        return TestSql::scalar(gen(), sql, values);
    }

    // Read from the settings at each call, so projects() and file() follow when a test points
    // dirProject elsewhere.
    QString projects() const { return settings->dirProject.path(); }
    QString file(const QString& ident, const char* label) const
    {
        // file("LFPG", "ALL") gives <projects>/LFPG/LFPG_ALL_131208.CSV: the ident names both the
        // folder and the start of the file name. The four values are filled in by one arg() call,
        // so a percent sign inside a value is not taken for a placeholder.
        return QStringLiteral("%1/%2/%2_%3_%4.CSV").arg(projects(), ident, QLatin1String(label), kDate);
    }
};

using TestFiles::filesUnder;
using TestFiles::linesOf;
using TestFiles::readFile;

// True when the file could be opened and took the whole text. Leaving the function destroys the
// QFile, which flushes and closes it, so the content is on disk before the caller goes on.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Every file and folder under dir.
// The lines of one table's block: its "-" line and the "+" lines that follow it.
QStringList block(const QStringList& lines, const QString& table)
{
    QStringList out;
    // The closing semicolon makes the table name match as a whole field. The sign comes after it,
    // so the "-" line and the "+" lines both match.
    const QString head = QStringLiteral("GEN;%1;").arg(table);
    for (const QString& line : lines) {
        if (line.startsWith(head))
            out << line;
    }
    return out;
}

// The "+" line of a table whose field (counted in the whole line) holds value.
QString lineWith(const QStringList& lines, const QString& table, int field, const QString& value)
{
    // Fields 0 to 2 are the database, the table and the sign, so column n of the table is field 3
    // + n. For COM the name is column 3, and callers pass 3 + 3 = 6.
    for (const QString& line : block(lines, table)) {
        const QStringList fields = line.split(QLatin1Char(';'));
        // value() gives an empty string for an index past the end, so a short line simply does not
        // match. The first matching line wins, and an empty result means that there was none.
        if (fields.value(2) == QLatin1String("+") && fields.value(field) == value)
            return line;
    }
    return QString();
}

// Rows of a table whose column equals key, in table order, each value with its storage class; reals
// with every digit they have.
QList<QStringList> storedRows(const QString& connection, const QString& table, const QString& column,
                              const QString& key, bool keyEquals = true)
{
    QSqlDatabase db = QSqlDatabase::database(connection);
    // The column list comes from the database itself, so the comparison covers columns that no
    // test names.
    const QSqlRecord columns = db.record(table);
    QStringList select;
    for (int i = 0; i < columns.count(); ++i)
        select << QStringLiteral("typeof(\"%1\"), \"%1\"").arg(columns.fieldName(i));
    QSqlQuery query(db);
    // Table and column names cannot be bound as parameters, so they are put into the text, while
    // the key is bound. With keyEquals false the same query gives the rows of the other airports;
    // SQL leaves out rows whose key is NULL in both forms.
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE \"%3\" %4 ?")
                      .arg(select.join(QLatin1Char(',')), table, column,
                           keyEquals ? QStringLiteral("=") : QStringLiteral("<>")));
    query.addBindValue(key);
    QList<QStringList> rows;
    // A failed query gives an empty list and a line in the test log, so callers that expect rows
    // check for emptiness themselves.
    if (!query.exec()) {
        qWarning() << query.lastQuery() << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < columns.count(); ++i) {
            // Each column was selected as a pair, type first: column 3 has its type at index 6 and
            // its value at index 7.
            const QString type = query.value(2 * i).toString();
            const QVariant value = query.value(2 * i + 1);
            // The storage class goes in front because SQLite may hold the same digits as integer,
            // real or text, and toString() would make them look alike. Seventeen significant
            // digits are enough to tell any two different doubles apart.
            row << type + QLatin1Char(':') +
                       (type == QLatin1String("real") ? QString::number(value.toDouble(), 'g', 17)
                                                      : value.toString());
        }
        rows << row;
    }
    // Sorting by the joined text makes two databases comparable whatever order their rows are
    // stored in.
    std::sort(rows.begin(), rows.end(),
              [](const QStringList& a, const QStringList& b) { return a.join('|') < b.join('|'); });
    return rows;
}

// What an exchange file keeps of stored rows: a NULL comes back as the empty text, a real with the
// 15 significant digits it is written with.
QList<QStringList> asReimported(QList<QStringList> rows)
{
    for (QStringList& row : rows) {
        for (QString& value : row) {
            // A NULL is listed as "null:" with nothing after the colon. The exchange file has just
            // an empty field for it, which the import stores as empty text, hence "text:".
            if (value == QLatin1String("null:"))
                value = QStringLiteral("text:");
            else if (value.startsWith(QLatin1String("real:")))
                value =
                    QStringLiteral("real:") +
                    QString::number(QString::number(value.mid(5).toDouble(), 'g', 15).toDouble(), 'g', 17);
        }
    }
    // Changed values can change the order of the joined texts, so the rows are sorted again by the
    // rule of storedRows.
    std::sort(rows.begin(), rows.end(),
              [](const QStringList& a, const QStringList& b) { return a.join('|') < b.join('|'); });
    return rows;
}

// Finds the first row whose field holds value and gives -1 when there is none. It compares the
// edit role, so pending edits count as well as stored values.
int modelRow(const QSqlTableModel* model, const char* field, const QString& value)
{
    const int column = model->fieldIndex(QLatin1String(field));
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, column), Qt::EditRole).toString() == value)
            return row;
    }
    return -1;
}

void setValue(QSqlTableModel* model, int row, const char* field, const QVariant& v)
{
    // A failed check returns from this helper only. The running test is marked as failed, but its
    // body goes on with the next statement.
    QVERIFY2(model->setData(model->index(row, model->fieldIndex(QLatin1String(field))), v), field);
}

// Picks a type in a combo box bound to the type column the way the airport form binds it, and lets
// the form's mapper write it to the model.
void chooseInForm(QSqlRelationalTableModel* model, QDataWidgetMapper* mapper, int row, int column,
                  const QString& name)
{
    // The relation model holds the type names with their ids. The combo box shows the name column,
    // while the main model has to end up with the id.
    QSqlTableModel* lookup = model->relationModel(column);
    QComboBox combo;
    combo.setModel(lookup);
    combo.setModelColumn(lookup->fieldIndex(QStringLiteral("name")));
    // The mapping and the row come before the choice: setCurrentIndex on the mapper fills the
    // mapped widgets from the model and would overwrite a type picked earlier.
    mapper->addMapping(&combo, column);
    mapper->setCurrentIndex(row);
    const int item = combo.findText(name);
    QVERIFY2(item >= 0, qPrintable(name));
    combo.setCurrentIndex(item);
    // submit() takes the value from the combo box into the model. Whether the change also reaches
    // the database is up to the model's edit strategy.
    QVERIFY(mapper->submit());
    // The combo box is local while the mapper belongs to the airport, so the mapping is taken out
    // before the box is destroyed.
    mapper->removeMapping(&combo);
}

// The LFPG export of the demo installation, as it must read.
const QString kAptDelete = QStringLiteral("GEN;APT;-;ukey;LFPG;");
// COM, RWY and ILS are keyed on the column that refers to the airport (capt, rapt, iapt), so one
// "-" line stands for all rows of LFPG in that table.
const QString kComDelete = QStringLiteral("GEN;COM;-;capt;LFPG;");
const QString kRwyDelete = QStringLiteral("GEN;RWY;-;rapt;LFPG;");
const QString kIlsDelete = QStringLiteral("GEN;ILS;-;iapt;LFPG;");
// Columns start at field 3: the name is column 4, thus field 7, and the type id 2 is column 8,
// thus field 11. Empty columns keep their place, which is why the long runs of semicolons must
// stay exact.
const QString kAptLine = QStringLiteral("GEN;APT;+;65703;LFPG;;LFPG;Paris Charles de Gaulle;FR;;;2;"
                                        "176434.9992;9172.0008;392;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;2;;;;;");
const QString kComAtis =
    QStringLiteral("GEN;COM;+;65703;C000003;LFPG;DE GAULLE ATIS;128;127.125;;;;;176434.9992;9172.0008;");
const QString kComTower =
    QStringLiteral("GEN;COM;+;65703;C000001;LFPG;DE GAULLE TOUR;1;119.25;;;;;176434.9992;9172.0008;");
const QString kIls26R =
    QStringLiteral("GEN;ILS;+;65703;I000004;LFPG;26R;GAU;ILS 26R;1;176488.4484;9045.2484;392;110.1;3;0;18;");

// What a test row does to the form between showing the airport and exporting it. The values travel
// through the test table as int, because the enum is not registered as a metatype.
enum Edit { Stored, ChosenInForm, OtherFieldEdited, WaitingForDeletion };

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test itself but fills the table for the slot of the same name, which then runs once for each
// row and builds a new Fixture each time.
class TestAptExport : public QObject
{
    Q_OBJECT

private slots:
    void wholeAirport();
    void oneTable_data();
    void oneTable();
    void fileName_data();
    void fileName();
    void typeIdsNotNames_data();
    void typeIdsNotNames();
    void unsubmittedChangesAreExported();
    void reimportIntoACopyGivesTheRowsBack();
    void overwriteAsksFirst_data();
    void overwriteAsksFirst();
    void unsafeIdentWritesNothing_data();
    void unsafeIdentWritesNothing();
    void noAirportKeyWritesNothing_data();
    void noAirportKeyWritesNothing();
    void writeFailureIsReported_data();
    void writeFailureIsReported();
};

void TestAptExport::wholeAirport()
{
    Fixture f;
    QVERIFY(f.valid);
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    // The folder must be absent at first, otherwise the checks below would not show that the
    // export creates it.
    QVERIFY(!QFileInfo::exists(f.projects() + QStringLiteral("/LFPG")));

    QVERIFY(f.airport->exportAirport(0));
    const QString file = f.file(QStringLiteral("LFPG"), "ALL");
    QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));

    const QByteArray bytes = readFile(file);
    QVERIFY(bytes.endsWith('\n'));
    // Lines end with a bare line feed on each platform, so a carriage return anywhere is a
    // failure.
    QVERIFY(!bytes.contains('\r'));
    const QStringList lines = linesOf(file);
    // APT, three frequencies sorted by name, two runways, two ILS, each block after its "-" line.
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.at(0), kAptDelete);
    QCOMPARE(lines.at(1), kAptLine);
    QCOMPARE(lines.at(2), kComDelete);
    QCOMPARE(lines.at(3), kComAtis);
    QVERIFY(lines.at(4).startsWith(QLatin1String("GEN;COM;+;65703;C000002;LFPG;DE GAULLE SOL;4;121.8;")));
    QCOMPARE(lines.at(5), kComTower);
    QCOMPARE(lines.at(6), kRwyDelete);
    QVERIFY(lines.at(7).startsWith(QLatin1String("GEN;RWY;+;1;LFPG;13829;148;1;")));
    QVERIFY(lines.at(8).startsWith(QLatin1String("GEN;RWY;+;2;LFPG;8858;197;1;")));
    QCOMPARE(lines.at(9), kIlsDelete);
    QCOMPARE(lines.at(10), kIls26R);
    QVERIFY(lines.at(11).startsWith(QLatin1String("GEN;ILS;+;65703;I000005;LFPG;27L;CGN;ILS 27L;")));

    // Every "+" line carries each column of its table once, followed by ";".
    const QHash<QString, int> columns = {{"APT", 50}, {"COM", 12}, {"RWY", 71}, {"ILS", 14}};
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.at(2) == QLatin1String("+"))
            QCOMPARE(line.count(QLatin1Char(';')), 3 + columns.value(fields.at(1)));
    }
    // The type ids, not the names the forms show: atyp is column 8 of APT, ctyp column 4 of COM.
    QCOMPARE(lines.at(1).split(QLatin1Char(';')).at(3 + 8), QStringLiteral("2"));
    QStringList comTypes;
    for (int i = 3; i <= 5; ++i)
        comTypes << lines.at(i).split(QLatin1Char(';')).at(3 + 4);
    // The order follows the names: ATIS has type 128, SOL 4 and TOUR 1.
    QCOMPARE(comTypes, QStringList({"128", "4", "1"}));
    // The runway ends as the table holds them, at their column numbers.
    const QStringList runway = lines.at(7).split(QLatin1Char(';'));
    // The two runway ends are columns 13 and 42, so they stand in fields 16 and 45.
    QCOMPARE(runway.at(3 + 13), QStringLiteral("26R"));
    QCOMPARE(runway.at(3 + 42), QStringLiteral("08L"));

    // A successful export into a new folder asks nothing and reports once, with the full path of
    // the file.
    QCOMPARE(f.prompts.asked.size(), 1);
    const CPromptRecorder::Asked& done = f.prompts.asked.first();
    QCOMPARE(done.what, QStringLiteral("information"));
    QVERIFY(done.title.isEmpty());
    QCOMPARE(done.text, QStringLiteral("Les données de l'aéroport LFPG ont été ajoutées dans %1").arg(file));
    QCOMPARE(done.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Nothing but the file in the new folder: no temporary file is left behind.
    QCOMPARE(filesUnder(f.projects()), QStringList({f.projects() + QStringLiteral("/LFPG"), file}));
}

void TestAptExport::oneTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    // The number is the kind passed to exportAirport, and the last value is the count of "+" lines
    // expected for LFPG.
    QTest::newRow("APT") << 1 << "APT"
                         << "APT" << 1;
    QTest::newRow("RWY") << 2 << "RWY"
                         << "RWY" << 2;
    QTest::newRow("ILS") << 3 << "ILS"
                         << "ILS" << 2;
    QTest::newRow("COM") << 4 << "COM"
                         << "COM" << 3;
}

void TestAptExport::oneTable()
{
    QFETCH(int, kind);
    QFETCH(QString, label);
    QFETCH(QString, table);
    QFETCH(int, rows);
    Fixture f;
    QVERIFY(f.valid);
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    // The whole airport is exported first to give the reference for the single table. Its bytes
    // are kept to show afterwards that the second export left that file alone.
    QVERIFY(f.airport->exportAirport(0));
    const QString all = f.file(QStringLiteral("LFPG"), "ALL");
    const QByteArray allBytes = readFile(all);

    QVERIFY(f.airport->exportAirport(kind));
    const QString file = f.file(QStringLiteral("LFPG"), qPrintable(label));
    const QStringList lines = linesOf(file);
    // The table's block alone, the same as in the whole airport's file.
    QCOMPARE(lines.size(), 1 + rows);
    QCOMPARE(lines.at(0),
             QStringLiteral("GEN;%1;-;%2;LFPG;").arg(table, CIODataBase::findTable("GEN", table)->keyColumn));
    QCOMPARE(lines, block(linesOf(all), table));
    // Another kind on the same day is another file: the first one is neither asked about nor changed.
    QCOMPARE(readFile(all), allBytes);
    QCOMPARE(f.prompts.count("question"), 0);
    // One message for each of the two exports.
    QCOMPARE(f.prompts.count("information"), 2);
    QCOMPARE(f.prompts.last("information")->text,
             QStringLiteral("Les données de l'aéroport LFPG ont été ajoutées dans %1").arg(file));
}

void TestAptExport::fileName_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<qint64>("clock");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::newRow("whole") << "LFPG" << kClock << 0 << "LFPG/LFPG_ALL_131208.CSV";
    QTest::newRow("ident kept in lower case") << "lfpg" << kClock << 4 << "lfpg/lfpg_COM_131208.CSV";
    QTest::newRow("accent") << "LFÉÈ" << kClock << 2 << "LFÉÈ/LFÉÈ_RWY_131208.CSV";
    // 1709208000 is noon UTC on 29 February 2024, so the local date is the same in nearly all time
    // zones.
    QTest::newRow("leap day") << "LFPG" << qint64(1709208000) << 3 << "LFPG/LFPG_ILS_240229.CSV";
}

void TestAptExport::fileName()
{
    QFETCH(QString, ident);
    QFETCH(qint64, clock);
    QFETCH(int, kind);
    QFETCH(QString, path);
    Fixture f;
    QVERIFY(f.valid);
    // Only iden changes; the row keeps the key LFPG, by which it is still selected below. A path
    // built from the key instead of the ident would therefore fail. The update must come before
    // the selection, which loads the row into the model.
    QVERIFY(f.exec("UPDATE APT SET iden = ? WHERE ukey = 'LFPG'", {ident}));
    // The replaced clock has to be in place before the export, which takes the date for the file
    // name from it.
    f.airport->clock = [clock] { return clock; };
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    QVERIFY(f.airport->exportAirport(kind));
    const QString file = f.projects() + QLatin1Char('/') + path;
    // The complete listing is compared, so a file under a second spelling or date would be noticed
    // too.
    QCOMPARE(filesUnder(f.projects()), QStringList({QFileInfo(file).path(), file}));
    QCOMPARE(f.prompts.last("information")->text,
             QStringLiteral("Les données de l'aéroport %1 ont été ajoutées dans %2").arg(ident, file));
}

void TestAptExport::typeIdsNotNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("setup"); // run on the database before the airport is shown
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("chosen"); // the type picked in the form
    QTest::addColumn<QString>("expected");

    const QString apt = QStringLiteral("APT");
    const QString com = QStringLiteral("COM");
    QTest::newRow("APT as stored") << apt << "" << int(Stored) << ""
                                   << "2";
    QTest::newRow("APT heliport stored") << apt << "UPDATE APT SET atyp = 4" << int(Stored) << ""
                                         << "4";
    QTest::newRow("APT heliport chosen in the form") << apt << "" << int(ChosenInForm) << "Heliport"
                                                     << "4";
    QTest::newRow("APT unknown chosen in the form") << apt << "" << int(ChosenInForm) << "Unknown"
                                                    << "0";
    QTest::newRow("APT name edited") << apt << "" << int(OtherFieldEdited) << ""
                                     << "2";
    // An id that has no name in the lookup table must still come out as the id, not as an empty
    // field.
    QTest::newRow("APT id without lookup row") << apt << "UPDATE APT SET atyp = 3" << int(Stored) << ""
                                               << "3";
    QTest::newRow("APT id without lookup row, name edited")
        << apt << "UPDATE APT SET atyp = 3" << int(OtherFieldEdited) << ""
        << "3";
    QTest::newRow("APT without type") << apt << "UPDATE APT SET atyp = NULL" << int(Stored) << ""
                                      << "";

    // Limits the update to the one frequency the COM rows look at. The leading space separates it
    // from the statement it is appended to.
    const QString sol = QStringLiteral(" WHERE cnam = 'DE GAULLE SOL'");
    QTest::newRow("COM as stored") << com << "" << int(Stored) << ""
                                   << "4";
    QTest::newRow("COM tower chosen in the form") << com << "" << int(ChosenInForm) << "Tower"
                                                  << "1";
    QTest::newRow("COM frequency edited") << com << "" << int(OtherFieldEdited) << ""
                                          << "4";
    QTest::newRow("COM id without lookup row") << com << "UPDATE COM SET ctyp = 3" + sol << int(Stored) << ""
                                               << "3";
    QTest::newRow("COM id without lookup row, frequency edited")
        << com << "UPDATE COM SET ctyp = 6" + sol << int(OtherFieldEdited) << ""
        << "6";
    // A row marked for deletion but not yet submitted is still exported, as it is still in the
    // table.
    QTest::newRow("COM waiting for deletion") << com << "" << int(WaitingForDeletion) << ""
                                              << "4";
}

void TestAptExport::typeIdsNotNames()
{
    QFETCH(QString, table);
    QFETCH(QString, setup);
    QFETCH(int, edit);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.valid);
    if (!setup.isEmpty())
        QVERIFY(f.exec(setup));
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFPG"));
    const bool isApt = table == QLatin1String("APT");
    QSqlRelationalTableModel* model = isApt ? a->aptModel() : a->comModel();
    QDataWidgetMapper* mapper = isApt ? a->aptMapper() : a->comMapper();
    // The type is column 8 of APT (atyp) and column 4 of COM (ctyp), the same numbers as in the
    // exported line.
    const int typeColumn = isApt ? 8 : 4;
    const int row = isApt ? 0 : modelRow(model, "cnam", QStringLiteral("DE GAULLE SOL"));
    QVERIFY(row >= 0);
    // The default inner join of QSqlRelationalTableModel drops rows whose id has no lookup row.
    // The count shows that they are still in the model, so the export is tested on a row that is
    // really there.
    QCOMPARE(model->rowCount(), isApt ? 1 : 3);

    switch (edit) {
    case ChosenInForm:
        chooseInForm(model, mapper, row, typeColumn, chosen);
        // The default display role gives the name, for instance Heliport, while the file must say
        // 4. This makes sure the name is what the model shows before the export.
        QCOMPARE(model->data(model->index(row, typeColumn)).toString(), chosen);
        break;
    case OtherFieldEdited:
        if (isApt)
            setValue(model, row, "name", QStringLiteral("Roissy"));
        else
            setValue(model, row, "frq1", 121.6);
        break;
    case WaitingForDeletion:
        QVERIFY(model->removeRow(row));
        // The row stays in the model until the changes are submitted, so the count is still 3.
        QCOMPARE(model->rowCount(), 3);
        break;
    default:
        break;
    }

    QVERIFY(a->exportAirport(isApt ? 1 : 4));
    const QString file = f.file(QStringLiteral("LFPG"), qPrintable(table));
    const QStringList lines = linesOf(file);
    // The "-" line plus one airport, or plus three frequencies.
    QCOMPARE(lines.size(), isApt ? 2 : 4);
    const QString line = isApt ? lines.at(1) : lineWith(lines, table, 3 + 3, QStringLiteral("DE GAULLE SOL"));
    QVERIFY2(!line.isEmpty(), qPrintable(lines.join('\n')));
    QCOMPARE(line.split(QLatin1Char(';')).at(3 + typeColumn), expected);

    // Importing the file stores the id in the database.
    QVERIFY(CIODataBase().importFile(file, f.settings));
    const QString stored =
        isApt ? QStringLiteral("SELECT atyp, typeof(atyp) FROM APT WHERE ukey = 'LFPG'")
              : QStringLiteral("SELECT ctyp, typeof(ctyp) FROM COM WHERE cnam = 'DE GAULLE SOL'");
    QSqlQuery query(f.gen());
    QVERIFY(query.exec(stored) && query.next());
    QCOMPARE(query.value(0).toString(), expected);
    // The file does not tell NULL from empty text, so an airport without a type comes back as
    // text. An id must come back as an integer, since text "2" would look the same in toString().
    QCOMPARE(query.value(1).toString(),
             expected.isEmpty() ? QStringLiteral("text") : QStringLiteral("integer"));
    // A second row would mean that the import added to the old rows instead of replacing them.
    QVERIFY(!query.next());
}

void TestAptExport::unsubmittedChangesAreExported()
{
    Fixture f;
    QVERIFY(f.valid);
    CAirport* a = f.airport;
    a->selectAirportData(QStringLiteral("LFPG"));
    // The new runway takes the clock as its key, so it is found below by the text 1386500000 in
    // field 3. Its ends start as 27 and 09.
    a->newRwy();
    a->rwyDirty = true;
    setValue(a->aptModel(), 0, "name", QStringLiteral("Roissy"));
    const int sol = modelRow(a->comModel(), "cnam", QStringLiteral("DE GAULLE SOL"));
    setValue(a->comModel(), sol, "frq1", 121.6);

    QVERIFY(a->exportAirport(0));
    const QStringList lines = linesOf(f.file(QStringLiteral("LFPG"), "ALL"));
    // The 12 lines of the stored airport plus the runway that exists only in the form.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.at(1).split(QLatin1Char(';')).at(3 + 4), QStringLiteral("Roissy"));
    QVERIFY(lineWith(lines, "COM", 3 + 3, "DE GAULLE SOL")
                .startsWith(QLatin1String("GEN;COM;+;65703;C000002;LFPG;DE GAULLE SOL;4;121.6;")));
    const QString added = lineWith(lines, "RWY", 3, QString::number(kClock));
    QVERIFY2(!added.isEmpty(), qPrintable(lines.join('\n')));
    const QStringList fields = added.split(QLatin1Char(';'));
    // Three leading fields, 71 columns, and the empty piece that split() gives after the closing
    // semicolon.
    QCOMPARE(fields.size(), 3 + 71 + 1);
    QCOMPARE(fields.at(3 + 1), QStringLiteral("LFPG"));
    QCOMPARE(fields.at(3 + 13), QStringLiteral("27"));
    QCOMPARE(fields.at(3 + 42), QStringLiteral("09"));

    // The export neither submits nor reselects: the changes wait in the forms as before.
    QCOMPARE(a->rwyModel()->rowCount(), 3);
    QVERIFY(a->rwyModel()->isDirty());
    QVERIFY(a->aptModel()->isDirty());
    QVERIFY(a->rwyDirty);
    // The database still has two runways while the model shows three, so nothing was submitted on
    // the way.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM RWY WHERE rapt = 'LFPG'").toInt(), 2);
    QCOMPARE(f.scalar("SELECT name FROM APT WHERE ukey = 'LFPG'").toString(),
             QStringLiteral("Paris Charles de Gaulle"));
}

void TestAptExport::reimportIntoACopyGivesTheRowsBack()
{
    Fixture f;
    QVERIFY(f.valid);
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    QVERIFY(f.airport->exportAirport(0));
    const QString file = f.file(QStringLiteral("LFPG"), "ALL");

    // Another installation's GEN: a copy in which the airport was deleted.
    const QString copyPath = f.install.path(QStringLiteral("SQL/GEN-copy.db"));
    // VACUUM INTO writes a complete copy of the open database to a new file, so both start with
    // the same rows and column types.
    QVERIFY(f.exec("VACUUM INTO ?", {copyPath}));
    const QString copy = QStringLiteral("gen-copy");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), copy);
        db.setDatabaseName(copyPath);
        QVERIFY(db.open());
    }
    struct Block
    {
        const char* table;
        const char* key;
    };
    const Block blocks[] = {{"APT", "ukey"}, {"COM", "capt"}, {"RWY", "rapt"}, {"ILS", "iapt"}};
    for (const Block& b : blocks) {
        QVERIFY(f.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 'LFPG'").arg(b.table, b.key), {}, copy));
        // The copy must be without LFPG at this point, otherwise rows left over from the copying
        // could pass for imported ones.
        QVERIFY(storedRows(copy, b.table, b.key, "LFPG").isEmpty());
    }

    const QString original = f.settings->connGEN;
    // importFile finds its target through the settings, so the copy is put in place of GEN for
    // this one call. The old name is restored before the result is checked, because a failing
    // QVERIFY leaves the function at once.
    f.settings->connGEN = copy;
    const bool imported = CIODataBase().importFile(file, f.settings);
    f.settings->connGEN = original;
    QVERIFY(imported);
    QCOMPARE(f.prompts.count("warning"), 0);

    for (const Block& b : blocks) {
        const QList<QStringList> rows = storedRows(original, b.table, b.key, "LFPG");
        // Guards the comparison below, which two empty lists would also satisfy.
        QVERIFY(!rows.isEmpty());
        QCOMPARE(storedRows(copy, b.table, b.key, "LFPG"), asReimported(rows));
        // The other airports are as they were.
        QCOMPARE(storedRows(copy, b.table, b.key, "LFPG", false),
                 storedRows(original, b.table, b.key, "LFPG", false));
    }
}

void TestAptExport::overwriteAsksFirst_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    QTest::newRow("whole, no") << 0 << int(QMessageBox::No);
    // NoButton stands for no queued answer, so the recorder's own reply counts. The old file must
    // then be kept, as with No.
    QTest::newRow("whole, default") << 0 << int(QMessageBox::NoButton);
    QTest::newRow("whole, yes") << 0 << int(QMessageBox::Yes);
    QTest::newRow("COM, no") << 4 << int(QMessageBox::No);
    QTest::newRow("COM, yes") << 4 << int(QMessageBox::Yes);
}

void TestAptExport::overwriteAsksFirst()
{
    QFETCH(int, kind);
    QFETCH(int, answer);
    Fixture f;
    QVERIFY(f.valid);
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    // The folder and a file with the name of the coming export are made beforehand, so that the
    // export meets an existing file.
    QVERIFY(QDir(f.projects()).mkdir(QStringLiteral("LFPG")));
    const QString file = f.file(QStringLiteral("LFPG"), kind == 0 ? "ALL" : "COM");
    QVERIFY(writeFile(file, "old\n"));
    // Lists paths, not contents. It must be the same for every answer, since Yes replaces the file
    // under its old name and leaves nothing beside it.
    const QStringList before = filesUnder(f.install.root());
    if (answer != QMessageBox::NoButton)
        f.prompts.buttons.enqueue(QMessageBox::StandardButton(answer));

    const bool written = f.airport->exportAirport(kind);

    QVERIFY(!f.prompts.asked.isEmpty());
    const CPromptRecorder::Asked& question = f.prompts.asked.first();
    QCOMPARE(question.what, QStringLiteral("question"));
    QCOMPARE(question.title, QStringLiteral("Attention"));
    QCOMPARE(question.text, QStringLiteral("Le fichier %1 existe déja.\nVoulez vous l'écraser ?").arg(file));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // exportAirport returns true only for Yes; declining counts as not written and brings no
    // further message.
    QCOMPARE(written, answer == QMessageBox::Yes);
    if (written) {
        QCOMPARE(f.prompts.asked.size(), 2);
        QCOMPARE(f.prompts.asked.at(1).what, QStringLiteral("information"));
        QCOMPARE(linesOf(file).first(), kind == 0 ? kAptDelete : kComDelete);
    } else {
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(readFile(file), QByteArray("old\n"));
    }
    QCOMPARE(filesUnder(f.install.root()), before);
}

void TestAptExport::unsafeIdentWritesNothing_data()
{
    QTest::addColumn<QString>("ident");
    // Idents that cannot serve as a single folder and file name: empty, the names of the current
    // and parent folder, texts with a path separator or a drive colon, and texts with control
    // characters.
    const QStringList idents = {"",
                                ".",
                                "..",
                                "A/B",
                                "../LFPG",
                                "/tmp",
                                "A\\B",
                                "C:",
                                "LF\tPG",
                                "LF\nPG",
                                QStringLiteral("LF\x01PG"),
                                QStringLiteral("LF\x7fPG"),
                                QString(QChar(0x9b))};
    for (const QString& ident : idents)
        QTest::newRow(qPrintable("ident " + ident.toUtf8().toHex())) << ident;
}

void TestAptExport::unsafeIdentWritesNothing()
{
    QFETCH(QString, ident);
    Fixture f;
    QVERIFY(f.valid);
    // As an imported file can leave it in the database.
    QVERIFY(f.exec("UPDATE APT SET iden = ? WHERE ukey = 'LFPG'", {ident}));
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    // The airport is really shown, so the refusals below come from its ident and not from an empty
    // model.
    QCOMPARE(f.airport->aptModel()->rowCount(), 1);
    const QStringList before = filesUnder(f.install.root());

    for (int kind = 0; kind <= 4; ++kind) {
        // The recorder collects prompts for the whole life of the fixture, so it is emptied to
        // count one warning for each kind.
        f.prompts.asked.clear();
        QVERIFY(!f.airport->exportAirport(kind));
        QCOMPARE(f.prompts.asked.size(), 1);
        const CPromptRecorder::Asked& refused = f.prompts.asked.first();
        QCOMPARE(refused.what, QStringLiteral("warning"));
        QVERIFY2(refused.text.startsWith(QStringLiteral("Le nom \"%1\" ne peut pas servir").arg(ident)),
                 qPrintable(refused.text));
    }
    QCOMPARE(filesUnder(f.install.root()), before);
}

void TestAptExport::noAirportKeyWritesNothing_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("key"); // typed into the key field; null: left as it is
    QTest::addColumn<QString>("warning");
    // With no airport shown there is no ident either, so the ident check refuses first and its
    // message has an empty name.
    QTest::newRow("no airport shown") << "ZZZZ" << QString() << "Le nom \"\" ne peut pas servir";
    QTest::newRow("key emptied in the form") << "LFPG"
                                             << ""
                                             << "La clé \"\" de la table GEN/APT ne peut pas être exportée.";
    // The semicolon separates fields: a line GEN;APT;-;ukey;LF;PG; would be read with the key LF
    // and would address another airport.
    QTest::newRow("key with a semicolon")
        << "LFPG"
        << "LF;PG"
        << "La clé \"LF;PG\" de la table GEN/APT ne peut pas être exportée.";
}

void TestAptExport::noAirportKeyWritesNothing()
{
    QFETCH(QString, select);
    QFETCH(QString, key);
    QFETCH(QString, warning);
    Fixture f;
    QVERIFY(f.valid);
    f.airport->selectAirportData(select);
    // Tests for null and not for empty, because the row with the emptied key has to be typed into
    // the model too.
    if (!key.isNull())
        setValue(f.airport->aptModel(), 0, "ukey", key);
    const QStringList before = filesUnder(f.install.root());
    const int genRows = f.scalar("SELECT COUNT(*) FROM APT").toInt();

    // An empty key in a "-" line would empty the whole table on import.
    QVERIFY(!f.airport->exportAirport(0));
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked.first().what, QStringLiteral("warning"));
    QVERIFY2(f.prompts.asked.first().text.startsWith(warning), qPrintable(f.prompts.asked.first().text));
    QCOMPARE(filesUnder(f.install.root()), before);
    // The refused export must not have touched the database either, so the number of airports is
    // compared as well.
    QCOMPARE(f.scalar("SELECT COUNT(*) FROM APT").toInt(), genRows);
}

void TestAptExport::writeFailureIsReported_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("airport folder is a file") << "folder is a file";
    QTest::newRow("project folder missing") << "project missing";
    QTest::newRow("project folder not set") << "project unset";
    QTest::newRow("disk full") << "disk full";
}

void TestAptExport::writeFailureIsReported()
{
    QFETCH(QString, cause);
    Fixture f;
    QVERIFY(f.valid);
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    if (cause == QLatin1String("folder is a file")) {
        // A plain file takes the name of the airport folder, so the folder can neither be created
        // nor entered.
        QVERIFY(writeFile(f.projects() + QStringLiteral("/LFPG"), "not a folder\n"));
    } else if (cause == QLatin1String("project missing")) {
        f.settings->dirProject.setPath(f.install.path(QStringLiteral("nothere")));
    } else if (cause == QLatin1String("project unset")) {
        f.settings->dirProject.setPath(QString());
    } else {
        QVERIFY(QDir(f.projects()).mkdir(QStringLiteral("LFPG")));
        QVERIFY(writeFile(f.file(QStringLiteral("LFPG"), "ALL"), "old\n"));
        // The existing file makes the export ask first. Yes is queued so that it gets as far as
        // writing.
        f.prompts.buttons.enqueue(QMessageBox::Yes);
    }
    // Built only after the cases above, because file() uses the project folder they may have
    // changed.
    const QString file = f.file(QStringLiteral("LFPG"), "ALL");
    const QStringList before = filesUnder(f.install.root());

    bool written = false;
    if (cause == QLatin1String("disk full")) {
        // Writes past 256 bytes fail, the way they fail on a full file system.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        // Only the soft limit is lowered, so the process may raise it again. The twelve lines of
        // LFPG are longer than 256 bytes.
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        written = f.airport->exportAirport(0);
        // The limit holds for the whole process, including the database and the test log, so it is
        // lifted before any result is checked.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    } else {
        written = f.airport->exportAirport(0);
    }

    QVERIFY(!written);
    QCOMPARE(f.prompts.count("information"), 0);
    const CPromptRecorder::Asked* failed = f.prompts.last("warning");
    QVERIFY(failed);
    QCOMPARE(failed->title, QStringLiteral("Erreur CSV"));
    // Opening and writing fail with different messages. A full disk shows itself only while
    // writing; in the other three cases the file cannot even be opened.
    QCOMPARE(failed->text, cause == QLatin1String("disk full")
                               ? QStringLiteral("Impossible d'écrire le fichier %1").arg(file)
                               : QStringLiteral("Impossible d'ouvrir le fichier %1").arg(file));
    // Nothing was made or changed: no folder, no partial file, the old file as it was.
    QCOMPARE(filesUnder(f.install.root()), before);
    if (cause == QLatin1String("disk full"))
        QCOMPARE(readFile(file), QByteArray("old\n"));
}

// Creates the application object that the combo boxes need and runs the slots. The class is
// declared in a .cpp file, so its moc output has to be included here, after the declaration.
QTEST_MAIN(TestAptExport)
#include "tst_aptexport.moc"
