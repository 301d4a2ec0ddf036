/*
 * Writes the cached edits of one table row by row and reports an UPDATE or DELETE that matched
 * nothing as a failure. Setting the table or a relation rebuilds the key used to find a row. A
 * write then goes through the overridden row functions, which note the statement, run the base
 * version and, for updates and deletions, ask SQLite how many rows changed.
 */
#include "crecordrelationalmodel.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

CRecordRelationalModel::CRecordRelationalModel(QObject* parent, const QSqlDatabase& db)
    : QSqlRelationalTableModel(parent, db)
{
}

void CRecordRelationalModel::setTable(const QString& tableName)
{
    QSqlRelationalTableModel::setTable(tableName);
    // The base call has just reset the key to the table's own, so this must come after it.
    keyOnStoredColumns();
}

void CRecordRelationalModel::setRelation(int column, const QSqlRelation& relation)
{
    QSqlRelationalTableModel::setRelation(column, relation);
    keyOnStoredColumns();
}

// Rebuilt after each relation: with columns a, b, c and a relation on b, the key becomes a and c.
void CRecordRelationalModel::keyOnStoredColumns()
{
    // A key the table declares itself is the better match; keep it.
    if (!database().primaryIndex(tableName()).isEmpty())
        return;
    // Read from the database, because the model's own record can carry lookup aliases after a
    // select.
    const QSqlRecord stored = database().record(tableName());
    QSqlIndex key(tableName());
    for (int i = 0; i < stored.count(); ++i) {
        if (!relation(i).isValid())
            key.append(stored.field(i));
    }
    setPrimaryKey(key);
}

bool CRecordRelationalModel::writeChanges()
{
    for (int row = 0; row < rowCount(); ++row) {
        // The model marks the rows it will insert with "*" and those it will remove with "!".
        const QString mark = headerData(row, Qt::Vertical).toString();
        bool written = true;
        if (mark == QLatin1String("*")) {
            written = insertRowIntoTable(record(row));
        } else if (mark == QLatin1String("!")) {
            // Tested before the dirty check, since a row marked for removal also counts as dirty.
            written = deleteRowFromTable(row);
        } else {
            bool changed = false;
            for (int column = 0; column < columnCount() && !changed; ++column)
                changed = isDirty(index(row, column));
            // The record carries the changed columns as its generated fields.
            if (changed)
                written = updateRowInTable(row, record(row));
        }
        if (!written)
            return false;
    }
    return true;
}

bool CRecordRelationalModel::updateRowInTable(int row, const QSqlRecord& values)
{
    m_lastStatement = QStringLiteral("UPDATE %1").arg(tableName());
    // A failed statement skips the match check, so the driver's own error is kept.
    return QSqlRelationalTableModel::updateRowInTable(row, values) && matchedStoredRow();
}

bool CRecordRelationalModel::insertRowIntoTable(const QSqlRecord& values)
{
    m_lastStatement = QStringLiteral("INSERT INTO %1").arg(tableName());
    return QSqlRelationalTableModel::insertRowIntoTable(values);
}

bool CRecordRelationalModel::deleteRowFromTable(int row)
{
    m_lastStatement = QStringLiteral("DELETE FROM %1").arg(tableName());
    return QSqlRelationalTableModel::deleteRowFromTable(row) && matchedStoredRow();
}

// An UPDATE matching no row leaves changes() at 0; a failing query also counts as no match.
bool CRecordRelationalModel::matchedStoredRow()
{
    // The statement just run was the connection's last change.
    QSqlQuery changes(database());
    if (changes.exec(QStringLiteral("SELECT changes()")) && changes.next() && changes.value(0).toInt() > 0)
        return true;
    setLastError(QSqlError(QString(),
                           tr("L'enregistrement de %1 a été modifié ou supprimé dans la base depuis qu'il a "
                              "été lu : rien n'a été écrit.")
                               .arg(tableName()),
                           QSqlError::StatementError));
    return false;
}
