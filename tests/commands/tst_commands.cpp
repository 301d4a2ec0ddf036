/*
 * Drives a real MainWindow through its actions, page clicks and script slots, then compares the
 * widgets, settings and recorded prompts with what is expected. A test that builds a window first
 * creates a CTestInstall and checks it, then a CPromptRecorder, then the window; tests that need a
 * saved setting write scenery.ini before that last step. Dialog and text answers are queued in the
 * recorder ahead of the action that asks for them. State that outlives a test, namely the settings
 * instance and the static aboutQtBox pointer, is put back in cleanup().
 */
#include "cdialogoption.h"
#include "cpromptrecorder.h"
#include "csceneryglobalvar.h"
#include "ctestinstall.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QSettings>
#include <QTabBar>
#include <QToolBox>
#include <QWebView>
#include <QtTest>

#include <memory>

namespace {

// The file name is relative, so the current directory decides which scenery.ini is written. The
// value is on disk on return, so call this before constructing the MainWindow that should start
// with it.
void writeIni(const QString& key, const QVariant& value)
{
    QSettings ini(QStringLiteral("scenery.ini"), QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
}

// A missing key gives an invalid QVariant, which toBool() turns into false.
QVariant readIni(const QString& key)
{
    return QSettings(QStringLiteral("scenery.ini"), QSettings::IniFormat).value(key);
}

// The side panel as the user sees it once the window is on screen.
bool panelShown(MainWindow* w)
{
    // isVisibleTo() ignores whether the window itself is shown, so tests can ask this without
    // calling show().
    return w->ui->dockWidget->isVisibleTo(w);
}

// What the last Qt about box was asked with; the window's seam points here during a test.
struct AboutQtCall
{
    int count = 0;
    QWidget* parent = nullptr;
    QString title;
} g_aboutQt;

// Has the signature of QMessageBox::aboutQt so that MainWindow::aboutQtBox can point to it; it
// returns at once instead of opening a modal box.
void recordAboutQt(QWidget* parent, const QString& title)
{
    ++g_aboutQt.count;
    g_aboutQt.parent = parent;
    g_aboutQt.title = title;
}

// Clicks the page the user names: a tab of the tool strip or of the scene tabs, or a page
// button of the side panel's tool box.
bool clickPage(MainWindow* w, const QString& text)
{
    // The first exact match wins, in the order tool strip, scene tabs, tool box. "Scène 2D" is a
    // scene tab and "Scènes 2D" a tool box page, so one letter decides which widget is clicked.
    // False means that no page has this text.
    for (QTabWidget* tabs : {w->ui->twMenuBar, w->ui->tabWScene}) {
        QTabBar* bar = tabs->findChild<QTabBar*>();
        for (int i = 0; bar && i < bar->count(); ++i) {
            if (bar->tabText(i) == text) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return true;
            }
        }
    }
    for (QAbstractButton* button : w->side()->toolBox->findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// The order tool strip, scene tab, tool box page must stay that of the "expected" column in
// pageCoupling_data().
QStringList pages(MainWindow* w)
{
    const Ui::MainWindow* ui = w->ui;
    Ui::SidePanel* side = w->side();
    return {ui->twMenuBar->tabText(ui->twMenuBar->currentIndex()),
            ui->tabWScene->tabText(ui->tabWScene->currentIndex()),
            side->toolBox->itemText(side->toolBox->currentIndex())};
}

} // namespace

// QCOMPARE uses this overload to print both lists when they differ. Qt Test frees the result with
// delete[], hence qstrdup().
char* toString(const QStringList& list)
{
    return qstrdup(list.join(QLatin1String(" | ")).toUtf8().constData());
}

// Qt Test runs each private slot as a test, except the _data slots, which supply rows to the test
// of the same name, and cleanup(). A test with rows runs once per row, with new local objects each
// time.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void propertiesSwitch_data();
    void propertiesSwitch();
    void propertiesSwitchAcrossRestarts();
    void pageCoupling_data();
    void pageCoupling();
    void options_data();
    void options();
    void aboutBox();
    void aboutQt();
    void notYet();
    void scriptTests_data();
    void scriptTests();
};

// Runs after every test and every data row, even a failed one. The test's local window is already
// destroyed by then, so the settings instance is not removed under a living window.
void TestCommands::cleanup()
{
    MainWindow::aboutQtBox = &QMessageBox::aboutQt;
    CSceneryGlobalVar::destroyInstance();
}

void TestCommands::propertiesSwitch_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<bool>("shown");
    // The invalid QVariant means that no key is written at all, which is a different case from a
    // saved false.
    QTest::newRow("first start") << QVariant() << false;
    QTest::newRow("saved hidden") << QVariant(false) << false;
    QTest::newRow("saved shown") << QVariant(true) << true;
}

void TestCommands::propertiesSwitch()
{
    QFETCH(QVariant, saved);
    QFETCH(bool, shown);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    if (saved.isValid())
        writeIni(QStringLiteral("view/showProperties"), saved);
    // Declared before the window, so it exists while the window starts up and is destroyed after
    // it.
    CPromptRecorder prompts;
    MainWindow w;
    QAction* action = w.ui->cbShowProperties;

    // Start-up already follows the saved value.
    QCOMPARE(w.settings->showProperties, shown);
    QCOMPARE(action->isChecked(), shown);
    QCOMPARE(panelShown(&w), shown);
    // The panel's content is made with the window only when the window shows it.
    QCOMPARE(w.hasSidePanel(), shown);

    for (int trigger = 1; trigger <= 2; ++trigger) {
        action->trigger();
        // With shown = false the first trigger must give true and the second false again, so each
        // row tests both directions.
        const bool now = trigger == 1 ? !shown : shown;
        QCOMPARE(w.settings->showProperties, now);
        QCOMPARE(action->isChecked(), now);
        QCOMPARE(panelShown(&w), now);
        // A visible panel must have content, but a hidden one may have it or not: once made, the
        // content may stay after the panel is hidden.
        QVERIFY(w.hasSidePanel() || !now);
    }
    QVERIFY(prompts.asked.isEmpty());
}

void TestCommands::propertiesSwitchAcrossRestarts()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    // Nothing is saved yet, so the three starts expect false, true, false, and the file holds
    // true, false, true after them.
    bool expected = false;
    for (int start = 0; start < 3; ++start) {
        // Held by pointer so that the window can be destroyed in the middle of the pass, before
        // the file is read back.
        auto w = std::make_unique<MainWindow>();
        QCOMPARE(w->settings->showProperties, expected);
        QCOMPARE(w->ui->cbShowProperties->isChecked(), expected);
        QCOMPARE(panelShown(w.get()), expected);
        w->ui->cbShowProperties->trigger();
        expected = !expected;
        // The window's end is the program's end: the settings are written then.
        w.reset();
        // Dropping the settings instance as well leaves scenery.ini to carry the value to the next
        // start.
        CSceneryGlobalVar::destroyInstance();
        // Since a missing key also reads as false, the first and third passes, which expect true,
        // are the ones that prove the value was stored.
        QCOMPARE(readIni(QStringLiteral("view/showProperties")).toBool(), expected);
    }
}

void TestCommands::pageCoupling_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("expected"); // tool strip, scene, tool box

    // The two coupled states: choosing a 2D or 3D page in one of the three widgets is expected to
    // bring the other two along.
    const QStringList atStart = {"Projet 3D", "Scène 3D", "Scènes 3D"};
    const QStringList in2D = {"Projet 2D", "Scène 2D", "Scènes 2D"};
    QTest::newRow("nothing clicked") << QStringList() << atStart;
    QTest::newRow("scene 2D") << QStringList{"Scène 2D"} << in2D;
    QTest::newRow("scene 2D then 3D") << QStringList{"Scène 2D", "Scène 3D"} << atStart;
    QTest::newRow("2D project") << QStringList{"Projet 2D"} << in2D;
    QTest::newRow("2D project then 3D") << QStringList{"Projet 2D", "Projet 3D"} << atStart;
    // "Outils" belongs to neither side, so only the tool strip changes.
    QTest::newRow("tools") << QStringList{"Outils"} << QStringList{"Outils", "Scène 3D", "Scènes 3D"};
    QTest::newRow("tools in 2D") << QStringList{"Scène 2D", "Outils"}
                                 << QStringList{"Outils", "Scène 2D", "Scènes 2D"};
    QTest::newRow("2D scenes page") << QStringList{"Scènes 2D"} << in2D;
    QTest::newRow("2D scenes then 3D scenes") << QStringList{"Scènes 2D", "Scènes 3D"} << atStart;
    // Unlike the object list below, a scenes page pulls the tool strip away from "Outils".
    QTest::newRow("2D scenes from tools") << QStringList{"Outils", "Scènes 2D"} << in2D;
    // A tool box page without a 2D or 3D side leaves the tool strip and the scene tab where they
    // are.
    QTest::newRow("airport page") << QStringList{"Aéroport"}
                                  << QStringList{"Projet 3D", "Scène 3D", "Aéroport"};
    QTest::newRow("airport page in 2D")
        << QStringList{"Scène 2D", "Aéroport"} << QStringList{"Projet 2D", "Scène 2D", "Aéroport"};
    QTest::newRow("object properties in 2D") << QStringList{"Scène 2D", "Propriétés des objets"}
                                             << QStringList{"Projet 2D", "Scène 2D", "Propriétés des objets"};
    QTest::newRow("object list from tools")
        << QStringList{"Outils", "Liste des objets"} << QStringList{"Outils", "Scène 3D", "Liste des objets"};
    // Traced: "Scène 2D" gives the 2D state, "Aéroport" changes the tool box alone, and "Scène 3D"
    // then moves all three, replacing the airport page too.
    QTest::newRow("scene 3D from an other page")
        << QStringList{"Scène 2D", "Aéroport", "Scène 3D"} << atStart;
}

void TestCommands::pageCoupling()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, expected);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    // clickPage() and pages() both use the side panel's tool box, so the window has to start with
    // the panel shown.
    writeIni(QStringLiteral("view/showProperties"), true);
    CPromptRecorder prompts;
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // With no clicks the loop is skipped and the row checks the start state. A page that is not
    // found fails with its name.
    for (const QString& click : clicks)
        QVERIFY2(clickPage(&w, click), qPrintable(click));
    QCOMPARE(pages(&w), expected);
    QVERIFY(prompts.asked.isEmpty());
}

void TestCommands::options_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestCommands::options()
{
    QFETCH(bool, accept);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    const double before = w.settings->defPaveWidth;
    // Must differ from the old value, or OK and Cancel would look alike. The spin box clamps and
    // rounds what it is given, so this value also has to fit its range and decimals.
    const double typed = before + 12.5;

    QWidget* parent = nullptr;
    bool isOptions = false;
    // Stays -1 if the spin box is not found, so the comparison with the old value then fails.
    double shown = -1;
    // Queued before the trigger, because the answer is needed while the action runs. It captures
    // locals by reference, so it must be used before the test returns.
    prompts.dialogs.enqueue([&](QDialog* dialog) {
        parent = dialog->parentWidget();
        isOptions = qobject_cast<CDialogOption*>(dialog) != nullptr;
        auto* width = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBox_1"));
        // The int() is needed because all returns of a lambda with a deduced type must agree, and
        // result() below is an int.
        if (!width)
            return int(QDialog::Rejected);
        shown = width->value();
        width->setValue(typed);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // Clicking the real button runs the dialog's own accept or reject path, which sets the
        // result returned next.
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return dialog->result();
    });
    w.ui->actionOptions->trigger();
    QCOMPARE(prompts.count(QStringLiteral("dialog")), 1);
    QVERIFY(isOptions);
    QCOMPARE(parent, static_cast<QWidget*>(&w));
    QCOMPARE(shown, before);
    QCOMPARE(w.settings->defPaveWidth, accept ? typed : before);

    // The next run is a new dialog showing the settings as they now are.
    prompts.dialogs.enqueue([&](QDialog* dialog) {
        shown = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("doubleSpinBox_1"))->value();
        return int(QDialog::Rejected);
    });
    w.ui->actionOptions->trigger();
    QCOMPARE(prompts.count(QStringLiteral("dialog")), 2);
    QCOMPARE(shown, accept ? typed : before);
}

void TestCommands::aboutBox()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    QString title;
    QString text;
    QWidget* parent = nullptr;
    prompts.dialogs.enqueue([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Any other dialog leaves title and text empty, and the comparisons below fail.
        if (!box)
            return int(QDialog::Rejected);
        title = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        return int(QDialog::Accepted);
    });
    w.ui->actionA_propos_de_Vantor_Scenery->trigger();
    QCOMPARE(prompts.count(QStringLiteral("dialog")), 1);
    QCOMPARE(title, QStringLiteral("A propos de Vantor Scenery"));
    QCOMPARE(text, QStringLiteral("Vantor Scenery\nversion 0.1 - Novembre 2013"));
    QCOMPARE(parent, static_cast<QWidget*>(&w));
    // The title names the version alone, the box the release.
    QCOMPARE(w.windowTitle(), QStringLiteral("Vantor Scenery - version 0.1"));
}

void TestCommands::aboutQt()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    // The record is global, so counts from an earlier run are cleared first.
    g_aboutQt = AboutQtCall();
    // A non-empty start value makes the isEmpty() check below prove that the recorder really
    // received an empty title.
    g_aboutQt.title = QStringLiteral("not asked");
    MainWindow::aboutQtBox = &recordAboutQt;
    w.ui->actionA_propos_de_Qt->trigger();
    QCOMPARE(g_aboutQt.count, 1);
    QCOMPARE(g_aboutQt.parent, static_cast<QWidget*>(&w));
    QVERIFY(g_aboutQt.title.isEmpty());
    QVERIFY(prompts.asked.isEmpty());
}

void TestCommands::notYet()
{
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    // Called by name, so a renamed or removed slot still compiles but makes invokeMethod() return
    // false. In the same thread the call is direct, and the prompt is recorded by the time it
    // returns.
    QVERIFY(QMetaObject::invokeMethod(&w, "sNotYet"));
    // QCOMPARE leaves the test on failure, so first() below is not reached with an empty list.
    QCOMPARE(prompts.asked.size(), 1);
    const CPromptRecorder::Asked& box = prompts.asked.first();
    QCOMPARE(box.what, QStringLiteral("information"));
    QCOMPARE(box.title, QStringLiteral("Attention"));
    QCOMPARE(box.text, QStringLiteral("Fonction non implémentée"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestCommands::scriptTests_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("page");  // the page the script must run in
    QTest::addColumn<int>("other"); // and the one it must not touch
    // The numbers are the page arguments of evaluateJavaScript(): 2 for the 3D page, 1 for the 2D
    // page.
    QTest::newRow("3D page") << "on_btnTestScript_clicked" << 2 << 1;
    QTest::newRow("2D page") << "on_btnTestScript2D_clicked" << 1 << 2;
}

void TestCommands::scriptTests()
{
    QFETCH(QString, slot);
    QFETCH(int, page);
    QFETCH(int, other);
    CTestInstall install;
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    CPromptRecorder prompts;
    MainWindow w;
    // Both spies are set up before the event loop runs again, so that they catch the end of the
    // first load. The signal counts whether or not the load succeeded.
    QSignalSpy loaded2D(w.ui->map2D, &QWebView::loadFinished);
    QSignalSpy loaded3D(w.ui->map3D, &QWebView::loadFinished);
    // A page that loads after the script would forget it.
    QVERIFY(QTest::qWaitFor([&] { return !loaded2D.isEmpty() && !loaded3D.isEmpty(); }, 30000));
    // The buttons lie in group boxes the user never sees, so the slots are called as the form would.
    const auto run = [&] { return QMetaObject::invokeMethod(&w, slot.toLatin1().constData()); };

    // The script leaves a mark in the page it runs in: 42 must be readable in "page", while
    // "other" must still report undefined.
    prompts.texts.enqueue(QStringLiteral("window.vtScriptTest = 42;"));
    QVERIFY(run());
    QCOMPARE(prompts.count(QStringLiteral("text")), 1);
    QCOMPARE(prompts.last(QStringLiteral("text"))->title, QStringLiteral("JavaScript"));
    QCOMPARE(prompts.last(QStringLiteral("text"))->text, QStringLiteral("Saisir un script"));
    QCOMPARE(w.evaluateJavaScript(QStringLiteral("window.vtScriptTest"), page).toInt(), 42);
    QCOMPARE(w.evaluateJavaScript(QStringLiteral("typeof window.vtScriptTest"), other).toString(),
             QStringLiteral("undefined"));

    // Cancelled: nothing runs.
    w.evaluateJavaScript(QStringLiteral("window.vtScriptTest = 1;"), page);
    // No text is queued now, and the count of 2 shows that the prompt was still asked. The mark
    // was just set to 1, so reading 42 would mean that a script ran.
    QVERIFY(run());
    QCOMPARE(prompts.count(QStringLiteral("text")), 2);
    QCOMPARE(w.evaluateJavaScript(QStringLiteral("window.vtScriptTest"), page).toInt(), 1);
}

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
