/*
 * Opens a generated installation for model and project tests and builds small parts and placed
 * objects for them. The path is set before init(), which is skipped when the installation could
 * not be made.
 */
#include "cmodelfixture.h"

#include "ciodatabase.h"
#include "csceneryglobalvar.h"

CModelFixture::CModelFixture()
{
    settings = CSceneryGlobalVar::instance();
    settings->dirVantor.setPath(install.root());
    settings->object3DCounter = 0;
    valid = install.isValid() && settings->init();
}

CModelFixture::~CModelFixture()
{
    CSceneryGlobalVar::destroyInstance();
}

QSqlDatabase CModelFixture::m3d() const
{
    return QSqlDatabase::database(settings->connM3D);
}

QSqlDatabase CModelFixture::obj() const
{
    return QSqlDatabase::database(settings->connOBJ);
}

CDemoInstall::ModelPart CModelFixture::unitSquare(int type, const QString& ntex)
{
    CDemoInstall::ModelPart part;
    part.type = type;
    part.ntex = ntex;
    // Three numbers per corner here, two per corner in texCoords. The indices count corners, not
    // numbers: index 3 is the fourth triple, (0, 1, 0).
    part.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    part.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    part.indices = {0, 1, 2, 0, 2, 3};
    return part;
}

CDemoInstall::PlacedObject CModelFixture::placed(const QString& mday, double latS, double lonS, double yori)
{
    CDemoInstall::PlacedObject p;
    p.mday = mday;
    p.nday = CIODataBase::nightModelName(mday);
    p.latS = latS;
    p.lonS = lonS;
    p.yori = yori;
    return p;
}
