#pragma once

#include "cdemoinstall.h"
#include "csceneryglobalvar.h"

#include <QDir>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// The generated installation a benchmark program runs on.
namespace BenchInstall {

// Lays out an installation in dir, moves the working folder into it (the settings object reads and
// writes scenery.ini there), remembering the previous one, and opens the settings object on the
// installation's databases. Null, with error set, when any of it fails.
inline CSceneryGlobalVar* open(const QTemporaryDir& dir, QString* previousDir, QString* error)
{
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return nullptr;
    }
    CDemoInstall::Report report;
    if (!CDemoInstall::create(dir.path(), QString(), &report)) {
        *error = report.error;
        return nullptr;
    }
    *previousDir = QDir::currentPath();
    QDir::setCurrent(CDemoInstall::workDir(dir.path()));
    CSceneryGlobalVar* settings = CSceneryGlobalVar::instance();
    settings->dirVantor.setPath(dir.path());
    if (!settings->init()) {
        *error = QStringLiteral("the installation's databases do not open");
        return nullptr;
    }
    return settings;
}

// Ends what open began, once whatever reads the settings object is gone.
inline void close(const QString& previousDir)
{
    CSceneryGlobalVar::destroyInstance();
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
    if (!previousDir.isEmpty())
        QDir::setCurrent(previousDir);
}

} // namespace BenchInstall
