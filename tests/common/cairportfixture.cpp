/*
 * Builds the airport object and its models on a generated installation with open databases, and
 * takes them apart again. Scene and airport are created even when `valid` ends up false, so a test
 * checks that flag first.
 */
#include "cairportfixture.h"

#include "cairport.h"
#include "csceneryglobalvar.h"
#include "ctaxiscene.h"

CAirportFixture::CAirportFixture(qint64 clock)
{
    settings = CSceneryGlobalVar::instance();
    settings->dirVantor.setPath(install.root());
    valid = install.isValid() && settings->init();
    scene = new CTaxiScene(nullptr);
    airport = new CAirport(scene);
    airport->clock = [clock] { return clock; };
    owner = new QObject;
    airport->createModels(owner);
}

CAirportFixture::~CAirportFixture()
{
    // The scene goes last: its destruction also ends the settings object.
    delete airport;
    delete owner;
    delete scene;
    CSceneryGlobalVar::destroyInstance();
}

QSqlDatabase CAirportFixture::gen() const
{
    return QSqlDatabase::database(settings->connGEN);
}
