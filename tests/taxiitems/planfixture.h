#pragma once

#include "cdemoplan.h"
#include "cedge.h"
#include "cnode.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "planprojection.h"

#include <QGraphicsScene>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

#include <cmath>

// Small plans built by code on a bare scene, and comparisons with a tolerance for their figures.

// Every taxiway default the items copy or read, set to the values the figures assume, whatever a
// scenery.ini beside the test might hold. The plan is measured from (0, 0) without east-west scale.
inline void setTaxiwayDefaults(CSceneryGlobalVar* s)
{
    CDemoPlan::useStandardDefaults(s);
    s->itemCounter = 0;
}

inline QPolygonF points(std::initializer_list<QPointF> list)
{
    return QPolygonF(QVector<QPointF>(list));
}

inline QString pointText(const QPointF& p)
{
    return QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4);
}

inline QString polygonText(const QPolygonF& polygon)
{
    QStringList points;
    for (const QPointF& p : polygon)
        points << pointText(p);
    return points.join(QStringLiteral(" "));
}

inline bool isNear(const QPointF& a, const QPointF& b, double epsilon)
{
    return std::abs(a.x() - b.x()) <= epsilon && std::abs(a.y() - b.y()) <= epsilon;
}

inline bool isNear(const QPolygonF& a, const QPolygonF& b, double epsilon)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!isNear(a.at(i), b.at(i), epsilon))
            return false;
    }
    return true;
}

#define COMPARE_NEAR(actual, expected, epsilon)                                                              \
    do {                                                                                                     \
        const double a_ = (actual);                                                                          \
        const double e_ = (expected);                                                                        \
        QVERIFY2(                                                                                            \
            std::abs(a_ - e_) <= (epsilon),                                                                  \
            qPrintable(QStringLiteral("%1 is %2, expected %3").arg(#actual).arg(a_, 0, 'g', 10).arg(e_)));   \
    } while (false)

#define COMPARE_POINT(actual, expected, epsilon)                                                             \
    QVERIFY2(                                                                                                \
        isNear(QPointF(actual), QPointF(expected), epsilon),                                                 \
        qPrintable(                                                                                          \
            QStringLiteral("%1 is %2, expected %3").arg(#actual, pointText(actual), pointText(expected))))

#define COMPARE_POLYGON(actual, expected, epsilon)                                                           \
    QVERIFY2(                                                                                                \
        isNear(QPolygonF(actual), QPolygonF(expected), epsilon),                                             \
        qPrintable(QStringLiteral("%1 is\n  %2\nexpected\n  %3")                                             \
                       .arg(#actual, polygonText(QPolygonF(actual)), polygonText(QPolygonF(expected)))))

inline bool isFinite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

inline bool isFinite(const QPolygonF& polygon)
{
    return std::all_of(polygon.begin(), polygon.end(), [](const QPointF& p) { return isFinite(p); });
}

inline bool isFinite(const QList<QPolygonF>& polygons)
{
    return std::all_of(polygons.begin(), polygons.end(), [](const QPolygonF& p) { return isFinite(p); });
}

inline bool isFinite(const QList<QPointF>& points)
{
    return isFinite(QPolygonF(points.toVector()));
}

inline bool isFinite(const CNode* node)
{
    return isFinite(node->pos()) && isFinite(node->polygon) && isFinite(node->centerMarkings) &&
           isFinite(node->sideMarkings) && isFinite(node->holdMarkings) && isFinite(node->centerLights) &&
           isFinite(node->sideLights);
}

inline bool isFinite(const CEdge* edge)
{
    QPolygonF outline;
    for (const QPointF& p : edge->baseOutline)
        outline << p;
    outline << edge->startPoint << edge->startLeft << edge->endLeft << edge->endPoint << edge->endRight
            << edge->startRight << QPointF(edge->direction.x(), edge->direction.y())
            << QPointF(edge->normal.x(), edge->normal.y());
    return isFinite(outline) && isFinite(edge->polygon()) && isFinite(edge->centerMarking) &&
           isFinite(edge->sideMarkingLeft) && isFinite(edge->sideMarkingRight) &&
           isFinite(edge->centerLights) && isFinite(edge->sideLights);
}

// A RWY record with the columns a runway reads, its ends given at plan positions (the reference
// point at (0, 0) and cosRefLat 1, as setTaxiwayDefaults leaves them).
inline QSqlRecord runwayRecord(const QString& highId, const QPointF& highEnd, const QString& lowId,
                               const QPointF& lowEnd, int widthFeet)
{
    QSqlRecord record;
    for (int i = 0; i < 45; ++i)
        record.append(QSqlField(QStringLiteral("c%1").arg(i), QVariant::String));
    const auto lat = [](const QPointF& p) { return -p.y() / FEET_PER_ARCSEC; };
    const auto lon = [](const QPointF& p) { return arcsecZeroToTurn(p.x() / FEET_PER_ARCSEC); };
    record.setValue(3, widthFeet);
    record.setValue(13, highId);
    record.setValue(14, lat(highEnd));
    record.setValue(15, lon(highEnd));
    record.setValue(42, lowId);
    record.setValue(43, lat(lowEnd));
    record.setValue(44, lon(lowEnd));
    return record;
}

// A plan on a bare scene, built the way the scene and the project reader build one.
class Plan
{
public:
    CNode* node(const QPointF& position)
    {
        auto* n = new CNode;
        n->setPos(position);
        scene.addItem(n);
        nodes << n;
        return n;
    }

    CEdge* edge(CNode* from, CNode* to)
    {
        auto* e = new CEdge(from, to);
        scene.addItem(e);
        edges << e;
        return e;
    }

    // A node at the origin with one edge to each of the given directions (degrees, counter-clockwise
    // from east), 500 ft long, the centre being each edge's first node.
    CNode* star(const QList<double>& angles)
    {
        CNode* centre = node(QPointF(0, 0));
        for (double angle : angles) {
            const double rad = angle * kDegToRad;
            edge(centre, node(QPointF(500 * std::cos(rad), -500 * std::sin(rad))));
        }
        return centre;
    }

    CRunway* runway(const QPointF& highEnd, const QPointF& lowEnd, int widthFeet = 60)
    {
        auto* r =
            new CRunway(runwayRecord(QStringLiteral("27"), highEnd, QStringLiteral("09"), lowEnd, widthFeet));
        scene.addItem(r);
        scene.addItem(r->first);
        scene.addItem(r->last);
        return r;
    }

    // Both ends of every edge, then every junction, as after the edges have been drawn.
    void settle()
    {
        for (CEdge* e : qAsConst(edges))
            e->updateEnd(e->first);
        for (CNode* n : qAsConst(nodes))
            n->updateGeometry(true);
    }

    QGraphicsScene scene;
    QList<CNode*> nodes;
    QList<CEdge*> edges;
};
