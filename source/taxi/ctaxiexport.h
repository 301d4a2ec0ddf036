#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QString>

// Writes every row the TXY database holds for one airport in Light, Pave, Arcs and Node into an
// exchange file in the airport's folder of the project folder, so that another installation can
// import the airport's taxiways. A table without rows gives no block.
class CTaxiExport
{
    Q_DECLARE_TR_FUNCTIONS(CTaxiExport)

public:
    CTaxiExport(const QString& connection, const QString& ukey, const QString& ident);

    // Writes "<project>/<ident>/<ident>_TXY_<yyMMdd>.CSV" for the date. Reports to the user through
    // message boxes; true only when the file was written whole.
    bool write(const QDir& projectDir, const QDate& date);

    // The file of the last write(), once its name is known.
    QString fileName() const { return m_fileName; }

private:
    QString m_connection;
    QString m_ukey;
    QString m_ident;
    QString m_fileName;
};
