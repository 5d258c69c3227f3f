/*
 * Lists the nodes that NodeListRows gives for the workspace's model and a type filter, one row
 * each with a check box, and hands back the ticked ones as a NodeSelection. ChooseNodes drives it:
 * it sets the filter, prompt and cancelled flag on the global form, refills it through FormShow,
 * then runs it modally. A click on any cell toggles its row, and ticked rows get a pale
 * background. Continue copies the ticked rows into selection; Cancel and Escape leave cancelled at
 * 1.
 */
#include "link/ui/SelectNodesUnit.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "store/Workspace.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Shared by every caller of ChooseNodes, which answers false while it is null.
TSelectNodesForm* SelectNodesForm = nullptr;

namespace {
const QColor kInfoBackground(255, 255, 225);
const char* const kDefaultNote = "Select nodes from the list below...";
} // namespace

TSelectNodesForm::TSelectNodesForm(QWidget* parent, const Workspace& workspace)
    : QDialog(parent), workspace_(workspace)
{
    setObjectName("SelectNodesForm");
    setWindowTitle("Select Nodes");
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    LabelNote = new QLabel(kDefaultNote, this);
    LabelNote->setObjectName("LabelNote");
    LabelNote->setWordWrap(true);
    layout->addWidget(LabelNote);

    AdvStringGridNodes = NewNodeListGrid(this);
    AdvStringGridNodes->setMinimumSize(440, 320);
    AdvStringGridNodes->onClickCell = [this](int c, int r) { AdvStringGridNodesClickCell(c, r); };
    AdvStringGridNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridNodesGetCellColor(c, r, colors.background);
    };
    layout->addWidget(AdvStringGridNodes, 1);

    SelectAll1 = new QAction("Select All", this);
    SelectAll1->setObjectName("SelectAll1");
    // The action is added to the dialog below with a window context, so Ctrl+A ticks every row
    // wherever the focus is.
    SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    SelectAll1->setShortcutContext(Qt::WindowShortcut);
    SelectNone1 = new QAction("Select None", this);
    SelectNone1->setObjectName("SelectNone1");
    addAction(SelectAll1);
    connect(SelectAll1, &QAction::triggered, this, [this] { SelectAll1Click(); });
    connect(SelectNone1, &QAction::triggered, this, [this] { SelectNone1Click(); });
    AdvStringGridNodes->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built on each request and does not own the actions. The position arrives in
    // viewport coordinates, which is why the viewport maps it.
    connect(AdvStringGridNodes, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(SelectAll1);
        menu.addAction(SelectNone1);
        menu.exec(AdvStringGridNodes->viewport()->mapToGlobal(at));
    });

    auto* buttons = new QHBoxLayout;
    ButtonCancel = new QPushButton("Cancel", this);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonContinue = new QPushButton("Continue >>", this);
    ButtonContinue->setObjectName("ButtonContinue");
    ButtonContinue->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonContinue);
    layout->addLayout(buttons);
    connect(ButtonContinue, &QPushButton::clicked, this, [this] { ButtonContinueClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
}

// The selection is cleared first because TickedNodeListRows only adds marks; without this, nodes
// chosen in an earlier run would come back.
void TSelectNodesForm::FormShow()
{
    selection.Clear();
    FillNodeList(nodeTypeFilter);
}

Grid* NewNodeListGrid(QWidget* parent)
{
    auto* g = new Grid(4, 1, parent);
    g->setObjectName("AdvStringGridNodes");
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->editingEnabled = false;
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    return g;
}

void FillNodeListGrid(Grid* g, const std::vector<NodeListRow>& rows)
{
    g->ClearCells();
    // An empty list still gets one row, which has no check box, so ToggleNodeListRow passes over
    // it.
    g->SetRowCount(std::max<int>(1, int(rows.size())));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i);
        const NodeListRow& row = rows[i];
        g->AddCheckBox(0, r, false);
        // The whole row toggles on a click; the box itself must not toggle a second time.
        if (QTableWidgetItem* it = g->item(r, 0))
            it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
        g->SetCells(1, r, row.systemText);
        // Objects are stored one higher and TickedNodeListRows subtracts it again: system 0, node
        // 5 is kept as 1 and 6 and comes back as chosen[0][5].
        g->SetObjects(1, r, row.system + 1);
        g->SetCells(2, r, row.nodeText);
        g->SetObjects(2, r, row.node + 1);
        g->SetCells(3, r, row.typeText);
        g->SetObjects(3, r, row.type);
    }
    g->viewport()->update();
}

void ToggleNodeListRow(Grid* g, int row)
{
    // Out-of-range rows and rows without a box, such as the blank row of an empty list, are left
    // alone.
    if (row < 0 || row >= g->RowCount() || !g->HasCheckBox(0, row))
        return;
    g->SetCheckBoxState(0, row, !g->CheckBoxState(0, row));
    g->viewport()->update();
}

void TickedNodeListRows(const Grid* g, NodeSelection& selection)
{
    for (int r = 0; r < g->RowCount(); ++r) {
        const int system = g->Objects(1, r), node = g->Objects(2, r);
        // A row counts only when its box is ticked and both objects lie in 1..kMaxSystems and
        // 1..kNodesPerSystem. Marks already set in selection are kept.
        if (g->CheckBoxState(0, r) && system > 0 && system <= kMaxSystems && node > 0 && node <= kNodesPerSystem)
            selection.chosen[system - 1][node - 1] = 1;
    }
}

void TSelectNodesForm::FillNodeList(int32_t filter)
{
    FillNodeListGrid(AdvStringGridNodes, NodeListRows(workspace_.model, filter));
}

void TSelectNodesForm::AdvStringGridNodesClickCell(int, int row) { ToggleNodeListRow(AdvStringGridNodes, row); }

void TSelectNodesForm::AdvStringGridNodesGetCellColor(int, int row, QColor& background)
{
    if (AdvStringGridNodes->CheckBoxState(0, row))
        background = kInfoBackground;
}

void TSelectNodesForm::TickAll(bool ticked)
{
    Grid* g = AdvStringGridNodes;
    for (int r = 0; r < g->RowCount(); ++r)
        g->SetCheckBoxState(0, r, ticked);
    g->viewport()->update();
}

void TSelectNodesForm::SelectAll1Click() { TickAll(true); }
void TSelectNodesForm::SelectNone1Click() { TickAll(false); }

void TSelectNodesForm::ButtonContinueClick()
{
    // The ticked rows are gathered before accept. cancelled is cleared because ChooseNodes checks
    // it as well as the dialog result.
    TickedNodeListRows(AdvStringGridNodes, selection);
    cancelled = 0;
    accept();
}

void TSelectNodesForm::ButtonCancelClick()
{
    cancelled = 1;
    // The base reject is called directly: the override below calls back into this method, so going
    // through it would loop.
    QDialog::reject();
}

void TSelectNodesForm::reject() { ButtonCancelClick(); }

bool ChooseNodes(const QString& prompt, int32_t filter, NodeSelection& selection)
{
    if (!SelectNodesForm)
        return false;
    SelectNodesForm->nodeTypeFilter = filter;
    SelectNodesForm->LabelNote->setText(prompt);
    // Preset to cancelled, so any way out other than Continue counts as a refusal.
    SelectNodesForm->cancelled = 1;
    // Filled before it is shown, so that the list is there for whoever answers it.
    SelectNodesForm->FormShow();
    if (ShowModalDialog(SelectNodesForm) != QDialog::Accepted || SelectNodesForm->cancelled)
        return false;
    // The whole selection replaces the caller's; on false the caller's is left as it was.
    selection = SelectNodesForm->selection;
    return true;
}
