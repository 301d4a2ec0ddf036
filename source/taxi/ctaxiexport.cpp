#include "ctaxiexport.h"

#include "ccsvwriter.h"
#include "ciodatabase.h"
#include "cuserprompt.h"

#include <QDebug>
#include <QFileInfo>
#include <QTextStream>

CTaxiExport::CTaxiExport(const QString& connection, const QString& ukey, const QString& ident)
    : m_connection(connection), m_ukey(ukey), m_ident(ident)
{
}

bool CTaxiExport::write(const QDir& projectDir, const QDate& date)
{
    m_fileName.clear();
    // The ident can come from an imported file, and it names a folder and a file.
    if (!CIODataBase::checkPathComponent(m_ident))
        return false;
    const bool projectReady = !projectDir.path().isEmpty() && projectDir.exists();
    if (projectReady && !QFileInfo::exists(projectDir.filePath(m_ident)))
        projectDir.mkdir(m_ident);
    m_fileName = CIODataBase::airportFileName(projectDir, m_ident, QStringLiteral("TXY"), date);
    if (!CCsvWriter::confirmOverwrite(m_fileName))
        return false;

    CCsvWriter writer(m_fileName);
    if (!projectReady || !writer.open()) {
        const QString text = tr("exportTAXI: Impossible d'ouvrir le fichier %1").arg(m_fileName);
        qWarning() << "MainWindow::exportTAXI" << text;
        CUserPrompt::warning(nullptr, tr("Erreur SQL"), text, QMessageBox::Ok, QMessageBox::NoButton,
                             Qt::PlainText);
        return false;
    }
    // A usable key, as the block writer wants it: with any other its first call refuses and says so.
    const bool keyUsable =
        !m_ukey.isEmpty() && m_ukey == m_ukey.trimmed() && CIODataBase::isRepresentable(m_ukey);
    // The blocks go straight into the file: a plan's blobs make tens of megabytes of hex text, which
    // a copy of each block would hold twice more.
    QTextStream& out = writer.stream();
    for (const char* table : {"Light", "Pave", "Arcs", "Node"}) {
        const CIODataBase::Table& t = *CIODataBase::findTable(QStringLiteral("TXY"), QLatin1String(table));
        out.flush();
        const qint64 before = out.pos();
        const int written = CIODataBase::writeKeyBlock(out, m_connection, t, m_ukey, true);
        if (written < 0) {
            // A failed query wrote nothing and showed its error: the table counts as empty. A row
            // the exchange cannot carry drops the file, and the old one stays.
            out.flush();
            if (keyUsable && out.pos() == before)
                continue;
            return false;
        }
    }
    // A full disk is reported by the commit, and the old file, if any, stays.
    if (!writer.commit())
        return false;
    CUserPrompt::information(
        nullptr, QString(),
        tr("Les données de l'aéroport %1 ont été exportées dans %2").arg(m_ident, m_fileName),
        QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return true;
}
