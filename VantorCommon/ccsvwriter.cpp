#include "ccsvwriter.h"

#include "cuserprompt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

CCsvWriter::CCsvWriter(const QString& fileName) : m_file(fileName) {}

CCsvWriter::~CCsvWriter()
{
    cancel();
}

bool CCsvWriter::confirmOverwrite(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    const QMessageBox::StandardButton answer = CUserPrompt::question(
        nullptr, QCoreApplication::translate("CIODataBase", "Attention"),
        QCoreApplication::translate("CIODataBase", "Le fichier %1 existe déja.\nVoulez vous l'écraser ?")
            .arg(fileName),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

bool CCsvWriter::writeFile(const QString& fileName, const QString& openFailText,
                           const std::function<bool(CCsvWriter&)>& write)
{
    if (!confirmOverwrite(fileName))
        return false;
    CCsvWriter writer(fileName);
    if (!writer.open()) {
        const QString text = openFailText.arg(fileName);
        qWarning() << "CCsvWriter::writeFile" << text;
        CUserPrompt::warning(nullptr, QCoreApplication::translate("CIODataBase", "Erreur CSV"), text,
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return false;
    }
    // An early return drops the temporary file in the writer's destructor.
    return write(writer) && writer.commit();
}

bool CCsvWriter::open()
{
    // No QIODevice::Text: the files carry bare line feeds on every platform.
    if (!m_file.open(QIODevice::WriteOnly)) {
        qWarning() << "CCsvWriter::open" << m_file.fileName() << m_file.errorString();
        return false;
    }
    m_open = true;
    m_stream.setDevice(&m_file);
    // The locale's codec would turn accented names into "?" under a C locale.
    m_stream.setCodec("UTF-8");
    m_stream.setGenerateByteOrderMark(false);
    return true;
}

void CCsvWriter::writeLine(const QString& line)
{
    m_stream << line << '\n';
}

bool CCsvWriter::commit(bool report)
{
    if (!m_open)
        return false;
    m_stream.flush();
    const bool streamOk = m_stream.status() == QTextStream::Ok;
    m_stream.setDevice(nullptr);
    m_open = false;
    if (!streamOk)
        m_file.cancelWriting();
    // commit() flushes, checks every write and only then renames over the target.
    const bool ok = m_file.commit();
    if (!ok) {
        qWarning() << "CCsvWriter::commit" << m_file.fileName() << m_file.errorString();
        if (report) {
            CUserPrompt::warning(
                nullptr, QCoreApplication::translate("CIODataBase", "Erreur CSV"),
                QCoreApplication::translate("CIODataBase", "Impossible d'écrire le fichier %1")
                    .arg(m_file.fileName()));
        }
    }
    return ok;
}

void CCsvWriter::cancel()
{
    if (!m_open)
        return;
    m_stream.setDevice(nullptr);
    m_file.cancelWriting();
    // A cancelled commit() removes the temporary file and leaves the target alone.
    m_file.commit();
    m_open = false;
}
