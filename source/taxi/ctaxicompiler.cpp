/*
 * Turns the edges, nodes and aprons of the plan into vertex blobs and stores them as Light and
 * Pave rows of one airport. Control runs through compile: it asks about deletion, fixes one frame,
 * collects lights and triangles in scene coordinates, packs each non-empty collection into a row,
 * and writes all rows in a single transaction. The same frame serves the validity check and the
 * packing, so the values tested are the values stored. Concave aprons are cut into triangles by
 * ear clipping, the other shapes by fixed splits or fans.
 */
#include "ctaxicompiler.h"

#include "capron.h"
#include "cedge.h"
#include "cnode.h"
#include "cuserprompt.h"
#include "itemkind.h"
#include "planprojection.h"
#include "sqlmgr.h"

#include <QDataStream>
#include <QGraphicsScene>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Triangle = CTaxiCompiler::Triangle;

// Bound by position: the placeholder names carry no meaning (the last one is misspelt).
const char* const kLightSql =
    "REPLACE INTO Light (aKey,Type,Txtr,sCol,sPm1,sPm2,Nbs,vTab) VALUES(:aKey,:Type,:Txtr,:sCol,:sPm1,:sPm2,"
    ":Nbs,:vTAb);";
const char* const kPaveSql = "REPLACE INTO Pave (aKey,Type,aUse,Nbvt,vTab) VALUES(?,?,?,?,?);";

// Twice the signed area of the triangle; positive when a, b, c turn clockwise on the map (y south).
double turn(const QPointF& a, const QPointF& b, const QPointF& c)
{
    // For (0,0), (1,0), (1,1), east and then south, this gives 1*1 - 0*0 = 1, hence clockwise.
    return (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
}

// Twice the signed area of the outline, positive when it runs clockwise on the map.
double signedArea(const QPolygonF& outline)
{
    double sum = 0;
    for (int i = 0; i < outline.size(); ++i) {
        const QPointF& a = outline.at(i);
        // The modulo closes the outline, so the first corner need not be repeated; if it is, the
        // extra term is zero.
        const QPointF& b = outline.at((i + 1) % outline.size());
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

// Inside or on the border of the clockwise triangle abc.
bool inTriangle(const QPointF& p, const QPointF& a, const QPointF& b, const QPointF& c)
{
    // Counting the border as inside makes earClip refuse an ear that another corner merely
    // touches.
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

// An outline of n points gives n - 2 triangles that keep its winding, and fewer than three points
// give none. The result covers the shape properly only when every corner is visible from the first
// one, as in a convex outline.
QVector<Triangle> fan(const QPolygonF& outline)
{
    QVector<Triangle> out;
    for (int i = 1; i + 1 < outline.size(); ++i)
        out.append({outline.at(0), outline.at(i), outline.at(i + 1)});
    return out;
}

// A value the blob holds as a float: it must stay finite once narrowed.
bool fitsFloat(double value)
{
    // A double such as 1e39 is finite but beyond the float range of about 3.4e38, so testing for
    // finiteness alone would let it through.
    return std::isfinite(value) && std::abs(value) <= double(std::numeric_limits<float>::max());
}

struct Vertex
{
    double u, v, lon, lat;
};

// Inverse of the conversion in CPavementReadBack::triangles: feet become arc-seconds, longitude is
// widened by the cosine of the reference latitude, and y changes sign because it grows southwards
// in the scene but latitude grows northwards. A cosine of 0 gives a value that isSound rejects.
Vertex lightVertex(const QPointF& p, const CTaxiCompiler::Frame& f)
{
    return {0.5, 0.5, p.x() / FEET_PER_ARCSEC / f.cosRefLat, -p.y() / FEET_PER_ARCSEC};
}

// Texture coordinates depend on the scene position alone and advance by 1 every 200 feet, so
// triangles of different items that share a corner also agree on the texture there.
Vertex paveVertex(const QPointF& p, const CTaxiCompiler::Frame& f)
{
    return {(p.x() + f.left) / 200.0, (p.y() + f.bottom) / 200.0, p.x() / FEET_PER_ARCSEC / f.cosRefLat,
            -p.y() / FEET_PER_ARCSEC};
}

bool isSound(const Vertex& v)
{
    return fitsFloat(v.u) && fitsFloat(v.v) && fitsFloat(v.lon) && fitsFloat(v.lat);
}

// The field order is the stored format and must match the offsets used by CPavementReadBack:
// longitude at byte 8, latitude at byte 12, 20 bytes in total.
QDataStream& operator<<(QDataStream& out, const Vertex& v)
{
    // Each value is computed in double and narrowed by the stream; the height is always 0.
    return out << v.u << v.v << v.lon << v.lat << 0.0;
}

// Both settings are part of the stored format. QDataStream is big-endian by default, and without
// single precision each double would take 8 bytes instead of 4.
void setUpStream(QDataStream& out)
{
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
}

// Where the collections stood before an item added its points.
struct Marks
{
    int centerLights, sideLights, pavement, aprons, centerMarkings, sideMarkings;

    // The collections only grow by appending, so everything from these sizes onwards belongs to
    // the item handled after the marks were taken.
    explicit Marks(const CTaxiCompiler::Collections& c)
        : centerLights(c.centerLightPoints.size()), sideLights(c.sideLightPoints.size()),
          pavement(c.pavementTriangles.size()), aprons(c.apronTriangles.size()),
          centerMarkings(c.centerMarkingTriangles.size()), sideMarkings(c.sideMarkingTriangles.size())
    {
    }
};

bool soundLights(const QList<QPointF>& points, int from, const CTaxiCompiler::Frame& f)
{
    for (int i = from; i < points.size(); ++i) {
        if (!isSound(lightVertex(points.at(i), f)))
            return false;
    }
    return true;
}

bool soundTriangles(const QVector<Triangle>& triangles, int from, const CTaxiCompiler::Frame& f)
{
    for (int i = from; i < triangles.size(); ++i) {
        for (const QPointF& p : triangles.at(i)) {
            if (!isSound(paveVertex(p, f)))
                return false;
        }
    }
    return true;
}

// Runs each new point through the same vertex function that the blob will use, so an overflow in a
// texture coordinate is caught as well as one in a position.
bool soundSince(const CTaxiCompiler::Collections& c, const Marks& m, const CTaxiCompiler::Frame& f)
{
    return soundLights(c.centerLightPoints, m.centerLights, f) &&
           soundLights(c.sideLightPoints, m.sideLights, f) &&
           soundTriangles(c.pavementTriangles, m.pavement, f) &&
           soundTriangles(c.apronTriangles, m.aprons, f) &&
           soundTriangles(c.centerMarkingTriangles, m.centerMarkings, f) &&
           soundTriangles(c.sideMarkingTriangles, m.sideMarkings, f);
}

QString itemName(QGraphicsItem* item)
{
    if (auto* node = dynamic_cast<CNode*>(item))
        return node->name;
    if (auto* edge = dynamic_cast<CEdge*>(item))
        return edge->name;
    if (auto* apron = dynamic_cast<CApron*>(item))
        return apron->name;
    return QString();
}

QList<QPointF> mapped(const QGraphicsItem* item, const QList<QPointF>& points)
{
    QList<QPointF> out;
    out.reserve(points.size());
    for (const QPointF& p : points)
        out << item->mapToScene(p);
    return out;
}

void failureBox(CUserPrompt::Kind kind, const QString& title, const QString& iden)
{
    // The boxes are plain text, so an identifier holding markup characters is shown as it is.
    const QString text = CTaxiCompiler::tr("La modification n'a pas été faite pour %1.").arg(iden);
    if (kind == CUserPrompt::Warning)
        CUserPrompt::warning(nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    else
        CUserPrompt::critical(nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
}

// The box of a failed row: a warning for the light rows, an error for the others, the apron row
// under its own title.
void rowFailureBox(const CTaxiCompiler::Row& row, const QString& iden)
{
    if (row.table == CTaxiCompiler::Row::Light) {
        failureBox(CUserPrompt::Warning, CTaxiCompiler::tr("Erreur d'ajout de taxiway"), iden);
        return;
    }
    // These two values must stay in step with the apron row made in rows, since nothing else tells
    // it from the taxiway pavement row.
    const bool apron = row.type == 1 && row.aUse == 2;
    failureBox(CUserPrompt::Critical,
               apron ? CTaxiCompiler::tr("Erreur d'ajout de parking")
                     : CTaxiCompiler::tr("Erreur d'ajout de taxiway"),
               iden);
}

} // namespace

// The bottom is the largest y of the scene rectangle, since y grows southwards. The rectangle is
// read once per compile so that all texture coordinates share one origin.
CTaxiCompiler::Frame CTaxiCompiler::frameOf(const QGraphicsScene* scene, double cosRefLat)
{
    const QRectF rect = scene->sceneRect();
    return {rect.left(), rect.top() + rect.height(), cosRefLat};
}

CTaxiCompiler::Collections CTaxiCompiler::collect(QGraphicsScene* scene, const Frame& frame)
{
    Collections c;
    // Topmost items come first, and this order becomes the order of the points inside each blob.
    const QList<QGraphicsItem*> items = scene->items(Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        const Marks before(c);
        // A runway is a CEdge too, but its KindRunway tag sends it to the default branch, so its
        // own surface is never compiled.
        switch (item->data(1).toInt()) {
        case KindEdge:
            collectEdge(item, c);
            break;
        case KindNode:
            collectNode(item, c);
            break;
        case KindApron:
            collectApron(item, c);
            break;
        default:
            continue;
        }
        if (c.invalidItem.isEmpty() && !soundSince(c, before, frame))
            c.invalidItem = itemName(item);
    }
    return c;
}

void CTaxiCompiler::collectEdge(QGraphicsItem* item, Collections& c)
{
    auto* edge = dynamic_cast<CEdge*>(item);
    if (!edge)
        return;
    // An edge stays at (0, 0): its points are scene points already.
    if (edge->hasCenterLighting)
        c.centerLightPoints += edge->centerLights;
    if (edge->hasSideLighting)
        c.sideLightPoints += edge->sideLights;
    const QPolygonF p = edge->polygon();
    // SL, SR, ER, EL and SL again.
    if (edge->hasPolygon && p.size() >= 4) {
        // Both triangles run against the corner order, which makes them clockwise. For an edge
        // heading north with SL (-1,0), SR (1,0), ER (1,-10) and EL (-1,-10), the turn of SL, ER,
        // SR is 2*10 - (-10)*0 = 20, and the second triangle also gives 20.
        c.pavementTriangles.append({p.at(0), p.at(2), p.at(1)});
        c.pavementTriangles.append({p.at(0), p.at(3), p.at(2)});
    }
    if (edge->hasCenterMarking)
        appendQuad(edge->centerMarking, c.centerMarkingTriangles);
    if (edge->hasSideMarking) {
        appendQuad(edge->sideMarkingRight, c.sideMarkingTriangles);
        appendQuad(edge->sideMarkingLeft, c.sideMarkingTriangles);
    }
}

void CTaxiCompiler::collectNode(QGraphicsItem* item, Collections& c)
{
    auto* node = dynamic_cast<CNode*>(item);
    if (!node)
        return;
    // Node geometry is relative to the node's position, so unlike an edge's points it must be
    // mapped before it joins the collections.
    c.centerLightPoints += mapped(node, node->centerLights);
    c.sideLightPoints += mapped(node, node->sideLights);

    const QPolygonF j = node->mapToScene(node->polygon);
    const int n = j.size();
    // With three or more edges the outline is covered by a star of n triangles around the node's
    // position, one per side, the last closing back to the first corner.
    if (node->edges.size() > 2) {
        const QPointF centre = node->mapToScene(QPointF(0, 0));
        for (int i = 0; i < n; ++i)
            c.pavementTriangles.append({centre, j.at((i + 1) % n), j.at(i)});
    } else {
        // A two-edge junction is a band between its two sides, closed from both ends towards the
        // middle.
        for (int d = 0; d < (n - 1) / 2; ++d) {
            // With 8 corners, d = 0 pairs side 0-1 with side 7-6, d = 1 pairs 1-2 with 6-5, and d
            // = 2 pairs 2-3 with 5-4, giving 6 triangles. An outline of fewer than three corners
            // never enters the loop.
            const int e = n - 2 - d;
            c.pavementTriangles.append({j.at(d), j.at(e + 1), j.at(e)});
            c.pavementTriangles.append({j.at(d), j.at(e), j.at(d + 1)});
        }
    }
    for (const QPolygonF& quad : qAsConst(node->centerMarkings))
        appendQuad(node->mapToScene(quad), c.centerMarkingTriangles);
    for (const QPolygonF& quad : qAsConst(node->sideMarkings))
        appendQuad(node->mapToScene(quad), c.sideMarkingTriangles);
    // Hold markings share the side markings' collection and therefore end up in the same Pave row
    // of type 2.
    for (const QPolygonF& quad : qAsConst(node->holdMarkings))
        appendQuad(node->mapToScene(quad), c.sideMarkingTriangles);
}

void CTaxiCompiler::collectApron(QGraphicsItem* item, Collections& c)
{
    auto* apron = dynamic_cast<CApron*>(item);
    if (!apron)
        return;
    apron->polygonFromVertices();
    apron->fixOrientation();
    // Mapped, so an apron dragged away from where it was drawn is compiled where it is shown.
    c.apronTriangles += apronTriangles(apron->mapToScene(apron->polygon));
}

// Splits along the diagonal from corner 0 to corner 2, winding against the corner order. A marking
// that was not built has too few points and adds nothing; points after the fourth, such as a
// repeated first corner, are ignored.
void CTaxiCompiler::appendQuad(const QPolygonF& quad, QVector<Triangle>& out)
{
    if (quad.size() < 4)
        return;
    out.append({quad.at(0), quad.at(2), quad.at(1)});
    out.append({quad.at(0), quad.at(3), quad.at(2)});
}

// Looks for corners turning both ways; straight corners give 0 and count for neither. A coordinate
// that is not a number also counts for neither, because both comparisons with it are false.
bool CTaxiCompiler::isConvex(const QPolygonF& outline)
{
    const int n = outline.size();
    bool clockwise = false;
    bool counterClockwise = false;
    for (int i = 0; i < n; ++i) {
        const double t = turn(outline.at((i + n - 1) % n), outline.at(i), outline.at((i + 1) % n));
        clockwise = clockwise || t > 0;
        counterClockwise = counterClockwise || t < 0;
    }
    return !(clockwise && counterClockwise);
}

// An outline of three or more corners always yields triangles. One with an invalid coordinate
// reaches the fan by either route, so its bad values land in the collection where soundSince can
// see them.
QVector<Triangle> CTaxiCompiler::apronTriangles(const QPolygonF& outline)
{
    if (outline.size() < 3)
        return {};
    if (isConvex(outline))
        return fan(outline);
    const QVector<Triangle> clipped = earClip(outline);
    // An empty result means that clipping failed, and the fan then stands in for it.
    return clipped.isEmpty() ? fan(outline) : clipped;
}

// Repeatedly cuts off a corner whose triangle holds no other corner. For (0,0), (4,0), (4,4),
// (2,1) the doubled area is 12: the corner (0,0) goes first with a turn of 4, and the remaining
// three corners have a turn of 8, which adds up to 12.
QVector<Triangle> CTaxiCompiler::earClip(const QPolygonF& outline)
{
    const double area = signedArea(outline);
    // An outline of no area, or with a corner that is not a number, has no ear to find.
    if (area == 0 || !std::isfinite(area))
        return {};
    QVector<QPointF> ring(outline.begin(), outline.end());
    // Clipped clockwise, so that every ear comes out wound as the fan's triangles.
    if (area < 0)
        std::reverse(ring.begin(), ring.end());

    QVector<Triangle> out;
    while (ring.size() > 3) {
        const int m = ring.size();
        bool clipped = false;
        // The scan restarts at corner 0 after each cut, since removal shifts the indices and
        // changes the neighbours' angles. Each round removes exactly one corner or gives up, so
        // the loop ends.
        for (int k = 0; k < m && !clipped; ++k) {
            const QPointF& a = ring.at((k + m - 1) % m);
            const QPointF& b = ring.at(k);
            const QPointF& c = ring.at((k + 1) % m);
            const double t = turn(a, b, c);
            // In a clockwise ring a negative turn is an inward corner, whose triangle lies outside
            // the shape.
            if (t < 0)
                continue;
            if (t > 0) {
                bool empty = true;
                for (int i = 0; i < m && empty; ++i) {
                    const QPointF& p = ring.at(i);
                    // Compared by value rather than by index, so a repeated point equal to one of
                    // the ear's own corners does not block it.
                    if (p == a || p == b || p == c)
                        continue;
                    empty = !inTriangle(p, a, b, c);
                }
                if (!empty)
                    continue;
                // Must come before the removal, because a, b and c are references into the ring.
                out.append({a, b, c});
            }
            // A corner on a straight line or a spike of no width encloses nothing: it goes alone.
            ring.remove(k);
            clipped = true;
        }
        // No ear left: the outline crosses itself.
        if (!clipped)
            return {};
    }
    const double t = turn(ring.at(0), ring.at(1), ring.at(2));
    // A last triangle wound the wrong way discards all the ears cut so far, and the caller falls
    // back to the fan; one of zero area is merely left out.
    if (t < 0)
        return {};
    if (t > 0)
        out.append({ring.at(0), ring.at(1), ring.at(2)});
    return out;
}

QByteArray CTaxiCompiler::lightBlob(const QList<QPointF>& points, const Frame& frame)
{
    QByteArray blob;
    // Five floats of 4 bytes per point, so 3 lights take 60 bytes.
    blob.reserve(points.size() * 20);
    QDataStream out(&blob, QIODevice::WriteOnly);
    setUpStream(out);
    for (const QPointF& p : points)
        out << lightVertex(p, frame);
    return blob;
}

QByteArray CTaxiCompiler::triangleBlob(const QVector<Triangle>& triangles, const Frame& frame)
{
    QByteArray blob;
    // Three vertices of 20 bytes per triangle, with no sharing of corners between neighbours.
    blob.reserve(triangles.size() * 60);
    QDataStream out(&blob, QIODevice::WriteOnly);
    setUpStream(out);
    for (const Triangle& triangle : triangles) {
        for (const QPointF& p : triangle)
            out << paveVertex(p, frame);
    }
    return blob;
}

// Gives at most six rows in a fixed order. An empty collection gives none, so this step never
// overwrites a stored row with an empty one.
QVector<CTaxiCompiler::Row> CTaxiCompiler::rows(const Collections& c, const Frame& frame)
{
    QVector<Row> out;
    const auto light = [&](const QList<QPointF>& points, int sCol) {
        if (points.isEmpty())
            return;
        Row row;
        row.table = Row::Light;
        row.type = 1;
        row.sCol = sCol;
        row.count = points.size();
        row.blob = lightBlob(points, frame);
        out << row;
    };
    const auto pave = [&](const QVector<Triangle>& triangles, int type, int aUse) {
        if (triangles.isEmpty())
            return;
        Row row;
        row.table = Row::Pave;
        row.type = type;
        row.aUse = aUse;
        // The count is in vertices, not triangles: 2 triangles are stored as 6, which is how
        // CPavementReadBack::triangles reads it.
        row.count = 3 * triangles.size();
        row.blob = triangleBlob(triangles, frame);
        out << row;
    };
    light(c.centerLightPoints, 3);
    light(c.sideLightPoints, 4);
    pave(c.pavementTriangles, 1, 1);
    pave(c.apronTriangles, 1, 2);
    pave(c.centerMarkingTriangles, 3, 1);
    pave(c.sideMarkingTriangles, 2, 1);
    return out;
}

// Stores everything or nothing: each failure after the transaction has begun rolls back, deletion
// included, and returns false. The deletion must use this same connection to be covered by that
// rollback.
bool CTaxiCompiler::write(const QString& connection, const QString& ukey, const QString& iden,
                          const QVector<Row>& rows, const std::function<bool()>& deleteStored)
{
    QSqlDatabase db = QSqlDatabase::database(connection);
    const QString taxiwayTitle = tr("Erreur d'ajout de taxiway");
    if (!db.transaction()) {
        SqlMgr::showQueryError(QStringLiteral("BEGIN"), db.lastError());
        failureBox(CUserPrompt::Critical, taxiwayTitle, iden);
        return false;
    }
    // The deletion shows its own SQL error; what it did is undone with the rest.
    if (deleteStored && !deleteStored()) {
        db.rollback();
        failureBox(CUserPrompt::Critical, taxiwayTitle, iden);
        return false;
    }
    QSqlQuery query(db);
    for (const Row& row : rows) {
        bool ok = query.prepare(QLatin1String(row.table == Row::Light ? kLightSql : kPaveSql));
        if (ok) {
            query.addBindValue(ukey);
            query.addBindValue(row.type);
            // Values are bound in the column order of the two statements, eight for Light and five
            // for Pave, so a change to either SQL text must be repeated here.
            if (row.table == Row::Light) {
                query.addBindValue(0);
                query.addBindValue(row.sCol);
                query.addBindValue(0);
                query.addBindValue(0);
            } else {
                query.addBindValue(row.aUse);
            }
            query.addBindValue(row.count);
            query.addBindValue(row.blob);
            ok = query.exec();
        }
        if (!ok) {
            // Statement and error are copied first, since finishing the query and rolling back may
            // replace them. The boxes come after the rollback, so the transaction is not held open
            // while the user reads.
            const QString statement = query.lastQuery();
            const QSqlError error = query.lastError();
            query.finish();
            db.rollback();
            SqlMgr::showQueryError(statement, error);
            rowFailureBox(row, iden);
            return false;
        }
    }
    // Releases the last statement before the commit, as an active one can get in its way.
    query.finish();
    if (!db.commit()) {
        // Saved before the rollback, which can overwrite the connection's last error.
        const QSqlError error = db.lastError();
        db.rollback();
        SqlMgr::showQueryError(QStringLiteral("COMMIT"), error);
        failureBox(CUserPrompt::Critical, taxiwayTitle, iden);
        return false;
    }
    return true;
}

bool CTaxiCompiler::compile(QGraphicsScene* scene, double cosRefLat, const QString& connection,
                            const QString& ukey, const QString& iden,
                            const std::function<bool()>& deleteStored)
{
    // The answer decides only whether the stored taxiways are deleted. Answering No does not
    // cancel: the new rows are still written.
    const QMessageBox::StandardButton answer = CUserPrompt::question(
        nullptr, tr("Ajout des taxiway"),
        tr("Voulez vous supprimer les taxiways existants de l'aéroport %1.\nCette opération est "
           "irréversible.\nConfirmez-vous l'opération ?")
            .arg(iden),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No, Qt::PlainText);

    const Frame frame = frameOf(scene, cosRefLat);
    const Collections collections = collect(scene, frame);
    // Checked before anything is deleted: a plan that cannot be written must not cost the stored
    // taxiways.
    if (!collections.invalidItem.isEmpty()) {
        CUserPrompt::warning(nullptr, tr("Erreur d'ajout de taxiway"),
                             tr("La modification n'a pas été faite pour %1.\nLa géométrie de %2 n'est pas "
                                "valide.")
                                 .arg(iden, collections.invalidItem),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return false;
    }
    // An empty function tells write to skip the deletion. The deletion is passed on rather than
    // called here so that it runs inside the transaction.
    const std::function<bool()> deletion =
        answer == QMessageBox::Yes ? deleteStored : std::function<bool()>();
    if (!write(connection, ukey, iden, rows(collections, frame), deletion))
        return false;
    CUserPrompt::information(nullptr, tr("Ajout des taxiway"),
                             tr("Les taxiways pour %1 ont été ajoutés.").arg(iden), QMessageBox::Ok,
                             QMessageBox::NoButton, Qt::PlainText);
    return true;
}
