// The groups-to-include grids of the report pages and the check grids they are made of.
#include "reports/ui/GroupsToIncludeGrid.h"

#include "platform/Cp1252.h"
#include "platform/ui/Grid.h"
#include "reports/ui/ReportsState.h"
#include "store/SystemModel.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Kinds of the groups-to-include rows.
constexpr int kKindButtonGroup = 1;
constexpr int kKindPod = 2;
constexpr int kKindReportGroup = 3;
// Each row keeps its data in item roles. The kind sits on the check item in column 0, and the key
// and stored name sit on the text item in column 1. RowKind, RowKey and RowName read them back and
// give 0 or an empty name when that item is missing.
constexpr int kKindRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2; // the stored CP1252 bytes of the row's name

const QColor kInfoBackground(255, 255, 225);
const QColor kFuchsia(255, 0, 255);
const QColor kBlue(0, 0, 255);

int RowKind(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 0);
    return item ? item->data(kKindRole).toInt() : 0;
}

int RowKey(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 1);
    return item ? item->data(kKeyRole).toInt() : 0;
}

std::string RowName(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 1);
    return item ? item->data(kNameRole).toByteArray().toStdString() : std::string();
}

} // namespace

namespace check_grid {

// Column 0 is the untitled check column and the header names column 1. With no selection and no
// editing, a tick changes only through the handlers.
QTableWidget* NewCheckGrid(QWidget* parent, const char* name, const QString& header)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({QString(), header});
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Six rows at least stay in view, and no name is cut.
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                           6 * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
    // The minimum height is the header plus six default rows plus the frame on both sides, so at
    // least six rows stay visible.
    FitColumnsToText(grid);
    SpaceClicksCheckBoxes(grid);
    return grid;
}

// Both items get only ItemIsEnabled, not ItemIsUserCheckable, so a click never toggles the box
// itself. The row always starts unticked, and any items already in that row are replaced.
void SetCheckRow(QTableWidget* grid, int tableRow, const QString& text, int kind, int key, const std::string& name)
{
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsEnabled);
    check->setCheckState(Qt::Unchecked);
    check->setData(kKindRole, kind);
    auto* label = new QTableWidgetItem(text);
    label->setFlags(Qt::ItemIsEnabled);
    label->setData(kKeyRole, key);
    label->setData(kNameRole, QByteArray::fromStdString(name));
    grid->setItem(tableRow, 0, check);
    grid->setItem(tableRow, 1, label);
}

bool IsTicked(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 0);
    return item && item->checkState() == Qt::Checked;
}

void SetTicked(QTableWidget* grid, int tableRow, bool ticked)
{
    if (QTableWidgetItem* item = grid->item(tableRow, 0))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QString RowText(const QTableWidget* grid, int tableRow)
{
    const QTableWidgetItem* item = grid->item(tableRow, 1);
    return item ? item->text() : QString();
}

// Colours follow the kind and the tick. Report groups keep fuchsia text and button groups blue
// text whether ticked or not. Ticked rows get the pale info background; other rows get the text a
// readable background from BackgroundForOwnText. An invalid colour resets the brush to the
// default.
void PaintCheckGrid(QTableWidget* grid)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        bool ticked = IsTicked(grid, r);
        int kind = RowKind(grid, r);
        for (int c = 0; c < 2; ++c)
            if (QTableWidgetItem* item = grid->item(r, c)) {
                const QColor own = kind == kKindReportGroup ? kFuchsia : kind == kKindButtonGroup ? kBlue : QColor();
                const QColor background =
                    ticked ? kInfoBackground : BackgroundForOwnText(own, grid->palette().color(QPalette::Base));
                const QColor text = own.isValid() ? own : ticked ? ReadableTextOn(kInfoBackground) : QColor();
                item->setBackground(background.isValid() ? QBrush(background) : QBrush());
                item->setForeground(text.isValid() ? QBrush(text) : QBrush());
            }
    }
}

} // namespace check_grid

using namespace check_grid;

GroupsToIncludeGrid::GroupsToIncludeGrid(ReportsState& state, const SystemModel& model, QTableWidget* grid,
                                         QCheckBox* includeAll, std::function<void()> refresh)
    : grid(grid), includeAll(includeAll), state_(state), model_(model), refresh_(std::move(refresh))
{
    // cellClicked reports a 0-based row with the column first. The handler takes the column first
    // and counts rows from 1 under the header, so table row 0 arrives as row 1.
    QObject::connect(grid, &QTableWidget::cellClicked, grid,
                     [this](int r, int c) { StringGridCheckSortReportsStationsToIncludeClickCell(c, r + 1); });
    // toggled also fires when a handler here calls includeAll->setChecked. In that case
    // CheckBoxReportsAllGroupsClick runs inside the caller and returns early on
    // reportControlsBusy, which the caller holds through ReportsBusy.
    QObject::connect(includeAll, &QCheckBox::toggled, grid, [this] { CheckBoxReportsAllGroupsClick(); });
    ConnectGroupsPopupMenu();
}

QGroupBox* GroupsToIncludeGrid::NewColorKey(QWidget* parent)
{
    auto* box = new QGroupBox(" Color Key ", parent);
    auto* l = new QVBoxLayout(box);
    auto add = [&](const char* text, const QColor& color) {
        auto* label = new QLabel(text, box);
        if (color.isValid())
            SetOwnTextColour(label, color);
        l->addWidget(label);
    };
    // These colours match PaintCheckGrid. PODs have no colour of their own.
    add("Report Groups", kFuchsia);
    add("Button Groups", kBlue);
    add("PODs", QColor());
    return box;
}

// The grid is rebuilt in a fixed order: report groups, then button groups (only when reportTables
// is set), then PODs. A row starts ticked when includeAllGroups is set or the configuration
// already selects it.
void GroupsToIncludeGrid::FillGroupsToIncludeGrid()
{
    grid->clearContents();
    grid->setRowCount(0);
    const ReportConfigRecord& config = state_.reportConfig;
    bool all = config.includeAllGroups != 0;
    auto append = [&](const QString& text, int kind, int key, const std::string& name, bool ticked) {
        int r = grid->rowCount();
        grid->setRowCount(r + 1);
        SetCheckRow(grid, r, text, kind, key, name);
        SetTicked(grid, r, ticked);
    };
    for (int i = 0; i < state_.reportGroups.Count(); ++i) {
        const std::string& name = state_.reportGroups.At(i).GetName();
        // The key is the list position plus 1. The row keeps the raw CP1252 name, which is what
        // the name lists are searched with, while the display text is the converted form.
        append(FromCp1252(name), kKindReportGroup, i + 1, name, all || state_.reportReportGroupNames.Contains(name));
    }
    if (state_.reportTables)
        for (const auto& bg : ButtonGroupsById(*state_.reportTables))
            append(FromCp1252(bg.name), kKindButtonGroup, bg.id, ReportNameKey(bg.name),
                   all || state_.reportButtonGroupNames.Contains(bg.name));
    const SystemModel& model = model_;
    // A POD key packs the 1-based system and node numbers. For example, s = 2 and n = 4 give 3005,
    // and key / 1000 = 3 and key % 1000 = 5 decode it. This works only while n + 1 stays below
    // 1000.
    for (int s = 0; s < model.numberOfCCPs && s < kMaxSystems; ++s)
        for (int n = 0; n < kWorkingNodes; ++n)
            if (model.activeSystems[s].nodeSlots[n].type == kNodePod)
                append(ReportPodText(model.activeSystems[s], s, n), kKindPod, (s + 1) * 1000 + n + 1, std::string(),
                       all || config.PodSelected(s + 1, n + 1));
    PaintCheckGrid(grid);
}

// Rows are re-ticked in place without being rebuilt. A row of unknown kind ends up unticked unless
// includeAllGroups is set.
void GroupsToIncludeGrid::ShowConfigurationSelections()
{
    const ReportConfigRecord& config = state_.reportConfig;
    for (int r = 0; r < grid->rowCount(); ++r) {
        bool on = config.includeAllGroups != 0;
        if (!on) {
            int kind = RowKind(grid, r);
            int key = RowKey(grid, r);
            std::string rowName = RowName(grid, r);
            on = kind == kKindReportGroup   ? state_.reportReportGroupNames.Contains(rowName)
                 : kind == kKindButtonGroup ? state_.reportButtonGroupNames.Contains(rowName)
                 : kind == kKindPod         ? config.PodSelected(key / 1000, key % 1000)
                                            : false;
        }
        SetTicked(grid, r, on);
    }
    PaintCheckGrid(grid);
}

// This rebuilds both name lists from the ticks and turns off include-all. Because rows are pushed
// to the front from top to bottom, each list ends up in reverse grid order.
void GroupsToIncludeGrid::SelectionsFromTickedRows()
{
    state_.reportButtonGroupNames.Clear();
    state_.reportReportGroupNames.Clear();
    state_.reportConfig.includeAllGroups = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (!IsTicked(grid, r))
            continue;
        int key = RowKey(grid, r);
        switch (RowKind(grid, r)) {
        case kKindButtonGroup: state_.reportButtonGroupNames.PushFront(RowName(grid, r)); break;
        case kKindReportGroup: state_.reportReportGroupNames.PushFront(RowName(grid, r)); break;
        // POD flags are only ever set here, never cleared. A caller that wants the flags to mirror
        // the grid must clear them first, as MenuItemSelectAllGroupsClick does.
        case kKindPod:
            // Keys with a zero system or node part are skipped. Keys made by
            // FillGroupsToIncludeGrid always have both parts at 1 or more.
            if (key / 1000 != 0 && key % 1000 != 0)
                state_.reportConfig.SetPodSelected(key / 1000, key % 1000, true);
            break;
        default: break;
        }
    }
}

void GroupsToIncludeGrid::StringGridCheckSortReportsStationsToIncludeClickCell(int, int row)
{
    // Clicks on the header or below the last row are ignored, as are clicks while another handler
    // holds reportControlsBusy.
    if (row < 1 || row > grid->rowCount() || state_.reportControlsBusy)
        return;
    ReportsState::PreviewChange change(state_, true);
    ReportsBusy busy(state_.reportControlsBusy);
    int r = row - 1;
    // If everything is included, the box is turned off first and the current ticks, all of them
    // set, become explicit lists. The one row clicked is then the only change: with three rows
    // included, clicking row 2 leaves rows 1 and 3 selected. The flag is checked as well as the
    // box because loading a configuration can set it.
    if (state_.reportConfig.includeAllGroups || includeAll->isChecked()) {
        includeAll->setChecked(false);
        SelectionsFromTickedRows();
    }
    // The toggle happens here because the item is not user-checkable.
    bool ticked = !IsTicked(grid, r);
    SetTicked(grid, r, ticked);
    int key = RowKey(grid, r);
    std::string name = RowName(grid, r);
    switch (RowKind(grid, r)) {
    case kKindButtonGroup:
        if (ticked)
            state_.reportButtonGroupNames.PushFront(name);
        else
            state_.reportButtonGroupNames.RemoveFirstMatch(name);
        break;
    case kKindReportGroup:
        if (ticked)
            state_.reportReportGroupNames.PushFront(name);
        else
            state_.reportReportGroupNames.RemoveFirstMatch(name);
        break;
    case kKindPod: state_.reportConfig.SetPodSelected(key / 1000, key % 1000, ticked); break;
    default: break;
    }
    PaintCheckGrid(grid);
    refresh_();
}

void GroupsToIncludeGrid::CheckBoxReportsAllGroupsClick()
{
    // Showing a configuration sets the box from its own flag; the lists it loaded are kept.
    if (state_.loadingReportConfig) {
        // While a configuration is loading, only the flag follows the box, and the loaded lists
        // and ticks are left alone.
        state_.reportConfig.includeAllGroups = includeAll->isChecked() ? 1 : 0;
        return;
    }
    if (state_.reportControlsBusy)
        return;
    ReportsState::PreviewChange change(state_, true);
    ReportsBusy busy(state_.reportControlsBusy);
    // The flag stands for every row, so the explicit lists are emptied and every row is shown
    // ticked.
    if (includeAll->isChecked()) {
        state_.reportConfig.includeAllGroups = 1;
        state_.reportButtonGroupNames.Clear();
        state_.reportReportGroupNames.Clear();
        for (int r = 0; r < grid->rowCount(); ++r)
            SetTicked(grid, r, true);
    } else {
        // Unticking the box keeps the visible ticks and turns them into explicit selections.
        SelectionsFromTickedRows();
    }
    PaintCheckGrid(grid);
    refresh_();
}

void GroupsToIncludeGrid::MenuItemSelectAllGroupsClick()
{
    if (state_.reportControlsBusy)
        return;
    ReportsState::PreviewChange change(state_, true);
    ReportsBusy busy(state_.reportControlsBusy);
    // Unlike the include-all box, this selects every row explicitly. POD flags are cleared first
    // so that SelectionsFromTickedRows sets them from the fresh ticks.
    includeAll->setChecked(false);
    state_.reportConfig.ClearPodFlags();
    for (int r = 0; r < grid->rowCount(); ++r)
        SetTicked(grid, r, true);
    SelectionsFromTickedRows();
    PaintCheckGrid(grid);
    refresh_();
}

void GroupsToIncludeGrid::MenuItemDeselectAllGroupsClick()
{
    if (state_.reportControlsBusy)
        return;
    ReportsState::PreviewChange change(state_, true);
    ReportsBusy busy(state_.reportControlsBusy);
    // The lists, the POD flags and the ticks are all cleared, so nothing stays selected through
    // any path.
    includeAll->setChecked(false);
    state_.reportConfig.includeAllGroups = 0;
    state_.reportButtonGroupNames.Clear();
    state_.reportReportGroupNames.Clear();
    state_.reportConfig.ClearPodFlags();
    for (int r = 0; r < grid->rowCount(); ++r)
        SetTicked(grid, r, false);
    PaintCheckGrid(grid);
    refresh_();
}

void GroupsToIncludeGrid::ConnectGroupsPopupMenu()
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built for each request and exec blocks until it closes. If it is dismissed, exec
    // returns null, which matches neither action, and nothing happens.
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [this](const QPoint& pos) {
        QMenu menu(grid);
        menu.setObjectName("PopupMenuReportsGroupsToInclude");
        QAction* all = menu.addAction("Select all groups/PODs");
        QAction* none = menu.addAction("De-select all groups/PODs");
        // For a scroll area, customContextMenuRequested gives the position in viewport
        // coordinates, so the viewport maps it to the screen.
        QAction* chosen = menu.exec(grid->viewport()->mapToGlobal(pos));
        if (chosen == all)
            MenuItemSelectAllGroupsClick();
        else if (chosen == none)
            MenuItemDeselectAllGroupsClick();
    });
}
