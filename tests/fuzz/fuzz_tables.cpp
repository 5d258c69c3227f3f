// The table files of a data directory: every loader of the store reads whatever files the input
// holds (systems, node status, calibration base, the customer-wide and per-node tables), then the
// indexes and model queries built on them are walked.
#include "FuzzModel.h"
#include "FuzzSupport.h"
#include "store/CustomerTables.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>


namespace {

const std::vector<std::string>& TableFileNames()
{
    static const std::vector<std::string> names = {
        kBrandsFile, kButtonGroupsFile, kPriceStylesFile, kPriceLevelsFile, kPricesFile, kPourStylesFile,
        kSizesFile, kSystemsFile, kPourTimesFile, NodeStatusFileName(0), PumpsFileName(0, 1),
        NullPumpsFileName(0, 1), ButtonsFileName(0, 2), RecipesFileName(0, 2), PumpsFileName(0, 3),
        ButtonsFileName(0, 3), NodeStatusFileName(1)};
    return names;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class R>
void WalkTable(const TableRef<R>& table)
{
    volatile int32_t sink = 0;
    for (const R* r : CustomerTables::RecordsInIdOrder(table))
        sink = sink + r->id;
    sink = sink + CustomerTables::LowestFreeId(table);
    for (int32_t id = -1; id <= table.maxId + 1 && id < 5000; ++id)
        if (const R* r = FindById(table.byId, id))
            sink = sink + r->id;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ClearScratch();
    for (const fuzz::InputFile& f : fuzz::SplitFiles(data, size, TableFileNames().size()))
        fuzz::WriteScratch(TableFileNames()[f.number], f.bytes);

    SystemModel& model = fuzz::FreshModel(2);
    CustomerTables tables(model);
    tables.RegisterTables();
    tables.SetDataDir(fuzz::ScratchDir().string());
    tables.onUnreadableFile = [](const std::string&) {};

    // Every load gives one of the results it names; a file a loader leaves as found keeps its
    // bytes.
    auto named = [](int result, std::initializer_list<int> results) {
        if (std::find(results.begin(), results.end(), result) == results.end())
            std::abort();
        return result;
    };
    auto load = [&](const std::string& name, std::initializer_list<int> results, int left, const auto& read) {
        const std::string before = FileBytes(tables.DataFilePath(name));
        if (named(read(), results) == left && FileBytes(tables.DataFilePath(name)) != before)
            std::abort();
    };
    named(tables.ReloadTables("systems", true), {0, -1});
    load(kPourTimesFile, {0, 1, -1, -2}, -2, [&] { return tables.LoadPourTimes(); });
    for (int s = 0; s < 2; ++s)
        load(NodeStatusFileName(s), {0, 1, -2, -3}, -3, [&] { return tables.LoadNodeStatus(s); });
    named(tables.LoadSystemNodeArrays(0), {0, -1});
    load(kBrandsFile, {0, -1, -2}, -2, [&] { return tables.LoadBrandList(); });
    load(kButtonGroupsFile, {0, -1, -2}, -2, [&] { return tables.LoadButtonGroups(); });
    load(kPriceStylesFile, {0, -1, -2}, -2, [&] { return tables.LoadPriceStyles(); });
    load(kPriceLevelsFile, {0, -1, -2}, -2, [&] { return tables.LoadPriceLevels(); });
    load(kPricesFile, {0, -1, -2}, -2, [&] { return tables.LoadPrices(); });
    load(kPourStylesFile, {0, -1, -2}, -2, [&] { return tables.LoadPourStyles(); });
    load(kSizesFile, {0, -1, -2}, -2, [&] { return tables.LoadSizes(); });

    WalkTable(tables.BrandTable());
    WalkTable(tables.ButtonGroupTable());
    WalkTable(tables.PriceStyleTable());
    WalkTable(tables.PriceLevelTable());
    WalkTable(tables.PriceTable());
    WalkTable(tables.PourStyleTable());
    WalkTable(tables.SizeTable());
    for (int n = 0; n < kNodesPerSystem; ++n)
        WalkTable(tables.RecipeTable(n));
    for (int level = -1; level <= tables.priceGridLevels + 1; ++level)
        for (int style = -1; style <= tables.priceGridStyles + 1; ++style)
            tables.FindPrice(level, style);

    int pop = -1, pod = -1;
    tables.FindPopPodPair(pop, pod);
    const int firstPop = tables.FindFirstPopNode();
    for (int n = -1; n <= kNodesPerSystem; ++n) {
        tables.FindPodOfPop(n);
        tables.IsPodConnectedTo(n, firstPop);
        for (int number : {0, 1, 2, 255, 256, 257})
            for (bool nullPump : {false, true})
                tables.GetPumpLabel(n, number, nullPump);
    }
    // The node copies read both files and patch the target's records field by field; a copy
    // onto one file that fails leaves that file as it was.
    const bool on = size > 0 && (data[0] & 0x80);
    auto ontoOneFile = [&](const std::string& name, const auto& copy) {
        const std::string before = FileBytes(tables.DataFilePath(name));
        if (copy() != 0 && FileBytes(tables.DataFilePath(name)) != before)
            std::abort();
    };
    ontoOneFile(ButtonsFileName(0, 3), [&] { return tables.CopyNodeButtonsFile(0, 1, 0, 2, on, !on, on, !on, on, !on, on); });
    // The pumps, then the NULL pumps: a copy that fails has left the NULL pumps as they were.
    ontoOneFile(NullPumpsFileName(0, 3), [&] { return tables.CopyNodePumpsFiles(0, 0, 0, 2, on, !on, on); });
    ontoOneFile(RecipesFileName(0, 2), [&] {
        return tables.CopyDataFile(tables.DataFilePath(ButtonsFileName(0, 2)), tables.DataFilePath(RecipesFileName(0, 2)));
    });
    tables.UnloadTables();
    return 0;
}
