#pragma once

#include <QSqlRelationalTableModel>

// A relational table model that finds its rows in the table by their stored columns.
//
// The simulator's tables declare no primary key. A plain relational model then identifies the row
// to update or delete by every column it selected, the shown lookup name included, and the
// statement fails on the lookup's alias. This model leaves the lookup columns out of that match, so
// a row can be changed or removed whatever its type id holds, an id without a lookup row included.
// Use it with the left join, so that such rows are shown at all.
class CRecordRelationalModel : public QSqlRelationalTableModel
{
    Q_OBJECT

public:
    explicit CRecordRelationalModel(QObject* parent = nullptr, const QSqlDatabase& db = QSqlDatabase());

    void setTable(const QString& tableName) override;
    void setRelation(int column, const QSqlRelation& relation) override;

private:
    void keyOnStoredColumns();
};
