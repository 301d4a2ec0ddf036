#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// Every message box, input dialog, colour, file and folder dialog of the program goes through
// this seam. The program runs with the handler that shows the real dialogs; a test installs one
// that records the question and answers for the user, so nothing ever blocks on a modal dialog.
class CUserPrompt
{
public:
    enum Kind { Information, Warning, Critical, Question };

    struct Message
    {
        Kind kind;
        QWidget* parent;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        Qt::TextFormat format;
    };

    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual QMessageBox::StandardButton message(const Message& message) = 0;
        virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
        virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter) = 0;
        virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter) = 0;
        // The filter the user chose goes into selectedFilter when it is given. The dialog does
        // not ask about overwriting: the caller asks once it knows the final name.
        virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter, QString* selectedFilter) = 0;
        // The input dialogs return false when the user cancels.
        virtual bool text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                          QString* result) = 0;
        virtual bool item(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                          int current, QString* result) = 0;
        virtual bool integer(QWidget* parent, const QString& title, const QString& label, int value, int min,
                             int max, int* result) = 0;
        virtual bool real(QWidget* parent, const QString& title, const QString& label, double value,
                          double min, double max, int decimals, double* result) = 0;
        // An invalid colour means the user cancelled.
        virtual QColor color(QWidget* parent, const QColor& initial, const QString& title) = 0;
        // Runs one of the program's own dialogs; returns QDialog::Accepted or Rejected.
        virtual int exec(QDialog* dialog) = 0;
    };

    // Installs a handler and returns the one it replaces; nullptr restores the real dialogs.
    // The caller keeps ownership.
    static Handler* setHandler(Handler* handler);
    static Handler* handler();

    static QMessageBox::StandardButton
    information(QWidget* parent, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                Qt::TextFormat format = Qt::AutoText);
    static QMessageBox::StandardButton
    warning(QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
            Qt::TextFormat format = Qt::AutoText);
    static QMessageBox::StandardButton
    critical(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
             Qt::TextFormat format = Qt::AutoText);
    static QMessageBox::StandardButton
    question(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
             Qt::TextFormat format = Qt::AutoText);

    static QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir);
    static QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter = QString());
    static QStringList openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter = QString());
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter = QString(), QString* selectedFilter = nullptr);
    static bool text(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                     QString* result);
    static bool item(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                     int current, QString* result);
    static bool integer(QWidget* parent, const QString& title, const QString& label, int value, int min,
                        int max, int* result);
    static bool real(QWidget* parent, const QString& title, const QString& label, double value, double min,
                     double max, int decimals, double* result);
    static QColor color(QWidget* parent, const QColor& initial, const QString& title = QString());
    static int exec(QDialog* dialog);

private:
    static QMessageBox::StandardButton send(Kind kind, QWidget* parent, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton, Qt::TextFormat format);
};
