#include "crecorddelegate.h"

#include <QComboBox>

CRecordDelegate::CRecordDelegate(QObject* parent) : QSqlRelationalDelegate(parent) {}

void CRecordDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !index.isValid()) {
        QSqlRelationalDelegate::setEditorData(editor, index);
        return;
    }
    // A relation column shows the lookup's name; an id without a lookup row shows as no name.
    combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
}

void CRecordDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo && combo->currentIndex() < 0)
        return;
    QSqlRelationalDelegate::setModelData(editor, model, index);
}
