#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <array>
#include <functional>

class QGraphicsItem;
class QGraphicsScene;

// Turns the 2D plan into the records the simulator renders: the light strings go into Light rows
// and the pavement, apron and marking triangles into Pave rows of the TXY database, each row holding
// all its points in one blob of 20-byte vertices (u, v, longitude and latitude offsets in
// arc-seconds from the reference point, height; little-endian floats).
//
// The walk over the plan and the packing of the blobs need no database, so they are tested on a
// bare scene; write() is the only part that touches the database, and it changes either everything
// or nothing.
class CTaxiCompiler
{
    Q_DECLARE_TR_FUNCTIONS(CTaxiCompiler)

public:
    using Triangle = std::array<QPointF, 3>;

    // What a vertex's texture coordinates and offsets are measured from: the scene rectangle's left
    // and bottom edges, and the east-west scale of the reference latitude.
    struct Frame
    {
        double left = 0;
        double bottom = 0;
        double cosRefLat = 1;
    };
    static Frame frameOf(const QGraphicsScene* scene, double cosRefLat);

    // The plan's contributions, all in scene coordinates, in the order of the walk.
    struct Collections
    {
        QList<QPointF> centerLightPoints;
        QList<QPointF> sideLightPoints;
        QVector<Triangle> pavementTriangles;
        QVector<Triangle> apronTriangles;
        QVector<Triangle> centerMarkingTriangles;
        QVector<Triangle> sideMarkingTriangles;
        // The first item whose points would give a vertex that is not a finite float; empty when
        // every vertex is sound.
        QString invalidItem;
    };

    // One row to write, in the order of writing.
    struct Row
    {
        enum Table { Light, Pave };
        Table table = Pave;
        int type = 1;
        int aUse = 0;  // Pave rows
        int sCol = 0;  // Light rows
        int count = 0; // Nbs (points) or Nbvt (3 × triangles)
        QByteArray blob;
    };

    // The walk over the scene's items, topmost first. Aprons get their orientation fixed on the way.
    static Collections collect(QGraphicsScene* scene, const Frame& frame);
    // The rows of the non-empty collections: centre lights, side lights, pavement, aprons, centre
    // markings, side and hold markings.
    static QVector<Row> rows(const Collections& collections, const Frame& frame);

    static QByteArray lightBlob(const QList<QPointF>& points, const Frame& frame);
    static QByteArray triangleBlob(const QVector<Triangle>& triangles, const Frame& frame);

    // The quad rule: q0..q3 gives (q0, q2, q1) and (q0, q3, q2).
    static void appendQuad(const QPolygonF& quad, QVector<Triangle>& out);
    // The triangles of an apron outline that has been through fixOrientation and into the scene:
    // the fan from its first corner when it is convex, otherwise ear clipping, every triangle then
    // wound clockwise on the map as the fan's are. An outline ear clipping cannot split (one that
    // crosses itself) keeps the fan.
    static QVector<Triangle> apronTriangles(const QPolygonF& outline);
    static bool isConvex(const QPolygonF& outline);

    // Replaces nothing and writes nothing unless every statement succeeds: deleteStored (when
    // given) and the rows run in one transaction on the connection. On a failure everything is
    // rolled back, the SQL error and the failed row's box are shown, and the result is false.
    static bool write(const QString& connection, const QString& ukey, const QString& iden,
                      const QVector<Row>& rows, const std::function<bool()>& deleteStored);

    // The whole command: asks whether the stored taxiways go first, compiles the plan, refuses a
    // plan whose geometry is not finite, writes and reports. deleteStored deletes the airport's
    // stored Pave and Light rows on the same connection.
    static bool compile(QGraphicsScene* scene, double cosRefLat, const QString& connection,
                        const QString& ukey, const QString& iden, const std::function<bool()>& deleteStored);

private:
    static void collectEdge(QGraphicsItem* item, Collections& c);
    static void collectNode(QGraphicsItem* item, Collections& c);
    static void collectApron(QGraphicsItem* item, Collections& c);
    static QVector<Triangle> earClip(const QPolygonF& outline);
};
