#pragma once

#include <QGraphicsItem>
#include <QSqlRecord>
#include <QString>

class CNode;
class CSceneryGlobalVar;

// One runway of the current airport in the 2D plan, between two fixed end nodes, built from one
// RWY record. The caller adds the runway and then its two end nodes to the scene.
class CRunway : public QGraphicsItem
{
public:
    explicit CRunway(const QSqlRecord& rwy);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    CSceneryGlobalVar* settings;
    CNode* first;
    CNode* last;
    int width;
    QString name;
    int rwyRow = -1; // row of the record in CAirport::rwyModel
};
