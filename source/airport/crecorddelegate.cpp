#include "crecorddelegate.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

namespace {

// Dynamic properties of a number box: whether it shows no number, and its own special text.
const char* const kShowsEmpty = "recordShowsEmpty";
const char* const kOwnSpecialText = "recordOwnSpecialText";

// A number box shows the special text at its minimum; an empty special text would mean none, so
// "no number" is a space.
const QChar kNoNumber = QLatin1Char(' ');

bool numberOf(const QVariant& value, double* number)
{
    if (value.isNull())
        return false;
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok && std::isfinite(*number);
}

void restoreSpecialText(QAbstractSpinBox* box)
{
    box->setSpecialValueText(box->property(kOwnSpecialText).toString());
}

// Once per box: whatever the user types, and any value the program sets, ends the empty state;
// the box's minimum typed in by hand included.
void watch(QAbstractSpinBox* box)
{
    if (box->property(kOwnSpecialText).isValid())
        return;
    box->setProperty(kOwnSpecialText, box->specialValueText());
    auto leave = [box] { box->setProperty(kShowsEmpty, false); };
    if (auto* text = box->findChild<QLineEdit*>())
        QObject::connect(text, &QLineEdit::textEdited, box, leave);
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box))
        QObject::connect(real, qOverload<double>(&QDoubleSpinBox::valueChanged), box, leave);
    else if (auto* whole = qobject_cast<QSpinBox*>(box))
        QObject::connect(whole, qOverload<int>(&QSpinBox::valueChanged), box, leave);
    // Changing the special text while the user types would rewrite the text under the cursor;
    // it waits for the end of the editing.
    QObject::connect(box, &QAbstractSpinBox::editingFinished, box, [box] {
        if (!box->property(kShowsEmpty).toBool())
            restoreSpecialText(box);
    });
}

// False when the box is not a number box this delegate knows.
bool showNumber(QAbstractSpinBox* box, const QVariant& value)
{
    auto* real = qobject_cast<QDoubleSpinBox*>(box);
    auto* whole = qobject_cast<QSpinBox*>(box);
    if (!real && !whole)
        return false;
    watch(box);
    double number = 0;
    if (numberOf(value, &number)) {
        box->setProperty(kShowsEmpty, false);
        restoreSpecialText(box);
        if (real) {
            real->setValue(number);
        } else {
            const double bounded =
                std::min<double>(std::max<double>(number, whole->minimum()), whole->maximum());
            whole->setValue(static_cast<int>(std::lround(bounded)));
        }
        return true;
    }
    box->setSpecialValueText(kNoNumber);
    if (real)
        real->setValue(real->minimum());
    else
        whole->setValue(whole->minimum());
    box->setProperty(kShowsEmpty, true);
    return true;
}

} // namespace

CRecordDelegate::CRecordDelegate(QObject* parent) : QSqlRelationalDelegate(parent) {}

bool CRecordDelegate::showsEmpty(const QWidget* editor)
{
    return editor && editor->property(kShowsEmpty).toBool();
}

void CRecordDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QAbstractSpinBox*>(editor)) {
        if (showNumber(box, index.data(Qt::EditRole)))
            return;
    }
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
    if (showsEmpty(editor))
        return;
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo && combo->currentIndex() < 0)
        return;
    // An empty column shown as an empty text stays empty, not an empty string.
    auto* text = qobject_cast<QLineEdit*>(editor);
    if (text && text->text().isEmpty() && model->data(index, Qt::EditRole).isNull())
        return;
    QSqlRelationalDelegate::setModelData(editor, model, index);
}
