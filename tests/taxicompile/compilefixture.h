/*
 * Couples a demo airport on its TXY connection with a drawable plan scene, so that a test can
 * draw, compile or export, and then compare what was stored. Items placed in the plan's scene go
 * through the compiler into Light and Pave, and the row readers turn those tables into strings
 * that compare with one equality check. The free functions undo or verify single steps: decoding
 * blobs, measuring triangles, seeding the four exported tables and naming the output file.
 * Everything works on the one connection named in the settings, so the tests see exactly what the
 * program wrote.
 */
#pragma once

#include "../taxiitems/planfixture.h"

#include "cairport.h"
#include "cairportfixture.h"
#include "capron.h"
#include "ctaxicompiler.h"
#include "testsql.h"

#include <QDataStream>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QtTest>

// The fixtures and helpers of the compile and taxiway export tests.

constexpr qint64 kClock = 1386500000; // 8 December 2013
inline const QString kKey = QStringLiteral("LFPG");

// The demo airport on its TXY database, with a project folder and the plan's scene rectangle.
class Fixture : public CAirportFixture
{
public:
    Fixture() : CAirportFixture(kClock)
    {
        // The project folder lies inside the temporary install, so a listing of the install root
        // also shows what an export wrote.
        settings->dirProject.setPath(install.path(QStringLiteral("projects")));
        setTaxiwayDefaults(settings);
        airport->selectAirportData(kKey);
        // selectAirportData sets the reference point of the airport; the figures use (0, 0).
        setTaxiwayDefaults(settings);
        // Centred on (0, 0) with a half width of 30000, which matches the Frame{-30000, 30000,
        // ...} that other tests write out by hand.
        plan.scene.setSceneRect(-30000, -30000, 60000, 60000);
    }

    QSqlDatabase txy() const { return QSqlDatabase::database(settings->connTXY); }
    bool exec(const QString& sql, const QVariantList& values = {})
    {
        return TestSql::exec(txy(), sql, values);
    }

    // Every stored Light and Pave row, all airports, in table order.
    QStringList stored()
    {
        // The key stands between two bars so that a caller can pick an airport's rows by searching
        // for "|LFPG|". Blobs become lower-case hex, which makes a changed byte visible in the
        // string.
        QStringList rows = TestSql::column(
            txy(),
            QStringLiteral("SELECT 'Light|' || aKey || '|' || Type || '|' || Txtr || '|' || sCol || '|' || "
                           "sPm1 || '|' || sPm2 || '|' || Nbs || '|' || lower(hex(vTab)) FROM Light "
                           "ORDER BY rowid"));
        rows << TestSql::column(txy(),
                                QStringLiteral("SELECT 'Pave|' || aKey || '|' || Type || '|' || aUse || "
                                               "'|' || Nbvt || '|' || lower(hex(vTab)) FROM Pave ORDER BY "
                                               "rowid"));
        return rows;
    }

    // Rows of another airport and an older compile of this one.
    bool addOldRows()
    {
        // This airport's row goes in first in each table, so on empty tables it gets rowid 1;
        // rowsInOrder relies on that to skip it. The four blobs differ, so no row can pass for
        // another.
        return exec(QStringLiteral("INSERT INTO Light VALUES(?, 1, 0, 3, 0, 0, 1, x'01')"), {kKey}) &&
               exec(QStringLiteral("INSERT INTO Pave VALUES(?, 1, 1, 3, x'02')"), {kKey}) &&
               exec(QStringLiteral("INSERT INTO Light VALUES('OTHER', 1, 0, 4, 0, 0, 1, x'03')")) &&
               exec(QStringLiteral("INSERT INTO Pave VALUES('OTHER', 2, 1, 3, x'04')"));
    }

    bool compile()
    {
        // The deletion is handed over as a callback and runs only if the compiler calls it. It
        // stops at the first failing deleteData and reports false.
        return CTaxiCompiler::compile(
            &plan.scene, settings->cosRefLat, settings->connTXY, kKey, kKey,
            [this] { return airport->deleteData(kKey, 10) && airport->deleteData(kKey, 11); });
    }

    // One edge between two nodes, with everything on, and a triangle apron: every collection filled.
    void buildFullPlan()
    {
        CNode* a = plan.node(QPointF(0, 0));
        CNode* b = plan.node(QPointF(600, 0));
        plan.edge(a, b);
        plan.settle();
        apron({QPointF(1000, 1000), QPointF(1300, 1000), QPointF(1300, 1200)});
    }

    CApron* apron(std::initializer_list<QPointF> corners)
    {
        auto* a = new CApron;
        for (const QPointF& p : corners)
            a->addVertex(p);
        // The scene takes ownership of the apron; the returned pointer is only borrowed. Corners
        // are in the item's own coordinates, so a later setPos shifts them all.
        plan.scene.addItem(a);
        return a;
    }

    // Declared last: its items go before the settings object.
    Plan plan;
};

// The vertices of a blob: five floats each.
inline QVector<QVector<float>> vertices(const QByteArray& blob)
{
    QDataStream in(blob);
    // Both settings are needed: QDataStream defaults to big-endian and to double precision, which
    // would take eight bytes for each value instead of four.
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    QVector<QVector<float>> out;
    while (!in.atEnd()) {
        QVector<float> v(5);
        for (float& value : v)
            in >> value;
        out << v;
    }
    return out;
}

// Signed area, half the cross product of two consecutive sides. With y pointing south it is
// positive for clockwise on the map: (0,0), (100,0), (100,100) gives 100 * 100 / 2 = 5000.
inline double area(const CTaxiCompiler::Triangle& t)
{
    return ((t[1].x() - t[0].x()) * (t[2].y() - t[1].y()) - (t[1].y() - t[0].y()) * (t[2].x() - t[1].x())) /
           2;
}

// Strict test: a point on a side belongs to no triangle, and a triangle with negative area
// contains nothing.
inline bool inside(const CTaxiCompiler::Triangle& t, const QPointF& p)
{
    const auto side = [](const QPointF& a, const QPointF& b, const QPointF& q) {
        return (b.x() - a.x()) * (q.y() - a.y()) - (b.y() - a.y()) * (q.x() - a.x());
    };
    return side(t[0], t[1], p) > 0 && side(t[1], t[2], p) > 0 && side(t[2], t[0], p) > 0;
}

// The plain fan from the first corner: n corners give n - 2 triangles, a square (0,1,2) and
// (0,2,3). Fewer than three corners give none.
inline QVector<CTaxiCompiler::Triangle> fanOf(const QPolygonF& q)
{
    QVector<CTaxiCompiler::Triangle> out;
    for (int i = 1; i + 1 < q.size(); ++i)
        out.append({q.at(0), q.at(i), q.at(i + 1)});
    return out;
}

// Order counts: the same triangle listed elsewhere, or starting at another corner, is a
// difference.
inline bool sameTriangles(const QVector<CTaxiCompiler::Triangle>& a,
                          const QVector<CTaxiCompiler::Triangle>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            if (!isNear(a.at(i)[k], b.at(i)[k], 1e-9))
                return false;
        }
    }
    return true;
}

// Taxiway rows of the airport in all four tables, with some of another airport.
inline bool addTaxiwayRows(Fixture& f, const QByteArray& lightBlob)
{
    // The Light row states a count of 2, so the blob passed in should hold two points. This
    // airport gets one row in each table, and the OTHER rows show whether a reader filters by key.
    return f.exec(QStringLiteral("INSERT INTO Light VALUES(?, 1, 0, 3, 0, 0, 2, ?)"), {kKey, lightBlob}) &&
           f.exec(QStringLiteral("INSERT INTO Pave VALUES(?, 1, 2, 3, x'0a0b0c')"), {kKey}) &&
           f.exec(QStringLiteral("INSERT INTO Arcs VALUES(?, 1, x'01', 2, x'0203', 0, x'05', 1, x'04')"),
                  {kKey}) &&
           f.exec(QStringLiteral("INSERT INTO Node VALUES(?, 7, 176434, 9172, 392, 1, 2, 3, x'0a0b')"),
                  {kKey}) &&
           f.exec(QStringLiteral("INSERT INTO Light VALUES('OTHER', 1, 0, 4, 0, 0, 1, x'03')")) &&
           f.exec(QStringLiteral("INSERT INTO Node VALUES('OTHER', 8, 1, 2, 3, 4, 5, 6, x'')"));
}

inline const QByteArray kLightBlob =
    CTaxiCompiler::lightBlob({QPointF(100, -50), QPointF(-20, 70)}, CTaxiCompiler::Frame{-30000, 30000, 1});

inline QString txyFile(const Fixture& f, const QString& ident, const QString& date)
{
    // The three values go in with one arg call, so a percent sign in the path is not taken for a
    // placeholder. Example: LFPG/LFPG_TXY_131208.CSV under the project folder.
    return QStringLiteral("%1/%2/%2_TXY_%3.CSV").arg(f.settings->dirProject.path(), ident, date);
}

// Every taxiway row of the airport, each value with its storage class.
inline QStringList taxiwayRows(Fixture& f)
{
    QStringList out;
    for (const char* table : {"Light", "Pave", "Arcs", "Node"}) {
        const QSqlRecord columns = f.txy().record(QLatin1String(table));
        QStringList select;
        // SQLite's quote() writes text in quotes, numbers bare, blobs as X'..' and a null as NULL,
        // so a number that comes back as text no longer compares equal.
        for (int i = 0; i < columns.count(); ++i)
            select << QStringLiteral("quote(\"%1\")").arg(columns.fieldName(i));
        out << TestSql::column(f.txy(),
                               QStringLiteral("SELECT '%1|' || %2 FROM %1 WHERE aKey = ? ORDER BY rowid")
                                   .arg(QLatin1String(table), select.join(QStringLiteral(" || '|' || "))),
                               {kKey});
    }
    return out;
}
