#pragma once

#include "cdemoinstall.h"
#include "cpromptrecorder.h"
#include "ctestinstall.h"

#include <QSqlDatabase>

class CSceneryGlobalVar;

// A generated installation with its databases open the way the program opens them, for the 3D
// models and projects: the model database (M3D) and the project database (OBJ) start empty, and
// the tests write the models and projects they need with the demo installation's writers.
class CModelFixture
{
public:
    CModelFixture();
    ~CModelFixture();
    CModelFixture(const CModelFixture&) = delete;
    CModelFixture& operator=(const CModelFixture&) = delete;

    QSqlDatabase m3d() const;
    QSqlDatabase obj() const;

    // A flat unit square in the ground plane, two triangles: (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    static CDemoInstall::ModelPart unitSquare(int type = 1, const QString& ntex = QString());
    // A placed object of a project, at a position in arc-seconds, with the night model named as the
    // program names it.
    static CDemoInstall::PlacedObject placed(const QString& mday, double latS, double lonS, double yori = 0);

    CTestInstall install;
    CPromptRecorder prompts;
    CSceneryGlobalVar* settings = nullptr;
    bool valid = false;
};
