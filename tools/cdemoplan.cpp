#include "cdemoplan.h"

#include "angles.h"
#include "capron.h"
#include "cedge.h"
#include "cnode.h"
#include "csceneryglobalvar.h"
#include "ctaxisign.h"

#include <QGraphicsScene>
#include <QPoint>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint64 kSeed = 0x5ca1ab1e2024ull;
constexpr double kJitter = 40;    // feet each way, so that no two junctions are quite alike
constexpr int kHubSpacing = 3;    // grid steps between hubs: no two hubs share a neighbour
constexpr int kExtrasPerHub = 12; // of the edges beyond the tree, about one in twelve goes to hubs

// SplitMix64: the same numbers on every platform and standard library, unlike the distributions
// of <random>.
class Sequence
{
public:
    explicit Sequence(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % quint64(n)); }
    double between(double low, double high) { return low + (high - low) * double(next() >> 11) / 0x1p53; }

private:
    quint64 m_state;
};

// Two nodes by index, the lower first.
struct Link
{
    int a;
    int b;
};

qint64 key(const Link& link)
{
    return (qint64(link.a) << 32) | quint32(link.b);
}

int typeFor(int draw)
{
    // Half plain nodes, most of the rest the three that get hold markings, and a few of the runway
    // types, which get none.
    if (draw < 50)
        return CNode::NodeNormal;
    if (draw < 65)
        return CNode::NodeIntersection;
    if (draw < 80)
        return CNode::NodeSimpleStop;
    if (draw < 95)
        return CNode::NodeCatIIorIII;
    return CNode::NodeOnRunway + (draw - 95) % 3;
}

} // namespace

// Row-major node indices on a grid 16 wide for 9 high; the last row may be short.
class CDemoPlan::Grid
{
public:
    explicit Grid(int nodes) : count(std::max(nodes, 0))
    {
        columns = count > 0 ? int(std::ceil(std::sqrt(count * 16.0 / 9.0))) : 0;
        rows = columns > 0 ? (count + columns - 1) / columns : 0;
    }

    int index(int row, int column) const { return row * columns + column; }
    bool exists(int row, int column) const
    {
        return row >= 0 && column >= 0 && column < columns && index(row, column) < count;
    }
    bool fullRow(int row) const { return exists(row, columns - 1); }
    QPointF position(double row, double column) const
    {
        return QPointF((column - (columns - 1) / 2.0) * kSpacing, (row - (rows - 1) / 2.0) * kSpacing);
    }

    // Every row, and the first column between rows: all nodes joined, each row ending in a leaf.
    QVector<Link> treeLinks() const
    {
        QVector<Link> links;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; exists(row, column + 1); ++column)
                links.append({index(row, column), index(row, column + 1)});
            if (exists(row + 1, 0))
                links.append({index(row, 0), index(row + 1, 0)});
        }
        return links;
    }

    // The cells' other sides, and one diagonal of each cell, the same way everywhere so that no two
    // edges cross: at most six edges at a node.
    QVector<Link> otherLinks() const
    {
        QVector<Link> links;
        for (int row = 0; row + 1 < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                if (column > 0 && exists(row + 1, column))
                    links.append({index(row, column), index(row + 1, column)});
                if (exists(row + 1, column + 1))
                    links.append({index(row, column), index(row + 1, column + 1)});
            }
        }
        return links;
    }

    int count;
    int columns;
    int rows;
};

CDemoPlan::CDemoPlan(QGraphicsScene* scene, const Counts& counts) : m_scene(scene)
{
    const Grid grid(counts.nodes);
    addNodes(grid, grid.count);
    addEdges(grid, std::clamp(counts.edges, 0, maxEdges(grid.count)));
    addAprons(grid, std::max(counts.aprons, 0));
    addSigns(std::max(counts.signs, 0));
}

int CDemoPlan::maxEdges(int nodes)
{
    const Grid grid(nodes);
    return grid.treeLinks().size() + grid.otherLinks().size();
}

void CDemoPlan::useStandardDefaults(CSceneryGlobalVar* s)
{
    s->defHasPolygon = true;
    s->defHasMarking = true;
    s->defHasLighting = true;
    s->defPaveWidth = 50;
    s->defPaveRadius = 100;
    s->defLineRwy = 100;
    s->defSideLineWidth = 1;
    s->defSideLineInset = 2;
    s->defCenterLineWidth = 1;
    s->defCenterLightSpace = 100;
    s->defSideLightSpace = 100;
    s->defSideLightOffset = 5;
    s->defLightRadius = 2;
    s->defNodeRadius = 10;
    s->defStepAngle = 10;
    s->refLatS = 0;
    s->refLon = 0;
    s->cosRefLat = 1;
    s->showCenterMarking = s->showCenterLighting = s->showSideMarking = s->showSideLighting = true;
    s->showNode = true;
    s->showMesh = false;
}

void CDemoPlan::buildGeometry()
{
    // A junction sorts its edges by their axes and cuts their corners along their normals; with both
    // ends placed and every direction taken first, each junction is right the first time it is built.
    for (CEdge* edge : qAsConst(m_edges)) {
        edge->updateEnd(edge->first);
        edge->updateEnd(edge->last);
        edge->updateDirection();
    }
    for (CNode* node : qAsConst(m_nodes))
        node->updateGeometry(false);
}

void CDemoPlan::addNodes(const Grid& grid, int count)
{
    Sequence draw(kSeed);
    for (int i = 0; i < count; ++i) {
        auto* node = new CNode;
        const QPointF jitter(draw.between(-kJitter, kJitter), draw.between(-kJitter, kJitter));
        node->setPos(grid.position(i / grid.columns, i % grid.columns) + jitter);
        node->type = typeFor(draw.below(100));
        node->radius = 40 + 20 * draw.below(4);
        m_scene->addItem(node);
        m_nodes << node;
    }
}

void CDemoPlan::addEdges(const Grid& grid, int count)
{
    QVector<Link> links = grid.treeLinks();
    if (count < links.size())
        links.resize(count);
    QSet<qint64> taken;
    for (const Link& link : qAsConst(links))
        taken.insert(key(link));
    int extra = count - links.size();

    // Row ends of every other full row stay leaves, and their neighbours stay at two edges.
    QVector<bool> kept(grid.count, false);
    if (grid.columns >= 4) {
        for (int row = 0; row < grid.rows; row += 2) {
            if (grid.fullRow(row)) {
                kept[grid.index(row, grid.columns - 1)] = true;
                kept[grid.index(row, grid.columns - 2)] = true;
            }
        }
    }

    // Hubs get exactly 6, 5, 4 and 3 edges in turn: their two row edges and some of the four others.
    // They keep away from the kept nodes, and from each other.
    QVector<QPoint> candidates;
    for (int row = 1; row + 1 < grid.rows; row += kHubSpacing) {
        for (int column = 1; column + 3 < grid.columns; column += kHubSpacing) {
            if (grid.exists(row + 1, column + 1))
                candidates << QPoint(column, row);
        }
    }
    const int hubs = extra > 0 ? std::min(int(candidates.size()), std::max(4, extra / kExtrasPerHub)) : 0;
    for (int h = 0; h < hubs && extra > 0; ++h) {
        const QPoint at = candidates.at(h * candidates.size() / hubs);
        const int r = at.y();
        const int c = at.x();
        const int hub = grid.index(r, c);
        kept[hub] = true;
        const Link around[] = {{grid.index(r - 1, c), hub},
                               {hub, grid.index(r + 1, c)},
                               {grid.index(r - 1, c - 1), hub},
                               {hub, grid.index(r + 1, c + 1)}};
        const int wanted = 4 - h % 4; // beyond the two row edges
        for (int i = 0; i < wanted && extra > 0; ++i, --extra) {
            links << around[i];
            taken.insert(key(around[i]));
        }
    }

    // The rest at random among the links that leave the kept nodes as they are; only a plan asking
    // for nearly every link reaches those that do not.
    QVector<Link> loose;
    QVector<Link> last;
    const QVector<Link> others = grid.otherLinks();
    for (const Link& link : others) {
        if (taken.contains(key(link)))
            continue;
        (kept[link.a] || kept[link.b] ? last : loose) << link;
    }
    Sequence draw(kSeed + 1);
    for (int i = loose.size() - 1; i > 0; --i)
        std::swap(loose[i], loose[draw.below(i + 1)]);
    loose += last;
    for (int i = 0; i < loose.size() && extra > 0; ++i, --extra)
        links << loose.at(i);

    // Some edges run toward the lower index and some away, so that nodes are first and last ends.
    for (const Link& link : qAsConst(links)) {
        const bool reversed = draw.below(2) == 1;
        auto* edge =
            new CEdge(m_nodes.at(reversed ? link.b : link.a), m_nodes.at(reversed ? link.a : link.b));
        edge->width = 30 + 5 * draw.below(10);
        m_scene->addItem(edge);
        m_edges << edge;
    }
}

void CDemoPlan::addAprons(const Grid& grid, int count)
{
    Sequence draw(kSeed + 2);
    const int cellRows = std::max(grid.rows - 1, 1);
    const int cellColumns = std::max(grid.columns - 1, 1);
    for (int i = 0; i < count; ++i) {
        // Evenly across the columns, and by the golden ratio down the rows, so that they do not line up.
        const int column = int((i + 0.5) * cellColumns / count);
        const int row = int(std::fmod((i + 0.5) * 0.6180339887498949, 1.0) * cellRows);
        const QPointF centre = grid.position(row + 0.5, column + 0.5);
        // Corners in increasing angle with y south: clockwise on the map, as fixOrientation leaves them.
        const double turn = draw.between(0, 360);
        CApron* apron;
        if (i % 4 == 3) {
            QPointF corners[3];
            for (int k = 0; k < 3; ++k) {
                const double rad = (turn + 120 * k) * kDegToRad;
                corners[k] = centre + draw.between(80, 140) * QPointF(std::cos(rad), std::sin(rad));
            }
            apron = new CApron(corners[0], corners[1], corners[2]);
        } else {
            apron = new CApron;
            apron->type = CApron::ApronNormal;
            const int corners = 4 + i % 3;
            for (int k = 0; k < corners; ++k) {
                const double rad = (turn + 360.0 * k / corners) * kDegToRad;
                apron->addVertex(centre + draw.between(100, 150) * QPointF(std::cos(rad), std::sin(rad)));
            }
            // As a plan opened from its file shows them: handles hidden until the apron is selected.
            apron->setVerticesVisible(false);
        }
        m_scene->addItem(apron);
        m_aprons << apron;
    }
}

void CDemoPlan::addSigns(int count)
{
    for (int i = 0; i < count; ++i) {
        auto* sign = new CTaxiSign;
        const int at = int(qint64(i) * m_nodes.size() / count);
        const QPointF beside = m_nodes.isEmpty() ? QPointF(100.0 * i, 0) : m_nodes.at(at)->pos();
        sign->setPos(beside + QPointF(70, -70));
        sign->heading = (i * 37) % 360;
        sign->label = QStringLiteral("{A%1}").arg(i + 1);
        sign->name = QStringLiteral("Sign%1").arg(i + 1);
        m_scene->addItem(sign);
        m_signs << sign;
    }
}
