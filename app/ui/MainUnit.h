#pragma once
// The main window. It is declared once here; its methods live in the folder of the subsystem
// whose page or panel they serve. Each subsystem keeps its members in its own section below.
#include "app/ui/CustomerManagement.h"
#include "app/ui/HelpPage.h"
#include "app/ui/ToolsPage.h"
#include "link/ui/ImportPODsPanel.h"
#include "link/ui/OnlineDataViews.h"
#include "link/ui/OnlinePage.h"
#include "link/ui/OnlineStatusPanel.h"
#include "link/ui/WriteToPODsPanel.h"
#include "link/ui/RequestGateway.h"
#include "reports/ReportConfig.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroups.h"
#include "reports/TakeReading.h"
#include "reports/ui/CreateReportPage.h"
#include "reports/ui/GroupsToIncludeGrid.h"
#include "reports/ui/ReadingRunner.h"
#include "reports/ui/ReadingScheduler.h"
#include "reports/ui/ReadingSetupPage.h"
#include "reports/ui/ReportSetupPage.h"
#include "reports/ui/ReportStep.h"
#include "reports/ui/ReportsState.h"
#include "reports/ui/SchedulePage.h"
#include "reports/ui/TakeReadingPage.h"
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
class QTabWidget;
class QStatusBar;
class QTimer;
class Panel;
namespace report {
class ReportPreview;
}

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

    // The data the pages work on: the window owns it and lends it to them.
    Workspace workspace_;
    Workspace& workspace() { return workspace_; }
    SystemModel& model() { return workspace_.model; }
    CustomerTables& tables() { return workspace_.tables; }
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
    OnlinePage& onlinePage();
    OnlineStatusPanel& onlineStatusPanel();
    OnlineDataViews& onlineDataViews();
    WriteToPODsPanel& writeToPODsPanel();
    ImportPODsPanel& importPODsPanel();

    // ---- Readings (app/ui/FrameReadings.cpp)
    void BuildReadingPagesAtStart();
    TakeReadingPage& takeReadingPage();
    ReadingSetupPage& readingSetupPage();
    SchedulePage& schedulePage();
    ReadingRunner& readingRunner();
    ReadingScheduler& readingScheduler();
    TakeReadingPage* takeReadingPage_ = nullptr;
    ReadingSetupPage* readingSetupPage_ = nullptr;
    SchedulePage* schedulePage_ = nullptr;
    std::unique_ptr<ReadingRunner> readingRunner_{};
    std::unique_ptr<ReadingScheduler> readingScheduler_{};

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
    QWidget* statusPanels[3] = {};
    QString statusPanelTexts[3];

    // Settings and data-file information (app/ui/Settings.cpp).
    void LoadDataDirSetting();
    void SaveDataDirSetting();
    void LoadSettings();
    void SaveSettings();
    void LoadCustomer();
    void ShowDataFileInformation() override;

    void CloseDataStore();

    // ---- Setup and calibration (setup/) -----------------------------------------------------

    // ---- Readings and reports (reports/) ----------------------------------------------------
    void BuildReportsTab();
    QBoxLayout* ReportsPages = nullptr; // where the Reports tab's panels go, each when first shown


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
    OnlinePage* onlinePage_ = nullptr;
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
