#include "csqlitestatement.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <utility>

CSqliteStatement::~CSqliteStatement()
{
    finalize();
}

CSqliteStatement::CSqliteStatement(CSqliteStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_statement(std::exchange(other.m_statement, nullptr)),
      m_sql(std::move(other.m_sql)), m_error(std::move(other.m_error)),
      m_bindFailure(std::exchange(other.m_bindFailure, SQLITE_OK))
{
}

CSqliteStatement& CSqliteStatement::operator=(CSqliteStatement&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_sql = std::move(other.m_sql);
        m_error = std::move(other.m_error);
        m_bindFailure = std::exchange(other.m_bindFailure, SQLITE_OK);
    }
    return *this;
}

sqlite3* CSqliteStatement::handle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool CSqliteStatement::prepare(sqlite3* db, const QString& sql)
{
    finalize();
    m_db = db;
    m_sql = sql;
    m_error = QSqlError();
    m_bindFailure = SQLITE_OK;
    if (!db) {
        m_error = QSqlError(QString(), QString(), QSqlError::ConnectionError);
        return false;
    }
    const QByteArray text = sql.toUtf8();
    const int result = sqlite3_prepare_v2(db, text.constData(), text.size() + 1, &m_statement, nullptr);
    if (result != SQLITE_OK) {
        fail("Unable to execute statement", QSqlError::StatementError, result);
        finalize();
        return false;
    }
    return true;
}

void CSqliteStatement::bindText(int index, const char* text, int size)
{
    // A null pointer would be bound as NULL; an empty field is the empty text.
    const int result = sqlite3_bind_text(m_statement, index, text ? text : "", size, SQLITE_STATIC);
    if (result != SQLITE_OK)
        bindFailed(result);
}

void CSqliteStatement::bindBlob(int index, const QByteArray& bytes)
{
    const int result = bytes.isEmpty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                                       : sqlite3_bind_blob(m_statement, index, bytes.constData(),
                                                           bytes.size(), SQLITE_TRANSIENT);
    if (result != SQLITE_OK)
        bindFailed(result);
}

void CSqliteStatement::bindFailed(int code)
{
    // The next bind clears the connection's error: its message is kept now, for exec() to give.
    if (m_bindFailure != SQLITE_OK)
        return;
    m_bindFailure = code;
    fail("Unable to bind parameters", QSqlError::StatementError, code);
}

bool CSqliteStatement::exec()
{
    if (!m_statement)
        return false;
    // A value that could not be bound would leave the previous row's value in its place.
    if (m_bindFailure != SQLITE_OK) {
        m_bindFailure = SQLITE_OK;
        sqlite3_reset(m_statement);
        return false;
    }
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_DONE || result == SQLITE_ROW) {
        sqlite3_reset(m_statement);
        return true;
    }
    // Read before the reset, which may give a message of its own.
    fail("Unable to fetch row", QSqlError::ConnectionError, result);
    sqlite3_reset(m_statement);
    return false;
}

void CSqliteStatement::finalize()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

void CSqliteStatement::fail(const char* description, QSqlError::ErrorType type, int code)
{
    // The driver's own texts and the database's message, as QSQLITE builds its errors.
    m_error = QSqlError(QCoreApplication::translate("QSQLiteResult", description),
                        QString::fromUtf8(sqlite3_errmsg(m_db)), type, QString::number(code));
}
