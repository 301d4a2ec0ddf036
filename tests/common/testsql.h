#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Small statements the tests run on their fixture databases, every value bound. A failing
// statement is logged with its error, so a broken fixture shows why.
namespace TestSql {

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
bool exec(const QString& connection, const QString& sql, const QVariantList& values = {});

// The first column of the first row, or an invalid value when there is none.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The first column of every row, as text.
QStringList column(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
QStringList column(const QString& connection, const QString& sql, const QVariantList& values = {});

} // namespace TestSql
