// The Calibration tab: its one panel, on which the user measures what the buttons of a POD
// pour, calibrates the POD's pour times over the link and prints the worksheet.
#include "setup/ui/CalibrationPage.h"

#include "link/OnlineBulk.h"
#include "link/ui/RequestGateway.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/WindowServices.h"
#include "setup/Calibration.h"
#include "setup/ui/CalibrationWorksheetUnit.h"
#include "setup/ui/NodeColumn.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"
#include "store/ui/SystemPulldown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include <algorithm>

namespace {

// Background of the POD row that is selected in the nodes grid (see
// AdvStringGridCalibrateNodesGetCellColor).
const QColor kSelectedPodRow(151, 255, 160);

// `pod` is 0-based and shown 1-based: pod 2 reads "Calibrate POD #3 Now". A negative pod gives the
// caption used before any POD is chosen.
QString CalibrateButtonCaption(int pod)
{
    return pod >= 0 ? QStringLiteral("Calibrate POD #%1 Now").arg(pod + 1) : QStringLiteral("Calibrate POD Now");
}

// `calibrating` for the whole run, which is also a modal operation: a close asked for meanwhile
// waits for it.
class CalibrationRun : public ModalOperation {
public:
    // The flag is set for exactly the object's lifetime, so every return from the calibrate click,
    // early or not, clears it again in the destructor.
    CalibrationRun(Navigator& nav, SystemModel& model) : ModalOperation(&nav), model_(model) { model_.calibrating = true; }
    ~CalibrationRun() { model_.calibrating = false; }

private:
    SystemModel& model_;
};

// Answers the CalibrationHost calls of RunCalibration with message boxes and with link calls on
// the request gateway. It holds only references, so it must not outlive the gateway or the tables;
// the click handler keeps it as a local.
class MainCalibrationHost : public CalibrationHost {
public:
    MainCalibrationHost(RequestGateway& gateway, CustomerTables& tables) : gateway_(gateway), tables_(tables) {}
    // True only when the user answers Yes. `warning` picks the warning icon over the question
    // icon.
    bool Ask(const QString& text, const QString& caption, bool warning) override
    {
        return ShowMessageBox(text, caption, MessageButtons::YesNo,
                              warning ? MessageIcon::Warning : MessageIcon::Question) == mrYes;
    }
    void Tell(const QString& text, const QString& caption, bool error) override
    {
        ShowMessageBox(text, caption, MessageButtons::Ok, error ? MessageIcon::Error : MessageIcon::Warning);
    }
    void CloseCommLink() override { gateway_.CloseCommLink(); }
    int OpenCommLink(int32_t port, int32_t baudRate) override { return gateway_.OpenCommLink(port, baudRate); }
    // The setup connect error is hidden before waiting; the wait's answer is the result.
    bool LinkUp() override
    {
        gateway_.HideSetupConnectError();
        return gateway_.WaitForLinkReady();
    }
    void LinkFailed() override
    {
        // On a failed link the error is shown again and the user is sent to system setup.
        gateway_.ShowSetupConnectError();
        gateway_.GoToSystemSetup();
    }
    int32_t RunCommOperation(int32_t system, int32_t node, int32_t first, int32_t count, uint32_t ops,
                             uint8_t wordSelect, const uint8_t* skipMap) override
    {
        return gateway_.RunCommOperation(system, node, first, count, ops, wordSelect, skipMap);
    }
    void SavePourTimes() override { ::SavePourTimesOrTell(tables_); }

private:
    RequestGateway& gateway_;
    CustomerTables& tables_;
};

} // namespace

// The panel stays hidden until its page is entered. onEnter is set to PanelCalibrateSimpleEnter,
// which fills the tab.
CalibrationPage::CalibrationPage(QWidget* tab, QBoxLayout* layout, Workspace& workspace, RequestGateway& gateway,
                                 Navigator& nav, WindowServices& services)
    : Panel("PanelCalibrateSimple", tab), model_(workspace.model), tables_(workspace.tables), gateway_(gateway), nav_(nav),
      services_(services)
{
    hide();
    onEnter = [this] { PanelCalibrateSimpleEnter(); };
    layout->addWidget(this);
    Build();
}

void CalibrationPage::Build()
{
    QWidget* panel = this;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);

    auto* nodes = new QVBoxLayout;
    ComboBoxCalibrateSystem = new QComboBox(panel);
    ComboBoxCalibrateSystem->setObjectName("ComboBoxCalibrateSystem");
    // The system drop-down is never shown, yet it is still filled on entry and its activation is
    // still handled.
    ComboBoxCalibrateSystem->hide();
    nodes->addWidget(ComboBoxCalibrateSystem);
    AdvStringGridCalibrateNodes = MakeNodesGrid(panel, "AdvStringGridCalibrateNodes");
    nodes->addWidget(AdvStringGridCalibrateNodes);
    nodes->addStretch(1);
    row->addLayout(nodes);

    auto* work = new QVBoxLayout;
    auto* choices = new QHBoxLayout;
    ComboBoxCalibratePourSize = new QComboBox(panel);
    ComboBoxCalibratePourSize->setObjectName("ComboBoxCalibratePourSize");
    ComboBoxCalibratePourSize->addItems({"Pour Size 1", "Pour Size 2", "Pour Size 3"});
    ComboBoxCalibrateMeasure = new QComboBox(panel);
    ComboBoxCalibrateMeasure->setObjectName("ComboBoxCalibrateMeasure");
    ComboBoxCalibrateMeasure->addItems({"Use MLs", "Use OZs"});
    choices->addWidget(ComboBoxCalibratePourSize);
    choices->addWidget(ComboBoxCalibrateMeasure);
    choices->addStretch(1);
    work->addLayout(choices);

    // Five columns and one row; the single fixed row holds the headings, so it is not part of the
    // data.
    Grid* grid = new Grid(5, 1, panel);
    StringGridCalibrateSimple = grid;
    grid->setObjectName("StringGridCalibrateSimple");
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    const QStringList heads{"Btn #", "Pump #", "Brand", "Set MLs", "MLs Poured"};
    for (int c = 0; c < 5; ++c)
        grid->SetCells(c, 0, heads[c]);
    FitColumnsToText(grid, {2});
    work->addWidget(grid, 1);

    auto* fill = new QHBoxLayout;
    EditCalibrateSimpleAutoFill = new QLineEdit(panel);
    EditCalibrateSimpleAutoFill->setObjectName("EditCalibrateSimpleAutoFill");
    EditCalibrateSimpleAutoFill->setMaximumWidth(80);
    ButtonCalibrateSimpleAutoFill = new QPushButton("Auto Fill Value", panel);
    ButtonCalibrateSimpleAutoFill->setObjectName("ButtonCalibrateSimpleAutoFill");
    ButtonCalibrateSimpleClearData = new QPushButton("Clear Data", panel);
    ButtonCalibrateSimpleClearData->setObjectName("ButtonCalibrateSimpleClearData");
    ButtonSimplePrintWorksheet = new QPushButton("Print Worksheet", panel);
    ButtonSimplePrintWorksheet->setObjectName("ButtonSimplePrintWorksheet");
    fill->addWidget(EditCalibrateSimpleAutoFill);
    fill->addWidget(ButtonCalibrateSimpleAutoFill);
    fill->addSpacing(12);
    fill->addWidget(ButtonCalibrateSimpleClearData);
    fill->addStretch(1);
    fill->addWidget(ButtonSimplePrintWorksheet);
    work->addLayout(fill);

    CheckBoxReadFirst = new QCheckBox("Read current pour times before calibrating", panel);
    CheckBoxReadFirst->setObjectName("CheckBoxReadFirst");
    CheckBoxReadFirst->setToolTip(
        "Warning: This will use the last imported pour times and assume those are current pour times in the POD(s).");
    work->addWidget(CheckBoxReadFirst);
    ButtonCalibrateSimpleCalibratePOD = new QPushButton(CalibrateButtonCaption(-1), panel);
    ButtonCalibrateSimpleCalibratePOD->setObjectName("ButtonCalibrateSimpleCalibratePOD");
    // Disabled until FillCalibrateSimpleGrid finds both a POP and a POD.
    ButtonCalibrateSimpleCalibratePOD->setEnabled(false);
    work->addWidget(ButtonCalibrateSimpleCalibratePOD, 0, Qt::AlignLeft);
    LabelCalibrateSimpleSkipped = new QLabel(
        "If a field is left blank that button will be skipped.  Nothing will be written out or changed for that button.",
        panel);
    LabelCalibrateSimpleSkipped->setObjectName("LabelCalibrateSimpleSkipped");
    LabelCalibrateSimpleSkipped->setWordWrap(true);
    work->addWidget(LabelCalibrateSimpleSkipped);
    row->addLayout(work, 1);

    // QComboBox::activated fires only on a user's choice, so filling the drop-downs in code runs
    // none of these handlers.
    connect(ComboBoxCalibrateSystem, &QComboBox::activated, this, [this](int) { ComboBoxCalibrateSystemChange(); });
    connect(ComboBoxCalibratePourSize, &QComboBox::activated, this, [this](int) { ComboBoxCalibratePourSizeChange(); });
    connect(ComboBoxCalibrateMeasure, &QComboBox::activated, this, [this](int) { ComboBoxCalibrateMeasureChange(); });
    AdvStringGridCalibrateNodes->onSelectCell = [this](int c, int r, bool& can) {
        AdvStringGridCalibrateNodesSelectCell(c, r, can);
    };
    AdvStringGridCalibrateNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridCalibrateNodesGetCellColor(c, r, colors);
    };
    grid->onSelectCell = [this](int c, int r, bool& can) { StringGridCalibrateSimpleSelectCell(c, r, can); };
    grid->onCanEditCell = [this](int c, int r, bool& can) { StringGridCalibrateSimpleCanEditCell(c, r, can); };
    grid->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        StringGridCalibrateSimpleGetCellColor(c, r, colors);
    };
    // textEdited fires only on typing, so the setText in EditCalibrateSimpleAutoFillChange does
    // not run this handler again.
    connect(EditCalibrateSimpleAutoFill, &QLineEdit::textEdited, this, [this] { EditCalibrateSimpleAutoFillChange(); });
    connect(ButtonCalibrateSimpleAutoFill, &QPushButton::clicked, this, [this] { ButtonCalibrateSimpleAutoFillClick(); });
    connect(ButtonCalibrateSimpleClearData, &QPushButton::clicked, this,
            [this] { ButtonCalibrateSimpleClearDataClick(); });
    connect(ButtonSimplePrintWorksheet, &QPushButton::clicked, this, [this] { ButtonSimplePrintWorksheetClick(); });
    connect(ButtonCalibrateSimpleCalibratePOD, &QPushButton::clicked, this,
            [this] { ButtonCalibrateSimpleCalibratePODClick(); });
}

// ---- Filling the tab ----------------------------------------------------------------------------

void CalibrationPage::PanelCalibrateSimpleEnter()
{
    // When the navigator does not enter the page, nothing is filled.
    if (!nav_.EnterPanelPage(kCalibrationPage))
        return;
    // A load that fails is reported, and the tab is then filled from what memory holds.
    if (tables_.LoadSystemNodeArrays(model_.currentSystem) != 0)
        TellFilesNotLoaded(tables_);
    FillSystemPulldown(ComboBoxCalibrateSystem, model_);
    // The defaults are taken only when nothing is chosen (-1): first the first POP node, then the
    // POD of that POP.
    if (model_.selectedPop < 0)
        model_.selectedPop = tables_.FindFirstPopNode();
    if (model_.selectedPod < 0)
        model_.selectedPod = tables_.FindPodOfPop(model_.selectedPop);
    // Labels and the station image come from the POD's own POP, also on a system of several.
    if (const int pop = ValidConnectedPop(model_, model_.currentSystem, model_.selectedPod); pop >= 0)
        model_.selectedPop = pop;
    // FillNodesGrid fills the nodes grid from the model, after the selections above are settled.
    FillNodesGrid(AdvStringGridCalibrateNodes, model_);
    // Qt's own move: the row that is current is the POD shown, so that a click on any other
    // POD, the one last clicked included, is a choice.
    if (model_.selectedPod >= 0)
        AdvStringGridCalibrateNodes->setCurrentCell(model_.selectedPod, 0);
    // FillCalibrateSimpleGrid runs last, so it reads the POD and POP chosen above.
    FillCalibrateSimpleGrid();
}

void CalibrationPage::FillCalibrateSimpleGrid()
{
    Grid* grid = StringGridCalibrateSimple;
    // Committed first, so an amount still in the cell editor is in its cell before the amounts are
    // gathered and the rows dropped.
    grid->CommitEditor();
    // What was poured and typed stays unless the system, the POD, the pour size or the unit
    // changed, or the POD is another one in the same slot (another customer's, one imported or
    // copied over it): a fill for the same (the tab entered again, a choice made again) keeps it.
    const std::array<int64_t, 5> shown{model_.currentSystem, model_.selectedPod,
                                       ComboBoxCalibratePourSize->currentIndex(), ComboBoxCalibrateMeasure->currentIndex(),
                                       model_.NodeIdentity(model_.currentSystem, model_.selectedPod)};
    // Keyed by button number, taken from the button column's object, not by row. An amount typed
    // for button 3 therefore returns to button 3's row even when the rows come back in another
    // order.
    std::map<int, QString> poured;
    if (shown == calibrateSimpleShown)
        for (int r = 1; r < grid->RowCount(); ++r)
            if (!grid->Cells(calibPoured, r).isEmpty())
                poured[grid->Objects(calibButton, r)] = grid->Cells(calibPoured, r);
    // Saved before the ready check, so a fill with no POD also records what it showed.
    calibrateSimpleShown = shown;
    // The current cell is remembered before the rows are dropped, so the grid can go back to it.
    const Grid::Place place = grid->CurrentPlace();
    // Leaves only the heading row.
    grid->SetRowCount(1);
    const bool ready = model_.selectedPop >= 0 && model_.selectedPod >= 0;
    ButtonCalibrateSimpleCalibratePOD->setEnabled(ready);
    if (!ready)
        return;
    ButtonCalibrateSimpleCalibratePOD->setText(CalibrateButtonCaption(model_.selectedPod));
    // Measure index 1 means ounces.
    const std::vector<CalibrationRow> rows = CalibrationRows(model_, tables_, ComboBoxCalibratePourSize->currentIndex(),
                                                             ComboBoxCalibrateMeasure->currentIndex() == 1);
    grid->SetRowCount(1 + int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        for (int c = 0; c < 5; ++c)
            grid->SetCells(c, r, rows[i].cells[size_t(c)]);
        // The pump number kept as the row's object decides whether the poured cell can be selected
        // or edited; a pump of 0 or less also greys the whole row.
        grid->SetObjects(calibButton, r, rows[i].button);
        grid->SetObjects(calibPump, r, rows[i].pump);
        // An amount comes back only to a row that has a pump; a button that no longer has one
        // loses its amount.
        if (const auto kept = poured.find(rows[i].button); kept != poured.end() && rows[i].pump > 0)
            grid->SetCells(calibPoured, r, kept->second);
    }
    // When the old cell cannot be reached again, row 1's poured cell becomes current.
    if (!rows.empty() && !grid->ReturnTo(place))
        grid->setCurrentCell(1, calibPoured);
}

void CalibrationPage::RefillCalibrateSimple()
{
    // A modal box in between may have sent the user to another page.
    if (PanelCalibrateSimple->isHidden())
        return;
    // The current page is set to kCalibrationRefreshPage before entering again.
    // AdvStringGridCalibrateNodesSelectCell tests for kCalibrationPage.
    nav_.SetCurrentPage(kCalibrationRefreshPage);
    PanelCalibrateSimpleEnter();
}

// ---- Selections ---------------------------------------------------------------------------------

void CalibrationPage::ComboBoxCalibrateSystemChange()
{
    const int index = ComboBoxCalibrateSystem->currentIndex();
    // The index is -1 when nothing is chosen. It must also be below the CCP count and kMaxSystems.
    if (index < 0 || index >= model_.numberOfCCPs || index >= kMaxSystems)
        return;
    model_.currentSystem = index;
    // Both selections go back to -1, so entering the page picks the new system's first POP and its
    // POD.
    model_.selectedPop = -1;
    model_.selectedPod = -1;
    RefillCalibrateSimple();
}

void CalibrationPage::AdvStringGridCalibrateNodesSelectCell(int, int row, bool& canSelect)
{
    // Only POD slots can be selected. The row is range-checked before nodeSlots is indexed with
    // it.
    canSelect = row >= 0 && row < kNodesPerSystem && model_.activeSystems[model_.currentSystem].nodeSlots[row].type == kNodePod;
    // A click on the POD already shown, while this page is current, neither changes the selection
    // nor refills the grid.
    if (!canSelect || (row == model_.selectedPod && model_.currentPage == kCalibrationPage))
        return;
    model_.selectedPod = row;
    // The POP follows only when the POD has a valid connected POP; otherwise the previous POP
    // stays.
    if (const int pop = ValidConnectedPop(model_, model_.currentSystem, row); pop >= 0)
        model_.selectedPop = pop;
    // Repainted so that the highlight colour moves to the new row.
    AdvStringGridCalibrateNodes->viewport()->update();
    // At once, inside the click: keys typed right after it go to this POD's grid, where a
    // refill run later would have dropped them.
    RefillCalibrateSimple();
}

void CalibrationPage::AdvStringGridCalibrateNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    // The type is checked too, so a selection left over from a slot that is no longer a POD is not
    // coloured.
    if (row == model_.selectedPod && model_.activeSystems[model_.currentSystem].nodeSlots[row].type == kNodePod)
        colors.background = kSelectedPodRow;
}

// The pour size is part of what FillCalibrateSimpleGrid compares, so the refill drops the amounts
// typed.
void CalibrationPage::ComboBoxCalibratePourSizeChange() { RefillCalibrateSimple(); }

void CalibrationPage::ComboBoxCalibrateMeasureChange()
{
    const bool ounces = ComboBoxCalibrateMeasure->currentIndex() == 1;
    // The headings change before the refill. The unit is part of what FillCalibrateSimpleGrid
    // compares, so the amounts typed are dropped.
    StringGridCalibrateSimple->SetCells(calibSet, 0, ounces ? "Set OZs" : "Set MLs");
    StringGridCalibrateSimple->SetCells(calibPoured, 0, ounces ? "OZs Poured" : "MLs Poured");
    RefillCalibrateSimple();
}

// ---- The measuring grid -------------------------------------------------------------------------

void CalibrationPage::StringGridCalibrateSimpleSelectCell(int col, int row, bool& canSelect)
{
    // Only the poured cell of a data row whose pump is above 0 can be selected.
    canSelect = col == calibPoured && row > 0 && StringGridCalibrateSimple->Objects(calibPump, row) > 0;
}

void CalibrationPage::StringGridCalibrateSimpleCanEditCell(int col, int row, bool& canEdit)
{
    // Editing follows the same rule as selecting.
    StringGridCalibrateSimpleSelectCell(col, row, canEdit);
}

void CalibrationPage::StringGridCalibrateSimpleGetCellColor(int col, int row, Grid::CellColors& colors)
{
    Grid* grid = StringGridCalibrateSimple;
    // The heading row keeps the grid's own colours.
    if (row < 1)
        return;
    if (grid->Objects(calibPump, row) <= 0) {
        colors.text = grid->palette().color(QPalette::Dark);
        colors.background = grid->palette().color(QPalette::Button);
    } else if (col == grid->Col() && row == grid->Row() && col == calibPoured) {
        colors.background = grid->palette().color(QPalette::ToolTipBase);
        colors.text = grid->palette().color(QPalette::ToolTipText);
    }
}

void CalibrationPage::ButtonCalibrateSimpleClearDataClick()
{
    // Starts at row 1, so the headings stay.
    for (int r = 1; r < StringGridCalibrateSimple->RowCount(); ++r)
        StringGridCalibrateSimple->SetCells(calibPoured, r, QString());
}

void CalibrationPage::ButtonCalibrateSimpleAutoFillClick()
{
    // The value is copied as it stands, so an empty field clears the amounts. Rows whose pump cell
    // reads "-" are skipped.
    const QString value = EditCalibrateSimpleAutoFill->text();
    for (int r = 1; r < StringGridCalibrateSimple->RowCount(); ++r)
        if (StringGridCalibrateSimple->Cells(calibPump, r) != "-")
            StringGridCalibrateSimple->SetCells(calibPoured, r, value);
}

void CalibrationPage::EditCalibrateSimpleAutoFillChange()
{
    const QString text = EditCalibrateSimpleAutoFill->text();
    QString kept;
    // Only digits and '.' are kept: "1a2" becomes "12". Several dots are all kept, so "1.2.3"
    // stays as typed.
    for (QChar c : text)
        if (c.isDigit() || c == '.')
            kept += c;
    if (kept != text) {
        // The cursor moves back by the number of characters removed: typing 'a' at the end of "12"
        // leaves the cursor at 3, minus 1, so 2. std::max keeps the position from going below 0.
        const int cursor = EditCalibrateSimpleAutoFill->cursorPosition() - int(text.size() - kept.size());
        EditCalibrateSimpleAutoFill->setText(kept);
        EditCalibrateSimpleAutoFill->setCursorPosition(std::max(0, cursor));
    }
}

// ---- The worksheet and the calibration ----------------------------------------------------------

void CalibrationPage::ButtonSimplePrintWorksheetClick()
{
    TCalibrationWorksheetForm* sheet = CalibrationWorksheetForm;
    // Without the worksheet form, nothing happens.
    if (!sheet)
        return;
    // Committed so that an amount still being typed is printed.
    StringGridCalibrateSimple->CommitEditor();
    sheet->sourceGrid = StringGridCalibrateSimple;
    sheet->podName = QString();
    sheet->units = ComboBoxCalibrateMeasure->currentIndex() == 1 ? "OZs" : "MLs";
    report::PreparedDocument doc;
    QString error;
    // When the worksheet cannot be prepared, its error is shown and nothing is printed.
    if (!sheet->PrepareWorksheet(doc, {}, &error)) {
        ShowMessageBox(error, "Print Worksheet", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    services_.PrintPreparedDocument(doc, "Print Worksheet");
}

void CalibrationPage::ButtonCalibrateSimpleCalibratePODClick()
{
    // A click while a run is going on is ignored; CalibrationRun sets the flag.
    if (model_.calibrating)
        return;
    // The run lasts to the end of the function, which keeps the flag set and the operation modal
    // through every step below.
    CalibrationRun run(nav_, model_);
    Grid* grid = StringGridCalibrateSimple;
    grid->CommitEditor();
    CalibrationInput input;
    input.pourSize = ComboBoxCalibratePourSize->currentIndex();
    input.useOunces = ComboBoxCalibrateMeasure->currentIndex() == 1;
    input.readFirst = CheckBoxReadFirst->isChecked();
    for (int r = 1; r < grid->RowCount(); ++r)
        input.rows.push_back({grid->Objects(calibButton, r), grid->Objects(calibPump, r), grid->Cells(calibPoured, r)});
    MainCalibrationHost host(gateway_, tables_);
    const int pod = model_.selectedPod;
    // Worked out before the run from the same rows, because the grid is cleared after it. The
    // factors serve only to count the buttons in the status message.
    const CalibrationFactors measured = CalibrationFactorsFor(tables_, pod, input.pourSize, input.useOunces,
                                                              model_.measurementSystem, input.rows);
    // Any end other than done leaves the amounts typed in the grid.
    if (RunCalibration(model_, tables_, host, input) != CalibrationEnd::done)
        return;
    ButtonCalibrateSimpleClearDataClick();
    model_.lastCalibrated = NowDateTime();
    nav_.ShowDataFileInformation();
    // The amounts typed are cleared: the status bar says that they were taken.
    const auto buttons =
        std::count_if(std::begin(measured.factor), std::end(measured.factor), [](float f) { return f > 0; });
    // `pod` was read before the run. Three factors above 0 on pod 1 give "POD #2 calibrated: new
    // pour times for 3 buttons."; a count of 1 drops the "s".
    nav_.TellOperationDone(QStringLiteral("POD #%1 calibrated: new pour times for %2 button%3.")
                          .arg(pod + 1)
                          .arg(buttons)
                          .arg(buttons == 1 ? "" : "s"));
}
