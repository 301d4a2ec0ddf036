#pragma once

#include "ciodatabase.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <vector>

class CGlobalVar;

// The import of one exchange file, in three steps that each may refuse the file before anything
// is changed: read() checks every line, prepare() opens the databases and prepares every
// statement, confirmDeletions() asks before each whole-table deletion. apply() then runs the
// file in one transaction per database, so a failure leaves every database as it was.
class CCsvImport
{
public:
    CCsvImport(CGlobalVar* settings, const QString& fileName);
    ~CCsvImport();
    CCsvImport(const CCsvImport&) = delete;
    CCsvImport& operator=(const CCsvImport&) = delete;

    // Each returns false after showing why the file is not applied.
    bool read(const QByteArray& text);
    bool prepare();
    bool confirmDeletions();
    bool apply();

    // The three steps and apply() together.
    bool run(const QByteArray& text);

    int replaceCount() const { return m_replaceCount; }
    int deleteCount() const { return m_deleteCount; }

private:
    enum class Kind { Replace, Delete, DeleteAll, OsmDelete };

    // One line to apply. `fields` keeps the split line of "+" lines, the key of "-" lines and
    // the ident of OSM lines.
    struct Op
    {
        Kind kind;
        int table;     // index into CIODataBase::tables(); -1 for OSM lines
        int column;    // key column of a "-" line
        int statement; // index into m_statements
        int lineNumber;
        QStringList fields;
        QString key;
    };

    // A line that is well formed but cannot be applied as written.
    struct BadLine
    {
        int lineNumber;
        QString reason;
        QString text;
    };

    bool readLine(const QString& line, int lineNumber);
    bool readOsmName(const QString& name, int lineNumber);
    void badLine(int lineNumber, const QString& reason, const QString& line);
    bool openDatabase(const QString& connection, const QString& code, int lineNumber);
    bool openOsmDatabase();
    int statement(const QString& connection, const QString& sql, const QString& key);
    bool execute(Op& op);
    void rollback();
    void refuse(const QString& title, const QString& text) const;

    CGlobalVar* m_settings;
    QString m_fileName;
    QList<Op> m_ops;
    QList<BadLine> m_badLines;
    bool m_osmList = false;
    bool m_osmNamed = false;
    QString m_osmFile;
    QString m_osmConnection;
    int m_osmLine = 0;

    QStringList m_connections; // databases used, in order of first use
    std::vector<QSqlQuery> m_statements;
    QHash<QString, int> m_statementIndex;
    bool m_inTransaction = false;
    int m_replaceCount = 0;
    int m_deleteCount = 0;
};
