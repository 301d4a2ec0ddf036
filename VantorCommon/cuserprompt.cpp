/*
 * Forwards each CUserPrompt call to one current handler, held in a file-local pointer that starts
 * at the built-in handler for Qt's own dialogs. The four message functions differ only in the kind
 * they pass to send(), which packs the arguments into a Message; the other dialogs forward their
 * arguments directly. setHandler() redirects all later calls by changing that pointer. The pointer
 * has no lock, so handler changes and prompts belong on the GUI thread.
 */
#include "cuserprompt.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace {

// The handler of the running program: the toolkit's own dialogs.
class WidgetHandler : public CUserPrompt::Handler
{
public:
    // Builds the box by hand because QMessageBox's static functions take no text format.
    QMessageBox::StandardButton message(const CUserPrompt::Message& m) override
    {
        // The starting value keeps icon defined should kind match no case.
        QMessageBox::Icon icon = QMessageBox::Information;
        switch (m.kind) {
        case CUserPrompt::Information: icon = QMessageBox::Information; break;
        case CUserPrompt::Warning: icon = QMessageBox::Warning; break;
        case CUserPrompt::Critical: icon = QMessageBox::Critical; break;
        case CUserPrompt::Question: icon = QMessageBox::Question; break;
        }
        QMessageBox box(icon, m.title, m.text, m.buttons, m.parent);
        box.setTextFormat(m.format);
        // With NoButton the choice of default button is left to Qt.
        if (m.defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(m.defaultButton);
        const int answer = box.exec();
        // Pressing Esc normally counts as a click on the box's escape button, so Yes|No yields No
        // and a lone Ok yields Ok. clickedButton() is null when the box ended without a button,
        // for instance closed from code; Escape then stands for "no answer" and equals none of the
        // ordinary buttons.
        return box.clickedButton() ? QMessageBox::StandardButton(answer) : QMessageBox::Escape;
    }
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        // Passing options replaces Qt's default, so ShowDirsOnly has to be repeated here.
        // DontResolveSymlinks keeps the path through a link as the user picked it. Cancelling
        // gives a null string.
        return QFileDialog::getExistingDirectory(parent, caption, dir,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) override
    {
        // Cancelling gives an empty list, so a caller can loop over the result without a separate
        // test.
        return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter, QString* selectedFilter) override
    {
        // selectedFilter also works as input: a filter already in it is preselected. It may be
        // nullptr.
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter,
                                            QFileDialog::DontConfirmOverwrite);
    }
    bool text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
              QString* result) override
    {
        // *result is assigned on cancel too, here with a null string, so the caller's earlier text
        // does not survive. result must not be null.
        bool ok = false;
        *result = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
        return ok;
    }
    bool item(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current,
              QString* result) override
    {
        // The false makes the list non-editable, so an accepted answer is one of items. On cancel
        // *result receives the entry at current, so only the return value tells the two apart.
        bool ok = false;
        *result = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
        return ok;
    }
    bool integer(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                 int* result) override
    {
        // The 1 is the spin box step. The box limits the shown value to min..max, but cancelling
        // returns value as passed: 12 with a max of 10 shows 10, and cancel stores 12.
        bool ok = false;
        *result = QInputDialog::getInt(parent, title, label, value, min, max, 1, &ok);
        return ok;
    }
    bool real(QWidget* parent, const QString& title, const QString& label, double value, double min,
              double max, int decimals, double* result) override
    {
        // The box rounds to decimals: 1.2345 with 2 decimals shows 1.23 and OK stores 1.23, while
        // cancel stores the untouched 1.2345.
        bool ok = false;
        *result = QInputDialog::getDouble(parent, title, label, value, min, max, decimals, &ok);
        return ok;
    }
    QColor color(QWidget* parent, const QColor& initial, const QString& title) override
    {
        // Qt takes the initial colour before the parent, the reverse of this interface. Without
        // options the dialog offers no alpha channel.
        return QColorDialog::getColor(initial, parent, title);
    }
    int exec(QDialog* dialog) override { return dialog->exec(); }
};

// Static storage keeps the fallback valid whenever setHandler() returns to it.
WidgetHandler widgetHandler;
// Never null, since setHandler() turns nullptr into the built-in handler; the forwarding functions
// below therefore call through it unchecked.
CUserPrompt::Handler* currentHandler = &widgetHandler;

} // namespace

// The built-in handler is reported as nullptr, so the result can be handed straight back to
// restore the earlier state. From the start, setHandler(&a) returns nullptr, setHandler(&b)
// returns &a, and setHandler(nullptr) returns &b and brings the real dialogs back. An installed
// handler must stay alive until it is replaced.
CUserPrompt::Handler* CUserPrompt::setHandler(Handler* handler)
{
    Handler* previous = currentHandler == &widgetHandler ? nullptr : currentHandler;
    currentHandler = handler ? handler : &widgetHandler;
    return previous;
}

// Unlike setHandler(), this gives the built-in handler's real address, not nullptr.
CUserPrompt::Handler* CUserPrompt::handler()
{
    return currentHandler;
}

QMessageBox::StandardButton CUserPrompt::send(Kind kind, QWidget* parent, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton, Qt::TextFormat format)
{
    // The values fill Message by position, so their order must follow its member declarations. The
    // Message is a temporary that ends with this statement; a handler that wants to keep it must
    // copy it.
    return currentHandler->message(Message{kind, parent, title, text, buttons, defaultButton, format});
}

QMessageBox::StandardButton CUserPrompt::information(QWidget* parent, const QString& title, const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton,
                                                     Qt::TextFormat format)
{
    return send(Information, parent, title, text, buttons, defaultButton, format);
}

QMessageBox::StandardButton CUserPrompt::warning(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, Qt::TextFormat format)
{
    return send(Warning, parent, title, text, buttons, defaultButton, format);
}

QMessageBox::StandardButton CUserPrompt::critical(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton,
                                                  Qt::TextFormat format)
{
    return send(Critical, parent, title, text, buttons, defaultButton, format);
}

// Test the answer for the button that permits the action, such as Yes, because a box ended without
// a button returns neither Yes nor No.
QMessageBox::StandardButton CUserPrompt::question(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton,
                                                  Qt::TextFormat format)
{
    return send(Question, parent, title, text, buttons, defaultButton, format);
}

QString CUserPrompt::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return currentHandler->existingDirectory(parent, caption, dir);
}

QString CUserPrompt::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter)
{
    return currentHandler->openFileName(parent, caption, dir, filter);
}

QStringList CUserPrompt::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter)
{
    return currentHandler->openFileNames(parent, caption, dir, filter);
}

QString CUserPrompt::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter, QString* selectedFilter)
{
    return currentHandler->saveFileName(parent, caption, dir, filter, selectedFilter);
}

// Read *result only after true; as with the other input dialogs, what it holds after false depends
// on the handler.
bool CUserPrompt::text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                       QString* result)
{
    return currentHandler->text(parent, title, label, initial, result);
}

bool CUserPrompt::item(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                       int current, QString* result)
{
    return currentHandler->item(parent, title, label, items, current, result);
}

bool CUserPrompt::integer(QWidget* parent, const QString& title, const QString& label, int value, int min,
                          int max, int* result)
{
    return currentHandler->integer(parent, title, label, value, min, max, result);
}

bool CUserPrompt::real(QWidget* parent, const QString& title, const QString& label, double value, double min,
                       double max, int decimals, double* result)
{
    return currentHandler->real(parent, title, label, value, min, max, decimals, result);
}

QColor CUserPrompt::color(QWidget* parent, const QColor& initial, const QString& title)
{
    return currentHandler->color(parent, initial, title);
}

// The dialog stays the caller's, and its fields can be read after this returns.
int CUserPrompt::exec(QDialog* dialog)
{
    return currentHandler->exec(dialog);
}
