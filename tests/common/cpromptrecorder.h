#pragma once

#include "cuserprompt.h"

#include <QList>
#include <QQueue>

#include <functional>

// Answers every dialog of the program for the user and remembers what was asked.
// Answers are taken from the queues in order; when a queue is empty a message box gets its
// default button (or its first button), and the other dialogs are cancelled.
class CPromptRecorder : public CUserPrompt::Handler
{
public:
    CPromptRecorder();
    ~CPromptRecorder() override;

    struct Asked
    {
        QString what; // "information", "warning", "critical", "question", "directory", "text", ...
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };

    QList<Asked> asked;
    QQueue<QMessageBox::StandardButton> buttons;
    QQueue<QString> directories;
    QQueue<QStringList> files;
    QQueue<QString> texts; // for text, item and save dialogs; a null QString cancels
    QQueue<QString> filters; // the filter a save dialog reports as chosen; by default its first
    QQueue<double> numbers;
    QQueue<QColor> colors;
    // Each of the program's own dialogs is handed to the next function in the queue, which fills
    // it as the user would and returns QDialog::Accepted or Rejected; with none queued it is
    // rejected.
    QQueue<std::function<int(QDialog*)>> dialogs;

    int count(const QString& what) const;
    const Asked* last(const QString& what) const;

    QMessageBox::StandardButton message(const CUserPrompt::Message& m) override;
    QString existingDirectory(QWidget*, const QString& caption, const QString& dir) override;
    QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QStringList openFileNames(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                         QString* selectedFilter) override;
    bool text(QWidget*, const QString& title, const QString& label, const QString& initial,
              QString* result) override;
    bool item(QWidget*, const QString& title, const QString& label, const QStringList& items, int current,
              QString* result) override;
    bool integer(QWidget*, const QString& title, const QString& label, int value, int min, int max,
                 int* result) override;
    bool real(QWidget*, const QString& title, const QString& label, double value, double min, double max,
              int decimals, double* result) override;
    QColor color(QWidget*, const QColor& initial, const QString& title) override;
    int exec(QDialog* dialog) override;

private:
    CUserPrompt::Handler* m_previous;
};
