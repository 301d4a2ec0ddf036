#pragma once

#include <QDialog>
#include <QImage>

class CSceneryGlobalVar;
class QModelIndex;
class QSqlQueryModel;
class QTreeWidgetItem;
namespace Ui {
class CDialog3DObj;
}

// The modal model chooser: after acceptance edObjDay holds the day model's name and edObjNight
// the night model's. The parts it shows in its preview are its own.
class CDialog3DObj : public QDialog
{
    Q_OBJECT

public:
    // Always a window of its own: the parent is not used.
    explicit CDialog3DObj(QWidget* parent = nullptr);
    ~CDialog3DObj() override;

    // Fills the name list with the models of one category.
    void listByType(int key);

    // The first part's full picture, which the texture save writes; the label shows a copy
    // scaled to its width. Null when the clicked model has none.
    QImage texturePicture() const { return m_texturePicture; }

    CSceneryGlobalVar* settings;
    Ui::CDialog3DObj* ui;
    QSqlQueryModel* scnModel = nullptr;
    QSqlQueryModel* nameModel = nullptr;

public slots:
    void on_edSearch3D_textChanged(const QString& arg1);
    void on_list3DObj_clicked(const QModelIndex& index);
    void on_treeTypeObj_itemClicked(QTreeWidgetItem* item, int column);
    void on_type3DView_doubleClicked(const QModelIndex& index);
    void on_pbType3D_clicked();
    void on_pbTexture_clicked();
    void on_pbSaveTex_clicked();

private:
    void clearParts();
    void showTexture(const QImage& picture);
    void showCategory(int key);

    QImage m_texturePicture;
};
