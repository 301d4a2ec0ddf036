/*
 * Moves one part of a model between a MOD row, memory and a new row, and loads its picture.
 * Reading goes from readQuery to readRecord, which checks the counts against the blobs, copies the
 * blobs into arrays the part owns and sets the public pointers; the picture then comes from a
 * texture row of its own. A builder fills the part with setArrays instead. Drawing and writing
 * both take the data through the pointers, so both first ask arraysHoldCounts whether these match
 * the counts.
 */
#include "cmodel3d.h"

#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "sqlmgr.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtEndian>

#include <cstring>

namespace {

// A column the record lacks gives a null QVariant, which converts to 0, an empty string or empty
// bytes. A short row thus ends as an empty part or fails the count check in readRecord.
QVariant column(const QSqlRecord& rec, int index)
{
    return index < rec.count() ? rec.value(index) : QVariant();
}

// Copies count little-endian values of a blob into an array of their own, so that nothing
// aliases the blob's bytes and nothing depends on their alignment.
template <typename T> QVector<T> copyBlob(const QByteArray& blob, qint64 count)
{
    // The caller must have checked that the blob holds count values, as nothing here does. That
    // check also keeps the count within int, since a blob's own size is one.
    QVector<T> out(static_cast<int>(count));
    if (count > 0) {
        std::memcpy(out.data(), blob.constData(), static_cast<size_t>(count) * sizeof(T));
        for (T& v : out)
            v = qFromLittleEndian(v);
    }
    return out;
}

// The stored blobs: the values little-endian, floats in single precision, one copy of the whole
// array (a large imported part holds millions of values).
template <typename T> QByteArray littleEndianBlob(const T* values, qint64 count)
{
    static_assert(sizeof(T) == 4, "the blobs hold 32-bit values");
    if (count <= 0)
        return QByteArray();
    QByteArray blob(static_cast<int>(count * 4), Qt::Uninitialized);
    qToLittleEndian<T>(values, count, blob.data());
    return blob;
}

} // namespace

CModel3D::CModel3D()
    : settings(CSceneryGlobalVar::instance()), name(QStringLiteral("name")), ntex(QStringLiteral("texture"))
{
}

// A return before readQuery leaves the default members: zero counts, null pointers and no picture.
// The object still exists and can be passed to a drawer, which finds nothing to draw.
CModel3D::CModel3D(int rowid) : settings(CSceneryGlobalVar::instance())
{
    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    if (!q.prepare(QStringLiteral("SELECT * FROM MOD where rowid=?;"))) {
        SqlMgr::showQueryError(q);
        return;
    }
    q.addBindValue(rowid);
    if (!q.exec()) {
        SqlMgr::showQueryError(q);
        return;
    }
    if (!q.next()) {
        CUserPrompt::warning(nullptr, tr("Erreur SQL"),
                             tr("Impossible de trouver l'objet %1 dans la base de donnée %2")
                                 .arg(QString::number(rowid), settings->connM3D));
        qWarning().noquote()
            << QStringLiteral("Object %1%2 not found").arg(settings->M3DDB.path(), settings->connM3D);
        return;
    }
    // Set before the row is read, so that the message about a damaged part can name it; readRecord
    // replaces it only when the record has a rowid column.
    m_rowid = rowid;
    readQuery(q);
    // The query is reused for the texture, which works because the MOD row is already copied into
    // members. Without a texture the part keeps its arrays and is drawn with none bound.
    if (!settings->sqlMgr->findTEXTURE(ntex, true, q) || !readTexture(q)) {
        CUserPrompt::warning(
            nullptr, tr("Erreur SQL"),
            tr("Impossible de trouver la texture %1 dans la base de donnée %2").arg(ntex, settings->connM3D));
        qWarning().noquote() << QStringLiteral("CModel3D::CModel3D Texture %1%2 not found")
                                    .arg(settings->M3DDB.path(), settings->connM3D);
    }
}

CModel3D::~CModel3D() = default;

void CModel3D::clearArrays()
{
    nvtx = 0;
    nind = 0;
    m_vertices.clear();
    m_normals.clear();
    m_texCoords.clear();
    m_indices.clear();
    vertices = nullptr;
    normals = nullptr;
    texCoords = nullptr;
    indices = nullptr;
}

// Must follow every change to the four vectors, since a reallocation moves their storage and
// leaves the old pointers dangling. An empty array gives null, which arraysHoldCounts accepts only
// where the count needs no values.
void CModel3D::pointAtArrays()
{
    // The non-const data() detaches, so the part never writes into storage it shares.
    vertices = m_vertices.isEmpty() ? nullptr : m_vertices.data();
    normals = m_normals.isEmpty() ? nullptr : m_normals.data();
    texCoords = m_texCoords.isEmpty() ? nullptr : m_texCoords.data();
    indices = m_indices.isEmpty() ? nullptr : m_indices.data();
}

// The positions are those of the column list in writeModel3D, from name at 0 to xtab at 12; a
// column inserted among them in the table would shift what is read.
void CModel3D::readRecord(const QSqlRecord& rec)
{
    name = column(rec, 0).toString();
    ntex = column(rec, 3).toString();
    nvtx = column(rec, 7).toInt();
    nind = column(rec, 8).toInt();
    vtab = column(rec, 9).toByteArray();
    ntab = column(rec, 10).toByteArray();
    ttab = column(rec, 11).toByteArray();
    xtab = column(rec, 12).toByteArray();
    const int rowidColumn = rec.indexOf(QStringLiteral("rowid"));
    if (rowidColumn >= 0)
        m_rowid = rec.value(rowidColumn).toLongLong();

    // The counts come from a shared database that imports fill: they must fit the blobs before
    // anything is copied, and the indices must name vertices that exist.
    const qint64 vertexCount = nvtx;
    // Kept in 64 bits so that the products below cannot overflow: 200 million vertices times 12
    // bytes is already past an int. For 4 vertices and 6 indices the blobs need at least 48, 48,
    // 32 and 24 bytes; surplus bytes are ignored.
    const qint64 indexCount = nind;
    QString damage;
    if (vertexCount < 0 || indexCount < 0)
        damage = QStringLiteral("negative count");
    else if (vtab.size() < vertexCount * 12 || ntab.size() < vertexCount * 12 ||
             ttab.size() < vertexCount * 8 || xtab.size() < indexCount * 4)
        damage = QStringLiteral("blob shorter than its count");
    if (damage.isEmpty()) {
        m_vertices = copyBlob<float>(vtab, vertexCount * 3);
        m_normals = copyBlob<float>(ntab, vertexCount * 3);
        m_texCoords = copyBlob<float>(ttab, vertexCount * 2);
        m_indices = copyBlob<qint32>(xtab, indexCount);
        // With 4 vertices the valid indices are 0 to 3. One bad index empties the whole part,
        // because OpenGL would fetch a vertex from beyond the array.
        for (qint32 index : qAsConst(m_indices)) {
            if (index < 0 || index >= nvtx) {
                damage = QStringLiteral("index %1 outside the %2 vertices").arg(index).arg(nvtx);
                break;
            }
        }
    }
    if (!damage.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "CModel3D::readRecord : part of model %1 (rowid %2) read as empty: %3")
                                    .arg(name, QString::number(m_rowid), damage);
        clearArrays();
        return;
    }
    // Only the part's own arrays are negated; vtab and ttab keep the stored bytes. For vertex 2
    // these are elements 6 and 5.
    for (int i = 0; i < nvtx; ++i) {
        m_vertices[3 * i] = -m_vertices[3 * i];
        m_texCoords[2 * i + 1] = -m_texCoords[2 * i + 1];
    }
    pointAtArrays();
}

void CModel3D::readQuery(QSqlQuery& q)
{
    Type = q.value(1).toInt();
    tsp = static_cast<qint16>(q.value(2).toInt());
    ftop = static_cast<float>(q.value(4).toDouble());
    fbot = static_cast<float>(q.value(5).toDouble());
    lod = q.value(6).toInt();
    readRecord(q.record());
}

bool CModel3D::readTexture(QSqlQuery& q)
{
    const int wd = q.value(1).toInt();
    const int ht = q.value(2).toInt();
    const QByteArray tex = q.value(3).toByteArray();
    // Cleared first, so that a refusal below leaves a null picture and not the previous one.
    texture = QImage();
    // The sides come from a shared database: they are bounded as a picture file's are, before
    // they are multiplied.
    if (wd > kMaxImageSide || ht > kMaxImageSide) {
        qWarning().noquote() << QStringLiteral("CModel3D::readTexture : texture %1 refused, size %2 x %3")
                                    .arg(q.value(0).toString(), QString::number(wd), QString::number(ht));
        return false;
    }
    // A pixel takes 4 bytes, so a 64 x 32 texture needs 8192; a longer blob passes and its tail is
    // not read.
    if (wd <= 0 || ht <= 0 || tex.size() < static_cast<qint64>(wd) * ht * 4)
        return false;
    QImage picture(wd, ht, QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    const char* row = tex.constData();
    for (int y = 0; y < ht; ++y, row += static_cast<qint64>(wd) * 4) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        // Stored bytes 10 20 30 00 (hex) become the value 0x00302010, and setting the top byte
        // makes it 0xff302010: red 30, green 20, blue 10.
        qFromLittleEndian<quint32>(row, wd, line);
        // Alpha is not kept: every pixel is opaque.
        for (int x = 0; x < wd; ++x)
            line[x] |= 0xff000000u;
    }
    texture = picture;
    return true;
}

bool CModel3D::loadImage(const QString& path)
{
    texture = QImage();
    QImageReader reader(path, QFileInfo(path).suffix().toUpper().toLatin1());
    // Qt sets no limit on what a reader allocates, so a picture's size is checked before it is
    // decoded: a file may come from anywhere a Collada document points.
    const QSize size = reader.size();
    // A size the reader cannot tell in advance is invalid and refused too, since the limit could
    // not be applied before decoding.
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide) {
        qWarning().noquote() << QStringLiteral("CModel3D::loadImage : %1 refused, size %2 x %3")
                                    .arg(path, QString::number(size.width()), QString::number(size.height()));
        return false;
    }
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    texture = picture.convertToFormat(QImage::Format_ARGB32);
    return !texture.isNull();
}

void CModel3D::setArrays(const QVector<float>& vertexXyz, const QVector<float>& normalXyz,
                         const QVector<float>& texCoordUv, const QVector<qint32>& triangleIndices)
{
    m_vertices = vertexXyz;
    m_normals = normalXyz;
    m_texCoords = texCoordUv;
    m_indices = triangleIndices;
    // Whole vertices only: 12 or 13 floats both give 4. The normals and texture coordinates are
    // not measured here; arraysHoldCounts compares them with nvtx later.
    nvtx = m_vertices.size() / 3;
    nind = m_indices.size();
    pointAtArrays();
}

bool CModel3D::arraysHoldCounts() const
{
    const auto holds = [](const void* array, const void* own, int ownSize, qint64 needed) {
        if (needed <= 0)
            return true;
        if (!array)
            return false;
        // The pointers are public and may be set to arrays from elsewhere, whose length cannot be
        // known here. For those only null is caught, and whoever sets them must keep the counts
        // right; the part's own arrays are measured.
        return array != own || ownSize >= needed;
    };
    return holds(vertices, m_vertices.constData(), m_vertices.size(), qint64(nvtx) * 3) &&
           holds(normals, m_normals.constData(), m_normals.size(), qint64(nvtx) * 3) &&
           holds(texCoords, m_texCoords.constData(), m_texCoords.size(), qint64(nvtx) * 2) &&
           holds(indices, m_indices.constData(), m_indices.size(), nind);
}

// The counts and pointers are checked first, so the loop never reads through a null index pointer.
// An empty part passes, which is why the widget tests nind separately. The cost grows with the
// index count, and the widget pays it at each repaint.
bool CModel3D::isDrawable() const
{
    if (nvtx < 0 || nind < 0 || !arraysHoldCounts())
        return false;
    for (int k = 0; k < nind; ++k) {
        if (indices[k] < 0 || indices[k] >= nvtx)
            return false;
    }
    return true;
}

// The arrays are stored as they stand, without undoing the negation readRecord applies, so the new
// row reads back with x and v of the opposite sign.
bool CModel3D::writeModel3D()
{
    if (!arraysHoldCounts()) {
        qWarning().noquote()
            << QStringLiteral("CModel3D::writeModel3D : part %1 lacks arrays for its counts").arg(name);
        CUserPrompt::warning(nullptr, tr("Erreur"), tr("Le modèle %1 n'a pas été ajouté.").arg(name));
        return false;
    }
    const QByteArray blobVtab = littleEndianBlob(vertices, qint64(nvtx) * 3);
    qDebug() << "blobVtab" << nvtx << blobVtab.size();
    const QByteArray blobNtab = littleEndianBlob(normals, qint64(nvtx) * 3);
    qDebug() << "blobNtab" << nvtx << blobNtab.size();
    const QByteArray blobTtab = littleEndianBlob(texCoords, qint64(nvtx) * 2);
    qDebug() << "blobTtab" << nvtx << blobTtab.size();
    const QByteArray blobXtab = littleEndianBlob(indices, nind);
    qDebug() << "blobXtab" << nind << blobXtab.size();

    QSqlQuery query(QSqlDatabase::database(settings->connM3D));
    query.prepare(QStringLiteral(
        "INSERT INTO MOD ( name, Type, tsp, ntex, ftop, fbot, lod, nvtx, nind, vtab, ntab, ttab, xtab)VALUES "
        "(:name, :Type, :tsp, :ntex, :ftop, :fbot, :lod, :nvtx, :nind, :vtab, :ntab, :ttab, :xtab);"));
    query.bindValue(QStringLiteral(":name"), name);
    // Type, tsp, ftop, fbot and lod are fixed values here, not the members of the same names. With
    // lod 0 the part is among those the chooser dialog previews.
    query.bindValue(QStringLiteral(":Type"), 1);
    query.bindValue(QStringLiteral(":tsp"), 0);
    query.bindValue(QStringLiteral(":ntex"), ntex);
    query.bindValue(QStringLiteral(":ftop"), 0);
    query.bindValue(QStringLiteral(":fbot"), 0);
    query.bindValue(QStringLiteral(":lod"), 0);
    query.bindValue(QStringLiteral(":nvtx"), nvtx);
    query.bindValue(QStringLiteral(":nind"), nind);
    query.bindValue(QStringLiteral(":vtab"), blobVtab);
    query.bindValue(QStringLiteral(":ntab"), blobNtab);
    query.bindValue(QStringLiteral(":ttab"), blobTtab);
    query.bindValue(QStringLiteral(":xtab"), blobXtab);
    if (!query.exec()) {
        SqlMgr::showQueryError(query);
        CUserPrompt::warning(nullptr, tr("Erreur"), tr("Le modèle %1 n'a pas été ajouté.").arg(name));
        return false;
    }
    qDebug().noquote() << tr("Le modèle %1 été ajouté.").arg(name);
    return true;
}
