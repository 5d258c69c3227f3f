/*
 * Maps a cell of a live data grid to the part of a POD entry it edits, checks a typed value
 * against that part's range, stores it in the live copy and names the single write that sends it.
 * LiveSubIndex is the one gate for columns: LiveEditableColumn and StoreLiveValue both go through
 * it. TakeLiveBase is called after a pour-time write has reached the POD, and copies item A's live
 * size-1 time into the calibration base.
 */
#include "link/OnlineLiveEdits.h"

namespace {

constexpr int32_t kLiveValveMax = 256;  // stored less one: -1 (none) .. 255
constexpr int32_t kLiveWordMax = 65535; // one 16-bit word on the wire

// -1 for none; together with a count of 0, this leaves LiveSubIndex nothing to accept.
int FirstEditableColumn(LiveGridKind kind)
{
    switch (kind) {
    case LiveGridKind::valveConnects: return 4;
    case LiveGridKind::pourTimes: return 3;
    case LiveGridKind::plus: return 2;
    case LiveGridKind::none: break;
    }
    return -1;
}

int EditableColumnCount(LiveGridKind kind)
{
    return kind == LiveGridKind::plus ? 2 : kind == LiveGridKind::none ? 0 : 3;
}

} // namespace

bool LiveEditableColumn(LiveGridKind kind, int col) { return LiveSubIndex(kind, col) >= 0; }

// Example: pour times start at column 3, so column 4 gives sub 1 (PS2), and column 6 gives 3,
// which is not below the count of 3, so it gives -1. The kind check is needed because none's first
// column is -1, and col + 1 would otherwise pass the low bound.
int LiveSubIndex(LiveGridKind kind, int col)
{
    const int sub = col - FirstEditableColumn(kind);
    return kind != LiveGridKind::none && sub >= 0 && sub < EditableColumnCount(kind) ? sub : -1;
}

CommStep LiveWriteStep(LiveGridKind kind)
{
    switch (kind) {
    case LiveGridKind::valveConnects: return CommStep::writeOneValveConnection;
    case LiveGridKind::pourTimes: return CommStep::writeOnePourTime;
    case LiveGridKind::plus: return CommStep::writeOnePLU;
    case LiveGridKind::none: break;
    }
    return CommStep::none;
}

// Text that does not parse, empty text included, is taken as 0 and accepted. Only a parsed number
// is range-checked. Example: "300" in a valve column gives false, "-1" gives false, and "x" gives
// 0 and true.
bool ParseLiveValue(LiveGridKind kind, const QString& text, int32_t& value)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok) {
        value = 0;
        return true;
    }
    const qlonglong high = kind == LiveGridKind::valveConnects ? kLiveValveMax : kLiveWordMax;
    if (v < 0 || v > high)
        return false;
    value = int32_t(v);
    return true;
}

int32_t ParseLiveSetting(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// For PLUs, sub 0 is the base PLU and sub 1 the sub offset, and the item is not used. For pour
// times the sub is the pour size. For valves, sub 0..2 are AIR, POP and LIQ, stored less one, so a
// typed 0 becomes -1 and 256 becomes 255.
bool StoreLiveValue(NodeRecord& live, LiveGridKind kind, int col, int button, int item, int32_t value)
{
    const int sub = LiveSubIndex(kind, col);
    if (sub < 0 || button < 1 || button > kMaxOutputs)
        return false;
    const int b = button - 1;
    if (kind == LiveGridKind::plus) {
        (sub == 0 ? live.pluTable[b].basePlu : live.pluTable[b].subOffset) = value;
        return true;
    }
    if (item < 1 || item > kItemsPerButton)
        return false;
    if (kind == LiveGridKind::pourTimes) {
        live.pourTimes[b][item - 1][sub] = value;
        return true;
    }
    ValveConnectRecord& v = live.valveConnects[b][item - 1];
    (sub == 0 ? v.airValve : sub == 1 ? v.pop : v.liquidValve) = value - 1;
    return true;
}

// The button must lie within the setup's button count, the loaded table and kMaxOutputs. Its style
// must be in 1..pourStyleMaxId and present in the lookup. Only then does the base take item 0,
// size 0 of the live copy.
void TakeLiveBase(SystemModel& model, const CustomerTables& tables, int system, int pod, int button)
{
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(pod) || button < 1)
        return;
    const int b = button - 1;
    if (b >= tables.buttonCount[pod] || b >= int(tables.buttons[pod].size()) || b >= kMaxOutputs)
        return;
    const int32_t style = tables.buttons[pod][size_t(b)].pourStyle;
    if (style < 1 || style > tables.pourStyleMaxId || !FindById(tables.pourStyleById, style))
        return;
    model.basePourTimes[system][pod][b] = model.liveSystems[system].nodes[pod].pourTimes[b][0][0];
}
