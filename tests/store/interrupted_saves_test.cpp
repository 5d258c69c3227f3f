// The table store's whole-file writes stopped dead at any step: whole-table saves, deletes, the
// pair of a POD's tables, a table rewritten to its output count, the systems, node status and
// calibration files, and the edits that change many prices at once, are each left whole, old or new.
#include "store/CustomerTables.h"
#include "store/Pricing.h"
#include "tests/platform/InterruptedSave.h"
#include "tests/store/TableBytes.h"

#include <memory>

namespace {

using interrupted::ExpectWholeOldOrNew;

// Records with ids 1 to count, named with the prefix followed by the id, returned unencoded so
// callers can encode or pass them as they need.
template <class R>
std::vector<R> Named(int count, const std::string& prefix)
{
    std::vector<R> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        records[size_t(i)].id = i + 1;
        SetRecordText(records[size_t(i)].name, prefix + std::to_string(i + 1));
    }
    return records;
}

// Pumps numbered 1 to count, all of the same brand, with bottle size 750.
std::vector<PumpRecord> Pumps(int count, int brand)
{
    std::vector<PumpRecord> pumps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pumps[size_t(i)] = {i + 1, brand, 750, 20, 0, {}};
    return pumps;
}

class InterruptedTableSaves : public ::testing::Test {
protected:
    // Every file of the tests lives in this folder.
    interrupted::Folder folder;
    const std::filesystem::path dir = folder.path;

    void Write(const std::string& name, const std::string& bytes) const
    {
        // The stream truncates, so each prepare step replaces what the previous case left in the
        // file.
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // What a save in the child works on: a model and the tables of this data directory.
    struct Store {
        // Each Store builds its own model and tables on the data directory, so a save step starts
        // with nothing loaded but what it loads itself.
        std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
        std::unique_ptr<CustomerTables> tables;
        explicit Store(const std::filesystem::path& dir)
        {
            // activeSystems is assigned from systems before the tables are built over the model.
            model->activeSystems = model->systems;
            tables = std::make_unique<CustomerTables>(*model);
            tables->RegisterTables();
            tables->SetDataDir(dir.string());
        }
    };
};

} // namespace

TEST_F(InterruptedTableSaves, TableSavesAndDeletesLeaveEachTableOldOrNew)
{
    // Old holds 40 brands and new holds 60, so both the size and the names tell whether a file
    // left behind is old or new.
    ExpectWholeOldOrNew({"brands.db saved",
                         [&] { Write(kBrandsFile, EncodeTable(Named<BrandRecord>(40, "OLD BRAND "))); },
                         [&] {
                             Store s(dir);
                             const std::vector<BrandRecord> brands = Named<BrandRecord>(60, "NEW BRAND ");
                             EXPECT_EQ(s.tables->SaveBrandList(brands.data(), int(brands.size())), 0);
                         },
                         {dir / kBrandsFile}});
    // The prepare step removes the file, so old here means no file at all; the save writes 30
    // styles.
    ExpectWholeOldOrNew({"first save of price styles", [&] { std::filesystem::remove(dir / kPriceStylesFile); },
                         [&] {
                             Store s(dir);
                             const auto styles = Named<PriceStyleRecord>(30, "STYLE ");
                             EXPECT_EQ(s.tables->SavePriceStyles(styles.data(), int(styles.size())), 0);
                         },
                         {dir / kPriceStylesFile}, true});
    ExpectWholeOldOrNew({"button group deleted",
                         [&] { Write(kButtonGroupsFile, EncodeTable(Named<ButtonGroupRecord>(50, "GROUP "))); },
                         [&] {
                             Store s(dir);
                             // The table is loaded first because the delete works on the loaded
                             // groups and then writes the whole file.
                             EXPECT_EQ(s.tables->LoadButtonGroups(), 0);
                             EXPECT_EQ(s.tables->DeleteButtonGroup(7), 0);
                         },
                         {dir / kButtonGroupsFile}});

    // A POD's buttons and recipes (node index 1, files of node 2) are replaced as one; a stop between the renames leaves one of
    // them new, never either cut.
    const auto buttons = dir / ButtonsFileName(0, 2), recipes = dir / RecipesFileName(0, 2);
    // Old is 16 numbered buttons and 10 recipes; new is 24 buttons and 12 recipes. Both files are
    // checked together, so each must be left whole.
    ExpectWholeOldOrNew({"buttons and recipes",
                         [&] {
                             std::vector<ButtonRecord> old(16);
                             for (int b = 0; b < 16; ++b)
                                 old[size_t(b)].number = b + 1;
                             Write(ButtonsFileName(0, 2), EncodeTable(old));
                             Write(RecipesFileName(0, 2), EncodeTable(Named<RecipeRecord>(10, "OLD SOUR ")));
                         },
                         [&] {
                             Store s(dir);
                             std::vector<ButtonRecord> b(24);
                             for (int i = 0; i < 24; ++i) {
                                 b[size_t(i)].number = i + 1;
                                 SetRecordText(b[size_t(i)].name, "NEW");
                             }
                             const std::vector<RecipeRecord> r = Named<RecipeRecord>(12, "NEW SOUR ");
                             EXPECT_EQ(s.tables->SaveButtonsAndRecipes(0, 1, b.data(), int(b.size()), r.data(), int(r.size())), 0);
                         },
                         {buttons, recipes}});

    // Loading a POP whose pump file is shorter than its output count writes it to that count.
    ExpectWholeOldOrNew({"pumps rewritten to the output count",
                         [&] { Write(PumpsFileName(0, 1), EncodeTable(Pumps(10, 3))); },
                         [&] {
                             Store s(dir);
                             // Ten pumps on disk against 40 outputs makes the load rewrite the
                             // file, and that rewrite is what gets stopped.
                             EXPECT_EQ(s.tables->LoadPumps(0, 0, 40), 0);
                         },
                         {dir / PumpsFileName(0, 1)}});
}

TEST_F(InterruptedTableSaves, FileCopiesLeaveEachTargetOldOrNew)
{
    ExpectWholeOldOrNew({"a whole file copied",
                         [&] {
                             // The source holds 40 empty button records and the target holds 900
                             // bytes of 0x11, so a target left behind is clearly one or the other.
                             Write(ButtonsFileName(0, 1), EncodeTable(std::vector<ButtonRecord>(40)));
                             Write(ButtonsFileName(1, 1), std::string(900, '\x11'));
                         },
                         [&] {
                             EXPECT_EQ(Store(dir).tables->CopyDataFile((dir / ButtonsFileName(0, 1)).string(),
                                                                       (dir / ButtonsFileName(1, 1)).string()),
                                       0);
                         },
                         {dir / ButtonsFileName(1, 1)}});
    // The pumps and then the NULL pumps of a POP, field groups copied onto another POP's.
    ExpectWholeOldOrNew({"pump files copied by field",
                         [&] {
                             // The two POPs' files differ in count and brand, so any file left
                             // behind shows whether the copy reached it.
                             Write(PumpsFileName(0, 1), EncodeTable(Pumps(30, 4)));
                             Write(NullPumpsFileName(0, 1), EncodeTable(Pumps(20, 5)));
                             Write(PumpsFileName(0, 3), EncodeTable(Pumps(24, 7)));
                             Write(NullPumpsFileName(0, 3), EncodeTable(Pumps(26, 8)));
                         },
                         [&] { EXPECT_EQ(Store(dir).tables->CopyNodePumpsFiles(0, 0, 0, 2, true, false, true), 0); },
                         {dir / PumpsFileName(0, 3), dir / NullPumpsFileName(0, 3)}});
    // The bottle sizes put back to the standard ones of a starter file.
    ExpectWholeOldOrNew({"sizes reverted to the starter sizes",
                         [&] {
                             // Thirty old sizes and eight standard ones; the revert replaces
                             // sizes.db with the starter file's sizes.
                             Write(kSizesFile, EncodeTable(Named<SizeRecord>(30, "OLD SIZE ")));
                             Write("standard_sizes.db", EncodeTable(Named<SizeRecord>(8, "STANDARD ")));
                         },
                         [&] { EXPECT_EQ(Store(dir).tables->RevertSizes((dir / "standard_sizes.db").string()), 0); },
                         {dir / kSizesFile}});
}

TEST_F(InterruptedTableSaves, SystemsStatusAndCalibrationFilesAreLeftOldOrNew)
{
    // Fills every system with a lettered name, POD slots in the first three node positions and the
    // given output count. Each pour time is outputs * 1000 + output index, so output 5 is 16005 in
    // the old save and 24005 in the new.
    auto fill = [](SystemModel& m, const char* name, int outputs) {
        for (int s = 0; s < kMaxSystems; ++s) {
            std::snprintf(m.systems[s].name, sizeof m.systems[s].name, "%s %c", name, char('A' + s));
            m.systems[s].comPort = 1;
            m.systems[s].baudRate = 2400;
            for (int n = 0; n < kNodesPerSystem; ++n) {
                m.systems[s].nodeSlots[n].type = n < 3 ? kNodePod : '0';
                m.systems[s].nodes[n].outputCount = outputs;
            }
        }
        for (int s = 0; s < kMaxSystems; ++s)
            for (int n = 0; n < kNodesPerSystem; ++n)
                for (int b = 0; b < kMaxOutputs; ++b)
                    m.basePourTimes[s][n][b] = outputs * 1000 + b;
    };
    // Each call saves the systems, node status and pour time files from one model, so all three
    // files must come from the same save.
    auto saveAll = [&](const char* name, int outputs) {
        Store s(dir);
        fill(*s.model, name, outputs);
        EXPECT_EQ(s.tables->SaveSystems(), 0);
        EXPECT_EQ(s.tables->SaveNodeStatus(0), 0);
        EXPECT_EQ(s.tables->SavePourTimes(), 0);
    };
    const std::vector<std::filesystem::path> files = {dir / kSystemsFile, dir / NodeStatusFileName(0),
                                                      dir / kPourTimesFile};
    ExpectWholeOldOrNew({"systems, status and calibration base", [&] { saveAll("Old", 16); },
                         [&] { saveAll("New", 24); }, files},
                        30);
}

TEST_F(InterruptedTableSaves, PriceEditsLeavePricesOldOrNew)
{
    // 24 levels (REGULAR and 23 that take 110% of it) of 16 styles, every pair priced.
    auto prepare = [&] {
        // 24 levels of 16 styles makes 384 prices, numbered from 1 level by level, with every
        // level after the first adjusted to 110% in all three price fields.
        std::vector<PriceLevelRecord> levels(24);
        std::vector<PriceStyleRecord> styles = Named<PriceStyleRecord>(16, "STYLE ");
        std::vector<PriceRecord> prices;
        for (int l = 0; l < 24; ++l) {
            levels[size_t(l)].id = l + 1;
            SetRecordText(levels[size_t(l)].name, l == 0 ? "REGULAR" : "LEVEL " + std::to_string(l + 1));
            for (int k = 0; k < 3 && l > 0; ++k) {
                levels[size_t(l)].adjustMode[k] = priceAdjustPercent;
                levels[size_t(l)].adjustValue[k] = 110;
            }
            for (int s = 0; s < 16; ++s)
                prices.push_back({int32_t(prices.size() + 1), s + 1, l + 1, {1, 2, 3}, {}});
        }
        // The first price's first value is 5, so REGULAR's first price can be told apart from the
        // rest before an edit.
        prices[0].prices[0] = 5;
        Write(kPriceLevelsFile, EncodeTable(levels));
        Write(kPriceStylesFile, EncodeTable(styles));
        Write(kPricesFile, EncodeTable(prices));
    };
    auto edit = [&](const std::function<void(CustomerTables&)>& change) {
        // The save step loads styles, levels and prices in that order before running the change,
        // so the change works on the tables the prepare step wrote.
        return [&, change] {
            Store s(dir);
            EXPECT_EQ(s.tables->LoadPriceStyles(), 0);
            EXPECT_EQ(s.tables->LoadPriceLevels(), 0);
            EXPECT_EQ(s.tables->LoadPrices(), 0);
            change(*s.tables);
        };
    };
    ExpectWholeOldOrNew({"every level following a REGULAR price", prepare, edit([](CustomerTables& t) {
                             // REGULAR's price is raised to 7. Since the other levels take a
                             // percent of it, the single store rewrites prices throughout the
                             // file.
                             PriceRecord regular = *t.FindPrice(1, 1);
                             regular.prices[0] = 7;
                             EXPECT_EQ(StorePrice(t, regular, nullptr), 0);
                         }),
                         {dir / kPricesFile}});
    ExpectWholeOldOrNew({"a level's rule applied to every style", prepare, edit([](CustomerTables& t) {
                             // Level 24's first rule goes from 110 to 120 and is then applied to
                             // every style, so prices and levels are written by one edit.
                             PriceLevelRecord level = *FindById(t.priceLevelById, 24);
                             level.adjustValue[0] = 120;
                             EXPECT_EQ(ApplyLevelRule(t, level, 0), 0);
                         }),
                         {dir / kPricesFile, dir / kPriceLevelsFile}});
    ExpectWholeOldOrNew({"a new style with its prices", prepare, edit([](CustomerTables& t) {
                             PriceStyleRecord style;
                             SetRecordText(style.name, "NEW");
                             // A new style gets prices for every level, so the edit writes both
                             // the styles and the prices files.
                             EXPECT_EQ(AddStyleWithPrices(t, style), 0);
                         }),
                         {dir / kPricesFile, dir / kPriceStylesFile}});
    ExpectWholeOldOrNew({"a new level with its prices", prepare, edit([](CustomerTables& t) {
                             PriceLevelRecord level;
                             SetRecordText(level.name, "NEW");
                             // A new level gets prices for every style, so the edit writes both
                             // the levels and the prices files.
                             EXPECT_EQ(AddLevelWithPrices(t, level), 0);
                         }),
                         {dir / kPricesFile, dir / kPriceLevelsFile}});
    ExpectWholeOldOrNew({"a level deleted with its prices", prepare,
                         edit([](CustomerTables& t) { EXPECT_EQ(t.DeletePriceLevelAndPrices(24), 0); }),
                         {dir / kPricesFile, dir / kPriceLevelsFile}});
}
