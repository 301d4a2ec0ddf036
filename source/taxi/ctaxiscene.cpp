/*
 * Turns mouse gestures and context menu commands into edits of the taxi plan. A press records its
 * point and the positions of the selected nodes, a move stretches the rubber line, and the release
 * does the work, chosen by the insert mode in the shared settings: drop a node, extend a taxiway
 * chain, add a polygon corner or place a sign. The commands work on the selection instead. Raw
 * item pointers are kept between events, so itemGoing must clear them when an item goes, and
 * commands that delete run between beginCommand and endCommand so that they can tell which
 * selected items are left.
 */
#include "ctaxiscene.h"

#include "capron.h"
#include "capronvertice.h"
#include "cdialogsign.h"
#include "cedge.h"
#include "cnode.h"
#include "cobject3d.h"
#include "crunway.h"
#include "csceneryglobalvar.h"
#include "ctaxiprojectfile.h"
#include "ctaxisign.h"
#include "ctaxiview.h"
#include "cuserprompt.h"
#include "insertmode.h"
#include "itemkind.h"

#include <QAction>
#include <QDialog>
#include <QGraphicsLineItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QIcon>
#include <QMenu>

#include <algorithm>

namespace {

// Accepts null, so isStubEdge can be asked about an edge that lacks an end.
bool isStub(const CNode* node)
{
    return node && node->type == CNode::NodeRunwayStub;
}

// The short edges from an on-runway node to its stubs draw the centre line onto the runway; they
// belong to the runway beneath them, not to the taxiways.
bool isStubEdge(const CEdge* edge)
{
    return isStub(edge->first) || isStub(edge->last);
}

// Does not check that the node belongs to the edge. For an edge from a node to itself it returns
// that same node, which is why sRemoveNode and sJoinNode compare the result with the node they
// started from.
CNode* otherEnd(const CEdge* edge, const CNode* node)
{
    return edge->first == node ? edge->last : edge->first;
}

} // namespace

// The watch callback captures this and writes to the scene's members, so they must outlive the
// items that report to it. The insert mode is read from the shared settings at each event and not
// copied here.
CTaxiScene::CTaxiScene(MainWindow* window)
    : QGraphicsScene(nullptr), mainWindow(window), settings(CSceneryGlobalVar::instance()),
      m_watch([this](QGraphicsItem* item) { itemGoing(item); })
{
}

CTaxiScene::~CTaxiScene()
{
    // The rubber line belongs to the main window; out of the scene, clearing leaves it alone.
    if (rubberLine && rubberLine->scene() == this)
        removeItem(rubberLine);
    // The items must go while this class's members still exist. Left to the base destructor, they
    // would be deleted after m_gone and m_dragStarts, which itemGoing uses.
    clear();
}

// Compares and stores the pointer but never dereferences it, so it does not matter how much of the
// item is still intact. A new member that keeps an item pointer between events needs its own reset
// here.
void CTaxiScene::itemGoing(QGraphicsItem* item)
{
    // Addresses are collected only while a command runs; outside one nobody asks for them and the
    // set would just grow.
    if (m_tracking)
        m_gone.insert(item);
    if (item == lastNode)
        lastNode = nullptr;
    // The corners are children of the polygon and go with it, so the last corner is forgotten in
    // the same step and the next click starts a new polygon.
    if (item == currentPolygon) {
        currentPolygon = nullptr;
        polygonStarted = false;
        lastVertex = nullptr;
    }
    if (item == lastVertex)
        lastVertex = nullptr;
    if (item == propertiesItem)
        propertiesItem = nullptr;
    m_dragStarts.remove(item);
}

// ---------------------------------------------------------------------------------------------
// Insertions

bool CTaxiScene::insertionRunning() const
{
    return lastNode || polygonStarted || (rubberLine && rubberLine->scene() == this);
}

// For commands that may delete the node or polygon an insertion is working on. With nothing
// running it does nothing, so aSetMainButton is not emitted needlessly.
void CTaxiScene::endRunningInsertion()
{
    if (insertionRunning())
        endInsertion();
}

void CTaxiScene::endInsertion()
{
    // removeItem takes the line out without deleting it, so the next insertion can add the same
    // object again.
    if (rubberLine && rubberLine->scene() == this)
        removeItem(rubberLine);
    const int mode = settings->insertMode;
    if ((mode == InsertApron || mode == InsertBorder) && polygonStarted) {
        // Clearing this flag is what closes the polygon: currentPolygon keeps its pointer, but
        // addPolygonVertex starts a new one as soon as the flag is false.
        polygonStarted = false;
        lastVertex = nullptr;
        if (currentPolygon) {
            currentPolygon->setVerticesVisible(false);
            if (mode == InsertBorder)
                currentPolygon->setFlag(QGraphicsItem::ItemIsSelectable, false);
        }
    }
    emit aSetMainButton();
}

// Only the topmost item counts: if its kind, kept in data(1), is KindNone, nothing beneath it is
// tried. When nothing is picked, propertiesItem is cleared without a signal.
void CTaxiScene::pickPropertiesItem(const QList<QGraphicsItem*>& items)
{
    if (!items.isEmpty() && items.first()->data(1).toInt() != KindNone) {
        propertiesItem = items.first();
        emit aViewProperties(propertiesItem);
    } else {
        propertiesItem = nullptr;
    }
}

// Uses the same routine as the project file, so a node clicked onto a runway gets the same stubs
// as one read from a file.
void CTaxiScene::connectNodeToRunway(CNode* node, CRunway* runway, QPointF p)
{
    CTaxiProjectFile::connectNodeToRunway(this, node, runway, p);
}

// Needs two different nodes, which both callers check first. The edge is in the scene before the
// junctions at its ends are recomputed, and its own shape is rebuilt last, after both nodes are
// settled.
void CTaxiScene::joinEdge(CNode* a, CNode* b)
{
    auto* edge = new CEdge(a, b);
    addItem(edge);
    edge->updateEnd(a);
    a->updateGeometry(true);
    b->updateGeometry(true);
    edge->rebuild();
}

// ---------------------------------------------------------------------------------------------
// The mouse

void CTaxiScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    pressed = true;
    pickPropertiesItem(items(event->scenePos()));
    // Kept after the release, because sInsertNode still reads it: the right-button press that
    // opens the context menu sets the place where the node goes.
    pressPoint = event->scenePos();
    QGraphicsScene::mousePressEvent(event);
    // The base handling has just chosen what the press selects, and so what a drag will move.
    noteDragStarts();
}

void CTaxiScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // A move counts as a drag only while a press is held, so hovering leaves the flag false and
    // the next release neither merges nor rebuilds nodes.
    moved = pressed;
    const int mode = settings->insertMode;
    if ((mode == InsertTaxi || mode == InsertApron || mode == InsertBorder) && (lastVertex || lastNode) &&
        rubberLine)
        rubberLine->setLine(QLineF(pressPoint, event->scenePos()));
    QGraphicsScene::mouseMoveEvent(event);
}

void CTaxiScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF releasePoint = event->scenePos();
    // Collected before the insertion below, so a node or corner created by this click is not in
    // the list and what lay there before is offered to the properties.
    QList<QGraphicsItem*> hits = planItemsAt(releasePoint);
    switch (settings->insertMode) {
    case InsertNone:
        if (moved && dropNode(hits)) {
            // The dropped node is gone: what lies under the mouse now is the node that took it over.
            hits = planItemsAt(releasePoint);
        }
        // Runs after a possible merge. The merged node is no longer in m_dragStarts by then, since
        // itemGoing removes it, so only surviving nodes are visited.
        if (moved)
            rebuildMovedNodes();
        moved = false;
        break;
    case InsertTaxi:
        addChainNode(hits, releasePoint);
        break;
    case InsertApron:
    case InsertBorder:
        addPolygonVertex(releasePoint);
        break;
    case InsertSign:
        addSign(releasePoint);
        break;
    default:
        break;
    }

    pickPropertiesItem(hits);
    // The cast is unchecked and relies on KindApron being set on CApron items only. The pointer is
    // tested again because picking may have left it null.
    if (propertiesItem && propertiesItem->data(1).toInt() == KindApron)
        static_cast<CApron*>(propertiesItem)->setVerticesVisible(true);
    moved = false;
    pressed = false;
    m_dragStarts.clear();
    emit aItemChanged();
    QGraphicsScene::mouseReleaseEvent(event);
}

void CTaxiScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    endInsertion();
    QGraphicsScene::mouseDoubleClickEvent(event);
    // The second press of a double click can start a drag as well.
    noteDragStarts();
}

// What lies at p, without the lines a pressed node draws to its neighbours: they start at the
// node's centre and lie on top, so a drag along an edge ends on one of them.
QList<QGraphicsItem*> CTaxiScene::planItemsAt(const QPointF& p) const
{
    // Qt lists the topmost item first and the filter keeps that order, on which dropNode and
    // addChainNode depend.
    QList<QGraphicsItem*> found = items(p);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [this](const QGraphicsItem* item) {
                                   // The rubber line passes this filter, so addChainNode has to
                                   // skip it itself.
                                   return item->type() == QGraphicsLineItem::Type && item != rubberLine;
                               }),
                found.end());
    return found;
}

void CTaxiScene::noteDragStarts()
{
    m_dragStarts.clear();
    const QList<QGraphicsItem*> selection = selectedItems();
    for (QGraphicsItem* item : selection) {
        // Only movable nodes are stored; rebuildMovedNodes relies on this when it casts the keys
        // back without a check.
        if (dynamic_cast<CNode*>(item) && (item->flags() & QGraphicsItem::ItemIsMovable))
            m_dragStarts.insert(item, item->pos());
    }
}

// A node empties its junction while it is dragged. Whether the node panel rebuilds it at the end
// depends on what the panel last showed, so the release itself rebuilds every node that moved.
void CTaxiScene::rebuildMovedNodes()
{
    for (auto it = m_dragStarts.cbegin(); it != m_dragStarts.cend(); ++it) {
        auto* node = static_cast<CNode*>(it.key());
        // A node that was clicked but not dragged keeps its junction untouched. Noted at (100, 50)
        // and released at (130, 50), it is rebuilt; released at (100, 50), it is not.
        if (node->pos() != it.value())
            node->updateGeometry(true);
    }
}

// Returns whether a node was merged, and so deleted.
bool CTaxiScene::dropNode(const QList<QGraphicsItem*>& hits)
{
    // The first selected node from the top is the one being dropped. An unselected node counts as
    // a target only if it lies below that one in the list.
    CNode* dropped = nullptr;
    for (QGraphicsItem* item : hits) {
        if (auto* node = dynamic_cast<CNode*>(item)) {
            // Edges ending at a stub are never saved: nothing is merged into one.
            if (isStub(node))
                continue;
            if (node->isSelected()) {
                if (!dropped)
                    dropped = node;
                continue;
            }
            if (!dropped)
                continue;
            // The node's own release, which would end its drag display, comes after this one, and
            // the node is gone by then.
            QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
            release.setButton(Qt::NoButton);
            sendEvent(dropped, &release);
            // After this call dropped must not be used, and the caller's hit list still holds its
            // address; the true result tells the caller to collect the list again.
            node->mergeFrom(dropped);
            node->updateGeometry(true);
            return true;
        }
        auto* edge = dynamic_cast<CEdge*>(item);
        if (!edge || isStubEdge(edge) || edge->first == dropped || edge->last == dropped)
            continue;
        const QList<QGraphicsItem*> selection = selectedItems();
        auto* chosen = selection.isEmpty() ? nullptr : dynamic_cast<CNode*>(selection.first());
        if (chosen && chosen != dropped && !dynamic_cast<CRunway*>(edge)) {
            if (CEdge* piece = edge->splitAt(chosen))
                addItem(piece);
        }
        // The search ends at the first edge that is neither a stub edge nor joined to the dropped
        // node, so a node beneath such an edge is not merged.
        break;
    }
    return false;
}

// Walks down from the topmost item until one decides where the chain goes: a runway or an edge
// gets a new node, an ordinary node is reused. Clicks on free ground at A, B and C give the nodes
// A, B, C and the edges A-B and B-C.
void CTaxiScene::addChainNode(const QList<QGraphicsItem*>& hits, const QPointF& releasePoint)
{
    CNode* node = nullptr;
    CNode* candidate = nullptr;
    for (QGraphicsItem* item : hits) {
        if (item->type() == QGraphicsLineItem::Type)
            continue;
        // Must come before the edge test, since a runway can also be reached through a CEdge
        // pointer and would otherwise be split like a taxiway. Over a stub, the stub becomes the
        // candidate, its edge is skipped, and the runway below then places the node.
        if (auto* runway = dynamic_cast<CRunway*>(item)) {
            node = new CNode;
            connectNodeToRunway(node, runway, pressPoint);
            break;
        }
        if (auto* edge = dynamic_cast<CEdge*>(item)) {
            if (isStubEdge(edge))
                continue; // the runway below decides
            node = new CNode;
            node->setPos(edge->projectPoint(pressPoint));
            addItem(node);
            // splitAt hands back the new piece outside the scene, or null when there is none; the
            // caller has to add it.
            if (CEdge* piece = edge->splitAt(node))
                addItem(piece);
            break;
        }
        if (auto* hit = dynamic_cast<CNode*>(item)) {
            if (hit->type != CNode::NodeEndRunway && !isStub(hit)) {
                node = hit;
                break;
            }
            // A runway end is only remembered, because the runway beneath it takes precedence and
            // yields an on-runway node. The end is joined if nothing but lines, stub edges or
            // further such nodes follow.
            candidate = hit;
            continue;
        }
        // Any other item below, such as an apron, cancels the candidate, and the click places a
        // free node.
        candidate = nullptr;
    }
    // A stub left alone under the click is not joined: its edges would be lost with it.
    if (!node && candidate && !isStub(candidate))
        node = candidate;
    if (!node) {
        node = new CNode;
        node->setPos(releasePoint);
        addItem(node);
    }
    if (rubberLine && rubberLine->scene() != this)
        addItem(rubberLine);
    // A click on the chain's own last node goes on from it: an edge needs two ends.
    if (lastNode && lastNode != node)
        joinEdge(lastNode, node);
    lastNode = node;
}

void CTaxiScene::addPolygonVertex(const QPointF& releasePoint)
{
    if (!polygonStarted || !currentPolygon) {
        polygonStarted = true;
        currentPolygon = new CApron;
        currentPolygon->type =
            settings->insertMode == InsertBorder ? CApron::ApronBorder : CApron::ApronNormal;
        addItem(currentPolygon);
        if (rubberLine && rubberLine->scene() != this)
            addItem(rubberLine);
    }
    // Corners are stored in the polygon's own coordinates, so the scene position is converted
    // first.
    lastVertex = currentPolygon->addVertex(currentPolygon->mapFromScene(releasePoint));
}

void CTaxiScene::addSign(const QPointF& releasePoint)
{
    // The sign is created only after the dialog is accepted; cancelling leaves the plan as it was.
    auto* dialog = new CDialogSign;
    if (CUserPrompt::exec(dialog) == QDialog::Accepted) {
        auto* sign = new CTaxiSign;
        sign->setPos(releasePoint);
        addItem(sign);
    }
    delete dialog;
}

// ---------------------------------------------------------------------------------------------
// The context menu

QList<QAction*> CTaxiScene::contextMenuActions(QObject* owner)
{
    // The owner is the parent of the actions and deletes them; contextMenuEvent passes its local
    // menu, so they vanish when it closes.
    const QIcon icon(QStringLiteral(":/btn/images/btnTaxi.bmp"));
    QList<QAction*> actions;
    const auto add = [&](const QString& text, void (CTaxiScene::*slot)()) {
        auto* action = new QAction(icon, text, owner);
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        actions << action;
        return action;
    };

    // Has no slot in the scene: it is connected to the first view, and does nothing if that is not
    // a CTaxiView.
    QAction* centre = add(tr("Centre la scène"), nullptr);
    const QList<QGraphicsView*> shown = views();
    if (auto* view = shown.isEmpty() ? nullptr : qobject_cast<CTaxiView*>(shown.first()))
        connect(centre, &QAction::triggered, view, &CTaxiView::sCenterScene);

    const QList<QGraphicsItem*> selection = selectedItems();
    if (selection.isEmpty())
        return actions;
    // One item decides the entries, so a mixed selection shows the commands of a single kind; each
    // command then skips the items it cannot handle.
    QGraphicsItem* first = selection.first();
    if (dynamic_cast<CNode*>(first)) {
        add(tr("Retirer node"), &CTaxiScene::sRemoveNode);
        add(tr("Supprimer node"), &CTaxiScene::sDeleteNode);
        add(tr("Fusionner 2 nodes"), &CTaxiScene::sJoinNode);
        add(tr("Aligner la sélection de nodes"), &CTaxiScene::sAlignNodes);
    } else if (dynamic_cast<CEdge*>(first)) {
        add(tr("Supprimer edge"), &CTaxiScene::sDeleteEdge);
        add(tr("Insérer node"), &CTaxiScene::sInsertNode);
    } else if (dynamic_cast<CApron*>(first)) {
        add(tr("Supprimer le(s) polygone"), &CTaxiScene::sDeleteApron);
    } else if (qobject_cast<CObject3D*>(first->toGraphicsObject())) {
        add(tr("Supprimer l'objet 3D"), &CTaxiScene::sDeleteObj3D);
    } else if (CApron::ofCorner(first)) {
        add(tr("Supprimer sommet(s)"), &CTaxiScene::sDeleteVertice);
        add(tr("Insérer un sommet"), &CTaxiScene::sInsertVertice);
    }
    return actions;
}

void CTaxiScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QMenu menu;
    menu.addActions(contextMenuActions(&menu));
    menu.exec(event->screenPos());
    QGraphicsScene::contextMenuEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The editing commands

QList<QGraphicsItem*> CTaxiScene::beginCommand()
{
    // The selection is returned as a list taken before anything is deleted, so it can come to hold
    // addresses of items that went along with an earlier one. Every call needs a matching
    // endCommand, or itemGoing keeps collecting.
    m_gone.clear();
    m_tracking = true;
    return selectedItems();
}

void CTaxiScene::endCommand()
{
    m_tracking = false;
    m_gone.clear();
}

void CTaxiScene::sRemoveNode()
{
    endRunningInsertion();
    const QList<QGraphicsItem*> selection = beginCommand();
    for (QGraphicsItem* item : selection) {
        auto* node = alive(item) ? dynamic_cast<CNode*>(item) : nullptr;
        // Only a node between exactly two edges can be taken out: A-N-B becomes A-B, while a node
        // with one or three edges stays. The edge list is read when the node's turn comes, because
        // removing a selected neighbour may have replaced one of its edges.
        if (!node || node->edges.size() != 2)
            continue;
        CEdge* e = node->edges.at(0);
        CEdge* f = node->edges.at(1);
        CNode* a = otherEnd(e, node);
        CNode* b = otherEnd(f, node);
        // Both edges leading to one node would leave an edge from that node to itself.
        if (!a || !b || a == b || a == node || b == node)
            continue;
        // Both far ends are already held in a and b, since the edges cannot be asked once deleted.
        // The node goes before the new edge is made, so the junctions are computed without it.
        CNode::deleteEdge(e);
        CNode::deleteEdge(f);
        delete node;
        joinEdge(a, b);
    }
    endCommand();
}

void CTaxiScene::sDeleteNode()
{
    endRunningInsertion();
    const QList<QGraphicsItem*> selection = beginCommand();
    for (QGraphicsItem* item : selection) {
        auto* node = alive(item) ? dynamic_cast<CNode*>(item) : nullptr;
        if (!node)
            continue;
        // Iterates over a copy, because detaching an edge changes the node's own list.
        const QList<CEdge*> edges = node->edges;
        for (CEdge* edge : edges) {
            // The node is never deleted directly here; the check allows for it going along with
            // one of its edges, after which its members must not be read.
            if (!alive(node))
                break;
            if (!alive(edge) || dynamic_cast<CRunway*>(edge))
                continue;
            edge->detach();
            delete edge;
        }
    }
    endCommand();
}

void CTaxiScene::sJoinNode()
{
    const QList<QGraphicsItem*> selection = selectedItems();
    if (selection.size() != 2)
        return;
    auto* kept = dynamic_cast<CNode*>(selection.at(0));
    auto* second = dynamic_cast<CNode*>(selection.at(1));
    if (!kept || !second)
        return;
    endRunningInsertion();
    // An edge between the two would join the kept node to itself: it goes.
    const QList<CEdge*> taken = second->edges;
    // Moves each edge of the second node to the kept one. With K-S, S-X and S-Y, joining S into K
    // deletes K-S and leaves K-X and K-Y.
    for (CEdge* edge : taken) {
        // Skips an edge that appears twice in the copy: the first pass has already taken it off
        // the node and may have deleted it.
        if (!second->edges.contains(edge))
            continue;
        const CNode* far = otherEnd(edge, second);
        const bool between = far == kept || far == second;
        // Removes every entry, not just one, so that no list still points to an edge that is
        // deleted or moved.
        while (second->edges.contains(edge))
            second->removeEdge(edge);
        if (between) {
            while (kept->edges.contains(edge))
                kept->removeEdge(edge);
            delete edge;
            continue;
        }
        if (edge->first == second)
            edge->first = kept;
        else
            edge->last = kept;
        kept->addEdge(edge);
        edge->updateEnd(kept);
        edge->rebuild();
    }
    kept->updateGeometry(true);
    removeItem(second);
    delete second;
    kept->updateGeometry(true);
}

void CTaxiScene::sInsertNode()
{
    const QList<QGraphicsItem*> selection = selectedItems();
    for (QGraphicsItem* item : selection) {
        auto* edge = dynamic_cast<CEdge*>(item);
        if (!edge || dynamic_cast<CRunway*>(edge))
            continue;
        auto* node = new CNode;
        // Every selected edge gets its own node, at the projection of the same press point onto
        // that edge.
        node->setPos(edge->projectPoint(pressPoint));
        addItem(node);
        if (CEdge* piece = edge->splitAt(node))
            addItem(piece);
    }
}

void CTaxiScene::sDeleteEdge()
{
    endRunningInsertion();
    const QList<QGraphicsItem*> selection = beginCommand();
    for (QGraphicsItem* item : selection) {
        auto* edge = alive(item) ? dynamic_cast<CEdge*>(item) : nullptr;
        if (!edge || dynamic_cast<CRunway*>(edge))
            continue;
        // Detached first, so that the nodes at its ends do not keep a pointer to the deleted edge.
        edge->detach();
        delete edge;
    }
    endCommand();
}

void CTaxiScene::sDeleteApron()
{
    endRunningInsertion();
    const QList<QGraphicsItem*> selection = beginCommand();
    for (QGraphicsItem* item : selection) {
        // The alive check has to come first, as casting a deleted item would read freed memory.
        // Deleting an apron also deletes its corners, which may be selected too.
        if (alive(item) && dynamic_cast<CApron*>(item))
            delete item;
    }
    endCommand();
}

void CTaxiScene::sInsertVertice()
{
    const QList<QGraphicsItem*> selection = selectedItems();
    if (selection.size() != 2)
        return;
    QGraphicsItem* a = selection.at(0);
    QGraphicsItem* b = selection.at(1);
    CApron* apron = CApron::ofCorner(a);
    if (!apron || !CApron::ofCorner(b))
        return;
    // The children are in corner order, and the new corner goes before the later of the two,
    // whichever was selected first. With corner 1 at (0, 0) and corner 2 at (100, 0) it lands at
    // (50, 0), before corner 2.
    const QList<QGraphicsItem*> order = apron->childItems();
    QGraphicsItem* before = a;
    if (b->parentItem() == apron && order.indexOf(b) > order.indexOf(a))
        before = b;
    apron->insertCorner((a->pos() + b->pos()) / 2, before);
}

void CTaxiScene::sDeleteVertice()
{
    endRunningInsertion();
    const QList<QGraphicsItem*> selection = beginCommand();
    for (QGraphicsItem* item : selection) {
        // The apron is looked up before the corner is deleted, since it has to be told of the
        // change afterwards.
        CApron* apron = alive(item) ? CApron::ofCorner(item) : nullptr;
        if (!apron)
            continue;
        delete item;
        apron->handlesChanged();
        apron->update();
    }
    endCommand();
}

void CTaxiScene::sAddImportPoly()
{
    const QList<QGraphicsItem*> selection = selectedItems();
    for (QGraphicsItem* item : selection) {
        auto* apron = dynamic_cast<CApron*>(item);
        // Turns imported polygons into normal ones; borders and polygons that are already normal
        // keep their type.
        if (apron && apron->type == CApron::ApronImported)
            apron->type = CApron::ApronNormal;
    }
}

void CTaxiScene::sDeleteObj3D()
{
    const QList<QGraphicsItem*> selection = beginCommand();
    for (QGraphicsItem* item : selection) {
        // toGraphicsObject gives null for an item that is not a QGraphicsObject, and qobject_cast
        // passes null on, so other selected items are skipped.
        if (alive(item) && qobject_cast<CObject3D*>(item->toGraphicsObject()))
            delete item;
    }
    endCommand();
}

void CTaxiScene::sAlignNodes()
{
    // Aligning the selected nodes has no agreed meaning yet; the entry is there and does nothing.
}
