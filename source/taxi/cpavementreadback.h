#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QVector>

#include <array>

class QGraphicsScene;

// The airport's compiled pavement read back from its stored Pave rows and shown over the plan as
// triangles, so the author sees what the simulator will draw. The stored rows are never changed.
class CPavementReadBack
{
public:
    using Triangle = std::array<QPointF, 3>;

    // The triangles of one vertex blob in plan feet: one per group of three records that starts
    // below vertexCount; a blob shorter than that gives only the whole triangles it holds.
    static QVector<Triangle> triangles(const QByteArray& blob, int vertexCount, double cosRefLat);

    // Adds one imported apron, handles hidden, per stored triangle of the airport's Pave rows of
    // type 1 (the taxiway pavement and the aprons). Returns the number of triangles added.
    static int read(QGraphicsScene* scene, const QString& connection, const QString& ukey, double cosRefLat);

    // Deletes every imported apron of the scene and returns how many went; drawn aprons stay.
    static int removeImported(QGraphicsScene* scene);
};
