#pragma once

#include <QCoreApplication>
#include <QDomDocument>
#include <QList>
#include <QPointF>
#include <QString>

class CEdge;
class CNode;
class CRunway;
class QDomElement;
class QGraphicsScene;

// The 2D project file of one airport: the plan's taxiway nodes and edges, aprons, borders and
// signs, as an XML document of type "VantorScenery" with the root "Taxiway". Runways are never
// stored: the scene already holds them, from the airport's records, when a file is read.
//
// A runway end is stored as a node of type 5 at its position, so an edge joined to it survives the
// file; reading maps such a node back onto the loaded runway end within one foot. The runway stubs
// are not stored: they are rebuilt when an on-runway node is read onto its runway.
class CTaxiProjectFile
{
    Q_DECLARE_TR_FUNCTIONS(CTaxiProjectFile)

public:
    // Half the side of the plan's scene rectangle, feet: no stored position lies farther out.
    static constexpr double kPlanHalfSize = 30000;
    // The largest fillet radius or edge width read, feet.
    static constexpr double kMaxLength = 60000;
    // How far (feet) a stored runway end may lie from the loaded one; written ends are rounded to
    // the foot, so they lie at most 0.71 ft away.
    static constexpr double kRunwayEndTolerance = 1.0;

    explicit CTaxiProjectFile(QGraphicsScene* scene);

    // "<projectDir>/<ident>/<ident>.XML".
    static QString fileName(const QString& projectDir, const QString& ident);

    // The document of the scene's plan.
    QDomDocument document() const;

    // Writes the plan into the ident's folder of the project folder, after asking before an
    // existing file is replaced. The old file is replaced only once the new one is written whole.
    // Reports through message boxes; false when nothing was written.
    bool save(const QString& projectDir, const QString& ident) const;

    // Adds the plan of the file to the scene, which holds the airport's runways already. A file
    // that cannot be read or is not a plan adds nothing and says nothing; false then.
    bool load(const QString& fileName);
    bool read(const QDomDocument& document);

    // Puts the node onto the runway's centre line at the foot of the perpendicular from p, as an
    // on-runway node, with a stub edge ("source", "dest") toward each end that lies far enough.
    static void connectNodeToRunway(QGraphicsScene* scene, CNode* node, CRunway* runway, const QPointF& p);

private:
    CNode* readNode(const QDomElement& element);
    // Returns the edge read, or null when the element is skipped.
    CEdge* readEdge(const QDomElement& element, const QList<CNode*>& nodes);
    // The junctions of every node the edges reach, each built once.
    static void buildJunctions(const QList<CEdge*>& edges);
    void readApron(const QDomElement& element);
    void readSign(const QDomElement& element);
    CRunway* runwayAt(const QPointF& position) const;
    // The runway ends of the scene, topmost runway first, for runwayEndNear during one read.
    void collectRunwayEnds();
    CNode* runwayEndNear(const QPointF& position) const;
    bool failSave(const QString& fileName, const QString& reason) const;

    QGraphicsScene* m_scene;
    QList<CNode*> m_runwayEnds;
};
