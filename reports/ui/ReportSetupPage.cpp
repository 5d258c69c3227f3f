// The Report Setup page: the configuration's options, its groups to include, the saved
// configurations, and view and export of the report they give.
#include "reports/ui/ReportSetupPage.h"

#include "platform/Cp1252.h"
#include "platform/Names.h"
#include "platform/PreparedReportFile.h"
#include "platform/ReportCsv.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/WindowServices.h"
#include "reports/ReportAfterReading.h"
#include "reports/ui/GroupsToIncludeGrid.h"
#include "reports/ui/ReportsState.h"
#include "reports/ui/SaveDialogUnit.h"
#include "store/Workspace.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <optional>

using namespace check_grid;

namespace {

// Passed to the navigator's EnterPanelPage when this page is entered.
constexpr int kReportSetupPageId = 6;
// Compared with the page that was shown before entry: coming from that page, the configuration in
// memory is kept rather than read again from its file.
constexpr int kCreateReportPageId = 2;

// Ties one option check box to its one-byte flag in ReportConfigRecord, so that loading, saving
// and enabling can all walk one table.
struct BoxField {
    QCheckBox* box;
    // Pointer to member: the handler writes 1 or 0 through it, and ReportConfigToControls reads
    // any nonzero value as checked.
    uint8_t ReportConfigRecord::*field;
    QCheckBox* parent;  // enabled only while this is checked; null: always enabled
    bool guarded;       // does nothing while another handler of the page runs
};

// Builds the table from the page's widget pointers on each call, so it may be used only after the
// constructor has made the boxes. Each parent comes before its children: ReportConfigToControls
// sets a parent's check first, then enables each child from parent->isChecked(), and a child
// listed earlier would read its parent's old state. The top-level boxes are the guarded ones;
// their "Show Details" and "by ..." children are not.
std::vector<BoxField> BoxFields(ReportSetupPage& f)
{
    using R = ReportConfigRecord;
    return {
        {f.CheckBoxReportsSubTotalReading, &R::subtotalByReading, nullptr, true},
        {f.CheckBoxReportsSubTotalReadingShowItems, &R::readingShowItems, f.CheckBoxReportsSubTotalReading, false},
        {f.CheckBoxReportsSubTotalReportGroup, &R::subtotalByReportGroup, nullptr, true},
        {f.CheckBoxReportsSubTotalReportGroupShowItems, &R::reportGroupShowItems, f.CheckBoxReportsSubTotalReportGroup, false},
        {f.CheckBoxReportsSubTotalButtonGroup, &R::subtotalByButtonGroup, nullptr, true},
        {f.CheckBoxReportsSubTotalButtonGroupShowItems, &R::buttonGroupShowItems, f.CheckBoxReportsSubTotalButtonGroup, false},
        {f.CheckBoxReportsSubTotalPOD, &R::subtotalByPod, nullptr, true},
        {f.CheckBoxReportsSubTotalPODShowItems, &R::podShowItems, f.CheckBoxReportsSubTotalPOD, false},
        {f.CheckBoxReportsGrandTotal, &R::grandTotal, nullptr, true},
        {f.CheckBoxReportsGrandTotalShowItems, &R::grandTotalShowItems, f.CheckBoxReportsGrandTotal, false},
        {f.CheckBoxReportsBottleUsage, &R::bottleUsage, nullptr, true},
        {f.CheckBoxReportsBottleUsageReading, &R::bottleUsageByReading, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsBottleUsageReportGroup, &R::bottleUsageByReportGroup, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsBottleUsageButtonGroup, &R::bottleUsageByButtonGroup, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsBottleUsagePOD, &R::bottleUsageByPod, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsBottleUsageGrandTotal, &R::bottleUsageGrandTotal, f.CheckBoxReportsBottleUsage, false},
        {f.CheckBoxReportsNewPage, &R::newPage, nullptr, true},
        {f.CheckBoxReportsAutoExport, &R::autoExport, nullptr, true},
    };
}

// Besides enabling, repaints the field with the application palette's Base colour when enabled and
// its Button colour when not, so a disabled edit looks like the surrounding panel.
void SetEditEnabled(QLineEdit* edit, bool enabled)
{
    edit->setEnabled(enabled);
    SetFieldColours(edit, QApplication::palette(), enabled ? QPalette::Base : QPalette::Button);
}

// The names of the saved configurations, found by the "rep" extension in the given data directory.
QStringList ConfigurationNames(const QString& dataDir) { return ListNamesByExtension(dataDir, "rep"); }

} // namespace

// ---- Building the page ----------------------------------------------------------------------

ReportSetupPage::ReportSetupPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav,
                                 ReportsState& state, WindowServices& services)
    : Panel("PanelAdvancedReportSetup", tab),
      workspace_(workspace),
      model_(workspace.model),
      nav_(nav),
      state_(state),
      services_(services)
{
    // The page starts hidden in the shared page layout; the navigator shows it and calls onEnter.
    hide();
    onEnter = [this] { PanelAdvancedReportSetupEnter(); };
    pages->addWidget(this);

    Panel* panel = this;
    auto* outer = new QVBoxLayout(panel);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel("Report Setup", panel);
    QFont bold = title->font();
    bold.setBold(true);
    // The title is 1.3 times the label's default point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    ButtonReportsAdvancedReportSetupSimple = new QPushButton("Simple", panel);
    ButtonReportsAdvancedReportSetupSimple->setObjectName("ButtonReportsAdvancedReportSetupSimple");
    titleRow->addWidget(ButtonReportsAdvancedReportSetupSimple);
    outer->addLayout(titleRow);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // Options. Each "Show Details" stands beside its sub total, and the bottle usage reports two
    // to a row, so that the page fits the window's height.
    auto* options = new QGridLayout;
    options->setVerticalSpacing(2);
    // Column 0 stays at least 16 wide and holds only captions that span it, so the "by ..." boxes
    // placed in column 1 read as indented under Bottle Usage.
    options->setColumnMinimumWidth(0, 16);
    int row = 0;
    // Creates the box into the page's member through the reference, names it and places it at the
    // given row, column and span; the caller chooses when row advances.
    auto box = [&](QCheckBox*& b, const char* name, const char* caption, int r, int col, int span) {
        b = new QCheckBox(caption, panel);
        b->setObjectName(name);
        options->addWidget(b, r, col, 1, span);
    };
    // Holds references to the member pointers, so box() below fills the page's own fields.
    const struct Total {
        QCheckBox*& total;
        const char* name;
        const char* caption;
        QCheckBox*& details;
        const char* detailsName;
    } totals[] = {
        {CheckBoxReportsSubTotalReading, "CheckBoxReportsSubTotalReading", "Sub Total by Reading",
         CheckBoxReportsSubTotalReadingShowItems, "CheckBoxReportsSubTotalReadingShowItems"},
        {CheckBoxReportsSubTotalReportGroup, "CheckBoxReportsSubTotalReportGroup", "Sub Total by Report Group",
         CheckBoxReportsSubTotalReportGroupShowItems, "CheckBoxReportsSubTotalReportGroupShowItems"},
        {CheckBoxReportsSubTotalButtonGroup, "CheckBoxReportsSubTotalButtonGroup", "Sub Total by Button Group",
         CheckBoxReportsSubTotalButtonGroupShowItems, "CheckBoxReportsSubTotalButtonGroupShowItems"},
        {CheckBoxReportsSubTotalPOD, "CheckBoxReportsSubTotalPOD", "Sub Total by POD",
         CheckBoxReportsSubTotalPODShowItems, "CheckBoxReportsSubTotalPODShowItems"},
        {CheckBoxReportsGrandTotal, "CheckBoxReportsGrandTotal", "Grand Total", CheckBoxReportsGrandTotalShowItems,
         "CheckBoxReportsGrandTotalShowItems"},
    };
    // Each total goes in columns 0 and 1 and its "Show Details" in column 2 of the same row, and
    // only then does row advance: the five totals take rows 0 to 4.
    for (const Total& t : totals) {
        box(t.total, t.name, t.caption, row, 0, 2);
        box(t.details, t.detailsName, "Show Details", row++, 2, 1);
    }
    // Rows go on as: Bottle Usage 5, Reading and Report Group 6, Button Group and POD 7, Grand
    // Total 8, New Page 9, Auto Export 10, then the directory edit and Browse on 11.
    box(CheckBoxReportsBottleUsage, "CheckBoxReportsBottleUsage", "Bottle Usage Reports", row++, 0, 3);
    box(CheckBoxReportsBottleUsageReading, "CheckBoxReportsBottleUsageReading", "by Reading", row, 1, 1);
    box(CheckBoxReportsBottleUsageReportGroup, "CheckBoxReportsBottleUsageReportGroup", "by Report Group", row++, 2, 1);
    box(CheckBoxReportsBottleUsageButtonGroup, "CheckBoxReportsBottleUsageButtonGroup", "by Button Group", row, 1, 1);
    box(CheckBoxReportsBottleUsagePOD, "CheckBoxReportsBottleUsagePOD", "by POD", row++, 2, 1);
    box(CheckBoxReportsBottleUsageGrandTotal, "CheckBoxReportsBottleUsageGrandTotal", "by Grand Total", row++, 1, 1);
    box(CheckBoxReportsNewPage, "CheckBoxReportsNewPage", "Use a New Page for Each Report", row++, 0, 3);
    box(CheckBoxReportsAutoExport, "CheckBoxReportsAutoExport", "Automatically Save as Spreadsheet to :", row++, 0, 3);
    EditAutoSaveDirectory = new QLineEdit(panel);
    EditAutoSaveDirectory->setObjectName("EditAutoSaveDirectory");
    ButtonBrowseAutoSaveDirectory = new QPushButton("Browse...", panel);
    ButtonBrowseAutoSaveDirectory->setObjectName("ButtonBrowseAutoSaveDirectory");
    options->addWidget(EditAutoSaveDirectory, row, 1);
    options->addWidget(ButtonBrowseAutoSaveDirectory, row++, 2);

    // Puts the caption across columns 0 and 1 and the combo in column 2, then advances row: Sort
    // By lands on row 12 and Print Report on 13.
    auto combo = [&](QComboBox*& c, const char* name, const char* label, const QStringList& items) {
        c = new QComboBox(panel);
        c->setObjectName(name);
        c->addItems(items);
        options->addWidget(new QLabel(label, panel), row, 0, 1, 2);
        options->addWidget(c, row++, 2);
    };
    // The item order is the stored sortBy value, 0 to 4, which ReportConfigToControls checks with
    // "< 5".
    combo(ComboBoxReportsSortBy, "ComboBoxReportsSortBy", "Sort By", {"Button #", "Cost %", "Item Name", "Profit", "Usage"});
    // The item order is the stored printPeriod, 0 to 3, checked there with "< 4".
    combo(ComboBoxReportsPrintReport, "ComboBoxReportsPrintReport", "Print Report",
          {"Every Reading", "Daily", "Weekly", "Monthly"});
    StaticTextReportsAdvancedOn = new QLabel("on", panel);
    StaticTextReportsAdvancedOn->setObjectName("StaticTextReportsAdvancedOn");
    ComboBoxReportsAdvancedOn = new QComboBox(panel);
    ComboBoxReportsAdvancedOn->setObjectName("ComboBoxReportsAdvancedOn");
    // The "on" label and day combo take row 14; they are shown only by PrepareDaySelector for the
    // weekly or monthly period.
    options->addWidget(StaticTextReportsAdvancedOn, row, 0, 1, 2, Qt::AlignRight);
    options->addWidget(ComboBoxReportsAdvancedOn, row++, 2);
    // The row keeps its place while hidden, so that choosing Weekly moves no button.
    for (QWidget* w : std::initializer_list<QWidget*>{StaticTextReportsAdvancedOn, ComboBoxReportsAdvancedOn}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }
    // Row 15, below the last option, takes all spare height, so the options stay packed at the
    // top.
    options->setRowStretch(row, 1);
    body->addLayout(options);

    // Groups to include.
    auto* groupsColumn = new QVBoxLayout;
    CheckBoxReportsAdvancedAllGroups = new QCheckBox("Include All", panel);
    CheckBoxReportsAdvancedAllGroups->setObjectName("CheckBoxReportsAdvancedAllGroups");
    groupsColumn->addWidget(CheckBoxReportsAdvancedAllGroups);
    AdvStringGridReportsAdvancedButtonGroups =
        NewCheckGrid(panel, "AdvStringGridReportsAdvancedButtonGroups", "PODs/Groups to Include");
    groupsColumn->addWidget(AdvStringGridReportsAdvancedButtonGroups, 1);
    // A colour key for the groups grid is shown under it.
    groupsColumn->addWidget(GroupsToIncludeGrid::NewColorKey(panel));
    body->addLayout(groupsColumn, 1);

    // Saved configurations and the buttons.
    auto* configColumn = new QVBoxLayout;
    StringGridCheckSortReportsAdvancedSetupConfigurations =
        NewCheckGrid(panel, "StringGridCheckSortReportsAdvancedSetupConfigurations", "Saved Report Configurations");
    // Starts with one empty row, like an entry that finds no saved configuration.
    StringGridCheckSortReportsAdvancedSetupConfigurations->setRowCount(1);
    configColumn->addWidget(StringGridCheckSortReportsAdvancedSetupConfigurations, 1);
    ButtonReportsSaveConfiguration = new QPushButton("Save Configuration As...", panel);
    ButtonReportsSaveConfiguration->setObjectName("ButtonReportsSaveConfiguration");
    ButtonReportsViewReport = new QPushButton("View Report", panel);
    ButtonReportsViewReport->setObjectName("ButtonReportsViewReport");
    ButtonExportReport = new QPushButton("Export Report", panel);
    ButtonExportReport->setObjectName("ButtonExportReport");
    for (QPushButton* b : {ButtonReportsSaveConfiguration, ButtonReportsViewReport, ButtonExportReport})
        configColumn->addWidget(b);
    body->addLayout(configColumn, 1);

    // The small preview is made inside this frame only on the first RefreshReportSetupPreview
    // after construction.
    frPreviewSmallReportAdvanced = new QWidget(panel);
    frPreviewSmallReportAdvanced->setObjectName("frPreviewSmallReportAdvanced");
    frPreviewSmallReportAdvanced->setMinimumHeight(120);
    outer->addWidget(frPreviewSmallReportAdvanced, 1);

    // Handlers. A check box's handler runs when code changes the box too, as the page expects.
    for (const BoxField& bf : BoxFields(*this)) {
        // Guarded boxes return at once while reportControlsBusy is set, and otherwise hold a
        // ReportsBusy over that flag, so the children's toggles their change causes are not
        // blocked but other guarded handlers are. Unguarded children always write their field. The
        // store and the enabling then run even during ReportConfigToControls, where
        // UpdateReportOptionControls returns early.
        connect(bf.box, &QCheckBox::toggled, this, [this, bf](bool checked) {
            if (bf.guarded && state_.reportControlsBusy)
                return;
            ReportsState::PreviewChange change(state_, true);
            std::optional<ReportsBusy> busy;
            if (bf.guarded)
                busy.emplace(state_.reportControlsBusy);
            // A checked box always stores 1, so a loaded nonzero value other than 1 becomes 1 once
            // its box toggles.
            state_.reportConfig.*bf.field = checked ? 1 : 0;
            UpdateReportOptionControls();
        });
    }
    connect(ButtonBrowseAutoSaveDirectory, &QPushButton::clicked, this, [this] { ButtonBrowseAutoSaveDirectoryClick(); });
    // Combo handlers run only on a user's choice.
    connect(ComboBoxReportsSortBy, &QComboBox::activated, this, [this] { ComboBoxReportsSortByChange(); });
    connect(ComboBoxReportsPrintReport, &QComboBox::activated, this, [this] { ComboBoxReportsPrintReportChange(); });
    connect(ComboBoxReportsAdvancedOn, &QComboBox::activated, this, [this] { ComboBoxReportsAdvancedOnChange(); });
    // cellClicked gives a zero-based row and the column second; the handler takes the column first
    // and a one-based row, so a click on the top row arrives as row 1.
    connect(StringGridCheckSortReportsAdvancedSetupConfigurations, &QTableWidget::cellClicked, this,
            [this](int r, int c) { StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(c, r + 1); });
    connect(ButtonReportsSaveConfiguration, &QPushButton::clicked, this, [this] { ButtonReportsSaveConfigurationClick(); });
    connect(ButtonReportsViewReport, &QPushButton::clicked, this, [this] { ButtonReportsViewReportClick(); });
    connect(ButtonExportReport, &QPushButton::clicked, this, [this] { ButtonExportReportClick(); });
    connect(ButtonReportsAdvancedReportSetupSimple, &QPushButton::clicked, this,
            [this] { ButtonReportsAdvancedReportSetupSimpleClick(); });

    // The groups grid helper shares the reports state and model, drives the groups grid and the
    // "Include All" box, and calls back into UpdateReportOptionControls after its own changes so
    // the options' enabling and the preview follow.
    groupsToInclude = std::make_unique<GroupsToIncludeGrid>(state_, model_, AdvStringGridReportsAdvancedButtonGroups,
                                                            CheckBoxReportsAdvancedAllGroups,
                                                            [this] { UpdateReportOptionControls(); });
    // Registered with the shared state so other code can make this page show the current inputs:
    // the row named like the current configuration is ticked, an empty row never is, then the
    // options and groups grid are refilled.
    state_.showInputs.push_back([this] {
        QTableWidget* grid = StringGridCheckSortReportsAdvancedSetupConfigurations;
        for (int r = 0; r < grid->rowCount(); ++r)
            SetTicked(grid, r, !RowText(grid, r).isEmpty() && RowText(grid, r) == state_.reportConfigName);
        PaintCheckGrid(grid);
        ReportConfigToControls();
        groupsToInclude->FillGroupsToIncludeGrid();
    });

    // built_ is still false here, so the preview refresh at the end of this call does nothing; the
    // first entry makes it.
    ReportConfigToControls();
    built_ = true;
}

// The window's reports state is gone by now: nothing here may reach it.
ReportSetupPage::~ReportSetupPage() = default;

// ---- Options ----------------------------------------------------------------------------------

void ReportSetupPage::UpdateReportOptionControls()
{
    // Set only inside ReportConfigToControls, where each setChecked fires a toggle handler;
    // returning here keeps those from refreshing the preview once per box, and that function
    // refreshes once at its end.
    if (state_.loadingReportConfig)
        return;
    // Only child boxes have a parent; each is enabled exactly while its parent is checked.
    for (const BoxField& bf : BoxFields(*this))
        if (bf.parent)
            bf.box->setEnabled(bf.parent->isChecked());
    bool exportOn = CheckBoxReportsAutoExport->isChecked();
    SetEditEnabled(EditAutoSaveDirectory, exportOn);
    ButtonBrowseAutoSaveDirectory->setEnabled(exportOn);
    RefreshReportSetupPreview();
}

void ReportSetupPage::PrepareDaySelector(int period)
{
    // Blocks the day combo's signals while it is cleared and refilled.
    QSignalBlocker block(ComboBoxReportsAdvancedOn);
    if (period == printWeekly || period == printMonthly) {
        // Seven weekdays for weekly, three choices for monthly, and the first one is chosen; any
        // other period, including -1 from an out-of-range value, only hides the row and leaves its
        // items.
        ComboBoxReportsAdvancedOn->clear();
        if (period == printWeekly)
            ComboBoxReportsAdvancedOn->addItems(
                {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
        else
            ComboBoxReportsAdvancedOn->addItems({"First day", "15th", "Last day"});
        ComboBoxReportsAdvancedOn->setCurrentIndex(0);
        ComboBoxReportsAdvancedOn->show();
        StaticTextReportsAdvancedOn->show();
    } else {
        ComboBoxReportsAdvancedOn->hide();
        StaticTextReportsAdvancedOn->hide();
    }
}

// Pushes state_.reportConfig into every control of the options column and refreshes the preview
// once.
void ReportSetupPage::ReportConfigToControls()
{
    state_.loadingReportConfig = true;
    for (const BoxField& bf : BoxFields(*this)) {
        // The toggle handler runs for each box whose state changes, writing the same value back
        // into the record.
        bf.box->setChecked(state_.reportConfig.*bf.field != 0);
        if (bf.parent)
            bf.box->setEnabled(bf.parent->isChecked());
    }
    CheckBoxReportsAdvancedAllGroups->setChecked(state_.reportConfig.includeAllGroups != 0);
    bool exportOn = state_.reportConfig.autoExport != 0;
    SetEditEnabled(EditAutoSaveDirectory, exportOn);
    ButtonBrowseAutoSaveDirectory->setEnabled(exportOn);
    // Always this configuration's own directory, so that turning the export on shows where it goes.
    EditAutoSaveDirectory->setText(QString::fromUtf8(state_.reportConfig.ExportDirectory()));
    {
        QSignalBlocker b1(ComboBoxReportsSortBy), b2(ComboBoxReportsPrintReport);
        // An out-of-range stored value shows no item: sortBy 7 gives index -1.
        ComboBoxReportsSortBy->setCurrentIndex(state_.reportConfig.sortBy >= 0 && state_.reportConfig.sortBy < 5 ? state_.reportConfig.sortBy : -1);
        int period = state_.reportConfig.printPeriod >= 0 && state_.reportConfig.printPeriod < 4 ? state_.reportConfig.printPeriod : -1;
        ComboBoxReportsPrintReport->setCurrentIndex(period);
        // The day combo is refilled before printDay is applied, so the day is checked against the
        // items of the period just shown.
        PrepareDaySelector(period);
        QSignalBlocker b3(ComboBoxReportsAdvancedOn);
        int days = ComboBoxReportsAdvancedOn->count();
        // A stored day is kept when it falls within the items, else the first is chosen, or none
        // when the combo is empty: weekly with printDay 9 shows Sunday at index 0.
        ComboBoxReportsAdvancedOn->setCurrentIndex(state_.reportConfig.printDay >= 0 && state_.reportConfig.printDay < days
                                                       ? state_.reportConfig.printDay
                                                       : (days ? 0 : -1));
    }
    // Cleared before the refresh, which does not look at this flag but would skip nothing
    // otherwise; later toggles again reach UpdateReportOptionControls.
    state_.loadingReportConfig = false;
    RefreshReportSetupPreview();
}

void ReportSetupPage::ComboBoxReportsPrintReportChange()
{
    // The new period refills the day combo, which chooses index 0; printDay is reset to 0 below to
    // match it.
    int period = ComboBoxReportsPrintReport->currentIndex();
    PrepareDaySelector(period);
    if (period == printWeekly)
        ComboBoxReportsAdvancedOn->setFocus();
    state_.reportConfig.printPeriod = period;
    state_.reportConfig.printDay = 0;
}

// Stores the chosen day's index in the row shown for the current period.
void ReportSetupPage::ComboBoxReportsAdvancedOnChange() { state_.reportConfig.printDay = ComboBoxReportsAdvancedOn->currentIndex(); }

void ReportSetupPage::ComboBoxReportsSortByChange()
{
    // The new sort order is stored, then UpdateReportOptionControls refreshes the preview with it.
    ReportsState::PreviewChange change(state_, true);
    state_.reportConfig.sortBy = ComboBoxReportsSortBy->currentIndex();
    UpdateReportOptionControls();
}

void ReportSetupPage::ButtonBrowseAutoSaveDirectoryClick()
{
    EditAutoSaveDirectory->setFocus();
    // With no directory chooser among the window services, or a cancelled choice, the result is
    // empty and nothing changes.
    QString chosen = services_.chooseDirectory ? services_.chooseDirectory("Choose directory where reports will be saved",
                                                       EditAutoSaveDirectory->text())
                                     : QString();
    if (chosen.isEmpty())
        return;
    // The edit is filled from the record as read back after the store, so it shows what the
    // configuration holds rather than what was typed.
    state_.reportConfig.SetExportDirectory(chosen);
    EditAutoSaveDirectory->setText(QString::fromUtf8(state_.reportConfig.ExportDirectory()));
}

// ---- Entering the page and choosing a configuration ---------------------------------------

void ReportSetupPage::PanelAdvancedReportSetupEnter()
{
    // Read before EnterPanelPage so it holds the page shown until now.
    int previous = model_.currentPage;
    // When the navigator refuses the entry, the page is left untouched.
    if (!nav_.EnterPanelPage(kReportSetupPageId))
        return;
    ReportsState::PreviewChange entry(state_, false);

    QTableWidget* grid = StringGridCheckSortReportsAdvancedSetupConfigurations;
    // The rows are rebuilt from the files on disk on every entry: two saved names give two rows,
    // none gives the one empty row.
    grid->clearContents();
    QStringList names = ConfigurationNames(workspace_.dataDir);
    // With no configuration the grid keeps one empty row, which "Save Configuration As..." uses.
    grid->setRowCount(std::max<qsizetype>(1, names.size()));
    int ticked = -1;
    for (int i = 0; i < names.size(); ++i) {
        SetCheckRow(grid, i, names[i], 0, 0, ToCp1252(names[i]));
        // Remembers the row named like the current configuration, if any file has that name.
        if (names[i] == state_.reportConfigName)
            ticked = i;
    }
    if (ticked >= 0) {
        SetTicked(grid, ticked, true);
        // Coming from the Create a Report page, its edits of the configuration stay.
        if (previous != kCreateReportPageId) {
            const QString path = state_.ReportConfigPath(state_.reportConfigName);
            // A nonzero result is a failed read; the user is told, and the controls below show
            // whatever the record then holds.
            if (state_.LoadReportConfiguration(path) != 0)
                state_.TellReportConfigurationNotLoaded(path);
        }
    }
    PaintCheckGrid(grid);
    ReportConfigToControls();

    // The groups grid is refilled first; then "Include All" is checked again if the configuration
    // asks for it, and UpdateReportOptionControls sets the enabling and refreshes the preview.
    groupsToInclude->FillGroupsToIncludeGrid();
    if (state_.reportConfig.includeAllGroups)
        CheckBoxReportsAdvancedAllGroups->setChecked(true);
    UpdateReportOptionControls();
}

void ReportSetupPage::ButtonReportsAdvancedReportSetupSimpleClick()
{
    nav_.ShowReportsPanel(ReportsPanel::CreateReport);
}

// The column is unused; row is one-based, so row 1 is the grid's row 0 and the bounds below are 1
// to rowCount().
void ReportSetupPage::StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(int, int row)
{
    QTableWidget* grid = StringGridCheckSortReportsAdvancedSetupConfigurations;
    // Also ignored while another guarded handler of the page runs.
    if (row < 1 || row > grid->rowCount() || state_.reportControlsBusy)
        return;
    QString name = RowText(grid, row - 1);
    if (!IsSafeFileName(name))
        return; // the empty row
    ReportsState::PreviewChange change(state_, true);
    // Held through the load and ReportConfigToControls, so the guarded box handlers their
    // setChecked calls fire return early.
    ReportsBusy busy(state_.reportControlsBusy);
    // Exactly one row, the clicked one, is ticked.
    for (int r = 0; r < grid->rowCount(); ++r)
        SetTicked(grid, r, r == row - 1);
    PaintCheckGrid(grid);
    // The name is set before the load, so it changes even when the file cannot be read.
    state_.reportConfigName = name;
    const QString path = state_.ReportConfigPath(name);
    const int loaded = state_.LoadReportConfiguration(path);
    // Only a load that returned 0 has the groups grid show the configuration's own selections; the
    // options are pushed either way.
    if (loaded == 0)
        groupsToInclude->ShowConfigurationSelections();
    // One that could not be read whole has been told through the store; the row a save adds for
    // a new name has no file yet.
    ReportConfigToControls();
}

void ReportSetupPage::ButtonReportsSaveConfigurationClick()
{
    // Without the shared save dialog form the button does nothing.
    TSaveDialogForm* prompt = SaveDialogForm;
    QTableWidget* grid = StringGridCheckSortReportsAdvancedSetupConfigurations;
    if (!prompt)
        return;
    // The new name is chosen whatever its preview comes to: it is what is saved.
    ReportsState::PreviewChange entry(state_, false);
    // The dialog's list offers every non-empty row name and starts with an empty edit text.
    prompt->ComboBoxName->clear();
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!RowText(grid, r).isEmpty())
            prompt->ComboBoxName->addItem(RowText(grid, r));
    prompt->ComboBoxName->setEditText(QString());
    if (ShowModalDialog(prompt) != QDialog::Accepted)
        return;
    QString name = prompt->Name();
    // A name that cannot be stored as a configuration gets a warning and nothing is written.
    if (!IsStorableName(name)) {
        ShowMessageBox(UnstorableNameMessage(name), "Save", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    QString path = state_.ReportConfigPath(name);
    // An existing file is overwritten only on Yes; no row is added, since that name already has
    // one.
    if (QFileInfo::exists(path)) {
        if (ShowMessageBox("A Report Configuration already exists with that name!\r\n\r\n"
                           "Would you like to overwrite it?",
                           "Overwrite?", MessageButtons::YesNo, MessageIcon::Warning) != mrYes)
            return;
        // The current name and the ticked row stay either way; a failed save has had its box
        // and left the file as it was.
        if (state_.SaveReportConfiguration(path) == 0)
            nav_.TellOperationDone("Report configuration \"" + name + "\" saved.");
        return;
    }

    // The current name and the last ticked row are kept so a failed save can put them back.
    QString previousName = state_.reportConfigName;
    int previousTicked = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (IsTicked(grid, r))
            previousTicked = r;
    // A trailing empty row is reused, else a row is appended: with only the starting empty row the
    // new name goes in row 0; with rows "a" and "b" it goes in a new row 2.
    int last = grid->rowCount() - 1;
    bool reused = last >= 0 && RowText(grid, last).isEmpty();
    int newRow = reused ? last : grid->rowCount();
    if (!reused)
        grid->setRowCount(newRow + 1);
    SetCheckRow(grid, newRow, name, 0, 0, ToCp1252(name));
    // Clicking the new row makes it the current configuration through the same path as a user's
    // click: its tick, its name, a load attempt, and the controls.
    StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(1, newRow + 1);

    if (state_.SaveReportConfiguration(path) != 0) {
        // No row may stand for a configuration that was not written.
        if (reused) {
            // The reused row gets its items taken out and deleted, leaving it empty again; an
            // appended row is removed outright.
            delete grid->takeItem(newRow, 0);
            delete grid->takeItem(newRow, 1);
        } else {
            grid->removeRow(newRow);
        }
        // The earlier name and tick come back; the options keep what the click above put in the
        // controls.
        state_.reportConfigName = previousName;
        for (int r = 0; r < grid->rowCount(); ++r)
            SetTicked(grid, r, r == previousTicked);
        PaintCheckGrid(grid);
    }
}

// ---- The preview, view and export ---------------------------------------------------------------

void ReportSetupPage::RefreshReportSetupPreview()
{
    // The page is built as it is first entered: the entry makes the preview, once.
    if (state_.reportPreviewBusy || !built_)
        return;
    // The preview widget is made once, on the first refresh after construction, and fills its
    // frame without margins.
    if (!frPreviewSmallReportAdvancedView) {
        auto* layout = new QVBoxLayout(frPreviewSmallReportAdvanced);
        layout->setContentsMargins(0, 0, 0, 0);
        frPreviewSmallReportAdvancedView = new report::ReportPreview(frPreviewSmallReportAdvanced);
        layout->addWidget(frPreviewSmallReportAdvancedView);
    }
    // The shared state draws the current configuration's report into this page's preview.
    state_.RefreshEmbeddedPreview(frPreviewSmallReportAdvancedView);
}

// The full report is shown by the shared state over the navigator's window.
void ReportSetupPage::ButtonReportsViewReportClick() { state_.ViewReport(nav_.Window()); }

void ReportSetupPage::ButtonExportReportClick()
{
    // With an export or preview already running, or no group to include, the click does nothing
    // and says nothing.
    if (state_.reportPreviewBusy || state_.NothingToInclude())
        return;
    // Held for the whole export, so RefreshReportSetupPreview returns early until it ends.
    ReportsBusy busy(state_.reportPreviewBusy);
    // An empty result means the pages were not made, and nothing more is asked.
    const auto pages = state_.PrepareReportPages(nav_.Window(), "Export Report");
    if (!pages)
        return;
    // The dialog opens in the configuration's export folder, resolved against the data directory,
    // with a file name made from the configuration name and the current time.
    const QString folder = ReportExportFolder(state_.reportConfig, workspace_.dataDir);
    const QString proposed = ReportCsvFileName(state_.reportConfigName, NowDateTime());
    QString path;
    // A file chooser among the window services replaces the save dialog; otherwise a save-mode
    // dialog adds the "csv" suffix when it is missing.
    if (services_.chooseExportFile) {
        path = services_.chooseExportFile(folder, proposed);
    } else {
        QFileDialog dialog(nav_.Window(), "Export report as...", folder, "Comma Delimited File (*.csv)");
        dialog.setObjectName("ExportDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("csv");
        dialog.selectFile(proposed);
        // Only an accepted dialog with a chosen file gives a path; an empty path ends the export.
        if (ShowModalDialog(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    if (path.isEmpty())
        return;
    QString error;
    bool exported = false, cancelled = false;
    {
        // A cancel leaves the file as it was, or none.
        WindowProgress progress(nav_.Window(), "Export Report");
        progress.Begin("Writing the CSV file", "Page");
        // Pages are written one by one through the progress, which counts them and can cancel the
        // write.
        exported = report::ExportCsvFile(path.toStdString(), report::ProducerOf(*pages, &progress), &error);
        // Read while the progress still exists; a cancelled export shows neither the done message
        // nor the error box.
        cancelled = progress.Cancelled();
    }
    // Success names only the file, not its folder.
    if (exported)
        nav_.TellOperationDone("Report exported to " + QFileInfo(path).fileName() + ".");
    else if (!cancelled)
        ShowMessageBox(error, "Export Report", MessageButtons::Ok, MessageIcon::Warning);
}
