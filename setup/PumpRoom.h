#pragma once
// The Pump Room without a window: which rows the pumps list shows, which table a pump number
// names, and the edits that write a POP's pumps and NULL-pumps files. Pumps are numbered 1 to the
// pump count; the brands without pumps follow them up to 256.
#include "store/CustomerTables.h"

#include <QString>
#include <cstdint>
#include <vector>

// The three check boxes of the page.
struct PumpRoomView {
    bool pumpBrands = true;  // "Pump Brands"
    bool nullBrands = false; // "Brands without Pumps"
    bool usedOnly = false;   // "Display Used Pumps Only"
};

// `brand` when it names a loaded brand (above 0, not above the highest id), else 0.
int32_t ValidBrandOf(const CustomerTables& tables, int32_t brand);

struct PumpRoomRow {
    int number = 0;    // 1..256
    int32_t brand = 0; // 0 when the pump has no valid brand
    QString name;      // empty then
};
std::vector<PumpRoomRow> PumpRoomRows(const CustomerTables& tables, int pop, const PumpRoomView& view);

// The record pump number `number` of the POP names, or null past its tables. `nullPump` tells
// which table it is in.
PumpRecord* PumpOfNumber(CustomerTables& tables, int pop, int number, bool& nullPump);

// What the brand editor offers: every loaded brand, sorted by name with letter case ignored.
struct BrandChoice {
    QString name;
    int32_t id = 0;
};
std::vector<BrandChoice> BrandChoices(const CustomerTables& tables);

// A brand typed or chosen for a pump: an empty text clears it, a name of the list (letter case
// ignored) is taken, any other is added to brands.db in upper case under the lowest free id.
// Nothing is stored when the view does not list the number's table or the add fails. When the
// pump's file cannot be written, its table is loaded again from the file, and `brand` and
// `text` are what the file holds for the pump (a brand just added stays in brands.db).
struct PumpBrandEdit {
    enum Outcome { NotStored, Stored, AddFailed, WriteFailed } outcome = NotStored;
    int32_t brand = 0;
    QString text; // the cell's text afterwards
    int written = 0; // the pump write's result when it failed
};
[[nodiscard]] PumpBrandEdit StorePumpBrand(CustomerTables& tables, int system, int pop, int number, const PumpRoomView& view,
                             const QString& text);

// The single-record edits below load the table they wrote again from its file, also after a
// failed write, so that memory holds what the file does.
constexpr int kPumpNotWritten = 1; // the edit names no record it can write: nothing was tried

// The Delete key: the pump's brand becomes 0 in its file. 0; kPumpNotWritten when the number
// names no record; else the failed write's result (negative).
[[nodiscard]] int ClearPumpBrand(CustomerTables& tables, int system, int pop, int number);

// The spout marker of one brand without pump. Results as ClearPumpBrand; a pump has no marker.
[[nodiscard]] int SetSpoutMarker(CustomerTables& tables, int system, int pop, int number, uint8_t marker);
// The spout marker of the brands without pumps numbered start..end. A range that starts at a
// pump, past 256 or ends before it starts is ignored (-1); the rest is bounded by the NULL-pumps
// table. The count of records written; -2 when a write failed: the range stops there, and the
// records before it stay written.
constexpr int kSpoutRangeIgnored = -1, kSpoutRangeWriteFailed = -2;
[[nodiscard]] int SetSpoutMarkerRange(CustomerTables& tables, int system, int pop, int start, int end, uint8_t marker);
