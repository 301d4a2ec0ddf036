#pragma once

#include "cpromptrecorder.h"
#include "ctestinstall.h"

#include <QSqlDatabase>
#include <QtGlobal>

class CAirport;
class CSceneryGlobalVar;
class CTaxiScene;
class QObject;

// A generated installation with its databases open the way the program opens them, and the
// airport object with its models as the main window sets them up, its clock fixed at `clock`.
class CAirportFixture
{
public:
    explicit CAirportFixture(qint64 clock);
    ~CAirportFixture();
    CAirportFixture(const CAirportFixture&) = delete;
    CAirportFixture& operator=(const CAirportFixture&) = delete;

    QSqlDatabase gen() const;

    CTestInstall install;
    CPromptRecorder prompts;
    CSceneryGlobalVar* settings = nullptr;
    CTaxiScene* scene = nullptr;
    CAirport* airport = nullptr;
    QObject* owner = nullptr;
    bool valid = false;
};
