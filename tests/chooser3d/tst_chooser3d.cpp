/*
 * Runs the model chooser dialog on a small demo installation and checks what it lists, previews,
 * stores and saves. Before every test or data row, init makes a fixture, fills its model database
 * and constructs a new dialog; cleanup takes both away again. Many tests go through click, which
 * searches for a name and emits the list's clicked signal, and then read the dialog's widgets and
 * models. Questions, warnings and file choices reach the fixture's prompt recorder: answers are
 * queued before the action, and the record is compared after it.
 */
#include "cdialog3dobj.h"
#include "cglwidget.h"
#include "cmodel3d.h"
#include "cmodelfixture.h"
#include "csceneryglobalvar.h"
#include "testsql.h"
#include "ui_cdialog3dobj.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTreeWidgetItem>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QImage solid(const QColor& colour, int side = 8)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

using Part = CDemoInstall::ModelPart;

Part part(int type, const QString& ntex, int lod = 0)
{
    Part p = CModelFixture::unitSquare(type, ntex);
    p.lod = lod;
    return p;
}

// The models and categories every test starts from.
bool fill(const QString& m3d)
{
    // Each step runs only while the ones before it succeeded, so the first failed write skips the
    // rest and init stops the test.
    bool ok = true;
    // Written out of their order, so the dialog's own order shows.
    ok = ok && CDemoInstall::writeScnRow(m3d, 12, "TREES", "Trees");
    ok = ok && CDemoInstall::writeScnRow(m3d, 2, "BUILDINGS", "Sheds");
    ok = ok && CDemoInstall::writeScnRow(m3d, 1, "BUILDINGS", "Hangars");
    ok = ok && CDemoInstall::writeScnRow(m3d, 5, "AIRPORT", "Beacons");
    ok = ok && CDemoInstall::writeTexture(m3d, "TEXA", solid(Qt::red));
    ok = ok && CDemoInstall::writeTexture(m3d, "TEXB", solid(Qt::blue));
    ok = ok && CDemoInstall::writeTexture(m3d, "TEXT", solid(Qt::green));
    // Three parts have level 0 and the fourth has level 1. modelOfThreeParts expects three in the
    // preview, so the fourth shows that other levels are left out.
    ok = ok && CDemoInstall::writeModel(m3d, "HANGAR.OBJ", {part(1, "TEXA"), part(1, "TEXB"), part(1, "TEXA"),
                                                            part(1, "TEXB", 1)});
    ok = ok && CDemoInstall::writeModel(m3d, "HANGARN.OBJ", {part(1, "TEXB")});
    ok = ok && CDemoInstall::writeModel(m3d, "OUTLINE.OBJ", {part(1, "", 255)});
    ok = ok && CDemoInstall::writeModel(m3d, "SHED.OBJ", {part(2, "TEXB")});
    ok = ok && CDemoInstall::writeModel(m3d, "TREE.OBJ", {part(12, "TEXT"), part(12, "", 255)});
    ok = ok && CDemoInstall::writeModel(m3d, "TREEN.OBJ", {part(12, "TEXT")});
    ok = ok && CDemoInstall::writeModel(m3d, "ORPHAN.OBJ", {part(99, "TEXT")});
    // The percent sign and the underscore are each paired with a name that differs just there:
    // 100X.OBJ and AXB.OBJ would be found too if the sign worked as a wildcard in the search.
    for (const char* name : {"O'HARE.OBJ", "100%.OBJ", "100X.OBJ", "A_B.OBJ", "AXB.OBJ"})
        ok = ok && CDemoInstall::writeModel(m3d, QString::fromLatin1(name), {part(3, "TEXT")});
    return ok;
}

QStringList names(const QSqlQueryModel* model)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    std::sort(out.begin(), out.end());
    return out;
}

// Puts an expected list into the order that names uses, by character code. The underscore comes
// after X there, so AXB.OBJ sorts before A_B.OBJ although the data row lists them the other way
// round.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// Qt Test calls a slot ending in _data to get the rows for its namesake. init and cleanup surround
// every row, not just every test, so a row cannot build on the one before it.
class TestChooser3D : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnCategoriesAndFirstList();
    void treeClicks();
    void searchBindsItsPattern_data();
    void searchBindsItsPattern();
    void modelOfThreeParts();
    void previewShowsClickedModel();
    void clickedModelIsSeenWhole_data();
    void clickedModelIsSeenWhole();
    void clickFillsNames_data();
    void clickFillsNames();
    void nameWithoutPartsShowsCube();
    void categoryWithoutRowShowsNothing();
    void categoryChange_data();
    void categoryChange();
    void textureSave_data();
    void textureSave();
    void textureSaveWithoutPicture();
    void cancelRejects();

private:
    // Clicks the list entry that reads name, after a search that finds it.
    void click(const QString& name);

    std::unique_ptr<CModelFixture> fixture;
    std::unique_ptr<CDialog3DObj> dialog;
};

void TestChooser3D::init()
{
    // The order matters: the dialog's lists come from the rows that fill writes, and tests read
    // them straight after construction. A failed check returns from init, and Qt Test then skips
    // the test itself.
    fixture = std::make_unique<CModelFixture>();
    QVERIFY(fixture->valid);
    QVERIFY(fill(fixture->settings->connM3D));
    dialog = std::make_unique<CDialog3DObj>();
}

void TestChooser3D::cleanup()
{
    // The dialog goes first, while the database and the prompt recorder it was used with still
    // exist.
    dialog.reset();
    fixture.reset();
}

// Setting the search text makes the dialog refill nameModel. The loop then looks for the exact
// name, since a search can also list longer names that contain it. Emitting the signal by hand
// needs no visible window or mouse position.
void TestChooser3D::click(const QString& name)
{
    dialog->ui->edSearch3D->setText(name);
    QSqlQueryModel* model = dialog->nameModel;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() == name) {
            emit dialog->ui->list3DObj->clicked(index);
            return;
        }
    }
    // QFAIL leaves this helper only: the test is marked as failed, but the calling function goes
    // on with its next line.
    QFAIL(qPrintable(QStringLiteral("%1 is not listed").arg(name)));
}

void TestChooser3D::opensOnCategoriesAndFirstList()
{
    Ui::CDialog3DObj* ui = dialog->ui;
    QCOMPARE(dialog->parent(), nullptr);
    QStringList tree;
    for (int i = 0; i < ui->treeTypeObj->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = ui->treeTypeObj->topLevelItem(i);
        // The item type tells the levels apart: 0 for a category, 1 for an entry below it, whose
        // second column holds the category number.
        QCOMPARE(category->type(), 0);
        QStringList children;
        for (int j = 0; j < category->childCount(); ++j) {
            QCOMPARE(category->child(j)->type(), 1);
            children << category->child(j)->text(0) + "=" + category->child(j)->text(1);
        }
        tree << category->text(0) + ": " + children.join(", ");
    }
    QCOMPARE(tree, QStringList({"AIRPORT: Beacons=5", "BUILDINGS: Hangars=1, Sheds=2", "TREES: Trees=12"}));
    QCOMPARE(dialog->scnModel->rowCount(), 4);
    QCOMPARE(dialog->scnModel->index(1, 2).data().toInt(), 1);
    QCOMPARE(names(dialog->nameModel), QStringList({"HANGAR.OBJ", "HANGARN.OBJ", "OUTLINE.OBJ"}));
    // isHidden reports the widget's own state and so works although the dialog is not shown;
    // isVisible would be false for all of them.
    QVERIFY(ui->lblTexture->isHidden());
    QVERIFY(!ui->type3DView->isHidden());
    QVERIFY(!ui->pbSaveTex->isEnabled());
    QVERIFY(ui->widget->parts.isEmpty());

    ui->pbTexture->click();
    QVERIFY(!ui->lblTexture->isHidden());
    ui->pbType3D->click();
    QVERIFY(ui->type3DView->isHidden());
    ui->pbType3D->click();
    QVERIFY(!ui->type3DView->isHidden());
}

void TestChooser3D::treeClicks()
{
    QTreeWidget* tree = dialog->ui->treeTypeObj;
    QTreeWidgetItem* sheds = tree->topLevelItem(1)->child(1);
    QCOMPARE(sheds->text(0), QStringLiteral("Sheds"));
    emit tree->itemClicked(sheds, 0);
    QCOMPARE(names(dialog->nameModel), QStringList({"SHED.OBJ"}));
    emit tree->itemClicked(tree->topLevelItem(2), 0);
    QCOMPARE(names(dialog->nameModel), QStringList({"SHED.OBJ"}));
    emit tree->itemClicked(tree->topLevelItem(2)->child(0), 0);
    QCOMPARE(names(dialog->nameModel), QStringList({"TREE.OBJ", "TREEN.OBJ"}));
}

void TestChooser3D::searchBindsItsPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // The text is matched inside the name and across categories: ORPHAN.OBJ has it in the middle
    // and belongs to number 99.
    QTest::newRow("han, any case") << "han" << QStringList{"HANGAR.OBJ", "HANGARN.OBJ", "ORPHAN.OBJ"};
    QTest::newRow("quote") << "'" << QStringList{"O'HARE.OBJ"};
    QTest::newRow("percent is a character") << "0%" << QStringList{"100%.OBJ"};
    QTest::newRow("underscore is a character") << "A_B" << QStringList{"A_B.OBJ"};
    QTest::newRow("backslash") << "\\" << QStringList{};
    QTest::newRow("statement text") << "x'); DELETE FROM MOD; --" << QStringList{};
    QTest::newRow("empty lists every model")
        << "" << QStringList{"100%.OBJ",  "100X.OBJ", "A_B.OBJ",    "AXB.OBJ",  "HANGAR.OBJ", "HANGARN.OBJ",
                             "O'HARE.OBJ", "ORPHAN.OBJ", "OUTLINE.OBJ", "SHED.OBJ", "TREE.OBJ",   "TREEN.OBJ"};
}

void TestChooser3D::searchBindsItsPattern()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // A different text goes in first, so that the second call is a real change even for the empty
    // row; a line edit sends no change signal for text it already holds.
    dialog->ui->edSearch3D->setText("something else");
    dialog->ui->edSearch3D->setText(text);
    QCOMPARE(names(dialog->nameModel), sorted(found));
    // fill writes one MOD row per part: 4 for HANGAR.OBJ, 2 for TREE.OBJ, 1 each for HANGARN,
    // OUTLINE, SHED, TREEN and ORPHAN, and 5 for the special names, 16 together.
    QCOMPARE(TestSql::scalar(fixture->m3d(), "SELECT count(*) FROM MOD").toInt(), 16);
}

void TestChooser3D::modelOfThreeParts()
{
    click("HANGAR.OBJ");
    QList<CModel3D*> parts = dialog->ui->widget->parts;
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0)->ntex, QStringLiteral("TEXA"));
    QCOMPARE(parts.at(1)->ntex, QStringLiteral("TEXB"));
    // Parts naming one texture share its picture.
    QCOMPARE(parts.at(2)->texture.cacheKey(), parts.at(0)->texture.cacheKey());
    QCOMPARE(dialog->texturePicture().pixel(0, 0), QColor(Qt::red).rgb());
    QVERIFY(!dialog->ui->lblTexture->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(dialog->ui->lblTexture->pixmap(Qt::ReturnByValue).toImage().pixel(0, 0), QColor(Qt::red).rgb());
    QVERIFY(dialog->ui->pbSaveTex->isEnabled());
    QCOMPARE(dialog->ui->leType3D->text(), QStringLiteral("BUILDINGS\n-> Hangars"));
    QCOMPARE(fixture->prompts.asked.size(), 0);

    // A QPointer turns null once its object is deleted, so these show whether the next click frees
    // the earlier model's parts.
    QList<QPointer<CModel3D>> earlier;
    for (CModel3D* p : qAsConst(parts))
        earlier << QPointer<CModel3D>(p);
    click("TREE.OBJ");
    for (const QPointer<CModel3D>& p : qAsConst(earlier))
        QVERIFY(p.isNull());
    QCOMPARE(dialog->ui->widget->parts.size(), 1);
    QCOMPARE(dialog->texturePicture().pixel(0, 0), QColor(Qt::green).rgb());
    QCOMPARE(dialog->ui->leType3D->text(), QStringLiteral("TREES\n-> Trees"));
}

void TestChooser3D::previewShowsClickedModel()
{
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    CGLWidget* preview = dialog->ui->widget;
    // Draws at once instead of waiting for a paint event, then counts the clearly red pixels. The
    // bounds leave room for shading, where a test for pure red would miss darker ones.
    const auto reds = [preview]() {
        preview->updateGL();
        const QImage frame = preview->grabFrameBuffer();
        int n = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QColor c(frame.pixel(x, y));
                n += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            }
        return n;
    };
    click("HANGAR.OBJ");
    QVERIFY(reds() > 20);
    click("OUTLINE.OBJ");
    QCOMPARE(reds(), 0);
}

void TestChooser3D::clickedModelIsSeenWhole_data()
{
    QTest::addColumn<QVector<float>>("block"); // x0, y0, width, depth, height in feet
    QTest::newRow("block") << QVector<float>{-30, -20, 60, 40, 20};
    QTest::newRow("hangar off its origin") << QVector<float>{120, 40, 250, 180, 70};
}

void TestChooser3D::clickedModelIsSeenWhole()
{
    QFETCH(QVector<float>, block);
    Part walls;
    walls.ntex = QStringLiteral("TEXA");
    // The three bits of the corner number choose near or far along x, y and z. In the second data
    // row corner 5 has bits 0 and 2 set, so it lies at x 120 + 250 = 370, y 40, z 70.
    for (int corner = 0; corner < 8; ++corner)
        walls.vertices << block[0] + ((corner & 1) ? block[2] : 0) << block[1] + ((corner & 2) ? block[3] : 0)
                       << ((corner & 4) ? block[4] : 0);
    walls.indices = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7, 0, 5, 1, 0, 4, 5,
                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    QVERIFY(CDemoInstall::writeModel(fixture->settings->connM3D, QStringLiteral("BLOCK.OBJ"), {walls}));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    click("BLOCK.OBJ");
    CGLWidget* preview = dialog->ui->widget;
    preview->updateGL();
    const QImage frame = preview->grabFrameBuffer();
    // The view is the centred square of the widget.
    const int side = std::min(frame.width(), frame.height());
    const QRect view((frame.width() - side) / 2, (frame.height() - side) / 2, side, side);
    QRect drawn;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c(frame.pixel(x, y));
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                drawn |= QRect(x, y, 1, 1);
        }
    QVERIFY(!drawn.isEmpty());
    // One pixel stays free along each border, because a model that touches the edge cannot be told
    // from one that was cut off there.
    QVERIFY(view.adjusted(1, 1, -1, -1).contains(drawn));
    // A speck far away would also be seen whole, so the model has to fill at least half the square
    // in one direction.
    QVERIFY(drawn.width() >= side / 2 || drawn.height() >= side / 2);
}

void TestChooser3D::clickFillsNames_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("night");
    QTest::newRow("one dot") << "TREE.OBJ" << "TREEN.OBJ";
    // An N goes in before every dot, not just the last, and a name without a dot is the same by
    // day and night.
    QTest::newRow("two dots") << "A.B.C" << "AN.BN.C";
    QTest::newRow("no dot") << "PLAIN" << "PLAIN";
}

void TestChooser3D::clickFillsNames()
{
    QFETCH(QString, day);
    QFETCH(QString, night);
    // A model of its own lets names be tried that the database does not hold, such as A.B.C.
    QStandardItemModel list;
    list.appendRow(new QStandardItem(day));
    dialog->on_list3DObj_clicked(list.index(0, 0));
    QCOMPARE(dialog->ui->edObjDay->text(), day);
    QCOMPARE(dialog->ui->edObjNight->text(), night);
}

void TestChooser3D::nameWithoutPartsShowsCube()
{
    // HANGAR.OBJ comes first so that there are parts, a picture and a category text to clear.
    click("HANGAR.OBJ");
    click("OUTLINE.OBJ");
    QVERIFY(dialog->ui->widget->parts.isEmpty());
    QVERIFY(dialog->texturePicture().isNull());
    QVERIFY(dialog->ui->lblTexture->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!dialog->ui->pbSaveTex->isEnabled());
    QCOMPARE(dialog->ui->leType3D->text(), QString());
    QCOMPARE(dialog->ui->edObjDay->text(), QStringLiteral("OUTLINE.OBJ"));
    QCOMPARE(dialog->ui->edObjNight->text(), QStringLiteral("OUTLINEN.OBJ"));
    QCOMPARE(fixture->prompts.asked.size(), 0);
}

void TestChooser3D::categoryWithoutRowShowsNothing()
{
    click("HANGAR.OBJ");
    // The part is shown although no category row has its number 99; the text must be emptied, not
    // left at Hangars.
    click("ORPHAN.OBJ");
    QCOMPARE(dialog->ui->widget->parts.size(), 1);
    QCOMPARE(dialog->ui->leType3D->text(), QString());
    QCOMPARE(fixture->prompts.asked.size(), 0);
}

void TestChooser3D::categoryChange_data()
{
    QTest::addColumn<bool>("failing");
    QTest::newRow("changed") << false;
    QTest::newRow("refused by the database") << true;
}

void TestChooser3D::categoryChange()
{
    QFETCH(bool, failing);
    // The trigger aborts an update of MOD, so the write fails inside SQLite and the dialog has an
    // error to report.
    if (failing)
        QVERIFY(TestSql::exec(fixture->m3d(), "CREATE TRIGGER refuse BEFORE UPDATE ON MOD BEGIN "
                                              "SELECT RAISE(ABORT, 'read only'); END"));
    click("TREE.OBJ");
    // The row of key 2, BUILDINGS / Sheds.
    const QModelIndex sheds = dialog->scnModel->index(2, 0);
    QCOMPARE(dialog->scnModel->index(2, 2).data().toInt(), 2);
    emit dialog->ui->type3DView->doubleClicked(sheds);

    // Gives one Type/lod pair per part, such as 12/0,12/255 for TREE.OBJ before the change. The
    // double click must move both parts of the clicked model to 2 and leave TREEN.OBJ at 12.
    const QString treeTypes = "SELECT group_concat(Type || '/' || lod) FROM MOD WHERE name = ? ORDER BY rowid";
    QCOMPARE(TestSql::scalar(fixture->m3d(), treeTypes, {"TREE.OBJ"}).toString(),
             failing ? QStringLiteral("12/0,12/255") : QStringLiteral("2/0,2/255"));
    QCOMPARE(TestSql::scalar(fixture->m3d(), treeTypes, {"TREEN.OBJ"}).toString(), QStringLiteral("12/0"));
    QCOMPARE(fixture->prompts.asked.size(), failing ? 1 : 0);
    if (failing)
        QCOMPARE(fixture->prompts.asked.first().title, QStringLiteral("SQL Error"));
    // Nothing else is refreshed.
    QCOMPARE(dialog->ui->leType3D->text(), QStringLiteral("TREES\n-> Trees"));
}

void TestChooser3D::textureSave_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("exists");   // the final target is there before the save
    QTest::addColumn<int>("answer");    // to the overwrite question
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("written");  // the target holds the texture afterwards
    QTest::addColumn<QStringList>("asked");

    const int none = QMessageBox::NoButton;
    // An added suffix is the filter's in capitals, so data/TREE becomes data/TREE.PNG; a suffix
    // already typed stays as it is, whatever its case.
    QTest::newRow("png suffix appended") << "data/TREE" << "*.png" << false << none << "data/TREE.PNG" << true
                                         << QStringList{"save"};
    QTest::newRow("png suffix kept") << "data/TREE.png" << "*.png" << false << none << "data/TREE.png" << true
                                     << QStringList{"save"};
    QTest::newRow("upper-case suffix kept") << "data/TREE.PNG" << "*.png" << false << none << "data/TREE.PNG"
                                            << true << QStringList{"save"};
    QTest::newRow("jpg") << "data/TREE" << "*.jpg" << false << none << "data/TREE.JPG" << true
                         << QStringList{"save"};
    QTest::newRow("bmp") << "data/TREE.bmp" << "*.bmp" << false << none << "data/TREE.bmp" << true
                         << QStringList{"save"};
    QTest::newRow("existing, answered No") << "data/TREE" << "*.png" << true << int(QMessageBox::No)
                                           << "data/TREE.PNG" << false << QStringList{"save", "question"};
    QTest::newRow("existing, answered Yes") << "data/TREE" << "*.png" << true << int(QMessageBox::Yes)
                                            << "data/TREE.PNG" << true << QStringList{"save", "question"};
    QTest::newRow("folder missing") << "no/such/folder/TREE" << "*.png" << false << none
                                    << "no/such/folder/TREE.PNG" << false << QStringList{"save", "warning"};
    QTest::newRow("cancelled") << "" << "*.png" << false << none << "data/TREE.PNG" << false
                               << QStringList{"save"};
}

void TestChooser3D::textureSave()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(QString, target);
    QFETCH(bool, written);
    QFETCH(QStringList, asked);

    QVERIFY(QDir().mkpath("data"));
    const QByteArray before = "not a picture";
    // The end of this block closes the file, and so flushes it, before the dialog looks for it.
    // Its text is no picture, so loading it afterwards shows whether it was replaced.
    if (exists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    click("TREE.OBJ");
    CPromptRecorder& prompts = fixture->prompts;
    // Cancelling is given as a null string, as Qt's file dialog returns it. Replies must be queued
    // before the button is clicked.
    prompts.texts.enqueue(chosen.isEmpty() ? QString() : chosen);
    prompts.filters.enqueue(filter);
    if (answer != QMessageBox::NoButton)
        prompts.buttons.enqueue(QMessageBox::StandardButton(answer));
    dialog->ui->pbSaveTex->click();

    QStringList what;
    for (const CPromptRecorder::Asked& a : qAsConst(prompts.asked))
        what << a.what;
    QCOMPARE(what, asked);
    QCOMPARE(prompts.asked.first().title, QStringLiteral("Enregistrer l'image"));
    QCOMPARE(prompts.asked.first().text, QStringLiteral("data/TREE"));
    if (asked.contains("question"))
        QCOMPARE(prompts.last("question")->defaultButton, QMessageBox::No);
    const QImage saved(target);
    QCOMPARE(!saved.isNull(), written);
    if (written) {
        QCOMPARE(saved.size(), QSize(8, 8));
        // JPEG changes colours a little, so the pixel is held to bounds and not to exact green.
        QVERIFY(qGreen(saved.pixel(4, 4)) > 200 && qRed(saved.pixel(4, 4)) < 60);
    } else if (exists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    // The suffix is added only once: no file with a doubled suffix appears.
    QVERIFY(!QFile::exists(target + ".PNG"));
}

void TestChooser3D::textureSaveWithoutPicture()
{
    // Before any click, and after a model without picture.
    QVERIFY(!dialog->ui->pbSaveTex->isEnabled());
    // Called directly because a disabled button ignores click(); the slot itself must return
    // without asking anything when there is no picture.
    dialog->on_pbSaveTex_clicked();
    click("OUTLINE.OBJ");
    dialog->on_pbSaveTex_clicked();
    QCOMPARE(fixture->prompts.asked.size(), 0);

    // An unsafe day name is not proposed as a file name.
    click("TREE.OBJ");
    // The proposal is built from the field's current text, so editing it after the click is enough
    // to change it.
    dialog->ui->edObjDay->setText("../up.OBJ");
    dialog->on_pbSaveTex_clicked();
    QCOMPARE(fixture->prompts.last("save")->text, QStringLiteral("data/"));
}

void TestChooser3D::cancelRejects()
{
    // The reply is queued before exec and receives the dialog itself. It presses the real Cancel
    // button, so the result shows that the button box leads to reject.
    fixture->prompts.dialogs.enqueue([](QDialog* d) {
        d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        return d->result();
    });
    QCOMPARE(CUserPrompt::exec(dialog.get()), int(QDialog::Rejected));
}

QTEST_MAIN(TestChooser3D)
#include "tst_chooser3d.moc"
