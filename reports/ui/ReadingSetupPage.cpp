// The reading setup page: the list of setups, the page's copy operations with the setup record,
// saving under a name, undo and the "Save changes?" question.
#include "reports/ui/ReadingSetupPage.h"

#include "platform/Cp1252.h"
#include "platform/LittleEndian.h"
#include "platform/Names.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "reports/ReportFiles.h"
#include "reports/ui/ReadingRunner.h"
#include "reports/ui/ReadingScheduler.h"
#include "reports/ui/SaveDialogUnit.h"
#include "store/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

namespace {
// Background of checked rows in the days, systems and PODs grids.
const QColor kInfoBackground(255, 255, 225);
// Index 0 is the day of grid row 1, and the setup record's days[i] matches row i+1.
const char* const kDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// Shared by leaving the page and by switching to another setup.
const QString kSaveChangesText =
    "You have changed the current reading and have not saved.\r\n\r\nWould you like to save your changes?";

// Numbers in the page's edits: a text that is no number counts as 0.
int EditNumber(const QLineEdit* edit)
{
    // The text is trimmed before toInt: " 7 " gives 7, "-3" gives -3, and "ab" or an empty edit
    // gives 0.
    bool ok = false;
    int v = edit->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Pads to at least two digits: 7 gives "07", and 123 stays "123".
QString TwoDigits(int v) { return QString("%1").arg(v, 2, 10, QChar('0')); }

// A check box that only the row's click handler toggles, so a click on the box itself does not
// toggle it twice.
void AddRowCheckBox(Grid* grid, int row, bool checked)
{
    // Only the row's click handler toggles the box: column 0 holds it and the user-checkable flag
    // is removed.
    grid->AddCheckBox(0, row, checked);
    if (QTableWidgetItem* it = grid->item(row, 0))
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
}

// An empty combo (index -1) counts as "No".
bool YesChosen(const QComboBox* combo) { return combo->currentIndex() >= 0 && combo->currentText() == "Yes"; }

// Column 1's object is the POD number and column 2's the system number, both from 1; the range
// check keeps rows without objects (value 0) from indexing r.pods.
bool PodRowValid(const Grid* grid, int row, int& system, int& node)
{
    node = grid->Objects(1, row);
    system = grid->Objects(2, row);
    return node >= 1 && node <= kReadingSetupPods && system >= 1 && system <= kReadingSetupSystems;
}

// The single row made here is the fixed header row; no column is fixed.
Grid* MakeGrid(QWidget* parent, const char* name, int cols)
{
    auto* grid = new Grid(cols, 1, parent);
    grid->setObjectName(name);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    return grid;
}
} // namespace

// The setup `name` is stored as a "red" file in the data folder.
QString ReadingSetupPath(const QString& dataDir, const QString& name) { return PathByExtension(dataDir, name, "red"); }

QStringList ListReadingSetupNames(const QString& dataDir) { return ListNamesByExtension(dataDir, "red"); }

namespace {
// Placed between the setup name and the timestamp in a kept unsaved copy.
const QString kUnsavedSuffix = ".red.unsaved-";
} // namespace

// Picks a name not yet used: when the stem exists, "-2", then "-3" and so on are tried; a symbolic
// link, even a broken one, also counts as taken.
QString UnsavedSetupPath(const QString& dataDir, const QString& name, TDateTime now)
{
    const QString stem = QDir(dataDir).filePath(name + kUnsavedSuffix + FormatDateTime("yyyy-mm-dd_hhnn", now));
    QString path = stem;
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + "-" + QString::number(n);
    return path;
}

// Cuts from the last occurrence of the suffix, so "Weekly.red.unsaved-<time>-2" gives "Weekly"; a
// file name without the suffix comes back whole.
QString UnsavedSetupName(const QString& path)
{
    const QString file = QFileInfo(path).fileName();
    const qsizetype at = file.lastIndexOf(kUnsavedSuffix);
    return at < 0 ? file : file.left(at);
}

// The panel stays hidden until the navigator shows it; entering and leaving go through the two
// handlers assigned below.
ReadingSetupPage::ReadingSetupPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav,
                                   ReadingScheduler& scheduler, ReadingRunner& runner)
    : Panel("PanelAdvancedReadingSetup", tab), workspace_(workspace), model_(workspace.model),
      tables_(workspace.tables), nav_(nav), scheduler_(scheduler), runner_(runner)
{
    hide();
    onEnter = [this] { PanelAdvancedReadingSetupEnter(); };
    onExit = [this] { PanelAdvancedReadingSetupExit(); };
    pages->addWidget(this);
    Build();
}

// Uses the workspace's current data folder, which can change between calls.
QString ReadingSetupPage::ReadingSetupPath(const QString& name) const
{
    return ::ReadingSetupPath(workspace_.dataDir, name);
}

QStringList ReadingSetupPage::ListReadingSetupNames() const { return ::ListReadingSetupNames(workspace_.dataDir); }

void ReadingSetupPage::Build()
{
    Panel* page = this;
    auto* outer = new QVBoxLayout(page);
    auto* title = new QLabel("Reading Setup", page);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    outer->addWidget(title);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    columns->addLayout(left, 1);
    // Column 0 holds the setup name and column 1 "Enabled" or "Disabled".
    StringGridReportsAdvancedReadingSetupNames = MakeGrid(page, "StringGridReportsAdvancedReadingSetupNames", 2);
    Grid* names = StringGridReportsAdvancedReadingSetupNames;
    names->SetCells(0, 0, "Reading Name");
    names->SetCells(1, 0, "Auto Read");
    names->onSelectCell = [this](int col, int row, bool& can) {
        StringGridReportsAdvancedReadingSetupNamesSelectCell(col, row, can);
    };
    // Only the Auto Read cell of a data row can be edited.
    names->onCanEditCell = [](int col, int row, bool& can) { can = row >= 1 && col == 1; };
    // The combo items are set each time the editor is asked for, so index 0 is always "Enabled".
    names->onGetEditorType = [names](int col, int, Grid::EditorType& type) {
        if (col == 1) {
            type = Grid::EditorType::ComboList;
            names->SetComboItems({"Enabled", "Disabled"});
        }
    };
    names->onComboChange = [this](int col, int, int index) {
        if (col == 1)
            StringGridReportsAdvancedReadingSetupNamesComboChange(index);
    };
    // A choice left with Escape: the schedule's controls as the cell shows it again.
    names->onEditReverted = [this, names](int col, int row) {
        if (col == 1)
            SetReadingScheduleControlsVisible(names->Cells(1, row) == "Enabled");
    };
    left->addWidget(names, 1);

    StringGridCheckSortReportsAdvancedReadingSetupDays = MakeGrid(page, "StringGridCheckSortReportsAdvancedReadingSetupDays", 2);
    Grid* days = StringGridCheckSortReportsAdvancedReadingSetupDays;
    // A header row plus seven day rows: column 0 holds the check box and column 1 the day name.
    days->SetRowCount(8);
    days->SetCells(1, 0, "Day of Reading");
    // A click anywhere on the row toggles its box.
    days->onClickCell = [this, days](int, int row) { ToggleReadingGridRow(days, row); };
    left->addWidget(days);

    auto* timeRow = new QHBoxLayout;
    LabelTimeOfReading = new QLabel("Time of Reading", page);
    LabelTimeOfReading->setObjectName("LabelTimeOfReading");
    EditReportsAdvancedReadingTimeHH = new QLineEdit(page);
    EditReportsAdvancedReadingTimeHH->setObjectName("EditReportsAdvancedReadingTimeHH");
    LabelColon = new QLabel(":", page);
    LabelColon->setObjectName("LabelColon");
    EditReportsAdvancedReadingTimeMM = new QLineEdit(page);
    EditReportsAdvancedReadingTimeMM->setObjectName("EditReportsAdvancedReadingTimeMM");
    for (QWidget* w : std::initializer_list<QWidget*>{LabelTimeOfReading, EditReportsAdvancedReadingTimeHH, LabelColon,
                                                      EditReportsAdvancedReadingTimeMM})
        w->setToolTip("In 24-hour format (00:00 thru 23:59)");
    // Two digits at most; the width fits three zeros plus 12 pixels.
    for (QLineEdit* e : {EditReportsAdvancedReadingTimeHH, EditReportsAdvancedReadingTimeMM}) {
        e->setMaxLength(2);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance("000") + 12);
    }
    timeRow->addWidget(LabelTimeOfReading);
    timeRow->addWidget(EditReportsAdvancedReadingTimeHH);
    timeRow->addWidget(LabelColon);
    timeRow->addWidget(EditReportsAdvancedReadingTimeMM);
    timeRow->addStretch(1);
    left->addLayout(timeRow);
    auto* dayRow = new QHBoxLayout;
    LabelDayOfMonth = new QLabel("Day of Month", page);
    LabelDayOfMonth->setObjectName("LabelDayOfMonth");
    EditReportsAdvancedReadingDayOfMonth = new QLineEdit(page);
    EditReportsAdvancedReadingDayOfMonth->setObjectName("EditReportsAdvancedReadingDayOfMonth");
    EditReportsAdvancedReadingDayOfMonth->setMaxLength(2);
    // Matches the hour edit's width.
    EditReportsAdvancedReadingDayOfMonth->setFixedWidth(EditReportsAdvancedReadingTimeHH->width());
    dayRow->addWidget(LabelDayOfMonth);
    dayRow->addWidget(EditReportsAdvancedReadingDayOfMonth);
    dayRow->addStretch(1);
    left->addLayout(dayRow);
    // Each edit's value is clamped when its editing finishes.
    connect(EditReportsAdvancedReadingTimeHH, &QLineEdit::editingFinished, this, [this] { EditReportsAdvancedReadingTimeHHExit(); });
    connect(EditReportsAdvancedReadingTimeMM, &QLineEdit::editingFinished, this, [this] { EditReportsAdvancedReadingTimeMMExit(); });
    connect(EditReportsAdvancedReadingDayOfMonth, &QLineEdit::editingFinished, this,
            [this] { EditReportsAdvancedReadingDayOfMonthExit(); });

    auto* middle = new QGridLayout;
    columns->addLayout(middle, 1);
    // Each combo uses two layout rows: its label on row 2n and the combo on row 2n+1.
    auto addCombo = [&](QComboBox*& combo, const char* name, const char* label, int row) {
        combo = new QComboBox(page);
        combo->setObjectName(name);
        middle->addWidget(new QLabel(label, page), row * 2, 0);
        middle->addWidget(combo, row * 2 + 1, 0);
    };
    addCombo(ComboBoxReportsAdvancedReadingPriceShift, "ComboBoxReportsAdvancedReadingPriceShift",
             "Price shift used for calculations", 0);
    addCombo(ComboBoxReportsAdvancedReadingResetTally, "ComboBoxReportsAdvancedReadingResetTally",
             "Reset tally figures after reading?", 1);
    addCombo(ComboBoxReportsAdvancedReadingAutoPrint, "ComboBoxReportsAdvancedReadingAutoPrint",
             "Automatically print report?", 2);
    addCombo(ComboBoxReportsAdvancedReadingReport, "ComboBoxReportsAdvancedReadingReport",
             "Report setup for printed report", 3);
    // "Yes" is index 0 and "No" index 1; ReadingRecordToSetup selects by these indexes.
    ComboBoxReportsAdvancedReadingResetTally->addItems({"Yes", "No"});
    ComboBoxReportsAdvancedReadingAutoPrint->addItems({"Yes", "No"});
    // Rows 0 to 7 hold the four label and combo pairs; row 8 takes the spare height.
    middle->setRowStretch(8, 1);

    auto* right = new QVBoxLayout;
    columns->addLayout(right, 1);
    // Column 0 holds the check box, column 1 the system letter and column 2 its name.
    StringGridCheckSortReportsAdvancedReadingSetupSystems =
        MakeGrid(page, "StringGridCheckSortReportsAdvancedReadingSetupSystems", 3);
    Grid* systemsGrid = StringGridCheckSortReportsAdvancedReadingSetupSystems;
    systemsGrid->SetCells(2, 0, "Systems to Include");
    systemsGrid->onClickCell = [this](int col, int row) { StringGridCheckSortReportsAdvancedReadingSetupSystemsClickCell(col, row); };
    right->addWidget(systemsGrid, 1);
    // Columns: check box, "POD #n", system letter and POD name; the objects of columns 1 and 2
    // carry the POD and system numbers read by PodRowValid.
    StringGridCheckSortReportsAdvancedReadingSetupPODs = MakeGrid(page, "StringGridCheckSortReportsAdvancedReadingSetupPODs", 4);
    Grid* pods = StringGridCheckSortReportsAdvancedReadingSetupPODs;
    pods->SetCells(3, 0, "PODs to Include");
    pods->onClickCell = [this, pods](int, int row) { ToggleReadingGridRow(pods, row); };
    right->addWidget(pods, 1);
    // The grids are not edited as text; a checked data row is tinted.
    for (Grid* g : {days, systemsGrid, pods}) {
        g->editingEnabled = false;
        g->onGetCellColor = [g](int, int row, Grid::CellColors& c) {
            if (row >= 1 && g->CheckBoxState(0, row))
                c.background = kInfoBackground;
        };
    }
    CheckBoxAllSystems = new QCheckBox("Include All Systems && PODs", page);
    CheckBoxAllSystems->setObjectName("CheckBoxAllSystems");
    right->addWidget(CheckBoxAllSystems);
    connect(CheckBoxAllSystems, &QCheckBox::toggled, this, [this] { CheckBoxAllSystemsClick(); });

    auto* buttons = new QHBoxLayout;
    ButtonReportsAdvancedReadingTakeReading = new QPushButton("Take This Reading Now", page);
    ButtonReportsAdvancedReadingTakeReading->setObjectName("ButtonReportsAdvancedReadingTakeReading");
    ButtonReportsAdvancedReadingSaveReading = new QPushButton("Save This Reading As...", page);
    ButtonReportsAdvancedReadingSaveReading->setObjectName("ButtonReportsAdvancedReadingSaveReading");
    ButtonReadingUndoChanges = new QPushButton("Undo Changes", page);
    ButtonReadingUndoChanges->setObjectName("ButtonReadingUndoChanges");
    for (QPushButton* b : {ButtonReportsAdvancedReadingTakeReading, ButtonReportsAdvancedReadingSaveReading, ButtonReadingUndoChanges})
        buttons->addWidget(b);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    connect(ButtonReportsAdvancedReadingTakeReading, &QPushButton::clicked, this,
            [this] { ButtonReportsAdvancedReadingTakeReadingClick(); });
    connect(ButtonReportsAdvancedReadingSaveReading, &QPushButton::clicked, this,
            [this] { ButtonReportsAdvancedReadingSaveReadingClick(); });
    connect(ButtonReadingUndoChanges, &QPushButton::clicked, this, [this] { ButtonReadingUndoChangesClick(); });
    // Applied once so the grids start enabled and coloured for the unchecked box.
    CheckBoxAllSystemsClick();
}

// Rebuilds the whole page from the data folder and model, then selects the first setup.
// readingSetupRow is zeroed first so that this selection asks nothing about unsaved changes.
void ReadingSetupPage::PanelAdvancedReadingSetupEnter()
{
    // When the navigator refuses entry, the page is left as it was.
    if (!nav_.EnterPanelPage(5))
        return;
    readingSetupRow = 0;
    Grid* days = StringGridCheckSortReportsAdvancedReadingSetupDays;
    for (int r = 1; r <= 7; ++r) {
        days->SetCells(1, r, kDayNames[r - 1]);
        AddRowCheckBox(days, r, false);
    }
    StringGridCheckSortReportsAdvancedReadingSetupPODs->SetRowCount(1);

    Grid* sys = StringGridCheckSortReportsAdvancedReadingSetupSystems;
    // Clamped so activeSystems[j] stays in range; row j+1 is named by letter, so j = 2 gives
    // "System C".
    const int systemCount = std::clamp<int>(model_.numberOfCCPs, 0, kMaxSystems);
    sys->SetRowCount(systemCount + 1);
    for (int j = 0; j < systemCount; ++j) {
        sys->SetCells(1, j + 1, QString("System %1").arg(QChar('A' + j)));
        const SystemRecord& system = model_.activeSystems[j];
        sys->SetCells(2, j + 1, FromCp1252(TextFieldView(system.name, sizeof system.name)));
        AddRowCheckBox(sys, j + 1, false);
    }

    QComboBox* report = ComboBoxReportsAdvancedReadingReport;
    report->clear();
    QStringList reports = ListNamesByExtension(workspace_.dataDir, "rep");
    // Kept in alphabetical order, as the list always showed them.
    reports.sort(Qt::CaseInsensitive);
    report->addItems(reports);

    QComboBox* shift = ComboBoxReportsAdvancedReadingPriceShift;
    shift->clear();
    // Each item carries its price level id as data: ReadingRecordToSetup finds the item by that
    // id, and ReadingSetupToRecord stores it.
    for (const PriceLevelRecord* level : CustomerTables::RecordsInIdOrder(tables_.PriceLevelTable()))
        shift->addItem(FromCp1252(RecordText(level->name)), level->id);
    // "REGULAR" is preferred, then "STANDARD", else the first level.
    if (shift->count() > 0) {
        int i = shift->findText("REGULAR");
        if (i < 0)
            i = shift->findText("STANDARD");
        shift->setCurrentIndex(i < 0 ? 0 : i);
    }
    // With no "Standard" report this is -1, leaving no report selected.
    int standard = report->findText("Standard");
    report->setCurrentIndex(standard);

    Grid* names = StringGridReportsAdvancedReadingSetupNames;
    const QStringList setups = ListReadingSetupNames();
    names->SetRowCount(int(setups.size()) + 1);
    for (int i = 0; i < setups.size(); ++i) {
        ReadingSetupRecord rec;
        // One that cannot be read whole is told through the store.
        const bool read = ReadReadingSetupFile(tables_, ReadingSetupPath(setups[i]), rec) > 0;
        names->SetCells(0, i + 1, setups[i]);
        names->SetCells(1, i + 1, read && rec.automatic == 1 ? "Enabled" : "Disabled");
    }
    // Selects row 1 through the handler itself; readingSetupRow is 0, so no save question is
    // asked.
    if (!setups.isEmpty()) {
        bool can = true;
        StringGridReportsAdvancedReadingSetupNamesSelectCell(0, 1, can);
        // Qt takes the row first: row 1, column 0.
        names->setCurrentCell(1, 0);
    }
}

// A setup is current and the page differs from its file; the compare also leaves the page's
// values, with the file's two times, in readingSetup.
void ReadingSetupPage::PanelAdvancedReadingSetupExit()
{
    if (readingSetupRow <= 0 || !LoadReadingSetupAndCompare(readingSetupRow))
        return;
    // The reading about to be taken must not run a setup half typed, nor may the typing be lost.
    if (nav_.ClosingForAnotherStart()) {
        KeepUnsavedSetup();
        return;
    }
    // "Yes" opens the save dialog; "No" drops the changes.
    if (ShowMessageBox(kSaveChangesText, "Save changes?", MessageButtons::YesNo, MessageIcon::Warning) == mrYes)
        ButtonReportsAdvancedReadingSaveReadingClick();
}

// Writes the page's setup beside the real file under a new unsaved name, so the file itself keeps
// its saved content.
void ReadingSetupPage::KeepUnsavedSetup()
{
    const QString name = StringGridReportsAdvancedReadingSetupNames->Cells(0, readingSetupRow);
    const QString path = UnsavedSetupPath(workspace_.dataDir, name, NowDateTime());
    // LoadReadingSetupAndCompare has put the page, with the file's two times, into the record.
    if (SaveReadingSetupFile(tables_, path, readingSetup))
        nav_.KeptAtClose(path);
    else
        ShowMessageBox("The changes of the reading setup \"" + name + "\" could not be kept in " + path +
                           "; they are lost.",
                       "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
}

// Runs before a names row is selected. It may offer to save the current setup, then loads the
// chosen row's file into readingSetup and the page.
void ReadingSetupPage::StringGridReportsAdvancedReadingSetupNamesSelectCell(int, int row, bool& canSelect)
{
    Grid* names = StringGridReportsAdvancedReadingSetupNames;
    // The header row and the row already current are ignored.
    if (row < 1 || row == readingSetupRow)
        return;
    const QString chosen = names->Cells(0, row);
    // Asks only when there are at least two setups, one is current and the page differs from its
    // file.
    if (names->RowCount() - 1 > 1 && readingSetupRow != 0 && LoadReadingSetupAndCompare(readingSetupRow) &&
        ShowMessageBox(kSaveChangesText, "Save changes?", MessageButtons::YesNo, MessageIcon::Warning) == mrYes) {
        ButtonReportsAdvancedReadingSaveReadingClick();
        // The save rebuilt the list: the chosen setup may sit on another row now.
        int found = -1;
        // The last row with the chosen name is taken.
        for (int r = 1; r < names->RowCount(); ++r)
            if (names->Cells(0, r) == chosen)
                found = r;
        // If the chosen setup is gone, or the save's refill already made it current, the clicked
        // selection stands only when it is the same row.
        if (found < 0 || found == readingSetupRow) {
            canSelect = found == row;
            return;
        }
        // The setup moved: the clicked row is refused and the grid's current cell goes to the new
        // row.
        if (found != row) {
            canSelect = false;
            row = found;
            names->setCurrentCell(row, 0);
        }
    }
    readingSetupRow = row;
    // Cleared so that a missing file for the newly chosen row is reported again.
    readingSetupGone = false;
    ReadingSetupRecord read;
    // A file that does not open leaves the page's setup as it was; one cut short reads as empty.
    if (const int result = ReadSetupOfRow(row, read);
        result != kReadingSetupFileMissing && result != kReadingSetupFileNotOpened)
        readingSetup = read;
    // The page is filled from readingSetup even when the file was not read, so it shows the setup
    // held before.
    ReadingRecordToSetup(row);
    SetReadingScheduleControlsVisible(names->Cells(1, row) == "Enabled");
}

// Reads the file named in column 0 of `row`. A missing file is reported once for the current row
// while readingSetupGone is set; for any other row it is reported on each read.
int ReadingSetupPage::ReadSetupOfRow(int row, ReadingSetupRecord& out)
{
    const QString path = ReadingSetupPath(StringGridReportsAdvancedReadingSetupNames->Cells(0, row));
    const int read = ReadReadingSetupFile(tables_, path, out);
    if (read == kReadingSetupFileMissing && !(row == readingSetupRow && readingSetupGone)) {
        readingSetupGone = row == readingSetupRow;
        ShowMessageBox("The reading setup file " + QDir::toNativeSeparators(path) +
                           " is not there any more, so the page does not show that setup.",
                       "Error reading file!", MessageButtons::Ok, MessageIcon::Warning);
    }
    return read;
}

void ReadingSetupPage::StringGridReportsAdvancedReadingSetupNamesComboChange(int index)
{
    // Index 0 is "Enabled".
    SetReadingScheduleControlsVisible(index == 0);
}

void ReadingSetupPage::SetReadingScheduleControlsVisible(bool visible)
{
    // These seven widgets are hidden for a disabled setup; their values stay and are still saved.
    for (QWidget* w : std::initializer_list<QWidget*>{EditReportsAdvancedReadingDayOfMonth, LabelDayOfMonth,
                                                      StringGridCheckSortReportsAdvancedReadingSetupDays,
                                                      EditReportsAdvancedReadingTimeHH, EditReportsAdvancedReadingTimeMM,
                                                      LabelColon, LabelTimeOfReading})
        w->setVisible(visible);
}

void ReadingSetupPage::ToggleReadingGridRow(Grid* grid, int row)
{
    // The header row and rows without a check box are ignored.
    if (row < 1 || !grid->HasCheckBox(0, row))
        return;
    grid->SetCheckBoxState(0, row, !grid->CheckBoxState(0, row));
    // Repainted because the row's colour follows its check state.
    grid->viewport()->update();
}

// Toggles a system, then adds its POD rows, checked, or removes them.
void ReadingSetupPage::StringGridCheckSortReportsAdvancedReadingSetupSystemsClickCell(int, int row)
{
    Grid* sys = StringGridCheckSortReportsAdvancedReadingSetupSystems;
    Grid* pods = StringGridCheckSortReportsAdvancedReadingSetupPODs;
    // Rows past kMaxSystems would index activeSystems out of range.
    if (row < 1 || row > kMaxSystems || !sys->HasCheckBox(0, row))
        return;
    ToggleReadingGridRow(sys, row);
    if (sys->CheckBoxState(0, row)) {
        const SystemRecord& system = model_.activeSystems[row - 1];
        // One row for each node slot of POD type; for example, in system B (row 2), slot 4 gives
        // "POD #5", letter "B" and the objects 5 and 2.
        for (int k = 0; k < kNodesPerSystem; ++k) {
            if (system.nodeSlots[k].type != kNodePod)
                continue;
            const int r = pods->RowCount();
            pods->SetRowCount(r + 1);
            pods->SetCells(1, r, "POD #" + QString::number(k + 1));
            pods->SetObjects(1, r, k + 1);
            pods->SetCells(2, r, QString(QChar('A' + row - 1)));
            pods->SetObjects(2, r, row);
            pods->SetCells(3, r, FromCp1252(TextFieldView(system.nodes[k].name, sizeof system.nodes[k].name)));
            AddRowCheckBox(pods, r, true);
        }
    } else {
        // Exactly the rows of this system, however many PODs it has now.
        for (int r = pods->RowCount() - 1; r >= 1; --r)
            if (pods->Objects(2, r) == row)
                pods->removeRow(r);
    }
}

void ReadingSetupPage::CheckBoxAllSystemsClick()
{
    // With all systems included, both grids are disabled and painted in the button colour.
    const bool all = CheckBoxAllSystems->isChecked();
    for (Grid* g : {StringGridCheckSortReportsAdvancedReadingSetupSystems, StringGridCheckSortReportsAdvancedReadingSetupPODs}) {
        g->setEnabled(!all);
        SetFieldColours(g, window()->palette(), all ? QPalette::Button : QPalette::Base);
    }
}

// 24 and over becomes "23" and a negative becomes "00"; other values, and any text that is no
// number, stay as typed.
void ReadingSetupPage::EditReportsAdvancedReadingTimeHHExit()
{
    const int v = EditNumber(EditReportsAdvancedReadingTimeHH);
    if (v < 0)
        EditReportsAdvancedReadingTimeHH->setText("00");
    else if (v >= 24)
        EditReportsAdvancedReadingTimeHH->setText("23");
}

void ReadingSetupPage::EditReportsAdvancedReadingTimeMMExit()
{
    // 60 and over becomes "59" and a negative becomes "00"; other values are left unpadded.
    const int v = EditNumber(EditReportsAdvancedReadingTimeMM);
    if (v < 0)
        EditReportsAdvancedReadingTimeMM->setText("00");
    else if (v >= 60)
        EditReportsAdvancedReadingTimeMM->setText("59");
}

void ReadingSetupPage::EditReportsAdvancedReadingDayOfMonthExit()
{
    // 0, a negative or text that is no number empties the field, which means no day of month; 32
    // and over becomes "31".
    const int v = EditNumber(EditReportsAdvancedReadingDayOfMonth);
    if (v <= 0)
        EditReportsAdvancedReadingDayOfMonth->setText(QString());
    else if (v >= 32)
        EditReportsAdvancedReadingDayOfMonth->setText("31");
}

// Copies the whole page into readingSetup. The two times are zeroed, so each caller sets them
// again from the file.
void ReadingSetupPage::ReadingSetupToRecord()
{
    ReadingSetupRecord& r = readingSetup;
    Grid* days = StringGridCheckSortReportsAdvancedReadingSetupDays;
    for (int i = 0; i < 7; ++i)
        r.days[i] = days->CheckBoxState(0, i + 1) ? 1 : 0;
    r.dayOfMonth = EditNumber(EditReportsAdvancedReadingDayOfMonth);
    // Stored as hour plus 100 times minute: 14:30 gives 14 + 3000 = 3014, which
    // ReadingRecordToSetup reads back with % 100 and / 100.
    r.startTime = EditNumber(EditReportsAdvancedReadingTimeHH) + 100 * EditNumber(EditReportsAdvancedReadingTimeMM);
    // Taken from column 1 of the current row; with no current row it is false.
    r.automatic = readingSetupRow > 0 && StringGridReportsAdvancedReadingSetupNames->Cells(1, readingSetupRow) == "Enabled";
    // With no price level listed, the record keeps the id and name it had.
    if (QComboBox* shift = ComboBoxReportsAdvancedReadingPriceShift; shift->currentIndex() >= 0) {
        r.priceShiftId = shift->currentData().toInt();
        r.SetPriceShiftName(ToCp1252(shift->currentText()));
    }
    r.resetTallies = YesChosen(ComboBoxReportsAdvancedReadingResetTally);
    r.autoPrint = YesChosen(ComboBoxReportsAdvancedReadingAutoPrint);
    if (ComboBoxReportsAdvancedReadingReport->currentIndex() >= 0)
        r.SetReportConfigName(ToCp1252(ComboBoxReportsAdvancedReadingReport->currentText()));
    // Cleared first, so systems past the grid's rows are stored as 0.
    std::memset(r.systems, 0, sizeof r.systems);
    Grid* sys = StringGridCheckSortReportsAdvancedReadingSetupSystems;
    for (int j = 1; j < sys->RowCount() && j <= kReadingSetupSystems; ++j)
        r.systems[j - 1] = sys->CheckBoxState(0, j) ? 1 : 0;
    // Only rows that pass PodRowValid are set; all other PODs stay 0.
    std::memset(r.pods, 0, sizeof r.pods);
    Grid* pods = StringGridCheckSortReportsAdvancedReadingSetupPODs;
    for (int row = 1; row < pods->RowCount(); ++row) {
        int system = 0, node = 0;
        if (PodRowValid(pods, row, system, node))
            r.pods[system - 1][node - 1] = pods->CheckBoxState(0, row) ? 1 : 0;
    }
    r.allSystems = CheckBoxAllSystems->isChecked() ? 1 : 0;
    r.lastReadingTime = 0;
    r.lastReportTime = 0;
}

// Puts readingSetup onto the page; a row below 1 leaves the names grid as it is.
void ReadingSetupPage::ReadingRecordToSetup(int row)
{
    const ReadingSetupRecord& r = readingSetup;
    Grid* days = StringGridCheckSortReportsAdvancedReadingSetupDays;
    for (int i = 0; i < 7; ++i)
        days->SetCheckBoxState(0, i + 1, r.days[i] != 0);
    days->viewport()->update();
    // 0 shows as an empty field.
    EditReportsAdvancedReadingDayOfMonth->setText(r.dayOfMonth == 0 ? QString() : TwoDigits(r.dayOfMonth));
    // 3014 shows as "14" in the hour edit and "30" in the minute edit.
    EditReportsAdvancedReadingTimeHH->setText(TwoDigits(r.startTime % 100));
    EditReportsAdvancedReadingTimeMM->setText(TwoDigits(r.startTime / 100));
    if (row >= 1)
        StringGridReportsAdvancedReadingSetupNames->SetCells(1, row, r.automatic ? "Enabled" : "Disabled");
    QComboBox* shift = ComboBoxReportsAdvancedReadingPriceShift;
    // An id not listed leaves the current price shift selected.
    if (int i = shift->findData(r.priceShiftId); i >= 0)
        shift->setCurrentIndex(i);
    ComboBoxReportsAdvancedReadingResetTally->setCurrentIndex(r.resetTallies ? 0 : 1);
    ComboBoxReportsAdvancedReadingAutoPrint->setCurrentIndex(r.autoPrint ? 0 : 1);
    // Matched without regard to case; a report not listed gives -1 and no selection.
    ComboBoxReportsAdvancedReadingReport->setCurrentIndex(ComboBoxReportsAdvancedReadingReport->findText(
        FromCp1252(r.ReportConfigName()), Qt::MatchFixedString));

    Grid* sys = StringGridCheckSortReportsAdvancedReadingSetupSystems;
    Grid* pods = StringGridCheckSortReportsAdvancedReadingSetupPODs;
    // The POD rows are rebuilt from the record's systems, unchecked, then checked from r.pods by
    // the second pass.
    pods->SetRowCount(1);
    for (int j = 0; j < kReadingSetupSystems; ++j) {
        sys->SetCheckBoxState(0, j + 1, r.systems[j] != 0);
        if (!r.systems[j])
            continue;
        const SystemRecord& system = model_.activeSystems[j];
        for (int k = 0; k < kNodesPerSystem; ++k) {
            if (system.nodeSlots[k].type != kNodePod)
                continue;
            const int n = pods->RowCount();
            pods->SetRowCount(n + 1);
            pods->SetCells(1, n, "POD #" + QString::number(k + 1));
            pods->SetObjects(1, n, k + 1);
            pods->SetCells(2, n, QString(QChar('A' + j)));
            pods->SetObjects(2, n, j + 1);
            pods->SetCells(3, n, FromCp1252(TextFieldView(system.nodes[k].name, sizeof system.nodes[k].name)));
            AddRowCheckBox(pods, n, false);
        }
    }
    for (int n = 1; n < pods->RowCount(); ++n) {
        int system = 0, node = 0;
        if (PodRowValid(pods, n, system, node))
            pods->SetCheckBoxState(0, n, r.pods[system - 1][node - 1] != 0);
    }
    sys->viewport()->update();
    pods->viewport()->update();
    // setChecked signals only on a change, so the call below makes sure the grids follow the box.
    CheckBoxAllSystems->setChecked(r.allSystems != 0);
    CheckBoxAllSystemsClick();
}

// Compares the page with readingSetup in memory, not with the file. Rows without a check box and
// combos with nothing selected are skipped.
bool ReadingSetupPage::ReadingSetupUnchanged()
{
    const ReadingSetupRecord& r = readingSetup;
    Grid* days = StringGridCheckSortReportsAdvancedReadingSetupDays;
    for (int i = 0; i < 7; ++i)
        if (days->HasCheckBox(0, i + 1) && days->CheckBoxState(0, i + 1) != (r.days[i] != 0))
            return false;
    // Uses the same hour plus 100 times minute encoding as ReadingSetupToRecord.
    if (EditNumber(EditReportsAdvancedReadingDayOfMonth) != r.dayOfMonth ||
        EditNumber(EditReportsAdvancedReadingTimeMM) != r.startTime / 100 ||
        EditNumber(EditReportsAdvancedReadingTimeHH) != r.startTime % 100)
        return false;
    const bool enabled =
        readingSetupRow > 0 && StringGridReportsAdvancedReadingSetupNames->Cells(1, readingSetupRow) == "Enabled";
    if (enabled != (r.automatic != 0))
        return false;
    if (QComboBox* shift = ComboBoxReportsAdvancedReadingPriceShift; shift->currentIndex() >= 0 &&
        (shift->currentData().toInt() != r.priceShiftId || ToCp1252(shift->currentText()) != r.PriceShiftName()))
        return false;
    if (ComboBoxReportsAdvancedReadingResetTally->currentIndex() >= 0 &&
        YesChosen(ComboBoxReportsAdvancedReadingResetTally) != (r.resetTallies != 0))
        return false;
    if (ComboBoxReportsAdvancedReadingAutoPrint->currentIndex() >= 0 &&
        YesChosen(ComboBoxReportsAdvancedReadingAutoPrint) != (r.autoPrint != 0))
        return false;
    if (ComboBoxReportsAdvancedReadingReport->currentIndex() >= 0 &&
        ToCp1252(ComboBoxReportsAdvancedReadingReport->currentText()) != r.ReportConfigName())
        return false;
    Grid* sys = StringGridCheckSortReportsAdvancedReadingSetupSystems;
    for (int j = 1; j < sys->RowCount() && j <= kReadingSetupSystems; ++j)
        if (sys->HasCheckBox(0, j) && sys->CheckBoxState(0, j) != (r.systems[j - 1] != 0))
            return false;
    Grid* pods = StringGridCheckSortReportsAdvancedReadingSetupPODs;
    for (int row = 1; row < pods->RowCount(); ++row) {
        int system = 0, node = 0;
        if (PodRowValid(pods, row, system, node) && pods->HasCheckBox(0, row) &&
            pods->CheckBoxState(0, row) != (r.pods[system - 1][node - 1] != 0))
            return false;
    }
    return CheckBoxAllSystems->isChecked() == (r.allSystems != 0);
}

// True when the page differs from the file of `row`. As a side effect, readingSetup becomes the
// page's values with the file's two times.
bool ReadingSetupPage::LoadReadingSetupAndCompare(int row)
{
    ReadingSetupRecord scratch;
    // A file that cannot be read whole compares as the empty setup.
    if (ReadSetupOfRow(row, scratch) < 0)
        scratch.Clear();
    ReadingSetupToRecord();
    // The file's times are copied in, so only fields the page edits can differ.
    readingSetup.lastReadingTime = scratch.lastReadingTime;
    readingSetup.lastReportTime = scratch.lastReportTime;
    // Comparing the encoded bytes means every field Encode writes takes part.
    uint8_t a[ReadingSetupRecord::kSize], b[ReadingSetupRecord::kSize];
    readingSetup.Encode(a);
    scratch.Encode(b);
    return std::memcmp(a, b, sizeof a) != 0;
}

// Asks for a name, writes the page as that setup file, then schedules or unschedules it and
// refills the page.
void ReadingSetupPage::ButtonReportsAdvancedReadingSaveReadingClick()
{
    Grid* names = StringGridReportsAdvancedReadingSetupNames;
    QComboBox* nameBox = SaveDialogForm->ComboBoxName;
    nameBox->clear();
    for (int r = 1; r < names->RowCount(); ++r)
        if (!names->Cells(0, r).isEmpty())
            nameBox->addItem(names->Cells(0, r));
    // The name box starts with no setup chosen and no text.
    nameBox->setCurrentIndex(-1);
    nameBox->setEditText(QString());
    if (ShowModalDialog(SaveDialogForm) != QDialog::Accepted)
        return;
    const QString name = SaveDialogForm->Name();
    // A name that cannot be stored is refused before any path is built.
    if (!IsStorableName(name)) {
        ShowMessageBox(UnstorableNameMessage(name), "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    const QString path = ReadingSetupPath(name);
    const bool overwrite = QFileInfo::exists(path);
    if (overwrite &&
        ShowMessageBox("A Reading already exists with that name!\r\n\r\nWould you like to overwrite it?", "Overwrite?",
                       MessageButtons::YesNo, MessageIcon::Warning) != mrYes)
        return;
    const auto tellNotSaved = [this, &path] {
        ShowMessageBox(SaveFailedText(tables_, QFile::encodeName(path).toStdString(),
                                      "The reading file could not be created or opened for writing!\r\n\r\nYour "
                                      "computer is either out of disk space or you do not have proper permissions.",
                                      "The reading setup was not saved.\r\n\r\n"),
                       "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
    };
    // The two times are the file's as it is now: a reading since the page loaded it has moved
    // them, and putting back the page's would report that reading again or leave it out. A file
    // that cannot be read whole gives none, and is refused unless a copy of it is kept.
    ReadingSetupRecord onDisk;
    // For a new name, onDisk keeps the times it was constructed with.
    if (overwrite && ReadReadingSetupFile(tables_, path, onDisk) == kReadingSetupFileNotOpened) {
        tellNotSaved();
        return;
    }
    ReadingSetupToRecord();
    readingSetup.lastReadingTime = onDisk.lastReadingTime;
    readingSetup.lastReportTime = onDisk.lastReportTime;
    // Every save writes version 1.
    readingSetup.version = 1;
    // Written and checked before scheduling, so that no job ever points at a setup not saved.
    if (!SaveReadingSetupFile(tables_, path, readingSetup)) {
        tellNotSaved();
        return;
    }
    if (readingSetup.automatic) {
        // "Enabled" stays only while a job of this customer's can still take the reading.
        if (scheduler_.ScheduleReadingTask(name, readingSetup) != 0 && !scheduler_.ScheduledForThisCustomer(name)) {
            readingSetup.automatic = 0;
            if (!SaveReadingSetupFile(tables_, path, readingSetup))
                tellNotSaved();
        }
    } else {
        // A disabled setup has any job of that name removed; a failure is reported by the
        // scheduler.
        scheduler_.RemoveReadingTask(name);
    }
    // Refilled as if entered anew: the page id of a saved setup makes the enter handler run.
    nav_.SetCurrentPage(30);
    PanelAdvancedReadingSetupEnter();
}

void ReadingSetupPage::ButtonReportsAdvancedReadingTakeReadingClick()
{
    // Compared with readingSetup in memory, so a page left as loaded counts as saved.
    if (!ReadingSetupUnchanged()) {
        ShowMessageBox("Your reading data must be saved before you can take a reading!\r\n\r\nPlease select a reading "
                       "from the list, or save your reading first.",
                       "Reading data not saved!", MessageButtons::Ok);
        return;
    }
    Grid* names = StringGridReportsAdvancedReadingSetupNames;
    // No setups listed: nothing is taken.
    if (names->RowCount() <= 1)
        return;
    // With no current setup, the grid's current row is used, but never the header.
    const int row = readingSetupRow > 0 ? readingSetupRow : std::max(1, names->Row());
    runner_.TakeReading(names->Cells(0, row), false);
}

// Restores the page from readingSetup, which holds the record last read, or the page as last
// compared or saved.
void ReadingSetupPage::ButtonReadingUndoChangesClick() { ReadingRecordToSetup(readingSetupRow); }
