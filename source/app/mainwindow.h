#pragma once

#include <QMainWindow>
#include <QModelIndex>
#include <QPointF>
#include <QString>
#include <QVariant>

#include "insertmode.h"

class CAirport;
class CNode;
class CRunway;
class QAbstractButton;
class CScenery3D;
class CSceneryBridge;
class CSceneryGlobalVar;
class CTaxiScene;
class QCloseEvent;
class QComboBox;
class QGraphicsItem;
class QLabel;
class QListWidgetItem;
class QSqlQueryModel;
class QTreeWidgetItem;

namespace Ui {
class MainWindow;
class SidePanel;
}

// The one window of the program: the form with its tool strip, side panel and scene tabs, the two
// map pages with the bridge between them and the program, and the slots of every subsystem.
//
// A mapType is one of MapType (maptype.h): the 2D map page (map2D) or the 3D map page (map3D).
class MainWindow : public QMainWindow
{
    Q_OBJECT

    // The page's "Scenery" object calls the page slots, two of which are protected.
    friend class CSceneryBridge;

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Unsaved airport records, 2D plan and 3D project are asked about, in this order, before the
    // window goes; a Cancel or a failed save at any step keeps it open.
    void closeEvent(QCloseEvent* event) override;

public:
    // Runs a script in the page that mapType names and returns what its last expression yields;
    // any other mapType runs nothing and returns an invalid value.
    QVariant evaluateJavaScript(const QString& script, int mapType);

    void initStatusBar();
    void enable3DProjectButtons(bool enable);
    // The open 3D project: created, connected and loaded, its objects listed.
    void loadScene(const QString& name);
    // Opens a stored 3D project in place of the open one, after asking about its unsaved edits.
    void openScene(const QString& name);
    // True, after telling the user, when FNM already holds a project of that name.
    bool projectExists(const QString& name);
    void refreshSceneList();
    // Asks what becomes of the open project's unsaved edits: true when the caller must stop.
    bool confirmCloseScene();
    // The 3D save button's look from the open project's modified mark.
    void update3DSaveStyle();
    void enable2DProjectControls(bool enable);
    void enableAptExportButtons(bool enable);
    void setupAirportForms();
    // A new plan: the view scaled for the reference latitude, the 2D page at zoom 16.
    void init2DView();
    // Ends a running insertion, removes and destroys every item of the plan and disables the 2D
    // project controls.
    void clear2DScene();
    // Opens the 2D project file of an airport: the airport's records, its runways and the file's
    // plan. Asks first about unsubmitted airport edits, whichever airport they belong to.
    // confirmed: the question was asked already, by the open button before its file dialog.
    void open2DProject(const QString& file, bool confirmed = false);
    // The scene's insertion and pick signals, connected once however often it is called.
    void connectSceneSignals();
    // The show switches, the properties action and the side panel from the settings.
    void syncShowButtons();
    // The save button's look from the scene's modified mark.
    void update2DSaveStyle();
    void updateZoomLabel(double viewScale, int mapZoom);
    // Deletes the airport's stored Pave and then Light rows; the plan is not touched. True when
    // both deletions ran.
    bool deleteTaxiways();

    Ui::MainWindow* ui = nullptr;
    // The side panel's form, made the first time it is asked for or the panel is shown.
    Ui::SidePanel* side();
    bool hasSidePanel() const { return sideUi != nullptr; }
    CSceneryGlobalVar* settings = nullptr;
    CTaxiScene* taxiScene = nullptr;
    CAirport* airport = nullptr;
    CScenery3D* scenery3D = nullptr;
    QComboBox* countryCombo = nullptr;
    QSqlQueryModel* countryModel = nullptr;
    QLabel* posLabel = nullptr;
    QLabel* zoomLabel = nullptr;
    QSqlQueryModel* sceneListModel = nullptr;
    bool navigating = false;

public slots:
    void sItemChanged();
    void sEvaluateJS(QString script, int mapType);
    void sCenterAt(QPointF position);
    void sMapCenterApt();
    void sMapNewApt(double latD, double lonD);
    void sAdd3DObjToScenery(double latD, double lonD);
    void sDup3DObjet(QString param, double latD, double lonD);
    void sMapEditApt(QString param);
    void sMapEditScene();
    void sDel3DObjFromScenery(QString param);
    void sShowAptProperties(QString name);
    void sMapMoveScene(double latS, double lonS, double latD, double lonD);
    void sSomething(QString param);
    void sShowObjProperties(QString name, bool map);
    void sRwyDragEnd(QString name);
    void sRwyDrag(QString name, double latD, double lonD);
    void sMapMoveMouse(double latD, double lonD);

protected slots:
    void sMapLoadScene();
    void sWheelZoom(int step);
    void centerGoogleMap(double latD, double lonD, int scenery2D);
    void sCenterAt();
    void sCenterAtPos(QPointF pos);
    void sResizeView();
    void sNotYet();
    void sSetMainButton();
    void sViewProperties(QGraphicsItem* item);
    void sMousePosLbl(QPointF pos);
    void sMoveApt(double latD, double lonD);
    void sMovePoly(QString name, double latD, double lonD);
    void sRotatePoly(double angle);
    void sChange3DObjLat(double value);
    void sChange3DObjLon(double value);
    void sReadDataSQL();
    void sPopulateJavaScriptWindowObject();
    void sReceiveData(QString msg);

    void on_btn3DProjectNew_clicked();
    void on_btn3DProjectSave_clicked();
    void on_btn3DProjectExport_clicked();
    void on_btn3DProjectImport_clicked();
    void on_btn3DProjectDelete_clicked();
    void on_btn2DProjectOpen_clicked();
    void on_btn2DProjectNew_clicked();
    void on_btn2DProjectSave_clicked();
    void on_btn2DProjectClose_clicked();
    void on_btnUpdateTXI_clicked();
    void on_btnZoomIn_clicked();
    void on_btnZoomOut_clicked();
    void on_btnInsertApron_clicked();
    void on_btnInsertBorder_clicked();
    void on_btnInsertTaxi_clicked();
    void on_btnInsertSign_clicked();
    void on_btnReadPolyFromDB_clicked();
    void on_btnCleanPolyFromDB_clicked();
    void on_cbShowCenterMarking_clicked();
    void on_cbShowCenterLighting_clicked();
    void on_cbShowSideMarking_clicked();
    void on_cbShowSideLighting_clicked();
    void on_cbShowNode_clicked();
    void on_cbShowMesh_clicked();
    void on_cbShowProperties_triggered();
    void on_tabWScene_currentChanged(int index);
    void on_twMenuBar_currentChanged(int index);
    void panel_twNodeEdge_itemClicked(QTreeWidgetItem* item, int column);
    void panel_lw2DSceneList_itemDoubleClicked(QListWidgetItem* item);

private slots:
    // Tool strip.
    void on_btn3DCloseProject_clicked();
    void on_btn3DObjectExport_clicked();
    void on_btn3DObjectImport_clicked();
    void on_btnDAEObjectImport_clicked();
    void on_btnAcceptTranslate_clicked();
    void on_btnResetTranslate_clicked();
    void on_btnTestScript_clicked();
    void on_btnDelTaxi_clicked();
    void on_btnTestScript2D_clicked();
    void on_btnImportApt_clicked();
    void on_btnExportAllNAV_clicked();
    void on_btnExportWPT_clicked();

    // Airport page.
    void panel_btnExportAllApt_clicked();
    void panel_btnExportAPT_clicked();
    void panel_btnExportRWY_clicked();
    void panel_btnExportILS_clicked();
    void panel_btnExportCOM_clicked();
    void panel_btnExportTaxiPoly_clicked();
    void panel_btnSubmitAllApt_clicked();
    void panel_btnAptAdd_clicked();
    void panel_btnAptSubmit_clicked();
    void panel_btnAptRevert_clicked();
    void panel_btnAptDel_clicked();
    void panel_btnIlsSubmit_clicked();
    void panel_btnIlsDel_clicked();
    void panel_btnIlsRevert_clicked();
    void panel_btnIlsNext_clicked();
    void panel_btnIlsPrev_clicked();
    void panel_btnRwySubmit_clicked();
    void panel_btnRwyAdd_clicked();
    void panel_btnRwyDel_clicked();
    void panel_btnRwyRevert_clicked();
    void panel_btnRwyNext_clicked();
    void panel_btnRwyPrev_clicked();
    void panel_btnILSHi_clicked();
    void panel_btnILSLo_clicked();
    void panel_btnComSubmit_clicked();
    void panel_btnComAdd_clicked();
    void panel_btnComDel_clicked();
    void panel_btnComRevert_clicked();
    void panel_btnComNext_clicked();
    void panel_btnComPrev_clicked();

    // Menu actions and the tool box.
    void on_actionOptions_triggered();
    void on_actionA_propos_de_Vantor_Scenery_triggered();
    void on_actionA_propos_de_Qt_triggered();
    void panel_toolBox_currentChanged(int index);

    // Record lists and fields.
    void panel_leApt_atyp_currentIndexChanged(int index);
    void panel_leApt_ctry_currentIndexChanged(int index);
    void panel_cbILSList_currentIndexChanged(int index);
    void panel_cbRwyList_currentIndexChanged(int index);
    void panel_cbCOMList_currentIndexChanged(int index);
    void panel_leApt_alat_valueChanged(double value);
    void panel_leApt_alon_valueChanged(double value);
    void panel_leApt_aele_valueChanged(double value);
    void panel_leApt_amag_valueChanged(double value);
    void panel_leIls_ialt_valueChanged(double value);
    void panel_leIls_freq_valueChanged(double value);
    void panel_leRwy_rhht_valueChanged(double value);
    void panel_leRwy_rhhd_valueChanged(double value);
    void panel_leRwy_rhmh_valueChanged(double value);
    void panel_leRwy_rlht_valueChanged(double value);
    void panel_leRwy_rlhd_valueChanged(double value);
    void panel_leRwy_rlmh_valueChanged(double value);
    void panel_leCom_frq1_valueChanged(double value);
    void panel_leRwy_rwid_valueChanged(int value);
    void panel_leRwy_rhdt_valueChanged(int value);
    void panel_leRwy_rlth_valueChanged(int value);
    void panel_leApt_ukey_textChanged(const QString& text);
    void panel_leApt_iden_textChanged(const QString& text);
    void panel_leApt_name_textChanged(const QString& text);
    void panel_leIls_irwy_textChanged(const QString& text);
    void panel_leIls_iils_textChanged(const QString& text);
    void panel_leIls_name_textChanged(const QString& text);
    void panel_leRwy_rhid_textChanged(const QString& text);
    void panel_leRwy_rlid_textChanged(const QString& text);
    void panel_leCom_cnam_textChanged(const QString& text);
    void panel_ed3DSearchScn_textChanged(const QString& text);
    void panel_edSearchApt_editingFinished();

    // Scene lists.
    void panel_lv3DSceneDetail_clicked(const QModelIndex& index);
    void panel_lv3DSceneList_doubleClicked(const QModelIndex& index);

private:
    void checkFolders();
    void makePlanPanels();
    QWidget* panelPlaceholder = nullptr;
    void makeSidePanel();
    Ui::SidePanel* sideUi = nullptr;
    // The 2D project files of the project folder and its sub-folders, each shown by its path
    // relative to the folder and holding its whole path under Qt::UserRole.
    void fill2DProjectList();
    void setupCountrySelector();
    void showObjectProperties();
    // The 3D project's helpers (mainwindow3d.cpp).
    void showObject3D(int id);
    // Waits for the project's running load, then destroys it.
    void destroyScene();
    void clear3DMarkers();
    void showSceneSaveError();
    // Rows of objects deleted since the last save stay in the project's cache until it is saved;
    // the list does not show them.
    void hideRemovedObjectRows();
    // The open project's name and object count, as the objects are added and deleted.
    void show3DProjectLabel();
    // The 3D page's centre in degrees; false when the page yields no number for either axis.
    bool read3DCenter(double* latD, double* lonD);

    CSceneryBridge* bridge = nullptr;
    // Centres the 3D page on the saved centre after its first load only.
    QMetaObject::Connection firstLoadCentring;

    // Shell commands (mainwindowcommands.cpp) and the CSV import and export slots
    // (mainwindowexchange.cpp).
public:
    // Shows Qt's own about box. It cannot be run through CUserPrompt like the other boxes, so a
    // test puts a function here that answers it without blocking.
    static void (*aboutQtBox)(QWidget* parent, const QString& title);

private:
    // The saved showProperties is the one source of truth: the side panel and the action's check
    // mark follow it.
    void applyShowProperties();
    // Asks for a script and runs it in the page that mapType names.
    void runTestScript(int mapType);
    // One import run from the open-files dialog, whichever button started it.
    void importCsvFile();

    // ---- Airport records: forms, choice, creation, deletion (mainwindowairport.cpp) ----
    bool hasUnsavedAirportEdits() const;
    // Asks what becomes of unsaved airport edits before the airport or the window goes: true when
    // the caller must stop.
    bool confirmCloseAirport();
    void updateSubmitStyles();
    void markAptDirty();
    void markComDirty();
    void markRwyDirty();
    void markIlsDirty();
    void commitFocusedField();
    void showFirstRecords();
    void enableRecordFrames(bool newAirport);
    bool removeShownRecord(int table, const QString& question);
    void addIls(bool highEnd);
    bool editPositionOnPress(QObject* watched, QEvent* event);
    void clearPlanItems();

    // ---- 2D plan (mainwindowtaxi.cpp) ----
    // Asks what becomes of the plan's unsaved edits before it is dropped: true when the caller must
    // stop (Cancel, or a Save All whose save failed or was declined).
    bool confirmClosePlan();
    // Writes the plan to its project file; true once written, and the plan is then unmarked.
    bool save2DProject();
    // The airport of ukey selected, the plan emptied and its runways drawn.
    void startPlan(const QString& ukey);
    void fillPlanTree();
    // Writes an end of a runway record, in the model only, where the plan's position differs from
    // the stored one; true when a value was written. lonLat in arc-seconds.
    bool storeRunwayEnd(int row, bool highEnd, const QPointF& lonLat);
    // Both ends, or only end when it is given.
    void storeRunwayEnds(const CRunway* runway, const CNode* end);
    int mapZoom();
    void zoomPlan(int zoom, int step);
    void startInsertion(QAbstractButton* button, InsertMode mode);
    void flipShowSwitch(bool& shown, QAbstractButton* box);

    QSqlQueryModel* aptCountryModel = nullptr;
    bool fillingForms = false;
    bool searchingApt = false;
};
