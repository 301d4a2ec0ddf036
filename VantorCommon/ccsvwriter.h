#pragma once

#include <QSaveFile>
#include <QString>
#include <QTextStream>

#include <functional>

// One exchange file being written. The text goes to a temporary file beside the target and
// replaces it only when everything was written, so a full disk or a failed query leaves the
// previous file as it was and is never reported as success.
class CCsvWriter
{
public:
    explicit CCsvWriter(const QString& fileName);
    ~CCsvWriter();
    CCsvWriter(const CCsvWriter&) = delete;
    CCsvWriter& operator=(const CCsvWriter&) = delete;

    // When the file exists, asks "Le fichier %1 existe déja.\nVoulez vous l'écraser ?" (Yes, No).
    // Returns false when the user keeps the old file.
    static bool confirmOverwrite(const QString& fileName);
    bool confirmOverwrite() const { return confirmOverwrite(m_file.fileName()); }

    // The whole sequence of an export file: asks before overwriting (confirmOverwrite), opens the
    // file, lets write() fill it and commits. False, with the target unchanged, when the user
    // keeps the old file, when write() returns false, or after a warning "Erreur CSV" naming the
    // failure: openFailText (with the file name as %1) when the file cannot be opened, or the
    // commit's own text. write() shows its own boxes.
    static bool writeFile(const QString& fileName, const QString& openFailText,
                          const std::function<bool(CCsvWriter&)>& write);

    // Opens the temporary file. Shows nothing: each export names its own failure.
    bool open();
    QTextStream& stream() { return m_stream; }
    // The line and its line feed.
    void writeLine(const QString& line);

    // Replaces the target with what was written. On any write error it shows "Erreur CSV" /
    // "Impossible d'écrire le fichier %1" (unless told not to), keeps the old file and returns false.
    bool commit(bool report = true);
    // Drops what was written; the target stays as it was.
    void cancel();

    QString fileName() const { return m_file.fileName(); }
    QString errorString() const { return m_file.errorString(); }

private:
    QSaveFile m_file;
    QTextStream m_stream;
    bool m_open = false;
};
