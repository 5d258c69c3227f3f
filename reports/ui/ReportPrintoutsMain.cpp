// The Create a Report page, the previews of the report pages, view, print, save and export of
// the report, and the report step of a reading.
#include "app/ui/MainUnit.h"
#include "platform/Cp1252.h"
#include "platform/Names.h"
#include "platform/PreparedReportFile.h"
#include "platform/ReportCsv.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ReportPreview.h"
#include "reports/ReportAfterReading.h"
#include "reports/StoredReadings.h"
#include "reports/TakeReading.h"
#include "reports/ui/ReadingsList.h"
#include "reports/ui/SaveDialogUnit.h"
#include "reports/ui/ViewSavedReportsUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

QTableWidget* NewGroupsToIncludeGrid(QWidget* parent, const char* name, const QString& header);
QGroupBox* NewGroupsColorKey(QWidget* parent);
void ConnectGroupsPopupMenu(TMainForm& form, QTableWidget* grid);

namespace {

// Page ids compared with currentPage; only the Report Setup id changes what entering Create a
// Report does.
constexpr int kCreateReportPageId = 2;
constexpr int kReportSetupPageId = 6;
using namespace readings_list;
// Background of ticked reading rows; it is the same pale yellow as the note's style sheet,
// #ffffe1.
const QColor kInfoBackground(255, 255, 225);

// Sets a flag for as long as it lives, however the handler is left (a nested modal loop, an
// early return), so that a flag left set can never freeze the previews.
class Busy {
public:
    // The destructor clears the flag even if it was already set, so every caller here first tests
    // the flag and returns when it is set, before it creates a guard.
    explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    // With copying deleted, one owner resets the flag, once, when its scope ends.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    // Held by reference, so the flag's owner must outlive the guard; every guard here is a local
    // inside a TMainForm method.
    bool& flag_;
};

// A line appended to the reading's log, which the run has closed by now.
void AppendLogLine(const QString& logPath, const QString& text)
{
    // An empty path means the reading has no log; ReportAfterReading(ReadingOutcome&) clears it
    // for files that are not .cvd.
    if (logPath.isEmpty())
        return;
    QFile log(logPath);
    // A log that cannot be opened is skipped without a message, so logging never stops the report
    // step.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The stamp is month/day/year hour:minute:second, followed by two spaces and the text.
    WriteLogLine(log, FormatDateTime("mm/dd/yyyy hh:nn:ss", NowDateTime()) + "  " + text);
}

// Both the save prompt and the saved-reports viewer use this, so they list the same .frp names
// from the data folder.
QStringList SavedReportNames(const QString& dataDir) { return ListNamesByExtension(dataDir, "frp"); }

} // namespace

// ---- The page ---------------------------------------------------------------------------------

void TMainForm::BuildCreateReportPanel()
{
    // PrepareReportDocument and AssembleCompositeReport dereference reportPrintouts without a
    // check, so this panel must be built before any report button or preview runs.
    reportPrintouts = std::make_unique<ReportPrintouts>(reportData);
    Panel* panel = PanelCreateReport;
    auto* outer = new QVBoxLayout(panel);
    auto* title = new QLabel("Create a Report", panel);
    title->setStyleSheet("font-weight: bold; font-size: 14pt;");
    outer->addWidget(title);
    auto* note = new QLabel("Use this page to create reports from existing Corvane readings.  To view or change "
                            "report settings click on ADVANCED.",
                            panel);
    note->setWordWrap(true);
    // A filled background plus the style sheet paints the note in the same pale yellow as the
    // ticked rows.
    note->setAutoFillBackground(true);
    note->setStyleSheet("background: #ffffe1;");
    outer->addWidget(note);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto* readingsBox = new QGroupBox("Select readings to include", panel);
    auto* readingsLayout = new QVBoxLayout(readingsBox);
    auto* grid = new QTableWidget(readingsBox);
    grid->setObjectName("StringGridCheckSortReportsReadingsToInclude");
    // Column 0 holds the tick box under an empty header; columns 1 to 4 hold the date, weekday,
    // time and name.
    grid->setColumnCount(5);
    grid->setHorizontalHeaderLabels({QString(), "Date", "Day", "Time", "Reading Name"});
    grid->verticalHeader()->hide();
    // No selection and no editing: a click reaches only the cellClicked handler, which does the
    // ticking.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The names take what the dates leave.
    FitColumnsToText(grid, {4});
    SpaceClicksCheckBoxes(grid);
    readingsLayout->addWidget(grid);
    // Stored in the member so the fill, paint and tick methods can find the grid.
    StringGridCheckSortReportsReadingsToInclude = grid;
    ButtonReportSelectRange = new QPushButton("Select Range", readingsBox);
    ButtonReportSelectRange->setObjectName("ButtonReportSelectRange");
    readingsLayout->addWidget(ButtonReportSelectRange, 0, Qt::AlignLeft);
    // A stretch of 2 against the groups box's 1 gives the readings twice the groups' share of the
    // spare width.
    body->addWidget(readingsBox, 2);

    auto* groupsBox = new QGroupBox("Select PODs/groups to include", panel);
    auto* groupsLayout = new QVBoxLayout(groupsBox);
    CheckBoxReportsAllGroups = new QCheckBox("Include All", groupsBox);
    CheckBoxReportsAllGroups->setObjectName("CheckBoxReportsAllGroups");
    groupsLayout->addWidget(CheckBoxReportsAllGroups);
    StringGridCheckSortReportsStationsToInclude =
        NewGroupsToIncludeGrid(groupsBox, "StringGridCheckSortReportsStationsToInclude", "Button Group");
    groupsLayout->addWidget(StringGridCheckSortReportsStationsToInclude, 1);
    groupsLayout->addWidget(NewGroupsColorKey(groupsBox));
    body->addWidget(groupsBox, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(new QLabel("Report Type", panel));
    ComboBoxReportsCreateReportReportType = new QComboBox(panel);
    ComboBoxReportsCreateReportReportType->setObjectName("ComboBoxReportsCreateReportReportType");
    buttons->addWidget(ComboBoxReportsCreateReportReportType);
    // Creates each button into the member passed by reference, names it and adds it to the
    // right-hand column in order.
    auto button = [&](QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(text, panel);
        b->setObjectName(name);
        buttons->addWidget(b);
    };
    button(ButtonReportsCreateReportViewReport, "ButtonReportsCreateReportViewReport", "View Report");
    button(ButtonReportsCreateReportPrintReport, "ButtonReportsCreateReportPrintReport", "Print Report");
    button(ButtonReportsCreateReportSaveReport, "ButtonReportsCreateReportSaveReport", "Save Report");
    button(ButtonReportsCreateReportViewSavedReports, "ButtonReportsCreateReportViewSavedReports",
           "View/Print Saved Reports");
    button(BitmapButtonSetupReportGroups, "BitmapButtonSetupReportGroups", "Setup Report Groups");
    button(ButtonReportsCreateReportAdvanced, "ButtonReportsCreateReportAdvanced", "Advanced");
    // The stretch keeps the buttons packed at the top of the column.
    buttons->addStretch(1);
    body->addLayout(buttons);

    frPreviewSmallReport = new report::ReportPreview(panel);
    frPreviewSmallReport->setObjectName("frPreviewSmallReport");
    frPreviewSmallReport->setMinimumHeight(200);
    // A stretch of 2 against the body's 1 gives the small preview two thirds of the spare height,
    // and never less than 200 pixels.
    outer->addWidget(frPreviewSmallReport, 2);

    // cellClicked gives 0-based rows and the handler takes 1-based ones, hence r + 1; Shift is
    // read when the click happens, for range ticking.
    connect(grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        StringGridCheckSortReportsReadingsToIncludeClickCell(
            c, r + 1, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    QTableWidget* groups = StringGridCheckSortReportsStationsToInclude;
    connect(groups, &QTableWidget::cellClicked, this,
            [this, groups](int r, int c) { StringGridCheckSortReportsStationsToIncludeClickCell(groups, c, r + 1); });
    ConnectGroupsPopupMenu(*this, groups);
    BuildReadingsPopupMenu();
    connect(ButtonReportSelectRange, &QPushButton::clicked, this, [this] { ButtonReportSelectRangeClick(); });
    // toggled also fires when the code calls setChecked, which is why every programmatic change
    // below blocks its signals.
    connect(CheckBoxReportsAllGroups, &QCheckBox::toggled, this,
            [this] { CheckBoxReportsAllGroupsClick(CheckBoxReportsAllGroups); });
    // activated fires only on a user choice, so filling the combo and calling setCurrentIndex
    // never load a configuration.
    connect(ComboBoxReportsCreateReportReportType, &QComboBox::activated, this,
            [this] { ComboBoxReportsCreateReportReportTypeChange(); });
    connect(ButtonReportsCreateReportViewReport, &QPushButton::clicked, this, [this] { ButtonReportsViewReportClick(); });
    connect(ButtonReportsCreateReportPrintReport, &QPushButton::clicked, this,
            [this] { ButtonReportsCreateReportPrintReportClick(); });
    connect(ButtonReportsCreateReportSaveReport, &QPushButton::clicked, this,
            [this] { ButtonReportsCreateReportSaveReportClick(); });
    connect(BitmapButtonSetupReportGroups, &QPushButton::clicked, this, [this] { BitmapButtonSetupReportGroupsClick(); });
    connect(ButtonReportsCreateReportViewSavedReports, &QPushButton::clicked, this,
            [this] { ButtonReportsCreateReportViewSavedReportsClick(); });
    connect(ButtonReportsCreateReportAdvanced, &QPushButton::clicked, this,
            [this] { ButtonReportsCreateReportAdvancedClick(); });
}

void TMainForm::PanelCreateReportEnter()
{
    // Read before EnterPanelPage, so the last step can tell which page the user came from.
    const int previousPage = currentPage;
    if (!EnterPanelPage(kCreateReportPageId))
        return;
    // Rebuilt only when readings came or went, so that the ticks survive other pages.
    if (readingsListChanged) {
        readingsListChanged = false;
        FillReadingsToInclude();
    }
    QComboBox* combo = ComboBoxReportsCreateReportReportType;
    QStringList names;
    // Collects the *.rep files and drops the extension, so "Standard.rep" lists as "Standard"; the
    // length test skips a file named only ".rep".
    for (const QFileInfo& f : QDir(workspace_.dataDir).entryInfoList(QDir::Files, QDir::Name))
        if (f.fileName().size() > 4 && f.fileName().endsWith(".rep", Qt::CaseInsensitive))
            names << f.fileName().left(f.fileName().size() - 4);
    // Sorted without regard to case, so the combo's order ignores case.
    names.sort(Qt::CaseInsensitive);
    {
        // Clearing and refilling emit no index signals while this blocker lives.
        QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(names);
        // A remembered name is kept while its file still exists. Otherwise "Standard" is used if
        // present, and failing that the name is cleared. For example, with {Daily, Weekly} and a
        // remembered "Old", the name becomes empty and Daily is shown;
        // ComboBoxReportsCreateReportReportTypeChange then adopts the shown text.
        if (reportConfigName.isEmpty() || !names.contains(reportConfigName)) {
            reportConfigName = names.contains("Standard") ? QString("Standard") : QString();
            if (reportConfigName.isEmpty() && !names.isEmpty())
                combo->setCurrentIndex(0);
        }
        if (!reportConfigName.isEmpty())
            combo->setCurrentIndex(names.indexOf(reportConfigName));
    }
    // Refilled on every entry, whereas the readings list is rebuilt only on change.
    FillGroupsToIncludeGrid(StringGridCheckSortReportsStationsToInclude);
    {
        QSignalBlocker block(CheckBoxReportsAllGroups);
        // Blocked so this does not run CheckBoxReportsAllGroupsClick.
        CheckBoxReportsAllGroups->setChecked(reportConfig.includeAllGroups != 0);
    }
    // Returning from Report Setup keeps the configuration in memory and only redraws the preview.
    // Any other way in reloads the chosen type from its file, refills the groups grid and redraws.
    if (previousPage == kReportSetupPageId)
        RefreshReportPreview();
    else
        ComboBoxReportsCreateReportReportTypeChange();
}

void TMainForm::FillReadingsToInclude()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // Old rows go, so the range anchor goes too; 0 means no anchor, and shift-click tests for a
    // value above 0.
    grid->clearContents();
    grid->setRowCount(0);
    readingsAnchorRow = 0;
    std::vector<StoredReading> readings = ReadStoredReadings(workspace_.dataDir);
    SortForReadingsList(readings);
    grid->setRowCount(int(readings.size()));
    for (int r = 0; r < int(readings.size()); ++r) {
        const StoredReading& reading = readings[size_t(r)];
        const ReadingFileHeaderRecord& h = reading.header;
        // An unreadable reading gets kUnreadableReadingStatus in place of its header status.
        const int status = reading.readable ? h.status : kUnreadableReadingStatus;
        auto* check = new QTableWidgetItem;
        // The row's click handler ticks the box: the view toggling it too would undo the click.
        check->setFlags(Qt::ItemIsEnabled);
        // Only a readable reading gets a check state; an unreadable one shows no box to tick.
        if (reading.readable)
            check->setCheckState(Qt::Unchecked);
        // The full path is kept in the tick cell and read back by TickedReadingPaths.
        check->setData(kPathRole, QDir(workspace_.dataDir).filePath(reading.fileName));
        // The status is kept for PaintReadingsToInclude, which paints any non-zero status red.
        check->setData(kStatusRole, status);
        grid->setItem(r, 0, check);
        bool dated = false;
        const QString name = ListedReadingName(reading.fileName, &dated);
        // An unreadable reading shows only its name; its date, weekday and time stay blank.
        const QString cells[] = {reading.readable ? FormatDateTime("mm/dd/yyyy", h.readingTime) : QString(),
                                 reading.readable ? FormatDateTime("dddd", h.readingTime) : QString(),
                                 reading.readable ? FormatDateTime("hh:nn", h.readingTime) : QString(), name};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(Qt::ItemIsEnabled);
            grid->setItem(r, c + 1, item);
        }
        // The name cell carries whether ListedReadingName found a date in the file name.
        grid->item(r, 4)->setData(kDatedRole, dated ? 1 : 0);
        // The hint from the status goes on all five cells, so hovering anywhere on the row shows
        // it.
        const QString hint = ReadingErrorHint(status);
        for (int c = 0; c < 5; ++c)
            grid->item(r, c)->setToolTip(hint);
    }
    PaintReadingsToInclude();
}

std::vector<QString> TMainForm::TickedReadingPaths() const
{
    std::vector<QString> out;
    const QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // The null check lets NothingToInclude run before the panel exists; paths come out in the
    // grid's sorted row order.
    for (int r = 0; grid && r < grid->rowCount(); ++r)
        if (IsTickedRow(grid, r))
            out.push_back(grid->item(r, 0)->data(kPathRole).toString());
    return out;
}

void TMainForm::PaintReadingsToInclude()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* check = grid->item(r, 0);
        const bool failed = check && check->data(kStatusRole).toInt() != 0;
        // Failure outranks ticking: a ticked reading with a non-zero status still paints red, a
        // ticked readable one pale yellow, and any other row gets the default brush.
        const QBrush brush = failed ? QBrush(Qt::red) : IsTickedRow(grid, r) ? QBrush(kInfoBackground) : QBrush();
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c))
                item->setBackground(brush);
    }
}

void TMainForm::StringGridCheckSortReportsReadingsToIncludeClickCell(int, int row, bool shift)
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // The row is 1-based, so row r is table row r - 1; rows out of range and re-entry while the
    // controls are busy are ignored.
    if (row < 1 || row > grid->rowCount() || reportControlsBusy)
        return;
    {
        Busy busy(reportControlsBusy);
        // With Shift and a valid anchor, every row from the anchor to the click, inclusive, that
        // has a box is ticked, and none is unticked. For example, anchor 3 and a shift-click on 7
        // tick table rows 2 to 6; the anchor stays at 3.
        if (shift && readingsAnchorRow > 0 && readingsAnchorRow <= grid->rowCount()) {
            const int from = std::min(readingsAnchorRow, row), to = std::max(readingsAnchorRow, row);
            for (int r = from; r <= to; ++r)
                if (HasCheckBox(grid, r - 1))
                    grid->item(r - 1, 0)->setCheckState(Qt::Checked);
        } else if (HasCheckBox(grid, row - 1)) {
            QTableWidgetItem* check = grid->item(row - 1, 0);
            const bool ticked = check->checkState() != Qt::Checked;
            check->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            if (ticked)
                readingsAnchorRow = row;
        }
        PaintReadingsToInclude();
    }
    // Runs after the guard ends; the preview has its own guard, reportPreviewBusy.
    RefreshReportPreview();
}

void TMainForm::ComboBoxReportsCreateReportReportTypeChange()
{
    QComboBox* combo = ComboBoxReportsCreateReportReportType;
    // An index of -1 means the combo is empty, for example when the data folder holds no .rep
    // file.
    if (combo->currentIndex() < 0 || reportControlsBusy)
        return;
    {
        Busy busy(reportControlsBusy);
        reportConfigName = combo->currentText();
        // On a failed load (-1) the name still changes, but the Include All box and the groups
        // grid keep their previous state.
        if (LoadReportConfiguration(ReportConfigPath(reportConfigName)) != -1) {
            QSignalBlocker block(CheckBoxReportsAllGroups);
            CheckBoxReportsAllGroups->setChecked(reportConfig.includeAllGroups != 0);
            FillGroupsToIncludeGrid(StringGridCheckSortReportsStationsToInclude);
        }
    }
    RefreshReportPreview();
}

// ---- Building, previews and the report buttons -----------------------------------------------

ReportSources TMainForm::CurrentReportSources() const
{
    ReportSources s;
    s.buttonGroupNames = reportButtonGroupNames;
    s.reportGroupNames = reportReportGroupNames;
    // Pointers to members, valid only while the form lives; they are used at once by
    // PrepareReportData or Build.
    s.reportGroups = &reportGroups;
    s.buttonGroupTable = &buttonGroups;
    s.activeSystems = activeSystems;
    return s;
}

void TMainForm::AssembleCompositeReport()
{
    ReportPrintouts& p = *reportPrintouts;
    // The printouts get the version and build text and the customer and system details before they
    // assemble the composite report.
    p.version = workspace_.versionText + " (build " + workspace_.buildText + ")";
    p.customerName = customerName;
    p.measurementSystem = measurementSystem;
    p.activeSystems = activeSystems;
    p.numberOfCCPs = numberOfCCPs;
    p.AssembleCompositeReport();
}

bool TMainForm::PrepareReportDocument(report::PreparedDocument& doc, QString* error)
{
    // The order matters: the data is built from the configuration, the sources and the ticked
    // readings, then the composite is assembled, then the document is laid out.
    PrepareReportData(reportData, reportConfig, CurrentReportSources(), TickedReadingPaths(), workspace_.exeDir);
    AssembleCompositeReport();
    report::FontMeasurer measurer;
    report::PrepareOptions options;
    // The measurer is a local passed by pointer; it stays alive through the Prepare call.
    options.measurer = &measurer;
    return reportPrintouts->Prepare(doc, options, error);
}

void TMainForm::RefreshEmbeddedPreview(report::ReportPreview* view)
{
    // Held through the preparation, so previews asked for meanwhile, for example by signals, are
    // dropped at their flag test.
    Busy busy(reportPreviewBusy);
    report::PreparedDocument doc;
    // A failed preparation empties the view rather than leaving an earlier report on show; the
    // error text is not requested here.
    if (PrepareReportDocument(doc))
        view->setDocument(std::move(doc));
    else
        view->clear();
}

void TMainForm::RefreshReportPreview()
{
    // The null check covers a call before the Create a Report panel is built.
    if (reportPreviewBusy || !frPreviewSmallReport)
        return;
    RefreshEmbeddedPreview(frPreviewSmallReport);
}

void TMainForm::RefreshReportSetupPreview()
{
    if (reportPreviewBusy || !frPreviewSmallReportAdvanced)
        return;
    // The view is created on the first call, inside the setup page's container with zero margins;
    // later calls reuse it.
    if (!frPreviewSmallReportAdvancedView) {
        auto* layout = new QVBoxLayout(frPreviewSmallReportAdvanced);
        layout->setContentsMargins(0, 0, 0, 0);
        frPreviewSmallReportAdvancedView = new report::ReportPreview(frPreviewSmallReportAdvanced);
        layout->addWidget(frPreviewSmallReportAdvancedView);
    }
    RefreshEmbeddedPreview(frPreviewSmallReportAdvancedView);
}

namespace {
// Ticked readings with no POD or group chosen, and not Include All, would give a report of zeros.
bool NothingToInclude(const TMainForm& f)
{
    // Only ticked readings combined with nothing chosen at all stop the action; with nothing
    // ticked it returns false and the action goes ahead.
    if (f.TickedReadingPaths().empty() || f.reportConfig.includeAllGroups || !f.reportButtonGroupNames.Empty() ||
        !f.reportReportGroupNames.Empty())
        return false;
    // Systems and PODs are numbered from 1 up to the configuration's limits; one selected POD is
    // enough to go ahead.
    for (int s = 1; s <= kReportConfigSystems; ++s)
        for (int p = 1; p <= kReportConfigPods; ++p)
            if (f.reportConfig.PodSelected(s, p))
                return false;
    ShowMessageBox("Select the PODs or groups to include, or tick Include All.", "Create a Report",
                   MessageButtons::Ok, MessageIcon::Information);
    return true;
}

report::PrintOutcome Print(TMainForm& f, const report::PreparedDocument& doc, bool interactive, QString* error)
{
    // Printing goes through the form's services, which return whether the print succeeded, was
    // cancelled or failed.
    return f.services().Print(doc, interactive, error);
}
} // namespace

void TMainForm::ButtonReportsViewReportClick()
{
    // The busy test comes first, so a click during a preparation shows no message.
    if (reportPreviewBusy || NothingToInclude(*this))
        return;
    Busy busy(reportPreviewBusy);
    report::PreparedDocument doc;
    // The preview window opens only on a successful preparation; a failure shows nothing.
    if (PrepareReportDocument(doc))
        report::ShowReportPreviewWindow(doc, this, true, "Preview");
}


void TMainForm::ButtonReportsCreateReportPrintReportClick()
{
    if (reportPreviewBusy || NothingToInclude(*this))
        return;
    Busy busy(reportPreviewBusy);
    report::PreparedDocument doc;
    if (!PrepareReportDocument(doc))
        return;
    services_.PrintPreparedDocument(doc, "Print");
}

void TMainForm::ButtonReportsCreateReportSaveReportClick()
{
    // Without the save prompt the click does nothing.
    TSaveDialogForm* prompt = SaveDialogForm;
    if (!prompt || reportPreviewBusy || NothingToInclude(*this))
        return;
    // The existing saved names are offered as choices, with the typed name left blank.
    prompt->ComboBoxName->clear();
    prompt->ComboBoxName->addItems(SavedReportNames(workspace_.dataDir));
    prompt->ComboBoxName->setEditText(QString());
    if (ShowModalDialog(prompt) != QDialog::Accepted)
        return;
    const QString name = prompt->Name();
    // A name that is not a file name is refused before any path is built from it.
    if (!IsSafeFileName(name)) {
        ShowMessageBox(UnsafeNameMessage(name), "Save Report", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    const QString path = PathByExtension(workspace_.dataDir, name, "frp");
    // Answering No to overwriting ends the save with the existing file untouched.
    if (QFileInfo::exists(path)
        && ShowMessageBox("A saved report already exists with that name!\r\n\r\nWould you like to overwrite it?",
                          "Overwrite?", MessageButtons::YesNo, MessageIcon::Warning) != mrYes)
        return;
    // The guard is taken after the prompts and covers only the preparation and the write.
    Busy busy(reportPreviewBusy);
    report::PreparedDocument doc;
    QString error;
    // The save is not tried when preparation fails; an empty error text falls back to a general
    // message.
    if (!PrepareReportDocument(doc, &error) || !report::SavePreparedReport(path.toStdString(), doc, &error))
        ShowMessageBox(error.isEmpty() ? "The report could not be saved." : error, "Save Report", MessageButtons::Ok,
                       MessageIcon::Warning);
}

void TMainForm::ButtonReportsCreateReportViewSavedReportsClick()
{
    if (!ViewSavedReportsForm)
        return;
    // The folder is set before Fill, so the dialog knows where the listed names live.
    ViewSavedReportsForm->dataDir = workspace_.dataDir;
    ViewSavedReportsForm->Fill(SavedReportNames(workspace_.dataDir));
    ShowModalDialog(ViewSavedReportsForm);
}

void TMainForm::ButtonExportReportClick()
{
    if (reportPreviewBusy || NothingToInclude(*this))
        return;
    Busy busy(reportPreviewBusy);
    report::PreparedDocument doc;
    // Preparing before choosing a file means a report that cannot be prepared never asks for a
    // file.
    if (!PrepareReportDocument(doc))
        return;
    const QString folder = ReportExportFolder(reportConfig, workspace_.dataDir);
    const QString proposed = ReportCsvFileName(reportConfigName, NowDateTime());
    QString path;
    // A file chooser set in the services takes the place of the save dialog.
    if (services_.chooseExportFile) {
        path = services_.chooseExportFile(folder, proposed);
    } else {
        QFileDialog dialog(this, "Export report as...", folder, "Comma Delimited File (*.csv)");
        dialog.setObjectName("ExportDialog");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("csv");
        dialog.selectFile(proposed);
        if (ShowModalDialog(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    // An empty path, from a cancelled dialog, ends the export silently.
    if (path.isEmpty())
        return;
    QString error;
    if (!report::ExportCsvFile(path.toStdString(), doc, &error))
        ShowMessageBox(error, "Export Report", MessageButtons::Ok, MessageIcon::Warning);
    else
        TellOperationDone("Report exported to " + QFileInfo(path).fileName() + ".");
}

// ---- The report after a reading --------------------------------------------------------------

bool TMainForm::ReportAfterReading(const QString& setupName, const QString& readingPath,
                                   const ReadingFileHeaderRecord& header, ReadingSetupRecord& w, bool silent,
                                   const QString& logPath)
{
    // Reloads the node arrays of currentSystem; the failure paths call it before they return.
    auto reloadTables = [this] {
        if (reportTables)
            reportTables->LoadSystemNodeArrays(currentSystem);
    };
    // Whatever fails is in the reading's log; an interactive run also shows it.
    auto fail = [&](const QString& text, bool box = true) {
        // The flag records a failure for the caller even though the function still returns true.
        reportStepFailed = true;
        AppendLogLine(logPath, text);
        // Passing false for box logs the text without a box, for cases that show their own
        // message.
        if (box && !silent)
            ShowMessageBox(text, "Report", MessageButtons::Ok, MessageIcon::Warning);
    };
    // The report type's name is stored in the setup record as Windows-1252 text.
    const QString configName = FromCp1252(w.ReportConfigName());
    // An empty name warns and returns false without logging and without setting reportStepFailed.
    if (configName.isEmpty()) {
        reloadTables();
        if (!silent)
            ShowMessageBox("Warning: There is no report type selected for this reading!",
                           "WARNING: Reading has no report type!", MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
    // The name comes from a file that travels between customers: it must stay a file name.
    if (!IsSafeFileName(configName) || LoadReportConfiguration(ReportConfigPath(configName)) == -1) {
        // A name that is not a file name is never remembered as reportConfigName.
        if (IsSafeFileName(configName))
            reportConfigName = configName;
        reloadTables();
        fail("Report type \"" + configName + "\" could not be loaded.", false);
        if (!silent)
            ShowMessageBox("Warning: The report type selected for this reading no longer exists or there was an error "
                           "reading the report configuration.\r\n\r\nAs a result it could not be determined if a "
                           "report should be printed and/or data exported.",
                           "WARNING: Report type for this reading is invalid!", MessageButtons::Ok,
                           MessageIcon::Warning);
        return false;
    }
    reportConfigName = configName;

    // The report data is reset and takes the options of the configuration just loaded.
    reportData.Clear();
    reportData.sampleData = 0;
    reportData.SetOptions(reportConfig);
    const TDateTime t = header.readingTime;
    // Whether a report is due depends on the print period, the print day, this reading's time and
    // the time of the last report.
    const bool due = ReportIsDue(reportConfig.printPeriod, reportConfig.printDay, t, w.lastReportTime);
    if (due) {
        // A due report always includes this reading; daily to monthly periods also add the earlier
        // readings found by WalkBackReadings.
        reportData.AddReading(readingPath);
        if (reportConfig.printPeriod >= printDaily && reportConfig.printPeriod <= printMonthly)
            for (const QString& path : WalkBackReadings(workspace_.dataDir, setupName, readingPath, header, w))
                reportData.AddReading(path);
    }
    // The reading time is recorded whether or not a report is due, and is stored with the setup
    // below.
    w.lastReadingTime = t;

    if (due) {
        // Build uses the readings added above, not the ticks on the Create a Report page.
        reportData.Build(CurrentReportSources());
        AssembleCompositeReport();
        report::FontMeasurer measurer;
        report::PrepareOptions options;
        options.measurer = &measurer;
        // A report that cannot be prepared is neither printed nor exported, and says why.
        auto prepare = [&](report::PreparedDocument& doc) {
            QString error;
            if (reportPrintouts->Prepare(doc, options, &error))
                return true;
            fail("ERROR: The report could not be prepared: " + error);
            return false;
        };
        const int status = header.status;
        // A silent run prints and exports whatever the status; an interactive run does so only for
        // status 0.
        if (silent || status == 0) {
            if (w.autoPrint) {
                report::PreparedDocument doc;
                if (prepare(doc)) {
                    QString error;
                    // The print is interactive only when the run is not silent.
                    const report::PrintOutcome outcome = Print(*this, doc, !silent, &error);
                    // A print dialog closed either way ends the period; a printer that failed does not.
                    if (outcome != report::PrintOutcome::Failed)
                        w.lastReportTime = t;
                    else
                        fail("The report could not be printed: " + error);
                }
            }
            // Export is independent of printing and prepares its own document.
            if (reportConfig.autoExport) {
                bool fellBack = false;
                // When the configured export folder is not usable, the export goes to a fallback
                // folder and the log says so.
                const QString folder = ReportExportFolder(reportConfig, workspace_.dataDir, &fellBack);
                if (fellBack)
                    AppendLogLine(logPath, "The export folder \"" + QString::fromUtf8(reportConfig.ExportDirectory())
                                               + "\" is not usable here; the report is exported into " + folder + ".");
                // The folder is created if missing; the export then reports any write failure.
                QDir().mkpath(folder);
                report::PreparedDocument doc;
                if (prepare(doc)) {
                    const QString path =
                        QDir(folder).filePath(ReportCsvFileName(reportConfigName, silent ? NowDateTime() : t));
                    QString error;
                    if (!report::ExportCsvFile(path.toStdString(), doc, &error))
                        fail(error);
                }
            }
        } else if (status == 2 || status == 3) {
            ShowMessageBox("An error occured while attempting to read tallies for reading: " + setupName +
                               "!\r\n\r\nError:\r\n" +
                               (status == 2 ? "Some systems were offline when the reading was taken."
                                            : "Some nodes were offline when the reading was taken."),
                           "Error #" + QString::number(status), MessageButtons::Ok, MessageIcon::Warning);
        } else if (status != 1) {
            ShowMessageBox("Error #" + QString::number(status) + " occured while attempting to read tallies for reading: "
                               + setupName + "!",
                           "Error #" + QString::number(status), MessageButtons::Ok, MessageIcon::Warning);
        }
    }

    // Over the existing file only, never creating one; a failed write leaves it whole.
    const QString setupPath = ReadingSetupPath(setupName);
    // A setup file that does not exist is left uncreated.
    if (QFileInfo::exists(setupPath) && !SaveReadingSetupFile(setupPath, w))
        fail("ERROR: The reading setup could not be saved; the times of this reading are not stored.", false);
    // True means a report type was loaded; failures after that point appear only in
    // reportStepFailed and the log.
    return true;
}

bool TMainForm::ReportAfterReading(ReadingOutcome& outcome)
{
    // The reading's log carries the reading file's name; the run has closed it by now.
    QString logPath = outcome.readingFilePath;
    // For example, "Plant.cvd" logs to "Plant.log"; any other extension means no log is written.
    if (logPath.endsWith(".cvd", Qt::CaseInsensitive))
        logPath = logPath.left(logPath.size() - 4) + ".log";
    else
        logPath.clear();
    return ReportAfterReading(outcome.setupName, outcome.readingFilePath, outcome.header, outcome.setup,
                              outcome.silent, logPath);
}
