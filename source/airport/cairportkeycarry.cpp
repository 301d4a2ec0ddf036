/*
 * Rewrites an airport's key in the linked tables, with one transaction per open database
 * connection. The constructor picks the databases; begin(), carry() and commit() must then run in
 * that order on the shared m_databases list. Its open and committed flags tell rollback() how to
 * undo each database. A step that fails calls rollback() itself, and the destructor calls it again
 * for callers that leave early.
 */
#include "cairportkeycarry.h"

#include "cglobalvar.h"
#include "sqlmgr.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The tables of the program's lists whose rows name their airport by its APT key.
struct KeyLink
{
    QString CGlobalVar::*connection;
    const char* table;
    const char* column;
};

const KeyLink kKeyLinks[] = {
    {&CGlobalVar::connGEN, "RWY", "rapt"},   {&CGlobalVar::connGEN, "COM", "capt"},
    {&CGlobalVar::connGEN, "ILS", "iapt"},   {&CGlobalVar::connTXY, "Pave", "aKey"},
    {&CGlobalVar::connTXY, "Light", "aKey"}, {&CGlobalVar::connTXY, "Arcs", "aKey"},
    {&CGlobalVar::connTXY, "Node", "aKey"},  {&CGlobalVar::connRTE, "SIDSTAR", "sapt"},
};

bool hasTable(const QSqlDatabase& db, const QString& table)
{
    // SQLite ignores case in table names, so the lookup does too.
    const QStringList tables = db.tables();
    return tables.contains(table, Qt::CaseInsensitive);
}

} // namespace

CAirportKeyCarry::CAirportKeyCarry(const CGlobalVar* settings, const QString& oldKey, const QString& newKey)
    : m_oldKey(oldKey), m_newKey(newKey)
{
    // The order matters: commit() walks this list backwards, so GEN has to come first. Passing
    // false looks a connection up without opening it; one that is unnamed or closed is left out.
    for (QString CGlobalVar::*connection :
         {&CGlobalVar::connGEN, &CGlobalVar::connTXY, &CGlobalVar::connRTE}) {
        const QString name = settings->*connection;
        if (name.isEmpty() || !QSqlDatabase::database(name, false).isOpen())
            continue;
        Database database;
        database.connection = name;
        for (const KeyLink& link : kKeyLinks) {
            // Comparing member pointers sorts the links by database: GEN gets three tables, TXY
            // four and RTE one.
            if (link.connection == connection)
                database.moved.append({QLatin1String(link.table), QLatin1String(link.column), {}});
        }
        m_databases.append(database);
    }
}

CAirportKeyCarry::~CAirportKeyCarry()
{
    rollback();
}

bool CAirportKeyCarry::begin()
{
    for (Database& database : m_databases) {
        QSqlDatabase db = QSqlDatabase::database(database.connection, false);
        if (!db.transaction()) {
            SqlMgr::showQueryError(QStringLiteral("BEGIN"), db.lastError());
            rollback();
            return false;
        }
        // Set only once the transaction runs, so a failure at the second database rolls back the
        // first alone.
        database.open = true;
    }
    return true;
}

bool CAirportKeyCarry::carry()
{
    for (Database& database : m_databases) {
        const QSqlDatabase db = QSqlDatabase::database(database.connection, false);
        for (Moved& moved : database.moved) {
            if (!hasTable(db, moved.table))
                continue;
            // The rows moved are remembered, so that a failed commit elsewhere can move exactly
            // these back.
            QSqlQuery query(db);
            // Must run before the update. If rows 4 and 9 hold the old key and row 12 already has
            // the new one, undoing by key would also catch 12.
            query.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(moved.table, moved.column));
            query.addBindValue(m_oldKey);
            if (!query.exec()) {
                SqlMgr::showQueryError(query);
                rollback();
                return false;
            }
            while (query.next())
                moved.rowids.append(query.value(0).toLongLong());
            query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(moved.table, moved.column));
            // Placeholders bind by position: the new key for SET, then the old key for WHERE.
            query.addBindValue(m_newKey);
            query.addBindValue(m_oldKey);
            if (!query.exec()) {
                SqlMgr::showQueryError(query);
                rollback();
                return false;
            }
        }
    }
    return true;
}

bool CAirportKeyCarry::commit()
{
    // GEN holds the APT row: committed last, it decides whether the airport has its new key.
    for (int i = m_databases.size() - 1; i >= 0; --i) {
        Database& database = m_databases[i];
        if (!database.open)
            continue;
        QSqlDatabase db = QSqlDatabase::database(database.connection, false);
        if (db.commit()) {
            // From here the transaction can no longer be rolled back, so the flags switch
            // rollback() to moveBack().
            database.open = false;
            database.committed = true;
            continue;
        }
        SqlMgr::showQueryError(QStringLiteral("COMMIT"), db.lastError());
        // The failed database is still marked open. If TXY fails after RTE, then TXY and GEN are
        // rolled back and RTE's rows are moved back.
        rollback();
        return false;
    }
    // Done: nothing is left for the destructor to undo.
    for (Database& database : m_databases)
        database.committed = false;
    return true;
}

void CAirportKeyCarry::rollback()
{
    for (Database& database : m_databases) {
        if (database.open) {
            QSqlDatabase::database(database.connection, false).rollback();
            // Clearing the flags makes a second call, such as the destructor's, do nothing.
            database.open = false;
        } else if (database.committed) {
            moveBack(database);
            database.committed = false;
        }
    }
}

void CAirportKeyCarry::moveBack(Database& database)
{
    QSqlDatabase db = QSqlDatabase::database(database.connection, false);
    // If no transaction starts, the updates still run, each taking effect on its own.
    const bool inTransaction = db.transaction();
    bool ok = true;
    for (const Moved& moved : database.moved) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(moved.table, moved.column));
        // A table that carry() skipped has no rowids, so its statement is never executed.
        for (qlonglong rowid : moved.rowids) {
            query.bindValue(0, m_oldKey);
            query.bindValue(1, rowid);
            if (!query.exec()) {
                SqlMgr::showQueryError(query);
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
    }
    if (inTransaction) {
        if (ok && !db.commit())
            SqlMgr::showQueryError(QStringLiteral("COMMIT"), db.lastError());
        if (!ok)
            db.rollback();
    }
}
