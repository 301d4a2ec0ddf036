// The Collada import's geometry: the meshes' sources, vertices and triangles blocks, and the
// parts built from the blocks. Every corner of a triangle becomes its own vertex; nothing is
// merged.

#include "ccollada.h"

#include "cmodel3d.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The four ASCII separators are compared directly, and the slower Unicode test runs only for
// characters above 127, since this is called for each character of very long lists.
inline bool isListSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\n' || u == '\t' || u == '\r' || (u > 127 && c.isSpace());
}

// Hands every piece of a number list (any white space separates them) to f, with its number, and
// returns how many there are. The pieces are views into the text: a list of millions of numbers
// costs no string of its own per number.
template <typename F> qint64 forEachPiece(const QString& text, F f)
{
    const QChar* data = text.constData();
    const int size = text.size();
    qint64 pieces = 0;
    int i = 0;
    while (i < size) {
        // Skipping white space first lets a list begin or end with it: " 1  2 " gives two pieces,
        // numbered 0 and 1, and no empty one.
        while (i < size && isListSpace(data[i]))
            ++i;
        if (i == size)
            break;
        const int start = i;
        while (i < size && !isListSpace(data[i]))
            ++i;
        // The view points into text, so f must convert or copy it while text still exists.
        f(QStringRef(&text, start, i - start), pieces);
        ++pieces;
    }
    return pieces;
}

// Counts without converting anything. Callers use it to reserve the exact size before a second
// walk over the same text.
qint64 countPieces(const QString& text)
{
    return forEachPiece(text, [](const QStringRef&, qint64) {});
}

// The stride one index spans in a source: the accessor's when it holds the values needed, else
// the values needed.
qint64 strideOf(const Xsrce* source, int width)
{
    // For a position, which needs 3 values, a stride of 4 stays 4 and the fourth value is skipped,
    // while 0, 1 or 2 becomes 3.
    return source->stride >= width ? source->stride : width;
}

// Copies width values of index i of a source; false, with zeros, when the index lies outside it.
bool sourceValues(const Xsrce* source, int index, int width, float* out)
{
    // Computed in 64 bits, since an index from the file times the stride may exceed an int. With
    // stride 3, index 2 starts at 6 and needs 9 values in the source; with 8 it is refused. The
    // test uses the values really held, not the source's count.
    const qint64 first = qint64(index) * strideOf(source, width);
    if (index < 0 || first + width > source->values.size()) {
        std::fill(out, out + width, 0.0f);
        return false;
    }
    std::copy(source->values.constData() + first, source->values.constData() + first + width, out);
    return true;
}

// False as soon as one value is infinite or not a number.
bool allFinite(const float* values, int count)
{
    return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
}

// Tells whether a double can be converted to float: 1e39 is finite as a double but above the
// largest float, about 3.4e38, and C++ leaves such a conversion undefined.
bool fitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

} // namespace

// After a failed write the remaining geometries are skipped, as the import will be rolled back
// anyway.
void CCollada::parseLibrary_geometries(const QDomElement& e)
{
    if (verbose)
        qDebug();
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    eachChild(e, QStringLiteral("geometry"), [this](const QDomElement& c) {
        if (!m_failed)
            parseGeometry(c);
    });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// geometryId is kept as a member because parseMesh names the geometry in its messages. Only the
// first mesh element is read.
void CCollada::parseGeometry(const QDomElement& e)
{
    geometryId = e.attribute(QStringLiteral("id"));
    if (verbose)
        qDebug() << "id-name" << geometryId << e.attribute(QStringLiteral("name"));
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    const QDomElement mesh = e.firstChildElement(QStringLiteral("mesh"));
    if (!mesh.isNull())
        parseMesh(mesh);
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// Reads a mesh in the order its parts depend on one another: sources first, then vertices, which
// classifies and redirects to them, then the triangles blocks, which look both up. The two mesh
// counters let createModelFromCollada tell a file of polygons only from other imports without a
// part. A mesh that holds both triangles and a polylist counts as a triangles mesh, and its
// polylist is skipped.
void CCollada::parseMesh(const QDomElement& e)
{
    if (e.firstChildElement(QStringLiteral("triangles")).isNull()) {
        if (verbose)
            qDebug() << geometryId << "without triangle";
        const bool polygons = !e.firstChildElement(QStringLiteral("polylist")).isNull() ||
                              !e.firstChildElement(QStringLiteral("polygons")).isNull();
        if (polygons)
            ++m_polygonMeshes;
        noPart(tr("Le maillage \"%1\" n'a aucun bloc triangles, seul type de maillage que l'import lit.")
                   .arg(geometryId));
        return;
    }
    ++m_triangleMeshes;
    if (verbose)
        qDebug() << geometryId << "with triangle";
    eachChild(e, QStringLiteral("source"), [this](const QDomElement& c) { parseSource(c); });
    const QDomElement vertices = e.firstChildElement(QStringLiteral("vertices"));
    if (!vertices.isNull())
        parseVertices(vertices);
    eachChild(e, QStringLiteral("triangles"), [this](const QDomElement& c) {
        if (!m_failed)
            parseTriangles(c);
    });
}

// Gathers one source in currentSource and files a copy in nodes under its id. nodes owns the copy
// until the reader is destroyed, and since it is a multi hash, a second source with the same id is
// added beside the first.
void CCollada::parseSource(const QDomElement& e)
{
    const QString id = e.attribute(QStringLiteral("id"));
    const QDomElement asset = e.firstChildElement(QStringLiteral("asset"));
    if (!asset.isNull())
        parseAsset(asset);
    const QDomElement floats = e.firstChildElement(QStringLiteral("float_array"));
    if (!floats.isNull())
        parseFloat_array(floats, id);
    const QDomElement common = e.firstChildElement(QStringLiteral("technique_common"));
    if (!common.isNull()) {
        // The flag is raised for this call only: it allows parseTechnique_common to take the
        // accessor's stride for currentSource.
        m_readingSource = true;
        parseTechnique_common(common);
        m_readingSource = false;
    }
    auto* source = new Xsrce;
    source->count = currentSource.count;
    source->values = std::move(currentSource.values);
    source->stride = currentSource.stride;
    nodes.insert(id, source);
    // Cleared for the next source, which would otherwise inherit these numbers if it had no
    // float_array or no accessor of its own.
    currentSource.count = 0;
    currentSource.values = QVector<float>();
    currentSource.stride = 0;
}

void CCollada::parseFloat_array(const QDomElement& e, const QString& sourceId)
{
    bool ok = false;
    // A missing, unreadable or negative count becomes 0, and then no number is kept.
    const int count = e.attribute(QStringLiteral("count")).toInt(&ok);
    currentSource.count = ok && count > 0 ? count : 0;
    const QString text = e.text();
    QVector<float>& values = currentSource.values;
    values.clear();
    // The count attribute reserves nothing beyond the numbers the text holds.
    values.reserve(int(std::min<qint64>(currentSource.count, countPieces(text))));
    // With a count of 9 and 12 numbers in the text, the first 9 are kept; with a count of 12 and 9
    // numbers, all 9 are. Both cases give the warning below.
    const qint64 keep = currentSource.count;
    const qint64 pieces = forEachPiece(text, [&values, keep](const QStringRef& piece, qint64 n) {
        // A piece that is not a number is stored as 0 instead of being left out, so the values
        // after it keep their places.
        if (n < keep)
            values.append(piece.toFloat());
    });
    if (pieces != currentSource.count)
        qWarning().noquote() << QStringLiteral("float_array %1: count %2 but %3 numbers")
                                    .arg(sourceId, QString::number(currentSource.count),
                                         QString::number(pieces));
}

// verticesId must be set before the inputs are read, because addRedirect files their sources under
// it.
void CCollada::parseVertices(const QDomElement& e)
{
    verticesId = e.attribute(QStringLiteral("id"));
    if (verbose) {
        qDebug() << "id" << verticesId;
        qDebug() << "name" << e.attribute(QStringLiteral("name"));
    }
    eachChild(e, QStringLiteral("input"), [this](const QDomElement& c) { parseVerticesInput(c); });
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

void CCollada::parseVerticesInput(const QDomElement& e)
{
    inputSemantic = e.attribute(QStringLiteral("semantic"));
    inputSource = e.attribute(QStringLiteral("source")).remove(QLatin1Char('#'));
    if (inputSource != QLatin1String("POSITION"))
        addRedirect();
    classifySource();
}

// Makes the vertices id lead to the source of the current input. With a POSITION and a NORMAL
// input, the id holds two redirects, and GetSource2 follows both.
void CCollada::addRedirect()
{
    auto* redirect = new Xrdir;
    redirect->target = inputSource;
    nodes.insert(verticesId, redirect);
}

// Labels the source of the current input with that input's semantic. It works on inputSource and
// inputSemantic, so it must run before another input is parsed. An id that is unknown or leads to
// a redirect is left alone.
void CCollada::classifySource()
{
    Xnode* entry = nodes.value(inputSource);
    if (!entry || entry->type() != XN_SRCE)
        return;
    auto* source = static_cast<Xsrce*>(entry);
    if (inputSemantic == QLatin1String("VERTEX"))
        source->semantic = XS_VERTEX;
    else if (inputSemantic == QLatin1String("NORMAL"))
        source->semantic = XS_NORMAL;
    else if (inputSemantic == QLatin1String("TEXCOORD"))
        source->semantic = XS_TEXCOORD;
    else if (inputSemantic == QLatin1String("POSITION"))
        source->semantic = XS_POSITION;
}

// Reads one triangles block in three steps: the inputs say which source and which offset serve
// positions, normals and texture coordinates, p gives the indices, and buildModel3D makes the
// parts. A block that cannot be used is reported through noPart and left out, and the import goes
// on with the next one.
void CCollada::parseTriangles(const QDomElement& e)
{
    if (verbose)
        qDebug() << "name-material count " << e.attribute(QStringLiteral("name"))
                 << e.attribute(QStringLiteral("material")) << e.attribute(QStringLiteral("count"));
    triangleMaterial = e.attribute(QStringLiteral("material"));
    bool ok = false;
    // A count that is missing, unreadable or negative becomes 0, and the block then gives no
    // triangle, whatever p holds.
    triangleCount = e.attribute(QStringLiteral("count")).toInt(&ok);
    if (!ok || triangleCount < 0)
        triangleCount = 0;

    // These members still describe the block before. Without the reset, one of its sources could
    // pass for an input that this block lacks.
    indices.clear();
    inputCount = 0;
    vertexCount = 0;
    hasPosition = hasNormal = hasTexCoord = false;
    positionSource = normalSource = texCoordSource = nullptr;
    positionOffset = normalOffset = texCoordOffset = 0;
    m_texCoordInput = -1;
    m_texCoordSet0 = false;

    // The index stride is the largest offset plus one: inputs may share an offset, and inputs the
    // import does not use still take their place in p.
    int largestOffset = -1;
    QString negativeOffset;
    bool negative = false;
    m_inputIndex = 0;
    eachChild(e, QStringLiteral("input"), [&](const QDomElement& c) {
        parseInput(c);
        if (inputOffset < 0) {
            if (!negative)
                negativeOffset = inputSource;
            negative = true;
        } else {
            largestOffset = std::max(largestOffset, inputOffset);
            static const QStringList used = {QStringLiteral("VERTEX"), QStringLiteral("NORMAL"),
                                             QStringLiteral("TEXCOORD"), QStringLiteral("POSITION")};
            // GetSource2 also reads inputOffset, m_inputSet and m_inputIndex, so it has to be
            // called before the next input is parsed.
            if (used.contains(inputSemantic))
                GetSource2(inputSemantic, inputSource);
        }
        ++m_inputIndex;
    });
    // One negative offset refuses the whole block, even on an input the import does not use: added
    // to a corner's start, it would point into the corner before or ahead of the array.
    if (negative) {
        qWarning().noquote() << QStringLiteral("Bad offset %1").arg(negativeOffset);
        noPart(tr("Le bloc triangles du matériau \"%1\" a un décalage négatif.").arg(triangleMaterial));
        return;
    }
    // In 64 bits: an offset may be as large as an int holds, and such a block has no whole corner.
    m_stride = qint64(largestOffset) + 1;

    // All three tables are required, since buildModel3D uses their sources without a null test.
    // Only the first one missing is reported.
    const char* missing = nullptr;
    if (!hasPosition)
        missing = "VERTEX";
    else if (!hasNormal)
        missing = "NORMAL";
    else if (!hasTexCoord)
        missing = "TEXTURE";
    if (missing) {
        qWarning().noquote()
            << QStringLiteral("          No %1 table %2").arg(QLatin1String(missing), triangleMaterial);
        // The person reading this knows the mesh, not the reader's input names.
        if (!hasPosition)
            noPart(tr("Les triangles du matériau \"%1\" n'ont pas de positions.").arg(triangleMaterial));
        else if (!hasNormal)
            noPart(tr("Les triangles du matériau \"%1\" n'ont pas de normales.").arg(triangleMaterial));
        else
            noPart(tr("Les triangles du matériau \"%1\" n'ont pas de coordonnées de texture.")
                       .arg(triangleMaterial));
        return;
    }

    const QDomElement p = e.firstChildElement(QStringLiteral("p"));
    if (!p.isNull())
        parseP(p);
    // The count attribute builds nothing beyond the corners p holds.
    const qint64 cornersInP = m_stride > 0 ? indices.size() / m_stride : 0;
    // Only whole triangles count. With a stride of 3, 25 numbers in p hold 8 whole corners and so
    // 2 triangles; a count of 3 is then cut to 2, and vertexCount becomes 6.
    const qint64 triangles = std::min<qint64>(triangleCount, cornersInP / 3);
    if (3 * qint64(triangleCount) != cornersInP)
        qWarning().noquote() << QStringLiteral("triangles %1: count %2 but p holds %3 corners")
                                    .arg(triangleMaterial, QString::number(triangleCount),
                                         QString::number(cornersInP));
    // The cast loses nothing: vertexCount is at most the size of indices, which is itself an int.
    vertexCount = int(3 * triangles);
    if (vertexCount > 0)
        buildModel3D();
    else
        noPart(tr("Le bloc triangles du matériau \"%1\" ne contient aucun triangle entier.")
                   .arg(triangleMaterial));
    eachChild(e, QStringLiteral("extra"), [this](const QDomElement& c) { parseExtra(c); });
}

// Leaves the input in shared members for parseTriangles and GetSource2. A missing offset counts as
// 0. The '#' is removed so that "#mesh-pos" finds the source that nodes holds under "mesh-pos".
void CCollada::parseInput(const QDomElement& e)
{
    bool ok = false;
    inputOffset = e.attribute(QStringLiteral("offset")).toInt(&ok);
    if (!ok)
        inputOffset = 0;
    inputSemantic = e.attribute(QStringLiteral("semantic"));
    inputSource = e.attribute(QStringLiteral("source")).remove(QLatin1Char('#'));
    m_inputSet = e.attribute(QStringLiteral("set"));
    ++inputCount;
}

// Finds the sources behind an input's id and records each with the input's offset. A VERTEX input
// names a vertices element: if that redirects to a position and a normal source, this one input
// sets both, with the same offset. An input can also name its source directly.
bool CCollada::GetSource2(const QString& semantic, const QString& sourceId)
{
    Q_UNUSED(semantic)
    const QList<Xnode*> entries = nodes.values(sourceId);
    for (Xnode* entry : entries) {
        Xsrce* source = nullptr;
        if (entry->type() == XN_SRCE)
            source = static_cast<Xsrce*>(entry);
        else if (entry->type() == XN_RDIR)
            source = findSource(static_cast<Xrdir*>(entry)->target);
        if (!source)
            continue;
        if (verbose)
            qDebug() << source->semantic;
        // A source that no vertices element mentioned, such as normals named directly by a
        // triangles input, gets its semantic here from the current input. It keeps it, so later
        // blocks find it classified.
        if (source->semantic == XS_UNKNOWN)
            classifySource();
        switch (source->semantic) {
        case XS_POSITION:
            positionSource = source;
            positionOffset = inputOffset;
            hasPosition = true;
            break;
        case XS_NORMAL:
            normalSource = source;
            normalOffset = inputOffset;
            hasNormal = true;
            break;
        case XS_TEXCOORD: {
            // Of several texture-coordinate sets the first is used, or the one that says it is
            // set 0.
            const bool set0 = m_inputSet == QLatin1String("0");
            // The middle test lets several entries of one input replace one another. Example: with
            // set "1" followed by set "0", the first is taken and then replaced; a further set "0"
            // changes nothing.
            if (!hasTexCoord || m_texCoordInput == m_inputIndex || (set0 && !m_texCoordSet0)) {
                texCoordSource = source;
                texCoordOffset = inputOffset;
                hasTexCoord = true;
                m_texCoordInput = m_inputIndex;
                m_texCoordSet0 = set0;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

// Follows redirects until a source is reached. The ids already visited are remembered, so a ring
// such as a to b to a ends with null instead of looping forever.
Xsrce* CCollada::findSource(QString id)
{
    QSet<QString> followed;
    while (!followed.contains(id)) {
        followed.insert(id);
        Xnode* entry = nodes.value(id);
        if (!entry)
            return nullptr;
        if (entry->type() == XN_SRCE)
            return static_cast<Xsrce*>(entry);
        if (entry->type() != XN_RDIR)
            return nullptr;
        id = static_cast<Xrdir*>(entry)->target;
    }
    return nullptr;
}

// Reads only the list of indices; checking them against the sources is left to sourceValues. The
// numbers are counted first, so that the list is allocated once.
void CCollada::parseP(const QDomElement& e)
{
    const QString text = e.text();
    indices.clear();
    indices.reserve(int(countPieces(text)));
    // A piece that is not an integer becomes 0 but keeps its place, as a missing number would
    // shift all corners after it.
    forEachPiece(text, [this](const QStringRef& piece, qint64) { indices.append(piece.toInt()); });
}

// Builds the arrays of the current block and writes one part for each image record of its picture.
// parseTriangles must have set the sources, offsets, m_stride and vertexCount. The picture file is
// looked up first, so a block without one costs no copying.
void CCollada::buildModel3D()
{
    const QString file = textureFileForMaterial(triangleMaterial);
    if (file.isEmpty()) {
        if (verbose)
            qDebug() << "Texture inexistante dans le modèle" << file;
        noPart(tr("Le matériau \"%1\" ne mène à aucune image.").arg(triangleMaterial));
        return;
    }

    const int corners = vertexCount;
    QVector<float> positions(corners * 3);
    QVector<float> normals(corners * 3);
    QVector<float> texCoords(corners * 2);
    QVector<qint32> cornerIndices(corners);
    int positionErrors = 0;
    int normalErrors = 0;
    int texCoordErrors = 0;
    bool positionsFinite = true;
    bool normalsFinite = true;
    bool texCoordsFinite = true;
    const int* p = indices.constData();
    for (int c = 0; c < corners; ++c) {
        // Every offset lies below the stride, and corners * stride numbers are in p.
        const qint64 base = qint64(c) * m_stride;
        // With offsets 0, 1 and 2 and a stride of 3, corner 4 starts at 12 and takes its position,
        // normal and texture indices from p[12], p[13] and p[14].
        const int i = p[base + positionOffset];
        const int n = p[base + normalOffset];
        const int k = p[base + texCoordOffset];
        float xyz[3] = {0, 0, 0};
        // An index outside the source does not refuse the block: the corner gets zeros, here the
        // origin, and the misses are counted for one warning after the loop.
        if (!sourceValues(positionSource, i, 3, xyz))
            ++positionErrors;
        for (int j = 0; j < 3; ++j) {
            // Scaled in double, so that a value too large for a float is seen before it is stored.
            const double feet = double(xyz[j]) * scale;
            if (fitsFloat(feet))
                positions[3 * c + j] = float(feet);
            else
                positionsFinite = false;
        }
        float* normal = normals.data() + 3 * c;
        if (!sourceValues(normalSource, n, 3, normal))
            ++normalErrors;
        normalsFinite = normalsFinite && allFinite(normal, 3);
        float st[2] = {0, 0};
        // A miss with index 0, as happens with an empty source, is not counted as an error.
        if (!sourceValues(texCoordSource, k, 2, st) && k != 0)
            ++texCoordErrors;
        texCoordsFinite = texCoordsFinite && allFinite(st, 2);
        texCoords[2 * c] = st[0];
        // The second coordinate is stored negated: 0.25 becomes -0.25, which under a repeating
        // texture reads the same row as 0.75, a vertical flip.
        texCoords[2 * c + 1] = -st[1];
        // As no corners are merged, the index list is simply 0, 1, 2 and so on, one for each
        // corner.
        cornerIndices[c] = c;
    }
    // A part with an infinite or undefined coordinate cannot be drawn, outlined or placed: the
    // block is not imported.
    if (!positionsFinite || !normalsFinite || !texCoordsFinite) {
        const char* what = !positionsFinite ? "positions"
                           : !normalsFinite ? "normals"
                                            : "texture coordinates";
        qWarning().noquote() << QStringLiteral("triangles %1: %2 not finite, block not imported")
                                    .arg(triangleMaterial, QLatin1String(what));
        if (!positionsFinite)
            noPart(tr("Les triangles du matériau \"%1\" ont des positions qui ne sont pas des nombres finis.")
                       .arg(triangleMaterial));
        else if (!normalsFinite)
            noPart(tr("Les triangles du matériau \"%1\" ont des normales qui ne sont pas des nombres finis.")
                       .arg(triangleMaterial));
        else
            noPart(tr("Les triangles du matériau \"%1\" ont des coordonnées de texture qui ne sont pas des "
                      "nombres finis.")
                       .arg(triangleMaterial));
        return;
    }
    if (positionErrors)
        qWarning() << "VERTEX Indice error" << positionErrors;
    if (normalErrors)
        qWarning() << "NORMAL Indice error" << normalErrors;
    if (texCoordErrors)
        qWarning() << "TEXTCOORD Indice error" << texCoordErrors;
    if (verbose)
        qDebug() << indices.size() << inputCount;

    // Several image records may name the same file under different texture names. Each gives a
    // part of its own, with the same arrays and its own ntex.
    const QList<Ximag*> records = imagesOfFile(file);
    for (const Ximag* img : records) {
        const QString path = imagePath(file);
        if (path.isEmpty() || !loadImage(path)) {
            qWarning() << "Texture non trouvée.\nModèle ou partie non ajouté" << triangleMaterial;
            noPart(tr("L'image \"%1\" du matériau \"%2\" ne se charge pas.").arg(file, triangleMaterial));
            continue;
        }
        auto* part = new CModel3D;
        part->name = objectName;
        part->ntex = img->textureName;
        part->setArrays(positions, normals, texCoords, cornerIndices);
        // The picture comes from the member image, so this relies on the loadImage call made just
        // before in the same round.
        part->texture = image;
        // On failure the part is not yet in parts, so it must be deleted here. m_failed then stops
        // the geometry loops and makes createModelFromCollada roll back.
        if (!part->writeModel3D()) {
            delete part;
            m_failed = true;
            return;
        }
        // From here the part belongs to parts, and the destructor frees it.
        parts.append(part);
        if (verbose)
            qDebug() << "Model3D ajouté " << part->name;
    }
}
