/*
 * Shows the shared settings in widgets and, on OK, copies the widgets back into the settings. Two
 * tables of member pointers tie a widget to its settings member, and the constructor and
 * on_buttonBox_accepted walk the same rows in opposite directions. Between the two, a picked
 * colour lives in the palette of its swatch label and a picked folder in its line edit, so leaving
 * without OK changes no setting.
 */
#include "cdialogoption.h"

#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "ui_cdialogoption.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPalette>

namespace {

// The ten named colour rows, in the order of their buttons and of their writing on OK. A row shows
// its pen colour and stores the chosen colour as both pen and brush.
struct ColorRow
{
    // Member pointers rather than addresses: the table exists before any dialog does, and ->*
    // applies it to the dialog and settings object at hand.
    QLabel* Ui::CDialogOption::*swatch;
    QColor CSceneryGlobalVar::*pen;
    QColor CSceneryGlobalVar::*brush;
};

// pickColor looks a row up as row - 1, so the order has to follow the button numbers: button 8
// reads entry 7, the pavement colours.
const ColorRow kColorRows[] = {
    {&Ui::CDialogOption::label_1, &CSceneryGlobalVar::penColorApron, &CSceneryGlobalVar::brushColorApron},
    {&Ui::CDialogOption::label_2, &CSceneryGlobalVar::penColorAxialLine,
     &CSceneryGlobalVar::brushColorAxialLine},
    {&Ui::CDialogOption::label_3, &CSceneryGlobalVar::penColorCenterLine,
     &CSceneryGlobalVar::brushColorCenterLine},
    {&Ui::CDialogOption::label_4, &CSceneryGlobalVar::penColorSideLine,
     &CSceneryGlobalVar::brushColorSideLine},
    {&Ui::CDialogOption::label_5, &CSceneryGlobalVar::penColorCenterLight,
     &CSceneryGlobalVar::brushColorCenterLight},
    {&Ui::CDialogOption::label_6, &CSceneryGlobalVar::penColorSideLight,
     &CSceneryGlobalVar::brushColorSideLight},
    {&Ui::CDialogOption::label_7, &CSceneryGlobalVar::penColorNode, &CSceneryGlobalVar::brushColorNode},
    {&Ui::CDialogOption::label_8, &CSceneryGlobalVar::penColorPavement,
     &CSceneryGlobalVar::brushColorPavement},
    {&Ui::CDialogOption::label_9, &CSceneryGlobalVar::penColorRunway, &CSceneryGlobalVar::brushColorRunway},
    {&Ui::CDialogOption::label_10, &CSceneryGlobalVar::penColorSelected,
     &CSceneryGlobalVar::brushColorSelected},
};
// Follows the length of the table, here 10; a higher row number has no settings colour behind it.
const int kNamedColorRows = int(sizeof(kColorRows) / sizeof(kColorRows[0]));

// Swatch labels by row number minus one. The first ten must be the labels of kColorRows in the
// same order: pickColor paints through this table and OK reads through the other, so a mismatch
// would store a colour under the wrong setting.
QLabel* Ui::CDialogOption::*const kSwatches[] = {
    &Ui::CDialogOption::label_1,  &Ui::CDialogOption::label_2,  &Ui::CDialogOption::label_3,
    &Ui::CDialogOption::label_4,  &Ui::CDialogOption::label_5,  &Ui::CDialogOption::label_6,
    &Ui::CDialogOption::label_7,  &Ui::CDialogOption::label_8,  &Ui::CDialogOption::label_9,
    &Ui::CDialogOption::label_10, &Ui::CDialogOption::label_11, &Ui::CDialogOption::label_12,
    &Ui::CDialogOption::label_13, &Ui::CDialogOption::label_14,
};
const int kColorRowCount = int(sizeof(kSwatches) / sizeof(kSwatches[0]));

// The taxiway defaults, in the order they are written on OK.
struct DefaultRow
{
    QDoubleSpinBox* Ui::CDialogOption::*box;
    double CSceneryGlobalVar::*value;
};

// Both directions use these pairs, so a row added here is shown and stored without further code.
const DefaultRow kDefaultRows[] = {
    {&Ui::CDialogOption::doubleSpinBox_1, &CSceneryGlobalVar::defPaveWidth},
    {&Ui::CDialogOption::doubleSpinBox_2, &CSceneryGlobalVar::defPaveRadius},
    {&Ui::CDialogOption::doubleSpinBox_3, &CSceneryGlobalVar::defSideLineWidth},
    {&Ui::CDialogOption::doubleSpinBox_4, &CSceneryGlobalVar::defSideLineInset},
    {&Ui::CDialogOption::doubleSpinBox_5, &CSceneryGlobalVar::defCenterLineWidth},
    {&Ui::CDialogOption::doubleSpinBox_6, &CSceneryGlobalVar::defCenterLightSpace},
    {&Ui::CDialogOption::doubleSpinBox_7, &CSceneryGlobalVar::defSideLightSpace},
    {&Ui::CDialogOption::doubleSpinBox_8, &CSceneryGlobalVar::defSideLightOffset},
    {&Ui::CDialogOption::doubleSpinBox_9, &CSceneryGlobalVar::defLightRadius},
    {&Ui::CDialogOption::doubleSpinBox_10, &CSceneryGlobalVar::defNodeRadius},
    {&Ui::CDialogOption::doubleSpinBox_11, &CSceneryGlobalVar::defStepAngle},
    {&Ui::CDialogOption::doubleSpinBox_12, &CSceneryGlobalVar::defLineRwy},
};

// The Window colour set here is the dialog's record of the choice; on_buttonBox_accepted reads it
// back from the palette.
void paintSwatch(QLabel* swatch, const QColor& color)
{
    // This constructor takes the colour as a button colour and derives the others from it, so
    // Window is then set explicitly to hold exactly the given colour.
    QPalette palette(color);
    palette.setColor(QPalette::Window, color);
    swatch->setPalette(palette);
    // A child widget does not fill its own background by default; without this the colour would be
    // stored but not seen.
    swatch->setAutoFillBackground(true);
}

} // namespace

CDialogOption::CDialogOption(QWidget* parent) : QDialog(parent), ui(new Ui::CDialogOption)
{
    // Creates the widgets that everything below dereferences, so it comes first. It also connects
    // the on_object_signal slots by name, so renaming a slot or its widget cuts the connection
    // without a compile error.
    ui->setupUi(this);
    // The pickers open in the folder already typed in; without one the program's own folder is a
    // place that exists on every system.
    startFolder = QCoreApplication::applicationDirPath();
    // The object is shared and not owned by the dialog; if nobody has asked for it yet, this call
    // creates it and reads the ini file.
    settings = CSceneryGlobalVar::instance();

    for (const ColorRow& row : kColorRows)
        paintSwatch(ui->*row.swatch, settings->*row.pen);
    paintSwatch(ui->label_11, settings->penColorLine);
    paintSwatch(ui->label_12, settings->penColorLine);
    paintSwatch(ui->label_13, settings->penColorLine);

    // A spin box keeps a value within its range and rounds it to its decimals, and OK writes back
    // what the box then holds.
    for (const DefaultRow& row : kDefaultRows)
        (ui->*row.box)->setValue(settings->*row.value);

    ui->lineEdit_3->setText(settings->dirProject.path());
    ui->lineEdit_4->setText(settings->dirWork.path());
}

CDialogOption::~CDialogOption()
{
    // Frees just the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

// Does not check the row: the caller must pass 1 to 14, as pickColor does after its test. Row 1
// gives entry 0, label_1.
QLabel* CDialogOption::swatch(int row) const
{
    return ui->*kSwatches[row - 1];
}

void CDialogOption::pickColor(int row)
{
    // Guards both table lookups below, which subtract 1: row 0 would otherwise index entry -1.
    if (row < 1 || row > kColorRowCount)
        return;
    // A named row starts from the colour in use, a spare row from the side line's.
    const QColor initial =
        row <= kNamedColorRows ? settings->*kColorRows[row - 1].pen : settings->penColorSideLine;
    const QColor chosen = CUserPrompt::color(this, initial);
    // An invalid colour means nothing was chosen; the swatch keeps its colour, and OK stores that
    // one.
    if (!chosen.isValid())
        return;
    paintSwatch(swatch(row), chosen);
}

void CDialogOption::pickFolder(QLineEdit* edit, const QString& caption)
{
    const QString current = edit->text();
    // A field that is empty, names a file or names a folder that is gone fails this test, and the
    // picker opens in startFolder instead.
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : startFolder;
    const QString chosen = CUserPrompt::existingDirectory(this, caption, start);
    // An empty answer leaves the field as it was, so it cannot wipe a path already typed.
    if (chosen.isEmpty())
        return;
    edit->setText(chosen);
}

// Field 4 ends up in dirWork and field 3 in dirProject. The source texts are French, so without a
// translator the caption appears as written here.
void CDialogOption::on_toolButton_4_clicked()
{
    pickFolder(ui->lineEdit_4, tr("Sélectionner le répertoire du projet actuel"));
}

void CDialogOption::on_toolButton_3_clicked()
{
    pickFolder(ui->lineEdit_3, tr("Sélectionner le répertoire de projets"));
}

// Copies values into the settings object in memory and does no more: it neither closes the dialog
// nor writes the ini file.
void CDialogOption::on_buttonBox_accepted()
{
    for (const ColorRow& row : kColorRows) {
        // Read from the label, so a row that was not touched writes back its old pen colour. If
        // its brush differed before, it now takes the pen's colour too.
        const QColor shown = (ui->*row.swatch)->palette().color(QPalette::Window);
        settings->*row.brush = shown;
        settings->*row.pen = shown;
    }
    for (const DefaultRow& row : kDefaultRows)
        settings->*row.value = (ui->*row.box)->value();
    // The text is stored as it stands, whether or not the folder exists; pickFolder allows for
    // that with its fallback.
    settings->dirProject.setPath(ui->lineEdit_3->text());
    settings->dirWork.setPath(ui->lineEdit_4->text());
}

// The number handed on is the row, counted from 1 like the button, not a table index.
void CDialogOption::on_pushButton_1_clicked()
{
    pickColor(1);
}

void CDialogOption::on_pushButton_2_clicked()
{
    pickColor(2);
}

void CDialogOption::on_pushButton_3_clicked()
{
    pickColor(3);
}

void CDialogOption::on_pushButton_4_clicked()
{
    pickColor(4);
}

void CDialogOption::on_pushButton_5_clicked()
{
    pickColor(5);
}

void CDialogOption::on_pushButton_6_clicked()
{
    pickColor(6);
}

void CDialogOption::on_pushButton_7_clicked()
{
    pickColor(7);
}

void CDialogOption::on_pushButton_8_clicked()
{
    pickColor(8);
}

void CDialogOption::on_pushButton_9_clicked()
{
    pickColor(9);
}

void CDialogOption::on_pushButton_10_clicked()
{
    pickColor(10);
}

// Row 11 is past the ten entries of kColorRows, so the picker starts from penColorSideLine and the
// choice stays in the swatch: OK walks the named rows alone.
void CDialogOption::on_pushButton_11_clicked()
{
    pickColor(11);
}

void CDialogOption::on_pushButton_12_clicked()
{
    pickColor(12);
}

void CDialogOption::on_pushButton_13_clicked()
{
    pickColor(13);
}

void CDialogOption::on_pushButton_14_clicked()
{
    pickColor(14);
}
