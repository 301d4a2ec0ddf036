#pragma once

#include <QSqlTableModel>

// The OBJ rows of a project. The table has no key of its own, so the model also selects SQLite's
// rowid, as a last column after the table's 21: the project addresses every stored row by it, and
// the columns the project reads by index (mday 6, lon 8, lat 9, yori 11) keep their places.
class CObjTableModel : public QSqlTableModel
{
    Q_OBJECT

public:
    static constexpr int kColumnCount = 21; // the table's own columns
    static constexpr int kRowidColumn = 21;

    explicit CObjTableModel(QObject* parent = nullptr, const QSqlDatabase& db = QSqlDatabase());

    // The rowid of a row, 0 for a row that is not stored yet.
    qint64 rowidOf(int row) const;

protected:
    QString selectStatement() const override;
};
