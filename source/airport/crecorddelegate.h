#pragma once

#include <QSqlRelationalDelegate>

// The delegate of the record forms.
//
// A field never shows the value of the record shown before. A widget keeps its old value when it
// is handed one it cannot take, such as an empty column in a number box; here such a column shows
// the field's empty state instead: an empty text, a number box without a number, a combo box
// without an entry (a type id without a lookup row, a country missing from CTY).
//
// A field in its empty state writes nothing back, so the column stays as it is stored until the
// user enters a value.
class CRecordDelegate : public QSqlRelationalDelegate
{
public:
    explicit CRecordDelegate(QObject* parent = nullptr);

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // True while a number box shows no number.
    static bool showsEmpty(const QWidget* editor);
};
