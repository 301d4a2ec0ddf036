/*
 * Stands in for the user: while a recorder lives, the program's prompts arrive here as handler
 * calls. Each call first appends an entry to `asked`, then takes its answer from the matching
 * queue or falls back to a default. Tests fill the queues beforehand and look at the entries
 * afterwards through count() and last().
 */
#include "cpromptrecorder.h"

#include <QDialog>

// m_previous is declared last, so the queues already exist when this object becomes the handler.
// Nested recorders must end in reverse order, as each puts back the one it found.
CPromptRecorder::CPromptRecorder() : m_previous(CUserPrompt::setHandler(this)) {}

CPromptRecorder::~CPromptRecorder()
{
    CUserPrompt::setHandler(m_previous);
}

int CPromptRecorder::count(const QString& what) const
{
    int n = 0;
    for (const Asked& a : asked)
        n += a.what == what ? 1 : 0;
    return n;
}

// Searches from the end, so the latest match wins; nullptr means nothing of that kind was asked.
// The pointer refers into `asked`, so don't keep it past the next prompt.
const CPromptRecorder::Asked* CPromptRecorder::last(const QString& what) const
{
    for (int i = asked.size() - 1; i >= 0; --i) {
        if (asked.at(i).what == what)
            return &asked.at(i);
    }
    return nullptr;
}

QMessageBox::StandardButton CPromptRecorder::message(const CUserPrompt::Message& m)
{
    static const char* names[] = {"information", "warning", "critical", "question"};
    // The kind is used as an index, so the order of names must match the enumeration's values.
    asked.append({QLatin1String(names[m.kind]), m.title, m.text, m.buttons, m.defaultButton});
    if (!buttons.isEmpty())
        return buttons.dequeue();
    if (m.defaultButton != QMessageBox::NoButton)
        return m.defaultButton;
    // Tries the button bits from the lowest up: Ok (0x400) together with Cancel (0x400000) gives
    // Ok. The test for zero ends the loop should the shift push the bit out.
    for (uint bit = 1; bit != 0 && bit <= QMessageBox::LastButton; bit <<= 1) {
        if (m.buttons & bit)
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::Ok;
}

QString CPromptRecorder::existingDirectory(QWidget*, const QString& caption, const QString& dir)
{
    asked.append({QStringLiteral("directory"), caption, dir, {}, QMessageBox::NoButton});
    return directories.isEmpty() ? QString() : directories.dequeue();
}

QString CPromptRecorder::openFileName(QWidget*, const QString& caption, const QString& dir, const QString&)
{
    asked.append({QStringLiteral("open"), caption, dir, {}, QMessageBox::NoButton});
    if (files.isEmpty())
        return QString();
    // One queue entry answers one dialog, so further names in the list are dropped here, not kept
    // for the next call.
    const QStringList chosen = files.dequeue();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QStringList CPromptRecorder::openFileNames(QWidget*, const QString& caption, const QString& dir, const QString&)
{
    asked.append({QStringLiteral("open"), caption, dir, {}, QMessageBox::NoButton});
    return files.isEmpty() ? QStringList() : files.dequeue();
}

QString CPromptRecorder::saveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                                     QString* selectedFilter)
{
    asked.append({QStringLiteral("save"), caption, dir, {}, QMessageBox::NoButton});
    // With no filter queued, "A (*.a);;B (*.b)" reports "A (*.a)". A queued filter is used up even
    // if the dialog is then cancelled, but stays queued when the caller passes no selectedFilter.
    if (selectedFilter)
        *selectedFilter = filters.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : filters.dequeue();
    return texts.isEmpty() ? QString() : texts.dequeue();
}

bool CPromptRecorder::text(QWidget*, const QString& title, const QString& label, const QString&, QString* result)
{
    asked.append({QStringLiteral("text"), title, label, {}, QMessageBox::NoButton});
    if (texts.isEmpty())
        return false;
    *result = texts.dequeue();
    // An empty but non-null text counts as accepted. On a cancel by null text, *result has already
    // been overwritten.
    return !result->isNull();
}

bool CPromptRecorder::item(QWidget*, const QString& title, const QString& label, const QStringList&, int,
                           QString* result)
{
    asked.append({QStringLiteral("item"), title, label, {}, QMessageBox::NoButton});
    if (texts.isEmpty())
        return false;
    *result = texts.dequeue();
    return !result->isNull();
}

// Shares the `numbers` queue with real(), so values must be queued in the order of both kinds of
// prompt. The fraction is cut off, 2.7 giving 2, and the limits are not applied.
bool CPromptRecorder::integer(QWidget*, const QString& title, const QString& label, int, int, int, int* result)
{
    asked.append({QStringLiteral("integer"), title, label, {}, QMessageBox::NoButton});
    if (numbers.isEmpty())
        return false;
    *result = int(numbers.dequeue());
    return true;
}

bool CPromptRecorder::real(QWidget*, const QString& title, const QString& label, double, double, double, int,
                           double* result)
{
    asked.append({QStringLiteral("real"), title, label, {}, QMessageBox::NoButton});
    if (numbers.isEmpty())
        return false;
    *result = numbers.dequeue();
    return true;
}

QColor CPromptRecorder::color(QWidget*, const QColor&, const QString& title)
{
    asked.append({QStringLiteral("color"), title, QString(), {}, QMessageBox::NoButton});
    return colors.isEmpty() ? QColor() : colors.dequeue();
}

int CPromptRecorder::exec(QDialog* dialog)
{
    asked.append({QStringLiteral("dialog"), dialog->windowTitle(), dialog->objectName(), {}, QMessageBox::NoButton});
    if (dialogs.isEmpty())
        return QDialog::Rejected;
    // The function leaves the queue before it runs, so a dialog opened from within it gets the
    // next one.
    return dialogs.dequeue()(dialog);
}
