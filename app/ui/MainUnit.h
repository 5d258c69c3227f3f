#pragma once
// The main window. It is declared once here; its methods live in the folder of the subsystem
// whose page or panel they serve. Each subsystem keeps its members in its own section below.
#include "reports/ReportConfig.h"
#include "reports/ReportGroups.h"
#include "reports/ui/ReportTables.h"
#include "store/SystemModel.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QStatusBar;
class Panel;

class TMainForm : public QMainWindow, public SystemModel {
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
    // A close that arrives while a modal operation runs waits until it has returned.
    int modalOperationDepth = 0;
    bool closeDeferred = false;

    QString exeDir;          // ends with '/'
    QString defaultDataDir;  // exeDir + "data"
    QString customersDir;    // exeDir + "customers"
    QString dataDir;         // the current customer's data directory
    QString versionText;
    QString buildText;
    QString tasksFolder;
    float screenScale = 1.0f;
    QString iniFileName() const { return exeDir + "corvane.ini"; }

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
    void PageControl1Change();
    void LoadDataDirSetting();
    void SaveDataDirSetting();
    void LoadSettings();
    void SaveSettings();
    void LoadCustomer();
    void CloseDataStore();
    void CommitPendingEdit(); // the exit handler of the panel shown

    // ---- Table store (store/) ---------------------------------------------------------------
    void SavePourTimesOnClose();

    // ---- Link and Online page (link/) -------------------------------------------------------
    void SetOfflineMode(int offline);
    void CloseCommLink();
    bool commThreadFinished = false;
    void BuildOnlineTab();

    // ---- Setup and calibration (setup/) -----------------------------------------------------
    void BuildSetupTab();
    void BuildCalibrationTab();

    // ---- Readings and reports (reports/) ----------------------------------------------------
    void BuildReportsTab();

    // Report groups (reports/ui/ReportGroupsMain.cpp).
    ReportGroups reportGroups;
    std::unique_ptr<ReportTables> reportTables; // the editor's and grids' view of the tables
    void LoadReportGroups();
    // 0, or -1 when not saved (then a warning box, none in an unattended run).
    int SaveReportGroups();
    void SaveReportGroupsOnClose();
    void BitmapButtonSetupReportGroupsClick();

    // Report configurations and the report setup page (reports/ui/ReportSetupPage.cpp).
    ReportConfigRecord reportConfig = DefaultReportConfig();
    QString reportConfigName;
    ReportNameList reportButtonGroupNames;
    ReportNameList reportReportGroupNames;
    bool reportControlsBusy = false;
    bool loadingReportConfig = false;
    bool reportPreviewBusy = false;
    QString ReportConfigPath(const QString& name) const { return dataDir + "/" + name + ".rep"; }
    int SaveReportConfiguration(const QString& path);
    int LoadReportConfiguration(const QString& path);
    void BuildReportSetupPanel();
    void ReportConfigToControls();
    void UpdateReportOptionControls();
    void RefreshReportSetupPreview(); // the page's preview (report printouts)
    void RefreshReportPreview();      // the Create a Report page's preview (report printouts)
    void PanelAdvancedReportSetupEnter();
    void ButtonReportsAdvancedReportSetupSimpleClick();
    void StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(int col, int row);
    void ButtonReportsSaveConfigurationClick();
    void ComboBoxReportsPrintReportChange(); // a user's change
    void ComboBoxReportsAdvancedOnChange();
    void ComboBoxReportsSortByChange();
    void ButtonBrowseAutoSaveDirectoryClick();
    void ButtonReportsViewReportClick();
    void ButtonExportReportClick();
    void FillGroupsToIncludeGrid(QTableWidget* grid);
    // Row 1 is the first row under the header: table row row - 1.
    void StringGridCheckSortReportsStationsToIncludeClickCell(QTableWidget* grid, int col, int row);
    void CheckBoxReportsAllGroupsClick(QCheckBox* box);
    void MenuItemSelectAllGroupsClick(QTableWidget* grid);
    void MenuItemDeselectAllGroupsClick(QTableWidget* grid);
    // The folder browser; tests answer it. Empty: cancelled.
    std::function<QString(const QString& title, const QString& start)> chooseDirectory;

    Panel* PanelAdvancedReportSetup = nullptr;
    QCheckBox* CheckBoxReportsSubTotalReading = nullptr;
    QCheckBox* CheckBoxReportsSubTotalReadingShowItems = nullptr;
    QCheckBox* CheckBoxReportsSubTotalReportGroup = nullptr;
    QCheckBox* CheckBoxReportsSubTotalReportGroupShowItems = nullptr;
    QCheckBox* CheckBoxReportsSubTotalButtonGroup = nullptr;
    QCheckBox* CheckBoxReportsSubTotalButtonGroupShowItems = nullptr;
    QCheckBox* CheckBoxReportsSubTotalPOD = nullptr;
    QCheckBox* CheckBoxReportsSubTotalPODShowItems = nullptr;
    QCheckBox* CheckBoxReportsGrandTotal = nullptr;
    QCheckBox* CheckBoxReportsGrandTotalShowItems = nullptr;
    QCheckBox* CheckBoxReportsBottleUsage = nullptr;
    QCheckBox* CheckBoxReportsBottleUsageReading = nullptr;
    QCheckBox* CheckBoxReportsBottleUsageReportGroup = nullptr;
    QCheckBox* CheckBoxReportsBottleUsageButtonGroup = nullptr;
    QCheckBox* CheckBoxReportsBottleUsagePOD = nullptr;
    QCheckBox* CheckBoxReportsBottleUsageGrandTotal = nullptr;
    QCheckBox* CheckBoxReportsNewPage = nullptr;
    QCheckBox* CheckBoxReportsAutoExport = nullptr;
    QLineEdit* EditAutoSaveDirectory = nullptr;
    QPushButton* ButtonBrowseAutoSaveDirectory = nullptr;
    QComboBox* ComboBoxReportsSortBy = nullptr;
    QComboBox* ComboBoxReportsPrintReport = nullptr;
    QComboBox* ComboBoxReportsAdvancedOn = nullptr;
    QLabel* StaticTextReportsAdvancedOn = nullptr;
    QCheckBox* CheckBoxReportsAdvancedAllGroups = nullptr;
    QTableWidget* AdvStringGridReportsAdvancedButtonGroups = nullptr;
    QTableWidget* StringGridCheckSortReportsAdvancedSetupConfigurations = nullptr;
    QPushButton* ButtonReportsViewReport = nullptr;
    QPushButton* ButtonReportsSaveConfiguration = nullptr;
    QPushButton* ButtonExportReport = nullptr;
    QPushButton* ButtonReportsAdvancedReportSetupSimple = nullptr;
    QWidget* frPreviewSmallReportAdvanced = nullptr; // its place; the printouts draw into it
    // The Create a Report page's groups grid shares the handlers above.
    QTableWidget* StringGridCheckSortReportsStationsToInclude = nullptr;
    QCheckBox* CheckBoxReportsAllGroups = nullptr;

    // ---- Tools and help (app/) --------------------------------------------------------------
    void BuildToolsTab();
    void BuildHelpTab();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool shown_ = false;
    bool closed_ = false;
};

extern TMainForm* MainForm;

// Creates the main window and every dialog, in the order the program has always used.
void CreateMainWindowAndDialogs();
