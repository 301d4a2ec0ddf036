#pragma once

#include <QList>

class CApron;
class CEdge;
class CNode;
class CSceneryGlobalVar;
class CTaxiSign;
class QGraphicsScene;

// A synthetic taxiway plan, built by code into a scene, for the tests and benchmarks of the 2D plan.
//
// The nodes lie on a jittered grid, 16 wide for 9 high, joined first along every row and down the
// first column (a tree through all of them), then by sides and diagonals of the grid cells, so that
// a node meets 1 to 6 edges. Some nodes are kept at one and two edges, and a few hubs get exactly
// 6, 5, 4 and 3, so every degree is there even in a small plan. Node types are mostly 0 to 3, so
// that two-edge nodes of types 1 to 3 carry hold markings; widths run from 30 to 75 ft. Aprons
// cover grid cells, every fourth a triangle read back from the stored pavement; signs stand beside
// nodes. Everything follows from the counts and a fixed seed: the same counts give the same plan.
//
// It needs no main window, only the settings object the items read; the caller sets the taxiway
// defaults first (useStandardDefaults), since the edges copy them when they are made.
class CDemoPlan
{
public:
    struct Counts
    {
        int nodes = 0;
        int edges = 0;
        int aprons = 0;
        int signs = 0;
    };

    // Between two grid neighbours, feet, before the jitter.
    static constexpr double kSpacing = 400;

    // The scene takes the items; the lists stay valid as long as the scene holds them. A plan never
    // repeats an edge, so it holds at most maxEdges(counts.nodes) of them.
    CDemoPlan(QGraphicsScene* scene, const Counts& counts);

    static int maxEdges(int nodes);
    // The program's own taxiway defaults and view switches, whatever a scenery.ini beside the
    // caller holds, and the plan's origin at the reference point.
    static void useStandardDefaults(CSceneryGlobalVar* settings);

    // (Re)builds every junction once and every edge from both of its ends, at the current
    // settings: what the scene's recipe (updateEnd for each first node, then updateGeometry(true)
    // of every node) gives, without building each junction again for each of its neighbours.
    void buildGeometry();

    const QList<CNode*>& nodes() const { return m_nodes; }
    const QList<CEdge*>& edges() const { return m_edges; }
    const QList<CApron*>& aprons() const { return m_aprons; }
    const QList<CTaxiSign*>& signs() const { return m_signs; }

private:
    class Grid;

    void addNodes(const Grid& grid, int count);
    void addEdges(const Grid& grid, int count);
    void addAprons(const Grid& grid, int count);
    void addSigns(int count);

    QGraphicsScene* m_scene;
    QList<CNode*> m_nodes;
    QList<CEdge*> m_edges;
    QList<CApron*> m_aprons;
    QList<CTaxiSign*> m_signs;
};
