// The Collada import's pictures: images, effects and materials, the chain from a triangles
// block's material symbol to its picture file, the picture files' path policy and the TEXTURE rows.

#include "ccollada.h"

#include "cmodel3d.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "sqlmgr.h"

#include <QColor>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>

#include <algorithm>

namespace {

// Turns a reference such as "#Wood-fx" into "Wood-fx", the form in which the tables are keyed. The
// text is taken by value, so the caller's string is unchanged.
QString withoutHash(QString text)
{
    return text.remove(QLatin1Char('#'));
}

// The product is cut, not rounded: 0.5 gives 127. Values outside 0 to 1 are clamped, so 1.2 gives
// 255, and text that is no number gives 0.
int colourComponent(const QString& text)
{
    return qBound(0, int(text.toDouble() * 255), 255);
}

} // namespace

void CCollada::parseLibrary_images(const QDomElement& e)
{
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("image"), [this](const QDomElement& c) { parseImage(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

void CCollada::parseImage(const QDomElement& e)
{
    QString file;
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    const QDomElement initFrom = e.firstChildElement(QStringLiteral("init_from"));
    if (!initFrom.isNull())
        parseInitFrom(initFrom, file);
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });

    auto* record = new Ximag;
    record->number = imageCounter++;
    record->textureName = QStringLiteral("%1_%2").arg(objectName, QString::number(record->number)).toUpper();
    record->file = file;
    record->id = e.attribute(QStringLiteral("id"));
    delete images.take(record->id);
    images.insert(record->id, record);
    m_imagesOrdered = false;
}

// Hands over the raw text. For an image it is the picture's file, for a surface the id of an
// image.
void CCollada::parseInitFrom(const QDomElement& e, QString& out)
{
    out = e.text();
    if (verbose)
        qDebug() << out;
}

void CCollada::parseLibrary_effects(const QDomElement& e)
{
    if (verbose)
        qDebug();
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("effect"), [this](const QDomElement& c) { parseEffect(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// The image id arrives from further down: the profile or its technique, then newparam, surface and
// init_from, end in parseSurface, which writes m_imageId.
void CCollada::parseEffect(const QDomElement& e)
{
    m_effectId = e.attribute(QStringLiteral("id"));
    // Cleared first, or an effect without a surface would take over the picture of the effect
    // before it.
    m_imageId.clear();
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("profile_COMMON"), [this](const QDomElement& c) { parseProfile_COMMON(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
    // An effect of colours only leads to no picture and is not kept.
    if (!m_imageId.isEmpty()) {
        auto* record = new Xeffc;
        record->reset();
        record->imageId = m_imageId;
        // The last effect with a given id wins, and the record it replaces is freed here.
        delete effects.take(m_effectId);
        effects.insert(m_effectId, record);
    }
    if (verbose)
        qDebug() << "id (name) texture" << m_effectId << e.attribute(QStringLiteral("name")) << m_imageId;
}

void CCollada::parseProfile_COMMON(const QDomElement& e)
{
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    // The profile's parameters are read before the technique's. Each surface overwrites m_imageId,
    // so one declared inside the technique takes precedence.
    eachChild(e, QStringLiteral("newparam"), [this](const QDomElement& c) { parseNewparam(c); });
    const QDomElement technique = e.firstChildElement(QStringLiteral("technique"));
    if (!technique.isNull())
        parseTechnique(technique);
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

void CCollada::parseTechnique(const QDomElement& e)
{
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("newparam"), [this](const QDomElement& c) { parseNewparam(c); });
    eachChild(e, QStringLiteral("lambert"), [this](const QDomElement& c) { parseLambert(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

void CCollada::parseNewparam(const QDomElement& e)
{
    // Parameters without a surface, samplers among them, are passed over.
    const QDomElement surface = e.firstChildElement(QStringLiteral("surface"));
    if (!surface.isNull())
        parseSurface(surface);
}

void CCollada::parseSurface(const QDomElement& e)
{
    const QDomElement initFrom = e.firstChildElement(QStringLiteral("init_from"));
    if (!initFrom.isNull())
        parseInitFrom(initFrom, m_imageId);
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// Only a diffuse colour is looked at. A texture named inside diffuse is not followed; the picture
// comes from the surface parameters alone.
void CCollada::parseLambert(const QDomElement& e)
{
    const QDomElement diffuse = e.firstChildElement(QStringLiteral("diffuse"));
    if (!diffuse.isNull())
        parseDiffuse(diffuse);
}

// The diffuse colour is only shown, never stored.
void CCollada::parseDiffuse(const QDomElement& e)
{
    const QString text = e.firstChildElement(QStringLiteral("color")).text();
    if (text.isEmpty())
        return;
    const QStringList pieces = text.split(QLatin1Char(' '));
    // All four components are indexed below, so a shorter list has to leave here.
    if (pieces.size() < 4)
        return;
    const QColor colour(colourComponent(pieces.at(0)), colourComponent(pieces.at(1)),
                        colourComponent(pieces.at(2)), colourComponent(pieces.at(3)));
    if (verbose)
        qDebug() << colour;
}

void CCollada::parseLibrary_materials(const QDomElement& e)
{
    if (verbose)
        qDebug() << "COLLADA library_materials";
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("material"), [this](const QDomElement& c) { parseMaterial(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

void CCollada::parseMaterial(const QDomElement& e)
{
    m_materialId = e.attribute(QStringLiteral("id"));
    // Cleared so that a material without instance_effect does not inherit the effect of the
    // previous one.
    m_effectUrl.clear();
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    const QDomElement instance = e.firstChildElement(QStringLiteral("instance_effect"));
    if (!instance.isNull())
        parseInstance_effect(instance);
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
    auto* record = new Xmatr;
    record->kind = 8;
    record->url = m_effectUrl;
    // Materials by id and bindings by symbol share this table, and a key may hold several entries.
    // chainFile tries them in turn, going by their url and not by their kind.
    materials.insert(m_materialId, record);
    if (verbose)
        qDebug() << "id (name) effet" << m_materialId << e.attribute(QStringLiteral("name")) << m_effectUrl;
}

void CCollada::parseInstance_effect(const QDomElement& e)
{
    m_effectUrl = withoutHash(e.attribute(QStringLiteral("url")));
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// The bindings are reached through parseTechnique_common, which parseSource uses as well;
// m_readingSource is false on this path.
void CCollada::parseBind_material(const QDomElement& e)
{
    const QDomElement common = e.firstChildElement(QStringLiteral("technique_common"));
    if (!common.isNull())
        parseTechnique_common(common);
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// Stores the step from a triangles block's symbol to a material id: symbol "Mat0" with target
// "#Wood" becomes key "Mat0" with url "Wood". It has to be stored before the block that uses the
// symbol is built.
void CCollada::parseInstance_material(const QDomElement& e)
{
    m_target = withoutHash(e.attribute(QStringLiteral("target")));
    m_symbol = e.attribute(QStringLiteral("symbol"));
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
    auto* record = new Xmatr;
    record->kind = 2;
    record->url = m_target;
    materials.insert(m_symbol, record);
}

QString CCollada::textureFileForMaterial(const QString& key)
{
    // Each look-up starts with an empty set, since a key visited for one material must remain open
    // to the next.
    QSet<QString> followed;
    return chainFile(key, followed);
}

// A symbol leads to a binding's material or to a material of that id, the material to its effect,
// the effect to its image. Newer entries of a key come first; a key is never followed twice in one
// look-up, which cuts the cycles a document may hold and keeps the work bounded by its entries.
// The keys being followed are kept on a list of their own rather than on the call stack: a document
// may chain as many materials as it likes.
QString CCollada::chainFile(const QString& key, QSet<QString>& followed)
{
    struct Link
    {
        QList<Xmatr*> entries;
        int next;
    };
    QVector<Link> chain;
    followed.insert(key);
    chain.append({materials.values(key), 0});
    // What the last link gave back when it was left: the entry that followed it then tries no
    // further link, and a file ends the whole look-up.
    bool returned = false;
    QString returnedFile;
    while (true) {
        QString url;
        if (returned) {
            if (!returnedFile.isEmpty())
                return returnedFile;
            returned = false;
            // The entry's own url led nowhere: it names no effect either.
        } else {
            Link& link = chain.last();
            if (link.next == link.entries.size()) {
                chain.removeLast();
                if (chain.isEmpty())
                    return QString();
                returned = true;
                returnedFile.clear();
                continue;
            }
            url = link.entries.at(link.next++)->url;
            if (materials.contains(url) && !followed.contains(url)) {
                followed.insert(url);
                chain.append({materials.values(url), 0});
                continue;
            }
        }
        const Xeffc* effect = effects.value(url);
        const Ximag* img = effect ? images.value(effect->imageId) : nullptr;
        if (img) {
            // An image ends its link, whether it names a file or not.
            chain.removeLast();
            if (chain.isEmpty())
                return img->file;
            returned = true;
            returnedFile = img->file;
        }
    }
}

const QList<Ximag*>& CCollada::imagesInOrder()
{
    if (!m_imagesOrdered) {
        // A hash returns its values in no useful order. The numbers are unique, so sorting by them
        // restores the document's order exactly.
        m_orderedImages = images.values();
        std::sort(m_orderedImages.begin(), m_orderedImages.end(),
                  [](const Ximag* a, const Ximag* b) { return a->number < b->number; });
        m_imagesByFile.clear();
        // Inserted last first, so that a look-up meets them in document order.
        for (auto it = m_orderedImages.crbegin(); it != m_orderedImages.crend(); ++it)
            m_imagesByFile.insert((*it)->file, *it);
        m_imagesOrdered = true;
    }
    return m_orderedImages;
}

QList<Ximag*> CCollada::imagesOfFile(const QString& file)
{
    // Called only to bring m_imagesByFile up to date. Its keys are the texts as written, so
    // "a.png" and "./a.png" are different files here.
    imagesInOrder();
    return m_imagesByFile.values(file);
}

QString CCollada::imagePath(const QString& file)
{
    const auto known = m_paths.constFind(file);
    if (known != m_paths.constEnd())
        return known.value();
    const QString path = resolveImagePath(file);
    // A refused path is remembered too, as an empty string, so its warning appears once however
    // many blocks use the picture.
    m_paths.insert(file, path);
    return path;
}

// A document may come from anywhere: its picture paths are read only inside its own folder. A
// path that points elsewhere is looked up by its file name in that folder, and nothing reaches
// the network.
QString CCollada::resolveImagePath(const QString& file) const
{
    QString text = file.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty())
        return QString();
    // The scheme needs at least two characters before the colon, which leaves "C:" to be
    // recognised as a drive.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch schemeMatch = scheme.match(text);
    const bool fileUri = schemeMatch.hasMatch() &&
                         schemeMatch.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
    // Backslashes were turned round above, so a network share written \\server\share is refused
    // here as well.
    if (text.startsWith(QLatin1String("//")) || (schemeMatch.hasMatch() && !fileUri)) {
        qWarning().noquote() << QStringLiteral("image path refused: %1").arg(file);
        return QString();
    }
    const bool drive = text.size() >= 2 && text.at(0).isLetter() && text.at(1) == QLatin1Char(':');
    QString relative;
    if (fileUri || drive || text.startsWith(QLatin1Char('/'))) {
        relative = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
        relative = relative.mid(relative.lastIndexOf(QLatin1Char(':')) + 1);
    } else {
        // Cleaning comes before the test, so that an inner climb shows at the front:
        // "a/../../b/wall.png" becomes "../b/wall.png" and then "wall.png". A path like
        // "tex/wall.png" keeps its subfolder.
        relative = QDir::cleanPath(text);
        if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")))
            relative = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
    }
    const QFileInfo info(dir.filePath(relative));
    // The canonical form has symbolic links resolved, so a link in the folder that leads outside
    // fails the prefix test below. It is empty when the file does not exist. The slash added to
    // m_folder keeps a sibling such as "house2" from passing for "house".
    const QString canonical = info.canonicalFilePath();
    if (relative.isEmpty() || relative == QLatin1String("..") || canonical.isEmpty() || !info.isFile() ||
        m_folder.isEmpty() || !canonical.startsWith(m_folder + QLatin1Char('/'))) {
        qWarning().noquote() << QStringLiteral("image not found in the folder of the file: %1").arg(file);
        return QString();
    }
    return canonical;
}

// Puts the picture into the image member, where buildModel3D and writeTexture take it. On failure
// the member still holds the previous picture, so the result must be tested before image is used.
bool CCollada::loadImage(const QString& path)
{
    if (pictureCache) {
        const auto known = m_pictures.constFind(path);
        if (known != m_pictures.constEnd()) {
            // A null picture in the cache stands for an earlier failure, and the file is not tried
            // again.
            if (known.value().isNull())
                return false;
            image = known.value();
            return true;
        }
    }
    QImageReader reader(path, QFileInfo(path).suffix().toUpper().toLatin1());
    // Qt sets no limit on what a picture may allocate: its size is read before it is decoded.
    const QSize size = reader.size();
    QImage picture;
    if (!size.isValid() || size.width() > CModel3D::kMaxImageSide ||
        size.height() > CModel3D::kMaxImageSide) {
        qWarning().noquote() << QStringLiteral("image too large or unreadable (%1 x %2, at most %3 x %3): %4")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(CModel3D::kMaxImageSide)
                                    .arg(path);
    } else {
        picture = reader.read();
        // writeTexture copies four bytes per pixel straight from the scanlines, which holds only
        // for a 32-bit format.
        if (!picture.isNull())
            picture = picture.convertToFormat(QImage::Format_ARGB32);
    }
    // Failures are stored as well, as a null picture.
    if (pictureCache)
        m_pictures.insert(path, picture);
    if (picture.isNull())
        return false;
    image = picture;
    return true;
}

// Writes whatever the image member holds, so loadImage must have succeeded for the same record
// just before.
bool CCollada::writeTexture(const QString& name)
{
    const int width = image.width();
    const int height = image.height();
    // The rows from the top, each pixel the little-endian word 0xAARRGGBB, which is an ARGB32
    // scanline's own layout on a little-endian host.
    QByteArray blob(qsizetype(width) * height * 4, Qt::Uninitialized);
    // Row by row, because each row's place in the blob is worked out from the width alone. A
    // picture of 256 x 128 fills 131072 bytes, and row 1 starts at byte 1024.
    for (int y = 0; y < height; ++y)
        qToLittleEndian<quint32>(image.constScanLine(y), width, blob.data() + qsizetype(y) * width * 4);

    QSqlDatabase db = QSqlDatabase::database(settings->connM3D);
    QSqlQuery remove(db);
    // A failed delete is shown but does not end the import; the result depends on the REPLACE that
    // follows.
    if (!remove.prepare(QStringLiteral("DELETE FROM TEXTURE WHERE xname = :xname"))) {
        SqlMgr::showQueryError(remove);
    } else {
        remove.bindValue(QStringLiteral(":xname"), name);
        if (!remove.exec())
            SqlMgr::showQueryError(remove);
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("REPLACE INTO TEXTURE (xname,wd,ht,tex)VALUES (:xname, :wd, :ht, :tex);"));
    insert.bindValue(QStringLiteral(":xname"), name);
    insert.bindValue(QStringLiteral(":wd"), width);
    insert.bindValue(QStringLiteral(":ht"), height);
    insert.bindValue(QStringLiteral(":tex"), blob);
    if (!insert.exec()) {
        SqlMgr::showQueryError(insert);
        CUserPrompt::warning(nullptr, tr("Erreur d'ajout de texture"),
                             tr("La texture %1 n'a pas été ajoutée.").arg(name));
        return false;
    }
    return true;
}

// Every picture that loads becomes a row, used by a part or not, in document order.
bool CCollada::writeTextures()
{
    // The loop holds a reference to the ordered list itself, so nothing inside it may add images
    // or cause a rebuild.
    for (const Ximag* img : imagesInOrder()) {
        const QString path = imagePath(img->file);
        // A picture that cannot be loaded just has no row, while a failed write ends the import
        // through m_failed. With the cache on, pictures already decoded for the parts are not
        // decoded again.
        if (path.isEmpty() || !loadImage(path))
            continue;
        if (!writeTexture(img->textureName)) {
            qWarning() << "Texture non trouvée" << img->file;
            m_failed = true;
            return false;
        }
        if (verbose)
            qDebug() << "Texture ajoutée" << img->textureName;
    }
    return true;
}
