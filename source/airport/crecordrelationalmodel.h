#pragma once

#include <QSqlRelationalTableModel>

// The model of one record table of the airport forms, with or without a lookup column.
//
// The simulator's tables declare no primary key. A plain relational model then identifies the row
// to update or delete by every column it selected, the shown lookup name included, and the
// statement fails on the lookup's alias. This model leaves the lookup columns out of that match, so
// a row can be changed or removed whatever its type id holds, an id without a lookup row included.
// Use it with the left join, so that such rows are shown at all.
//
// Matching on every stored column also means that a row changed in the table since it was read
// (by an import, say) is matched by no statement, and SQLite reports such an UPDATE or DELETE as
// done. Here it is a failure: the user's edit would otherwise be dropped without a word.
class CRecordRelationalModel : public QSqlRelationalTableModel
{
    Q_OBJECT

public:
    explicit CRecordRelationalModel(QObject* parent = nullptr, const QSqlDatabase& db = QSqlDatabase());

    void setTable(const QString& tableName) override;
    void setRelation(int column, const QSqlRelation& relation) override;

    // Writes every pending insertion, change and removal of the cache, in row order, and stops at
    // the first that fails. The cache is left as it is either way: the caller holds the
    // transaction, and selects the model again once it is committed, or rolls it back and keeps
    // the edits.
    bool writeChanges();
    // The statement of the last write tried, as "UPDATE APT", for the error box.
    QString lastStatement() const { return m_lastStatement; }

protected:
    bool updateRowInTable(int row, const QSqlRecord& values) override;
    bool insertRowIntoTable(const QSqlRecord& values) override;
    bool deleteRowFromTable(int row) override;

private:
    void keyOnStoredColumns();
    bool matchedStoredRow();

    QString m_lastStatement;
};
