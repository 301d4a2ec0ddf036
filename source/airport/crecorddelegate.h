#pragma once

#include <QSqlRelationalDelegate>

// The delegate of the record forms whose combo boxes show a lookup (airport type, frequency type,
// country). A stored value that the list does not hold, such as a type id without a lookup row or
// a country missing from CTY, shows as no entry, never as the entry of the record shown before;
// and a combo box with no entry writes nothing back, so that value stays as it is stored.
class CRecordDelegate : public QSqlRelationalDelegate
{
public:
    explicit CRecordDelegate(QObject* parent = nullptr);

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
