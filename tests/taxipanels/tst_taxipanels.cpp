/*
 * Drives each property panel against items built in code and checks both directions: what the
 * widgets show, and what merely showing or editing writes back into the item. Every test row gets
 * its own settings object from init(), because latitudes and longitudes are computed from the
 * reference point held there. The items come from Plan or from the helpers below, a panel receives
 * one through setItem(), and the test then reads the widgets and the item's fields. A rebuild of
 * the drawing is detected by planting a marker in an edge's outline beforehand. Where the item
 * vanishes, snapshots of the panel's fields and of the scene show that later edits reach nothing.
 */
#include "../taxiitems/planfixture.h"
#include "capron.h"
#include "ctaxiscene.h"
#include "ctaxisign.h"
#include "ctestinstall.h"
#include "cviewapronprop.h"
#include "cviewedgeprop.h"
#include "cviewnodeprop.h"
#include "cviewsignprop.h"
#include "ui_cviewapronprop.h"
#include "ui_cviewedgeprop.h"
#include "ui_cviewnodeprop.h"
#include "ui_cviewsignprop.h"

#include <QCheckBox>
#include <QSlider>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

// The four property panels of the 2D plan, each on its own with its items in a bare scene: what a
// panel shows, what its refresh writes back into the item and what it must leave alone, the user's
// edits, a retranslation, and the item going away under a panel.
class TestTaxiPanels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each data row, not just once per test
    // function, so a row may change the reference point without affecting the next.
    void init();
    void cleanup();

    // A slot named like a test plus _data fills that test's table; the test then runs once per row
    // and reads the row with QFETCH, whose names and types must match the columns.
    void nodeFeedback_data();
    void nodeFeedback();
    void nodePosition_data();
    void nodePosition();
    void nodeTypeChoice_data();
    void nodeTypeChoice();
    void nodeTypeSurvivesRetranslation_data();
    void nodeTypeSurvivesRetranslation();

    void edgeFeedback_data();
    void edgeFeedback();
    void edgeTexts_data();
    void edgeTexts();
    void edgeShowsRunwayEnds();
    void edgeFlagClicks_data();
    void edgeFlagClicks();

    void runwayShownChangesNothing_data();
    void runwayShownChangesNothing();

    void signShows_data();
    void signShows();
    void signFeedback_data();
    void signFeedback();
    void signSlider_data();
    void signSlider();

    void apronShows_data();
    void apronShows();
    void apronOffsetMovesHandles_data();
    void apronOffsetMovesHandles();

    void itemGoneEmptiesPanel_data();
    void itemGoneEmptiesPanel();

    void positionsAcrossThePlan_data();
    void positionsAcrossThePlan();

private:
    // Takes arcseconds, south and west negative. A test that needs another place calls it before
    // the panel is given its item, since the texts are computed then.
    void setReference(double latArcsec, double lonArcsec);

    std::unique_ptr<CTestInstall> m_install;
    // Borrowed from the singleton, never deleted through this pointer; valid only between init()
    // and cleanup().
    CSceneryGlobalVar* m_settings = nullptr;
};

namespace {

// A corner no junction computes: it tells whether a node's geometry was rebuilt.
const QPointF kMarker(-987654, 123456);

// Plan y grows to the south, hence the minus sign: from 180000, a point at y = -500 lies 500 ft
// north and gives 180004.937.
double latOf(const CSceneryGlobalVar* s, const QPointF& p)
{
    return s->refLatS - p.y() / FEET_PER_ARCSEC;
}

// An arcsecond of longitude covers fewer feet away from the equator, so the distance is scaled by
// cosRefLat. The result is wrapped into one turn of 1296000 arcsec: at 50°N with the reference on
// the meridian, x = -1000 is 15.362 arcsec west and gives 1295984.638.
double lonOf(const CSceneryGlobalVar* s, const QPointF& p)
{
    return arcsecZeroToTurn(s->refLon + p.x() / (FEET_PER_ARCSEC * s->cosRefLat));
}

// A runway whose record puts its ends at these plan positions around the current reference point.
CRunway* addRunway(QGraphicsScene& scene, const QPointF& highEnd, const QPointF& lowEnd, int widthFeet)
{
    // The reference point is read at the time of the call, so it must already be the one the test
    // wants. The fixture's runwayRecord() differs here: it assumes a reference at (0, 0) and a
    // cosine of 1.
    const CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    QSqlRecord record;
    // The highest column written below is 44. QSqlRecord ignores setValue() on an index it does
    // not hold, so a shorter record would silently lose the low end.
    for (int i = 0; i < 45; ++i)
        record.append(QSqlField(QStringLiteral("c%1").arg(i), QVariant::String));
    record.setValue(3, widthFeet);
    // Columns 13 to 15 describe the high end, which becomes the runway's first node; 42 to 44
    // describe the low end, its last node. Tests that pick an end by highEnd rely on this order.
    record.setValue(13, QStringLiteral("36"));
    record.setValue(14, latOf(s, highEnd));
    record.setValue(15, lonOf(s, highEnd));
    record.setValue(42, QStringLiteral("18"));
    record.setValue(43, latOf(s, lowEnd));
    record.setValue(44, lonOf(s, lowEnd));
    auto* runway = new CRunway(record);
    // The end nodes come with the runway but are separate scene items, so each is added by itself.
    // From then on the scene owns all three.
    scene.addItem(runway);
    scene.addItem(runway->first);
    scene.addItem(runway->last);
    return runway;
}

CApron* addApron(QGraphicsScene& scene, int type)
{
    // A right triangle with its corners at plan positions. The apron's own position stays (0, 0),
    // so a later pos() is exactly the offset it was moved by.
    auto* apron = new CApron;
    apron->type = type;
    for (const QPointF& corner : {QPointF(0, 0), QPointF(100, 0), QPointF(0, 100)})
        apron->addVertex(corner);
    // The outline is derived from the vertices, so this comes after the last corner has been
    // added.
    apron->polygonFromVertices();
    scene.addItem(apron);
    return apron;
}

// The fields that do not hold what the panel shows before its first item.
QStringList filledFields(const QWidget* panel)
{
    // Object names are collected instead of a yes or no, so that a failed comparison lists the
    // widgets that kept a value.
    QStringList filled;
    for (const QLineEdit* edit : panel->findChildren<QLineEdit*>()) {
        // A spin box's own line edit shows its value, which is looked at below.
        if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) && !edit->text().isEmpty())
            filled << edit->objectName();
    }
    // Zero counts as empty for numbers. QDoubleSpinBox and QSpinBox share only an abstract base
    // without value(), so each needs its own pass.
    for (const QDoubleSpinBox* box : panel->findChildren<QDoubleSpinBox*>()) {
        if (box->value() != 0)
            filled << box->objectName();
    }
    for (const QSpinBox* box : panel->findChildren<QSpinBox*>()) {
        if (box->value() != 0)
            filled << box->objectName();
    }
    for (const QCheckBox* box : panel->findChildren<QCheckBox*>()) {
        if (box->isChecked())
            filled << box->objectName();
    }
    for (const QSlider* slider : panel->findChildren<QSlider*>()) {
        if (slider->value() != 0)
            filled << slider->objectName();
    }
    return filled;
}

// Every edit a user can make in a panel, as the widgets report it.
void editEverything(QWidget* panel)
{
    // A spin box reports a change only when its value really differs, hence a step from the
    // current value: an emptied box goes from 0 to 37, or to its maximum if that is lower.
    for (QDoubleSpinBox* box : panel->findChildren<QDoubleSpinBox*>())
        box->setValue(box->value() + 37);
    for (QSpinBox* box : panel->findChildren<QSpinBox*>())
        box->setValue(box->value() + 37);
    // click() emits clicked() as a mouse would; setChecked() would emit only toggled() and miss a
    // slot bound to the click.
    for (QCheckBox* box : panel->findChildren<QCheckBox*>())
        box->click();
    // For a combo box without entries this gives index -1, which Qt takes as no selection.
    for (QComboBox* combo : panel->findChildren<QComboBox*>())
        combo->setCurrentIndex(combo->count() - 1);
    for (QSlider* slider : panel->findChildren<QSlider*>()) {
        // sliderMoved() is emitted only while the slider is held down, so a drag has to be acted
        // out: press, move, release. A plain setValue() on a released slider would not emit it.
        slider->setSliderDown(true);
        slider->setSliderPosition(slider->value() + 37);
        slider->setSliderDown(false);
    }
}

// What the panels could change in the items of a scene.
QStringList itemStates(const QGraphicsScene& scene)
{
    // One line of text per item, so two snapshots can be compared as lists and a difference can be
    // read in the failure message.
    QStringList states;
    // A fixed stacking order is needed because the lists are compared position by position; an
    // added or removed item also shows as a difference in length.
    for (const QGraphicsItem* item : scene.items(Qt::AscendingOrder)) {
        // Four decimals are finer than the rounding the panels apply, which is to whole feet or to
        // two decimals, so a position written back by a panel is visible here.
        QString state = QStringLiteral("%1 %2").arg(item->data(1).toInt()).arg(pointText(item->scenePos()));
        if (const auto* node = dynamic_cast<const CNode*>(item))
            state += QStringLiteral(" r%1 l%2 t%3").arg(node->radius).arg(node->lineRwy).arg(node->type);
        // A runway is an edge too, so the cast also succeeds for it and its width and flags enter
        // the snapshot.
        if (const auto* edge = dynamic_cast<const CEdge*>(item))
            state += QStringLiteral(" w%1 %2%3%4%5%6")
                         .arg(edge->width)
                         .arg(edge->hasPolygon)
                         .arg(edge->hasSideMarking)
                         .arg(edge->hasCenterMarking)
                         .arg(edge->hasSideLighting)
                         .arg(edge->hasCenterLighting);
        if (const auto* sign = dynamic_cast<const CTaxiSign*>(item))
            state += QStringLiteral(" h%1").arg(sign->heading);
        if (const auto* apron = dynamic_cast<const CApron*>(item))
            state += QStringLiteral(" t%1").arg(apron->type);
        states << state;
    }
    return states;
}

} // namespace

void TestTaxiPanels::init()
{
    // The install comes before the first call to instance(), so that the settings object is
    // created while the test's install is in place.
    m_install = std::make_unique<CTestInstall>(false);
    // A failed check leaves init() at once, and Qt Test then does not run the test function for
    // this row.
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    m_settings = CSceneryGlobalVar::instance();
    // These defaults also put the reference point at (0, 0) with a cosine of 1, so setReference()
    // has to come after them or its values would be lost.
    setTaxiwayDefaults(m_settings);
    setReference(180000, 7200); // 50°N 2°E
}

void TestTaxiPanels::cleanup()
{
    // The reverse of init(): the settings object goes while its install still exists, and the next
    // row then starts from a new one instead of inheriting changed values.
    CSceneryGlobalVar::destroyInstance();
    m_settings = nullptr;
    m_install.reset();
}

void TestTaxiPanels::setReference(double latArcsec, double lonArcsec)
{
    // Latitude and cosine must change together, because longitudes are scaled by the cosine:
    // 180000 arcsec is 50°, with a cosine of about 0.643. The sign of the latitude makes no
    // difference to it.
    m_settings->refLatS = latArcsec;
    m_settings->refLon = lonArcsec;
    m_settings->cosRefLat = std::cos(latArcsec / 3600.0 * kDegToRad);
}

// ---------------------------------------------------------------------------------------------
// Node panel

void TestTaxiPanels::nodeFeedback_data()
{
    // Each row gives the node before, what the boxes held before, the node expected after
    // setItem(), and what the boxes then show. The earlier box contents matter: a box that already
    // holds the value to be shown does not change, and without a change nothing is written back to
    // the node.
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("lineRwy");
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("boxes"); // what the offset boxes held before, x and y
    QTest::addColumn<int>("boxRadius");
    QTest::addColumn<QPointF>("expectedPos");
    QTest::addColumn<double>("expectedRadius");
    QTest::addColumn<int>("expectedLineRwy");
    QTest::addColumn<int>("expectedType");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<QPointF>("shownBoxes");
    QTest::addColumn<int>("shownRadius");
    QTest::addColumn<int>("shownLineRwy");
    QTest::addColumn<int>("shownType");

    // The boxes start at 0 and move to 120 and -36, the nearest whole feet, and these changes are
    // written back into the node and rebuild its junction.
    QTest::newRow("fractions go to whole feet")
        << QPointF(120.4, -35.6) << 100.0 << 100 << 0 << QPointF(0, 0) << 0 << QPointF(120, -36) << 100.0
        << 100 << 0 << true << QPointF(120, -36) << 100 << 100 << 0;
    // The box already holds 10, which is 10.3 rounded, so it reports no change: the node keeps its
    // fraction and is not rebuilt.
    QTest::newRow("y shown over its own rounded value")
        << QPointF(50, 10.3) << 100.0 << 100 << 0 << QPointF(50, 10) << 100 << QPointF(50, 10.3) << 100.0
        << 100 << 0 << false << QPointF(50, 10) << 100 << 100 << 0;
    // The radius box holds whole numbers and the radius is cut, not rounded: 100.7 becomes 100,
    // where rounding would give 101.
    QTest::newRow("radius cut when the box held another value")
        << QPointF(0, 0) << 100.7 << 100 << 0 << QPointF(0, 0) << 0 << QPointF(0, 0) << 100.0 << 100 << 0
        << true << QPointF(0, 0) << 100 << 100 << 0;
    QTest::newRow("radius kept when the box held it cut")
        << QPointF(0, 0) << 100.7 << 100 << 0 << QPointF(0, 0) << 100 << QPointF(0, 0) << 100.7 << 100 << 0
        << false << QPointF(0, 0) << 100 << 100 << 0;
    // The box stops at 30000 and so cannot show 32000. It does change, from 0 to 30000, yet that
    // figure must not reach the node, or looking at it would pull it 2000 ft west.
    QTest::newRow("east of the plan's bounds")
        << QPointF(32000, 0) << 100.0 << 100 << 0 << QPointF(0, 0) << 100 << QPointF(32000, 0) << 100.0 << 100
        << 0 << false << QPointF(30000, 0) << 100 << 100 << 0;
    // Rounded first, 30000.4 would be 30000 and fit the box. The node still has to keep its
    // fraction, so it is the unrounded position that counts against the bound.
    QTest::newRow("north of the plan's bounds, by a fraction")
        << QPointF(0, -30000.4) << 100.0 << 100 << 0 << QPointF(0, 0) << 100 << QPointF(0, -30000.4) << 100.0
        << 100 << 0 << false << QPointF(0, -30000) << 100 << 100 << 0;
    // The radius box ends at 999. It shows that limit while the node keeps 1500.
    QTest::newRow("radius beyond the box")
        << QPointF(0, 0) << 1500.0 << 100 << 0 << QPointF(0, 0) << 100 << QPointF(0, 0) << 1500.0 << 100 << 0
        << false << QPointF(0, 0) << 999 << 100 << 0;
    // The line length box ends at 300, and a node with 400 keeps its value in the same way.
    QTest::newRow("line length beyond the box")
        << QPointF(0, 0) << 100.0 << 400 << 0 << QPointF(0, 0) << 100 << QPointF(0, 0) << 100.0 << 400 << 0
        << false << QPointF(0, 0) << 100 << 300 << 0;
    // No list entry stands for a stub, so the combo box shows no selection. That -1 must not be
    // written back as the node's type.
    QTest::newRow("runway stub, a type the list does not hold")
        << QPointF(0, 0) << 100.0 << 100 << int(CNode::NodeRunwayStub) << QPointF(0, 0) << 100
        << QPointF(0, 0) << 100.0 << 100 << int(CNode::NodeRunwayStub) << false << QPointF(0, 0) << 100 << 100
        << -1;
    // The boxes change just as in the first row, from 0 to 120, -36 and 100, but for a runway end
    // nothing is written back: position and radius keep their fractions, and only the display is
    // rounded.
    QTest::newRow("runway end with fractions")
        << QPointF(120.4, -35.6) << 100.7 << 100 << int(CNode::NodeEndRunway) << QPointF(0, 0) << 0
        << QPointF(120.4, -35.6) << 100.7 << 100 << int(CNode::NodeEndRunway) << false << QPointF(120, -36)
        << 100 << 100 << int(CNode::NodeEndRunway);
}

void TestTaxiPanels::nodeFeedback()
{
    QFETCH(QPointF, pos);
    QFETCH(double, radius);
    QFETCH(int, lineRwy);
    QFETCH(int, type);
    QFETCH(QPointF, boxes);
    QFETCH(int, boxRadius);
    QFETCH(QPointF, expectedPos);
    QFETCH(double, expectedRadius);
    QFETCH(int, expectedLineRwy);
    QFETCH(int, expectedType);
    QFETCH(bool, rebuilt);
    QFETCH(QPointF, shownBoxes);
    QFETCH(int, shownRadius);
    QFETCH(int, shownLineRwy);
    QFETCH(int, shownType);

    Plan plan;
    CNode* node = plan.node(pos);
    // The edge gives the junction something to rebuild: its outline is where a rebuild of the node
    // leaves its trace.
    CEdge* edge = plan.edge(node, plan.node(pos + QPointF(300, 0)));
    plan.settle();
    // Assigned straight to the fields after settle(), so no rebuild follows from this and the one
    // looked for below can only come from the panel.
    node->radius = radius;
    node->lineRwy = lineRwy;
    node->type = type;

    CViewNodeProp panel;
    // With no node shown, the boxes take these values and nothing else happens.
    panel.ui->spinOffsetX->setValue(boxes.x());
    panel.ui->spinOffsetZ->setValue(boxes.y());
    panel.ui->spinRadius->setValue(boxRadius);
    // For the row with 400 the box must start below its maximum. Set to 400 it would already stand
    // at 300, showing the node would change nothing, and the row would pass without testing the
    // limit.
    panel.ui->spinLineRwy->setValue(std::min(lineRwy, 100));

    // Corner 0 belongs to the edge's first node, the one shown. A rebuild overwrites it with the
    // node's position; if the marker is still there afterwards, no rebuild took place.
    edge->baseOutline[0] = kMarker;
    panel.setItem(node);
    COMPARE_POINT(node->pos(), expectedPos, 1e-9);
    QCOMPARE(node->radius, expectedRadius);
    QCOMPARE(node->lineRwy, expectedLineRwy);
    QCOMPARE(node->type, expectedType);
    QCOMPARE(edge->baseOutline[0] != kMarker, rebuilt);
    if (rebuilt)
        COMPARE_POINT(edge->baseOutline[0], node->pos(), 1e-9);
    QCOMPARE(QPointF(panel.ui->spinOffsetX->value(), panel.ui->spinOffsetZ->value()), shownBoxes);
    QCOMPARE(panel.ui->spinRadius->value(), shownRadius);
    QCOMPARE(panel.ui->spinLineRwy->value(), shownLineRwy);
    QCOMPARE(panel.ui->comboType->currentIndex(), shownType);

    // Shown again, the node stays as it is.
    const QPointF shownPos = node->pos();
    // By now the boxes hold what they are about to show, so a second showing has no change to
    // report and the marker must survive, even in the rows that rebuilt the first time.
    edge->baseOutline[0] = kMarker;
    panel.setItem(node);
    QCOMPARE(node->pos(), shownPos);
    QCOMPARE(node->radius, expectedRadius);
    QCOMPARE(node->type, expectedType);
    QCOMPARE(edge->baseOutline[0], kMarker);
}

void TestTaxiPanels::nodePosition_data()
{
    // Latitude and longitude are in arcseconds, with the degree and DMS texts beside them. The
    // numbers keep longitude in one positive turn; only the DMS text speaks of west.
    QTest::addColumn<QPointF>("reference"); // latitude, longitude
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("lat");
    QTest::addColumn<QString>("latDegrees");
    QTest::addColumn<QString>("latDms");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("lonDegrees");
    QTest::addColumn<QString>("lonDms");

    // 500 ft north is 4.937 arcsec, or 0.001371°, on top of 50°. The DMS text has two decimals, so
    // it reads 04.94.
    QTest::newRow("north and east") << QPointF(180000, 7200) << QPointF(0, -500) << 180004.937 << "50.001371"
                                    << "50 00' 04.94\" N" << 7200.0 << "2.000000"
                                    << "002 00' 00.00\" E";
    // The sign stays in the number and in the degree text, while the DMS text drops it and writes
    // S: -120000 / 3600 = -33.333333, which is 33° 20'.
    QTest::newRow("south of the equator")
        << QPointF(-120000, 7200) << QPointF(0, 0) << -120000.0 << "-33.333333"
        << "33 20' 00.00\" S" << 7200.0 << "2.000000"
        << "002 00' 00.00\" E";
    // -3600 arcsec wraps to 1296000 - 3600 = 1292400, shown as 359°, while the DMS text gives the
    // short way round, 1° W.
    QTest::newRow("west of the meridian")
        << QPointF(180000, -3600) << QPointF(0, 0) << 180000.0 << "50.000000"
        << "50 00' 00.00\" N" << 1292400.0 << "359.000000"
        << "001 00' 00.00\" W";
    // Here the reference point is on the meridian and the node's own 1000 ft take it across, so
    // the wrap has to come after the offset is added, not before.
    QTest::newRow("west of the meridian by its own offset")
        << QPointF(180000, 0) << QPointF(-1000, 0) << 180000.0 << "50.000000"
        << "50 00' 00.00\" N" << 1295984.638 << "359.995733"
        << "000 00' 15.36\" W";
    // The degree texts follow the latitude box, which starts at 0 and so does not change.
    QTest::newRow("on the equator and the meridian") << QPointF(0, 0) << QPointF(0, 0) << 0.0 << ""
                                                     << "" << 0.0 << ""
                                                     << "";
}

void TestTaxiPanels::nodePosition()
{
    QFETCH(QPointF, reference);
    QFETCH(QPointF, pos);
    QFETCH(double, lat);
    QFETCH(QString, latDegrees);
    QFETCH(QString, latDms);
    QFETCH(double, lon);
    QFETCH(QString, lonDegrees);
    QFETCH(QString, lonDms);

    // Replaces the 50°N 2°E from init() before the panel computes anything from it.
    setReference(reference.x(), reference.y());
    Plan plan;
    CNode* node = plan.node(pos);
    CViewNodeProp panel;
    panel.setItem(node);
    // The box has already rounded to three decimals, as the expected figures are, so the tolerance
    // only covers floating-point noise.
    COMPARE_NEAR(panel.ui->leLat->value(), lat, 1e-9);
    QCOMPARE(panel.ui->leLat2->text(), latDegrees);
    QCOMPARE(panel.ui->leLat3->text(), latDms);
    COMPARE_NEAR(panel.ui->leLon->value(), lon, 1e-9);
    QCOMPARE(panel.ui->leLon2->text(), lonDegrees);
    QCOMPARE(panel.ui->leLon3->text(), lonDms);
    QVERIFY(panel.ui->lineEdit->text().isEmpty());
}

void TestTaxiPanels::nodeTypeChoice_data()
{
    // The list index and the node's type are the same number, which is why the test can compare
    // the two directly.
    QTest::addColumn<int>("index");
    QTest::newRow("Intersection") << 1;
    QTest::newRow("Arrêt simple") << 2;
    QTest::newRow("Cat II ou III") << 3;
    QTest::newRow("On Runway") << 4;
    QTest::newRow("End runway") << 5;
}

// Choosing a type only sets it: nothing is rebuilt and no runway is attached.
void TestTaxiPanels::nodeTypeChoice()
{
    QFETCH(int, index);

    Plan plan;
    CNode* node = plan.node(QPointF(0, 0));
    CEdge* edge = plan.edge(node, plan.node(QPointF(300, 0)));
    plan.settle();
    CViewNodeProp panel;
    panel.setItem(node);
    // Planted after setItem(), so that only a rebuild caused by the choice itself could erase it.
    edge->baseOutline[0] = kMarker;
    // Kept to compare with afterwards: a new type alone must not redraw the hold markings.
    const QList<QPolygonF> holdMarkings = node->holdMarkings;

    panel.ui->comboType->setCurrentIndex(index);
    QCOMPARE(node->type, index);
    QCOMPARE(node->pos(), QPointF(0, 0));
    QCOMPARE(edge->baseOutline[0], kMarker);
    QCOMPARE(node->holdMarkings, holdMarkings);
    QVERIFY(!node->runway);
    QCOMPARE(node->edges, QList<CEdge*>{edge});
}

void TestTaxiPanels::nodeTypeSurvivesRetranslation_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("shownIndex");
    // The loop relies on the types from NodeNormal to NodeEndRunway being consecutive and equal to
    // their list index. The stub lies outside the list and has its own row with -1.
    for (int type = CNode::NodeNormal; type <= CNode::NodeEndRunway; ++type)
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type << type;
    QTest::newRow("runway stub") << int(CNode::NodeRunwayStub) << -1;
}

void TestTaxiPanels::nodeTypeSurvivesRetranslation()
{
    QFETCH(int, type);
    QFETCH(int, shownIndex);

    Plan plan;
    CNode* node = plan.node(QPointF(0, 0));
    node->type = type;
    CViewNodeProp panel;
    panel.setItem(node);

    // Installing and removing a translator sends the panel a LanguageChange each time.
    QTranslator english;
    // Fails here if the translation file is not in the program directory, before any check that
    // depends on the English texts.
    QVERIFY(english.load(QStringLiteral("vantorscenery_en"), QStringLiteral(VANTOR_PROGRAM_DIR)));
    QCoreApplication::installTranslator(&english);
    // QApplication posts the event to its top-level widgets instead of delivering it directly. No
    // event loop runs between these lines, so it has to be flushed before the panel is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Shows that the texts really were replaced; without it the next two checks would also hold
    // for a panel that ignored the event.
    QCOMPARE(panel.ui->comboType->itemText(2), QStringLiteral("Simple stop"));
    // Changing the list's index sets the node's type, as nodeTypeChoice() shows. If replacing the
    // texts moved the index even briefly, the node would lose its type here.
    QCOMPARE(node->type, type);
    QCOMPARE(panel.ui->comboType->currentIndex(), shownIndex);

    // The translator applies to the whole application, so removing it also brings back the French
    // source texts for the tests that follow.
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(panel.ui->comboType->itemText(2), QStringLiteral("Arrêt simple"));
    QCOMPARE(node->type, type);
    QCOMPARE(panel.ui->comboType->currentIndex(), shownIndex);
}

// ---------------------------------------------------------------------------------------------
// Edge panel

void TestTaxiPanels::edgeFeedback_data()
{
    // The width is a whole number because a runway's record takes it that way; fractionOfWidth is
    // added only for a taxiway, so 50 and 0.4 make a taxiway of 50.4 ft.
    QTest::addColumn<bool>("runway");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("last");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("fractionOfWidth");
    QTest::addColumn<QPointF>("expectedFirst");
    QTest::addColumn<QPointF>("expectedLast");
    QTest::addColumn<double>("expectedWidth");
    QTest::addColumn<double>("shownWidth");

    // Ends go to the nearest foot, with -0.6 becoming -1, and the width goes from 50.4 to 50.
    QTest::newRow("fractions go to whole feet") << false << QPointF(10.4, 20.6) << QPointF(300.2, -0.6) << 50
                                                << 0.4 << QPointF(10, 21) << QPointF(300, -1) << 50.0 << 50.0;
    // The width box ends at 100 and shows that, while the edge stays 150 ft wide.
    QTest::newRow("wider than the box") << false << QPointF(0, 0) << QPointF(300, 0) << 150 << 0.0
                                        << QPointF(0, 0) << QPointF(300, 0) << 150.0 << 100.0;
    // Only the box that cannot show its value holds back: the other one still rounds.
    QTest::newRow("an end beyond the plan's bounds")
        << false << QPointF(0, 0) << QPointF(32000, 0.6) << 50 << 0.0 << QPointF(0, 0) << QPointF(32000, 1)
        << 50.0 << 50.0;
    // A runway keeps its fractional ends, where the taxiway of the first row has them rounded.
    QTest::newRow("runway with fractional ends")
        << true << QPointF(120.4, -1000.6) << QPointF(-80.3, 999.7) << 60 << 0.0 << QPointF(120.4, -1000.6)
        << QPointF(-80.3, 999.7) << 60.0 << 60.0;
    QTest::newRow("runway wider than the box") << true << QPointF(0, -1000) << QPointF(0, 1000) << 150 << 0.0
                                               << QPointF(0, -1000) << QPointF(0, 1000) << 150.0 << 100.0;
}

void TestTaxiPanels::edgeFeedback()
{
    QFETCH(bool, runway);
    QFETCH(QPointF, first);
    QFETCH(QPointF, last);
    QFETCH(int, width);
    QFETCH(double, fractionOfWidth);
    QFETCH(QPointF, expectedFirst);
    QFETCH(QPointF, expectedLast);
    QFETCH(double, expectedWidth);
    QFETCH(double, shownWidth);

    Plan plan;
    CEdge* edge = nullptr;
    if (runway) {
        // The runway is not entered in plan.edges or plan.nodes, so settle() would pass over it;
        // only the taxiway branch calls it, once the width is set.
        edge = addRunway(plan.scene, first, last, width);
    } else {
        edge = plan.edge(plan.node(first), plan.node(last));
        edge->width = width + fractionOfWidth;
        plan.settle();
    }
    // Read back from the item, because a runway's ends have been through latitude and longitude in
    // the record and may differ from the row's figures in the last digits.
    const QPointF firstBefore = edge->first->pos();
    const QPointF lastBefore = edge->last->pos();

    CViewEdgeProp panel;
    panel.setItem(edge);
    // The tolerance allows for that conversion. For a runway the positions are then compared once
    // more, with those read before the panel saw it.
    COMPARE_POINT(edge->first->pos(), expectedFirst, 1e-6);
    COMPARE_POINT(edge->last->pos(), expectedLast, 1e-6);
    QCOMPARE(edge->width, expectedWidth);
    QCOMPARE(panel.ui->spinWidth->value(), shownWidth);
    if (runway) {
        QCOMPARE(edge->first->pos(), firstBefore);
        QCOMPARE(edge->last->pos(), lastBefore);
    }

    // Shown again, nothing moves.
    const QPointF firstShown = edge->first->pos();
    const QPointF lastShown = edge->last->pos();
    panel.setItem(edge);
    QCOMPARE(edge->first->pos(), firstShown);
    QCOMPARE(edge->last->pos(), lastShown);
    QCOMPARE(edge->width, expectedWidth);
}

void TestTaxiPanels::edgeTexts_data()
{
    QTest::addColumn<QPointF>("reference");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::addColumn<QString>("latDms");
    QTest::addColumn<QString>("lonDms");

    // Three decimals, filled with zeros to seven characters: 5.25 becomes 005.250.
    QTest::newRow("below 100, zero-padded") << QPointF(5.25, 5.25) << "005.250"
                                            << "005.250"
                                            << "00 00' 05.25\" N"
                                            << "000 00' 05.25\" E";
    // The sign counts as one of the seven characters, so -5.25 becomes -05.250. The longitude
    // cannot be negative and wraps to 1296000 - 5.25 = 1295994.750.
    QTest::newRow("below 100 and negative, the zeros after the sign") << QPointF(-5.25, -5.25) << "-05.250"
                                                                      << "1295994.750"
                                                                      << "00 00' 05.25\" S"
                                                                      << "000 00' 05.25\" W";
    QTest::newRow("50N 2E") << QPointF(180000, 7200) << "180000.000"
                            << "7200.000"
                            << "50 00' 00.00\" N"
                            << "002 00' 00.00\" E";
}

// The end at the reference point shows the reference point's latitude and longitude.
void TestTaxiPanels::edgeTexts()
{
    QFETCH(QPointF, reference);
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    QFETCH(QString, latDms);
    QFETCH(QString, lonDms);

    setReference(reference.x(), reference.y());
    Plan plan;
    // Both ends lie on the reference point, so one expected text serves both. The edge has no
    // length, and building and showing it has to cope with that.
    CNode* first = plan.node(QPointF(0, 0));
    CNode* last = plan.node(QPointF(0, 0));
    first->name = QStringLiteral("A");
    last->name = QStringLiteral("B");
    CEdge* edge = plan.edge(first, last);
    edge->name = QStringLiteral("AB");
    plan.settle();
    CViewEdgeProp panel;
    panel.setItem(edge);
    QCOMPARE(panel.ui->lblName->text(), QStringLiteral("AB"));
    QCOMPARE(panel.ui->lblOrigine->text(), QStringLiteral("A"));
    QCOMPARE(panel.ui->lblEnd->text(), QStringLiteral("B"));
    for (QLineEdit* field : {panel.ui->leSourceLat, panel.ui->leDestLat})
        QCOMPARE(field->text(), lat);
    for (QLineEdit* field : {panel.ui->leSourceLon, panel.ui->leDestLon})
        QCOMPARE(field->text(), lon);
    for (QLineEdit* field : {panel.ui->leSourceLat3, panel.ui->leDestLat3})
        QCOMPARE(field->text(), latDms);
    for (QLineEdit* field : {panel.ui->leSourceLon3, panel.ui->leDestLon3})
        QCOMPARE(field->text(), lonDms);
}

void TestTaxiPanels::edgeShowsRunwayEnds()
{
    Plan plan;
    // The first end lies 1000 ft north and the last 1000 ft south, which is 9.875 arcsec either
    // way from 180000. Due north and south, both keep the longitude of 7200.
    CRunway* runway = addRunway(plan.scene, QPointF(0, -1000), QPointF(0, 1000), 60);
    CViewEdgeProp panel;
    panel.setItem(runway);
    // The name puts the low number first, although the high end is the runway's first node and is
    // shown as the origin.
    QCOMPARE(panel.ui->lblName->text(), QStringLiteral("Piste 18/36"));
    QCOMPARE(panel.ui->lblOrigine->text(), QStringLiteral("36"));
    QCOMPARE(panel.ui->lblEnd->text(), QStringLiteral("18"));
    QCOMPARE(panel.ui->leSourceLat->text(), QStringLiteral("180009.875"));
    QCOMPARE(panel.ui->leDestLat->text(), QStringLiteral("179990.125"));
    QCOMPARE(panel.ui->leSourceLon->text(), QStringLiteral("7200.000"));
    QCOMPARE(panel.ui->leDestLon->text(), QStringLiteral("7200.000"));

    // The node panel shows the same latitude for the same end.
    CViewNodeProp nodePanel;
    nodePanel.setItem(runway->first);
    // The edge panel has text and the node panel a number, so the number is formatted with the
    // same three decimals. Six digits before the point need no zero padding.
    QCOMPARE(QString::number(nodePanel.ui->leLat->value(), 'f', 3), panel.ui->leSourceLat->text());
}

void TestTaxiPanels::edgeFlagClicks_data()
{
    // The first column is the check box's object name, the second the position of its flag in the
    // table inside edgeFlagClicks(). The two lists must stay in the same order.
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("flag");
    QTest::newRow("centre line") << "cbCenterMarking" << 0;
    QTest::newRow("side line") << "cbSideMarking" << 1;
    QTest::newRow("centre lighting") << "cbCenterLight" << 2;
    QTest::newRow("side lighting") << "cbSideLight" << 3;
    QTest::newRow("pavement") << "cbPave" << 4;
}

// A click switches its flag alone and rebuilds the junctions at both ends; showing never does.
void TestTaxiPanels::edgeFlagClicks()
{
    QFETCH(QString, box);
    QFETCH(int, flag);

    // Pointers to members let the one test reach whichever flag the row names and run through the
    // others as well.
    bool CEdge::*const flags[] = {&CEdge::hasCenterMarking, &CEdge::hasSideMarking, &CEdge::hasCenterLighting,
                                  &CEdge::hasSideLighting, &CEdge::hasPolygon};
    Plan plan;
    CEdge* edge = plan.edge(plan.node(QPointF(0, 0)), plan.node(QPointF(300, 0)));
    plan.settle();
    CViewEdgeProp panel;
    panel.setItem(edge);
    auto* checkBox = panel.findChild<QCheckBox*>(box);
    QVERIFY(checkBox);
    // A new edge starts with its flags on, from the defaults set in init(), so the click below
    // switches the flag off.
    QVERIFY(checkBox->isChecked());

    // Corner 0 lies at the first node and corner 3 at the last, so one marker at each tells
    // whether both junctions were rebuilt.
    edge->baseOutline[0] = kMarker;
    edge->baseOutline[3] = kMarker;
    checkBox->click();
    // Only the clicked flag may be off; the comparison expects true for the other four.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(edge->*flags[i], i != flag);
    QCOMPARE(edge->baseOutline[0], edge->first->pos());
    QCOMPARE(edge->baseOutline[3], edge->last->pos());

    // Shown with the flag set again, the box follows without a click.
    edge->*flags[flag] = true;
    panel.setItem(edge);
    QVERIFY(checkBox->isChecked());
    QVERIFY(edge->*flags[flag]);
}

// ---------------------------------------------------------------------------------------------
// Runways: the panels leave their ends as the record put them, and the user's edits still act.

void TestTaxiPanels::runwayShownChangesNothing_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("highEnd");
    QTest::newRow("edge panel, the high end") << "edge" << true;
    QTest::newRow("edge panel, the low end") << "edge" << false;
    QTest::newRow("node panel, the high end") << "node" << true;
    QTest::newRow("node panel, the low end") << "node" << false;
}

void TestTaxiPanels::runwayShownChangesNothing()
{
    QFETCH(QString, panel);
    QFETCH(bool, highEnd);

    Plan plan;
    // Fractions at both ends, so that any rounding by a panel would move an end and be noticed.
    CRunway* runway = addRunway(plan.scene, QPointF(120.4, -1000.6), QPointF(-80.3, 999.7), 60);
    CNode* end = highEnd ? runway->first : runway->last;
    const QPointF firstBefore = runway->first->pos();
    const QPointF lastBefore = runway->last->pos();
    const QPolygonF paved = runway->polygon();

    // Both panels exist, but only the one the row names is given an item.
    CViewEdgeProp edgePanel;
    CViewNodeProp nodePanel;
    QDoubleSpinBox* offsetZ = nullptr;
    if (panel == QLatin1String("edge")) {
        edgePanel.setItem(runway);
        offsetZ = highEnd ? edgePanel.ui->spinOffZOrg : edgePanel.ui->spinOffZDest;
    } else {
        nodePanel.setItem(end);
        offsetZ = nodePanel.ui->spinOffsetZ;
    }
    QCOMPARE(runway->first->pos(), firstBefore);
    QCOMPARE(runway->last->pos(), lastBefore);
    QCOMPARE(runway->width, 60.0);
    QCOMPARE(runway->polygon(), paved);
    // The box shows whole feet although the end keeps its fraction: -1000.6 is shown as -1001 and
    // 999.7 as 1000.
    QCOMPARE(offsetZ->value(), std::round(end->pos().y()));

    // The user moves the end 12 ft south: the end and the runway's drawing follow at once.
    const double target = offsetZ->value() + 12;
    offsetZ->setValue(target);
    QCOMPARE(end->pos().y(), target);
    // The outline's corner at the moved end must already be at the new position, without settle()
    // or another setItem().
    COMPARE_POINT(runway->baseOutline[highEnd ? 0 : 3], end->pos(), 1e-9);
    QVERIFY(runway->polygon() != paved);
}

// ---------------------------------------------------------------------------------------------
// Sign panel

void TestTaxiPanels::signShows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");

    // The number is padded to two characters, hence the blank in "Sign 7" and none in "Sign12".
    QTest::newRow("one-digit id, 1000 ft north") << 7 << QPointF(0, -1000) << "Sign 7"
                                                 << "50 00' 09.87\" N"
                                                 << "002 00' 00.00\" E";
    QTest::newRow("two-digit id, at the reference point") << 12 << QPointF(0, 0) << "Sign12"
                                                          << "50 00' 00.00\" N"
                                                          << "002 00' 00.00\" E";
}

void TestTaxiPanels::signShows()
{
    QFETCH(int, id);
    QFETCH(QPointF, pos);
    QFETCH(QString, name);
    QFETCH(QString, lat);
    QFETCH(QString, lon);

    QGraphicsScene scene;
    auto* sign = new CTaxiSign;
    // The panel builds the sign's name from the id stored under data key 2, not from its label.
    sign->setData(2, id);
    sign->setPos(pos);
    sign->label = QStringLiteral("A5");
    scene.addItem(sign);
    CViewSignProp panel;
    panel.setItem(sign);
    QCOMPARE(panel.ui->lblName->text(), name);
    QCOMPARE(panel.ui->lblLat->text(), lat);
    QCOMPARE(panel.ui->lblLon->text(), lon);
    QCOMPARE(panel.ui->lblText->text(), QStringLiteral("A5"));

    // What the user types in the text field is not the sign's; showing the sign again restores it.
    panel.ui->lblText->setText(QStringLiteral("B7"));
    QCOMPARE(sign->label, QStringLiteral("A5"));
    panel.setItem(sign);
    QCOMPARE(panel.ui->lblText->text(), QStringLiteral("A5"));
}

void TestTaxiPanels::signFeedback_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("boxHeading");
    QTest::addColumn<QPointF>("expectedPos");
    QTest::addColumn<double>("expectedHeading");
    QTest::addColumn<double>("shownHeading");
    QTest::addColumn<int>("shownSlider");

    // The box already holds 46, so nothing is written back and the sign keeps 45.6. The slider
    // takes whole degrees by cutting and stands at 45.
    QTest::newRow("45.6 over a box at 46")
        << QPointF(0, 0) << 45.6 << 46.0 << QPointF(0, 0) << 45.6 << 46.0 << 45;
    // The box moves from 0 to 46, which is written into the sign, and the slider then follows the
    // new heading to 46.
    QTest::newRow("45.6 over a box at another value")
        << QPointF(0, 0) << 45.6 << 0.0 << QPointF(0, 0) << 46.0 << 46.0 << 46;
    // Box and slider end at 360 and show that, while the sign keeps 400.
    QTest::newRow("heading above the range")
        << QPointF(0, 0) << 400.0 << 0.0 << QPointF(0, 0) << 400.0 << 360.0 << 360;
    // The box starts at 5 so that going to its lower limit of 0 is a real change. Starting at 0 it
    // would report nothing, and the row could not show that the sign is left alone.
    QTest::newRow("heading below the range")
        << QPointF(0, 0) << -20.0 << 5.0 << QPointF(0, 0) << -20.0 << 0.0 << 0;
    QTest::newRow("fractional position")
        << QPointF(10.4, -3.6) << 0.0 << 0.0 << QPointF(10, -4) << 0.0 << 0.0 << 0;
    QTest::newRow("south of the plan's bounds")
        << QPointF(0, 32000) << 0.0 << 0.0 << QPointF(0, 32000) << 0.0 << 0.0 << 0;
}

void TestTaxiPanels::signFeedback()
{
    QFETCH(QPointF, pos);
    QFETCH(double, heading);
    QFETCH(double, boxHeading);
    QFETCH(QPointF, expectedPos);
    QFETCH(double, expectedHeading);
    QFETCH(double, shownHeading);
    QFETCH(int, shownSlider);

    QGraphicsScene scene;
    auto* sign = new CTaxiSign;
    sign->setPos(pos);
    sign->heading = heading;
    scene.addItem(sign);
    CViewSignProp panel;
    // No sign is shown yet, so this only sets what the box held before.
    panel.ui->spinHeading->setValue(boxHeading);
    panel.setItem(sign);
    COMPARE_POINT(sign->pos(), expectedPos, 1e-9);
    QCOMPARE(sign->heading, expectedHeading);
    QCOMPARE(panel.ui->spinHeading->value(), shownHeading);
    QCOMPARE(panel.ui->hsHeading->value(), shownSlider);

    // The second showing finds the boxes already filled and must leave the sign exactly as the
    // first one did.
    panel.setItem(sign);
    COMPARE_POINT(sign->pos(), expectedPos, 1e-9);
    QCOMPARE(sign->heading, expectedHeading);
}

void TestTaxiPanels::signSlider_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("90") << 90;
    QTest::newRow("360") << 360;
    QTest::newRow("0") << 0;
}

void TestTaxiPanels::signSlider()
{
    QFETCH(int, position);

    QGraphicsScene scene;
    auto* sign = new CTaxiSign;
    sign->heading = 45.6;
    scene.addItem(sign);
    CViewSignProp panel;
    // With the box at 46 the sign keeps 45.6 when shown and the slider stands at 45, so each
    // position in the table is a real move.
    panel.ui->spinHeading->setValue(46);
    panel.setItem(sign);

    QSignalSpy moved(panel.ui->hsHeading, &QSlider::sliderMoved);
    // Pressed before and released after the move, because the slider emits sliderMoved() only
    // while held down.
    panel.ui->hsHeading->setSliderDown(true);
    panel.ui->hsHeading->setSliderPosition(position);
    panel.ui->hsHeading->setSliderDown(false);
    // Exactly one signal: if the panel answered by setting the slider to a different value while
    // it is still held, Qt would emit sliderMoved() a second time.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(sign->heading, double(position));
    QCOMPARE(panel.ui->spinHeading->value(), double(position));
    QCOMPARE(panel.ui->hsHeading->value(), position);
}

// ---------------------------------------------------------------------------------------------
// Apron panel

void TestTaxiPanels::apronShows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QPointF>("expectedPos");
    QTest::addColumn<QString>("offsetZ");
    QTest::addColumn<QString>("offsetX");

    QTest::newRow("drawn and never moved")
        << int(CApron::ApronNormal) << QPointF(0, 0) << QPointF(0, 0) << "0.00"
        << "0.00";
    QTest::newRow("a border, shown like an apron")
        << int(CApron::ApronBorder) << QPointF(0, 0) << QPointF(0, 0) << "0.00"
        << "0.00";
    // An apron's offsets keep two decimals where the other panels go to whole feet: 10.123 becomes
    // 10.12 and -3.456 becomes -3.46, in the apron as well as in the boxes.
    QTest::newRow("more than two decimals")
        << int(CApron::ApronNormal) << QPointF(10.123, -3.456) << QPointF(10.12, -3.46) << "-3.46"
        << "10.12";
    // The box stops at 30000.00 and the apron stays at 32000.
    QTest::newRow("south of the plan's bounds")
        << int(CApron::ApronNormal) << QPointF(0, 32000) << QPointF(0, 32000) << "30000.00"
        << "0.00";
}

void TestTaxiPanels::apronShows()
{
    QFETCH(int, type);
    QFETCH(QPointF, pos);
    QFETCH(QPointF, expectedPos);
    QFETCH(QString, offsetZ);
    QFETCH(QString, offsetX);

    QGraphicsScene scene;
    CApron* apron = addApron(scene, type);
    apron->name = QStringLiteral("Apron 1");
    apron->setPos(pos);
    CViewApronProp panel;
    panel.setItem(apron);
    COMPARE_POINT(apron->pos(), expectedPos, 1e-9);
    QCOMPARE(apron->type, type);
    QCOMPARE(panel.ui->spinOffsetZ->text(), offsetZ);
    QCOMPARE(panel.ui->spinOffsetX->text(), offsetX);
    // The expected texts are computed from the position after setItem(), so they follow the
    // rounded offset and, beyond the bounds, the apron itself and not the limit in the box.
    QCOMPARE(panel.ui->edLat->text(), m_settings->latitudeToDms(latOf(m_settings, apron->pos()), true));
    QCOMPARE(panel.ui->edLon->text(), m_settings->longitudeToDms(lonOf(m_settings, apron->pos()), true));
    // The list stays without a selection for either type, and the type itself must come through
    // unchanged.
    QCOMPARE(panel.ui->comboBox->currentIndex(), -1);

    // The name field is not the apron's; showing it again restores it.
    panel.ui->edName->setText(QStringLiteral("typed"));
    QCOMPARE(apron->name, QStringLiteral("Apron 1"));
    panel.setItem(apron);
    QCOMPARE(panel.ui->edName->text(), QStringLiteral("Apron 1"));
}

void TestTaxiPanels::apronOffsetMovesHandles_data()
{
    QTest::addColumn<bool>("east");
    QTest::addColumn<double>("value");
    QTest::newRow("offset X 250") << true << 250.0;
    QTest::newRow("offset Z -120.5") << false << -120.5;
}

void TestTaxiPanels::apronOffsetMovesHandles()
{
    QFETCH(bool, east);
    QFETCH(double, value);

    QGraphicsScene scene;
    CApron* apron = addApron(scene, CApron::ApronNormal);
    // The handles are children of the apron, and their scene positions are noted before the panel
    // can move anything.
    QList<QPointF> corners;
    for (const QGraphicsItem* handle : apron->childItems())
        corners << handle->scenePos();
    QCOMPARE(corners.size(), 3);
    CViewApronProp panel;
    panel.setItem(apron);

    (east ? panel.ui->spinOffsetX : panel.ui->spinOffsetZ)->setValue(value);
    const QPointF shift = east ? QPointF(value, 0) : QPointF(0, value);
    // The apron started at (0, 0), so its position equals the shift. The other axis must stay at
    // 0.
    QCOMPARE(apron->pos(), shift);
    // Children move with their parent, so each handle must be displaced by the same shift; old and
    // new positions are matched by index.
    const QList<QGraphicsItem*> handles = apron->childItems();
    for (int i = 0; i < handles.size(); ++i)
        COMPARE_POINT(handles.at(i)->scenePos(), corners.at(i) + shift, 1e-9);
    QCOMPARE(panel.ui->edLat->text(), m_settings->latitudeToDms(latOf(m_settings, shift), true));
    QCOMPARE(panel.ui->edLon->text(), m_settings->longitudeToDms(lonOf(m_settings, shift), true));
}

// ---------------------------------------------------------------------------------------------
// The shown item going away

namespace {

// The order is shared with the array of row names in itemGoneEmptiesPanel_data(), which is indexed
// by these values.
enum Removal { NeverShown, DeleteCommand, MergeIntoNeighbour, EndNodeDeleted, SceneCleared, DeletedByCode };

} // namespace

void TestTaxiPanels::itemGoneEmptiesPanel_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("removal");

    const QList<QPair<QString, int>> rows = {
        {"node", NeverShown},
        {"node", DeleteCommand},
        {"node", MergeIntoNeighbour},
        {"node", SceneCleared},
        {"edge", NeverShown},
        {"edge", DeleteCommand},
        {"edge", MergeIntoNeighbour},
        {"edge", EndNodeDeleted},
        {"edge", SceneCleared},
        {"runway", SceneCleared},
        {"sign", NeverShown},
        {"sign", SceneCleared},
        {"sign", DeletedByCode},
        {"apron", NeverShown},
        {"apron", DeleteCommand},
        {"apron", SceneCleared},
        {"imported triangle", DeletedByCode},
    };
    // One text per Removal value, in the order of the enum; a new value needs its text at the same
    // place.
    const char* removals[] = {"never shown",          "delete command", "merged",
                              "its end node deleted", "plan cleared",   "deleted"};
    for (const auto& row : rows)
        QTest::newRow(
            qPrintable(QStringLiteral("%1, %2").arg(row.first, QLatin1String(removals[row.second]))))
            << row.first << row.second;
}

// The panel empties its fields as before its first item, and its slots then do nothing.
void TestTaxiPanels::itemGoneEmptiesPanel()
{
    QFETCH(QString, item);
    QFETCH(int, removal);

    // The real plan scene is needed here because the delete commands are its slots. It is declared
    // before the panels, so at the end of the test the panels are destroyed first.
    CTaxiScene scene(nullptr);
    auto* a = new CNode;
    auto* b = new CNode;
    auto* c = new CNode;
    a->setPos(0, 0);
    // The node b stands between two edges, so the removals can take it away together with the edge
    // ab while a and c remain. Its fraction would show up in the snapshots if a panel rounded it
    // late.
    b->setPos(300.4, 0);
    c->setPos(600, 0.6);
    for (CNode* node : {a, b, c})
        scene.addItem(node);
    auto* ab = new CEdge(a, b);
    auto* bc = new CEdge(b, c);
    scene.addItem(ab);
    scene.addItem(bc);
    // The same two steps as Plan::settle(), edge ends first and junctions after, done by hand
    // because a Plan brings its own bare scene.
    for (CEdge* edge : {ab, bc})
        edge->updateEnd(edge->first);
    for (CNode* node : {a, b, c})
        node->updateGeometry(true);
    CRunway* runway = addRunway(scene, QPointF(0, -1000.5), QPointF(0, 1000), 60);
    auto* sign = new CTaxiSign;
    sign->setPos(50.5, 50);
    scene.addItem(sign);
    CApron* apron = addApron(scene, CApron::ApronNormal);
    auto* triangle = new CApron(QPointF(0, 500), QPointF(100, 500), QPointF(0, 600));
    scene.addItem(triangle);

    CViewNodeProp nodePanel;
    CViewEdgeProp edgePanel;
    CViewSignProp signPanel;
    CViewApronProp apronPanel;
    QWidget* panel = nullptr;
    QGraphicsItem* shown = nullptr;
    if (item == QLatin1String("node")) {
        panel = &nodePanel;
        shown = b;
    } else if (item == QLatin1String("edge") || item == QLatin1String("runway")) {
        panel = &edgePanel;
        shown = item == QLatin1String("edge") ? static_cast<QGraphicsItem*>(ab) : runway;
    } else if (item == QLatin1String("sign")) {
        panel = &signPanel;
        shown = sign;
    } else {
        panel = &apronPanel;
        shown = item == QLatin1String("apron") ? apron : triangle;
    }
    // The rows without a shown item check the starting point itself: a new panel must already
    // count as empty, since that is the state the others have to return to.
    if (removal != NeverShown) {
        if (panel == &nodePanel)
            nodePanel.setItem(b);
        else if (panel == &edgePanel)
            edgePanel.setItem(static_cast<CEdge*>(shown));
        else if (panel == &signPanel)
            signPanel.setItem(sign);
        else
            apronPanel.setItem(static_cast<CApron*>(shown));
        // Without something filled in first, the check for empty fields further down would prove
        // nothing.
        QVERIFY(!filledFields(panel).isEmpty());
    }

    switch (removal) {
    case DeleteCommand:
        // The command is called without arguments, so the item has to be selected beforehand.
        // invokeMethod() finds the slot by name and returns false if there is none, which fails
        // the test here.
        shown->setSelected(true);
        QVERIFY(QMetaObject::invokeMethod(&scene, item == QLatin1String("node")   ? "sDeleteNode"
                                                  : item == QLatin1String("edge") ? "sDeleteEdge"
                                                                                  : "sDeleteApron"));
        break;
    case MergeIntoNeighbour:
        a->mergeFrom(b); // b goes, and so does the edge between them
        break;
    case EndNodeDeleted:
        ab->detach(); // a is left without edges and goes; the edge lives on without it
        break;
    case SceneCleared:
        // Deletes the items while the panel still shows one, so the panel has to hear of it by
        // itself.
        scene.clear();
        break;
    case DeletedByCode:
        // Deleting a graphics item also takes it out of its scene, so no removeItem() is needed
        // first.
        delete shown;
        break;
    default:
        break;
    }
    // The pointer may dangle by now; it is only compared with the list and never followed. The
    // edge that lost its end node is left out because it remains in the scene.
    if (removal != NeverShown && removal != EndNodeDeleted)
        QVERIFY(!scene.items().contains(shown));

    // Each line tests only the panel in use and holds trivially for the other three.
    QVERIFY(panel != &edgePanel || !edgePanel.edge);
    QVERIFY(panel != &signPanel || !signPanel.sign);
    QVERIFY(panel != &apronPanel || !apronPanel.apron);
    QVERIFY(panel != &nodePanel || !nodePanel.node);
    QCOMPARE(filledFields(panel), QStringList());

    // Taken after the removal, so any difference comes from the edits. Where items remain, none
    // may change; where the scene is empty, the slots must simply get through without their item.
    const QStringList before = itemStates(scene);
    editEverything(panel);
    QCOMPARE(itemStates(scene), before);
    // The read-only conversions run no slot either.
    for (const char* name : {"leLat2", "leLat3", "leLon2", "leLon3", "leSourceLat3", "leDestLon3"}) {
        if (auto* field = panel->findChild<QLineEdit*>(QLatin1String(name)))
            QCOMPARE(field->text(), QString());
    }
}

// ---------------------------------------------------------------------------------------------
// Positions anywhere in the plan

namespace {

// One panel showing one item, and the two position boxes of the row's item.
struct PositionPanel
{
    // The row's text picks the items and the panel; anything not named in the first three branches
    // becomes an edge, with the tested node as its last end unless the text says first.
    PositionPanel(const QString& kind) : kind(kind)
    {
        if (kind == QLatin1String("sign")) {
            auto* sign = new CTaxiSign;
            scene.addItem(sign);
            item = sign;
            auto* panel = new CViewSignProp;
            widget.reset(panel);
            boxX = panel->ui->spinOffsetX;
            boxZ = panel->ui->spinOffsetZ;
            // The closure hides the panel's type, so the test can show the item without knowing
            // which kind it has. It holds plain pointers that stay valid as long as this object
            // does.
            show = [panel, sign] { panel->setItem(sign); };
        } else if (kind == QLatin1String("apron")) {
            CApron* apron = addApron(scene, CApron::ApronNormal);
            item = apron;
            auto* panel = new CViewApronProp;
            widget.reset(panel);
            boxX = panel->ui->spinOffsetX;
            boxZ = panel->ui->spinOffsetZ;
            show = [panel, apron] { panel->setItem(apron); };
        } else if (kind == QLatin1String("node")) {
            CNode* node = plan.node(QPointF(0, 0));
            // The neighbour gives the junction an edge to work with when settle() runs.
            plan.edge(node, plan.node(QPointF(0, 300)));
            item = node;
            auto* panel = new CViewNodeProp;
            widget.reset(panel);
            boxX = panel->ui->spinOffsetX;
            boxZ = panel->ui->spinOffsetZ;
            show = [panel, node] { panel->setItem(node); };
        } else {
            const bool firstEnd = kind == QLatin1String("edge, first end");
            CNode* a = plan.node(QPointF(0, 0));
            CNode* b = plan.node(QPointF(0, 300));
            // The node under test is a in both cases; only the edge's direction turns, which
            // decides whether it appears in the origin or the destination boxes.
            CEdge* edge = plan.edge(firstEnd ? a : b, firstEnd ? b : a);
            item = a;
            auto* panel = new CViewEdgeProp;
            widget.reset(panel);
            boxX = firstEnd ? panel->ui->spinOffXOrg : panel->ui->spinOffXDest;
            boxZ = firstEnd ? panel->ui->spinOffZOrg : panel->ui->spinOffZDest;
            show = [panel, edge] { panel->setItem(edge); };
        }
    }
    // The panel goes before the items it points to. Member order gives the same result, since
    // widget is declared after plan and is therefore destroyed earlier.
    ~PositionPanel() { widget.reset(); }

    QString kind;
    Plan plan;
    // Refers to the scene inside plan, so plan has to be declared above it.
    QGraphicsScene& scene = plan.scene;
    QGraphicsItem* item = nullptr;
    std::unique_ptr<QWidget> widget;
    QDoubleSpinBox* boxX = nullptr;
    QDoubleSpinBox* boxZ = nullptr;
    std::function<void()> show;
};

// Types the text over the box's number, as a person does, and ends with Enter.
void typeInto(QDoubleSpinBox* box, const QString& text)
{
    // With the old number selected, the first key replaces it; otherwise the digits would be
    // inserted into it.
    box->selectAll();
    QTest::keyClicks(box, text);
    // Enter makes the box take over the finished text, whether or not it already followed each
    // key.
    QTest::keyClick(box, Qt::Key_Enter);
}

} // namespace

void TestTaxiPanels::positionsAcrossThePlan_data()
{
    // The first two columns give the item and where it stands; kept is its position after being
    // shown. An empty typedZ means that the latitude box is not touched.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QPointF>("shown"); // the longitude box, then the latitude box
    QTest::addColumn<QPointF>("kept");
    QTest::addColumn<QString>("typedX");
    QTest::addColumn<QString>("typedZ");
    QTest::addColumn<QPointF>("typedPos");

    for (const char* item : {"node", "edge, first end", "edge, last end", "sign", "apron"}) {
        const QString name = QLatin1String(item);
        // About where the end of LFPG's runway 26R lies from the reference point.
        QTest::newRow(qPrintable(name + QStringLiteral(", 14,900 ft east")))
            << name << QPointF(14900, -1250) << QPointF(14900, -1250) << QPointF(14900, -1250) << "-21350"
            << "29000" << QPointF(-21350, 29000);
        // The bounds themselves still belong to the range: 30000 is shown unchanged in either
        // direction, and typing leads from one corner to the opposite one.
        QTest::newRow(qPrintable(name + QStringLiteral(", at the plan's corners")))
            << name << QPointF(-30000, 30000) << QPointF(-30000, 30000) << QPointF(-30000, 30000) << "30000"
            << "-30000" << QPointF(30000, -30000);
        // Only a drag takes an item out there; its boxes show the bound and leave the item alone.
        QTest::newRow(qPrintable(name + QStringLiteral(", beyond the plan's bounds")))
            << name << QPointF(30000.4, -31000) << QPointF(30000, -30000) << QPointF(30000.4, -31000) << "12"
            << "" << QPointF(12, -31000);
    }
}

// Every position box reaches as far as the plan does: what it shows is the item's position, and
// what is typed there becomes the item's.
void TestTaxiPanels::positionsAcrossThePlan()
{
    QFETCH(QString, item);
    QFETCH(QPointF, pos);
    QFETCH(QPointF, shown);
    QFETCH(QPointF, kept);
    QFETCH(QString, typedX);
    QFETCH(QString, typedZ);
    QFETCH(QPointF, typedPos);

    PositionPanel panel(item);
    // Moved before settle(), so the junctions are computed for this place, and before show(),
    // which is when the boxes are filled.
    panel.item->setPos(pos);
    panel.plan.settle();
    panel.show();
    COMPARE_NEAR(panel.boxX->value(), shown.x(), 1e-9);
    COMPARE_NEAR(panel.boxZ->value(), shown.y(), 1e-9);
    COMPARE_POINT(panel.item->pos(), kept, 1e-9);

    typeInto(panel.boxX, typedX);
    // In the row beyond the bounds only X is typed. The latitude box shows -30000 for an item at
    // -31000, and an edit of X must not carry that limit into the item: it ends at (12, -31000).
    if (!typedZ.isEmpty())
        typeInto(panel.boxZ, typedZ);
    COMPARE_POINT(panel.item->pos(), typedPos, 1e-9);
    COMPARE_NEAR(panel.boxX->value(), typedPos.x(), 1e-9);
}

// Supplies main() with the application object, which must exist before the first widget is built,
// and runs the private slots.
QTEST_MAIN(TestTaxiPanels)
#include "tst_taxipanels.moc"
