/*
 * Runs the modal Node dialog in two modes: editing one node (number, name, maximum pumps,
 * connection) or copying a node to others chosen in a check-box grid. ArrangeForCopy hides the
 * edit fields, fills the grid and sets nodeType, which ShowLayout uses to show either the POP or
 * the POD copy options and the matching height. FormShow resets deleteRequested on each showing
 * and, in edit mode, refills the name from the node number typed. Callers read CopyOptions and
 * deleteRequested after the dialog ends.
 */
#include "setup/ui/SystemEditUnit.h"

#include "link/NodeSelection.h"
#include "link/ui/SelectNodesUnit.h"
#include "platform/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "setup/NodeCopy.h"
#include "store/NodeEdits.h"
#include "store/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

LazyDialog<TSystemEditForm> SystemEditForm;

namespace {

// Background of grid rows whose check box is ticked.
const QColor kInfoBackground(255, 255, 225);
// Least fixed width of the dialog; wider copy options raise it.
constexpr int kDialogWidth = 460;

// Truncates toward zero: 344 at scale 1.25 gives 430, and 416 at scale 1.1 gives 457.6, which
// becomes 457.
int ScaledHeight(int pixels, float scale) { return int(std::trunc(pixels * double(scale))); }

QCheckBox* AddOption(QGridLayout* grid, QWidget* panel, QCheckBox*& box, const char* name, const char* caption,
                     int row, int col)
{
    box = new QCheckBox(caption, panel);
    box->setObjectName(name);
    // Every copy option starts ticked.
    box->setChecked(true);
    grid->addWidget(box, row, col);
    return box;
}

QGridLayout* OptionsGrid(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(2);
    return grid;
}

} // namespace

void SetEditColour(QLineEdit* edit, QPalette::ColorRole role)
{
    SetFieldColours(edit, QApplication::palette(), role);
}

TSystemEditForm::TSystemEditForm(QWidget* parent, const Workspace& workspace)
    : QDialog(parent), workspace_(workspace)
{
    setObjectName("SystemEditForm");
    setWindowTitle("Node");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName("LabelMessage");
    LabelMessage->setAlignment(Qt::AlignCenter);
    QFont bold = LabelMessage->font();
    bold.setBold(true);
    LabelMessage->setFont(bold);
    layout->addWidget(LabelMessage);

    auto* fields = new QGridLayout;
    // Only the field column grows, so the labels keep their width.
    fields->setColumnStretch(1, 1);
    auto addField = [&](QLabel*& label, const char* labelName, const char* caption, QWidget* field, int row) {
        label = new QLabel(caption, this);
        label->setObjectName(labelName);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
    };
    EditNode = new QLineEdit(this);
    EditNode->setObjectName("EditNode");
    // At most two characters, enough for a two-digit node number.
    EditNode->setMaxLength(2);
    EditNode->setMaximumWidth(50);
    addField(LabelNode, "LabelNode", "Node #", EditNode, 0);
    EditName = new QLineEdit(this);
    EditName->setObjectName("EditName");
    EditName->setMaxLength(kNodeNameKept);
    addField(LabelName, "LabelName", "Name", EditName, 1);
    EditMaxPump = new QLineEdit(this);
    EditMaxPump->setObjectName("EditMaxPump");
    EditMaxPump->setMaxLength(30);
    EditMaxPump->setMaximumWidth(80);
    addField(LabelMaxPump, "LabelMaxPump", "Max # of Pumps", EditMaxPump, 2);
    ComboBoxConnectedTo = new QComboBox(this);
    ComboBoxConnectedTo->setObjectName("ComboBoxConnectedTo");
    addField(LabelConnectedTo, "LabelConnectedTo", "Connected to:", ComboBoxConnectedTo, 3);
    layout->addLayout(fields);
    // Each change to the node number looks the name up again, clearing it when the number names no
    // matching node.
    connect(EditNode, &QLineEdit::textChanged, this, [this] { EditNodeChange(); });

    AdvStringGridNodes = NewNodeListGrid(this);
    Grid* g = AdvStringGridNodes;
    g->onClickCell = [this](int c, int r) { AdvStringGridNodesClickCell(c, r); };
    // Only the background of the colours is handed on; any other colour fields are left as the
    // grid set them.
    g->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridNodesGetCellColor(c, r, colors.background);
    };
    // The grid stays hidden until ArrangeForCopy shows it.
    g->hide();
    layout->addWidget(g, 1);
    layout->addStretch(0);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    SelectAll1 = PopupMenu1->addAction("Select All Used");
    SelectAll1->setObjectName("SelectAll1");
    // The action is added to the grid as well as the menu, so Ctrl+A works while the grid or a
    // child has the focus, without opening the menu.
    SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    SelectAll1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    g->addAction(SelectAll1);
    SelectNone1 = PopupMenu1->addAction("Select None");
    SelectNone1->setObjectName("SelectNone1");
    connect(SelectAll1, &QAction::triggered, this, [this] { SelectAll1Click(); });
    connect(SelectNone1, &QAction::triggered, this, [this] { SelectNone1Click(); });
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the request comes in viewport coordinates, so the point is mapped from the
    // viewport to place the menu under the mouse.
    connect(g, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->exec(AdvStringGridNodes->viewport()->mapToGlobal(at)); });

    PanelPOPAdvanced = new QWidget(this);
    PanelPOPAdvanced->setObjectName("PanelPOPAdvanced");
    QGridLayout* pop = OptionsGrid(PanelPOPAdvanced);
    AddOption(pop, PanelPOPAdvanced, CheckBoxBrands, "CheckBoxBrands", "Copy Pump Brands", 0, 0);
    AddOption(pop, PanelPOPAdvanced, CheckBoxSizes, "CheckBoxSizes", "Copy Sizes", 0, 1);
    AddOption(pop, PanelPOPAdvanced, CheckBoxCosts, "CheckBoxCosts", "Copy Costs", 1, 0);
    AddOption(pop, PanelPOPAdvanced, CheckBoxPumpMax, "CheckBoxPumpMax", "Copy Pump Max", 1, 1)->hide();
    PanelPOPAdvanced->hide();
    layout->addWidget(PanelPOPAdvanced);

    PanelPODAdvanced = new QWidget(this);
    PanelPODAdvanced->setObjectName("PanelPODAdvanced");
    QGridLayout* pod = OptionsGrid(PanelPODAdvanced);
    AddOption(pod, PanelPODAdvanced, CheckBoxPumps, "CheckBoxPumps", "Copy Pumps", 0, 0);
    AddOption(pod, PanelPODAdvanced, CheckBoxSolenoids, "CheckBoxSolenoids", "Copy Solenoids", 1, 0);
    AddOption(pod, PanelPODAdvanced, CheckBoxPLUs, "CheckBoxPLUs", "Copy PLUs", 2, 0);
    AddOption(pod, PanelPODAdvanced, CheckBoxPourStyles, "CheckBoxPourStyles", "Copy Pour Styles", 0, 1);
    AddOption(pod, PanelPODAdvanced, CheckBoxPourTimes, "CheckBoxPourTimes", "Copy Pour Times", 1, 1);
    AddOption(pod, PanelPODAdvanced, CheckBoxButtonGroups, "CheckBoxButtonGroups", "Copy Button Groups", 2, 1);
    AddOption(pod, PanelPODAdvanced, CheckBoxCocktails, "CheckBoxCocktails", "Copy Cocktails", 0, 2);
    AddOption(pod, PanelPODAdvanced, CheckBoxPriceStyles, "CheckBoxPriceStyles", "Copy Price Styles", 1, 2);
    AddOption(pod, PanelPODAdvanced, CheckBoxConnectedPOP, "CheckBoxConnectedPOP", "Copy POP Connection", 2, 2);
    PanelPODAdvanced->hide();
    layout->addWidget(PanelPODAdvanced);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](QPushButton*& button, const char* name, const char* caption) {
        button = new QPushButton(caption, this);
        button->setObjectName(name);
        buttons->addWidget(button);
    };
    addButton(ButtonAdvanced, "ButtonAdvanced", "Advanced >>");
    buttons->addStretch(1);
    addButton(ButtonDeleteNode, "ButtonDeleteNode", "Delete Node");
    addButton(ButtonSave, "ButtonSave", "Save");
    addButton(ButtonCancel, "ButtonCancel", "Cancel");
    ButtonSave->setDefault(true);
    layout->addLayout(buttons);
    connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Delete sets the flag and then accepts, so the caller sees an accepted dialog with
    // deleteRequested at 1.
    connect(ButtonDeleteNode, &QPushButton::clicked, this, [this] {
        ButtonDeleteNodeClick();
        accept();
    });
    connect(ButtonAdvanced, &QPushButton::clicked, this, [this] { ButtonAdvancedClick(); });

    // The three columns of a POD's copy options are wider than the dialog in some fonts.
    const int options = std::max(PanelPOPAdvanced->sizeHint().width(), PanelPODAdvanced->sizeHint().width());
    const QMargins margins = layout->contentsMargins();
    setFixedWidth(std::max(kDialogWidth, options + margins.left() + margins.right()));
    // The dialog starts in the simple layout's height.
    setFixedHeight(SimpleHeight());
}

int TSystemEditForm::SimpleHeight() const { return ScaledHeight(344, workspace_.screenScale); }
int TSystemEditForm::AdvancedHeight() const { return ScaledHeight(416, workspace_.screenScale); }

void TSystemEditForm::ShowLayout()
{
    // Any nodeType other than POP gets the POD options.
    QWidget* own = nodeType == kNodePop ? PanelPOPAdvanced : PanelPODAdvanced;
    QWidget* other = own == PanelPOPAdvanced ? PanelPODAdvanced : PanelPOPAdvanced;
    // The other kind's panel is hidden, so a dialog reused for a different kind never shows both
    // panels.
    other->hide();
    own->setVisible(advancedLayout);
    ButtonAdvanced->setText(advancedLayout ? "<< Simple" : "Advanced >>");
    setFixedHeight(advancedLayout ? AdvancedHeight() : SimpleHeight());
}

void TSystemEditForm::ButtonAdvancedClick()
{
    advancedLayout = !advancedLayout;
    ShowLayout();
}

void TSystemEditForm::FormShow()
{
    deleteRequested = 0;
    // A hidden node box means copy mode: there is no name to look up and no field to focus.
    if (EditNode->isHidden())
        return;
    // When reshowing, the name is not refilled, so what was typed before stays.
    if (!reshowing)
        EditNodeChange();
    (EditNode->isReadOnly() ? EditName : EditNode)->setFocus();
}

void TSystemEditForm::ButtonDeleteNodeClick() { deleteRequested = 1; }

void TSystemEditForm::EditNodeChange()
{
    const int k = NodeCountFromText(EditNode->text());
    const SystemModel& model = workspace_.model;
    // A number outside 1..kNodesPerSystem, or no valid current system, clears the name.
    if (k < 1 || k > kNodesPerSystem || !SystemModel::IsValidSystem(model.currentSystem)) {
        EditName->clear();
        return;
    }
    const SystemRecord& system = model.systems[model.currentSystem];
    // The number is 1-based: "3" reads slot and node index 2, and the name shows only when that
    // slot holds a node of this dialog's kind, so a POD in slot 3 clears the name of a POP being
    // edited.
    if (system.nodeSlots[k - 1].type == char(nodeType))
        EditName->setText(FromCp1252(RecordText(system.nodes[k - 1].name)));
    else
        EditName->clear();
}

void TSystemEditForm::FillNodeSelectGrid(int sourceSystem, int sourceNode, int32_t filter)
{
    // The filter bits choose which kinds of node rows are listed.
    std::vector<NodeListRow> rows = NodeListRows(workspace_.model, filter);
    // The controller's slot is no target, whatever a damaged systems.db says it holds.
    std::erase_if(rows, [&](const NodeListRow& r) {
        // Removes the source node itself and the controller's slot in every system.
        return (r.system == sourceSystem && r.node == sourceNode) || r.node == kControllerIndex;
    });
    FillNodeListGrid(AdvStringGridNodes, rows);
}

// A click in any column toggles the row's check box.
void TSystemEditForm::AdvStringGridNodesClickCell(int, int row) { ToggleNodeListRow(AdvStringGridNodes, row); }

void TSystemEditForm::AdvStringGridNodesGetCellColor(int, int row, QColor& background)
{
    if (AdvStringGridNodes->CheckBoxState(0, row))
        background = kInfoBackground;
}

void TSystemEditForm::SelectAll1Click()
{
    Grid* g = AdvStringGridNodes;
    for (int r = 0; r < g->RowCount(); ++r)
        if (g->HasCheckBox(0, r) && g->Objects(3, r) != kNodeEmpty)
            g->SetCheckBoxState(0, r, true);
    // Repaints so the row colours follow the new check states.
    g->viewport()->update();
}

void TSystemEditForm::SelectNone1Click()
{
    Grid* g = AdvStringGridNodes;
    for (int r = 0; r < g->RowCount(); ++r)
        if (g->HasCheckBox(0, r))
            g->SetCheckBoxState(0, r, false);
    g->viewport()->update();
}

void TSystemEditForm::ArrangeForCopy(int sourceSystem, int sourceNode, char kind)
{
    // The number shown is 1-based: source node 4 appears as "#5".
    const QString a = QString::number(sourceNode + 1);
    for (QWidget* w : std::initializer_list<QWidget*>{EditName, LabelName, EditNode, LabelNode, ButtonDeleteNode,
                                                      ComboBoxConnectedTo, LabelConnectedTo, EditMaxPump, LabelMaxPump})
        w->hide();
    AdvStringGridNodes->show();
    setWindowTitle("Copying node #" + a + "...");
    LabelMessage->setText("Copy node #" + a + " to:");
    EditName->clear();
    EditNode->clear();
    EditNode->setReadOnly(false);
    SetEditColour(EditNode, QPalette::Base);
    // A POD source lists PODs and empty slots; any other kind lists POPs and empty slots.
    FillNodeSelectGrid(sourceSystem, sourceNode, kind == kNodePod ? nodeFilterPod | nodeFilterEmpty
                                                                  : nodeFilterPop | nodeFilterEmpty);
    // Set before ShowLayout, which picks the option panel by it.
    nodeType = kind;
    ButtonAdvanced->show();
    ShowLayout();
}

NodeCopyOptions TSystemEditForm::CopyOptions() const
{
    // All option boxes are read whichever panel is shown, so the hidden kind's options come back
    // as they were last left.
    NodeCopyOptions o;
    o.copyPumpBrands = CheckBoxBrands->isChecked();
    o.copySizes = CheckBoxSizes->isChecked();
    o.copyCosts = CheckBoxCosts->isChecked();
    o.copyPumps = CheckBoxPumps->isChecked();
    o.copySolenoids = CheckBoxSolenoids->isChecked();
    o.copyPLUs = CheckBoxPLUs->isChecked();
    o.copyPourStyles = CheckBoxPourStyles->isChecked();
    o.copyButtonGroups = CheckBoxButtonGroups->isChecked();
    o.copyCocktails = CheckBoxCocktails->isChecked();
    o.copyPriceStyles = CheckBoxPriceStyles->isChecked();
    o.copyPopConnection = CheckBoxConnectedPOP->isChecked();
    o.copyPourTimes = CheckBoxPourTimes->isChecked();
    return o;
}
