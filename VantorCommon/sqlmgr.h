#pragma once

#include <QDir>
#include <QObject>
#include <QString>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// Opens the simulator's databases, checks their versions, reports failed statements and carries
// the per-table lookups and deletions. It keeps no state: the connections live in the toolkit's
// registry of named connections.
class SqlMgr : public QObject
{
    Q_OBJECT

public:
    explicit SqlMgr(QObject* parent = nullptr);

    // Makes sure the connection `name` is open on "folderPath/name". Returns false when it cannot
    // be opened, or when a connection of that name already stands on another file.
    bool addDB(const QString& name, const QString& folderPath);
    // The journal settings of every connection the program opens on a simulator database.
    static void useSafeJournal(QSqlDatabase& db);
    bool checkDBVersion(const QDir& folder, const QString& name, int expected, const QString& kind);
    static void showQueryError(QSqlQuery& query);
    // The same box for a statement that ran elsewhere, such as in a table model.
    static void showQueryError(const QString& statement, const QSqlError& error);

    // Table lookups: the query is left on the first row found.
    bool findAPT(const QString& key, bool exact, QSqlQuery& query);
    bool findNAV(const QString& key, bool exact, QSqlQuery& query);
    bool findWPT(const QString& key, bool exact, QSqlQuery& query);
    bool findILS(const QString& key, bool exact, QSqlQuery& query);
    bool findCOM(const QString& key, bool exact, QSqlQuery& query);
    bool findRWY(const QString& key, bool exact, QSqlQuery& query);
    bool findArcs(const QString& key, bool exact, QSqlQuery& query);
    bool findNode(const QString& key, bool exact, QSqlQuery& query);
    bool findPAVE(const QString& key, bool exact, QSqlQuery& query);
    bool findLIGHT(const QString& key, bool exact, QSqlQuery& query);
    bool findMOD(const QString& key, bool exact, QSqlQuery& query);
    bool findTEXTURE(const QString& key, bool exact, QSqlQuery& query);
    bool findOBJByDay(const QString& key, bool exact, QSqlQuery& query);
    bool findOBJByScene(int key, bool exact, QSqlQuery& query);
    bool findFNM(const QString& key, bool exact, QSqlQuery& query);
    bool findATSROUTE(const QString& key, bool exact, QSqlQuery& query);
    bool findSIDSTAR(const QString& key, bool exact, QSqlQuery& query);
    bool findBDRY(const QString& key, bool exact, QSqlQuery& query);

    // Deletions: true when the statement ran, even when it deleted nothing.
    bool deleteAPT(const QString& key, QSqlQuery& query);
    bool deleteNAV(const QString& key, QSqlQuery& query);
    bool deleteWPT(const QString& key, QSqlQuery& query);
    bool deleteILS(const QString& key, QSqlQuery& query);
    bool deleteCOM(const QString& key, QSqlQuery& query);
    bool deleteRWY(const QString& key, QSqlQuery& query);
    bool deletePAVE(const QString& key, QSqlQuery& query);
    bool deleteLIGHT(const QString& key, QSqlQuery& query);
    bool deleteMOD(const QString& key, QSqlQuery& query);
    bool deleteTEXTURE(const QString& key, QSqlQuery& query);
    bool deleteOBJByDay(const QString& key, QSqlQuery& query);
    bool deleteOBJByScene(const QString& key, QSqlQuery& query);
    bool deleteFNM(const QString& key, QSqlQuery& query);
    bool deleteATSROUTE(const QString& key, QSqlQuery& query);
    bool deleteSIDSTARByProcedure(const QString& key, QSqlQuery& query);
    bool deleteSIDSTARByAirport(const QString& key, QSqlQuery& query);
    bool deleteBDRY(const QString& key, QSqlQuery& query);

    // Selects every row of one of the program's known tables; any other name is refused.
    bool selectAll(QSqlQuery& query, const QString& table);

    // The tables the program knows, in the spelling its statements use.
    static const QStringList& knownTables();

private:
    enum Match { Prefix, Contains };
    struct Column
    {
        const char* name;
        Match match;
    };
    bool find(const char* table, std::initializer_list<Column> columns, const QString& key, bool exact,
              QSqlQuery& query);
    bool remove(const char* table, const char* column, const QString& key, QSqlQuery& query);
};
