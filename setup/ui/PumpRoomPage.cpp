// The Pump Room page: which brand each pump of the selected POP pours, the brands its PODs pour
// without a pump of it, and which of those go through a Spoutrix spout.
#include "setup/ui/PumpRoomPage.h"

#include "platform/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "reports/ui/SetupPrintouts.h"
#include "setup/ui/NodeEditor.h"
#include "setup/ui/SetupTab.h"
#include "setup/ui/StartButtonUnit.h"
#include "setup/ui/SystemEditUnit.h"
#include "store/Workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kDeleteKey = 46;
const QColor kNullPumpText(0, 0, 255);
const QColor kSpoutPumpText(255, 0, 255);

// The grid's key presses that the page handles itself.
class KeyDownFilter : public QObject {
public:
    // The filter is created with the pumps grid as its QObject parent, so it lives as long as that
    // grid; onKey receives kDeleteKey for the Delete key.
    KeyDownFilter(QObject* parent, std::function<void(int key)> onKey) : QObject(parent), onKey_(std::move(onKey)) {}

protected:
    // Only a Delete key press is taken here and consumed by returning true, so the grid's own
    // Delete handling never runs; every other event goes on to the grid as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            onKey_(kDeleteKey);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int key)> onKey_;
};

// Creates a word-wrapping label owned by `parent`, used for the page's help texts so that long
// sentences break instead of widening their column.
QLabel* WrappedText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The node column is given PanelSetupPumpRoomEnter as its first hook, the two link hooks taken
// from `link`, and two empty hooks.
PumpRoomPage::PumpRoomPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, NodeColumnHooks link, Navigator& nav,
                           SetupTab& setupTab, NodeEditor& nodes, SetupPrintouts& printouts)
    : Panel("PanelSetupPumpRoom", tab), model_(workspace.model), tables_(workspace.tables), setupTab_(setupTab),
      nodeEditor_(nodes), printouts_(printouts),
      nodes_(NodeGridKind::PumpRoom, this, workspace, nav,
             {[this] { PanelSetupPumpRoomEnter(); }, std::move(link.linkOpen), std::move(link.goOffline), {}, {}})
{
    // The page stays hidden until it is shown among the other pages of `pages`; onEnter refills it
    // each time it is entered.
    hide();
    onEnter = [this] { PanelSetupPumpRoomEnter(); };
    pages->addWidget(this);
    Build();
}

void PumpRoomPage::Build()
{
    // The node grid and system pulldown belong to nodes_, which is built in the initializer list,
    // so Build can only run after it; the page keeps them under its own names and routes their
    // events to its handlers.
    AdvStringGridSetupPumpRoomNodes = nodes_.grid;
    ComboBoxPumpRoomSystem = nodes_.pulldown;
    // QComboBox::activated fires only on a user's choice, so filling the pulldown from code does
    // not switch systems.
    connect(ComboBoxPumpRoomSystem, &QComboBox::activated, this, [this](int) { ComboBoxPumpRoomSystemChange(); });
    AdvStringGridSetupPumpRoomNodes->onSelectCell = [this](int c, int r, bool& can) {
        AdvStringGridSetupPumpRoomNodesSelectCell(c, r, can);
    };
    AdvStringGridSetupPumpRoomNodes->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        AdvStringGridSetupPumpRoomNodesGetCellColor(c, r, colors);
    };
    AdvStringGridSetupPumpRoomNodes->onDblClickCell = [this](int c, int r) { AdvStringGridSetupPumpRoomNodesDblClickCell(c, r); };

    Panel* panel = this;
    // The middle column is inserted at index 1 of the panel's row layout with stretch 1, so it
    // takes the width the node column leaves.
    auto* row = qobject_cast<QHBoxLayout*>(panel->layout());
    {
        QVBoxLayout* nodes = nodes_.column;
        QLabel* help = WrappedText("Select existing POP or double-click on any node to create a new POP", panel);
        // The help text is held to the node grid's width so that its wrapping cannot widen the
        // node column.
        help->setFixedWidth(AdvStringGridSetupPumpRoomNodes->width());
        nodes->insertWidget(0, help);
    }

    auto* column = new QVBoxLayout;
    row->insertLayout(1, column, 1);
    auto* title = new QLabel("Pump Room Setup", panel);
    title->setObjectName("LabelPumpRoomTitle");
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title is 1.4 times the label's default size: a 9-point font becomes 12.6 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* popLine = new QHBoxLayout;
    // The lambda captures popLine by reference, so each label it creates is appended to the POP
    // line in call order: number first, then name.
    auto boldLabel = [&](QLabel*& label, const char* name) {
        label = new QLabel(panel);
        label->setObjectName(name);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        popLine->addWidget(label);
    };
    popLine->addWidget(new QLabel("POP:", panel));
    boldLabel(LabelPumpRoomPOPNumber, "LabelPumpRoomPOPNumber");
    boldLabel(LabelPumpRoomPOPName, "LabelPumpRoomPOPName");
    popLine->addStretch(1);
    column->addLayout(popLine);
    column->addWidget(WrappedText("Enter brands in order of pump", panel));

    auto* body = new QHBoxLayout;
    column->addLayout(body, 1);
    StringGridPumpRoomPumps = new Grid(2, 1, panel);
    Grid* pumps = StringGridPumpRoomPumps;
    pumps->setObjectName("StringGridPumpRoomPumps");
    // Row 0 is the fixed header, so data rows start at 1, which is why the handlers below reject
    // any row below 1.
    pumps->SetFixedRows(1);
    pumps->SetFixedCols(0);
    pumps->SetCells(0, 0, "Pump");
    pumps->SetCells(1, 0, "Name");
    // With the scroll bar always shown, the viewport keeps one width whether or not the pump rows
    // fill the grid.
    pumps->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for a long brand from the start, so that typing one does not move the page.
    pumps->setMinimumWidth(340);
    pumps->onCanEditCell = [this](int c, int r, bool& can) { StringGridPumpRoomPumpsCanEditCell(c, r, can); };
    pumps->onSelectCell = [this](int c, int r, bool& can) { StringGridPumpRoomPumpsSelectCell(c, r, can); };
    pumps->onGetEditorType = [this](int c, int r, Grid::EditorType& type) {
        StringGridPumpRoomPumpsGetEditorType(c, r, type);
    };
    pumps->onComboChange = [this](int c, int r, int index) { StringGridPumpRoomPumpsComboObjectChange(c, r, index); };
    pumps->onCellValidate = [this](int c, int r, QString& value, bool& valid) {
        StringGridPumpRoomPumpsCellValidate(c, r, value, valid);
    };
    pumps->onGetCellColor = [this](int c, int r, Grid::CellColors& colors) {
        StringGridPumpRoomPumpsGetCellColor(c, r, colors);
    };
    // The Delete key reaches StringGridPumpRoomPumpsKeyDown before the grid itself can act on it.
    pumps->installEventFilter(new KeyDownFilter(pumps, [this](int key) { StringGridPumpRoomPumpsKeyDown(key); }));
    // Return stores the brand typed and goes on to the next pump's, so that brands are typed
    // pump after pump.
    pumps->onReturnKey = [pumps](int col, int row) {
        // Only the name column moves on; Return in any other column leaves the cursor where it is.
        if (col != 1)
            return;
        // Rows hidden by "Display Used Pumps Only" are skipped: Return on row 3 with row 4 hidden
        // lands on row 5; with no visible row below, the cursor stays put.
        for (int r = row + 1; r < pumps->RowCount(); ++r)
            if (!pumps->IsRowHidden(r)) {
                pumps->SetCurrentCell(1, r);
                pumps->scrollTo(pumps->model()->index(r, 1));
                return;
            }
    };
    body->addWidget(pumps);
    // A brand still in its editor when the page is left or the window closes is stored too.
    panel->onExit = [pumps] { pumps->CommitEditor(); };

    // Both items start disabled; PopupMenuSpoutrixPopup enables and checks them for the current
    // row each time the menu opens.
    PopupMenuSpoutrix = new QMenu(this);
    PopupMenuSpoutrix->setObjectName("PopupMenuSpoutrix");
    auto item = [&](QAction*& action, const char* name, const char* text, void (PumpRoomPage::*click)()) {
        action = PopupMenuSpoutrix->addAction(text);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setEnabled(false);
        // Each menu item calls its member function through the pointer passed to `item`, so both
        // items share this one connection pattern.
        connect(action, &QAction::triggered, this, [this, click] { (this->*click)(); });
    };
    item(SpoutrixBrand1, "SpoutrixBrand1", "Spoutrix Spout", &PumpRoomPage::SpoutrixBrand1Click);
    item(StandardBrand1, "StandardBrand1", "Standard Brand", &PumpRoomPage::StandardBrand1Click);
    StandardBrand1->setChecked(true);
    // aboutToShow runs before the menu appears, so the enabled and checked states always reflect
    // the row selected just before.
    connect(PopupMenuSpoutrix, &QMenu::aboutToShow, this, [this] { PopupMenuSpoutrixPopup(); });
    pumps->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pumps, &QWidget::customContextMenuRequested, this, [this, pumps](const QPoint& pos) {
        const QModelIndex at = pumps->indexAt(pos);
        // MouseDown first moves the current cell to the clicked row, and only then is the menu
        // shown; PopupMenuSpoutrixPopup reads pumps->Row(), so reversing these steps would
        // describe the previous row. A click outside any row, on the header or without a working
        // POP shows no menu.
        if (StringGridPumpRoomPumpsMouseDown(at.isValid() ? at.row() : -1))
            PopupMenuSpoutrix->exec(pumps->viewport()->mapToGlobal(pos));
    });

    auto* side = new QVBoxLayout;
    body->addLayout(side, 1);
    auto check = [&](QCheckBox*& box, const char* name, const char* text, bool checked, void (PumpRoomPage::*click)()) {
        box = new QCheckBox(text, panel);
        box->setObjectName(name);
        // The box is checked before its toggled signal is connected, so setting its initial state
        // does not trigger a refill.
        box->setChecked(checked);
        connect(box, &QCheckBox::toggled, this, [this, click] { (this->*click)(); });
        side->addWidget(box);
    };
    check(CheckBoxSetupPumpRoomPumpBrands, "CheckBoxSetupPumpRoomPumpBrands", "Pump Brands", true,
          &PumpRoomPage::CheckBoxSetupPumpRoomPumpBrandsClick);
    check(CheckBoxSetupPumpRoomNullBrands, "CheckBoxSetupPumpRoomNullBrands", "Brands without Pumps", false,
          &PumpRoomPage::CheckBoxSetupPumpRoomNullBrandsClick);
    check(CheckBoxPumpRoomOnlyUsedPumps, "CheckBoxPumpRoomOnlyUsedPumps", "Display Used Pumps Only", false,
          &PumpRoomPage::CheckBoxPumpRoomOnlyUsedPumpsClick);
    side->addSpacing(12);
    side->addWidget(WrappedText("On brands without pumps, you may set the \"pump\" as an Spoutrix Spout", panel));
    auto button = [&](QPushButton*& b, const char* name, const char* text, void (PumpRoomPage::*click)()) {
        b = new QPushButton(text, panel);
        b->setObjectName(name);
        // A button given no click handler is created disabled with a tooltip instead of being
        // connected.
        if (click)
            connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        else {
            b->setEnabled(false);
            b->setToolTip("Not available yet");
        }
        side->addWidget(b);
    };
    button(ButtonSpoutrixRange, "ButtonSpoutrixRange", "Set Spoutrix to Range", &PumpRoomPage::ButtonSpoutrixRangeClick);
    button(ButtonStandardRange, "ButtonStandardRange", "Remove Spoutrix from Range",
           &PumpRoomPage::ButtonStandardRangeClick);
    side->addStretch(1);
    button(ButtonPumpRoomCopyPOP, "ButtonPumpRoomCopyPOP", "Copy This POP", &PumpRoomPage::ButtonPumpRoomCopyPOPClick);
    button(ButtonPumpRoomPrintPOP, "ButtonPumpRoomPrintPOP", "Print POP Information", &PumpRoomPage::ButtonPumpRoomPrintPOPClick);
    button(ButtonPumpRoomGotoCost, "ButtonPumpRoomGotoCost", "Go to Cost Information",
           &PumpRoomPage::ButtonPumpRoomGotoCostClick);
}

PumpRoomView PumpRoomPage::PumpRoomViewShown() const
{
    // The three view check boxes, in the order PumpRoomView takes them; PumpRoomRows and
    // StorePumpBrand both receive this view.
    return {CheckBoxSetupPumpRoomPumpBrands->isChecked(), CheckBoxSetupPumpRoomNullBrands->isChecked(),
            CheckBoxPumpRoomOnlyUsedPumps->isChecked()};
}

void PumpRoomPage::PanelSetupPumpRoomEnter()
{
    // When the node column's entry fails, the labels and the pumps grid are left as they were.
    if (!nodes_.EnterNodesPage())
        return;
    const bool hasPop = SystemModel::IsWorkingNode(model_.selectedPop);
    // The POP number is shown 1-based: selectedPop 0 appears as "1".
    LabelPumpRoomPOPNumber->setText(hasPop ? QString::number(model_.selectedPop + 1) : QString());
    LabelPumpRoomPOPName->setText(
        hasPop ? FromCp1252(RecordText(model_.activeSystems[model_.currentSystem].nodes[model_.selectedPop].name))
               : QString());

    Grid* pumps = StringGridPumpRoomPumps;
    // The current place is saved before the grid is cut back to its header and its hidden rows are
    // cleared, so that ReturnTo can restore it once the rows are refilled.
    const Grid::Place place = pumps->CurrentPlace();
    pumps->SetRowCount(1);
    pumps->ClearFilter();
    // Without a working POP the grid keeps only its header row.
    if (!hasPop)
        return;
    const std::vector<PumpRoomRow> rows = PumpRoomRows(tables_, model_.selectedPop, PumpRoomViewShown());
    // One row per pump plus the header: three pumps give four rows.
    pumps->SetRowCount(int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        pumps->SetCells(0, r, QString::number(rows[i].number));
        // Column 0's object is the pump number that the edit, delete, colour and popup handlers
        // use to find the pump; column 1's object is the brand id.
        pumps->SetObjects(0, r, rows[i].number);
        pumps->SetCells(1, r, rows[i].name);
        pumps->SetObjects(1, r, rows[i].brand);
    }
    // If the saved place no longer exists, the cursor goes to the first pump's name cell.
    if (!rows.empty() && !pumps->ReturnTo(place))
        pumps->setCurrentCell(1, 1);
}

// Each view check box only asks the node column to refill; that column was given
// PanelSetupPumpRoomEnter as its first hook.
void PumpRoomPage::CheckBoxSetupPumpRoomPumpBrandsClick() { nodes_.RefillNodesPage(); }
void PumpRoomPage::CheckBoxSetupPumpRoomNullBrandsClick() { nodes_.RefillNodesPage(); }
void PumpRoomPage::CheckBoxPumpRoomOnlyUsedPumpsClick() { nodes_.RefillNodesPage(); }

// Only the name column can be edited; the pump numbers are fixed.
void PumpRoomPage::StringGridPumpRoomPumpsCanEditCell(int col, int, bool& canEdit) { canEdit = col == 1; }

void PumpRoomPage::StringGridPumpRoomPumpsSelectCell(int col, int row, bool& canSelect)
{
    // The header row and the pump number column cannot be selected, so the cursor always sits on a
    // name cell.
    canSelect = col > 0 && row > 0;
}

void PumpRoomPage::StringGridPumpRoomPumpsGetEditorType(int col, int, Grid::EditorType& type)
{
    if (col != 1)
        return;
    // Built again at every opening: after a reload of the brand table (a new brand, another
    // customer) an old list would offer old names under old ids.
    pumpRoomBrandChoices = BrandChoices(tables_);
    // The names are listed in the same order as pumpRoomBrandChoices, so a combo index selects the
    // same entry in StringGridPumpRoomPumpsComboObjectChange.
    QStringList names;
    for (const BrandChoice& choice : pumpRoomBrandChoices)
        names << choice.name;
    type = Grid::EditorType::UpperCaseCombo;
    StringGridPumpRoomPumps->SetComboItems(names);
}

void PumpRoomPage::StringGridPumpRoomPumpsComboObjectChange(int col, int row, int index)
{
    // An index of -1 (no item) or one beyond the list leaves the cell's brand id unchanged.
    if (col == 1 && index >= 0 && size_t(index) < pumpRoomBrandChoices.size())
        StringGridPumpRoomPumps->SetObjects(1, row, pumpRoomBrandChoices[size_t(index)].id);
}

void PumpRoomPage::StringGridPumpRoomPumpsCellValidate(int col, int row, QString& value, bool& valid)
{
    // An edit outside the name column, or made when no POP is selected, is accepted as typed
    // without being stored.
    valid = true;
    if (col != 1 || !SystemModel::IsWorkingNode(model_.selectedPop))
        return;
    Grid* pumps = StringGridPumpRoomPumps;
    // The pump is found by the number held in column 0's object, and the typed text is stored
    // under the current view.
    const PumpBrandEdit edit =
        StorePumpBrand(tables_, model_.currentSystem, model_.selectedPop, pumps->Objects(0, row), PumpRoomViewShown(), value);
    if (edit.outcome == PumpBrandEdit::AddFailed) {
        valid = false; // the pump keeps its brand, and the cell its text
        ShowMessageBox("The brand could not be saved!\r\n\r\nYour computer is either out of disk space or you do not "
                       "have proper permissions.",
                       "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // TableWritten handles the report for a failed write, and the edit is refused.
    if (edit.outcome == PumpBrandEdit::WriteFailed) {
        valid = false;
        nodes_.TableWritten(edit.written);
        return;
    }
    // Any other outcome that is not Stored leaves the typed text in place and accepted.
    if (edit.outcome != PumpBrandEdit::Stored)
        return;
    // The cell shows the text as stored instead of as typed, and its object takes the stored brand
    // id.
    value = edit.text;
    pumps->SetObjects(1, row, edit.brand);
    // A brand id of 0, the value Delete also sets, hides the row when only used pumps are shown.
    if (edit.brand == 0 && CheckBoxPumpRoomOnlyUsedPumps->isChecked())
        pumps->HideRow(row);
}

void PumpRoomPage::StringGridPumpRoomPumpsKeyDown(int key)
{
    Grid* pumps = StringGridPumpRoomPumps;
    const int row = pumps->Row();
    // Delete acts only in the name cell of a data row while a working POP is selected.
    if (key != kDeleteKey || !SystemModel::IsWorkingNode(model_.selectedPop) || row < 1 || pumps->Col() != 1)
        return;
    const int written = ClearPumpBrand(tables_, model_.currentSystem, model_.selectedPop, pumps->Objects(0, row));
    // kPumpNotWritten still clears the cell; a write whose TableWritten check returns false leaves
    // the cell as it was.
    if (written != kPumpNotWritten && !nodes_.TableWritten(written))
        return;
    pumps->SetCells(1, row, QString());
    pumps->SetObjects(1, row, 0);
    if (CheckBoxPumpRoomOnlyUsedPumps->isChecked())
        pumps->HideRow(row);
}

void PumpRoomPage::StringGridPumpRoomPumpsGetCellColor(int, int row, Grid::CellColors& colors)
{
    if (row < 1 || !SystemModel::IsWorkingNode(model_.selectedPop))
        return;
    bool nullPump = false;
    const PumpRecord* pump = PumpOfNumber(tables_, model_.selectedPop, StringGridPumpRoomPumps->Objects(0, row), nullPump);
    // Only pumps that PumpOfNumber marks as null pumps are recoloured; a nonzero spoutMarker picks
    // the spout colour over the null-pump colour.
    if (pump && nullPump)
        colors.text = pump->spoutMarker ? kSpoutPumpText : kNullPumpText;
}

bool PumpRoomPage::StringGridPumpRoomPumpsMouseDown(int row)
{
    Grid* pumps = StringGridPumpRoomPumps;
    // Returns whether the popup may open: only for a data row of a working POP.
    if (!SystemModel::IsWorkingNode(model_.selectedPop) || row < 1 || row >= pumps->RowCount())
        return false;
    pumps->setCurrentCell(row, 1);
    return true;
}

void PumpRoomPage::PopupMenuSpoutrixPopup()
{
    Grid* pumps = StringGridPumpRoomPumps;
    bool nullPump = false;
    const int number = pumps->Objects(0, pumps->Row());
    const PumpRecord* pump =
        SystemModel::IsWorkingNode(model_.selectedPop) ? PumpOfNumber(tables_, model_.selectedPop, number, nullPump) : nullptr;
    // Both items are enabled only for a null pump, and exactly one of them is checked: Spoutrix
    // when the pump's marker is set, Standard otherwise.
    const bool spoutable = pump && nullPump;
    SpoutrixBrand1->setEnabled(spoutable);
    StandardBrand1->setEnabled(spoutable);
    const bool spout = spoutable && pump->spoutMarker;
    SpoutrixBrand1->setChecked(spout);
    StandardBrand1->setChecked(!spout);
}

void PumpRoomPage::PumpRoomSpoutMarkerOfRow(uint8_t marker)
{
    Grid* pumps = StringGridPumpRoomPumps;
    const int row = pumps->Row();
    if (!SystemModel::IsWorkingNode(model_.selectedPop) || row < 1)
        return;
    // The marker is written for the pump of the current row's number; a failed write goes to
    // TableWritten.
    const int written = SetSpoutMarker(tables_, model_.currentSystem, model_.selectedPop, pumps->Objects(0, row), marker);
    if (written != kPumpNotWritten)
        nodes_.TableWritten(written);
    // The grid is repainted in every case, because GetCellColor reads the marker from the tables.
    pumps->viewport()->update();
}

// Marker 1 marks the pump as a Spoutrix spout and marker 0 returns it to a standard brand; these
// are the values GetCellColor and the popup test.
void PumpRoomPage::SpoutrixBrand1Click() { PumpRoomSpoutMarkerOfRow(1); }
void PumpRoomPage::StandardBrand1Click() { PumpRoomSpoutMarkerOfRow(0); }

void PumpRoomPage::PumpRoomSpoutMarkerRange(uint8_t marker)
{
    // The shared start/end dialog is borrowed: its caption and prompts are saved here, replaced
    // for pumps, and restored afterwards whether or not it was accepted.
    TStartButtonForm* dialog = StartButtonForm;
    if (!dialog)
        return;
    const QString caption = dialog->windowTitle(), startPrompt = dialog->StaticTextStartButton->text(),
                  endPrompt = dialog->StaticTextEndButton->text();
    dialog->SetValueLineVisible(false);
    dialog->setWindowTitle(marker ? "Assign to Pumps" : "Remove Spoutrix from Pumps");
    if (!marker)
        dialog->ButtonAssign->setText("Remove");
    dialog->StaticTextStartButton->setText("Start with which pump?");
    dialog->StaticTextEndButton->setText("End with which pump?");
    // The dialog opens only while a working POP is selected; the labels are restored even when it
    // does not open.
    if (SystemModel::IsWorkingNode(model_.selectedPop) && ShowModalDialog(dialog) == QDialog::Accepted) {
        const int start = TStartButtonForm::NumberOf(dialog->EditStartButton);
        const int end = TStartButtonForm::NumberOf(dialog->EditEndButton);
        const int written = SetSpoutMarkerRange(tables_, model_.currentSystem, model_.selectedPop, start, end, marker);
        // Only a failed write is passed to TableWritten; any result other than kSpoutRangeIgnored
        // repaints the pumps.
        if (written == kSpoutRangeWriteFailed)
            nodes_.TableWritten(written);
        if (written != kSpoutRangeIgnored)
            StringGridPumpRoomPumps->viewport()->update();
    }
    dialog->setWindowTitle(caption);
    dialog->StaticTextStartButton->setText(startPrompt);
    dialog->StaticTextEndButton->setText(endPrompt);
    // The button text is restored only when it was changed to "Remove" above.
    if (!marker)
        dialog->ButtonAssign->setText("Assign");
}

void PumpRoomPage::ButtonSpoutrixRangeClick() { PumpRoomSpoutMarkerRange(1); }
void PumpRoomPage::ButtonStandardRangeClick() { PumpRoomSpoutMarkerRange(0); }

void PumpRoomPage::ButtonPumpRoomGotoCostClick() { setupTab_.ShowSetupPage(SetupPage::Cost); }

void PumpRoomPage::ButtonPumpRoomCopyPOPClick()
{
    // The Brands, Costs and Sizes copy options of the system edit form are all checked before the
    // current POP is copied.
    if (TSystemEditForm* f = SystemEditForm)
        for (QCheckBox* box : {f->CheckBoxBrands, f->CheckBoxCosts, f->CheckBoxSizes})
            box->setChecked(true);
    nodeEditor_.CopyNode(model_.selectedPop, kNodePop);
    // The page is refilled so that the node column shows the copied POP.
    nodes_.RefillNodesPage();
}

// The pumps grid itself is handed to the printout.
void PumpRoomPage::ButtonPumpRoomPrintPOPClick() { printouts_.PrintPOPInformation(StringGridPumpRoomPumps); }

void PumpRoomPage::AdvStringGridSetupPumpRoomNodesSelectCell(int, int row, bool& canSelect)
{
    nodes_.SelectCell(row, canSelect);
}
void PumpRoomPage::AdvStringGridSetupPumpRoomNodesGetCellColor(int, int row, Grid::CellColors& colors)
{
    nodes_.GetCellColor(row, colors);
}

void PumpRoomPage::AdvStringGridSetupPumpRoomNodesDblClickCell(int, int row)
{
    // The edit is posted to the event loop with a zero delay, so it runs only after the
    // double-click handler has returned.
    QTimer::singleShot(0, this, [this, row] {
        const bool added = nodes_.EditNodeRow(row, nodeEditor_);
        nodes_.RefillNodesPage();
        // A new POP's brands are typed next, from its first pump on; the node grid would take
        // them as a search and its Return as another edit of the node.
        Grid* pumps = StringGridPumpRoomPumps;
        // Focus moves to the first pump's name only when a node was added, the page is still
        // visible and that pump's row exists and is not hidden.
        if (added && !isHidden() && pumps->RowCount() > 1 && !pumps->IsRowHidden(1)) {
            pumps->setCurrentCell(1, 1);
            pumps->setFocus(Qt::OtherFocusReason);
        }
    });
}

// A system chosen in the pulldown is handled entirely by the node column.
void PumpRoomPage::ComboBoxPumpRoomSystemChange() { nodes_.PulldownChange(); }
