#include "cdialog3dobj.h"
#include "cdialoglatlon.h"
#include "cdialogoption.h"
#include "cpromptrecorder.h"
#include "csceneryglobalvar.h"
#include "cstartup.h"
#include "ctestinstall.h"
#include "cview3dprop.h"
#include "cviewapronprop.h"
#include "cviewedgeprop.h"
#include "cviewnodeprop.h"
#include "cviewsignprop.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "ui_sidepanel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBox>
#include <QToolButton>
#include <QTranslator>
#include <QtMath>
#include <QtTest>

#include <memory>

namespace {

// The program's language set-up for one test, undone when the object goes away. The English file
// is looked up in the working directory, as the program does, so it is copied there first.
class Language
{
public:
    explicit Language(const QString& language)
    {
        const QString built = QStringLiteral(VANTOR_PROGRAM_DIR "/vantorscenery_en.qm");
        const QString local = QStringLiteral("vantorscenery_en.qm");
        if (language != QLatin1String("fr") && !QFileInfo::exists(local))
            QFile::copy(built, local);
        CStartup::installTranslator(&m_program, language);
        const bool qtTexts = CStartup::installQtTranslator(&m_qt, language);
        m_ready = language == QLatin1String("fr") ? qtTexts : !m_program.isEmpty();
    }
    ~Language()
    {
        QCoreApplication::removeTranslator(&m_qt);
        QCoreApplication::removeTranslator(&m_program);
    }

    // Whether the texts of the language are really there: a test that silently ran in the
    // source language would prove nothing about the other one.
    bool isReady() const { return m_ready; }

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_ready = false;
};

// The main window on a test installation, in one language, shown with its side panel, which starts
// hidden unless the user asked for it: its texts must be whole too.
class ShownMainWindow
{
public:
    explicit ShownMainWindow(const QString& language) : translation(language) {}

    // Empty when the window is shown; otherwise what is missing.
    QString open()
    {
        if (!install.isValid())
            return install.error();
        if (!translation.isReady())
            return QStringLiteral("no texts for the language");
        window = std::make_unique<MainWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return QStringLiteral("the window is not shown");
        if (!window->ui->cbShowProperties->isChecked())
            window->ui->cbShowProperties->trigger();
        return QString();
    }

    CTestInstall install;
    Language translation;
    CPromptRecorder prompts;
    std::unique_ptr<MainWindow> window;
};

// Lets pending layout requests and resizes run, so geometries are those the user would see.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString shownText(const QAbstractButton* button)
{
    if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        Qt::ToolButtonStyle style = tool->toolButtonStyle();
        if (style == Qt::ToolButtonFollowStyle)
            style = Qt::ToolButtonStyle(tool->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, tool));
        // Such a button shows its icon alone; its text is not drawn.
        if (style == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return QString();
    }
    return button->text();
}

QString textOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return QString();
}

// The object name and the text, so that a failure points at the widget without a debugger; Qt's
// own unnamed parts are named after the named widget they belong to.
QString describe(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) {
        name = QString::fromLatin1(w->metaObject()->className());
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
                name += QStringLiteral(" in ") + p->objectName();
                break;
            }
        }
    }
    const QString text = textOf(w);
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString needsProblem(const QSize& need, const QSize& room)
{
    if (need.width() <= room.width() && need.height() <= room.height())
        return QString();
    return QStringLiteral("needs %1, has %2").arg(sizeText(need), sizeText(room));
}

QString labelProblem(const QLabel* label)
{
    const QString text = label->text();
    if (text.isEmpty())
        return QString();
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    if (label->indent() > 0)
        room.setWidth(room.width() - label->indent());
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QSize need;
    if (rich) {
        // The label lays rich text out in a document without margin, in its own font.
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (label->wordWrap())
            doc.setTextWidth(room.width());
        need = QSize(qCeil(doc.idealWidth()), qCeil(doc.size().height()));
    } else {
        const QFontMetrics fm(label->font());
        const int width = label->wordWrap() ? room.width() : 100000;
        const int flags = Qt::TextShowMnemonic | (label->wordWrap() ? Qt::TextWordWrap : 0);
        need = fm.boundingRect(QRect(0, 0, width, 100000), flags, text).size();
    }
    return needsProblem(need, room.size());
}

// A push button draws its label centred in the style's contents rectangle; the style's minimum
// width of text buttons says nothing about whether a short text such as "<<" is whole.
QString pushButtonProblem(const QPushButton* button)
{
    if (button->text().isEmpty())
        return QString();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->autoDefault() || button->isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QSize need = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull())
        need =
            QSize(need.width() + option.iconSize.width() + 4, qMax(need.height(), option.iconSize.height()));
    return needsProblem(need, room.size());
}

// Tool buttons elide a text that does not fit, and check boxes clip it; their size hint is exactly
// the room that their icon, text and margins take.
QString hintProblem(const QAbstractButton* button)
{
    if (shownText(button).isEmpty())
        return QString();
    return needsProblem(button->sizeHint(), button->size());
}

QString groupBoxProblem(const QGroupBox* box)
{
    if (box->title().isEmpty())
        return QString();
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QRect title =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    QString shown = box->title();
    shown.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    const int textWidth = QFontMetrics(box->font()).horizontalAdvance(shown);
    if (box->rect().contains(title) && box->width() >= textWidth)
        return QString();
    return QStringLiteral("title needs %1 px at %2,%3 %4, the box is %5")
        .arg(textWidth)
        .arg(title.left())
        .arg(title.top())
        .arg(sizeText(title.size()), sizeText(box->size()));
}

QString textProblem(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return labelProblem(label);
    if (const auto* push = qobject_cast<const QPushButton*>(w))
        return pushButtonProblem(push);
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return hintProblem(button);
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return groupBoxProblem(box);
    return QString();
}

// The texts Designer gives a new widget or window: one left in a form is a text nobody wrote.
bool isPlaceholder(const QString& text)
{
    static const QStringList placeholders = {
        QStringLiteral("PushButton"),  QStringLiteral("TextLabel"),  QStringLiteral("CheckBox"),
        QStringLiteral("RadioButton"), QStringLiteral("ToolButton"), QStringLiteral("GroupBox"),
        QStringLiteral("Dialog"),      QStringLiteral("Form"),       QStringLiteral("MainWindow")};
    return placeholders.contains(text);
}

// A window the user sees is named by its title.
QString windowTitleProblem(const QWidget* window)
{
    const QString title = window->windowTitle();
    if (title.trimmed().isEmpty())
        return QStringLiteral("the window has no title");
    if (isPlaceholder(title))
        return QStringLiteral("the window is titled \"%1\"").arg(title);
    return QString();
}

bool isScrollViewport(const QWidget* w)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

// What of the widget the user can see, in window coordinates: its rectangle cut by every parent.
// The parent that cuts it first is named in *cutBy. A scroll area's view may cut it at the top or
// the bottom, since the user scrolls there anyway, but not at the sides: a side panel that has to be
// scrolled sideways to read a button is cut.
QRect visiblePart(const QWidget* w, const QWidget* window, QString* cutBy)
{
    QRect part(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect parentRect(p == window ? QPoint(0, 0) : p->mapTo(window, QPoint(0, 0)), p->size());
        const bool cut = isScrollViewport(p)
                             ? part.left() < parentRect.left() || part.right() > parentRect.right()
                             : !parentRect.contains(part);
        if (cut && cutBy->isEmpty())
            *cutBy = describe(p);
        part &= parentRect;
        if (p == window || part.isEmpty())
            break;
    }
    return part;
}

// Every visible button, label and group box of the window shows its whole text, none is cut by its
// parents, no two visible buttons overlap and every tab of a visible tab bar is in view.
QStringList layoutProblems(QWidget* window)
{
    QStringList problems;
    QList<QPair<const QWidget*, QRect>> buttons;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (!w->isVisible() || w->window() != window)
            continue;
        const bool isButton = qobject_cast<const QAbstractButton*>(w) != nullptr;
        const bool hasText = isButton || qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w);
        if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->rect().contains(bar->tabRect(i)))
                    problems << QStringList{describe(bar),
                                            QStringLiteral("tab \"%1\" is out of view").arg(bar->tabText(i))}
                                    .join(QStringLiteral(": "));
            }
        }
        if (!hasText)
            continue;
        const QString problem = textProblem(w);
        if (!problem.isEmpty())
            problems << describe(w) + QStringLiteral(": ") + problem;
        if (isPlaceholder(textOf(w)))
            problems << describe(w) + QStringLiteral(": a placeholder text");
        QString cutBy;
        const QRect part = visiblePart(w, window, &cutBy);
        if (!cutBy.isEmpty() && !textOf(w).isEmpty())
            problems << describe(w) + QStringLiteral(": cut by ") + cutBy;
        if (isButton && !part.isEmpty())
            buttons.append({w, part});
    }
    for (int i = 0; i < buttons.size(); ++i) {
        for (int j = i + 1; j < buttons.size(); ++j) {
            if (buttons.at(i).second.intersects(buttons.at(j).second))
                problems << QStringLiteral("%1 overlaps %2")
                                .arg(describe(buttons.at(i).first), describe(buttons.at(j).first));
        }
    }
    return problems;
}

void clickTab(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    settle();
}

// QtTest cuts long failure messages, so every problem is also written out in full.
void reportAll(const QStringList& report)
{
    for (const QString& problem : report)
        qWarning().noquote() << problem;
}

QString prefixed(const QString& where, const QStringList& problems)
{
    QStringList lines;
    for (const QString& problem : problems)
        lines << QStringLiteral("%1: %2").arg(where, problem);
    return lines.join(QLatin1Char('\n'));
}

std::unique_ptr<QWidget> makeForm(const QString& form)
{
    if (form == QLatin1String("CDialogOption"))
        return std::make_unique<CDialogOption>();
    if (form == QLatin1String("CDialogLatLon"))
        return std::make_unique<CDialogLatLon>();
    if (form == QLatin1String("CDialog3DObj"))
        return std::make_unique<CDialog3DObj>();
    if (form == QLatin1String("CView3DProp"))
        return std::make_unique<CView3DProp>();
    if (form == QLatin1String("CViewEdgeProp"))
        return std::make_unique<CViewEdgeProp>();
    if (form == QLatin1String("CViewNodeProp"))
        return std::make_unique<CViewNodeProp>();
    if (form == QLatin1String("CViewApronProp"))
        return std::make_unique<CViewApronProp>();
    if (form == QLatin1String("CViewSignProp"))
        return std::make_unique<CViewSignProp>();
    return nullptr;
}

void addLanguageRows(const QStringList& forms)
{
    for (const char* language : {"fr", "en"}) {
        for (const QString& form : forms)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(language), form)))
                << QString::fromLatin1(language) << form;
    }
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void mainWindowTextsAreWhole_data();
    void mainWindowTextsAreWhole();
    void formTextsAreWhole_data();
    void formTextsAreWhole();
    void qtStandardButtonsFollowTheLanguage_data();
    void qtStandardButtonsFollowTheLanguage();
    void comNameShowsWholeNames_data();
    void comNameShowsWholeNames();
};

void TestLayout::cleanup()
{
    CSceneryGlobalVar::destroyInstance();
}

void TestLayout::mainWindowTextsAreWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("French") << "fr";
    QTest::newRow("English") << "en";
}

void TestLayout::mainWindowTextsAreWhole()
{
    QFETCH(QString, language);

    ShownMainWindow shown(language);
    const QString missing = shown.open();
    QVERIFY2(missing.isEmpty(), qPrintable(language + QStringLiteral(": ") + missing));
    MainWindow& w = *shown.window;
    Ui::MainWindow* ui = w.ui;
    Ui::SidePanel* side = w.side();
    settle();
    QVERIFY(ui->dockWidget->isVisible());

    QStringList report;
    const QString title = windowTitleProblem(&w);
    if (!title.isEmpty())
        report << QStringLiteral("[%1] main window: %2").arg(language, title);
    auto check = [&](const QString& where) {
        const QStringList problems = layoutProblems(&w);
        if (!problems.isEmpty())
            report << prefixed(QStringLiteral("[%1] %2").arg(language, where), problems);
    };

    for (int i = 0; i < ui->twMenuBar->count(); ++i) {
        clickTab(ui->twMenuBar, i);
        check(QStringLiteral("tool strip tab \"%1\"").arg(ui->twMenuBar->tabText(i)));
    }
    for (int i = 0; i < side->toolBox->count(); ++i) {
        side->toolBox->setCurrentIndex(i);
        settle();
        check(QStringLiteral("side panel page \"%1\"").arg(side->toolBox->itemText(i)));
    }
    side->toolBox->setCurrentIndex(0);
    settle();
    for (int i = 0; i < side->tabWidget->count(); ++i) {
        clickTab(side->tabWidget, i);
        check(QStringLiteral("record tab \"%1\"").arg(side->tabWidget->tabText(i)));
    }
    // The property panels as the side panel shows them, one at a time.
    side->toolBox->setCurrentIndex(3);
    for (int i = 0; i < side->swProperties->count(); ++i) {
        side->swProperties->setCurrentIndex(i);
        settle();
        check(QStringLiteral("property panel %1")
                  .arg(QLatin1String(side->swProperties->widget(i)->metaObject()->className())));
    }
    // The airport's export buttons speak the window's language, the English ones included.
    if (language != QLatin1String("fr")) {
        for (const QAbstractButton* button : side->frame->findChildren<QAbstractButton*>()) {
            if (button->text().startsWith(QLatin1String("Exporter")))
                report << QStringLiteral("[%1] %2 is left in French").arg(language, describe(button));
        }
    }
    reportAll(report);
    QVERIFY2(report.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
}

void TestLayout::formTextsAreWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("form");
    addLanguageRows({QStringLiteral("CDialogOption"), QStringLiteral("CDialogLatLon"),
                     QStringLiteral("CDialog3DObj"), QStringLiteral("CView3DProp"),
                     QStringLiteral("CViewEdgeProp"), QStringLiteral("CViewNodeProp"),
                     QStringLiteral("CViewApronProp"), QStringLiteral("CViewSignProp")});
}

void TestLayout::formTextsAreWhole()
{
    QFETCH(QString, language);
    QFETCH(QString, form);

    CTestInstall install(false);
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    Language translation(language);
    QVERIFY2(translation.isReady(), qPrintable(language));
    std::unique_ptr<QWidget> widget = makeForm(form);
    QVERIFY2(widget, qPrintable(form));
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    settle();

    QStringList report;
    const QString where = QStringLiteral("[%1] %2").arg(language, form);
    // The property panels live inside the side panel; only the dialogs are windows of their own.
    if (qobject_cast<QDialog*>(widget.get())) {
        const QString title = windowTitleProblem(widget.get());
        if (!title.isEmpty())
            report << QStringLiteral("%1: %2").arg(where, title);
    }
    QStringList problems = layoutProblems(widget.get());
    if (!problems.isEmpty())
        report << prefixed(where, problems);
    for (QTabWidget* tabs : widget->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            clickTab(tabs, i);
            problems = layoutProblems(widget.get());
            if (!problems.isEmpty())
                report << prefixed(QStringLiteral("%1 tab \"%2\"").arg(where, tabs->tabText(i)), problems);
        }
    }
    reportAll(report);
    QVERIFY2(report.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
}

void TestLayout::qtStandardButtonsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts"); // Save All, Discard, Cancel, Yes

    QTest::newRow("French") << "fr"
                            << QStringList{"Tout enregistrer", "Ne pas tenir compte", "Annuler", "&Oui"};
    QTest::newRow("English") << "en" << QStringList{"Save All", "Discard", "Cancel", "&Yes"};
    QTest::newRow("German") << "de" << QStringList{"Save All", "Discard", "Cancel", "&Yes"};
}

void TestLayout::qtStandardButtonsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);

    CTestInstall install(false);
    QVERIFY2(install.isValid(), qPrintable(install.error()));
    Language translation(language);
    QVERIFY2(translation.isReady(), qPrintable(language));

    // The standard buttons that the program's questions use.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Attention"), QStringLiteral("?"),
                    QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel | QMessageBox::Yes);
    const QList<QMessageBox::StandardButton> kinds = {QMessageBox::SaveAll, QMessageBox::Discard,
                                                      QMessageBox::Cancel, QMessageBox::Yes};
    QStringList shown;
    for (QMessageBox::StandardButton kind : kinds)
        shown << box.button(kind)->text();
    QCOMPARE(shown, texts);

    // The options dialog's own buttons come from the same translation.
    CDialogOption options;
    QDialogButtonBox* buttons = options.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), texts.at(2));
}

void TestLayout::comNameShowsWholeNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    for (const char* language : {"fr", "en"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 the Paris ATIS").arg(QLatin1String(language))))
            << QString::fromLatin1(language) << "CHARLES DE GAULLE ATIS";
        QTest::newRow(qPrintable(QStringLiteral("%1 24 capitals").arg(QLatin1String(language))))
            << QString::fromLatin1(language) << "LYON SAINT EXUPERY TOWER";
    }
}

// A line edit scrolls a text that does not fit so that the cursor shows: with the cursor after
// the last letter, the first one is gone. The name must show from its first letter.
void TestLayout::comNameShowsWholeNames()
{
    QFETCH(QString, language);
    QFETCH(QString, name);

    ShownMainWindow shown(language);
    const QString missing = shown.open();
    QVERIFY2(missing.isEmpty(), qPrintable(language + QStringLiteral(": ") + missing));
    Ui::SidePanel* side = shown.window->side();
    side->toolBox->setCurrentWidget(side->pageAirport);
    side->tabWidget->setCurrentWidget(side->tabCom);
    settle();
    QLineEdit* field = side->leCom_cnam;
    QVERIFY(field->isVisible());

    field->setText(name);
    field->end(false);
    settle();
    const int firstShown = field->cursorPositionAt(QPoint(1, field->height() / 2));
    QVERIFY2(firstShown == 0,
             qPrintable(QStringLiteral("\"%1\" shows from \"%2\": %3 px in a field %4 px wide")
                            .arg(name, name.mid(firstShown))
                            .arg(field->fontMetrics().horizontalAdvance(name))
                            .arg(field->width())));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
