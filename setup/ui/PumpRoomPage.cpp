// The Pump Room page: which brand each pump of the selected POP pours, the brands its PODs pour
// without a pump of it, and which of those go through a Spoutrix spout.
#include "app/ui/MainUnit.h"

#include "platform/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"
#include "setup/ui/StartButtonUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDeleteKey = 46;
const QColor kNullPumpText(0, 0, 255);
const QColor kSpoutPumpText(255, 0, 255);

// The grid's key presses that the page handles itself.
class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QObject* parent, std::function<void(int key)> onKey) : QObject(parent), onKey_(std::move(onKey)) {}

protected:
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

QLabel* WrappedText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

void TMainForm::BuildPumpRoomPage()
{
    Panel* panel = PanelSetupPumpRoom;
    auto* row = qobject_cast<QHBoxLayout*>(panel->layout());
    if (auto* nodes = qobject_cast<QVBoxLayout*>(row->itemAt(0)->layout())) {
        QLabel* help = WrappedText("Select existing POP or double-click on any node to create a new POP", panel);
        help->setFixedWidth(AdvStringGridSetupPumpRoomNodes->width());
        nodes->insertWidget(0, help);
    }

    auto* column = new QVBoxLayout;
    row->insertLayout(1, column, 1);
    auto* title = new QLabel("Pump Room Setup", panel);
    title->setObjectName("LabelPumpRoomTitle");
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* popLine = new QHBoxLayout;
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
    pumps->SetFixedRows(1);
    pumps->SetFixedCols(0);
    pumps->SetCells(0, 0, "Pump");
    pumps->SetCells(1, 0, "Name");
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
    pumps->installEventFilter(new KeyDownFilter(pumps, [this](int key) { StringGridPumpRoomPumpsKeyDown(key); }));
    // Return stores the brand typed and goes on to the next pump's, so that brands are typed
    // pump after pump.
    pumps->onReturnKey = [pumps](int col, int row) {
        if (col != 1)
            return;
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

    PopupMenuSpoutrix = new QMenu(this);
    PopupMenuSpoutrix->setObjectName("PopupMenuSpoutrix");
    auto item = [&](QAction*& action, const char* name, const char* text, void (TMainForm::*click)()) {
        action = PopupMenuSpoutrix->addAction(text);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, click] { (this->*click)(); });
    };
    item(SpoutrixBrand1, "SpoutrixBrand1", "Spoutrix Spout", &TMainForm::SpoutrixBrand1Click);
    item(StandardBrand1, "StandardBrand1", "Standard Brand", &TMainForm::StandardBrand1Click);
    StandardBrand1->setChecked(true);
    connect(PopupMenuSpoutrix, &QMenu::aboutToShow, this, [this] { PopupMenuSpoutrixPopup(); });
    pumps->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pumps, &QWidget::customContextMenuRequested, this, [this, pumps](const QPoint& pos) {
        const QModelIndex at = pumps->indexAt(pos);
        if (StringGridPumpRoomPumpsMouseDown(at.isValid() ? at.row() : -1))
            PopupMenuSpoutrix->exec(pumps->viewport()->mapToGlobal(pos));
    });

    auto* side = new QVBoxLayout;
    body->addLayout(side, 1);
    auto check = [&](QCheckBox*& box, const char* name, const char* text, bool checked, void (TMainForm::*click)()) {
        box = new QCheckBox(text, panel);
        box->setObjectName(name);
        box->setChecked(checked);
        connect(box, &QCheckBox::toggled, this, [this, click] { (this->*click)(); });
        side->addWidget(box);
    };
    check(CheckBoxSetupPumpRoomPumpBrands, "CheckBoxSetupPumpRoomPumpBrands", "Pump Brands", true,
          &TMainForm::CheckBoxSetupPumpRoomPumpBrandsClick);
    check(CheckBoxSetupPumpRoomNullBrands, "CheckBoxSetupPumpRoomNullBrands", "Brands without Pumps", false,
          &TMainForm::CheckBoxSetupPumpRoomNullBrandsClick);
    check(CheckBoxPumpRoomOnlyUsedPumps, "CheckBoxPumpRoomOnlyUsedPumps", "Display Used Pumps Only", false,
          &TMainForm::CheckBoxPumpRoomOnlyUsedPumpsClick);
    side->addSpacing(12);
    side->addWidget(WrappedText("On brands without pumps, you may set the \"pump\" as an Spoutrix Spout", panel));
    auto button = [&](QPushButton*& b, const char* name, const char* text, void (TMainForm::*click)()) {
        b = new QPushButton(text, panel);
        b->setObjectName(name);
        if (click)
            connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        else {
            b->setEnabled(false);
            b->setToolTip("Not available yet");
        }
        side->addWidget(b);
    };
    button(ButtonSpoutrixRange, "ButtonSpoutrixRange", "Set Spoutrix to Range", &TMainForm::ButtonSpoutrixRangeClick);
    button(ButtonStandardRange, "ButtonStandardRange", "Remove Spoutrix from Range",
           &TMainForm::ButtonStandardRangeClick);
    side->addStretch(1);
    button(ButtonPumpRoomCopyPOP, "ButtonPumpRoomCopyPOP", "Copy This POP", &TMainForm::ButtonPumpRoomCopyPOPClick);
    button(ButtonPumpRoomPrintPOP, "ButtonPumpRoomPrintPOP", "Print POP Information", &TMainForm::ButtonPumpRoomPrintPOPClick);
    button(ButtonPumpRoomGotoCost, "ButtonPumpRoomGotoCost", "Go to Cost Information",
           &TMainForm::ButtonPumpRoomGotoCostClick);
}

PumpRoomView TMainForm::PumpRoomViewShown() const
{
    return {CheckBoxSetupPumpRoomPumpBrands->isChecked(), CheckBoxSetupPumpRoomNullBrands->isChecked(),
            CheckBoxPumpRoomOnlyUsedPumps->isChecked()};
}

void TMainForm::PanelSetupPumpRoomEnter()
{
    if (!EnterNodesPage(NodeGridKind::PumpRoom))
        return;
    const bool hasPop = IsWorkingNode(selectedPop);
    LabelPumpRoomPOPNumber->setText(hasPop ? QString::number(selectedPop + 1) : QString());
    LabelPumpRoomPOPName->setText(
        hasPop ? FromCp1252(RecordText(activeSystems[currentSystem].nodes[selectedPop].name)) : QString());

    Grid* pumps = StringGridPumpRoomPumps;
    const Grid::Place place = pumps->CurrentPlace();
    pumps->SetRowCount(1);
    pumps->ClearFilter();
    if (!hasPop)
        return;
    const std::vector<PumpRoomRow> rows = PumpRoomRows(*this, selectedPop, PumpRoomViewShown());
    pumps->SetRowCount(int(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        pumps->SetCells(0, r, QString::number(rows[i].number));
        pumps->SetObjects(0, r, rows[i].number);
        pumps->SetCells(1, r, rows[i].name);
        pumps->SetObjects(1, r, rows[i].brand);
    }
    if (!rows.empty() && !pumps->ReturnTo(place))
        pumps->setCurrentCell(1, 1);
}

void TMainForm::CheckBoxSetupPumpRoomPumpBrandsClick() { RefillNodesPage(NodeGridKind::PumpRoom); }
void TMainForm::CheckBoxSetupPumpRoomNullBrandsClick() { RefillNodesPage(NodeGridKind::PumpRoom); }
void TMainForm::CheckBoxPumpRoomOnlyUsedPumpsClick() { RefillNodesPage(NodeGridKind::PumpRoom); }

void TMainForm::StringGridPumpRoomPumpsCanEditCell(int col, int, bool& canEdit) { canEdit = col == 1; }

void TMainForm::StringGridPumpRoomPumpsSelectCell(int col, int row, bool& canSelect)
{
    canSelect = col > 0 && row > 0;
}

void TMainForm::StringGridPumpRoomPumpsGetEditorType(int col, int, Grid::EditorType& type)
{
    if (col != 1)
        return;
    // Built again at every opening: after a reload of the brand table (a new brand, another
    // customer) an old list would offer old names under old ids.
    pumpRoomBrandChoices = BrandChoices(*this);
    QStringList names;
    for (const BrandChoice& choice : pumpRoomBrandChoices)
        names << choice.name;
    type = Grid::EditorType::UpperCaseCombo;
    StringGridPumpRoomPumps->SetComboItems(names);
}

void TMainForm::StringGridPumpRoomPumpsComboObjectChange(int col, int row, int index)
{
    if (col == 1 && index >= 0 && size_t(index) < pumpRoomBrandChoices.size())
        StringGridPumpRoomPumps->SetObjects(1, row, pumpRoomBrandChoices[size_t(index)].id);
}

void TMainForm::StringGridPumpRoomPumpsCellValidate(int col, int row, QString& value, bool& valid)
{
    valid = true;
    if (col != 1 || !IsWorkingNode(selectedPop))
        return;
    Grid* pumps = StringGridPumpRoomPumps;
    const PumpBrandEdit edit =
        StorePumpBrand(*this, currentSystem, selectedPop, pumps->Objects(0, row), PumpRoomViewShown(), value);
    if (edit.outcome == PumpBrandEdit::AddFailed) {
        valid = false; // the pump keeps its brand, and the cell its text
        ShowMessageBox("The brand could not be saved!\r\n\r\nYour computer is either out of disk space or you do not "
                       "have proper permissions.",
                       "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    if (edit.outcome != PumpBrandEdit::Stored)
        return;
    value = edit.text;
    pumps->SetObjects(1, row, edit.brand);
    if (edit.brand == 0 && CheckBoxPumpRoomOnlyUsedPumps->isChecked())
        pumps->HideRow(row);
}

void TMainForm::StringGridPumpRoomPumpsKeyDown(int key)
{
    Grid* pumps = StringGridPumpRoomPumps;
    const int row = pumps->Row();
    if (key != kDeleteKey || !IsWorkingNode(selectedPop) || row < 1 || pumps->Col() != 1)
        return;
    pumps->SetCells(1, row, QString());
    pumps->SetObjects(1, row, 0);
    ClearPumpBrand(*this, currentSystem, selectedPop, pumps->Objects(0, row));
    if (CheckBoxPumpRoomOnlyUsedPumps->isChecked())
        pumps->HideRow(row);
}

void TMainForm::StringGridPumpRoomPumpsGetCellColor(int, int row, Grid::CellColors& colors)
{
    if (row < 1 || !IsWorkingNode(selectedPop))
        return;
    bool nullPump = false;
    const PumpRecord* pump = PumpOfNumber(*this, selectedPop, StringGridPumpRoomPumps->Objects(0, row), nullPump);
    if (pump && nullPump)
        colors.text = pump->spoutMarker ? kSpoutPumpText : kNullPumpText;
}

bool TMainForm::StringGridPumpRoomPumpsMouseDown(int row)
{
    Grid* pumps = StringGridPumpRoomPumps;
    if (!IsWorkingNode(selectedPop) || row < 1 || row >= pumps->RowCount())
        return false;
    pumps->setCurrentCell(row, 1);
    return true;
}

void TMainForm::PopupMenuSpoutrixPopup()
{
    Grid* pumps = StringGridPumpRoomPumps;
    bool nullPump = false;
    const int number = pumps->Objects(0, pumps->Row());
    const PumpRecord* pump = IsWorkingNode(selectedPop) ? PumpOfNumber(*this, selectedPop, number, nullPump) : nullptr;
    const bool spoutable = pump && nullPump;
    SpoutrixBrand1->setEnabled(spoutable);
    StandardBrand1->setEnabled(spoutable);
    const bool spout = spoutable && pump->spoutMarker;
    SpoutrixBrand1->setChecked(spout);
    StandardBrand1->setChecked(!spout);
}

void TMainForm::PumpRoomSpoutMarkerOfRow(uint8_t marker)
{
    Grid* pumps = StringGridPumpRoomPumps;
    const int row = pumps->Row();
    if (!IsWorkingNode(selectedPop) || row < 1)
        return;
    SetSpoutMarker(*this, currentSystem, selectedPop, pumps->Objects(0, row), marker);
    pumps->viewport()->update();
}

void TMainForm::SpoutrixBrand1Click() { PumpRoomSpoutMarkerOfRow(1); }
void TMainForm::StandardBrand1Click() { PumpRoomSpoutMarkerOfRow(0); }

void TMainForm::PumpRoomSpoutMarkerRange(uint8_t marker)
{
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
    if (IsWorkingNode(selectedPop) && ShowModalDialog(dialog) == QDialog::Accepted) {
        const int start = TStartButtonForm::NumberOf(dialog->EditStartButton);
        const int end = TStartButtonForm::NumberOf(dialog->EditEndButton);
        if (SetSpoutMarkerRange(*this, currentSystem, selectedPop, start, end, marker) >= 0)
            StringGridPumpRoomPumps->viewport()->update();
    }
    dialog->setWindowTitle(caption);
    dialog->StaticTextStartButton->setText(startPrompt);
    dialog->StaticTextEndButton->setText(endPrompt);
    if (!marker)
        dialog->ButtonAssign->setText("Assign");
}

void TMainForm::ButtonSpoutrixRangeClick() { PumpRoomSpoutMarkerRange(1); }
void TMainForm::ButtonStandardRangeClick() { PumpRoomSpoutMarkerRange(0); }

void TMainForm::ButtonPumpRoomGotoCostClick() { ShowSetupPage(PanelSetupCost, ButtonPricingSetup); }
