#pragma once

#include "cdemoinstall.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A temporary simulator installation for one test: created with the demo generator (without the
// airport data, so it holds only the hand-entered airports), with the current directory moved to
// its working directory until the object goes away.
class CTestInstall
{
public:
    explicit CTestInstall(bool create = true);
    // An installation made from these sources, the real data a person would have.
    explicit CTestInstall(const CDemoInstall::Sources& sources);
    ~CTestInstall();

    bool isValid() const { return m_valid; }
    QString root() const { return m_dir.path(); }
    QString workDir() const;
    QString sqlDir() const { return root() + QStringLiteral("/SQL"); }
    QString path(const QString& relative) const { return root() + QLatin1Char('/') + relative; }
    QString error() const { return m_error; }

    // Removes every database connection the test opened, so the next test starts clean.
    static void closeAllConnections();

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    QString m_error;
    bool m_valid = false;
};
