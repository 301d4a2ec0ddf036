#include "cpavementreadback.h"

#include "capron.h"
#include "csceneryglobalvar.h"
#include "itemkind.h"
#include "planprojection.h"
#include "sqlmgr.h"

#include <QGraphicsScene>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>

#include <cstring>

namespace {

// One stored vertex: texture u, texture v, longitude and latitude offsets in arc-seconds from the
// reference point, and a height, each a little-endian 32-bit float.
constexpr int kVertexBytes = 20;
constexpr int kLonOffset = 8;
constexpr int kLatOffset = 12;

// The Pave row's columns, by position.
enum PaveColumn { PaveType = 1, PaveNbvt = 3, PaveVtab = 4 };

float floatAt(const char* bytes)
{
    const quint32 bits = qFromLittleEndian<quint32>(bytes);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

QVector<CPavementReadBack::Triangle> CPavementReadBack::triangles(const QByteArray& blob, int vertexCount,
                                                                  double cosRefLat)
{
    QVector<Triangle> out;
    const int stored = blob.size() / kVertexBytes;
    out.reserve(qMin(qMax(vertexCount, 0), stored) / 3 + 1);
    const char* data = blob.constData();
    // A triangle starts below the stored count and needs its three records in the blob.
    for (int k = 0; k < vertexCount && k + 2 < stored; k += 3) {
        Triangle t;
        for (int i = 0; i < 3; ++i) {
            const char* vertex = data + (k + i) * kVertexBytes;
            const double lonOffset = floatAt(vertex + kLonOffset);
            const double latOffset = floatAt(vertex + kLatOffset);
            t[i] = QPointF(lonOffset * FEET_PER_ARCSEC * cosRefLat, -latOffset * FEET_PER_ARCSEC);
        }
        out << t;
    }
    return out;
}

int CPavementReadBack::read(QGraphicsScene* scene, const QString& connection, const QString& ukey,
                            double cosRefLat)
{
    if (!scene || connection.isEmpty())
        return 0;
    SqlMgr* sql = CSceneryGlobalVar::instance()->sqlMgr;
    QSqlQuery query(QSqlDatabase::database(connection));
    // A failed query has been reported by the manager; no row means nothing to show.
    if (!sql || !sql->findPAVE(ukey, true, query))
        return 0;
    int added = 0;
    do {
        if (query.value(PaveType).toInt() != 1)
            continue;
        const QVector<Triangle> found =
            triangles(query.value(PaveVtab).toByteArray(), query.value(PaveNbvt).toInt(), cosRefLat);
        for (const Triangle& t : found) {
            // The handles are made when the apron is first picked; until then it holds its points.
            scene->addItem(new CApron(t[0], t[1], t[2]));
            ++added;
        }
    } while (query.next());
    return added;
}

int CPavementReadBack::removeImported(QGraphicsScene* scene)
{
    if (!scene)
        return 0;
    QList<QGraphicsItem*> imported;
    const QList<QGraphicsItem*> all = scene->items();
    for (QGraphicsItem* item : all) {
        if (item->data(1).toInt() != KindApron || item->parentItem())
            continue;
        if (static_cast<CApron*>(item)->type == CApron::ApronImported)
            imported << item;
    }
    qDeleteAll(imported);
    return imported.size();
}
