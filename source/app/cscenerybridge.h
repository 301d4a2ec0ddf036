#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>

class MainWindow;

// The object the 3D map page knows as "Scenery". The web engine lets a page call every non-private
// slot and signal of a published object, read and write its properties and reach its children by
// name; publishing the main window itself would hand any script in the page the window's commands
// (some of which delete database rows), its widgets and deleteLater. This object carries only the
// calls a page may make, with the names and signatures the pages use, and forwards them.
//
// The members a QObject brings along (deleteLater, destroyed, objectNameChanged, objectName) are
// hidden from the page: a read-only property of the same name answers a lookup by name with
// nothing callable, and a private slot of the same signature answers a lookup by full signature,
// which the engine refuses. The object has no children.
class CSceneryBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant objectName READ hidden CONSTANT)
    Q_PROPERTY(QVariant deleteLater READ hidden CONSTANT)
    Q_PROPERTY(QVariant destroyed READ hidden CONSTANT)
    Q_PROPERTY(QVariant objectNameChanged READ hidden CONSTANT)

public:
    explicit CSceneryBridge(MainWindow* window);

    QVariant hidden() const { return QVariant(); }

public slots:
    void sMapCenterApt();
    void sMapNewApt(double latD, double lonD);
    void sShowAptProperties(QString name);
    void sMapEditApt(QString param);
    void sMoveApt(double latD, double lonD);
    void sRwyDrag(QString name, double latD, double lonD);
    void sRwyDragEnd(QString name);
    void sMapMoveScene(double latS, double lonS, double latD, double lonD);
    void sAdd3DObjToScenery(double latD, double lonD);
    void sDup3DObjet(QString param, double latD, double lonD);
    void sDel3DObjFromScenery(QString param);
    void sMovePoly(QString name, double latD, double lonD);
    void sMapEditScene();
    void sShowObjProperties(QString name, bool map);
    void sMapMoveMouse(double latD, double lonD);
    void sCenterAt(QPointF position);
    void sSomething(QString param);
    void sNotYet();

private slots:
    // Never called: they only shadow QObject's own members of these signatures for the page.
    void deleteLater() {}
    void destroyed() {}
    void destroyed(QObject*) {}
    void objectNameChanged(const QString&) {}

private:
    MainWindow* m_window;
};
