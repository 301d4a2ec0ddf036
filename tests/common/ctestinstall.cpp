/*
 * Creates the temporary installation, either generated or just an empty working folder, and makes
 * that folder current. If creation fails, the current directory stays as it was and isValid() is
 * false.
 */
#include "ctestinstall.h"

#include <QSqlDatabase>

CTestInstall::CTestInstall(bool create) : m_previousDir(QDir::currentPath())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (create) {
        CDemoInstall::Report report;
        m_valid = CDemoInstall::create(m_dir.path(), QString(), &report);
        m_error = report.error;
    } else {
        m_valid = QDir().mkpath(workDir());
    }
    if (m_valid)
        QDir::setCurrent(workDir());
}

CTestInstall::CTestInstall(const CDemoInstall::Sources& sources) : m_previousDir(QDir::currentPath())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    CDemoInstall::Report report;
    m_valid = CDemoInstall::create(m_dir.path(), sources, &report);
    m_error = report.error;
    if (m_valid)
        QDir::setCurrent(workDir());
}

CTestInstall::~CTestInstall()
{
    // This runs before m_dir is destroyed and deletes the folder: some systems refuse to remove a
    // current directory or files that a database connection still holds open.
    QDir::setCurrent(m_previousDir);
    closeAllConnections();
}

QString CTestInstall::workDir() const
{
    return CDemoInstall::workDir(m_dir.path());
}

void CTestInstall::closeAllConnections()
{
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}
