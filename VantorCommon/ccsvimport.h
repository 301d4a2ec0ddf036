#pragma once

#include "ciodatabase.h"
#include "csqlitestatement.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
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

    // The three checks, then apply().
    bool run(const QByteArray& text);

    int replaceCount() const { return m_replaceCount; }
    int deleteCount() const { return m_deleteCount; }

private:
    enum class Kind { Replace, Delete, DeleteAll, OsmDelete };

    // One line to apply. A "+" line keeps where its text lies in the file, so that its values are
    // decoded only once, when they are bound; "-" and OSM lines keep their key.
    struct Op
    {
        Kind kind;
        int table;     // index into CIODataBase::tables(); -1 for OSM lines
        int column;    // key column of a "-" line
        int statement; // index into m_statements
        int lineNumber;
        int begin; // byte range of a "+" line in m_text
        int end;
        QString key;
    };

    // One statement that replaces `rows` rows of one table at once, bound through SQLite itself:
    // these statements carry nearly every row of a large file.
    struct Batch
    {
        int statement = -1; // index into m_bulkStatements
        int rows = 0;
    };

    // A line that refuses the file. Most are counted in one box that names the first of them;
    // a line that names an unknown database or table, or an unusable OSM database, has a box of
    // its own (message) when it is the first.
    struct BadLine
    {
        int lineNumber;
        QString reason;
        QString text;
        QString title;
        QString message;
    };

    bool readReplaceLine(int begin, int end, int lineNumber);
    void readLine(const QString& line, int begin, int end, int lineNumber);
    void readOsmName(const QString& name, int lineNumber);
    void badLine(int lineNumber, const QString& reason, const QString& line);
    void refuseLine(int lineNumber, const QString& title, const QString& message);
    bool openDatabase(const QString& connection, const QString& code, int lineNumber);
    bool openOsmDatabase();
    int statement(const QString& connection, Kind kind, int table, int column,
                  const std::function<QString()>& sql);
    void bindReplace(QSqlQuery& query, const Op& op, const QStringList& placeholders, int first);
    void bindReplace(CSqliteStatement& statement, const Op& op, int first);
    bool execute(Op& op);
    static int batchRows(const CIODataBase::Table& t);
    int runLength(int index, int limit) const;
    bool prepareBatches();
    void finishStatements();
    void rollback();
    void refuse(const QString& title, const QString& text) const;

    CGlobalVar* m_settings;
    QString m_fileName;
    QByteArray m_text;
    QList<Op> m_ops;
    QList<BadLine> m_badLines;
    bool m_osmList = false;
    bool m_osmNamed = false;
    QString m_osmFile;
    QString m_osmConnection;
    int m_osmLine = 0;

    QStringList m_connections; // databases used, in order of first use
    std::vector<QSqlQuery> m_statements;
    std::vector<CSqliteStatement> m_bulkStatements;
    QHash<int, int> m_statementIndex;
    QHash<int, Batch> m_batches; // by table
    bool m_inTransaction = false;
    int m_replaceCount = 0;
    int m_deleteCount = 0;
};
