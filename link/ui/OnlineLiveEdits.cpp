// Live Data Mode of the Online data views: the single live values edited in the PLU,
// pour-time and valve-connect grids and the four PLU setting edits, each stored in the live
// copy and sent to the selected POD as one single-record write.
#include "link/ui/OnlineDataViews.h"

#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/OnlinePage.h"
#include "link/ui/RequestGateway.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Panel.h"
#include "store/Workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

// The worker's own exchanges are bounded; these only keep a stuck worker from holding the page.
constexpr int kIdleWaitMs = 10000;
// Caps the wait for one live write to be confirmed; once it runs out, the commit ends and counts
// the write as done only if its request byte reads zero.
constexpr int kWriteWaitMs = 60000;

// Shown in status panel 1 when the worker never became idle; the edited cell or edit is then set
// back to the value the live copy still holds.
const char* const kBusyText = "The value was not sent: the link stayed busy.";

// Waits without user input, so that nothing can change the system or POD meanwhile.
void PumpWithoutInput()
{
    // Handles queued non-input events for at most 10 ms, then sleeps 1 ms so the wait loops do not
    // spin the CPU.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    QThread::msleep(1);
}

// The text a data view shows for a live value.
QString LiveCellText(const NodeRecord& live, LiveGridKind kind, int col, int button, int item)
{
    // LiveSubIndex gives the field within the record for a column and is negative for columns that
    // hold no live value; button is 1-based here and b is its 0-based index.
    const int sub = LiveSubIndex(kind, col);
    if (sub < 0 || button < 1 || button > kMaxOutputs)
        return QString();
    const int b = button - 1;
    // PLU rows have no item: field 0 is the base PLU and any other field is the sub offset.
    if (kind == LiveGridKind::plus)
        return QString::number(sub == 0 ? live.pluTable[b].basePlu : live.pluTable[b].subOffset);
    // Items run from 1 to kItemsPerButton; anything else, including the 0 that a PLU row carries,
    // yields an empty text.
    if (item < 1 || item > kItemsPerButton)
        return QString();
    if (kind == LiveGridKind::pourTimes)
        return QString::number(live.pourTimes[b][item - 1][sub]);
    const ValveConnectRecord& v = live.valveConnects[b][item - 1];
    // Valve connects are held 0-based and shown 1-based, so a stored 0 shows as "1"; field 0 is
    // the air valve, 1 the POP and any other the liquid valve.
    return QString::number((sub == 0 ? v.airValve : sub == 1 ? v.pop : v.liquidValve) + 1);
}

} // namespace

// Only the six PLU, pour-time and valve-connect grids get edit handlers; the number-of-pours grids
// stay read-only because OnlineLiveGridKind maps them to none.
void OnlineDataViews::ConnectOnlineLiveEdits()
{
    for (Grid* g :
         {AdvStringGridOnlinePLU1, AdvStringGridOnlinePLU2, AdvStringGridOnlinePourTimes1,
          AdvStringGridOnlinePourTimes2, AdvStringGridOnlineValveConnects1, AdvStringGridOnlineValveConnects2}) {
        // Editing is switched on for the whole grid, but AdvStringGridOnlineCanEditCell still
        // refuses each cell that is not open to a live edit.
        g->editingEnabled = true;
        // The current cell carries its own colour in Live Data Mode, which a selection would cover.
        g->setSelectionMode(QAbstractItemView::NoSelection);
        // Each lambda captures its own grid, which lets one shared handler tell the six grids
        // apart.
        g->onCanEditCell = [this, g](int c, int r, bool& can) { AdvStringGridOnlineCanEditCell(g, c, r, can); };
        g->onCellValidate = [this, g](int c, int r, QString& v, bool& ok) {
            AdvStringGridOnlineCellValidate(g, c, r, v, ok);
        };
    }
    // editingFinished fires on Return or on focus loss, and both paths send the edited setting
    // through EditOnlinePLUExit.
    for (QLineEdit* e : {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { EditOnlinePLUExit(e); });
    // Leaving any of the three editable panels sends whatever edit is still open or pending before
    // another panel takes over.
    for (Panel* p : {PanelOnlinePLUs, PanelOnlinePourTimes, PanelOnlineValveConnects})
        p->onExit = [this] { FinishOnlineEdits(); };
}

// Maps a widget to the kind of live data it shows; null and every other widget, the
// number-of-pours grids among them, yield none, and the edit paths ignore none.
LiveGridKind OnlineDataViews::OnlineLiveGridKind(const QWidget* grid) const
{
    if (!grid)
        return LiveGridKind::none;
    if (grid == AdvStringGridOnlineValveConnects1 || grid == AdvStringGridOnlineValveConnects2)
        return LiveGridKind::valveConnects;
    if (grid == AdvStringGridOnlinePourTimes1 || grid == AdvStringGridOnlinePourTimes2)
        return LiveGridKind::pourTimes;
    if (grid == AdvStringGridOnlinePLU1 || grid == AdvStringGridOnlinePLU2)
        return LiveGridKind::plus;
    return LiveGridKind::none;
}

// ---- Grid cells --------------------------------------------------------------------------------

void OnlineDataViews::AdvStringGridOnlineCanEditCell(Grid* grid, int col, int row, bool& canEdit)
{
    // Starts as false, so every early return below refuses the edit.
    canEdit = false;
    const LiveGridKind kind = OnlineLiveGridKind(grid);
    // Row 0 is the header; an edit also needs Live Data Mode, an editable column, a valid system
    // and a working node.
    if (!page_.liveDataMode || row < 1 || !LiveEditableColumn(kind, col) ||
        !SystemModel::IsValidSystem(model_.currentSystem) || !SystemModel::IsWorkingNode(model_.selectedPod))
        return;
    // Column 0 holds the button number and column 2 the item number as objects, set by
    // ReadAndShowOnlineView; an empty row holds 0 and is refused.
    const int button = grid->Objects(0, row);
    const int item = grid->Objects(2, row);
    // The button must exist on the selected POD in the live copy: with an outputCount of 8, a row
    // for button 9 is refused; PLU rows need no item.
    canEdit = button >= 1 && button <= model_.liveSystems[model_.currentSystem].nodes[model_.selectedPod].outputCount &&
              (kind == LiveGridKind::plus || (item >= 1 && item <= kItemsPerButton));
}

void OnlineDataViews::AdvStringGridOnlineCellValidate(Grid* grid, int col, int row, QString& value, bool& valid)
{
    // Columns that hold no live value pass unchanged, yet the cell is still recorded as pending.
    valid = true;
    const LiveGridKind kind = OnlineLiveGridKind(grid);
    if (LiveEditableColumn(kind, col)) {
        int32_t v = 0;
        // Refused: the cell keeps the live value it showed.
        if (!ParseLiveValue(kind, value, v)) {
            valid = false;
            return;
        }
        // The cell takes the number as ParseLiveValue read it, so the grid shows the same text
        // that will be committed.
        value = QString::number(v);
    }
    // Only one cell is recorded at a time; a later validation before the timer runs replaces it.
    pendingEditGrid = grid;
    pendingEditCol = col;
    pendingEditRow = row;
    QueuePendingOnlineEdit();
}

void OnlineDataViews::QueuePendingOnlineEdit()
{
    // At most one commit is queued at a time, and none when nothing is pending.
    if (pendingEditQueued || !pendingEditGrid)
        return;
    // A commit waits for the worker and pumps events, which must not happen inside a paint or
    // before the grid has taken the validated text.
    pendingEditQueued = true;
    // A zero timer runs from the event loop once the current handler and paint have returned.
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before the commit, which lets a validation during the commit's event
        // pumping queue another commit.
        pendingEditQueued = false;
        CommitPendingOnlineEdit();
    });
}

void OnlineDataViews::CommitPendingOnlineEdit()
{
    // FinishOnlineEdits may already have taken the pending cell by the time the timer runs.
    if (!pendingEditGrid)
        return;
    QWidget* grid = pendingEditGrid;
    const int col = pendingEditCol, row = pendingEditRow;
    // Cleared first: the events pumped during the commit must not commit it again.
    pendingEditGrid = nullptr;
    pendingEditCol = pendingEditRow = -1;
    CommitOnlineGridEdit(grid, col, row);
}

bool OnlineDataViews::WaitForIdleWorker()
{
    // Idle means the worker is ready, has no request byte set and has no single write in flight;
    // this lambda is called only after the loop has checked that a thread exists.
    auto idle = [this] {
        TCommThread* thread = gateway_.commThread;
        return thread->ready.load(std::memory_order_acquire) && !thread->request.AnyRequestByteSet() &&
               !thread->SingleWriteInFlight();
    };
    QElapsedTimer waited;
    waited.start();
    // Keeps pumping while a worker exists, has not finished and is busy, for up to kIdleWaitMs.
    while (gateway_.commThread && !gateway_.commThread->finished.load() && !idle() && waited.elapsed() < kIdleWaitMs)
        PumpWithoutInput();
    // Checked once more after the loop, so it fails when the thread went away, finished or stayed
    // busy past the limit.
    return gateway_.commThread && !gateway_.commThread->finished.load() && idle();
}

void OnlineDataViews::CommitOnlineGridEdit(QWidget* widget, int col, int row)
{
    // Only the six live grids yield a kind, and that is what makes the cast to Grid below valid.
    const LiveGridKind kind = OnlineLiveGridKind(widget);
    if (kind == LiveGridKind::none)
        return;
    auto* grid = static_cast<Grid*>(widget);
    // Set to 1 with a worker or in the customer support view, but a value is sent only when a
    // worker exists; without one it is stored in the live copy alone.
    sendOnlineEdit = (gateway_.commThread || model_.viewType == viewTypeCustomerSupport) ? 1 : 0;
    // Taken before any wait: what the commit works on cannot move under it.
    const int s = model_.currentSystem, pod = model_.selectedPod;
    // The row must lie within the grid below the header, and the column must hold a live value.
    if (!SystemModel::IsValidSystem(s) || !SystemModel::IsWorkingNode(pod) || row < 1 || row >= grid->RowCount() ||
        !LiveEditableColumn(kind, col))
        return;
    const int button = grid->Objects(0, row);
    // PLU rows use item 0, as LiveCellText and StoreLiveValue take them.
    const int item = kind == LiveGridKind::plus ? 0 : grid->Objects(2, row);
    int32_t value = 0;
    // The committed value is parsed again from the cell text; text that does not parse ends the
    // commit with nothing stored.
    if (!ParseLiveValue(kind, grid->Cells(col, row), value))
        return;
    NodeRecord& live = model_.liveSystems[s].nodes[pod];
    const bool send = sendOnlineEdit && gateway_.commThread;
    // Nothing has been stored yet at this point, so going back to LiveCellText restores the value
    // the cell had before the edit.
    if (send && !WaitForIdleWorker()) {
        grid->SetCells(col, row, LiveCellText(live, kind, col, button, item));
        nav_.SetStatusPanelText(1, kBusyText);
        return;
    }
    // When the store is refused nothing is sent, and without a link the new value stays in the
    // live copy only.
    if (!StoreLiveValue(live, kind, col, button, item, value) || !send)
        return;

    TCommThread* thread = gateway_.commThread;
    // The serial tells this worker apart from one that a closed and reopened link would start, so
    // a new thread's cleared byte is not taken as this write's result.
    const uint64_t serial = thread->serial;
    const CommStep step = LiveWriteStep(kind);
    CommRequestRecord& request = thread->request;
    // The target fields are set before the step byte is released, so the worker that acquires the
    // byte sees node, button, item and field.
    request.nodeCursor = pod;
    request.button = button;
    request.group = item;
    request.subIndex = LiveSubIndex(kind, col);
    StepByte(request, step).store(1, std::memory_order_release);

    auto sameThread = [this, serial] { return gateway_.commThread && gateway_.commThread->serial == serial; };
    QElapsedTimer waited;
    waited.start();
    // Waits while the same worker still holds the byte set, has not finished and the limit has not
    // run out.
    while (sameThread() && StepByte(gateway_.commThread->request, step).load(std::memory_order_acquire) &&
           !gateway_.commThread->finished.load() && waited.elapsed() < kWriteWaitMs)
        PumpWithoutInput();
    // The thread clears the byte only once the record is written; a failure leaves it set.
    const bool written =
        sameThread() && StepByte(gateway_.commThread->request, step).load(std::memory_order_acquire) == 0;
    // Only a confirmed write of a pour-time cell on item 1 runs TakeLiveBase for that button.
    if (written && kind == LiveGridKind::pourTimes && item == 1)
        TakeLiveBase(model_, tables_, s, pod, button);
}

// ---- PLU setting edits ---------------------------------------------------------------------------

void OnlineDataViews::EditOnlinePLUExit(QLineEdit* sender)
{
    // This order sets the index k, which also picks the select flag and the field below: 0 PS1, 1
    // PS2, 2 PS3, 3 ECR dump.
    QLineEdit* const edits[4] = {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset,
                                 EditOnlinePLUECRDump};
    // k is 4 when the sender is none of the four edits.
    const int k = int(std::find(std::begin(edits), std::end(edits), sender) - std::begin(edits));
    // The edits are read-only outside Live Data Mode, and then nothing is stored or sent.
    if (k >= 4 || sender->isReadOnly())
        return;
    // Cleared first so that FinishOnlineEdits does not send the same setting again.
    sender->setModified(false);
    sendOnlineEdit = (gateway_.commThread || model_.viewType == viewTypeCustomerSupport) ? 1 : 0;
    // The edit is set to the parsed number, which makes the text show what is stored and sent.
    const int32_t n = ParseLiveSetting(sender->text());
    if (sender->text() != QString::number(n))
        sender->setText(QString::number(n));
    const int s = model_.currentSystem, pod = model_.selectedPod;
    // Without a valid system and working POD the edit keeps its normalised text and nothing is
    // stored.
    if (!SystemModel::IsValidSystem(s) || !SystemModel::IsWorkingNode(pod))
        return;
    PluOffsetsRecord& offsets = model_.liveSystems[s].nodes[pod].pluOffsets;
    int32_t* const fields[4] = {&offsets.ps1Offset, &offsets.ps2Offset, &offsets.ps3Offset, &offsets.ecrDump};
    const bool send = sendOnlineEdit && gateway_.commThread;
    // The field still holds its old value here, so the edit goes back to it.
    if (send && !WaitForIdleWorker()) {
        sender->setText(QString::number(*fields[k]));
        nav_.SetStatusPanelText(1, kBusyText);
        return;
    }
    *fields[k] = n;
    // Without a link the value stays in the live copy only.
    if (!send)
        return;
    // No wait: closing the link lets a write in flight reach the node first.
    CommRequestRecord& request = gateway_.commThread->request;
    // The node and the field's select flag are set before writePLUOffsets is released, so the
    // worker sees which setting to write when it picks up the request.
    request.nodeCursor = pod;
    request.pluOffsetSelect[k].store(1, std::memory_order_release);
    request.writePLUOffsets.store(1, std::memory_order_release);
}

void OnlineDataViews::FinishOnlineEdits()
{
    // Committing the open editors runs validation, which records the pending cell.
    for (Grid* g :
         {AdvStringGridOnlinePLU1, AdvStringGridOnlinePLU2, AdvStringGridOnlinePourTimes1,
          AdvStringGridOnlinePourTimes2, AdvStringGridOnlineValveConnects1, AdvStringGridOnlineValveConnects2})
        g->CommitEditor();
    // Called directly rather than left to the timer, so the value is sent before the link closes;
    // the queued timer then finds nothing pending.
    CommitPendingOnlineEdit();
    // Only edits changed since their last exit handling are sent.
    for (QLineEdit* e : {EditOnlinePLUPS1Offset, EditOnlinePLUPS2Offset, EditOnlinePLUPS3Offset, EditOnlinePLUECRDump})
        if (e->isModified())
            EditOnlinePLUExit(e);
}

bool OnlineDataViews::OnlineLiveCellIsCurrent(Grid* grid, int col, int row) const
{
    // Used when cells are coloured: only a focused grid's current cell below the header and in an
    // editable column counts.
    return page_.liveDataMode && row >= 1 && grid->hasFocus() && row == grid->Row() && col == grid->Col() &&
           LiveEditableColumn(OnlineLiveGridKind(grid), col);
}
