#pragma once
// The main window. It is declared once here; its methods live in the folder of the subsystem
// whose page or panel they serve. Each subsystem keeps its members in its own section below.
#include "app/ui/CustomerManagement.h"
#include "app/ui/HelpPage.h"
#include "app/ui/ToolsPage.h"
#include "link/OnlineBulk.h"
#include "link/OnlineLiveEdits.h"
#include "link/ui/RequestGateway.h"
#include "reports/ReportConfig.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroups.h"
#include "reports/TakeReading.h"
#include "reports/ui/CreateReportPage.h"
#include "reports/ui/GroupsToIncludeGrid.h"
#include "reports/ui/ReportSetupPage.h"
#include "reports/ui/ReportsState.h"
#include "platform/ui/ReportPainter.h"
#include "reports/ReportData.h"
#include "reports/ReportPrintouts.h"
#include "store/CustomerTables.h"
#include "store/SystemModel.h"
#include "store/Workspace.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/WindowServices.h"
#include "setup/DispenserButtons.h"
#include "setup/NodeGrids.h"
#include "setup/PumpRoom.h"
#include "setup/SystemsGrid.h"
#include "reports/ui/SetupPrintouts.h"
#include "setup/ui/CalibrationPage.h"
#include "setup/ui/CostPage.h"
#include "setup/ui/NodeColumn.h"
#include "setup/ui/DispensersPage.h"
#include "setup/ui/NodeEditing.h"
#include "setup/ui/PricingPage.h"
#include "setup/ui/PumpRoomPage.h"
#include "setup/ui/SetupTab.h"
#include "setup/ui/SystemsPage.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ColorButton;
class QBoxLayout;
class Grid;
class QColor;
class QCheckBox;
class QGroupBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QAction;
class QPainter;
class QPushButton;
class QRadioButton;
class QRect;
class QTableWidget;
struct SchedulerSettings;
class QTabWidget;
class QStatusBar;
class QTimer;
class Panel;
namespace report {
class ReportPreview;
}

// The navigator and the table block come before the model: the model is some 29 MiB, and a
// polymorphic base that far into the object defeats the sanitizers' type checks.
class TMainForm : public QMainWindow, public Navigator, public CustomerTables, public SystemModel {
    Q_OBJECT
public:
    TMainForm();
    ~TMainForm() override;

    // ---- Lifecycle (app/ui/MainUnit.cpp) ---------------------------------------------------
    void FormCreate();
    void FormShow();  // runs once, however often the window is shown
    void FormClose();
    void FormDestroy();
    void PageControl1Resize() {}
    // Set when a close must not ask questions (a running instance closed by a new one).
    bool remoteClose = false;
    // A close that arrives while a modal operation (a reading, a calibration, an online
    // write) runs waits until it has returned; see ModalOperation below.
    int modalOperationDepth = 0;
    bool closeDeferred = false;
    // The close request of a later start: handled as an ordinary close with every box
    // suppressed, deferred while a modal operation or a modal box is open. `answer` runs once
    // the window has really closed.
    void RemoteClose(std::function<void()> answer);
    // The raise request of a later interactive start.
    void BringToFront();
    void BeginModalOperation() override { ++modalOperationDepth; }
    void EndModalOperation() override;
    QWidget* Window() override { return this; }

    // The data the pages work on. It lends the window's own model and tables until no page needs
    // them as members of the window any more.
    Workspace workspace_{*this, *this};
    Workspace& workspace() { return workspace_; }
    SystemModel& model() { return *this; }
    CustomerTables& tables() { return *this; }
    // The dialogs and the printer step that the tests answer.
    WindowServices services_{this};
    WindowServices& services() { return services_; }

    // What the frame and the tests reach each page and service through, as a user reaches a page
    // through its tab. One block per group of pages, each with its build at start and its
    // accessors; an accessor that returns the window itself stands for a page not yet apart.

    // ---- Shared (app/ui/FrameShared.cpp)
    // Made first in the constructor, a child of the window; see the note on the bases above.
    RequestGateway* gateway_ = nullptr;
    RequestGateway& gateway();
    SetupTab& setupTab();
    PumpRoomPage& pumpRoomPage();
    SetupPrintouts& setupPrintouts();
    void BuildSetupTab();
    // What a node column asks of the link.
    NodeColumnHooks NodeColumnLink();

    // ---- Setup pages (app/ui/FrameSetup.cpp)
    void BuildSetupPagesAtStart();
    void BuildCalibrationPageAtStart();
    SystemsPage& systemsPage();
    CostPage& costPage();
    PricingPage& pricingPage();
    CalibrationPage& calibrationPage();
    NodeEditor& nodeEditor();
private:
    SystemsPage* systemsPage_ = nullptr;
    CostPage* costPage_ = nullptr;
    PricingPage* pricingPage_ = nullptr;
    CalibrationPage* calibrationPage_ = nullptr;
    std::unique_ptr<NodeEditing> nodeEditor_;
public:

    // ---- Dispensers page (app/ui/FrameDispensers.cpp)
    DispensersPage& dispensersPage();

    // ---- Online (app/ui/FrameOnline.cpp)
    void BuildOnlinePageAtStart();
    TMainForm& onlinePage();
    TMainForm& onlineStatusPanel();
    TMainForm& onlineDataViews();
    TMainForm& writeToPODsPanel();
    TMainForm& importPODsPanel();

    // ---- Readings (app/ui/FrameReadings.cpp)
    void BuildReadingPagesAtStart();
    TMainForm& takeReadingPage();
    TMainForm& readingSetupPage();
    TMainForm& schedulePage();
    TMainForm& readingRunner();
    TMainForm& readingScheduler();

    // ---- Reports (app/ui/FrameReports.cpp)
    void BuildReportsPagesAtStart();
    CreateReportPage& createReportPage();
    ReportSetupPage& reportSetupPage();
    ReportsState& reportsState();
    ReportStep& reportStep();
    CreateReportPage* createReportPage_ = nullptr;
    ReportSetupPage* reportSetupPage_ = nullptr;
    std::unique_ptr<ReportsState> reportsState_{};

    // ---- Tools and help (app/ui/FrameTools.cpp)
    void BuildToolsPagesAtStart();
    ToolsPage& toolsPage();
    HelpPage& helpPage();
    CustomerManagement& customerManagement();
    ToolsPage* toolsPage_ = nullptr; // owned by their tabs, built with them
    HelpPage* helpPage_ = nullptr;
    std::unique_ptr<CustomerManagement> customerManagement_;

    // ---- Frame: page control, captions, status bar -----------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QWidget* Reports = nullptr;
    QWidget* Calibration = nullptr;
    QWidget* Online = nullptr;
    QWidget* Setup = nullptr;
    QWidget* Tools = nullptr;
    QWidget* Help = nullptr;
    QLabel* StaticTextCustomerName = nullptr;
    QLabel* StaticTextVersion = nullptr;
    QStatusBar* StatusBar = nullptr;

    // ---- Page navigation and settings (app/) -----------------------------------------------
    // Navigation (app/ui/Navigation.cpp).
    void SetCurrentPage(int id) override;
    void PageControl1Change() override;
    // Selects a tab the way code does: the panel shown is left, the Tools tab's show handler
    // runs, but PageControl1Change does not (a user's tab change runs it).
    void ActivatePage(QWidget* tab);
    void ActivatePage(MainTab tab) override;
    void SwitchToTab(MainTab tab) override;
    MainTab CurrentTab() const override;
    QWidget* TabWidget(MainTab tab) const;
    bool ShowReportsPanel(ReportsPanel panel) override;
    void ButtonReadingsClick();
    void ButtonReportsClick();
    void ButtonReportsCreateReportAdvancedClick();
    void ButtonSimpleModeClick();
    void HighlightNavButton(ColorButton* button);
    void StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect);
    void SetStatusPanelText(int panel, const QString& text) override;
    // The word that ends a long operation that gives no message of its own, in the status bar's
    // message panel; an empty text leaves the panel as it is.
    void TellOperationDone(const QString& text) override;
    QString StatusPanelText(int panel) const override;
    // Shows one panel, hides the panels beside it (the other children of its parent that are
    // panels) and enters it. False when the panel shown refused to be left.
    bool ShowSidePanel(Panel* panel) override;
    // A hidden panel in `layout` of `parent`, entered through `enter` (null: nothing).
    Panel* AddPanel(QWidget* parent, QLayout* layout, const QString& name, void (TMainForm::*enter)());
    // Enters a panel as focusing it did: the panel entered before is left first.
    void FocusPanel(Panel* panel) override;
    // The enter-handler rule: false when `id` is the current page already, else the page is
    // set and the panel refills.
    bool EnterPanelPage(int id) override;
    void CommitPendingEdit(); // the exit handler of the panel shown
    // False when the panel's exit refused: the panel keeps the focus, and what was to follow
    // the leaving must not run.
    bool LeaveFocusedPanel() override;
    bool panelExitRefused = false;     // set by an exit handler that keeps the user on its panel
    bool committingPendingEdit = false; // the exit runs for the window's close, not a navigation
    void RefusePanelExit() override { panelExitRefused = true; }
    bool CommittingPendingEdit() const override { return committingPendingEdit; }
    Panel* FocusedPanel() const override { return focusedPanel; }
    void BuildNavigation();   // tab-change handler and status bar panels
    // Replaces SetOfflineMode in the page rules when set (tests without a serial line).
    std::function<void(int)> offlineModeSwitch;
    Panel* focusedPanel = nullptr;

    ColorButton* ButtonReadings = nullptr;
    ColorButton* ButtonReports = nullptr;
    Panel* PanelSchedule = nullptr;
    Panel* PanelTakeReading = nullptr;
    Panel* PanelAdvancedReadingSetup = nullptr;
    QLabel* LabelOnlineCustomerSupportMode = nullptr;
    Panel* PanelOnlineSystemStatus = nullptr;
    Panel* PanelOnlineReadFromPODs = nullptr;
    Panel* PanelDatabaseError = nullptr;
    Panel* PanelOnlinePLUs = nullptr;
    Panel* PanelOnlinePourTimes = nullptr;
    Panel* PanelOnlineValveConnects = nullptr;
    Panel* PanelOnlineNumberOfPours = nullptr;
    Panel* PanelOnlineWriteToPODs = nullptr;
    QWidget* statusPanels[3] = {};
    QString statusPanelTexts[3];

    // Hooks of the pages that navigation calls (app/ui/MainHooks.cpp until their pages exist).
    void ButtonViewScheduledReadingsClick();
    void PanelScheduleEnter();
    void PanelTakeReadingEnter();
    void PanelAdvancedReadingSetupEnter();
    void BuildStationImage();
    void DisableOnlineControls();
    void ButtonOnlineSystemStatusClick();
    void ComboBoxOnlineSystemChange();
    void CommitOnlineGridEdit(QWidget* grid, int col, int row);
    QWidget* pendingEditGrid = nullptr; // an Online grid whose cell edit is not yet sent
    int pendingEditCol = -1;
    int pendingEditRow = -1;
    void PanelOnlineSystemStatusEnter();
    void PanelOnlineReadFromPODsEnter();
    void PanelOnlinePLUsEnter();
    void PanelOnlinePourTimesEnter();
    void PanelOnlineValveConnectsEnter();
    void PanelOnlineNumberOfPoursEnter();
    void PanelOnlineWriteToPODsEnter();

    // Settings and data-file information (app/ui/Settings.cpp).
    void LoadDataDirSetting();
    void SaveDataDirSetting();
    void LoadSettings();
    void SaveSettings();
    void LoadCustomer();
    void ShowDataFileInformation() override;

    // Tables of the current customer (store/): the table block is CustomerTables.
    void CloseDataStore();
    std::string TableDataDir() const override;

    // ---- Online page (link/) ----------------------------------------------------------------
    void BuildOnlineTab();

    // Online page: navigation, node status, reading and comparing node data (link/ui/).
    void OnlineShow();
    void ButtonOnlineReadFromPODsClick();
    void ButtonOnlinePLUsClick();
    void ButtonOnlinePourTimesClick();
    void ButtonOnlineValveConnectsClick();
    void ButtonOnlineNumberOfPoursClick();
    void ButtonOnlineWriteToPODsClick();
    void HighlightOnlineNavButton(ColorButton* button);
    void ButtonOnlineReadClick();
    void AdvStringGridOnlineNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridOnlineNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void StringGridPODStatusCanEditCell(int col, int row, bool& canEdit);
    void StringGridPODStatusGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridPODStatusSelectCell(int col, int row, bool& canSelect);
    void StringGridPODStatusCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridPODStatusGetCellColor(int col, int row, Grid::CellColors& colors);
    void StringGridPODStatusEditingDone();
    void StringGridPOPStatusCanEditCell(int col, int row, bool& canEdit);
    void StringGridPOPStatusGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridPOPStatusSelectCell(int col, int row, bool& canSelect);
    void StringGridPOPStatusCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridPOPStatusGetCellColor(int col, int row, Grid::CellColors& colors);
    void StringGridPOPStatusEditingDone();
    void ButtonOnlineClearLANErrorsClick();
    void ButtonOnlineEnableAllECRClick();
    void ButtonOnlineDisableAllECRClick();
    void ButtonOnlineLockAllDispensersClick();
    void ButtonOnlineUnlockAllDispensersClick();
    void ButtonOnlineSyncStatusClick();
    void EnableOnlineControls();
    int32_t ReadAndShowOnlineView(int32_t view, uint8_t withSystemRead);
    void VerifyOnlineData(int32_t first, int32_t count, int32_t view);
    void AdvStringGridOnlineGetCellColor(Grid* grid, int col, int row, Grid::CellColors& colors);
    void SetPLUEditsWritable();
    void SetPLUEditsReadOnly();
    void CheckBoxLiveDataOnlyClick();
    // RunCommOperation for this window; -1 when the wait prompt is not this window's.
    int32_t RunOnlineOperation(int32_t node, int32_t first, int32_t count, uint32_t ops);
    int32_t ReadSystemStatusView(uint8_t withSystemRead);
    void RunSystemWideCommand(uint32_t op, bool pods, bool pops, int col, const QString& text);
    void EnterOnlinePanel(int page);
    // After a wait: enters the Online page again only while the Online tab is still shown.
    void ReenterOnlinePanel(int page);
    bool OnlineTabStillShown() const;
    Panel* OnlinePanel(int page) const;
    QLabel* OnlineViewMessage(int view) const;
    void OnlineStatusCellValidate(Grid* grid, bool pod, int col, int row, QString& value, bool& valid);
    bool OnlineStatusRowEditable(Grid* grid, int row) const;
    uint8_t liveDataMode = 0;
    QComboBox* ComboBoxOnlineSystem = nullptr;
    Grid* AdvStringGridOnlineNodes = nullptr;
    ColorButton* ButtonOnlineSystemStatus = nullptr;
    ColorButton* ButtonOnlineReadFromPODs = nullptr;
    ColorButton* ButtonOnlinePLUs = nullptr;
    ColorButton* ButtonOnlinePourTimes = nullptr;
    ColorButton* ButtonOnlineValveConnects = nullptr;
    ColorButton* ButtonOnlineNumberOfPours = nullptr;
    ColorButton* ButtonOnlineWriteToPODs = nullptr;
    QPushButton* ButtonOnlineRead = nullptr;
    QCheckBox* CheckBoxLiveDataOnly = nullptr;
    Grid* StringGridPODStatus = nullptr;
    Grid* StringGridPOPStatus = nullptr;
    Grid* StringGridCCPStatus = nullptr;
    QLabel* StaticTextOnlineSystemStatusMessage = nullptr;
    QPushButton* ButtonOnlineSyncStatus = nullptr;
    QPushButton* ButtonOnlineClearLANErrors = nullptr;
    QPushButton* ButtonOnlineEnableAllECR = nullptr;
    QPushButton* ButtonOnlineDisableAllECR = nullptr;
    QPushButton* ButtonOnlineLockAllDispensers = nullptr;
    QPushButton* ButtonOnlineUnlockAllDispensers = nullptr;
    Grid* AdvStringGridOnlinePLU1 = nullptr;
    Grid* AdvStringGridOnlinePLU2 = nullptr;
    Grid* AdvStringGridOnlinePourTimes1 = nullptr;
    Grid* AdvStringGridOnlinePourTimes2 = nullptr;
    Grid* AdvStringGridOnlineValveConnects1 = nullptr;
    Grid* AdvStringGridOnlineValveConnects2 = nullptr;
    Grid* AdvStringGridOnlineNumPours1 = nullptr;
    Grid* AdvStringGridOnlineNumPours2 = nullptr;
    QLineEdit* EditOnlinePLUPS1Offset = nullptr;
    QLineEdit* EditOnlinePLUPS2Offset = nullptr;
    QLineEdit* EditOnlinePLUPS3Offset = nullptr;
    QLineEdit* EditOnlinePLUECRDump = nullptr;
    QLabel* StaticTextOnlinePLUMessage = nullptr;
    QLabel* StaticTextOnlinePourTimesMessage = nullptr;
    QLabel* StaticTextOnlineValveConnectsMessage = nullptr;
    QLabel* StaticTextOnlineNumberOfPoursMessage = nullptr;
    QPushButton* ButtonOnlineSyncPLUs = nullptr;
    QPushButton* ButtonOnlineSyncValveConnects = nullptr;
    QPushButton* ButtonOnlineClearTallies = nullptr;
    QPushButton* ButtonOnlineClearAllTallies = nullptr;
    QLineEdit* EditOnlineWritePODsStartButton = nullptr;
    QLineEdit* EditOnlineWritePODsEndButton = nullptr;
    QGroupBox* GroupBoxStationInformation = nullptr;

    // Online bulk operations: the per-POD writes and clears, the Write to PODs panel and the
    // per-system loop they share (link/ui/OnlineBulkCommands.cpp).
    void BuildOnlineBulkCommands(); // the Write to PODs panel's contents; connects the per-POD buttons
    void ButtonOnlineSyncValveConnectsClick();
    void ButtonOnlineSyncPLUsClick();
    void ButtonOnlineClearTalliesClick();
    void ButtonOnlineClearAllTalliesClick();
    void ButtonOnlineWritePatternClick();
    void EditOnlineWritePODsEndButtonExit();
    void ButtonOnlineWriteStationInfoClick();
    void ButtonOnlineClearMemoryClick();
    // Enables the write and clear commands by the view type and the selected POD.
    void UpdateOnlineWriteCommands();
    void EmptyOnlineGrids(std::initializer_list<Grid*> grids);
    // The loop of the bulk commands, as a modal operation: during it "Go To Setup" only sets
    // goToSystemSetup, carried out afterwards; then a box under `caption` lists, after
    // `heading`, what was not done.
    BulkLoopReport RunOnlineBulkLoop(const NodeSelection& selection, const BulkLoopOptions& options,
                                     const BulkPodStep& perPod, const std::function<void()>& closingSteps,
                                     const QString& caption, const QString& heading);
    bool onlineBulkRunning = false;
    QGroupBox* GroupBoxWriteSpecificPourTimes = nullptr;
    Grid* AdvStringGridOnlineWritePODsPourTimes = nullptr;
    QPushButton* ButtonOnlineWritePattern = nullptr;
    QCheckBox* CheckBoxOnlineWritePODsPourTimes = nullptr;
    QCheckBox* CheckBoxOnlineWritePODsValveConnects = nullptr;
    QCheckBox* CheckBoxOnlineWritePODsPLUs = nullptr;
    QPushButton* ButtonOnlineWriteStationInfo = nullptr;
    QPushButton* ButtonOnlineClearMemory = nullptr;

    // Live Data Mode: single live values edited in the data views and the PLU setting edits,
    // each written to the POD at once (link/ui/OnlineLiveEdits.cpp).
    void ConnectOnlineLiveEdits();
    LiveGridKind OnlineLiveGridKind(const QWidget* grid) const;
    void AdvStringGridOnlineCanEditCell(Grid* grid, int col, int row, bool& canEdit);
    void AdvStringGridOnlineCellValidate(Grid* grid, int col, int row, QString& value, bool& valid);
    // The pending edit is taken and committed; the commit is queued when asked from a paint.
    void CommitPendingOnlineEdit();
    void QueuePendingOnlineEdit();
    void EditOnlinePLUExit(QLineEdit* sender);
    // Every way out of the Online tab (tab change, system change, window close) runs this
    // before the link closes: open editors, the pending cell and changed PLU settings are sent.
    void FinishOnlineEdits();
    // The current cell of a focused data grid in Live Data Mode, in an editable column.
    bool OnlineLiveCellIsCurrent(Grid* grid, int col, int row) const;
    // Until the worker is ready with no request byte and no single write pending: false when
    // it did not get there in time or has ended.
    bool WaitForIdleWorker();
    uint8_t sendOnlineEdit = 0;
    bool pendingEditQueued = false;

    // Importing PODs into the setup (link/ui/ImportPODsPanel.cpp).
    void BuildImportPODsPanel();
    void ButtonReadPourTimesFromPODClick();
    void ButtonReadValveConnectsFromPODClick();
    QPushButton* ButtonReadPourTimesFromPOD = nullptr;
    QPushButton* ButtonReadValveConnectsFromPOD = nullptr;
    QCheckBox* CheckBoxPLUsToo = nullptr;

    // ---- Setup and calibration (setup/) -----------------------------------------------------

    // ---- Readings and reports (reports/) ----------------------------------------------------
    void BuildReportsTab();
    QBoxLayout* ReportsPages = nullptr; // where the Reports tab's panels go, each when first shown

    // Reading setups, taking a reading and the unattended start (reports/ui/ReadingSetupPage.cpp,
    // reports/ui/TakeReadingPanel.cpp).
    ReadingSetupRecord readingSetup;
    int readingSetupRow = 0;
    ReadingWorkState readingWork; // readingNodeRead and readingSystemRead of the last run
    // The last reading ended with status 0 and nothing failed to print, export or save. An
    // unattended run exits with 0 then, else with 1, so that a scheduler's log tells.
    bool lastReadingSucceeded = false;
    int unattendedExitStatus = 0;
    void BuildReadingPanels();
    void BuildSchedulePanel();
    QString ReadingSetupPath(const QString& name) const;
    QStringList ListReadingSetupNames() const;
    int TakeReading(const QString& name, bool silent);
    // Scheduling of a setup's automatic reading: 0 when scheduled, else a failure code (its box
    // already shown).
    int ScheduleReadingTask(const QString& name, const ReadingSetupRecord& setup);
    int GetScheduledTaskTriggerText(int row, const QString& name);
    // The scheduler layer's settings (reports/ui/ScheduledReadingsMain.cpp). Empty members take
    // [System] CrontabProgram of the program ini file (else "crontab") and the dispatcher beside
    // the program; tests put fakes there.
    // Under the test seam only the member counts: a test that sets none has no crontab at all.
    QString crontabProgram;
    QString dispatcherProgram;
    SchedulerSettings SchedulerSetup() const;
    // A job of that name runs for this customer's data folder (or for no folder in particular).
    bool ScheduledForThisCustomer(const QString& name) const;
    // The unattended start of a job made for another data folder than the one last used: that
    // folder is the data directory of the run, and the program ini keeps the one last used.
    // False (with the reason on stderr) when the folder is not there.
    bool UseScheduledJobDataDir();
    // The schedule panel's line on when the dispatcher last checked, and its warning.
    void ShowSchedulerCheck();
    bool jobDataDirMissing = false;
    QLabel* StaticTextScheduleLastCheck = nullptr;
    QLabel* StaticTextScheduleWarning = nullptr;
    // Removes a setup's job; a job file that stays is reported.
    void RemoveReadingTask(const QString& name);

    void ReadingSetupToRecord();
    void ReadingRecordToSetup(int row);
    bool ReadingSetupUnchanged();
    bool LoadReadingSetupAndCompare(int row);
    void ButtonReportsAdvancedReadingSaveReadingClick();
    void ButtonReadingSetupPageClick();
    void PanelAdvancedReadingSetupExit();
    void StringGridReportsAdvancedReadingSetupNamesSelectCell(int col, int row, bool& canSelect);
    void StringGridReportsAdvancedReadingSetupNamesComboChange(int index);
    void ToggleReadingGridRow(Grid* grid, int row);
    void StringGridCheckSortReportsAdvancedReadingSetupSystemsClickCell(int col, int row);
    void CheckBoxAllSystemsClick();
    void EditReportsAdvancedReadingTimeHHExit();
    void EditReportsAdvancedReadingTimeMMExit();
    void EditReportsAdvancedReadingDayOfMonthExit();
    void ButtonReportsAdvancedReadingTakeReadingClick();
    void ButtonReadingUndoChangesClick();
    void SetReadingScheduleControlsVisible(bool visible);
    void ButtonTakeReadingClick();
    void TimerSchedulerCheckTimer();
    void AdvStringGridScheduleGetCellColor(int col, int row, QColor& background);

    QComboBox* ComboBoxReadingName = nullptr;
    QPushButton* ButtonTakeReading = nullptr;
    QPushButton* ButtonReadingSetupPage = nullptr;
    QPushButton* ButtonViewScheduledReadings = nullptr;
    Grid* StringGridReportsAdvancedReadingSetupNames = nullptr;
    Grid* StringGridCheckSortReportsAdvancedReadingSetupDays = nullptr;
    Grid* StringGridCheckSortReportsAdvancedReadingSetupSystems = nullptr;
    Grid* StringGridCheckSortReportsAdvancedReadingSetupPODs = nullptr;
    QLineEdit* EditReportsAdvancedReadingTimeHH = nullptr;
    QLineEdit* EditReportsAdvancedReadingTimeMM = nullptr;
    QLineEdit* EditReportsAdvancedReadingDayOfMonth = nullptr;
    QLabel* LabelColon = nullptr;
    QLabel* LabelTimeOfReading = nullptr;
    QLabel* LabelDayOfMonth = nullptr;
    QComboBox* ComboBoxReportsAdvancedReadingPriceShift = nullptr;
    QComboBox* ComboBoxReportsAdvancedReadingResetTally = nullptr;
    QComboBox* ComboBoxReportsAdvancedReadingAutoPrint = nullptr;
    QComboBox* ComboBoxReportsAdvancedReadingReport = nullptr;
    QCheckBox* CheckBoxAllSystems = nullptr;
    QPushButton* ButtonReportsAdvancedReadingTakeReading = nullptr;
    QPushButton* ButtonReportsAdvancedReadingSaveReading = nullptr;
    QPushButton* ButtonReadingUndoChanges = nullptr;
    Grid* AdvStringGridSchedule = nullptr;
    QTimer* TimerSchedulerCheck = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The Setup tab, its services and the pages apart from the window, built on first use.
    // Polymorphic helpers live outside the window's object, for the reason the bases say.
    class FrameSetupPages : public SetupPages {
    public:
        explicit FrameSetupPages(TMainForm& frame) : frame_(frame) {}
        Panel& SetupPagePanel(SetupPage page) override;
        void SetupPageShown(SetupPage page) override;
    private:
        TMainForm& frame_;
    };
    std::unique_ptr<FrameSetupPages> setupPages_ = std::make_unique<FrameSetupPages>(*this);
    SetupPrintouts setupPrintouts_{workspace_, services_};
    SetupTab* setupTab_ = nullptr;
    PumpRoomPage* pumpRoomPage_ = nullptr;
    DispensersPage* dispensersPage_ = nullptr;
    int tabChangeByCode_ = 0;
    void TryRemoteClose();
    bool shown_ = false;
    bool closed_ = false;
    std::vector<std::function<void()>> remoteCloseAnswers_;
    QTimer* remoteCloseRetry_ = nullptr;
};

extern TMainForm* MainForm;

// Creates the main window and every dialog, in the order the program has always used.
void CreateMainWindowAndDialogs();
// The program's dialogs, owned by `owner` (the tests' windows get them too).
void CreateDialogs(TMainForm* owner);
// Drops the pointers to the dialogs of a window that is gone.
void ForgetDialogs();
