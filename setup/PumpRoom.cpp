/*
 * Backs the Pump Room list of one POP: its pumps numbered from 1 up to pumpCount and its NULL
 * pumps numbered on after them, each with the brand it names. PumpOfNumber maps a shown number
 * onto the record in the pump or NULL-pump table, and every editing function goes through it. A
 * typed brand is matched by upper-cased CP1252 name against the valid brands, or added as a new
 * brand. Each pump write is followed by reloading that table, so the tables in memory, including
 * the index by brand, hold what the file holds.
 */
#include "setup/PumpRoom.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <string>

namespace {

bool IsPopIndex(int pop) { return pop >= 0 && pop < kWorkingNodes; }

// Names compared as the editor shows them: by CP1252 byte, upper-cased.
std::string Folded(const QString& text) { return UpperCp1252(ToCp1252(text)); }

int ReloadPumpTable(CustomerTables& tables, int system, int pop, bool nullPump)
{
    // The pump table is reloaded with the POP's current pump count; only StorePumpBrand uses the
    // result.
    return nullPump ? tables.LoadNullPumps(system, pop) : tables.LoadPumps(system, pop, tables.pumpCount[pop]);
}

} // namespace

int32_t ValidBrandOf(const CustomerTables& tables, int32_t brand)
{
    // A brand id counts only when it lies in 1..brandMaxId and the index holds it; anything else,
    // such as 0, a negative id or a removed brand, reads as 0.
    return brand > 0 && brand <= tables.brandMaxId && FindById(tables.brandById, brand) ? brand : 0;
}

std::vector<PumpRoomRow> PumpRoomRows(const CustomerTables& tables, int pop, const PumpRoomView& view)
{
    std::vector<PumpRoomRow> rows;
    if (!IsPopIndex(pop))
        return rows;
    auto add = [&](const std::vector<PumpRecord>& table, int32_t count, int first) {
        // Rows skipped for usedOnly still use up their number: with pumpCount 8 the first NULL
        // pump is always 9.
        for (int32_t i = 0; i < count && size_t(i) < table.size(); ++i) {
            PumpRoomRow row;
            row.number = first + i;
            row.brand = ValidBrandOf(tables, table[size_t(i)].brand);
            if (row.brand == 0 && view.usedOnly)
                continue;
            if (row.brand)
                row.name = FromCp1252(RecordText(FindById(tables.brandById, row.brand)->name));
            rows.push_back(row);
        }
    };
    if (view.pumpBrands)
        add(tables.pumps[pop], tables.pumpCount[pop], 1);
    if (view.nullBrands)
        add(tables.nullPumps[pop], tables.nullPumpCount[pop], tables.pumpCount[pop] + 1);
    return rows;
}

PumpRecord* PumpOfNumber(CustomerTables& tables, int pop, int number, bool& nullPump)
{
    nullPump = false;
    if (!IsPopIndex(pop) || number < 1)
        return nullptr;
    const int32_t pumps = tables.pumpCount[pop];
    // With pumpCount 8, number 5 is pumps[4] and number 10 is nullPumps[1]. nullPump is set for
    // any number above the pump count, even one beyond the NULL pumps that returns null.
    if (number <= pumps)
        return size_t(number) <= tables.pumps[pop].size() ? &tables.pumps[pop][size_t(number) - 1] : nullptr;
    nullPump = true;
    const int32_t record = number - pumps;
    if (record > tables.nullPumpCount[pop] || size_t(record) > tables.nullPumps[pop].size())
        return nullptr;
    return &tables.nullPumps[pop][size_t(record) - 1];
}

std::vector<BrandChoice> BrandChoices(const CustomerTables& tables)
{
    // The brands the index holds, in id order; equal names keep that order once sorted.
    std::vector<BrandChoice> choices;
    for (const BrandRecord& brand : tables.brands)
        if (ValidBrandOf(tables, brand.id) && FindById(tables.brandById, brand.id) == &brand)
            choices.push_back({FromCp1252(RecordText(brand.name)), brand.id});
    std::sort(choices.begin(), choices.end(), [](const BrandChoice& a, const BrandChoice& b) { return a.id < b.id; });
    std::stable_sort(choices.begin(), choices.end(), [](const BrandChoice& a, const BrandChoice& b) {
        return Folded(a.name) < Folded(b.name);
    });
    return choices;
}

PumpBrandEdit StorePumpBrand(CustomerTables& tables, int system, int pop, int number, const PumpRoomView& view,
                             const QString& text)
{
    PumpBrandEdit edit;
    edit.text = text;
    bool nullPump = false;
    PumpRecord* found = PumpOfNumber(tables, pop, number, nullPump);
    // A pump the view hides is not written, and the edit comes back with the text as typed.
    if (!found || (nullPump ? !view.nullBrands : !view.pumpBrands))
        return edit;
    PumpRecord record = *found;

    if (!text.isEmpty()) {
        // Cut to the field first, so that a long name finds the brand it was stored as.
        BrandRecord typed;
        SetRecordText(typed.name, UpperCp1252(ToCp1252(text)));
        const std::string key(RecordText(typed.name));
        // The first brand in name order whose folded name equals the key wins, and the cell then
        // shows that brand's name as stored.
        for (const BrandChoice& choice : BrandChoices(tables))
            if (Folded(choice.name) == key) {
                edit.brand = choice.id;
                edit.text = choice.name;
                break;
            }
        if (edit.brand == 0) {
            // An id below 1 means the brand was not added; the list is then loaded again so that
            // the index holds the new brand.
            const int id = tables.AddBrand(&typed);
            if (id < 1) {
                edit.outcome = PumpBrandEdit::AddFailed;
                edit.text.clear();
                return edit;
            }
            // A brand that cannot be read back is not one the pump can name.
            if (tables.LoadBrandList() != 0) {
                edit.outcome = PumpBrandEdit::AddFailed;
                edit.text.clear();
                return edit;
            }
            edit.brand = id;
            // The text shown is the key: upper-cased and cut to the name field.
            edit.text = FromCp1252(key);
        }
    }
    record.brand = edit.brand;
    // The table is reloaded whatever the write returned; a failed reload turns a good write into a
    // failure.
    edit.written = tables.UpdatePump(system, pop, record, nullPump);
    // A pump that cannot be read back is one not written.
    if (const int reloaded = ReloadPumpTable(tables, system, pop, nullPump); edit.written == 0)
        edit.written = reloaded;
    if (edit.written == 0) {
        edit.outcome = PumpBrandEdit::Stored;
        return edit;
    }
    edit.outcome = PumpBrandEdit::WriteFailed;
    // Looked up again after the reload, so the cell shows the brand the pump now holds in memory.
    const PumpRecord* held = PumpOfNumber(tables, pop, number, nullPump);
    edit.brand = held ? ValidBrandOf(tables, held->brand) : 0;
    edit.text = edit.brand ? FromCp1252(RecordText(FindById(tables.brandById, edit.brand)->name)) : QString();
    return edit;
}

int ClearPumpBrand(CustomerTables& tables, int system, int pop, int number)
{
    bool nullPump = false;
    // Unlike StorePumpBrand this takes any number PumpOfNumber maps, whatever the view shows; the
    // reload's result is not checked.
    PumpRecord* found = PumpOfNumber(tables, pop, number, nullPump);
    if (!found)
        return kPumpNotWritten;
    PumpRecord cleared = *found;
    cleared.brand = 0;
    const int written = tables.UpdatePump(system, pop, cleared, nullPump);
    // Loaded again, so that the index by brand no longer points at this pump.
    ReloadPumpTable(tables, system, pop, nullPump);
    return written;
}

int SetSpoutMarker(CustomerTables& tables, int system, int pop, int number, uint8_t marker)
{
    bool nullPump = false;
    PumpRecord* found = PumpOfNumber(tables, pop, number, nullPump);
    // Only NULL pumps carry a spout marker: a number within the pump count is not written.
    if (!found || !nullPump)
        return kPumpNotWritten;
    PumpRecord marked = *found;
    marked.spoutMarker = marker;
    const int written = tables.UpdatePump(system, pop, marked, true);
    ReloadPumpTable(tables, system, pop, true);
    return written;
}

int SetSpoutMarkerRange(CustomerTables& tables, int system, int pop, int start, int end, uint8_t marker)
{
    if (!IsPopIndex(pop))
        return kSpoutRangeIgnored;
    const int32_t pumps = tables.pumpCount[pop];
    // The range must lie in the NULL pumps: with pumpCount 8, start 9 and end 12 write NULL
    // records 1 to 4. The result is the count written, or kSpoutRangeWriteFailed even when some
    // pumps were already written.
    if (start <= pumps || start > kMaxOutputs || end < start || end > kMaxOutputs)
        return kSpoutRangeIgnored;
    int written = 0;
    // Bounded by the table as loaded too: a NULL-pumps file read only in part holds fewer records.
    for (int n = start; n <= end; ++n) {
        const int32_t record = n - pumps;
        if (record > tables.nullPumpCount[pop] || size_t(record) > tables.nullPumps[pop].size())
            break;
        PumpRecord marked = tables.nullPumps[pop][size_t(record) - 1];
        marked.spoutMarker = marker;
        // The first failure stops the range: every later write would meet the same file.
        if (tables.UpdatePump(system, pop, marked, true) != 0) {
            written = kSpoutRangeWriteFailed;
            break;
        }
        ++written;
    }
    // Reloaded after a failure too, so the marks already written show in memory.
    ReloadPumpTable(tables, system, pop, true);
    return written;
}
