// The Collada import's driver and the walk of the document: asset, unit, extra and the visual
// scenes, which are read only for their material bindings. Materials and pictures are in
// ccolladamaterials.cpp, geometry and parts in ccolladageometry.cpp.

#include "ccollada.h"

#include "ciodatabase.h"
#include "cmodel3d.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "sqlmgr.h"
#include "xmlnesting.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// Name of a source's semantic for the listing in dump. The parameter is a plain int, so the
// default also covers a source that no input has classified.
const char* semanticName(int semantic)
{
    switch (semantic) {
    case XS_VERTEX:
        return "VERTEX";
    case XS_NORMAL:
        return "NORMAL";
    case XS_TEXCOORD:
        return "TEXCOORD";
    case XS_POSITION:
        return "POSITION";
    default:
        return "UNDEFINED";
    }
}

// Nodes nest one in another; a document nested deeper than any model needs is not walked further,
// so that a hostile file cannot exhaust the stack.
constexpr int kMaxNodeDepth = 256;

} // namespace

// settings points to the shared instance and is not owned. dir starts as the working directory and
// becomes the document's folder when an import begins.
CCollada::CCollada(QString name)
    : settings(CSceneryGlobalVar::instance()), objectName(std::move(name)), dir(QDir::current())
{
}

// The reader owns what these containers hold, so the parts die with it. positionSource,
// normalSource and texCoordSource only point into nodes and must not be deleted as well.
CCollada::~CCollada()
{
    qDeleteAll(nodes);
    qDeleteAll(images);
    qDeleteAll(effects);
    qDeleteAll(materials);
    qDeleteAll(parts);
}

bool CCollada::isAcceptedName(const QString& name)
{
    // Trimming only serves to refuse a name made of blanks: an accepted name keeps its outer
    // spaces, and they count towards the limit.
    return !name.trimmed().isEmpty() && name.size() <= kMaxNameLength &&
           CIODataBase::isSafePathComponent(name);
}

QString CCollada::nameRefusal(const QString& name)
{
    return tr("Le nom \"%1\" n'est pas accepté : il faut de 1 à %2 caractères, sans /, \\, : ni caractère de "
              "contrôle.")
        .arg(name, QString::number(kMaxNameLength));
}

// Keeps what stands before the first dot, so "tower.v2.dae" proposes "tower", and cuts it to 32 -
// 4 = 28 characters, which "_999" then fills up to the limit. A file called ".dae" gives an empty
// proposal, which isAcceptedName refuses.
QString CCollada::proposedName(const QString& fileName)
{
    const QString base = QFileInfo(fileName).fileName().section(QLatin1Char('.'), 0, 0);
    // Room for "_" and an image number of up to three digits.
    return base.left(kMaxTextureNameLength - 4);
}

// The answer travels in exists, while the return value tells whether the query worked. On false
// the error has been shown and exists is untouched, so the caller must stop instead of reading it.
bool CCollada::modelExists(bool* exists)
{
    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    if (!q.prepare(QStringLiteral("SELECT count(*) FROM MOD WHERE name = ?"))) {
        SqlMgr::showQueryError(q);
        return false;
    }
    q.addBindValue(objectName);
    if (!q.exec() || !q.next()) {
        SqlMgr::showQueryError(q);
        return false;
    }
    *exists = q.value(0).toLongLong() > 0;
    return true;
}

// Texture names are upper-cased and object names are not: two models whose names differ only in
// letter case would share, and overwrite, each other's pictures.
bool CCollada::textureNamesFree()
{
    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    if (!q.prepare(QStringLiteral("SELECT name FROM MOD WHERE ntex = ? AND name <> ? LIMIT 1"))) {
        SqlMgr::showQueryError(q);
        return false;
    }
    // One prepared query serves all images: each round binds the texture name, then the object
    // name, in the order of the placeholders. Rows of this same object are no clash, so a model
    // can be replaced under its own name.
    for (const Ximag* img : imagesInOrder()) {
        // An object name may have up to 256 characters and a texture name only 32, so an accepted
        // object name can still fail here.
        if (img->textureName.size() > kMaxTextureNameLength) {
            CUserPrompt::warning(nullptr, tr("Import Collada"),
                                 tr("Le nom %1 est trop long : le nom de texture %2 dépasse 32 caractères.")
                                     .arg(objectName, img->textureName));
            return false;
        }
        q.addBindValue(img->textureName);
        q.addBindValue(objectName);
        if (!q.exec()) {
            SqlMgr::showQueryError(q);
            return false;
        }
        if (q.next()) {
            CUserPrompt::warning(nullptr, tr("Import Collada"),
                                 tr("La texture %1 est déjà utilisée par le modèle %2.\nChoisissez un autre "
                                    "nom pour l'objet %3.")
                                     .arg(img->textureName, q.value(0).toString(), objectName));
            return false;
        }
    }
    return true;
}

// Removes the rows of lod 0 and 255; rows of this name with another lod stay. It has to run inside
// the import's transaction, so that a later failure brings the old model back.
bool CCollada::deleteOldModel()
{
    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    if (!q.prepare(QStringLiteral("DELETE FROM MOD WHERE name = ? AND lod IN (0, 255)"))) {
        SqlMgr::showQueryError(q);
        return false;
    }
    q.addBindValue(objectName);
    if (!q.exec()) {
        SqlMgr::showQueryError(q);
        return false;
    }
    return true;
}

// Keeps the first reason and drops later ones. The text is shown only when the import ends without
// a part, so a block may report here even though others succeed.
void CCollada::noPart(const QString& reason)
{
    if (m_noPartReason.isEmpty())
        m_noPartReason = reason;
}

// Works in stages: ask about an existing name, parse the XML, read all but the geometries, check
// the texture names, then delete, build and write in one transaction. Once the transaction is
// requested, every early return goes through a rollback. m_failed, the mesh counters and the
// containers are not cleared here, so each import needs a fresh object.
void CCollada::createModelFromCollada(QString fileName)
{
    verbose = true;
    const QFileInfo info(fileName);
    dir = QDir(info.absolutePath());
    m_folder = QFileInfo(info.absolutePath()).canonicalFilePath();

    bool exists = false;
    if (!modelExists(&exists))
        return;
    const bool replacing = exists;
    if (exists &&
        CUserPrompt::question(
            nullptr, tr("Import Collada"),
            tr("Le modèle %1 existe déjà dans la base M3D.\nVoulez vous le remplacer ?").arg(objectName),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        CUserPrompt::warning(nullptr, tr("Import Collada"),
                             tr("Impossible d'ouvrir le fichier %1.").arg(fileName));
        return;
    }
    const QString content = XmlNesting::decoded(file.readAll());
    file.close();
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    XmlNesting::Refusal refusal;
    // Nesting has to be checked on the text, before QDomDocument builds a tree from it. A refusal
    // fills the same line, column and error that setContent would, so one warning serves both
    // cases.
    const bool refused = !XmlNesting::acceptable(content, &refusal);
    if (refused) {
        line = int(refusal.line);
        column = int(refusal.column);
        error = refusal.error.isEmpty()
                    ? tr("des éléments sont imbriqués sur plus de %1 niveaux").arg(XmlNesting::kMaxLevels)
                    : refusal.error;
    }
    // Qt's reader fetches no external entity and limits entity expansion.
    if (refused || !document.setContent(content, false, &error, &line, &column)) {
        CUserPrompt::warning(nullptr, tr("Import Collada"),
                             tr("Le fichier %1 n'est pas un document XML valide (ligne %2, colonne %3) :\n%4")
                                 .arg(fileName, QString::number(line), QString::number(column), error));
        return;
    }

    subObjectCount = 0;
    imageCounter = 0;
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("COLLADA")) {
        CUserPrompt::warning(
            nullptr, tr("Import Collada"),
            tr("Le fichier %1 n'est pas un document Collada : son élément racine est \"%2\".")
                .arg(fileName, root.tagName()));
        return;
    }

    // First pass: units, images, effects, materials and bindings. It must precede
    // textureNamesFree, which goes through the image records collected here.
    readLibraries(root, false);
    // Nothing is written before the texture names are known to be free.
    if (!textureNamesFree())
        return;

    QSqlDatabase db = QSqlDatabase::database(settings->connM3D);
    // Shared exit for failures from here on. The rollback comes before the box, so that the
    // transaction is not held open while the box waits for the user.
    const auto cancelled = [&]() {
        db.rollback();
        CUserPrompt::warning(
            nullptr, tr("Import Collada"),
            tr("L'import de l'objet %1 a été annulé : rien n'a été enregistré.").arg(objectName));
    };
    if (!db.transaction()) {
        SqlMgr::showQueryError(QStringLiteral("BEGIN"), db.lastError());
        cancelled();
        return;
    }
    // The old rows go before the new parts are written: both carry the same name, and a later
    // delete could take the new ones too.
    if (replacing && !deleteOldModel()) {
        cancelled();
        return;
    }

    // Second pass: building a part also writes it, so this must run inside the transaction. A
    // failed write sets m_failed, which skips the remaining geometries and leads to the rollback
    // below.
    readLibraries(root, true);
    if (m_failed) {
        cancelled();
        return;
    }
    dump();

    if (parts.isEmpty()) {
        // An import that would store no part stores nothing, and says why; only a document
        // without any mesh keeps its pictures, as a library of textures.
        if (m_triangleMeshes == 0 && m_polygonMeshes > 0) {
            // This case is tested before the general one because a polygon mesh records a reason
            // through noPart too, and the general warning would then hide the advice to export
            // triangles.
            db.rollback();
            CUserPrompt::warning(
                nullptr, tr("Import Collada"),
                tr("Le fichier %1 ne contient que des maillages en polygones (polylist, "
                   "polygons), que l'import ne lit pas : aucun objet n'a été créé.\nExportez le "
                   "modèle en triangles.")
                    .arg(fileName));
            return;
        }
        // A reason exists as soon as a mesh or a block was turned down. Without one, as in a
        // document with no mesh, an import under a new name goes on and stores its pictures.
        if (!m_noPartReason.isEmpty()) {
            db.rollback();
            CUserPrompt::warning(
                nullptr, tr("Import Collada"),
                tr("Le fichier %1 ne contient aucune partie à importer : aucun objet n'a été "
                   "créé.\nL'import ne lit que les maillages en triangles texturés (des coordonnées de "
                   "texture et une image pour le matériau).\n%2")
                    .arg(fileName, m_noPartReason));
            return;
        }
        // A model is never replaced by nothing.
        if (replacing) {
            // deleteOldModel has already run at this point, so it is the rollback that keeps the
            // old model.
            cancelled();
            return;
        }
    }

    // Pictures share the transaction of the parts: a picture that cannot be written also takes
    // back the parts stored before it.
    if (!writeTextures() || m_failed) {
        cancelled();
        return;
    }
    if (!db.commit()) {
        SqlMgr::showQueryError(QStringLiteral("COMMIT"), db.lastError());
        cancelled();
        return;
    }
    // Set only after the commit, so the summary counts stored parts. A block can add several, one
    // for each image record of its picture file.
    subObjectCount = parts.size();
    CUserPrompt::information(
        nullptr, QString(),
        tr("Import terminé pour l'objet %1\n - %2 sous objets\n - %3 images")
            .arg(objectName, QString::number(subObjectCount), QString::number(images.size())));
}

// The libraries in a fixed order, whatever their order in the file: the parts ask the material
// chain for their picture while they are built, so the geometries come last.
void CCollada::readLibraries(const QDomElement& root, bool geometries)
{
    // This pass writes to the database, so it stands apart from the other libraries, and m_failed
    // is tested before each library to stop writing after a failure.
    if (geometries) {
        eachChild(root, QStringLiteral("library_geometries"), [this](const QDomElement& c) {
            if (!m_failed)
                parseLibrary_geometries(c);
        });
        return;
    }
    // The asset sets scale, which buildModel3D applies while it copies positions, so it has to be
    // read before the geometries.
    eachChild(root, QStringLiteral("asset"), [this](const QDomElement& c) { parseAsset(c); });
    eachChild(root, QStringLiteral("library_images"),
              [this](const QDomElement& c) { parseLibrary_images(c); });
    eachChild(root, QStringLiteral("library_effects"),
              [this](const QDomElement& c) { parseLibrary_effects(c); });
    eachChild(root, QStringLiteral("library_materials"),
              [this](const QDomElement& c) { parseLibrary_materials(c); });
    eachChild(root, QStringLiteral("library_visual_scenes"),
              [this](const QDomElement& c) { parseLibrary_visual_scenes(c); });
}

// Debug listing, silent unless verbose is set. nodes mixes sources and redirects, so type() must
// be tested before each cast. An id with several redirects appears once for each of them.
void CCollada::dump()
{
    if (!verbose)
        return;
    qDebug() << "Nodes" << nodes.size();
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        if (it.value()->type() == XN_SRCE)
            qDebug() << it.key() << "type: XN_SRCE"
                     << semanticName(static_cast<Xsrce*>(it.value())->semantic);
        else if (it.value()->type() == XN_RDIR)
            qDebug() << it.key() << "type: XN_RDIR" << static_cast<Xrdir*>(it.value())->target;
    }
    qDebug() << "Materials" << materials.size();
    for (auto it = materials.cbegin(); it != materials.cend(); ++it)
        qDebug() << it.key() << ": " << it.value()->url << it.value()->kind;
    qDebug() << "Effects" << effects.size();
    for (auto it = effects.cbegin(); it != effects.cend(); ++it)
        qDebug() << it.key() << ": " << it.value()->imageId << it.value()->kind;
    qDebug() << "Images" << images.size();
    for (const Ximag* img : imagesInOrder())
        qDebug() << img->id << ": " << img->file << img->kind;
}

// Reads the first created and the first unit only. Without a unit, scale keeps its value, which
// starts at 3.2808399: one unit is one metre, stored in feet.
void CCollada::parseAsset(const QDomElement& e)
{
    const QDomElement created = e.firstChildElement(QStringLiteral("created"));
    if (!created.isNull())
        parseCreated(created);
    const QDomElement unit = e.firstChildElement(QStringLiteral("unit"));
    if (!unit.isNull())
        parseUnit(unit);
}

void CCollada::parseCreated(const QDomElement& e)
{
    if (verbose)
        qDebug() << e.attribute(QStringLiteral("created"));
}

// Turns the document's unit into feet: a meter of "0.0254" gives a scale of about 0.08333, and a
// missing attribute counts as 1 m. A text such as "0,01" gets a second try with a dot and becomes
// 0.01. Whatever the text, scale ends up positive and finite.
void CCollada::parseUnit(const QDomElement& e)
{
    double meter = 1;
    if (e.hasAttribute(QStringLiteral("meter"))) {
        const QString text = e.attribute(QStringLiteral("meter"));
        bool ok = false;
        double value = text.toDouble(&ok);
        if (!ok && text.contains(QLatin1Char(','))) {
            // Some exporters write the decimal separator of their locale.
            value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                qWarning().noquote()
                    << QStringLiteral("unit meter \"%1\" read as %2").arg(text, QString::number(value));
        }
        // A scale of 0 would store every vertex at the origin, a negative one mirrored; a metre so
        // large that it has no finite size in feet would make every position infinite.
        if (!ok || !std::isfinite(value) || value <= 0 || !std::isfinite(value * kFeetPerMeter)) {
            qWarning().noquote() << QStringLiteral("unit meter \"%1\" ignored: 1 m used").arg(text);
            value = 1;
        }
        meter = value;
    }
    scale = meter * kFeetPerMeter;
    if (verbose)
        qDebug() << "fRat" << scale;
}

// Only an asset is looked for in an extra; its other content is passed over.
void CCollada::parseExtra(const QDomElement& e)
{
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
}

void CCollada::parseLibrary_visual_scenes(const QDomElement& e)
{
    if (verbose)
        qDebug();
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("visual_scene"), [this](const QDomElement& c) { parseVisual_scene(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// All scenes of the library are walked, whichever one the document displays, so a material binding
// in any of them is read.
void CCollada::parseVisual_scene(const QDomElement& e)
{
    if (verbose)
        qDebug() << "id-name" << e.attribute(QStringLiteral("id")) << e.attribute(QStringLiteral("name"));
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("node"), [this](const QDomElement& c) { parseNode(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// A node's transforms are not applied: every part keeps the coordinates of its own mesh.
void CCollada::parseNode(const QDomElement& e)
{
    // The test comes before the increment: levels 1 to 256 are read, and a node at level 257 is
    // dropped with everything below it.
    if (m_nodeDepth >= kMaxNodeDepth) {
        qWarning().noquote() << QStringLiteral("nodes nested deeper than %1: node %2 not read")
                                    .arg(kMaxNodeDepth)
                                    .arg(e.attribute(QStringLiteral("id")));
        return;
    }
    // Raised here and lowered on the last line. A return added between the two would leave the
    // counter too high, and later nodes would be refused too early.
    ++m_nodeDepth;
    if (verbose)
        qDebug() << "id-name" << e.attribute(QStringLiteral("id")) << e.attribute(QStringLiteral("name"));
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("instance_controller"),
              [this](const QDomElement& c) { parseInstance_controller(c); });
    eachChild(e, QStringLiteral("instance_geometry"),
              [this](const QDomElement& c) { parseInstance_geometry(c); });
    // An instance_node takes the path of a node and counts towards the depth. Only its own child
    // elements are read; its url is not followed.
    eachChild(e, QStringLiteral("instance_node"), [this](const QDomElement& c) { parseNode(c); });
    eachChild(e, QStringLiteral("node"), [this](const QDomElement& c) { parseNode(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
    --m_nodeDepth;
}

// The url of the geometry is not looked at: parseLibrary_geometries takes each mesh once from its
// library, however many nodes use it. An instance matters only for its material bindings.
void CCollada::parseInstance_geometry(const QDomElement& e)
{
    const QDomElement bind = e.firstChildElement(QStringLiteral("bind_material"));
    if (!bind.isNull())
        parseBind_material(bind);
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

void CCollada::parseInstance_controller(const QDomElement& e)
{
    eachChild(e, QStringLiteral("skeleton"), [this](const QDomElement& c) { parseExtra(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// Serves two kinds of parent: a source, whose accessor gives the stride, and a material binding,
// which holds instance_material elements. m_readingSource tells them apart, so that an accessor
// met elsewhere leaves currentSource alone.
void CCollada::parseTechnique_common(const QDomElement& e)
{
    // The accessor says how many values one index of a source spans.
    const QDomElement accessor = e.firstChildElement(QStringLiteral("accessor"));
    if (m_readingSource && !accessor.isNull()) {
        bool ok = false;
        // A missing stride counts as 1, and one that is not a positive number becomes 0. For a
        // position both are below the three values needed, so strideOf uses 3 instead.
        const int stride = accessor.attribute(QStringLiteral("stride"), QStringLiteral("1")).toInt(&ok);
        currentSource.stride = ok && stride > 0 ? stride : 0;
    }
    eachChild(e, QStringLiteral("instance_material"),
              [this](const QDomElement& c) { parseInstance_material(c); });
}
