#pragma once

#include <QGraphicsScene>

class CSceneryGlobalVar;
class MainWindow;
class QGraphicsLineItem;

// The 2D plan: units are feet around the reference point, x to the east and y to the south. The main
// window owns and deletes it.
class CTaxiScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit CTaxiScene(MainWindow* mainWindow);

    void endInsertion();

    MainWindow* mainWindow;
    CSceneryGlobalVar* settings;
    QGraphicsLineItem* rubberLine = nullptr;
    bool modified = false;

signals:
    void aItemChanged();
    void aSetMainButton();
    void aViewProperties(QGraphicsItem* item);
};
