#pragma once

#include "cglobalvar.h"
#include "insertmode.h"

#include <QColor>
#include <QDir>

#include <functional>

class QStackedWidget;
class QTextEdit;
class CViewEdgeProp;
class CViewNodeProp;
class CView3DProp;
class CViewApronProp;
class CViewSignProp;

// The one settings object: the editor's settings stored in "scenery.ini" and the run-time state
// that several parts of the program share. Members are read and assigned directly.
class CSceneryGlobalVar final : public CGlobalVar
{
public:
    static CSceneryGlobalVar* instance();
    // Pointers obtained from instance() are invalid after this, so it belongs at the end of the
    // program.
    static void destroyInstance();

    void saveSettings() override;
    void loadSettings() override;

    // Moves the 2D plan's origin (arc-seconds). The longitude is held in the plan's range
    // (-648000, 648000], and cosRefLat, which scales every east-west distance of the plan, follows.
    void setReferencePoint(double latArcsec, double lonArcsec);

    // The 2D plan's four property panels. The window makes them the first time one is asked for
    // (or its property stack is first shown), through `makePlanPanels`, which runs once; until
    // then, and without a window, each gives what its member holds.
    CViewEdgeProp* edgePanel();
    CViewNodeProp* nodePanel();
    CViewApronProp* apronPanel();
    CViewSignProp* signPanel();
    // Makes the four panels now if the window has not yet done so.
    void preparePlanPanels();
    std::function<void()> makePlanPanels;

    int country = 83;
    // Not stored in the file: it stays 0 after loading until setReferencePoint runs.
    double cosRefLat = 0;
    double mapCenterLon = 0;
    double mapCenterLat = 0;
    // Change refLatS and refLon through setReferencePoint; assigning them directly would leave
    // cosRefLat at the old latitude.
    double refLatS = 0;
    double refLon = 0;
    double centerLat = 0;
    double centerLon = 0;
    int itemCounter = 0;
    int object3DCounter = 0;
    // This and the view pointers below are null until someone sets them, and the destructor does
    // not delete what they point to.
    QStackedWidget* swProperties = nullptr;
    CViewEdgeProp* viewEdgeProp = nullptr;
    CViewNodeProp* viewNodeProp = nullptr;
    CView3DProp* view3DProp = nullptr;
    CViewApronProp* viewApronProp = nullptr;
    CViewSignProp* viewSignProp = nullptr;
    bool prop3DEnabled = false;
    QTextEdit* lwDebug = nullptr;
    QDir dirProject;
    bool showCenterMarking = true;
    bool showCenterLighting = true;
    bool showSideMarking = true;
    bool showSideLighting = true;
    bool showNode = true;
    bool showMesh = false;
    bool showBGImage = false;
    bool showProperties = false;
    // The colours have no initial value here because the constructor's load fills every one of
    // them.
    QColor brushColorApron;
    QColor brushColorAxialLine;
    QColor brushColorCenterLight;
    QColor brushColorCenterLine;
    QColor brushColorLine;
    QColor brushColorMesh;
    QColor brushColorNode;
    QColor brushColorPavement;
    QColor brushColorRunway;
    QColor brushColorSelected;
    QColor brushColorSideLight;
    QColor brushColorSideLine;
    QColor penColorApron;
    QColor penColorAxialLine;
    QColor penColorCenterLight;
    QColor penColorCenterLine;
    QColor penColorLine;
    QColor penColorMesh;
    QColor penColorNode;
    QColor penColorPavement;
    QColor penColorRunway;
    QColor penColorSelected;
    QColor penColorSideLine;
    QColor penColorSideLight;
    InsertMode insertMode = InsertNone;
    bool defHasLighting = true;
    bool defHasMarking = true;
    bool defHasPolygon = true;
    double defPaveWidth = 50;
    double defPaveRadius = 100;
    double defLineRwy = 100;
    double defSideLineWidth = 1;
    double defSideLineInset = 2;
    double defCenterLineWidth = 1;
    double defCenterLightSpace = 100;
    double defSideLightSpace = 100;
    double defSideLightOffset = 5;
    double defLightRadius = 2;
    double defNodeRadius = 10;
    // Positive and finite after loading; a direct assignment has to keep it so, as it serves as a
    // divisor.
    double defStepAngle = 10;

private:
    CSceneryGlobalVar();
    // Private like the constructor, so other code can neither make a second object nor delete this
    // one through this type.
    ~CSceneryGlobalVar();

    static CSceneryGlobalVar* s_instance;
};
