#include "crecordrelationalmodel.h"

#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

CRecordRelationalModel::CRecordRelationalModel(QObject* parent, const QSqlDatabase& db)
    : QSqlRelationalTableModel(parent, db)
{
}

void CRecordRelationalModel::setTable(const QString& tableName)
{
    QSqlRelationalTableModel::setTable(tableName);
    keyOnStoredColumns();
}

void CRecordRelationalModel::setRelation(int column, const QSqlRelation& relation)
{
    QSqlRelationalTableModel::setRelation(column, relation);
    keyOnStoredColumns();
}

void CRecordRelationalModel::keyOnStoredColumns()
{
    // A key the table declares itself is the better match; keep it.
    if (!database().primaryIndex(tableName()).isEmpty())
        return;
    const QSqlRecord stored = database().record(tableName());
    QSqlIndex key(tableName());
    for (int i = 0; i < stored.count(); ++i) {
        if (!relation(i).isValid())
            key.append(stored.field(i));
    }
    setPrimaryKey(key);
}
