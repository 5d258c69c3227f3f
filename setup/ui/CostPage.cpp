// The Cost page: the bottle size and cost of every brand the selected POP pours, and the
// customer's named bottle sizes with their live conversion between ML, OZ and GAL.
#include "setup/ui/CostPage.h"

#include "platform/Cp1252.h"
#include "platform/DecimalText.h"
#include "platform/ui/Navigator.h"
#include "reports/ui/SetupPrintouts.h"
#include "setup/ui/CostPricingParts.h"
#include "setup/ui/NodeEditor.h"
#include "setup/ui/SetupTab.h"
#include "setup/ui/SystemEditUnit.h"
#include "store/Customers.h"
#include "store/Pricing.h"
#include "store/VolumeConversions.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cfloat>
#include <cmath>

namespace {

// Column indexes of the two grids; row 0 of each grid holds the header texts.
enum CostColumn { colPump, colBrand, colSize, colCost, colCostPerOunce };
enum DefinitionColumn { colName, colMl, colOz, colGal };
// Page numbers passed to the navigator: kCostPage is compared with model_.currentPage, and
// kSetupRefreshPage is set after every stored change.
constexpr int kCostPage = 111;
constexpr int kSetupRefreshPage = 115;

QString OneDecimal(double value) { return QString::asprintf("%.1f", value); }

// Gives the millilitres in one unit of the value column `col`: 1 for ML, or the converted amount
// for OZ and GAL in the given measurement system. It is used to scale the allowed bottle-size
// range to the unit being typed.
double MillilitresPerUnit(int col, uint8_t system)
{
    if (col == colOz)
        return OuncesToMillilitres(1, system);
    return col == colGal ? GallonsToMillilitres(1, system) : 1;
}

// A value cell the page wrote itself: any number it can show.
constexpr DecimalRange kShownSize{-DBL_MAX, DBL_MAX, 1};

} // namespace

// The node column is built before Build runs, because Build takes its grid, pulldown and labels
// from nodes_; re-entering the node page also runs PanelSetupCostEnter.
CostPage::CostPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, NodeColumnHooks link, Navigator& nav,
                   SetupTab& setupTab, NodeEditor& nodes, SetupPrintouts& printouts)
    : Panel("PanelSetupCost", tab), workspace_(workspace), model_(workspace.model), tables_(workspace.tables), nav_(nav),
      setupTab_(setupTab), nodeEditor_(nodes), printouts_(printouts),
      nodes_(NodeGridKind::Cost, this, workspace, nav,
             {[this] { PanelSetupCostEnter(); }, std::move(link.linkOpen), std::move(link.goOffline), {}, {}})
{
    hide();
    onEnter = [this] { PanelSetupCostEnter(); };
    pages->addWidget(this);
    Build();
}

void CostPage::Build()
{
    // These members are aliases for widgets that the node column owns; their events are routed
    // back to NodeColumn through the handlers at the end of this file.
    AdvStringGridCostNodes = nodes_.grid;
    ComboBoxSetupCostSystems = nodes_.pulldown;
    LabelSetupCostPOPNumber = nodes_.nodeNumber;
    LabelSetupCostPOPName = nodes_.nodeName;
    connect(ComboBoxSetupCostSystems, &QComboBox::activated, this, [this](int) { ComboBoxSetupCostSystemsChange(); });
    AdvStringGridCostNodes->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridCostNodesSelectCell(c, r, can); };
    AdvStringGridCostNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridCostNodesGetCellColor(c, r, colors);
    };

    Panel* panel = this;
    auto* content = new QVBoxLayout;
    AddPageContent(panel, content);
    content->addWidget(MakePageTitle("Cost Information", panel));

    Grid* cost = AdvStringGridSetupCost = MakeHeaderGrid(panel, "AdvStringGridSetupCost",
                                                         {"Pmp", "Brand", "Size", "Cost", "Cost/Oz"}, {1});
    cost->onCanEditCell = [this](int c, int r, bool& can) { AdvStringGridSetupCostCanEditCell(c, r, can); };
    cost->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridSetupCostSelectCell(c, r, can); };
    cost->onGetEditorType = [this](int c, int r, Grid::EditorType& t) { AdvStringGridSetupCostGetEditorType(c, r, t); };
    cost->onCellValidate = [this](int c, int r, QString& v, bool& ok) { AdvStringGridSetupCostCellValidate(c, r, v, ok); };
    cost->onDblClickCell = [this](int c, int r) { AdvStringGridSetupCostDblClickCell(c, r); };
    content->addWidget(cost, 3);

    auto* sizes = new QHBoxLayout;
    Grid* defs = AdvStringGridSetupCostSizeDefinitions =
        MakeHeaderGrid(panel, "AdvStringGridSetupCostSizeDefinitions", {"Definition", "ML", "OZ", "GAL"}, {0});
    // A double click assigns the definition; typing opens the editor.
    defs->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                          QAbstractItemView::SelectedClicked);
    defs->onGetEditorType = [this](int c, int r, Grid::EditorType& t) {
        AdvStringGridSetupCostSizeDefinitionsGetEditorType(c, r, t);
    };
    defs->onSetEditText = [this](int c, int r, const QString& text) {
        AdvStringGridSetupCostSizeDefinitionsSetEditText(c, r, text);
    };
    defs->onCellValidate = [this](int c, int r, QString& v, bool& ok) {
        AdvStringGridSetupCostSizeDefinitionsCellValidate(c, r, v, ok);
    };
    defs->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridSetupCostSizeDefinitionsSelectCell(c, r, can); };
    defs->onDblClickCell = [this](int c, int r) { AdvStringGridSetupCostSizeDefinitionsDblClickCell(c, r); };
    sizes->addWidget(defs);

    auto* sizeButtons = new QVBoxLayout;
    ButtonSetupCostAssign = MakePageButton("ButtonSetupCostAssign", "Assign to all pumps", panel);
    connect(ButtonSetupCostAssign, &QPushButton::clicked, this, [this] { ButtonSetupCostAssignClick(); });
    ButtonStandardAmounts = MakePageButton("ButtonStandardAmounts", "Revert to Standard Amounts", panel);
    connect(ButtonStandardAmounts, &QPushButton::clicked, this, [this] { ButtonStandardAmountsClick(); });
    sizeButtons->addWidget(ButtonSetupCostAssign);
    sizeButtons->addWidget(ButtonStandardAmounts);
    sizeButtons->addStretch(1);
    sizes->addLayout(sizeButtons, 1);
    content->addLayout(sizes, 2);

    auto* buttons = new QHBoxLayout;
    ButtonCostCopyPOP = MakePageButton("ButtonCostCopyPOP", "Copy to other POPs", panel);
    connect(ButtonCostCopyPOP, &QPushButton::clicked, this, [this] { ButtonCostCopyPOPClick(); });
    ButtonSetupCostPrintCostInfo = MakePageButton("ButtonSetupCostPrintCostInfo", "Print Cost Information", panel);
    connect(ButtonSetupCostPrintCostInfo, &QPushButton::clicked, this, [this] { ButtonSetupCostPrintCostInfoClick(); });
    ButtonSetupCostRetailPrices = MakePageButton("ButtonSetupCostRetailPrices", "Go to Retail Price Info", panel);
    connect(ButtonSetupCostRetailPrices, &QPushButton::clicked, this, [this] { ButtonSetupCostRetailPricesClick(); });
    buttons->addWidget(ButtonCostCopyPOP);
    buttons->addWidget(ButtonSetupCostPrintCostInfo);
    buttons->addStretch(1);
    buttons->addWidget(ButtonSetupCostRetailPrices);
    content->addLayout(buttons);

    // When the page is left, each grid commits its open editor so that an edit in progress is
    // validated and stored, not lost.
    panel->onExit = [this] {
        AdvStringGridSetupCost->CommitEditor();
        AdvStringGridSetupCostSizeDefinitions->CommitEditor();
    };
}

void CostPage::ButtonSetupCostRetailPricesClick() { setupTab_.ShowSetupPage(SetupPage::Pricing); }

// Refreshes the page: the definitions grid first, then the labels and the cost grid of the
// selected POP. It then puts the cursor back where it was, or where costGridTag last pointed.
void CostPage::PanelSetupCostEnter()
{
    // A false answer from the node column stops the refresh here, so neither grid is refilled.
    if (!nodes_.EnterNodesPage())
        return;
    // The flag keeps AdvStringGridSetupCostSizeDefinitionsCellValidate from treating cells written
    // by the fill as user edits.
    fillingCostPage = true;
    FillSizeDefinitionsGrid();
    fillingCostPage = false;

    Grid* grid = AdvStringGridSetupCost;
    if (model_.selectedPop < 0) {
        LabelSetupCostPOPNumber->clear();
        LabelSetupCostPOPName->clear();
        // The pumps of another system's POP would be edited as this one's.
        grid->SetRowCount(1);
        return;
    }
    LabelSetupCostPOPNumber->setText(QString::number(model_.selectedPop + 1));
    LabelSetupCostPOPName->setText(FromCp1252(RecordText(model_.activeSystems[model_.currentSystem].nodes[model_.selectedPop].name)));
    // The place is read before FillCostGrid clears the grid, so the same cell can be sought again
    // afterwards.
    const Grid::Place place = grid->CurrentPlace();
    FillCostGrid();
    // Three cases follow. If the old place still exists, the tag is updated from it (for example,
    // row 4 in Size gives -4). Otherwise a tag of -4 or 4 moves to row 4 in Size or Cost if that
    // row exists. Otherwise the cursor goes to the first pump's Size cell.
    const int row = std::abs(costGridTag);
    if (grid->ReturnTo(place))
        costGridTag = grid->Col() == colSize ? -grid->Row() : grid->Row();
    else if (costGridTag != 0 && row < grid->RowCount())
        grid->setCurrentCell(row, costGridTag < 0 ? colSize : colCost);
    else if (grid->RowCount() > 1)
        grid->setCurrentCell(1, colSize);
}

// Rebuilds the cost grid: a header row, then the pumps, then the NULL pumps. NULL pumps are
// numbered on from the pump count, so with 4 pumps the first NULL pump shows as 5. The shown
// number is also stored as the row object, which is what CostRowPump decodes.
void CostPage::FillCostGrid()
{
    Grid* grid = AdvStringGridSetupCost;
    grid->ClearCells();
    grid->SetRowCount(1);
    for (int c = 0; c < 5; ++c)
        grid->SetCells(c, 0, QStringList{"Pmp", "Brand", "Size", "Cost", "Cost/Oz"}[c]);
    const int pop = model_.selectedPop;
    if (!SystemModel::IsWorkingNode(pop))
        return;
    const bool millilitres = model_.measurement == measurementMillilitres;
    auto addRow = [&](const PumpRecord& p, int shownNumber, bool nullPump) {
        // Pumps whose brand id is outside 1..brandMaxId get no row, so grid rows need not match
        // table positions one to one.
        if (p.brand < 1 || p.brand > tables_.brandMaxId)
            return;
        const int row = grid->RowCount();
        grid->SetRowCount(row + 1);
        grid->SetCells(colPump, row, QString::number(shownNumber));
        grid->SetObjects(colPump, row, shownNumber);
        grid->SetCells(colBrand, row, tables_.GetPumpLabel(pop, p.number, nullPump));
        // A bottle size that matches a definition is shown by that definition's name with its id
        // as the object. Any other size is shown as a number, in ml or ounces depending on the
        // measurement setting, with object 0.
        if (const SizeRecord* def = MatchingSizeDefinition(tables_, p.bottleSize)) {
            grid->SetCells(colSize, row, FromCp1252(RecordText(def->name)));
            grid->SetObjects(colSize, row, def->id);
        } else {
            grid->SetCells(colSize, row,
                           TwoDecimals(millilitres ? p.bottleSize : MillilitresToOunces(p.bottleSize, model_.measurementSystem)));
            grid->SetObjects(colSize, row, 0);
        }
        grid->SetCells(colCost, row, TwoDecimals(p.bottleCost));
        grid->SetCells(colCostPerOunce, row, TwoDecimals(CostPerOunce(p, model_.measurementSystem)));
    };
    // Each loop stops at the smaller of the stored count and the vector size, so a count larger
    // than the table reads nothing past its end.
    for (int i = 0; i < tables_.pumpCount[pop] && size_t(i) < tables_.pumps[pop].size(); ++i)
        addRow(tables_.pumps[pop][size_t(i)], i + 1, false);
    for (int i = 0; i < tables_.nullPumpCount[pop] && size_t(i) < tables_.nullPumps[pop].size(); ++i)
        addRow(tables_.nullPumps[pop][size_t(i)], tables_.pumpCount[pop] + i + 1, true);
}

// Lists the definitions in id order between the header row and one blank last row where a new
// definition is typed. The row whose id equals sizeDefinitionsTag is selected again in the column
// the cursor was in; with no match, the blank row is selected at its name cell.
void CostPage::FillSizeDefinitionsGrid()
{
    Grid* grid = AdvStringGridSetupCostSizeDefinitions;
    // The column is read before ClearCells; a grid with no current column yields -1, which becomes
    // 0.
    const int keepCol = std::max(grid->Col(), 0);
    grid->ClearCells();
    const std::vector<const SizeRecord*> defs = tables_.RecordsInIdOrder(tables_.SizeTable());
    grid->SetRowCount(int(defs.size()) + 2);
    for (int c = 0; c < 4; ++c)
        grid->SetCells(c, 0, QStringList{"Definition", "ML", "OZ", "GAL"}[c]);
    int selected = grid->RowCount() - 1;
    for (size_t i = 0; i < defs.size(); ++i) {
        const int row = int(i) + 1;
        const SizeRecord& d = *defs[i];
        grid->SetCells(colName, row, FromCp1252(RecordText(d.name)));
        grid->SetObjects(colName, row, d.id);
        grid->SetCells(colMl, row, OneDecimal(d.size));
        grid->SetCells(colOz, row, OneDecimal(MillilitresToOunces(d.size, model_.measurementSystem)));
        grid->SetCells(colGal, row, OneDecimal(MillilitresToGallons(d.size, model_.measurementSystem)));
        if (d.id == sizeDefinitionsTag)
            selected = row;
    }
    grid->setCurrentCell(selected, selected == grid->RowCount() - 1 ? colName : keepCol);
}

// Decodes the shown pump number of a row. For example, with pumpCount 4, shown number 6 gives NULL
// pump 2, which is nullPumps[pop][1]. Header rows, rows out of range and numbers past the table
// give null.
PumpRecord* CostPage::CostRowPump(int row, bool& nullPump)
{
    const int pop = model_.selectedPop;
    if (!SystemModel::IsWorkingNode(pop) || row < 1 || row >= AdvStringGridSetupCost->RowCount())
        return nullptr;
    int number = AdvStringGridSetupCost->Objects(colPump, row);
    nullPump = number > tables_.pumpCount[pop];
    if (nullPump)
        number -= tables_.pumpCount[pop];
    std::vector<PumpRecord>& table = nullPump ? tables_.nullPumps[pop] : tables_.pumps[pop];
    return number >= 1 && size_t(number) <= table.size() ? &table[size_t(number) - 1] : nullptr;
}

bool CostPage::SizeWriteSucceeded(int result, bool& valid)
{
    // If the node column reports the write as done, the edit stands; otherwise valid is cleared so
    // the grid refuses the edit.
    if (nodes_.TableWritten(result))
        return true;
    // A write that failed left the file whole, and the table changes only after one succeeds.
    valid = false;
    return false;
}

// Only Cost is typed into; Size is changed by assigning a definition.
void CostPage::AdvStringGridSetupCostCanEditCell(int col, int, bool& canEdit) { canEdit = col == colCost; }

void CostPage::AdvStringGridSetupCostGetEditorType(int, int, Grid::EditorType& type) { type = Grid::EditorType::Decimal; }

void CostPage::AdvStringGridSetupCostSelectCell(int col, int row, bool& canSelect)
{
    // Only Size and Cost cells take the cursor. Selecting one in a data row records it in
    // costGridTag as -row or row.
    canSelect = col == colSize || col == colCost;
    if (!canSelect || row < 1)
        return;
    costGridTag = col == colSize ? -row : row;
    // When the current page is not the Cost page, the node page is refilled after this event
    // returns rather than inside the selection handler.
    if (model_.currentPage != kCostPage)
        QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
}

void CostPage::AdvStringGridSetupCostCellValidate(int col, int row, QString& value, bool& valid)
{
    if (col != colCost || row < 1)
        return;
    // With no POP selected, the value is forced to 0 and nothing is stored.
    if (model_.selectedPop < 0) {
        value = "0";
        return;
    }
    const std::optional<double> cost = TypedNumber(value, kMoneyRange);
    if (!cost) {
        valid = false;
        return;
    }
    bool nullPump = false;
    PumpRecord* pump = CostRowPump(row, nullPump);
    if (!pump)
        return;
    // The change is made on a copy and written to the file first. The record in memory is replaced
    // only after the write succeeds, so a failed write leaves both the file and the table as they
    // were.
    PumpRecord changed = *pump;
    // The size the row shows as a number is the stored one; only a definition gives another.
    const int32_t def = AdvStringGridSetupCost->Objects(colSize, row);
    // If the row shows a definition, the stored size is set to that definition's size along with
    // the cost; an id of 0 or one not found keeps the pump's own size.
    if (const SizeRecord* size = def <= tables_.sizeMaxId ? FindById(tables_.sizeById, def) : nullptr)
        changed.bottleSize = size->size;
    changed.bottleCost = float(*cost);
    if (!nodes_.TableWritten(tables_.UpdatePump(model_.currentSystem, model_.selectedPop, changed, nullPump))) {
        valid = false;
        return;
    }
    *pump = changed;
    // The cell shows the cost as stored, rounded to two places, and Cost/Oz is recomputed from the
    // same record.
    value = TwoDecimals(changed.bottleCost);
    AdvStringGridSetupCost->SetCells(colCostPerOunce, row, TwoDecimals(CostPerOunce(changed, model_.measurementSystem)));
    costGridTag = row;
    nav_.SetCurrentPage(kSetupRefreshPage);
}

int CostPage::AssignSizeToPump()
{
    Grid* defs = AdvStringGridSetupCostSizeDefinitions;
    const int defRow = defs->Row();
    // Row 0 is the header and the blank last row's object is 0; either case finds no definition
    // and returns 1.
    const int32_t id = defRow >= 1 ? defs->Objects(colName, defRow) : 0;
    const SizeRecord* def = id >= 1 && id <= tables_.sizeMaxId ? FindById(tables_.sizeById, id) : nullptr;
    if (!def)
        return 1;
    if (model_.selectedPop < 0)
        return 2;
    Grid* grid = AdvStringGridSetupCost;
    const int row = grid->Row();
    bool nullPump = false;
    PumpRecord* pump = CostRowPump(row, nullPump);
    if (!pump)
        return 1;
    PumpRecord changed = *pump;
    changed.bottleSize = def->size; // the stored cost stays as it is
    if (!nodes_.TableWritten(tables_.UpdatePump(model_.currentSystem, model_.selectedPop, changed, nullPump)))
        return 3;
    *pump = changed;
    grid->SetCells(colSize, row, FromCp1252(RecordText(def->name)));
    grid->SetObjects(colSize, row, def->id);
    grid->SetCells(colCostPerOunce, row, TwoDecimals(CostPerOunce(changed, model_.measurementSystem)));
    costGridTag = row;
    return 0;
}

void CostPage::AdvStringGridSetupCostDblClickCell(int col, int row)
{
    // The assignment needs a definition row selected in the other grid, and the cursor must
    // actually move to the double-clicked Size cell, because AssignSizeToPump works on the current
    // row.
    if (col == colSize && row >= 1 && AdvStringGridSetupCostSizeDefinitions->Row() >= 1 &&
        AdvStringGridSetupCost->SetCurrentCell(col, row))
        AssignSizeToPump();
}

void CostPage::AdvStringGridSetupCostSizeDefinitionsDblClickCell(int col, int row)
{
    // Only a double click on a definition's name is passed on, towards the cost grid's Size
    // column, with AssignSizeToPump as the action.
    if (col == colName)
        GiveAndMoveOn(AdvStringGridSetupCostSizeDefinitions, col, row, AdvStringGridSetupCost, colSize,
                      [this] { AssignSizeToPump(); });
}

void CostPage::ButtonSetupCostAssignClick()
{
    Grid* defs = AdvStringGridSetupCostSizeDefinitions;
    const int defRow = defs->Row();
    const int32_t id = defRow >= 1 ? defs->Objects(colName, defRow) : 0;
    const SizeRecord* def = id >= 1 && id <= tables_.sizeMaxId ? FindById(tables_.sizeById, id) : nullptr;
    const int pop = model_.selectedPop;
    if (!def || !SystemModel::IsWorkingNode(pop))
        return;
    // Both tables get the size in memory before the save, and every pump row is changed, including
    // those that FillCostGrid skips.
    for (PumpRecord& p : tables_.pumps[pop])
        p.bottleSize = def->size;
    for (PumpRecord& p : tables_.nullPumps[pop])
        p.bottleSize = def->size;
    // Both files or neither; either way the tables are loaded again from them, and files that
    // cannot be read back are files not written.
    const int saved = tables_.SavePumpsAndNullPumps(model_.currentSystem, pop);
    const int loaded = tables_.LoadPumpsAndNullPumps(model_.currentSystem, pop, tables_.pumpCount[pop]);
    // The save's error is reported if it failed; otherwise the result of reading the files back is
    // reported.
    TableWriteSucceeded(saved != 0 ? saved : loaded);
    nodes_.RefillNodesPage();
}

void CostPage::ButtonStandardAmountsClick()
{
    // RevertSizes loads the sizes again from the file, saved or not.
    const int result = tables_.RevertSizes(QFile::encodeName(workspace_.exeDir + kStarterSizes).toStdString());
    // A result of 1 returns without any report or refill; every other result is reported and the
    // page is refilled.
    if (result == 1)
        return;
    TableWriteSucceeded(result);
    nodes_.RefillNodesPage();
}

// ---- Size definitions -------------------------------------------------------------------------

void CostPage::AdvStringGridSetupCostSizeDefinitionsGetEditorType(int col, int row, Grid::EditorType& type)
{
    // The text before editing is kept so that SetEditText can ignore text that the user has not
    // changed.
    sizeCellText = AdvStringGridSetupCostSizeDefinitions->Cells(col, row);
    type = col == colName ? Grid::EditorType::UpperCase : Grid::EditorType::Decimal;
}

void CostPage::AdvStringGridSetupCostSizeDefinitionsSetEditText(int col, int row, const QString& text)
{
    // Only value cells in data rows are converted, and only once their text differs from what the
    // editor opened with.
    if (row < 1 || col < colMl || col > colGal || text == sizeCellText)
        return;
    Grid* grid = AdvStringGridSetupCostSizeDefinitions;
    const QString t = text.trimmed();
    // Clearing one unit clears the other two, so the row never shows sizes that disagree.
    if (t.isEmpty()) {
        for (int c = colMl; c <= colGal; ++c)
            if (c != col)
                grid->SetCells(c, row, QString());
        return;
    }
    const std::optional<double> typed = ParsePlainDecimal(t);
    if (!typed)
        return; // a lone sign or point while it is typed, or no number the cell would store
    ShowSizeInOtherUnits(col, row, *typed);
}

// Converts a size typed in one unit into the other two and writes those two cells only; the typed
// cell is left as the user has it. For example, typing in OZ keeps oz at x and fills ML and GAL
// from OuncesToMillilitres and OuncesToGallons.
void CostPage::ShowSizeInOtherUnits(int col, int row, double x)
{
    const uint8_t m = model_.measurementSystem;
    double ml = x, oz = x, gal = x;
    if (col == colMl) {
        oz = MillilitresToOunces(x, m);
        gal = MillilitresToGallons(x, m);
    } else if (col == colOz) {
        ml = OuncesToMillilitres(x, m);
        gal = OuncesToGallons(x, m);
    } else {
        ml = GallonsToMillilitres(x, m);
        oz = GallonsToOunces(x, m);
    }
    // Indexed by column minus colMl: ML is 0, OZ is 1 and GAL is 2.
    const double values[] = {ml, oz, gal};
    for (int c = colMl; c <= colGal; ++c)
        if (c != col)
            AdvStringGridSetupCostSizeDefinitions->SetCells(c, row, SizeConversionText(values[c - colMl]));
}

void CostPage::AdvStringGridSetupCostSizeDefinitionsCellValidate(int col, int row, QString& value, bool& valid)
{
    // Cells written while the page fills, and the header row, are not validated.
    if (fillingCostPage || row < 1)
        return;
    Grid* grid = AdvStringGridSetupCostSizeDefinitions;
    // A refused edit puts the whole row back, the other units converted as it was typed too.
    auto refuse = [&] { valid = false; };
    if (col >= colMl && col <= colGal) {
        // The size typed in the range of its unit; the other units, and the millilitres stored,
        // follow it as its cell shows it.
        const std::optional<double> typed =
            TypedNumber(value, BottleSizeRange(MillilitresPerUnit(col, model_.measurementSystem)), 0.0);
        if (!typed)
            return refuse();
        if (!value.trimmed().isEmpty()) {
            value = OneDecimal(*typed);
            ShowSizeInOtherUnits(col, row, *typed);
        }
    }
    // The edited column reads the value being committed; the other columns read what the grid
    // shows.
    auto text = [&](int c) { return c == col ? value : grid->Cells(c, row); };
    double values[3];
    // All three units must read as numbers; stored sizes are taken from the ML value, values[0].
    for (int c = colMl; c <= colGal; ++c) {
        const std::optional<double> v = TypedNumber(text(c), kShownSize, 0.0);
        if (!v)
            return refuse();
        values[c - colMl] = *v;
    }
    // The name is stored in upper case, and the edited name cell shows it the same way.
    const std::string name = UpperCp1252(ToCp1252(text(colName)));
    if (col == colName)
        value = FromCp1252(name);
    const int32_t id = grid->Objects(colName, row);
    SizeRecord* existing = id >= 1 && id <= tables_.sizeMaxId ? FindById(tables_.sizeById, id) : nullptr;
    // A row with no name and all three sizes at zero means delete. An unsaved row (id 0) simply
    // stays blank, while a saved one is deleted and the table read back.
    if (name.empty() && values[0] == 0 && values[1] == 0 && values[2] == 0) {
        if (id == 0)
            return;
        // A table that cannot be read back is one not written.
        if (!SizeWriteSucceeded(tables_.DeleteSize(id), valid) || !SizeWriteSucceeded(tables_.LoadSizes(), valid))
            return;
        nav_.SetCurrentPage(kSetupRefreshPage);
        // No row may keep the id of the definition that is gone.
        QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
        return;
    }
    // An existing definition gets its name and millilitre size rewritten. Its id becomes the
    // remembered definition so that the refresh reselects it.
    if (existing) {
        SizeRecord changed = *existing;
        SetRecordText(changed.name, name);
        changed.size = float(values[0]);
        if (!SizeWriteSucceeded(tables_.UpdateSize(changed), valid))
            return;
        *existing = changed;
        sizeDefinitionsTag = id;
        nav_.SetCurrentPage(kSetupRefreshPage);
        return;
    }
    // An id that is not 0 but is not found in the table is left alone rather than added again.
    if (id != 0)
        return;
    SizeRecord added;
    SetRecordText(added.name, name);
    added.size = float(values[0]);
    // A negative result from AddSize is an error passed on as such; any other result is the new
    // id, and the write counts as succeeded.
    const int newId = tables_.AddSize(&added);
    if (!SizeWriteSucceeded(newId < 0 ? newId : 0, valid))
        return;
    // The new id is set on the row before the reload, so a later edit of this row updates the
    // definition instead of adding it twice.
    grid->SetObjects(colName, row, newId);
    if (!SizeWriteSucceeded(tables_.LoadSizes(), valid))
        return;
    // Filling in the blank last row adds a new blank row beneath it for the next definition.
    if (row == grid->RowCount() - 1)
        grid->SetRowCount(grid->RowCount() + 1);
}

void CostPage::AdvStringGridSetupCostSizeDefinitionsSelectCell(int, int row, bool&)
{
    if (row < 1)
        return;
    // The blank last row records id 0, which FillSizeDefinitionsGrid treats as no remembered
    // definition.
    sizeDefinitionsTag = AdvStringGridSetupCostSizeDefinitions->Objects(colName, row);
    if (model_.currentPage != kCostPage)
        QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
}

void CostPage::ButtonCostCopyPOPClick()
{
    // When the copy form exists, it is preset to copy costs and sizes but not brands before the
    // selected POP is copied.
    if (TSystemEditForm* f = SystemEditForm) {
        f->CheckBoxBrands->setChecked(false);
        for (QCheckBox* box : {f->CheckBoxCosts, f->CheckBoxSizes})
            box->setChecked(true);
    }
    nodeEditor_.CopyNode(model_.selectedPop, kNodePop);
    nodes_.RefillNodesPage();
}

void CostPage::ButtonSetupCostPrintCostInfoClick() { printouts_.PrintCostInformation(AdvStringGridSetupCost); }

void CostPage::AdvStringGridCostNodesSelectCell(int, int row, bool& canSelect) { nodes_.SelectCell(row, canSelect); }
void CostPage::AdvStringGridCostNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    nodes_.GetCellColor(row, colors);
}
void CostPage::ComboBoxSetupCostSystemsChange() { nodes_.PulldownChange(); }
