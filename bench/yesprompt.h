/*
 * Stands in for the user, so a run never stops at a dialog. A message box is answered from the
 * buttons it offers, while the file, input, colour and plain dialog handlers return at once with
 * the empty, false or zero value that means cancelled.
 */
#pragma once

#include "cuserprompt.h"

// Answers every box of the program for a benchmark: yes to every question (deletions, overwrites),
// OK to every report; the other dialogs are cancelled.
class YesPrompt : public CUserPrompt::Handler
{
public:
    QMessageBox::StandardButton message(const CUserPrompt::Message& m) override
    {
        // Yes wins wherever it is offered, even beside No or Cancel; a box without it gets OK.
        return m.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
    }
    QString existingDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFileNames(QWidget*, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, QString*) override
    {
        return {};
    }
    bool text(QWidget*, const QString&, const QString&, const QString&, QString*) override { return false; }
    bool item(QWidget*, const QString&, const QString&, const QStringList&, int, QString*) override
    {
        return false;
    }
    bool integer(QWidget*, const QString&, const QString&, int, int, int, int*) override { return false; }
    bool real(QWidget*, const QString&, const QString&, double, double, double, int, double*) override
    {
        return false;
    }
    QColor color(QWidget*, const QColor&, const QString&) override { return {}; }
    // Zero is QDialog::Rejected, and the dialog is never shown.
    int exec(QDialog*) override { return 0; }
};
