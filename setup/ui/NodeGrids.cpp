// The node grids of the Pump Room, Cost, Pricing and Dispensers pages: one list of the current
// system's 16 node slots per page, its system pulldown, and the shared POP and POD selection.
#include "app/ui/MainUnit.h"
#include "store/ui/SystemPulldown.h"

#include "platform/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"
#include "setup/ui/NodesGrid.h"
#include "store/TableRecords.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Row backgrounds picked in NodesGridGetCellColor: one for the selected POP, one for the selected
// POD, and a paler green for PODs connected to the selected POP.
const QColor kSelectedPopRow(255, 213, 213);
const QColor kSelectedPodRow(151, 255, 160);
const QColor kConnectedPodRow(208, 255, 210);

// Describes one node page, so that one loop can build all four pages and one set of handlers can
// serve them. The member pointers name the TMainForm fields that BuildNodeGrids fills.
struct NodesPage {
    NodeGridKind kind;
    int pageId;
    bool dropsNonPop; // the pages that work on the POP itself let go of a slot that is no POP now
    Grid* TMainForm::*grid;
    QComboBox* TMainForm::*pulldown;
    Panel* TMainForm::*panel;
    // The page's own enter handler, which RefillNodesPage calls to rebuild the page from the
    // tables.
    void (TMainForm::*enter)();
    // Object names given to the grid and the pulldown when they are created.
    const char* gridName;
    const char* pulldownName;
};

// One entry per node page. The page id is what EnterPanelPage receives. Only Pump Room and
// Dispensers let go of a selection that is no longer a POP.
const NodesPage kNodesPages[] = {
    {NodeGridKind::PumpRoom, 91, true, &TMainForm::AdvStringGridSetupPumpRoomNodes, &TMainForm::ComboBoxPumpRoomSystem,
     &TMainForm::PanelSetupPumpRoom, &TMainForm::PanelSetupPumpRoomEnter, "AdvStringGridSetupPumpRoomNodes",
     "ComboBoxPumpRoomSystem"},
    {NodeGridKind::Cost, 111, false, &TMainForm::AdvStringGridCostNodes, &TMainForm::ComboBoxSetupCostSystems,
     &TMainForm::PanelSetupCost, &TMainForm::PanelSetupCostEnter, "AdvStringGridCostNodes", "ComboBoxSetupCostSystems"},
    {NodeGridKind::Pricing, 110, false, &TMainForm::AdvStringGridPricingNodes, &TMainForm::ComboBoxSetupPricingSystems,
     &TMainForm::PanelSetupPricing, &TMainForm::PanelSetupPricingEnter, "AdvStringGridPricingNodes",
     "ComboBoxSetupPricingSystems"},
    {NodeGridKind::Dispensers, 105, true, &TMainForm::AdvStringGridSetupDispensersNodes,
     &TMainForm::ComboBoxSetupDispensersPullDownSystem, &TMainForm::PanelSetupDispensers,
     &TMainForm::PanelSetupDispensersEnter, "AdvStringGridSetupDispensersNodes", "ComboBoxSetupDispensersPullDownSystem"},
};

// Linear search over the four entries. A kind that is not listed falls back to the first entry,
// the Pump Room.
const NodesPage& PageOf(NodeGridKind kind)
{
    for (const NodesPage& page : kNodesPages)
        if (page.kind == kind)
            return page;
    return kNodesPages[0];
}

// The page set by RefillNodesPage just before it calls a page's enter handler.
constexpr int kSetupRefreshPage = 115;

// Bold label named for lookup. Its text stays empty until a selection on the Cost or Pricing grid
// fills it.
QLabel* MakeNodeLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// Builds the one-column grid that every node page uses. The height is fixed to fit all slots
// exactly, so no scroll bar is needed. For example, a font 13 px high gives 17 px rows, and 16
// slots give 272 px plus twice the frame width.
Grid* MakeNodesGrid(QWidget* parent, const QString& name)
{
    auto* grid = new Grid(1, kNodesPerSystem, parent);
    grid->setObjectName(name);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->editingEnabled = false;
    // The selected rows carry their own colours, which a selection would cover.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    // The arrow keys reach an empty slot too, where Return opens the node editor.
    grid->cursorPassesRefusals = true;
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The 4 px above the font height is the row padding, and the fixed grid height below is
    // computed from it.
    const int rowHeight = grid->fontMetrics().height() + 4;
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setFixedWidth(240);
    grid->setFixedHeight(kNodesPerSystem * rowHeight + 2 * grid->frameWidth());
    return grid;
}

// Builds the four node pages in one loop. Each page gets a row in its panel, and a column holding
// optional node labels, the hidden system pulldown, the grid and a stretch. The signals and grid
// callbacks are wired afterwards. Everything that uses these grid and pulldown pointers depends on
// this having run.
void TMainForm::BuildNodeGrids()
{
    for (const NodesPage& page : kNodesPages) {
        Panel* panel = this->*page.panel;
        auto* row = new QHBoxLayout(panel);
        // The tab keeps the margins around its pages.
        row->setContentsMargins(0, 0, 0, 0);
        QWidget* holder = panel;
        // Dispensers puts its column inside a frame, PanelDispensersSystemPullDown.
        // DispensersNoPodForPop tests whether that frame is hidden and opens it through its
        // toggle.
        if (page.kind == NodeGridKind::Dispensers) {
            // The page's system detail view; its toggle belongs to the page.
            PanelDispensersSystemPullDown = new QFrame(panel);
            PanelDispensersSystemPullDown->setObjectName("PanelDispensersSystemPullDown");
            holder = PanelDispensersSystemPullDown;
            row->addWidget(holder);
        }
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        // The column goes straight into the panel's row, or becomes the frame's layout when a
        // frame was made.
        if (holder == panel)
            row->addLayout(column);
        else
            holder->setLayout(column);

        // Cost shows the selected POP and Pricing shows the selected POD. The references bind to
        // the main window's label fields, so these assignments fill the members the select handler
        // writes later.
        if (page.kind == NodeGridKind::Cost || page.kind == NodeGridKind::Pricing) {
            auto* line = new QHBoxLayout;
            const bool cost = page.kind == NodeGridKind::Cost;
            QLabel*& number = cost ? LabelSetupCostPOPNumber : LabelSetupPricingPODNumber;
            QLabel*& name = cost ? LabelSetupCostPOPName : LabelSetupPricingPODName;
            number = MakeNodeLabel(cost ? "LabelSetupCostPOPNumber" : "LabelSetupPricingPODNumber", holder);
            name = MakeNodeLabel(cost ? "LabelSetupCostPOPName" : "LabelSetupPricingPODName", holder);
            line->addWidget(new QLabel(cost ? "POP:" : "POD:", holder));
            line->addWidget(number);
            line->addWidget(name, 1);
            column->addLayout(line);
        }

        // The pulldown is written through the member pointer, so the page's field itself holds the
        // new combo.
        QComboBox*& pulldown = this->*page.pulldown;
        pulldown = new QComboBox(holder);
        pulldown->setObjectName(page.pulldownName);
        pulldown->hide();
        column->addWidget(pulldown);

        Grid*& grid = this->*page.grid;
        grid = MakeNodesGrid(holder, page.gridName);
        column->addWidget(grid);
        column->addStretch(1);
        row->addStretch(1);
    }

    // activated is emitted only for a choice made by the user. Refilling a pulldown in
    // FillSystemPulldown therefore never changes the current system.
    connect(ComboBoxPumpRoomSystem, &QComboBox::activated, this, [this](int) { ComboBoxPumpRoomSystemChange(); });
    connect(ComboBoxSetupCostSystems, &QComboBox::activated, this, [this](int) { ComboBoxSetupCostSystemsChange(); });
    connect(ComboBoxSetupPricingSystems, &QComboBox::activated, this,
            [this](int) { ComboBoxSetupPricingSystemsChange(); });
    connect(ComboBoxSetupDispensersPullDownSystem, &QComboBox::activated, this,
            [this](int) { ComboBoxSetupDispensersPullDownSystemChange(); });

    // Only the Pump Room and Dispensers grids handle a double click. It opens the node editor for
    // a POP and for a POD respectively.
    AdvStringGridSetupPumpRoomNodes->onSelectCell = [this](int c, int r, bool& can) {
        AdvStringGridSetupPumpRoomNodesSelectCell(c, r, can);
    };
    AdvStringGridSetupPumpRoomNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridSetupPumpRoomNodesGetCellColor(c, r, colors);
    };
    AdvStringGridSetupPumpRoomNodes->onDblClickCell = [this](int c, int r) { AdvStringGridSetupPumpRoomNodesDblClickCell(c, r); };
    AdvStringGridCostNodes->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridCostNodesSelectCell(c, r, can); };
    AdvStringGridCostNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridCostNodesGetCellColor(c, r, colors);
    };
    AdvStringGridPricingNodes->onSelectCell = [this](int c, int r, bool& can) { AdvStringGridPricingNodesSelectCell(c, r, can); };
    AdvStringGridPricingNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridPricingNodesGetCellColor(c, r, colors);
    };
    AdvStringGridSetupDispensersNodes->onSelectCell = [this](int c, int r, bool& can) {
        AdvStringGridSetupDispensersNodesSelectCell(c, r, can);
    };
    AdvStringGridSetupDispensersNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridSetupDispensersNodesGetCellColor(c, r, colors);
    };
    AdvStringGridSetupDispensersNodes->onDblClickCell = [this](int c, int r) {
        AdvStringGridSetupDispensersNodesDblClickCell(c, r);
    };
}

// Returns the grid field that the page's entry names.
Grid* TMainForm::NodesGridOf(NodeGridKind page) const { return this->*PageOf(page).grid; }

// Writes one text per slot of the current system. It falls back to system 0 when currentSystem is
// invalid. The row count is reset only when it differs, and the viewport update repaints the row
// colours.
void TMainForm::FillNodesGrid(Grid* grid)
{
    const SystemRecord& system = activeSystems[IsValidSystem(currentSystem) ? currentSystem : 0];
    if (grid->RowCount() != kNodesPerSystem)
        grid->SetRowCount(kNodesPerSystem);
    for (int i = 0; i < kNodesPerSystem; ++i)
        grid->SetCells(0, i, NodeGridText(system, i));
    grid->viewport()->update();
}

// Enters a node page in this order: the panel page, the offline switch, the node arrays, the
// pulldown, the selection, the grid, then the cursor. It returns false, touching nothing, when
// EnterPanelPage refuses the page.
bool TMainForm::EnterNodesPage(NodeGridKind kind)
{
    const NodesPage& page = PageOf(kind);
    if (!EnterPanelPage(page.pageId))
        return false;
    // The setup pages show the setup copy: after a retry on the systems panel opened the link
    // (and pointed the pages at the live copy), they go offline as leaving the Online pages does.
    if (!offlineMode && (activeSystems != systems || gateway().LinkOpen()))
        gateway().SetOfflineMode(1);
    // The node arrays are loaded before the selection is established and the grid is filled, since
    // both work on the current system's slots.
    LoadSystemNodeArrays(currentSystem);
    FillSystemPulldown(this->*page.pulldown, model());
    // dropsNonPop comes from the page entry, so only the POP-centred pages clear a selected POP
    // whose slot is no longer a POP.
    EstablishNodeSelection(*this, *this, page.dropsNonPop);
    Grid* grid = this->*page.grid;
    FillNodesGrid(grid);
    // Qt's own move: the grid's select handler is for the user's choices.
    if (selectedPop >= 0)
        grid->setCurrentCell(selectedPop, 0);
    return true;
}

// Rebuilds a page by calling its enter handler after setting the refresh page. A hidden panel is
// left alone.
void TMainForm::RefillNodesPage(NodeGridKind kind)
{
    const NodesPage& page = PageOf(kind);
    // A modal box in between may have sent the user to another page.
    if ((this->*page.panel)->isHidden())
        return;
    SetCurrentPage(kSetupRefreshPage);
    (this->*page.enter)();
}

// SelectNodeRow decides whether the row may be taken and what follows. The old and new selections
// are compared to repaint the grid and to update the Cost or Pricing labels. At most one follow-up
// runs, in the priority refill, then no POD, then no POP.
void TMainForm::NodesGridSelectCell(NodeGridKind kind, int row, bool& canSelect)
{
    const NodeRowChoice choice = SelectNodeRow(kind, *this, *this, row);
    canSelect = choice.canSelect;
    const bool popChanged = selectedPop != choice.oldPop, podChanged = selectedPod != choice.oldPod;
    if (popChanged || podChanged)
        NodesGridOf(kind)->viewport()->update();
    const SystemRecord& system = activeSystems[currentSystem];
    // An empty selection, -1, gives empty text. Otherwise the number shown is one-based, so node 2
    // reads "3".
    auto nodeName = [&](int node) { return node >= 0 ? FromCp1252(RecordText(system.nodes[node].name)) : QString(); };
    auto nodeNumber = [](int node) { return node >= 0 ? QString::number(node + 1) : QString(); };
    if (kind == NodeGridKind::Cost && popChanged) {
        LabelSetupCostPOPNumber->setText(nodeNumber(selectedPop));
        LabelSetupCostPOPName->setText(nodeName(selectedPop));
    }
    if (kind == NodeGridKind::Pricing && podChanged) {
        LabelSetupPricingPODNumber->setText(nodeNumber(selectedPod));
        LabelSetupPricingPODName->setText(nodeName(selectedPod));
    }
    // Out of the grid's own event: the refill moves the grid, and a box is a modal loop.
    if (choice.refill)
        QTimer::singleShot(0, this, [this, kind] { RefillNodesPage(kind); });
    else if (choice.noPodForPop)
        QTimer::singleShot(0, this, [this] { DispensersNoPodForPop(); });
    else if (choice.noPopForPod)
        QTimer::singleShot(0, this, [this, row] { DispensersNoPopForPod(row); });
}

// The mark decides the background. None leaves the grid's own colours.
void TMainForm::NodesGridGetCellColor(NodeGridKind kind, int row, Grid::CellColors& colors)
{
    switch (NodeGridRowMark(kind, activeSystems[currentSystem], row, selectedPop, selectedPod)) {
    case NodeRowMark::SelectedPop: colors.background = kSelectedPopRow; break;
    case NodeRowMark::SelectedPod: colors.background = kSelectedPodRow; break;
    case NodeRowMark::ConnectedPod: colors.background = kConnectedPodRow; break;
    case NodeRowMark::None: break;
    }
}

// Takes the pulldown index as the new system. An index outside the loaded CCPs or beyond
// kMaxSystems is ignored. Both selections are cleared and the refill is deferred.
void TMainForm::NodesPulldownChange(NodeGridKind kind)
{
    const int index = (this->*PageOf(kind).pulldown)->currentIndex();
    if (index < 0 || index >= numberOfCCPs || index >= kMaxSystems)
        return;
    currentSystem = index;
    selectedPop = -1;
    selectedPod = -1;
    // The sign of dispensersSubPage is flipped here whatever it was. The double-click path only
    // turns a positive value negative.
    if (kind == NodeGridKind::Dispensers)
        dispensersSubPage = -dispensersSubPage;
    QTimer::singleShot(0, this, [this, kind] { RefillNodesPage(kind); });
}

// Opens the system detail view if it is hidden, so the user can double-click a POD as the message
// says. It then warns and empties the Dispensers button grids.
void TMainForm::DispensersNoPodForPop()
{
    if (PanelDispensersSystemPullDown->isHidden())
        ColorButtonDispensersSystemClick();
    ShowMessageBox("No POD nodes exist, or none are currently connected to the current POP!\r\n\r\nYou must create or "
                   "edit a POD node (by double clicking on the node in the System pulldown).\r\n\r\nOr change POP "
                   "nodes by selecting a different POP node in the system pulldown.",
                   "No POD nodes exist for this POP!", MessageButtons::Ok, MessageIcon::Warning);
    ClearDispensersButtonGrids();
}

// Runs from a deferred timer, after a POD without a valid POP was chosen on Dispensers. No sends
// the user to the Pump Room. Yes edits the POD, then checks its POP again.
void TMainForm::DispensersNoPopForPod(int pod)
{
    const int answer = ShowMessageBox(
        "No valid POP is connected to this POD!\r\n\r\nYou must either create a POP node in the Pump Room, or change "
        "the POP that this node is connected to by editing the POD.\r\n\r\nWould you like to edit this POD now?",
        "No POP node exists for this POD!", MessageButtons::YesNo, MessageIcon::Warning);
    if (answer != mrYes) {
        ButtonSetupPumpRoomClick();
        return;
    }
    EditNode(pod, kNodePod);
    // The check reads the active system after the editor closed, so it sees what the edit stored.
    const int pop = ValidPopOfPod(activeSystems[currentSystem], pod);
    if (pop < 0) {
        ShowMessageBox("The POP that is connected to this POD is still invalid!\r\n\r\nPlease create a POP node in the "
                       "Pump Room now, or you may come back to the dispensers and choose to edit the POD node.",
                       "POP node for this POD is invalid!", MessageButtons::Ok, MessageIcon::Warning);
        ButtonSetupPumpRoomClick();
        return;
    }
    // With a valid POP found, it becomes the selected POP and the Dispensers page is rebuilt
    // directly, since this already runs outside the grid's event.
    selectedPop = pop;
    dispensersSubPage = -dispensersSubPage;
    RefillNodesPage(NodeGridKind::Dispensers);
}

// ---- The handlers of each grid and pulldown ---------------------------------------------------

void TMainForm::AdvStringGridSetupPumpRoomNodesSelectCell(int, int row, bool& canSelect)
{
    // Each forwarding handler drops the column, because a node grid has only one, and passes its
    // page kind.
    NodesGridSelectCell(NodeGridKind::PumpRoom, row, canSelect);
}
void TMainForm::AdvStringGridSetupPumpRoomNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    NodesGridGetCellColor(NodeGridKind::PumpRoom, row, colors);
}
void TMainForm::AdvStringGridCostNodesSelectCell(int, int row, bool& canSelect)
{
    NodesGridSelectCell(NodeGridKind::Cost, row, canSelect);
}
void TMainForm::AdvStringGridCostNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    NodesGridGetCellColor(NodeGridKind::Cost, row, colors);
}
void TMainForm::AdvStringGridPricingNodesSelectCell(int, int row, bool& canSelect)
{
    NodesGridSelectCell(NodeGridKind::Pricing, row, canSelect);
}
void TMainForm::AdvStringGridPricingNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    NodesGridGetCellColor(NodeGridKind::Pricing, row, colors);
}
void TMainForm::AdvStringGridSetupDispensersNodesSelectCell(int, int row, bool& canSelect)
{
    NodesGridSelectCell(NodeGridKind::Dispensers, row, canSelect);
}
void TMainForm::AdvStringGridSetupDispensersNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    NodesGridGetCellColor(NodeGridKind::Dispensers, row, colors);
}

// The double click is deferred with a zero timer so the modal editor runs outside the grid's own
// event. The page is refilled after the editor closes, whatever the editor returned.
void TMainForm::AdvStringGridSetupPumpRoomNodesDblClickCell(int, int row)
{
    QTimer::singleShot(0, this, [this, row] {
        EditNode(row, kNodePop);
        RefillNodesPage(NodeGridKind::PumpRoom);
    });
}

void TMainForm::AdvStringGridSetupDispensersNodesDblClickCell(int, int row)
{
    QTimer::singleShot(0, this, [this, row] {
        EditNode(row, kNodePod);
        // Whatever the sub-page: the edit can change the POD shown, its POP and its count.
        if (dispensersSubPage > 0)
            dispensersSubPage = -dispensersSubPage;
        RefillNodesPage(NodeGridKind::Dispensers);
    });
}

// Each pulldown handler forwards to NodesPulldownChange with its page kind.
void TMainForm::ComboBoxPumpRoomSystemChange() { NodesPulldownChange(NodeGridKind::PumpRoom); }
void TMainForm::ComboBoxSetupCostSystemsChange() { NodesPulldownChange(NodeGridKind::Cost); }
void TMainForm::ComboBoxSetupPricingSystemsChange() { NodesPulldownChange(NodeGridKind::Pricing); }
void TMainForm::ComboBoxSetupDispensersPullDownSystemChange() { NodesPulldownChange(NodeGridKind::Dispensers); }
