#pragma once

#include "runonce.h"

#include <QGraphicsItem>
#include <QObject>
#include <QString>

#include <functional>

class CSceneryGlobalVar;
class CTaxiScene;
class QDataWidgetMapper;
class QGraphicsScene;
class QSqlDatabase;
class QSqlRelationalTableModel;
class QSqlTableModel;

// The airport being edited: its APT, RWY, COM and ILS rows in four table models, the reference
// point of the 2D plan, the defaults of new records, runway headings, and the scripts that show the
// airport on the 3D map page. It never touches a page: every script leaves through aEvaluateJS.
//
// One instance lives for the whole run. The main window has createModels() called once, on the GEN
// connection, when a model is first asked for, and binds the mappers' widgets itself. Every change
// stays in the models' caches until one of the submits writes it.
class CAirport : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit CAirport(CTaxiScene* scene, const QString& iden = QString());

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Creates the four models and mappers (children of owner) and rebuilds the type lookup tables.
    void createModels(QObject* owner);
    // Empties and refills AptType and ComType in the GEN database, in one transaction: when a
    // statement fails, the error is shown and both tables keep the rows they had. True when the
    // tables hold exactly the program's rows.
    static bool rebuildLookupTables(const QSqlDatabase& db);

    // Selection, submits and deletions.
    void selectAirportData(const QString& key);
    QString ukeyFromIden(const QString& ident) const;
    bool aptKeyExists(const QString& key) const;
    void clearDirty();
    bool submitApt();
    bool submitRwy();
    bool submitCom();
    bool submitIls();
    bool submitAllApt();
    // After rows were written behind the models' back (an import): selects again each model that
    // holds no pending change, so the forms show what is stored. A model with pending changes
    // keeps them; should their rows have changed, their submit fails and says so.
    void reselectUnchanged();
    bool deleteData(const QString& key, int kind);
    bool deleteShownAirport();
    void addRunwaysToScene();

    // The 2D project file of the airport, "<project folder>/<ident>/<ident>.XML", the ident being
    // the one of the APT row. saveProject reports through message boxes and is true once the file
    // is written; loadProject adds the file's plan to the scene, which holds the runways already.
    bool saveProject(QGraphicsScene* plan);
    void loadProject(const QString& file);

    // New records.
    void newApt(const QString& key, const QString& ident, double latDeg, double lonDeg);
    void newRwy();
    void newCom();
    QString newIlsLo();
    QString newIlsHi();
    void updateComPositions();

    // Runway headings and moves; positions in arc-seconds.
    void updateQFU(const QString& endId);
    void dragRunwayEnd(const QString& endId, double lat, double lon);
    void moveApt(double lat, double lon);
    void moveAirport(double dLon, double dLat);
    void moveRunways(double dLon, double dLat);
    void updateIlsPositions();

    // Scripts for the 3D map page.
    void centerMap();
    void setLastApt();
    static QString aptMarkerJs(double latDeg, double lonDeg, const QString& ident);
    void drawRwyMarkers();
    void drawRwy();
    void drawIls();
    void refreshRwy();
    void setEditable(bool on);

    // Writes the airport's GEN records as the forms hold them into "<ident>_<label>_<yyMMdd>.CSV" in
    // its folder of the project folder: kind 0 all of them (label "ALL"), 1 APT, 2 RWY, 3 ILS, 4 COM
    // (CAirportExport::Kind). Reports through message boxes; true when the file was written.
    bool exportAirport(int kind);
    // Writes the airport's TXY rows (Light, Pave, Arcs, Node) into "<ident>_TXY_<yyMMdd>.CSV" in its
    // folder of the project folder (CTaxiExport); true when the file was written.
    bool exportTXY();

    // A stored longitude in the page's degrees, in (-180, 180].
    static double pageLongitude(double lonArcsec);
    // "new google.maps.LatLng(lat,lon)" of a stored position; empty when a value is not finite.
    static QString latLngJs(double latArcsec, double lonArcsec);

    CSceneryGlobalVar* settings;
    QString iden;
    QString ukey; // stored key of the airport shown or created: the one deleteShownAirport removes
    CTaxiScene* scene;
    bool editable = false;
    bool aptDirty = false;
    bool comDirty = false;
    bool rwyDirty = false;
    bool ilsDirty = false;

    // The four models and their mappers. The main window has them made the first time one is
    // asked for, through `makeModels`, which runs once: the first window shows no airport form.
    // Until then, and without a window, each is what createModels made, or null.
    QSqlRelationalTableModel* aptModel() const
    {
        prepareModels();
        return m_aptModel;
    }
    QSqlTableModel* rwyModel() const
    {
        prepareModels();
        return m_rwyModel;
    }
    QSqlRelationalTableModel* comModel() const
    {
        prepareModels();
        return m_comModel;
    }
    QSqlTableModel* ilsModel() const
    {
        prepareModels();
        return m_ilsModel;
    }
    QDataWidgetMapper* aptMapper() const
    {
        prepareModels();
        return m_aptMapper;
    }
    QDataWidgetMapper* comMapper() const
    {
        prepareModels();
        return m_comMapper;
    }
    QDataWidgetMapper* rwyMapper() const
    {
        prepareModels();
        return m_rwyMapper;
    }
    QDataWidgetMapper* ilsMapper() const
    {
        prepareModels();
        return m_ilsMapper;
    }
    // Whether the models exist, without having them made.
    bool hasModels() const { return m_aptModel != nullptr; }
    // Has the models made now if they are not yet.
    void prepareModels() const
    {
        if (!m_aptModel)
            runOnce(makeModels);
    }
    // Mutable: the accessors, const as reading them is, may have the models made.
    mutable std::function<void()> makeModels;

    // Seconds since 1970 UTC, the source of the record keys; tests put a fixed clock here.
    std::function<qint64()> clock;

signals:
    void aEvaluateJS(QString js, int mapType);

private:
    enum KeyForm { KeyNumber, KeyHex };

    QSqlRelationalTableModel* m_aptModel = nullptr;
    QSqlTableModel* m_rwyModel = nullptr;
    QSqlRelationalTableModel* m_comModel = nullptr;
    QSqlTableModel* m_ilsModel = nullptr;
    QDataWidgetMapper* m_aptMapper = nullptr;
    QDataWidgetMapper* m_comMapper = nullptr;
    QDataWidgetMapper* m_rwyMapper = nullptr;
    QDataWidgetMapper* m_ilsMapper = nullptr;

    bool submitModel(QSqlTableModel* model, QDataWidgetMapper* mapper, bool& dirty);
    bool writeInTransaction(QSqlTableModel* model);
    static bool writeChanges(QSqlTableModel* model);
    static void showWriteError(QSqlTableModel* model);
    static void selectAllRows(QSqlTableModel* model);
    // The key field of the APT row differs from the stored key.
    bool keyEdited() const;
    bool acceptableNewKey(const QString& key) const;
    bool submitWithNewKey();
    void updateReferencePoint();
    QString freeClockKey(QSqlTableModel* model, int column, const char* table, const char* columnName,
                         KeyForm form) const;
    QString newIls(bool lowEnd);
    double magneticVariation() const;
    void emitJs(const QString& js);
};
