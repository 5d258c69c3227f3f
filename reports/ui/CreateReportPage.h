#pragma once
// The Create a Report page: the stored readings to include, the groups to include, the report
// type, and view, print, save and the saved reports of the report they give.
#include "platform/ui/Panel.h"

#include <QString>
#include <memory>
#include <vector>

class GroupsToIncludeGrid;
class Navigator;
class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTableWidget;
class ReportsState;
class WindowServices;
class Workspace;
struct SystemModel;
namespace report {
class ReportPreview;
}

class CreateReportPage : public Panel {
    Q_OBJECT
public:
    CreateReportPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav, ReportsState& state,
                     WindowServices& services);
    ~CreateReportPage() override;

    Panel* const PanelCreateReport = this;
    void PanelCreateReportEnter();

    void FillReadingsToInclude();
    std::vector<QString> TickedReadingPaths() const;
    void StringGridCheckSortReportsReadingsToIncludeClickCell(int col, int row, bool shift);
    void PaintReadingsToInclude();
    void ComboBoxReportsCreateReportReportTypeChange();
    void ButtonReportsCreateReportViewReportClick();
    void ButtonReportsCreateReportPrintReportClick();
    void ButtonReportsCreateReportSaveReportClick();
    void ButtonReportsCreateReportViewSavedReportsClick();
    void BitmapButtonSetupReportGroupsClick();
    void RefreshReportPreview(); // the page's small preview
    int readingsAnchorRow = 0;

    // Stored readings: the readings list's popup menu, the log viewer, deleting a reading and
    // the range dialog.
    // False on the header: no popup menu there.
    bool StringGridCheckSortReportsReadingsToIncludeMouseDown(int row);
    void ViewLog1Click();
    void StringGridCheckSortReportsReadingsToIncludeButtonClick(int row);
    // fileName is relative to dataDir; a file that does not exist shows nothing.
    void OpenLogViewer(const QString& fileName);
    void DeleteReading1Click();
    void Selectallreadings1Click();
    void Deselectallreadings1Click();
    void ButtonReportSelectRangeClick();
    int readingsMenuRow = 0; // the row the popup menu was opened on; 1 is the first under the header

    QTableWidget* StringGridCheckSortReportsReadingsToInclude = nullptr;
    QPushButton* ButtonReportSelectRange = nullptr;
    QCheckBox* CheckBoxReportsAllGroups = nullptr;
    QTableWidget* StringGridCheckSortReportsStationsToInclude = nullptr;
    std::unique_ptr<GroupsToIncludeGrid> groupsToInclude{};
    QComboBox* ComboBoxReportsCreateReportReportType = nullptr;
    QPushButton* ButtonReportsCreateReportViewReport = nullptr;
    QPushButton* ButtonReportsCreateReportPrintReport = nullptr;
    QPushButton* ButtonReportsCreateReportSaveReport = nullptr;
    QPushButton* ButtonReportsCreateReportViewSavedReports = nullptr;
    QPushButton* BitmapButtonSetupReportGroups = nullptr;
    QPushButton* ButtonReportsCreateReportAdvanced = nullptr;
    report::ReportPreview* frPreviewSmallReport = nullptr;
    QMenu* PopupMenuReadings = nullptr;
    QAction* ViewLog1 = nullptr;
    QAction* DeleteReading1 = nullptr;
    QAction* Deselectallreadings1 = nullptr;
    QAction* Selectallreadings1 = nullptr;

private:
    void BuildReadingsPopupMenu();
    Workspace& workspace_;
    SystemModel& model_;
    Navigator& nav_;
    ReportsState& state_;
    WindowServices& services_;
};
