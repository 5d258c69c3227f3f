// The imports and live edits of the Online page without a window: a POD's setup made from its
// valve connects, stored all or nothing; pour times as the calibration base; typed live values,
// their place in the live copy and the base a pour-time edit gives.
#include "link/OnlineLiveEdits.h"
#include "link/PodImport.h"
#include "platform/SafeSave.h"
#include "tests/store/TablesFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Node slots are zero-based, but table file names count from one. So the POD's tables are the
// "_node3" files and the POP's the "_node1" ones.
constexpr int kPop = 0;
constexpr int kPod = 2; // node 3

// Sets item `item` of zero-based button `b` to raw node bytes. As the tests below show, air + 1 is
// the pump, liquid + 1 the solenoid and pop + 1 the POP's node, with -1 for none.
void Valve(NodeRecord& n, int b, int item, int air, int pop, int liquid) { n.valveConnects[b][item] = {air, pop, liquid}; }

TEST(PodImportBuild, ButtonsNullPumpsCocktailsAndTheConnectedPop)
{
    auto model = std::make_unique<SystemModel>();
    NodeRecord& live = model->liveSystems[0].nodes[kPod];
    Valve(live, 0, 0, 0, 1, 0);    // pump 1, solenoid 1
    Valve(live, 1, 0, -1, 1, 2);   // no pump: a NULL pump
    Valve(live, 2, 0, 160, 1, 3);  // pump 161: a NULL pump too
    Valve(live, 3, 0, 159, 1, 4);  // pump 160 is a real one
    Valve(live, 4, 0, 0, 1, 0);    // a cocktail of button 1, button 4, a solenoid no button has,
    Valve(live, 4, 1, 1, 1, 4);    // an unused item and one without a liquid valve
    Valve(live, 4, 2, -1, 1, 9);
    Valve(live, 4, 4, -1, -1, -1);
    for (int b = 0; b < 6; ++b)
        live.pluTable[b] = {500 + b, b};

    // The null-pump counter starts at 3, and each NULL pump takes the next number. So button 2
    // gets pump 4, button 3 gets pump 5, and the counter ends at 5.
    const PodImport a = BuildPodImport(live, 6, true, 3);
    ASSERT_EQ(a.buttons.size(), 6u);
    struct Want {
        int pump, nullPump, solenoid, pourStyle, recipe;
    } want[6] = {{1, 0, 1, 0, 0}, {4, 1, 3, 0, 0}, {5, 1, 4, 0, 0}, {160, 0, 5, 0, 0}, {0, 0, 0, -1, 1}, {0, 0, 0, 0, 0}};
    for (int b = 0; b < 6; ++b) {
        const ButtonRecord& B = a.buttons[size_t(b)];
        EXPECT_EQ(B.number, b + 1);
        EXPECT_EQ(B.pump, want[b].pump) << "button " << b + 1;
        EXPECT_EQ(B.nullPump, want[b].nullPump) << "button " << b + 1;
        EXPECT_EQ(B.solenoid, want[b].solenoid) << "button " << b + 1;
        EXPECT_EQ(B.pourStyle, want[b].pourStyle) << "button " << b + 1;
        EXPECT_EQ(B.recipe, want[b].recipe) << "button " << b + 1;
        EXPECT_EQ(B.basePlu, 500 + b);
        EXPECT_EQ(B.subOffset, b);
        // Each button's PLU pair is pluTable[b] as {basePlu, subOffset}, while names are left
        // empty.
        EXPECT_EQ(RecordText(B.name), "");
    }
    EXPECT_EQ(a.nullPumpCounter, 5) << "the next POD numbers on from here";
    ASSERT_EQ(a.recipes.size(), 1u);
    EXPECT_EQ(a.recipes[0].id, 1);
    EXPECT_EQ(RecordText(a.recipes[0].name), "Cocktail #1");
    // Ingredients are matched by solenoid. Item 1's liquid byte 4 is solenoid 5, which is button
    // 4's, even though its pump 2 belongs to no button. Solenoid 10 matches nothing and gives 0.
    // Item 3, never set, and item 4, with no liquid valve, give -1.
    const int32_t ingredients[5] = {1, 4, 0, -1, -1};
    for (int l = 0; l < 5; ++l)
        EXPECT_EQ(a.recipes[0].ingredientButtons[l], ingredients[l]) << "item " << l;
    // The first item in use is button 1's item 0 with pop byte 1, so the POP is node 2.
    EXPECT_EQ(a.connectedPop, 2);
    EXPECT_TRUE(a.popFound);

    // Without PLUs the buttons carry none.
    EXPECT_EQ(BuildPodImport(live, 6, false, 0).buttons[0].basePlu, 0);
}

TEST(PodImportBuild, TheConnectedPopIsTheFirstItemInUse)
{
    auto model = std::make_unique<SystemModel>();
    auto node = [&model](int n) -> NodeRecord& { return model->liveSystems[0].nodes[n]; };
    // Button 1 unassigned (all zeros), button 2 on the POP at node 4.
    Valve(node(0), 1, 0, 2, 3, 5);
    // An item in use whose POP byte names no node is passed over.
    Valve(node(1), 0, 0, -1, -1, -1);
    Valve(node(1), 2, 0, 2, 6, 5);
    // The POD on the POP at node 1: pop 0 everywhere, pump 1 and solenoid 1 all zeros.
    Valve(node(2), 0, 0, 0, 0, 0);
    Valve(node(2), 1, 0, 3, 0, 2);
    Valve(node(2), 2, 0, -1, 0, 4);
    Valve(node(2), 3, 0, 3, 0, 2); // a cocktail of button 2 and button 3
    Valve(node(2), 3, 1, -1, 0, 4);
    // A POP byte of 15 is the controller's slot, no working node; the next item names node 4.
    Valve(node(4), 0, 0, 1, 15, 1);
    Valve(node(4), 1, 0, 1, 3, 1);
    // Two buttons in use on different POPs: the first one's counts.
    Valve(node(5), 1, 0, 1, 1, 1);
    Valve(node(5), 2, 0, 1, 4, 2);
    const struct {
        int node;
        bool found;
        int32_t pop;
    } cases[] = {{0, true, 4}, {1, true, 7}, {2, true, 1}, {3, false, 0}, {4, true, 4}, {5, true, 2}};
    for (const auto& c : cases) {
        const PodImport i = BuildPodImport(node(c.node), 4, false, 0);
        EXPECT_EQ(i.popFound, c.found) << "node " << c.node;
        EXPECT_EQ(i.connectedPop, c.pop) << "node " << c.node;
    }

    // With a null-pump counter of 10, button 3's missing air valve makes it NULL pump 11.
    const PodImport first = BuildPodImport(node(2), 4, false, 10);
    const struct {
        int pump, nullPump, solenoid, pourStyle;
    } want[4] = {{0, 0, 0, 0}, {4, 0, 3, 0}, {11, 1, 5, 0}, {0, 0, 0, -1}};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(first.buttons[size_t(b)].pump, want[b].pump) << "button " << b + 1;
        EXPECT_EQ(first.buttons[size_t(b)].nullPump, want[b].nullPump) << "button " << b + 1;
        EXPECT_EQ(first.buttons[size_t(b)].solenoid, want[b].solenoid) << "button " << b + 1;
        EXPECT_EQ(first.buttons[size_t(b)].pourStyle, want[b].pourStyle) << "button " << b + 1;
    }
    ASSERT_EQ(first.recipes.size(), 1u);
    const int32_t ingredients[5] = {2, 3, -1, -1, -1};
    for (int l = 0; l < 5; ++l)
        EXPECT_EQ(first.recipes[0].ingredientButtons[l], ingredients[l]) << "item " << l;
    // A count of zero builds no buttons, however many valves are set.
    EXPECT_EQ(BuildPodImport(node(2), 0, false, 0).buttons.size(), 0u);
    EXPECT_EQ(first.unusedButtons, std::vector<int>{1}) << "the cocktail is in use";
}

TEST(PodImportBuild, ButtonsReadAsUnusedOnThePopAtNode1AreNamed)
{
    PodImport import;
    // Only the unused list and the POP number feed the remark. Runs of three or more collapse to a
    // range such as 1-4, a pair like 7, 8 is listed in full, and one button takes the singular
    // wording.
    const struct {
        std::vector<int> unused;
        int32_t pop;
        const char* remark;
    } cases[] = {
        {{2, 9}, 1,
         "buttons 2, 9 read as unused; on the POP at node 1 a button on pump 1 and solenoid 1 looks the same. Check "
         "them on the Dispensers page."},
        {{4}, 1,
         "button 4 reads as unused; on the POP at node 1 a button on pump 1 and solenoid 1 looks the same. Check it "
         "on the Dispensers page."},
        {{1, 2, 3, 4, 7, 8, 10, 11, 12}, 1,
         "buttons 1-4, 7, 8, 10-12 read as unused; on the POP at node 1 a button on pump 1 and solenoid 1 looks the "
         "same. Check them on the Dispensers page."},
        {{2, 9}, 2, ""}, // elsewhere an all-zero button is an unused one
        {{}, 1, ""},
    };
    for (const auto& c : cases) {
        import.unusedButtons = c.unused;
        EXPECT_EQ(UnusedButtonsRemark(import, c.pop), c.remark) << c.pop;
    }
}

TEST(PodImportBuild, PourTimesBecomeTheCalibrationBase)
{
    auto model = std::make_unique<SystemModel>();
    // Live times are set for three buttons, plus a setup word that the import must overwrite below
    // the count and keep past it.
    for (int k = 0; k < 3; ++k) {
        model->liveSystems[1].nodes[kPod].pourTimes[k][0][0] = 1000 + k;
        model->systems[1].nodes[kPod].pourTimes[k][0][1] = 77;
    }
    // This base lies past the count, so the import must leave it alone.
    model->basePourTimes[1][kPod][2] = 5;
    // With count 2, buttons 0 and 1 take their live size-1 time as the base and their live pour
    // times into the setup, so 77 becomes the live 0. Button 2 keeps its base 5 and its setup word
    // 77.
    TakeImportedPourTimes(*model, 1, kPod, 2);
    EXPECT_EQ(model->basePourTimes[1][kPod][0], 1000);
    EXPECT_EQ(model->basePourTimes[1][kPod][1], 1001);
    EXPECT_EQ(model->basePourTimes[1][kPod][2], 5) << "past the count";
    EXPECT_EQ(model->systems[1].nodes[kPod].pourTimes[1][0][0], 1001);
    EXPECT_EQ(model->systems[1].nodes[kPod].pourTimes[1][0][1], 0);
    EXPECT_EQ(model->systems[1].nodes[kPod].pourTimes[2][0][1], 77);
}

class PodImportStore : public TablesTest {
protected:
    // System 0 is saved to disk with a POD of four buttons, one of them named, and one recipe in
    // slot kPod. Each store test can then check what an import replaces or leaves.
    void SetUp() override
    {
        TablesTest::SetUp();
        ASSERT_EQ(tables->LoadSystems(), 0);
        // System A behind the Black Box: a POP and a POD named "Bar" of four buttons with a cocktail.
        SystemRecord& a = model->systems[0];
        a.blackBoxAddress = 1;
        a.nodeSlots[kPop].type = kNodePop;
        a.nodeSlots[kPod].type = kNodePod;
        std::strcpy(a.nodes[kPod].name, "Bar");
        a.nodes[kPod].outputCount = 4;
        // The value is one-based: the POP in slot 0 is node 1.
        a.nodes[kPod].connectedPop = kPop + 1;
        // A non-zero ECR value, which a successful import resets to 0.
        a.nodes[kPod].pluOffsets.ecrDump = 9;
        ASSERT_EQ(tables->SaveSystems(), 0);
        ASSERT_EQ(tables->SaveNodeStatus(0), 0);
        ButtonRecord old[4];
        for (int b = 0; b < 4; ++b)
            old[b] = {.number = b + 1, .solenoid = b + 1, .pump = b + 1, .pourStyle = 1};
        std::strcpy(old[0].name, "Old");
        ASSERT_EQ(tables->SaveButtons(0, kPod, old, 4), 0);
        RecipeRecord mix;
        mix.id = 1;
        std::strcpy(mix.name, "Mix");
        ASSERT_EQ(tables->SaveRecipes(0, kPod, &mix, 1), 0);
        // Loading the node arrays leaves a pumps table for the POD. The store tests check whether
        // an import removes it.
        ASSERT_EQ(tables->LoadSystemNodeArrays(0), 0);
        ASSERT_TRUE(fs::exists(dir / "0pumps_node3.db"));
    }

    // Returns a table file's raw bytes, for byte-for-byte comparison before and after a store.
    std::string Bytes(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Button 1 is pump 5 and solenoid 1 on the POP at node 2. Button 2's two items make it a
    // cocktail, and buttons 3 to 6 stay all zeros.
    PodImport SixButtonsOnPop2()
    {
        NodeRecord& live = model->liveSystems[0].nodes[kPod];
        Valve(live, 0, 0, 4, 1, 0);
        Valve(live, 1, 0, 2, 1, 5);
        Valve(live, 1, 1, 0, 1, 0);
        return BuildPodImport(live, 6, false, 0);
    }
};

TEST_F(PodImportStore, ReplacesTheTablesStatusAndSystemsRecord)
{
    // A successful import gives the slot a new identity, while the untouched POP's stays 0.
    const uint32_t before = model->NodeIdentity(0, kPod);
    EXPECT_EQ(StorePodImport(*model, *tables, 0, kPod, 6, SixButtonsOnPop2()), PodImportOutcome::imported);
    EXPECT_NE(model->NodeIdentity(0, kPod), before) << "another POD in the slot";
    EXPECT_EQ(model->NodeIdentity(0, kPop), 0u);

    const std::string bytes = Bytes("0buttons_node3.db");
    // The file holds six records of the fixed ButtonRecord size, replacing the four saved by
    // SetUp.
    ASSERT_EQ(bytes.size(), 6 * ButtonRecord::kSize);
    const std::vector<ButtonRecord> buttons = DecodeTable<ButtonRecord>(bytes);
    EXPECT_EQ(buttons[0].pump, 5);
    EXPECT_EQ(buttons[0].solenoid, 1);
    EXPECT_EQ(buttons[1].pourStyle, -1);
    EXPECT_EQ(RecordText(buttons[0].name), "");
    EXPECT_EQ(Bytes("0recipes_node3.db").size(), RecipeRecord::kSize);
    // The old POD's pumps and null-pumps tables are gone rather than carried over.
    EXPECT_FALSE(fs::exists(dir / "0pumps_node3.db"));
    EXPECT_FALSE(fs::exists(dir / "0nullpumps_node3.db"));

    // The tables in memory, the node and what the files give back.
    EXPECT_EQ(tables->buttonCount[kPod], 6);
    EXPECT_EQ(tables->recipeCount[kPod], 1);
    EXPECT_EQ(tables->pumpCount[kPod], 0);
    const NodeRecord& node = model->systems[0].nodes[kPod];
    // The node is renamed, its ECR value is cleared, and its POP comes from the valve connects.
    EXPECT_EQ(RecordText(node.name), "POD");
    EXPECT_EQ(node.outputCount, 6);
    EXPECT_EQ(node.connectedPop, 2);
    EXPECT_EQ(node.pluOffsets.ecrDump, 0);
    // Clearing the count in memory and reloading proves the status file now holds 6.
    model->systems[0].nodes[kPod].outputCount = 0;
    ASSERT_EQ(tables->LoadNodeStatus(0), 0);
    EXPECT_EQ(node.outputCount, 6);
    const std::vector<SystemsDbRecord> systems = ReadTable<SystemsDbRecord>("systems.db");
    ASSERT_FALSE(systems.empty());
    const SystemsDbRecord& record = systems[0];
    EXPECT_EQ(RecordText(record.nodeNames[kPod]), "POD");
    EXPECT_EQ(record.nodeTypes[kPod], kNodePod);
    // Only the node's name and type change in the systems record; its switch address stays.
    EXPECT_EQ(record.blackBoxAddress, 1) << "the system stays behind its switch";
    EXPECT_EQ(model->systems[0].blackBoxAddress, 1);
}

TEST_F(PodImportStore, APodWithNoItemInUseKeepsTheSetupsPop)
{
    model->systems[0].nodes[kPod].connectedPop = 5;
    // The fixture never sets live valve connects, so no item is in use and popFound is false.
    const PodImport none = BuildPodImport(model->liveSystems[0].nodes[kPod], 3, false, 0);
    ASSERT_FALSE(none.popFound);
    EXPECT_EQ(StorePodImport(*model, *tables, 0, kPod, 3, none), PodImportOutcome::imported);
    EXPECT_EQ(model->systems[0].nodes[kPod].connectedPop, 5);
    // Clearing and reloading shows the kept POP was written to the status file, not only kept in
    // memory.
    model->systems[0].nodes[kPod].connectedPop = 0;
    ASSERT_EQ(tables->LoadNodeStatus(0), 0);
    EXPECT_EQ(model->systems[0].nodes[kPod].connectedPop, 5);
    EXPECT_EQ(tables->buttonCount[kPod], 3);
    // The remark names the kept POP's node, or says there is none when the setup's value is 0.
    EXPECT_EQ(PopKeptRemark(5), "imported; no valve connect is in use, so it keeps the connected POP of the setup "
                                "(node 5).");
    EXPECT_EQ(PopKeptRemark(0), "imported; no valve connect is in use, and the setup names no POP for it.");
}

TEST_F(PodImportStore, ATableThatCannotBeWrittenLeavesThePodWhole)
{
    // Snapshots of every file the import would replace.
    const std::string buttons = Bytes("0buttons_node3.db"), recipes = Bytes("0recipes_node3.db");
    const std::string status = Bytes("0status.db"), systems = Bytes("systems.db");
    // The recipes table is held by another opening: the new buttons must not replace the old.
    CustomerTables other(*model);
    other.RegisterTables();
    other.SetDataDir(dir.string());
    // A second CustomerTables holds the recipes file open for writing, so the store must fail
    // before any file or in-memory table changes.
    TableFile held = other.OpenTableFile((dir / "0recipes_node3.db").string(), 'w', kTableRecipes);
    ASSERT_TRUE(held);
    EXPECT_EQ(StorePodImport(*model, *tables, 0, kPod, 6, SixButtonsOnPop2()), PodImportOutcome::tablesNotWritten);
    other.CloseTableFile(held);
    EXPECT_EQ(model->NodeIdentity(0, kPod), 0u) << "the POD is the one it was";

    EXPECT_EQ(Bytes("0buttons_node3.db"), buttons);
    EXPECT_EQ(Bytes("0recipes_node3.db"), recipes);
    EXPECT_EQ(Bytes("0status.db"), status);
    EXPECT_EQ(Bytes("systems.db"), systems);
    // The pumps table that a successful import removes is still there.
    EXPECT_TRUE(fs::exists(dir / "0pumps_node3.db"));
    EXPECT_EQ(RecordText(model->systems[0].nodes[kPod].name), "Bar");
    EXPECT_EQ(model->systems[0].nodes[kPod].outputCount, 4);
    EXPECT_EQ(tables->buttonCount[kPod], 4);
    EXPECT_EQ(RecordText(tables->buttons[kPod][0].name), "Old");
    // No temporary file from the failed save may be left behind.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(PodImportStore, ASystemsRecordThatCannotBeWrittenLeavesTheSlotAsItWas)
{
    // A POP of eight pumps at node 1 beside the POD: either slot may answer as a POD.
    model->systems[0].nodes[kPop].outputCount = 8;
    ASSERT_EQ(tables->SaveNodeStatus(0), 0);
    ASSERT_EQ(tables->LoadSystemNodeArrays(0), 0);
    ASSERT_TRUE(fs::exists(dir / "0pumps_node1.db"));
    // Maps every file name to its bytes, so the whole directory is compared before and after each
    // failed store.
    auto files = [this] {
        std::map<std::string, std::string> all;
        for (const auto& e : fs::directory_iterator(dir))
            all[e.path().filename().string()] = Bytes(e.path().filename().string());
        return all;
    };
    const auto before = files();
    // Another program reads systems.db, so no record of it can be written.
    CustomerTables other(*model);
    other.RegisterTables();
    // With systems.db held open for reading, the store must report systemsRecordNotWritten without
    // having written any table first.
    TableFile held = other.OpenTableFile((dir / "systems.db").string(), 'r', kTableSystems);
    ASSERT_TRUE(held);
    // Both slots are tried, the POP's included. Importing a POD into a POP slot that fails must
    // also leave its type, name, output count and table counts as they were.
    for (const int slot : {kPop, kPod}) {
        SCOPED_TRACE(slot == kPop ? "the POP's slot" : "the POD's slot");
        const char type = model->systems[0].nodeSlots[slot].type;
        const std::string name(RecordText(model->systems[0].nodes[slot].name));
        const int32_t outputs = model->systems[0].nodes[slot].outputCount;
        const int32_t pumps = tables->pumpCount[slot], buttons = tables->buttonCount[slot];
        EXPECT_EQ(StorePodImport(*model, *tables, 0, slot, 6, SixButtonsOnPop2()),
                  PodImportOutcome::systemsRecordNotWritten);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(model->systems[0].nodeSlots[slot].type, type);
        EXPECT_EQ(RecordText(model->systems[0].nodes[slot].name), name);
        EXPECT_EQ(model->systems[0].nodes[slot].outputCount, outputs);
        EXPECT_EQ(tables->pumpCount[slot], pumps);
        EXPECT_EQ(tables->buttonCount[slot], buttons);
    }
    other.CloseTableFile(held);
}

TEST(SafeSave, SeveralFilesAreRenamedOnlyWhenAllWereWritten)
{
    // Using the process id keeps separate runs from sharing the directory.
    const fs::path dir = fs::temp_directory_path() / ("corvane_safesave_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "a") << "old a";
    std::ofstream(dir / "b") << "old b";
    // Builds a writer that writes t in full to the open descriptor; a writer returning false fails
    // the whole save.
    auto text = [](const char* t) { return [t](int fd) { return WriteAll(fd, t, std::strlen(t)); }; };
    // b's writer fails, so neither file is replaced, not even a, whose writer succeeded.
    EXPECT_FALSE(SaveFilesAtomically({{dir / "a", text("new a")}, {dir / "b", [](int) { return false; }}}));
    auto read = [&](const char* name) {
        std::ifstream in(dir / name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("a"), "old a");
    EXPECT_EQ(read("b"), "old b");
    // Only a and b remain: no temporary file outlives the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    EXPECT_TRUE(SaveFilesAtomically({{dir / "a", text("new a")}, {dir / "b", text("new b")}}));
    EXPECT_EQ(read("a"), "new a");
    EXPECT_EQ(read("b"), "new b");
    fs::remove_all(dir);
}

// ---- Live edits ------------------------------------------------------------------------------

TEST(LiveEdits, TypedValuesAndTheirRanges)
{
    // For pour times, trailing junk or an empty text is taken as 0, but values outside 0..65535
    // are refused. Valve connects allow up to 256, and a PLU text too large is refused.
    const struct {
        LiveGridKind kind;
        const char* text;
        bool taken;
        int32_t value;
    } cases[] = {
        {LiveGridKind::pourTimes, "12x", true, 0},     {LiveGridKind::pourTimes, "007", true, 7},
        {LiveGridKind::pourTimes, "65535", true, 65535}, {LiveGridKind::pourTimes, "65536", false, 0},
        {LiveGridKind::pourTimes, "-1", false, 0},      {LiveGridKind::pourTimes, "", true, 0},
        {LiveGridKind::valveConnects, "256", true, 256}, {LiveGridKind::valveConnects, "257", false, 0},
        {LiveGridKind::valveConnects, " 0 ", true, 0},  {LiveGridKind::plus, "99999999999", false, 0},
    };
    for (const auto& c : cases) {
        // v starts at -5, so a taken value must have been written.
        int32_t v = -5;
        EXPECT_EQ(ParseLiveValue(c.kind, c.text, v), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Settings keep a minus sign but read trailing junk as 0.
    EXPECT_EQ(ParseLiveSetting("-3"), -3);
    EXPECT_EQ(ParseLiveSetting("4a"), 0);
}

TEST(LiveEdits, ColumnsTheLiveCopyAndTheBase)
{
    auto model = std::make_unique<SystemModel>();
    NodeRecord& live = model->liveSystems[0].nodes[kPod];
    // The arguments are grid column, one-based row (the button), the one-based item and the typed
    // value. AIR and liquid are typed one-based and stored minus one, so AIR 0 becomes -1 and
    // liquid 7 becomes 6.
    EXPECT_TRUE(StoreLiveValue(live, LiveGridKind::valveConnects, 4, 3, 2, 0));
    EXPECT_EQ(live.valveConnects[2][1].airValve, -1) << "AIR 0: no air valve";
    EXPECT_TRUE(StoreLiveValue(live, LiveGridKind::valveConnects, 6, 3, 2, 7));
    EXPECT_EQ(live.valveConnects[2][1].liquidValve, 6);
    // In the pour-time grid, column 4 is the second size of row 1's item 1, stored at [0][0][1].
    EXPECT_TRUE(StoreLiveValue(live, LiveGridKind::pourTimes, 4, 1, 1, 1234));
    EXPECT_EQ(live.pourTimes[0][0][1], 1234);
    // Row 256 is the last PLU record, index 255. Column 3 of the PLU grid is the sub offset.
    EXPECT_TRUE(StoreLiveValue(live, LiveGridKind::plus, 3, 256, 0, 42));
    EXPECT_EQ(live.pluTable[255].subOffset, 42);
    EXPECT_FALSE(StoreLiveValue(live, LiveGridKind::plus, 4, 1, 0, 1)) << "not an editable column";
    // Row 257 is past the 256 records, and item 0 does not exist when items count from one, so
    // both edits are refused.
    EXPECT_FALSE(StoreLiveValue(live, LiveGridKind::pourTimes, 3, 257, 1, 1));
    EXPECT_FALSE(StoreLiveValue(live, LiveGridKind::pourTimes, 3, 1, 0, 1));
    EXPECT_EQ(LiveSubIndex(LiveGridKind::valveConnects, 5), 1);
    EXPECT_EQ(LiveSubIndex(LiveGridKind::pourTimes, 2), -1);
    EXPECT_EQ(LiveSubIndex(LiveGridKind::plus, 2), 0);
    EXPECT_EQ(LiveWriteStep(LiveGridKind::plus), CommStep::writeOnePLU);

    // A brand with a pour style takes its live size-1 time as its base; a cocktail and a
    // button past the setup table do not.
    CustomerTables tables(*model);
    // A pour style with id 1, reachable through pourStyleById, so button 1's style resolves;
    // button 2 is a cocktail with style -1.
    PourStyleRecord style;
    style.id = 1;
    tables.pourStyles = {style};
    tables.pourStyleById = {&tables.pourStyles[0]};
    tables.pourStyleMaxId = 1;
    tables.buttons[kPod] = {{.number = 1, .pourStyle = 1}, {.number = 2, .pourStyle = -1}};
    tables.buttonCount[kPod] = 2;
    // TakeLiveBase takes a one-based button number. Each base starts at -1, so any base that gets
    // taken shows as a change.
    for (int b = 0; b < 3; ++b) {
        live.pourTimes[b][0][0] = 900 + b;
        model->basePourTimes[0][kPod][b] = -1;
        TakeLiveBase(*model, tables, 0, kPod, b + 1);
    }
    EXPECT_EQ(model->basePourTimes[0][kPod][0], 900);
    EXPECT_EQ(model->basePourTimes[0][kPod][1], -1);
    EXPECT_EQ(model->basePourTimes[0][kPod][2], -1);
}

} // namespace
