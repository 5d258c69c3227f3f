#pragma once
// The main window: a frame that owns the workspace and the pages, switches between its tabs and
// keeps the status bar. Each page is built when first used and reached through its accessor, as a
// user reaches it through its tab.
#include "app/ui/CustomerManagement.h"
#include "app/ui/HelpPage.h"
#include "app/ui/ToolsPage.h"
#include "link/ui/ImportPODsPanel.h"
#include "link/ui/OnlineDataViews.h"
#include "link/ui/OnlinePage.h"
#include "link/ui/OnlineStatusPanel.h"
#include "link/ui/RequestGateway.h"
#include "link/ui/WriteToPODsPanel.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/WindowServices.h"
#include "reports/ui/CreateReportPage.h"
#include "reports/ui/ReadingRunner.h"
#include "reports/ui/ReadingScheduler.h"
#include "reports/ui/ReadingSetupPage.h"
#include "reports/ui/ReportSetupPage.h"
#include "reports/ui/ReportStep.h"
#include "reports/ui/ReportsState.h"
#include "reports/ui/SchedulePage.h"
#include "reports/ui/SetupPrintouts.h"
#include "reports/ui/TakeReadingPage.h"
#include "setup/ui/CalibrationPage.h"
#include "setup/ui/CostPage.h"
#include "setup/ui/DispensersPage.h"
#include "setup/ui/NodeColumn.h"
#include "setup/ui/NodeEditing.h"
#include "setup/ui/PricingPage.h"
#include "setup/ui/PumpRoomPage.h"
#include "setup/ui/SetupTab.h"
#include "setup/ui/SystemsPage.h"
#include "store/Workspace.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ColorButton;
class IniFile;
class QBoxLayout;
class QLabel;
class QPainter;
class QRect;
class QStatusBar;
class QTabWidget;
class QTimer;
class Panel;

class TMainForm : public QMainWindow, public Navigator {
    Q_OBJECT
public:
    TMainForm();
    ~TMainForm() override;

    // ---- Lifecycle (app/ui/MainUnit.cpp) ---------------------------------------------------
    void FormCreate();
    void FormShow();  // runs once, however often the window is shown
    void FormClose();
    void FormDestroy();
    // Set when a close must not ask questions (a running instance closed by a new one).
    bool remoteClose = false;
    // The close request of a later start: handled as an ordinary close whose boxes are kept
    // for the next start and sent to the asker, deferred while a modal operation or a modal box
    // is open (the window then says what waits for it), and dropped once the asker gives up.
    void RemoteClose(CloseRequest request);
    // The raise request of a later interactive start.
    void BringToFront();
    // A close that arrives while a modal operation (a reading, a calibration, an online write)
    // runs waits until it has returned.
    void BeginModalOperation() override { ++modalOperationDepth_; }
    void EndModalOperation() override;
    QWidget* Window() override { return this; }

    // ---- The data, the link and the services every page is lent ---------------------------
    Workspace& workspace() { return workspace_; }
    SystemModel& model() { return workspace_.model; }
    CustomerTables& tables() { return workspace_.tables; }
    // The dialogs and the printer step that the tests answer.
    WindowServices& services() { return services_; }
    RequestGateway& gateway();

    // ---- The pages, each built when first asked for (app/ui/Frame*.cpp) ---------------------
    SetupTab& setupTab();
    PumpRoomPage& pumpRoomPage();
    SystemsPage& systemsPage();
    CostPage& costPage();
    PricingPage& pricingPage();
    DispensersPage& dispensersPage();
    NodeEditor& nodeEditor();
    SetupPrintouts& setupPrintouts();
    CalibrationPage& calibrationPage();
    OnlinePage& onlinePage();
    OnlineStatusPanel& onlineStatusPanel();
    OnlineDataViews& onlineDataViews();
    WriteToPODsPanel& writeToPODsPanel();
    ImportPODsPanel& importPODsPanel();
    TakeReadingPage& takeReadingPage();
    ReadingSetupPage& readingSetupPage();
    SchedulePage& schedulePage();
    ReadingRunner& readingRunner();
    ReadingScheduler& readingScheduler();
    CreateReportPage& createReportPage();
    ReportSetupPage& reportSetupPage();
    ReportsState& reportsState();
    ReportStep& reportStep();
    ToolsPage& toolsPage();
    HelpPage& helpPage();
    CustomerManagement& customerManagement();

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
    // Shown while a scheduled reading waits for this window to close.
    QLabel* LabelScheduledReadingWaiting = nullptr;
    QStatusBar* StatusBar = nullptr;
    ColorButton* ButtonReadings = nullptr;
    ColorButton* ButtonReports = nullptr;

    // ---- Page navigation (app/ui/Navigation.cpp) -------------------------------------------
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
    // Enters a panel as focusing it did: the panel entered before is left first.
    void FocusPanel(Panel* panel) override;
    // The enter-handler rule: false when `id` is the current page already, else the page is
    // set and the panel refills.
    bool EnterPanelPage(int id) override;
    void CommitPendingEdit(); // the exit handler of the panel shown
    // False when the panel's exit refused: the panel keeps the focus, and what was to follow
    // the leaving must not run.
    bool LeaveFocusedPanel() override;
    void RefusePanelExit() override { panelExitRefused_ = true; }
    bool CommittingPendingEdit() const override { return committingPendingEdit_; }
    bool ClosingForAnotherStart() const override { return remoteClose && committingPendingEdit_; }
    void KeptAtClose(const QString& path) override { keptAtClose_ << path; }
    Panel* FocusedPanel() const override { return focusedPanel_; }
    // Replaces SetOfflineMode in the page rules when set (tests without a serial line).
    std::function<void(int)> offlineModeSwitch;

    // ---- Settings and data-file information (app/ui/Settings.cpp) ---------------------------
    void LoadDataDirSetting();
    // False when the file could not be written; the note on stderr says which.
    [[nodiscard]] bool SaveDataDirSetting();
    void LoadSettings();
    [[nodiscard]] bool SaveSettings();
    // The box, or in an unattended run the line of the reading's log, that names the settings
    // files that could not be written.
    void TellSettingsNotSaved(const QStringList& files);
    // What a close for a newly started instance kept aside or could not show, named once, in one
    // box, to the next interactive start.
    void TellKeptAtClose();
    // Keeps what such a close could not show in the program's folder for the next start (on
    // stderr when it cannot be kept).
    void KeepCloseNotes(const std::vector<CloseNote>& notes);
    QString CloseNotesFileName() const { return workspace_.exeDir + workspace_.exeBaseName + ".notes"; }
    void LoadCustomer();
    // The load of the data folder: an import stopped in it is finished first (and told), then
    // its settings and its customer are loaded.
    void LoadDataDir();
    void ShowDataFileInformation() override;
    void CloseDataStore();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What the Setup tab asks of the frame: the panel of each of its pages, and the step a page
    // takes each time it is shown.
    class FrameSetupPages : public SetupPages {
    public:
        explicit FrameSetupPages(TMainForm& frame) : frame_(frame) {}
        Panel& SetupPagePanel(SetupPage page) override;
        void SetupPageShown(SetupPage page) override;
    private:
        TMainForm& frame_;
    };

    void BuildReportsTab();
    void BuildCalibrationPageAtStart();
    void BuildOnlinePageAtStart();
    void BuildSetupTab();
    void BuildToolsPagesAtStart();
    void BuildNavigation(); // tab-change handler and status bar panels
    NodeColumnHooks NodeColumnLink(); // what a node column asks of the link
    void TryRemoteClose();
    // What holds a close for another start up, in words for the asker; empty when nothing does.
    QString RemoteCloseHeldBy() const;
    void ShowScheduledReadingWaiting(const QString& heldBy);
    void HideScheduledReadingWaiting();

    Workspace workspace_;
    WindowServices services_{this};
    RequestGateway* gateway_ = nullptr; // made first in the constructor, a child of the window
    FrameSetupPages setupPages_{*this};
    SetupPrintouts setupPrintouts_{workspace_, services_};

    // Pages that are widgets belong to their tabs; the others to the frame.
    SetupTab* setupTab_ = nullptr;
    PumpRoomPage* pumpRoomPage_ = nullptr;
    SystemsPage* systemsPage_ = nullptr;
    CostPage* costPage_ = nullptr;
    PricingPage* pricingPage_ = nullptr;
    DispensersPage* dispensersPage_ = nullptr;
    std::unique_ptr<NodeEditing> nodeEditor_;
    CalibrationPage* calibrationPage_ = nullptr;
    OnlinePage* onlinePage_ = nullptr;
    TakeReadingPage* takeReadingPage_ = nullptr;
    ReadingSetupPage* readingSetupPage_ = nullptr;
    SchedulePage* schedulePage_ = nullptr;
    std::unique_ptr<ReadingRunner> readingRunner_;
    std::unique_ptr<ReadingScheduler> readingScheduler_;
    CreateReportPage* createReportPage_ = nullptr;
    ReportSetupPage* reportSetupPage_ = nullptr;
    std::unique_ptr<ReportsState> reportsState_;
    ToolsPage* toolsPage_ = nullptr;
    HelpPage* helpPage_ = nullptr;
    std::unique_ptr<CustomerManagement> customerManagement_;

    QBoxLayout* ReportsPages = nullptr; // where the Reports tab's panels go
    QWidget* statusPanels[3] = {};
    QString statusPanelTexts[3];
    Panel* focusedPanel_ = nullptr;
    bool panelExitRefused_ = false;     // set by an exit handler that keeps the user on its panel
    bool committingPendingEdit_ = false; // the exit runs for the window's close, not a navigation
    int tabChangeByCode_ = 0;
    int modalOperationDepth_ = 0;
    bool closeDeferred_ = false;
    bool shown_ = false;
    bool closed_ = false;
    bool loadBoxesDue_ = false; // the boxes of the files the loaders could not read or repaired are on their way
    QStringList keptAtClose_; // told, with the boxes a close for another start raised, to the asker and the next start
    struct PendingClose {
        CloseRequest request;
        TDateTime givesUpAt = 0;
        QString toldWaiting; // what the asker was last told the close waits for
    };
    std::vector<PendingClose> remoteCloses_;
    QTimer* remoteCloseRetry_ = nullptr;
    QPointer<QWidget> waitingDialog_; // the dialog whose caption says a reading waits for it
    QString waitingDialogTitle_;      // its caption as it was
};

extern TMainForm* MainForm;

// Creates the main window and the program's dialogs, in the order the program has always used
// (the costliest dialogs are made when first opened).
void CreateMainWindowAndDialogs();
// The program's dialogs, owned by `owner` (the tests' windows get them too).
void CreateDialogs(TMainForm* owner);
// Drops the pointers to the dialogs of a window that is gone.
void ForgetDialogs();

// The note of a reading setup that a close for another start kept aside in the file `path`.
CloseNote KeptSetupNote(const QString& path);
// The data folder the program ini file names, or `defaultDataDir` when it names none that is there.
QString LastDataDir(const IniFile& programIni, const QString& defaultDataDir);
