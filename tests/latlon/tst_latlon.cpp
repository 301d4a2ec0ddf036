/*
 * Drives the latitude/longitude dialog with keys and mouse clicks, then checks the pair left in
 * its lat and lon members. Both are in arc-seconds: north is positive, and longitude runs
 * eastwards to a full turn of 1296000, so a west position is the turn minus its distance from 0. A
 * typical test builds a dialog, looks up its widgets, shows it, fills it with setLatLon, acts on
 * it, and compares lat and lon with the expected pair. Tests that type need the window active
 * first, because the keyboard helper refuses to work on a widget without the focus.
 */
#include "cdialoglatlon.h"
#include "cpromptrecorder.h"
#include "ctestinstall.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <cmath>

// The dialog's widgets, found by the names the form gives them.
struct LatLonWidgets
{
    // findChild returns null for a name the form lacks, so a renamed widget shows up in complete()
    // and not here. The pointers belong to the dialog, which has to outlive this object.
    explicit LatLonWidgets(CDialogLatLon& d)
        : edLat(d.findChild<QLineEdit*>("edLat")), edLat2(d.findChild<QLineEdit*>("edLat_2")),
          cbNS(d.findChild<QComboBox*>("cbNS")), sbLatDeg(d.findChild<QSpinBox*>("sbLatDeg")),
          sbLatMin(d.findChild<QSpinBox*>("sbLatMin")), sbLatSec(d.findChild<QDoubleSpinBox*>("sbLatSec")),
          edLon(d.findChild<QLineEdit*>("edLon")), edLon2(d.findChild<QLineEdit*>("edLon_2")),
          cbEW(d.findChild<QComboBox*>("cbEW")), sbLonDeg(d.findChild<QSpinBox*>("sbLonDeg")),
          sbLonMin(d.findChild<QSpinBox*>("sbLonMin")), sbLonSec(d.findChild<QDoubleSpinBox*>("sbLonSec")),
          buttons(d.findChild<QDialogButtonBox*>("buttonBox"))
    {
    }
    // Tests check this before using the pointers: QVERIFY leaves the test at once, so a missing
    // widget is reported as a failure instead of being dereferenced.
    bool complete() const
    {
        return edLat && edLat2 && cbNS && sbLatDeg && sbLatMin && sbLatSec && edLon && edLon2 && cbEW &&
               sbLonDeg && sbLonMin && sbLonSec && buttons;
    }

    QLineEdit* edLat;
    QLineEdit* edLat2;
    QComboBox* cbNS;
    QSpinBox* sbLatDeg;
    QSpinBox* sbLatMin;
    QDoubleSpinBox* sbLatSec;
    QLineEdit* edLon;
    QLineEdit* edLon2;
    QComboBox* cbEW;
    QSpinBox* sbLonDeg;
    QSpinBox* sbLonMin;
    QDoubleSpinBox* sbLonSec;
    QDialogButtonBox* buttons;
};

// What the spin boxes with two decimals of a second can hold.
const double secondsPrecision = 0.005 + 1e-7;

// The tests share no state, since each one builds its own dialog. Only the default locale, set
// once at the start, carries over from one to the next.
class TestLatLon : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the tests, so the locale is in place before the first
    // dialog is built.
    void initTestCase();
    void formTexts();
    // Qt Test pairs a slot with the one of the same name ending in _data, and runs the test once
    // for each row that slot adds.
    void showsPosition_data();
    void showsPosition();
    void roundTrip_data();
    void roundTrip();
    void userEdits_data();
    void userEdits();
    void programChangesAreNotEdits();
    void answer_data();
    void answer();
    void execAcceptedUnchanged();

    // A position typed in a text field.
    void typedThenOk_data();
    void typedThenOk();
    void refusedTextCanBeMended();

private:
    // The two helpers return bool because QVERIFY returns from the function it stands in; the
    // calling test has to do the verifying so that it stops on a failure.
    static bool showActive(CDialogLatLon& d);
    static bool perform(CDialogLatLon& d, const QString& action);
};

void TestLatLon::initTestCase()
{
    // Typed seconds use the decimal point whatever the machine's language.
    QLocale::setDefault(QLocale::c());
}

// Must succeed before perform is used: a widget gains the keyboard focus only in the active
// window. It waits for the activation and returns false if that times out.
bool TestLatLon::showActive(CDialogLatLon& d)
{
    d.show();
    d.activateWindow();
    return QTest::qWaitForWindowActive(&d);
}

// One step of the user, written "widget=value": a hemisphere box is moved with the arrow keys, a
// spin box or a text field gets its whole text replaced by typing.
bool TestLatLon::perform(CDialogLatLon& d, const QString& action)
{
    const QString name = action.section(QLatin1Char('='), 0, 0);
    // Takes everything after the first equals sign, so "edLat=" gives an empty value, which below
    // means clearing the field.
    const QString value = action.section(QLatin1Char('='), 1);
    QWidget* w = d.findChild<QWidget*>(name);
    if (!w)
        return false;
    // The focus is set explicitly and then checked, since typing should reach the dialog as it
    // does when a user works in that widget. It also leaves the focus on the last widget used,
    // which typedThenOk relies on.
    w->setFocus();
    if (!w->hasFocus())
        return false;
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const int index = value.toInt();
        // One key press moves one entry, which is enough for boxes of two entries. When the box
        // already shows the wanted entry no key is sent, so such a step makes no edit at all.
        if (cb->currentIndex() != index)
            QTest::keyClick(cb, index > cb->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        return cb->currentIndex() == index;
    }
    if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) {
        // Selects the number without its suffix, so typing replaces the number and the degree or
        // minute sign stays.
        box->selectAll();
        // The keys arrive one by one, so the box passes through intermediate values: typing 179
        // goes through 1 and 17. The final pair must not depend on them.
        QTest::keyClicks(box, value);
        return true;
    }
    if (auto* ed = qobject_cast<QLineEdit*>(w)) {
        ed->selectAll();
        if (value.isEmpty())
            QTest::keyClick(ed, Qt::Key_Backspace);
        else
            QTest::keyClicks(ed, value);
        // Fails the step if the field did not take the text exactly as typed, for instance because
        // something rewrote it during typing.
        return ed->text() == value;
    }
    return false;
}

void TestLatLon::formTexts()
{
    CTestInstall install(false);
    CDialogLatLon d;
    LatLonWidgets w(d);
    QVERIFY(w.complete());
    QCOMPARE(d.windowTitle(), QStringLiteral("Lat/Lon"));
    QCOMPARE(d.size(), QSize(295, 290));
    QCOMPARE(d.findChild<QLabel*>("label_22")->text(), QStringLiteral("Latitude"));
    QCOMPARE(d.findChild<QLabel*>("label_21")->text(), QStringLiteral("Longitude"));
    QVERIFY(d.findChild<QFrame*>("line"));

    QCOMPARE(w.cbNS->count(), 2);
    QCOMPARE(w.cbNS->itemText(0), QStringLiteral("N"));
    QCOMPARE(w.cbNS->itemText(1), QStringLiteral("S"));
    QCOMPARE(w.cbEW->count(), 2);
    QCOMPARE(w.cbEW->itemText(0), QStringLiteral("E"));
    QCOMPARE(w.cbEW->itemText(1), QStringLiteral("W"));
    QCOMPARE(w.cbNS->maximumWidth(), 40);
    QCOMPARE(w.cbEW->maximumWidth(), 40);

    // The northernmost airports lie beyond 80 degrees, so the degree box reaches the pole.
    QCOMPARE(w.sbLatDeg->maximum(), 90);
    // Longitude degrees stop at the half turn because the hemisphere box covers the other half.
    QCOMPARE(w.sbLonDeg->maximum(), 180);
    for (QSpinBox* deg : {w.sbLatDeg, w.sbLonDeg}) {
        QCOMPARE(deg->minimum(), 0);
        QCOMPARE(deg->suffix(), QStringLiteral("°"));
    }
    for (QSpinBox* min : {w.sbLatMin, w.sbLonMin}) {
        QCOMPARE(min->minimum(), 0);
        QCOMPARE(min->maximum(), 59);
        QCOMPARE(min->suffix(), QStringLiteral("'"));
    }
    for (QDoubleSpinBox* sec : {w.sbLatSec, w.sbLonSec}) {
        QCOMPARE(sec->minimum(), 0.0);
        // The maximum is 60 and not 59.99 because a value such as 59.996 rounds to 60.00 at two
        // decimals and still has to fit; roundTrip has a row for it.
        QCOMPARE(sec->maximum(), 60.0);
        QCOMPARE(sec->decimals(), 2);
        QCOMPARE(sec->suffix(), QStringLiteral("\""));
        QCOMPARE(sec->minimumWidth(), 60);
        QCOMPARE(sec->maximumWidth(), 60);
    }
    const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;
    // The alignment is masked before comparing, so further alignment flags on a field do not fail
    // the check.
    for (QLineEdit* ed : {w.edLat, w.edLat2, w.edLon, w.edLon2})
        QVERIFY2((ed->alignment() & rightCentred) == rightCentred, qPrintable(ed->objectName()));
    const QList<QAbstractSpinBox*> boxes = {w.sbLatDeg, w.sbLatMin, w.sbLatSec,
                                            w.sbLonDeg, w.sbLonMin, w.sbLonSec};
    for (QAbstractSpinBox* box : boxes)
        QVERIFY2((box->alignment() & rightCentred) == rightCentred, qPrintable(box->objectName()));
    QVERIFY(!w.edLat->isReadOnly() && !w.edLon->isReadOnly());
    QCOMPARE(w.buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(w.buttons->orientation(), Qt::Horizontal);
}

// The hemisphere and the three boxes of one half, as the user reads them: "N 48 0 0.00".
static QString boxesText(QComboBox* hemisphere, QSpinBox* deg, QSpinBox* min, QDoubleSpinBox* sec)
{
    // Reads the values and not the displayed text, so suffixes are left out. Plain %4 formats with
    // the C locale, giving a decimal point. Joining the four parts lets one comparison report the
    // whole half when it fails.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(hemisphere->currentText())
        .arg(deg->value())
        .arg(min->value())
        .arg(sec->value(), 0, 'f', 2);
}

void TestLatLon::showsPosition_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("edLat");
    QTest::addColumn<QString>("edLat2");
    QTest::addColumn<QString>("latBoxes");
    QTest::addColumn<QString>("edLon");
    QTest::addColumn<QString>("edLon2");
    QTest::addColumn<QString>("lonBoxes");

    // The texts pass through fromUtf8 because several hold the degree sign, which takes more than
    // one byte in the source.
    auto row = [](const char* name, double lat, double lon, const char* edLat, const char* edLat2,
                  const char* latBoxes, const char* edLon, const char* edLon2, const char* lonBoxes) {
        QTest::newRow(name) << lat << lon << QString::fromUtf8(edLat) << QString::fromUtf8(edLat2)
                            << QString::fromUtf8(latBoxes) << QString::fromUtf8(edLon)
                            << QString::fromUtf8(edLon2) << QString::fromUtf8(lonBoxes);
    };
    // 8000 is 2 x 3600 + 13 x 60 + 20, hence 2 13 20, and 8000 / 3600 gives 2.22222 degrees.
    row("48N, 2 13 20 E", 172800, 8000, "172800.00", "48.00000°", "N 48 0 0.00", "8000.00", "2.22222°",
        "E 2 13 20.00");
    // 1296000 - 1295000 leaves 1000 arc-seconds west, which is 16 minutes 40 seconds. The
    // arc-second field still shows the stored 1295000, while the degree field shows the signed
    // -0.27778.
    row("48S, just west of 0", -172800, 1295000, "-172800.00", "-48.00000°", "S 48 0 0.00", "1295000.00",
        "-0.27778°", "W 0 16 40.00");
    // Exactly 648000 still counts as east; the next row, one second further, is west.
    row("82 30 N above 80, half turn east", 297000, 648000, "297000.00", "82.50000°", "N 82 30 0.00",
        "648000.00", "180.00000°", "E 180 0 0.00");
    row("just past the half turn is west", -323999.5, 648001, "-323999.50", "-89.99986°", "S 89 59 59.50",
        "648001.00", "-179.99972°", "W 179 59 59.00");
    // Zero belongs to the south and west halves, so north and east need a value above zero.
    row("origin shows S and W", 0, 0, "0.00", "0.00000°", "S 0 0 0.00", "0.00", "0.00000°", "W 0 0 0.00");
    // A full turn shows the same boxes as 0, and only the arc-second field tells the two apart.
    row("north pole, full turn", 324000, 1296000, "324000.00", "90.00000°", "N 90 0 0.00", "1296000.00",
        "0.00000°", "W 0 0 0.00");
    row("fractions of a second", 163815.5, 1132184.5, "163815.50", "45.50431°", "N 45 30 15.50", "1132184.50",
        "-45.50431°", "W 45 30 15.50");
    // A negative longitude is accepted and shows the same boxes as 1295000, but the arc-second
    // field keeps -1000.00.
    row("negative longitude is west", 3600, -1000, "3600.00", "1.00000°", "N 1 0 0.00", "-1000.00",
        "-0.27778°", "W 0 16 40.00");
}

void TestLatLon::showsPosition()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    CTestInstall install(false);
    CDialogLatLon d;
    LatLonWidgets w(d);
    QVERIFY(w.complete());
    d.setLatLon(lat, lon);

    QTEST(w.edLat->text(), "edLat");
    QTEST(w.edLat2->text(), "edLat2");
    QTEST(boxesText(w.cbNS, w.sbLatDeg, w.sbLatMin, w.sbLatSec), "latBoxes");
    QTEST(w.edLon->text(), "edLon");
    QTEST(w.edLon2->text(), "edLon2");
    QTEST(boxesText(w.cbEW, w.sbLonDeg, w.sbLonMin, w.sbLonSec), "lonBoxes");
    // Showing is not editing: the pair stays as given.
    QCOMPARE(d.lat, lat);
    QCOMPARE(d.lon, lon);
}

void TestLatLon::roundTrip_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("expectedLat");
    QTest::addColumn<double>("expectedLon");

    // The origin is shown as W 0 0 0, and west is rebuilt as 1296000 minus the boxes, so 0 comes
    // back as 1296000.
    QTest::newRow("origin: west of 0 is a full turn") << 0.0 << 0.0 << 0.0 << 1296000.0;
    QTest::newRow("48N 2E") << 172800.0 << 8000.0 << 172800.0 << 8000.0;
    QTest::newRow("south, just west of 0") << -172800.25 << 1295000.0 << -172800.25 << 1295000.0;
    QTest::newRow("82 30 N above 80") << 297000.0 << 100000.0 << 297000.0 << 100000.0;
    QTest::newRow("above 80 with fractions") << 297065.77 << 1058613.3 << 297065.77 << 1058613.3;
    QTest::newRow("north pole, half turn east") << 324000.0 << 648000.0 << 324000.0 << 648000.0;
    QTest::newRow("near the north pole") << 323999.99 << 647999.99 << 323999.99 << 647999.99;
    QTest::newRow("near the south pole, half turn west")
        << -323999.99 << 648000.01 << -323999.99 << 648000.01;
    QTest::newRow("one second past the half turn") << 0.5 << 648001.0 << 0.5 << 648001.0;
    QTest::newRow("just east of 0") << 0.01 << 0.01 << 0.01 << 0.01;
    QTest::newRow("just west of 0") << -0.01 << 1295999.99 << -0.01 << 1295999.99;
    QTest::newRow("full turn") << 45.0 << 1296000.0 << 45.0 << 1296000.0;
    // The boxes show 0.00 seconds here, so the rebuilt latitude is 172800, 0.004 away from the
    // input and within the tolerance.
    QTest::newRow("below what the seconds hold") << 172800.004 << 8000.004 << 172800.004 << 8000.004;
    // 3599.996 rounds to 3600.00 at two decimals. The longitude does the same on the west side,
    // where 1296000 - 1292400.004 is also 3599.996.
    QTest::newRow("seconds rounding up to 60") << 3599.996 << 1292400.004 << 3599.996 << 1292400.004;
}

// The position is rebuilt from what the boxes show: the minutes are stepped away and back as a
// user would, which makes the dialog read degrees, minutes and seconds of each half.
void TestLatLon::roundTrip()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, expectedLat);
    QFETCH(double, expectedLon);
    CTestInstall install(false);
    CDialogLatLon d;
    LatLonWidgets w(d);
    QVERIFY(w.complete());
    QVERIFY(showActive(d));
    d.setLatLon(lat, lon);

    for (QSpinBox* min : {w.sbLatMin, w.sbLonMin}) {
        const int shown = min->value();
        min->setFocus();
        QVERIFY(min->hasFocus());
        // At 59 the box is at its maximum and Up would change nothing, so the step goes down first
        // and comes back up.
        QTest::keyClick(min, shown == 59 ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(min->value() != shown);
        QTest::keyClick(min, shown == 59 ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(min->value(), shown);
    }
    // The allowed error is half of the last decimal of the seconds, 0.005, plus a small margin for
    // floating-point arithmetic.
    QVERIFY2(std::fabs(d.lat - expectedLat) <= secondsPrecision, qPrintable(QString::number(d.lat, 'f', 6)));
    QVERIFY2(std::fabs(d.lon - expectedLon) <= secondsPrecision, qPrintable(QString::number(d.lon, 'f', 6)));
    // Both ends are allowed, because a west position of zero is stored as the full turn.
    QVERIFY(d.lon >= 0.0 && d.lon <= 1296000.0);
    QCOMPARE(w.edLat->text(), QString::number(d.lat, 'f', 2));
    QCOMPARE(w.edLon->text(), QString::number(d.lon, 'f', 2));
}

void TestLatLon::userEdits_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<double>("expectedLat");
    QTest::addColumn<double>("expectedLon");

    // 180 30 is 649800 arc-seconds, beyond the half turn. The full turn less that is 646200, which
    // is 179 30.
    QTest::newRow("180 30 E comes back as 179 30 E")
        << 172800.0 << 8000.0 << QStringList{"sbLonDeg=180", "sbLonMin=30", "sbLonSec=0"} << 172800.0
        << 646200.0;
    QTest::newRow("W 0 0 0 is a full turn")
        << 172800.0 << 8000.0 << QStringList{"cbEW=1", "sbLonDeg=0", "sbLonMin=0", "sbLonSec=0"} << 172800.0
        << 1296000.0;
    QTest::newRow("east degrees") << 172800.0 << 8000.0 << QStringList{"sbLonDeg=179"} << 172800.0
                                  << 645200.0;
    QTest::newRow("west seconds") << 172800.0 << 1295000.0 << QStringList{"sbLonSec=45"} << 172800.0
                                  << 1294995.0;
    QTest::newRow("minutes above 80N keep the degrees")
        << 297000.0 << 8000.0 << QStringList{"sbLatMin=31"} << 297060.0 << 8000.0;
    QTest::newRow("degrees above 80N")
        << 172800.0 << 8000.0 << QStringList{"sbLatDeg=85"} << 306000.0 << 8000.0;
    QTest::newRow("south seconds") << -172800.0 << 8000.0 << QStringList{"sbLatSec=30.5"} << -172830.5
                                   << 8000.0;
    // 90 30 would be 326100 arc-seconds; the result is held at 324000, the pole.
    QTest::newRow("no latitude beyond the pole")
        << 297000.0 << 8000.0 << QStringList{"sbLatDeg=90", "sbLatMin=30"} << 324000.0 << 8000.0;
    QTest::newRow("S to N") << -172800.0 << 8000.0 << QStringList{"cbNS=0"} << 172800.0 << 8000.0;
    QTest::newRow("S to N and back") << -172800.0 << 8000.0 << QStringList{"cbNS=0", "cbNS=1"} << -172800.0
                                     << 8000.0;
    QTest::newRow("E to W") << 0.0 << 100000.0 << QStringList{"cbEW=1"} << 0.0 << 1196000.0;
    QTest::newRow("E to W and back") << 0.0 << 100000.0 << QStringList{"cbEW=1", "cbEW=0"} << 0.0 << 100000.0;
    // The hemisphere box applies its side to the size of the typed number: 200000 turned south
    // gives -200000, and 1000 turned west gives 1296000 - 1000.
    QTest::newRow("typed arc-seconds count at the hemisphere change")
        << 172800.0 << 8000.0 << QStringList{"edLat=200000", "cbNS=1", "edLon=1000", "cbEW=1"} << -200000.0
        << 1295000.0;
    // Typing alone leaves lat and lon as they were; the text counts once a hemisphere change or OK
    // takes it.
    QTest::newRow("typed arc-seconds wait for OK")
        << 172800.0 << 8000.0 << QStringList{"edLat=200000", "edLon=1000"} << 172800.0 << 8000.0;
    QTest::newRow("typed degrees count at the hemisphere change")
        << 172800.0 << 8000.0 << QStringList{"edLat_2=30", "cbNS=1", "edLon_2=1.5°", "cbEW=1"} << -108000.0
        << 1290600.0;
    // On a hemisphere change a latitude that is too large is held at the pole, whereas OK refuses
    // such a text, as typedThenOk_data shows.
    QTest::newRow("typed latitude beyond the pole")
        << -172800.0 << 8000.0 << QStringList{"edLat=400000", "cbNS=0"} << 324000.0 << 8000.0;
    // Zero turned west is the full turn, which is why the longitude ends at 1296000 and not at 0.
    QTest::newRow("text that is not a number reads 0")
        << 172800.0 << 8000.0 << QStringList{"edLat=abc", "cbNS=1", "edLon=abc", "cbEW=1"} << 0.0
        << 1296000.0;
    QTest::newRow("infinite text reads 0")
        << 172800.0 << 8000.0 << QStringList{"edLon=inf", "cbEW=1"} << 172800.0 << 1296000.0;
    // A multiple of the full turn far too large for subtracting turns one at a time.
    QTest::newRow("huge longitude text is reduced")
        << 172800.0 << 8000.0
        << QStringList{"edLon=" + QString::number(std::ldexp(1296000.0, 1000), 'g', 17), "cbEW=1"} << 172800.0
        << 1296000.0;
    // The hemisphere goes to west first because choosing east while east is already shown sends no
    // key. Then 2600000 - 2 x 1296000 leaves 8000.
    QTest::newRow("more than a turn typed east")
        << 172800.0 << 8000.0 << QStringList{"cbEW=1", "edLon=2600000", "cbEW=0"} << 172800.0 << 8000.0;
}

void TestLatLon::userEdits()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QStringList, actions);
    CTestInstall install(false);
    CDialogLatLon d;
    QVERIFY(showActive(d));
    d.setLatLon(lat, lon);
    for (const QString& action : actions)
        QVERIFY2(perform(d, action), qPrintable(action));
    QTEST(d.lat, "expectedLat");
    QTEST(d.lon, "expectedLon");
    // After a change that counts, the text fields show the pair that will be handed back.
    if (!actions.last().startsWith(QLatin1String("ed"))) {
        // Skipped when the last step typed in a text field, since that field still holds the raw
        // text, which lat and lon do not reflect yet.
        LatLonWidgets w(d);
        QCOMPARE(w.edLat->text(), QString::number(d.lat, 'f', 2));
        QCOMPARE(w.edLon->text(), QString::number(d.lon, 'f', 2));
    }
}

void TestLatLon::programChangesAreNotEdits()
{
    CTestInstall install(false);
    CDialogLatLon d;
    LatLonWidgets w(d);
    QVERIFY(w.complete());
    QVERIFY(showActive(d));

    // Refilling the dialog while a box has the focus shows the new pair without rebuilding it from
    // boxes that still hold parts of the old one.
    d.setLatLon(172800.0, 8000.0);
    // A focused box is the delicate case: setLatLon changes the boxes one after another, and a
    // change taken for a user edit would replace the exact pair with a mixture of old and new
    // values.
    w.sbLatDeg->setFocus();
    QVERIFY(w.sbLatDeg->hasFocus());
    d.setLatLon(297065.77, 1058613.3);
    QCOMPARE(d.lat, 297065.77);
    QCOMPARE(d.lon, 1058613.3);
    w.cbEW->setFocus();
    QVERIFY(w.cbEW->hasFocus());
    d.setLatLon(-172800.0, 8000.0);
    QCOMPARE(d.lat, -172800.0);
    QCOMPARE(d.lon, 8000.0);

    // The focus moves to the button so that none of the boxes has it while the code below changes
    // them. These values would give 36610 north if they were read as edits.
    w.buttons->button(QDialogButtonBox::Ok)->setFocus();
    w.sbLatDeg->setValue(10);
    w.sbLatMin->setValue(10);
    w.sbLatSec->setValue(10.0);
    w.cbNS->setCurrentIndex(0);
    w.sbLonDeg->setValue(20);
    w.sbLonMin->setValue(20);
    w.sbLonSec->setValue(20.0);
    w.cbEW->setCurrentIndex(1);
    QCOMPARE(d.lat, -172800.0);
    QCOMPARE(d.lon, 8000.0);
    QCOMPARE(w.edLat->text(), QStringLiteral("-172800.00"));
    QCOMPARE(w.edLon->text(), QStringLiteral("8000.00"));
}

void TestLatLon::answer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("expectedLat");
    QTest::addColumn<double>("expectedLon");

    // Both edits are in this pair: 50 degrees south is -180000, and the 1000 arc-seconds west
    // become 1000 east.
    QTest::newRow("Ok hands the edit back") << "ok" << int(QDialog::Accepted) << -180000.0 << 1000.0;
    QTest::newRow("Cancel keeps the original")
        << "cancel" << int(QDialog::Rejected) << -172800.0 << 1295000.0;
    QTest::newRow("Escape keeps the original")
        << "escape" << int(QDialog::Rejected) << -172800.0 << 1295000.0;
    QTest::newRow("closing keeps the original")
        << "close" << int(QDialog::Rejected) << -172800.0 << 1295000.0;
}

void TestLatLon::answer()
{
    QFETCH(QString, how);
    CTestInstall install(false);
    CDialogLatLon d;
    LatLonWidgets w(d);
    QVERIFY(w.complete());
    QVERIFY(showActive(d));
    d.setLatLon(-172800.0, 1295000.0);
    QVERIFY(perform(d, QStringLiteral("sbLatDeg=50")));
    QVERIFY(perform(d, QStringLiteral("cbEW=0")));
    // The edits reach lat and lon while the dialog is still open, so each way of cancelling has to
    // put the original pair back.
    QCOMPARE(d.lat, -180000.0);
    QCOMPARE(d.lon, 1000.0);

    if (how == QLatin1String("ok"))
        QTest::mouseClick(w.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(w.buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&d, Qt::Key_Escape);
    else
        d.close();
    QVERIFY(!d.isVisible());
    QTEST(d.result(), "result");
    QTEST(d.lat, "expectedLat");
    QTEST(d.lon, "expectedLon");
}

// The way the main window asks: fill, run modally, read the pair back once accepted.
void TestLatLon::execAcceptedUnchanged()
{
    CTestInstall install(false);
    CDialogLatLon d;
    LatLonWidgets w(d);
    QVERIFY(w.complete());
    d.setLatLon(-172800.0, 1295000.0);
    // The timer fires once exec has started its event loop; exec blocks, so the click has to be
    // queued beforehand.
    QTimer::singleShot(0, &d, [&d, &w] {
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        w.buttons->button(QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    // Exact values are expected: accepting without an edit must not rebuild the pair from the
    // rounded boxes.
    QCOMPARE(d.lat, -172800.0);
    QCOMPARE(d.lon, 1295000.0);
}

void TestLatLon::typedThenOk_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("how"); // "click" on OK or "enter" in the field
    QTest::addColumn<double>("expectedLat");
    QTest::addColumn<double>("expectedLon");
    // Rows with a refusal expect the opening pair 172800 and 8000, because a refused answer
    // changes nothing.
    QTest::addColumn<QString>("refusal"); // the message of a refused text, or empty

    // The dialog opens on 48 N, 8000 arc-seconds E.
    QTest::newRow("arc-seconds of latitude")
        << QStringList{"edLat=200000"} << "click" << 200000.0 << 8000.0 << "";
    QTest::newRow("a negative latitude is south, Enter")
        << QStringList{"edLat=-200000.5"} << "enter" << -200000.5 << 8000.0 << "";
    QTest::newRow("degrees of latitude")
        << QStringList{"edLat_2=-45.5"} << "click" << -163800.0 << 8000.0 << "";
    QTest::newRow("degrees with their sign, Enter")
        << QStringList{"edLat_2=45.5°"} << "enter" << 163800.0 << 8000.0 << "";
    QTest::newRow("stored west arc-seconds")
        << QStringList{"edLon=1295000"} << "click" << 172800.0 << 1295000.0 << "";
    // A negative longitude typed by the user is stored within the turn, as 1296000 - 1000, unlike
    // one given through setLatLon.
    QTest::newRow("negative arc-seconds are west")
        << QStringList{"edLon=-1000"} << "enter" << 172800.0 << 1295000.0 << "";
    QTest::newRow("degrees west") << QStringList{"edLon_2=-0.5"} << "click" << 172800.0 << 1294200.0 << "";
    QTest::newRow("both halves") << QStringList{"edLat=3600", "edLon_2=2.5"} << "click" << 3600.0 << 9000.0
                                 << "";
    // The two latitude fields disagree, and the later one wins: 2 degrees is 7200 arc-seconds, not
    // the 3600 typed first.
    QTest::newRow("the field typed last counts")
        << QStringList{"edLat=3600", "edLat_2=2"} << "click" << 7200.0 << 8000.0 << "";
    // The minutes box works on the 48 degrees it still shows, so the result is 48 30, or 174600,
    // and the typed 3600 is dropped.
    QTest::newRow("a later box edit replaces the typed text")
        << QStringList{"edLat=3600", "sbLatMin=30"} << "click" << 174600.0 << 8000.0 << "";

    const QString latRefused =
        QStringLiteral("La latitude \"%1\" n'est pas valable.\nSaisissez une valeur entre %2 et %3.");
    const QString lonRefused =
        QStringLiteral("La longitude \"%1\" n'est pas valable.\nSaisissez une valeur entre %2 et %3.");
    // The limits in the message use the unit of the refused field: plain arc-seconds here, degrees
    // with their sign in the next row.
    QTest::newRow("latitude beyond the pole") << QStringList{"edLat=324000.5"} << "click" << 172800.0
                                              << 8000.0 << latRefused.arg("324000.5", "-324000", "324000");
    QTest::newRow("degrees beyond the pole, Enter") << QStringList{"edLat_2=-91"} << "enter" << 172800.0
                                                    << 8000.0 << latRefused.arg("-91", "-90°", "90°");
    QTest::newRow("empty latitude") << QStringList{"edLat="} << "click" << 172800.0 << 8000.0
                                    << latRefused.arg("", "-324000", "324000");
    QTest::newRow("longitude that is no number") << QStringList{"edLon=abc"} << "click" << 172800.0 << 8000.0
                                                 << lonRefused.arg("abc", "-1296000", "1296000");
    QTest::newRow("infinite longitude") << QStringList{"edLon=inf"} << "enter" << 172800.0 << 8000.0
                                        << lonRefused.arg("inf", "-1296000", "1296000");
    QTest::newRow("degrees of longitude beyond a half turn")
        << QStringList{"edLon_2=180.5"} << "click" << 172800.0 << 8000.0
        << lonRefused.arg("180.5", "-180°", "180°");
    // The latitude is valid by itself but must not be taken, so both halves have to be checked
    // before either is stored.
    QTest::newRow("a good latitude and a bad longitude")
        << QStringList{"edLat=3600", "edLon_2=x"} << "click" << 172800.0 << 8000.0
        << lonRefused.arg("x", "-180°", "180°");
}

// Typing a position and pressing OK at once, as a user does: the typed text is the answer, or the
// dialog says why it is not and stays open.
void TestLatLon::typedThenOk()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, how);
    QFETCH(double, expectedLat);
    QFETCH(double, expectedLon);
    QFETCH(QString, refusal);
    CTestInstall install(false);
    CPromptRecorder prompts;
    CDialogLatLon d;
    LatLonWidgets w(d);
    QVERIFY(w.complete());
    QVERIFY(showActive(d));
    d.setLatLon(172800.0, 8000.0);
    for (const QString& action : typed)
        QVERIFY2(perform(d, action), qPrintable(action));
    // perform leaves the focus on the field it typed in, so this is where Enter has to go.
    QWidget* lastTyped = QApplication::focusWidget();

    if (how == QLatin1String("enter"))
        QTest::keyClick(lastTyped, Qt::Key_Return);
    else
        QTest::mouseClick(w.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);

    if (refusal.isEmpty()) {
        QVERIFY(prompts.asked.isEmpty());
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    } else {
        QCOMPARE(prompts.count(QStringLiteral("warning")), 1);
        QCOMPARE(prompts.asked.first().title, QStringLiteral("Saisie incorrecte"));
        QCOMPARE(prompts.asked.first().text, refusal);
        QVERIFY(d.isVisible());
        // The refused field is the one to mend.
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(field);
        // The message quotes the refused text, so finding the focused field's text in quotes
        // proves that the focus went to the refused field and not to another.
        QVERIFY(refusal.contains(QStringLiteral("\"%1\"").arg(field->text())));
        // The whole text is selected, so the user's next key replaces it.
        QCOMPARE(field->selectedText(), field->text());
    }
    // A refused answer takes nothing of what was typed, in either half.
    QVERIFY2(std::fabs(d.lat - expectedLat) < 1e-6, qPrintable(QString::number(d.lat, 'f', 4)));
    QVERIFY2(std::fabs(d.lon - expectedLon) < 1e-6, qPrintable(QString::number(d.lon, 'f', 4)));
}

void TestLatLon::refusedTextCanBeMended()
{
    CTestInstall install(false);
    CPromptRecorder prompts;
    CDialogLatLon d;
    LatLonWidgets w(d);
    QVERIFY(w.complete());
    QVERIFY(showActive(d));
    d.setLatLon(-172800.0, 1295000.0);
    // 200 degrees lies beyond the half turn, so Enter must refuse it.
    QVERIFY(perform(d, QStringLiteral("edLon_2=200")));
    QTest::keyClick(w.edLon2, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QCOMPARE(prompts.count(QStringLiteral("warning")), 1);

    // The refusal took nothing; the mended text is taken, and the boxes show it.
    QCOMPARE(d.lon, 1295000.0);
    // Typed without selecting first: this relies on the refusal having focused the field and
    // selected its text, otherwise the digits would be added to 200.
    QTest::keyClicks(w.edLon2, QStringLiteral("20.25"));
    QTest::mouseClick(w.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.lat, -172800.0);
    // 20.25 x 3600 is 72900, and the quarter degree appears as 15 minutes in the boxes.
    QCOMPARE(d.lon, 72900.0);
    QCOMPARE(boxesText(w.cbEW, w.sbLonDeg, w.sbLonMin, w.sbLonSec), QStringLiteral("E 20 15 0.00"));
    QCOMPARE(w.edLon->text(), QStringLiteral("72900.00"));
    // Still the one message from the refusal, so the mended text was accepted without another.
    QCOMPARE(prompts.asked.size(), 1);
}

QTEST_MAIN(TestLatLon)
#include "tst_latlon.moc"
