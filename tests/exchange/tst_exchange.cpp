/*
 * Clicks the main window's import and export buttons and checks the files written, the database
 * rows and the prompts shown. Each test builds an install, then a prompt recorder, then the
 * window, so they are destroyed in reverse order and the window goes first. Answers to prompts are
 * queued before the click, because a click runs its slot to the end before returning. The `_data`
 * slots feed rows to the test of the same name, and some rows carry an index into the button
 * tables at the top. File names contain the current day, so the export tests note the date before
 * clicking and work out afterwards which day was used.
 */
#include "cdialog3dobj.h"
#include "ciodatabase.h"
#include "cpromptrecorder.h"
#include "cscenery3d.h"
#include "csceneryglobalvar.h"
#include "ctestinstall.h"
#include "mainwindow.h"
#include "testfiles.h"
#include "testsql.h"
#include "ui_cdialog3dobj.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QDate>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using TestSql::column;
using TestSql::exec;

using TestFiles::linesOf;
using TestFiles::readFile;

// Replaces whatever the file held. A failed check returns from this helper only: the failure is
// recorded, but the calling test goes on to its next statement.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The iterator promises no order, so the paths are sorted to let two snapshots be compared with
// ==. Only paths are compared: a file rewritten in place gives the same list.
QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// An export names its file after the day: the day before the click, or the next one when the click
// ran across midnight.
QDate exportDay(const QDate& before, const std::function<QString(const QDate&)>& name)
{
    // With a click at 23:59:59 on 7 March that finishes on the 8th, the file for the 7th is
    // missing and the 8th is returned. If no file was written at all, today's date still comes
    // back, and the caller's checks on the file's lines are what fail.
    return QFileInfo::exists(name(before)) ? before : QDate::currentDate();
}

// For example, 7 March 2024 gives "240307".
QString yyMMdd(const QDate& date)
{
    return date.toString(QStringLiteral("yyMMdd"));
}

// A navaid or a waypoint of the work folder's databases, by its key.
bool addNavaid(MainWindow* w, const QString& key)
{
    // The tile number reappears in the row prefixes expected by tableExports_data(), so the two
    // must change together. Key "K1" gives the name "Bray K1", which keeps the rows distinct.
    return exec(w->settings->connGEN,
                QStringLiteral("INSERT INTO NAV(tile, ukey, iden, name) VALUES(?, ?, ?, ?)"),
                {16646311, key, QStringLiteral("BRY"), QStringLiteral("Bray ") + key});
}

bool addWaypoint(MainWindow* w, const QString& key)
{
    // WPT lists iden before ukey, the reverse of NAV above, so the bound values are in a different
    // order too.
    return exec(w->settings->connWPT,
                QStringLiteral("INSERT INTO WPT(tile, iden, ukey, name) VALUES(?, ?, ?, ?)"),
                {16646311, QStringLiteral("LUMAN"), key, QStringLiteral("Luman ") + key});
}

// The two whole-table exports of the tools tab.
struct TableExport
{
    // A pointer to member, because the table exists before any window does. A test resolves it
    // against its own window with `w.ui->*e.button`.
    QToolButton* Ui::MainWindow::*button;
    bool (*add)(MainWindow*, const QString&);
    QString (*fileName)(const QDir&, const QDate&);
};

// The order matters: the `kind` column of the data rows is an index into this array, 0 for navaids
// and 1 for waypoints.
const TableExport kTableExports[] = {
    {&Ui::MainWindow::btnExportAllNAV, &addNavaid, &CIODataBase::navFileName},
    {&Ui::MainWindow::btnExportWPT, &addWaypoint, &CIODataBase::wptFileName},
};

} // namespace

// The airport export buttons of the airport page, with the label each file name carries.
struct AirportExport
{
    // Resolved against the side panel, not the main window's ui: `w.side()->*e.button`.
    QToolButton* Ui::SidePanel::*button;
    const char* label;
    const char* firstLine;
};

// airportExportButtons_data() makes one row per entry, so a new button only needs a line here.
// LFPG in the first lines must match the airport that airportExportButtons() opens.
const AirportExport kAirportExports[] = {
    {&Ui::SidePanel::btnExportAllApt, "ALL", "GEN;APT;-;ukey;LFPG;"},
    {&Ui::SidePanel::btnExportAPT, "APT", "GEN;APT;-;ukey;LFPG;"},
    {&Ui::SidePanel::btnExportRWY, "RWY", "GEN;RWY;-;rapt;LFPG;"},
    {&Ui::SidePanel::btnExportILS, "ILS", "GEN;ILS;-;iapt;LFPG;"},
    {&Ui::SidePanel::btnExportCOM, "COM", "GEN;COM;-;capt;LFPG;"},
};

class TestExchange : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void importButtons_data();
    void importButtons();
    void importCancelled();
    void tableExports_data();
    void tableExports();
    void exportTwiceAsks_data();
    void exportTwiceAsks();
    void modelExport_data();
    void modelExport();
    void projectExport_data();
    void projectExport();
    void airportExportButtons_data();
    void airportExportButtons();
};

void TestExchange::cleanup()
{
    // Qt Test calls this after every data row, failed ones included. The row's window and install
    // are already destroyed by then, and the next row starts without the previous instance.
    CSceneryGlobalVar::destroyInstance();
}

void TestExchange::importButtons_data()
{
    // Holds the button's object name, which findChild() looks up at run time.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("listsScenes");
    QTest::newRow("Import") << "btnImportApt" << false;
    QTest::newRow("Importer un objet 3D (CSV)") << "btn3DObjectImport" << false;
    QTest::newRow("Importer un projet") << "btn3DProjectImport" << true;
}

void TestExchange::importButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, listsScenes);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;

    // Any button takes any line of the format: a navaid and a 3D project's scene file.
    const QStringList navaid = {"16646311", "NAV0042", "BRY", "Bray",   "113.2", "0",   "0",  "FR", "",
                                "1",        "0",       "0",   "174600", "8100",  "100", "50", ""};
    const QString file = install.path(QStringLiteral("exchange.CSV"));
    // The first two fields select the database and the table, and the values after "+" follow the
    // table's columns. The two lines go to different databases, so each button has to handle a
    // line that is not of its own kind.
    writeFile(file, "GEN;NAV;+;" + navaid.join(QLatin1Char(';')).toUtf8() + ";\n" +
                        "OBJ;FNM;+;9001;hangar.xml;imported_scene;77;\n");
    // Must come before the click, as the file prompt is answered while click() is still running.
    prompts.files.enqueue({file});

    QToolButton* clicked = w.findChild<QToolButton*>(button);
    // A mistyped name gives null here, and click() on a disabled button does nothing, so both are
    // ruled out first.
    QVERIFY(clicked && clicked->isEnabled());
    clicked->click();

    const CPromptRecorder::Asked* open = prompts.last(QStringLiteral("open"));
    QVERIFY(open);
    QCOMPARE(open->title, QStringLiteral("Ouvrir un fichier d'import"));
    QCOMPARE(open->text, QDir::currentPath());
    QCOMPARE(column(w.settings->connGEN, QStringLiteral("SELECT name FROM NAV WHERE ukey = ?"), {"NAV0042"}),
             QStringList{"Bray"});
    QCOMPARE(column(w.settings->connOBJ, QStringLiteral("SELECT scene FROM FNM WHERE key = 9001")),
             QStringList{"imported_scene"});
    const CPromptRecorder::Asked* done = prompts.last(QStringLiteral("information"));
    QVERIFY(done);
    QCOMPARE(done->title, QStringLiteral("Importation"));
    QCOMPARE(done->text, QStringLiteral("Importation terminée\n %1").arg(file));

    if (listsScenes) {
        QStringList shown;
        for (int row = 0; row < w.sceneListModel->rowCount(); ++row)
            shown << w.sceneListModel->index(row, 0).data().toString();
        QVERIFY2(shown.contains(QStringLiteral("imported_scene")), qPrintable(shown.join(QLatin1Char(','))));
        // QCOMPARE needs the same type on both sides, hence the cast to the base class.
        QCOMPARE(w.side()->lv3DSceneList->model(), static_cast<QAbstractItemModel*>(w.sceneListModel));
    }
}

void TestExchange::importCancelled()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    // Taken once the window is built, so files created during its construction do not count as a
    // change.
    const QStringList before = filesUnder(install.root());
    const QStringList navaids = column(w.settings->connGEN, QStringLiteral("SELECT ukey FROM NAV"));

    w.ui->btnImportApt->click();

    // No file is queued, so the chooser comes back empty. It has to be the only prompt: a
    // cancelled import shows no completion message.
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.asked.first().what, QStringLiteral("open"));
    QCOMPARE(column(w.settings->connGEN, QStringLiteral("SELECT ukey FROM NAV")), navaids);
    QCOMPARE(filesUnder(install.root()), before);
}

void TestExchange::tableExports_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("rowPrefix");
    QTest::addColumn<QString>("report");
    // In the pattern %1 stands for the day, in the report for the full path. The 2 in the report
    // is the number of rows that tableExports() inserts.
    QTest::newRow("navaids") << 0 << "NAV_GEN_%1.CSV"
                             << "GEN;NAV;-;ukey;;"
                             << "GEN;NAV;+;16646311;"
                             << "2 NAVAID ont été exportés dans %1";
    QTest::newRow("waypoints") << 1 << "WPT_WPT_%1.CSV"
                               << "WPT;WPT;-;ukey;;"
                               << "WPT;WPT;+;16646311;LUMAN;"
                               << "2 WAYPOINT ont été exportés dans %1";
}

void TestExchange::tableExports()
{
    QFETCH(int, kind);
    QFETCH(QString, pattern);
    QFETCH(QString, firstLine);
    QFETCH(QString, rowPrefix);
    QFETCH(QString, report);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    const TableExport& e = kTableExports[kind];
    QVERIFY(e.add(&w, QStringLiteral("K1")));
    QVERIFY(e.add(&w, QStringLiteral("K2")));

    const QDate day = QDate::currentDate();
    (w.ui->*e.button)->click();

    // Into the work folder, named after the day.
    const auto inWork = [&](const QDate& date) {
        // The path is spelled out from the pattern instead of calling e.fileName(), so the naming
        // scheme is checked independently. e.fileName() serves only for the report text below.
        return install.path(QStringLiteral("work/") + pattern.arg(yyMMdd(date)));
    };
    const QDate date = exportDay(day, inWork);
    const QStringList lines = linesOf(inWork(date));
    // One "-" line naming the key column, then one "+" line for each of K1 and K2.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.first(), firstLine);
    for (const QString& line : lines.mid(1))
        QVERIFY2(line.startsWith(rowPrefix), qPrintable(line));
    const CPromptRecorder::Asked* done = prompts.last(QStringLiteral("information"));
    QVERIFY(done);
    QCOMPARE(done->title, QStringLiteral("Exportation"));
    QCOMPARE(done->text, report.arg(e.fileName(w.settings->dirWork, date)));
}

void TestExchange::exportTwiceAsks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    // The button is stored as an int column and turned back into a StandardButton when it is
    // queued.
    QTest::newRow("navaids, kept") << 0 << int(QMessageBox::No);
    QTest::newRow("navaids, overwritten") << 0 << int(QMessageBox::Yes);
    QTest::newRow("waypoints, kept") << 1 << int(QMessageBox::No);
    QTest::newRow("waypoints, overwritten") << 1 << int(QMessageBox::Yes);
}

void TestExchange::exportTwiceAsks()
{
    QFETCH(int, kind);
    QFETCH(int, answer);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    const TableExport& e = kTableExports[kind];
    QVERIFY(e.add(&w, QStringLiteral("K1")));

    const QDate day = QDate::currentDate();
    (w.ui->*e.button)->click();
    const QString file =
        e.fileName(w.settings->dirWork,
                   exportDay(day, [&](const QDate& date) { return e.fileName(w.settings->dirWork, date); }));
    // Kept byte for byte, to prove later that answering No leaves the file untouched.
    const QByteArray first = readFile(file);
    QCOMPARE(linesOf(file).size(), 2);
    QVERIFY(prompts.count(QStringLiteral("question")) == 0);

    // The same day's second export lands on the same name.
    QVERIFY(e.add(&w, QStringLiteral("K2")));
    // Drops the first export's prompts, so that asked.first() below is the second export's
    // question.
    prompts.asked.clear();
    prompts.buttons.enqueue(QMessageBox::StandardButton(answer));
    (w.ui->*e.button)->click();

    QVERIFY(!prompts.asked.isEmpty());
    const CPromptRecorder::Asked& question = prompts.asked.first();
    QCOMPARE(question.what, QStringLiteral("question"));
    QCOMPARE(question.title, QStringLiteral("Attention"));
    QCOMPARE(question.text, QStringLiteral("Le fichier %1 existe déja.\nVoulez vous l'écraser ?").arg(file));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // The "-" line plus K1 and K2. Without the extra K2 row, an overwritten file could not be
        // told from a kept one, which has 2 lines.
        QCOMPARE(linesOf(file).size(), 3);
        QCOMPARE(prompts.count(QStringLiteral("information")), 1);
    } else {
        QCOMPARE(readFile(file), first);
        // After No the question stands alone: no export is reported.
        QCOMPARE(prompts.asked.size(), 1);
    }
}

void TestExchange::modelExport_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("fileName"); // in the work folder, "" for none
    QTest::newRow("chosen") << "HANGAR.SMF" << true << "M3D_HANGAR.SMF_%1.CSV";
    QTest::newRow("typed in lower case") << "hangar.smf" << true << "M3D_HANGAR.SMF_%1.CSV";
    QTest::newRow("cancelled") << "HANGAR.SMF" << false << "";
}

void TestExchange::modelExport()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, fileName);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    const QString m3d = w.settings->connM3D;
    // Two models whose names differ only in case. Exporting "hangar.smf" must give that row first,
    // since the second line is compared with the exact spelling typed.
    for (const char* name : {"HANGAR.SMF", "hangar.smf"})
        QVERIFY(exec(m3d, QStringLiteral("INSERT INTO MOD(name, ntex) VALUES(?, 'hangar_tex')"), {name}));
    const QStringList before = filesUnder(install.root());

    bool chooser = false;
    // Starts as the window, so the null check after the click passes only if the handler ran and
    // the dialog had no parent.
    QWidget* parent = &w;
    // Runs inside the click, while the dialog exists. The captured locals carry its findings out,
    // and the returned value stands for the dialog's result.
    prompts.dialogs.enqueue([&](QDialog* dialog) {
        auto* models = qobject_cast<CDialog3DObj*>(dialog);
        chooser = models != nullptr;
        parent = dialog->parentWidget();
        if (!models || !accept)
            return int(QDialog::Rejected);
        models->ui->edObjDay->setText(typed);
        return int(QDialog::Accepted);
    });
    const QDate day = QDate::currentDate();
    w.ui->btn3DObjectExport->click();

    QVERIFY(chooser);
    QCOMPARE(parent, static_cast<QWidget*>(nullptr));
    if (fileName.isEmpty()) {
        // The dialog itself counts as a prompt, so 1 means that nothing followed it.
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(filesUnder(install.root()), before);
        return;
    }
    const auto inWork = [&](const QDate& date) {
        return install.path(QStringLiteral("work/") + fileName.arg(yyMMdd(date)));
    };
    const QDate date = exportDay(day, inWork);
    // The lines carry the name as typed: only the file name is upper-cased.
    const QStringList lines = linesOf(inWork(date));
    QVERIFY2(lines.size() >= 2, qPrintable(inWork(date)));
    QCOMPARE(lines.first(), QStringLiteral("M3D;MOD;-;name;%1;").arg(typed));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("M3D;MOD;+;%1;").arg(typed)), qPrintable(lines.at(1)));
    QCOMPARE(prompts.last(QStringLiteral("information"))->text,
             QStringLiteral("L'objet 3D %1 a été enregistré dans %2")
                 .arg(typed, CIODataBase::m3dFileName(w.settings->dirWork, typed, date)));
}

void TestExchange::projectExport_data()
{
    QTest::addColumn<QString>("scene"); // the open project, "" for none
    QTest::newRow("open project") << "lfpg_hangars";
    QTest::newRow("no project") << "";
}

void TestExchange::projectExport()
{
    QFETCH(QString, scene);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    // Scene number 7 ties the two rows together: the OBJ row's scn refers to the scnno of this FNM
    // row.
    QVERIFY(exec(w.settings->connOBJ,
                 QStringLiteral("INSERT INTO FNM(key, file, scene, scnno) VALUES(?, ?, ?, ?)"),
                 {501, QStringLiteral("lfpg_hangars.xml"), QStringLiteral("lfpg_hangars"), 7}));
    QVERIFY(exec(w.settings->connOBJ, QStringLiteral("INSERT INTO OBJ(scn, name) VALUES(7, 'HANGAR.SMF')")));
    const QStringList before = filesUnder(install.root());

    // Gone before the window, whose end also ends the settings the project points to.
    std::unique_ptr<CScenery3D> project;
    if (!scene.isEmpty()) {
        project = std::make_unique<CScenery3D>(scene);
        // The window gets a plain pointer while `project` keeps ownership.
        w.scenery3D = project.get();
        w.enable3DProjectButtons(true);
    }
    const QDate day = QDate::currentDate();
    if (scene.isEmpty()) {
        // The button is disabled without a project; the slot must still do nothing.
        QVERIFY(!w.ui->btn3DProjectExport->isEnabled());
        // A click on a disabled button would never reach the slot, so it is called by name.
        // invokeMethod() returns false if no such slot exists, which makes a renamed slot fail
        // here.
        QVERIFY(QMetaObject::invokeMethod(&w, "on_btn3DProjectExport_clicked"));
        QVERIFY(prompts.asked.isEmpty());
        QCOMPARE(filesUnder(install.root()), before);
        return;
    }
    w.ui->btn3DProjectExport->click();
    // `project` is destroyed before the window, which must not be left pointing at it.
    w.scenery3D = nullptr;

    // In the scene's own folder, made for it; only the file name is upper-cased.
    const auto inScene = [&](const QDate& date) {
        return install.path(
            QStringLiteral("projects/lfpg_hangars/OBJ_LFPG_HANGARS_%1.CSV").arg(yyMMdd(date)));
    };
    const QDate date = exportDay(day, inScene);
    const QStringList lines = linesOf(inScene(date));
    // A "-" and a "+" line for FNM, then the same pair for OBJ. The size is checked first because
    // at() must not go past the end, and the message shows the path and the content.
    QVERIFY2(lines.size() == 4,
             qPrintable(inScene(date) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines.at(0), QStringLiteral("OBJ;FNM;-;scene;lfpg_hangars;"));
    QCOMPARE(lines.at(1), QStringLiteral("OBJ;FNM;+;501;lfpg_hangars.xml;lfpg_hangars;7;"));
    QCOMPARE(lines.at(2), QStringLiteral("OBJ;OBJ;-;scn;7;"));
    QCOMPARE(prompts.last(QStringLiteral("information"))->text,
             QStringLiteral("Le projet 3D lfpg_hangars a été enregistré dans %1")
                 .arg(CIODataBase::objFileName(w.settings->dirProject, scene, date)));
}


void TestExchange::airportExportButtons_data()
{
    QTest::addColumn<int>("kind");
    // The division gives the number of entries. Each row is named after its label and carries its
    // index.
    for (int i = 0; i < int(sizeof(kAirportExports) / sizeof(kAirportExports[0])); ++i)
        QTest::newRow(kAirportExports[i].label) << i;
}

void TestExchange::airportExportButtons()
{
    QFETCH(int, kind);
    const AirportExport& e = kAirportExports[kind];
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    // The airport has to be opened before its export buttons are checked. It must also have data
    // in the install, since more than the first line is expected in each file.
    w.sShowAptProperties(QStringLiteral("LFPG"));
    QVERIFY((w.side()->*e.button)->isEnabled());

    const QDate day = QDate::currentDate();
    (w.side()->*e.button)->click();

    // Into the airport's folder of the project folder, named after the ident, the table and the day.
    const auto inProject = [&](const QDate& date) {
        // For the runway button on 7 March 2024 this is projects/LFPG/LFPG_RWY_240307.CSV.
        return install.path(QStringLiteral("projects/LFPG/LFPG_%1_%2.CSV")
                                .arg(QLatin1String(e.label), yyMMdd(date)));
    };
    const QStringList lines = linesOf(inProject(exportDay(day, inProject)));
    QVERIFY(lines.size() > 1);
    QCOMPARE(lines.first(), QLatin1String(e.firstLine));
    // last() gives null when no prompt of that kind was recorded.
    QVERIFY(!prompts.last(QStringLiteral("warning")));
    QVERIFY(!prompts.last(QStringLiteral("critical")));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
