#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>

class CEdge;
class CNode;
class CSceneryGlobalVar;

// One rounded fillet (or crossing) between two edges that leave a node, as a series of
// cross-sections swept around a centre. It lives only while the node builds its junction.
//
// A cross-section is a record of twelve points in node coordinates: [0] is the centre, and the
// others lie on one ray from it, at the pavement's near side light [1], near edge [2], near side
// line [3, 4], centre line [5, 6, 7] (6 being the centre light), far side line [8, 9], far edge
// [10] and far side light [11].
class CNodeFillet
{
public:
    // Openings this close to 0 or to a full turn are two edges leaving in one direction: there is
    // no fillet to build between them (the centre would lie infinitely far away).
    static constexpr double kMinOpening = 1e-9;

    // With trimCorners, the two edges' pavement corners at the node are moved onto the fillet.
    CNodeFillet(CEdge* edgeA, CEdge* edgeB, CNode* node, bool trimCorners);

    void buildStep(double stepAngle, double widthOffset, double tangent);

    // False for two edges leaving in one direction; the fillet then has no cross-sections and has
    // trimmed nothing.
    bool isValid() const { return !steps.isEmpty(); }

    CSceneryGlobalVar* settings;
    CEdge* edgeA;
    CEdge* edgeB;
    CNode* node;
    double opening = 0;
    double turn = 0;
    double angleA = 0;
    double angleB = 0;
    QPointF center;
    double halfWidth = 0;
    QList<QPolygonF> steps;
};
