#include "ctaxiprojectfile.h"

#include "capron.h"
#include "ccsvwriter.h"
#include "cedge.h"
#include "ciodatabase.h"
#include "cnode.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "ctaxisign.h"
#include "cuserprompt.h"
#include "itemkind.h"
#include "xmlnesting.h"

#include <QDebug>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHash>
#include <QLineF>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

int kindOf(const QGraphicsItem* item)
{
    return item->data(1).toInt();
}

bool isStubEdge(const CEdge* edge)
{
    return edge->name == QLatin1String("source") || edge->name == QLatin1String("dest");
}

// An end node of a runway of the plan, whatever type the node panel may have given it.
bool isRunwayEnd(const CNode* node)
{
    return node->runway && (node == node->runway->first || node == node->runway->last);
}

// The stored numbers come from a file anyone can edit. "nan" and "inf" read as valid numbers, and
// would reach every point computed from them: an element holding one is not read at all.
bool numbersAreFinite(const QDomElement& element, std::initializer_list<const char*> attributes)
{
    for (const char* attribute : attributes) {
        bool ok = false;
        const double value = element.attribute(QLatin1String(attribute)).toDouble(&ok);
        if (ok && !std::isfinite(value))
            return false;
    }
    return true;
}

// A decimal attribute; a missing one, or one that is no number, reads as 0.
double decimal(const QDomElement& element, const char* attribute)
{
    bool ok = false;
    const double value = element.attribute(QLatin1String(attribute), QStringLiteral("0")).toDouble(&ok);
    return ok ? value : 0.0;
}

QPointF storedPosition(const QDomElement& element)
{
    return QPointF(decimal(element, "x"), decimal(element, "z"));
}

bool insidePlan(const QPointF& p)
{
    return std::abs(p.x()) <= CTaxiProjectFile::kPlanHalfSize &&
           std::abs(p.y()) <= CTaxiProjectFile::kPlanHalfSize;
}

// A plan position that the scene can hold, with finite numbers in the element.
bool acceptablePlace(const QDomElement& element, std::initializer_list<const char*> others = {})
{
    if (!numbersAreFinite(element, {"x", "z"}) || !numbersAreFinite(element, others))
        return false;
    return insidePlan(storedPosition(element));
}

double clampLength(double value)
{
    return std::clamp(value, 0.0, CTaxiProjectFile::kMaxLength);
}

bool coincide(double a, double b)
{
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

void skipped(const QDomElement& element)
{
    qDebug() << "CTaxiProjectFile: element skipped, line" << element.lineNumber() << element.tagName();
}

} // namespace

CTaxiProjectFile::CTaxiProjectFile(QGraphicsScene* scene) : m_scene(scene) {}

QString CTaxiProjectFile::fileName(const QString& projectDir, const QString& ident)
{
    return QStringLiteral("%1/%2.XML").arg(QDir(projectDir).filePath(ident), ident);
}

// ---------------------------------------------------------------------------------------------
// Writing

QDomDocument CTaxiProjectFile::document() const
{
    QList<CNode*> nodes;
    QList<CEdge*> edges;
    QList<CApron*> aprons;
    QList<CTaxiSign*> signs;
    const QList<QGraphicsItem*> items = m_scene ? m_scene->items() : QList<QGraphicsItem*>();
    QHash<const CNode*, bool> stubNodes;
    for (QGraphicsItem* item : items) {
        if (kindOf(item) != KindEdge)
            continue;
        if (auto* edge = dynamic_cast<CEdge*>(item); edge && isStubEdge(edge) && edge->last)
            stubNodes.insert(edge->last, true);
    }
    for (QGraphicsItem* item : items) {
        switch (kindOf(item)) {
        case KindNode:
            if (auto* node = dynamic_cast<CNode*>(item);
                node && !isRunwayEnd(node) && !stubNodes.contains(node))
                nodes << node;
            break;
        case KindEdge:
            if (auto* edge = dynamic_cast<CEdge*>(item); edge && !isStubEdge(edge))
                edges << edge;
            break;
        case KindApron:
            if (auto* apron = dynamic_cast<CApron*>(item))
                aprons << apron;
            break;
        case KindSign:
            if (auto* sign = dynamic_cast<CTaxiSign*>(item))
                signs << sign;
            break;
        default:
            break;
        }
    }

    // A plan of a few thousand nodes: the edges look their ends up in a hash, not in the list.
    QHash<const CNode*, int> index;
    for (int i = 0; i < nodes.size(); ++i)
        index.insert(nodes.at(i), i);
    // The runway ends that edges reach come after the plan's own nodes, each once.
    QList<CNode*> runwayEnds;
    const auto indexOf = [&](CNode* node) {
        const auto found = index.constFind(node);
        if (found != index.constEnd())
            return found.value();
        if (!node || !isRunwayEnd(node))
            return -1;
        const int added = int(nodes.size() + runwayEnds.size());
        index.insert(node, added);
        runwayEnds << node;
        return added;
    };

    QDomDocument doc(QStringLiteral("VantorScenery"));
    QDomElement root = doc.createElement(QStringLiteral("Taxiway"));
    doc.appendChild(root);
    QDomElement nodesElement = doc.createElement(QStringLiteral("Nodes"));
    QDomElement edgesElement = doc.createElement(QStringLiteral("Edges"));
    QDomElement runwaysElement = doc.createElement(QStringLiteral("Runways"));
    QDomElement signsElement = doc.createElement(QStringLiteral("Signs"));
    QDomElement apronsElement = doc.createElement(QStringLiteral("Aprons"));
    for (QDomElement* child : {&nodesElement, &edgesElement, &runwaysElement, &signsElement, &apronsElement})
        root.appendChild(*child);

    int edgeIndex = 0;
    for (const CEdge* edge : qAsConst(edges)) {
        const int firstIndex = indexOf(edge->first);
        const int lastIndex = indexOf(edge->last);
        // An edge reaching a stub node, or a node out of the scene, has nothing to end at in the file.
        if (firstIndex < 0 || lastIndex < 0) {
            qDebug() << "CTaxiProjectFile: edge not written" << edge->name;
            continue;
        }
        edgesElement.appendChild(edge->toXml(doc, edgeIndex++, firstIndex, lastIndex));
    }
    for (int i = 0; i < nodes.size(); ++i)
        nodesElement.appendChild(nodes.at(i)->toXml(doc, i));
    for (int i = 0; i < runwayEnds.size(); ++i) {
        QDomElement end = runwayEnds.at(i)->toXml(doc, int(nodes.size()) + i);
        end.setAttribute(QStringLiteral("type"), int(CNode::NodeEndRunway));
        nodesElement.appendChild(end);
    }
    for (int i = 0; i < signs.size(); ++i)
        signsElement.appendChild(signs.at(i)->toXml(doc));
    for (int i = 0; i < aprons.size(); ++i)
        aprons.at(i)->toXml(doc, i, apronsElement);
    return doc;
}

bool CTaxiProjectFile::save(const QString& projectDir, const QString& ident) const
{
    // The ident can come from an imported file, and it names a folder and a file: it must stay one
    // plain name inside the project folder.
    if (!CIODataBase::isSafePathComponent(ident)) {
        qWarning() << "CTaxiProjectFile: refused name in a path" << ident;
        CUserPrompt::warning(nullptr, tr("Enregistrement d'un projet"),
                             tr("Le nom \"%1\" ne peut pas servir de nom de dossier ou de fichier.\nAucun "
                                "fichier n'a été écrit.")
                                 .arg(ident),
                             QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
        return false;
    }
    const QDomDocument doc = document();
    const QString path = fileName(projectDir, ident);
    // One level only: a project folder that is not there is not made here, and an empty path would
    // put the folder at the root of the disk.
    const QDir project(projectDir);
    if (projectDir.isEmpty() || !project.exists())
        return failSave(path, tr("Le dossier des projets %1 n'existe pas.").arg(projectDir));
    if (!QFileInfo::exists(project.filePath(ident)))
        project.mkdir(ident);
    if (!CCsvWriter::confirmOverwrite(path))
        return false;

    // The old file is replaced only by a complete new one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failSave(path, file.errorString());
    QTextStream out(&file);
    out.setCodec("UTF-8");
    doc.save(out, 4);
    out.flush();
    if (out.status() != QTextStream::Ok) {
        // Left uncommitted, the temporary file goes with the QSaveFile.
        file.cancelWriting();
        return failSave(path, file.errorString());
    }
    if (!file.commit())
        return failSave(path, file.errorString());
    CUserPrompt::information(nullptr, tr("Enregistrement d'un projet"),
                             tr("Le projet a été enregistré dans\n %1").arg(path), QMessageBox::Ok);
    return true;
}

bool CTaxiProjectFile::failSave(const QString& fileName, const QString& reason) const
{
    qWarning() << "CTaxiProjectFile: not saved" << fileName << reason;
    CUserPrompt::warning(nullptr, tr("Enregistrement d'un projet"),
                         tr("Le projet n'a pas pu être enregistré dans\n %1\n%2").arg(fileName, reason),
                         QMessageBox::Ok, QMessageBox::NoButton, Qt::PlainText);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool CTaxiProjectFile::load(const QString& fileName)
{
    QDomDocument doc;
    {
        // The text of a large plan runs to tens of megabytes: it goes before the plan is read.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString content = XmlNesting::decoded(file.readAll());
        XmlNesting::Refusal refusal;
        if (!XmlNesting::acceptable(content, &refusal)) {
            qWarning() << "CTaxiProjectFile: not read" << fileName << "line" << refusal.line
                       << (refusal.error.isEmpty() ? QStringLiteral("elements nested too deep")
                                                   : refusal.error);
            return false;
        }
        if (!doc.setContent(content, false))
            return false;
    }
    return read(doc);
}

bool CTaxiProjectFile::read(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    if (!m_scene || root.tagName() != QLatin1String("Taxiway"))
        return false;
    // Positions in this list are the indexes the edges name; a skipped node keeps its place, empty,
    // so that the nodes after it keep theirs.
    QList<CNode*> nodes;
    QList<CEdge*> edges;
    collectRunwayEnds();
    for (QDomElement part = root.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
        const QString tag = part.tagName();
        for (QDomElement element = part.firstChildElement(); !element.isNull();
             element = element.nextSiblingElement()) {
            if (tag == QLatin1String("Nodes"))
                nodes << readNode(element);
            else if (tag == QLatin1String("Edges")) {
                if (CEdge* edge = readEdge(element, nodes))
                    edges << edge;
            } else if (tag == QLatin1String("Aprons"))
                readApron(element);
            else if (tag == QLatin1String("Signs"))
                readSign(element);
        }
    }
    buildJunctions(edges);
    m_runwayEnds.clear();
    return true;
}

void CTaxiProjectFile::buildJunctions(const QList<CEdge*>& edges)
{
    // Rebuilding both ends' junctions (and their neighbours') after each edge, as an edge added by
    // hand does, costs several junction builds per node on a large plan. A junction depends only on
    // its edges' directions and on their corners at its own end, so with every edge there, both
    // ends placed and every direction taken, one build per node gives the same plan.
    QList<CNode*> nodes;
    QSet<CNode*> seen;
    for (CEdge* edge : edges) {
        edge->updateEnd(edge->first);
        edge->updateEnd(edge->last);
        edge->updateDirection();
        for (CNode* node : {edge->first, edge->last}) {
            if (!seen.contains(node)) {
                seen.insert(node);
                nodes << node;
            }
        }
    }
    for (CNode* node : qAsConst(nodes))
        node->updateGeometry(false);
}

CNode* CTaxiProjectFile::readNode(const QDomElement& element)
{
    if (!acceptablePlace(element, {"r", "type", "hold"})) {
        skipped(element);
        return nullptr;
    }
    const QPointF position = storedPosition(element);
    const double radius = clampLength(element.attribute(QStringLiteral("r"), QStringLiteral("0")).toInt());
    const int hold = element.attribute(QStringLiteral("hold"), QStringLiteral("0")).toInt();
    if (element.attribute(QStringLiteral("type")).toInt() == CNode::NodeEndRunway) {
        if (CNode* end = runwayEndNear(position)) {
            end->radius = radius;
            end->hold = hold;
            return end;
        }
    }
    auto* node = new CNode(element);
    node->radius = radius;
    CRunway* host = node->type == CNode::NodeOnRunway ? runwayAt(position) : nullptr;
    if (host)
        connectNodeToRunway(m_scene, node, host, position);
    else
        m_scene->addItem(node);
    return node;
}

CEdge* CTaxiProjectFile::readEdge(const QDomElement& element, const QList<CNode*>& nodes)
{
    const int f = element.attribute(QStringLiteral("First"), QStringLiteral("0")).toInt();
    const int l = element.attribute(QStringLiteral("Last"), QStringLiteral("0")).toInt();
    CNode* first = f >= 0 && f < nodes.size() ? nodes.at(f) : nullptr;
    CNode* last = l >= 0 && l < nodes.size() ? nodes.at(l) : nullptr;
    // Two stored runway ends can map onto one loaded end: an edge from a node to itself has no
    // direction.
    if (!first || !last || first == last || !numbersAreFinite(element, {"width"})) {
        skipped(element);
        return nullptr;
    }
    auto* edge = new CEdge(element, first, last);
    edge->width = clampLength(edge->width);
    m_scene->addItem(edge);
    return edge;
}

void CTaxiProjectFile::readApron(const QDomElement& element)
{
    if (!numbersAreFinite(element, {"type"})) {
        skipped(element);
        return;
    }
    // One corner that cannot be placed would change the shape: the whole polygon is left out.
    for (QDomElement corner = element.firstChildElement(); !corner.isNull();
         corner = corner.nextSiblingElement()) {
        if (!acceptablePlace(corner)) {
            skipped(corner);
            return;
        }
    }
    auto* apron = new CApron(element);
    if (apron->type < CApron::ApronNormal || apron->type > CApron::ApronBorder)
        apron->type = CApron::ApronNormal;
    m_scene->addItem(apron);
}

void CTaxiProjectFile::readSign(const QDomElement& element)
{
    if (!acceptablePlace(element, {"heading"})) {
        skipped(element);
        return;
    }
    m_scene->addItem(new CTaxiSign(element));
}

CRunway* CTaxiProjectFile::runwayAt(const QPointF& position) const
{
    const QList<QGraphicsItem*> under = m_scene->items(position);
    for (QGraphicsItem* item : under) {
        if (kindOf(item) == KindRunway) {
            if (auto* runway = dynamic_cast<CRunway*>(item))
                return runway;
        }
    }
    return nullptr;
}

void CTaxiProjectFile::collectRunwayEnds()
{
    // Reading adds no runway and moves no runway end; a plan holds tens of thousands of items and a
    // file can hold thousands of stored ends, so the scene is looked through once per read.
    m_runwayEnds.clear();
    const QList<QGraphicsItem*> items = m_scene->items();
    for (QGraphicsItem* item : items) {
        if (kindOf(item) != KindRunway)
            continue;
        if (auto* runway = dynamic_cast<CRunway*>(item)) {
            for (CNode* end : {runway->first, runway->last}) {
                if (end)
                    m_runwayEnds << end;
            }
        }
    }
}

CNode* CTaxiProjectFile::runwayEndNear(const QPointF& position) const
{
    CNode* nearest = nullptr;
    double best = kRunwayEndTolerance;
    for (CNode* end : m_runwayEnds) {
        const double distance = QLineF(end->pos(), position).length();
        if (distance <= best) {
            best = distance;
            nearest = end;
        }
    }
    return nearest;
}

// ---------------------------------------------------------------------------------------------
// Runways

void CTaxiProjectFile::connectNodeToRunway(QGraphicsScene* scene, CNode* node, CRunway* runway,
                                           const QPointF& p)
{
    const QPointF foot = runway->projectPoint(p);
    node->setPos(foot);
    node->runway = runway;
    node->type = CNode::NodeOnRunway;
    scene->addItem(node);

    const CSceneryGlobalVar* settings = CSceneryGlobalVar::instance();
    const double keep = settings->defLineRwy + settings->defPaveRadius;
    const CNode* ends[2] = {runway->first, runway->last};
    for (int i = 0; i < 2; ++i) {
        if (!ends[i])
            continue;
        const QPointF end = ends[i]->pos();
        QPointF stubPosition = end;
        if (!coincide(foot.x(), end.x()) || !coincide(foot.y(), end.y())) {
            const QLineF toEnd(foot, end);
            stubPosition = foot + (end - foot) * (keep / toEnd.length());
        }
        if (!runway->isLongEnough(foot, end))
            continue;
        auto* stub = new CNode(stubPosition, CNode::NodeRunwayStub);
        auto* edge = new CEdge(node, stub);
        edge->name = i == 0 ? QStringLiteral("source") : QStringLiteral("dest");
        edge->width = runway->width;
        edge->hasPolygon = false;
        edge->hasSideLighting = false;
        edge->hasCenterLighting = false;
        edge->hasSideMarking = false;
        edge->hasCenterMarking = true;
        scene->addItem(stub);
        scene->addItem(edge);
        edge->updateEnd(node);
        stub->updateGeometry(true);
        node->updateGeometry(true);
        edge->rebuild();
    }
}
