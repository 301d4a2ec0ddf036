#pragma once

#include <QList>
#include <QString>
#include <QVector>

class CGlobalVar;

// Moves every row that names an airport by its APT key to a new key: the runways, frequencies and
// ILS of GEN, the taxiway records of TXY and the procedures of ROUTE, whichever of these
// databases and tables the installation has.
//
// SQLite has no transaction across files. Each database gets its own, GEN's being the one the
// caller also writes the APT row in; GEN is committed last, and when a commit fails, the rows of
// the databases committed before are moved back, so that no record is left under a key no
// airport has. What is not committed is rolled back when the object goes.
class CAirportKeyCarry
{
public:
    CAirportKeyCarry(const CGlobalVar* settings, const QString& oldKey, const QString& newKey);
    ~CAirportKeyCarry();
    CAirportKeyCarry(const CAirportKeyCarry&) = delete;
    CAirportKeyCarry& operator=(const CAirportKeyCarry&) = delete;

    // Each step reports its own failure in the SQL error box and returns false; the caller then
    // only has to give up.
    bool begin();
    bool carry();
    bool commit();
    void rollback();

private:
    struct Moved
    {
        QString table;
        QString column;
        QVector<qlonglong> rowids;
    };
    struct Database
    {
        QString connection;
        QList<Moved> moved;
        bool open = false;
        bool committed = false;
    };

    void moveBack(Database& database);

    QString m_oldKey;
    QString m_newKey;
    QList<Database> m_databases; // GEN first
};
