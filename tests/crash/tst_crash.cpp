#include "cdemoinstall.h"
#include "ciodatabase.h"
#include "testsql.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <limits>

namespace {

// Enough airports that the import's changes outgrow SQLite's page cache and reach the database
// file long before the commit, the way a whole country's airports do.
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build looks for memory errors, not for torn pages; a quarter of the rows keeps
// its run within the test's time.
constexpr int kOldAirports = 5000;
constexpr int kNewAirports = 15000;
#else
constexpr int kOldAirports = 20000;
constexpr int kNewAirports = 60000;
#endif

const QString kCheck = QStringLiteral("crash-check");

QString airportValue(const QString& column, const QString& prefix, int row, int index)
{
    if (column == QLatin1String("ukey") || column == QLatin1String("iden"))
        return QStringLiteral("%1%2").arg(prefix).arg(row, 6, 10, QLatin1Char('0'));
    if (column == QLatin1String("name"))
        return QStringLiteral("Aérodrome %1 %2").arg(prefix).arg(row);
    if (column == QLatin1String("alat") || column == QLatin1String("alon"))
        return QString::number(150000.25 + row * 0.5 + index, 'g', 15);
    return QString::number((row * 50 + index) % 99991);
}

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// Runs fn on a connection of its own to the database file, then closes it. Opening the file
// after a crash is what rolls a hot journal back, as the program's next start would.
template <typename Fn>
void withDatabase(const QString& path, Fn fn)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
        db.setDatabaseName(path);
        if (db.open())
            fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(kCheck);
}

QString integrity(const QString& path)
{
    QString result = QStringLiteral("<cannot open>");
    withDatabase(path, [&](QSqlDatabase& db) {
        result = TestSql::column(db, QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n'));
    });
    return result;
}

// The airports of a GEN database: their number and a digest of every value, in stored order.
struct Airports
{
    int count = -1;
    QByteArray digest;
    bool operator==(const Airports& other) const { return count == other.count && digest == other.digest; }
};

Airports airportsOf(const QString& path)
{
    Airports airports;
    withDatabase(path, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT * FROM APT ORDER BY rowid")))
            return;
        QCryptographicHash hash(QCryptographicHash::Sha1);
        const int columns = query.record().count();
        int count = 0;
        while (query.next()) {
            for (int i = 0; i < columns; ++i)
                hash.addData((query.value(i).toString() + QLatin1Char(';')).toUtf8());
            hash.addData("\n", 1);
            ++count;
        }
        airports.count = count;
        airports.digest = hash.result();
    });
    return airports;
}

QStringList databasesUnder(const QString& root)
{
    QStringList paths;
    QDirIterator files(root, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << files.next();
    paths.sort();
    return paths;
}

struct Run
{
    bool killed = false;
    qint64 importMs = -1; // from "importing" to the end or the kill
    QString output;
};

// Starts the child on the installation and kills it killAfterMs after the import began; with a
// negative delay the import runs to its end.
Run runChild(const QString& root, const QString& file, qint64 killAfterMs)
{
    Run run;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // In the sanitizer build the slow unwinder makes every allocation of this large import costly,
    // and a child that is killed says nothing of leaks; memory errors are still caught.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(QStringLiteral("ASAN_OPTIONS"))) {
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":fast_unwind_on_malloc=1:detect_leaks=0"));
    }
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(CRASH_CHILD), {root, file});
    if (!child.waitForStarted(10000))
        return run;
    while (!run.output.contains(QLatin1String("importing\n"))) {
        if (!child.waitForReadyRead(30000))
            return run;
        run.output += QString::fromUtf8(child.readAllStandardOutput());
    }
    QElapsedTimer timer;
    timer.start();
    if (killAfterMs >= 0 && !child.waitForFinished(int(killAfterMs))) {
        child.kill();
        run.killed = true;
    }
    child.waitForFinished(60000);
    run.importMs = timer.elapsed();
    run.output += QString::fromUtf8(child.readAllStandardOutput());
    if (run.killed && child.exitStatus() == QProcess::NormalExit)
        run.killed = false; // it ended in the moment before the kill
    return run;
}

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedImport_data();
    void killedImport();

private:
    // A fresh copy of the installation with its old airports, in a folder of its own.
    QString copyOfInstallation(QTemporaryDir& dir);

    QTemporaryDir m_dir;
    QString m_base;
    QString m_file;
    Airports m_old;
    Airports m_new;
    qint64 m_importMs = 0;
};

QString TestCrash::copyOfInstallation(QTemporaryDir& dir)
{
    return dir.isValid() && copyTree(m_base, dir.path()) ? dir.path() : QString();
}

void TestCrash::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_base = m_dir.filePath(QStringLiteral("base"));
    CDemoInstall::Report report;
    QVERIFY2(CDemoInstall::create(m_base, QString(), &report), qPrintable(report.error));
    const QString gen = m_base + QStringLiteral("/SQL/GEN.db");
    const CIODataBase::Table* apt = CIODataBase::findTable(QStringLiteral("GEN"), QStringLiteral("APT"));
    QVERIFY(apt);

    bool filled = false;
    withDatabase(gen, [&](QSqlDatabase& db) {
        QStringList marks;
        for (int i = 0; i < apt->count(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery insert(db);
        filled = db.transaction() &&
                 insert.prepare(QStringLiteral("INSERT INTO APT (%1) VALUES (%2)")
                                    .arg(apt->columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (int row = 0; filled && row < kOldAirports; ++row) {
            for (int i = 0; i < apt->count(); ++i)
                insert.bindValue(i, airportValue(apt->columns.at(i), QStringLiteral("O"), row, i));
            filled = insert.exec();
        }
        insert.finish();
        filled = filled && db.commit();
    });
    QVERIFY(filled);
    m_old = airportsOf(gen);
    QVERIFY(m_old.count > kOldAirports);

    // The file an airport export of a whole database would give: the old airports go, the new
    // ones come.
    m_file = m_dir.filePath(QStringLiteral("GEN_APT.CSV"));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray text = "GEN;APT;-;ukey;;\n";
    for (int row = 0; row < kNewAirports; ++row) {
        QStringList values;
        for (int i = 0; i < apt->count(); ++i)
            values << airportValue(apt->columns.at(i), QStringLiteral("N"), row, i);
        text += "GEN;APT;+;" + values.join(QLatin1Char(';')).toUtf8() + ";\n";
    }
    QCOMPARE(file.write(text), qint64(text.size()));
    file.close();

    // Two whole imports: the rows they leave are the new state, and the faster one times the kills.
    m_importMs = std::numeric_limits<qint64>::max();
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTemporaryDir dir;
        const QString root = copyOfInstallation(dir);
        QVERIFY(!root.isEmpty());
        const Run run = runChild(root, m_file, -1);
        QVERIFY2(run.output.endsWith(QLatin1String("imported\ttrue\n")), qPrintable(run.output));
        m_importMs = std::min(m_importMs, run.importMs);
        m_new = airportsOf(root + QStringLiteral("/SQL/GEN.db"));
    }
    QCOMPARE(m_new.count, kNewAirports);
    qInfo("The whole import takes %lld ms", m_importMs);
}

void TestCrash::killedImport_data()
{
    // When the kill comes, as a share of a whole import: while the file is read, while its rows
    // are written, and about the commit.
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("mustLand");
    QTest::newRow("reading the file") << 0.05 << true;
    QTest::newRow("a quarter in") << 0.25 << true;
    QTest::newRow("half way") << 0.5 << true;
    QTest::newRow("three quarters in") << 0.75 << false;
    QTest::newRow("near the commit") << 0.9 << false;
    QTest::newRow("about the commit") << 0.97 << false;
}

void TestCrash::killedImport()
{
    QFETCH(double, share);
    QFETCH(bool, mustLand);
    QTemporaryDir dir;
    const QString root = copyOfInstallation(dir);
    QVERIFY(!root.isEmpty());
    const QStringList databases = databasesUnder(root);
    QVERIFY(databases.size() >= 6);

    const Run run = runChild(root, m_file, qint64(share * m_importMs));
    QVERIFY2(run.importMs >= 0, qPrintable(run.output));
    if (mustLand)
        QVERIFY2(
            run.killed,
            qPrintable(QStringLiteral("the import ended before the kill, after %1 ms").arg(run.importMs)));

    for (const QString& path : databases) {
        const QString check = integrity(path);
        QVERIFY2(check == QLatin1String("ok"), qPrintable(path + QStringLiteral(": ") + check.left(500)));
    }
    const Airports airports = airportsOf(root + QStringLiteral("/SQL/GEN.db"));
    QVERIFY2(airports == m_old || airports == m_new,
             qPrintable(QStringLiteral("%1 airports, neither the %2 old ones nor the %3 new ones")
                            .arg(airports.count)
                            .arg(m_old.count)
                            .arg(m_new.count)));
    qInfo("%s after %lld ms: %s", run.killed ? "killed" : "ended", run.importMs,
          airports == m_old ? "the old airports" : "the new airports");
    // A kill that landed before the commit keeps the old airports; the new ones appear only whole.
    if (run.killed && share < 0.5)
        QVERIFY(airports == m_old);
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
