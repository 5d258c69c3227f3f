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
#include "setup/ui/NodeColumn.h"
#include "setup/ui/DispensersPage.h"
#include "setup/ui/NodeEditor.h"
#include "setup/ui/PumpRoomPage.h"
#include "setup/ui/SetupTab.h"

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
    // A node column of a page the window still holds, refilled through `enter`.
    std::unique_ptr<NodeColumn> MakeNodeColumn(NodeGridKind kind, Panel* panel, void (TMainForm::*enter)());

    // ---- Setup pages (app/ui/FrameSetup.cpp)
    void BuildSetupPagesAtStart();
    void BuildCalibrationPageAtStart();
    TMainForm& systemsPage();
    TMainForm& costPage();
    TMainForm& pricingPage();
    TMainForm& calibrationPage();
    NodeEditor& nodeEditor();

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
    Panel* PanelCalibrateSimple = nullptr;
    QLabel* StaticTextSetupErrorMessageTitle = nullptr;
    Panel* PanelSetupCCPSystem = nullptr;
    Panel* PanelSetupPricing = nullptr;
    Panel* PanelSetupCost = nullptr;
    QWidget* statusPanels[3] = {};
    QString statusPanelTexts[3];

    // Hooks of the pages that navigation calls, in the files of their pages.
    void PanelCalibrateSimpleEnter();
    void PanelSetupCCPSystemEnter();
    void PanelSetupPricingEnter();
    void PanelSetupCostEnter();

    // Settings and data-file information (app/ui/Settings.cpp).
    void LoadDataDirSetting();
    void SaveDataDirSetting();
    void LoadSettings();
    void SaveSettings();
    void LoadCustomer();
    void ShowDataFileInformation() override;
    void MeasurementComboBoxChange() {}

    // Tables of the current customer (store/): the table block is CustomerTables.
    void CloseDataStore();
    std::string TableDataDir() const override;

    // ---- Setup and calibration (setup/) -----------------------------------------------------
    QLabel* StaticTextSetupErrorMessage = nullptr; // with StaticTextSetupErrorMessageTitle

    // CCP / System panel (setup/ui/SystemsPanel.cpp).
    void BuildSystemsPanel();
    void PanelSetupCCPSystemExit();
    void NumberOfCCPsEditChange();
    void NumberOfCCPsEditExit();
    void AdvStringGridSetupSystemsCanEditCell(int col, int row, bool& canEdit);
    void AdvStringGridSetupSystemsSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupSystemsGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupSystemsCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupSystemsGetCellColor(int col, int row, Grid::CellColors& colors);
    void AdvStringGridSetupSystemsCheckBoxClick(int col, int row, bool checked);
    void AdvStringGridSetupSystemsComboObjectChange(int col, int row, int index);
    void FillSystemsGridRow(int row);
    SystemsGridRow SystemsGridRowAt(int row) const;
    ComPortPresence comPortPresent = {};
    uint8_t systemsGridChanged = 0;
    std::vector<ComPortChoice> systemsPortChoices; // the entries of the open port drop-down
    QLabel* LabelSetupCCPSystemTitle = nullptr;
    QLineEdit* NumberOfCCPsEdit = nullptr;
    QComboBox* MeasurementComboBox = nullptr;
    QComboBox* MeasurementSystemComboBox = nullptr;
    Grid* AdvStringGridSetupSystems = nullptr;
    QCheckBox* CheckBoxSelectInvalidPorts = nullptr;
    QLabel* StaticTextSetupPortHelp = nullptr;

    // Cost page and bottle sizes (setup/ui/CostPage.cpp).
    void BuildCostPage();
    void ButtonSetupPricingGotoCostClick();
    void ButtonSetupCostRetailPricesClick();
    void FillCostGrid();
    void FillSizeDefinitionsGrid();
    void AdvStringGridSetupCostCanEditCell(int col, int row, bool& canEdit);
    void AdvStringGridSetupCostSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupCostGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupCostCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupCostDblClickCell(int col, int row);
    void AdvStringGridSetupCostSizeDefinitionsGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupCostSizeDefinitionsSetEditText(int col, int row, const QString& text);
    void AdvStringGridSetupCostSizeDefinitionsCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupCostSizeDefinitionsSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupCostSizeDefinitionsDblClickCell(int col, int row);
    // 0 done, 1 no definition selected, 2 no POP selected.
    int AssignSizeToPump();
    void ButtonSetupCostAssignClick();
    void ButtonStandardAmountsClick();
    // The pump record of a cost-grid row (pump numbers past the pump count are NULL pumps).
    PumpRecord* CostRowPump(int row, bool& nullPump);
    bool fillingCostPage = false;
    QString sizeCellText;
    int costGridTag = 0;        // the remembered cost cell: -row for column 2, row for column 3
    int sizeDefinitionsTag = 0; // the remembered definition id
    Grid* AdvStringGridSetupCost = nullptr;
    Grid* AdvStringGridSetupCostSizeDefinitions = nullptr;
    QPushButton* ButtonSetupCostAssign = nullptr;
    QPushButton* ButtonStandardAmounts = nullptr;
    QPushButton* ButtonCostCopyPOP = nullptr;
    QPushButton* ButtonSetupCostPrintCostInfo = nullptr;
    QPushButton* ButtonSetupCostRetailPrices = nullptr;

    // Pricing page (setup/ui/PricingPage.cpp).
    void BuildPricingPage();
    void FillPriceLevelsGrid();
    void FillPricesGridForLevel(int row);
    void FillAutoAdjustGrid();
    void FillPricingRow(const ButtonRecord& button, int row, int32_t priceLevel);
    // 0 done, 1 no style selected.
    int AssignPriceStyleToButton();
    void ButtonSetupPricingViewPricesClick();
    void ButtonSetupPricingViewCostClick();
    void ButtonSetupPricingViewCostPercentClick();
    void AdvStringGridSetupPricingPriceLevelsGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupPricingPriceLevelsSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupPricingPriceLevelsCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupPricingPriceStylesGetEditorType(int col, int row, Grid::EditorType& type);
    void AdvStringGridSetupPricingPriceStylesCanEditCell(int col, int row, bool& canEdit);
    void AdvStringGridSetupPricingPriceStylesGetCellColor(int col, int row, Grid::CellColors& colors);
    void AdvStringGridSetupPricingPriceStylesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupPricingPriceStylesCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupPricingPriceStylesDblClickCell(int col, int row);
    void AdvStringGridPriceAutoAdjustCellValidate(int col, int row, QString& value, bool& valid);
    void AdvStringGridSetupPricingPricesCanEditCell(int col, int row, bool& canEdit);
    void AdvStringGridSetupPricingPricesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridSetupPricingPricesDblClickCell(int col, int row);
    int32_t pricingView = 0; // 0 prices, 1 cost per pour, 2 pour cost percent
    int priceLevelsTag = 0;  // the remembered level id
    Grid* AdvStringGridSetupPricingPriceLevels = nullptr;
    Grid* AdvStringGridSetupPricingPriceStyles = nullptr;
    Grid* AdvStringGridPriceAutoAdjust = nullptr;
    Grid* AdvStringGridSetupPricingPrices = nullptr;
    QLabel* LabelCurrentPriceLevel = nullptr;
    QPushButton* ButtonSetupPricingViewPrices = nullptr;
    QPushButton* ButtonSetupPricingViewCost = nullptr;
    QPushButton* ButtonSetupPricingViewCostPercent = nullptr;
    QPushButton* ButtonSetupPricingCopyPOD = nullptr;
    QPushButton* ButtonSetupPricingPrint = nullptr;
    QPushButton* ButtonSetupPricingGotoCost = nullptr;

    // The node columns of the Cost and Pricing pages, kept by the window with their pages
    // (app/ui/FrameSetup.cpp).
    std::unique_ptr<NodeColumn> costNodes_;
    std::unique_ptr<NodeColumn> pricingNodes_;
    NodeColumn& NodeColumnOf(NodeGridKind page) const;
    bool EnterNodesPage(NodeGridKind page) { return NodeColumnOf(page).EnterNodesPage(); }
    void RefillNodesPage(NodeGridKind page) { NodeColumnOf(page).RefillNodesPage(); }
    void AdvStringGridCostNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridCostNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void AdvStringGridPricingNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridPricingNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void ComboBoxSetupCostSystemsChange();
    void ComboBoxSetupPricingSystemsChange();
    Grid* AdvStringGridCostNodes = nullptr;
    Grid* AdvStringGridPricingNodes = nullptr;
    QComboBox* ComboBoxSetupCostSystems = nullptr;
    QComboBox* ComboBoxSetupPricingSystems = nullptr;
    QLabel* LabelSetupCostPOPNumber = nullptr;
    QLabel* LabelSetupCostPOPName = nullptr;
    QLabel* LabelSetupPricingPODNumber = nullptr;
    QLabel* LabelSetupPricingPODName = nullptr;

    // Node editor (setup/ui/SystemEditUnit.cpp): node index 0..14, kind '3' POD or '4' POP.
    int32_t EditNode(int node, char kind);
    // Node copies (setup/ui/NodeCopyUnit.cpp): node index 0..15 of the current system onto
    // the slots ticked in the node dialog's copy arrangement. 0 done or cancelled, 1 no such
    // node, 2 the overwrite question was declined.
    int32_t CopyNode(int node, char kind);
    // The pages' copy buttons: each presets its options, copies the page's POP or POD and
    // refreshes the page.
    void ButtonCostCopyPOPClick();
    void ButtonSetupPricingCopyPODClick();
    void BuildCalibrationTab();

    // Calibration tab (setup/ui/CalibrationTab.cpp).
    void ComboBoxCalibrateSystemChange();
    void AdvStringGridCalibrateNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridCalibrateNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void ComboBoxCalibratePourSizeChange();
    void ComboBoxCalibrateMeasureChange();
    void StringGridCalibrateSimpleSelectCell(int col, int row, bool& canSelect);
    void StringGridCalibrateSimpleCanEditCell(int col, int row, bool& canEdit);
    void StringGridCalibrateSimpleGetCellColor(int col, int row, Grid::CellColors& colors);
    void ButtonCalibrateSimpleClearDataClick();
    void ButtonCalibrateSimpleAutoFillClick();
    void EditCalibrateSimpleAutoFillChange();
    void ButtonSimplePrintWorksheetClick();
    void ButtonCalibrateSimpleCalibratePODClick();
    void FillCalibrateSimpleGrid();
    void RefillCalibrateSimple(); // page id 55, then the fill, while the panel is shown
    // What the measuring grid was last filled for: system, POD, pour size and unit.
    std::array<int, 4> calibrateSimpleShown{-1, -1, -1, -1};
    QComboBox* ComboBoxCalibrateSystem = nullptr;
    Grid* AdvStringGridCalibrateNodes = nullptr;
    QComboBox* ComboBoxCalibratePourSize = nullptr;
    QComboBox* ComboBoxCalibrateMeasure = nullptr;
    Grid* StringGridCalibrateSimple = nullptr;
    QLineEdit* EditCalibrateSimpleAutoFill = nullptr;
    QPushButton* ButtonCalibrateSimpleAutoFill = nullptr;
    QPushButton* ButtonCalibrateSimpleClearData = nullptr;
    QPushButton* ButtonSimplePrintWorksheet = nullptr;
    QCheckBox* CheckBoxReadFirst = nullptr;
    QPushButton* ButtonCalibrateSimpleCalibratePOD = nullptr;
    QLabel* LabelCalibrateSimpleSkipped = nullptr;

    // ---- Readings and reports (reports/) ----------------------------------------------------
    void BuildReportsTab();
    QBoxLayout* ReportsPages = nullptr; // where the Reports tab's panels go, each when first shown

    void ButtonSetupCostPrintCostInfoClick();
    void ButtonSetupPricingPrintClick();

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
    class FrameNodeEditor : public NodeEditor {
    public:
        explicit FrameNodeEditor(TMainForm& frame) : frame_(frame) {}
        int32_t EditNode(int node, char kind) override { return frame_.EditNode(node, kind); }
        int32_t CopyNode(int node, char kind) override { return frame_.CopyNode(node, kind); }
    private:
        TMainForm& frame_;
    };
    std::unique_ptr<FrameSetupPages> setupPages_ = std::make_unique<FrameSetupPages>(*this);
    std::unique_ptr<FrameNodeEditor> nodeEditor_ = std::make_unique<FrameNodeEditor>(*this);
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
