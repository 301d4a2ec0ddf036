/*
 * Checks how the settings object reads scenery.ini and writes it back. The first instance() call
 * builds the object from the file, with defaults for absent keys, and destroyInstance() saves and
 * drops it, so a destroy followed by a new instance() is a full trip through the file. Tests
 * either plant a value in the file and compare the loaded field, or change fields and look at what
 * returns. The object is shared by the whole process, so a test ends by destroying it; otherwise
 * the next one would see its values.
 */
#include "csceneryglobalvar.h"
#include "ctestinstall.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void firstStartDefaults();
    void everyKeyRoundTrips();
    void conversionsOnReading_data();
    void conversionsOnReading();
    void destroyTwiceWritesOnce();
    void unusableTaxiwayDefaultsFallBack_data();
    void unusableTaxiwayDefaultsFallBack();
};

void TestSettings::firstStartDefaults()
{
    CTestInstall install(false);
    QVERIFY(install.isValid());
    CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    QCOMPARE(s->country, 83);
    QCOMPARE(s->refLatS, 0.0);
    QCOMPARE(s->refLon, 0.0);
    QCOMPARE(s->centerLat, 0.0);
    QCOMPARE(s->centerLon, 0.0);
    QVERIFY(s->dirProject.path().isEmpty());
    QVERIFY(!s->dirProject.exists()); // an empty folder counts as missing, so start-up asks
    QVERIFY(s->showCenterLighting && s->showCenterMarking && s->showSideLighting && s->showSideMarking &&
            s->showNode);
    QVERIFY(!s->showBGImage && !s->showMesh && !s->showProperties);
    QCOMPARE(s->penColorApron, QColor(Qt::darkGray));
    QCOMPARE(s->penColorMesh, QColor(Qt::black));
    QCOMPARE(s->brushColorMesh, QColor(Qt::white));
    QCOMPARE(s->penColorSideLine, QColor(Qt::white));
    QCOMPARE(s->brushColorSideLight, QColor(Qt::blue));
    QCOMPARE(s->defPaveWidth, 50.0);
    QCOMPARE(s->defLineRwy, 100.0);
    QCOMPARE(s->defSideLightOffset, 5.0);
    QCOMPARE(s->defStepAngle, 10.0);
    QCOMPARE(s->cosRefLat, 0.0);
    QCOMPARE(s->insertMode, InsertNone);
    // These pointers belong to the main window's widgets. With no window built they have to start
    // as null.
    QVERIFY(!s->swProperties && !s->lwDebug && !s->view3DProp);
    CSceneryGlobalVar::destroyInstance();

    QSettings ini(QStringLiteral("scenery.ini"), QSettings::IniFormat);
    // Nothing was stored before, so saving writes the whole set of keys, defaults included. A new
    // stored setting changes this count, and the shutdown test in tst_shell.cpp expects the same
    // number.
    QCOMPARE(ini.allKeys().size(), 54);
    QCOMPARE(ini.value(QStringLiteral("color/brushColorNode")).value<QColor>(), QColor(Qt::blue));
    QCOMPARE(ini.value(QStringLiteral("taxiway/defStepAngle")).toDouble(), 10.0);
}

void TestSettings::everyKeyRoundTrips()
{
    CTestInstall install(false);
    CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    s->refLatS = 163815.5;
    s->refLon = 1132184.5;
    s->centerLat = 45.5;
    s->centerLon = -6.25;
    s->country = 12;
    s->dirProject.setPath(install.root());
    s->dirWork.setPath(install.workDir());
    s->showBGImage = true;
    s->showNode = false;
    s->showProperties = true;
    s->penColorApron = QColor(1, 2, 3);
    s->brushColorApron = QColor(4, 5, 6);
    // The fourth component is an alpha of 10, which a colour stored only as red, green and blue
    // would lose.
    s->brushColorSideLine = QColor(7, 8, 9, 10);
    s->defHasMarking = false;
    s->defPaveWidth = 75.25;
    s->defStepAngle = 5;
    // Saves and drops the object. Without this step the comparisons below would read the values
    // still in memory and prove nothing about the file.
    CSceneryGlobalVar::destroyInstance();

    s = CSceneryGlobalVar::instance();
    QCOMPARE(s->refLatS, 163815.5);
    QCOMPARE(s->refLon, 1132184.5);
    QCOMPARE(s->centerLat, 45.5);
    QCOMPARE(s->centerLon, -6.25);
    QCOMPARE(s->country, 12);
    QCOMPARE(s->dirProject.path(), install.root());
    QCOMPARE(s->dirWork.path(), install.workDir());
    QVERIFY(s->showBGImage && !s->showNode && s->showProperties);
    QCOMPARE(s->penColorApron, QColor(1, 2, 3));
    QCOMPARE(s->brushColorApron, QColor(4, 5, 6));
    QCOMPARE(s->brushColorSideLine, QColor(7, 8, 9, 10));
    // This field was not changed above, so it shows that a default also survives being written and
    // read.
    QCOMPARE(s->penColorSideLine, QColor(Qt::white));
    QVERIFY(!s->defHasMarking);
    QCOMPARE(s->defPaveWidth, 75.25);
    QCOMPARE(s->defStepAngle, 5.0);
    CSceneryGlobalVar::destroyInstance();
}

void TestSettings::conversionsOnReading_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Text that is no number converts to 0 here, not to the default of 50. The spacing and angle
    // keys tested further down behave differently.
    QTest::newRow("double that is no number") << "taxiway/defPaveWidth" << "abc" << "0";
    QTest::newRow("double") << "taxiway/defPaveWidth" << "12.5" << "12.5";
    QTest::newRow("country that is no number") << "origineMap/country" << "x" << "0";
    // A string turns into false when it is empty, "0" or "false"; other text such as "yes" is
    // true.
    QTest::newRow("bool from any other text") << "view/showMesh" << "yes" << "true";
    QTest::newRow("bool from 0") << "view/showNode" << "0" << "false";
    QTest::newRow("colour name") << "color/penColorNode" << "red" << "#ff0000";
    QTest::newRow("colour that is no colour") << "color/penColorNode" << "nocolour" << "invalid";
}

void TestSettings::conversionsOnReading()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    CTestInstall install(false);
    {
        // The inner block ends the QSettings object, which writes the file, before instance()
        // reads it.
        QSettings ini(QStringLiteral("scenery.ini"), QSettings::IniFormat);
        ini.setValue(key, stored);
    }
    CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    QString got;
    // Fields of different types are compared as text so that one table serves them. A key without
    // its own branch ends at penColorNode, so a row for a new key needs a branch here.
    if (key == QLatin1String("taxiway/defPaveWidth"))
        got = QString::number(s->defPaveWidth);
    else if (key == QLatin1String("origineMap/country"))
        got = QString::number(s->country);
    else if (key == QLatin1String("view/showMesh"))
        got = s->showMesh ? "true" : "false";
    else if (key == QLatin1String("view/showNode"))
        got = s->showNode ? "true" : "false";
    else
        got = s->penColorNode.isValid() ? s->penColorNode.name() : QStringLiteral("invalid");
    QCOMPARE(got, expected);
    // Keys that were not stored keep their defaults.
    if (key != QLatin1String("taxiway/defPaveWidth"))
        QCOMPARE(s->defPaveWidth, 50.0);
    CSceneryGlobalVar::destroyInstance();
}

void TestSettings::destroyTwiceWritesOnce()
{
    CTestInstall install(false);
    CSceneryGlobalVar::instance()->country = 7;
    CSceneryGlobalVar::destroyInstance();
    // With the file gone, a second save would show itself by creating it again.
    QFile::remove(QStringLiteral("scenery.ini"));
    CSceneryGlobalVar::destroyInstance();
    QVERIFY(!QFile::exists(QStringLiteral("scenery.ini")));

    CSceneryGlobalVar::instance()->country = 9;
    CSceneryGlobalVar::destroyInstance();
    // This instance() builds a new object, so the 9 comes from the file written one line earlier.
    QCOMPARE(CSceneryGlobalVar::instance()->country, 9);
    CSceneryGlobalVar::destroyInstance();
}

// A stored value that the taxiways cannot use falls back to its default.
void TestSettings::unusableTaxiwayDefaultsFallBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("fallback");
    QTest::newRow("zero") << "defStepAngle"
                          << "0" << 10.0;
    QTest::newRow("negative") << "defStepAngle"
                              << "-5" << 10.0;
    // The text converts to 0, so it takes the same way out as the row with a stored zero.
    QTest::newRow("no number") << "defStepAngle"
                               << "abc" << 10.0;
    QTest::newRow("infinite") << "defStepAngle"
                              << "inf" << 10.0;
    // A millionth of a foot asked for a thousand million lights on a 1,000 ft edge.
    QTest::newRow("centre lights a millionth apart") << "defCenterLightSpace"
                                                     << "1e-6" << 100.0;
    QTest::newRow("side lights at no spacing") << "defSideLightSpace"
                                               << "0" << 100.0;
    // NaN compares false with every bound, so a plain "less than the minimum" test would let it
    // through; the row makes sure it is caught.
    QTest::newRow("side lights at a broken spacing") << "defSideLightSpace"
                                                     << "nan" << 100.0;
}

void TestSettings::unusableTaxiwayDefaultsFallBack()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(double, fallback);
    CTestInstall install(false);
    {
        QSettings ini(QStringLiteral("scenery.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("taxiway/") + key, stored);
    }
    // Dropped before the installation goes, whether the row passes or not.
    struct Drop
    {
        // QCOMPARE returns from the function when it fails, so a call at the end would be skipped.
        // Locals are destroyed in reverse order, which puts this one ahead of install.
        ~Drop() { CSceneryGlobalVar::destroyInstance(); }
    } drop;
    CSceneryGlobalVar* s = CSceneryGlobalVar::instance();
    // Any key other than the two named reads defSideLightSpace, so a row for a further key needs
    // its own case.
    const double value = key == QLatin1String("defStepAngle")          ? s->defStepAngle
                         : key == QLatin1String("defCenterLightSpace") ? s->defCenterLightSpace
                                                                       : s->defSideLightSpace;
    QCOMPARE(value, fallback);
}

// Runs under a QCoreApplication, without a GUI application, so tests in this class must not create
// widgets.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
