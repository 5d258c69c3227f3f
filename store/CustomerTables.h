#pragma once
// The current customer's tables in memory: the customer-wide tables, held once, and the
// per-node tables of the current system. Each table is a count, its highest id, the records in
// file order and an index by id whose entry id - 1 points into the records or is null.
//
// Indexes point into their record arrays, which are never resized once indexed: a table is
// changed on disk (add, update, delete, whole-table save) and then loaded again.
#include "store/SystemModel.h"
#include "store/TableRecords.h"
#include "store/TableStore.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Ids above this are kept in their table but not indexed, so that one corrupt record cannot
// ask for an index of billions of entries.
constexpr int32_t kMaxIndexedId = 65536;

// The record of `id` through an index, or null: ids from other tables may be stale.
template <class R>
R* FindById(const std::vector<R*>& index, int32_t id)
{
    return id >= 1 && size_t(id) <= index.size() ? index[size_t(id) - 1] : nullptr;
}

// One customer-wide table seen through its four members.
template <class R>
struct TableRef {
    int32_t& count;
    int32_t& maxId;
    std::vector<R>& records;
    std::vector<R*>& byId;
};

class CustomerTables : public TableStore {
public:
    explicit CustomerTables(SystemModel& model);

    // ---- Customer-wide tables -------------------------------------------------------------
    int32_t brandCount = 0, brandMaxId = 0;
    std::vector<BrandRecord> brands;
    std::vector<BrandRecord*> brandById;
    int32_t buttonGroupCount = 0, buttonGroupMaxId = 0;
    std::vector<ButtonGroupRecord> buttonGroups;
    std::vector<ButtonGroupRecord*> buttonGroupById;
    int32_t pourStyleCount = 0, pourStyleMaxId = 0;
    std::vector<PourStyleRecord> pourStyles;
    std::vector<PourStyleRecord*> pourStyleById;
    int32_t priceStyleCount = 0, priceStyleMaxId = 0;
    std::vector<PriceStyleRecord> priceStyles;
    std::vector<PriceStyleRecord*> priceStyleById;
    int32_t priceLevelCount = 0, priceLevelMaxId = 0;
    std::vector<PriceLevelRecord> priceLevels;
    std::vector<PriceLevelRecord*> priceLevelById;
    int32_t sizeCount = 0, sizeMaxId = 0;
    std::vector<SizeRecord> sizes;
    std::vector<SizeRecord*> sizeById;
    int32_t priceCount = 0, priceMaxId = 0;
    std::vector<PriceRecord> prices;
    std::vector<PriceRecord*> priceById;
    // Entry [level id - 1][style id - 1] is the price of that pair, or null.
    int32_t priceGridLevels = 0, priceGridStyles = 0;
    std::vector<std::vector<PriceRecord*>> priceGrid;
    PriceRecord* FindPrice(int32_t priceLevel, int32_t priceStyle) const;

    // ---- Per-node tables of the current system ------------------------------------------------
    // Indexed by node index 0..14; entry 15 (the controller) is always empty, so that a query
    // for slot 16 finds nothing instead of reading past the arrays.
    int32_t recipeCount[kNodesPerSystem] = {};
    int32_t recipeMaxId[kNodesPerSystem] = {};
    std::vector<RecipeRecord> recipes[kNodesPerSystem];
    std::vector<RecipeRecord*> recipeById[kNodesPerSystem];
    int32_t pumpCount[kNodesPerSystem] = {};
    int32_t pumpMaxBrand[kNodesPerSystem] = {};
    std::vector<PumpRecord> pumps[kNodesPerSystem];
    std::vector<PumpRecord*> pumpByBrand[kNodesPerSystem];
    int32_t nullPumpCount[kNodesPerSystem] = {};
    int32_t nullPumpMaxBrand[kNodesPerSystem] = {};
    std::vector<PumpRecord> nullPumps[kNodesPerSystem];
    std::vector<PumpRecord*> nullPumpByBrand[kNodesPerSystem];
    int32_t buttonCount[kNodesPerSystem] = {};
    std::vector<ButtonRecord> buttons[kNodesPerSystem];
    std::vector<ButtonRecord*> buttonBySolenoid[kNodesPerSystem];

    TableRef<BrandRecord> BrandTable() { return {brandCount, brandMaxId, brands, brandById}; }
    TableRef<ButtonGroupRecord> ButtonGroupTable() { return {buttonGroupCount, buttonGroupMaxId, buttonGroups, buttonGroupById}; }
    TableRef<PourStyleRecord> PourStyleTable() { return {pourStyleCount, pourStyleMaxId, pourStyles, pourStyleById}; }
    TableRef<PriceStyleRecord> PriceStyleTable() { return {priceStyleCount, priceStyleMaxId, priceStyles, priceStyleById}; }
    TableRef<PriceLevelRecord> PriceLevelTable() { return {priceLevelCount, priceLevelMaxId, priceLevels, priceLevelById}; }
    TableRef<SizeRecord> SizeTable() { return {sizeCount, sizeMaxId, sizes, sizeById}; }
    TableRef<PriceRecord> PriceTable() { return {priceCount, priceMaxId, prices, priceById}; }
    TableRef<RecipeRecord> RecipeTable(int node)
    {
        return {recipeCount[node], recipeMaxId[node], recipes[node], recipeById[node]};
    }

    // ---- Loaders ----------------------------------------------------------------------------
    // A missing file is an empty table. Results: 0 when the table holds what the file holds (it
    // was read, or was damaged and is repaired: TableStore); -1 when the file exists but cannot
    // be opened (told as the store tells an unreadable file; the table stays empty and nothing
    // is saved over the file in this run); -2 when
    // it was found damaged and is left as it was found (told through the repaired files, and
    // refused its saves): the table holds less than the file.
    [[nodiscard]] int LoadBrandList();
    [[nodiscard]] int LoadButtonGroups();
    [[nodiscard]] int LoadPriceStyles();
    [[nodiscard]] int LoadPriceLevels(bool reloadAfterAdd = false); // adds "REGULAR" when no level has it
    [[nodiscard]] int LoadPrices(); // after the price levels and price styles: the grid takes their sizes
    [[nodiscard]] int LoadPourStyles();
    [[nodiscard]] int LoadSizes();
    [[nodiscard]] int LoadRecipes(int system, int node);
    // The per-node tables of one record per output: numbered 1..count, the file's records read
    // over them (each keeping the number of its place, whatever its own says), and the file
    // rewritten when its own count differs or a record's number was not its place. A record
    // whose read failed is numbered and empty, as those after it are.
    [[nodiscard]] int LoadPumps(int system, int node, int count);
    [[nodiscard]] int LoadNullPumps(int system, int node); // 256 - pumpCount records
    // A POP's pumps, then its NULL pumps unless the pumps could not be read (their count
    // follows from the pumps'): the first result that is not 0.
    [[nodiscard]] int LoadPumpsAndNullPumps(int system, int node, int count);
    [[nodiscard]] int LoadButtons(int system, int node, int count);

    // ---- Whole-table savers: 0, -1 the table cannot be opened, -2 a write failed (the old
    // file is then whole). A null array does nothing (0). The customer-wide savers keep the
    // records of a longer file beyond `count`; the per-node savers replace the file.
    [[nodiscard]] int SaveBrandList(const BrandRecord* records, int count);
    [[nodiscard]] int SaveButtonGroups(const ButtonGroupRecord* records, int count);
    [[nodiscard]] int SavePriceStyles(const PriceStyleRecord* records, int count);
    [[nodiscard]] int SavePriceLevels(const PriceLevelRecord* records, int count);
    [[nodiscard]] int SavePrices(const PriceRecord* records, int count);
    [[nodiscard]] int SavePourStyles(const PourStyleRecord* records, int count);
    [[nodiscard]] int SavePumps(int system, int node, const PumpRecord* records, int count);
    [[nodiscard]] int SaveNullPumps(int system, int node, const PumpRecord* records, int count);
    [[nodiscard]] int SaveButtons(int system, int node, const ButtonRecord* records, int count);
    [[nodiscard]] int SaveRecipes(int system, int node, const RecipeRecord* records, int count);
    // A POP's pumps and NULL pumps, as the tables in memory hold them, replaced as one.
    [[nodiscard]] int SavePumpsAndNullPumps(int system, int node);
    // Both tables of a POD replaced as one: neither file changes unless both were written.
    [[nodiscard]] int SaveButtonsAndRecipes(int system, int node, const ButtonRecord* buttonRecords, int buttonRecordCount,
                              const RecipeRecord* recipeRecords, int recipeRecordCount);

    // ---- Single records: the file only; the caller reloads the table afterwards ---------------
    // Add: the record takes the lowest free id and is appended. The id; -1 for a null record;
    // -2 when the file cannot be opened or the write failed.
    [[nodiscard]] int AddBrand(BrandRecord* record);
    [[nodiscard]] int AddButtonGroup(ButtonGroupRecord* record);
    [[nodiscard]] int AddPriceStyle(PriceStyleRecord* record);
    [[nodiscard]] int AddPriceLevel(PriceLevelRecord* record);
    [[nodiscard]] int AddPrice(PriceRecord* record);
    [[nodiscard]] int AddPourStyle(PourStyleRecord* record);
    [[nodiscard]] int AddSize(SizeRecord* record);
    [[nodiscard]] int AddRecipe(int system, int node, RecipeRecord* record);
    // Update: the first record with the record's key is overwritten in place. 0, also when no
    // record has the key; -1 the file cannot be opened; -2 the write failed.
    [[nodiscard]] int UpdateButtonGroup(const ButtonGroupRecord& record);
    [[nodiscard]] int UpdatePriceStyle(const PriceStyleRecord& record);
    [[nodiscard]] int UpdatePriceLevel(const PriceLevelRecord& record);
    [[nodiscard]] int UpdatePrice(const PriceRecord& record);
    [[nodiscard]] int UpdatePourStyle(const PourStyleRecord& record);
    [[nodiscard]] int UpdateSize(const SizeRecord& record);
    [[nodiscard]] int UpdateRecipe(int system, int node, const RecipeRecord& record);
    [[nodiscard]] int UpdateButton(int system, int node, const ButtonRecord& record);
    [[nodiscard]] int UpdatePump(int system, int node, const PumpRecord& record, bool nullPump);
    // One edit of the price levels, price styles and prices, made whole or not at all: each file
    // it changes is rewritten through the whole-table save, and none is replaced unless all were
    // written. Updates: as one Update after another. Level and style additions keep the ids they
    // carry; each price addition gets the id that one AddPrice after another (each followed by
    // a load) would give it, and is appended. 0 (also for an empty edit); -1 a table cannot be
    // opened or is in use; -2 one could not be read or written (the files are then as they were).
    struct PriceTablesEdit {
        std::vector<PriceLevelRecord> levelUpdates, levelAdds;
        std::vector<PriceStyleRecord> styleAdds;
        std::vector<PriceRecord> priceUpdates, priceAdds;
    };
    [[nodiscard]] int SavePriceTablesEdit(PriceTablesEdit& edit);
    // Delete: the file becomes the table in memory without the records of `id`. Results as
    // the whole-table savers.
    [[nodiscard]] int DeleteButtonGroup(int32_t id);
    [[nodiscard]] int DeletePriceStyle(int32_t id);
    [[nodiscard]] int DeletePriceLevel(int32_t id);
    [[nodiscard]] int DeletePrice(int32_t id);
    [[nodiscard]] int DeletePourStyle(int32_t id);
    [[nodiscard]] int DeleteSize(int32_t id);
    [[nodiscard]] int DeleteRecipe(int system, int node, int32_t id);
    // A level, or a style, deleted with every price of it: prices.db and its own file are
    // written from the tables in memory as the deletes above write them, and neither is
    // replaced unless both were. Results as the whole-table savers.
    [[nodiscard]] int DeletePriceLevelAndPrices(int32_t id);
    [[nodiscard]] int DeletePriceStyleAndPrices(int32_t id);
    // A pour style, or a button group, deleted and taken from every button of one POD that has
    // it, as one: the buttons file (when a button changes) replaced from the table in memory.
    [[nodiscard]] int DeletePourStyleOfButtons(int system, int node, int32_t id);
    [[nodiscard]] int DeleteButtonGroupOfButtons(int system, int node, int32_t id);
    // sizes.db replaced through the whole-table save by the records of a starter file, then
    // loaded again. 0; 1 when the starter cannot be read (nothing changed); else as the savers.
    [[nodiscard]] int RevertSizes(const std::string& starterPath);

    // ---- Table sets -------------------------------------------------------------------------
    // 0; 1 when the system index is not 0..25; -1 when a file of the system could not be read
    // or is left damaged (the loader of that file has told it): the tables hold less than the
    // files.
    [[nodiscard]] int LoadSystemNodeArrays(int system);
    // "all", "systems", "status" or "nodes"; nothing unless `offline`. 0, or -1 as above.
    [[nodiscard]] int ReloadTables(std::string_view selector, bool offline);
    void FreeNodeTables();
    void FreeNodeTablesOf(int node); // the four tables of one node
    void UnloadTables();

    // ---- Model queries: node indexes 0..15 of the current system, -1 for none -----------------
    int FindFirstPopNode() const;
    int FindPodOfPop(int pop) const;
    int FindPopPodPair(int& pop, int& pod) const;
    bool IsPodConnectedTo(int pod, int pop) const;
    QString GetPumpLabel(int pop, int number, bool nullPump) const;

    // The lowest id no record of the table holds (at most count + 1).
    template <class R>
    static int32_t LowestFreeId(const TableRef<R>& table);
    // The indexed records of a table in id order: a walk bounded by the records held.
    template <class R>
    static std::vector<const R*> RecordsInIdOrder(const TableRef<R>& table);

private:
    template <class R>
    [[nodiscard]] int LoadIndexedTable(TableRef<R> table, const std::string& fileName, std::string_view tableName,
                         bool keepWithoutIds);
    // `damaged` tells whether a rewrite to the table loaded would lose what the file held.
    template <class R>
    [[nodiscard]] int LoadNumberedTable(std::vector<R>& records, int32_t& count, int wanted, const std::string& fileName,
                          std::string_view tableName, bool countIsRead, bool& damaged);
    template <class R>
    [[nodiscard]] int SaveRecords(const std::string& fileName, std::string_view tableName, TableSave how, const R* records,
                    int count);
    template <class R>
    TableFileSave RecordsSave(const std::string& fileName, std::string_view tableName, TableSave how,
                              const R* records, int count);
    template <class R>
    [[nodiscard]] int AddRecord(TableRef<R> table, const std::string& fileName, std::string_view tableName, R* record);
    template <class R>
    [[nodiscard]] int UpdateRecord(const std::string& fileName, std::string_view tableName, int32_t key, const R& record);
    template <class R>
    [[nodiscard]] int DeleteRecord(TableRef<R> table, const std::string& fileName, std::string_view tableName, int32_t id);
    template <class R>
    TableFileSave DropSave(TableRef<R> table, const std::string& fileName, std::string_view tableName,
                           std::function<bool(const R&)> drop);
    template <class R, class Drop>
    [[nodiscard]] int DropRecords(TableRef<R> table, const std::string& fileName, std::string_view tableName, Drop drop);
    template <class R>
    [[nodiscard]] int DeleteFromButtons(int system, int node, int32_t ButtonRecord::*field, TableRef<R> table,
                          const std::string& fileName, std::string_view tableName, int32_t id);
    void BuildPumpIndex(const std::vector<PumpRecord>& records, int32_t& maxBrand, std::vector<PumpRecord*>& index);
    void BuildPriceGrid();
    static bool NodeTableIndex(int system, int node);
};

template <class R>
std::vector<const R*> CustomerTables::RecordsInIdOrder(const TableRef<R>& table)
{
    std::vector<const R*> out;
    for (const R& r : table.records)
        if (FindById(table.byId, r.id) == &r)
            out.push_back(&r);
    std::sort(out.begin(), out.end(), [](const R* a, const R* b) { return a->id < b->id; });
    return out;
}
