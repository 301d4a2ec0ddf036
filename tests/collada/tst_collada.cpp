/*
 * Runs the Collada import on generated documents and checks what it leaves behind: the MOD and
 * TEXTURE rows, the dialogs shown and the lines logged. A typical test puts pictures and a
 * document into a temporary folder, runs CCollada on the document, then reads the rows back
 * through modRows() and textureNames(). Many tests start from texturedCube() and change one part
 * of it, so expectedCube() can work out the right blobs from the same fixture arrays. Dialog
 * answers are queued in the fixture's prompt recorder before the import runs, and the recorder
 * then tells what was asked. A message capture is likewise created before the import whose lines
 * are checked. Two tests skip the document on disk and work directly on a reader's own methods and
 * tables.
 */
#include "ccollada.h"
#include "cmessagecapture.h"
#include "cmodelfixture.h"
#include "colladafixtures.h"
#include "csceneryglobalvar.h"
#include "mainwindow.h"
#include "testsql.h"
#include "ui_mainwindow.h"

#include <QDomDocument>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace ColladaFixture;

namespace {

// Feet in one metre: the stored positions are the document's numbers times its unit in metres
// times this. A unit of 0.0254 gives 0.0254 * 3.2808399 = 0.08333, a twelfth of a foot.
constexpr double kFeet = 3.2808399;

// One MOD row with its four tables left as raw bytes, so tests can compare them byte for byte. A
// vertex takes 12 bytes in vtab and in ntab (three floats) and 8 in ttab (two floats); an index
// takes 4 in xtab. The cube with its 36 corners therefore fills 432, 432, 288 and 144 bytes.
struct Row
{
    // Compared before and after an import that must change nothing: equal content alone would not
    // tell a row left in place from one deleted and written again.
    qint64 rowid = 0;
    QString name;
    QString ntex;
    int type = 0;
    int tsp = 0;
    double ftop = 0;
    double fbot = 0;
    // Imported parts are expected at 0. The outline row that reimport() adds by hand has 255,
    // which tells the two apart.
    int lod = 0;
    int nvtx = 0;
    int nind = 0;
    QByteArray vtab;
    QByteArray ntab;
    QByteArray ttab;
    QByteArray xtab;
};

// Reads the parts in rowid order, so tests that index the list can rely on the first part written
// coming first. A query that fails gives the same empty list as an empty table.
QList<Row> modRows(const QSqlDatabase& db)
{
    QList<Row> rows;
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral("SELECT rowid, name, ntex, Type, tsp, ftop, fbot, lod, nvtx, nind, vtab, ntab, "
                           "ttab, xtab FROM MOD ORDER BY rowid")))
        return rows;
    while (q.next()) {
        Row r;
        // The values are fetched by position, 0 to 13, so this block and the column list of the
        // SELECT must change together. A column added in the middle of the list would shift the
        // ones after it without any error.
        r.rowid = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.ntex = q.value(2).toString();
        r.type = q.value(3).toInt();
        r.tsp = q.value(4).toInt();
        r.ftop = q.value(5).toDouble();
        r.fbot = q.value(6).toDouble();
        r.lod = q.value(7).toInt();
        r.nvtx = q.value(8).toInt();
        r.nind = q.value(9).toInt();
        r.vtab = q.value(10).toByteArray();
        r.ntab = q.value(11).toByteArray();
        r.ttab = q.value(12).toByteArray();
        r.xtab = q.value(13).toByteArray();
        rows << r;
    }
    return rows;
}

// Sorted by name and not by order of writing, so expected lists have to be given in ascending
// order, HANGAR_0 before HANGAR_1.
QStringList textureNames(const QSqlDatabase& db)
{
    return TestSql::column(db, QStringLiteral("SELECT xname FROM TEXTURE ORDER BY xname"));
}

// Packs the floats as 4 bytes each, low byte first on any host, so 1.0 becomes 00 00 80 3F. The
// buffer may start uninitialized because the loop writes each of its bytes.
QByteArray floatBlob(const QVector<float>& values)
{
    QByteArray blob(values.size() * 4, Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian(values.at(i), blob.data() + 4 * i);
    return blob;
}

// Builds the index table 0, 1, 2 ... count-1 as 32-bit little-endian numbers. An imported part
// gives each triangle corner a vertex of its own, so its index table is this plain sequence and
// nind equals nvtx.
QByteArray indexBlob(int count)
{
    QByteArray blob(count * 4, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint32>(i, blob.data() + 4 * i);
    return blob;
}

// The reverse of floatBlob(), for tests that look at single values instead of bytes. The size is
// divided as an integer, so up to three odd bytes at the end would be dropped.
QVector<float> floatsOf(const QByteArray& blob)
{
    QVector<float> values(blob.size() / 4);
    for (int i = 0; i < values.size(); ++i)
        values[i] = qFromLittleEndian<float>(blob.constData() + 4 * i);
    return values;
}

// What the cube's corners store: positions times the scale, normals as they are, t negated.
struct Expected
{
    QByteArray vtab;
    QByteArray ntab;
    QByteArray ttab;
};

// Walks the cube's corners in document order and copies out position, normal and texture
// coordinates for each, which gives one vertex per corner. The product of position and scale is
// made in double and rounded to float once. The results are compared byte for byte, so an import
// that rounded at another step could differ in the last bit.
Expected expectedCube(double scale, bool normalPerPosition = false)
{
    const QVector<float> pos = cubePositions();
    const QVector<float> nrm = normalPerPosition ? vertexNormals() : cubeNormals();
    const QVector<float> uv = cubeTexCoords();
    QVector<float> v, n, t;
    for (const Corner& c : cubeCorners()) {
        for (int j = 0; j < 3; ++j)
            v << float(pos.at(3 * c.v + j) * scale);
        // Normals given per position are picked with the corner's position index; otherwise the
        // corner has a normal index of its own.
        const int ni = normalPerPosition ? c.v : c.n;
        for (int j = 0; j < 3; ++j)
            n << nrm.at(3 * ni + j);
        // A t of 0.25 is stored as -0.25. A t of 0 becomes -0, whose bytes differ from those of
        // +0, so the byte comparison also notices a sign that was lost there.
        t << uv.at(2 * c.t) << -uv.at(2 * c.t + 1);
    }
    return {floatBlob(v), floatBlob(n), floatBlob(t)};
}

// Imports the file again as "hangar" with the program's English texts; false when they are missing.
bool importInEnglish(const QString& path)
{
    QTranslator translator;
    // Leaves before a translator is installed, so the caller's QVERIFY fails on the missing
    // translation file and not later on a French text.
    if (!translator.load(QStringLiteral(VANTOR_PROGRAM_DIR "/vantorscenery_en.qm")))
        return false;
    // Installed for this one import and taken off again right after it, so the texts that later
    // imports show are French once more.
    QCoreApplication::installTranslator(&translator);
    CCollada(QStringLiteral("hangar")).createModelFromCollada(path);
    QCoreApplication::removeTranslator(&translator);
    return true;
}

// The text of the box that ends an import. The last number counts the image records of the
// document, not the pictures stored, so it can exceed the TEXTURE rows. The three values go into
// one arg() call, which fills the markers in a single pass: with chained calls, a name such as
// HANGAR%1 would have its own %1 replaced by the number of parts.
QString summary(const QString& name, int parts, int images)
{
    return QStringLiteral("Import terminé pour l'objet %1\n - %2 sous objets\n - %3 images")
        .arg(name, QString::number(parts), QString::number(images));
}

} // namespace

// Test data travels through QVariant, so these types must be known to the meta-type system before
// addColumn() and QFETCH use them. The macro has to stand outside any namespace, hence the full
// names.
Q_DECLARE_METATYPE(ColladaFixture::Document)
Q_DECLARE_METATYPE(ColladaFixture::Spacing)
Q_DECLARE_METATYPE(QList<ColladaFixture::Input>)
Q_DECLARE_METATYPE(QVector<ColladaFixture::Carries>)

class TestCollada : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests as private slots. It runs init() before and cleanup() after each
    // test function, and again for each row of its _data slot, so no row sees the database, files
    // or prompts of the one before.
    void init();
    void cleanup();

    // The slot: dialogs, the proposed name, the start folder.
    void proposedName_data();
    void proposedName();
    void slotImports();
    void slotDoesNothing_data();
    void slotDoesNothing();

    // The rows written.
    void cube_data();
    void cube();
    void unitMeter_data();
    void unitMeter();
    void unitInGeometry();
    void librariesOutOfOrder();
    void lShapeKeepsAxes();
    void scenes_data();
    void scenes();
    void materialChain_data();
    void materialChain();
    void verticesWithNormal();
    void sourceNamedPosition();
    void skippedBlocks_data();
    void skippedBlocks();
    void offsets_data();
    void offsets();
    void negativeOffset();
    void whiteSpace_data();
    void whiteSpace();
    void texCoordStride_data();
    void texCoordStride();
    void storesNothing_data();
    void storesNothing();

    // Pictures and TEXTURE rows.
    void textureBlob();
    void images_data();
    void images();
    void pathPolicy_data();
    void pathPolicy();
    void summaryCounts_data();
    void summaryCounts();

    // Bad input and failures.
    void bounds_data();
    void bounds();
    void hugeCountsAllocateNothing();
    void nodesNestedTooDeep();
    void hostileDocuments_data();
    void hostileDocuments();
    void longMaterialChain_data();
    void longMaterialChain();
    void documentNestedTooDeep_data();
    void documentNestedTooDeep();
    void brokenFiles_data();
    void brokenFiles();
    void failedWriteStoresNothing_data();
    void failedWriteStoresNothing();
    void reimport();
    void textureNameOfAnotherModel();
    void textureNameTooLong();

private:
    QString writeDocument(const Document& d, const QString& file = QStringLiteral("model.dae"));
    void picture(const QString& relative, const QColor& colour = Qt::red, const QSize& size = QSize(4, 4));
    QString messages(const CMessageCapture& capture, QtMsgType type) const;

    // Holds the M3D database and the prompt recorder of the running test. It is made in init() and
    // deleted in cleanup(), as is tmp.
    CModelFixture* f = nullptr;
    QTemporaryDir* tmp = nullptr;
    // Where documents and pictures go. It is a subfolder of tmp and not tmp itself, so that
    // pathPolicy() can put files beside it that lie outside the document's folder.
    QString folder;
};

void TestCollada::init()
{
    f = new CModelFixture;
    QVERIFY(f->valid);
    tmp = new QTemporaryDir;
    QVERIFY(tmp->isValid());
    folder = tmp->filePath(QStringLiteral("model"));
    QVERIFY(QDir().mkpath(folder));
}

// Both pointers are reset because init() can stop at its first check before tmp is made. Deleting
// a null pointer does nothing, where a pointer left from the previous test would be freed twice.
void TestCollada::cleanup()
{
    delete tmp;
    tmp = nullptr;
    delete f;
    f = nullptr;
}

// Writes into the test's folder and returns the full path that the import takes. Two calls with
// the default name write the same file, so a test that needs two documents at once names them
// itself.
QString TestCollada::writeDocument(const Document& d, const QString& file)
{
    const QString path = folder + QLatin1Char('/') + file;
    writeText(path, d.xml());
    return path;
}

// Writes a picture of one colour, creating subfolders as needed and replacing a file of that name.
// Only the suffix tga, in any case, gives TGA data. Names such as "wall.PnG" or plain "wall" get
// PNG data, which the mixed-case and no-suffix rows of images_data() rely on. A QVERIFY that fails
// here marks the test as failed but returns only from this helper.
void TestCollada::picture(const QString& relative, const QColor& colour, const QSize& size)
{
    const QString path = folder + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString suffix = QFileInfo(path).suffix().toUpper();
    QVERIFY(writePicture(path, size, colour, suffix == QLatin1String("TGA") ? "TGA" : "PNG"));
}

// Joins the captured lines of one level for failure output and for searches of part of a line. To
// match a whole line, tests ask the list from capture.of() instead, whose contains() compares
// complete entries.
QString TestCollada::messages(const CMessageCapture& capture, QtMsgType type) const
{
    return capture.of(type).join(QLatin1Char('|'));
}

// ---- The slot ----

void TestCollada::proposedName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("base name before the first dot") << "/m/hangar.old.dae"
                                                    << "hangar";
    QTest::newRow("capitals kept") << "/m/Hangar.dae"
                                   << "Hangar";
    // The 28 letters that are kept and the four characters of "_999" make exactly 32, the length
    // beyond which textureNameTooLong() sees a texture name refused.
    QTest::newRow("40 characters cut to fit NAME_999")
        << "/m/" + QString(40, QLatin1Char('a')) + ".dae" << QString(28, QLatin1Char('a'));
}

void TestCollada::proposedName()
{
    QFETCH(QString, file);
    QFETCH(QString, proposed);
    QCOMPARE(CCollada::proposedName(file), proposed);
    QVERIFY((proposed + "_999").size() <= CCollada::kMaxTextureNameLength);
}

// Clicks the real button twice and follows both dialogs. The answers are queued first, one file
// and one name, because the click runs the whole import before it returns.
void TestCollada::slotImports()
{
    picture(QStringLiteral("tex.png"));
    const QString path = writeDocument(texturedCube(), QStringLiteral("hangar.old.dae"));
    MainWindow w;
    f->prompts.files.enqueue({path});
    f->prompts.texts.enqueue(QStringLiteral("Hangar "));
    w.ui->btnDAEObjectImport->click();

    const CPromptRecorder::Asked* open = f->prompts.last(QStringLiteral("open"));
    QVERIFY(open);
    QCOMPARE(open->title, QStringLiteral("Ouvrir fichier Collada"));
    // No earlier import in this run, and no G:/Qt/Collada/Model/ here: the work folder.
    QCOMPARE(open->text, w.settings->dirWork.path());
    const CPromptRecorder::Asked* name = f->prompts.last(QStringLiteral("text"));
    QVERIFY(name);
    QCOMPARE(name->title, QStringLiteral("Import Collada"));
    QCOMPARE(name->text, QStringLiteral("Nom à donner à l'objet"));
    // The name as typed, trailing blank included.
    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().name, QStringLiteral("Hangar "));
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->text, summary(QStringLiteral("Hangar "), 1, 1));

    // The next dialog opens where this file was taken from.
    w.ui->btnDAEObjectImport->click();
    // Both queues are empty at the second click, so it gets no file and goes no further than the
    // open dialog. last() then returns the newer of the two "open" entries, whose start folder is
    // the one just imported from.
    QCOMPARE(f->prompts.last(QStringLiteral("open"))->text, QFileInfo(path).absolutePath());
}

// A null text stands for a cancelled name dialog and "" for one accepted while empty. Both end the
// import silently. A text that is there but not allowed, such as three blanks, brings one warning
// box.
void TestCollada::slotDoesNothing_data()
{
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("file dialog cancelled") << false << QString() << false;
    QTest::newRow("name dialog cancelled") << true << QString() << false;
    QTest::newRow("empty name") << true << "" << false;
    QTest::newRow("blank name") << true << "   " << true;
    QTest::newRow("slash") << true << "a/b" << true;
    QTest::newRow("slash and a percent sign") << true << "%1/b" << true;
    QTest::newRow("colon") << true << "a:b" << true;
    QTest::newRow("dot dot") << true << ".." << true;
    QTest::newRow("257 characters") << true << QString(257, QLatin1Char('n')) << true;
}

// Expects no row, no texture and no summary in each case, so a refusal has to come before the
// first write.
void TestCollada::slotDoesNothing()
{
    QFETCH(bool, chooseFile);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    picture(QStringLiteral("tex.png"));
    const QString path = writeDocument(texturedCube());
    MainWindow w;
    if (chooseFile)
        f->prompts.files.enqueue({path});
    // An empty but non-null text is queued as an answer; only the null one leaves the queue empty,
    // which the dialog takes as cancelled.
    if (!typed.isNull())
        f->prompts.texts.enqueue(typed);
    w.ui->btnDAEObjectImport->click();

    QCOMPARE(modRows(f->m3d()).size(), 0);
    QCOMPARE(textureNames(f->m3d()), QStringList());
    QCOMPARE(f->prompts.count(QStringLiteral("information")), 0);
    QCOMPARE(f->prompts.count(QStringLiteral("warning")), refused ? 1 : 0);
    if (refused) {
        // The typed text is inserted once and not searched for markers afterwards, so "%1/b" is
        // expected in the message just as it was typed.
        QCOMPARE(f->prompts.last(QStringLiteral("warning"))->text,
                 QStringLiteral(
                     "Le nom \"%1\" n'est pas accepté : il faut de 1 à 256 caractères, sans /, \\, : ni "
                     "caractère de contrôle.")
                     .arg(typed));
    }
}

// ---- The rows written ----

void TestCollada::cube_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("name");
    // The trailing blank is part of the name and has to survive in both tables: the model is
    // "Hangar " and its texture "HANGAR _0".
    QTest::newRow("no unit, one metre") << QString() << kFeet << "Hangar ";
    QTest::newRow("root unit of an inch")
        << unitAsset(QStringLiteral("0.0254")) << 0.0254 * kFeet << "hangar";
    QTest::newRow("a percent sign in the name") << QString() << kFeet << "HANGAR%1";
}

// Checks each column of a complete import. The cube has 12 triangles of 3 corners, hence 36
// vertices and 36 indices.
void TestCollada::cube()
{
    QFETCH(QString, asset);
    QFETCH(double, scale);
    QFETCH(QString, name);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.asset = asset;
    CCollada(name).createModelFromCollada(writeDocument(d));

    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    const Row& r = rows.first();
    QCOMPARE(r.name, name);
    // The texture name is the object name, an underscore and the image's number, all in capitals,
    // while the model name keeps its case.
    QCOMPARE(r.ntex, (name + "_0").toUpper());
    QCOMPARE(r.type, 1);
    QCOMPARE(r.tsp, 0);
    QCOMPARE(r.ftop, 0.0);
    QCOMPARE(r.fbot, 0.0);
    QCOMPARE(r.lod, 0);
    QCOMPARE(r.nvtx, 36);
    QCOMPARE(r.nind, 36);
    QCOMPARE(r.xtab, indexBlob(36));
    const Expected e = expectedCube(scale);
    QCOMPARE(r.vtab, e.vtab);
    QCOMPARE(r.ntab, e.ntab);
    QCOMPARE(r.ttab, e.ttab);
    QCOMPARE(textureNames(f->m3d()), QStringList{(name + "_0").toUpper()});
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->text, summary(name, 1, 1));
    QCOMPARE(f->prompts.count(QStringLiteral("warning")), 0);
}

// A null warning means that the unit must be taken without comment. The unusable values fall back
// to one metre with a line in the log, and the part is still imported.
void TestCollada::unitMeter_data()
{
    QTest::addColumn<QString>("meter");
    QTest::addColumn<double>("meters");
    QTest::addColumn<QString>("warning");
    QTest::newRow("inch") << "0.0254" << 0.0254 << QString();
    QTest::newRow("decimal comma") << "0,0254" << 0.0254 << "unit meter \"0,0254\" read as 0.0254";
    QTest::newRow("no meter attribute") << QString() << 1.0 << QString();
    QTest::newRow("zero") << "0" << 1.0 << "unit meter \"0\" ignored: 1 m used";
    QTest::newRow("negative") << "-1" << 1.0 << "unit meter \"-1\" ignored: 1 m used";
    QTest::newRow("not a number") << "abc" << 1.0 << "unit meter \"abc\" ignored: 1 m used";
    QTest::newRow("infinite") << "inf" << 1.0 << "unit meter \"inf\" ignored: 1 m used";
    // 1e308 is a finite double, but times 3.28 it passes the largest one, about 1.8e308. The check
    // therefore has to look at the scale in feet and not only at the number read.
    QTest::newRow("no finite size in feet") << "1e308" << 1.0 << "unit meter \"1e308\" ignored: 1 m used";
}

void TestCollada::unitMeter()
{
    QFETCH(QString, meter);
    QFETCH(double, meters);
    QFETCH(QString, warning);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    // A null value writes a unit element without a meter attribute, which is a different case from
    // a document without any unit, as in the first row of cube_data().
    d.asset = meter.isNull() ? QStringLiteral("<asset><unit name=\"none\"/></asset>") : unitAsset(meter);
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().vtab, expectedCube(meters * kFeet).vtab);
    // The silent rows look for the words anywhere in the log, so any remark about the unit fails
    // them. The others need the exact line.
    if (warning.isNull())
        QVERIFY2(!messages(capture, QtWarningMsg).contains(QStringLiteral("unit meter")),
                 qPrintable(messages(capture, QtWarningMsg)));
    else
        QVERIFY2(capture.of(QtWarningMsg).contains(warning), qPrintable(messages(capture, QtWarningMsg)));
}

// A unit read inside a geometry holds for it and for every part built after it.
void TestCollada::unitInGeometry()
{
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    // The first cube is built at one metre, the second brings the 0.5 and the third has no unit of
    // its own. A coordinate of 1 thus becomes 3.28 feet in the first part and 1.64 in the other
    // two, and rowid order keeps the three apart.
    d.geometries = QStringList{cubeGeometry(QStringLiteral("a")),
                               cubeGeometry(QStringLiteral("b"), QStringLiteral("sym"), unitAsset("0.5")),
                               cubeGeometry(QStringLiteral("c"))};
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).vtab, expectedCube(kFeet).vtab);
    QCOMPARE(rows.at(1).vtab, expectedCube(0.5 * kFeet).vtab);
    QCOMPARE(rows.at(2).vtab, expectedCube(0.5 * kFeet).vtab);
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->text, summary(QStringLiteral("hangar"), 3, 1));
}

// Puts the geometries ahead of the libraries that their material leads through. The part gets its
// texture only if the material is looked up in the tables of the whole document and not in what
// stands above the block.
void TestCollada::librariesOutOfOrder()
{
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.geometriesFirst = true;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));
    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().ntex, QStringLiteral("HANGAR_0"));
}

// Positions are stored as the document gives them, times the scale: x is not mirrored here (the
// readers mirror it in memory), only t is negated.
void TestCollada::lShapeKeepsAxes()
{
    picture(QStringLiteral("tex.png"));
    // Six points of an L in the plane z = 0, cut into a fan of four triangles around point 0. The
    // shape is not symmetric, so a mirrored or swapped axis cannot go unnoticed as it might on a
    // cube.
    const QVector<float> pos = {0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 3, 0, 0, 3, 0};
    const QVector<float> uv = {0, 0, 1, 0, 1, 0.5f, 0.5f, 0.5f, 0.5f, 1, 0, 1};
    const QList<int> tri = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    // Each corner is written as position, normal, texture coordinate. There is a single normal, so
    // the middle number is always 0: point 3 becomes "3 0 3".
    QStringList p;
    for (int v : tri)
        p << QString::number(v) << "0" << QString::number(v);
    Document d = texturedCube();
    d.geometries = QStringList{geometry(
        QStringLiteral("L"),
        source("L-pos", pos) + source("L-nrm", {0, 0, 1}) + source("L-uv", uv) + vertices("L-vtx", "L-pos") +
            triangles("sym", "4", {{"VERTEX", "L-vtx", 0}, {"NORMAL", "L-nrm", 1}, {"TEXCOORD", "L-uv", 2}},
                      p.join(' ')))};
    CCollada(QStringLiteral("L")).createModelFromCollada(writeDocument(d));

    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    QVector<float> v, t;
    for (int i : tri) {
        for (int j = 0; j < 3; ++j)
            v << float(pos.at(3 * i + j) * kFeet);
        t << uv.at(2 * i) << -uv.at(2 * i + 1);
    }
    // The second corner is point 1 at x = 2, so the fourth float stored is +6.56. A mirrored x
    // would give -6.56.
    QCOMPARE(floatsOf(rows.first().vtab), v);
    QCOMPARE(floatsOf(rows.first().ttab), t);
    // The long leg runs along +y, the short one along +x.
    QCOMPARE(floatsOf(rows.first().vtab).at(3), float(2 * kFeet));
}

void TestCollada::scenes_data()
{
    QTest::addColumn<QString>("upAxis");
    QTest::newRow("Z_UP") << "Z_UP";
    QTest::newRow("Y_UP") << "Y_UP";
}

// Scenes choose nothing: a geometry never instanced is built, one instanced twice is built once,
// and neither node transforms nor up_axis move a part.
void TestCollada::scenes()
{
    QFETCH(QString, upAxis);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.asset = unitAsset(QStringLiteral("1"), upAxis);
    // Of the two geometries only "twice" is instanced, and by two nodes. Two rows are right; one
    // row would mean that instances select geometries, and three that they multiply them.
    d.geometries = QStringList{cubeGeometry(QStringLiteral("never")), cubeGeometry(QStringLiteral("twice"))};
    // Either node would lift its cube by 10, which is 32.8 feet, so a transform that was applied
    // would show in vtab. The matrix is written row by row, which puts that 10 at the twelfth
    // number.
    d.scenes = QStringList{
        node(QStringLiteral("up10"), QStringLiteral("<matrix>1 0 0 0 0 1 0 0 0 0 1 10 0 0 0 1</matrix>") +
                                         instanceGeometry(QStringLiteral("twice"), {{"sym", "mat"}})),
        node(QStringLiteral("again"), QStringLiteral("<translate>0 0 10</translate>") +
                                          instanceGeometry(QStringLiteral("twice"), {{"sym", "mat"}}))};
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 2);
    for (const Row& r : rows)
        QCOMPARE(r.vtab, expectedCube(kFeet).vtab);
}

void TestCollada::materialChain_data()
{
    QTest::addColumn<Document>("document");
    QTest::addColumn<QString>("ntex");

    // Image imgA gets number 0 and imgB number 1, so the expected ntex tells which picture a chain
    // reached. Effect effC names no image and makes matC a dead end. A null ntex means that no
    // picture can be reached and nothing is stored.
    const auto twoImages = []() {
        Document d;
        d.images = QStringList{image("imgA", "a.png"), image("imgB", "b.png")};
        d.effects = QStringList{effect("effA", {"imgA"}), effect("effB", {"imgB"}), effect("effC", {})};
        d.materials =
            QStringList{material("matA", "effA"), material("matB", "effB"), material("matC", "effC")};
        return d;
    };
    const auto withBlock = [](Document d, const QString& materialAttr) {
        d.geometries = QStringList{cubeGeometry(QStringLiteral("cube"), materialAttr)};
        return d;
    };

    Document d = withBlock(twoImages(), "sym");
    d.scenes = QStringList{node("n", instanceGeometry("cube", {{"sym", "matB"}}))};
    QTest::newRow("symbol bound to a material") << d << "HANGAR_1";

    QTest::newRow("material id used directly") << withBlock(twoImages(), "matA") << "HANGAR_0";

    d = withBlock(twoImages(), "sym");
    d.scenes = QStringList{node("n1", instanceGeometry("cube", {{"sym", "matA"}})),
                           node("n2", instanceGeometry("cube", {{"sym", "matB"}}))};
    // The path is sym, matB, effB, imgB, so b.png and HANGAR_1. The binding to matA stays
    // available behind it, and the next row falls back on such an older one.
    QTest::newRow("symbol bound twice: the later binding") << d << "HANGAR_1";

    d = withBlock(twoImages(), "sym");
    d.scenes = QStringList{node("n1", instanceGeometry("cube", {{"sym", "matA"}})),
                           node("n2", instanceGeometry("cube", {{"sym", "matC"}}))};
    QTest::newRow("later binding leads nowhere: the earlier one") << d << "HANGAR_0";

    d = twoImages();
    d.materials << material("X", "effB");
    d = withBlock(d, "X");
    d.scenes = QStringList{node("n", instanceGeometry("cube", {{"X", "X"}}))};
    // The symbol, the id it is bound to and the material all share the key X. The lookup has to
    // get past the binding, which points to its own name, and reach the material's effect effB.
    QTest::newRow("X bound to #X beside material X") << d << "HANGAR_1";

    d = withBlock(twoImages(), "P");
    d.scenes = QStringList{node("n", instanceGeometry("cube", {{"P", "Q"}, {"Q", "P"}}))};
    // P leads to Q and Q back to P with no material on the way. The search has to notice the
    // circle and end without a picture.
    QTest::newRow("two bindings that name each other") << d << QString();

    QTest::newRow("effect of colours only") << withBlock(twoImages(), "matC") << QString();

    d = twoImages();
    d.materials << material("bare", QString());
    // The bare material comes after three that have an effect. It must end without a picture and
    // not take over the effect read just before it.
    QTest::newRow("material without instance_effect, after one with it") << withBlock(d, "bare") << QString();

    d = twoImages();
    d.effects << effect("effAB", {"imgA", "imgB"});
    d.materials << material("matAB", "effAB");
    QTest::newRow("effect with two surfaces: the last") << withBlock(d, "matAB") << "HANGAR_1";

    QTest::newRow("block without a material attribute") << withBlock(twoImages(), QString()) << QString();
}

void TestCollada::materialChain()
{
    QFETCH(Document, document);
    QFETCH(QString, ntex);
    picture(QStringLiteral("a.png"));
    picture(QStringLiteral("b.png"));
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(document));

    const QList<Row> rows = modRows(f->m3d());
    // Both pictures load in these rows too, yet no TEXTURE row may remain: a document whose
    // geometries yield no part stores nothing at all.
    if (ntex.isNull()) {
        QCOMPARE(rows.size(), 0);
        QVERIFY2(messages(capture, QtDebugMsg).contains(QStringLiteral("Texture inexistante dans le modèle")),
                 qPrintable(messages(capture, QtDebugMsg)));
        QCOMPARE(textureNames(f->m3d()), QStringList());
        QVERIFY(f->prompts.last(QStringLiteral("warning")));
    } else {
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().ntex, ntex);
        // Every picture that loads is stored, used or not.
        QCOMPARE(textureNames(f->m3d()), (QStringList{"HANGAR_0", "HANGAR_1"}));
    }
}

// A vertices element with POSITION and NORMAL lends both to a block of VERTEX and TEXCOORD only.
void TestCollada::verticesWithNormal()
{
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    // The block lists two numbers per corner, position and texture coordinate, so p holds 72
    // numbers. No normal index is given: the normals come through the vertices element and follow
    // the position index, which is why the expected cube is made with one normal per position.
    const QString body = source("c-pos", cubePositions()) + source("c-nrm8", vertexNormals()) +
                         source("c-uv", cubeTexCoords()) + vertices("c-vtx", "c-pos", "c-nrm8") +
                         triangles("sym", "12", {{"VERTEX", "c-vtx", 0}, {"TEXCOORD", "c-uv", 1}},
                                   cubeP({Carries::Position, Carries::TexCoord}).join(' '));
    d.geometries = QStringList{geometry("c", body)};
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    const Expected e = expectedCube(kFeet, true);
    QCOMPARE(rows.first().vtab, e.vtab);
    QCOMPARE(rows.first().ntab, e.ntab);
}

// Pins the outcome when a source's id is the very word used for the POSITION semantic: the block
// is reported as having no VERTEX table, with the ten leading blanks of that line, and no row is
// written.
void TestCollada::sourceNamedPosition()
{
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    const QString body = source("POSITION", cubePositions()) + source("c-nrm", cubeNormals()) +
                         source("c-uv", cubeTexCoords()) + vertices("c-vtx", "POSITION") +
                         triangles("sym", "12", usualInputs("c"), cubeP(usualCarries()).join(' '));
    d.geometries = QStringList{geometry("c", body)};
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));
    QVERIFY2(capture.of(QtWarningMsg).contains(QStringLiteral("          No VERTEX table sym")),
             qPrintable(messages(capture, QtWarningMsg)));
    QCOMPARE(modRows(f->m3d()).size(), 0);
}

// Blocks the import cannot build are skipped with their line, and the next block is still built.
void TestCollada::skippedBlocks_data()
{
    // The type column is the log level as an int, cast back by the test. The level belongs to what
    // is checked: a line logged at another level is not found.
    QTest::addColumn<QString>("badGeometry");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("line");

    QTest::newRow("no normals") << cubeGeometryWith("bad", "sym",
                                                    {{"VERTEX", "bad-vtx", 0}, {"TEXCOORD", "bad-uv", 1}},
                                                    {Carries::Position, Carries::TexCoord})
                                << int(QtWarningMsg) << "          No NORMAL table sym";
    QTest::newRow("no texture coordinates")
        << cubeGeometryWith("bad", "sym", {{"VERTEX", "bad-vtx", 0}, {"NORMAL", "bad-nrm", 1}},
                            {Carries::Position, Carries::Normal})
        << int(QtWarningMsg) << "          No TEXTURE table sym";
    QTest::newRow("polylist mesh")
        << geometry(
               "poly",
               source("poly-pos", cubePositions()) + vertices("poly-vtx", "poly-pos") +
                   "<polylist material=\"sym\" count=\"1\"><input semantic=\"VERTEX\" source=\"#poly-vtx\" "
                   "offset=\"0\"/><vcount>3</vcount><p>0 1 2</p></polylist>")
        << int(QtDebugMsg) << "\"poly\" without triangle";
    QTest::newRow("material without picture")
        << cubeGeometry("bad", "matC") << int(QtDebugMsg) << "Texture inexistante dans le modèle \"\"";
    QTest::newRow("picture that does not load")
        << cubeGeometry("bad", "matMissing") << int(QtWarningMsg)
        << "Texture non trouvée.\nModèle ou partie non ajouté \"matMissing\"";
}

void TestCollada::skippedBlocks()
{
    QFETCH(QString, badGeometry);
    QFETCH(int, type);
    QFETCH(QString, line);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.images << image("imgMissing", "missing.png");
    d.effects << effect("effC", {}) << effect("effMissing", {"imgMissing"});
    d.materials << material("matC", "effC") << material("matMissing", "effMissing");
    // The block to be skipped comes first, so nothing it left behind may leak into the good cube
    // after it, whose bytes are compared in full.
    d.geometries = QStringList{badGeometry, cubeGeometry("good")};
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    QVERIFY2(capture.of(QtMsgType(type)).contains(line), qPrintable(messages(capture, QtMsgType(type))));
    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().vtab, expectedCube(kFeet).vtab);
    // One part, but two images: the record of missing.png is counted although that picture cannot
    // be loaded.
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->text, summary(QStringLiteral("hangar"), 1, 2));
}

// The second column says what each number of a corner in p is and needs one entry for each offset
// up to the highest. The third says whether the normals follow the position index.
void TestCollada::offsets_data()
{
    QTest::addColumn<QList<Input>>("inputs");
    QTest::addColumn<QVector<Carries>>("carries");
    QTest::addColumn<bool>("normalPerPosition");

    // Position and normal are read from the same number, so a corner takes two numbers, not three.
    // Only the normals laid out one per position fit such a shared index.
    QTest::newRow("shared offsets VERTEX 0, NORMAL 0, TEXCOORD 1")
        << QList<Input>{{"VERTEX", "c-vtx", 0}, {"NORMAL", "c-nrm8", 0}, {"TEXCOORD", "c-uv", 1}}
        << QVector<Carries>{Carries::Position, Carries::TexCoord} << true;
    // The colour is not imported, but its number still has to be stepped over. A corner is four
    // numbers long, so the texture index of corner 2 is number 4 * 2 + 3 = 11.
    QTest::newRow("texcoord at offset 3, after a colour")
        << QList<Input>{{"VERTEX", "c-vtx", 0},
                        {"NORMAL", "c-nrm", 1},
                        {"COLOR", "c-col", 2},
                        {"TEXCOORD", "c-uv", 3}}
        << QVector<Carries>{Carries::Position, Carries::Normal, Carries::Zero, Carries::TexCoord} << false;
    // In this row and the next two, the expected ttab is always the one made from cubeTexCoords().
    // Set 0 has to win whether it comes first or second, and the last of them checks inputs that
    // give no set number.
    QTest::newRow("two sets, set 0 first")
        << QList<Input>{{"VERTEX", "c-vtx", 0},
                        {"NORMAL", "c-nrm", 1},
                        {"TEXCOORD", "c-uv", 2, "0"},
                        {"TEXCOORD", "c-uv2", 3, "1"}}
        << QVector<Carries>{Carries::Position, Carries::Normal, Carries::TexCoord, Carries::TexCoord}
        << false;
    QTest::newRow("two sets, set 1 first")
        << QList<Input>{{"VERTEX", "c-vtx", 0},
                        {"NORMAL", "c-nrm", 1},
                        {"TEXCOORD", "c-uv2", 2, "1"},
                        {"TEXCOORD", "c-uv", 3, "0"}}
        << QVector<Carries>{Carries::Position, Carries::Normal, Carries::TexCoord, Carries::TexCoord}
        << false;
    QTest::newRow("two sets without set numbers")
        << QList<Input>{{"VERTEX", "c-vtx", 0},
                        {"NORMAL", "c-nrm", 1},
                        {"TEXCOORD", "c-uv", 2},
                        {"TEXCOORD", "c-uv2", 3}}
        << QVector<Carries>{Carries::Position, Carries::Normal, Carries::TexCoord, Carries::TexCoord}
        << false;
}

void TestCollada::offsets()
{
    QFETCH(QList<Input>, inputs);
    QFETCH(QVector<Carries>, carries);
    QFETCH(bool, normalPerPosition);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.geometries = QStringList{cubeGeometryWith("c", "sym", inputs, carries)};
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    const Expected e = expectedCube(kFeet, normalPerPosition);
    QCOMPARE(rows.first().nvtx, 36);
    QCOMPARE(rows.first().vtab, e.vtab);
    QCOMPARE(rows.first().ntab, e.ntab);
    QCOMPARE(rows.first().ttab, e.ttab);
    // A wrong corner length would take indices from the wrong column and could run past the end of
    // a source, so the log must be free of index errors as well as the bytes right.
    QCOMPARE(capture.of(QtCriticalMsg), QStringList());
    QVERIFY2(!messages(capture, QtWarningMsg).contains(QStringLiteral("Indice error")),
             qPrintable(messages(capture, QtWarningMsg)));
}

// With an offset of -1 the first corner's normal index would lie in front of the list. The block
// is expected to be dropped with a line that names the source, while the good cube after it is
// still built.
void TestCollada::negativeOffset()
{
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.geometries = QStringList{
        cubeGeometryWith("bad", "sym",
                         {{"VERTEX", "bad-vtx", 0}, {"NORMAL", "bad-nrm", -1}, {"TEXCOORD", "bad-uv", 1}},
                         {Carries::Position, Carries::TexCoord}),
        cubeGeometry("good")};
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));
    QVERIFY2(capture.of(QtWarningMsg).contains(QStringLiteral("Bad offset bad-nrm")),
             qPrintable(messages(capture, QtWarningMsg)));
    QCOMPARE(capture.of(QtCriticalMsg), QStringList());
    QCOMPARE(modRows(f->m3d()).size(), 1);
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->text, summary(QStringLiteral("hangar"), 1, 1));
}

void TestCollada::whiteSpace_data()
{
    QTest::addColumn<Spacing>("spacing");
    QTest::newRow("double spaces") << Spacing::Double;
    QTest::newRow("line-wrapped") << Spacing::Wrapped;
    QTest::newRow("tabs") << Spacing::Tabs;
    QTest::newRow("leading and trailing line breaks") << Spacing::Breaks;
}

// Any white space separates numbers: the same cube written each way gives the same rows.
void TestCollada::whiteSpace()
{
    QFETCH(Spacing, spacing);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    // The reference is imported under another object name and from another file, so both models
    // stay in the database and no question about replacing one comes up. It is written first and
    // is therefore row 0.
    CCollada(QStringLiteral("single")).createModelFromCollada(writeDocument(d, "single.dae"));
    d.geometries = QStringList{cubeGeometryWith("cube", "sym", usualInputs("cube"), usualCarries(), spacing)};
    CMessageCapture capture;
    CCollada(QStringLiteral("spaced")).createModelFromCollada(writeDocument(d, "spaced.dae"));

    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).nvtx, rows.at(0).nvtx);
    QCOMPARE(rows.at(1).vtab, rows.at(0).vtab);
    QCOMPARE(rows.at(1).ntab, rows.at(0).ntab);
    QCOMPARE(rows.at(1).ttab, rows.at(0).ttab);
    QCOMPARE(rows.at(1).xtab, rows.at(0).xtab);
    // Empty pieces between two separators, if taken as numbers, would change the totals and bring
    // out lines about a count that does not match.
    QVERIFY2(!messages(capture, QtWarningMsg).contains(QStringLiteral("count")),
             qPrintable(messages(capture, QtWarningMsg)));
}

void TestCollada::texCoordStride_data()
{
    QTest::addColumn<int>("stride");
    QTest::newRow("accessor of stride 2") << 2;
    QTest::newRow("accessor of stride 3: S, T, P") << 3;
}

void TestCollada::texCoordStride()
{
    QFETCH(int, stride);
    picture(QStringLiteral("tex.png"));
    QVector<float> uv;
    const QVector<float> st = cubeTexCoords();
    // With a stride of 3 a third value, 7, follows each s and t. Pair 1 then starts at number 3
    // and not at 2; an import that assumed pairs would read the 7 as an s and spoil ttab.
    for (int i = 0; i < st.size() / 2; ++i) {
        uv << st.at(2 * i) << st.at(2 * i + 1);
        if (stride == 3)
            uv << 7;
    }
    Document d = texturedCube();
    const QString body = source("c-pos", cubePositions(), 3) + source("c-nrm", cubeNormals(), 3) +
                         source("c-uv", uv, stride) + vertices("c-vtx", "c-pos") +
                         triangles("sym", "12", usualInputs("c"), cubeP(usualCarries()).join(' '));
    d.geometries = QStringList{geometry("c", body)};
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));
    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().ttab, expectedCube(kFeet).ttab);
    QCOMPARE(rows.first().vtab, expectedCube(kFeet).vtab);
}

// An import that would store no part stores nothing, its pictures included, and says why in both
// languages: what the import reads, that nothing was created, and what it met in the file.
void TestCollada::storesNothing_data()
{
    // The texts hold {file} because the path is known only once the document has been written.
    // Each row gives the message in French and in English, so a changed wording must be changed in
    // both columns and in the translation.
    QTest::addColumn<QStringList>("geometries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("english");

    const QString polylist =
        geometry("poly", source("poly-pos", cubePositions()) + vertices("poly-vtx", "poly-pos") +
                             "<polylist material=\"sym\" count=\"1\"><input semantic=\"VERTEX\" "
                             "source=\"#poly-vtx\" offset=\"0\"/><vcount>3</vcount><p>0 1 2</p></polylist>");
    const QString polygons =
        geometry("polyg", source("pg-pos", cubePositions()) + vertices("pg-vtx", "pg-pos") +
                              "<polygons material=\"sym\" count=\"1\"><input semantic=\"VERTEX\" "
                              "source=\"#pg-vtx\" offset=\"0\"/><p>0 1 2</p></polygons>");
    const QString strips =
        geometry("strip", source("s-pos", cubePositions()) + vertices("s-vtx", "s-pos") +
                              "<tristrips material=\"sym\" count=\"1\"><input semantic=\"VERTEX\" "
                              "source=\"#s-vtx\" offset=\"0\"/><p>0 1 2 3</p></tristrips>");
    // The opening that the other rows share. Documents that hold only polygons get a text of their
    // own, with the advice to export triangles.
    const QString noPart =
        "Le fichier {file} ne contient aucune partie à importer : aucun objet n'a été créé.\n"
        "L'import ne lit que les maillages en triangles texturés (des coordonnées de "
        "texture et une image pour le matériau).\n";
    const QString noPartEnglish = "The file {file} holds no part to import: no object was created.\n"
                                  "The import reads only textured triangle meshes (texture coordinates and a "
                                  "picture for the material).\n";
    QTest::newRow("polylist and polygons only")
        << QStringList{polylist, polygons}
        << "Le fichier {file} ne contient que des maillages en polygones (polylist, polygons), que l'import "
           "ne lit "
           "pas : aucun objet n'a été créé.\nExportez le modèle en triangles."
        << "The file {file} holds only polygon meshes (polylist, polygons), which the import does not read: "
           "no object was created.\nExport the model as triangles.";
    // Strips are not counted among the polygon meshes: they get the general text, which then names
    // the mesh without a triangles block.
    QTest::newRow("strips only")
        << QStringList{strips}
        << noPart + "Le maillage \"strip\" n'a aucun bloc triangles, seul type de maillage que l'import lit."
        << noPartEnglish +
               "The mesh \"strip\" has no triangles block, the only kind of mesh the import reads.";
    QTest::newRow("triangles whose material has no picture")
        << QStringList{cubeGeometry("cube", "nothing")}
        << noPart + "Le matériau \"nothing\" ne mène à aucune image."
        << noPartEnglish + "The material \"nothing\" leads to no picture.";
    QTest::newRow("triangles without texture coordinates")
        << QStringList{cubeGeometryWith("cube", "sym", {{"VERTEX", "cube-vtx", 0}, {"NORMAL", "cube-nrm", 1}},
                                        {Carries::Position, Carries::Normal})}
        << noPart + "Les triangles du matériau \"sym\" n'ont pas de coordonnées de texture."
        << noPartEnglish + "The triangles of the material \"sym\" have no texture coordinates.";
    QTest::newRow("triangles without normals")
        << QStringList{cubeGeometryWith("cube", "sym",
                                        {{"VERTEX", "cube-vtx", 0}, {"TEXCOORD", "cube-uv", 1}},
                                        {Carries::Position, Carries::TexCoord})}
        << noPart + "Les triangles du matériau \"sym\" n'ont pas de normales."
        << noPartEnglish + "The triangles of the material \"sym\" have no normals.";
}

// The picture loads in each row, so an empty TEXTURE table shows that pictures are not kept when
// no part is. Neither a summary nor a second box may appear.
void TestCollada::storesNothing()
{
    QFETCH(QStringList, geometries);
    QFETCH(QString, text);
    QFETCH(QString, english);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.geometries = geometries;
    const QString path = writeDocument(d);
    CCollada(QStringLiteral("hangar")).createModelFromCollada(path);

    QCOMPARE(modRows(f->m3d()).size(), 0);
    QCOMPARE(textureNames(f->m3d()), QStringList());
    QCOMPARE(f->prompts.count(QStringLiteral("information")), 0);
    QCOMPARE(f->prompts.count(QStringLiteral("warning")), 1);
    QCOMPARE(f->prompts.last(QStringLiteral("warning"))->title, QStringLiteral("Import Collada"));
    QCOMPARE(f->prompts.last(QStringLiteral("warning"))->text, QString(text).replace("{file}", path));

    // The same import in English, which nothing stored before either.
    QVERIFY(importInEnglish(path));
    QCOMPARE(modRows(f->m3d()).size(), 0);
    // The recorder is not cleared between the two imports, so this is the French box and the
    // English one.
    QCOMPARE(f->prompts.count(QStringLiteral("warning")), 2);
    QCOMPARE(f->prompts.last(QStringLiteral("warning"))->title, QStringLiteral("Collada import"));
    QCOMPARE(f->prompts.last(QStringLiteral("warning"))->text, QString(english).replace("{file}", path));
}

// ---- Pictures and TEXTURE rows ----

void TestCollada::textureBlob()
{
    // Two different pixels reveal the order of the channels as well as that of the pixels. The
    // second is half transparent, so an alpha that was dropped or multiplied in would also show.
    QImage twoPixels(2, 1, QImage::Format_ARGB32);
    twoPixels.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    twoPixels.setPixelColor(1, 0, QColor(0, 0, 255, 128));
    QVERIFY(twoPixels.save(folder + "/tex.png", "PNG"));
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(texturedCube()));

    QSqlQuery q(f->m3d());
    QVERIFY(q.exec(QStringLiteral("SELECT xname, wd, ht, tex FROM TEXTURE")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("HANGAR_0"));
    QCOMPARE(q.value(1).toInt(), 2);
    QCOMPARE(q.value(2).toInt(), 1);
    // Four bytes a pixel, in the order blue, green, red, alpha: opaque red is 00 00 FF FF, and
    // blue with alpha 128 is FF 00 00 80.
    QCOMPARE(q.value(3).toByteArray(), QByteArray::fromHex("0000FFFFFF000080"));
    QVERIFY(!q.next());
}

void TestCollada::images_data()
{
    // The last two columns differ on purpose. One lists the TEXTURE rows that result, the other
    // the image records that the summary counts, loaded or not.
    QTest::addColumn<QStringList>("imageElements");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("counted");

    // Numbers follow the order of the image elements and not that of ids or file names: b.png
    // comes first and is HANGAR_0.
    QTest::newRow("two images, in document order")
        << QStringList{image("second", "b.png"), image("first", "a.png")} << QStringList{"a.png", "b.png"}
        << QStringList{"HANGAR_0", "HANGAR_1"} << 2;
    // The element without a file uses up number 0 and is counted, but leaves no row, so b.png
    // becomes HANGAR_1.
    QTest::newRow("image without init_from takes a number")
        << QStringList{image("none", QString()), image("b", "b.png")} << QStringList{"b.png"}
        << QStringList{"HANGAR_1"} << 2;
    // The second record replaces the first under the same id, so one image is counted and a.png is
    // not stored. The number has moved on all the same, and b.png gets 1.
    QTest::newRow("repeated id: the later record")
        << QStringList{image("img", "a.png"), image("img", "b.png")} << QStringList{"a.png", "b.png"}
        << QStringList{"HANGAR_1"} << 1;
    QTest::newRow("subfolder") << QStringList{image("w", "tex/wall.png")} << QStringList{"tex/wall.png"}
                               << QStringList{"HANGAR_0"} << 1;
    QTest::newRow("suffix in mixed case")
        << QStringList{image("w", "wall.PnG")} << QStringList{"wall.PnG"} << QStringList{"HANGAR_0"} << 1;
    QTest::newRow("no suffix") << QStringList{image("w", "wall")} << QStringList{"wall"}
                               << QStringList{"HANGAR_0"} << 1;
    QTest::newRow("TGA") << QStringList{image("w", "wall.tga")} << QStringList{"wall.tga"}
                         << QStringList{"HANGAR_0"} << 1;
    QTest::newRow("not a picture") << QStringList{image("w", "notes.png")} << QStringList() << QStringList()
                                   << 1;
    QTest::newRow("missing file") << QStringList{image("w", "gone.png")} << QStringList() << QStringList()
                                  << 1;
}

// A document without geometries stores its pictures and shows the summary.
void TestCollada::images()
{
    QFETCH(QStringList, imageElements);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, stored);
    QFETCH(int, counted);
    for (const QString& p : pictures)
        picture(p);
    // Written for each row, but only the "not a picture" row points to it. It has a picture's
    // suffix and plain text inside.
    writeText(folder + "/notes.png", QStringLiteral("not a picture"));
    Document d;
    d.images = imageElements;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    QCOMPARE(textureNames(f->m3d()), stored);
    QCOMPARE(modRows(f->m3d()).size(), 0);
    // A document with no geometry at all ends with the normal summary of 0 parts. This differs
    // from storesNothing(), where geometries are there but none can be imported.
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->text,
             summary(QStringLiteral("hangar"), 0, counted));
}

void TestCollada::pathPolicy_data()
{
    // {out} and {in} stand for folders that are known only while the test runs. The second column
    // says whether the document's folder also holds an x.png; where the path is not refused
    // outright, that file is used in place of the one named.
    QTest::addColumn<QString>("initFrom");
    QTest::addColumn<bool>("sameNameInside");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("warning");

    const QString notFound = QStringLiteral("image not found in the folder of the file: %1");
    const QString refused = QStringLiteral("image path refused: %1");
    QTest::newRow("absolute path outside") << "{out}/x.png" << false << false << notFound.arg("{out}/x.png");
    QTest::newRow("absolute path outside, same name inside") << "{out}/x.png" << true << true << QString();
    QTest::newRow("../ out of the folder")
        << "../elsewhere/x.png" << false << false << notFound.arg("../elsewhere/x.png");
    QTest::newRow("../ out of the folder, same name inside")
        << "../elsewhere/x.png" << true << true << QString();
    QTest::newRow("file URI, same name inside") << "file://{out}/x.png" << true << true << QString();
    QTest::newRow("drive letter, same name inside") << "C:\\Models\\x.png" << true << true << QString();
    // A network path and an http address are refused as they stand, even though an x.png lies in
    // the folder. The other outside paths are reduced to their file name and looked up inside.
    QTest::newRow("UNC path") << "\\\\server\\share\\x.png" << true << false
                              << refused.arg("\\\\server\\share\\x.png");
    QTest::newRow("http URL") << "http://host/x.png" << true << false << refused.arg("http://host/x.png");
    QTest::newRow("symlink that leaves the folder")
        << "link.png" << false << false << notFound.arg("link.png");
    QTest::newRow("8193 pixels wide")
        << "big.png" << false << false
        << "image too large or unreadable (8193 x 1, at most 8192 x 8192): {in}/big.png";
}

// Nothing outside the document's folder is ever read: a hostile path loads nothing, or the file of
// that name inside the folder.
void TestCollada::pathPolicy()
{
    QFETCH(QString, initFrom);
    QFETCH(bool, sameNameInside);
    QFETCH(bool, loads);
    QFETCH(QString, warning);
    const QString outside = tmp->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(outside));
    // The two files of the same name differ in colour, red outside and green inside, so the stored
    // bytes tell which one was read.
    QVERIFY(writePicture(outside + "/x.png", QSize(2, 2), Qt::red));
    // The link lies inside the folder but leads to the red picture outside. Its row expects "not
    // found", so a path has to be judged by where it ends up.
    QVERIFY(QFile::link(outside + "/x.png", folder + "/link.png"));
    if (sameNameInside)
        picture(QStringLiteral("x.png"), Qt::green, QSize(2, 2));
    picture(QStringLiteral("big.png"), Qt::green, QSize(8193, 1));
    // The size warning gives the resolved path. The temporary folder may itself be reached through
    // a link, so the expected text is built from the resolved folder too.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    initFrom.replace("{out}", outside);
    warning.replace("{out}", outside).replace("{in}", canonicalFolder);

    Document d;
    d.images = QStringList{image("x", initFrom)};
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    QSqlQuery q(f->m3d());
    QVERIFY(q.exec(QStringLiteral("SELECT tex FROM TEXTURE")));
    // A row exists exactly when the picture should load. The query stays on that row for the
    // colour check: the first pixel is opaque green, 00 FF 00 FF in the stored order.
    QCOMPARE(q.next(), loads);
    if (loads) {
        // The green picture of the folder, never the red one outside it.
        QCOMPARE(q.value(0).toByteArray().left(4), QByteArray::fromHex("00FF00FF"));
    }
    if (!warning.isNull())
        QVERIFY2(capture.of(QtWarningMsg).contains(warning), qPrintable(messages(capture, QtWarningMsg)));
}

void TestCollada::summaryCounts_data()
{
    QTest::addColumn<bool>("withGeometry");
    QTest::newRow("three images, one loading, and a cube") << true;
    QTest::newRow("three images and no geometry") << false;
}

void TestCollada::summaryCounts()
{
    QFETCH(bool, withGeometry);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    // Adds a file that is not there and an element that names none. The summary counts 3 images
    // while only the first, tex.png, leaves a TEXTURE row.
    d.images << image("gone", "gone.png") << image("empty", QString());
    if (!withGeometry)
        d.geometries.clear();
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    QCOMPARE(modRows(f->m3d()).size(), withGeometry ? 1 : 0);
    QCOMPARE(textureNames(f->m3d()), QStringList{"HANGAR_0"});
    QCOMPARE(f->prompts.count(QStringLiteral("information")), 1);
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->title, QString());
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->text,
             summary(QStringLiteral("hangar"), withGeometry ? 1 : 0, 3));
}

// ---- Bad input and failures ----

void TestCollada::bounds_data()
{
    // An nvtx of -1 means that no row may be written. The warnings are whole lines that must be in
    // the log, and other lines are allowed beside them.
    QTest::addColumn<QString>("geometry");
    QTest::addColumn<int>("nvtx");
    QTest::addColumn<QStringList>("warnings");

    // The positions are left out here because two rows write that source with a false count of
    // their own.
    const QString body =
        source("c-nrm", cubeNormals()) + source("c-uv", cubeTexCoords()) + vertices("c-vtx", "c-pos");
    const auto block = [](const QString& count, const QStringList& p) {
        return triangles("sym", count, usualInputs("c"), p.join(' '));
    };
    const QStringList p = cubeP(usualCarries());
    const QString positions = source("c-pos", cubePositions());

    // Three numbers make a corner, in the order position, normal, texture coordinate. Entry 0 is
    // thus the position of corner 0, entry 4 the normal of corner 1 and entry 8 the texture
    // coordinate of corner 2: one wrong index in each source. The part keeps its 36 vertices.
    QStringList beyond = p;
    beyond[0] = "99";
    beyond[4] = "50";
    beyond[8] = "9";
    QTest::newRow("indices beyond their sources")
        << geometry("c", positions + body + block("12", beyond)) << 36
        << QStringList{"VERTEX Indice error 1", "NORMAL Indice error 1", "TEXTCOORD Indice error 1"};
    QStringList negative = p;
    // Corner 0 gets two negative indices. The second is the lowest 32-bit integer, and multiplying
    // it by the 3 floats of a normal would leave the int range, so it has to be checked before it
    // is used in a product.
    negative[0] = "-1";
    negative[1] = "-2147483648";
    QTest::newRow("negative indices") << geometry("c", positions + body + block("12", negative)) << 36
                                      << QStringList{"VERTEX Indice error 1", "NORMAL Indice error 1"};
    // 105 numbers are 35 corners, which make 11 whole triangles, so 33 vertices are stored and the
    // two corners left over are dropped.
    QTest::newRow("p shorter than the count")
        << geometry("c", positions + body + block("12", p.mid(0, 105))) << 33
        << QStringList{"triangles sym: count 12 but p holds 35 corners"};
    // The largest 32-bit integer as a count: times 3 corners it would overflow. The size has to
    // come from the 36 corners that p really holds.
    QTest::newRow("huge triangle count")
        << geometry("c", positions + body + block("2147483647", p)) << 36
        << QStringList{"triangles sym: count 2147483647 but p holds 36 corners"};
    QTest::newRow("huge float_array count")
        << geometry("c", source("c-pos", cubePositions(), 0, Spacing::Single, "2147483647") + body +
                             block("12", p))
        << 36 << QStringList{"float_array c-pos: count 2147483647 but 24 numbers"};
    // A count that is too low is only reported. All 24 numbers are still used, or the cube would
    // lose half of its positions.
    QTest::newRow("float_array count below its numbers")
        << geometry("c", source("c-pos", cubePositions(), 0, Spacing::Single, "12") + body + block("12", p))
        << 36 << QStringList{"float_array c-pos: count 12 but 24 numbers"};
    QTest::newRow("no p") << geometry("c",
                                      positions + body + triangles("sym", "12", usualInputs("c"), QString()))
                          << -1 << QStringList{"triangles sym: count 12 but p holds 0 corners"};
    // A missing count reads as 0 triangles, so nothing is built although p is complete.
    QTest::newRow("no count") << geometry("c", positions + body + block(QString(), p)) << -1
                              << QStringList{"triangles sym: count 0 but p holds 36 corners"};
}

void TestCollada::bounds()
{
    QFETCH(QString, geometry);
    QFETCH(int, nvtx);
    QFETCH(QStringList, warnings);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.geometries = QStringList{geometry};
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    for (const QString& w : warnings)
        QVERIFY2(capture.of(QtWarningMsg).contains(w),
                 qPrintable(w + " in " + messages(capture, QtWarningMsg)));
    const QList<Row> rows = modRows(f->m3d());
    if (nvtx < 0) {
        QCOMPARE(rows.size(), 0);
        return;
    }
    QCOMPARE(rows.size(), 1);
    const Row& r = rows.first();
    QCOMPARE(r.nvtx, nvtx);
    QCOMPARE(r.nind, nvtx);
    // Three floats make 12 bytes a vertex and two make 8. With the sequence check on xtab, this
    // shows that the tables still agree in length when the input was cut short.
    QCOMPARE(r.vtab.size(), nvtx * 12);
    QCOMPARE(r.ttab.size(), nvtx * 8);
    QCOMPARE(r.xtab, indexBlob(nvtx));
    // A value out of its source reads as 0.
    if (QString(QTest::currentDataTag()).contains("indices"))
        QCOMPARE(floatsOf(r.vtab).mid(0, 3), (QVector<float>{0, 0, 0}));
}

// Counts from the file reserve nothing beyond the numbers its text holds.
void TestCollada::hugeCountsAllocateNothing()
{
    // Calls the parser directly on a small element, since the memory it reserved cannot be seen
    // from the stored rows.
    QDomDocument doc;
    QVERIFY(doc.setContent(
        QStringLiteral("<source><float_array count=\"2147483647\">1.5 2.5 3.5</float_array></source>")));
    CCollada reader(QStringLiteral("hangar"));
    reader.parseFloat_array(doc.documentElement().firstChildElement(), QStringLiteral("s"));
    QCOMPARE(reader.currentSource.values, (QVector<float>{1.5f, 2.5f, 3.5f}));
    // Space for the stated count would be about 8 GB of floats. The capacity and not the size is
    // checked, because a reserve() for that number would leave the size at 3.
    QVERIFY(reader.currentSource.values.capacity() <= 3);
}

// A scene nested deeper than any model needs is not walked to its end, and the import goes on.
void TestCollada::nodesNestedTooDeep()
{
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    QString nested = instanceGeometry(QStringLiteral("cube"), {{"sym", "mat"}});
    // Wraps the instance in 300 nodes, one inside the other, which puts it below the 256 levels
    // that are walked.
    for (int depth = 0; depth < 300; ++depth)
        nested = node(QStringLiteral("n%1").arg(depth), nested);
    d.scenes = QStringList{nested};
    // The binding of sym to mat sits in the innermost node and is never reached. A material whose
    // id is sym itself lets the block find its picture without that binding, so the part is still
    // expected.
    d.materials << material(QStringLiteral("sym"), QStringLiteral("eff"));
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));
    QVERIFY2(messages(capture, QtWarningMsg).contains(QStringLiteral("nodes nested deeper than 256")),
             qPrintable(messages(capture, QtWarningMsg)));
    QCOMPARE(modRows(f->m3d()).size(), 1);
}

void TestCollada::hostileDocuments_data()
{
    // A null reason marks a document that is still imported, and a null english one whose English
    // text is not checked. The log line must appear in either case.
    QTest::addColumn<Document>("document");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("logLine");

    const QString positions =
        "Les triangles du matériau \"sym\" ont des positions qui ne sont pas des nombres finis.";
    const QString positionsLog = "triangles sym: positions not finite, block not imported";
    const auto cube = [](const QString& geometry) {
        Document d = texturedCube();
        d.geometries = QStringList{geometry};
        return d;
    };
    // Each of these rows changes one number of one source and leaves the rest of the cube intact,
    // so a single bad value is enough to drop the whole block.
    QTest::newRow("inf in a position")
        << cube(cubeGeometryWithNumber("cube-pos", 4, "inf")) << 0 << positions
        << "The triangles of the material \"sym\" have positions that are not finite numbers."
        << positionsLog;
    QTest::newRow("-inf in a position")
        << cube(cubeGeometryWithNumber("cube-pos", 4, "-inf")) << 0 << positions << QString() << positionsLog;
    QTest::newRow("nan in a position")
        << cube(cubeGeometryWithNumber("cube-pos", 0, "nan")) << 0 << positions << QString() << positionsLog;
    // 1e39 is a sound double but lies above the largest float, about 3.4e38, so it turns infinite
    // when it is narrowed.
    QTest::newRow("a position no float holds")
        << cube(cubeGeometryWithNumber("cube-pos", 5, "1e39")) << 0 << positions << QString() << positionsLog;
    // Unlike 1e308 in unitMeter_data(), 1e300 times 3.28 is still a finite double, so the unit is
    // accepted. The scaled positions then exceed what a float holds, and the check has to come
    // after scaling.
    Document huge = texturedCube();
    huge.asset = unitAsset("1e300");
    QTest::newRow("a metre that takes positions beyond a float")
        << huge << 0 << positions << QString() << positionsLog;
    QTest::newRow("nan in a normal")
        << cube(cubeGeometryWithNumber("cube-nrm", 0, "nan")) << 0
        << "Les triangles du matériau \"sym\" ont des normales qui ne sont pas des nombres finis."
        << "The triangles of the material \"sym\" have normals that are not finite numbers."
        << "triangles sym: normals not finite, block not imported";
    QTest::newRow("inf in a texture coordinate")
        << cube(cubeGeometryWithNumber("cube-uv", 1, "inf")) << 0
        << "Les triangles du matériau \"sym\" ont des coordonnées de texture qui ne sont pas des nombres "
           "finis."
        << "The triangles of the material \"sym\" have texture coordinates that are not finite numbers."
        << "triangles sym: texture coordinates not finite, block not imported";
    Document sound = texturedCube();
    sound.geometries = QStringList{cubeGeometryWithNumber("cube-pos", 4, "nan"), cubeGeometry("second")};
    QTest::newRow("a hostile block beside a sound one")
        << sound << 1 << QString() << QString() << positionsLog;

    // A corner would be 2147483647 + 1 numbers long, one more than an int holds. The length must
    // not wrap to a negative value; the right result is that p holds no complete corner.
    QTest::newRow("an offset at the int limit")
        << cube(cubeGeometryWith(
               "cube", "sym",
               {{"VERTEX", "cube-vtx", 0}, {"NORMAL", "cube-nrm", 1}, {"TEXCOORD", "cube-uv", 2147483647}},
               usualCarries()))
        << 0 << "Le bloc triangles du matériau \"sym\" ne contient aucun triangle entier." << QString()
        << "triangles sym: count 12 but p holds 0 corners";
}

// Numbers and counts chosen to break the reader: each either stores sound parts or stores nothing
// and says why.
void TestCollada::hostileDocuments()
{
    QFETCH(Document, document);
    QFETCH(int, parts);
    QFETCH(QString, reason);
    QFETCH(QString, english);
    QFETCH(QString, logLine);
    picture(QStringLiteral("tex.png"));
    const QString path = writeDocument(document);
    CMessageCapture capture;
    CCollada(QStringLiteral("hangar")).createModelFromCollada(path);

    if (!logLine.isNull())
        QVERIFY2(capture.of(QtWarningMsg).contains(logLine), qPrintable(messages(capture, QtWarningMsg)));
    const QList<Row> rows = modRows(f->m3d());
    QCOMPARE(rows.size(), parts);
    for (const Row& r : rows) {
        QCOMPARE(r.nvtx, 36);
        // Looks at each stored float, also in the part that came through beside a bad block,
        // because one infinite or undefined value would be enough to spoil a part.
        for (const QByteArray& blob : {r.vtab, r.ntab, r.ttab}) {
            for (float v : floatsOf(blob))
                QVERIFY(std::isfinite(v));
        }
    }
    if (parts > 0) {
        // A block skipped beside a good one is told only in the log. The user sees the usual
        // summary and no warning box.
        QCOMPARE(f->prompts.count(QStringLiteral("warning")), 0);
        QCOMPARE(f->prompts.last(QStringLiteral("information"))->text,
                 summary(QStringLiteral("hangar"), parts, 1));
        return;
    }
    QCOMPARE(textureNames(f->m3d()), QStringList());
    QCOMPARE(f->prompts.count(QStringLiteral("information")), 0);
    QCOMPARE(f->prompts.count(QStringLiteral("warning")), 1);
    QCOMPARE(f->prompts.last(QStringLiteral("warning"))->text,
             "Le fichier " + path +
                 " ne contient aucune partie à importer : aucun objet n'a été créé.\nL'import ne lit que les "
                 "maillages en triangles texturés (des coordonnées de texture et une image pour le "
                 "matériau).\n" +
                 reason);
    if (english.isNull())
        return;
    QVERIFY(importInEnglish(path));
    QCOMPARE(modRows(f->m3d()).size(), 0);
    // Only the last line is compared here. The lines before it are checked in English by
    // storesNothing().
    QVERIFY2(f->prompts.last(QStringLiteral("warning"))->text.endsWith("\n" + english),
             qPrintable(f->prompts.last(QStringLiteral("warning"))->text));
}

void TestCollada::longMaterialChain_data()
{
    // The end column is what the last of the 100,000 materials points to, and file is the picture
    // that must come out, null when there is none.
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("file");
    QTest::newRow("to a picture") << "eff"
                                  << "tex.png";
    QTest::newRow("back to its start") << "m0" << QString();
    QTest::newRow("to nothing, then an older binding") << "nothing"
                                                       << "b.png";
}

// 100,000 materials that each name the next one as their effect: the chain is followed to its end
// and back, its cycle cut, without a call per link.
void TestCollada::longMaterialChain()
{
    QFETCH(QString, end);
    QFETCH(QString, file);
    // The reader's tables are filled by hand and not from a document, so the test covers the
    // lookup alone.
    CCollada reader(QStringLiteral("hangar"));
    const auto addImage = [&](const QString& effect, const QString& id, const QString& path) {
        auto* img = new Ximag;
        img->id = id;
        img->file = path;
        reader.images.insert(id, img);
        auto* eff = new Xeffc;
        eff->imageId = id;
        reader.effects.insert(effect, eff);
    };
    const auto addMaterial = [&](const QString& key, const QString& url, int kind) {
        auto* m = new Xmatr;
        m->kind = kind;
        m->url = url;
        reader.materials.insert(key, m);
    };
    addImage(QStringLiteral("eff"), QStringLiteral("img"), QStringLiteral("tex.png"));
    addImage(QStringLiteral("effB"), QStringLiteral("imgB"), QStringLiteral("b.png"));
    addMaterial(QStringLiteral("matB"), QStringLiteral("effB"), 8);
    // The older binding, tried only when the newer one gives no file.
    if (end == QLatin1String("nothing"))
        addMaterial(QStringLiteral("sym"), QStringLiteral("matB"), 2);
    // Entered last under the key sym, which makes it the newer binding and the first one tried;
    // the order of the two calls matters. With end "nothing" the search runs from m0 to m99999,
    // finds no effect there, comes back and takes the older path over matB and effB to b.png.
    addMaterial(QStringLiteral("sym"), QStringLiteral("m0"), 2);
    const int links = 100000;
    // Each material points to the next, and m99999 to the end column. With "m0" the chain closes
    // into a ring of 100,000 links that holds no picture, so the search has to remember where it
    // has been.
    for (int i = 0; i < links; ++i)
        addMaterial(QStringLiteral("m%1").arg(i), i + 1 < links ? QStringLiteral("m%1").arg(i + 1) : end, 8);
    QCOMPARE(reader.textureFileForMaterial(QStringLiteral("sym")), file);
}

void TestCollada::documentNestedTooDeep_data()
{
    // "<tag><tag>...</tag></tag>", levels deep.
    const auto nested = [](const QString& tag, int levels) {
        // Writes the opening tags in one run and the closing tags in another: with tag e and two
        // levels, "<e><e></e></e>".
        return QStringLiteral("<%1>").arg(tag).repeated(levels) +
               QStringLiteral("</%1>").arg(tag).repeated(levels);
    };
    QTest::addColumn<QString>("doctype"); // before the root
    QTest::addColumn<QString>("scene");   // beside the cube's node in the visual scene, 3 levels deep
    QTest::addColumn<QString>("extra");   // in an "extra" child of the root
    QTest::addColumn<QString>("reason");  // what the refusal ends with; empty when imported

    const QString tooDeep = QStringLiteral("des éléments sont imbriqués sur plus de 1000 niveaux");
    QTest::newRow("30,000 nodes in one another")
        << QString() << nested(QStringLiteral("node"), 30000) << QString() << tooDeep;
    QTest::newRow("undeclared prefixes 30,000 deep")
        << QString() << QString() << nested(QStringLiteral("x:e"), 30000) << tooDeep;
    // The DOM parser reads past a repeated attribute, where the stream reader stops.
    QTest::newRow("a repeated attribute, then 30,000 nodes")
        << QString() << "<node id=\"a\" id=\"b\"/>" + nested(QStringLiteral("node"), 30000) << QString()
        << tooDeep;
    // The DOM parser expands markup from an entity, 40,000 levels here; the stream reader refuses it.
    QTest::newRow("an entity of 1,000 open elements, named 40 times")
        << "<!DOCTYPE COLLADA [<!ENTITY a \"" + QStringLiteral("<e>").repeated(1000) + "\">]>" << QString()
        << QStringLiteral("&a;").repeated(40) + QStringLiteral("</e>").repeated(40000)
        << QStringLiteral("Invalid entity value.");
    // The root, "extra" and 999 more: one level too deep.
    QTest::newRow("1,001 levels") << QString() << QString() << nested(QStringLiteral("e"), 999) << tooDeep;
    // The root, "extra" and 998 more make exactly 1000, the deepest document that is still
    // imported. Its empty reason is what tells the test to expect a part.
    QTest::newRow("1,000 levels") << QString() << QString() << nested(QStringLiteral("e"), 998) << QString();
}

// The DOM parser would overflow the stack on such a document: it is refused before it is parsed,
// as a document that is not XML.
void TestCollada::documentNestedTooDeep()
{
    QFETCH(QString, doctype);
    QFETCH(QString, scene);
    QFETCH(QString, extra);
    QFETCH(QString, reason);
    picture(QStringLiteral("tex.png"));
    Document d = texturedCube();
    d.scenes << scene;
    if (!extra.isEmpty())
        d.asset = QStringLiteral("<extra>%1</extra>").arg(extra);
    const QString path = folder + QStringLiteral("/deep.dae");
    QVERIFY(writeText(path, d.xml().replace(QStringLiteral("?>\n<COLLADA"), "?>\n" + doctype + "<COLLADA")));
    CCollada(QStringLiteral("hangar")).createModelFromCollada(path);

    const bool imported = reason.isEmpty();
    QCOMPARE(modRows(f->m3d()).size(), imported ? 1 : 0);
    QCOMPARE(textureNames(f->m3d()).size(), imported ? 1 : 0);
    if (imported) {
        QCOMPARE(f->prompts.last(QStringLiteral("information"))->text,
                 summary(QStringLiteral("hangar"), 1, 1));
        return;
    }
    QCOMPARE(f->prompts.count(QStringLiteral("information")), 0);
    QCOMPARE(f->prompts.count(QStringLiteral("warning")), 1);
    const QString text = f->prompts.last(QStringLiteral("warning"))->text;
    // The column depends on where the reader gave up, so the text is checked up to that number and
    // again from the bracket after it.
    QVERIFY2(
        text.startsWith(
            QStringLiteral("Le fichier %1 n'est pas un document XML valide (ligne 2, colonne ").arg(path)),
        qPrintable(text));
    QVERIFY2(text.endsWith(") :\n" + reason), qPrintable(text));
}

void TestCollada::brokenFiles_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("lower-case root")
        << "<collada xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"/>"
        << "Le fichier {file} n'est pas un document Collada : son élément racine est \"collada\".";
    QTest::newRow("malformed XML") << "<COLLADA><library_images></COLLADA>"
                                   << "Le fichier {file} n'est pas un document XML valide (ligne 1, colonne";
    // Null content means that no file is written at all; an empty file would be a different case.
    QTest::newRow("missing file") << QString() << "Impossible d'ouvrir le fichier {file}.";
    // Entity a is ten letters, and each of the eight entities b to i names the one before it ten
    // times. &i; would therefore expand to 10 * 10^8 = 1,000,000,000 characters from a document of
    // well under a kilobyte.
    QString laughs = QStringLiteral("<!ENTITY a \"aaaaaaaaaa\">");
    for (char e = 'b'; e <= 'i'; ++e)
        laughs += QStringLiteral("<!ENTITY %1 \"%2\">")
                      .arg(QLatin1Char(e))
                      .arg(QStringLiteral("&%1;").arg(QLatin1Char(e - 1)).repeated(10));
    QTest::newRow("entities that expand to a gigabyte")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE COLLADA [" + laughs + "]>\n<COLLADA>&i;</COLLADA>"
        << "Le fichier {file} n'est pas un document XML valide (ligne ";
}

void TestCollada::brokenFiles()
{
    QFETCH(QString, content);
    QFETCH(QString, text);
    const QString path = folder + "/broken.dae";
    if (!content.isNull())
        QVERIFY(writeText(path, content));
    CCollada(QStringLiteral("hangar")).createModelFromCollada(path);

    QCOMPARE(modRows(f->m3d()).size(), 0);
    QCOMPARE(textureNames(f->m3d()), QStringList());
    QCOMPARE(f->prompts.count(QStringLiteral("information")), 0);
    QCOMPARE(f->prompts.count(QStringLiteral("warning")), 1);
    QCOMPARE(f->prompts.last(QStringLiteral("warning"))->title, QStringLiteral("Import Collada"));
    // Only the beginning is compared, because the messages about invalid XML go on with a position
    // and the parser's own words.
    QVERIFY2(f->prompts.last(QStringLiteral("warning"))->text.startsWith(text.replace("{file}", path)),
             qPrintable(f->prompts.last(QStringLiteral("warning"))->text));
}

void TestCollada::failedWriteStoresNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("writeBox");
    // The trigger refuses the second picture and lets HANGAR_0 through, so there is already a row
    // to take back when the write fails.
    QTest::newRow("last TEXTURE write") << "CREATE TRIGGER refuse BEFORE INSERT ON TEXTURE WHEN NEW.xname = "
                                           "'HANGAR_1' BEGIN SELECT RAISE(ABORT, "
                                           "'refused'); END"
                                        << "La texture HANGAR_1 n'a pas été ajoutée.";
    // Fires once one part of hangar is in MOD, so the textures and the first part have been
    // written when the second part is refused.
    QTest::newRow("second MOD write") << "CREATE TRIGGER refuse BEFORE INSERT ON MOD WHEN (SELECT count(*) "
                                         "FROM MOD WHERE name = 'hangar') = 1 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"
                                      << "Le modèle hangar n'a pas été ajouté.";
}

// A failed write rolls the whole import back: the old rows stay as they were.
void TestCollada::failedWriteStoresNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, writeBox);
    picture(QStringLiteral("tex.png"));
    picture(QStringLiteral("b.png"));
    CCollada(QStringLiteral("old")).createModelFromCollada(writeDocument(texturedCube(), "old.dae"));
    const QList<Row> before = modRows(f->m3d());
    QCOMPARE(before.size(), 1);
    // The trigger is created only after the old model has been stored. From here on it refuses the
    // one insert it was written for.
    QVERIFY(TestSql::exec(f->m3d(), trigger));
    // Drops the prompts of the first import, so the warnings collected below belong to the failed
    // one alone.
    f->prompts.asked.clear();

    Document d = texturedCube();
    d.images << image("imgB", "b.png");
    d.geometries << cubeGeometry("second");
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(d));

    const QList<Row> after = modRows(f->m3d());
    QCOMPARE(after.size(), 1);
    // The same rowid shows that the old part was left in place and not removed and written again.
    QCOMPARE(after.first().rowid, before.first().rowid);
    QCOMPARE(textureNames(f->m3d()), QStringList{"OLD_0"});
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->title, QStringLiteral("SQL Error"));
    QStringList warnings;
    for (const CPromptRecorder::Asked& a : f->prompts.asked) {
        if (a.what == QLatin1String("warning"))
            warnings << a.text;
    }
    // Two warning boxes in this order: first the row that could not be written, then the notice
    // that the import was cancelled. The box titled "SQL Error" is of the information kind and so
    // is not in this list.
    QCOMPARE(warnings,
             (QStringList{writeBox, "L'import de l'objet hangar a été annulé : rien n'a été enregistré."}));
}

// A name that is already a model asks first: No leaves it, Yes replaces it whole, its outline
// included.
void TestCollada::reimport()
{
    picture(QStringLiteral("tex.png"));
    const QString path = writeDocument(texturedCube());
    CCollada(QStringLiteral("hangar")).createModelFromCollada(path);
    // Adds an outline by hand, a row of the same name with lod 255, so the model has two rows. The
    // replacement is expected to remove both and leave one.
    QVERIFY(TestSql::exec(
        f->m3d(), QStringLiteral("INSERT INTO MOD (name, Type, tsp, ntex, ftop, fbot, lod, nvtx, nind) "
                                 "VALUES ('hangar', 1, 0, '', 0, 0, 255, 0, 0)")));
    const QList<Row> before = modRows(f->m3d());
    QCOMPARE(before.size(), 2);

    f->prompts.asked.clear();
    f->prompts.buttons.enqueue(QMessageBox::No);
    CCollada(QStringLiteral("hangar")).createModelFromCollada(path);
    const CPromptRecorder::Asked* question = f->prompts.last(QStringLiteral("question"));
    QVERIFY(question);
    QCOMPARE(question->title, QStringLiteral("Import Collada"));
    QCOMPARE(question->text,
             QStringLiteral("Le modèle hangar existe déjà dans la base M3D.\nVoulez vous le remplacer ?"));
    QCOMPARE(question->defaultButton, QMessageBox::No);
    // The question must be the only prompt: after No there is no summary and no warning.
    QCOMPARE(f->prompts.asked.size(), 1);
    QCOMPARE(modRows(f->m3d()).size(), 2);

    f->prompts.buttons.enqueue(QMessageBox::Yes);
    CCollada(QStringLiteral("hangar")).createModelFromCollada(path);
    const QList<Row> after = modRows(f->m3d());
    // The new part alone: no second part, no outline.
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().lod, 0);
    // The name is listed once, so the texture of the first import has been replaced and not
    // refused as belonging to another model.
    QCOMPARE(textureNames(f->m3d()), QStringList{"HANGAR_0"});
    QCOMPARE(f->prompts.last(QStringLiteral("information"))->text, summary(QStringLiteral("hangar"), 1, 1));

    // A replacement that would store nothing keeps the model.
    Document untextured = texturedCube();
    // The material of this cube leads to no picture, so the import has no part to offer. The user
    // has said Yes, but the old model may go only when there is something to put in its place.
    untextured.geometries = QStringList{cubeGeometry("cube", "nothing")};
    f->prompts.buttons.enqueue(QMessageBox::Yes);
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(untextured, "untextured.dae"));
    QCOMPARE(modRows(f->m3d()).size(), 1);
    // Still the part written by the earlier Yes, so it was not deleted first and restored from the
    // new file.
    QCOMPARE(modRows(f->m3d()).first().rowid, after.first().rowid);
}

void TestCollada::textureNameOfAnotherModel()
{
    picture(QStringLiteral("tex.png"), Qt::red);
    // HANGAR and hangar are two different model names, but texture names are in capitals, so both
    // lead to HANGAR_0.
    CCollada(QStringLiteral("HANGAR")).createModelFromCollada(writeDocument(texturedCube(), "first.dae"));
    const QByteArray firstPicture =
        TestSql::scalar(f->m3d(), QStringLiteral("SELECT tex FROM TEXTURE")).toByteArray();
    // The same file is now blue. If the second import had overwritten the texture, its bytes would
    // no longer be those of the red picture kept above.
    picture(QStringLiteral("tex.png"), Qt::blue);
    f->prompts.asked.clear();
    CCollada(QStringLiteral("hangar")).createModelFromCollada(writeDocument(texturedCube()));

    QCOMPARE(modRows(f->m3d()).size(), 1);
    QCOMPARE(TestSql::scalar(f->m3d(), QStringLiteral("SELECT tex FROM TEXTURE")).toByteArray(),
             firstPicture);
    QCOMPARE(f->prompts.count(QStringLiteral("information")), 0);
    QCOMPARE(f->prompts.last(QStringLiteral("warning"))->text,
             QStringLiteral(
                 "La texture HANGAR_0 est déjà utilisée par le modèle HANGAR.\nChoisissez un autre nom pour "
                 "l'objet hangar."));
}

void TestCollada::textureNameTooLong()
{
    picture(QStringLiteral("tex.png"));
    // 31 letters and "_0" make 33 characters, one more than a texture name may have.
    // proposedName() would cut such a name to 28, but a typed name does not pass through that cut,
    // so the import has to check the length itself.
    const QString name(31, QLatin1Char('n'));
    CCollada(name).createModelFromCollada(writeDocument(texturedCube()));
    QCOMPARE(modRows(f->m3d()).size(), 0);
    QCOMPARE(textureNames(f->m3d()), QStringList());
    QCOMPARE(f->prompts.last(QStringLiteral("warning"))->text,
             QStringLiteral("Le nom %1 est trop long : le nom de texture %2 dépasse 32 caractères.")
                 .arg(name, name.toUpper() + "_0"));
}

// Makes the main function with an application object, which the tests need for the main window and
// its button. The .moc include after it is required because the class with Q_OBJECT is defined in
// a .cpp file.
QTEST_MAIN(TestCollada)
#include "tst_collada.moc"
