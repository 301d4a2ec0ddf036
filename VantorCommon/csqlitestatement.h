#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QString>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// A statement prepared on the SQLite handle beneath a QSQLITE connection, for rows bound by the
// thousand: each value is bound from the caller's UTF-8 bytes, with no QVariant and no UTF-16 copy
// of its own. It runs in whatever transaction the connection has open, and a failure gives the
// error the driver would have given, so the user sees the same report either way.
class CSqliteStatement
{
public:
    CSqliteStatement() = default;
    ~CSqliteStatement();
    CSqliteStatement(CSqliteStatement&& other) noexcept;
    CSqliteStatement& operator=(CSqliteStatement&& other) noexcept;
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    // The handle of an open QSQLITE connection, or nullptr for any other driver.
    static sqlite3* handle(const QSqlDatabase& db);

    // False, with lastError() set, when the statement does not prepare.
    bool prepare(sqlite3* db, const QString& sql);
    bool isPrepared() const { return m_statement != nullptr; }

    // Parameters count from 1, in the order they first appear in the statement. The text is not
    // copied: it must stay as it is until exec() has returned.
    void bindText(int index, const char* text, int size);
    // Copied; an empty array is an empty blob, not NULL.
    void bindBlob(int index, const QByteArray& bytes);
    // Runs the statement once with the values bound since the last run.
    bool exec();
    // Must come before the connection closes: SQLite will not close a connection that still has
    // statements.
    void finalize();

    const QString& sql() const { return m_sql; }
    QSqlError lastError() const { return m_error; }

private:
    void bindFailed(int code);
    void fail(const char* description, QSqlError::ErrorType type, int code);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
    QSqlError m_error;
    int m_bindFailure = 0; // the first failed bind since the last run, SQLITE_OK if none
};
