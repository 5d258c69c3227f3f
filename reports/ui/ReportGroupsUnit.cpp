/*
 * The report groups editor: a list of group names with one trailing empty row for typing a new
 * group, and, for the selected group, a pair of lists of button groups and PODs that are in it or
 * available, plus an optional pair of single buttons. Each row carries an integer key in kKeyRole.
 * Add, Remove and drops decode that key, change the group record, usually passing the installation
 * read from the tables, then refill both pairs and reselect near the old row. The filling_ flag
 * keeps the list's signal handlers from acting while the code itself rewrites the groups list.
 */
#include "reports/ui/ReportGroupsUnit.h"

#include "platform/Cp1252.h"
#include "platform/ui/Grid.h"
#include "platform/LittleEndian.h"
#include "reports/ui/ReportTables.h"
#include "store/SystemModel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>

LazyDialog<TReportGroupsForm> ReportGroupsForm;

namespace {

constexpr int kKeyRole = Qt::UserRole;
// Button-group rows carry id times this, so a key at or above it is a button group and a key below
// it is a POD's (system+1)*1000+node+1; button group 3 gives 300000, POD at system index 1, node
// index 4 gives 2005.
constexpr int kButtonGroupKeyFactor = 100000;
// The groups list stops offering an empty row for a new name once it holds this many groups.
constexpr int kMaxEditorGroups = 512;
// Height the button panel adds to or takes from the dialog's fixed height when it is shown or
// hidden.
constexpr int kButtonsPanelHeight = 240;

// Shows the wait cursor for the object's lifetime; the destructor restores it on every exit path,
// early returns included.
class HourglassCursor {
public:
    HourglassCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Makes a non-editable, draggable cell carrying key; keys of 100000 and up (button groups) are
// drawn blue, with a background from BackgroundForOwnText only when that returns a valid colour.
QTableWidgetItem* KeyedItem(const QString& text, int key)
{
    auto* item = new QTableWidgetItem(text);
    item->setData(kKeyRole, key);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    if (key > kButtonGroupKeyFactor - 1) {
        const QColor blue(Qt::blue);
        item->setForeground(blue);
        if (const QColor under = BackgroundForOwnText(blue, QApplication::palette().color(QPalette::Base)); under.isValid())
            item->setBackground(under);
    }
    return item;
}

// Key 0 comes back for a row out of range or a cell with no item, so 0 also marks the empty
// placeholder row and a list with no current row.
int KeyOf(const QTableWidget* list, int tableRow, int col = 0)
{
    if (tableRow < 0 || tableRow >= list->rowCount())
        return 0;
    const QTableWidgetItem* item = list->item(tableRow, col);
    return item ? item->data(kKeyRole).toInt() : 0;
}

// A list that receives no row keeps one empty row.
void EndFill(QTableWidget* list)
{
    if (list->rowCount() == 0)
        list->setRowCount(1);
}

// True for a list holding only its keyless placeholder row or no rows at all; the move actions do
// nothing then.
bool OnlyEmptyRow(const QTableWidget* list) { return KeyOf(list, 0) == 0 && list->rowCount() <= 1; }

void AppendRow(QTableWidget* list, const std::vector<QTableWidgetItem*>& items)
{
    int r = list->rowCount();
    list->insertRow(r);
    for (size_t c = 0; c < items.size(); ++c)
        list->setItem(r, int(c), items[c]);
}

// Clamps into the list so the selection survives a shrink: asking for row 5 of a 5-row list
// selects row 4.
void SelectRowNear(QTableWidget* list, int tableRow)
{
    if (list->rowCount() == 0)
        return;
    list->setCurrentCell(std::clamp(tableRow, 0, list->rowCount() - 1), 0);
}

// System index 0 gives "A", 1 gives "B".
QString SystemLetter(int system) { return QString(QChar('A' + system)); }

} // namespace

// Rows select whole and singly and cannot be edited; dragging is set up as a move between this
// list and its partner.
ReportDragList::ReportDragList(const QString& name, const QStringList& headers, QWidget* parent) : QTableWidget(parent)
{
    setObjectName(name);
    setColumnCount(int(headers.size()));
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    FitColumnsToText(this);
}

// Only drags coming from a source that AcceptsDropFrom allows are taken; others are ignored so no
// drop is offered.
void ReportDragList::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsDropFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDragList::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsDropFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ReportDragList::dropEvent(QDropEvent* event)
{
    // The rows move by the editor's own rules, never by the view's item move.
    if (!AcceptsDropFrom(event->source())) {
        event->ignore();
        return;
    }
    // Setting IgnoreAction tells the drag source the move did not happen, so the source view does
    // not delete the dragged row itself; onDrop performs the move.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (onDrop)
        onDrop();
}

TReportGroupsForm::TReportGroupsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ReportGroupsForm");
    setWindowTitle("Report Groups Setup");
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    AdvStringGridReportGroups = new QTableWidget(this);
    AdvStringGridReportGroups->setObjectName("AdvStringGridReportGroups");
    AdvStringGridReportGroups->setColumnCount(1);
    AdvStringGridReportGroups->setHorizontalHeaderLabels({"Report Groups"});
    AdvStringGridReportGroups->verticalHeader()->hide();
    AdvStringGridReportGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGridReportGroups->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                               QAbstractItemView::AnyKeyPressed);
    FitColumnsToText(AdvStringGridReportGroups);
    top->addWidget(AdvStringGridReportGroups);

    auto* right = new QVBoxLayout;
    auto* caption = new QHBoxLayout;
    caption->addWidget(new QLabel("Currently Selected Report Group:", this));
    StaticTextCurrentReportGroup = new QLabel(this);
    StaticTextCurrentReportGroup->setObjectName("StaticTextCurrentReportGroup");
    caption->addWidget(StaticTextCurrentReportGroup, 1);
    right->addLayout(caption);

    // Builds one pair used twice: the in-group list, Add and Remove buttons, then the available
    // list, each list made the other's partner so drops between them are accepted.
    auto pairRow = [&](ReportDragList*& in, ReportDragList*& avail, QPushButton*& add, QPushButton*& remove,
                       const char* inName, const char* availName, const QStringList& inHeaders,
                       const QStringList& availHeaders, const char* addName, const char* removeName) {
        auto* row = new QHBoxLayout;
        in = new ReportDragList(inName, inHeaders, this);
        avail = new ReportDragList(availName, availHeaders, this);
        in->partner = avail;
        avail->partner = in;
        auto* buttons = new QVBoxLayout;
        add = new QPushButton("<< Add", this);
        add->setObjectName(addName);
        remove = new QPushButton("Remove >>", this);
        remove->setObjectName(removeName);
        buttons->addStretch(1);
        buttons->addWidget(add);
        buttons->addWidget(remove);
        buttons->addStretch(1);
        row->addWidget(in, 1);
        row->addLayout(buttons);
        row->addWidget(avail, 1);
        return row;
    };
    right->addLayout(pairRow(AdvStringGridButtonGroupsInReportGroup, AdvStringGridButtonGroupsAvailable, ButtonAdd,
                             ButtonRemove, "AdvStringGridButtonGroupsInReportGroup",
                             "AdvStringGridButtonGroupsAvailable", {"Button Groups/PODs in Report Group"},
                             {"Available Button Groups/PODs"}, "ButtonAdd", "ButtonRemove"),
                     1);
    top->addLayout(right, 1);
    outer->addLayout(top, 1);

    // The single-button pair lives in this fixed-height panel, hidden until Show Buttons grows the
    // dialog to make room.
    AdvPanelButtons = new QWidget(this);
    AdvPanelButtons->setObjectName("AdvPanelButtons");
    AdvPanelButtons->setFixedHeight(kButtonsPanelHeight);
    auto* panelLayout = new QVBoxLayout(AdvPanelButtons);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(pairRow(AdvStringGridButtonsInGroup, AdvStringGridButtonsAvailable, ButtonAddButton,
                                   ButtonRemoveButton, "AdvStringGridButtonsInGroup", "AdvStringGridButtonsAvailable",
                                   {"Sys", "POD", "Button"}, {"Sys", "POD", "Button"}, "ButtonAddButton",
                                   "ButtonRemoveButton"));
    outer->addWidget(AdvPanelButtons);
    AdvPanelButtons->hide();

    auto* bottom = new QHBoxLayout;
    BitmapButtonButtonDetails = new QPushButton("Show Buttons", this);
    BitmapButtonButtonDetails->setObjectName("BitmapButtonButtonDetails");
    BitmapButtonOK = new QPushButton("Done", this);
    BitmapButtonOK->setObjectName("BitmapButtonOK");
    bottom->addWidget(BitmapButtonButtonDetails);
    bottom->addStretch(1);
    bottom->addWidget(BitmapButtonOK);
    outer->addLayout(bottom);
    // Its height is fixed; its width grows with what the lists must show.
    setMinimumWidth(760);
    setFixedHeight(420);

    // The drop of a partner list does what the pair's button does with the selected row.
    AdvStringGridButtonGroupsInReportGroup->onDrop = [this] { ButtonAddClick(); };
    AdvStringGridButtonGroupsAvailable->onDrop = [this] { ButtonRemoveClick(); };
    AdvStringGridButtonsInGroup->onDrop = [this] { ButtonAddButtonClick(); };
    AdvStringGridButtonsAvailable->onDrop = [this] { ButtonRemoveButtonClick(); };

    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { ButtonRemoveClick(); });
    connect(ButtonAddButton, &QPushButton::clicked, this, [this] { ButtonAddButtonClick(); });
    connect(ButtonRemoveButton, &QPushButton::clicked, this, [this] { ButtonRemoveButtonClick(); });
    connect(BitmapButtonButtonDetails, &QPushButton::clicked, this, [this] { BitmapButtonButtonDetailsClick(); });
    connect(BitmapButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    // The grid's rows are 0-based while the form's handlers take 1-based rows; selection changes
    // made during a refill are skipped.
    connect(AdvStringGridReportGroups, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (!filling_ && row >= 0)
            AdvStringGridReportGroupsSelectCell(col, row + 1);
    });
    connect(AdvStringGridReportGroups, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_)
            return;
        // Row and text are copied now because the deferred validation may refill the list,
        // deleting this item before the timer fires.
        int row = item->row() + 1;
        QString text = item->text();
        // Validation can remove rows: it runs once the view has finished with the edited item.
        QTimer::singleShot(0, this, [this, row, text] {
            QString value = text;
            AdvStringGridReportGroupsCellValidate(0, row, value);
        });
    });
}

// Returns the group selected on the page; currentGroup is a 1-based index into groups, and 0 (the
// empty row) or an index past the end gives null.
ReportGroupRecord* TReportGroupsForm::CurrentGroupRecord()
{
    if (!groups || currentGroup < 1 || currentGroup > groups->Count())
        return nullptr;
    return &groups->At(currentGroup - 1);
}

// Row i carries key i+1 for group i, then a keyless empty row is appended while there are fewer
// than 512 groups; filling_ stops itemChanged from treating these writes as edits.
void TReportGroupsForm::FillGroupsList()
{
    filling_ = true;
    QTableWidget* list = AdvStringGridReportGroups;
    list->clearContents();
    list->setRowCount(0);
    int n = groups ? groups->Count() : 0;
    for (int i = 0; i < n; ++i) {
        auto* item = new QTableWidgetItem(FromCp1252(groups->At(i).GetName()));
        item->setData(kKeyRole, i + 1);
        AppendRow(list, {item});
    }
    if (n < kMaxEditorGroups) {
        auto* empty = new QTableWidgetItem();
        empty->setData(kKeyRole, 0);
        AppendRow(list, {empty});
    }
    filling_ = false;
}

// Runs before each showing: refills the names, closes the button panel if it was left open (the
// click toggles it), and selects the first row by an explicit call because the setCurrentCell
// under filling_ triggers nothing.
void TReportGroupsForm::PrepareToOpen()
{
    FillGroupsList();
    if (buttonsShown_)
        BitmapButtonButtonDetailsClick();
    filling_ = true;
    AdvStringGridReportGroups->setCurrentCell(0, 0);
    filling_ = false;
    AdvStringGridReportGroupsSelectCell(0, 1);
}

// Row is 1-based; the empty row's key 0 leaves no current group, so both pairs show only their
// placeholder rows.
void TReportGroupsForm::AdvStringGridReportGroupsSelectCell(int, int row)
{
    currentGroup = KeyOf(AdvStringGridReportGroups, row - 1);
    HourglassCursor hourglass;
    RefreshGroupsAndPods();
    if (buttonsShown_)
        RefreshButtons();
}

// Applies an edited name: it is cut to kReportGroupNameMaxLength CP-1252 bytes and written back
// into value. An empty name deletes the row's group, or just clears the empty row. A name on the
// empty row adds a group, and a name on a keyed row renames that group. Returns false for an empty
// name unless a group is still selected after the delete.
bool TReportGroupsForm::AdvStringGridReportGroupsCellValidate(int, int row, QString& value)
{
    if (!groups || row < 1 || row > AdvStringGridReportGroups->rowCount())
        return false;
    std::string name = ToCp1252(value).substr(0, kReportGroupNameMaxLength);
    value = FromCp1252(name);
    int key = KeyOf(AdvStringGridReportGroups, row - 1);
    currentGroup = key;
    bool accepted = false;
    if (name.empty()) {
        if (key != 0) {
            groups->DeleteGroup(key);
            // The rows below name other groups now: refill and select the row that follows.
            FillGroupsList();
            filling_ = true;
            SelectRowNear(AdvStringGridReportGroups, row - 1);
            filling_ = false;
            AdvStringGridReportGroupsSelectCell(0, AdvStringGridReportGroups->currentRow() + 1);
            // After a delete the result tells whether the refill left a group selected, which
            // fails when the reselected row is the empty one.
            accepted = currentGroup != 0;
        } else {
            filling_ = true;
            if (QTableWidgetItem* item = AdvStringGridReportGroups->item(row - 1, 0))
                item->setText(QString());
            filling_ = false;
        }
        return accepted;
    }
    filling_ = true;
    if (key != 0) {
        groups->At(key - 1).SetName(name);
    } else {
        // Add's result becomes both the current group and the edited row's key, turning the empty
        // row into a group row.
        currentGroup = groups->Add(name);
        QTableWidgetItem* item = AdvStringGridReportGroups->item(row - 1, 0);
        if (!item) {
            item = new QTableWidgetItem;
            AdvStringGridReportGroups->setItem(row - 1, 0, item);
        }
        item->setData(kKeyRole, currentGroup);
        // With 1-based row equal to the new group count, a new empty row is appended only below
        // 512 groups, matching FillGroupsList; adding the 512th group appends none.
        if (row < kMaxEditorGroups) {
            auto* empty = new QTableWidgetItem();
            empty->setData(kKeyRole, 0);
            AppendRow(AdvStringGridReportGroups, {empty});
        }
    }
    if (QTableWidgetItem* item = AdvStringGridReportGroups->item(row - 1, 0))
        item->setText(value);
    filling_ = false;
    RefreshGroupsAndPods();
    if (buttonsShown_)
        RefreshButtons();
    return true;
}

// Refills the upper pair: each button group from the tables and each POD slot of each active
// system goes to the in list when the group holds it, else to available, followed by the group's
// name in the caption. With no current group both lists keep just an empty row.
void TReportGroupsForm::RefreshGroupsAndPods()
{
    QTableWidget* in = AdvStringGridButtonGroupsInReportGroup;
    QTableWidget* avail = AdvStringGridButtonGroupsAvailable;
    for (QTableWidget* l : {in, avail}) {
        l->clearContents();
        l->setRowCount(0);
    }
    StaticTextCurrentReportGroup->clear();
    const ReportGroupRecord* group = CurrentGroupRecord();
    if (!group) {
        EndFill(in);
        EndFill(avail);
        return;
    }
    StaticTextCurrentReportGroup->setText(FromCp1252(group->GetName()));
    if (tables)
        for (const auto& bg : tables->ButtonGroups()) {
            // Ids of 0 or below are skipped, as are ids so large that multiplying by 100000 would
            // pass INT32_MAX.
            if (bg.id <= 0 || bg.id > INT32_MAX / kButtonGroupKeyFactor)
                continue;
            AppendRow(group->HasButtonGroup(bg.id) ? in : avail,
                      {KeyedItem(FromCp1252(bg.name), bg.id * kButtonGroupKeyFactor)});
        }
    if (model)
        for (int s = 0; s < model->numberOfCCPs && s < kMaxSystems; ++s) {
            const SystemRecord& sys = model->activeSystems[s];
            for (int n = 0; n < kWorkingNodes; ++n) {
                if (sys.nodeSlots[n].type != kNodePod)
                    continue;
                AppendRow(group->HasPOD(s + 1, n + 1) ? in : avail,
                          {KeyedItem(ReportPodText(sys, s, n), (s + 1) * 1000 + n + 1)});
            }
        }
    EndFill(in);
    EndFill(avail);
}

// Lists every button of every POD slot, loading each system's node arrays in turn under
// CurrentSystemTablesGuard. A button is in the group when its whole POD, its button group, or the
// button itself is a member. Each column carries its own 1-based key: system, POD, button.
void TReportGroupsForm::RefreshButtons()
{
    QTableWidget* in = AdvStringGridButtonsInGroup;
    QTableWidget* avail = AdvStringGridButtonsAvailable;
    for (QTableWidget* l : {in, avail}) {
        l->clearContents();
        l->setRowCount(0);
    }
    const ReportGroupRecord* group = CurrentGroupRecord();
    if (group && tables && model) {
        CurrentSystemTablesGuard reload(*tables);
        for (int s = 0; s < model->numberOfCCPs && s < kMaxSystems; ++s) {
            tables->LoadSystemNodeArrays(s);
            const SystemRecord& sys = model->activeSystems[s];
            for (int n = 0; n < kWorkingNodes; ++n) {
                if (sys.nodeSlots[n].type != kNodePod)
                    continue;
                bool wholePod = group->HasPOD(s + 1, n + 1);
                QString nodeText =
                    QString("%1 (%2)").arg(n + 1).arg(ReportNodeName(sys, n));
                int count = tables->ButtonCount(n);
                for (int b = 1; b <= count; ++b) {
                    bool isIn = wholePod || group->HasButtonGroup(tables->ButtonGroupOf(n, b)) ||
                                group->HasButton(s + 1, n + 1, b);
                    AppendRow(isIn ? in : avail,
                              {KeyedItem(SystemLetter(s), s + 1), KeyedItem(nodeText, n + 1),
                               KeyedItem(QString("%1 (%2)").arg(b).arg(tables->PumpLabel(n, b)), b)});
                }
            }
        }
    }
    EndFill(in);
    EndFill(avail);
}

// Showing grows the fixed height by the panel's height and hiding shrinks it back, so the upper
// part keeps its size; button rows are refilled only on showing.
void TReportGroupsForm::BitmapButtonButtonDetailsClick()
{
    if (!buttonsShown_) {
        setFixedHeight(height() + kButtonsPanelHeight);
        AdvPanelButtons->show();
        buttonsShown_ = true;
        BitmapButtonButtonDetails->setText("Hide Buttons");
        HourglassCursor hourglass;
        RefreshButtons();
    } else {
        AdvPanelButtons->hide();
        setFixedHeight(height() - kButtonsPanelHeight);
        buttonsShown_ = false;
        BitmapButtonButtonDetails->setText("Show Buttons");
    }
}

// For each POD slot of each active system, records its 1-based system and POD and the button group
// of each of its buttons, in button order. It loads each system's node arrays, leaving the tables
// on the last one loaded. Without tables or model the result is empty.
ReportGroupInstallation TReportGroupsForm::ReadInstallation()
{
    ReportGroupInstallation installation;
    if (!tables || !model)
        return installation;
    for (int s = 0; s < model->numberOfCCPs && s < kMaxSystems; ++s) {
        tables->LoadSystemNodeArrays(s);
        const SystemRecord& sys = model->activeSystems[s];
        for (int n = 0; n < kWorkingNodes; ++n) {
            if (sys.nodeSlots[n].type != kNodePod)
                continue;
            ReportGroupPodButtons pod;
            pod.system = s + 1;
            pod.pod = n + 1;
            int count = tables->ButtonCount(n);
            for (int b = 1; b <= count; ++b)
                pod.buttonGroups.push_back(tables->ButtonGroupOf(n, b));
            installation.push_back(std::move(pod));
        }
    }
    return installation;
}

// Refills both pairs from the changed group and reselects near the moved row, so the row that took
// its place is selected next.
void TReportGroupsForm::AfterMemberChange(QTableWidget* source, int sourceRow)
{
    RefreshGroupsAndPods();
    if (buttonsShown_)
        RefreshButtons();
    SelectRowNear(source, sourceRow);
}

// Moves the selected available row into the group: a key below 100000 is a POD decoded as system =
// key/1000, node = key%1000 (2005 gives system 2, node 5) and range-checked; a larger key is a
// button group id = key/100000. Key 0 does nothing.
void TReportGroupsForm::ButtonAddClick()
{
    QTableWidget* source = AdvStringGridButtonGroupsAvailable;
    ReportGroupRecord* group = CurrentGroupRecord();
    if (!group || OnlyEmptyRow(source))
        return;
    int row = source->currentRow();
    int key = KeyOf(source, row);
    HourglassCursor hourglass;
    {
        // The guard is created only when tables exist, and its scope ends before AfterMemberChange
        // refills from the tables.
        std::optional<CurrentSystemTablesGuard> reload;
        if (tables)
            reload.emplace(*tables);
        if (key > 0 && key < kButtonGroupKeyFactor) {
            int system = key / 1000, node = key % 1000;
            if (system < 1 || system > kMaxSystems || node < 1 || node > kWorkingNodes)
                return;
            AddPodMember(*group, system, node, ReadInstallation());
        } else if (key >= kButtonGroupKeyFactor) {
            AddButtonGroupMember(*group, key / kButtonGroupKeyFactor, ReadInstallation());
        } else {
            return;
        }
    }
    AfterMemberChange(source, row);
}

// Takes the selected in-group row out of the group, decoding the key as ButtonAddClick does, then
// loads the tables' current system's node arrays again before the refill.
void TReportGroupsForm::ButtonRemoveClick()
{
    QTableWidget* source = AdvStringGridButtonGroupsInReportGroup;
    ReportGroupRecord* group = CurrentGroupRecord();
    if (!group || OnlyEmptyRow(source))
        return;
    int row = source->currentRow();
    int key = KeyOf(source, row);
    HourglassCursor hourglass;
    if (key > 0 && key < kButtonGroupKeyFactor)
        RemovePodMember(*group, key / 1000, key % 1000);
    else if (key >= kButtonGroupKeyFactor)
        RemoveButtonGroupMember(*group, key / kButtonGroupKeyFactor);
    else
        return;
    if (tables)
        tables->LoadSystemNodeArrays(tables->CurrentSystem());
    AfterMemberChange(source, row);
}

// Shared by the single-button pair: the selected row's three column keys give 1-based system, POD
// and button, and a zero in any of them, as on the empty row or with no selection, does nothing.
// The change runs under the tables guard when tables exist.
void TReportGroupsForm::ChangeSingleButtonMember(
    QTableWidget* source, const std::function<void(ReportGroupRecord&, int32_t, int32_t, int32_t)>& change)
{
    ReportGroupRecord* group = CurrentGroupRecord();
    if (!group || OnlyEmptyRow(source))
        return;
    int row = source->currentRow();
    int s = KeyOf(source, row, 0), p = KeyOf(source, row, 1), b = KeyOf(source, row, 2);
    if (s == 0 || p == 0 || b == 0)
        return;
    HourglassCursor hourglass;
    {
        std::optional<CurrentSystemTablesGuard> reload;
        if (tables)
            reload.emplace(*tables);
        change(*group, s, p, b);
    }
    AfterMemberChange(source, row);
}

void TReportGroupsForm::ButtonAddButtonClick()
{
    // ReadInstallation runs inside change, so its per-system loads happen while the guard is held.
    ChangeSingleButtonMember(AdvStringGridButtonsAvailable, [this](ReportGroupRecord& g, int32_t s, int32_t p, int32_t b) {
        AddSingleButtonMember(g, s, p, b, ReadInstallation());
    });
}

void TReportGroupsForm::ButtonRemoveButtonClick()
{
    ChangeSingleButtonMember(AdvStringGridButtonsInGroup, [this](ReportGroupRecord& g, int32_t s, int32_t p, int32_t b) {
        RemoveSingleButtonMember(g, s, p, b, ReadInstallation());
    });
}
