/*
 * Lets the user browse the models of the M3D connection by category or by name search, preview
 * one, save its texture and move it to another category. A click in the name list is the hub: it
 * replaces the parts in the preview, then fills the texture label, the name fields and the
 * category text. Saving and recategorising work on what that click left behind. The category tree
 * and the search refill the same name model, so the last one used decides the list.
 */
#include "cdialog3dobj.h"

#include "cglwidget.h"
#include "ciodatabase.h"
#include "cmodel3d.h"
#include "csceneryglobalvar.h"
#include "cuserprompt.h"
#include "sqlmgr.h"
#include "ui_cdialog3dobj.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTreeWidgetItem>

namespace {

// Tree items: categories are of the default type, sub-categories of this one.
constexpr int kSubCategoryItem = 1;

// A LIKE pattern that finds text anywhere in a name, the text's own "%", "_" and "\" taken
// literally (the statement names "\" as its escape character).
QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        // The backslash is escaped as well, or a typed one would change the meaning of the
        // character after it. The text 50%_A becomes %50\%\_A%, and an empty text becomes %%.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

// The on_..._... slots have no connect call here: Qt pairs them with the widgets by name during
// setupUi, so a widget and its slot must be renamed together.
CDialog3DObj::CDialog3DObj(QWidget* parent)
    : QDialog(nullptr), settings(CSceneryGlobalVar::instance()), ui(new Ui::CDialog3DObj)
{
    // Every caller opens it as a window of its own.
    Q_UNUSED(parent)
    ui->setupUi(this);
    ui->treeTypeObj->setColumnWidth(0, 50);
    ui->treeTypeObj->setColumnWidth(1, 50);
    // The key lives in column 1 for the click handler only.
    ui->treeTypeObj->setColumnHidden(1, true);
    ui->lblTexture->hide();
    ui->pbSaveTex->setEnabled(false);

    const QSqlDatabase db = QSqlDatabase::database(settings->connM3D);
    // The loop below relies on the ordering, as it opens a new top-level item whenever the type
    // changes. Rows (A, x), (A, y), (B, z) give A with two children and B with one; unsorted, A
    // could appear twice. The double-click handler relies on key being column 2.
    const QString scnStatement = QStringLiteral("SELECT type,stype,key FROM SCN order by type, stype");
    QSqlQuery scn(db);
    if (scn.exec(scnStatement)) {
        QTreeWidgetItem* category = nullptr;
        while (scn.next()) {
            const QString type = scn.value(0).toString();
            if (!category || category->text(0) != type) {
                category = new QTreeWidgetItem(QStringList{type});
                ui->treeTypeObj->addTopLevelItem(category);
            }
            new QTreeWidgetItem(category, QStringList{scn.value(1).toString(), scn.value(2).toString()},
                                kSubCategoryItem);
        }
    }

    scnModel = new QSqlQueryModel(this);
    scnModel->setQuery(scnStatement, db);
    ui->type3DView->setModel(scnModel);
    ui->type3DView->resizeColumnsToContents();
    ui->type3DView->resizeRowsToContents();

    nameModel = new QSqlQueryModel(this);
    ui->list3DObj->setModel(nameModel);
    // The first list shows type 1, the type CModel3D::writeModel3D gives to the parts it adds.
    listByType(1);
}

CDialog3DObj::~CDialog3DObj()
{
    clearParts();
    delete ui;
}

// The parts have no QObject parent, so they are deleted here. The widget draws from the same
// pointers, so the list must be emptied together with them.
void CDialog3DObj::clearParts()
{
    qDeleteAll(ui->widget->parts);
    ui->widget->parts.clear();
}

void CDialog3DObj::listByType(int key)
{
    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    q.prepare(QStringLiteral("SELECT DISTINCT name FROM MOD WHERE Type = ?"));
    q.addBindValue(key);
    q.exec();
    nameModel->setQuery(q);
}

void CDialog3DObj::on_edSearch3D_textChanged(const QString& arg1)
{
    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    q.prepare(QStringLiteral("SELECT DISTINCT name FROM MOD WHERE name LIKE ? ESCAPE '\\'"));
    q.addBindValue(containsPattern(arg1.toUpper()));
    q.exec();
    nameModel->setQuery(q);
}

void CDialog3DObj::on_list3DObj_clicked(const QModelIndex& index)
{
    clearParts();
    const QString name = index.data(Qt::DisplayRole).toString();

    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    q.prepare(QStringLiteral("SELECT rowid FROM MOD WHERE name = ? AND lod = 0 ORDER BY rowid"));
    q.addBindValue(name);
    // The ids are gathered before any part is built, because each CModel3D constructor runs
    // queries of its own on the same connection.
    QList<int> rowids;
    if (!q.exec())
        SqlMgr::showQueryError(q);
    while (q.next())
        rowids << q.value(0).toInt();
    // Parts that name the same texture share one picture, so the preview uploads it once.
    QHash<QString, QImage> pictures;
    for (int rowid : qAsConst(rowids)) {
        // A part whose row could not be read still joins the list, with zero counts; the widget
        // skips it when measuring and drawing.
        auto* part = new CModel3D(rowid);
        // QImage copies share one cache key, by which the texture cache recognises them. With
        // parts naming WALL, WALL and ROOF, two pictures are uploaded. A null picture is not
        // remembered, so a later part of that name can still supply one.
        const auto known = pictures.constFind(part->ntex);
        if (known != pictures.constEnd())
            part->texture = known.value();
        else if (!part->texture.isNull())
            pictures.insert(part->ntex, part->texture);
        ui->widget->parts.append(part);
    }
    ui->widget->fitToParts();
    ui->widget->updateGL();

    const CModel3D* first = ui->widget->parts.isEmpty() ? nullptr : ui->widget->parts.first();
    showTexture(first ? first->texture : QImage());
    ui->edObjDay->setText(name);
    ui->edObjNight->setText(CIODataBase::nightModelName(name));
    if (first)
        showCategory(first->Type);
    else
        ui->leType3D->clear();
}

void CDialog3DObj::showTexture(const QImage& picture)
{
    m_texturePicture = picture;
    ui->pbSaveTex->setEnabled(!picture.isNull());
    if (picture.isNull()) {
        ui->lblTexture->clear();
        return;
    }
    // A large texture is shown scaled to the column; the save writes the full picture.
    const int width = qMax(ui->treeTypeObj->minimumWidth(), ui->frame_2->contentsRect().width() - 20);
    // Only wider pictures are scaled. With a tree minimum of 200 and a frame content 400 wide, the
    // limit is max(200, 380) = 380: a picture 512 wide shrinks to 380, one 256 wide is shown
    // unchanged.
    ui->lblTexture->setPixmap(QPixmap::fromImage(
        picture.width() > width ? picture.scaledToWidth(width, Qt::SmoothTransformation) : picture));
}

void CDialog3DObj::showCategory(int key)
{
    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    q.prepare(QStringLiteral("SELECT Type, sType FROM SCN WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec()) {
        SqlMgr::showQueryError(q);
        return;
    }
    // A key without category row is no failure: the model simply has no category to show.
    if (q.next())
        ui->leType3D->setText(QStringLiteral("%1\n-> %2").arg(q.value(0).toString(), q.value(1).toString()));
    else
        ui->leType3D->clear();
}

// Top-level items keep the default item type 0 and carry no key, so a click on one leaves the name
// list as it is.
void CDialog3DObj::on_treeTypeObj_itemClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column)
    if (item && item->type() != 0)
        listByType(item->text(1).toInt());
}

// Moves the model in the day field to the category of the double-clicked row. The update matches
// by name, so it covers the model's parts at every lod, not just those previewed.
void CDialog3DObj::on_type3DView_doubleClicked(const QModelIndex& index)
{
    const int row = index.row();
    const int key = scnModel->index(row, 2).data().toInt();
    const QString day = ui->edObjDay->text();

    QSqlQuery q(QSqlDatabase::database(settings->connM3D));
    q.prepare(QStringLiteral("UPDATE MOD SET Type = ? WHERE name = ?"));
    q.addBindValue(key);
    q.addBindValue(day);
    if (!q.exec())
        SqlMgr::showQueryError(q);
    qDebug() << "objet new type" << day << scnModel->index(row, 0).data().toString()
             << scnModel->index(row, 1).data().toString() << key;
}

void CDialog3DObj::on_pbType3D_clicked()
{
    ui->type3DView->setVisible(ui->type3DView->isHidden());
}

void CDialog3DObj::on_pbTexture_clicked()
{
    ui->lblTexture->setVisible(ui->lblTexture->isHidden());
}

void CDialog3DObj::on_pbSaveTex_clicked()
{
    if (m_texturePicture.isNull())
        return;
    const QString base = ui->edObjDay->text().section(QLatin1Char('.'), 0, 0);
    const QString proposed =
        CIODataBase::isSafePathComponent(base) ? QStringLiteral("data/%1").arg(base) : QStringLiteral("data/");
    QString filter;
    const QString chosen = CUserPrompt::saveFileName(this, tr("Enregistrer l'image"), proposed,
                                                     QStringLiteral("*.png;;*.jpg;;*.bmp"), &filter);
    if (chosen.isEmpty())
        return;
    const QImage image = m_texturePicture.convertToFormat(QImage::Format_ARGB32);
    qDebug() << filter;

    // PNG also serves when the filter is neither of the two tested below. The suffix test ignores
    // case: with *.jpg, roof.jpg is kept, roof becomes roof.JPG and roof.png becomes roof.png.JPG.
    QString suffix = QStringLiteral("PNG");
    if (filter == QLatin1String("*.bmp"))
        suffix = QStringLiteral("BMP");
    else if (filter == QLatin1String("*.jpg"))
        suffix = QStringLiteral("JPG");
    QString target = chosen;
    if (!target.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        target += QLatin1Char('.') + suffix;

    // The file dialog does not ask about overwriting: the suffix may change the name after it.
    if (QFileInfo::exists(target) &&
        CUserPrompt::question(nullptr, tr("Enregistrer l'image"),
                              tr("Le fichier %1 existe déjà.\nVoulez vous le remplacer ?").arg(target),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Written aside and moved over the target, so a failed save leaves an existing file whole.
    QSaveFile file(target);
    // The chain stops at the first failure, so commit() is reached only after the picture was
    // encoded; without a commit QSaveFile discards what it wrote.
    const bool saved = file.open(QIODevice::WriteOnly) && image.save(&file, qPrintable(suffix)) && file.commit();
    if (!saved)
        CUserPrompt::warning(nullptr, tr("Enregistrer l'image"),
                             tr("L'image n'a pas pu être enregistrée dans %1.").arg(target));
}
