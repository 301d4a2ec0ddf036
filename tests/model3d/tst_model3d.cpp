/*
 * Exercises CModel3D against real MOD and TEXTURE tables, with a fixture built before each test
 * run and deleted after it. The reading tests insert raw rows first and then construct a part from
 * the rowid, because the constructor does the loading. The writing tests fill a part, call
 * writeModel3D() and read the rows back with plain SQL. Results are judged by the part's fields,
 * by the boxes recorded in f->prompts and by the log lines held by a CMessageCapture, which has to
 * exist before the call whose messages it should collect.
 */
#include "cmessagecapture.h"
#include "cmodel3d.h"
#include "cmodelfixture.h"
#include "csceneryglobalvar.h"
#include "testsql.h"

#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Packs the values as little-endian whatever the host's byte order. T must be four bytes wide: the
// blob is sized and stepped by 4, so a narrower type would leave uninitialized bytes and a wider
// one would write past the end. Two qint32 values 1 and 2 give 01000000 02000000.
template <typename T> QByteArray blobOf(const QVector<T>& values)
{
    QByteArray blob(values.size() * 4, Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian(values[i], blob.data() + 4 * i);
    return blob;
}

// A null pointer gives an empty vector, so a comparison with expected values fails cleanly instead
// of crashing. The count is not checked against the real array.
QVector<float> arrayOf(const float* values, int count)
{
    return values ? QVector<float>(values, values + count) : QVector<float>();
}

// One MOD row with raw counts and blobs; its rowid.
qint64 insertPart(const QSqlDatabase& db, const QString& name, int nvtx, int nind, const QByteArray& vtab,
                  const QByteArray& ntab, const QByteArray& ttab, const QByteArray& xtab,
                  const QString& ntex = QStringLiteral("T"), int type = 1, int tsp = 0, double ftop = 0,
                  double fbot = 0, int lod = 0)
{
    // The bound values follow the column order of the statement, not the parameter order, where
    // the counts and blobs come before ntex.
    if (!TestSql::exec(
            db,
            QStringLiteral("INSERT INTO MOD (name, Type, tsp, ntex, ftop, fbot, lod, nvtx, nind, vtab, "
                           "ntab, ttab, xtab) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {name, type, tsp, ntex, ftop, fbot, lod, nvtx, nind, vtab, ntab, ttab, xtab}))
        return -1;
    // Relies on the row just added having the largest rowid, as SQLite normally assigns it.
    return TestSql::scalar(db, QStringLiteral("SELECT max(rowid) FROM MOD")).toLongLong();
}

// The size and the blob go in unchecked, so a test can store a width and height that contradict
// the number of bytes.
bool insertTexture(const QSqlDatabase& db, const QString& xname, int wd, int ht, const QByteArray& tex)
{
    return TestSql::exec(db, QStringLiteral("INSERT INTO TEXTURE (xname, wd, ht, tex) VALUES (?, ?, ?, ?)"),
                         {xname, wd, ht, tex});
}

// A good part of three vertices and one triangle.
struct RawPart
{
    // Counts and blobs agree: 3 vertices take 3 * 3 * 4 = 36 bytes in vtab and in ntab and 3 * 2 *
    // 4 = 24 in ttab, and 3 indices take 12 in xtab. The damaged rows spoil one field each and
    // need the rest to stay consistent.
    int nvtx = 3;
    int nind = 3;
    QByteArray vtab = blobOf<float>({1, 2, 3, 4, 5, 6, 7, 8, 9});
    QByteArray ntab = blobOf<float>({0, 0, 1, 0, 0, 1, 0, 0, 1});
    QByteArray ttab = blobOf<float>({0, 0, 1, 0, 1, 1});
    QByteArray xtab = blobOf<qint32>({0, 1, 2});
};

} // namespace

// Lets a RawPart travel through addColumn() and QFETCH inside a QVariant. The macro has to stand
// outside any namespace and after the complete type.
Q_DECLARE_METATYPE(RawPart)

class TestModel3D : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and once per data row for
    // those with a _data slot.
    void init();
    void cleanup();

    void defaultPart();
    void readNegatesXAndV();
    void readsTextureIgnoringAlpha();
    void writeModel3D_data();
    void writeModel3D();
    void writeFailure();
    void writeRefusesMissingArrays();
    void missingRowid();
    void failingRowidStatement();
    void missingTexture_data();
    void missingTexture();
    void damagedRows_data();
    void damagedRows();
    void loadImage();

private:
    // Owned by the test object from init() to cleanup(), and null between runs.
    CModelFixture* f = nullptr;
};

void TestModel3D::init()
{
    // Tests count on starting from fresh tables: one expects exactly two rows in MOD and others
    // drop the table. If the check below fails, Qt Test does not run the test function.
    f = new CModelFixture;
    QVERIFY(f->valid);
}

void TestModel3D::cleanup()
{
    delete f;
    f = nullptr;
}

void TestModel3D::defaultPart()
{
    // Without a rowid the part gets placeholder names, zero counts and null arrays.
    CModel3D part;
    QCOMPARE(part.name, QStringLiteral("name"));
    QCOMPARE(part.ntex, QStringLiteral("texture"));
    QCOMPARE(part.nvtx, 0);
    QCOMPARE(part.nind, 0);
    QCOMPARE(part.Type, 0);
    QVERIFY(!part.vertices && !part.normals && !part.texCoords && !part.indices);
    QVERIFY(part.texture.isNull());
    QVERIFY(!part.parent());
}

void TestModel3D::readNegatesXAndV()
{
    const QByteArray vtab = blobOf<float>({1, 2, 3, 4, 5, 6});
    const QByteArray ttab = blobOf<float>({0.25f, 0.5f, 0.75f, 1});
    // The scalar fields get distinct, non-zero values so that a mixed-up column would show. The
    // indices stay below the vertex count of 2, otherwise the row would be rejected as damaged.
    const qint64 rowid =
        insertPart(f->m3d(), QStringLiteral("M.SMF"), 2, 3, vtab, blobOf<float>({0, 0, 1, 0, 0, 1}), ttab,
                   blobOf<qint32>({0, 1, 0}), QStringLiteral("T"), 7, 1, 2.5, -1.5, 3);
    QVERIFY(rowid > 0);
    // Without this row the constructor would raise a missing-texture warning and the check for no
    // prompts would fail.
    QVERIFY(insertTexture(f->m3d(), QStringLiteral("T"), 1, 1, QByteArray::fromHex("00FF00FF")));

    CModel3D part(static_cast<int>(rowid));
    QVERIFY(f->prompts.asked.isEmpty());
    QCOMPARE(part.name, QStringLiteral("M.SMF"));
    QCOMPARE(part.ntex, QStringLiteral("T"));
    QCOMPARE(part.Type, 7);
    QCOMPARE(part.tsp, qint16(1));
    QCOMPARE(part.ftop, 2.5f);
    QCOMPARE(part.fbot, -1.5f);
    QCOMPARE(part.lod, 3);
    QCOMPARE(part.nvtx, 2);
    QCOMPARE(part.nind, 3);
    // In each vertex only x changes sign, so 1 and 4 become -1 and -4. In each texture pair only
    // the second value does, so 0.5 becomes -0.5.
    QCOMPARE(arrayOf(part.vertices, 6), QVector<float>({-1, 2, 3, -4, 5, 6}));
    QCOMPARE(arrayOf(part.texCoords, 4), QVector<float>({0.25f, -0.5f, 0.75f, -1}));
    QCOMPARE(arrayOf(part.normals, 6), QVector<float>({0, 0, 1, 0, 0, 1}));
    QCOMPARE(QVector<qint32>(part.indices, part.indices + 3), QVector<qint32>({0, 1, 0}));
    // The blobs keep the stored values; only the arrays are negated.
    QCOMPARE(part.vtab, vtab);
    QCOMPARE(part.ttab, ttab);
    QCOMPARE(part.texture.size(), QSize(1, 1));
}

void TestModel3D::readsTextureIgnoringAlpha()
{
    const qint64 rowid = insertPart(f->m3d(), QStringLiteral("M"), 3, 3, RawPart().vtab, RawPart().ntab,
                                    RawPart().ttab, RawPart().xtab, QStringLiteral("RG"));
    // Four bytes per pixel, in the order blue, green, red, alpha. The first pixel has an alpha
    // byte of 80 and must still come out as fully opaque red.
    QVERIFY(insertTexture(f->m3d(), QStringLiteral("RG"), 2, 1, QByteArray::fromHex("0000FF8000FF00FF")));
    CModel3D part(static_cast<int>(rowid));
    QVERIFY(f->prompts.asked.isEmpty());
    QCOMPARE(part.texture.size(), QSize(2, 1));
    QCOMPARE(part.texture.format(), QImage::Format_RGB32);
    QCOMPARE(part.texture.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(part.texture.pixel(1, 0), qRgb(0, 255, 0));
}

void TestModel3D::writeModel3D_data()
{
    QTest::addColumn<int>("nvtx");
    QTest::addColumn<QVector<qint32>>("indices");
    QTest::addColumn<QVector<int>>("sizes");
    // The sizes are the bytes expected in vtab, ntab, ttab and xtab, in that order; four vertices
    // and six indices give 48, 48, 32 and 24. Each index list must begin with 1, because the test
    // checks the first stored index against that value.
    QTest::newRow("one triangle") << 3 << QVector<qint32>{1, 2, 0} << QVector<int>{36, 36, 24, 12};
    QTest::newRow("two triangles sharing an edge")
        << 4 << QVector<qint32>{1, 2, 0, 0, 2, 3} << QVector<int>{48, 48, 32, 24};
}

void TestModel3D::writeModel3D()
{
    QFETCH(int, nvtx);
    QFETCH(QVector<qint32>, indices);
    QFETCH(QVector<int>, sizes);
    QVector<float> vertices;
    QVector<float> normals;
    QVector<float> texCoords;
    for (int i = 0; i < nvtx; ++i) {
        // Vertex 0 is (1, 2, 3) and vertex 1 is (4, 5, 6). The stored bytes of vertex 0 are
        // compared further down, so this formula and that hex string belong together.
        vertices << float(3 * i + 1) << float(3 * i + 2) << float(3 * i + 3);
        normals << 0 << 0 << 1;
        texCoords << 0.5f << 0.25f;
    }
    CModel3D part;
    part.name = QStringLiteral("X.SMF");
    part.ntex = QStringLiteral("X.RAW");
    part.setArrays(vertices, normals, texCoords, indices);
    // None of these is stored: a written part is always lod 0 of category 1.
    part.Type = 7;
    part.tsp = 2;
    part.ftop = 3;
    part.fbot = 4;
    part.lod = 2;
    CMessageCapture capture;
    // Writing twice shows that a second write adds another row of the same name instead of
    // replacing the first. Hence each log line is expected twice and the table must hold two rows.
    QVERIFY(part.writeModel3D());
    QVERIFY(part.writeModel3D());
    QVERIFY(f->prompts.asked.isEmpty());
    const QStringList debug = capture.of(QtDebugMsg);
    const int nind = indices.size();
    for (const QString& line : {QStringLiteral("blobVtab %1 %2").arg(nvtx).arg(sizes[0]),
                                QStringLiteral("blobNtab %1 %2").arg(nvtx).arg(sizes[1]),
                                QStringLiteral("blobTtab %1 %2").arg(nvtx).arg(sizes[2]),
                                QStringLiteral("blobXtab %1 %2").arg(nind).arg(sizes[3]),
                                QStringLiteral("Le modèle X.SMF été ajouté.")})
        QVERIFY2(debug.count(line) == 2, qPrintable(line + " in " + debug.join(" | ")));

    QSqlQuery q(f->m3d());
    QVERIFY(q.exec(
        QStringLiteral("SELECT name, Type, tsp, ntex, ftop, fbot, lod, nvtx, nind, vtab, ntab, ttab, xtab "
                       "FROM MOD ORDER BY rowid")));
    // Counted so that an empty result, which would skip every check in the loop, still fails at
    // the end.
    int rows = 0;
    while (q.next()) {
        ++rows;
        QCOMPARE(q.value(0).toString(), QStringLiteral("X.SMF"));
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toString(), QStringLiteral("X.RAW"));
        QCOMPARE(q.value(4).toDouble(), 0.0);
        QCOMPARE(q.value(5).toDouble(), 0.0);
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(q.value(7).toInt(), nvtx);
        QCOMPARE(q.value(8).toInt(), nind);
        // Columns 9 to 12 are the four blobs, in the same order as the sizes.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(q.value(9 + i).toByteArray().size(), sizes[i]);
        // These are the floats 1, 2 and 3 in little-endian form. The row keeps x with the sign
        // given to setArrays(), while reading a row negates it.
        QCOMPARE(q.value(9).toByteArray().left(12).toHex(), QByteArray("0000803f0000004000004040"));
        QCOMPARE(q.value(12).toByteArray().left(4).toHex(), QByteArray("01000000"));
        QCOMPARE(q.value(12).toByteArray(), blobOf(indices));
    }
    QCOMPARE(rows, 2);
}

void TestModel3D::writeFailure()
{
    QVERIFY(TestSql::exec(f->m3d(), QStringLiteral("DROP TABLE MOD")));
    CModel3D part;
    part.name = QStringLiteral("X.SMF");
    // One vertex with matching arrays and no indices, so the part itself is complete and the
    // failure comes from the dropped table. It must produce both the SQL error box and a warning
    // naming the model.
    part.setArrays({1, 2, 3}, {0, 0, 1}, {0, 0}, {});
    QVERIFY(!part.writeModel3D());
    QCOMPARE(f->prompts.count(QStringLiteral("information")), 1);
    QCOMPARE(f->prompts.asked.first().title, QStringLiteral("SQL Error"));
    const auto* warning = f->prompts.last(QStringLiteral("warning"));
    QVERIFY(warning);
    QCOMPARE(warning->title, QStringLiteral("Erreur"));
    QCOMPARE(warning->text, QStringLiteral("Le modèle X.SMF n'a pas été ajouté."));
}

void TestModel3D::writeRefusesMissingArrays()
{
    // A part whose counts promise arrays it does not have writes nothing.
    CModel3D empty;
    // Setting the count alone leaves all four array pointers null.
    empty.nvtx = 5;
    QVERIFY(!empty.writeModel3D());
    QCOMPARE(f->prompts.count(QStringLiteral("warning")), 1);
    QCOMPARE(TestSql::scalar(f->m3d(), QStringLiteral("SELECT count(*) FROM MOD")).toInt(), 0);
}

void TestModel3D::missingRowid()
{
    CMessageCapture capture;
    // The table is empty, so the statement succeeds but yields no row. That gives a warning,
    // unlike a failing statement, which gives an information box.
    CModel3D part(9999);
    QCOMPARE(f->prompts.asked.size(), 1);
    QCOMPARE(f->prompts.asked.first().what, QStringLiteral("warning"));
    QCOMPARE(f->prompts.asked.first().title, QStringLiteral("Erreur SQL"));
    QCOMPARE(f->prompts.asked.first().text,
             QStringLiteral("Impossible de trouver l'objet 9999 dans la base de donnée ") +
                 f->settings->connM3D);
    QVERIFY(capture.of(QtWarningMsg)
                .contains(QStringLiteral("Object %1%2 not found")
                              .arg(f->settings->M3DDB.path(), f->settings->connM3D)));
    // The name is empty here, not the placeholder that the default constructor sets.
    QVERIFY(part.name.isEmpty());
    QCOMPARE(part.nvtx, 0);
    QCOMPARE(part.nind, 0);
    QVERIFY(!part.vertices && !part.indices);
    QVERIFY(part.texture.isNull());
}

void TestModel3D::failingRowidStatement()
{
    // Only a statement that fails shows the SQL error box; nothing claims the row is missing.
    QVERIFY(TestSql::exec(f->m3d(), QStringLiteral("DROP TABLE MOD")));
    CModel3D part(1);
    QCOMPARE(f->prompts.asked.size(), 1);
    QCOMPARE(f->prompts.asked.first().what, QStringLiteral("information"));
    QCOMPARE(f->prompts.asked.first().title, QStringLiteral("SQL Error"));
    QCOMPARE(part.nvtx, 0);
    QVERIFY(!part.vertices);
    QVERIFY(part.texture.isNull());
}

void TestModel3D::missingTexture_data()
{
    QTest::addColumn<int>("wd");
    QTest::addColumn<int>("ht");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("row");
    QTest::newRow("no row") << 2 << 2 << 16 << false;
    // A 2 x 2 texture needs 2 * 2 * 4 = 16 bytes.
    QTest::newRow("tex short by a byte") << 2 << 2 << 15 << true;
    QTest::newRow("zero width") << 0 << 2 << 16 << true;
    QTest::newRow("negative height") << 2 << -2 << 16 << true;
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a size computed that way would make
    // the 16 bytes look sufficient.
    QTest::newRow("size overflowing 32 bits") << 65536 << 65536 << 16 << true;
    // The product of the sides still fits in a signed 64-bit integer, but four times that product
    // does not.
    QTest::newRow("sides at the int limit") << 2147483647 << 2147483647 << 16 << true;
    // The blob has exactly the right length, so only the limit on the side can refuse it.
    QTest::newRow("a side above 8192") << 8193 << 1 << 8193 * 4 << true;
}

void TestModel3D::missingTexture()
{
    QFETCH(int, wd);
    QFETCH(int, ht);
    QFETCH(int, bytes);
    QFETCH(bool, row);
    const RawPart raw;
    const qint64 rowid = insertPart(f->m3d(), QStringLiteral("M"), raw.nvtx, raw.nind, raw.vtab, raw.ntab,
                                    raw.ttab, raw.xtab, QStringLiteral("SKIN.RAW"));
    if (row)
        QVERIFY(insertTexture(f->m3d(), QStringLiteral("SKIN.RAW"), wd, ht, QByteArray(bytes, '\x7f')));
    CMessageCapture capture;
    CModel3D part(static_cast<int>(rowid));
    QCOMPARE(f->prompts.asked.size(), 1);
    QCOMPARE(f->prompts.asked.first().what, QStringLiteral("warning"));
    QCOMPARE(f->prompts.asked.first().title, QStringLiteral("Erreur SQL"));
    QCOMPARE(f->prompts.asked.first().text,
             QStringLiteral("Impossible de trouver la texture SKIN.RAW dans la base de donnée ") +
                 f->settings->connM3D);
    QVERIFY(capture.of(QtWarningMsg)
                .contains(QStringLiteral("CModel3D::CModel3D Texture %1%2 not found")
                              .arg(f->settings->M3DDB.path(), f->settings->connM3D)));
    // Sizes above the limit must also log a refusal with the dimensions, besides the "not found"
    // line common to all rows.
    if (wd > CModel3D::kMaxImageSide || ht > CModel3D::kMaxImageSide)
        QVERIFY(capture.of(QtWarningMsg)
                    .contains(QStringLiteral("CModel3D::readTexture : texture SKIN.RAW refused, size %1 x %2")
                                  .arg(wd)
                                  .arg(ht)));
    QVERIFY(part.texture.isNull());
    // A missing or refused texture costs only the image; the geometry is still loaded, with x
    // negated as usual.
    QCOMPARE(part.nvtx, 3);
    QCOMPARE(arrayOf(part.vertices, 3), QVector<float>({-1, 2, 3}));
}

void TestModel3D::damagedRows_data()
{
    QTest::addColumn<RawPart>("raw");
    RawPart p;
    // Leaves 35 of the 36 bytes that three vertices need. Each case starts again from a good
    // RawPart so that it has a single defect.
    p.vtab.chop(1);
    QTest::newRow("short vtab") << p;
    p = RawPart();
    p.ntab.chop(4);
    QTest::newRow("short ntab") << p;
    p = RawPart();
    p.ttab.chop(4);
    QTest::newRow("short ttab") << p;
    p = RawPart();
    p.xtab.chop(1);
    QTest::newRow("short xtab") << p;
    p = RawPart();
    // With three vertices the valid indices are 0 to 2, so 3 is the first one out of range.
    p.xtab = blobOf<qint32>({0, 1, 3});
    QTest::newRow("index at nvtx") << p;
    p = RawPart();
    p.xtab = blobOf<qint32>({0, -1, 2});
    QTest::newRow("negative index") << p;
    p = RawPart();
    p.nvtx = -3;
    QTest::newRow("negative nvtx") << p;
    p = RawPart();
    p.nind = -3;
    QTest::newRow("negative nind") << p;
    p = RawPart();
    // 2147483647 vertices at 12 bytes each wrap to -12 in 32 bits, a length that any blob would
    // seem to satisfy.
    p.nvtx = 0x7fffffff;
    QTest::newRow("huge nvtx") << p;
}

void TestModel3D::damagedRows()
{
    QFETCH(RawPart, raw);
    // insertPart() names texture "T" by default; a valid one keeps a missing-texture box from
    // blurring the result.
    QVERIFY(insertTexture(f->m3d(), QStringLiteral("T"), 1, 1, QByteArray(4, '\0')));
    const qint64 rowid = insertPart(f->m3d(), QStringLiteral("DAMAGED.SMF"), raw.nvtx, raw.nind, raw.vtab,
                                    raw.ntab, raw.ttab, raw.xtab);
    CMessageCapture capture;
    CModel3D part(static_cast<int>(rowid));
    // Damage is reported in the log only, by one warning naming the model and rowid. One bad field
    // empties the whole part: both counts are zero and all four arrays null.
    QVERIFY(f->prompts.asked.isEmpty());
    QCOMPARE(part.nvtx, 0);
    QCOMPARE(part.nind, 0);
    QVERIFY(!part.vertices && !part.normals && !part.texCoords && !part.indices);
    const QStringList warnings = capture.of(QtWarningMsg);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QStringLiteral("model DAMAGED.SMF (rowid %1)").arg(rowid)),
             qPrintable(warnings.first()));
}

void TestModel3D::loadImage()
{
    QTemporaryDir dir;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    const QString png = dir.filePath(QStringLiteral("x.png"));
    QVERIFY(picture.save(png, "PNG"));
    const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
    {
        QFile file(notPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
    }
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    // One pixel above the limit of 8192 in width, with a height of 1 to keep the image small.
    QVERIFY(QImage(8193, 1, QImage::Format_RGB32).save(wide, "PNG"));

    CModel3D part;
    QVERIFY(part.loadImage(png));
    // A texture loaded from a file is ARGB32, whereas one read from the database is RGB32.
    QCOMPARE(part.texture.format(), QImage::Format_ARGB32);
    QCOMPARE(part.texture.size(), QSize(3, 2));
    QCOMPARE(part.texture.pixel(2, 1), qRgb(10, 20, 30));

    // The part still holds the good picture when the first refused file is tried, so the null
    // check proves that a failed load drops the old texture. A new capture per file keeps the
    // count at one warning each.
    for (const QString& refused : {notPicture, wide}) {
        CMessageCapture capture;
        QVERIFY(!part.loadImage(refused));
        QVERIFY(part.texture.isNull());
        const QStringList warnings = capture.of(QtWarningMsg);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(refused), qPrintable(warnings.first()));
        if (refused == wide)
            QVERIFY2(warnings.first().contains(QLatin1String("8193 x 1")), qPrintable(warnings.first()));
    }
}

QTEST_MAIN(TestModel3D)
#include "tst_model3d.moc"
