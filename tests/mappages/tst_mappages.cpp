/*
 * Loads the built HTML map pages into a QtWebKit view, runs JavaScript statements in them and
 * checks what the page then holds or calls back. A script goes in through MapPage::js(), and its
 * effect is read either from the value of another script or from the call lines that
 * SceneryRecorder has gathered. The tests create a CTestInstall first and then a new MapPage for
 * each page they load, so markers, zoom and recorded calls do not carry over from one row or page
 * to the next. Functions ending in _data supply the rows for the test of the same name.
 */
#include "ctestinstall.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QRegularExpression>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

// Stands in for the program's "Scenery" bridge: the same slot names, signatures and access, each
// call written down as a line such as sMoveApt(48.500000,2.250000).
class SceneryRecorder : public QObject
{
    Q_OBJECT

public:
    // One formatted line per acting call, in order of arrival. Tests compare the whole list, so a
    // missing, extra or reordered call fails; a test that goes through several stages clears it
    // between them.
    QStringList calls;

public slots:
    // The page finds these slots by name through the meta-object, so renaming one or changing its
    // parameters changes what the page can call. The empty braces stand for an empty argument
    // list, which is written as sMapCenterApt().
    void sMapCenterApt() { add(QStringLiteral("sMapCenterApt"), {}); }
    void sMapNewApt(double latD, double lonD) { add(QStringLiteral("sMapNewApt"), {latD, lonD}); }
    void sShowAptProperties(const QString& name) { add(QStringLiteral("sShowAptProperties"), {name}); }
    void sMapEditApt(const QString& param) { add(QStringLiteral("sMapEditApt"), {param}); }
    void sRwyDrag(const QString& name, double latD, double lonD)
    {
        add(QStringLiteral("sRwyDrag"), {name, latD, lonD});
    }
    void sRwyDragEnd(const QString& name) { add(QStringLiteral("sRwyDragEnd"), {name}); }
    void sMapMoveScene(double latS, double lonS, double latD, double lonD)
    {
        add(QStringLiteral("sMapMoveScene"), {latS, lonS, latD, lonD});
    }
    void sAdd3DObjToScenery(double latD, double lonD)
    {
        add(QStringLiteral("sAdd3DObjToScenery"), {latD, lonD});
    }
    void sDup3DObjet(const QString& param, double latD, double lonD)
    {
        add(QStringLiteral("sDup3DObjet"), {param, latD, lonD});
    }
    void sDel3DObjFromScenery(const QString& param) { add(QStringLiteral("sDel3DObjFromScenery"), {param}); }
    void sMapEditScene() { add(QStringLiteral("sMapEditScene"), {}); }
    void sShowObjProperties(const QString& name, bool map)
    {
        add(QStringLiteral("sShowObjProperties"), {name, map});
    }
    void sMapMoveMouse(double latD, double lonD) { add(QStringLiteral("sMapMoveMouse"), {latD, lonD}); }
    // Goes to its own list so that a complaint does not disturb an exact comparison of calls. The
    // redraw and footprint tests require that list to stay empty for well-formed scripts.
    void sSomething(const QString& param) { something << param; }

protected slots:
    // Protected access stops ordinary C++ callers only. The page still reaches these slots through
    // the meta-object, as the expected sMoveApt and sMovePoly lines in
    // userActionsCallScenery_data() show.
    void sMoveApt(double latD, double lonD) { add(QStringLiteral("sMoveApt"), {latD, lonD}); }
    void sMovePoly(const QString& name, double latD, double lonD)
    {
        add(QStringLiteral("sMovePoly"), {name, latD, lonD});
    }
    void sNotYet() { add(QStringLiteral("sNotYet"), {}); }

public:
    // The page's own complaints about odd arguments, kept apart from the calls that act.
    QStringList something;

private:
    // Turns a call into text that can be compared. The arguments "HANGAR.OBJ 7", 45.1 and 5.2 to
    // sMovePoly become sMovePoly("HANGAR.OBJ 7",45.100000,5.200000), with no space after the
    // commas; the expected strings must follow this layout exactly.
    void add(const QString& slot, const QVariantList& args)
    {
        QStringList parts;
        for (const QVariant& arg : args) {
            // The type held by the variant decides the form. Doubles get six fixed decimals, so
            // 48.5 is written as 48.500000 and tiny rounding differences disappear; booleans are
            // bare words; whatever is left is quoted as text.
            if (arg.userType() == QMetaType::Double)
                parts << QString::number(arg.toDouble(), 'f', 6);
            else if (arg.userType() == QMetaType::Bool)
                parts << (arg.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else
                parts << QLatin1Char('"') + arg.toString() + QLatin1Char('"');
        }
        calls << slot + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
};

// A map page loaded in a web view, with the recorder published as "Scenery" the way the program
// publishes its bridge: again at every javaScriptWindowObjectCleared.
class MapPage
{
public:
    // With publish false the page finds no recorder under the name Scenery, which lets
    // sceneryCallsAreGuarded() leave the name undefined or put an object of its own there.
    explicit MapPage(bool publish = true)
    {
        // Most tests never show the view, and a hidden widget gets its resize event only when it
        // is shown. Setting the viewport size as well gives the page its 800 by 600 pixels at
        // once; the grid, fit and mouse tests count on that size.
        view.resize(800, 600);
        view.page()->setViewportSize(QSize(800, 600));
        if (publish) {
            // Connected before load(), so that the bridge is in place before the scripts of the
            // loaded page run. The recorder is the context object of the connection, which
            // therefore ends when the recorder is destroyed.
            QObject::connect(view.page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, &scenery,
                             [this] {
                                 // The recorder is added without handing over ownership, so it
                                 // remains a plain member of MapPage and the page does not delete
                                 // it.
                                 view.page()->mainFrame()->addToJavaScriptWindowObject(
                                     QStringLiteral("Scenery"), &scenery);
                             });
        }
    }

    // Blocks until the page has finished loading, for at most 20 seconds. The result is false both
    // on a timeout and when the page reports a failed load, so callers wrap it in QVERIFY.
    bool load(const QString& path)
    {
        // The spy has to exist before load() is called, or a loadFinished emitted during that call
        // would be missed.
        QSignalSpy finished(view.page(), &QWebPage::loadFinished);
        view.page()->mainFrame()->load(QUrl::fromLocalFile(path));
        // wait() waits for a further emission, so it is skipped when the signal has already
        // arrived; otherwise a finished load would run into the timeout.
        if (finished.isEmpty() && !finished.wait(20000))
            return false;
        return finished.first().first().toBool();
    }

    // Runs the script synchronously and returns the value of its last statement. Numbers arrive as
    // doubles and plain objects as a QVariantMap. A script that throws does not reach its last
    // value, which is why several tests end theirs with 'done' and compare that.
    QVariant js(const QString& script) { return view.page()->mainFrame()->evaluateJavaScript(script); }

    // Members are destroyed in reverse order, so the recorder goes before the view. Its connection
    // goes with it, and the lambda cannot run on a dead recorder while the view is being torn
    // down.
    QWebView view;
    SceneryRecorder scenery;
};

// Gives the path of a page in the program directory, the copy that the tests load or copy from.
// The macro must expand to a string literal, because it is joined to the slash at compile time.
static QString builtPage(const QString& name)
{
    return QStringLiteral(VANTOR_PROGRAM_DIR "/") + name;
}

// Gives the path of a page in the source tree. It is only read as text, to compare the two
// language versions.
static QString sourcePage(const QString& name)
{
    return QStringLiteral(VANTOR_SOURCE_DIR "/maps/") + name;
}

// French comes first. frenchAndEnglishDifferOnlyInTexts() collects its menu texts in this order
// and compares them with a list in the same order.
static const char* const page3D[] = {"gm_scenery_fr.html", "gm_scenery_en.html"};

// Opens the context menu of target (a Leaflet layer or the map) as a right click at lat, lng would,
// and picks the item of the given action; false when the menu has no such item.
static const char* const menuHelper =
    "function vtMenu(target, lat, lng, action) {"
    "  target.fire('contextmenu', {latlng: L.latLng(lat, lng), containerPoint: L.point(100, 100)});"
    "  var item = document.querySelector('.vantor-menu [data-action=\"' + action + '\"]');"
    "  if (!item) { Page3D.closeMenu(); return false; }"
    "  item.click();"
    "  return true;"
    "}";

// Qt Test runs the private slots as tests, in the order they are declared. A slot with a matching
// _data slot runs once per row; if the two names do not match, the rows are not picked up and
// QFETCH finds no data.
class TestMapPages : public QObject
{
    Q_OBJECT

private slots:
    void definesWhatTheProgramCalls_data();
    void definesWhatTheProgramCalls();
    void centreAndZoomReadBack_data();
    void centreAndZoomReadBack();
    void resizeKeepsTheCentre();
    void drawsACoordinateGrid();
    void gridAtAnyLongitude_data();
    void gridAtAnyLongitude();
    void gridLabels_data();
    void gridLabels();
    void oddStatementKeepsTheRestOfTheScript_data();
    void oddStatementKeepsTheRestOfTheScript();
    void scriptsAreCompleteRedraws_data();
    void scriptsAreCompleteRedraws();
    void footprintsKeepTheirIndexes();
    void fitMapToMarkers();
    void userActionsCallScenery_data();
    void userActionsCallScenery();
    void draggableStates();
    void contextMenuActions_data();
    void contextMenuActions();
    void mouseOnTheView();
    void sceneryCallsAreGuarded_data();
    void sceneryCallsAreGuarded();
    void storedTextsStayText_data();
    void storedTextsStayText();
    void logRecordsTheCalls();
    void pagesWithoutTheMapLibrary_data();
    void pagesWithoutTheMapLibrary();
    void frenchAndEnglishDifferOnlyInTexts();
};

// Builds one row per page and name, so that a failure tells at once which name is absent from
// which page. The 2D page gets the 6 shared names; each 3D page gets those, 21 of its own and the
// list3DPoly array, 28 in all, which makes 6 + 2 * 28 = 62 rows.
void TestMapPages::definesWhatTheProgramCalls_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("type");

    const QStringList both = {"google.maps.LatLng", "google.maps.event.trigger",
                              "map.setCenter",      "map.getCenter",
                              "map.setZoom",        "map.getZoom"};
    const QStringList only3D = {"clearAllAPTMarker",
                                "addAPTMarker",
                                "setLastApt",
                                "lastApt.setDraggable",
                                "clearMkrRwy",
                                "addRWYMarker",
                                "clearIls",
                                "addILSMarker",
                                "clearRwy",
                                "drawRwy",
                                "clearAll3DPolyMarker",
                                "clearAllOBJMarker",
                                "add3DPolyMarker",
                                "show3DPoly",
                                "set3DDraggable",
                                "delOBJMarker",
                                "delPath",
                                "moveOBJMarker",
                                "setSelected",
                                "addOBJMarker",
                                "OBJMgr.fitMapToMarkers"};
    for (const QString& name : both)
        QTest::newRow(qPrintable("2D " + name)) << "bm_scenery.html" << name << "function";
    for (const char* page : page3D) {
        for (const QString& name : both + only3D)
            QTest::newRow(qPrintable(QString(page) + " " + name)) << page << name << "function";
        QTest::newRow(qPrintable(QString(page) + " list3DPoly")) << page << "list3DPoly"
                                                                 << "array";
    }
}

void TestMapPages::definesWhatTheProgramCalls()
{
    QFETCH(QString, page);
    QFETCH(QString, expression);
    QFETCH(QString, type);
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(page)));
    // The pages are written against Leaflet 1.9, which still defines the global L.
    QVERIFY(map.js(QStringLiteral("typeof L === 'object' && L.version.indexOf('1.9.') === 0")).toBool());
    // typeof gives "object" for an array, so arrays are recognised first by their class string.
    // arg() fills in both places of %1. A name that is not defined at all makes the expression
    // throw, and the result then matches neither "function" nor "array".
    const QString actual =
        map.js(QStringLiteral("Object.prototype.toString.call(%1) === '[object Array]' ? 'array' : typeof %1")
                   .arg(expression))
            .toString();
    QCOMPARE(actual, type);
}

void TestMapPages::centreAndZoomReadBack_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    // The longitude to be read back, which differs from the one sent when that lies outside -180
    // to 180.
    QTest::addColumn<double>("expectedLon");
    QTest::addColumn<int>("zoom");

    for (const char* page : {"bm_scenery.html", "gm_scenery_fr.html", "gm_scenery_en.html"}) {
        QTest::newRow(qPrintable(QString(page) + " Lyon")) << page << 45.726389 << 5.090833 << 5.090833 << 16;
        QTest::newRow(qPrintable(QString(page) + " west"))
            << page << 48.5 << -0.00027778 << -0.00027778 << 14;
        // Exactly 180 must come back as 180 and not as the equivalent -180. The next row sends
        // 200, which is brought into range as 200 - 360 = -160.
        QTest::newRow(qPrintable(QString(page) + " date line")) << page << -16.5 << 180.0 << 180.0 << 10;
        QTest::newRow(qPrintable(QString(page) + " past the date line"))
            << page << 10.0 << 200.0 << -160.0 << 3;
    }
}

void TestMapPages::centreAndZoomReadBack()
{
    QFETCH(QString, page);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, expectedLon);
    QFETCH(int, zoom);
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(page)));

    // Eight fixed decimals carry these coordinates in full. The default format keeps six
    // significant digits, so 45.726389 would be sent as 45.7264 and miss the tolerance below by
    // far.
    map.js(QStringLiteral("map.setCenter(new google.maps.LatLng(%1,%2));")
               .arg(lat, 0, 'f', 8)
               .arg(lon, 0, 'f', 8));
    // The zoom is set after the centre and the centre is read after both, so this also checks that
    // a zoom change leaves the centre where it was.
    map.js(QStringLiteral("map.setZoom(%1);").arg(zoom));
    const QVariant readLat = map.js(QStringLiteral("map.getCenter().lat()"));
    const QVariant readLon = map.js(QStringLiteral("map.getCenter().lng()"));
    // The inner call supplies an argument to the outer one, which must disregard it and return the
    // current zoom.
    const QVariant readZoom = map.js(QStringLiteral("map.getZoom(map.getZoom());"));
    QCOMPARE(readLat.userType(), int(QMetaType::Double));
    QCOMPARE(readZoom.userType(), int(QMetaType::Double));
    // A tolerance of 1e-9 degrees is about a tenth of a millimetre on the ground. It allows for
    // floating point noise but not for a centre rounded to a pixel.
    QVERIFY2(qAbs(readLat.toDouble() - lat) < 1e-9, qPrintable(readLat.toString()));
    QVERIFY2(qAbs(readLon.toDouble() - expectedLon) < 1e-9, qPrintable(readLon.toString()));
    QCOMPARE(readZoom.toInt(), zoom);
}

// Shrinks the viewport to 400 by 300 and announces it with the resize trigger. The map must take
// over the new size and keep its centre, first with the trigger alone and then with a new centre
// sent in the same script.
void TestMapPages::resizeKeepsTheCentre()
{
    CTestInstall install(false);
    for (const char* page : {"bm_scenery.html", "gm_scenery_en.html"}) {
        MapPage map;
        QVERIFY(map.load(builtPage(page)));
        map.js(QStringLiteral("map.setCenter(new google.maps.LatLng(48.50000000,2.25000000));"));
        map.view.page()->setViewportSize(QSize(400, 300));
        map.js(QStringLiteral(" google.maps.event.trigger(map, 'resize');"));
        // Leaflet caches the size of its container, so a width of 400 shows that the map has
        // measured it again.
        QCOMPARE(map.js(QStringLiteral("map.view.getSize().x")).toInt(), 400);
        // Log entries that start with an exclamation mark are picked out, and none may be there.
        // Comparing the JSON text instead of a count makes a failure print the entries themselves.
        QCOMPARE(map.js(QStringLiteral("JSON.stringify(__log.filter(function (l) { return l[0] === '!'; }))"))
                     .toString(),
                 QString("[]"));
        QVERIFY(qAbs(map.js(QStringLiteral("map.getCenter().lat()")).toDouble() - 48.5) < 1e-9);
        QVERIFY(qAbs(map.js(QStringLiteral("map.getCenter().lng()")).toDouble() - 2.25) < 1e-9);
        // The program's own resize script: the centre it sends is the one read back.
        map.js(QStringLiteral(" google.maps.event.trigger(map, 'resize');"
                              "map.setCenter(new google.maps.LatLng(43.25000000,1.50000000));"));
        QVERIFY(qAbs(map.js(QStringLiteral("map.getCenter().lat()")).toDouble() - 43.25) < 1e-9);
    }
}

void TestMapPages::drawsACoordinateGrid()
{
    CTestInstall install(false);
    for (const char* page : {"bm_scenery.html", "gm_scenery_fr.html"}) {
        MapPage map;
        QVERIFY(map.load(builtPage(page)));
        // Lines across the whole view both ways, under every pane of the map.
        const QString lines = QStringLiteral("document.querySelectorAll('.vantor-grid-line').length");
        // A lower bound only, since the exact number depends on how the lines fall relative to the
        // edges of the view.
        QVERIFY(map.js(lines).toInt() >= 4);
        // Latitude 10 and longitude 100 are whole multiples of the 2' step, so one line each way
        // runs through the centre and the two labels looked for below are known in advance.
        map.js(QStringLiteral("map.setCenter(new google.maps.LatLng(10.0,100.0));map.setZoom(12);"));
        QVERIFY(map.js(lines).toInt() >= 4);
        QCOMPARE(map.js(QStringLiteral("document.querySelectorAll('.leaflet-tile').length")).toInt(), 0);
        // At zoom 12 the lines are 2' apart: 800 by 600 pixels show about seven of them across.
        const QStringList labels =
            map.js(QStringLiteral("[].map.call(document.querySelectorAll('.vantor-grid-label'), "
                                  "function (e) { return e.textContent; }).join('|')"))
                .toString()
                .split(QLatin1Char('|'));
        // At zoom 12 the world is 256 * 4096 pixels wide, so 2' of longitude take about 97 pixels.
        // Some 8 lines fit into the width of 800 and some 6 into the height of 600, about 14
        // labels; asking for 10 leaves room at the edges.
        QVERIFY2(labels.size() >= 10, qPrintable(labels.join(' ')));
        QVERIFY2(labels.contains(QStringLiteral("100°00'E")) && labels.contains(QStringLiteral("10°00'N")),
                 qPrintable(labels.join(' ')));
        // Each longitude is written beside its line.
        QVERIFY(
            map.js(QStringLiteral(
                       "(function () { var lefts = {}; [].forEach.call("
                       "document.querySelectorAll('.vantor-grid-line'), function (l) { "
                       "if (l.style.top === '0px') lefts[parseInt(l.style.left, 10)] = true; });"
                       "return [].every.call(document.querySelectorAll('.vantor-grid-label'), function (e) {"
                       "return e.style.left === '' || lefts[parseInt(e.style.left, 10) - 3]; }); })()"))
                .toBool());
        // The grid container must be stacked below the Leaflet map pane; with a higher z-index the
        // lines would be drawn over the markers and shapes in that pane.
        QVERIFY(map.js(QStringLiteral(
                           "Number(getComputedStyle(document.querySelector('.vantor-grid-lines')).zIndex) < "
                           "Number(getComputedStyle(document.querySelector('.leaflet-map-pane')).zIndex)"))
                    .toBool());
        // Together with the tile count above, this holds the page to drawing the map without any
        // image element.
        QCOMPARE(map.js(QStringLiteral("document.querySelectorAll('img').length")).toInt(), 0);
    }
}

// A centre read from a stored file can lie any number of turns away: the grid still comes back
// at once, with its lines where the longitude still has the precision to place them.
void TestMapPages::gridAtAnyLongitude_data()
{
    // Kept as text so that notations such as 1e20 reach the script unchanged.
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<bool>("lines");

    QTest::newRow("a turn and a half") << "540" << true;
    // This is -10000 * 360 - 0.5, half a degree west of Greenwich after ten thousand turns. A
    // double still resolves tiny fractions of a second of arc at that size, so lines are expected.
    QTest::newRow("ten thousand turns west") << "-3600000.5" << true;
    // Neighbouring doubles near 1e20 are 16384 apart, so adding a grid step to such a longitude
    // does not change it. A loop that walks from line to line by adding the step would not
    // advance.
    QTest::newRow("1e20") << "1e20" << false;
    QTest::newRow("-1e20") << "-1e20" << false;
    QTest::newRow("1e300") << "1e300" << false;
}

void TestMapPages::gridAtAnyLongitude()
{
    QFETCH(QString, longitude);
    QFETCH(bool, lines);
    CTestInstall install(false);
    for (const char* page : {"bm_scenery.html", "gm_scenery_fr.html"}) {
        MapPage map;
        QVERIFY(map.load(builtPage(page)));
        // The centre is set and the lines are counted in one script, so the grid has to be redrawn
        // before setCenter returns. A drawing loop that did not end would hang here, since
        // evaluation blocks the test.
        const int count = map.js(QStringLiteral("map.setCenter(new google.maps.LatLng(45.0,%1));"
                                                "document.querySelectorAll('.vantor-grid-line').length")
                                     .arg(longitude))
                              .toInt();
        // Where lines can be placed, the usual minimum applies. For the extreme values only an
        // upper limit is checked, and no lines at all is an accepted result.
        if (lines)
            QVERIFY2(count >= 4, qPrintable(QString::number(count)));
        else
            QVERIFY2(count <= 2000, qPrintable(QString::number(count)));
        // The page still answers.
        QCOMPARE(map.js(QStringLiteral("1 + 1")).toInt(), 2);
    }
}

// Angles and steps are in seconds of arc, and the step decides how much of the angle is written:
// 3600 gives degrees, 60 adds minutes, 5 adds seconds and 0.5 adds tenths. The last two arguments
// are the letters for positive and negative values.
void TestMapPages::gridLabels_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole degrees north") << "gridLabel(45 * 3600, 3600, 'N', 'S')"
                                         << "45°N";
    QTest::newRow("minutes south") << "gridLabel(-(45 * 3600 + 43 * 60), 60, 'N', 'S')"
                                   << "45°43'S";
    // The value is -18425 seconds: 5 degrees, 7 minutes and 5 seconds to the west. Minutes and
    // seconds are padded to two digits, and the sign shows only in the letter.
    QTest::newRow("seconds west") << "gridLabel(-(5 * 3600 + 7 * 60 + 5), 5, 'E', 'W')"
                                  << "5°07'05\"W";
    QTest::newRow("tenths of seconds") << "gridLabel(3600.5, 0.5, 'E', 'W')"
                                       << "1°00'00.5\"E";
    // Zero is neither north nor south, so no letter follows. The step of 600 seconds still calls
    // for the minutes.
    QTest::newRow("equator") << "gridLabel(0, 600, 'N', 'S')"
                             << "0°00'";
    // 108000 seconds are 30 degrees, only about 43 pixels at zoom 1. The 90 pixel distance
    // described below therefore does not hold at this end of the range.
    QTest::newRow("step at zoom 1") << "gridStep(1)"
                                    << "108000";
    // The finest step that keeps the lines at least 90 pixels apart.
    QTest::newRow("step at zoom 12") << "gridStep(12)"
                                     << "120";
    // One second is about 12.9 pixels at zoom 16, so 10 seconds give 129 pixels while 5 would give
    // only 65.
    QTest::newRow("step at zoom 16") << "gridStep(16)"
                                     << "10";
    // One second is about 828 pixels at zoom 22, so 0.2 seconds give 166 pixels while 0.1 would
    // give only 83.
    QTest::newRow("step at zoom 22") << "gridStep(22)"
                                     << "0.2";
}

void TestMapPages::gridLabels()
{
    QFETCH(QString, call);
    QFETCH(QString, expected);
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(QStringLiteral("bm_scenery.html"))));
    // String() turns the numbers from gridStep into text, so labels and steps can share one column
    // of expected strings.
    QCOMPARE(map.js(QStringLiteral("String(VantorMap.%1)").arg(call)).toString(), expected);
}

// Rows of calls with missing, null, wrongly typed or out of range arguments. The statements for
// names common to all pages run on the 2D page and on the English 3D page, the others on the
// French 3D page.
void TestMapPages::oddStatementKeepsTheRestOfTheScript_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("odd");

    // Each statement must end with a semicolon, because the test appends the rest of its script
    // directly to it.
    const QStringList odd2D = {"map.setCenter();",
                               "map.setCenter(null);",
                               "map.setCenter(new google.maps.LatLng(NaN,2));",
                               "map.setCenter(new google.maps.LatLng('north',2));",
                               "map.setZoom('abc');",
                               "map.setZoom();",
                               "map.getZoom({});",
                               "google.maps.event.trigger();",
                               "google.maps.event.trigger(null,'resize');",
                               "google.maps.event.trigger(map);"};
    const QStringList odd3D = {
        "clearAllAPTMarker(1,2,3);",
        "addAPTMarker();",
        "addAPTMarker(null,\"LFAA\",1,\"Airport LFAA\");",
        "addAPTMarker(new google.maps.LatLng('x','y'),\"LFAA\",1,\"Airport LFAA\");",
        "addAPTMarker(new google.maps.LatLng(48.5,2.25));",
        "setLastApt();",
        "setLastApt({});lastApt.setDraggable(true);",
        "lastApt.setDraggable();",
        "addRWYMarker(undefined,\"27\")\n;",
        "addRWYMarker(new google.maps.LatLng(48.5,2.25))\n;",
        "addILSMarker(new google.maps.LatLng(48.5,2.25),\"LOC 27\", 'north');",
        "addILSMarker(\"LOC 27\");",
        "drawRwy(new google.maps.LatLng(48.5,2.25));",
        "drawRwy([48.5, 2.25], {});",
        "add3DPolyMarker(42, 'x');",
        "add3DPolyMarker([null, 3, new google.maps.LatLng(45,5)], 2);list3DPoly[0].setPath('x');",
        "add3DPolyMarker([], 1);list3DPoly[0].setPath(null);delPath(0);list3DPoly[0].setPath([]);",
        "show3DPoly('maybe');show3DPoly();",
        "set3DDraggable();",
        "addOBJMarker(new google.maps.LatLng(48.5,2.25),\"HANGAR.OBJ\",1);",
        "addOBJMarker(null,\"HANGAR.OBJ 3\",1);moveOBJMarker(3);",
        "moveOBJMarker('x', 1, 2);moveOBJMarker(99, 45, 5);",
        "delOBJMarker();delPath(99);delPath('x');",
        "setSelected();setSelected(0);setSelected(99, 255);",
        "OBJMgr.fitMapToMarkers(1,2);",
        "clearAll3DPolyMarker('x');clearAllOBJMarker(null);",
    };
    // Writes a line break inside a statement as a backslash and an n, so that the row name stays
    // on one line. The statement is taken by value because replace() changes it in place.
    auto tag = [](const char* page, QString odd) { return page + odd.replace('\n', QLatin1String("\\n")); };
    for (const QString& odd : odd2D) {
        QTest::newRow(qPrintable(tag("2D ", odd))) << "bm_scenery.html" << odd;
        QTest::newRow(qPrintable(tag("3D ", odd))) << "gm_scenery_en.html" << odd;
    }
    for (const QString& odd : odd3D)
        QTest::newRow(qPrintable(tag("3D ", odd))) << "gm_scenery_fr.html" << odd;
}

// An exception ends the whole script, so one bad call would lose the statements sent after it. The
// odd statement is placed in front of ordinary ones, and those must still take effect.
void TestMapPages::oddStatementKeepsTheRestOfTheScript()
{
    QFETCH(QString, page);
    QFETCH(QString, odd);
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(page)));

    // The centre and zoom set here differ from those in the odd statements, so reading them back
    // proves that the later statements ran. 'done' shows that the script reached its end.
    const QVariant result =
        map.js(odd + QStringLiteral("map.setCenter(new google.maps.LatLng(43.25000000,1.50000000));"
                                    "map.setZoom(11);'done'"));
    QCOMPARE(result.toString(), QStringLiteral("done"));
    QVERIFY(qAbs(map.js(QStringLiteral("map.getCenter().lat()")).toDouble() - 43.25) < 1e-9);
    QVERIFY(qAbs(map.js(QStringLiteral("map.getCenter().lng()")).toDouble() - 1.5) < 1e-9);
    QCOMPARE(map.js(QStringLiteral("map.getZoom(map.getZoom());")).toInt(), 11);
}

// Each script starts with its own clear call and then adds everything again. The kind column is
// the name of the counter in Page3D.state() that must equal count afterwards.
void TestMapPages::scriptsAreCompleteRedraws_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");

    // The last two airports lie on either side of the date line, 180 and -179.99972222 being only
    // 0.00027778 degrees apart. They must still count as two markers.
    QTest::newRow("country airports")
        << "clearAllAPTMarker();\n"
           "addAPTMarker(new google.maps.LatLng(48.50000000,-0.00027778),\"LFAA\",1,\"Airport LFAA\");\n"
           "addAPTMarker(new google.maps.LatLng(43.60000000,180.00000000),\"LFBB\",1,\"Airport LFBB\");\n"
           "addAPTMarker(new google.maps.LatLng(43.60000000,-179.99972222),\"LFCC\",1,\"Airport LFCC\");\n"
        << "airports" << 3;
    QTest::newRow("runway ends") << "clearMkrRwy();"
                                    "addRWYMarker(new google.maps.LatLng(48.50000000,2.26000000),\"27\");"
                                    "addRWYMarker(new google.maps.LatLng(48.50000000,2.24000000),\"09\")\n;"
                                    "addRWYMarker(new google.maps.LatLng(48.51000000,2.25000000),\"36\");"
                                    "addRWYMarker(new google.maps.LatLng(48.49000000,2.25000000),\"18\")\n;"
                                 << "runwayEnds" << 4;
    // The two ends of a runway make one line, hence a count of 1 for two coordinates.
    QTest::newRow("runway lines") << "clearRwy();"
                                     "drawRwy(new google.maps.LatLng(48.50000000,2.26000000),new "
                                     "google.maps.LatLng(48.50000000,2.24000000));"
                                  << "runways" << 1;
    // The second name contains quotes. The C++ escapes leave a backslash and a quote in the
    // script, which JavaScript reads as a quote inside the string.
    QTest::newRow("ILS")
        << "clearIls();"
           "addILSMarker(new google.maps.LatLng(48.50000000,2.26000000),\"LOC 27\", 270);\n"
           "addILSMarker(new google.maps.LatLng(48.50000000,2.24000000),\"ILS \\\"09\\\"\", 89.9846);\n"
        << "ils" << 2;
    QTest::newRow("object markers")
        << "clearAllOBJMarker();"
           "addOBJMarker(new google.maps.LatLng(45.00000000,5.00000000),\"HANGAR.OBJ 0\",1);\n"
           "addOBJMarker(new google.maps.LatLng(45.00100000,5.00100000),\"TOWER.OBJ 1\",1);\n"
        << "objects" << 2;
}

void TestMapPages::scriptsAreCompleteRedraws()
{
    QFETCH(QString, script);
    QFETCH(QString, kind);
    QFETCH(int, count);
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(QStringLiteral("gm_scenery_en.html"))));
    // The page may already hold layers of its own, so the checks look at the increase rather than
    // at a fixed total.
    const int layersBefore = map.js(QStringLiteral("Page3D.state().layers")).toInt();

    map.js(script);
    QCOMPARE(map.js(QStringLiteral("Page3D.state().%1").arg(kind)).toInt(), count);
    // Each added item must account for exactly one layer on the map; a counter that matched while
    // extra or missing layers went unnoticed would fail here.
    QCOMPARE(map.js(QStringLiteral("Page3D.state().layers")).toInt(), layersBefore + count);
    // Running the same script again must change nothing. If the clear call left the old markers
    // behind, the three airports would become six.
    map.js(script);
    QCOMPARE(map.js(QStringLiteral("Page3D.state().%1").arg(kind)).toInt(), count);
    QCOMPARE(map.js(QStringLiteral("Page3D.state().layers")).toInt(), layersBefore + count);
    QVERIFY2(map.scenery.something.isEmpty(), qPrintable(map.scenery.something.join('\n')));
}

// The program files footprints by order of arrival and addresses them by object id afterwards.
void TestMapPages::footprintsKeepTheirIndexes()
{
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(QStringLiteral("gm_scenery_fr.html"))));
    // Builds the script for one object: a marker whose name ends in the id, and a footprint of
    // three corners reaching 0.0005 degrees north and east. The comma before the closing bracket
    // adds no element in JavaScript, so the path has three points. The arg() calls fill the lowest
    // remaining number first, so their order must follow %1 to %6.
    auto object = [](int id, double lat, double lon, int modelType) {
        return QStringLiteral("addOBJMarker(new google.maps.LatLng(%1,%2),\"HANGAR.OBJ %3\",1);\n"
                              "path = [new google.maps.LatLng(%1,%2),\n"
                              "new google.maps.LatLng(%4,%2),\n"
                              "new google.maps.LatLng(%4,%5),\n];"
                              "\nadd3DPolyMarker(path,%6);")
            .arg(lat, 0, 'f', 8)
            .arg(lon, 0, 'f', 8)
            .arg(id)
            .arg(lat + 0.0005, 0, 'f', 8)
            .arg(lon + 0.0005, 0, 'f', 8)
            .arg(modelType);
    };
    // Each call adds one marker and one footprint, so ids 0, 1 and 2 coincide with the positions
    // in list3DPoly. The lookups below depend on that.
    map.js(object(0, 45.0, 5.0, 3) + object(1, 45.001, 5.001, 4) + object(2, 45.002, 5.002, 3));
    QCOMPARE(map.js(QStringLiteral("list3DPoly.length")).toInt(), 3);
    QCOMPARE(map.js(QStringLiteral("list3DPoly[1].getPath()[0].lat()")).toDouble(), 45.001);

    // Deleting object 1 must not close the gap: the list keeps its length of 3 while only 2
    // footprints are live. If it shrank, object 2 would move to index 1 and list3DPoly[2] would no
    // longer reach it.
    map.js(QStringLiteral("delOBJMarker(1); delPath(1);"));
    QCOMPARE(map.js(QStringLiteral("Page3D.state().objects")).toInt(), 2);
    QCOMPARE(map.js(QStringLiteral("list3DPoly.length")).toInt(), 3);
    QCOMPARE(map.js(QStringLiteral("Page3D.state().liveFootprints")).toInt(), 2);

    // Moves object 2 the way an edit does, with a new path by index and a new marker position by
    // id. The replacement has two points instead of three, so the length check shows that the old
    // path is gone, and the last check shows that object 0 is untouched.
    map.js(QStringLiteral("path = [new google.maps.LatLng(45.01000000,5.01000000),\n"
                          "new google.maps.LatLng(45.01100000,5.01000000),\n];"
                          "list3DPoly[2].setPath(path);moveOBJMarker(2,45.01000000,5.01000000);"));
    QCOMPARE(map.js(QStringLiteral("list3DPoly[2].getPath().length")).toInt(), 2);
    QCOMPARE(map.js(QStringLiteral("list3DPoly[2].getPath()[1].lat()")).toDouble(), 45.011);
    QCOMPARE(map.js(QStringLiteral("Page3D.objectMarker(2).getLatLng().lat")).toDouble(), 45.01);
    QCOMPARE(map.js(QStringLiteral("list3DPoly[0].getPath()[0].lat()")).toDouble(), 45.0);

    // A new object takes the next index, after the deleted one's placeholder.
    map.js(object(3, 45.003, 5.003, 7) + QStringLiteral("\nshow3DPoly(true);"));
    QCOMPARE(map.js(QStringLiteral("list3DPoly.length")).toInt(), 4);
    QCOMPARE(map.js(QStringLiteral("list3DPoly[3].getPath()[0].lat()")).toDouble(), 45.003);
    // The value 255 selects object 3, and sending its model type, 7, deselects it. Marker and
    // footprint must switch together: the first check needs both flags set, the second needs both
    // cleared, and the model type has to survive.
    map.js(QStringLiteral("setSelected(3,255);"));
    QCOMPARE(map.js(QStringLiteral("list3DPoly[3].selected && Page3D.object(3).selected")).toBool(), true);
    map.js(QStringLiteral("setSelected(3,7);"));
    QCOMPARE(map.js(QStringLiteral("list3DPoly[3].selected || Page3D.object(3).selected")).toBool(), false);
    QCOMPARE(map.js(QStringLiteral("list3DPoly[3].modelType")).toInt(), 7);

    // Objects 0, 2 and 3 are live here, so hiding the footprints takes away three layers and
    // showing them brings the same three back. The slot of the deleted object must not add one.
    const int layers = map.js(QStringLiteral("Page3D.state().layers")).toInt();
    map.js(QStringLiteral("show3DPoly(false);"));
    QCOMPARE(map.js(QStringLiteral("Page3D.state().layers")).toInt(), layers - 3);
    map.js(QStringLiteral("show3DPoly(true)"));
    QCOMPARE(map.js(QStringLiteral("Page3D.state().layers")).toInt(), layers);

    // The program's clear pair, sent as two scripts; ids start again at 0 afterwards.
    map.js(QStringLiteral("clearAll3DPolyMarker();"));
    map.js(QStringLiteral("clearAllOBJMarker();"));
    QCOMPARE(map.js(QStringLiteral("list3DPoly.length")).toInt(), 0);
    QCOMPARE(map.js(QStringLiteral("Page3D.state().objects")).toInt(), 0);
    // Counted from the total with the footprints shown: three footprints and three markers have
    // gone.
    QCOMPARE(map.js(QStringLiteral("Page3D.state().layers")).toInt(), layers - 3 - 3);
    // If anything stayed in the list after the clear calls, the new object with id 0 would share
    // its index with an old footprint.
    map.js(object(0, 46.0, 6.0, 2));
    QCOMPARE(map.js(QStringLiteral("list3DPoly.length")).toInt(), 1);
    QCOMPARE(map.js(QStringLiteral("list3DPoly[0].getPath()[0].lat()")).toDouble(), 46.0);
    QVERIFY2(map.scenery.something.isEmpty(), qPrintable(map.scenery.something.join('\n')));
}

void TestMapPages::fitMapToMarkers()
{
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(QStringLiteral("gm_scenery_en.html"))));
    // Starting at zoom 3 forces the call to zoom in as well as to move the centre.
    map.js(QStringLiteral("map.setZoom(3);"
                          "addOBJMarker(new google.maps.LatLng(45.00000000,5.00000000),\"A.OBJ 0\",1);\n"
                          "addOBJMarker(new google.maps.LatLng(45.01000000,5.02000000),\"B.OBJ 1\",1);\n"
                          "OBJMgr.fitMapToMarkers();"));
    const double lat = map.js(QStringLiteral("map.getCenter().lat()")).toDouble();
    const double lon = map.js(QStringLiteral("map.getCenter().lng()")).toDouble();
    QVERIFY2(lat > 45.0 && lat < 45.01 && lon > 5.0 && lon < 5.02,
             qPrintable(QString("%1 %2").arg(lat).arg(lon)));
    // At zoom 15 the two markers are about 466 pixels apart across and 330 down, which still fits
    // the 800 by 600 view; at zoom 16 they would not fit. Asking for 12 leaves the page free to
    // keep a margin.
    QVERIFY(map.js(QStringLiteral("map.getZoom()")).toInt() >= 12);
    QVERIFY(map.js(QStringLiteral("map.view.getBounds().contains([[45, 5], [45.01, 5.02]])")).toBool());
}

// The setup script puts markers on the page, the action plays the user and expected lists the
// bridge calls in order. Drags are simulated by moving the Leaflet marker and firing the event
// that would follow.
void TestMapPages::userActionsCallScenery_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");

    const QString airports =
        "clearAllAPTMarker();\n"
        "addAPTMarker(new google.maps.LatLng(48.50000000,2.25000000),\"LFAA\",1,\"Airport LFAA\");\n"
        "addAPTMarker(new google.maps.LatLng(43.60000000,1.40000000),\"LFBB\",1,\"Airport LFBB\");\n";
    QTest::newRow("airport dragged")
        << airports + "setLastApt('LFAA');lastApt.setDraggable(true);"
        << "lastApt.marker.setLatLng([48.6, 2.3]); lastApt.marker.fire('dragend');"
        << QStringList{"sMoveApt(48.600000,2.300000)"};
    // Leaflet reports 181.5 when a marker is dragged east past the date line; the program must
    // receive 181.5 - 360 = -178.5.
    QTest::newRow("airport dragged over the date line")
        << airports + "setLastApt('LFAA');lastApt.setDraggable(true);"
        << "lastApt.marker.setLatLng([10, 181.5]); lastApt.marker.fire('dragend');"
        << QStringList{"sMoveApt(10.000000,-178.500000)"};
    // The current airport and its draggable state are set before any marker exists. The marker
    // that arrives later under that ident has to become lastApt.marker and report its drag.
    QTest::newRow("airport made current before its marker arrives")
        << "setLastApt('LFAA');lastApt.setDraggable(true);" + airports
        << "lastApt.marker.setLatLng([48.4, 2.1]); lastApt.marker.fire('dragend');"
        << QStringList{"sMoveApt(48.400000,2.100000)"};
    QTest::newRow("airport clicked") << airports << "Page3D.airportMarker('LFBB').fire('click');"
                                     << QStringList{"sShowAptProperties(\"LFBB\")"};
    const QString runway = "clearMkrRwy();"
                           "addRWYMarker(new google.maps.LatLng(48.50000000,2.26000000),\"27\");"
                           "addRWYMarker(new google.maps.LatLng(48.50000000,2.24000000),\"09\")\n;";
    QTest::newRow("runway end dragging")
        << runway << "var m = Page3D.runwayEndMarker('09'); m.setLatLng([48.501, 2.239]); m.fire('drag');"
        << QStringList{"sRwyDrag(\"09\",48.501000,2.239000)"};
    // On release the final position must be sent first and the end of the drag second, because the
    // lists are compared in order.
    QTest::newRow("runway end released")
        << runway << "var m = Page3D.runwayEndMarker('27'); m.setLatLng([48.499, 2.27]); m.fire('dragend');"
        << QStringList{"sRwyDrag(\"27\",48.499000,2.270000)", "sRwyDragEnd(\"27\")"};
    // The object id is the number at the end of the name, as objectMarker(8) for "MY TOWER.OBJ 8"
    // shows. The slots receive the whole name, so the space inside it must not cut it short.
    const QString objects =
        "set3DDraggable(true);"
        "addOBJMarker(new google.maps.LatLng(45.00000000,5.00000000),\"HANGAR.OBJ 7\",1);\n"
        "addOBJMarker(new google.maps.LatLng(45.00100000,5.00100000),\"MY TOWER.OBJ 8\",1);\n";
    QTest::newRow("object dragged")
        << objects << "var m = Page3D.objectMarker(7); m.setLatLng([45.1, 5.2]); m.fire('dragend');"
        << QStringList{"sMovePoly(\"HANGAR.OBJ 7\",45.100000,5.200000)"};
    QTest::newRow("object with a spaced name dragged")
        << objects << "var m = Page3D.objectMarker(8); m.setLatLng([45.2, 5.3]); m.fire('dragend');"
        << QStringList{"sMovePoly(\"MY TOWER.OBJ 8\",45.200000,5.300000)"};
    QTest::newRow("object clicked") << objects << "Page3D.objectMarker(8).fire('click');"
                                    << QStringList{"sShowObjProperties(\"MY TOWER.OBJ 8\",true)"};
    QTest::newRow("mouse over the map")
        << QString() << "map.view.fire('mousemove', {latlng: L.latLng(48.7, -2.3)});"
        << QStringList{"sMapMoveMouse(48.700000,-2.300000)"};
}

void TestMapPages::userActionsCallScenery()
{
    QFETCH(QString, setup);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    CTestInstall install(false);
    for (const char* page : page3D) {
        MapPage map;
        QVERIFY(map.load(builtPage(page)));
        map.js(setup);
        // Adding markers and changing their state from a script must not call the bridge. Only
        // what the user does may be reported.
        QVERIFY(map.scenery.calls.isEmpty());
        // An action that throws would not return 'done', which tells a script error apart from a
        // call that was not made. The bridge calls run synchronously, so the list is complete when
        // js() returns.
        QCOMPARE(map.js(action + QStringLiteral(";'done'")).toString(), QStringLiteral("done"));
        QCOMPARE(map.scenery.calls, expected);
    }
}

void TestMapPages::draggableStates()
{
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(QStringLiteral("gm_scenery_fr.html"))));
    map.js(QStringLiteral(
        "addAPTMarker(new google.maps.LatLng(48.50000000,2.25000000),\"LFAA\",1,\"Airport LFAA\");\n"
        "setLastApt('LFAA');"
        "addOBJMarker(new google.maps.LatLng(45.00000000,5.00000000),\"HANGAR.OBJ 0\",1);\n"));
    // Joins the two flags into one text, airport first and object second, so that each check also
    // shows that the other marker was not affected.
    const QString state = QStringLiteral("lastApt.marker.dragging.enabled() + ' ' + "
                                         "Page3D.objectMarker(0).dragging.enabled()");
    // Markers start fixed. The airport and the objects have separate switches, which are turned on
    // one after the other below.
    QCOMPARE(map.js(state).toString(), QStringLiteral("false false"));
    map.js(QStringLiteral("lastApt.setDraggable(true);"));
    QCOMPARE(map.js(state).toString(), QStringLiteral("true false"));
    map.js(QStringLiteral("set3DDraggable(true);"));
    QCOMPARE(map.js(state).toString(), QStringLiteral("true true"));
    // A marker added while the objects may be moved comes draggable; the airport stays editable
    // when the country's markers are sent again.
    map.js(QStringLiteral(
        "addOBJMarker(new google.maps.LatLng(45.00100000,5.00000000),\"HANGAR.OBJ 1\",1);\n"
        "clearAllAPTMarker();\n"
        "addAPTMarker(new google.maps.LatLng(48.50000000,2.25000000),\"LFAA\",1,\"Airport LFAA\");\n"));
    QCOMPARE(map.js(QStringLiteral("Page3D.objectMarker(1).dragging.enabled()")).toBool(), true);
    QCOMPARE(map.js(state).toString(), QStringLiteral("true true"));
    map.js(QStringLiteral("lastApt.setDraggable(false);set3DDraggable(false);"));
    QCOMPARE(map.js(state).toString(), QStringLiteral("false false"));
    QCOMPARE(map.js(QStringLiteral("Page3D.objectMarker(1).dragging.enabled()")).toBool(), false);
}

// Each step is an expression that must be true. One that starts with an exclamation mark asserts
// that the menu does not offer the item at that moment.
void TestMapPages::contextMenuActions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("new airport") << QStringList{"vtMenu(map.view, 48.1, 2.2, 'newApt')"}
                                 << QStringList{"sMapNewApt(48.100000,2.200000)"};
    QTest::newRow("add an object") << QStringList{"vtMenu(map.view, 45.5, -1.25, 'add3D')"}
                                   << QStringList{"sAdd3DObjToScenery(45.500000,-1.250000)"};
    QTest::newRow("objects movable") << QStringList{"vtMenu(map.view, 45.5, 5, 'edit3D')"}
                                     << QStringList{"sMapEditScene()"};
    QTest::newRow("centre on the airport")
        << QStringList{"vtMenu(map.view, 45.5, 5, 'centerApt')"} << QStringList{"sMapCenterApt()"};
    QTest::newRow("edit the airport") << QStringList{"vtMenu(lastApt.marker, 48.5, 2.25, 'editApt')"}
                                      << QStringList{"sMapEditApt(\"LFAA\")"};
    QTest::newRow("airport properties")
        << QStringList{"vtMenu(Page3D.airportMarker('LFBB'), 43.6, 1.4, 'aptProperties')"}
        << QStringList{"sShowAptProperties(\"LFBB\")"};
    QTest::newRow("object properties")
        << QStringList{"vtMenu(Page3D.objectMarker(7), 45, 5, 'objProperties')"}
        << QStringList{"sShowObjProperties(\"HANGAR.OBJ 7\",true)"};
    QTest::newRow("delete an object") << QStringList{"vtMenu(Page3D.objectMarker(7), 45, 5, 'objDelete')"}
                                      << QStringList{"sDel3DObjFromScenery(\"HANGAR.OBJ 7\")"};
    // Pasting is offered only after an object has been copied, so the first step expects no such
    // item. The call then carries the copied name and the position of the second menu.
    QTest::newRow("copy and paste an object")
        << QStringList{"!vtMenu(map.view, 45.1, 5.1, 'paste3D')",
                       "vtMenu(Page3D.objectMarker(7), 45, 5, 'objCopy')",
                       "vtMenu(map.view, 45.1, 5.1, 'paste3D')"}
        << QStringList{"sDup3DObjet(\"HANGAR.OBJ 7\",45.100000,5.100000)"};
    // Moving the scene takes two menus. Choosing the start hides that item and makes the
    // destination available; choosing the destination sends both points and resets the stored
    // start to null.
    QTest::newRow("move the scene") << QStringList{"!vtMenu(map.view, 48, 2, 'moveSceneTo')",
                                                   "vtMenu(map.view, 48, 2, 'moveSceneFrom')",
                                                   "!vtMenu(map.view, 48, 2, 'moveSceneFrom')",
                                                   "vtMenu(map.view, 48.001, 1.999, 'moveSceneTo')",
                                                   "Page3D.state().sceneMoveStart === null"}
                                    << QStringList{"sMapMoveScene(48.000000,2.000000,48.001000,1.999000)"};
    // Cancelling must offer the start again, and nothing in the sequence may reach the program.
    QTest::newRow("scene move cancelled") << QStringList{"vtMenu(map.view, 48, 2, 'moveSceneFrom')",
                                                         "vtMenu(map.view, 48, 2, 'moveSceneCancel')",
                                                         "vtMenu(map.view, 48, 2, 'moveSceneFrom')"}
                                          << QStringList{};
}

void TestMapPages::contextMenuActions()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    CTestInstall install(false);
    for (const char* page : page3D) {
        MapPage map;
        QVERIFY(map.load(builtPage(page)));
        // The helper is a global function of the loaded document, so it has to be defined after
        // load() and again for each page.
        map.js(QString::fromLatin1(menuHelper));
        map.js(QStringLiteral(
            "addAPTMarker(new google.maps.LatLng(48.50000000,2.25000000),\"LFAA\",1,\"Airport LFAA\");\n"
            "addAPTMarker(new google.maps.LatLng(43.60000000,1.40000000),\"LFBB\",1,\"Airport LFBB\");\n"
            "setLastApt('LFAA');"
            "addOBJMarker(new google.maps.LatLng(45.00000000,5.00000000),\"HANGAR.OBJ 7\",1);\n"));
        // The steps share one page, so a later one sees what an earlier one has copied or started.
        for (const QString& step : steps)
            QVERIFY2(map.js(step).toBool(), qPrintable(step));
        QCOMPARE(map.scenery.calls, expected);
        // No menu may stay open, whether an item was clicked or the helper closed a menu that
        // lacked the item.
        QCOMPARE(map.js(QStringLiteral("Page3D.state().menu")).toInt(), 0);
    }
}

// The same as a person does it: the mouse on the shown view, in its pixels.
void TestMapPages::mouseOnTheView()
{
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(QStringLiteral("gm_scenery_en.html"))));
    // Unlike the other tests, this one sends events to the widget, so the view is shown and its
    // window must be exposed before the first event.
    map.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map.view));
    map.js(QStringLiteral(
        "map.setCenter(new google.maps.LatLng(48.50000000,2.25000000));map.setZoom(12);"
        "addAPTMarker(new google.maps.LatLng(48.52000000,2.21000000),\"LFAA\",1,\"Airport LFAA\");\n"));
    // Converts a coordinate to a whole pixel of the view. The parentheses in the script make the
    // braces an object literal instead of a block, so that the value comes back as a map.
    auto pointOf = [&](const QString& latLng) {
        const QVariantMap p =
            map.js(QStringLiteral("var p = map.view.latLngToContainerPoint(%1); ({x: p.x, y: p.y})")
                       .arg(latLng))
                .toMap();
        return QPoint(qRound(p.value("x").toDouble()), qRound(p.value("y").toDouble()));
    };

    // The airport marker lies at about (283, 212) with this centre and zoom, some 200 pixels above
    // this point. The events sent here therefore meet the bare map and not the marker.
    const QPoint somewhere(250, 420);
    // QTest::mouseMove moves the X pointer and arrives whenever the server sends it; an event sent
    // to the view is there at once.
    QMouseEvent move(QEvent::MouseMove, somewhere, map.view.mapToGlobal(somewhere), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&map.view, &move);
    QVERIFY(!map.scenery.calls.isEmpty());
    // Asks the map for the coordinate under the same pixel; 250 and 420 repeat the values of
    // somewhere and must be changed with it. The result also serves the context menu check at the
    // end.
    const QVariantMap there =
        map.js(QStringLiteral(
                   "var q = map.view.containerPointToLatLng([250, 420]); ({lat: q.lat, lng: q.lng})"))
            .toMap();
    QCOMPARE(map.scenery.calls.last(), QStringLiteral("sMapMoveMouse(%1,%2)")
                                           .arg(there.value("lat").toDouble(), 0, 'f', 6)
                                           .arg(there.value("lng").toDouble(), 0, 'f', 6));

    map.scenery.calls.clear();
    const QPoint airport = pointOf(QStringLiteral("[48.52, 2.21]"));
    QTest::mouseClick(&map.view, Qt::LeftButton, Qt::NoModifier, airport);
    // Looks for the call among the others, since a click may bring mouse move calls with it.
    QVERIFY(map.scenery.calls.contains(QStringLiteral("sShowAptProperties(\"LFAA\")")));

    map.scenery.calls.clear();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, somewhere, map.view.mapToGlobal(somewhere));
    // Passes the event through the handlers of the page itself; true means that the page has
    // handled it and its own menu replaces the one of the web view.
    QVERIFY(map.view.page()->swallowContextMenuEvent(&rightClick));
    QVERIFY(map.js(QStringLiteral("Page3D.state().menu")).toInt() > 0);
    // The middle of the menu item in viewport coordinates, which are also the pixels of the view,
    // so that the click lands on the item.
    const QVariantMap item =
        map.js(QStringLiteral("var r = document.querySelector('.vantor-menu "
                              "[data-action=\"newApt\"]').getBoundingClientRect();"
                              "({x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2})"))
            .toMap();
    const QPoint itemPoint(qRound(item.value("x").toDouble()), qRound(item.value("y").toDouble()));
    QTest::mouseClick(&map.view, Qt::LeftButton, Qt::NoModifier, itemPoint);
    // The new airport must get the place of the right click, not the place where the menu item was
    // clicked.
    QVERIFY(map.scenery.calls.contains(QStringLiteral("sMapNewApt(%1,%2)")
                                           .arg(there.value("lat").toDouble(), 0, 'f', 6)
                                           .arg(there.value("lng").toDouble(), 0, 'f', 6)));
    QCOMPARE(map.js(QStringLiteral("Page3D.state().menu")).toInt(), 0);
}

// No row publishes the recorder. The script in the second column puts something else under the
// name Scenery, or leaves it undefined.
void TestMapPages::sceneryCallsAreGuarded_data()
{
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QString>("published");

    QTest::newRow("nothing published") << false << QString();
    QTest::newRow("an object without the slots") << false << "Scenery = {};";
    // These members exist but cannot be called, so testing only that a slot is present would not
    // be enough.
    QTest::newRow("slots that are not functions") << false << "Scenery = {sMoveApt: 1, sRwyDrag: 'x'};";
    QTest::newRow("slots that throw")
        << false << "Scenery = {sMoveApt: function () { throw 1; }, sRwyDrag: function () { throw 2; }};";
}

void TestMapPages::sceneryCallsAreGuarded()
{
    QFETCH(bool, publish);
    QFETCH(QString, published);
    CTestInstall install(false);
    MapPage map(publish);
    QVERIFY(map.load(builtPage(QStringLiteral("gm_scenery_fr.html"))));
    map.js(published);
    map.js(QString::fromLatin1(menuHelper));
    // Sets up one marker of each kind and triggers the drag, click, mouse and menu handlers. An
    // exception that left a handler would end this script before 'done'.
    const QString script = QStringLiteral(
        "addAPTMarker(new google.maps.LatLng(48.50000000,2.25000000),\"LFAA\",1,\"Airport LFAA\");\n"
        "setLastApt('LFAA');lastApt.setDraggable(true);"
        "addRWYMarker(new google.maps.LatLng(48.50000000,2.26000000),\"27\");"
        "addOBJMarker(new google.maps.LatLng(45.00000000,5.00000000),\"HANGAR.OBJ 7\",1);\n"
        "lastApt.marker.fire('dragend');"
        "Page3D.runwayEndMarker('27').fire('drag');"
        "Page3D.runwayEndMarker('27').fire('dragend');"
        "Page3D.objectMarker(7).fire('dragend');"
        "Page3D.objectMarker(7).fire('click');"
        "Page3D.airportMarker('LFAA').fire('click');"
        "map.view.fire('mousemove', {latlng: L.latLng(1, 2)});"
        "vtMenu(map.view, 48, 2, 'newApt');"
        "addAPTMarker();"
        "'done'");
    QCOMPARE(map.js(script).toString(), QStringLiteral("done"));
}

void TestMapPages::storedTextsStayText_data()
{
    QTest::addColumn<QString>("script");

    // In the script as the program writes it: the quotes escaped inside a string literal.
    const QString evil = "<img id=\\\"evil\\\" src=\\\"x\\\" onerror=\\\"Scenery.sMapEditScene()\\\">";
    // JavaScript turns the escaped quotes into plain ones, so the page receives the text of an
    // image element with the id evil. If that text were treated as HTML, the element would exist
    // in the document and its error handler would call the bridge.
    QTest::newRow("runway end id")
        << QString("addRWYMarker(new google.maps.LatLng(48.5,2.25),\"%1\");").arg(evil);
    QTest::newRow("airport title")
        << QString("addAPTMarker(new google.maps.LatLng(48.5,2.25),\"LFAA\",1,\"%1\");").arg(evil);
    // The same text serves as the ident of the marker and of the current airport, so both ways of
    // showing it are covered; arg() fills in both places.
    QTest::newRow("current airport ident")
        << QString("addAPTMarker(new google.maps.LatLng(48.5,2.25),\"%1\",1,\"x\");setLastApt(\"%1\");")
               .arg(evil);
    QTest::newRow("ILS name")
        << QString("addILSMarker(new google.maps.LatLng(48.5,2.25),\"%1\", 270);").arg(evil);
    // The 3 after the space makes the name end in an object id, as object names do elsewhere in
    // these tests.
    QTest::newRow("object name")
        << QString("addOBJMarker(new google.maps.LatLng(48.5,2.25),\"%1 3\",1);").arg(evil);
}

void TestMapPages::storedTextsStayText()
{
    QFETCH(QString, script);
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(QStringLiteral("gm_scenery_en.html"))));
    map.js(script);
    // Every text the page shows, markers and tooltips alike.
    map.js(QStringLiteral("map.view.eachLayer(function (layer) { if (layer.getTooltip && layer.getTooltip()) "
                          "layer.openTooltip(); });"));
    // No element with that id means that the text was not parsed as HTML.
    QCOMPARE(map.js(QStringLiteral("document.getElementById('evil') === null")).toBool(), true);
    // The text must also be visible, with its opening bracket escaped. Without this check the test
    // would pass on a page that dropped the text altogether.
    QVERIFY(map.js(QStringLiteral("document.body.innerHTML.indexOf('&lt;img id=\"evil\"') >= 0")).toBool());
    QVERIFY(map.scenery.calls.isEmpty());
}

void TestMapPages::logRecordsTheCalls()
{
    CTestInstall install(false);
    MapPage map;
    QVERIFY(map.load(builtPage(QStringLiteral("gm_scenery_en.html"))));
    // The log is replaced by an empty array first, so that only the calls of this script are
    // compared.
    map.js(QStringLiteral(
        "__log = [];"
        "clearAllAPTMarker();\n"
        "addAPTMarker(new google.maps.LatLng(48.50000000,2.25000000),\"LFAA\",1,\"Airport LFAA\");\n"
        "path = [new google.maps.LatLng(45,5),\n];add3DPolyMarker(path,3);"
        "show3DPoly(true);map.getZoom(map.getZoom());"));
    // The entries follow the order of evaluation: the inner getZoom() is logged before the outer
    // one, which received its result, 8. Coordinates are written in short form, and the trailing
    // comma in the path adds no second point.
    QCOMPARE(map.js(QStringLiteral("JSON.stringify(__log)")).toString(),
             QStringLiteral("[\"clearAllAPTMarker()\","
                            "\"addAPTMarker(LatLng(48.5,2.25),\\\"LFAA\\\",1,\\\"Airport LFAA\\\")\","
                            "\"add3DPolyMarker([LatLng(45,5)],3)\",\"show3DPoly(true)\","
                            "\"map.getZoom()\",\"map.getZoom(8)\"]"));
}

void TestMapPages::pagesWithoutTheMapLibrary_data()
{
    QTest::addColumn<QString>("page");

    QTest::newRow("2D") << "bm_scenery.html";
    QTest::newRow("3D French") << "gm_scenery_fr.html";
    QTest::newRow("3D English") << "gm_scenery_en.html";
}

// The setup script may fail to fetch the map library; the program must still find every name.
void TestMapPages::pagesWithoutTheMapLibrary()
{
    QFETCH(QString, page);
    CTestInstall install(false);
    // Copies the page and its own script and style files into the work directory but leaves
    // Leaflet out, so the page cannot find the library beside it. copy() does not overwrite, so an
    // existing file of that name would fail the test.
    const QDir here(install.workDir());
    for (const QString& name : {page, QStringLiteral("vantor-map.js"), QStringLiteral("vantor-map.css"),
                                QStringLiteral("vantor-scenery.js")})
        QVERIFY(QFile::copy(builtPage(name), here.filePath(name)));
    MapPage map;
    // A missing script does not make the page itself fail, so the load is still expected to
    // succeed.
    QVERIFY(map.load(here.filePath(page)));
    // Makes sure that the library is really absent; otherwise the rest would only repeat the
    // ordinary case.
    QCOMPARE(map.js(QStringLiteral("typeof L")).toString(), QStringLiteral("undefined"));

    // The zoom of 30 is out of range and is followed by a valid one, which must still be accepted.
    const QString script = QStringLiteral("map.setCenter(new google.maps.LatLng(43.25000000,1.50000000));"
                                          "map.setZoom(30);map.setZoom(15);");
    if (page.startsWith(QLatin1String("gm"))) {
        // Goes through airports, a runway, objects and footprints as with the library present. The
        // second footprint has an empty path and must still take its place in the list.
        QCOMPARE(map.js(script +
                        QStringLiteral(
                            "clearAllAPTMarker();\n"
                            "addAPTMarker(new google.maps.LatLng(48.5,2.25),\"LFAA\",1,\"Airport LFAA\");\n"
                            "setLastApt('LFAA');lastApt.setDraggable(true);"
                            "clearRwy();drawRwy(new google.maps.LatLng(48.5,2.26),new "
                            "google.maps.LatLng(48.5,2.24));"
                            "addOBJMarker(new google.maps.LatLng(45.0,5.0),\"A.OBJ 0\",1);\n"
                            "path = [new google.maps.LatLng(45,5),\n];add3DPolyMarker(path,3);"
                            "addOBJMarker(new google.maps.LatLng(45.2,5.4),\"B.OBJ 1\",1);\n"
                            "path = [];add3DPolyMarker(path,0);"
                            "'done'"))
                     .toString(),
                 QStringLiteral("done"));
        // Packs four counts into one number, a decimal digit each: 1 airport + 1 runway * 10 + 2
        // objects * 100 + 2 footprints * 1000 = 2211. This works only while each count stays below
        // 10.
        QCOMPARE(map.js(QStringLiteral("Page3D.state().airports + Page3D.state().runways * 10 + "
                                       "Page3D.state().objects * 100 + list3DPoly.length * 1000"))
                     .toInt(),
                 2211);
        QCOMPARE(map.js(QStringLiteral("lastApt.draggable")).toBool(), true);
        // Without the library the centre is the plain middle of the objects: (45 + 45.2) / 2 =
        // 45.1 and (5 + 5.4) / 2 = 5.2. The zoom is not touched, as the check for 15 below shows.
        map.js(QStringLiteral("OBJMgr.fitMapToMarkers();"));
        QVERIFY(qAbs(map.js(QStringLiteral("map.getCenter().lat()")).toDouble() - 45.1) < 1e-9);
        QVERIFY(qAbs(map.js(QStringLiteral("map.getCenter().lng()")).toDouble() - 5.2) < 1e-9);
    } else {
        map.js(script);
        QVERIFY(qAbs(map.js(QStringLiteral("map.getCenter().lat()")).toDouble() - 43.25) < 1e-9);
    }
    QCOMPARE(map.js(QStringLiteral("map.getZoom(map.getZoom());")).toInt(), 15);
    // Without Leaflet the page itself has to limit the zoom, so 30 is read back as 22.
    map.js(QStringLiteral("map.setZoom(30);"));
    QCOMPARE(map.js(QStringLiteral("map.getZoom()")).toInt(), 22);
}

void TestMapPages::frenchAndEnglishDifferOnlyInTexts()
{
    // Reads a page and removes the parts that depend on the language: the table of texts, the
    // title and the language code. An unreadable file gives an empty string, which the check for
    // vantor-scenery.js below rejects.
    auto withoutTexts = [](const QString& name) {
        QFile file(sourcePage(name));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QString html = QString::fromUtf8(file.readAll());
        // The match ends at the first closing brace, so the table must stay flat and its texts
        // must not contain that character. Otherwise part of it would remain and the pages would
        // compare as different.
        html.remove(QRegularExpression(QStringLiteral("var VANTOR_TEXTS = \\{[^}]*\\};")));
        html.remove(QRegularExpression(QStringLiteral("<title>[^<]*</title>")));
        html.remove(QRegularExpression(QStringLiteral("<html lang=\"..\">")));
        return html;
    };
    const QString fr = withoutTexts(QStringLiteral("gm_scenery_fr.html"));
    QVERIFY(fr.contains(QStringLiteral("vantor-scenery.js")));
    QCOMPARE(fr, withoutTexts(QStringLiteral("gm_scenery_en.html")));

    CTestInstall install(false);
    QStringList keys;
    QStringList newAirport;
    for (const char* page : page3D) {
        MapPage map;
        QVERIFY(map.load(builtPage(page)));
        // Sorted, so that the two tables may list their keys in a different order but must have
        // the same ones. A text missing from one language shows up here.
        keys << map.js(QStringLiteral("Object.keys(VANTOR_TEXTS).sort().join()")).toString();
        // Opens the menu of the map to read the label as the user sees it, which proves that the
        // page takes its texts from its own table.
        map.js(QStringLiteral(
            "map.view.fire('contextmenu', {latlng: L.latLng(1, 2), containerPoint: L.point(9, 9)});"));
        newAirport << map
                          .js(QStringLiteral(
                              "document.querySelector('.vantor-menu [data-action=\"newApt\"]').textContent"))
                          .toString();
    }
    QCOMPARE(keys.first(), keys.last());
    // The list follows the order of page3D, French and then English.
    QCOMPARE(newAirport,
             (QStringList{QStringLiteral("Créer un aéroport ici"), QStringLiteral("New airport here")}));
}

// Creates the application object that the web view, being a widget, needs and runs the tests. The
// .moc file included below holds the meta-object code of the two Q_OBJECT classes declared here;
// without it the program would not link.
QTEST_MAIN(TestMapPages)
#include "tst_mappages.moc"
