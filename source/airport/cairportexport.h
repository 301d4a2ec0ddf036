#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QString>

class CAirport;

// Writes the airport shown in the forms into an exchange file in its own folder of the project
// folder: all its GEN records, or those of one table. The rows are those the four models hold,
// unsubmitted changes included; nothing is submitted or reselected.
//
// Every block starts with the "-" line that deletes the airport's rows of that table, so
// importing the file replaces them. The type columns of APT and COM are written as the stored
// ids, never as the lookup names the forms show.
class CAirportExport
{
    Q_DECLARE_TR_FUNCTIONS(CAirportExport)

public:
    enum Kind { All = 0, Apt = 1, Rwy = 2, Ils = 3, Com = 4 };

    explicit CAirportExport(const CAirport& airport);

    // "ALL", "APT", "RWY", "ILS" or "COM"; empty for an unknown kind.
    static QString label(int kind);

    // Writes the file of kind for the airport into projectDir, named after the date. Reports to the
    // user through message boxes; true only when the file was written whole.
    bool write(int kind, const QDir& projectDir, const QDate& date);

    // The file of the last write(), once its name is known.
    QString fileName() const { return m_fileName; }

private:
    bool buildText(int kind, const QString& key, QString* text) const;

    const CAirport& m_airport;
    QString m_fileName;
};
