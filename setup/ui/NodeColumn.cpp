// The node grids of the Pump Room, Cost, Pricing and Dispensers pages: one list of the current
// system's 16 node slots per page, its system pulldown, and the shared POP and POD selection.
#include "setup/ui/NodeColumn.h"

#include "platform/Cp1252.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Panel.h"
#include "setup/ui/NodeEditor.h"
#include "store/TableRecords.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"
#include "store/ui/SystemPulldown.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

const QColor kSelectedPopRow(255, 213, 213);
const QColor kSelectedPodRow(151, 255, 160);
const QColor kConnectedPodRow(208, 255, 210);

struct NodesPage {
    NodeGridKind kind;
    int pageId;
    bool dropsNonPop; // the pages that work on the POP itself let go of a slot that is no POP now
    const char* gridName;
    const char* pulldownName;
};

const NodesPage kNodesPages[] = {
    {NodeGridKind::PumpRoom, 91, true, "AdvStringGridSetupPumpRoomNodes", "ComboBoxPumpRoomSystem"},
    {NodeGridKind::Cost, 111, false, "AdvStringGridCostNodes", "ComboBoxSetupCostSystems"},
    {NodeGridKind::Pricing, 110, false, "AdvStringGridPricingNodes", "ComboBoxSetupPricingSystems"},
    {NodeGridKind::Dispensers, 105, true, "AdvStringGridSetupDispensersNodes", "ComboBoxSetupDispensersPullDownSystem"},
};

const NodesPage& PageOf(NodeGridKind kind)
{
    for (const NodesPage& page : kNodesPages)
        if (page.kind == kind)
            return page;
    return kNodesPages[0];
}

constexpr int kSetupRefreshPage = 115;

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
    const int rowHeight = grid->fontMetrics().height() + 4;
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setFixedWidth(240);
    grid->setFixedHeight(kNodesPerSystem * rowHeight + 2 * grid->frameWidth());
    return grid;
}

void FillNodesGrid(Grid* grid, const SystemModel& model)
{
    const SystemRecord& system = model.activeSystems[SystemModel::IsValidSystem(model.currentSystem) ? model.currentSystem : 0];
    if (grid->RowCount() != kNodesPerSystem)
        grid->SetRowCount(kNodesPerSystem);
    for (int i = 0; i < kNodesPerSystem; ++i)
        grid->SetCells(0, i, NodeGridText(system, i));
    grid->viewport()->update();
}

NodeColumn::NodeColumn(NodeGridKind kind, Panel* panel, Workspace& workspace, Navigator& nav, NodeColumnHooks hooks)
    : kind(kind), panel(panel), model_(workspace.model), tables_(workspace.tables), nav_(nav), hooks_(std::move(hooks))
{
    const NodesPage& page = PageOf(kind);
    auto* row = new QHBoxLayout(panel);
    // The tab keeps the margins around its pages.
    row->setContentsMargins(0, 0, 0, 0);
    QWidget* holder = panel;
    if (kind == NodeGridKind::Dispensers) {
        // The page's system detail view; its toggle belongs to the page.
        systemPullDown = new QFrame(panel);
        systemPullDown->setObjectName("PanelDispensersSystemPullDown");
        holder = systemPullDown;
        row->addWidget(holder);
    }
    column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    if (holder == panel)
        row->addLayout(column);
    else
        holder->setLayout(column);

    if (kind == NodeGridKind::Cost || kind == NodeGridKind::Pricing) {
        auto* line = new QHBoxLayout;
        const bool cost = kind == NodeGridKind::Cost;
        nodeNumber = MakeNodeLabel(cost ? "LabelSetupCostPOPNumber" : "LabelSetupPricingPODNumber", holder);
        nodeName = MakeNodeLabel(cost ? "LabelSetupCostPOPName" : "LabelSetupPricingPODName", holder);
        line->addWidget(new QLabel(cost ? "POP:" : "POD:", holder));
        line->addWidget(nodeNumber);
        line->addWidget(nodeName, 1);
        column->addLayout(line);
    }

    pulldown = new QComboBox(holder);
    pulldown->setObjectName(page.pulldownName);
    pulldown->hide();
    column->addWidget(pulldown);

    grid = MakeNodesGrid(holder, page.gridName);
    column->addWidget(grid);
    column->addStretch(1);
    row->addStretch(1);
}

bool NodeColumn::EnterNodesPage()
{
    const NodesPage& page = PageOf(kind);
    if (!nav_.EnterPanelPage(page.pageId))
        return false;
    // The setup pages show the setup copy: after a retry on the systems panel opened the link
    // (and pointed the pages at the live copy), they go offline as leaving the Online pages does.
    if (!model_.offlineMode && (model_.activeSystems != model_.systems || hooks_.linkOpen()))
        hooks_.goOffline();
    if (tables_.LoadSystemNodeArrays(model_.currentSystem) != 0)
        TellFilesNotLoaded(tables_);
    FillSystemPulldown(pulldown, model_);
    EstablishNodeSelection(model_, tables_, page.dropsNonPop);
    FillNodesGrid(grid, model_);
    ShowSelectedNode();
    return true;
}

void NodeColumn::ShowSelectedNode()
{
    // The cursor is on the node the page shows, so that Return edits that node. A choice that the
    // refill took another node for (a POD whose POP is the controller) keeps its row, so that the
    // keys go on from where the user is, or Down would come back to it for ever.
    int row = grid->currentRow();
    const bool chosen = row >= 0 && row == std::exchange(movedTo_, -1);
    if (!chosen)
        row = ShownNodeRow(kind, model_);
    // Qt's own move: the grid's select handler is for the user's choices.
    if (row >= 0 && row != grid->currentRow())
        grid->setCurrentCell(row, 0);
}

void NodeColumn::RefillNodesPage()
{
    // A modal box in between may have sent the user to another page.
    if (panel->isHidden())
        return;
    nav_.SetCurrentPage(kSetupRefreshPage);
    hooks_.enterPage();
}

bool NodeColumn::TableWritten(int result)
{
    if (TableWriteSucceeded(result))
        return true;
    // The page's entry loads the node's tables again from their files and fills the page from them.
    QTimer::singleShot(0, panel, [this] { RefillNodesPage(); });
    return false;
}

void NodeColumn::SelectCell(int row, bool& canSelect)
{
    const NodeRowChoice choice = SelectNodeRow(kind, model_, tables_, row);
    canSelect = choice.canSelect;
    const bool popChanged = model_.selectedPop != choice.oldPop, podChanged = model_.selectedPod != choice.oldPod;
    if (popChanged || podChanged)
        grid->viewport()->update();
    const SystemRecord& system = model_.activeSystems[model_.currentSystem];
    auto name = [&](int node) { return node >= 0 ? FromCp1252(RecordText(system.nodes[node].name)) : QString(); };
    auto number = [](int node) { return node >= 0 ? QString::number(node + 1) : QString(); };
    const int shown = kind == NodeGridKind::Cost ? model_.selectedPop : model_.selectedPod;
    if (nodeNumber && (kind == NodeGridKind::Cost ? popChanged : podChanged)) {
        nodeNumber->setText(number(shown));
        nodeName->setText(name(shown));
    }
    // Out of the grid's own event: the refill moves the grid, and a box is a modal loop.
    if (choice.refill) {
        movedTo_ = row;
        QTimer::singleShot(0, panel, [this] { RefillNodesPage(); });
    }
    else if (choice.noPodForPop)
        QTimer::singleShot(0, panel, [this] { hooks_.noPodForPop(); });
    else if (choice.noPopForPod)
        QTimer::singleShot(0, panel, [this, row] { hooks_.noPopForPod(row); });
}

bool NodeColumn::EditNodeRow(int row, NodeEditor& editor)
{
    if (!SystemModel::IsWorkingNode(row) || !SystemModel::IsValidSystem(model_.currentSystem))
        return false;
    const char before = model_.activeSystems[model_.currentSystem].nodeSlots[row].type;
    // Anything but 0 is an editor that changed nothing.
    if (editor.EditNode(row, kind == NodeGridKind::PumpRoom ? kNodePop : kNodePod) != 0)
        return false;
    return SelectAddedNode(kind, model_, row, before);
}

void NodeColumn::GetCellColor(int row, Grid::CellColors& colors)
{
    switch (NodeGridRowMark(kind, model_.activeSystems[model_.currentSystem], row, model_.selectedPop,
                            model_.selectedPod)) {
    case NodeRowMark::SelectedPop: colors.background = kSelectedPopRow; break;
    case NodeRowMark::SelectedPod: colors.background = kSelectedPodRow; break;
    case NodeRowMark::ConnectedPod: colors.background = kConnectedPodRow; break;
    case NodeRowMark::None: break;
    }
}

void NodeColumn::PulldownChange()
{
    const int index = pulldown->currentIndex();
    if (index < 0 || index >= model_.numberOfCCPs || index >= kMaxSystems)
        return;
    model_.currentSystem = index;
    model_.selectedPop = -1;
    model_.selectedPod = -1;
    if (kind == NodeGridKind::Dispensers)
        model_.dispensersSubPage = -model_.dispensersSubPage;
    QTimer::singleShot(0, panel, [this] { RefillNodesPage(); });
}
