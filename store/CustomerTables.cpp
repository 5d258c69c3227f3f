/*
 * Keeps a customer's configuration tables in memory and in flat files of fixed-size records.
 * Loaders read a file into a record vector and build pointer indexes beside it. Edits reach disk
 * in several ways: whole-table saves, appended records, in-place updates by key, and byte rewrites
 * of several files at once. Shared tables (brands, button groups, price styles, price levels,
 * prices, pour styles, sizes) are keyed by id. Per-node pump, NULL-pump and button tables are
 * keyed by their place and sized from the node's output count. Every index and the price grid
 * point into record vectors, so they are dropped or rebuilt whenever those vectors are reloaded or
 * cleared.
 */
#include "store/CustomerTables.h"

#include "platform/Cp1252.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <unordered_map>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Returns the key of a record: the `id` member where the type has one, else `number`. The choice
// is made at compile time by the requires-expression.
template <class R>
int32_t& KeyOf(R& record)
{
    if constexpr (requires { record.id; })
        return record.id;
    else
        return record.number;
}
// The const overload reuses the mutable one and returns the key by value, so callers holding a
// const record cannot write through it.
template <class R>
int32_t KeyOf(const R& record)
{
    return KeyOf(const_cast<R&>(record));
}

template <class R>
void Clear(TableRef<R> t)
{
    t.count = 0;
    t.maxId = 0;
    // byId is emptied together with records because its pointers point into records. Swapping with
    // empty vectors frees their storage as well, which clear() would keep.
    std::vector<R*>().swap(t.byId);
    std::vector<R>().swap(t.records);
}

// Gives the index length for a largest key: 0 when there is none or it is negative, otherwise the
// key capped at kMaxIndexedId. For example, maxId 7 gives 7 slots, and key k goes in slot k-1. A
// record whose key is over the cap stays in records but gets no slot.
size_t IndexSize(int32_t maxId)
{
    return maxId <= 0 ? 0 : size_t(std::min(maxId, kMaxIndexedId));
}

// Only a file that is surely missing counts as missing; any other failure to look is a file
// that is there and must not be rebuilt.
bool FileExists(const std::string& path)
{
    struct stat st{};
    // errno is read only when stat failed, because of the short-circuit. A failure such as EACCES
    // therefore counts as present.
    return ::stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

} // namespace

CustomerTables::CustomerTables(SystemModel& model) : TableStore(model) {}

bool CustomerTables::NodeTableIndex(int system, int node)
{
    // Every per-node load, save, update and delete below is gated on this check. When it fails
    // they return 0 or -1 without touching a file.
    return SystemModel::IsValidSystem(system) && SystemModel::IsWorkingNode(node);
}

template <class R>
int32_t CustomerTables::LowestFreeId(const TableRef<R>& table)
{
    // Among count + 1 ids one is free, so only those are looked at, whatever ids the file holds.
    const size_t candidates = table.records.size() + 1;
    // Slot k-1 stands for id k. Ids of 0 or below, and ids above count + 1, mark nothing.
    // Duplicate ids mark the same slot twice.
    std::vector<bool> used(candidates, false);
    for (const R& r : table.records)
        if (KeyOf(r) >= 1 && size_t(KeyOf(r)) <= candidates)
            used[size_t(KeyOf(r)) - 1] = true;
    // find always hits, because count records can mark at most count of the count + 1 slots. For
    // example, ids 1, 2, 4 give [T,T,F,T] and the result 3; ids 1, 2, 3 give the result 4.
    return int32_t(std::find(used.begin(), used.end(), false) - used.begin()) + 1;
}

// ---- Loading --------------------------------------------------------------------------------

template <class R>
int CustomerTables::LoadIndexedTable(TableRef<R> t, const std::string& fileName, std::string_view tableName,
                                     bool keepWithoutIds)
{
    // The table is cleared first, so any failure leaves it empty rather than stale. The method
    // returns -1 when the file is there but cannot be opened, and 0 for a missing file or a failed
    // allocation. Otherwise it returns whatever CompleteLoad gives back.
    Clear(t);
    const std::string path = DataFilePath(fileName);
    TableFile f = OpenTableFile(path, 'r', tableName);
    if (!f) {
        if (!FileExists(path))
            return 0;
        NoteUnreadable(path);
        return -1;
    }
    try {
        // A negative size is taken as 0. The division drops a trailing partial record: 250 bytes
        // with a 100-byte record gives 2 records.
        const int64_t size = std::max<int64_t>(TableFileSize(f), 0);
        int64_t inFile = size / int64_t(R::kSize);
        t.records.resize(size_t(inFile));
        const size_t read = size_t(std::max<int64_t>(ReadTableRecords(f, t.records.data(), inFile), 0));
        // The vector is shrunk to what the read returned; a negative return counts as nothing
        // read.
        t.records.resize(read);
        int32_t maxId = 0;
        for (const R& r : t.records)
            maxId = std::max(maxId, KeyOf(r));
        CloseTableFile(f);
        // What the next edit, which writes the table as loaded, would take from the file: besides
        // a cut record and the records after a failed read, which the read path finds, records
        // that the table cannot hold.
        const bool dropped = read > 0 && maxId <= 0 && !keepWithoutIds;
        if (read == 0 || dropped) {
            Clear(t);
        } else {
            t.count = int32_t(read);
            t.maxId = maxId;
            // When two records share a key, the later one takes the slot. Records with keys of 0
            // or less, or keys beyond the capped size, stay unindexed.
            t.byId.assign(IndexSize(maxId), nullptr);
            for (R& r : t.records)
                if (KeyOf(r) >= 1 && size_t(KeyOf(r)) <= t.byId.size())
                    t.byId[size_t(KeyOf(r)) - 1] = &r;
        }
        // CompleteLoad is handed the path, the dropped flag and a callback that would rewrite the
        // file with Replace from the records as loaded.
        return CompleteLoad(path, false, dropped, [&] {
            return SaveTableFiles({RecordsSave(fileName, tableName, TableSave::Replace, t.records.data(), t.count)});
        });
    } catch (const std::bad_alloc&) {
        // A bad_alloc from a huge file size, or from building the index, ends as an empty table
        // and a return of 0.
        CloseTableFile(f);
        Clear(t);
    }
    return 0;
}

// The brand list alone passes true, so its records are kept even when none has a positive id.
int CustomerTables::LoadBrandList() { return LoadIndexedTable(BrandTable(), kBrandsFile, kTableBrandList, true); }
int CustomerTables::LoadButtonGroups()
{
    return LoadIndexedTable(ButtonGroupTable(), kButtonGroupsFile, kTableButtonGroups, false);
}
int CustomerTables::LoadPriceStyles()
{
    return LoadIndexedTable(PriceStyleTable(), kPriceStylesFile, kTablePriceStyles, false);
}
int CustomerTables::LoadPourStyles()
{
    return LoadIndexedTable(PourStyleTable(), kPourStylesFile, kTablePourStyles, false);
}
int CustomerTables::LoadSizes() { return LoadIndexedTable(SizeTable(), kSizesFile, kTableSizes, false); }

int CustomerTables::LoadPriceLevels(bool reloadAfterAdd)
{
    // After loading, the method makes sure a level named REGULAR exists, matched
    // case-insensitively in ASCII. A failed load, or the reload that follows an add, returns its
    // result unchanged, so the add is tried at most once.
    int result = LoadIndexedTable(PriceLevelTable(), kPriceLevelsFile, kTablePriceLevels, false);
    if (result != 0 || reloadAfterAdd)
        return result;
    for (const PriceLevelRecord& level : priceLevels)
        if (EqualsNoCaseAscii(RecordText(level.name), "REGULAR"))
            return 0;
    // AddPriceLevel gives the new level the lowest free id and appends it to the file. The
    // in-memory table is not changed, which is why the table is reloaded afterwards.
    PriceLevelRecord regular;
    SetRecordText(regular.name, "REGULAR");
    // A damaged file has been rebuilt by now, or is refused and gets no level added.
    if (CompleteLoad(DataFilePath(kPriceLevelsFile), true, false, [&] { return AddPriceLevel(&regular) > 0 ? 0 : -2; }) != 0)
        return -2;
    // The reload passes true, so this recursion is one level deep.
    return LoadPriceLevels(true);
}

int CustomerTables::LoadPrices()
{
    // The grid points into prices, which the load replaces, so it is dropped before the load.
    std::vector<std::vector<PriceRecord*>>().swap(priceGrid);
    priceGridLevels = priceGridStyles = 0;
    int result = LoadIndexedTable(PriceTable(), kPricesFile, kTablePrices, false);
    if (priceCount > 0)
        BuildPriceGrid();
    return result;
}

// Builds a levels × styles table of pointers, sized from the level and style index lengths at this
// moment. If either of those tables is unloaded, the grid stays empty. For example, level ids up
// to 3 and style ids up to 5 give a 3×5 grid, and a price with level 2 and style 4 lands in
// grid[1][3]. When two prices share a pair, the later one wins.
void CustomerTables::BuildPriceGrid()
{
    // Both sides are index sizes, so their product stays far below what size_t holds; a grid
    // bigger than this is a corrupt file, treated as a failed allocation.
    constexpr size_t kMaxGridEntries = size_t(1) << 24;
    const size_t levels = priceLevelById.size();
    const size_t styles = priceStyleById.size();
    if (levels == 0 || styles == 0)
        return;
    try {
        // The limit is 2^24 cells.
        if (levels * styles > kMaxGridEntries)
            throw std::bad_alloc();
        priceGrid.assign(levels, std::vector<PriceRecord*>(styles, nullptr));
    } catch (const std::bad_alloc&) {
        std::vector<std::vector<PriceRecord*>>().swap(priceGrid);
        // The prices are cleared too, so an empty grid and the price table agree.
        Clear(PriceTable());
        return;
    }
    // The sizes are set only once the grid exists, because FindPrice bounds its lookups by them.
    priceGridLevels = int32_t(levels);
    priceGridStyles = int32_t(styles);
    for (PriceRecord& p : prices)
        if (p.id >= 1 && p.priceLevel >= 1 && size_t(p.priceLevel) <= levels && p.priceStyle >= 1 &&
            size_t(p.priceStyle) <= styles)
            priceGrid[size_t(p.priceLevel) - 1][size_t(p.priceStyle) - 1] = &p;
}

PriceRecord* CustomerTables::FindPrice(int32_t priceLevel, int32_t priceStyle) const
{
    // With no grid both sizes are 0, so every lookup returns null; an empty cell returns null too.
    if (priceLevel < 1 || priceLevel > priceGridLevels || priceStyle < 1 || priceStyle > priceGridStyles)
        return nullptr;
    return priceGrid[size_t(priceLevel) - 1][size_t(priceStyle) - 1];
}

int CustomerTables::LoadRecipes(int system, int node)
{
    if (!SystemModel::IsWorkingNode(node)) // the 16th entry stays empty
        return 0;
    // An invalid system leaves the node's recipes empty instead of reading a file.
    if (!SystemModel::IsValidSystem(system)) {
        Clear(RecipeTable(node));
        return 0;
    }
    // File names take the node number counted from 1.
    return LoadIndexedTable(RecipeTable(node), RecipesFileName(system, node + 1), kTableRecipes, false);
}

template <class R>
int CustomerTables::LoadNumberedTable(std::vector<R>& records, int32_t& count, int wanted,
                                      const std::string& fileName, std::string_view tableName, bool countIsRead,
                                      bool& damaged)
{
    // Builds exactly `wanted` records numbered 1..wanted and lays the file's first min(file,
    // wanted) records over them. A missing file gives `wanted` default records. The method returns
    // -1 when an existing file will not open. It returns 1 when the file's record count differs
    // from the final count or a key was renumbered, and 0 otherwise.
    std::vector<R>().swap(records);
    count = 0;
    damaged = false;
    // A count of 0 or less gives an empty table and 0, whatever the file holds.
    if (wanted <= 0)
        return 0;
    const std::string path = DataFilePath(fileName);
    bool exists = FileExists(path);
    TableFile f;
    if (exists) {
        f = OpenTableFile(path, 'r', tableName);
        if (!f) {
            NoteUnreadable(path);
            return -1;
        }
    }
    records.resize(size_t(wanted));
    for (int i = 0; i < wanted; ++i)
        KeyOf(records[size_t(i)]) = i + 1;
    count = wanted;
    int64_t inFile = 0;
    bool renumbered = false;
    if (f) {
        const int64_t size = std::max<int64_t>(TableFileSize(f), 0);
        inFile = size / int64_t(R::kSize);
        int64_t toRead = std::min<int64_t>(inFile, wanted);
        int64_t read = std::max<int64_t>(ReadTableRecords(f, records.data(), toRead), 0);
        CloseTableFile(f);
        // A record's place is its number: the pages index the table by number, and the key
        // found in a damaged record would send them outside it.
        for (int64_t i = 0; i < read; ++i) {
            if (KeyOf(records[size_t(i)]) != int32_t(i + 1)) {
                KeyOf(records[size_t(i)]) = int32_t(i + 1);
                renumbered = true;
            }
        }
        if (read < toRead) {
            // The record that failed holds the bytes it got; it is numbered and empty again. The
            // read path has found the file damaged, so it is rebuilt only once it is kept.
            records[size_t(read)] = R{};
            KeyOf(records[size_t(read)]) = int32_t(read + 1);
            // Only the NULL-pump table asks for this. Its table ends at the failed record, where
            // other tables keep all `wanted` records.
            if (countIsRead) {
                records.resize(size_t(read));
                count = int32_t(read);
            }
        }
        // Grown or cut to the node's count the file loses nothing of worth; records out of their
        // places are what the rewrite would take away, as a cut record or a failed read (which
        // the read path finds) are.
        damaged = renumbered;
    }
    // For example, wanted 8 with 6 records in the file gives records 7 and 8 as defaults, and 6 ≠
    // 8 returns 1.
    return inFile != int64_t(count) || renumbered ? 1 : 0;
}

// Slot brand-1 points at the last pump with that brand whose number is positive. maxBrand is the
// largest brand even when it is past the capped index. The const_cast lets the index hold writable
// pointers into the caller's vector.
void CustomerTables::BuildPumpIndex(const std::vector<PumpRecord>& records, int32_t& maxBrand,
                                    std::vector<PumpRecord*>& index)
{
    maxBrand = 0;
    for (const PumpRecord& p : records)
        maxBrand = std::max(maxBrand, p.brand);
    index.assign(IndexSize(maxBrand), nullptr);
    for (const PumpRecord& p : records)
        if (p.number > 0 && p.brand > 0 && size_t(p.brand) <= index.size())
            index[size_t(p.brand) - 1] = const_cast<PumpRecord*>(&p);
}

int CustomerTables::LoadPumps(int system, int node, int count)
{
    if (!NodeTableIndex(system, node))
        return 0;
    // The brand index is dropped before reloading because its pointers point into pumps[node].
    pumpMaxBrand[node] = 0;
    std::vector<PumpRecord*>().swap(pumpByBrand[node]);
    bool damaged = false;
    int r = LoadNumberedTable(pumps[node], pumpCount[node], count, PumpsFileName(system, node + 1), kTablePumps, false,
                              damaged);
    if (r < 0)
        return r;
    BuildPumpIndex(pumps[node], pumpMaxBrand[node], pumpByBrand[node]);
    // r == 1 tells CompleteLoad that the file's record count or numbering differs from the table.
    return CompleteLoad(DataFilePath(PumpsFileName(system, node + 1)), r == 1, damaged,
                        [&] { return SavePumps(system, node, pumps[node].data(), pumpCount[node]); });
}

int CustomerTables::LoadNullPumps(int system, int node)
{
    if (!NodeTableIndex(system, node))
        return 0;
    nullPumpMaxBrand[node] = 0;
    std::vector<PumpRecord*>().swap(nullPumpByBrand[node]);
    bool damaged = false;
    // The NULL-pump count is whatever pumpCount leaves of kMaxOutputs, so pumps must load first.
    // When pumps fill kMaxOutputs, the wanted count is 0 and the table stays empty.
    int r = LoadNumberedTable(nullPumps[node], nullPumpCount[node], kMaxOutputs - pumpCount[node],
                              NullPumpsFileName(system, node + 1), kTablePumps, true, damaged);
    if (r < 0)
        return r;
    BuildPumpIndex(nullPumps[node], nullPumpMaxBrand[node], nullPumpByBrand[node]);
    return CompleteLoad(DataFilePath(NullPumpsFileName(system, node + 1)), r == 1, damaged,
                        [&] { return SaveNullPumps(system, node, nullPumps[node].data(), nullPumpCount[node]); });
}

int CustomerTables::LoadPumpsAndNullPumps(int system, int node, int count)
{
    const int pumps = LoadPumps(system, node, count);
    // The NULL-pump count follows from the pump table, so it is not sized from one that could
    // not be read.
    if (pumps == -1)
        return -1;
    const int nullPumps = LoadNullPumps(system, node);
    // A nonzero pump result takes precedence; the NULL-pump result is returned only when the pumps
    // loaded with 0.
    return pumps != 0 ? pumps : nullPumps;
}

int CustomerTables::LoadButtons(int system, int node, int count)
{
    if (!NodeTableIndex(system, node))
        return 0;
    std::vector<ButtonRecord*>().swap(buttonBySolenoid[node]);
    bool damaged = false;
    int r = LoadNumberedTable(buttons[node], buttonCount[node], count, ButtonsFileName(system, node + 1),
                              kTableButtons, false, damaged);
    if (r < 0)
        return r;
    // The index has one slot per button. A solenoid outside 1..count gets no slot, and for a
    // shared solenoid the later button wins.
    buttonBySolenoid[node].assign(size_t(buttonCount[node]), nullptr);
    for (ButtonRecord& b : buttons[node])
        if (b.solenoid >= 1 && b.solenoid <= buttonCount[node])
            buttonBySolenoid[node][size_t(b.solenoid) - 1] = &b;
    return CompleteLoad(DataFilePath(ButtonsFileName(system, node + 1)), r == 1, damaged,
                        [&] { return SaveButtons(system, node, buttons[node].data(), buttonCount[node]); });
}

// ---- Saving -------------------------------------------------------------------------------------

template <class R>
TableStore::TableFileSave CustomerTables::RecordsSave(const std::string& fileName, std::string_view tableName,
                                                      TableSave how, const R* records, int count)
{
    // The lambda captures the pointer and count, not the records, so the array must outlive the
    // save. Writing stops at the first failed record.
    return {DataFilePath(fileName), tableName, how, [this, records, count](TableFile f) {
                for (int i = 0; i < count; ++i)
                    if (WriteTableRecord(f, records[i]) != 0)
                        return;
            }};
}

template <class R>
int CustomerTables::SaveRecords(const std::string& fileName, std::string_view tableName, TableSave how,
                                const R* records, int count)
{
    // A null pointer writes nothing and returns 0. SaveButtonsAndRecipes instead writes a null
    // table as an empty file.
    if (!records)
        return 0;
    return SaveTableFiles({RecordsSave(fileName, tableName, how, records, count)});
}

int CustomerTables::SaveBrandList(const BrandRecord* r, int n)
{
    // The shared tables save with KeepTail, while the per-node tables below save with Replace.
    return SaveRecords(kBrandsFile, kTableBrandList, TableSave::KeepTail, r, n);
}
int CustomerTables::SaveButtonGroups(const ButtonGroupRecord* r, int n)
{
    return SaveRecords(kButtonGroupsFile, kTableButtonGroups, TableSave::KeepTail, r, n);
}
int CustomerTables::SavePriceStyles(const PriceStyleRecord* r, int n)
{
    return SaveRecords(kPriceStylesFile, kTablePriceStyles, TableSave::KeepTail, r, n);
}
int CustomerTables::SavePriceLevels(const PriceLevelRecord* r, int n)
{
    return SaveRecords(kPriceLevelsFile, kTablePriceLevels, TableSave::KeepTail, r, n);
}
int CustomerTables::SavePrices(const PriceRecord* r, int n)
{
    return SaveRecords(kPricesFile, kTablePrices, TableSave::KeepTail, r, n);
}
int CustomerTables::SavePourStyles(const PourStyleRecord* r, int n)
{
    return SaveRecords(kPourStylesFile, kTablePourStyles, TableSave::KeepTail, r, n);
}
int CustomerTables::SavePumps(int s, int n, const PumpRecord* r, int count)
{
    return NodeTableIndex(s, n) ? SaveRecords(PumpsFileName(s, n + 1), kTablePumps, TableSave::Replace, r, count) : 0;
}
int CustomerTables::SaveNullPumps(int s, int n, const PumpRecord* r, int count)
{
    return NodeTableIndex(s, n) ? SaveRecords(NullPumpsFileName(s, n + 1), kTablePumps, TableSave::Replace, r, count)
                                : 0;
}
int CustomerTables::SaveButtons(int s, int n, const ButtonRecord* r, int count)
{
    return NodeTableIndex(s, n) ? SaveRecords(ButtonsFileName(s, n + 1), kTableButtons, TableSave::Replace, r, count)
                                : 0;
}
int CustomerTables::SaveRecipes(int s, int n, const RecipeRecord* r, int count)
{
    return NodeTableIndex(s, n) ? SaveRecords(RecipesFileName(s, n + 1), kTableRecipes, TableSave::Replace, r, count)
                                : 0;
}
int CustomerTables::SaveButtonsAndRecipes(int s, int n, const ButtonRecord* b, int buttonRecordCount,
                                          const RecipeRecord* r, int recipeRecordCount)
{
    if (!NodeTableIndex(s, n))
        return 0;
    // A null table is written as an empty file.
    return SaveTableFiles({RecordsSave(ButtonsFileName(s, n + 1), kTableButtons, TableSave::Replace, b,
                                       b ? buttonRecordCount : 0),
                           RecordsSave(RecipesFileName(s, n + 1), kTableRecipes, TableSave::Replace, r,
                                       r ? recipeRecordCount : 0)});
}

int CustomerTables::SavePumpsAndNullPumps(int s, int n)
{
    if (!NodeTableIndex(s, n))
        return 0;
    // Both files are written from the in-memory tables of node n.
    return SaveTableFiles(
        {RecordsSave(PumpsFileName(s, n + 1), kTablePumps, TableSave::Replace, pumps[n].data(), pumpCount[n]),
         RecordsSave(NullPumpsFileName(s, n + 1), kTablePumps, TableSave::Replace, nullPumps[n].data(), nullPumpCount[n])});
}

// ---- Single records -------------------------------------------------------------------------------

template <class R>
int CustomerTables::AddRecord(TableRef<R> table, const std::string& fileName, std::string_view tableName, R* record)
{
    // The id is the lowest free one in the in-memory table, which therefore has to match the file.
    // It is written into the caller's record before the file opens, so it stays set even when the
    // add fails. The method returns the id, -1 for a null record, or -2 when the open or write
    // fails. The in-memory table is not changed.
    if (!record)
        return -1;
    int32_t id = LowestFreeId(table);
    KeyOf(*record) = id;
    TableFile f = OpenTableFile(DataFilePath(fileName), 'a', tableName);
    if (!f)
        return -2;
    // A tail shorter than a record was never one: the record goes where the next whole one
    // starts, and a failed write leaves the file as long as it was.
    const int64_t size = TableFileSize(f);
    // For example, a 250-byte file with 100-byte records gives end 200, so the record takes bytes
    // 200 to 300.
    const int64_t end = size / int64_t(R::kSize) * int64_t(R::kSize);
    int written = -2;
    if (size >= 0 && PositionTableFile(f, end, SEEK_SET) == end)
        written = WriteTableRecord(f, *record);
    // On failure the file is cut back to its old size, so a partial tail present before stays as
    // it was.
    if (written != 0 && size >= 0)
        TruncateTableFile(f, size);
    CloseTableFile(f);
    return written == 0 ? id : -2;
}

int CustomerTables::AddBrand(BrandRecord* r) { return AddRecord(BrandTable(), kBrandsFile, kTableBrandList, r); }
int CustomerTables::AddButtonGroup(ButtonGroupRecord* r)
{
    return AddRecord(ButtonGroupTable(), kButtonGroupsFile, kTableButtonGroups, r);
}
int CustomerTables::AddPriceStyle(PriceStyleRecord* r)
{
    return AddRecord(PriceStyleTable(), kPriceStylesFile, kTablePriceStyles, r);
}
int CustomerTables::AddPriceLevel(PriceLevelRecord* r)
{
    return AddRecord(PriceLevelTable(), kPriceLevelsFile, kTablePriceLevels, r);
}
int CustomerTables::AddPrice(PriceRecord* r) { return AddRecord(PriceTable(), kPricesFile, kTablePrices, r); }
int CustomerTables::AddPourStyle(PourStyleRecord* r)
{
    return AddRecord(PourStyleTable(), kPourStylesFile, kTablePourStyles, r);
}
int CustomerTables::AddSize(SizeRecord* r) { return AddRecord(SizeTable(), kSizesFile, kTableSizes, r); }
int CustomerTables::AddRecipe(int s, int n, RecipeRecord* r)
{
    // The result follows AddRecord's codes: -1 for a null record and -2 for one that cannot be
    // written.
    if (!NodeTableIndex(s, n))
        return r ? -2 : -1;
    return AddRecord(RecipeTable(n), RecipesFileName(s, n + 1), kTableRecipes, r);
}

template <class R>
int CustomerTables::UpdateRecord(const std::string& fileName, std::string_view tableName, int32_t key, const R& record)
{
    // The method returns -1 when the file will not open, and -2 when the found record cannot be
    // positioned or written. A key not in the file writes nothing and returns 0.
    TableFile f = OpenTableFile(DataFilePath(fileName), 'w', tableName);
    if (!f)
        return -1;
    int result = 0;
    if (const int64_t at = FindKeyedRecord(f, R::kSize, key, true);
        at >= 0 && (PositionTableFile(f, at, SEEK_SET) != at || WriteTableRecord(f, record) != 0))
        result = -2;
    CloseTableFile(f);
    return result;
}

namespace {
// The first whole record of each key gets its new bytes, as a scan from the start finds it;
// updates do not change keys, so one pass finds them all. True when a record was there.
template <class R>
bool UpdateInBytes(std::vector<uint8_t>& bytes, const std::vector<R>& records)
{
    // The map holds each key against the offset of its first record, or -1 until one is found. The
    // key is read as a little-endian int32 at the start of each record. For example, with key 5 at
    // offsets 0 and 200 and key 3 absent, only offset 0 is rewritten and key 3 is skipped.
    std::unordered_map<int32_t, int64_t> place;
    for (const R& r : records)
        place.emplace(KeyOf(r), -1);
    // A trailing partial record is not scanned.
    for (size_t at = 0; at + R::kSize <= bytes.size(); at += R::kSize)
        if (auto it = place.find(GetLeInt32(bytes.data() + at)); it != place.end() && it->second < 0)
            it->second = int64_t(at);
    bool changed = false;
    for (const R& r : records) {
        // Each key was put in the map above, so operator[] adds no entry. Records sharing a key
        // write to one place, and the last one written stays.
        if (const int64_t at = place[KeyOf(r)]; at >= 0) {
            EncodeRecord(r, bytes.data() + at);
            changed = true;
        }
    }
    return changed;
}

// The records appended where the next whole record starts (a shorter tail was never one). With
// `newIds` each first takes the lowest id that neither the file nor the records before it hold.
template <class R>
void AppendToBytes(std::vector<uint8_t>& bytes, std::vector<R>& records, bool newIds)
{
    if (records.empty())
        return;
    const size_t whole = bytes.size() / R::kSize;
    // A partial tail is cut off before appending.
    bytes.resize(whole * R::kSize);
    // Keys outside 1..size are ignored. The extra slot keeps a free id within reach, because the
    // file's whole records and the records before this one mark at most size - 1 slots.
    std::vector<bool> used(whole + records.size() + 1, false);
    for (size_t at = 0; at < bytes.size(); at += R::kSize)
        if (const int32_t id = GetLeInt32(bytes.data() + at); id >= 1 && size_t(id) <= used.size())
            used[size_t(id) - 1] = true;
    size_t next = 0;
    for (R& r : records) {
        if (newIds) {
            while (used[next])
                ++next;
            used[next] = true;
            // For example, a file holding ids 1, 2 and 4 with two new records gives them 3 and 5.
            // Without newIds, each record keeps the key it has.
            KeyOf(r) = int32_t(next + 1);
        }
        bytes.resize(bytes.size() + R::kSize);
        EncodeRecord(r, bytes.data() + bytes.size() - R::kSize);
    }
}
} // namespace

int CustomerTables::SavePriceTablesEdit(PriceTablesEdit& edit)
{
    // Collects one byte rewrite per file the edit touches, at most three, and hands them all to
    // RewriteTableFiles together. Level and style adds keep their ids, while price adds get fresh
    // ones. Each lambda reports whether it changed the bytes. The lambdas capture edit by
    // reference and run inside this call.
    std::vector<TableFileRewrite> rewrites;
    if (!edit.levelUpdates.empty() || !edit.levelAdds.empty())
        rewrites.push_back({DataFilePath(kPriceLevelsFile), kTablePriceLevels, [&](std::vector<uint8_t>& bytes) {
                                const bool updated = UpdateInBytes(bytes, edit.levelUpdates);
                                AppendToBytes(bytes, edit.levelAdds, false);
                                return updated || !edit.levelAdds.empty();
                            }});
    if (!edit.styleAdds.empty())
        rewrites.push_back({DataFilePath(kPriceStylesFile), kTablePriceStyles, [&](std::vector<uint8_t>& bytes) {
                                AppendToBytes(bytes, edit.styleAdds, false);
                                return true;
                            }});
    if (!edit.priceUpdates.empty() || !edit.priceAdds.empty())
        rewrites.push_back({DataFilePath(kPricesFile), kTablePrices, [&](std::vector<uint8_t>& bytes) {
                                const bool updated = UpdateInBytes(bytes, edit.priceUpdates);
                                AppendToBytes(bytes, edit.priceAdds, true);
                                return updated || !edit.priceAdds.empty();
                            }});
    // An edit that touches no file returns 0 without opening anything.
    return rewrites.empty() ? 0 : RewriteTableFiles(rewrites);
}

int CustomerTables::UpdateButtonGroup(const ButtonGroupRecord& r)
{
    return UpdateRecord(kButtonGroupsFile, kTableButtonGroups, r.id, r);
}
int CustomerTables::UpdatePriceStyle(const PriceStyleRecord& r)
{
    return UpdateRecord(kPriceStylesFile, kTablePriceStyles, r.id, r);
}
int CustomerTables::UpdatePriceLevel(const PriceLevelRecord& r)
{
    return UpdateRecord(kPriceLevelsFile, kTablePriceLevels, r.id, r);
}
int CustomerTables::UpdatePrice(const PriceRecord& r) { return UpdateRecord(kPricesFile, kTablePrices, r.id, r); }
int CustomerTables::UpdatePourStyle(const PourStyleRecord& r)
{
    return UpdateRecord(kPourStylesFile, kTablePourStyles, r.id, r);
}
int CustomerTables::UpdateSize(const SizeRecord& r) { return UpdateRecord(kSizesFile, kTableSizes, r.id, r); }
int CustomerTables::UpdateRecipe(int s, int n, const RecipeRecord& r)
{
    return NodeTableIndex(s, n) ? UpdateRecord(RecipesFileName(s, n + 1), kTableRecipes, r.id, r) : -1;
}
int CustomerTables::UpdateButton(int s, int n, const ButtonRecord& r)
{
    // Buttons and pumps are found by `number`; the other tables are found by `id`.
    return NodeTableIndex(s, n) ? UpdateRecord(ButtonsFileName(s, n + 1), kTableButtons, r.number, r) : -1;
}
int CustomerTables::UpdatePump(int s, int n, const PumpRecord& r, bool nullPump)
{
    if (!NodeTableIndex(s, n))
        return -1;
    return UpdateRecord(nullPump ? NullPumpsFileName(s, n + 1) : PumpsFileName(s, n + 1), kTablePumps, r.number, r);
}

template <class R>
TableStore::TableFileSave CustomerTables::DropSave(TableRef<R> table, const std::string& fileName,
                                                   std::string_view tableName, std::function<bool(const R&)> drop)
{
    // The lambda captures the in-memory records by reference and writes each record that drop does
    // not match. The file becomes the loaded table minus those records, so the table must stay
    // alive until the save runs.
    return {DataFilePath(fileName), tableName, TableSave::Replace,
            [this, &records = table.records, drop = std::move(drop)](TableFile f) {
                for (const R& r : records)
                    if (!drop(r) && WriteTableRecord(f, r) != 0)
                        return;
            }};
}

template <class R, class Drop>
int CustomerTables::DropRecords(TableRef<R> table, const std::string& fileName, std::string_view tableName, Drop drop)
{
    return SaveTableFiles({DropSave<R>(table, fileName, tableName, drop)});
}

template <class R>
int CustomerTables::DeleteRecord(TableRef<R> table, const std::string& fileName, std::string_view tableName, int32_t id)
{
    return DropRecords(table, fileName, tableName, [id](const R& r) { return KeyOf(r) == id; });
}

int CustomerTables::DeleteButtonGroup(int32_t id)
{
    return DeleteRecord(ButtonGroupTable(), kButtonGroupsFile, kTableButtonGroups, id);
}
int CustomerTables::DeletePriceStyle(int32_t id)
{
    return DeleteRecord(PriceStyleTable(), kPriceStylesFile, kTablePriceStyles, id);
}
int CustomerTables::DeletePriceLevel(int32_t id)
{
    return DeleteRecord(PriceLevelTable(), kPriceLevelsFile, kTablePriceLevels, id);
}
int CustomerTables::DeletePrice(int32_t id) { return DeleteRecord(PriceTable(), kPricesFile, kTablePrices, id); }
int CustomerTables::DeletePriceLevelAndPrices(int32_t id)
{
    // The prices of the level and the level itself are saved in one SaveTableFiles call.
    return SaveTableFiles({DropSave<PriceRecord>(PriceTable(), kPricesFile, kTablePrices,
                                                 [id](const PriceRecord& r) { return r.priceLevel == id; }),
                           DropSave<PriceLevelRecord>(PriceLevelTable(), kPriceLevelsFile, kTablePriceLevels,
                                                      [id](const PriceLevelRecord& r) { return r.id == id; })});
}
int CustomerTables::DeletePriceStyleAndPrices(int32_t id)
{
    return SaveTableFiles({DropSave<PriceRecord>(PriceTable(), kPricesFile, kTablePrices,
                                                 [id](const PriceRecord& r) { return r.priceStyle == id; }),
                           DropSave<PriceStyleRecord>(PriceStyleTable(), kPriceStylesFile, kTablePriceStyles,
                                                      [id](const PriceStyleRecord& r) { return r.id == id; })});
}

template <class R>
int CustomerTables::DeleteFromButtons(int system, int node, int32_t ButtonRecord::*field, TableRef<R> table,
                                      const std::string& fileName, std::string_view tableName, int32_t id)
{
    // The buttons file is saved only when some button of the node refers to the id. It is written
    // from a copy with that field set to 0, so buttons[node] keeps the old value. An invalid node
    // only drops the record.
    std::vector<TableFileSave> saves;
    std::vector<ButtonRecord> changed;
    if (NodeTableIndex(system, node) && std::any_of(buttons[node].begin(), buttons[node].end(),
                                                    [&](const ButtonRecord& b) { return b.*field == id; })) {
        changed = buttons[node];
        for (ButtonRecord& b : changed)
            if (b.*field == id)
                b.*field = 0;
        saves.push_back(RecordsSave(ButtonsFileName(system, node + 1), kTableButtons, TableSave::Replace,
                                    changed.data(), int(changed.size())));
    }
    saves.push_back(DropSave<R>(table, fileName, tableName, [id](const R& r) { return KeyOf(r) == id; }));
    return SaveTableFiles(saves);
}

int CustomerTables::DeletePourStyleOfButtons(int system, int node, int32_t id)
{
    return DeleteFromButtons(system, node, &ButtonRecord::pourStyle, PourStyleTable(), kPourStylesFile,
                             kTablePourStyles, id);
}
int CustomerTables::DeleteButtonGroupOfButtons(int system, int node, int32_t id)
{
    return DeleteFromButtons(system, node, &ButtonRecord::buttonGroup, ButtonGroupTable(), kButtonGroupsFile,
                             kTableButtonGroups, id);
}

int CustomerTables::DeletePourStyle(int32_t id)
{
    return DeleteRecord(PourStyleTable(), kPourStylesFile, kTablePourStyles, id);
}
int CustomerTables::DeleteSize(int32_t id) { return DeleteRecord(SizeTable(), kSizesFile, kTableSizes, id); }
int CustomerTables::DeleteRecipe(int s, int n, int32_t id)
{
    // An invalid node returns 0 here, where the update calls return -1.
    return NodeTableIndex(s, n) ? DeleteRecord(RecipeTable(n), RecipesFileName(s, n + 1), kTableRecipes, id) : 0;
}

int CustomerTables::RevertSizes(const std::string& starterPath)
{
    std::ifstream in(starterPath, std::ios::binary);
    // A starter that cannot be opened or read returns 1 before the sizes file is touched.
    if (!in)
        return 1;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return 1;
    // The starter's whole records, byte for byte: a record written unchanged keeps its bytes.
    std::vector<SizeRecord> standard(bytes.size() / SizeRecord::kSize);
    for (size_t i = 0; i < standard.size(); ++i)
        DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + i * SizeRecord::kSize, standard[i]);
    const int saved = SaveTableFile(DataFilePath(kSizesFile), kTableSizes, TableSave::Replace, [&](TableFile f) {
        for (const SizeRecord& r : standard)
            if (WriteTableRecord(f, r) != 0)
                return;
    });
    const int loaded = LoadSizes();
    // A save error is reported first. Otherwise the method returns the reload's result, so the
    // table reflects the file either way.
    return saved != 0 ? saved : loaded;
}

// ---- Table sets ---------------------------------------------------------------------------------

void CustomerTables::FreeNodeTables()
{
    for (int n = 0; n < kNodesPerSystem; ++n)
        FreeNodeTablesOf(n);
}

void CustomerTables::FreeNodeTablesOf(int n)
{
    // An out-of-range node is ignored.
    if (n < 0 || n >= kNodesPerSystem)
        return;
    Clear(RecipeTable(n));
    pumpCount[n] = pumpMaxBrand[n] = 0;
    std::vector<PumpRecord>().swap(pumps[n]);
    std::vector<PumpRecord*>().swap(pumpByBrand[n]);
    nullPumpCount[n] = nullPumpMaxBrand[n] = 0;
    std::vector<PumpRecord>().swap(nullPumps[n]);
    std::vector<PumpRecord*>().swap(nullPumpByBrand[n]);
    buttonCount[n] = 0;
    std::vector<ButtonRecord>().swap(buttons[n]);
    std::vector<ButtonRecord*>().swap(buttonBySolenoid[n]);
}

int CustomerTables::LoadSystemNodeArrays(int system)
{
    if (!SystemModel::IsValidSystem(system))
        return 1;
    // All nodes are freed, then only the working ones load.
    FreeNodeTables();
    // Each loader tells what it could not read or left damaged; the set says only whether all
    // hold their files.
    bool whole = LoadNodeStatus(system) >= 0;
    const NodeRecord* nodes = model_.systems[system].nodes;
    for (int n = 0; n < kWorkingNodes; ++n)
        whole = LoadPumpsAndNullPumps(system, n, nodes[n].outputCount) == 0 && whole;
    for (int n = 0; n < kWorkingNodes; ++n)
        whole = LoadButtons(system, n, nodes[n].outputCount) == 0 && whole;
    for (int n = 0; n < kWorkingNodes; ++n)
        whole = LoadRecipes(system, n) == 0 && whole;
    return whole ? 0 : -1;
}

int CustomerTables::ReloadTables(std::string_view selector, bool offline)
{
    // When not offline, nothing reloads and the method returns 0. A selector other than all,
    // systems, nodes or status also reloads nothing and returns 0.
    if (!offline)
        return 0;
    bool all = selector == "all";
    bool whole = true;
    if (all || selector == "systems")
        whole = LoadSystems() == 0;
    if (all || selector == "nodes")
        whole = LoadSystemNodeArrays(model_.currentSystem) == 0 && whole;
    if (all || selector == "status")
        for (int s = 0; s < kMaxSystems; ++s)
            whole = LoadNodeStatus(s) >= 0 && whole;
    return whole ? 0 : -1;
}

void CustomerTables::UnloadTables()
{
    // What is loaded next (another customer, an import) is other nodes, whatever slots they take.
    model_.RenewAllNodes();
    Clear(BrandTable());
    FreeNodeTables();
    Clear(ButtonGroupTable());
    // The grid is dropped before prices because it points into them.
    std::vector<std::vector<PriceRecord*>>().swap(priceGrid);
    priceGridLevels = priceGridStyles = 0;
    Clear(PriceTable());
    Clear(PriceLevelTable());
    Clear(PriceStyleTable());
    Clear(PourStyleTable());
    Clear(SizeTable());
    CloseAllTableFiles();
}

// ---- Model queries --------------------------------------------------------------------------------

int CustomerTables::FindFirstPopNode() const
{
    // The slot types are read from activeSystems of the current system. The method returns the
    // first POP slot, or -1 when there is none.
    const SystemRecord& sys = model_.activeSystems[model_.currentSystem];
    for (int i = 0; i < kNodesPerSystem; ++i)
        if (sys.nodeSlots[i].type == kNodePop)
            return i;
    return -1;
}

int CustomerTables::FindPodOfPop(int pop) const
{
    const SystemRecord& sys = model_.activeSystems[model_.currentSystem];
    for (int i = 0; i < kNodesPerSystem; ++i)
        if (sys.nodeSlots[i].type == kNodePod && (pop == -1 || sys.nodes[i].connectedPop == pop + 1))
            return i;
    return -1;
}

int CustomerTables::FindPopPodPair(int& pop, int& pod) const
{
    // The POD is taken as shown, its POP as set up, and that POP must be one on the line.
    const int s = model_.currentSystem;
    // Three views are read: activeSystems for the POD's slot type, systems for its connectedPop,
    // and liveSystems for the type of the slot it names. On -1, pop and pod are left unchanged.
    for (int i = 0; i < kNodesPerSystem; ++i) {
        if (model_.activeSystems[s].nodeSlots[i].type != kNodePod)
            continue;
        int c = model_.systems[s].nodes[i].connectedPop;
        if (c < 1 || c > kWorkingNodes || model_.liveSystems[s].nodeSlots[c - 1].type != kNodePop)
            continue;
        pod = i;
        pop = c - 1;
        return 0;
    }
    return -1;
}

bool CustomerTables::IsPodConnectedTo(int pod, int pop) const
{
    // Indexes outside 0..kNodesPerSystem-1 return false before any array is read.
    if (pod < 0 || pod >= kNodesPerSystem || pop < 0 || pop >= kNodesPerSystem)
        return false;
    const SystemRecord& sys = model_.activeSystems[model_.currentSystem];
    return sys.nodeSlots[pod].type == kNodePod && sys.nodes[pod].connectedPop == pop + 1;
}

QString CustomerTables::GetPumpLabel(int pop, int number, bool nullPump) const
{
    if (pop < 0 || pop >= kNodesPerSystem)
        return QStringLiteral("Invalid POP");
    const std::vector<PumpRecord>& table = nullPump ? nullPumps[pop] : pumps[pop];
    const int32_t count = nullPump ? nullPumpCount[pop] : pumpCount[pop];
    // A number outside 1..count, or past the vector, gives an empty string.
    if (number < 1 || number > count || size_t(number) > table.size())
        return QString();
    // The brand name is shown only when FindById finds the pump's brand and that id is at most
    // brandMaxId. The name is converted from Cp1252.
    if (const BrandRecord* brand = FindById(brandById, table[size_t(number) - 1].brand);
        brand && table[size_t(number) - 1].brand <= brandMaxId)
        return FromCp1252(RecordText(brand->name));
    // NULL pumps are numbered after the pumps: with 6 pumps, NULL pump 2 is labeled "Pump #8".
    return QStringLiteral("Pump #%1").arg(nullPump ? number + pumpCount[pop] : number);
}
