#pragma once

#include <QDialog>

class CSceneryGlobalVar;
class QSqlQueryModel;
namespace Ui {
class CDialog3DObj;
}

// The modal model chooser: after acceptance edObjDay holds the day model's name and edObjNight
// the night model's.
class CDialog3DObj : public QDialog
{
    Q_OBJECT

public:
    explicit CDialog3DObj(QWidget* parent = nullptr);
    ~CDialog3DObj() override;

    CSceneryGlobalVar* settings;
    Ui::CDialog3DObj* ui;
    QSqlQueryModel* scnModel = nullptr;
    QSqlQueryModel* nameModel = nullptr;
};
