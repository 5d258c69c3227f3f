#pragma once
// The live edits of the Online page without their window: which cells of the data views can
// be edited, the range of a typed value, where it goes in the live copy, which single write
// sends it, and the calibration base that follows a pour-time edit.
#include "link/CommRequest.h"
#include "store/CustomerTables.h"
#include "store/SystemModel.h"

#include <QString>
#include <cstdint>

enum class LiveGridKind { none, valveConnects, pourTimes, plus };

// Valve connects: columns 4..6 (AIR, POP, LIQ); pour times: 3..5 (PS1..PS3); PLUs: 2..3.
bool LiveEditableColumn(LiveGridKind kind, int col);
// The part of the entry a column is: its sub-index in the single write. -1 outside.
int LiveSubIndex(LiveGridKind kind, int col);
CommStep LiveWriteStep(LiveGridKind kind);

// A typed value: text that is not a number gives 0. False when the number is outside what the
// column holds (AIR, POP and LIQ 0..256, the others 0..65535); nothing is taken then.
bool ParseLiveValue(LiveGridKind kind, const QString& text, int32_t& value);
// A PLU setting edit: any whole number, 0 for other text.
int32_t ParseLiveSetting(const QString& text);

// Puts a typed value into the live copy of a POD (a valve field keeps it less one). False,
// and nothing stored, for a column, button (1..256) or item (1..5) outside.
bool StoreLiveValue(NodeRecord& live, LiveGridKind kind, int col, int button, int item, int32_t value);

// After a pour-time edit of item A that reached the POD: a brand button with a valid pour style
// takes its live size-1 time as its calibration base. Other buttons, and buttons past the
// setup table, keep theirs.
void TakeLiveBase(SystemModel& model, const CustomerTables& tables, int system, int pod, int button);
