// The Create a Report page: the readings list with its popup menu, a reading's log, deleting a
// reading and the range dialog that ticks readings; the groups grid, the report type, and view,
// print and save of the report.
#include "reports/ui/CreateReportPage.h"

#include "platform/Cp1252.h"
#include "platform/Names.h"
#include "platform/PreparedReportFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/WindowServices.h"
#include "reports/StoredReadings.h"
#include "reports/TakeReading.h"
#include "reports/ui/GroupsToIncludeGrid.h"
#include "reports/ui/LogViewerUnit.h"
#include "reports/ui/ReadingsList.h"
#include "reports/ui/ReportGroupsUnit.h"
#include "reports/ui/ReportsState.h"
#include "reports/ui/SaveDialogUnit.h"
#include "reports/ui/SelectRangeUnit.h"
#include "reports/ui/ViewSavedReportsUnit.h"
#include "store/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextCursor>

#include <algorithm>

namespace {

// Id passed to EnterPanelPage when this page is entered.
constexpr int kCreateReportPageId = 2;
// When entry comes from this page, only the preview is refreshed. The report setup page's
// configuration is kept instead of being reloaded from the combo.
constexpr int kReportSetupPageId = 6;
using namespace readings_list;
// Pale background shared by the hint label and by every ticked, readable reading row.
const QColor kInfoBackground(255, 255, 225);

// Bare names of the saved-report files in the data folder, as given to the save prompt's combo and
// to the saved-reports viewer.
QStringList SavedReportNames(const QString& dataDir) { return ListNamesByExtension(dataDir, "frp"); }

// Only adds ticks: rows the predicate rejects keep whatever state they had. Rows without a check
// box are skipped before the predicate is asked.
void TickRows(QTableWidget* grid, const std::function<bool(int row)>& tick)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (HasCheckBox(grid, r) && tick(r))
            grid->item(r, 0)->setCheckState(Qt::Checked);
}

} // namespace

// ---- The page ---------------------------------------------------------------------------------

CreateReportPage::CreateReportPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav,
                                   ReportsState& state, WindowServices& services)
    : Panel("PanelCreateReport", tab),
      workspace_(workspace),
      model_(workspace.model),
      nav_(nav),
      state_(state),
      services_(services)
{
    // The page stays hidden until the navigator shows it. Each entry then runs
    // PanelCreateReportEnter through onEnter.
    hide();
    onEnter = [this] { PanelCreateReportEnter(); };
    pages->addWidget(this);

    Panel* panel = this;
    auto* outer = new QVBoxLayout(panel);
    auto* title = new QLabel("Create a Report", panel);
    title->setStyleSheet("font-weight: bold; font-size: 14pt;");
    outer->addWidget(title);
    auto* note = new QLabel("Use this page to create reports from existing Corvane readings.  To view or change "
                            "report settings click on ADVANCED.",
                            panel);
    note->setObjectName("LabelCreateReportHint");
    note->setWordWrap(true);
    note->setAutoFillBackground(true);
    QPalette hint = note->palette();
    hint.setColor(QPalette::Window, kInfoBackground);
    hint.setColor(QPalette::WindowText, ReadableTextOn(kInfoBackground));
    note->setPalette(hint);
    outer->addWidget(note);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto* readingsBox = new QGroupBox("Select readings to include", panel);
    auto* readingsLayout = new QVBoxLayout(readingsBox);
    // Column 0 holds the check box and carries the reading's path and status in item roles.
    // Columns 1 to 4 are date, day, time and name.
    auto* grid = new QTableWidget(readingsBox);
    grid->setObjectName("StringGridCheckSortReportsReadingsToInclude");
    grid->setColumnCount(5);
    grid->setHorizontalHeaderLabels({QString(), "Date", "Day", "Time", "Reading Name"});
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The names take what the dates leave.
    FitColumnsToText(grid, {4});
    SpaceClicksCheckBoxes(grid);
    readingsLayout->addWidget(grid);
    // Kept in the member so the handlers and the reports state's callbacks reach the same grid.
    StringGridCheckSortReportsReadingsToInclude = grid;
    ButtonReportSelectRange = new QPushButton("Select Range", readingsBox);
    ButtonReportSelectRange->setObjectName("ButtonReportSelectRange");
    readingsLayout->addWidget(ButtonReportSelectRange, 0, Qt::AlignLeft);
    body->addWidget(readingsBox, 2);

    auto* groupsBox = new QGroupBox("Select PODs/groups to include", panel);
    auto* groupsLayout = new QVBoxLayout(groupsBox);
    CheckBoxReportsAllGroups = new QCheckBox("Include All", groupsBox);
    CheckBoxReportsAllGroups->setObjectName("CheckBoxReportsAllGroups");
    groupsLayout->addWidget(CheckBoxReportsAllGroups);
    StringGridCheckSortReportsStationsToInclude =
        check_grid::NewCheckGrid(groupsBox, "StringGridCheckSortReportsStationsToInclude", "Button Group");
    groupsLayout->addWidget(StringGridCheckSortReportsStationsToInclude, 1);
    groupsLayout->addWidget(GroupsToIncludeGrid::NewColorKey(groupsBox));
    body->addWidget(groupsBox, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(new QLabel("Report Type", panel));
    ComboBoxReportsCreateReportReportType = new QComboBox(panel);
    ComboBoxReportsCreateReportReportType->setObjectName("ComboBoxReportsCreateReportReportType");
    buttons->addWidget(ComboBoxReportsCreateReportReportType);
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
    buttons->addStretch(1);
    body->addLayout(buttons);

    frPreviewSmallReport = new report::ReportPreview(panel);
    frPreviewSmallReport->setObjectName("frPreviewSmallReport");
    frPreviewSmallReport->setMinimumHeight(200);
    outer->addWidget(frPreviewSmallReport, 2);

    // Qt gives a 0-based row, but the click handler takes 1-based rows, where 0 means no row.
    // Shift is read from the keyboard at click time so that a shift-click can extend the ticks
    // from the anchor row.
    connect(grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        StringGridCheckSortReportsReadingsToIncludeClickCell(
            c, r + 1, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    // The groups grid calls back into RefreshReportPreview whenever its ticks change, so the
    // embedded preview follows the groups chosen.
    groupsToInclude = std::make_unique<GroupsToIncludeGrid>(state_, model_, StringGridCheckSortReportsStationsToInclude,
                                                            CheckBoxReportsAllGroups, [this] { RefreshReportPreview(); });
    BuildReadingsPopupMenu();
    connect(ButtonReportSelectRange, &QPushButton::clicked, this, [this] { ButtonReportSelectRangeClick(); });
    connect(ComboBoxReportsCreateReportReportType, &QComboBox::activated, this,
            [this] { ComboBoxReportsCreateReportReportTypeChange(); });
    connect(ButtonReportsCreateReportViewReport, &QPushButton::clicked, this,
            [this] { ButtonReportsCreateReportViewReportClick(); });
    connect(ButtonReportsCreateReportPrintReport, &QPushButton::clicked, this,
            [this] { ButtonReportsCreateReportPrintReportClick(); });
    connect(ButtonReportsCreateReportSaveReport, &QPushButton::clicked, this,
            [this] { ButtonReportsCreateReportSaveReportClick(); });
    connect(BitmapButtonSetupReportGroups, &QPushButton::clicked, this, [this] { BitmapButtonSetupReportGroupsClick(); });
    connect(ButtonReportsCreateReportViewSavedReports, &QPushButton::clicked, this,
            [this] { ButtonReportsCreateReportViewSavedReportsClick(); });
    connect(ButtonReportsCreateReportAdvanced, &QPushButton::clicked, this,
            [this] { nav_.ShowReportsPanel(ReportsPanel::AdvancedReportSetup); });

    // The report setup page's report is over the readings ticked here.
    state_.tickedReadings = [this] { return TickedReadingPaths(); };
    // Unlike TickRows, this sets every tickable row: ticked exactly when its path is in `paths`,
    // unticked otherwise. It only repaints the rows and leaves the preview refresh to the caller.
    state_.tickReadings = [this](const std::vector<QString>& paths) {
        QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (HasCheckBox(grid, r)) {
                const QString path = grid->item(r, 0)->data(kPathRole).toString();
                const bool ticked = std::find(paths.begin(), paths.end(), path) != paths.end();
                grid->item(r, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            }
        PaintReadingsToInclude();
    };
    // Brings the controls in line with the state's configuration. The signal blockers keep the
    // combo and check box from signalling while they are set here.
    state_.showInputs.push_back([this] {
        QComboBox* combo = ComboBoxReportsCreateReportReportType;
        {
            QSignalBlocker block(combo);
            // When the configuration's name is not in the list, findText gives -1 and the combo
            // keeps its current choice.
            const int at = combo->findText(state_.reportConfigName);
            if (at >= 0)
                combo->setCurrentIndex(at);
        }
        {
            QSignalBlocker block(CheckBoxReportsAllGroups);
            CheckBoxReportsAllGroups->setChecked(state_.reportConfig.includeAllGroups != 0);
        }
        groupsToInclude->FillGroupsToIncludeGrid();
    });
}

// The window's reports state is gone by now: nothing here may reach it.
CreateReportPage::~CreateReportPage() = default;

void CreateReportPage::PanelCreateReportEnter()
{
    // Taken before EnterPanelPage, so it names the page the user came from. The last branch
    // depends on it.
    const int previousPage = model_.currentPage;
    // When the navigator refuses the entry, nothing on the page is refreshed.
    if (!nav_.EnterPanelPage(kCreateReportPageId))
        return;
    ReportsState::PreviewChange entry(state_, false);
    // Rebuilt only when readings came or went, so that the ticks survive other pages.
    if (model_.readingsListChanged) {
        model_.readingsListChanged = false;
        FillReadingsToInclude();
    }
    QComboBox* combo = ComboBoxReportsCreateReportReportType;
    QStringList names;
    // Report configurations are the ".rep" files of the data folder, listed without their
    // extension. The length test skips a file named only ".rep".
    for (const QFileInfo& f : QDir(workspace_.dataDir).entryInfoList(QDir::Files, QDir::Name))
        if (f.fileName().size() > 4 && f.fileName().endsWith(".rep", Qt::CaseInsensitive))
            names << f.fileName().left(f.fileName().size() - 4);
    names.sort(Qt::CaseInsensitive);
    {
        QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(names);
        // A missing or vanished name falls back to "Standard" when that exists, else to empty.
        // Example: with only "Daily" and "Weekly", the name stays empty and the combo shows
        // "Daily". The change handler below then adopts and loads it. With no files at all the
        // combo has index -1 and the handler returns at once.
        if (state_.reportConfigName.isEmpty() || !names.contains(state_.reportConfigName)) {
            state_.reportConfigName = names.contains("Standard") ? QString("Standard") : QString();
            if (state_.reportConfigName.isEmpty() && !names.isEmpty())
                combo->setCurrentIndex(0);
        }
        if (!state_.reportConfigName.isEmpty())
            combo->setCurrentIndex(names.indexOf(state_.reportConfigName));
    }
    groupsToInclude->FillGroupsToIncludeGrid();
    {
        QSignalBlocker block(CheckBoxReportsAllGroups);
        CheckBoxReportsAllGroups->setChecked(state_.reportConfig.includeAllGroups != 0);
    }
    // Coming back from the report setup page, its configuration stays in use and only the preview
    // is redrawn. Any other entry reloads the configuration named in the combo.
    if (previousPage == kReportSetupPageId)
        RefreshReportPreview();
    else
        ComboBoxReportsCreateReportReportTypeChange();
}

void CreateReportPage::FillReadingsToInclude()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // Clearing the rows drops every tick. This is why the caller refills only when the readings
    // list changed.
    grid->clearContents();
    grid->setRowCount(0);
    // 0 means no anchor, so a shift-click before any plain tick acts like a plain click.
    readingsAnchorRow = 0;
    std::vector<StoredReading> readings = ReadStoredReadings(workspace_.dataDir);
    SortForReadingsList(readings);
    grid->setRowCount(int(readings.size()));
    for (int r = 0; r < int(readings.size()); ++r) {
        const StoredReading& reading = readings[size_t(r)];
        const ReadingFileHeaderRecord& h = reading.header;
        // An unreadable reading gets kUnreadableReadingStatus in place of its header's status. Its
        // check item gets no check state and its date cells stay empty.
        const int status = reading.readable ? h.status : kUnreadableReadingStatus;
        auto* check = new QTableWidgetItem;
        // The row's click handler ticks the box: the view toggling it too would undo the click.
        check->setFlags(Qt::ItemIsEnabled);
        if (reading.readable)
            check->setCheckState(Qt::Unchecked);
        // The full path in the data folder is stored, so tick lookups, log viewing and deletion
        // all use the row's own file.
        check->setData(kPathRole, QDir(workspace_.dataDir).filePath(reading.fileName));
        // Any non-zero status paints the row red in PaintReadingsToInclude.
        check->setData(kStatusRole, status);
        grid->setItem(r, 0, check);
        bool dated = false;
        // ListedReadingName reports through `dated` whether the listed name carries a date. That
        // flag is kept on the name cell in kDatedRole.
        const QString name = ListedReadingName(reading.fileName, &dated);
        // Formats use the date picture letters: "nn" is minutes and "dddd" the weekday name.
        const QString cells[] = {reading.readable ? FormatDateTime("mm/dd/yyyy", h.readingTime) : QString(),
                                 reading.readable ? FormatDateTime("dddd", h.readingTime) : QString(),
                                 reading.readable ? FormatDateTime("hh:nn", h.readingTime) : QString(), name};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(Qt::ItemIsEnabled);
            grid->setItem(r, c + 1, item);
        }
        grid->item(r, 4)->setData(kDatedRole, dated ? 1 : 0);
        // Every cell of the row shows the same hint for the row's status, so hovering anywhere on
        // it explains a failed reading.
        const QString hint = ReadingErrorHint(status);
        for (int c = 0; c < 5; ++c)
            grid->item(r, c)->setToolTip(hint);
    }
    PaintReadingsToInclude();
}

std::vector<QString> CreateReportPage::TickedReadingPaths() const
{
    std::vector<QString> out;
    const QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // The null test lets the reports state ask for the ticks before the grid exists, and it then
    // gets an empty list. Paths come back in row order.
    for (int r = 0; grid && r < grid->rowCount(); ++r)
        if (IsTickedRow(grid, r))
            out.push_back(grid->item(r, 0)->data(kPathRole).toString());
    return out;
}

void CreateReportPage::PaintReadingsToInclude()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* check = grid->item(r, 0);
        // A failed status outranks the tick: a ticked, failed row still shows red.
        const bool failed = check && check->data(kStatusRole).toInt() != 0;
        const QColor background = failed ? QColor(Qt::red) : IsTickedRow(grid, r) ? kInfoBackground : QColor();
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c)) {
                // An invalid colour resets to empty brushes, which restores the style's colours.
                // Otherwise the text colour is chosen to stay readable on the background.
                item->setBackground(background.isValid() ? QBrush(background) : QBrush());
                item->setForeground(background.isValid() ? QBrush(ReadableTextOn(background)) : QBrush());
            }
    }
}

void CreateReportPage::StringGridCheckSortReportsReadingsToIncludeClickCell(int, int row, bool shift)
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // The row is 1-based and the column is ignored. The busy flag stops a click from acting while
    // another handler is already changing the report controls.
    if (row < 1 || row > grid->rowCount() || state_.reportControlsBusy)
        return;
    ReportsState::PreviewChange change(state_, true);
    {
        ReportsBusy busy(state_.reportControlsBusy);
        // A shift-click ticks every tickable row between the anchor and the clicked row,
        // inclusive, and never unticks. Example: anchor 3, shift-click on 7 ticks rows 3 to 7 and
        // leaves the anchor at 3.
        if (shift && readingsAnchorRow > 0 && readingsAnchorRow <= grid->rowCount()) {
            const int from = std::min(readingsAnchorRow, row), to = std::max(readingsAnchorRow, row);
            for (int r = from; r <= to; ++r)
                if (HasCheckBox(grid, r - 1))
                    grid->item(r - 1, 0)->setCheckState(Qt::Checked);
        } else if (HasCheckBox(grid, row - 1)) {
            QTableWidgetItem* check = grid->item(row - 1, 0);
            // A plain click toggles the row. The anchor moves only when the row becomes ticked, so
            // unticking leaves the previous anchor.
            const bool ticked = check->checkState() != Qt::Checked;
            check->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
            if (ticked)
                readingsAnchorRow = row;
        }
        PaintReadingsToInclude();
    }
    // The refresh runs after the busy scope has closed, so it is not made while reportControlsBusy
    // is still set.
    RefreshReportPreview();
}

void CreateReportPage::ComboBoxReportsCreateReportReportTypeChange()
{
    QComboBox* combo = ComboBoxReportsCreateReportReportType;
    // Index -1 means the combo is empty, for instance when the data folder has no ".rep" file.
    if (combo->currentIndex() < 0 || state_.reportControlsBusy)
        return;
    ReportsState::PreviewChange change(state_, true);
    {
        ReportsBusy busy(state_.reportControlsBusy);
        state_.reportConfigName = combo->currentText();
        const QString path = state_.ReportConfigPath(state_.reportConfigName);
        // -1 leaves the controls as they were. Any non-zero result tells the user the
        // configuration was not loaded. A result other than 0 or -1 does both: it refreshes the
        // controls and tells the user.
        const int loaded = state_.LoadReportConfiguration(path);
        if (loaded != -1) {
            QSignalBlocker block(CheckBoxReportsAllGroups);
            CheckBoxReportsAllGroups->setChecked(state_.reportConfig.includeAllGroups != 0);
            groupsToInclude->FillGroupsToIncludeGrid();
        }
        if (loaded != 0)
            state_.TellReportConfigurationNotLoaded(path);
    }
    RefreshReportPreview();
}

void CreateReportPage::RefreshReportPreview()
{
    // Skipped while a print or save holds reportPreviewBusy. It is also skipped before the preview
    // widget exists, because the groups grid's callback can come earlier.
    if (state_.reportPreviewBusy || !frPreviewSmallReport)
        return;
    state_.RefreshEmbeddedPreview(frPreviewSmallReport);
}

// ---- The report buttons -------------------------------------------------------------------------

void CreateReportPage::ButtonReportsCreateReportViewReportClick() { state_.ViewReport(nav_.Window()); }

void CreateReportPage::ButtonReportsCreateReportPrintReportClick()
{
    // Print does nothing when nothing is ticked to include or another preparation is running.
    if (state_.reportPreviewBusy || state_.NothingToInclude())
        return;
    // Held across both preparing and printing, so the embedded preview is not refreshed meanwhile.
    ReportsBusy busy(state_.reportPreviewBusy);
    // Nothing is printed when no pages come back from PrepareReportPages.
    if (auto pages = state_.PrepareReportPages(nav_.Window(), "Print"))
        services_.PrintPreparedDocument(*pages, "Print");
}

void CreateReportPage::ButtonReportsCreateReportSaveReportClick()
{
    TSaveDialogForm* prompt = SaveDialogForm;
    if (!prompt || state_.reportPreviewBusy || state_.NothingToInclude())
        return;
    // The prompt lists the existing saved reports but starts with an empty name.
    prompt->ComboBoxName->clear();
    prompt->ComboBoxName->addItems(SavedReportNames(workspace_.dataDir));
    prompt->ComboBoxName->setEditText(QString());
    if (ShowModalDialog(prompt) != QDialog::Accepted)
        return;
    const QString name = prompt->Name();
    // An unsafe name is refused with a warning before any path is built from it.
    if (!IsSafeFileName(name)) {
        ShowMessageBox(UnsafeNameMessage(name), "Save Report", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    const QString path = PathByExtension(workspace_.dataDir, name, "frp");
    // Overwriting is asked only when a file of that name exists. Any answer but Yes leaves it
    // untouched.
    if (QFileInfo::exists(path)
        && ShowMessageBox("A saved report already exists with that name!\r\n\r\nWould you like to overwrite it?",
                          "Overwrite?", MessageButtons::YesNo, MessageIcon::Warning) != mrYes)
        return;
    ReportsBusy busy(state_.reportPreviewBusy);
    QString error;
    bool saved = false, cancelled = false;
    {
        // The pages go into the file as they are prepared; a cancel leaves the file as it was.
        WindowProgress progress(nav_.Window(), "Save Report");
        const report::PageProducer produce = [&](report::PageSink& sink, QString* e) {
            return state_.PrepareReport(sink, e, &progress);
        };
        // The producer writes pages into the sink as PrepareReport makes them. The progress window
        // lets the user cancel part-way.
        saved = report::SavePreparedReport(path.toStdString(), produce, &error);
        cancelled = progress.Cancelled();
    }
    // A cancel shows no message. A failure shows the save's own error text, or a plain one when it
    // gave none.
    if (saved)
        nav_.TellOperationDone("Report \"" + name + "\" saved.");
    else if (!cancelled)
        ShowMessageBox(error.isEmpty() ? "The report could not be saved." : error, "Save Report", MessageButtons::Ok,
                       MessageIcon::Warning);
}

void CreateReportPage::ButtonReportsCreateReportViewSavedReportsClick()
{
    if (!ViewSavedReportsForm)
        return;
    // The viewer needs the data folder before Fill, since the names it is given are bare names.
    ViewSavedReportsForm->dataDir = workspace_.dataDir;
    ViewSavedReportsForm->Fill(SavedReportNames(workspace_.dataDir));
    ShowModalDialog(ViewSavedReportsForm);
}

void CreateReportPage::BitmapButtonSetupReportGroupsClick()
{
    TReportGroupsForm* form = ReportGroupsForm;
    if (!form)
        return;
    // The editor works directly on the state's groups and tables and the page's model, not on
    // copies made here.
    form->groups = &state_.reportGroups;
    form->tables = state_.reportTables.get();
    form->model = &model_;
    form->PrepareToOpen();
    ShowModalDialog(form);
    // The editor may have loaded other systems' tables; whatever happened, the pages go on
    // with the current system's.
    if (state_.reportTables)
        state_.reportTables->LoadSystemNodeArrays(model_.currentSystem);
    groupsToInclude->FillGroupsToIncludeGrid();
}

// ---- Stored readings --------------------------------------------------------------------------

void CreateReportPage::BuildReadingsPopupMenu()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // Parented to the main window rather than to the grid.
    PopupMenuReadings = new QMenu(nav_.Window());
    PopupMenuReadings->setObjectName("PopupMenuReadings");
    auto action = [&](QAction*& a, const char* name, const char* text, void (CreateReportPage::*handler)()) {
        a = PopupMenuReadings->addAction(text);
        a->setObjectName(name);
        // Each action calls its handler through the member pointer given with it.
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    action(ViewLog1, "ViewLog1", "View log for this reading", &CreateReportPage::ViewLog1Click);
    action(DeleteReading1, "DeleteReading1", "Delete this reading", &CreateReportPage::DeleteReading1Click);
    PopupMenuReadings->addSeparator();
    action(Deselectallreadings1, "Deselectallreadings1", "De-select all readings",
           &CreateReportPage::Deselectallreadings1Click);
    action(Selectallreadings1, "Selectallreadings1", "Select all readings", &CreateReportPage::Selectallreadings1Click);
    Deselectallreadings1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    Selectallreadings1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The two shortcuts work wherever the list has the focus, not only while the menu is open.
    for (QAction* a : {Deselectallreadings1, Selectallreadings1}) {
        // Added to the grid itself with this context, so Ctrl+A and Ctrl+D work while focus is in
        // the list without the menu open.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid->addAction(a);
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
        const QModelIndex at = grid->indexAt(pos);
        // A right-click on empty space gives row 0, and the mouse-down check refuses it, so no
        // menu opens there.
        if (StringGridCheckSortReportsReadingsToIncludeMouseDown(at.isValid() ? at.row() + 1 : 0))
            PopupMenuReadings->exec(grid->viewport()->mapToGlobal(pos));
    });
}

bool CreateReportPage::StringGridCheckSortReportsReadingsToIncludeMouseDown(int row)
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    if (row < 1 || row > grid->rowCount())
        return false;
    // Remembered so that the menu's view and delete actions work on the row under the pointer, not
    // on a ticked one.
    readingsMenuRow = row;
    // Makes the right-clicked row current, marking which reading the menu acts on.
    grid->setCurrentCell(row - 1, 0);
    return true;
}

void CreateReportPage::ViewLog1Click() { StringGridCheckSortReportsReadingsToIncludeButtonClick(readingsMenuRow); }

void CreateReportPage::StringGridCheckSortReportsReadingsToIncludeButtonClick(int row)
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    if (row < 1 || row > grid->rowCount() || !grid->item(row - 1, 0))
        return;
    // The log is found from the reading's file name through ReadingLogName, in the data folder.
    const QString file = QFileInfo(grid->item(row - 1, 0)->data(kPathRole).toString()).fileName();
    OpenLogViewer(ReadingLogName(file));
}

void CreateReportPage::OpenLogViewer(const QString& fileName)
{
    TLogViewerForm* viewer = LogViewerForm;
    QFile file(QDir(workspace_.dataDir).filePath(fileName));
    // A missing viewer or a log that cannot be opened returns silently, with no message.
    if (!viewer || !file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    viewer->setWindowTitle("Log Viewer - Viewing: " + fileName);
    viewer->RichEditViewer->clear();
    // Logs are decoded as CP1252 and their CR LF endings cut to LF. One trailing line end is
    // dropped so the viewer shows no empty last line.
    QString text = FromCp1252(file.readAll().toStdString());
    text.replace("\r\n", "\n");
    if (text.endsWith('\n'))
        text.chop(1);
    viewer->RichEditViewer->setPlainText(text);
    viewer->RichEditViewer->moveCursor(QTextCursor::Start);
    ShowModalDialog(viewer);
}

void CreateReportPage::DeleteReading1Click()
{
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    const int row = readingsMenuRow;
    if (row < 1 || row > grid->rowCount() || !grid->item(row - 1, 0))
        return;
    // The row's own file: a name rebuilt from the row's texts can name another reading.
    const QString path = grid->item(row - 1, 0)->data(kPathRole).toString();
    const QString file = QFileInfo(path).fileName();
    if (ShowMessageBox("Reading selected: " + file +
                           "\r\n\r\nDeleting a reading is permanent and data will be lost.\r\n\r\nAre you sure you would "
                           "like to DELETE the selected reading?",
                       "Delete selected reading?", MessageButtons::YesNo, MessageIcon::None) != mrYes)
        return;
    // Removes the reading and its log. Neither result is checked, so a file that is already gone
    // causes no message.
    QFile::remove(path);
    QFile::remove(QDir(workspace_.dataDir).filePath(ReadingLogName(file)));
    // With page 0 as the previous page, the re-entry below reloads the configuration from the
    // combo. The flag makes it rebuild the readings list, which drops every tick.
    nav_.SetCurrentPage(0);
    model_.readingsListChanged = true;
    PanelCreateReportEnter();
}

void CreateReportPage::Selectallreadings1Click()
{
    // Select all ticks every tickable row. Rows that were already ticked stay ticked.
    ReportsState::PreviewChange change(state_, true);
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    TickRows(grid, [](int) { return true; });
    PaintReadingsToInclude();
    RefreshReportPreview();
}

void CreateReportPage::Deselectallreadings1Click()
{
    ReportsState::PreviewChange change(state_, true);
    QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
    // Only rows with a check box are touched, which keeps unreadable rows as they are.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (HasCheckBox(grid, r))
            grid->item(r, 0)->setCheckState(Qt::Unchecked);
    PaintReadingsToInclude();
    RefreshReportPreview();
}

void CreateReportPage::ButtonReportSelectRangeClick()
{
    TSelectRangeForm* dialog = SelectRangeForm;
    if (!dialog)
        return;
    dialog->ComboBoxFrom->clear();
    dialog->ComboBoxTo->clear();
    // The dialog gets its own fresh reading list. When there are none it returns without showing
    // the dialog and without calling FormDestroy.
    dialog->readings = ReadStoredReadings(workspace_.dataDir);
    if (dialog->readings.empty())
        return;
    {
        // Filled under a blocker, so the dialog's change handler runs exactly once, explicitly,
        // after the type is set.
        QSignalBlocker block(dialog->ComboBoxReading);
        dialog->ComboBoxReading->clear();
        dialog->ComboBoxReading->addItems(ReadingTypes(dialog->readings));
        dialog->ComboBoxReading->setCurrentIndex(0);
    }
    dialog->ComboBoxReadingChange();
    if (ShowModalDialog(dialog) == QDialog::Accepted) {
        // ChosenFiles gives bare file names, so each row's stored path is cut to its file name
        // before comparing.
        const QStringList files = dialog->ChosenFiles();
        if (!files.isEmpty()) {
            // A preview cancelled takes the range's ticks back with it.
            ReportsState::PreviewChange change(state_, true);
            QTableWidget* grid = StringGridCheckSortReportsReadingsToInclude;
            // By file: of two readings in one minute the range's own is ticked.
            TickRows(grid, [&](int r) {
                return files.contains(QFileInfo(grid->item(r, 0)->data(kPathRole).toString()).fileName());
            });
            PaintReadingsToInclude();
            RefreshReportPreview();
        }
    }
    // Runs whether the dialog was accepted or not, once it has been shown.
    dialog->FormDestroy();
}
