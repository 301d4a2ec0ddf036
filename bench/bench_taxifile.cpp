// The 2D plan's file, compile, export and view at the size of a large airport (3,000 nodes, 4,000
// edges, 200 aprons, 20 signs), on the demo installation's airport LFPG with its runways, each
// against a floor measured in the same run:
// - opening the plan's file into a scene holding the runways, at step angles of 10 and 1 degrees,
//   against a QDomDocument parse of the same file plus one pass building every junction once; at
//   10 degrees also the plan at 4 and 16 times its counts, its positions drawn in toward the
//   centre where it would outgrow the plan's bounds, each against the same floor at its size;
// - saving the plan, against the same elements and attributes built from plain arrays and saved
//   with indent 4 through QSaveFile;
// - compiling the plan into the TXY database, answered Yes, against the sqlite3 command-line tool
//   running, on a copy of the database, one transaction with the same deletion and rows;
// - exporting those rows as the taxiway CSV, against sqlite3 writing the same fields to a file;
// - 20 arrow-key pan steps on a 1920 x 1080 view, each with a full repaint, against 20
//   QGraphicsScene::render calls of the visible rectangle into an image of the viewport's size.
// The ratios come last.

#include "benchinstall.h"
#include "benchmain.h"
#include "bestseconds.h"
#include "cairport.h"
#include "capron.h"
#include "cdemoinstall.h"
#include "cdemoplan.h"
#include "ciodatabase.h"
#include "cnode.h"
#include "csceneryglobalvar.h"
#include "ctaxicompiler.h"
#include "ctaxiexport.h"
#include "ctaxiprojectfile.h"
#include "ctaxiscene.h"
#include "ctaxisign.h"
#include "ctaxiview.h"
#include "cuserprompt.h"
#include "yesprompt.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlRelationalTableModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Order is nodes, edges, aprons, signs. The larger plans multiply each count, so factor 16 means
// 48,000 nodes, 64,000 edges, 3,200 aprons and 320 signs.
const CDemoPlan::Counts kCounts{3000, 4000, 200, 20};
// The larger plans the opening is measured on, as multiples of kCounts.
constexpr int kLargerFactors[] = {4, 16};
const QString kKey = QStringLiteral("LFPG");
const QSize kViewport(1920, 1080);
// BM_Pan and BM_PanFloor both loop to this number, which keeps their ratio a comparison of equal
// work. The labels "pan, 20 steps" and "for 20 renders" in main spell the number out and have to
// change with it.
constexpr int kPanSteps = 20;
// BM_Export writes under this date and BM_ExportFloor derives the same file name from it to
// compare the texts, so both must use one value.
const QDate kExportDate(2013, 12, 8);

// The saved plan as plain numbers, for the floor of the save.
struct NodeRow
{
    // Member order matters: plainPlan fills these row structs by position, so a member that is
    // moved or inserted here has to be moved there too.
    double x, z;
    int r, type, hold;
};
struct EdgeRow
{
    int first, last;
    bool centerLighting, centerMarking, sideLighting, sideMarking, polygon;
    double width;
    QString texture;
};
struct SignRow
{
    QString label;
    double x, z, heading;
};
struct ApronRow
{
    int type;
    QVector<QPointF> corners;
};
// Filled once by plainPlan from the file the program itself saved, so saveFloor writes the
// program's own values and the cost of reading them stays outside its timing.
struct PlainPlan
{
    QVector<NodeRow> nodes;
    QVector<EdgeRow> edges;
    QVector<SignRow> signs;
    QVector<ApronRow> aprons;
};

// The synthetic plan at a multiple of its counts, for the opening benchmarks only.
struct LargerPlan
{
    // Declared before the plan because members are destroyed in reverse order: the plan, which was
    // built on a pointer to this scene, goes first.
    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<CDemoPlan> plan;
    QString file;
};

// One instance, owned by main and filled by prepare. The benchmarks and helpers reach it through
// the global pointer below. Its scenes, plans and airport hold pointers to one another, so main
// releases them in a set order and does not leave that to the destructor.
struct Setup
{
    QTemporaryDir dir;
    QString previousDir;
    CSceneryGlobalVar* settings = nullptr;
    std::unique_ptr<CTaxiScene> airportScene; // what the airport object was made with
    std::unique_ptr<CAirport> airport;
    std::unique_ptr<QObject> owner;
    // The demo plan, in a scene of its own, positions in whole feet as the file keeps them.
    std::unique_ptr<QGraphicsScene> planScene;
    std::unique_ptr<CDemoPlan> plan;
    // The scene read from the file, with the runways; compiled and shown.
    std::unique_ptr<CTaxiScene> loaded;
    double builtAtStepAngle = 0;
    QString projectDir;
    QString planFile;  // written by the program, read by the opening benchmarks
    QString floorFile; // written by the floor of the save
    PlainPlan plain;
    // Holds the factors of kLargerFactors. Factor 1 has no entry, being the plan and planFile
    // above.
    std::map<int, LargerPlan> larger; // by factor
    QString sqlite3;
    QString txyFloorDb;
    QString compileScript;
    QString exportFloorFile;
    QString exportScript;
    QString ukey;
    QString iden;
    // Stays false when prepare stops early; error then holds the reason and the later members are
    // left empty.
    bool ok = false;
    QString error;
};

// Set inside prepare, before its first helper that reads it, and set back to null by main once the
// ratios are printed.
Setup* setup = nullptr;
using BestSeconds::printRatio;
using BestSeconds::printRatioWithoutGoal;
using BestSeconds::record;

void setPlanRect(QGraphicsScene* scene)
{
    // The main window's rectangle: the compile's texture coordinates are measured from it.
    scene->setSceneRect(-30000, -30000, 60000, 60000);
}

// A scene holding the airport's runways, as the window has it before a plan is opened.
std::unique_ptr<CTaxiScene> sceneWithRunways()
{
    // The caller owns the scene, while the airport keeps a plain pointer to it. The airport
    // therefore works on the scene made last, and a loadProject that follows reads the plan into
    // that one.
    auto scene = std::make_unique<CTaxiScene>(nullptr);
    setPlanRect(scene.get());
    setup->airport->scene = scene.get();
    setup->airport->addRunwaysToScene();
    return scene;
}

CDemoPlan* planAt(int factor)
{
    // A factor other than 1 must be in kLargerFactors: at() throws std::out_of_range for a key the
    // map doesn't hold. This binds the size arguments of the opening benchmarks.
    return factor == 1 ? setup->plan.get() : setup->larger.at(factor).plan.get();
}

QString planFileAt(int factor)
{
    return factor == 1 ? setup->planFile : setup->larger.at(factor).file;
}

// Every stored position within the plan's bounds, with room for the widest edge and fillet beside
// it: a plan that would reach farther is drawn in toward the centre. Node positions in whole feet,
// as the file keeps them.
void fitIntoPlan(CDemoPlan* plan)
{
    // The largest distance from the centre along either axis, not the diagonal, since the bounds
    // are a square. A point at (300, -500) gives 500.
    double extent = 0;
    const auto reach = [&extent](const QPointF& p) {
        extent = std::max({extent, std::abs(p.x()), std::abs(p.y())});
    };
    for (const CNode* node : plan->nodes())
        reach(node->pos());
    for (const CTaxiSign* sign : plan->signs())
        reach(sign->pos());
    // Corners are kept in the apron's own coordinates, so they are mapped to the scene before
    // being measured.
    for (const CApron* apron : plan->aprons()) {
        for (const QPointF& corner : apron->polygon)
            reach(apron->mapToScene(corner));
    }
    const double room = CTaxiProjectFile::kPlanHalfSize - 200;
    // Never above 1, so a small plan is not stretched. If the plan reaches twice as far as the
    // room allows, the scale is 0.5, and a node at x = 1001 goes to 500.5 and is rounded to 501.
    const double scale = extent > room ? room / extent : 1.0;
    // Runs at scale 1 too, because the rounding to whole feet is wanted whatever the plan's size.
    // The early return comes after it for that reason.
    for (CNode* node : plan->nodes())
        node->setPos(std::round(node->pos().x() * scale), std::round(node->pos().y() * scale));
    if (scale == 1.0)
        return;
    for (CTaxiSign* sign : plan->signs())
        sign->setPos(sign->pos() * scale);
    // The corners are the aprons' children, or a read-back triangle's own points: the apron's
    // transform carries both into the plan, and into the file.
    for (CApron* apron : plan->aprons())
        apron->setScale(scale);
}

void buildPlanAt(double stepAngle)
{
    // buildGeometry takes no angle, so the setting has to be in place before the call. It also
    // stays in place afterwards: whatever is built next uses this angle until someone sets
    // another.
    setup->settings->defStepAngle = stepAngle;
    setup->plan->buildGeometry();
    setup->builtAtStepAngle = stepAngle;
}

// Gives sqlite3's exit code, or -1 when it did not start or crashed. Callers need just one test,
// for a value other than 0.
int runQuiet(const QStringList& arguments, const QString& input = QString())
{
    QProcess process;
    // Output goes to the null device, so no time is spent passing it through a pipe and buffering
    // it here.
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    // Standard input must be redirected before the start. The wait has no time limit, as a large
    // script may take longer than the default timeout.
    process.start(setup->sqlite3, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

int runSqlite(const QString& script)
{
    // The same settings as the program's own connections.
    return runQuiet({QStringLiteral("-bail"), QStringLiteral("-cmd"),
                     QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("-cmd"),
                     QStringLiteral("PRAGMA journal_mode = DELETE"), setup->txyFloorDb},
                    script);
}

PlainPlan plainPlan(const QDomDocument& doc)
{
    PlainPlan p;
    // A section that is absent gives a null element whose first child is null as well, so its loop
    // does not run and the list stays empty. A missing numeric attribute reads as 0.
    const QDomElement root = doc.documentElement();
    for (QDomElement e = root.firstChildElement(QStringLiteral("Nodes")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        p.nodes.append({e.attribute(QStringLiteral("x")).toDouble(),
                        e.attribute(QStringLiteral("z")).toDouble(), e.attribute(QStringLiteral("r")).toInt(),
                        e.attribute(QStringLiteral("type")).toInt(),
                        e.attribute(QStringLiteral("hold")).toInt()});
    // Flags are read as integers, anything but 0 being on. A missing attribute, or a word such as
    // "true", converts to 0 and reads as off.
    const auto on = [](const QDomElement& e, const char* name) {
        return e.attribute(QLatin1String(name)).toInt() != 0;
    };
    for (QDomElement e = root.firstChildElement(QStringLiteral("Edges")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        p.edges.append({e.attribute(QStringLiteral("First")).toInt(),
                        e.attribute(QStringLiteral("Last")).toInt(), on(e, "hasCenterLighting"),
                        on(e, "hasCenterMarking"), on(e, "hasSideLighting"), on(e, "hasSideMarking"),
                        on(e, "hasPolygon"), e.attribute(QStringLiteral("width")).toDouble(),
                        e.attribute(QStringLiteral("texture"))});
    for (QDomElement e = root.firstChildElement(QStringLiteral("Signs")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        p.signs.append({e.attribute(QStringLiteral("label")), e.attribute(QStringLiteral("x")).toDouble(),
                        e.attribute(QStringLiteral("z")).toDouble(),
                        e.attribute(QStringLiteral("heading")).toDouble()});
    for (QDomElement e = root.firstChildElement(QStringLiteral("Aprons")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        ApronRow apron{e.attribute(QStringLiteral("type")).toInt(), {}};
        // The plan's z is kept in the point's y; saveFloor turns it back into z.
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            apron.corners.append(QPointF(c.attribute(QStringLiteral("x")).toDouble(),
                                         c.attribute(QStringLiteral("z")).toDouble()));
        p.aprons.append(apron);
    }
    return p;
}

QString hex(const QByteArray& blob)
{
    // Two lower-case digits a byte, ready to stand between the quotes of an X'..' blob literal:
    // the bytes 10 and 255 become 0aff.
    return QString::fromLatin1(blob.toHex());
}

// The compile's own transaction, for sqlite3: the same deletion and the same rows, literal.
bool writeCompileScript(const QVector<CTaxiCompiler::Row>& rows)
{
    QFile file(setup->compileScript);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    // Without an explicit transaction sqlite3 would commit, and sync to disk, after each
    // statement, and the floor would measure the disk instead of the rows.
    out << "BEGIN;\n";
    // Deleting the key's rows first makes the script repeatable: each run ends with the same rows,
    // so each timed run starts from the state the run before it left.
    out << "DELETE FROM Pave WHERE aKey = '" << setup->ukey << "';\n";
    out << "DELETE FROM Light WHERE aKey = '" << setup->ukey << "';\n";
    for (const CTaxiCompiler::Row& row : rows) {
        // A row whose table is not Light goes into Pave. The zeros for Txtr, sPm1 and sPm2 are
        // constants of the statement, not values of the row.
        if (row.table == CTaxiCompiler::Row::Light)
            out << "REPLACE INTO Light (aKey,Type,Txtr,sCol,sPm1,sPm2,Nbs,vTab) VALUES('" << setup->ukey
                << "'," << row.type << ",0," << row.sCol << ",0,0," << row.count << ",X'" << hex(row.blob)
                << "');\n";
        else
            out << "REPLACE INTO Pave (aKey,Type,aUse,Nbvt,vTab) VALUES('" << setup->ukey << "'," << row.type
                << "," << row.aUse << "," << row.count << ",X'" << hex(row.blob) << "');\n";
    }
    out << "COMMIT;\n";
    // The stream buffers its text, so a full disk may show up only here. Flushing before the
    // status is read lets the return value cover the last lines too.
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError;
}

// The export's four blocks, field for field, as sqlite3 writes them.
bool writeExportScript()
{
    QFile file(setup->exportScript);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    const QString key = setup->ukey;
    // These are commands of the sqlite3 shell, not SQL: fields are joined by semicolons and the
    // results go to the floor's file from here on, past the null device that runQuiet sets for
    // standard output.
    out << ".mode list\n.separator ;\n.output " << setup->exportFloorFile << "\n";
    // Each block's "-" line, for a table holding rows of the key.
    const auto minus = [&out, &key](const char* table) {
        // LIMIT 1 gives one line however many rows the key has, and none when it has no rows. The
        // empty last field leaves a closing semicolon: for a key K the Light line is
        // TXY;Light;-;aKey;K; and nothing more.
        out << "SELECT 'TXY','" << table << "','-','aKey',aKey,'' FROM " << table << " WHERE aKey = '" << key
            << "' LIMIT 1;\n";
    };
    minus("Light");
    // hex() gives upper-case digits, hence the lower() around each blob: the two texts are later
    // compared byte for byte.
    out << "SELECT 'TXY','Light','+',aKey,Type,Txtr,sCol,sPm1,sPm2,Nbs,lower(hex(vTab)) FROM Light WHERE "
           "aKey = '"
        << key << "';\n";
    minus("Pave");
    out << "SELECT 'TXY','Pave','+',aKey,Type,aUse,Nbvt,lower(hex(vTab)) FROM Pave WHERE aKey = '" << key
        << "';\n";
    // The compile script writes to Light and Pave alone. Arcs and Node lines therefore come from
    // rows the database already held when it was copied.
    minus("Arcs");
    out << "SELECT 'TXY','Arcs','+',aKey,dim1,lower(hex(tkoEdge)),dim2,lower(hex(tkoPath)),dim3,"
           "lower(hex(lndEdge)),dim4,lower(hex(lndPath)) FROM Arcs WHERE aKey = '"
        << key << "';\n";
    minus("Node");
    out << "SELECT 'TXY','Node','+',aKey,Ident,Lat,Lon,Alt,rwid,type,Sector,lower(hex(rfu)),'' FROM Node "
           "WHERE "
           "aKey = '"
        << key << "';\n";
    out.flush();
    return out.status() == QTextStream::Ok;
}

bool prepare(Setup& s)
{
    // The steps below depend on their order: installation, airport, plan, saved files, loaded
    // scene, then the database copy and the scripts made from that scene. The first failure sets
    // the error and returns false.
    s.settings = BenchInstall::open(s.dir, &s.previousDir, &s.error);
    if (!s.settings)
        return false;
    s.projectDir = s.dir.filePath(QStringLiteral("projects"));
    QDir().mkpath(s.projectDir);
    s.settings->dirProject.setPath(s.projectDir);

    // The airport sets the reference point; the plan's defaults go on top of it.
    s.airportScene = std::make_unique<CTaxiScene>(nullptr);
    s.airport = std::make_unique<CAirport>(s.airportScene.get());
    // A constant in place of the real time, so that what the airport takes from its clock is the
    // same in each run.
    s.airport->clock = [] { return qint64(1386500000); };
    s.owner = std::make_unique<QObject>();
    // The models have to exist before selectAirportData fills them; the check below covers both a
    // missing model and one without rows.
    s.airport->createModels(s.owner.get());
    CDemoPlan::useStandardDefaults(s.settings);
    s.airport->selectAirportData(kKey);
    if (!s.airport->aptModel() || s.airport->aptModel()->rowCount() == 0) {
        s.error = QStringLiteral("no airport ") + kKey;
        return false;
    }
    // Both come from the airport's first row. The key selects its rows in the TXY database, the
    // ident goes into the names of the project and export files.
    s.ukey = s.airport->aptModel()->data(s.airport->aptModel()->index(0, 1), Qt::EditRole).toString();
    s.iden = s.airport->aptModel()->data(s.airport->aptModel()->index(0, 3), Qt::EditRole).toString();

    s.planScene = std::make_unique<QGraphicsScene>();
    setPlanRect(s.planScene.get());
    s.plan = std::make_unique<CDemoPlan>(s.planScene.get(), kCounts);
    // Whole feet, as the file keeps them, so that the floor builds the plan the file gives.
    fitIntoPlan(s.plan.get());
    // Has to come before buildPlanAt, which works through the global pointer, as do
    // sceneWithRunways and the two script writers further down. main sets the same pointer again
    // after prepare returns.
    setup = &s;
    // Leaves the step angle at 10, which the larger plans and the loaded scene below are then
    // built with.
    buildPlanAt(10);
    if (!CTaxiProjectFile(s.planScene.get()).save(s.projectDir, s.iden)) {
        s.error = QStringLiteral("the plan was not saved");
        return false;
    }
    s.planFile = CTaxiProjectFile::fileName(s.projectDir, s.iden);
    s.floorFile = s.dir.filePath(QStringLiteral("floor.XML"));
    {
        // The scope closes the file and frees the parsed document before the larger plans are
        // built.
        QFile file(s.planFile);
        QDomDocument doc;
        if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file)) {
            s.error = QStringLiteral("the plan's file does not parse");
            return false;
        }
        s.plain = plainPlan(doc);
    }

    for (int factor : kLargerFactors) {
        // The subscript creates the empty entry on first use, and the reference stays valid while
        // further factors are added, since a std::map does not move its elements.
        LargerPlan& larger = s.larger[factor];
        larger.scene = std::make_unique<QGraphicsScene>();
        setPlanRect(larger.scene.get());
        larger.plan = std::make_unique<CDemoPlan>(
            larger.scene.get(), CDemoPlan::Counts{kCounts.nodes * factor, kCounts.edges * factor,
                                                  kCounts.aprons * factor, kCounts.signs * factor});
        fitIntoPlan(larger.plan.get());
        larger.plan->buildGeometry();
        // The file name is made from the folder and the ident, and the ident is the same for each
        // size. Without folders of their own, such as projects-4x, the larger plans would
        // overwrite planFile.
        const QString dir = s.dir.filePath(QStringLiteral("projects-%1x").arg(factor));
        QDir().mkpath(dir);
        if (!CTaxiProjectFile(larger.scene.get()).save(dir, s.iden)) {
            s.error = QStringLiteral("the plan at %1x was not saved").arg(factor);
            return false;
        }
        larger.file = CTaxiProjectFile::fileName(dir, s.iden);
    }

    // The scene must be made first, as that points the airport at it; loadProject then adds the
    // plan to the runways. Saving, compiling, exporting and panning all work from this scene.
    s.loaded = sceneWithRunways();
    s.airport->loadProject(s.planFile);

    s.sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (s.sqlite3.isEmpty()) {
        s.error = QStringLiteral("no sqlite3");
        return false;
    }
    s.txyFloorDb = s.dir.filePath(QStringLiteral("floor-TXY.db"));
    const QString txyDb = QSqlDatabase::database(s.settings->connTXY).databaseName();
    // Copied before the first compile, so the floor's database starts with the rows the program's
    // own one starts with. QFile::copy does not overwrite, which is no hindrance in a fresh
    // temporary folder.
    if (!QFile::copy(txyDb, s.txyFloorDb)) {
        s.error = QStringLiteral("no copy of ") + txyDb;
        return false;
    }
    const CTaxiCompiler::Frame frame = CTaxiCompiler::frameOf(s.loaded.get(), s.settings->cosRefLat);
    s.compileScript = s.dir.filePath(QStringLiteral("compile.sql"));
    s.exportFloorFile = s.dir.filePath(QStringLiteral("floor-export.csv"));
    s.exportScript = s.dir.filePath(QStringLiteral("export.sql"));
    // The rows come from the same scene, and from the same collect and rows functions of
    // CTaxiCompiler, so the floor stores what the program computes. The frame is worked out once
    // and given to both steps, as they have to agree on it.
    if (!writeCompileScript(CTaxiCompiler::rows(CTaxiCompiler::collect(s.loaded.get(), frame), frame)) ||
        !writeExportScript()) {
        s.error = QStringLiteral("the sqlite3 scripts were not written");
        return false;
    }
    return true;
}

bool compilePlan()
{
    return CTaxiCompiler::compile(setup->loaded.get(), setup->settings->cosRefLat, setup->settings->connTXY,
                                  setup->ukey, setup->iden, [] {
                                      // The second deletion is not tried when the first returns
                                      // false. Each goes through the airport object, which is why
                                      // the prompt handler set in main has to be in place.
                                      return setup->airport->deleteData(setup->ukey, 10) &&
                                             setup->airport->deleteData(setup->ukey, 11);
                                  });
}

std::string openName(double stepAngle, bool floor, int factor = 1)
{
    // The name is the key under which times are recorded and under which main looks them up, so
    // both sides call this function. (10, true, 4) gives "open at 10, 4x floor" and (1, false)
    // gives "open at 1". The fraction of an angle is cut off, so 10 and 10.5 would share a name.
    return "open at " + std::to_string(int(stepAngle)) +
           (factor == 1 ? "" : ", " + std::to_string(factor) + "x") + (floor ? " floor" : "");
}

void BM_Open(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    const double stepAngle = double(state.range(0));
    const int factor = int(state.range(1));
    setup->settings->defStepAngle = stepAngle;
    for (auto _ : state) {
        // Made before the timer starts, so the runways are not part of the time. A fresh scene for
        // each pass keeps one plan from being loaded on top of another.
        std::unique_ptr<CTaxiScene> scene = sceneWithRunways();
        QElapsedTimer timer;
        timer.start();
        setup->airport->loadProject(planFileAt(factor));
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record(openName(stepAngle, false, factor), seconds);
        state.counters["items"] = scene->items().size();
        int onRunway = 0;
        // The scene holds items of many classes, so the cast picks out the nodes; a node counts
        // when it has both the runway type and a runway attached.
        for (QGraphicsItem* item : scene->items()) {
            if (auto* node = dynamic_cast<CNode*>(item);
                node && node->type == CNode::NodeOnRunway && node->runway)
                ++onRunway;
        }
        // Read onto a runway, with its stubs: the floor's plan keeps these nodes where they were drawn.
        state.counters["nodes on runways"] = onRunway;
    }
    // Later benchmarks expect the angle prepare left behind.
    setup->settings->defStepAngle = 10;
}

void BM_OpenFloor(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    const double stepAngle = double(state.range(0));
    const int factor = int(state.range(1));
    setup->settings->defStepAngle = stepAngle;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Opening the file lies inside the timer, since loadProject, given just a path, has to do
        // the same.
        QFile file(planFileAt(factor));
        QDomDocument doc;
        if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file)) {
            state.SkipWithError("the plan's file does not parse");
            return;
        }
        const double parsed = timer.nsecsElapsed() / 1e9;
        // Rebuilds the junctions of a plan whose items already exist. The floor is thus the parse
        // plus the geometry, without creating items or linking edges to nodes.
        planAt(factor)->buildGeometry();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record(openName(stepAngle, true, factor), seconds);
        state.counters["parse ms"] = parsed * 1000;
    }
    // Restores both the setting and the geometry of the plan at factor 1, the one that is also
    // measured at 1 degree. The larger plans are run at 10 degrees alone and need no rebuild.
    buildPlanAt(10);
}

void BM_Save(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    CTaxiProjectFile file(setup->loaded.get());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Folder and ident are those of planFile, so this writes over the file the opening
        // benchmarks read. They are registered earlier and by default run first.
        const bool saved = file.save(setup->projectDir, setup->iden);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!saved) {
            state.SkipWithError("not saved");
            return;
        }
        state.SetIterationTime(seconds);
        record("save", seconds);
    }
    state.counters["bytes"] = QFileInfo(setup->planFile).size();
}

bool saveFloor()
{
    const PlainPlan& p = setup->plain;
    QDomDocument doc(QStringLiteral("VantorScenery"));
    QDomElement root = doc.createElement(QStringLiteral("Taxiway"));
    doc.appendChild(root);
    QDomElement nodes = doc.createElement(QStringLiteral("Nodes"));
    QDomElement edges = doc.createElement(QStringLiteral("Edges"));
    QDomElement runways = doc.createElement(QStringLiteral("Runways"));
    QDomElement signs = doc.createElement(QStringLiteral("Signs"));
    QDomElement aprons = doc.createElement(QStringLiteral("Aprons"));
    // QDomElement is a handle to a shared node: the lists can be attached while empty, and what is
    // appended to them later still ends up in the document. Runways stays empty but is written as
    // an element.
    for (QDomElement* child : {&nodes, &edges, &runways, &signs, &aprons})
        root.appendChild(*child);
    for (int i = 0; i < p.nodes.size(); ++i) {
        const NodeRow& n = p.nodes.at(i);
        QDomElement e = doc.createElement(QStringLiteral("Node"));
        e.setAttribute(QStringLiteral("index"), i);
        // Format 'f' with no decimals gives whole feet and never an exponent, so 12000 is written
        // as 12000.
        e.setAttribute(QStringLiteral("x"), QString::number(n.x, 'f', 0));
        e.setAttribute(QStringLiteral("z"), QString::number(n.z, 'f', 0));
        e.setAttribute(QStringLiteral("r"), n.r);
        e.setAttribute(QStringLiteral("type"), n.type);
        e.setAttribute(QStringLiteral("hold"), n.hold);
        nodes.appendChild(e);
    }
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    for (int i = 0; i < p.edges.size(); ++i) {
        const EdgeRow& r = p.edges.at(i);
        QDomElement e = doc.createElement(QStringLiteral("Edge"));
        e.setAttribute(QStringLiteral("index"), i);
        e.setAttribute(QStringLiteral("First"), r.first);
        e.setAttribute(QStringLiteral("Last"), r.last);
        e.setAttribute(QStringLiteral("hasCenterLighting"), flag(r.centerLighting));
        e.setAttribute(QStringLiteral("hasCenterMarking"), flag(r.centerMarking));
        e.setAttribute(QStringLiteral("hasSideLighting"), flag(r.sideLighting));
        e.setAttribute(QStringLiteral("hasSideMarking"), flag(r.sideMarking));
        e.setAttribute(QStringLiteral("hasPolygon"), flag(r.polygon));
        // Up to six significant digits without trailing zeros: 75 is written as 75 and 75.5 as
        // 75.5.
        e.setAttribute(QStringLiteral("width"), QString::number(r.width, 'g', 6));
        e.setAttribute(QStringLiteral("texture"), r.texture);
        edges.appendChild(e);
    }
    for (const SignRow& r : p.signs) {
        QDomElement e = doc.createElement(QStringLiteral("TaxiwaySign"));
        e.setAttribute(QStringLiteral("label"), r.label);
        e.setAttribute(QStringLiteral("x"), QString::number(r.x, 'f', 0));
        e.setAttribute(QStringLiteral("z"), QString::number(r.z, 'f', 0));
        e.setAttribute(QStringLiteral("heading"), QString::number(r.heading, 'f', 0));
        signs.appendChild(e);
    }
    for (const ApronRow& r : p.aprons) {
        QDomElement e = doc.createElement(QStringLiteral("Apron"));
        e.setAttribute(QStringLiteral("type"), r.type);
        for (const QPointF& c : r.corners) {
            QDomElement corner = doc.createElement(QStringLiteral("Node"));
            corner.setAttribute(QStringLiteral("x"), QString::number(c.x(), 'f', 0));
            corner.setAttribute(QStringLiteral("z"), QString::number(c.y(), 'f', 0));
            e.appendChild(corner);
        }
        aprons.appendChild(e);
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed run leaves
    // the previous floor file as it was.
    QSaveFile file(setup->floorFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    doc.save(out, 4);
    // Needed before the commit, which closes the file: text still in the stream's buffer would be
    // missing from it. The commit is skipped when the stream reports an error.
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

void BM_SaveFloor(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Building the document is timed along with writing it, as the program's save has to do
        // both.
        const bool saved = saveFloor();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!saved) {
            state.SkipWithError("floor not saved");
            return;
        }
        state.SetIterationTime(seconds);
        record("save floor", seconds);
    }
    state.counters["bytes"] = QFileInfo(setup->floorFile).size();
}

void BM_Compile(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    // The first compile deletes the demo's own rows: every timed one then finds the same rows.
    compilePlan();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = compilePlan();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("compile failed");
            return;
        }
        state.SetIterationTime(seconds);
        record("compile", seconds);
    }
    // The size of the floor's script, given as a measure of the data a compile stores; the compile
    // itself does not read that file.
    state.counters["script bytes"] = QFileInfo(setup->compileScript).size();
}

void BM_CompileFloor(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    runSqlite(setup->compileScript);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The time includes starting the sqlite3 process and opening the database.
        const int code = runSqlite(setup->compileScript);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (code != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        state.SetIterationTime(seconds);
        record("compile floor", seconds);
    }
}

void BM_Export(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    compilePlan();
    CTaxiExport exporter(setup->settings->connTXY, setup->ukey, setup->iden);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = exporter.write(QDir(setup->projectDir), kExportDate);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!ok) {
            state.SkipWithError("export failed");
            return;
        }
        state.SetIterationTime(seconds);
        record("export", seconds);
    }
    state.counters["bytes"] = QFileInfo(exporter.fileName()).size();
}

void BM_ExportFloor(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    runSqlite(setup->compileScript);
    for (auto _ : state) {
        // Removed before the timer starts, so each run creates its file anew and no text of an
        // earlier run can be taken for this one's.
        QFile::remove(setup->exportFloorFile);
        QElapsedTimer timer;
        timer.start();
        const int code = runSqlite(setup->exportScript);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (code != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        state.SetIterationTime(seconds);
        record("export floor", seconds);
    }
    state.counters["bytes"] = QFileInfo(setup->exportFloorFile).size();
    // Numbers aside, which sqlite3 prints its own way, the floor writes the export's own text.
    QFile ours(CIODataBase::airportFileName(QDir(setup->projectDir), setup->iden, QStringLiteral("TXY"),
                                            kExportDate));
    QFile floor(setup->exportFloorFile);
    // 1 when both files open and match byte for byte, otherwise 0. The export's file is there only
    // if BM_Export ran earlier in this process, so a run filtered down to the floor shows 0.
    state.counters["same text"] = ours.open(QIODevice::ReadOnly) && floor.open(QIODevice::ReadOnly) &&
                                  ours.readAll() == floor.readAll();
}

// The loaded plan on a 1920 x 1080 view at the window's zoom 16, centred on the plan.
struct ShownPlan
{
    // The order counts: centerOn works from the transform and the viewport's size, so both are set
    // and the view shown before it is called.
    ShownPlan()
    {
        view.setScene(setup->loaded.get());
        // With a cosRefLat of 0.65 the scale is about 0.197, so 1,920 pixels span about 9,760
        // scene units.
        const double scale = 1.0 / setup->settings->cosRefLat / 7.82;
        view.setTransform(QTransform::fromScale(scale, scale));
        view.resize(kViewport);
        view.show();
        // Taken from the scene that holds just the plan; the loaded scene also has the runways,
        // which could shift the centre.
        view.centerOn(setup->planScene->itemsBoundingRect().center());
        // Pending show, resize and paint events are dealt with here, and one full repaint follows,
        // so the first timed step doesn't pay for them.
        QApplication::processEvents();
        view.viewport()->repaint();
    }
    // A view does not own its scene: setup->loaded outlives each ShownPlan and is shown again by
    // the next.
    CTaxiView view;
};

void BM_Pan(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    ShownPlan shown;
    int direction = 0;
    for (auto _ : state) {
        // Back and forth, so every run shows the same part of the plan.
        const int key = direction++ % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPanSteps; ++i) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the view has handled the step when
            // the repaint starts.
            QApplication::sendEvent(&shown.view, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(&shown.view, &release);
            // repaint() paints at once. With update() the steps could be merged into a single
            // paint and the time would no longer stand for 20 of them.
            shown.view.viewport()->repaint();
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record("pan", seconds);
    }
    state.counters["viewport width"] = shown.view.viewport()->width();
    state.counters["viewport height"] = shown.view.viewport()->height();
}

void BM_PanFloor(benchmark::State& state)
{
    REQUIRE_SETUP(state)
    ShownPlan shown;
    // Worked out once, before the timing: the floor draws the same part of the plan each time and
    // pays nothing for scrolling or event handling.
    const QRectF visible = shown.view.mapToScene(shown.view.viewport()->rect()).boundingRect();
    QImage image(shown.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPanSteps; ++i) {
            // Clears the previous picture, as translucent or antialiased items would otherwise
            // build up over the passes.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // The view's own hints, so that antialiasing, which weighs heavily on the time, is the
            // same on both sides.
            painter.setRenderHints(shown.view.renderHints());
            // The source rectangle comes from a viewport of the image's size, so its proportions
            // already match and ignoring the aspect ratio distorts nothing.
            setup->loaded->render(&painter, QRectF(image.rect()), visible, Qt::IgnoreAspectRatio);
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        record("pan floor", seconds);
    }
}

// The arguments are the step angle in degrees and the plan's factor. A pair needs its twin in
// BM_OpenFloor and a printRatio line in main to appear among the ratios, and a new factor needs an
// entry in kLargerFactors. Manual time makes the library report what SetIterationTime was given,
// leaving out the scene's setup and removal.
BENCHMARK(BM_Open)
    ->ArgNames({"step", "size"})
    ->Args({10, 1})
    ->Args({1, 1})
    ->Args({10, 4})
    ->Args({10, 16})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_OpenFloor)
    ->ArgNames({"step", "size"})
    ->Args({10, 1})
    ->Args({1, 1})
    ->Args({10, 4})
    ->Args({10, 16})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Save)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Compile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompileFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Export)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// An even number of runs, so the pans to the right and to the left balance.
BENCHMARK(BM_Pan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_PanFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    // Comes before the QApplication, whose constructor chooses the platform plugin; a later change
    // would have no effect.
    BenchMain::offscreenUnlessSet();
    QApplication app(argc, argv);
    BenchMain::quietDiagnostics();
    YesPrompt yes;
    // Answers the questions the program would put to the user, which nobody is there to answer. It
    // must be set before prepare and the compiles, whose deletions may ask.
    CUserPrompt::setHandler(&yes);
    auto s = std::make_unique<Setup>();
    // A failed preparation does not end the program here: the reason is printed and the benchmarks
    // still start, each beginning with REQUIRE_SETUP.
    s->ok = prepare(*s);
    setup = s.get();
    if (!s->ok)
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(s->error));

    if (!BenchMain::runSelected(&argc, argv))
        return 1;

    std::printf("\nBest of each, %d nodes, %d edges, %d aprons, %d signs:\n", kCounts.nodes, kCounts.edges,
                kCounts.aprons, kCounts.signs);
    // The last argument is the goal for the ratio. The names have to match the recorded ones,
    // hence the calls to openName with the same angle and factor as the registered pairs.
    printRatio("open at 10 degrees", openName(10, false), openName(10, true), "for parse and one build", 2);
    printRatio("open at 1 degree", openName(1, false), openName(1, true), "for parse and one build", 2);
    printRatio("open at 10 degrees, 4x", openName(10, false, 4), openName(10, true, 4),
               "for parse and one build", 2);
    printRatio("open at 10 degrees, 16x", openName(10, false, 16), openName(10, true, 16),
               "for parse and one build", 2);
    // Here the base is the smaller plan, not a floor. Four times the elements at a steady cost
    // each would give 4, so a goal of 4.5 leaves an eighth on top; growth with the square would
    // give 16.
    printRatio("open at 10 degrees, 1x to 4x", openName(10, false, 4), openName(10, false), "at 1x", 4.5);
    printRatio("open at 10 degrees, 4x to 16x", openName(10, false, 16), openName(10, false, 4), "at 4x",
               4.5);
    // The same growth for the floor, printed for comparison: it shows how much of any excess over
    // 4 the parse and the geometry have by themselves.
    printRatioWithoutGoal("floor at 10 degrees, 1x to 4x", openName(10, true, 4), openName(10, true),
                          "at 1x");
    printRatioWithoutGoal("floor at 10 degrees, 4x to 16x", openName(10, true, 16), openName(10, true, 4),
                          "at 4x");
    printRatio("save", "save", "save floor", "for plain arrays through QSaveFile", 1.5);
    printRatio("compile", "compile", "compile floor", "for sqlite3", 2);
    printRatio("export", "export", "export floor", "for sqlite3", 2);
    printRatio("pan, 20 steps", "pan", "pan floor", "for 20 renders", 1.5);

    setup = nullptr;
    // The scenes' items go before the settings object they read.
    s->loaded.reset();
    // The plan goes before the scene it was built on. The larger plans keep to this through the
    // member order of LargerPlan.
    s->plan.reset();
    s->planScene.reset();
    s->larger.clear();
    // The airport goes before the models' owner and the scene it was made with, as it was given
    // pointers to both.
    s->airport.reset();
    s->owner.reset();
    s->airportScene.reset();
    BenchInstall::close(s->previousDir);
    // The handler is a local of this function, so the pointer to it is cleared before it goes out
    // of scope.
    CUserPrompt::setHandler(nullptr);
    return 0;
}
