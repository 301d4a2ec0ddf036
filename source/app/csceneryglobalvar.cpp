/*
 * Keeps the program's settings in one shared object, created on first use, read from "scenery.ini"
 * by its constructor and written back by its destructor. Tables pair INI keys with pointers to
 * members and defaults, and the same tables drive loading and saving, so both directions use the
 * same keys. The object is held by a raw pointer, so the settings are saved only when
 * destroyInstance() or another delete runs. The panel getters run the panel setup before they hand
 * out a pointer.
 */
#include "csceneryglobalvar.h"

#include "angles.h"
#include "runonce.h"

#include <QDebug>
#include <QSettings>

#include <cmath>

namespace {

// The name is relative, so QSettings resolves it against the current directory whenever it is
// opened. Loading and saving meet the same file only while that directory stays the same.
const QString kIniFile = QStringLiteral("scenery.ini");

// One drawn item with its pen and brush colour. The item name completes two keys: "Apron" gives
// "color/penColorApron" and "color/brushColorApron".
struct ColorKey
{
    const char* item;
    QColor CSceneryGlobalVar::*pen;
    QColor CSceneryGlobalVar::*brush;
    Qt::GlobalColor penDefault;
    Qt::GlobalColor brushDefault;
};

// The names are part of the stored keys, so renaming one makes the next load miss the saved
// colours and take the defaults here. Row order has no effect on lookup.
const ColorKey kColorKeys[] = {
    {"Apron", &CSceneryGlobalVar::penColorApron, &CSceneryGlobalVar::brushColorApron, Qt::darkGray, Qt::darkGray},
    {"AxialLine", &CSceneryGlobalVar::penColorAxialLine, &CSceneryGlobalVar::brushColorAxialLine, Qt::magenta,
     Qt::magenta},
    {"CenterLight", &CSceneryGlobalVar::penColorCenterLight, &CSceneryGlobalVar::brushColorCenterLight, Qt::green,
     Qt::green},
    {"CenterLine", &CSceneryGlobalVar::penColorCenterLine, &CSceneryGlobalVar::brushColorCenterLine, Qt::yellow,
     Qt::yellow},
    {"Line", &CSceneryGlobalVar::penColorLine, &CSceneryGlobalVar::brushColorLine, Qt::black, Qt::black},
    {"Mesh", &CSceneryGlobalVar::penColorMesh, &CSceneryGlobalVar::brushColorMesh, Qt::black, Qt::white},
    {"Node", &CSceneryGlobalVar::penColorNode, &CSceneryGlobalVar::brushColorNode, Qt::blue, Qt::blue},
    {"Pavement", &CSceneryGlobalVar::penColorPavement, &CSceneryGlobalVar::brushColorPavement, Qt::gray, Qt::gray},
    {"Runway", &CSceneryGlobalVar::penColorRunway, &CSceneryGlobalVar::brushColorRunway, Qt::darkGray,
     Qt::darkGray},
    {"Selected", &CSceneryGlobalVar::penColorSelected, &CSceneryGlobalVar::brushColorSelected, Qt::green,
     Qt::green},
    {"SideLight", &CSceneryGlobalVar::penColorSideLight, &CSceneryGlobalVar::brushColorSideLight, Qt::blue,
     Qt::blue},
    {"SideLine", &CSceneryGlobalVar::penColorSideLine, &CSceneryGlobalVar::brushColorSideLine, Qt::white,
     Qt::white},
};

// Ties a full INI key to a bool member, so a loop can read or write it through this->*member.
struct BoolKey
{
    const char* key;
    bool CSceneryGlobalVar::*member;
    bool defaultValue;
};

const BoolKey kViewKeys[] = {
    {"view/showBGImage", &CSceneryGlobalVar::showBGImage, false},
    {"view/showCenterLighting", &CSceneryGlobalVar::showCenterLighting, true},
    {"view/showCenterMarking", &CSceneryGlobalVar::showCenterMarking, true},
    {"view/showSideLighting", &CSceneryGlobalVar::showSideLighting, true},
    {"view/showSideMarking", &CSceneryGlobalVar::showSideMarking, true},
    {"view/showMesh", &CSceneryGlobalVar::showMesh, false},
    {"view/showNode", &CSceneryGlobalVar::showNode, true},
    {"view/showProperties", &CSceneryGlobalVar::showProperties, false},
};

const BoolKey kTaxiwayBoolKeys[] = {
    {"taxiway/defHasLighting", &CSceneryGlobalVar::defHasLighting, true},
    {"taxiway/defHasMarking", &CSceneryGlobalVar::defHasMarking, true},
    {"taxiway/defHasPolygon", &CSceneryGlobalVar::defHasPolygon, true},
};

struct DoubleKey
{
    const char* key;
    double CSceneryGlobalVar::*member;
    // Whole numbers suffice for the defaults; loading converts them to double before they enter
    // the QVariant.
    int defaultValue;
};

const DoubleKey kTaxiwayDoubleKeys[] = {
    {"taxiway/defPaveWidth", &CSceneryGlobalVar::defPaveWidth, 50},
    {"taxiway/defPaveRadius", &CSceneryGlobalVar::defPaveRadius, 100},
    {"taxiway/defLineRwy", &CSceneryGlobalVar::defLineRwy, 100},
    {"taxiway/defSideLineWidth", &CSceneryGlobalVar::defSideLineWidth, 1},
    {"taxiway/defSideLineInset", &CSceneryGlobalVar::defSideLineInset, 2},
    {"taxiway/defCenterLineWidth", &CSceneryGlobalVar::defCenterLineWidth, 1},
    {"taxiway/defCenterLightSpace", &CSceneryGlobalVar::defCenterLightSpace, 100},
    {"taxiway/defSideLightSpace", &CSceneryGlobalVar::defSideLightSpace, 100},
    {"taxiway/defSideLightOffset", &CSceneryGlobalVar::defSideLightOffset, 5},
    {"taxiway/defLightRadius", &CSceneryGlobalVar::defLightRadius, 2},
    {"taxiway/defNodeRadius", &CSceneryGlobalVar::defNodeRadius, 10},
    {"taxiway/defStepAngle", &CSceneryGlobalVar::defStepAngle, 10},
};

QString key(const char* text)
{
    return QLatin1String(text);
}

} // namespace

CSceneryGlobalVar* CSceneryGlobalVar::s_instance = nullptr;

// The constructor runs before s_instance is set, so nothing it calls may call instance(), or the
// creation would recurse. No lock guards the check, so the first call must not race with another
// thread.
CSceneryGlobalVar* CSceneryGlobalVar::instance()
{
    if (!s_instance)
        s_instance = new CSceneryGlobalVar;
    return s_instance;
}

// The pointer is cleared before the delete, so instance() can't return an object whose destructor
// is already running. With no object this does nothing; a later instance() builds a new one that
// reads the file again.
void CSceneryGlobalVar::destroyInstance()
{
    CSceneryGlobalVar* object = s_instance;
    s_instance = nullptr;
    delete object;
}

CSceneryGlobalVar::CSceneryGlobalVar()
{
    loadSettings();
}

CSceneryGlobalVar::~CSceneryGlobalVar()
{
    saveSettings();
}

// Takes arc seconds. The cosine is recomputed from the new latitude on each call: 216000 arc
// seconds are 60 degrees, which gives 0.5.
void CSceneryGlobalVar::setReferencePoint(double latArcsec, double lonArcsec)
{
    refLatS = latArcsec;
    refLon = arcsecPlusMinusHalfTurn(lonArcsec);
    cosRefLat = std::cos(refLatS / kArcsecPerDegree * kDegToRad);
}

// The panel getters all pass through here, so it is called many times and relies on runOnce to
// keep the setup from repeating.
void CSceneryGlobalVar::preparePlanPanels()
{
    runOnce(makePlanPanels);
}

// The member is read after the preparation, because the setup may be what fills it. The other
// getters keep the same order.
CViewEdgeProp* CSceneryGlobalVar::edgePanel()
{
    preparePlanPanels();
    return viewEdgeProp;
}

CViewNodeProp* CSceneryGlobalVar::nodePanel()
{
    preparePlanPanels();
    return viewNodeProp;
}

CViewApronProp* CSceneryGlobalVar::apronPanel()
{
    preparePlanPanels();
    return viewApronProp;
}

CViewSignProp* CSceneryGlobalVar::signPanel()
{
    preparePlanPanels();
    return viewSignProp;
}

// A default applies only where the key is missing. Text that is no number becomes 0 instead: "abc"
// under "taxiway/defPaveWidth" loads as 0, not 50. The checks at the end therefore run after the
// table loops have filled the members.
void CSceneryGlobalVar::loadSettings()
{
    QSettings ini(kIniFile, QSettings::IniFormat);
    refLatS = ini.value(key("origineMap/refLatS"), 0.0).toDouble();
    refLon = ini.value(key("origineMap/refLon"), 0.0).toDouble();
    centerLat = ini.value(key("origineMap/centerLat"), 0.0).toDouble();
    centerLon = ini.value(key("origineMap/centerLon"), 0.0).toDouble();
    country = ini.value(key("origineMap/country"), 83).toInt();
    dirProject.setPath(ini.value(key("directory/dirProject"), QString()).toString());
    dirWork.setPath(ini.value(key("directory/dirWork"), QString()).toString());
    for (const BoolKey& view : kViewKeys)
        this->*view.member = ini.value(key(view.key), view.defaultValue).toBool();
    for (const ColorKey& color : kColorKeys) {
        // A stored value that can't be turned into a colour yields an invalid QColor, since the
        // default covers only a missing key.
        this->*color.pen =
            ini.value(QStringLiteral("color/penColor%1").arg(QLatin1String(color.item)), QColor(color.penDefault))
                .value<QColor>();
        this->*color.brush = ini.value(QStringLiteral("color/brushColor%1").arg(QLatin1String(color.item)),
                                       QColor(color.brushDefault))
                                 .value<QColor>();
    }
    for (const BoolKey& taxiway : kTaxiwayBoolKeys)
        this->*taxiway.member = ini.value(key(taxiway.key), taxiway.defaultValue).toBool();
    for (const DoubleKey& taxiway : kTaxiwayDoubleKeys)
        this->*taxiway.member = ini.value(key(taxiway.key), double(taxiway.defaultValue)).toDouble();
    // The fillet curves divide by the step angle: a zero, negative or broken value would make
    // every curve degenerate, so it falls back to the default.
    if (!(defStepAngle > 0) || !std::isfinite(defStepAngle))
        defStepAngle = 10;
    // A light row divides its edge's length by the spacing: below the option box's least spacing
    // of 1 ft, a stored value would ask for millions of lights on every edge of a plan.
    for (double* spacing : {&defCenterLightSpace, &defSideLightSpace}) {
        // The negated comparison also catches NaN, for which every ordering test is false;
        // infinity passes it and needs the second test. So 0.5 becomes 100, while exactly 1 is
        // kept.
        if (!(*spacing >= 1) || !std::isfinite(*spacing))
            *spacing = 100;
    }
}

// Writes every table entry, including values still at their default. Once saved, a key keeps its
// stored value even if the default in the table is changed later.
void CSceneryGlobalVar::saveSettings()
{
    QSettings ini(kIniFile, QSettings::IniFormat);
    ini.setValue(key("origineMap/centerLat"), centerLat);
    ini.setValue(key("origineMap/centerLon"), centerLon);
    ini.setValue(key("origineMap/refLatS"), refLatS);
    ini.setValue(key("origineMap/refLon"), refLon);
    ini.setValue(key("origineMap/country"), country);
    ini.setValue(key("directory/dirProject"), dirProject.path());
    ini.setValue(key("directory/dirWork"), dirWork.path());
    for (const BoolKey& view : kViewKeys)
        ini.setValue(key(view.key), this->*view.member);
    for (const ColorKey& color : kColorKeys) {
        ini.setValue(QStringLiteral("color/penColor%1").arg(QLatin1String(color.item)), this->*color.pen);
        ini.setValue(QStringLiteral("color/brushColor%1").arg(QLatin1String(color.item)), this->*color.brush);
    }
    for (const BoolKey& taxiway : kTaxiwayBoolKeys)
        ini.setValue(key(taxiway.key), this->*taxiway.member);
    for (const DoubleKey& taxiway : kTaxiwayDoubleKeys)
        ini.setValue(key(taxiway.key), this->*taxiway.member);
    // QSettings normally delays its writing, so the sync forces it now and lets status() report
    // the outcome. A failure is only logged, and the destructor carries on.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qWarning() << "The settings could not be written to" << ini.fileName();
}
