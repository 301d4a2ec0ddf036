#include "cobjtablemodel.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>

CObjTableModel::CObjTableModel(QObject* parent, const QSqlDatabase& db) : QSqlTableModel(parent, db) {}

qint64 CObjTableModel::rowidOf(int row) const
{
    return data(index(row, kRowidColumn)).toLongLong();
}

QString CObjTableModel::selectStatement() const
{
    if (tableName().isEmpty())
        return QString();
    const QSqlDriver* driver = database().driver();
    // The table's own columns as the database gives them; after a select the model's record holds
    // the rowid as well, so it is not the list to build from.
    const QSqlRecord columns = database().record(tableName());
    if (columns.isEmpty())
        return QString();
    QStringList names;
    for (int i = 0; i < columns.count(); ++i)
        names << driver->escapeIdentifier(columns.fieldName(i), QSqlDriver::FieldName);
    names << QStringLiteral("rowid");
    QString statement =
        QStringLiteral("SELECT %1 FROM %2")
            .arg(names.join(QLatin1Char(',')), driver->escapeIdentifier(tableName(), QSqlDriver::TableName));
    if (!filter().isEmpty())
        statement += QStringLiteral(" WHERE ") + filter();
    const QString order = orderByClause();
    if (!order.isEmpty())
        statement += QLatin1Char(' ') + order;
    return statement;
}
