#pragma once

#include "cedge.h"

#include <QPointF>
#include <QSqlRecord>

// One runway of the current airport in the 2D plan: an edge between two fixed end nodes, built
// from one RWY record, that can be neither selected, moved nor edited. Taxiways are joined onto it.
// The caller adds the runway and then its two end nodes to the scene.
class CRunway : public CEdge
{
public:
    explicit CRunway(const QSqlRecord& rwy);
    // The edge's destructor sends the destroyed-item notice, once for the runway.
    ~CRunway() override = default;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void initRunway();
    // Whether a stub edge (a line length and a fillet) fits between the two points.
    bool isLongEnough(const QPointF& a, const QPointF& b) const;
};
