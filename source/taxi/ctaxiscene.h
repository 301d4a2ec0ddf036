#pragma once

#include "planitemwatch.h"

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>

class CApron;
class CNode;
class CRunway;
class CSceneryGlobalVar;
class MainWindow;
class QAction;
class QGraphicsLineItem;
class QObject;

// The 2D plan: units are feet around the reference point, x to the east and y to the south. The main
// window owns and deletes it, and owns the rubber line, which is in the scene only while an insertion
// runs.
class CTaxiScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit CTaxiScene(MainWindow* mainWindow);
    ~CTaxiScene() override;

    void endInsertion();
    void pickPropertiesItem(const QList<QGraphicsItem*>& items);
    void connectNodeToRunway(CNode* node, CRunway* runway, QPointF p);

    // The entries of the context menu for the current selection, made anew and owned by `owner`.
    QList<QAction*> contextMenuActions(QObject* owner);

    MainWindow* mainWindow;
    CSceneryGlobalVar* settings;
    QPointF pressPoint;
    CNode* lastNode = nullptr;
    QGraphicsLineItem* rubberLine = nullptr;
    CApron* currentPolygon = nullptr;
    bool polygonStarted = false;
    bool moved = false;
    bool pressed = false;
    QGraphicsItem* lastVertex = nullptr;
    QGraphicsItem* propertiesItem = nullptr;
    bool modified = false;

signals:
    void aSetMainButton();
    void aViewProperties(QGraphicsItem* item);
    void aItemChanged();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

protected slots:
    void sRemoveNode();
    void sDeleteNode();
    void sJoinNode();
    void sInsertNode();
    void sDeleteEdge();
    void sDeleteApron();
    void sInsertVertice();
    void sDeleteVertice();
    void sAddImportPoly();
    void sDeleteObj3D();
    void sAlignNodes();

private:
    void itemGoing(QGraphicsItem* item);
    bool insertionRunning() const;
    void endRunningInsertion();
    bool alive(QGraphicsItem* item) const { return !m_gone.contains(item); }
    QList<QGraphicsItem*> beginCommand();
    void endCommand();
    void joinEdge(CNode* a, CNode* b);
    QList<QGraphicsItem*> planItemsAt(const QPointF& p) const;
    void noteDragStarts();
    void rebuildMovedNodes();
    bool dropNode(const QList<QGraphicsItem*>& hits);
    void addChainNode(const QList<QGraphicsItem*>& hits, const QPointF& releasePoint);
    void addPolygonVertex(const QPointF& releasePoint);
    void addSign(const QPointF& releasePoint);

    // Items destroyed since the current command took its copy of the selection.
    QSet<QGraphicsItem*> m_gone;
    // Where each selected node stood when the button went down, to tell at the release which moved.
    QHash<QGraphicsItem*, QPointF> m_dragStarts;
    bool m_tracking = false;
    PlanItemWatch::Scoped m_watch;
};
