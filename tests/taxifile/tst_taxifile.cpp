/*
 * Exercises CTaxiProjectFile from both sides: plans built in memory are saved to XML and read back
 * into a second Plan for comparison, and hand-written or generated XML is read to see what is
 * kept, clamped, dropped or refused. The free helpers select scene items by kind, split plan nodes
 * and edges from those a runway brings along, and produce the XML. Each test starts with a new
 * installation folder, prompt recorder and settings instance from init(), and cleanup() releases
 * them with the folder last. Runways are not restored from the file, so a test that needs one adds
 * it to the second plan before reading.
 */
#include "../taxiitems/planfixture.h"
#include "cairport.h"
#include "cairportfixture.h"
#include "capron.h"
#include "cdemoplan.h"
#include "cpromptrecorder.h"
#include "ctaxiprojectfile.h"
#include "ctaxiscene.h"
#include "ctaxisign.h"
#include "ctestinstall.h"
#include "itemkind.h"
#include "testfiles.h"

#include <QDomDocument>
#include <QSqlRelationalTableModel>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Names both the folder and the file of a saved plan: under the projects folder it gives
// LFXX/LFXX.XML.
const QString kIdent = QStringLiteral("LFXX");

// An item must pass two checks: the kind number stored under data key 1, then the dynamic_cast, so
// a wrongly tagged item is left out instead of being misread. Ascending order makes the result
// follow the scene's stacking order from the bottom up.
template <typename T> QList<T*> itemsOf(const QGraphicsScene& scene, int kind)
{
    QList<T*> found;
    const QList<QGraphicsItem*> items = scene.items(Qt::AscendingOrder);
    for (QGraphicsItem* item : items) {
        if (item->data(1).toInt() == kind) {
            if (auto* t = dynamic_cast<T*>(item))
                found << t;
        }
    }
    return found;
}

// Declared ahead because planNodes() uses it before its definition below.
QList<CEdge*> stubEdges(const QGraphicsScene& scene);

// The nodes a file keeps: neither runway ends nor the far ends of runway stubs, whatever their type.
QList<CNode*> planNodes(const QGraphicsScene& scene)
{
    // A stub runs from the node on the runway to its far end, so its last node is the one to leave
    // out. The first node is a real plan node and stays.
    QSet<CNode*> stubEnds;
    for (CEdge* stub : stubEdges(scene))
        stubEnds.insert(stub->last);
    QList<CNode*> nodes;
    for (CNode* node : itemsOf<CNode>(scene, KindNode)) {
        // The runway pointer is tested first, since an ordinary node has none. A node somewhere
        // along a runway also has it set but is neither of its ends, so it still counts as a plan
        // node.
        if (!(node->runway && (node == node->runway->first || node == node->runway->last)) &&
            !stubEnds.contains(node))
            nodes << node;
    }
    return nodes;
}

// The name alone tells a stub from a taxiway. This condition and the one in stubEdges() are exact
// opposites, so together they cover the edge items without overlap; change one and the other must
// follow.
QList<CEdge*> planEdges(const QGraphicsScene& scene)
{
    QList<CEdge*> edges;
    for (CEdge* edge : itemsOf<CEdge>(scene, KindEdge)) {
        if (edge->name != QLatin1String("source") && edge->name != QLatin1String("dest"))
            edges << edge;
    }
    return edges;
}

// The edges named "source" and "dest", which tie a node on a runway to the two stub ends.
QList<CEdge*> stubEdges(const QGraphicsScene& scene)
{
    QList<CEdge*> edges;
    for (CEdge* edge : itemsOf<CEdge>(scene, KindEdge)) {
        if (edge->name == QLatin1String("source") || edge->name == QLatin1String("dest"))
            edges << edge;
    }
    return edges;
}

// Searches all node items, runway ends and stub ends included, and returns the first within a
// millionth of a foot, or null when there is none. Callers check the pointer before using it.
CNode* nodeAt(const QGraphicsScene& scene, const QPointF& p)
{
    for (CNode* node : itemsOf<CNode>(scene, KindNode)) {
        if (isNear(node->pos(), p, 1e-6))
            return node;
    }
    return nullptr;
}

// A file that cannot be opened or parsed gives a null document instead of an error. The caller
// then finds no root and no children, so the failure shows up in its own comparisons.
QDomDocument parse(const QString& path)
{
    QFile file(path);
    QDomDocument doc;
    if (file.open(QIODevice::ReadOnly))
        doc.setContent(&file);
    return doc;
}

QDomDocument parseText(const QString& text)
{
    QDomDocument doc;
    doc.setContent(text);
    return doc;
}

// Text and comments between the elements are skipped. A null parent gives an empty list, so a part
// absent from the file looks the same as an empty one.
QList<QDomElement> childElements(const QDomElement& parent)
{
    QList<QDomElement> children;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e;
    return children;
}

// Looks only among the direct children of the root, and gives a null element when the tag is not
// there.
QDomElement part(const QDomDocument& doc, const QString& tag)
{
    return doc.documentElement().firstChildElement(tag);
}

// Every item's figures are finite: nothing read from a file carries NaN into the plan.
bool allFinite(const QGraphicsScene& scene)
{
    for (CNode* node : itemsOf<CNode>(scene, KindNode)) {
        if (!isFinite(node))
            return false;
    }
    for (CEdge* edge : itemsOf<CEdge>(scene, KindEdge)) {
        if (!isFinite(edge))
            return false;
    }
    return true;
}

// "<tag><tag>...</tag></tag>", levels deep.
QByteArray nested(const QByteArray& tag, int levels)
{
    return ("<" + tag + ">").repeated(levels) + ("</" + tag + ">").repeated(levels);
}

// With a byte-order mark, little-endian.
QByteArray utf16(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    // The length is passed explicitly, two bytes for each UTF-16 unit, because ASCII text has a
    // zero byte in every unit and would otherwise be cut at the first one. The units are copied in
    // the machine's own byte order, so the mark in front is right on a little-endian machine.
    return "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Corner i of a generated apron: whole feet, every one inside the plan.
QPointF generatedCorner(int i)
{
    // Corner 0 is (-25000, -25000) and corner 1 is (-24993, -24987); both coordinates stay between
    // -25000 and 24999. The points repeat after 50,000 corners, so corner 50,000 equals corner 0,
    // but two neighbours always differ.
    return QPointF(-25000 + (i * 7) % 50000, -25000 + (i * 13) % 50000);
}

QByteArray apronOfCorners(int count)
{
    QByteArray xml = "<Taxiway><Aprons><Apron type=\"0\">";
    for (int i = 0; i < count; ++i) {
        const QPointF p = generatedCorner(i);
        // QByteArray::number() keeps six significant digits of a double. The coordinates have at
        // most five, so the text holds them exactly and the reader can be compared with
        // generatedCorner() without a tolerance.
        xml += "<Node x=\"" + QByteArray::number(p.x()) + "\" z=\"" + QByteArray::number(p.y()) + "\"/>";
    }
    return xml + "</Apron></Aprons></Taxiway>";
}

// Stored runway ends: every other one 0.5 ft from the first end of the runway from (-1000, 0) to
// (1000, 0), the others away from both ends.
QByteArray storedEnds(int count)
{
    QByteArray xml = "<Taxiway><Nodes>";
    for (int i = 0; i < count; ++i) {
        // Even entries land on (-999.5, 0). Odd ones start at x = -19996 for i = 1 and advance 8
        // ft at a time along z = 5000, reaching 19996 for i = 9999, so none of them comes near a
        // runway end or another node.
        const QByteArray x = i % 2 == 0 ? "-999.5" : QByteArray::number(-20000 + 4 * i);
        const QByteArray z = i % 2 == 0 ? "0" : "5000";
        xml +=
            "<Node x=\"" + x + "\" z=\"" + z + "\" type=\"5\" hold=\"" + QByteArray::number(i % 3) + "\"/>";
    }
    return xml + "</Nodes></Taxiway>";
}

// Keeps the process from writing files beyond a few bytes, as a full disk would.
class FileSizeLimit
{
public:
    // Lowers only the soft limit. The hard limit stays as it was, which is what lets the
    // destructor raise the soft one again without privileges. The limit holds for the whole
    // process, so keep the object's scope down to the save under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error the code under test can handle. This comes before the limit
        // is lowered, so there is no moment when the signal could kill the test.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit goes back up first, and only then can the
    // signal act as before.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

// Runs as the unprivileged user while it lives, when the test runs as the administrator, to whom
// folder permissions do not apply.
class OrdinaryUser
{
public:
    OrdinaryUser()
    {
        // An ordinary user is already bound by folder permissions. Both flags stay false, and the
        // destructor then has nothing to undo.
        if (geteuid() != 0)
            return;
        // The group changes first, while the process still has the right to do so; once the
        // effective user is unprivileged, it could not switch to a new group. If the group change
        // fails, the user is left alone as well.
        m_group = setegid(kNogroup) == 0;
        m_user = m_group && seteuid(kNobody) == 0;
    }
    // The user is restored before the group, the reverse of the constructor. Only the effective
    // ids were changed, so the real user is still the administrator and the way back is open. A
    // failure aborts the run, since later tests would otherwise go on with the wrong rights.
    ~OrdinaryUser()
    {
        if ((m_user && seteuid(0) != 0) || (m_group && setegid(0) != 0))
            qFatal("cannot return to the administrator");
    }

private:
    static constexpr uid_t kNobody = 65534;
    static constexpr gid_t kNogroup = 65534;
    bool m_group = false;
    bool m_user = false;
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each data row. A slot whose name ends in _data only supplies the rows for the test of the same
// name, fetched there by column name, so the names in addColumn and QFETCH must agree.
class TestTaxiFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runwayOnlyPlanWritesEmptyParts();
    void nodePositionRoundTrip_data();
    void nodePositionRoundTrip();
    void edgeWidthRoundTrip_data();
    void edgeWidthRoundTrip();
    void onRunwayNodeComesBackWithStubs();
    void draggedApronComesBackWhereItWas();
    void signWithoutNameOrLabel();
    void nodesAfterEdgesSkipEveryEdge();
    void unreadableFileAddsNothing_data();
    void unreadableFileAddsNothing();
    void hostileFiles_data();
    void hostileFiles();

    void edgeToRunwayEndSurvives();
    void storedRunwayEnd_data();
    void storedRunwayEnd();
    void freeNodeOfTypeFiveKeepsItsEdges();
    void edgeFromANodeToItselfIsNotRead_data();
    void edgeFromANodeToItselfIsNotRead();

    void overwriteAnsweredNoKeepsOldFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void unsafeIdentWritesNothing_data();
    void unsafeIdentWritesNothing();
    void storedNumbersAreChecked_data();
    void storedNumbersAreChecked();
    void accentedTextSurvives();

    void demoPlanRoundTrip();
    void airportKeepsItsProjectFile();

private:
    // The runway lies along z = 0 with its ends at x = -1000 and x = 1000. Many expected figures
    // rest on this: the stored ends near -999.5, the stub positions and the nodes placed 400 ft to
    // the side. Moving it means reworking those tests.
    CRunway* addRunway(Plan& plan) { return plan.runway(QPointF(-1000, 0), QPointF(1000, 0)); }
    QString save(Plan& plan, bool expected = true);
    QString projectDir() const { return m_install->root() + QStringLiteral("/projects"); }

    std::unique_ptr<CTestInstall> m_install;
    std::unique_ptr<CPromptRecorder> m_prompts;
    // Not owned here: it points to the shared settings instance, which cleanup() destroys through
    // the class itself.
    CSceneryGlobalVar* m_settings = nullptr;
};

// The folder comes first because the project folder is created inside it. A failed check here
// keeps the test itself from running, so the tests may rely on the folder being there.
void TestTaxiFile::init()
{
    m_install = std::make_unique<CTestInstall>(false);
    QVERIFY2(m_install->isValid(), qPrintable(m_install->error()));
    QVERIFY(QDir().mkpath(projectDir()));
    // Records the message boxes a save shows, with their kind, title and text, and answers
    // questions from its queue of buttons. Tests count the entries to check that a box did or did
    // not appear.
    m_prompts = std::make_unique<CPromptRecorder>();
    m_settings = CSceneryGlobalVar::instance();
    setTaxiwayDefaults(m_settings);
}

void TestTaxiFile::cleanup()
{
    m_prompts.reset();
    CSceneryGlobalVar::destroyInstance();
    m_settings = nullptr;
    m_install.reset();
}

// Returns the path the plan should have, whether or not the save worked. A result other than the
// expected one only prints a warning, because a check that returns from a void test cannot be used
// in a function with a result; the test then fails on the file's content.
QString TestTaxiFile::save(Plan& plan, bool expected)
{
    const bool saved = CTaxiProjectFile(&plan.scene).save(projectDir(), kIdent);
    if (saved != expected)
        qWarning() << "save gave" << saved;
    return CTaxiProjectFile::fileName(projectDir(), kIdent);
}

// ---------------------------------------------------------------------------------------------
// The format

void TestTaxiFile::runwayOnlyPlanWritesEmptyParts()
{
    Plan plan;
    addRunway(plan);
    const QString path = save(plan);
    QCOMPARE(path, projectDir() + QStringLiteral("/LFXX/LFXX.XML"));
    QCOMPARE(m_prompts->count(QStringLiteral("information")), 1);
    QCOMPARE(m_prompts->last(QStringLiteral("information"))->title,
             QStringLiteral("Enregistrement d'un projet"));
    QCOMPARE(m_prompts->last(QStringLiteral("information"))->text,
             QStringLiteral("Le projet a été enregistré dans\n %1").arg(path));

    const QDomDocument doc = parse(path);
    QCOMPARE(doc.doctype().name(), QStringLiteral("VantorScenery"));
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("Taxiway"));
    // The runway's own nodes and edge are in the scene, yet each part must be written empty. The
    // order matters too: edges name nodes by index, and the reader skips edges that come before
    // the nodes, as nodesAfterEdgesSkipEveryEdge() shows.
    QStringList tags;
    for (const QDomElement& child : childElements(doc.documentElement())) {
        tags << child.tagName();
        QVERIFY2(!child.hasChildNodes(), qPrintable(child.tagName()));
    }
    QCOMPARE(tags, QStringList({"Nodes", "Edges", "Runways", "Signs", "Aprons"}));
    // No XML declaration.
    for (QDomNode child = doc.firstChild(); !child.isNull(); child = child.nextSibling())
        QVERIFY(!child.isProcessingInstruction());
}

void TestTaxiFile::nodePositionRoundTrip_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("z");

    QTest::newRow("rounded to the foot") << QPointF(10.6, -3.4) << "11"
                                         << "-3";
    // Rounding halves upwards would turn -2.5 into -2; the file must hold -3, mirroring 2.5 and 3.
    QTest::newRow("halves away from zero") << QPointF(2.5, -2.5) << "3"
                                           << "-3";
    QTest::newRow("whole feet") << QPointF(-1200, 800) << "-1200"
                                << "800";
}

void TestTaxiFile::nodePositionRoundTrip()
{
    QFETCH(QPointF, position);
    QFETCH(QString, x);
    QFETCH(QString, z);
    Plan plan;
    plan.edge(plan.node(position), plan.node(QPointF(500, 500)));
    plan.settle();
    const QDomDocument doc = parse(save(plan));
    const QList<QDomElement> nodes = childElements(part(doc, QStringLiteral("Nodes")));
    QCOMPARE(nodes.size(), 2);
    // The written order of the nodes is not assumed, so the node under test is found as the one
    // whose x is not that of its partner at 500. A new data row must therefore not round to x =
    // 500.
    const auto written = std::find_if(nodes.begin(), nodes.end(), [](const QDomElement& e) {
        return e.attribute(QStringLiteral("x")) != QLatin1String("500");
    });
    QVERIFY(written != nodes.end());
    QCOMPARE(written->attribute(QStringLiteral("x")), x);
    QCOMPARE(written->attribute(QStringLiteral("z")), z);

    Plan back;
    QVERIFY(CTaxiProjectFile(&back.scene).read(doc));
    // The node comes back at the rounded place, not the original one: 10.6, -3.4 is looked up at
    // 11, -3.
    QVERIFY(nodeAt(back.scene, QPointF(x.toDouble(), z.toDouble())));
    QCOMPARE(planEdges(back.scene).size(), 1);
}

void TestTaxiFile::edgeWidthRoundTrip_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("readBack");

    QTest::newRow("50") << 50.0 << "50" << 50.0;
    QTest::newRow("37.5") << 37.5 << "37.5" << 37.5;
    // Six significant digits turn 1234567 into 1.23457e+06, which reads as 1234570. That is beyond
    // the widest width accepted, so the edge is kept with 60000.
    QTest::newRow("six digits, then the widest width read") << 1234567.0 << "1.23457e+06" << 60000.0;
}

void TestTaxiFile::edgeWidthRoundTrip()
{
    QFETCH(double, width);
    QFETCH(QString, text);
    QFETCH(double, readBack);
    Plan plan;
    CEdge* edge = plan.edge(plan.node(QPointF(0, 400)), plan.node(QPointF(600, 400)));
    edge->width = width;
    // Only the centre lighting is switched off. The side lighting keeps its default of on, so the
    // test sees both a written 0 and a written 1 and would notice the two being swapped.
    edge->hasCenterLighting = false;
    edge->texture = QStringLiteral("concrete");
    plan.settle();
    const QDomDocument doc = parse(save(plan));
    const QDomElement written = part(doc, QStringLiteral("Edges")).firstChildElement();
    QCOMPARE(written.attribute(QStringLiteral("width")), text);
    QCOMPARE(written.attribute(QStringLiteral("hasCenterLighting")), QStringLiteral("0"));
    QCOMPARE(written.attribute(QStringLiteral("hasSideLighting")), QStringLiteral("1"));

    Plan back;
    QVERIFY(CTaxiProjectFile(&back.scene).read(doc));
    const QList<CEdge*> edges = planEdges(back.scene);
    QCOMPARE(edges.size(), 1);
    COMPARE_NEAR(edges.first()->width, readBack, 1e-9);
    QVERIFY(!edges.first()->hasCenterLighting);
    QVERIFY(edges.first()->hasSideLighting);
    QCOMPARE(edges.first()->texture, QStringLiteral("concrete"));
    QVERIFY(allFinite(back.scene));
}

void TestTaxiFile::onRunwayNodeComesBackWithStubs()
{
    Plan plan;
    CRunway* runway = addRunway(plan);
    auto* onRunway = new CNode;
    // The point given is 10 ft off the runway's line. After the round trip the node is looked for
    // at (0, 0), on the line itself. The call also creates the two stubs counted below.
    CTaxiProjectFile::connectNodeToRunway(&plan.scene, onRunway, runway, QPointF(0, 10));
    plan.nodes << onRunway;
    plan.edge(onRunway, plan.node(QPointF(0, 600)));
    plan.settle();
    QCOMPARE(stubEdges(plan.scene).size(), 2);

    const QDomDocument doc = parse(save(plan));
    const QList<QDomElement> nodes = childElements(part(doc, QStringLiteral("Nodes")));
    QCOMPARE(nodes.size(), 2); // neither stub node
    QStringList types;
    for (const QDomElement& node : nodes)
        types << node.attribute(QStringLiteral("type"));
    // Sorted so that the check does not depend on the order in which the nodes are written.
    types.sort();
    QCOMPARE(types, QStringList({"0", "4"}));
    QCOMPARE(childElements(part(doc, QStringLiteral("Edges"))).size(), 1);

    Plan back;
    // The runway has to be in the scene before reading, so that the node of type 4 finds it and
    // gets its stubs rebuilt; the file holds neither the runway nor the stubs.
    CRunway* loaded = addRunway(back);
    QVERIFY(CTaxiProjectFile(&back.scene).read(doc));
    CNode* node = nodeAt(back.scene, QPointF(0, 0));
    QVERIFY(node);
    QCOMPARE(node->type, int(CNode::NodeOnRunway));
    QCOMPARE(node->runway, loaded);
    const QList<CEdge*> stubs = stubEdges(back.scene);
    QCOMPARE(stubs.size(), 2);
    for (CEdge* stub : stubs) {
        QCOMPARE(stub->first, node);
        QCOMPARE(stub->last->type, int(CNode::NodeRunwayStub));
        // The "source" stub points to the runway's first end at x = -1000 and the "dest" stub to
        // the other, each 200 ft from the node, giving (-200, 0) and (200, 0).
        const double towardEnd = stub->name == QLatin1String("source") ? -200 : 200;
        COMPARE_POINT(stub->last->pos(), QPointF(towardEnd, 0), 1e-6);
    }
    // Two stubs and the taxiway to (0, 600).
    QCOMPARE(node->edges.size(), 3);
    QVERIFY(allFinite(back.scene));
}

void TestTaxiFile::draggedApronComesBackWhereItWas()
{
    Plan plan;
    auto* apron = new CApron;
    plan.scene.addItem(apron);
    for (const QPointF& p : {QPointF(500, 500), QPointF(800, 500), QPointF(800, 700)})
        apron->addVertex(p);
    // Moves the whole item after its corners were set, as dragging does. The file must keep where
    // the corners ended up: (500, 500) becomes (600, 550).
    apron->setPos(100, 50);
    const QDomDocument doc = parse(save(plan));

    Plan back;
    QVERIFY(CTaxiProjectFile(&back.scene).read(doc));
    const QList<CApron*> aprons = itemsOf<CApron>(back.scene, KindApron);
    QCOMPARE(aprons.size(), 1);
    QPolygonF corners;
    // Mapped to the scene before comparing, so the test holds however the reader divides the place
    // between the item's position and its corners.
    for (const QPointF& p : aprons.first()->polygonFromVertices())
        corners << aprons.first()->mapToScene(p);
    COMPARE_POLYGON(corners, points({{600, 550}, {900, 550}, {900, 750}}), 1e-9);
    for (QGraphicsItem* handle : aprons.first()->childItems())
        QVERIFY(!handle->isVisible());
}

void TestTaxiFile::signWithoutNameOrLabel()
{
    Plan back;
    QVERIFY(
        CTaxiProjectFile(&back.scene)
            .read(parseText(QStringLiteral("<Taxiway><Signs><TaxiwaySign x=\"40\" z=\"380\" heading=\"90\"/>"
                                           "</Signs></Taxiway>"))));
    const QList<CTaxiSign*> signs = itemsOf<CTaxiSign>(back.scene, KindSign);
    QCOMPARE(signs.size(), 1);
    // With the attributes missing, the sign carries these default texts instead of empty ones.
    QCOMPARE(signs.first()->name, QStringLiteral("name"));
    QCOMPARE(signs.first()->label, QStringLiteral("label"));
    COMPARE_POINT(signs.first()->pos(), QPointF(40, 380), 1e-9);
    COMPARE_NEAR(signs.first()->heading, 90, 1e-9);
}

void TestTaxiFile::nodesAfterEdgesSkipEveryEdge()
{
    Plan back;
    QVERIFY(
        CTaxiProjectFile(&back.scene)
            .read(parseText(QStringLiteral("<Taxiway><Edges><Edge First=\"0\" Last=\"1\"/></Edges>"
                                           "<Nodes><Node x=\"0\" z=\"0\"/><Node x=\"300\" z=\"0\"/></Nodes>"
                                           "</Taxiway>"))));
    // An edge refers to nodes by their place among those already read, and none have been when
    // this Edges part comes up. The edge is skipped, but the nodes still load and the read counts
    // as a success.
    QCOMPARE(planNodes(back.scene).size(), 2);
    QCOMPARE(planEdges(back.scene).size(), 0);
}

void TestTaxiFile::unreadableFileAddsNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all

    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not well-formed") << QByteArray("<Taxiway><Nodes><Node x=\"1\"></Taxiway>");
    QTest::newRow("another root") << QByteArray(
        "<Taxiways><Nodes><Node x=\"1\" z=\"2\"/></Nodes></Taxiways>");
    QTest::newRow("root in another case")
        << QByteArray("<taxiway><Nodes><Node x=\"1\" z=\"2\"/></Nodes></taxiway>");
}

void TestTaxiFile::unreadableFileAddsNothing()
{
    QFETCH(QByteArray, content);
    const QString path = m_install->path(QStringLiteral("plan.XML"));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Starts from a plan that already holds a runway, so the item count shows that a refused file
    // neither adds to the scene nor clears it.
    Plan back;
    addRunway(back);
    const int before = back.scene.items().size();
    QVERIFY(!CTaxiProjectFile(&back.scene).load(path));
    QCOMPARE(back.scene.items().size(), before);
    // A refused file is reported through the return value alone, with no message box.
    QCOMPARE(m_prompts->asked.size(), 0);
}

void TestTaxiFile::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("nodes");   // read into the plan
    QTest::addColumn<int>("corners"); // of the one apron read; -1 for none

    const QByteArray oneNode = "<Node x=\"10\" z=\"20\"/>";
    // Taxiway, Nodes and 39,998 Node elements, each in the one before.
    QTest::newRow("nested 40,000 deep")
        << "<Taxiway><Nodes>" + oneNode + nested("Node", 39998) + "</Nodes></Taxiway>" << false << 0 << -1;
    QTest::newRow("undeclared prefixes nested 40,000 deep")
        << "<Taxiway><Nodes>" + oneNode + nested("p:Node", 39998) + "</Nodes></Taxiway>" << false << 0 << -1;
    // The nesting is looked at in the text the DOM parser decodes, whatever the bytes.
    QTest::newRow("UTF-16, nested 40,000 deep")
        << utf16("<Taxiway><Nodes>" + oneNode + nested("Node", 39998) + "</Nodes></Taxiway>") << false << 0
        << -1;
    QTest::newRow("UTF-16") << utf16("<Taxiway><Nodes>" + oneNode + "</Nodes></Taxiway>") << true << 1 << -1;
    // The DOM parser reads past a repeated attribute, where a stream reader would stop counting.
    QTest::newRow("a repeated attribute, then nested 40,000 deep")
        << "<Taxiway><Nodes><Node x=\"1\" x=\"2\"/>" + nested("Node", 39998) + "</Nodes></Taxiway>" << false
        << 0 << -1;
    // The DOM parser expands markup from an entity, 40,000 levels here; the stream reader refuses it.
    QTest::newRow("an entity of 1,000 open elements, named 40 times")
        << "<!DOCTYPE Taxiway [<!ENTITY a \"" + QByteArray("<Node>").repeated(1000) +
               "\">]><Taxiway><Nodes>" + QByteArray("&a;").repeated(40) +
               QByteArray("</Node>").repeated(40000) + "</Nodes></Taxiway>"
        << false << 0 << -1;
    // A label typed with a control character was written as it is; the DOM parser reads it back.
    QTest::newRow("a control character in a sign label")
        << "<Taxiway><Nodes>" + oneNode +
               "</Nodes><Signs><TaxiwaySign label=\"A\x01\" x=\"0\" z=\"0\"/>"
               "</Signs></Taxiway>"
        << true << 1 << -1;
    // Taxiway, Notes and 999 Note elements make 1,001 levels, one more than is accepted. The next
    // row has 998 and so exactly 1,000, which loads. Notes is no part the reader knows, so it is
    // passed over and only the one node is read.
    QTest::newRow("nested 1,001 deep")
        << "<Taxiway><Nodes>" + oneNode + "</Nodes><Notes>" + nested("Note", 999) + "</Notes></Taxiway>"
        << false << 0 << -1;
    QTest::newRow("nested 1,000 deep")
        << "<Taxiway><Nodes>" + oneNode + "</Nodes><Notes>" + nested("Note", 998) + "</Notes></Taxiway>"
        << true << 1 << -1;
    QTest::newRow("apron of 100,000 corners") << apronOfCorners(100000) << true << 0 << 100000;
    // The 5,000 even entries lie 0.5 ft from the runway's first end and merge into it; the 5,000
    // odd ones stay as nodes. Hence 5000 and not 10000.
    QTest::newRow("10,000 stored runway ends") << storedEnds(10000) << true << 5000 << -1;
}

// Whatever the file holds, reading it ends, with what it could read or with nothing at all.
void TestTaxiFile::hostileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    QFETCH(int, nodes);
    QFETCH(int, corners);
    const QString path = m_install->path(QStringLiteral("plan.XML"));
    {
        // The inner block closes the file, which writes out what is still buffered, before the
        // load opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    Plan back;
    CRunway* runway = addRunway(back);
    const int before = back.scene.items().size();
    QCOMPARE(CTaxiProjectFile(&back.scene).load(path), loads);
    // As the window's event loop does: the scene looks up each item still waiting to be polished
    // when it is removed, which on 100,000 corners costs more than reading them.
    QCoreApplication::processEvents();
    QCOMPARE(m_prompts->asked.size(), 0);
    // Refusal is all or nothing: even the valid node at the start of these files must not have
    // reached the scene.
    if (!loads) {
        QCOMPARE(back.scene.items().size(), before);
        return;
    }
    QCOMPARE(planNodes(back.scene).size(), nodes);
    const QList<CApron*> aprons = itemsOf<CApron>(back.scene, KindApron);
    QCOMPARE(aprons.size(), corners < 0 ? 0 : 1);
    if (corners >= 0) {
        // Read once, the outline holds every corner in the file's order.
        const QPolygonF outline = aprons.first()->polygon;
        QCOMPARE(outline.size(), corners);
        // Stops at the first corner that differs and names it, which says more than a comparison
        // of two outlines of this length.
        for (int i = 0; i < corners; ++i) {
            if (outline.at(i) != generatedCorner(i))
                QFAIL(qPrintable(QStringLiteral("corner %1 is %2").arg(i).arg(pointText(outline.at(i)))));
        }
        QCOMPARE(aprons.first()->polygonFromVertices(), outline);
    }
    // Ends stored next to a loaded end become that end; the others stay nodes of their own.
    for (CNode* node : planNodes(back.scene))
        QVERIFY(!isNear(node->pos(), runway->first->pos(), 1.0));
}

// ---------------------------------------------------------------------------------------------
// Runway ends

void TestTaxiFile::edgeToRunwayEndSurvives()
{
    Plan plan;
    CRunway* runway = addRunway(plan);
    CNode* a = plan.node(QPointF(-1000, 400));
    CNode* b = plan.node(QPointF(1000, 400));
    // The three edges link the two ends through a and b, with the runway's ends once as a last
    // node and once as a first node, so both attributes of a written edge are covered.
    plan.edge(a, runway->first);
    plan.edge(runway->last, b);
    plan.edge(a, b);
    // The node panel can change an end's type; the end is known by its runway all the same.
    runway->last->type = CNode::NodeNormal;
    plan.settle();

    const QDomDocument doc = parse(save(plan));
    const QList<QDomElement> nodes = childElements(part(doc, QStringLiteral("Nodes")));
    // The two free nodes and the two runway ends. An end is written only here, where a taxiway
    // uses it; the plan with a bare runway writes no nodes at all.
    QCOMPARE(nodes.size(), 4);
    int ends = 0;
    for (const QDomElement& node : nodes)
        ends += node.attribute(QStringLiteral("type")) == QLatin1String("5");
    QCOMPARE(ends, 2);
    for (const QDomElement& edge : childElements(part(doc, QStringLiteral("Edges")))) {
        // An index of -1 would mean that the edge's node was not among those written, and the edge
        // would be lost on reading.
        QVERIFY(edge.attribute(QStringLiteral("First")).toInt() >= 0);
        QVERIFY(edge.attribute(QStringLiteral("Last")).toInt() >= 0);
    }

    Plan back;
    CRunway* loaded = addRunway(back);
    QVERIFY(CTaxiProjectFile(&back.scene).read(doc));
    QCOMPARE(planNodes(back.scene).size(), 2); // the ends are the loaded runway's own
    const QList<CEdge*> edges = planEdges(back.scene);
    QCOMPARE(edges.size(), 3);
    // Each edge adds one for each loaded runway end it touches, in either direction. The edges
    // from a and b add one each and the edge between them adds nothing, giving 2.
    int joined = 0;
    for (CEdge* edge : edges)
        joined += (edge->last == loaded->first || edge->first == loaded->first) +
                  (edge->last == loaded->last || edge->first == loaded->last);
    QCOMPARE(joined, 2);
    QCOMPARE(loaded->first->edges.size(), 2); // the runway and the taxiway
    QVERIFY(allFinite(back.scene));
}

void TestTaxiFile::storedRunwayEnd_data()
{
    QTest::addColumn<QString>("endNode"); // the second Node element, empty for none
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("joinedToEnd");
    QTest::addColumn<bool>("freeEndNode");

    // Here the edge names its last node with -1, an index no node has. The edge is dropped and the
    // rest of the file is still read.
    QTest::newRow("written before ends were kept") << QString() << -1 << false << false;
    // The offset is 0.5 ft in both directions, about 0.71 ft in all, which is close enough to be
    // taken as the loaded end. The radius and hold are given so the test can see them carried
    // over.
    QTest::newRow("0.7 ft from the end")
        << "<Node x=\"-999.5\" z=\"0.5\" type=\"5\" r=\"80\" hold=\"2\"/>" << 1 << true << false;
    // Too far to be taken as the end: it stays a node of its own with no runway, and the edge goes
    // to it instead.
    QTest::newRow("1.5 ft from the end") << "<Node x=\"-998.5\" z=\"0\" type=\"5\"/>" << 1 << false << true;
}

void TestTaxiFile::storedRunwayEnd()
{
    QFETCH(QString, endNode);
    QFETCH(int, last);
    QFETCH(bool, joinedToEnd);
    QFETCH(bool, freeEndNode);
    Plan back;
    CRunway* loaded = addRunway(back);
    const QString text = QStringLiteral("<Taxiway><Nodes><Node x=\"-1000\" z=\"400\"/>%1</Nodes>"
                                        "<Edges><Edge First=\"0\" Last=\"%2\"/></Edges></Taxiway>")
                             .arg(endNode)
                             .arg(last);
    QVERIFY(CTaxiProjectFile(&back.scene).read(parseText(text)));
    const QList<CEdge*> edges = planEdges(back.scene);
    QCOMPARE(edges.size(), last < 0 ? 0 : 1);
    QCOMPARE(!edges.isEmpty() && edges.first()->last == loaded->first, joinedToEnd);
    if (joinedToEnd) {
        // The stored radius and hold move over to the loaded end, but the stored position does
        // not: the end stays at (-1000, 0) and not at (-999.5, 0.5), because the runway decides
        // where it lies.
        COMPARE_NEAR(loaded->first->radius, 80, 1e-9);
        QCOMPARE(loaded->first->hold, 2);
        COMPARE_POINT(loaded->first->pos(), QPointF(-1000, 0), 1e-6);
    }
    // Counts nodes that have the type of a runway end but belong to no runway.
    int free = 0;
    for (CNode* node : planNodes(back.scene))
        free += node->type == CNode::NodeEndRunway && !node->runway;
    QCOMPARE(free, freeEndNode ? 1 : 0);
}

void TestTaxiFile::freeNodeOfTypeFiveKeepsItsEdges()
{
    Plan plan;
    addRunway(plan);
    // The node lies 400 ft from the runway's line, so despite its type it matches no loaded end.
    // The reader has to go by distance as well as type, or it would lose the node and both its
    // edges.
    CNode* chosen = plan.node(QPointF(0, 400));
    chosen->type = CNode::NodeEndRunway; // as the node panel's "End runway" does
    plan.edge(plan.node(QPointF(-300, 400)), chosen);
    plan.edge(chosen, plan.node(QPointF(300, 400)));
    plan.settle();

    Plan back;
    addRunway(back);
    QVERIFY(CTaxiProjectFile(&back.scene).read(parse(save(plan))));
    CNode* node = nodeAt(back.scene, QPointF(0, 400));
    QVERIFY(node);
    QCOMPARE(node->type, int(CNode::NodeEndRunway));
    QVERIFY(!node->runway);
    QCOMPARE(node->edges.size(), 2);
    QCOMPARE(planEdges(back.scene).size(), 2);
}

void TestTaxiFile::edgeFromANodeToItselfIsNotRead_data()
{
    QTest::addColumn<QString>("nodes");

    QTest::newRow("one index at both ends") << "<Node x=\"0\" z=\"400\"/><Node x=\"900\" z=\"400\"/>";
    // Both nodes are within 1 ft of (-1000, 0), the second about 0.57 ft away, so both become the
    // same runway end. The edge from 0 to 1 then joins that end to itself although its indexes
    // differ, which is why the nodes must be compared and not the indexes.
    QTest::newRow("two stored ends of one runway end")
        << "<Node x=\"-1000\" z=\"0\" type=\"5\"/><Node x=\"-999.6\" z=\"0.4\" type=\"5\"/>";
}

void TestTaxiFile::edgeFromANodeToItselfIsNotRead()
{
    QFETCH(QString, nodes);
    Plan back;
    addRunway(back);
    const QString text = QStringLiteral("<Taxiway><Nodes>%1</Nodes><Edges><Edge First=\"0\" Last=\"0\"/>"
                                        "<Edge First=\"1\" Last=\"1\"/><Edge First=\"0\" Last=\"1\"/>"
                                        "</Edges></Taxiway>")
                             .arg(nodes);
    QVERIFY(CTaxiProjectFile(&back.scene).read(parseText(text)));
    for (CEdge* edge : planEdges(back.scene))
        QVERIFY(edge->first != edge->last);
    QVERIFY(allFinite(back.scene));
}

// ---------------------------------------------------------------------------------------------
// Saving safely

void TestTaxiFile::overwriteAnsweredNoKeepsOldFile()
{
    Plan plan;
    plan.node(QPointF(0, 0));
    const QString path = save(plan);
    QFile old(path);
    // The added comment makes the file differ from anything a save would write, so equal bytes
    // later prove that it was not simply rewritten with the same content.
    QVERIFY(old.open(QIODevice::Append));
    old.write("<!-- kept -->\n");
    old.close();
    const QByteArray before = TestFiles::readFile(path);
    // The first save has already shown its own box, so the test looks at how much the count grows.
    const int boxes = m_prompts->asked.size();

    plan.node(QPointF(100, 100));
    m_prompts->buttons.enqueue(QMessageBox::No);
    QVERIFY(!CTaxiProjectFile(&plan.scene).save(projectDir(), kIdent));
    QCOMPARE(m_prompts->asked.size(), boxes + 1);
    const CPromptRecorder::Asked* question = m_prompts->last(QStringLiteral("question"));
    QVERIFY(question);
    QCOMPARE(question->title, QStringLiteral("Attention"));
    QCOMPARE(question->text, QStringLiteral("Le fichier %1 existe déja.\nVoulez vous l'écraser ?").arg(path));
    // No is the default, so pressing Enter without reading keeps the existing file.
    QCOMPARE(question->defaultButton, QMessageBox::No);
    QCOMPARE(TestFiles::readFile(path), before);

    // The same save answered with Yes replaces the file, which now holds both nodes.
    m_prompts->buttons.enqueue(QMessageBox::Yes);
    QVERIFY(CTaxiProjectFile(&plan.scene).save(projectDir(), kIdent));
    QCOMPARE(childElements(part(parse(path), QStringLiteral("Nodes"))).size(), 2);
}

void TestTaxiFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFolder"); // otherwise the disk is full

    QTest::newRow("read-only folder") << true;
    QTest::newRow("full disk") << false;
}

void TestTaxiFile::failedWriteKeepsOldFile()
{
    QFETCH(bool, readOnlyFolder);
    Plan plan;
    plan.edge(plan.node(QPointF(0, 0)), plan.node(QPointF(400, 0)));
    plan.settle();
    const QString path = save(plan);
    const QString folder = QFileInfo(path).path();
    const QByteArray before = TestFiles::readFile(path);
    QVERIFY(!before.isEmpty());
    // The list of files is compared afterwards as well, so a temporary file left behind by the
    // failed save would be noticed.
    const QStringList filesBefore = TestFiles::filesUnder(projectDir());
    plan.node(QPointF(100, 100));
    // Forgets the box of the first, successful save; the count of information boxes below must
    // concern the failing one only.
    m_prompts->asked.clear();
    // The file exists, so the save asks first. Yes lets it go on to the write that is meant to
    // fail.
    m_prompts->buttons.enqueue(QMessageBox::Yes);

    // Starts as true so that a skipped save can be told apart. If the probe can still be created,
    // the folder is not really read-only, no save runs, and true together with no recorded box
    // makes the check after the block say so.
    bool saved = true;
    if (readOnlyFolder) {
        // The administrator writes into any folder: the save then runs as an ordinary user, who
        // may pass through the folders above.
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther;
        QFile::setPermissions(m_install->root(), open);
        QFile::setPermissions(projectDir(), open);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
        {
            // The inner block ends the change of user before the permissions are put back, which
            // must be done with the original rights. Without putting them back, the folder's
            // content could not be removed by an ordinary user.
            OrdinaryUser user;
            QFile probe(folder + QStringLiteral("/probe"));
            if (!probe.open(QIODevice::WriteOnly))
                saved = CTaxiProjectFile(&plan.scene).save(projectDir(), kIdent);
            else
                probe.remove();
        }
        QFile::setPermissions(folder, open);
        QVERIFY2(!saved || m_prompts->asked.size() > 0, "the folder could not be made read-only");
    } else {
        // The plan's XML is longer than 64 bytes, so the write breaks off partway. The limit ends
        // with this block, before the checks, because it would also apply to a test log written to
        // a file.
        FileSizeLimit limit(64);
        saved = CTaxiProjectFile(&plan.scene).save(projectDir(), kIdent);
    }
    QVERIFY(!saved);
    QCOMPARE(TestFiles::readFile(path), before);
    QCOMPARE(TestFiles::filesUnder(projectDir()), filesBefore);
    QCOMPARE(m_prompts->count(QStringLiteral("information")), 0);
    const CPromptRecorder::Asked* warning = m_prompts->last(QStringLiteral("warning"));
    QVERIFY(warning);
    QCOMPARE(warning->title, QStringLiteral("Enregistrement d'un projet"));
    // Only the fixed beginning is compared; whatever follows the last line break is left open.
    QVERIFY2(warning->text.startsWith(
                 QStringLiteral("Le projet n'a pas pu être enregistré dans\n %1\n").arg(path)),
             qPrintable(warning->text));
}

void TestTaxiFile::unsafeIdentWritesNothing_data()
{
    QTest::addColumn<QString>("ident");

    // Joined to the project folder, this name would lead out of it, while the two slash rows would
    // add or suggest a folder level and the empty one would leave no name at all.
    QTest::newRow("parent folder") << "..";
    QTest::newRow("slash") << "A/B";
    QTest::newRow("backslash") << "A\\B";
    QTest::newRow("empty") << "";
}

void TestTaxiFile::unsafeIdentWritesNothing()
{
    QFETCH(QString, ident);
    Plan plan;
    plan.node(QPointF(0, 0));
    // Lists the whole installation and not just the project folder, since a file written through
    // ".." would end up outside the latter.
    const QStringList before = TestFiles::filesUnder(m_install->root());
    QVERIFY(!CTaxiProjectFile(&plan.scene).save(projectDir(), ident));
    QCOMPARE(TestFiles::filesUnder(m_install->root()), before);
    // The name is refused with this one warning; no question about overwriting comes up before it.
    QCOMPARE(m_prompts->asked.size(), 1);
    const CPromptRecorder::Asked* warning = m_prompts->last(QStringLiteral("warning"));
    QVERIFY(warning);
    QCOMPARE(warning->title, QStringLiteral("Enregistrement d'un projet"));
    QCOMPARE(warning->text,
             QStringLiteral("Le nom \"%1\" ne peut pas servir de nom de dossier ou de fichier.\n"
                            "Aucun fichier n'a été écrit.")
                 .arg(ident));
}

// Each row changes one attribute of a valid document and gives what must be left. A value that is
// not finite drops its element, and so does a position far outside the plan. Other figures out of
// range are kept at the nearest limit, and unknown types become 0.
void TestTaxiFile::storedNumbersAreChecked_data()
{
    QTest::addColumn<QString>("tag"); // the first element of that tag gets the value
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("signs");
    QTest::addColumn<int>("aprons");
    QTest::addColumn<double>("radius"); // of the node at (0, 400)
    QTest::addColumn<int>("type");      // of that node
    QTest::addColumn<double>("width");  // of the edge
    QTest::addColumn<int>("apronType");

    QTest::newRow("as written") << "Node"
                                << "hold"
                                << "0" << 2 << 1 << 1 << 1 << 100.0 << 0 << 50.0 << 2;
    // The first node is dropped and the edge that names it goes too. The zeros for radius, type
    // and width are placeholders, as there is no such node or edge left to compare.
    QTest::newRow("node x nan") << "Node"
                                << "x"
                                << "nan" << 1 << 0 << 1 << 1 << 0.0 << 0 << 0.0 << 2;
    QTest::newRow("node z inf") << "Node"
                                << "z"
                                << "inf" << 1 << 0 << 1 << 1 << 0.0 << 0 << 0.0 << 2;
    QTest::newRow("node x 1e9") << "Node"
                                << "x"
                                << "1e9" << 1 << 0 << 1 << 1 << 0.0 << 0 << 0.0 << 2;
    QTest::newRow("node r nan") << "Node"
                                << "r"
                                << "nan" << 1 << 0 << 1 << 1 << 0.0 << 0 << 0.0 << 2;
    // A negative radius is raised to 0 and the node stays, unlike the row above, where nan costs
    // the whole node.
    QTest::newRow("node r -5") << "Node"
                               << "r"
                               << "-5" << 2 << 1 << 1 << 1 << 0.0 << 0 << 50.0 << 2;
    QTest::newRow("node type 9") << "Node"
                                 << "type"
                                 << "9" << 2 << 1 << 1 << 1 << 100.0 << 0 << 50.0 << 2;
    QTest::newRow("edge width nan") << "Edge"
                                    << "width"
                                    << "nan" << 2 << 0 << 1 << 1 << 100.0 << 0 << 0.0 << 2;
    QTest::newRow("edge width inf") << "Edge"
                                    << "width"
                                    << "inf" << 2 << 0 << 1 << 1 << 100.0 << 0 << 0.0 << 2;
    // A finite width that is too large is cut to 60000 and the edge survives; the next row raises
    // -5 to 0 in the same way.
    QTest::newRow("edge width 1e9") << "Edge"
                                    << "width"
                                    << "1e9" << 2 << 1 << 1 << 1 << 100.0 << 0 << 60000.0 << 2;
    QTest::newRow("edge width -5") << "Edge"
                                   << "width"
                                   << "-5" << 2 << 1 << 1 << 1 << 100.0 << 0 << 0.0 << 2;
    QTest::newRow("sign x nan") << "TaxiwaySign"
                                << "x"
                                << "nan" << 2 << 1 << 0 << 1 << 100.0 << 0 << 50.0 << 2;
    QTest::newRow("sign heading inf") << "TaxiwaySign"
                                      << "heading"
                                      << "inf" << 2 << 1 << 0 << 1 << 100.0 << 0 << 50.0 << 2;
    QTest::newRow("sign z 1e9") << "TaxiwaySign"
                                << "z"
                                << "1e9" << 2 << 1 << 0 << 1 << 100.0 << 0 << 50.0 << 2;
    // "Corner" is this test's own word for the first corner of the apron, since corners are Node
    // elements like the plan's nodes. One bad corner drops the whole apron instead of leaving it
    // with a different shape.
    QTest::newRow("apron corner nan") << "Corner"
                                      << "x"
                                      << "nan" << 2 << 1 << 1 << 0 << 100.0 << 0 << 50.0 << 0;
    QTest::newRow("apron corner 1e9") << "Corner"
                                      << "z"
                                      << "-1e9" << 2 << 1 << 1 << 0 << 100.0 << 0 << 50.0 << 0;
    QTest::newRow("apron type 7") << "Apron"
                                  << "type"
                                  << "7" << 2 << 1 << 1 << 1 << 100.0 << 0 << 50.0 << 0;
}

void TestTaxiFile::storedNumbersAreChecked()
{
    QFETCH(QString, tag);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(int, nodes);
    QFETCH(int, edges);
    QFETCH(int, signs);
    QFETCH(int, aprons);
    QFETCH(double, radius);
    QFETCH(int, type);
    QFETCH(double, width);
    QFETCH(int, apronType);

    QDomDocument doc = parseText(
        QStringLiteral("<Taxiway><Nodes><Node x=\"0\" z=\"400\" r=\"100\" type=\"0\" hold=\"0\"/>"
                       "<Node x=\"300\" z=\"400\" r=\"100\" type=\"1\" hold=\"0\"/></Nodes>"
                       "<Edges><Edge First=\"0\" Last=\"1\" width=\"50\"/></Edges>"
                       "<Signs><TaxiwaySign label=\"A\" x=\"40\" z=\"380\" heading=\"90\"/></Signs>"
                       "<Aprons><Apron type=\"2\"><Node x=\"500\" z=\"500\"/><Node x=\"800\" z=\"500\"/>"
                       "<Node x=\"800\" z=\"700\"/></Apron></Aprons></Taxiway>"));
    // elementsByTagName() goes in document order, so "Node" gives the plan node at (0, 400). A
    // corner has to be reached through Aprons and Apron, which leads to the one at (500, 500).
    QDomElement target = tag == QLatin1String("Corner")
                             ? part(doc, QStringLiteral("Aprons")).firstChildElement().firstChildElement()
                             : doc.elementsByTagName(tag).at(0).toElement();
    QVERIFY(!target.isNull());
    target.setAttribute(attribute, value);

    Plan back;
    QVERIFY(CTaxiProjectFile(&back.scene).read(doc));
    QCOMPARE(planNodes(back.scene).size(), nodes);
    QCOMPARE(planEdges(back.scene).size(), edges);
    QCOMPARE(itemsOf<CTaxiSign>(back.scene, KindSign).size(), signs);
    const QList<CApron*> readAprons = itemsOf<CApron>(back.scene, KindApron);
    QCOMPARE(readAprons.size(), aprons);
    // Rows that drop this node skip the comparison; the node count above has already checked that
    // it is gone.
    if (CNode* node = nodeAt(back.scene, QPointF(0, 400))) {
        COMPARE_NEAR(node->radius, radius, 1e-9);
        QCOMPARE(node->type, type);
    }
    if (edges > 0)
        COMPARE_NEAR(planEdges(back.scene).first()->width, width, 1e-9);
    if (aprons > 0)
        QCOMPARE(readAprons.first()->type, apronType);
    QVERIFY(allFinite(back.scene));
}

void TestTaxiFile::accentedTextSurvives()
{
    Plan plan;
    CEdge* edge = plan.edge(plan.node(QPointF(0, 0)), plan.node(QPointF(400, 0)));
    edge->texture = QStringLiteral("Zoné");
    plan.settle();
    auto* sign = new CTaxiSign;
    sign->label = QStringLiteral("Zoné");
    sign->setPos(40, 380);
    plan.scene.addItem(sign);

    Plan back;
    // Goes through the real file, where the encoding matters. The file has no XML declaration, so
    // a parser takes it as UTF-8, and the accents survive only if it was written that way.
    QVERIFY(CTaxiProjectFile(&back.scene).load(save(plan)));
    const QList<CTaxiSign*> signs = itemsOf<CTaxiSign>(back.scene, KindSign);
    QCOMPARE(signs.size(), 1);
    QCOMPARE(signs.first()->label, QStringLiteral("Zoné"));
    QCOMPARE(planEdges(back.scene).first()->texture, QStringLiteral("Zoné"));
}

// ---------------------------------------------------------------------------------------------
// Whole plans

void TestTaxiFile::demoPlanRoundTrip()
{
    Plan plan;
    CDemoPlan demo(&plan.scene, {300, 420, 24, 12});
    // Whole feet, as the file keeps them, so that the plan read back must equal this one.
    for (CNode* node : demo.nodes())
        node->setPos(std::round(node->pos().x()), std::round(node->pos().y()));
    // The sequence an edge added by hand runs, edge after edge: its first end placed, both ends'
    // junctions rebuilt with their neighbours', the edge rebuilt. The reader builds each junction
    // once instead, and must give the same plan.
    for (CEdge* edge : demo.edges()) {
        edge->updateEnd(edge->first);
        edge->first->updateGeometry(true);
        edge->last->updateGeometry(true);
        edge->rebuild();
    }

    Plan back;
    QVERIFY(CTaxiProjectFile(&back.scene).load(save(plan)));

    // Exact coordinates can serve as the key because both plans hold whole feet. Two nodes at one
    // place would share an entry, and the size check below would then fail.
    QHash<QPair<double, double>, CNode*> byPosition;
    for (CNode* node : planNodes(back.scene))
        byPosition.insert({node->pos().x(), node->pos().y()}, node);
    QCOMPARE(byPosition.size(), demo.nodes().size());
    for (CNode* node : demo.nodes()) {
        CNode* read = byPosition.value({node->pos().x(), node->pos().y()});
        QVERIFY2(read, qPrintable(pointText(node->pos())));
        QCOMPARE(read->type, node->type);
        QCOMPARE(read->hold, node->hold);
        COMPARE_NEAR(read->radius, node->radius, 1e-9);
        QCOMPARE(read->edges.size(), node->edges.size());
        // One build per junction gives the junctions of the edge-by-edge sequence.
        COMPARE_POLYGON(read->polygon, node->polygon, 1e-6);
    }
    QCOMPARE(planEdges(back.scene).size(), demo.edges().size());
    // Keyed by first and last node in that order, so an edge that came back reversed would not be
    // found.
    QHash<QPair<CNode*, CNode*>, CEdge*> readEdges;
    for (CEdge* edge : planEdges(back.scene))
        readEdges.insert({edge->first, edge->last}, edge);
    for (CEdge* edge : demo.edges()) {
        CNode* first = byPosition.value({edge->first->pos().x(), edge->first->pos().y()});
        CNode* last = byPosition.value({edge->last->pos().x(), edge->last->pos().y()});
        CEdge* read = readEdges.value({first, last});
        QVERIFY(read);
        COMPARE_NEAR(read->width, edge->width, 1e-9);
        QCOMPARE(read->hasPolygon, edge->hasPolygon);
        QCOMPARE(read->hasCenterMarking, edge->hasCenterMarking);
        QCOMPARE(read->hasSideLighting, edge->hasSideLighting);
        COMPARE_POLYGON(read->polygon(), edge->polygon(), 1e-6);
    }
    const QList<CApron*> aprons = itemsOf<CApron>(back.scene, KindApron);
    QCOMPARE(aprons.size(), demo.aprons().size());
    QCOMPARE(itemsOf<CTaxiSign>(back.scene, KindSign).size(), demo.signs().size());
    QVERIFY(allFinite(back.scene));
}

void TestTaxiFile::airportKeepsItsProjectFile()
{
    // The recorder and settings from init() are removed before the fixture is built, because this
    // test works with the fixture's own settings.
    m_prompts.reset();
    CSceneryGlobalVar::destroyInstance();
    CAirportFixture f(1700000000);
    QVERIFY(f.valid);
    setTaxiwayDefaults(f.settings);
    // Sends the project file into this test's folder, where cleanup() removes it with the rest.
    f.settings->dirProject.setPath(projectDir());
    f.airport->selectAirportData(QStringLiteral("LFPG"));
    f.airport->addRunwaysToScene();
    // The ident comes from the airport's loaded data and is used to build the expected path, so
    // the file name is checked against what the program itself knows.
    const QString ident = f.airport->aptModel()->data(f.airport->aptModel()->index(0, 3)).toString();
    QVERIFY(!ident.isEmpty());
    auto* a = new CNode;
    a->setPos(0, 4000);
    auto* b = new CNode;
    b->setPos(600, 4000);
    f.scene->addItem(a);
    f.scene->addItem(b);
    auto* edge = new CEdge(a, b);
    f.scene->addItem(edge);
    edge->updateEnd(a);
    a->updateGeometry(true);
    b->updateGeometry(true);

    QVERIFY(f.airport->saveProject(f.scene));
    const QString path = QStringLiteral("%1/%2/%2.XML").arg(projectDir(), ident);
    QVERIFY(QFileInfo::exists(path));

    // Clearing deletes the scene's items, so a, b and edge must not be used from here on. The
    // runways are added again before loading, as the project file does not bring them back.
    f.scene->clear();
    f.airport->addRunwaysToScene();
    f.airport->loadProject(path);
    QCOMPARE(planNodes(*f.scene).size(), 2);
    QCOMPARE(planEdges(*f.scene).size(), 1);
    QVERIFY(nodeAt(*f.scene, QPointF(600, 4000)));
}

// The test class has Q_OBJECT and is defined in a source file, so moc's output must be included
// after it; without that the program would not link.
QTEST_MAIN(TestTaxiFile)
#include "tst_taxifile.moc"
