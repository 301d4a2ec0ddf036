/*
 * Runs one statement per call for the tests: each function makes its own query and passes it to
 * run(), which prepares, binds and executes it. The overloads taking a connection name look the
 * database up and forward to the others.
 */
#include "testsql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql)) {
        qWarning() << sql << query.lastError().text();
        return false;
    }
    // Values fill the placeholders by position, so their order must follow the statement's.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning() << sql << query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

namespace TestSql {

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    return run(query, sql, values);
}

bool exec(const QString& connection, const QString& sql, const QVariantList& values)
{
    return exec(QSqlDatabase::database(connection), sql, values);
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    // A failed statement and an empty result both give an invalid value; only the logged warning
    // tells them apart.
    if (!run(query, sql, values) || !query.next())
        return QVariant();
    return query.value(0);
}

QStringList column(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    QStringList texts;
    if (!run(query, sql, values))
        return texts;
    while (query.next())
        texts << query.value(0).toString();
    return texts;
}

QStringList column(const QString& connection, const QString& sql, const QVariantList& values)
{
    return column(QSqlDatabase::database(connection), sql, values);
}

} // namespace TestSql
