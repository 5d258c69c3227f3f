// The Pricing page: price levels with their auto-adjust rules, price styles with the prices
// of REGULAR and of the selected level, and the buttons of the selected POD with their price
// styles and their prices, pour costs or cost percentages.
#include "setup/ui/PricingPage.h"

#include "platform/Cp1252.h"
#include "platform/ui/Navigator.h"
#include "reports/ui/SetupPrintouts.h"
#include "setup/ui/CostPricingParts.h"
#include "setup/ui/NodeEditor.h"
#include "setup/ui/SetupTab.h"
#include "setup/ui/SystemEditUnit.h"
#include "store/Pricing.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Columns of the price style grid. Column 0 holds the style name with the style id as its object.
// Columns 1 to 3 hold the REGULAR prices. Columns 4 to 6 hold the selected level's prices, and
// column 4's object is that level's price record id.
enum StyleColumn { colStyleName, colRegular1, colRegular3 = 3, colLevel1, colLevel3 = 6 };
// Columns of the button grid. colButton's object is the one-based button number and colStyle's
// object is the style id. The three figures follow from colFigure1.
enum PricesColumn { colButton, colItem, colStyle, colFigure1 };
// Page ids compared with, or set on, the current page. The second is the page set before a refill.
constexpr int kPricingPage = 110;
constexpr int kSetupRefreshPage = 115;

// Headers of the three figure columns, one row per pricing view. The view is clamped to 0..2 when
// the table is read.
const char* const kFigureHeaders[3][3] = {
    {"Price 1", "Price 2", "Price 3"}, {"Cost 1", "Cost 2", "Cost 3"}, {"Cost % 1", "Cost % 2", "Cost % 3"}};


QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// Rewrites one style row from the stored prices. It then refreshes the style name and figures of
// every listed button of the selected POD that uses this style. It returns early for a row without
// a known style, or after the style row when the POD is not a working node.
void PricingPage::ShowStyleAsStored(int styleRow)
{
    Grid* styles = AdvStringGridSetupPricingPriceStyles;
    const int32_t id = styles->Objects(colStyleName, styleRow);
    const PriceStyleRecord* style = id >= 1 && id <= tables_.priceStyleMaxId ? FindById(tables_.priceStyleById, id) : nullptr;
    if (!style)
        return;
    const PriceRecord* base = tables_.FindPrice(RegularLevelId(tables_), id);
    const PriceRecord* own = tables_.FindPrice(priceLevelsTag, id);
    for (int k = 0; k < 3; ++k) {
        styles->SetCells(colRegular1 + k, styleRow, TwoDecimals(base ? base->prices[k] : 0));
        // Level cells are overwritten only when the current level has a price record for this
        // style. Otherwise they keep what they show.
        if (own)
            styles->SetCells(colLevel1 + k, styleRow, TwoDecimals(own->prices[k]));
    }
    Grid* prices = AdvStringGridSetupPricingPrices;
    const int pod = model_.selectedPod;
    if (!SystemModel::IsWorkingNode(pod))
        return;
    for (int row = 1; row < prices->RowCount(); ++row) {
        const int number = prices->Objects(colButton, row);
        // The number is a one-based index into the POD's buttons, so number 3 is buttons[pod][2].
        // Numbers outside the vector are skipped.
        if (number < 1 || size_t(number) > tables_.buttons[pod].size())
            continue;
        const ButtonRecord& button = tables_.buttons[pod][size_t(number) - 1];
        if (button.priceStyle != id)
            continue;
        prices->SetCells(colStyle, row, FromCp1252(RecordText(style->name)));
        FillPricingRow(button, row, priceLevelsTag);
    }
}

// The node column is built for the Pricing kind with this page's enter handler. The page starts
// hidden, joins the page stack and builds its widgets.
PricingPage::PricingPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, NodeColumnHooks link, Navigator& nav,
                         SetupTab& setupTab, NodeEditor& nodes, SetupPrintouts& printouts)
    : Panel("PanelSetupPricing", tab), model_(workspace.model), tables_(workspace.tables), nav_(nav), setupTab_(setupTab),
      nodeEditor_(nodes), printouts_(printouts),
      nodes_(NodeGridKind::Pricing, this, workspace, nav,
             {[this] { PanelSetupPricingEnter(); }, std::move(link.linkOpen), std::move(link.goOffline), {}, {}})
{
    hide();
    onEnter = [this] { PanelSetupPricingEnter(); };
    pages->addWidget(this);
    Build();
}

void PricingPage::Build()
{
    // The node column's widgets become this page's fields, so the handlers below and
    // PanelSetupPricingEnter reach them under their page names.
    AdvStringGridPricingNodes = nodes_.grid;
    ComboBoxSetupPricingSystems = nodes_.pulldown;
    LabelSetupPricingPODNumber = nodes_.nodeNumber;
    LabelSetupPricingPODName = nodes_.nodeName;
    connect(ComboBoxSetupPricingSystems, &QComboBox::activated, this,
            [this](int) { ComboBoxSetupPricingSystemsChange(); });
    AdvStringGridPricingNodes->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridPricingNodesSelectCell(c, r, can); };
    AdvStringGridPricingNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridPricingNodesGetCellColor(c, r, colors);
    };

    Panel* panel = this;
    auto* content = new QVBoxLayout;
    AddPageContent(panel, content);
    content->addWidget(MakePageTitle("Retail Price Information", panel));

    auto* top = new QHBoxLayout;
    auto* levelsColumn = new QVBoxLayout;
    levelsColumn->addWidget(BoldLabel("Price Levels", panel));
    // Price level grid: a header row, then one row per level in id order, then an empty row where
    // a new level is typed.
    Grid* levels = AdvStringGridSetupPricingPriceLevels =
        MakeHeaderGrid(panel, "AdvStringGridSetupPricingPriceLevels", {"Price Level (shift)"}, {0});
    levels->onGetEditorType = [this](int c, int r, Grid::EditorType& t) {
        AdvStringGridSetupPricingPriceLevelsGetEditorType(c, r, t);
    };
    levels->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridSetupPricingPriceLevelsSelectCell(c, r, can); };
    // Return on a level chooses it, as a click does (also on the level current already).
    levels->onReturnKey = [this](int c, int r) {
        bool can = true;
        AdvStringGridSetupPricingPriceLevelsSelectCell(c, r, can);
    };
    levels->onCellValidate = [this](int c, int r, QString& v, bool& ok) {
        AdvStringGridSetupPricingPriceLevelsCellValidate(c, r, v, ok);
    };
    levelsColumn->addWidget(levels, 1);
    levelsColumn->addWidget(BoldLabel("Auto Adjust Values", panel));
    // One row and three cells, one auto-adjust rule per price 1 to 3. The height is pinned to that
    // single row.
    Grid* rules = AdvStringGridPriceAutoAdjust = new Grid(3, 1, panel);
    rules->setObjectName("AdvStringGridPriceAutoAdjust");
    rules->SetFixedRows(0);
    rules->SetFixedCols(0);
    rules->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rules->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rules->setFixedHeight(rules->verticalHeader()->defaultSectionSize() + 2 * rules->frameWidth());
    FitColumnsToText(rules, {0, 1, 2});
    rules->onCellValidate = [this](int c, int r, QString& v, bool& ok) { AdvStringGridPriceAutoAdjustCellValidate(c, r, v, ok); };
    levelsColumn->addWidget(rules);
    top->addLayout(levelsColumn);

    auto* stylesColumn = new QVBoxLayout;
    auto* captions = new QHBoxLayout;
    captions->addWidget(BoldLabel("Regular", panel));
    captions->addWidget(new QLabel("(Base Prices)", panel));
    captions->addStretch(1);
    LabelCurrentPriceLevel = BoldLabel(QString(), panel);
    LabelCurrentPriceLevel->setObjectName("LabelCurrentPriceLevel");
    captions->addWidget(LabelCurrentPriceLevel);
    stylesColumn->addLayout(captions);
    // Seven columns as StyleColumn lays them out: name, three REGULAR prices, three prices of the
    // selected level.
    Grid* styles = AdvStringGridSetupPricingPriceStyles =
        MakeHeaderGrid(panel, "AdvStringGridSetupPricingPriceStyles", {"Price Style", "PS1", "PS2", "PS3", "PS1", "PS2", "PS3"},
                       {0});
    // A double click on a style gives it to the selected button; typing opens the editor.
    styles->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::SelectedClicked);
    styles->onGetEditorType = [this](int c, int r, Grid::EditorType& t) {
        AdvStringGridSetupPricingPriceStylesGetEditorType(c, r, t);
    };
    styles->onCanEditCell = [this](int c, int r, bool& can) { AdvStringGridSetupPricingPriceStylesCanEditCell(c, r, can); };
    styles->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridSetupPricingPriceStylesGetCellColor(c, r, colors);
    };
    styles->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridSetupPricingPriceStylesSelectCell(c, r, can); };
    styles->onCellValidate = [this](int c, int r, QString& v, bool& ok) {
        AdvStringGridSetupPricingPriceStylesCellValidate(c, r, v, ok);
    };
    styles->onDblClickCell = [this](int c, int r) { AdvStringGridSetupPricingPriceStylesDblClickCell(c, r); };
    // The keyboard comes to the style the current button has.
    styles->currentValueRow = [this, styles] {
        // Finds the style row whose id matches the current button's style. It returns -1 on the
        // header row, for a button with style 0, or for a style not listed.
        Grid* prices = AdvStringGridSetupPricingPrices;
        const int style = prices->Row() >= 1 ? prices->Objects(colStyle, prices->Row()) : 0;
        for (int r = 1; style != 0 && r < styles->RowCount(); ++r)
            if (styles->Objects(colStyleName, r) == style)
                return r;
        return -1;
    };
    stylesColumn->addWidget(styles, 1);
    top->addLayout(stylesColumn);
    top->addStretch(1);
    content->addLayout(top, 1);

    // Six columns as PricesColumn lays them out. Only the style column takes the cursor.
    Grid* prices = AdvStringGridSetupPricingPrices =
        MakeHeaderGrid(panel, "AdvStringGridSetupPricingPrices", {"Btn", "Name", "Price Style", "Price 1", "Price 2", "Price 3"},
                       {1, 2});
    prices->onCanEditCell = [this](int c, int r, bool& can) { AdvStringGridSetupPricingPricesCanEditCell(c, r, can); };
    prices->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridSetupPricingPricesSelectCell(c, r, can); };
    prices->onDblClickCell = [this](int c, int r) { AdvStringGridSetupPricingPricesDblClickCell(c, r); };
    content->addWidget(prices, 1);

    auto* buttons = new QGridLayout;
    ButtonSetupPricingViewPrices = MakePageButton("ButtonSetupPricingViewPrices", "View Prices", panel);
    ButtonSetupPricingViewCost = MakePageButton("ButtonSetupPricingViewCost", "View Cost", panel);
    ButtonSetupPricingViewCostPercent = MakePageButton("ButtonSetupPricingViewCostPercent", "View Cost %", panel);
    connect(ButtonSetupPricingViewPrices, &QPushButton::clicked, this, [this] { ButtonSetupPricingViewPricesClick(); });
    connect(ButtonSetupPricingViewCost, &QPushButton::clicked, this, [this] { ButtonSetupPricingViewCostClick(); });
    connect(ButtonSetupPricingViewCostPercent, &QPushButton::clicked, this,
            [this] { ButtonSetupPricingViewCostPercentClick(); });
    ButtonSetupPricingCopyPOD = MakePageButton("ButtonSetupPricingCopyPOD", "Copy to other PODs", panel);
    connect(ButtonSetupPricingCopyPOD, &QPushButton::clicked, this, [this] { ButtonSetupPricingCopyPODClick(); });
    ButtonSetupPricingPrint = MakePageButton("ButtonSetupPricingPrint", "Print Price Information", panel);
    connect(ButtonSetupPricingPrint, &QPushButton::clicked, this, [this] { ButtonSetupPricingPrintClick(); });
    ButtonSetupPricingGotoCost = MakePageButton("ButtonSetupPricingGotoCost", "Go to Cost Information", panel);
    connect(ButtonSetupPricingGotoCost, &QPushButton::clicked, this, [this] { ButtonSetupPricingGotoCostClick(); });
    buttons->addWidget(ButtonSetupPricingViewPrices, 0, 0);
    buttons->addWidget(ButtonSetupPricingViewCost, 0, 1);
    buttons->addWidget(ButtonSetupPricingViewCostPercent, 0, 2);
    buttons->addWidget(ButtonSetupPricingCopyPOD, 1, 0);
    buttons->addWidget(ButtonSetupPricingPrint, 1, 1);
    buttons->addWidget(ButtonSetupPricingGotoCost, 1, 2);
    content->addLayout(buttons);

    // Commits any cell still open in the three editable grids, so its validation runs before the
    // page is left.
    panel->onExit = [this] {
        for (Grid* grid : {AdvStringGridSetupPricingPriceLevels, AdvStringGridSetupPricingPriceStyles, AdvStringGridPriceAutoAdjust})
            grid->CommitEditor();
    };
}

void PricingPage::ButtonSetupPricingGotoCostClick() { setupTab_.ShowSetupPage(SetupPage::Cost); }

// Rebuilds the whole page. The empty-row state, the level column and the button grid's place are
// read before EnterNodesPage, because its refill moves them. Without both a POD and a POP, only
// headers and empty rules remain.
void PricingPage::PanelSetupPricingEnter()
{
    Grid* levels = AdvStringGridSetupPricingPriceLevels;
    // A click on the empty row chose no level; the refill keeps the user there to type one.
    const bool onEmptyLevelRow = levels->Row() >= 1 && levels->Row() == levels->RowCount() - 1;
    const int levelCol = std::max(levels->Col(), 0);
    const Grid::Place buttonsPlace = AdvStringGridSetupPricingPrices->CurrentPlace();
    if (!nodes_.EnterNodesPage())
        return;
    levels->ClearCells();
    levels->SetRowCount(1);
    levels->SetCells(0, 0, "Price Level (shift)");
    Grid* prices = AdvStringGridSetupPricingPrices;
    prices->ClearCells();
    prices->SetRowCount(1);
    // FillPricesGridForLevel(0) sets priceLevelsTag to 0 and disables the style grid. The rules
    // grid is then filled with no level.
    if (model_.selectedPod < 0 || model_.selectedPop < 0) {
        LabelSetupPricingPODNumber->clear();
        LabelSetupPricingPODName->clear();
        FillPricesGridForLevel(0);
        FillAutoAdjustGrid();
        return;
    }
    LabelSetupPricingPODNumber->setText(QString::number(model_.selectedPod + 1));
    LabelSetupPricingPODName->setText(FromCp1252(RecordText(model_.activeSystems[model_.currentSystem].nodes[model_.selectedPod].name)));

    FillPriceLevelsGrid();
    // With no level chosen yet the page shows REGULAR, the base prices the files hold.
    if (priceLevelsTag == 0 && !onEmptyLevelRow)
        priceLevelsTag = RegularLevelId(tables_);
    // The level row defaults to 1 when the tag is not among the rows. For example, the tag of a
    // level deleted elsewhere selects the first listed level, and FillPricesGridForLevel(1) then
    // takes that level's id as the tag.
    int levelRow = 0;
    if (priceLevelsTag != 0) {
        levelRow = 1;
        for (int r = 1; r < levels->RowCount(); ++r)
            if (levels->Objects(0, r) == priceLevelsTag)
                levelRow = r;
    }
    // The cursor goes to the found level, else back to the empty row the user was typing in, else
    // nowhere.
    if (levelRow >= 1)
        levels->setCurrentCell(levelRow, levelCol);
    else if (onEmptyLevelRow)
        levels->setCurrentCell(levels->RowCount() - 1, 0);
    else
        levels->setCurrentIndex(QModelIndex());
    FillPricesGridForLevel(levelRow);
    FillAutoAdjustGrid();

    const int pod = model_.selectedPod;
    for (int c = 0; c < 3; ++c)
        prices->SetCells(colFigure1 + c, 0, kFigureHeaders[std::clamp(pricingView, 0, 2)][c]);
    prices->SetCells(colButton, 0, "Btn");
    prices->SetCells(colItem, 0, "Name");
    prices->SetCells(colStyle, 0, "Price Style");
    // The loop is bounded by both the stored button count and the vector size. Buttons without a
    // pricing row for this POP and POD are left out.
    for (int b = 0; b < tables_.buttonCount[pod] && size_t(b) < tables_.buttons[pod].size(); ++b) {
        const ButtonRecord& button = tables_.buttons[pod][size_t(b)];
        if (!HasPricingRow(tables_, model_.selectedPop, pod, button))
            continue;
        const int row = prices->RowCount();
        prices->SetRowCount(row + 1);
        prices->SetCells(colButton, row, QString::number(button.number));
        prices->SetObjects(colButton, row, button.number);
        // A pour style of -1 names the button by its recipe. Any other value names it by the
        // selected POP's pump label.
        if (button.pourStyle == -1)
            prices->SetCells(colItem, row, FromCp1252(RecordText(ButtonRecipe(tables_, pod, button)->name)));
        else
            prices->SetCells(colItem, row, tables_.GetPumpLabel(model_.selectedPop, button.pump, button.nullPump != 0));
        const PriceStyleRecord* style = FindById(tables_.priceStyleById, button.priceStyle);
        // The style cell shows "NO STYLES DEFINED" when the table is empty. It shows "INVALID" for
        // an id beyond the largest id, or a nonzero id not found. A found style shows its name and
        // id. A button with style 0 and styles defined gets an empty cell.
        if (tables_.priceStyleCount == 0)
            prices->SetCells(colStyle, row, "NO STYLES DEFINED");
        else if (button.priceStyle > tables_.priceStyleMaxId || (button.priceStyle != 0 && !style))
            prices->SetCells(colStyle, row, "INVALID");
        else if (style) {
            prices->SetCells(colStyle, row, FromCp1252(RecordText(style->name)));
            prices->SetObjects(colStyle, row, style->id);
        }
        FillPricingRow(button, row, priceLevelsTag);
    }
    // The button the user chose stays chosen: an assignment after the refill goes to it.
    if (prices->RowCount() > 1 && !prices->ReturnTo(buttonsPlace))
        prices->setCurrentCell(1, colStyle);
}

// Rows follow id order from row 1, with one empty row after them. For example, three levels give
// five rows: header, three levels and the empty row.
void PricingPage::FillPriceLevelsGrid()
{
    Grid* levels = AdvStringGridSetupPricingPriceLevels;
    const std::vector<const PriceLevelRecord*> list = tables_.RecordsInIdOrder(tables_.PriceLevelTable());
    levels->SetRowCount(int(list.size()) + 2);
    for (size_t i = 0; i < list.size(); ++i) {
        levels->SetCells(0, int(i) + 1, FromCp1252(RecordText(list[i]->name)));
        levels->SetObjects(0, int(i) + 1, list[i]->id);
    }
}

// Sets priceLevelsTag to the row's level id, or 0 for the header or no row. It then rewrites the
// style grid with REGULAR and level prices. The grid is enabled only for a level that exists, and
// the user's place in it is restored afterwards.
void PricingPage::FillPricesGridForLevel(int row)
{
    Grid* levels = AdvStringGridSetupPricingPriceLevels;
    const int32_t level = row >= 1 && row < levels->RowCount() ? levels->Objects(0, row) : 0;
    priceLevelsTag = level;
    const bool hasLevel = level >= 1 && level <= tables_.priceLevelMaxId && FindById(tables_.priceLevelById, level);
    Grid* styles = AdvStringGridSetupPricingPriceStyles;
    const Grid::Place place = styles->CurrentPlace();
    styles->ClearCells();
    const std::vector<const PriceStyleRecord*> list = tables_.RecordsInIdOrder(tables_.PriceStyleTable());
    styles->SetRowCount(int(list.size()) + 2);
    const char* headers[] = {"Price Style", "PS1", "PS2", "PS3", "PS1", "PS2", "PS3"};
    for (int c = 0; c < 7; ++c)
        styles->SetCells(c, 0, headers[c]);
    const int32_t regular = RegularLevelId(tables_);
    for (size_t i = 0; i < list.size(); ++i) {
        const int r = int(i) + 1;
        const PriceStyleRecord& style = *list[i];
        styles->SetCells(colStyleName, r, FromCp1252(RecordText(style.name)));
        styles->SetObjects(colStyleName, r, style.id);
        const PriceRecord* base = tables_.FindPrice(regular, style.id);
        const PriceRecord* own = hasLevel ? tables_.FindPrice(level, style.id) : nullptr;
        for (int k = 0; k < 3; ++k) {
            styles->SetCells(colRegular1 + k, r, TwoDecimals(base ? base->prices[k] : 0));
            styles->SetCells(colLevel1 + k, r, TwoDecimals(own ? own->prices[k] : 0));
        }
        // The price record id is kept in the first level column, 0 when the level has none. The
        // price validation looks the record up by it.
        styles->SetObjects(colLevel1, r, own ? own->id : 0);
    }
    styles->setEnabled(hasLevel);
    styles->ReturnTo(place);
    styles->viewport()->update();
}

// The label names the current level. REGULAR shows "NO" in all three greyed cells because it is
// the base the rules follow. No level shows empty grey cells. The grid is editable only for
// another existing level.
void PricingPage::FillAutoAdjustGrid()
{
    Grid* rules = AdvStringGridPriceAutoAdjust;
    const int32_t level = priceLevelsTag;
    const PriceLevelRecord* record = level >= 1 && level <= tables_.priceLevelMaxId ? FindById(tables_.priceLevelById, level) : nullptr;
    const QColor grey = palette().color(QPalette::Button);
    if (record)
        LabelCurrentPriceLevel->setText(FromCp1252(RecordText(record->name)));
    else
        LabelCurrentPriceLevel->clear();
    const bool regular = record && IsRegularLevelName(RecordText(record->name));
    for (int k = 0; k < 3; ++k) {
        QString text;
        if (regular)
            text = "NO";
        else if (record)
            text = AdjustRuleText(record->adjustMode[k], record->adjustValue[k]);
        rules->SetCells(k, 0, text);
        rules->SetCellColor(k, 0, record && !regular ? QColor(Qt::white) : grey);
    }
    rules->setEnabled(record && !regular);
}

// PricingRowFigures works out the three figures for the current view and level. A row it does not
// show gets empty cells.
void PricingPage::FillPricingRow(const ButtonRecord& button, int row, int32_t priceLevel)
{
    const PricingFigures figures = PricingRowFigures(tables_, model_.selectedPop, model_.selectedPod, button, priceLevel, pricingView);
    for (int k = 0; k < 3; ++k)
        AdvStringGridSetupPricingPrices->SetCells(colFigure1 + k, row, figures.shown ? TwoDecimals(figures.values[k]) : QString());
}

void PricingPage::ButtonSetupPricingViewPricesClick()
{
    // Each view button sets the view and rebuilds the page, which also rewrites the figure
    // headers.
    pricingView = pricingViewPrices;
    nodes_.RefillNodesPage();
}
void PricingPage::ButtonSetupPricingViewCostClick()
{
    pricingView = pricingViewCost;
    nodes_.RefillNodesPage();
}
void PricingPage::ButtonSetupPricingViewCostPercentClick()
{
    pricingView = pricingViewCostPercent;
    nodes_.RefillNodesPage();
}

// ---- Price levels -----------------------------------------------------------------------------

void PricingPage::AdvStringGridSetupPricingPriceLevelsGetEditorType(int, int, Grid::EditorType& type)
{
    type = Grid::EditorType::UpperCase;
}

// Choosing the current level again, or the header, does nothing. Otherwise the tag changes and the
// refill is deferred. The empty row has id 0, so choosing it sets the tag to 0, and the entry then
// keeps the cursor there.
void PricingPage::AdvStringGridSetupPricingPriceLevelsSelectCell(int, int row, bool&)
{
    if (row < 1)
        return;
    const int32_t id = AdvStringGridSetupPricingPriceLevels->Objects(0, row);
    if (id == priceLevelsTag)
        return;
    priceLevelsTag = id;
    nav_.SetCurrentPage(kSetupRefreshPage);
    QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
}

int PricingPage::ReloadPricesWith(bool levels)
{
    // Both, whatever the first gives: the price grid takes its size from the levels and styles.
    const int first = levels ? tables_.LoadPriceLevels() : tables_.LoadPriceStyles();
    // The first nonzero load result wins. For example, a level load giving -2 with prices loading
    // 0 returns -2.
    const int prices = tables_.LoadPrices();
    return first != 0 ? first : prices;
}

// Returns true for a successful write. A failure marks the cell invalid and schedules a refill
// from the tables.
bool PricingPage::PricingWritten(int result, bool& valid)
{
    if (TableWriteSucceeded(result))
        return true;
    // A write that failed left its files whole, and the tables change only after one succeeds
    // (or are loaded again by it): the page is filled again from them.
    valid = false;
    nav_.SetCurrentPage(kSetupRefreshPage);
    QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
    return false;
}

// The text is upper-cased in place. Empty text deletes an existing level with its prices. New text
// renames an existing level. Text in the empty row (id 0) adds a level through AddLevelWithPrices.
void PricingPage::AdvStringGridSetupPricingPriceLevelsCellValidate(int, int row, QString& value, bool& valid)
{
    if (row < 1)
        return;
    Grid* levels = AdvStringGridSetupPricingPriceLevels;
    const std::string name = UpperCp1252(ToCp1252(value));
    value = FromCp1252(name);
    const int32_t id = levels->Objects(0, row);
    PriceLevelRecord* level = id >= 1 && id <= tables_.priceLevelMaxId ? FindById(tables_.priceLevelById, id) : nullptr;
    auto refill = [this] { QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); }); };
    if (name.empty()) {
        // Emptying the empty row is ignored.
        if (!level)
            return;
        // One save drops the level with every price of it, so that none is left to a later level.
        if (!PricingWritten(tables_.DeletePriceLevelAndPrices(id), valid) ||
            !PricingWritten(ReloadPricesWith(true), valid))
            return;
        nav_.SetCurrentPage(kSetupRefreshPage);
        refill();
        return;
    }
    if (level) {
        PriceLevelRecord changed = *level;
        SetRecordText(changed.name, name);
        if (!PricingWritten(tables_.UpdatePriceLevel(changed), valid))
            return;
        *level = changed;
        priceLevelsTag = id;
        nav_.SetCurrentPage(kSetupRefreshPage);
        refill();
        return;
    }
    // A nonzero id that no longer matches a level is left alone.
    if (id != 0)
        return;
    PriceLevelRecord added;
    SetRecordText(added.name, name);
    const int newId = AddLevelWithPrices(tables_, added);
    // AddLevelWithPrices gives a negative failure or the new id. Any id is passed on as 0, so only
    // a negative result counts as failed.
    if (!PricingWritten(newId < 0 ? newId : 0, valid))
        return;
    levels->SetObjects(0, row, newId);
    // Typing into the last row grows the grid, so an empty row is always left for the next level.
    if (row == levels->RowCount() - 1)
        levels->SetRowCount(levels->RowCount() + 1);
    nav_.SetCurrentPage(kSetupRefreshPage);
}

// ---- Price styles -----------------------------------------------------------------------------

void PricingPage::AdvStringGridSetupPricingPriceStylesGetEditorType(int col, int, Grid::EditorType& type)
{
    // Names are typed in upper case and prices as decimals.
    type = col == colStyleName ? Grid::EditorType::UpperCase : Grid::EditorType::Decimal;
}

void PricingPage::AdvStringGridSetupPricingPriceStylesCanEditCell(int col, int row, bool& canEdit)
{
    // The name column is always editable, including the empty row where a style is added. Level
    // prices are editable only on rows holding a style. REGULAR columns never are: REGULAR's own
    // prices appear in the level columns when REGULAR is the chosen level.
    if (col == colStyleName)
        canEdit = true;
    else if (col >= colLevel1 && col <= colLevel3)
        canEdit = AdvStringGridSetupPricingPriceStyles->Objects(colStyleName, row) != 0;
    else
        canEdit = false;
}

void PricingPage::AdvStringGridSetupPricingPriceStylesGetCellColor(int col, int row, Grid::CellColors& colors)
{
    if (row < 1)
        return;
    Grid* styles = AdvStringGridSetupPricingPriceStyles;
    // Grey marks what cannot be edited: the whole grid while disabled, the REGULAR columns, and
    // the level cells of the empty row.
    const bool grey = !styles->isEnabled() || (col >= colRegular1 && col <= colRegular3) ||
                      (col >= colLevel1 && styles->Objects(colStyleName, row) == 0);
    if (grey)
        colors.background = palette().color(QPalette::Button);
}

void PricingPage::AdvStringGridSetupPricingPriceStylesSelectCell(int, int row, bool&)
{
    // A selected style row refills the page, deferred, only while model_.currentPage is other than
    // the Pricing page.
    if (row >= 1 && model_.currentPage != kPricingPage)
        QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
}

// The name column follows the level rules: empty text deletes, new text renames, and text in the
// empty row adds. The level columns store one price of the current level.
void PricingPage::AdvStringGridSetupPricingPriceStylesCellValidate(int col, int row, QString& value, bool& valid)
{
    if (row < 1)
        return;
    Grid* styles = AdvStringGridSetupPricingPriceStyles;
    const int32_t id = styles->Objects(colStyleName, row);
    PriceStyleRecord* style = id >= 1 && id <= tables_.priceStyleMaxId ? FindById(tables_.priceStyleById, id) : nullptr;
    if (col == colStyleName) {
        const std::string name = UpperCp1252(ToCp1252(value));
        value = FromCp1252(name);
        if (name.empty()) {
            if (!style)
                return;
            if (!PricingWritten(tables_.DeletePriceStyleAndPrices(id), valid) ||
                !PricingWritten(ReloadPricesWith(false), valid))
                return;
            nav_.SetCurrentPage(kSetupRefreshPage);
            QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
            return;
        }
        if (style) {
            PriceStyleRecord changed = *style;
            SetRecordText(changed.name, name);
            if (!PricingWritten(tables_.UpdatePriceStyle(changed), valid))
                return;
            *style = changed;
            // A rename rewrites only this row and the buttons using the style, instead of
            // refilling the whole page.
            ShowStyleAsStored(row);
            nav_.SetCurrentPage(kSetupRefreshPage);
            return;
        }
        if (id != 0)
            return;
        PriceStyleRecord added;
        SetRecordText(added.name, name);
        const int newId = AddStyleWithPrices(tables_, added);
        if (!PricingWritten(newId < 0 ? newId : 0, valid))
            return;
        styles->SetObjects(colStyleName, row, newId);
        // A new style may already hold a price for the current level. That price's id is kept in
        // the first level column for later edits.
        const PriceRecord* own = tables_.FindPrice(priceLevelsTag, newId);
        styles->SetObjects(colLevel1, row, own ? own->id : 0);
        if (row == styles->RowCount() - 1)
            styles->SetRowCount(styles->RowCount() + 1);
        nav_.SetCurrentPage(kSetupRefreshPage);
        return;
    }
    // Only the level columns of a known style, with a known current level, reach the price save.
    if (col < colLevel1 || col > colLevel3 || !style)
        return;
    const int32_t levelId = priceLevelsTag;
    PriceLevelRecord* level = levelId >= 1 && levelId <= tables_.priceLevelMaxId ? FindById(tables_.priceLevelById, levelId) : nullptr;
    if (!level)
        return;
    const std::optional<double> typed = TypedNumber(value, kMoneyRange);
    // Text outside kMoneyRange, or not a number, marks the cell invalid and stores nothing.
    if (!typed) {
        valid = false;
        return;
    }
    value = TwoDecimals(*typed);
    // k is the price index. For example, column 5 gives k 1, the second price.
    const int k = col - colLevel1;
    // A price typed by hand no longer follows REGULAR: the rule ends in the same save.
    const bool endsRule = AdvStringGridPriceAutoAdjust->Cells(k, 0) != "NO";
    // The rule-ended copy of the level is used only when a rule was in force.
    PriceLevelRecord ruleEnded = *level;
    ruleEnded.adjustMode[k] = priceAdjustNone;
    ruleEnded.adjustValue[k] = 0;
    // All three prices are taken from the row, with the edited one from the typed value. For
    // example, editing PS2 to 3.00 with 1.00 and 2.00 shown beside it stores 1.00, 3.00, 2.00.
    float shown[3];
    for (int c = 0; c < 3; ++c)
        shown[c] = float(ShownNumber(colLevel1 + c == col ? value : styles->Cells(colLevel1 + c, row)));
    // The price record is found by the id held in the row first, then by level and style.
    const int32_t priceId = styles->Objects(colLevel1, row);
    PriceRecord* price = priceId >= 1 && priceId <= tables_.priceMaxId ? FindById(tables_.priceById, priceId) : nullptr;
    if (!price)
        price = tables_.FindPrice(levelId, id);
    const bool hadPrice = price != nullptr;
    PriceRecord changed;
    if (hadPrice) {
        changed = *price;
    } else {
        // A level and style without a price record (REGULAR made anew) get one.
        changed.priceStyle = id;
        changed.priceLevel = levelId;
    }
    std::copy(shown, shown + 3, changed.prices);
    // The price, and the level whose rule ends, are stored in one call. A failure leaves both
    // unchanged and refills the page.
    if (!PricingWritten(StorePrice(tables_, changed, endsRule ? &ruleEnded : nullptr), valid))
        return;
    if (endsRule)
        AdvStringGridPriceAutoAdjust->SetCells(k, 0, "NO");
    // A price made anew gets its id recorded in the row, as StorePrice left it in changed.
    if (!hadPrice)
        styles->SetObjects(colLevel1, row, changed.id);
    ShowStyleAsStored(row);
    // The edited cell shows what was stored, not the text that was typed.
    if (const PriceRecord* stored = tables_.FindPrice(levelId, id))
        value = TwoDecimals(stored->prices[k]);
    nav_.SetCurrentPage(kSetupRefreshPage);
}

void PricingPage::AdvStringGridSetupPricingPriceStylesDblClickCell(int col, int row)
{
    // Only a double click on a style name assigns it. The button grid's style column and
    // AssignPriceStyleToButton are handed to GiveAndMoveOn.
    if (col == colStyleName)
        GiveAndMoveOn(AdvStringGridSetupPricingPriceStyles, col, row, AdvStringGridSetupPricingPrices, colStyle,
                      [this] { AssignPriceStyleToButton(); });
}

// Parses the typed auto-adjust rule. A rule that does not parse shows the refusal and marks the
// cell invalid. A good rule is stored with the level through ApplyLevelRule, then the page is
// refilled.
void PricingPage::AdvStringGridPriceAutoAdjustCellValidate(int col, int, QString& value, bool& valid)
{
    const int32_t levelId = priceLevelsTag;
    PriceLevelRecord* level = levelId >= 1 && levelId <= tables_.priceLevelMaxId ? FindById(tables_.priceLevelById, levelId) : nullptr;
    if (!level || col < 0 || col > 2)
        return;
    QString refusal;
    const std::optional<AdjustRule> rule = ParseAdjustRule(value, &refusal);
    if (!rule) {
        TellInvalidEntry(refusal);
        valid = false;
        return;
    }
    // The cell is rewritten in the standard rule text built from the parsed mode and value.
    value = AdjustRuleText(rule->mode, rule->value);
    PriceLevelRecord changed = *level;
    changed.adjustMode[col] = rule->mode;
    changed.adjustValue[col] = rule->value;
    // The level with its prices that follow the rule, in one save.
    if (!PricingWritten(ApplyLevelRule(tables_, changed, col), valid))
        return;
    nav_.SetCurrentPage(kSetupRefreshPage);
    QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
}

// ---- Buttons of the POD -----------------------------------------------------------------------

void PricingPage::AdvStringGridSetupPricingPricesCanEditCell(int, int, bool& canEdit) { canEdit = false; }

void PricingPage::AdvStringGridSetupPricingPricesSelectCell(int col, int, bool& canSelect) { canSelect = col == colStyle; }

// Gives the selected style to the current button. It returns 1 when no style or no listed button
// is chosen, and 2 when the write failed and a refill was scheduled. It returns 0 after updating
// the button in memory, its cells and its figures.
int PricingPage::AssignPriceStyleToButton()
{
    Grid* styles = AdvStringGridSetupPricingPriceStyles;
    const int styleRow = styles->Row();
    const int32_t id = styleRow >= 1 ? styles->Objects(colStyleName, styleRow) : 0;
    const PriceStyleRecord* style = id >= 1 && id <= tables_.priceStyleMaxId ? FindById(tables_.priceStyleById, id) : nullptr;
    if (!style)
        return 1;
    Grid* prices = AdvStringGridSetupPricingPrices;
    const int row = prices->Row();
    const int pod = model_.selectedPod;
    const int number = row >= 1 ? prices->Objects(colButton, row) : 0;
    if (!SystemModel::IsWorkingNode(pod) || number < 1 || size_t(number) > tables_.buttons[pod].size())
        return 1;
    ButtonRecord& button = tables_.buttons[pod][size_t(number) - 1];
    ButtonRecord changed = button;
    changed.priceStyle = style->id;
    if (!TableWriteSucceeded(tables_.UpdateButton(model_.currentSystem, pod, changed))) {
        // The page entry loads the POD's buttons again from their file.
        QTimer::singleShot(0, this, [this] { nodes_.RefillNodesPage(); });
        return 2;
    }
    button = changed;
    prices->SetCells(colStyle, row, FromCp1252(RecordText(style->name)));
    prices->SetObjects(colStyle, row, style->id);
    Grid* levels = AdvStringGridSetupPricingPriceLevels;
    // The figures use the level row the cursor is on, or 0 when there is none.
    FillPricingRow(button, row, levels->Row() >= 1 ? levels->Objects(0, levels->Row()) : 0);
    return 0;
}

void PricingPage::AdvStringGridSetupPricingPricesDblClickCell(int col, int row)
{
    // Assigning needs a chosen style and a button cell that accepts the cursor move.
    if (col == colStyle && row >= 1 && AdvStringGridSetupPricingPriceStyles->Row() >= 1 &&
        AdvStringGridSetupPricingPrices->SetCurrentCell(col, row))
        AssignPriceStyleToButton();
}

void PricingPage::ButtonSetupPricingCopyPODClick()
{
    // Before the copy dialog opens, its options are preset so that only price styles are copied.
    // The page is refilled after CopyNode, whatever it returned.
    if (TSystemEditForm* f = SystemEditForm) {
        f->CheckBoxPriceStyles->setChecked(true);
        for (QCheckBox* box : {f->CheckBoxButtonGroups, f->CheckBoxPLUs, f->CheckBoxPourStyles, f->CheckBoxPumps,
                               f->CheckBoxSolenoids, f->CheckBoxCocktails, f->CheckBoxConnectedPOP})
            box->setChecked(false);
    }
    nodeEditor_.CopyNode(model_.selectedPod, kNodePod);
    nodes_.RefillNodesPage();
}

void PricingPage::ButtonSetupPricingPrintClick()
{
    // Prints from the grids as shown, with the current view.
    printouts_.PrintPriceInformation(AdvStringGridSetupPricingPrices, AdvStringGridSetupPricingPriceLevels,
                                           pricingView);
}

void PricingPage::AdvStringGridPricingNodesSelectCell(int, int row, bool& canSelect)
{
    // The node grid handlers and the pulldown forward to the node column, which knows the Pricing
    // kind.
    nodes_.SelectCell(row, canSelect);
}
void PricingPage::AdvStringGridPricingNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    nodes_.GetCellColor(row, colors);
}
void PricingPage::ComboBoxSetupPricingSystemsChange() { nodes_.PulldownChange(); }
