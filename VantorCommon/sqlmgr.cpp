/*
 * Connects to SQLite files through Qt's registry of named connections and runs parameterised
 * lookups and deletions on their tables. A caller first opens a connection here, then builds its
 * own query on the connection that holds the wanted table. The per-table methods choose only table
 * and columns; two private helpers build the SQL, bind the key and run it on that query, which
 * also carries the result back. Failed statements are shown in a message box and reported as
 * false. A version mismatch is the exception, since it ends the program.
 */
#include "sqlmgr.h"

#include "cuserprompt.h"

#include <QDebug>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdlib>

SqlMgr::SqlMgr(QObject* parent) : QObject(parent) {}

bool SqlMgr::addDB(const QString& name, const QString& folderPath)
{
    // The two-argument arg fills both markers in one pass, so a folder name that itself contains a
    // sequence like %2 is not substituted again.
    const QString path = QStringLiteral("%1/%2").arg(folderPath, name);
    if (QSqlDatabase::contains(name)) {
        // The false keeps Qt from opening the connection just by looking it up, so the path is
        // compared before any file is touched.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // The name alone is not enough: a file of the same name in another folder must not be
        // served by this connection.
        if (QFileInfo(db.databaseName()).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
            qWarning() << "Connection" << name << "already stands on" << db.databaseName() << "not on" << path;
            return false;
        }
        // A connection registered on the right file but closed, for example after an earlier
        // failed open, gets another try here. This time a failure is reported only by the return
        // value, without the message box.
        return db.isOpen() || db.open();
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // The name stays registered even when the open fails, so the next call for it takes the branch
    // above.
    if (!db.open()) {
        CUserPrompt::critical(nullptr, tr("Ouverture de la base de données impossible."),
                              tr("Impossible d\"établir la connexion avec %1.").arg(name));
        qDebug() << "Database not found" << name << folderPath;
        return false;
    }
    useSafeJournal(db);
    qDebug() << path << "is open";
    return true;
}

void SqlMgr::useSafeJournal(QSqlDatabase& db)
{
    // The rollback journal lies in a file beside the database and every commit waits for the
    // disk: a process killed in the middle of a long transaction, or a power cut, then leaves a
    // journal that the next open rolls back, never a database of half-written pages. Measured
    // on a large import, these settings cost nothing worth keeping the unsafe ones for.
    QSqlQuery pragma(db);
    // The journal mode can be recorded in the database file itself: one left in WAL mode is
    // converted back by this statement. A failure is only logged, and the connection stays usable.
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode = DELETE")))
        qWarning() << "journal_mode" << db.databaseName() << pragma.lastError().text();
    // This setting belongs to the connection and is not stored in the file, so it has to be given
    // again for each new connection.
    if (!pragma.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        qWarning() << "synchronous" << db.databaseName() << pragma.lastError().text();
}

bool SqlMgr::checkDBVersion(const QDir& folder, const QString& name, int expected, const QString& kind)
{
    // False means that the file could not be opened or its version not read. A version that was
    // read but differs from the expected one never returns to the caller. SQLite reports 0 for a
    // database whose user_version was never set.
    if (!addDB(name, folder.path()))
        return false;
    int found = 0;
    {
        QSqlQuery query(QSqlDatabase::database(name, false));
        if (!query.exec(QStringLiteral("PRAGMA user_version;")) || !query.next())
            return false;
        found = query.value(0).toInt();
        if (found == expected)
            return true;
    }
    const QString path = QStringLiteral("%1/%2").arg(folder.path(), name);
    // Qt requires that no query or handle still uses a connection when it is removed. That is why
    // the query above lives in its own block and the path was built without a database handle.
    QSqlDatabase::removeDatabase(name);
    // Each single arg fills the lowest marker left, so expected goes to %1 and found to %2
    // although %3 comes first in the text. The path goes in last, so a percent sequence inside it
    // is not taken for a marker.
    CUserPrompt::critical(nullptr, tr("Erreur de version de base de données"),
                          tr("%3 : La version attendue est %1.\nLa version trouvée est %2.\nLe programme va "
                             "s'arréter.\n%4")
                              .arg(expected)
                              .arg(found)
                              .arg(kind, QDir::toNativeSeparators(path)));
    qCritical("%s", qPrintable(QStringLiteral("CGlobalVar::initDB %1 : erreur de version (%2)").arg(kind, path)));
    std::exit(EXIT_FAILURE);
}

void SqlMgr::showQueryError(QSqlQuery& query)
{
    showQueryError(query.lastQuery(), query.lastError());
}

void SqlMgr::showQueryError(const QString& statement, const QSqlError& error)
{
    // Plain text is requested because SQL and error messages may contain characters such as < that
    // a rich text box would read as markup.
    CUserPrompt::information(
        nullptr, tr("SQL Error"),
        QStringLiteral("One of the query failed to execute.Error detail: %1 %2").arg(statement, error.text()),
        QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
}

// Tries the columns in the order given and stops at the first one that yields a row, so later
// columns never add to the result. With findAPT, key LF and exact false, it runs ukey LIKE 'LF%',
// then iden LIKE 'LF%', then name LIKE '%LF%'. With exact true the match kind is ignored and each
// column is compared for equality. False covers both no match and failed statements.
bool SqlMgr::find(const char* table, std::initializer_list<Column> columns, const QString& key, bool exact,
                  QSqlQuery& query)
{
    for (const Column& column : columns) {
        // Only the key can be bound; SQL has no placeholders for table and column names. Those are
        // pasted in as text and must stay literals from this class.
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 %3 ?")
                                .arg(QLatin1String(table), QLatin1String(column.name),
                                     exact ? QStringLiteral("=") : QStringLiteral("LIKE"));
        QString value = key;
        if (!exact)
            value = column.match == Prefix ? key + QLatin1Char('%') : QLatin1Char('%') + key + QLatin1Char('%');
        if (!query.prepare(sql)) {
            showQueryError(query);
            // A failed statement does not end the search, so one call can show a box for several
            // columns.
            continue;
        }
        query.addBindValue(value);
        if (!query.exec()) {
            showQueryError(query);
            continue;
        }
        if (query.next())
            return true;
    }
    return false;
}

// The query comes back after the statement ran, so the caller can ask it for the number of rows
// affected.
bool SqlMgr::remove(const char* table, const char* column, const QString& key, QSqlQuery& query)
{
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column));
    if (!query.prepare(sql)) {
        showQueryError(query);
        return false;
    }
    query.addBindValue(key);
    if (!query.exec()) {
        showQueryError(query);
        return false;
    }
    return true;
}

bool SqlMgr::findAPT(const QString& key, bool exact, QSqlQuery& query)
{
    return find("APT", {{"ukey", Prefix}, {"iden", Prefix}, {"name", Contains}}, key, exact, query);
}
bool SqlMgr::findNAV(const QString& key, bool exact, QSqlQuery& query)
{
    return find("NAV", {{"ukey", Prefix}, {"iden", Prefix}, {"name", Contains}}, key, exact, query);
}
bool SqlMgr::findWPT(const QString& key, bool exact, QSqlQuery& query)
{
    return find("WPT", {{"ukey", Prefix}, {"iden", Prefix}, {"name", Contains}}, key, exact, query);
}
bool SqlMgr::findILS(const QString& key, bool exact, QSqlQuery& query)
{
    return find("ILS", {{"iapt", Prefix}, {"iils", Prefix}, {"name", Contains}, {"ikey", Contains}}, key, exact,
                query);
}
bool SqlMgr::findCOM(const QString& key, bool exact, QSqlQuery& query)
{
    return find("COM", {{"capt", Prefix}, {"cnam", Prefix}, {"ckey", Contains}}, key, exact, query);
}
bool SqlMgr::findRWY(const QString& key, bool exact, QSqlQuery& query)
{
    return find("RWY", {{"rapt", Prefix}}, key, exact, query);
}
bool SqlMgr::findArcs(const QString& key, bool exact, QSqlQuery& query)
{
    return find("Arcs", {{"akey", Prefix}}, key, exact, query);
}
bool SqlMgr::findNode(const QString& key, bool exact, QSqlQuery& query)
{
    return find("Node", {{"akey", Prefix}}, key, exact, query);
}
bool SqlMgr::findPAVE(const QString& key, bool exact, QSqlQuery& query)
{
    return find("PAVE", {{"akey", Prefix}}, key, exact, query);
}
bool SqlMgr::findLIGHT(const QString& key, bool exact, QSqlQuery& query)
{
    return find("LIGHT", {{"akey", Prefix}}, key, exact, query);
}
bool SqlMgr::findMOD(const QString& key, bool exact, QSqlQuery& query)
{
    return find("MOD", {{"name", Prefix}}, key, exact, query);
}
bool SqlMgr::findTEXTURE(const QString& key, bool exact, QSqlQuery& query)
{
    return find("TEXTURE", {{"xname", Prefix}}, key, exact, query);
}
bool SqlMgr::findOBJByDay(const QString& key, bool exact, QSqlQuery& query)
{
    return find("OBJ", {{"mday", Prefix}}, key, exact, query);
}
bool SqlMgr::findOBJByScene(int key, bool exact, QSqlQuery& query)
{
    // The number is compared as text when exact is false: key 12 then matches 12 but also 120 and
    // 1234.
    return find("OBJ", {{"scn", Prefix}}, QString::number(key), exact, query);
}
bool SqlMgr::findFNM(const QString& key, bool exact, QSqlQuery& query)
{
    return find("FNM", {{"scene", Prefix}}, key, exact, query);
}
bool SqlMgr::findATSROUTE(const QString& key, bool exact, QSqlQuery& query)
{
    return find("ATSROUTE", {{"aaid", Prefix}}, key, exact, query);
}
bool SqlMgr::findSIDSTAR(const QString& key, bool exact, QSqlQuery& query)
{
    // The airport column is tried before the procedure column. The deletions have no such
    // fallback, hence one method for each column.
    return find("SIDSTAR", {{"sapt", Prefix}, {"strm", Prefix}}, key, exact, query);
}
bool SqlMgr::findBDRY(const QString& key, bool exact, QSqlQuery& query)
{
    return find("BDRY", {{"bkey", Prefix}}, key, exact, query);
}

bool SqlMgr::deleteAPT(const QString& key, QSqlQuery& query) { return remove("APT", "ukey", key, query); }
bool SqlMgr::deleteNAV(const QString& key, QSqlQuery& query) { return remove("NAV", "ukey", key, query); }
bool SqlMgr::deleteWPT(const QString& key, QSqlQuery& query) { return remove("WPT", "ukey", key, query); }
// Removes by iapt alone, while findILS also searches iils, name and ikey. A key that found a row
// through one of those does not delete that row here.
bool SqlMgr::deleteILS(const QString& key, QSqlQuery& query) { return remove("ILS", "iapt", key, query); }
bool SqlMgr::deleteCOM(const QString& key, QSqlQuery& query) { return remove("COM", "capt", key, query); }
bool SqlMgr::deleteRWY(const QString& key, QSqlQuery& query) { return remove("RWY", "rapt", key, query); }
bool SqlMgr::deletePAVE(const QString& key, QSqlQuery& query) { return remove("PAVE", "akey", key, query); }
bool SqlMgr::deleteLIGHT(const QString& key, QSqlQuery& query) { return remove("LIGHT", "akey", key, query); }
bool SqlMgr::deleteMOD(const QString& key, QSqlQuery& query) { return remove("MOD", "name", key, query); }
bool SqlMgr::deleteTEXTURE(const QString& key, QSqlQuery& query)
{
    return remove("TEXTURE", "xname", key, query);
}
bool SqlMgr::deleteOBJByDay(const QString& key, QSqlQuery& query) { return remove("OBJ", "mday", key, query); }
bool SqlMgr::deleteOBJByScene(const QString& key, QSqlQuery& query) { return remove("OBJ", "scn", key, query); }
bool SqlMgr::deleteFNM(const QString& key, QSqlQuery& query) { return remove("FNM", "scene", key, query); }
bool SqlMgr::deleteATSROUTE(const QString& key, QSqlQuery& query)
{
    return remove("ATSROUTE", "aaid", key, query);
}
bool SqlMgr::deleteSIDSTARByProcedure(const QString& key, QSqlQuery& query)
{
    return remove("SIDSTAR", "strm", key, query);
}
bool SqlMgr::deleteSIDSTARByAirport(const QString& key, QSqlQuery& query)
{
    return remove("SIDSTAR", "sapt", key, query);
}
bool SqlMgr::deleteBDRY(const QString& key, QSqlQuery& query) { return remove("BDRY", "bkey", key, query); }

const QStringList& SqlMgr::knownTables()
{
    // Built on the first call and shared afterwards, so the reference stays valid. Light and Pave
    // are written differently in the lookups above, which works because SQLite ignores case in
    // table names.
    static const QStringList tables = {
        QStringLiteral("APT"),     QStringLiteral("RWY"),      QStringLiteral("NAV"),     QStringLiteral("COM"),
        QStringLiteral("ILS"),     QStringLiteral("CTY"),      QStringLiteral("AptType"), QStringLiteral("ComType"),
        QStringLiteral("WPT"),     QStringLiteral("SIDSTAR"),  QStringLiteral("BDRY"),    QStringLiteral("ATSROUTE"),
        QStringLiteral("Light"),   QStringLiteral("Pave"),     QStringLiteral("Arcs"),    QStringLiteral("Node"),
        QStringLiteral("MOD"),     QStringLiteral("TEXTURE"),  QStringLiteral("SCN"),     QStringLiteral("FNM"),
        QStringLiteral("OBJ"),     QStringLiteral("OSM_OBJ")};
    return tables;
}

bool SqlMgr::selectAll(QSqlQuery& query, const QString& table)
{
    // The table name becomes SQL text, so it must be one of ours, in our own spelling.
    QString known;
    // The names differ by more than case, so at most one can match: apt gives APT.
    for (const QString& name : knownTables()) {
        if (name.compare(table, Qt::CaseInsensitive) == 0)
            known = name;
    }
    if (known.isEmpty()) {
        qWarning() << "selectAll: unknown table" << table;
        return false;
    }
    // The query is left before the first row, unlike after a lookup, so the caller must call
    // next() before reading values.
    if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(known))) {
        showQueryError(query);
        return false;
    }
    return true;
}
