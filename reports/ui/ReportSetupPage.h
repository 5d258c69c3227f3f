/*
 * Declares the report setup page, a Panel whose controls are public pointers that start as null,
 * with handlers that move values between those controls and the shared ReportsState. The page
 * keeps references to the workspace, navigator, reports state and window services, so each of them
 * must outlive it. The groups-to-include grid is owned through a unique_ptr. The small embedded
 * preview sits inside its own placeholder widget. Other code reaches the page's controls and
 * handlers directly through its public members.
 */
#pragma once
// The Report Setup page: the options of the report configuration, its groups to include, the
// saved configurations, and view and export of the report.
#include "platform/ui/Panel.h"

#include <memory>

class GroupsToIncludeGrid;
class Navigator;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ReportsState;
class WindowServices;
class Workspace;
struct SystemModel;
namespace report {
class ReportPreview;
}

class ReportSetupPage : public Panel {
    Q_OBJECT
public:
    ReportSetupPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav, ReportsState& state,
                    WindowServices& services);
    // Declared out of line so that the unique_ptr to GroupsToIncludeGrid, which is only
    // forward-declared here, is destroyed where that type is complete.
    ~ReportSetupPage() override;

    // A const pointer to the page itself under the panel's name, so code that reaches panels by
    // that name gets this object; it is fixed at construction.
    Panel* const PanelAdvancedReportSetup = this;
    void PanelAdvancedReportSetupEnter();

    void ReportConfigToControls();
    void UpdateReportOptionControls();
    void RefreshReportSetupPreview(); // the page's small preview
    void ButtonReportsAdvancedReportSetupSimpleClick();
    // Gets the clicked cell's column and row of the saved-configurations grid, in that order.
    void StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(int col, int row);
    void ButtonReportsSaveConfigurationClick();
    void ComboBoxReportsPrintReportChange(); // a user's change
    void ComboBoxReportsAdvancedOnChange();
    void ComboBoxReportsSortByChange();
    void ButtonBrowseAutoSaveDirectoryClick();
    void ButtonReportsViewReportClick();
    void ButtonExportReportClick();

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
    // Owned by the page and destroyed with it, unlike the raw widget pointers beside it.
    std::unique_ptr<GroupsToIncludeGrid> groupsToInclude{};
    QTableWidget* StringGridCheckSortReportsAdvancedSetupConfigurations = nullptr;
    QPushButton* ButtonReportsViewReport = nullptr;
    QPushButton* ButtonReportsSaveConfiguration = nullptr;
    QPushButton* ButtonExportReport = nullptr;
    QPushButton* ButtonReportsAdvancedReportSetupSimple = nullptr;
    QWidget* frPreviewSmallReportAdvanced = nullptr; // its place; the printouts draw into it
    report::ReportPreview* frPreviewSmallReportAdvancedView = nullptr; // inside frPreviewSmallReportAdvanced

private:
    // Shows the day selector a period needs, refilled and on its first entry.
    void PrepareDaySelector(int period);
    // Starts false.
    bool built_ = false;
    Workspace& workspace_;
    SystemModel& model_;
    Navigator& nav_;
    ReportsState& state_;
    WindowServices& services_;
};
