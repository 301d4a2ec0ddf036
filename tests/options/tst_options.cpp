/*
 * Drives the options dialog with simulated clicks and keys and checks what reaches the settings
 * object. The dialog is given no settings pointer: it and the tests meet in the singleton behind
 * CSceneryGlobalVar::instance(). A typical case takes a text snapshot of the settings, rewrites
 * the lines that should change, works the dialog and compares a second snapshot, so an unwanted
 * change elsewhere fails too. A recorder answers the colour and folder prompts, and its answers
 * must be queued before the click that opens the prompt. The last case follows the values through
 * "scenery.ini" into a second settings object.
 */
#include "cdialogoption.h"
#include "cpromptrecorder.h"
#include "csceneryglobalvar.h"
#include "ctestinstall.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Pairs a member's name with a pointer to that member. The pointer is bound to no object, so
// s->*member reads or writes the same setting on whichever instance s is.
struct DoubleField
{
    const char* name;
    double CSceneryGlobalVar::*member;
};

// The snapshot walks this table, so a double left out of it can change without a test noticing.
// The text must match the names used in the data rows, because doubleField and expectValue search
// by it.
const DoubleField kDoubleFields[] = {
    {"refLatS", &CSceneryGlobalVar::refLatS},
    {"refLon", &CSceneryGlobalVar::refLon},
    {"centerLat", &CSceneryGlobalVar::centerLat},
    {"centerLon", &CSceneryGlobalVar::centerLon},
    {"cosRefLat", &CSceneryGlobalVar::cosRefLat},
    {"mapCenterLon", &CSceneryGlobalVar::mapCenterLon},
    {"mapCenterLat", &CSceneryGlobalVar::mapCenterLat},
    {"defPaveWidth", &CSceneryGlobalVar::defPaveWidth},
    {"defPaveRadius", &CSceneryGlobalVar::defPaveRadius},
    {"defLineRwy", &CSceneryGlobalVar::defLineRwy},
    {"defSideLineWidth", &CSceneryGlobalVar::defSideLineWidth},
    {"defSideLineInset", &CSceneryGlobalVar::defSideLineInset},
    {"defCenterLineWidth", &CSceneryGlobalVar::defCenterLineWidth},
    {"defCenterLightSpace", &CSceneryGlobalVar::defCenterLightSpace},
    {"defSideLightSpace", &CSceneryGlobalVar::defSideLightSpace},
    {"defSideLightOffset", &CSceneryGlobalVar::defSideLightOffset},
    {"defLightRadius", &CSceneryGlobalVar::defLightRadius},
    {"defNodeRadius", &CSceneryGlobalVar::defNodeRadius},
    {"defStepAngle", &CSceneryGlobalVar::defStepAngle},
};

// The same pairing for colours. It needs its own type because a pointer to a QColor member cannot
// share a field with a pointer to a double member.
struct ColorField
{
    const char* name;
    QColor CSceneryGlobalVar::*member;
};

// Names follow the pattern "penColor" or "brushColor" plus an item, and the tests build them that
// way: "Node" gives "penColorNode" and "brushColorNode". The Line and Mesh entries have no
// counterpart in kEditedItems, so they show whether the dialog leaves other colours alone.
const ColorField kColorFields[] = {
    {"penColorApron", &CSceneryGlobalVar::penColorApron},
    {"brushColorApron", &CSceneryGlobalVar::brushColorApron},
    {"penColorAxialLine", &CSceneryGlobalVar::penColorAxialLine},
    {"brushColorAxialLine", &CSceneryGlobalVar::brushColorAxialLine},
    {"penColorCenterLight", &CSceneryGlobalVar::penColorCenterLight},
    {"brushColorCenterLight", &CSceneryGlobalVar::brushColorCenterLight},
    {"penColorCenterLine", &CSceneryGlobalVar::penColorCenterLine},
    {"brushColorCenterLine", &CSceneryGlobalVar::brushColorCenterLine},
    {"penColorLine", &CSceneryGlobalVar::penColorLine},
    {"brushColorLine", &CSceneryGlobalVar::brushColorLine},
    {"penColorMesh", &CSceneryGlobalVar::penColorMesh},
    {"brushColorMesh", &CSceneryGlobalVar::brushColorMesh},
    {"penColorNode", &CSceneryGlobalVar::penColorNode},
    {"brushColorNode", &CSceneryGlobalVar::brushColorNode},
    {"penColorPavement", &CSceneryGlobalVar::penColorPavement},
    {"brushColorPavement", &CSceneryGlobalVar::brushColorPavement},
    {"penColorRunway", &CSceneryGlobalVar::penColorRunway},
    {"brushColorRunway", &CSceneryGlobalVar::brushColorRunway},
    {"penColorSelected", &CSceneryGlobalVar::penColorSelected},
    {"brushColorSelected", &CSceneryGlobalVar::brushColorSelected},
    {"penColorSideLight", &CSceneryGlobalVar::penColorSideLight},
    {"brushColorSideLight", &CSceneryGlobalVar::brushColorSideLight},
    {"penColorSideLine", &CSceneryGlobalVar::penColorSideLine},
    {"brushColorSideLine", &CSceneryGlobalVar::brushColorSideLine},
};

// The items whose colour the dialog edits, each with a pen and a brush colour.
const char* const kEditedItems[] = {"Apron",     "AxialLine", "CenterLine", "SideLine", "CenterLight",
                                    "SideLight", "Node",      "Pavement",   "Runway",   "Selected"};

struct BoolField
{
    const char* name;
    bool CSceneryGlobalVar::*member;
};

// No test expects a new value for these flags. They are in the snapshot so that an OK which
// altered one would show up.
const BoolField kBoolFields[] = {
    {"showCenterMarking", &CSceneryGlobalVar::showCenterMarking},
    {"showCenterLighting", &CSceneryGlobalVar::showCenterLighting},
    {"showSideMarking", &CSceneryGlobalVar::showSideMarking},
    {"showSideLighting", &CSceneryGlobalVar::showSideLighting},
    {"showNode", &CSceneryGlobalVar::showNode},
    {"showMesh", &CSceneryGlobalVar::showMesh},
    {"showBGImage", &CSceneryGlobalVar::showBGImage},
    {"showProperties", &CSceneryGlobalVar::showProperties},
    {"prop3DEnabled", &CSceneryGlobalVar::prop3DEnabled},
    {"defHasLighting", &CSceneryGlobalVar::defHasLighting},
    {"defHasMarking", &CSceneryGlobalVar::defHasMarking},
    {"defHasPolygon", &CSceneryGlobalVar::defHasPolygon},
};

// Turns a name from a data row into a member pointer by a linear search of kDoubleFields. An
// unknown name is a mistake in the test itself, so it ends the program instead of failing one row.
double CSceneryGlobalVar::*doubleField(const QString& name)
{
    for (const DoubleField& field : kDoubleFields) {
        if (name == QLatin1String(field.name))
            return field.member;
    }
    qFatal("no double setting named %s", qPrintable(name));
    // Not reached, since qFatal ends the program; it only gives the function a return value on
    // this path.
    return nullptr;
}

// The lookup over kColorFields. Callers use the result on the left of an assignment as well as for
// reading, as in s->*colorField(name) = color.
QColor CSceneryGlobalVar::*colorField(const QString& name)
{
    for (const ColorField& field : kColorFields) {
        if (name == QLatin1String(field.name))
            return field.member;
    }
    qFatal("no colour setting named %s", qPrintable(name));
    return nullptr;
}

// Gives two colours the same text only if alpha, channels and colour model agree. QColor(10, 200,
// 30) starts with "#ff0ac81e model 1", where ff is the default opaque alpha and 1 is the RGB
// model.
QString colorText(const QColor& color)
{
    // An invalid colour has its own text because name() would otherwise print it like a black one,
    // hiding a change from invalid to black.
    if (!color.isValid())
        return QStringLiteral("invalid");
    // The 16-bit channels and the colour model as well, so that a colour that only looks the same differs.
    return QStringLiteral("%1 model %2 rgba64 %3")
        .arg(color.name(QColor::HexArgb))
        .arg(int(color.spec()))
        .arg(quint64(color.rgba64()), 16, 16, QLatin1Char('0'));
}

// The address in hexadecimal. It shows whether a pointer was replaced, not whether the object
// behind it changed.
QString pointerText(const void* pointer)
{
    return QString::number(quintptr(pointer), 16);
}

// Every member of the settings object as "name=value", in a fixed order, so that a comparison
// names the first member that differs. The objects it points to are left out when comparing two
// settings objects, which have a database manager each.
QStringList snapshot(const CSceneryGlobalVar* s, bool withObjects = true)
{
    // The lines keep the table order and then the order written below, because the lists are
    // compared index by index. Two snapshots can only be compared if both used the same
    // withObjects value.
    QStringList out;
    // Seventeen significant digits tell any two different doubles apart, so the comparison is
    // exact: 12.3 is printed as 12.300000000000001, and a stored neighbour of it would fail.
    for (const DoubleField& field : kDoubleFields)
        out << QStringLiteral("%1=%2").arg(QLatin1String(field.name)).arg(s->*field.member, 0, 'g', 17);
    for (const ColorField& field : kColorFields)
        out << QStringLiteral("%1=%2").arg(QLatin1String(field.name), colorText(s->*field.member));
    for (const BoolField& field : kBoolFields)
        out << QStringLiteral("%1=%2").arg(QLatin1String(field.name)).arg(s->*field.member);
    out << QStringLiteral("country=%1").arg(s->country)
        << QStringLiteral("itemCounter=%1").arg(s->itemCounter)
        << QStringLiteral("object3DCounter=%1").arg(s->object3DCounter)
        << QStringLiteral("insertMode=%1").arg(int(s->insertMode));
    out << QStringLiteral("dirProject=") + s->dirProject.path()
        << QStringLiteral("dirWork=") + s->dirWork.path()
        << QStringLiteral("dirVantor=") + s->dirVantor.path();
    // These lines share the name "dbDir", so expectValue could only reach the first of them. A
    // test that expects another one to change needs distinct names here.
    const QDir* dbDirs[] = {&s->GENDB, &s->M3DDB, &s->OBJDB, &s->TXYDB, &s->WPTDB, &s->RTEDB, &s->OSMDB};
    for (const QDir* dir : dbDirs)
        out << QStringLiteral("dbDir=") + dir->path();
    out << QStringLiteral("connections=") +
               QStringList{s->connGEN, s->connM3D, s->connOBJ, s->connTXY, s->connWPT, s->connRTE, s->connOSM}
                   .join(QLatin1Char(','));
    // Addresses differ between two settings objects even when their values agree, so a comparison
    // across instances has to stop before them.
    if (!withObjects)
        return out;
    out << QStringLiteral("pointers=") +
               QStringList{pointerText(s->sqlMgr),       pointerText(s->swProperties),
                           pointerText(s->viewEdgeProp), pointerText(s->viewNodeProp),
                           pointerText(s->view3DProp),   pointerText(s->viewApronProp),
                           pointerText(s->viewSignProp), pointerText(s->lwDebug)}
                   .join(QLatin1Char(','));
    return out;
}

// Replaces the line of one member in a snapshot with the value it should now have.
void expectValue(QStringList& expected, const QString& name, const QString& value)
{
    // The "=" belongs to the prefix so that a name matches whole: "refLat" finds nothing instead
    // of overwriting the line of "refLatS".
    const QString prefix = name + QLatin1Char('=');
    for (QString& line : expected) {
        if (line.startsWith(prefix)) {
            line = prefix + value;
            // Stops at the first match, which is enough for names that occur once in the snapshot.
            return;
        }
    }
    // Without this a misspelt name would leave the expected list unchanged, and a test could pass
    // by checking that nothing happened.
    qFatal("no member named %s in the snapshot", qPrintable(name));
}

// Must format exactly as snapshot does, with 'g' and 17 digits, or equal values would compare as
// different text.
void expectValue(QStringList& expected, const QString& name, double value)
{
    expectValue(expected, name, QString::number(value, 'g', 17));
}

// Goes through colorText, as snapshot does, so the expected colour must match in alpha and colour
// model as well as in appearance.
void expectValue(QStringList& expected, const QString& name, const QColor& value)
{
    expectValue(expected, name, colorText(value));
}

// Finds a control by type and object name at any depth below the parent. It ends the program when
// there is none, because QVERIFY would return without a value and so cannot be used in a function
// that returns a pointer. The dialog keeps ownership of the result.
template <class T> T* child(QWidget& parent, const QString& name)
{
    T* widget = parent.findChild<T*>(name);
    if (!widget)
        qFatal("the options dialog has no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return widget;
}

// Selects a page the way a user does, by clicking the middle of its tab. The text must equal the
// tab's label exactly, accents included.
void clickTab(CDialogOption& dialog, const QString& text)
{
    QTabWidget* tabs = child<QTabWidget>(dialog, QStringLiteral("tabWidget"));
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == text) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            return;
        }
    }
    qFatal("no tab %s", qPrintable(text));
}

// Opens the colour prompt of one row. It selects the colour page first, so it works from whichever
// page is showing. The prompt is answered during the click, so the answer must already be queued.
void clickColorButton(CDialogOption& dialog, int row)
{
    clickTab(dialog, QStringLiteral("Couleur"));
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("pushButton_%1").arg(row)), Qt::LeftButton);
}

// Reads the colour the dialog displays for a row, which may be a pick that OK has not stored yet.
// Label and button share the row number: row 8 is label_8 and pushButton_8.
QColor swatchColor(CDialogOption& dialog, int row)
{
    return child<QLabel>(dialog, QStringLiteral("label_%1").arg(row))->palette().color(QPalette::Window);
}

QDoubleSpinBox* spinBox(CDialogOption& dialog, const QString& name)
{
    return child<QDoubleSpinBox>(dialog, name);
}

// button() returns null for a standard button that the box does not hold, so pass only one it has;
// the tests use Ok and Cancel.
void clickButton(CDialogOption& dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(child<QDialogButtonBox>(dialog, QStringLiteral("buttonBox"))->button(which),
                      Qt::LeftButton);
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    // Typing over the selection would be enough for a non-empty text, but an empty one sends no
    // key at all. Delete clears the field in that case too.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The recorder, also keeping the colour each colour dialog opened with.
class ColorRecorder : public CPromptRecorder
{
public:
    // One entry per colour prompt, in the order they opened, including the prompts that were
    // cancelled.
    QList<QColor> initialColors;

    QColor color(QWidget* parent, const QColor& initial, const QString& title) override
    {
        // Noted before the base class answers, so the start colour is kept whatever the answer is.
        initialColors << initial;
        return CPromptRecorder::color(parent, initial, title);
    }
};

// One test's world: an empty working folder, a recorder that answers every dialog, and the settings
// object, which is destroyed (and so written) before the working folder goes away.
struct World
{
    // Members are built in this order: the working folder first, then the recorder, and only then
    // the settings object. Moving settings up would create it before its folder is in place.
    CTestInstall install{false};
    ColorRecorder prompts;
    CSceneryGlobalVar* settings = CSceneryGlobalVar::instance();

    // A destructor's body runs before the members are destroyed, so the settings object goes while
    // install and prompts still exist. A dialog declared after the World is destroyed earlier
    // still, before the settings it works on.
    ~World() { CSceneryGlobalVar::destroyInstance(); }
};

// Non-default values everywhere the dialog reaches, with each edited brush already equal to its pen,
// so that OK without a change must keep them all.
void setNonDefaults(CSceneryGlobalVar* s, const QString& root)
{
    s->defPaveWidth = 75.5;
    s->defPaveRadius = 250;
    s->defLineRwy = 100;
    s->defSideLineWidth = 0.5;
    s->defSideLineInset = 3.5;
    s->defCenterLineWidth = 1.5;
    s->defCenterLightSpace = 150;
    s->defSideLightSpace = 200;
    s->defSideLightOffset = 12.5;
    s->defLightRadius = 1.5;
    s->defNodeRadius = 25;
    s->defStepAngle = 5;
    int shade = 10;
    for (const char* item : kEditedItems) {
        const QColor color(shade, 255 - shade, shade * 2, 200);
        s->*colorField(QStringLiteral("penColor%1").arg(QLatin1String(item))) = color;
        s->*colorField(QStringLiteral("brushColor%1").arg(QLatin1String(item))) = color;
        shade += 20;
    }
    // Neither of these two belongs to an item the dialog edits, so OK has to leave them exactly as
    // set here.
    s->penColorLine = QColor(1, 2, 3);
    s->brushColorMesh = QColor(4, 5, 6);
    s->dirProject.setPath(root);
    // A folder that does not exist, so OK must keep the path as it is and not replace or drop it.
    s->dirWork.setPath(root + QStringLiteral("/no such folder"));
    s->country = 12;
    s->showProperties = true;
}

// The largest and smallest values the boxes must hold.
void setRangeEdges(CSceneryGlobalVar* s)
{
    // Each box gets one end of its range, not both. These values must come through OK unchanged,
    // whereas a step beyond is clamped: a step angle of 90 stays, but 120 becomes 90 in
    // outOfRangeValuesAreClamped.
    s->defPaveWidth = 1000;
    s->defPaveRadius = 0;
    s->defLineRwy = 10000;
    s->defSideLineWidth = 0;
    s->defSideLineInset = 1000;
    s->defCenterLineWidth = 1000;
    s->defCenterLightSpace = 1;
    s->defSideLightSpace = 10000;
    s->defSideLightOffset = 0;
    s->defLightRadius = 1000;
    s->defNodeRadius = 0;
    s->defStepAngle = 90;
}

} // namespace

// Qt Test calls the private slots by name. A slot ending in _data fills a table first, and the
// slot without the suffix then runs once per row, reading the row with QFETCH. Column names and
// types must therefore agree between the two. The tests share no settings, since each run builds
// its own and destroys it at the end.
class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void opensOnFolderTab();
    void okWithoutChangeKeepsEverySetting_data();
    void okWithoutChangeKeepsEverySetting();
    void okMakesEachBrushItsPen();
    void okStoresEachSpinBox_data();
    void okStoresEachSpinBox();
    void outOfRangeValuesAreClamped_data();
    void outOfRangeValuesAreClamped();
    void colorRowStoresPenAndBrush_data();
    void colorRowStoresPenAndBrush();
    void cancelledColorKeepsColor();
    void closingWithoutOkChangesNothing_data();
    void closingWithoutOkChangesNothing();
    void folders_data();
    void folders();
    void folderPickerStartFolder_data();
    void folderPickerStartFolder();
    void valuesReachIniAndComeBack();
};

void TestOptions::opensOnFolderTab()
{
    // Must come before the dialog, so that the settings singleton is first created inside the
    // test's own folder.
    World world;
    CDialogOption dialog;
    QTabWidget* tabs = child<QTabWidget>(dialog, QStringLiteral("tabWidget"));
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas between the braces.
    QCOMPARE(texts, (QStringList{"Couleur", "Taxiway", "Répertoire"}));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Répertoire"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
}

void TestOptions::okWithoutChangeKeepsEverySetting_data()
{
    QTest::addColumn<QString>("preset");
    // The "defaults" row matches no branch in the test and leaves the settings as loaded. It can
    // only pass if the edited items start with equal pens and brushes, since OK copies the pen to
    // the brush.
    QTest::newRow("defaults") << "defaults";
    QTest::newRow("non-default values") << "non-default";
    QTest::newRow("edges of the ranges") << "edges";
    QTest::newRow("invalid colours") << "invalid colours";
}

void TestOptions::okWithoutChangeKeepsEverySetting()
{
    QFETCH(QString, preset);
    World world;
    CSceneryGlobalVar* s = world.settings;
    if (preset == QLatin1String("non-default")) {
        setNonDefaults(s, world.install.root());
    } else if (preset == QLatin1String("edges")) {
        setRangeEdges(s);
    } else if (preset == QLatin1String("invalid colours")) {
        // What a broken colour text in "scenery.ini" gives.
        s->penColorNode = QColor();
        s->brushColorNode = QColor();
    }
    // Taken before the dialog is constructed, so a change made while it loads its controls would
    // count as well as one made by OK.
    const QStringList before = snapshot(s);

    CDialogOption dialog;
    dialog.show();
    // Waits until the window system shows the window, so that the simulated clicks land on widgets
    // that are laid out. On a timeout the test fails here.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickButton(dialog, QDialogButtonBox::Ok);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(snapshot(s), before);
    // Pressing OK must not open a prompt of its own, not even for a missing folder or an invalid
    // colour.
    QCOMPARE(world.prompts.asked.size(), 0);
}

void TestOptions::okMakesEachBrushItsPen()
{
    World world;
    CSceneryGlobalVar* s = world.settings;
    // Taken before the colours are set, so the list is patched by hand below and does not depend
    // on what the settings return.
    QStringList expected = snapshot(s);
    int shade = 0;
    for (const char* item : kEditedItems) {
        const QString pen = QStringLiteral("penColor%1").arg(QLatin1String(item));
        // The pen has the shade in red and the brush in blue. For AxialLine the shade is 25, so
        // the pen is (25, 100, 200) and the brush (200, 100, 25); after OK both must be (25, 100,
        // 200). A copy in the other direction would fail.
        const QColor penColor(shade, 100, 200);
        s->*colorField(pen) = penColor;
        s->*colorField(QStringLiteral("brushColor%1").arg(QLatin1String(item))) = QColor(200, 100, shade);
        expectValue(expected, pen, penColor);
        expectValue(expected, QStringLiteral("brushColor%1").arg(QLatin1String(item)), penColor);
        shade += 25;
    }

    CDialogOption dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickButton(dialog, QDialogButtonBox::Ok);

    // Line and Mesh are not edited here: the Mesh brush stays white under its black pen.
    QCOMPARE(snapshot(s), expected);
}

// clang-format off
void TestOptions::okStoresEachSpinBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("member");
    QTest::addColumn<double>("value");
    // Each row ties a box to the one member it must store. The value has to differ from the
    // member's default, or the row would pass even if OK stored nothing.
    QTest::newRow("Largeur taxiway") << "doubleSpinBox_1" << "defPaveWidth" << 75.5;
    QTest::newRow("Rayon congé") << "doubleSpinBox_2" << "defPaveRadius" << 250.0;
    // Box 12 stands third, out of numerical order. Its value needs two decimals, which this box
    // keeps, while defPaveWidth is rounded to one, as the clamping rows show.
    QTest::newRow("Longueur ligne sur piste") << "doubleSpinBox_12" << "defLineRwy" << 1234.56;
    QTest::newRow("Largeur ligne latérale") << "doubleSpinBox_3" << "defSideLineWidth" << 0.5;
    QTest::newRow("Décalage ligne latérale") << "doubleSpinBox_4" << "defSideLineInset" << 3.5;
    QTest::newRow("Largeur ligne centrale") << "doubleSpinBox_5" << "defCenterLineWidth" << 2.5;
    QTest::newRow("Espacement éclairage central") << "doubleSpinBox_6" << "defCenterLightSpace" << 150.0;
    QTest::newRow("Espacement éclairage latéral") << "doubleSpinBox_7" << "defSideLightSpace" << 400.0;
    QTest::newRow("Décalage éclairage latéral") << "doubleSpinBox_8" << "defSideLightOffset" << 7.5;
    QTest::newRow("Diamètre éclairage") << "doubleSpinBox_9" << "defLightRadius" << 3.5;
    QTest::newRow("Diamètre noeud") << "doubleSpinBox_10" << "defNodeRadius" << 15.0;
    QTest::newRow("Angle courbure") << "doubleSpinBox_11" << "defStepAngle" << 45.0;
}
// clang-format on

void TestOptions::okStoresEachSpinBox()
{
    QFETCH(QString, box);
    QFETCH(QString, member);
    QFETCH(double, value);
    World world;
    CSceneryGlobalVar* s = world.settings;
    const QStringList before = snapshot(s);
    // Only one line of the copy is rewritten, so a box wired to the wrong member fails twice: its
    // own member is unchanged and another one is not.
    QStringList expected = before;
    expectValue(expected, member, value);

    CDialogOption dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickTab(dialog, QStringLiteral("Taxiway"));
    QDoubleSpinBox* spin = spinBox(dialog, box);
    // The box shows the setting it stands for.
    QCOMPARE(spin->value(), s->*doubleField(member));
    // Sets the value directly instead of typing it, so the number format of the locale plays no
    // part.
    spin->setValue(value);
    QCOMPARE(snapshot(s), before); // nothing reaches the settings before OK
    clickButton(dialog, QDialogButtonBox::Ok);

    QCOMPARE(snapshot(s), expected);
}

void TestOptions::outOfRangeValuesAreClamped_data()
{
    // "held" is written straight into the settings, past the box, and "stored" is what OK must
    // leave there.
    QTest::addColumn<QString>("member");
    QTest::addColumn<double>("held");
    QTest::addColumn<double>("stored");
    // The lower limit of this box is 1, not 0, so 0 is raised to 1.
    QTest::newRow("step angle of 0") << "defStepAngle" << 0.0 << 1.0;
    QTest::newRow("step angle above a quarter turn") << "defStepAngle" << 120.0 << 90.0;
    QTest::newRow("light spacing of 0") << "defCenterLightSpace" << 0.0 << 1.0;
    QTest::newRow("runway line beyond 10000 ft") << "defLineRwy" << 20000.0 << 10000.0;
    QTest::newRow("negative width") << "defPaveWidth" << -5.0 << 0.0;
    QTest::newRow("radius beyond 1000 ft") << "defNodeRadius" << 1500.0 << 1000.0;
    // Rounded, not clamped: the box holds one decimal, so 12.34 comes back as 12.3. The runway
    // line box holds two, so 1.234 in the next row comes back as 1.23.
    QTest::newRow("more decimals than the box shows") << "defPaveWidth" << 12.34 << 12.3;
    QTest::newRow("more decimals on the runway line") << "defLineRwy" << 1.234 << 1.23;
}

void TestOptions::outOfRangeValuesAreClamped()
{
    QFETCH(QString, member);
    QFETCH(double, held);
    QFETCH(double, stored);
    World world;
    CSceneryGlobalVar* s = world.settings;
    // The box limits the value when the dialog loads it, and OK writes the box's value back. An
    // out-of-range setting is thus corrected by OK alone, without any editing.
    s->*doubleField(member) = held;
    // Contains the held value until the next line replaces it with the stored one, so the other
    // members are expected to stay as they are.
    QStringList expected = snapshot(s);
    expectValue(expected, member, stored);

    CDialogOption dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickButton(dialog, QDialogButtonBox::Ok);

    QCOMPARE(snapshot(s), expected);
}

void TestOptions::colorRowStoresPenAndBrush_data()
{
    // The number that ends the names of the row's button and swatch, counted from 1.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("item"); // empty for a spare row
    QTest::newRow("Aire de stationnement") << 1 << "Apron";
    QTest::newRow("Ligne axiale") << 2 << "AxialLine";
    QTest::newRow("Marquage au sol central") << 3 << "CenterLine";
    QTest::newRow("Marquage au sol latéral") << 4 << "SideLine";
    QTest::newRow("Eclairage central") << 5 << "CenterLight";
    QTest::newRow("Eclairage lateral") << 6 << "SideLight";
    QTest::newRow("Dessin node") << 7 << "Node";
    QTest::newRow("Revêtement sol taxiway") << 8 << "Pavement";
    QTest::newRow("Revêtement sol piste") << 9 << "Runway";
    QTest::newRow("Objet sélectionné") << 10 << "Selected";
    // Rows 11 to 14 have a button and a swatch but no setting behind them. The empty item tells
    // the test to expect no stored change.
    QTest::newRow("spare row 11") << 11 << "";
    QTest::newRow("spare row 12") << 12 << "";
    QTest::newRow("spare row 13") << 13 << "";
    QTest::newRow("spare row 14") << 14 << "";
}

void TestOptions::colorRowStoresPenAndBrush()
{
    QFETCH(int, row);
    QFETCH(QString, item);
    World world;
    CSceneryGlobalVar* s = world.settings;
    setNonDefaults(s, world.install.root());
    const QColor picked(12, 34, 56);
    const QStringList before = snapshot(s);
    QStringList expected = before;
    // A spare row skips this, so its expected list equals the one from before: the pick may colour
    // the swatch but must not be stored.
    if (!item.isEmpty()) {
        expectValue(expected, QStringLiteral("penColor") + item, picked);
        expectValue(expected, QStringLiteral("brushColor") + item, picked);
    }
    QList<QColor> swatchesBefore;
    CDialogOption dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Rows count from 1 and the list from 0, so row 8 is read back as at(7). The check after the
    // click uses these to show that only the clicked swatch changed.
    for (int other = 1; other <= 14; ++other)
        swatchesBefore << swatchColor(dialog, other);

    world.prompts.colors.enqueue(picked);
    clickColorButton(dialog, row);

    // Checked before the start colour, so that a click which opened no prompt, or two, is reported
    // as such.
    QCOMPARE(world.prompts.count(QStringLiteral("color")), 1);
    // A named row's dialog starts from the colour in use, a spare row's from the side line's.
    const QColor start =
        item.isEmpty() ? s->penColorSideLine : s->*colorField(QStringLiteral("penColor") + item);
    QCOMPARE(world.prompts.initialColors, QList<QColor>{start});
    for (int other = 1; other <= 14; ++other)
        QCOMPARE(swatchColor(dialog, other), other == row ? picked : swatchesBefore.at(other - 1));
    QCOMPARE(snapshot(s), before); // the pick stays in the dialog until OK
    clickButton(dialog, QDialogButtonBox::Ok);

    QCOMPARE(snapshot(s), expected);
}

void TestOptions::cancelledColorKeepsColor()
{
    World world;
    CSceneryGlobalVar* s = world.settings;
    const QColor first(200, 10, 10);
    const QColor before = s->penColorPavement;

    CDialogOption dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    world.prompts.colors.enqueue(QColor()); // the user cancels the colour dialog
    clickColorButton(dialog, 8);
    // A cancelled prompt returns an invalid colour, which must not be taken as a pick; the swatch
    // still shows the stored pavement colour.
    QCOMPARE(swatchColor(dialog, 8), before);
    // Answers are used in the order queued: the next click picks first, and the one after it is
    // cancelled. That cancel must keep the earlier pick in the swatch and not fall back to the
    // stored colour.
    world.prompts.colors.enqueue(first);
    world.prompts.colors.enqueue(QColor());
    clickColorButton(dialog, 8);
    clickColorButton(dialog, 8);
    QCOMPARE(world.prompts.count(QStringLiteral("color")), 3);
    // Each dialog starts from the stored colour, not from the pick still waiting for OK.
    QCOMPARE(world.prompts.initialColors, (QList<QColor>{before, before, before}));
    QCOMPARE(swatchColor(dialog, 8), first);
    clickButton(dialog, QDialogButtonBox::Ok);

    // OK stores the last accepted pick for both pen and brush, although the last prompt was
    // cancelled.
    QCOMPARE(s->penColorPavement, first);
    QCOMPARE(s->brushColorPavement, first);
}

void TestOptions::closingWithoutOkChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window closed") << "close";
}

void TestOptions::closingWithoutOkChangesNothing()
{
    QFETCH(QString, how);
    World world;
    CSceneryGlobalVar* s = world.settings;
    setNonDefaults(s, world.install.root());
    const QStringList before = snapshot(s);

    CDialogOption dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Touches all fourteen rows, the spare ones included. Each pick is queued just before its own
    // click, so none is left over for the next row.
    for (int row = 1; row <= 14; ++row) {
        world.prompts.colors.enqueue(QColor(row, row, row));
        clickColorButton(dialog, row);
    }
    clickTab(dialog, QStringLiteral("Taxiway"));
    // An offset from the minimum, so the value suits boxes with different ranges: a box starting
    // at 0 gets 3, one starting at 1 gets 4.
    for (QDoubleSpinBox* spin : dialog.findChildren<QDoubleSpinBox*>())
        spin->setValue(spin->minimum() + 3);
    clickTab(dialog, QStringLiteral("Répertoire"));
    world.prompts.directories.enqueue(world.install.workDir());
    QTest::mouseClick(child<QToolButton>(dialog, QStringLiteral("toolButton_3")), Qt::LeftButton);
    typeInto(child<QLineEdit>(dialog, QStringLiteral("lineEdit_4")), QStringLiteral("/typed/by/hand"));
    // Separates two causes of failure: a difference here means that editing wrote to the settings,
    // a difference at the end means that closing did.
    QCOMPARE(snapshot(s), before);

    if (how == QLatin1String("cancel"))
        clickButton(dialog, QDialogButtonBox::Cancel);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();

    // Rejected is also the result of a dialog that has not finished, so the visibility check below
    // is what proves that it closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(snapshot(s), before);
}

// clang-format off
void TestOptions::folders_data()
{
    QTest::addColumn<QString>("button"); // the "..." button clicked, or empty
    QTest::addColumn<QString>("picked"); // the folder chosen, or empty for a cancelled picker
    QTest::addColumn<QString>("edit");   // the line edit typed into, or empty
    QTest::addColumn<QString>("typed");
    // True presses OK and false presses Cancel, after the folder has been picked or typed.
    QTest::addColumn<bool>("ok");
    // Title expected on the folder picker; empty in the typed rows, where no picker opens and
    // nothing is compared with it.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("member"); // "dirProject" or "dirWork"
    // Whether the member must take the new path. False both for Cancel after a pick and for OK
    // after a cancelled picker.
    QTest::addColumn<bool>("changes");

    const QString project = QStringLiteral("Sélectionner le répertoire de projets");
    const QString work = QStringLiteral("Sélectionner le répertoire du projet actuel");
    QTest::newRow("project folder picked, OK")
        << "toolButton_3" << "/picked/projects" << "" << "" << true << project << "dirProject" << true;
    QTest::newRow("project folder picked, Cancel")
        << "toolButton_3" << "/picked/projects" << "" << "" << false << project << "dirProject" << false;
    QTest::newRow("project picker cancelled, OK")
        << "toolButton_3" << "" << "" << "" << true << project << "dirProject" << false;
    QTest::newRow("work folder picked, OK")
        << "toolButton_4" << "/picked/work" << "" << "" << true << work << "dirWork" << true;
    QTest::newRow("work folder picked, Cancel")
        << "toolButton_4" << "/picked/work" << "" << "" << false << work << "dirWork" << false;
    QTest::newRow("project folder typed, OK")
        << "" << "" << "lineEdit_3" << "/typed/projects" << true << "" << "dirProject" << true;
    // OK accepts a typed path as it is, without asking whether the folder exists.
    QTest::newRow("missing work folder typed, OK")
        << "" << "" << "lineEdit_4" << "/no/such/folder" << true << "" << "dirWork" << true;
}
// clang-format on

void TestOptions::folders()
{
    QFETCH(QString, button);
    QFETCH(QString, picked);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, caption);
    QFETCH(QString, member);
    QFETCH(bool, changes);
    World world;
    CSceneryGlobalVar* s = world.settings;
    // Gives both folders known starting values, so a row that changes one of them also shows that
    // the other stays.
    s->dirProject.setPath(world.install.root());
    s->dirWork.setPath(world.install.workDir());
    QStringList expected = snapshot(s);
    // A row fills either picked or typed, so whichever is not empty is the new path. "project
    // folder picked, OK" expects the line "dirProject=/picked/projects".
    if (changes)
        expectValue(expected, member, picked.isEmpty() ? typed : picked);

    CDialogOption dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (!button.isEmpty()) {
        // With nothing queued the recorder acts as a user who cancels the picker, so that row
        // leaves the queue empty.
        if (!picked.isEmpty())
            world.prompts.directories.enqueue(picked);
        QTest::mouseClick(child<QToolButton>(dialog, button), Qt::LeftButton);
        // Returns from the test when no picker was opened, so the result of last() on the next
        // line is not used without a prompt behind it.
        QCOMPARE(world.prompts.count(QStringLiteral("directory")), 1);
        QCOMPARE(world.prompts.last(QStringLiteral("directory"))->title, caption);
    }
    if (!edit.isEmpty())
        typeInto(child<QLineEdit>(dialog, edit), typed);
    clickButton(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);

    QCOMPARE(snapshot(s), expected);
}

// clang-format off
void TestOptions::folderPickerStartFolder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text"); // "<root>" and "<work>" stand for the test's folders
    // True when the picker must open in the typed folder, false when it must fall back to the
    // application's own folder.
    QTest::addColumn<bool>("startsThere");
    QTest::newRow("existing project folder") << "toolButton_3" << "lineEdit_3" << "<root>" << true;
    QTest::newRow("existing work folder") << "toolButton_4" << "lineEdit_4" << "<work>" << true;
    QTest::newRow("missing folder") << "toolButton_3" << "lineEdit_3" << "<root>/missing" << false;
    QTest::newRow("a file, not a folder") << "toolButton_4" << "lineEdit_4" << "<root>/file.txt" << false;
    QTest::newRow("empty text") << "toolButton_3" << "lineEdit_3" << "" << false;
    // Relies on a platform without drive letters, where "c:/" is just the name of a folder that
    // does not exist.
    QTest::newRow("Windows drive") << "toolButton_4" << "lineEdit_4" << "c:/" << false;
}
// clang-format on

void TestOptions::folderPickerStartFolder()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(bool, startsThere);
    World world;
    text.replace(QStringLiteral("<work>"), world.install.workDir());
    text.replace(QStringLiteral("<root>"), world.install.root());
    // Gives the "<root>/file.txt" row a path that exists but is no folder, so a check for mere
    // existence would not be enough to pass. The other rows ignore the file.
    QFile file(world.install.path(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    CDialogOption dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Typed but not confirmed with OK, so the picker's start folder has to come from the text in
    // the field and not from the stored setting.
    typeInto(child<QLineEdit>(dialog, edit), text);
    // No answer is queued, so the picker counts as cancelled; only the folder it started in
    // matters here.
    QTest::mouseClick(child<QToolButton>(dialog, button), Qt::LeftButton);

    const CPromptRecorder::Asked* asked = world.prompts.last(QStringLiteral("directory"));
    QVERIFY(asked);
    // For "<root>/missing" the recorded start folder must be the application's folder, while for
    // "<root>" it must be the text just as typed.
    QCOMPARE(asked->text, startsThere ? text : QCoreApplication::applicationDirPath());
    // The cancelled picker leaves the text as it was.
    QCOMPARE(child<QLineEdit>(dialog, edit)->text(), text);
}

void TestOptions::valuesReachIniAndComeBack()
{
    // Built by hand instead of with World, because this test destroys the settings object halfway
    // and World's settings pointer would then point to a deleted object.
    CTestInstall install(false);
    CPromptRecorder prompts;
    // Declared after install and prompts and therefore destroyed before them. Its destructor also
    // runs when a failed check returns early, so the settings object does not outlive its folder.
    struct DestroyFirst
    {
        ~DestroyFirst() { CSceneryGlobalVar::destroyInstance(); }
    } destroyFirst;
    const QColor picked(10, 200, 30);
    const QString projects = install.root();
    {
        // The block ends the dialog's life before the settings object it works on is destroyed
        // further down.
        CDialogOption dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        prompts.colors.enqueue(picked);
        clickColorButton(dialog, 8);
        clickTab(dialog, QStringLiteral("Taxiway"));
        spinBox(dialog, QStringLiteral("doubleSpinBox_6"))->setValue(150);
        // Uses both decimals of this box, so rounding on the way into the file or back would show.
        spinBox(dialog, QStringLiteral("doubleSpinBox_12"))->setValue(2500.25);
        spinBox(dialog, QStringLiteral("doubleSpinBox_11"))->setValue(30);
        clickTab(dialog, QStringLiteral("Répertoire"));
        prompts.directories.enqueue(projects);
        QTest::mouseClick(child<QToolButton>(dialog, QStringLiteral("toolButton_3")), Qt::LeftButton);
        typeInto(child<QLineEdit>(dialog, QStringLiteral("lineEdit_4")), install.workDir());
        clickButton(dialog, QDialogButtonBox::Ok);
    }
    // Only the shutdown of the settings object writes the file.
    QVERIFY(!QFile::exists(QStringLiteral("scenery.ini")));
    // Taken while the first object still exists. Pointers are left out because the second object
    // will have its own.
    const QStringList stored = snapshot(CSceneryGlobalVar::instance(), false);
    // Writes the file, which the checks below then read. The stored list is a separate copy of
    // text, so it stays valid.
    CSceneryGlobalVar::destroyInstance();

    {
        // A separate reader on the relative path, to check the file itself under its group and key
        // names. Without it, a save and a load that share the same wrong key would still agree.
        // The block closes it before the settings are loaded again.
        QSettings ini(QStringLiteral("scenery.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("color/penColorPavement")).value<QColor>(), picked);
        QCOMPARE(ini.value(QStringLiteral("color/brushColorPavement")).value<QColor>(), picked);
        QCOMPARE(ini.value(QStringLiteral("taxiway/defCenterLightSpace")).toDouble(), 150.0);
        QCOMPARE(ini.value(QStringLiteral("taxiway/defLineRwy")).toDouble(), 2500.25);
        QCOMPARE(ini.value(QStringLiteral("taxiway/defStepAngle")).toDouble(), 30.0);
        QCOMPARE(ini.value(QStringLiteral("directory/dirProject")).toString(), projects);
        QCOMPARE(ini.value(QStringLiteral("directory/dirWork")).toString(), install.workDir());
    }

    // The previous object is gone, so this creates a new one, which has to get its values from the
    // file.
    CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    // Compares all values, not just the edited ones, so a setting that is lost or altered by
    // saving and loading fails here.
    QCOMPARE(snapshot(s, false), stored);
    {
        // Opened again, the dialog shows what the first OK stored.
        CDialogOption dialog;
        // This dialog is never shown: its controls must hold the stored values as soon as it is
        // constructed.
        QCOMPARE(spinBox(dialog, QStringLiteral("doubleSpinBox_6"))->value(), 150.0);
        QCOMPARE(spinBox(dialog, QStringLiteral("doubleSpinBox_12"))->value(), 2500.25);
        QCOMPARE(swatchColor(dialog, 8), picked);
        QCOMPARE(child<QLineEdit>(dialog, QStringLiteral("lineEdit_3"))->text(), projects);
    }
}

// Supplies main() with the application object that the widgets need. The .moc include has to stay
// after the class, because Q_OBJECT is used in a .cpp file and the generated code needs the full
// class definition.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
