/*
 * Exercises the taxiway path from drawn plan to database to CSV, and reads back what each stage
 * leaves behind. The early tests check blobs, triangles and row order straight from CTaxiCompiler;
 * later ones run the whole compile against a fixture's databases, including forced SQL failures
 * and geometry that is not finite. The export tests then check the written file, its name, the
 * error boxes and the import that restores the rows. User prompts are answered from a queue filled
 * before the call, and the boxes shown are compared afterwards. The last test drives the same
 * commands through the main window.
 */
#include "compilefixture.h"

#include "cairport.h"
#include "cairportfixture.h"
#include "capron.h"
#include "cdemoplan.h"
#include "ciodatabase.h"
#include "ctaxicompiler.h"
#include "ctaxiexport.h"
#include "ctaxiscene.h"
#include "mainwindow.h"
#include "testfiles.h"
#include "testsql.h"

#include <QDataStream>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRelationalTableModel>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

using Triangle = CTaxiCompiler::Triangle;
using TestFiles::filesUnder;
using TestFiles::linesOf;
using TestFiles::readFile;

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows of the slot it is named after. A new test therefore needs its
// declaration here as well as its body, or it is never run.
class TestTaxiCompile : public QObject
{
    Q_OBJECT

private slots:
    void vertexBytes_data();
    void vertexBytes();
    void junctionTriangles_data();
    void junctionTriangles();
    void pointsAtScenePositions();
    void emptyCollectionsWriteNoRow_data();
    void emptyCollectionsWriteNoRow();
    void rowsInOrder_data();
    void rowsInOrder();
    void runwayOnlyPlan();
    void failureRollsBack_data();
    void failureRollsBack();
    void geometryNotFinite_data();
    void geometryNotFinite();
    void concaveApron_data();
    void concaveApron();
    void convexApronIsTheFan_data();
    void convexApronIsTheFan();
    void demoPlan();

    void windowCommands();

    void exportBlocks();
    void exportFileName_data();
    void exportFileName();
    void exportEmpty();
    void exportFinderFails();
    void exportFailures_data();
    void exportFailures();
    void exportReadsBack();
    void exportUnsafeIdent_data();
    void exportUnsafeIdent();

    // Qt Test calls this after every test function, and after each data row of one. It drops the
    // global instance, so that nothing one row stored there is seen by the next, even when the row
    // stopped early on a failed check.
    void cleanup() { CSceneryGlobalVar::destroyInstance(); }
};

void TestTaxiCompile::vertexBytes_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<double>("cosRefLat");
    QTest::addColumn<QByteArray>("hex");
    // East is x / (f * cosRefLat) and north is -y / f, since y grows southwards. With cosRefLat
    // 0.75, x = 10 * f * 0.75 comes back as 10 arc seconds, and y = -20 * f as 20.
    const double f = FEET_PER_ARCSEC;
    QTest::newRow("light 10\" east, 20\" north") << true << QPointF(10 * f * 0.75, -20 * f) << 0.75
                                                 << QByteArray("0000003f0000003f000020410000a04100000000");
    // The latitude offset of y = +0 is -0, and stays so.
    QTest::newRow("pavement corner at the reference")
        << false << QPointF(0, 0) << 0.75 << QByteArray("000016c300001643000000000000008000000000");
}

void TestTaxiCompile::vertexBytes()
{
    QFETCH(bool, light);
    QFETCH(QPointF, point);
    QFETCH(double, cosRefLat);
    QFETCH(QByteArray, hex);
    const CTaxiCompiler::Frame frame{-30000, 30000, cosRefLat};
    const QByteArray blob = light ? CTaxiCompiler::lightBlob({point, point}, frame)
                                  : CTaxiCompiler::triangleBlob({{point, point, point}}, frame);
    // A vertex takes 20 bytes, five floats of four. The light blob is given two points, so 40
    // bytes; the triangle blob one triangle of three corners, so 60.
    QCOMPARE(blob.size(), light ? 40 : 60);
    // The same point was passed for every vertex, so the second group of 20 bytes must equal the
    // first. A vertex that depended on its place in the list, or a gap between vertices, would
    // show here.
    QCOMPARE(blob.left(20).toHex(), hex);
    QCOMPARE(blob.mid(20, 20).toHex(), hex);
}

void TestTaxiCompile::junctionTriangles_data()
{
    // In the rows below, -1 for the expected points leaves the outline size unchecked, and -1 for
    // the triangles means as many triangles as the outline has points. That suits a junction whose
    // size depends on how the node itself draws it.
    QTest::addColumn<QList<double>>("angles");
    QTest::addColumn<int>("points"); // the junction outline given to the node; 0 keeps its own
    QTest::addColumn<int>("expectedPoints");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<bool>("fromCentre");
    QTest::newRow("three edges, 7 points") << QList<double>{0, 120, 240} << 7 << 7 << 7 << true;
    QTest::newRow("four edges, own junction") << QList<double>{0, 90, 180, 270} << 0 << -1 << -1 << true;
    // With two edges the triangles do not start from the centre, and a larger outline gives two
    // fewer than its points: 12 give 10, 20 give 18. The 3-point row is the small case that
    // departs from this, with 2 triangles expected.
    QTest::newRow("two edges, 12 points") << QList<double>{0, 180} << 12 << 12 << 10 << false;
    QTest::newRow("right angle, own junction") << QList<double>{0, 90} << 0 << 20 << 18 << false;
    QTest::newRow("two edges, 3 points") << QList<double>{0, 180} << 3 << 3 << 2 << false;
}

// Compiles one junction alone and checks which of two splits it gets. Three or more edges give one
// triangle per outline point, each starting at the node's centre; two edges give triangles that
// never start there, whether the edges are in line or at a right angle.
void TestTaxiCompile::junctionTriangles()
{
    QFETCH(QList<double>, angles);
    QFETCH(int, points);
    QFETCH(int, expectedPoints);
    QFETCH(int, triangles);
    QFETCH(bool, fromCentre);
    Fixture f;
    QVERIFY(f.valid);
    CNode* centre = f.plan.star(angles);
    f.plan.settle();
    // Only the centre is compiled: the outer nodes and the edges leave the scene.
    for (CEdge* e : qAsConst(f.plan.edges))
        f.plan.scene.removeItem(e);
    for (CNode* n : qAsConst(f.plan.nodes)) {
        if (n != centre)
            f.plan.scene.removeItem(n);
    }
    if (points > 0) {
        // The points lie on a circle of radius 40, half a radian apart. Twelve of them span 5.5
        // radians, short of a full turn, so no point repeats, and none is near the origin, which
        // keeps the centre test below meaningful.
        QPolygonF outline;
        for (int i = 0; i < points; ++i)
            outline << QPointF(40 * std::cos(i * 0.5), 40 * std::sin(i * 0.5));
        centre->polygon = outline;
    }
    // Read after the outline may have been replaced, because the rows with -1 compare the triangle
    // count with whatever outline the node holds now.
    const int n = centre->polygon.size();
    if (expectedPoints >= 0)
        QCOMPARE(n, expectedPoints);
    const CTaxiCompiler::Collections c =
        CTaxiCompiler::collect(&f.plan.scene, CTaxiCompiler::frameOf(&f.plan.scene, 1));
    QCOMPARE(c.pavementTriangles.size(), triangles >= 0 ? triangles : n);
    for (const Triangle& t : c.pavementTriangles) {
        if (fromCentre)
            COMPARE_POINT(t[0], QPointF(0, 0), 1e-9);
        else
            QVERIFY(!isNear(t[0], QPointF(0, 0), 1e-9));
    }
    // QGraphicsScene::removeItem hands the item to its caller, so the removed items go back to the
    // scene, which deletes the items it holds. The centre never left, hence the test on scene()
    // for the nodes.
    for (CEdge* e : qAsConst(f.plan.edges))
        f.plan.scene.addItem(e);
    for (CNode* node : qAsConst(f.plan.nodes)) {
        if (!node->scene())
            f.plan.scene.addItem(node);
    }
}

// Checks that the compiler works in scene coordinates, not in each item's own. Both items are
// moved after their shape is set, so a missing offset would shift every point by the whole move.
void TestTaxiCompile::pointsAtScenePositions()
{
    Fixture f;
    QVERIFY(f.valid);
    // A three-edge junction away from the reference point, and an apron dragged after drawing.
    CNode* centre = f.plan.star({0, 120, 240});
    f.plan.settle();
    const QPolygonF junction = centre->polygon;
    // Centre lights come first and side lights second, the same order in which the compiled lists
    // are joined further down; the comparison goes index by index and relies on it.
    const QList<QPointF> lights = centre->centerLights + centre->sideLights;
    QVERIFY(!junction.isEmpty());
    CApron* apron = f.apron({QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)});
    apron->setPos(2000, -3000);

    // Only the junction's own items are looked at: the edges are moved out of the way.
    for (CEdge* e : qAsConst(f.plan.edges))
        f.plan.scene.removeItem(e);
    for (CNode* n : qAsConst(f.plan.nodes)) {
        if (n != centre)
            f.plan.scene.removeItem(n);
    }
    const QPointF offset(4000, 1500);
    // Moving the node alone keeps its junction, held in its own coordinates.
    centre->setPos(offset);
    centre->polygon = junction;
    const CTaxiCompiler::Collections c =
        CTaxiCompiler::collect(&f.plan.scene, CTaxiCompiler::frameOf(&f.plan.scene, 1));
    // A three-edge junction gives one triangle per outline point. Triangle i starts at the node's
    // centre, which in the scene is the offset itself, and its last corner is outline point i
    // moved by that offset.
    QCOMPARE(c.pavementTriangles.size(), junction.size());
    for (int i = 0; i < junction.size(); ++i) {
        COMPARE_POINT(c.pavementTriangles.at(i)[0], offset, 1e-9);
        COMPARE_POINT(c.pavementTriangles.at(i)[2], junction.at(i) + offset, 1e-9);
    }
    QList<QPointF> compiledLights = c.centerLightPoints + c.sideLightPoints;
    QCOMPARE(compiledLights.size(), lights.size());
    for (int i = 0; i < lights.size(); ++i)
        COMPARE_POINT(compiledLights.at(i), lights.at(i) + offset, 1e-9);
    // A square of four corners splits into two triangles. Their six corners must all lie in the
    // 100 by 100 square at (2000, -3000), with a margin of 1e-9 for rounding; drawn coordinates
    // such as (0, 0) would fall far outside.
    QCOMPARE(c.apronTriangles.size(), 2);
    QPolygonF corners;
    for (const Triangle& t : c.apronTriangles)
        corners << t[0] << t[1] << t[2];
    for (const QPointF& p : corners)
        QVERIFY2(QRectF(2000, -3000, 100, 100).adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p),
                 qPrintable(pointText(p)));

    for (CEdge* e : qAsConst(f.plan.edges))
        f.plan.scene.addItem(e);
    for (CNode* node : qAsConst(f.plan.nodes)) {
        if (!node->scene())
            f.plan.scene.addItem(node);
    }
}

void TestTaxiCompile::emptyCollectionsWriteNoRow_data()
{
    QTest::addColumn<int>("emptied"); // the collection left empty, in the order of the rows
    QTest::addColumn<QString>("missing");
    QTest::newRow("centre lights") << 0 << "Light 1 3";
    QTest::newRow("side lights") << 1 << "Light 1 4";
    QTest::newRow("pavement") << 2 << "Pave 1 1";
    QTest::newRow("aprons") << 3 << "Pave 1 2";
    QTest::newRow("centre markings") << 4 << "Pave 3 1";
    QTest::newRow("side markings") << 5 << "Pave 2 1";
}

// Fills every collection, empties one, and expects the other five rows unchanged and in order. A
// row with a count of zero must never be produced, since it would reach the database as an empty
// blob.
void TestTaxiCompile::emptyCollectionsWriteNoRow()
{
    QFETCH(int, emptied);
    QFETCH(QString, missing);
    CTaxiCompiler::Collections c;
    const QPointF p(10, 20);
    const Triangle t{p, p + QPointF(5, 0), p + QPointF(5, 5)};
    // The collections have different sizes within their table, so a row built from the wrong one
    // shows up in its count as well as in its type.
    c.centerLightPoints << p;
    c.sideLightPoints << p << p;
    c.pavementTriangles << t;
    c.apronTriangles << t << t;
    c.centerMarkingTriangles << t << t << t;
    c.sideMarkingTriangles << t << t << t << t;
    switch (emptied) {
    case 0:
        c.centerLightPoints.clear();
        break;
    case 1:
        c.sideLightPoints.clear();
        break;
    case 2:
        c.pavementTriangles.clear();
        break;
    case 3:
        c.apronTriangles.clear();
        break;
    case 4:
        c.centerMarkingTriangles.clear();
        break;
    default:
        c.sideMarkingTriangles.clear();
        break;
    }
    // Each entry is table, type, sCol or aUse, and count. Lights count points; pavement counts
    // vertices, three per triangle, so 1, 2, 3 and 4 triangles give 3, 6, 9 and 12. The centre
    // markings, type 3, come before the side markings, type 2. The index used in removeAt follows
    // this order and the switch above.
    QStringList all{"Light 1 3 1", "Light 1 4 2", "Pave 1 1 3", "Pave 1 2 6", "Pave 3 1 9", "Pave 2 1 12"};
    all.removeAt(emptied);
    QStringList written;
    for (const CTaxiCompiler::Row& row : CTaxiCompiler::rows(c, CTaxiCompiler::Frame{-30000, 30000, 1})) {
        const bool light = row.table == CTaxiCompiler::Row::Light;
        written << QStringLiteral("%1 %2 %3 %4")
                       .arg(light ? "Light" : "Pave")
                       .arg(row.type)
                       .arg(light ? row.sCol : row.aUse)
                       .arg(row.count);
        // Count and blob must agree, at 20 bytes for each point or vertex: the row of four side
        // marking triangles has 12 vertices and so 240 bytes.
        QCOMPARE(row.blob.size(), 20 * row.count);
    }
    QCOMPARE(written, all);
    // The added space ends the last number, so that "Pave 1 1" cannot match an entry that merely
    // begins with the same digits.
    QVERIFY(!written.join(',').contains(missing + ' '));
}

void TestTaxiCompile::rowsInOrder_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("stored rows deleted first") << true;
    QTest::newRow("stored rows kept") << false;
}

// Compiles a full plan over rows already stored, once with the old rows deleted and once with them
// kept. It checks the two boxes, the order and shape of the new rows, and that other airports'
// rows survive both answers.
void TestTaxiCompile::rowsInOrder()
{
    QFETCH(bool, replace);
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(f.addOldRows());
    f.buildFullPlan();
    const QStringList before = f.stored();
    // The answer has to be queued before compile() runs, since the question is asked in the middle
    // of it.
    f.prompts.buttons << (replace ? QMessageBox::Yes : QMessageBox::No);
    QVERIFY(f.compile());

    const CPromptRecorder::Asked& question = f.prompts.asked.at(0);
    QCOMPARE(question.what, QStringLiteral("question"));
    QCOMPARE(question.title, QStringLiteral("Ajout des taxiway"));
    QCOMPARE(question.text,
             QStringLiteral("Voulez vous supprimer les taxiways existants de l'aéroport LFPG.\n"
                            "Cette opération est irréversible.\nConfirmez-vous l'opération ?"));
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(f.prompts.asked.size(), 2);
    QCOMPARE(f.prompts.asked.at(1).what, QStringLiteral("information"));
    QCOMPARE(f.prompts.asked.at(1).title, QStringLiteral("Ajout des taxiway"));
    QCOMPARE(f.prompts.asked.at(1).text, QStringLiteral("Les taxiways pour LFPG ont été ajoutés."));

    // The rows that must survive: all of them after No, and after Yes only those that do not carry
    // the LFPG key between its separators.
    QStringList kept;
    for (const QString& row : before) {
        if (!replace || !row.contains(QStringLiteral("|LFPG|")))
            kept << row;
    }
    // When the old rows are kept, the rowid bound of 1 skips the older light of this airport, so
    // that only the new rows are compared. After Yes there is nothing to skip and the bound is 0.
    // Ordering by rowid gives the order of insertion.
    const QStringList light = TestSql::column(
        f.txy(),
        QStringLiteral("SELECT Type || ' ' || Txtr || ' ' || sCol || ' ' || sPm1 || ' ' || sPm2 || ' ' || "
                       "(length(vTab) = 20 * Nbs) FROM Light WHERE aKey = ? AND rowid > ? ORDER BY rowid"),
        {kKey, replace ? 0 : 1});
    QCOMPARE(light, QStringList({"1 0 3 0 0 1", "1 0 4 0 0 1"}));
    const QStringList pave = TestSql::column(
        f.txy(),
        QStringLiteral("SELECT Type || ' ' || aUse || ' ' || (length(vTab) = 20 * Nbvt) || ' ' || "
                       "(Nbvt % 3) FROM Pave WHERE aKey = ? AND rowid > ? ORDER BY rowid"),
        {kKey, replace ? 0 : 1});
    // The third figure is 1 when the blob has 20 bytes per vertex, and the last is the remainder
    // by 3, which must be 0 because a partial triangle cannot be drawn from the row.
    QCOMPARE(pave, QStringList({"1 1 1 0", "1 2 1 0", "3 1 1 0", "2 1 1 0"}));
    const QStringList after = f.stored();
    // Two light rows and four pavement rows are added, one for each collection, none of which is
    // empty in the full plan.
    QCOMPARE(after.size(), kept.size() + 6);
    for (const QString& row : kept)
        QVERIFY2(after.contains(row), qPrintable(row));

    // The apron row holds the triangle where it was drawn.
    const QByteArray apron =
        TestSql::scalar(f.txy(), QStringLiteral("SELECT vTab FROM Pave WHERE aKey = ? AND aUse = 2"), {kKey})
            .toByteArray();
    const QVector<QVector<float>> corners = vertices(apron);
    QCOMPARE(corners.size(), 3);
    // The corners may come in any order, so each stored vertex only has to be near one of these
    // three.
    QPolygonF expected({QPointF(1000, 1000), QPointF(1300, 1000), QPointF(1300, 1200)});
    for (const QVector<float>& v : corners) {
        // Undoes the compiler's conversion: east and north offsets in arc seconds back to feet,
        // with north turned into a smaller y. No cosine is applied, so this holds only while the
        // fixture's reference latitude has a cosine of 1.
        const QPointF p(double(v[2]) * FEET_PER_ARCSEC, -double(v[3]) * FEET_PER_ARCSEC);
        QVERIFY2(std::any_of(expected.begin(), expected.end(),
                             [&](const QPointF& e) { return isNear(p, e, 0.01); }),
                 qPrintable(pointText(p)));
        // The first two floats follow from the position, one unit for every 200 scene units from
        // the frame's corner. The corner at (1000, 1000) gives (1000 - 30000) / 200 = -145 and
        // (1000 + 30000) / 200 = 155.
        COMPARE_NEAR(v[0], (p.x() - 30000) / 200, 1e-3);
        COMPARE_NEAR(v[1], (p.y() + 30000) / 200, 1e-3);
        QCOMPARE(v[4], 0.0f);
    }
}

// A plan with a runway and no taxiway has nothing to add. The compile still succeeds and shows the
// usual message, and after No the stored rows are exactly as before.
void TestTaxiCompile::runwayOnlyPlan()
{
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(f.addOldRows());
    f.plan.runway(QPointF(-3000, 0), QPointF(3000, 0));
    const QStringList before = f.stored();
    f.prompts.buttons << QMessageBox::No;
    QVERIFY(f.compile());
    QCOMPARE(f.stored(), before);
    QCOMPARE(f.prompts.last("information")->text, QStringLiteral("Les taxiways pour LFPG ont été ajoutés."));
}

void TestTaxiCompile::failureRollsBack_data()
{
    QTest::addColumn<QString>("trigger"); // what the forced failure hits
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    const QString taxiway = QStringLiteral("Erreur d'ajout de taxiway");
    // Each trigger must hit a single kind of row. Pavement needs both Type and aUse, because
    // aprons are also Type 1; for aprons aUse = 2 is enough, and each kind of marking has a Type
    // of its own.
    QTest::newRow("centre lights") << "INSERT ON Light WHEN NEW.sCol = 3"
                                   << "warning" << taxiway;
    QTest::newRow("side lights") << "INSERT ON Light WHEN NEW.sCol = 4"
                                 << "warning" << taxiway;
    QTest::newRow("pavement") << "INSERT ON Pave WHEN NEW.Type = 1 AND NEW.aUse = 1"
                              << "critical" << taxiway;
    QTest::newRow("aprons") << "INSERT ON Pave WHEN NEW.aUse = 2"
                            << "critical"
                            << "Erreur d'ajout de parking";
    QTest::newRow("centre markings") << "INSERT ON Pave WHEN NEW.Type = 3"
                                     << "critical" << taxiway;
    QTest::newRow("side markings") << "INSERT ON Pave WHEN NEW.Type = 2"
                                   << "critical" << taxiway;
    QTest::newRow("deletion of the lights") << "DELETE ON Light"
                                            << "critical" << taxiway;
}

// Makes one statement of the compile fail and checks that the database is as it was. RAISE(ABORT)
// undoes only the failing statement and leaves the transaction open, so the deletions and inserts
// made before it disappear only if the compile rolls back. The side markings row is the hardest
// case, as it is the last insert.
void TestTaxiCompile::failureRollsBack()
{
    QFETCH(QString, trigger);
    QFETCH(QString, box);
    QFETCH(QString, title);
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(f.addOldRows());
    f.buildFullPlan();
    const QStringList before = f.stored();
    // Made on the program's own connection, the only one that sees a temporary trigger.
    QVERIFY(
        f.exec(QStringLiteral("CREATE TEMP TRIGGER forced BEFORE %1 BEGIN SELECT RAISE(ABORT, 'forced'); END")
                   .arg(trigger)));
    f.prompts.buttons << QMessageBox::Yes;
    QVERIFY(!f.compile());
    QVERIFY(f.exec(QStringLiteral("DROP TRIGGER forced")));

    // Yes was answered, so the old rows had been marked for deletion; finding them here shows that
    // the deletion was undone together with the new rows.
    QCOMPARE(f.stored(), before);
    QCOMPARE(f.prompts.count("information"), 1);
    const QList<CPromptRecorder::Asked>& asked = f.prompts.asked;
    QVERIFY(asked.size() >= 3);
    // The last two boxes are read from the end: first the database error with the trigger's own
    // text, then the command's message saying that nothing was changed for this airport.
    const CPromptRecorder::Asked& sqlBox = asked.at(asked.size() - 2);
    QCOMPARE(sqlBox.title, QStringLiteral("SQL Error"));
    QVERIFY2(sqlBox.text.contains(QStringLiteral("forced")), qPrintable(sqlBox.text));
    QCOMPARE(asked.last().what, box);
    QCOMPARE(asked.last().title, title);
    QCOMPARE(asked.last().text, QStringLiteral("La modification n'a pas été faite pour LFPG."));
    // The connection is usable again: nothing is left open.
    QVERIFY(f.txy().transaction());
    // SQLite refuses to begin a transaction inside another, so the transaction() call above would
    // have returned false if compile() had left one open. This ends the one just started.
    QVERIFY(f.txy().rollback());
}

void TestTaxiCompile::geometryNotFinite_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("centre light not a number") << 0;
    QTest::newRow("apron corner beyond a float") << 1;
    QTest::newRow("side marking infinite") << 2;
}

// Puts one bad coordinate in an otherwise full plan. The compile must refuse it, name the item
// that holds it, and leave the stored rows alone although the user agreed to delete them.
void TestTaxiCompile::geometryNotFinite()
{
    QFETCH(int, fault);
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(f.addOldRows());
    f.buildFullPlan();
    CEdge* edge = f.plan.edges.first();
    QString itemName = edge->name;
    // Three kinds of bad value in three kinds of geometry: NaN in a light, a finite double too
    // large for a float in an apron, and infinity in a marking. For 1e41 the division by 200 still
    // leaves about 5e38, above the largest float, about 3.4e38, so checking the doubles alone
    // would let it through.
    if (fault == 0) {
        edge->centerLights << QPointF(qQNaN(), 0);
    } else if (fault == 1) {
        // Finite in double, but no float holds it.
        itemName = f.apron({QPointF(0, 0), QPointF(1e41, 0), QPointF(0, 100)})->name;
    } else {
        edge->sideMarkingLeft[1] = QPointF(qInf(), 5);
    }
    const QStringList before = f.stored();
    f.prompts.buttons << QMessageBox::Yes;
    QVERIFY(!f.compile());
    QCOMPARE(f.stored(), before);
    const CPromptRecorder::Asked& warned = f.prompts.asked.last();
    QCOMPARE(warned.what, QStringLiteral("warning"));
    QCOMPARE(warned.title, QStringLiteral("Erreur d'ajout de taxiway"));
    QCOMPARE(warned.text,
             QStringLiteral("La modification n'a pas été faite pour LFPG.\nLa géométrie de %1 n'est "
                            "pas valide.")
                 .arg(itemName));
    // No success message may appear. There is no database error box either, as the last box is the
    // warning about the geometry.
    QCOMPARE(f.prompts.count("information"), 0);
}

void TestTaxiCompile::concaveApron_data()
{
    QTest::addColumn<QPolygonF>("outline");
    QTest::addColumn<QPointF>("position");
    const QPolygonF l = points({{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}});
    QTest::newRow("L clockwise on the map") << l << QPointF(0, 0);
    // Its first corner turns the other way than the whole outline.
    QTest::newRow("L counter-clockwise, moved")
        << points({{100, 200}, {100, 100}, {200, 100}, {200, 0}, {0, 0}, {0, 200}}) << QPointF(-700, 450);
    // From (0, 0) a plain fan happens to stay inside this L. From (200, 0) it would not: the
    // triangle (200, 0), (100, 100), (100, 200) covers (110, 150), which lies in the notch. This
    // row therefore fails for a compiler that only fans.
    QTest::newRow("L starting at its far end")
        << points({{200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}, {0, 0}}) << QPointF(0, 0);
    // The corner (100, 200) lies on the line from (200, 200) to (0, 200), so a triangle on those
    // three points would have no area, which the check for a positive area rejects.
    QTest::newRow("U with a corner on a straight side")
        << points(
               {{0, 0}, {60, 0}, {60, 140}, {140, 140}, {140, 0}, {200, 0}, {200, 200}, {100, 200}, {0, 200}})
        << QPointF(30, 30);
}

// Checks a triangulation without fixing which triangles are chosen: each must be clockwise, their
// areas must add up to the outline's, and sample points must be covered exactly once inside and
// not at all outside. The three go together, since a matching total could still hide an overlap
// that makes up for a gap.
void TestTaxiCompile::concaveApron()
{
    QFETCH(QPolygonF, outline);
    QFETCH(QPointF, position);
    Fixture f;
    QVERIFY(f.valid);
    auto* apron = new CApron;
    for (const QPointF& p : outline)
        apron->addVertex(p);
    f.plan.scene.addItem(apron);
    apron->setPos(position);
    const QPolygonF shown = outline.translated(position);
    // Guards the data: a convex outline would take the fan and say nothing about the concave case.
    QVERIFY(!CTaxiCompiler::isConvex(shown));

    const QVector<Triangle> triangles =
        CTaxiCompiler::collect(&f.plan.scene, CTaxiCompiler::frameOf(&f.plan.scene, 1)).apronTriangles;
    QVERIFY(!triangles.isEmpty());
    double total = 0;
    for (const Triangle& t : triangles) {
        // Clockwise on the map (y south), as the fan's triangles are.
        QVERIFY2(
            area(t) > 0,
            qPrintable(QStringLiteral("%1 %2 %3").arg(pointText(t[0]), pointText(t[1]), pointText(t[2]))));
        total += area(t);
    }
    // Shoelace sum over the closed outline, the modulo joining the last corner to the first. The L
    // gives 200 * 200 - 100 * 100 = 30000; drawn counter-clockwise the sum is -30000, which is why
    // its absolute value is compared.
    double outlineArea = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const QPointF& a = shown.at(i);
        const QPointF& b = shown.at((i + 1) % shown.size());
        outlineArea += (a.x() * b.y() - b.x() * a.y()) / 2;
    }
    COMPARE_NEAR(total, std::abs(outlineArea), 1e-6);
    // Every point of the outline's area lies in exactly one triangle, and no other point in any.
    const QRectF box = shown.boundingRect();
    // The grid begins and ends outside the bounding box, so that points beyond the outline are
    // tried too. The uneven offsets and steps keep the samples off the sides of these outlines,
    // where inside or outside would be a matter of rounding.
    for (double x = box.left() - 7.3; x < box.right() + 10; x += 9.7) {
        for (double y = box.top() - 5.1; y < box.bottom() + 10; y += 8.9) {
            const QPointF p(x, y);
            const int covering = int(std::count_if(triangles.begin(), triangles.end(),
                                                   [&](const Triangle& t) { return inside(t, p); }));
            QVERIFY2(covering == (shown.containsPoint(p, Qt::OddEvenFill) ? 1 : 0),
                     qPrintable(QStringLiteral("%1 in %2 triangles").arg(pointText(p)).arg(covering)));
        }
    }
}

void TestTaxiCompile::convexApronIsTheFan_data()
{
    QTest::addColumn<QPolygonF>("drawn");
    QTest::addColumn<QPolygonF>("oriented"); // the outline once its orientation is fixed
    const QPolygonF square = points({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    QTest::newRow("square clockwise on the map") << square << square;
    // A counter-clockwise outline is expected reversed, so the fan starts from the corner drawn
    // last, here (100, 0). Outlines already clockwise keep their first corner.
    QTest::newRow("square counter-clockwise") << points({{0, 0}, {0, 100}, {100, 100}, {100, 0}})
                                              << points({{100, 0}, {100, 100}, {0, 100}, {0, 0}});
    QTest::newRow("pentagon") << points({{0, 0}, {80, -40}, {160, 0}, {130, 90}, {30, 90}})
                              << points({{0, 0}, {80, -40}, {160, 0}, {130, 90}, {30, 90}});
    QTest::newRow("triangle") << points({{0, 0}, {0, 50}, {70, 0}}) << points({{70, 0}, {0, 50}, {0, 0}});
}

// Convex aprons must give exactly the fan of the oriented outline, not just some valid split: a
// square gives two triangles and the pentagon three. The apron stays at the scene's origin, so the
// outline needs no offset.
void TestTaxiCompile::convexApronIsTheFan()
{
    QFETCH(QPolygonF, drawn);
    QFETCH(QPolygonF, oriented);
    Fixture f;
    QVERIFY(f.valid);
    auto* apron = new CApron;
    for (const QPointF& p : drawn)
        apron->addVertex(p);
    f.plan.scene.addItem(apron);
    const QVector<Triangle> triangles =
        CTaxiCompiler::collect(&f.plan.scene, CTaxiCompiler::frameOf(&f.plan.scene, 1)).apronTriangles;
    QVERIFY(sameTriangles(triangles, fanOf(oriented)));
}

// Runs the demo plan through the whole compile and checks what is stored as a whole: all six kinds
// of row are there, their blobs fit their counts, and the pavement holds no value that is not
// finite.
void TestTaxiCompile::demoPlan()
{
    Fixture f;
    QVERIFY(f.valid);
    CDemoPlan::useStandardDefaults(f.settings);
    CDemoPlan demo(&f.plan.scene, {120, 180, 12, 6});
    demo.buildGeometry();
    // Counts triangles: an outline of n corners splits into n - 2, whether convex or not. The
    // stored vertex count must be three times the sum, so a corner lost or doubled in any apron
    // shows.
    int apronCorners = 0;
    for (CApron* apron : demo.aprons())
        apronCorners += apron->polygonFromVertices().size() - 2;

    f.prompts.buttons << QMessageBox::Yes;
    QVERIFY(f.compile());
    QCOMPARE(f.prompts.asked.last().text, QStringLiteral("Les taxiways pour LFPG ont été ajoutés."));
    const QStringList kinds = TestSql::column(
        f.txy(),
        QStringLiteral("SELECT 'Light ' || sCol || ' ' || (length(vTab) = 20 * Nbs) FROM Light WHERE aKey = "
                       "? UNION ALL SELECT 'Pave ' || Type || aUse || ' ' || (length(vTab) = 20 * Nbvt "
                       "AND Nbvt % 3 = 0) FROM Pave WHERE aKey = ?"),
        {kKey, kKey});
    // The digits joined after Pave are Type and then aUse, so "Pave 12" is the apron row and "Pave
    // 21" the side markings. The closing 1 means that the blob length, and for Pave also the
    // multiple of three, is right.
    QCOMPARE(kinds,
             QStringList({"Light 3 1", "Light 4 1", "Pave 11 1", "Pave 12 1", "Pave 31 1", "Pave 21 1"}));
    const int apronVertices =
        TestSql::scalar(f.txy(), QStringLiteral("SELECT Nbvt FROM Pave WHERE aKey = ? AND aUse = 2"), {kKey})
            .toInt();
    QCOMPARE(apronVertices, 3 * apronCorners);
    const QByteArray pavement =
        TestSql::scalar(
            f.txy(), QStringLiteral("SELECT vTab FROM Pave WHERE aKey = ? AND Type = 1 AND aUse = 1"), {kKey})
            .toByteArray();
    for (const QVector<float>& v : vertices(pavement)) {
        for (float value : v)
            QVERIFY(std::isfinite(value));
    }
}

// Fixes the file format line by line. Each table with rows gives a "-" line naming the key column
// and the airport, then one "+" line per row with its blobs in hexadecimal, the tables in the
// order Light, Pave, Arcs, Node.
void TestTaxiCompile::exportBlocks()
{
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(addTaxiwayRows(f, kLightBlob));
    QVERIFY(f.airport->exportTXY());
    const QString file = txyFile(f, kKey, QStringLiteral("131208"));
    const QStringList lines = linesOf(file);
    QCOMPARE(lines,
             QStringList({"TXY;Light;-;aKey;LFPG;", "TXY;Light;+;LFPG;1;0;3;0;0;2;" + kLightBlob.toHex(),
                          "TXY;Pave;-;aKey;LFPG;", "TXY;Pave;+;LFPG;1;2;3;0a0b0c", "TXY;Arcs;-;aKey;LFPG;",
                          "TXY;Arcs;+;LFPG;1;01;2;0203;0;05;1;04", "TXY;Node;-;aKey;LFPG;",
                          "TXY;Node;+;LFPG;7;176434;9172;392;1;2;3;0a0b;"}));
    // Two light points: 40 bytes, 80 hexadecimal digits.
    QCOMPARE(lines.at(1).split(QLatin1Char(';')).last().size(), 80);
    const QByteArray bytes = readFile(file);
    // The file ends with a line break and has no blank line, also not between the blocks of two
    // tables.
    QVERIFY(bytes.endsWith('\n'));
    QVERIFY(!bytes.contains("\n\n"));
    const CPromptRecorder::Asked& done = f.prompts.asked.last();
    // One box only: the file did not exist yet, so there was no question about overwriting it.
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(done.what, QStringLiteral("information"));
    QVERIFY(done.title.isEmpty());
    QCOMPARE(done.text, QStringLiteral("Les données de l'aéroport LFPG ont été exportées dans %1").arg(file));
}

void TestTaxiCompile::exportFileName_data()
{
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("path");
    QTest::newRow("5 March 2024") << "LFPG" << QDate(2024, 3, 5) << "LFPG/LFPG_TXY_240305.CSV";
    QTest::newRow("lower case and accents kept")
        << "lfÉè" << QDate(2009, 12, 31) << "lfÉè/lfÉè_TXY_091231.CSV";
}

// Calls the exporter directly, with a date of its own instead of the airport's clock. The name is
// the ident, _TXY_, and two digits each for year, month and day, in a folder named after the
// ident, whose case and accents are left as they are.
void TestTaxiCompile::exportFileName()
{
    QFETCH(QString, ident);
    QFETCH(QDate, date);
    QFETCH(QString, path);
    Fixture f;
    QVERIFY(f.valid);
    CTaxiExport exporter(f.settings->connTXY, kKey, ident);
    QVERIFY(exporter.write(f.settings->dirProject, date));
    const QString file = f.settings->dirProject.path() + QLatin1Char('/') + path;
    QCOMPARE(exporter.fileName(), file);
    // The listing must hold the new folder and the file and nothing else, so a temporary file left
    // behind would fail here.
    QCOMPARE(filesUnder(f.settings->dirProject.path()), QStringList({QFileInfo(file).path(), file}));
}

// An airport without rows still gets its file and the success message, but the file is empty: a
// table without rows does not even write its "-" line. The light of another airport is there to
// show that rows are picked by key.
void TestTaxiCompile::exportEmpty()
{
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(f.exec(QStringLiteral("INSERT INTO Light VALUES('OTHER', 1, 0, 4, 0, 0, 1, x'03')")));
    QVERIFY(f.airport->exportTXY());
    const QString file = txyFile(f, kKey, QStringLiteral("131208"));
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(readFile(file), QByteArray());
    QCOMPARE(f.prompts.last("information")->text,
             QStringLiteral("Les données de l'aéroport LFPG ont été exportées dans %1").arg(file));
}

// A query that fails on one table does not stop the export. The user sees the database error first
// and then the success message, and exportTXY() still returns true.
void TestTaxiCompile::exportFinderFails()
{
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(addTaxiwayRows(f, kLightBlob));
    QVERIFY(f.exec(QStringLiteral("DROP TABLE Arcs")));
    QVERIFY(f.airport->exportTXY());
    const QString file = txyFile(f, kKey, QStringLiteral("131208"));
    QStringList tables;
    for (const QString& line : linesOf(file)) {
        if (line.contains(QLatin1String(";-;")))
            tables << line.section(QLatin1Char(';'), 1, 1);
    }
    // The failed table counts as empty, and the others are written.
    QCOMPARE(tables, QStringList({"Light", "Pave", "Node"}));
    QCOMPARE(f.prompts.asked.size(), 2);
    QCOMPARE(f.prompts.asked.at(0).title, QStringLiteral("SQL Error"));
    QCOMPARE(f.prompts.asked.at(1).text,
             QStringLiteral("Les données de l'aéroport LFPG ont été exportées dans %1").arg(file));
}

void TestTaxiCompile::exportFailures_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // %1 the file name
    QTest::newRow("overwrite declined") << "declined"
                                        << "question"
                                        << "Attention"
                                        << "Le fichier %1 existe déja.\nVoulez vous l'écraser ?";
    QTest::newRow("no project folder") << "no folder"
                                       << "warning"
                                       << "Erreur SQL"
                                       << "exportTAXI: Impossible d'ouvrir le fichier %1";
    QTest::newRow("disk full") << "disk full"
                               << "warning"
                               << "Erreur CSV"
                               << "Impossible d'écrire le fichier %1";
}

// Each cause must make the export return false, show its own box last, and leave the folder tree
// as it was, with the content of an earlier file intact.
void TestTaxiCompile::exportFailures()
{
    QFETCH(QString, cause);
    QFETCH(QString, box);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(addTaxiwayRows(f, kLightBlob));
    // A blob of 400 bytes becomes 800 hexadecimal digits, which takes the file well past the limit
    // of 256 bytes set for the full disk.
    QVERIFY(f.exec(QStringLiteral("UPDATE Pave SET vTab = ? WHERE aKey = ?"), {QByteArray(400, 'x'), kKey}));
    if (cause == QLatin1String("no folder"))
        f.settings->dirProject.setPath(f.install.path(QStringLiteral("missing")));
    const QString file = txyFile(f, kKey, QStringLiteral("131208"));
    if (cause != QLatin1String("no folder")) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    // Listed after the old file is in place, so the comparison at the end shows both that it was
    // not removed and that no partial file stayed beside it.
    const QStringList before = filesUnder(f.install.root());
    // The full disk case needs Yes as well: the old file exists, and without agreement to
    // overwrite it the export would stop before writing anything.
    f.prompts.buttons << (cause == QLatin1String("declined") ? QMessageBox::No : QMessageBox::Yes);

    bool written = false;
    if (cause == QLatin1String("disk full")) {
        // Writes past 256 bytes fail, the way they fail on a full file system.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the
        // signal ignored, the write simply returns an error. Only the soft limit is lowered,
        // because the hard one could not be raised again without privileges.
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit small = previous;
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked further down. A QVERIFY here could return from the
        // function with the limit still in force, and it applies to every file the process writes,
        // not just the export.
        written = f.airport->exportTXY();
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    } else {
        written = f.airport->exportTXY();
    }
    QVERIFY(!written);
    QCOMPARE(f.prompts.count("information"), 0);
    const CPromptRecorder::Asked& last = f.prompts.asked.last();
    QCOMPARE(last.what, box);
    QCOMPARE(last.title, title);
    QCOMPARE(last.text, text.arg(file));
    QCOMPARE(filesUnder(f.install.root()), before);
    if (cause != QLatin1String("no folder"))
        QCOMPARE(readFile(file), QByteArray("old\n"));
}

// Export followed by import must restore the rows exactly, blobs included. The four rows are one
// for each exported table.
void TestTaxiCompile::exportReadsBack()
{
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(addTaxiwayRows(f, kLightBlob));
    const QStringList before = taxiwayRows(f);
    QCOMPARE(before.size(), 4);
    QVERIFY(f.airport->exportTXY());
    for (const char* table : {"Light", "Pave", "Arcs", "Node"})
        QVERIFY(f.exec(QStringLiteral("DELETE FROM %1 WHERE aKey = ?").arg(QLatin1String(table)), {kKey}));
    // Without this check the rows compared at the end could be the original ones, left there by a
    // deletion that matched nothing.
    QVERIFY(taxiwayRows(f).isEmpty());
    QVERIFY(CIODataBase().importFile(txyFile(f, kKey, QStringLiteral("131208")), f.settings));
    QCOMPARE(taxiwayRows(f), before);
}

void TestTaxiCompile::exportUnsafeIdent_data()
{
    QTest::addColumn<QString>("ident");
    QTest::newRow("parent folder") << "..";
    QTest::newRow("slash") << "A/B";
    QTest::newRow("backslash") << "A\\B";
    QTest::newRow("empty") << "";
}

// The ident serves as folder name and as the start of the file name, so it must be a single plain
// name. With ".." the file would land outside the project folder, and a separator would add a
// folder level. The export is refused with a warning and nothing is created.
void TestTaxiCompile::exportUnsafeIdent()
{
    QFETCH(QString, ident);
    Fixture f;
    QVERIFY(f.valid);
    QVERIFY(addTaxiwayRows(f, kLightBlob));
    QVERIFY(TestSql::exec(f.gen(), QStringLiteral("UPDATE APT SET iden = ? WHERE ukey = ?"), {ident, kKey}));
    // The airport holds the ident it read earlier, so it is selected again to pick up the changed
    // one before the export.
    f.airport->selectAirportData(kKey);
    const QStringList before = filesUnder(f.install.root());
    QVERIFY(!f.airport->exportTXY());
    QCOMPARE(filesUnder(f.install.root()), before);
    const CPromptRecorder::Asked& refused = f.prompts.asked.last();
    QCOMPARE(refused.what, QStringLiteral("warning"));
    QCOMPARE(refused.text,
             QStringLiteral("Le nom \"%1\" ne peut pas servir de nom de dossier ou de fichier.\n"
                            "Aucun fichier n'a été écrit.")
                 .arg(ident));
}

// Runs the two window commands in the order a user would: compile a small plan of one edge, then
// export what was stored.
void TestTaxiCompile::windowCommands()
{
    // The test installation and the prompt recorder are created before the window, and so are
    // destroyed after it; the window can use both for its whole life.
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    w.settings->dirProject.setPath(install.path(QStringLiteral("projects")));
    QVERIFY(QDir().mkpath(w.settings->dirProject.path()));
    w.sShowAptProperties(kKey);
    QCOMPARE(w.airport->iden, kKey);
    // The clock is fixed because the export puts the day in the file name, and the path checked
    // below has to be known beforehand.
    w.airport->clock = [] { return kClock; };
    setTaxiwayDefaults(w.settings);
    w.taxiScene->setSceneRect(-30000, -30000, 60000, 60000);
    auto* a = new CNode;
    auto* b = new CNode;
    a->setPos(0, 3000);
    b->setPos(600, 3000);
    w.taxiScene->addItem(a);
    w.taxiScene->addItem(b);
    // The edge joins two nodes 600 apart and is brought up to date before the nodes compute their
    // geometry. There is no apron in this plan, which is why the rows below have no "Pave 12".
    auto* edge = new CEdge(a, b);
    w.taxiScene->addItem(edge);
    edge->updateEnd(a);
    a->updateGeometry(true);
    b->updateGeometry(true);

    const QSqlDatabase txy = QSqlDatabase::database(w.settings->connTXY);
    QVERIFY(TestSql::exec(txy, QStringLiteral("INSERT INTO Pave VALUES(?, 9, 9, 3, x'02')"), {kKey}));
    prompts.buttons << QMessageBox::Yes;
    // The slot is called by name, as a click would reach it. invokeMethod returns false when no
    // slot has that name, so a renamed slot fails here and not only in the window.
    QVERIFY(QMetaObject::invokeMethod(&w, "on_btnUpdateTXI_clicked"));
    QCOMPARE(prompts.asked.last().text, QStringLiteral("Les taxiways pour LFPG ont été ajoutés."));
    // Yes deleted the older row; the edge gave its lights, its pavement and its markings.
    QCOMPARE(TestSql::column(txy,
                             QStringLiteral("SELECT 'Light ' || sCol FROM Light WHERE aKey = ? UNION ALL "
                                            "SELECT 'Pave ' || Type || aUse FROM Pave WHERE aKey = ?"),
                             {kKey, kKey}),
             QStringList({"Light 3", "Light 4", "Pave 11", "Pave 31", "Pave 21"}));

    QVERIFY(QMetaObject::invokeMethod(&w, "panel_btnExportTaxiPoly_clicked"));
    const QString file = QStringLiteral("%1/LFPG/LFPG_TXY_131208.CSV").arg(w.settings->dirProject.path());
    const QStringList lines = linesOf(file);
    // Each table's "-" line, then its rows: two of Light and three of Pave.
    QCOMPARE(lines.size(), 1 + 2 + 1 + 3);
    QCOMPARE(lines.first(), QStringLiteral("TXY;Light;-;aKey;LFPG;"));
    QCOMPARE(prompts.asked.last().text,
             QStringLiteral("Les données de l'aéroport LFPG ont été exportées dans %1").arg(file));
}

// Creates the QApplication that scenes and windows need, then runs the class. The moc file has to
// be included after it because a class with Q_OBJECT is declared in a .cpp file here, not in a
// header.
QTEST_MAIN(TestTaxiCompile)
#include "tst_taxicompile.moc"
