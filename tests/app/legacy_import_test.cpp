/*
 * Tests the reader of the older program's data files and the import that turns a folder of them
 * into the customer's tables. Input folders are built byte by byte with the legacygen writers;
 * each Import test writes into legacy, runs LegacyImport over a CustomerTables whose data folder
 * is data, and reads the written tables straight from their files. Further tests make one table's
 * save fail, stop the import in a child process at chosen steps, and refuse tables at load,
 * checking that the customer's files are either left whole or all replaced.
 */
#include "LegacyFolderGen.h"

#include "app/LegacyFiles.h"
#include "app/LegacyImport.h"
#include "platform/SafeSave.h"
#include "store/TableLock.h"
#include "store/VolumeConversions.h"
#include "tests/platform/InterruptedSave.h"
#include "tests/store/StoreFixture.h"
#include "tests/store/TableBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace legacygen;

// ---- The reader -----------------------------------------------------------------------------

TEST(LegacyReader, LinesRawBlocksAndTheEndOfTheFile)
{
    // One buffer walks every line rule: "one" ends at CR LF, an empty line reads as "", and the CR
    // inside "ab\rc" is dropped to give "abc". The 300 x's come back as 255 with kLegacyLineCut,
    // then the other 45 as a whole line.
    LegacyReader r(QByteArray("one\r\n\r\nab\rc\n") + QByteArray(300, 'x') + "\nRAW!tail");
    std::string line = "before";
    EXPECT_EQ(r.ReadLegacyLine(line), kLegacyLineRead);
    EXPECT_EQ(line, "one");
    EXPECT_EQ(r.ReadLegacyLine(line), kLegacyLineRead);
    EXPECT_EQ(line, "");
    EXPECT_EQ(r.ReadLegacyLine(line), kLegacyLineRead);
    EXPECT_EQ(line, "abc"); // a CR inside a line is dropped
    EXPECT_EQ(r.ReadLegacyLine(line), kLegacyLineCut);
    EXPECT_EQ(line, std::string(255, 'x'));
    EXPECT_EQ(r.ReadLegacyLine(line), kLegacyLineRead); // the rest of the long line
    EXPECT_EQ(line, std::string(45, 'x'));
    EXPECT_EQ(r.ReadBlock(4), "RAW!"); // a raw block starts right after the line feed
    EXPECT_EQ(r.ReadLegacyLine(line), kLegacyLineRead); // a last line without a line feed
    EXPECT_EQ(line, "tail");
    EXPECT_EQ(r.ReadLegacyLine(line), kLegacyLineEnd);
    EXPECT_EQ(line, "tail"); // the end leaves the buffer as it was
    // Past the end a block reads empty and ReadInteger returns its fallback, 7.
    EXPECT_EQ(r.ReadBlock(3), "");
    EXPECT_EQ(r.ReadInteger(7), 7);

    // A block longer than what is left reads empty, yet still leaves the reader at its end.
    LegacyReader shortBlock("abc");
    EXPECT_EQ(shortBlock.ReadBlock(5), ""); // a name cut short is empty
    EXPECT_TRUE(shortBlock.AtEnd());
}

TEST(LegacyReader, NumbersAndNames)
{
    // Integers allow blanks and tabs around them and one sign; hex, a '$', a decimal point, a
    // second sign, trailing letters and a value beyond 32 bits all give the fallback 99.
    struct IntCase {
        const char* text;
        int32_t expected;
    } ints[] = {{"12", 12}, {"  -7 ", -7}, {"+5", 5}, {"", 99}, {"12a", 99}, {"0x10", 99}, {"$10", 99},
                {"1.5", 99}, {"99999999999", 99}, {"+-3", 99}, {"\t3\t", 3}};
    for (const IntCase& c : ints)
        EXPECT_EQ(LegacyInteger(c.text, 99), c.expected) << c.text;

    // Decimals take a point but not a comma; text, an empty string, inf, nan and 1e400, which
    // overflows a double, all give 0, and "7." reads as 7.
    struct DecimalCase {
        const char* text;
        double expected;
    } decimals[] = {{"12.50", 12.5}, {" .25 ", 0.25}, {"-3", -3}, {"1,5", 0}, {"abc", 0}, {"", 0},
                    {"inf", 0}, {"nan", 0}, {"1e400", 0}, {"7.", 7}};
    for (const DecimalCase& c : decimals)
        EXPECT_DOUBLE_EQ(LegacyDecimal(c.text), c.expected) << c.text;

    // Names are trimmed and cut at the first NUL; only ASCII letters are upper-cased, so the byte
    // 0xE9 stays, and a name of blanks is empty.
    EXPECT_EQ(LegacyName("  dock's bar   "), "DOCK'S BAR");
    EXPECT_EQ(LegacyName(std::string("gin\0junk", 8)), "GIN");
    EXPECT_EQ(LegacyName("caf\xe9"), "CAF\xe9"); // only ASCII changes case
    EXPECT_EQ(LegacyName("        "), "");
}

// Each reader gets every prefix of a POD file in steps of 97 bytes and of a POP file in steps of
// 61, plus 40 noise buffers of 3000 to 4950 bytes. The checks are the bounds each reader keeps
// whatever it reads; the readers with no check only have to return.
TEST(LegacyReader, CutAndGarbledFilesReadWithinTheirBounds)
{
    Pod pod;
    pod.count1 = "3";
    pod.buttons.assign(3, Button{});
    pod.cocktails.resize(2);
    const QByteArray podFile = PodData(pod);
    Pop pop;
    pop.names = {"GIN"};
    pop.pumpCount = "12";
    const QByteArray popFile = PopData(pop);
    std::vector<QByteArray> inputs;
    for (qsizetype cut = 0; cut < podFile.size(); cut += 97)
        inputs.push_back(podFile.left(cut));
    for (qsizetype cut = 0; cut < popFile.size(); cut += 61)
        inputs.push_back(popFile.left(cut));
    // A linear congruential generator from a fixed seed, so the noise is the same on every run;
    // about one byte in three is a line feed, so line reads meet many short lines.
    uint32_t seed = 12345;
    for (int i = 0; i < 40; ++i) {
        QByteArray noise(3000 + i * 50, '\0');
        for (char& c : noise) {
            seed = seed * 1103515245u + 12345u;
            c = char((seed >> 16) % 3 == 0 ? '\n' : (seed >> 8) & 0xFF);
        }
        inputs.push_back(noise);
    }
    for (const QByteArray& bytes : inputs) {
        const LegacyPod p = ReadLegacyPodFile(bytes);
        // The button count never passes 256 and the button list always has exactly that many
        // entries.
        EXPECT_LE(p.buttonCount, 256);
        EXPECT_EQ(p.buttons.size(), size_t(p.buttonCount));
        const LegacyPop q = ReadLegacyPopFile(bytes);
        EXPECT_LE(q.pumpCount + q.nullPumpCount, 160);
        // A pump report has 160 entries even when 500 are asked for; group slots and button prices
        // have as many as asked, 256, whatever the bytes hold.
        EXPECT_EQ(ReadLegacyPopReportFile(bytes, 500).size(), 160u);
        EXPECT_EQ(ReadLegacyButtonGroupsFile(bytes, 256).groupSlots.size(), 256u);
        EXPECT_EQ(ReadLegacyButtonPricesFile(bytes, 256).size(), 256u);
        ReadLegacyPriceStylesFile(bytes);
        ReadLegacyUniversalFile(bytes);
        ReadLegacyCommFile(bytes);
        ReadLegacyBrandsLibrary(bytes);
        // A customer name never passes the 29 bytes of its field.
        EXPECT_LE(ReadLegacyCustomerName(bytes).size(), 29u);
    }
}

// ---- The import -------------------------------------------------------------------------------

class Import : public ::testing::Test {
protected:
    // The model starts with one system on port 1 at 2400 baud: the values an import must leave
    // when its folder has no file for them. The tables read and write under data.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        data = temp.path() + "/data";
        legacy = temp.path() + "/older";
        QDir().mkpath(data);
        QDir().mkpath(legacy);
        model = std::make_unique<SystemModel>();
        model->activeSystems = model->systems;
        model->numberOfCCPs = 1;
        model->comPort = 1;
        model->baudRate = 2400;
        tables = std::make_unique<CustomerTables>(*model);
        tables->RegisterTables();
        tables->SetDataDir(QFile::encodeName(data).toStdString());
    }

    void Run() { EXPECT_TRUE(TryRun().imported); }
    // TryRun gives the whole result, for tests that expect the import to fail; Run also checks
    // that it succeeded.
    LegacyImportResult TryRun() { return LegacyImport(*tables, *model).Run(legacy); }

    template <class R>
    std::vector<R> Table(const std::string& name)
    {
        // Reads a table straight from its file, so a check sees what was written, not what a load
        // made of it.
        return ReadTableFile<R>(QFile::encodeName(data).toStdString() + "/" + name);
    }
    std::vector<std::string> Names(const std::vector<BrandRecord>& brands)
    {
        std::vector<std::string> out;
        for (const BrandRecord& b : brands)
            out.emplace_back(RecordText(b.name));
        return out;
    }

    // A POP at node 1 of system A with `pumps` pumps named P1.. and a POD at node 2 with the
    // buttons given, connected to node `pop`.
    void SmallFolder(const std::vector<Button>& buttons, int pop = 1, int pumps = 12)
    {
        // One system. The POP has 20 names but only pumps pumps and 8 NULL pumps; the SOUR
        // cocktail's ingredient buttons are 1, 9 and -1, so with fewer than 9 buttons only the
        // first can stay.
        Write(legacy, "UNIVERSL.QV", Universal("1", "2400"));
        Pop p;
        for (int k = 0; k < 20; ++k)
            p.names.push_back(std::string("P").append(std::to_string(k + 1)));
        p.pumpCount = std::to_string(pumps);
        p.nullPumpCount = "8";
        Write(legacy, "POPDATA.001", PopData(p));
        Pod pod;
        pod.count1 = std::to_string(buttons.size());
        pod.pourStyles[0] = "SHOT";
        Cocktail c;
        c.name = "SOUR";
        c.buttons[0] = 1;
        c.buttons[1] = 9;
        c.buttons[2] = -1;
        pod.cocktails = {c};
        pod.buttons = buttons;
        pod.connectedPop = pop;
        Write(legacy, "PODDATA.002", PodData(pod));
    }

    // Two systems; price styles; a POP at node 1 and a POD at node 2 of system A with a cocktail
    // and report groups. `tag` changes every name, count and port, so that each table differs.
    void TwoSystemsFolder(const std::string& tag, int pumps, int port)
    {
        // Clears the folder first so that files of an earlier call do not mix in. The POD has
        // pumps - 8 buttons on pump 1, the second of them a cocktail button for slot 0: 4 buttons
        // for 12 pumps, 3 for 11.
        QDir(legacy).removeRecursively();
        Write(legacy, "UNIVERSL.QV", Universal("2", "9600"));
        Write(legacy, "COMMNUM.QV", Comm(port));
        PriceStyles prices;
        prices.styles = {tag + " WELL"};
        prices.levels = {tag + " REGULAR"};
        prices.prices[0][0][0] = pumps;
        Write(legacy, "PRCSTYLE.QV", PriceStylesFile(prices));
        Write(legacy, "POPDATA.001", PopData(Pop{{tag + " GIN", tag + " RUM"}, std::to_string(pumps), "1"}));
        Pod pod;
        pod.count1 = std::to_string(pumps - 8);
        pod.pourStyles[0] = tag + " SHOT";
        Cocktail c;
        c.name = tag + " SOUR";
        c.buttons[0] = 1;
        pod.cocktails = {c};
        pod.buttons.assign(size_t(pumps - 8), Button{0, 0, 1, 1, 76});
        pod.buttons[1] = Button{0, 6, 0, 0, 0};
        pod.connectedPop = 1;
        Write(legacy, "PODDATA.002", PodData(pod));
        // The report group and button price files give the first button slot 0.
        Write(legacy, "REPGROUP.002", RepGroup({tag + " BAR", "", "", ""}, {"0"}));
        Write(legacy, "BUTNPRC.002", ButnPrc({"0"}));
    }

    QTemporaryDir temp;
    QString data, legacy;
    std::unique_ptr<SystemModel> model;
    std::unique_ptr<CustomerTables> tables;
};

TEST_F(Import, TwoSystemsOnASharedPortWithAPopAndAPodWithACocktail)
{
    // What the import must delete and what it must leave.
    Write(data, "stale.db", "x");
    // Tables go whatever the case of their name, pour_times.db too, though the import makes no new
    // one of it; the reading setup and customer.ini are no tables and stay.
    Write(data, "OLD.DB", "x");
    Write(data, "pour_times.db", "x");
    Write(data, "keep.red", "x");
    Write(data, "customer.ini", "[Info]\r\nName=Mine\r\n");

    Write(legacy, "CUSTOMER.QV", Customer("Dock's Bar"));
    Write(legacy, "UNIVERSL.QV", Universal("2", "9600"));
    PriceStyles prices;
    // The lower-case "well" is stored upper-cased; the empty style slot 3 and level slot 2 are
    // dropped, leaving four styles and two levels whose ids follow the order kept, so TOP in slot
    // 4 gets id 4.
    prices.styles = {"well", "CALL", "PREMIUM", "", "TOP"};
    prices.levels = {"REGULAR", "HAPPY HOUR", ""};
    // Each price spells out its slots, style × 100 + size × 10 + level + 0.25, so the checks can
    // tell which one landed where.
    for (int s = 0; s < 15; ++s)
        for (int size = 0; size < 3; ++size)
            for (int l = 0; l < 3; ++l)
                prices.prices[s][size][l] = s * 100 + size * 10 + l + 0.25;
    Write(legacy, "PRCSTYLE.QV", PriceStylesFile(prices));
    Write(legacy, "COMMNUM.QV", Comm(3, "Y"));

    Pop popA;
    // Names are trimmed and upper-cased, so "vodka" and " vodka " are one brand and GIN is met
    // twice; the empty slot 4 becomes brand 0. With 12 pumps the last two names, MELON LIQUEUR and
    // GRENADINE, are NULL pumps 1 and 2.
    popA.names = {"vodka", "GIN", " vodka ", "RUM", "", "TEQUILA", "BOURBON", "SCOTCH", "BRANDY", "GIN", "A", "B",
                  "MELON LIQUEUR", "GRENADINE"};
    popA.pumpCount = "12";
    popA.nullPumpCount = "2";
    Write(legacy, "POPDATA.001", PopData(popA));
    std::vector<std::pair<int, std::string>> bottles;
    // The first bottle is 1000 ml and the second's cost is not a number; the rest are 750 ml at
    // 12.50.
    for (int k = 0; k < 14; ++k)
        bottles.emplace_back(k == 0 ? 1000 : 750, k == 1 ? "not a cost" : "12.50");
    Write(legacy, "POPREP.001", PopReport(bottles));

    Pod pod;
    pod.count1 = "3";
    pod.count2 = "1";
    pod.pourStyles = {"SHOT", "DOUBLE"};
    pod.pourAmounts[0][0] = 1.0;
    pod.pourAmounts[0][1] = 1.5;
    pod.pourAmounts[1][2] = 4.0;
    Cocktail margarita;
    margarita.name = "margarita";
    margarita.buttons[0] = 1;
    margarita.buttons[1] = 2;
    margarita.buttons[3] = 9; // not a button of this POD
    margarita.amounts[0][0] = 1.5; // pour size 1, ingredient 1
    margarita.amounts[0][1] = 0.5; // pour size 1, ingredient 2
    margarita.amounts[2][1] = 2.0; // pour size 3, ingredient 2
    // Cocktail slot 0 is empty, so the margarita in slot 1 is the only recipe and gets id 1.
    pod.cocktails = {Cocktail{}, margarita};
    pod.buttons = {
        {0, 0, 1, 1, 76},  // vodka on pump 1, shot
        {14, 1, 0, 2, 76}, // NULL pump 14 of a POP with 12 pumps: its NULL pump 2
        {0, 6, 5, 5, 1},   // the cocktail of slot 1
        {0, 6, 5, 6, 76},  // a cocktail button without a cocktail
    };
    pod.connectedPop = 1;
    Write(legacy, Node("PODDATA", 3), PodData(pod));
    // Group slots 0, 2 and 1 and a line "x" for the four buttons; slots 1 and 3 have no name.
    Write(legacy, Node("REPGROUP", 3), RepGroup({"WELL", "", "CALL", ""}, {"0", "2", "1", "x"}));
    // Price slots 0, 3 and 4 for the first three buttons; the fourth has no line.
    Write(legacy, Node("BUTNPRC", 3), ButnPrc({"0", "3", "4"}));

    // System B's folder and files are found whatever their case.
    const QString sysB = legacy + "/sysb";
    Write(sysB, "commnum.qv", Comm(4));
    Pop popB;
    popB.names = {"VODKA", "WHISKEY"};
    popB.pumpCount = "2";
    Write(sysB, "popdata.002", PopData(popB));
    Pod podB;
    podB.count1 = "1";
    podB.pourStyles = {"SHOT", "", "TALL"};
    podB.pourAmounts[0][1] = 2.0;
    podB.buttons = {{0, 2, 2, 1, 76}};
    podB.connectedPop = 2;
    Write(sysB, "PodData.004", PodData(podB));
    Write(sysB, "RepGroup.004", RepGroup({"WELL", "SPECIALS", "", ""}, {"1"}));

    // The name field is read upper-cased: "Dock's Bar" gives "DOCK'S BAR".
    EXPECT_EQ(ReadLegacyCustomerNameIn(legacy), "DOCK'S BAR");
    Run();

    // Every table was replaced; the other files stay.
    EXPECT_FALSE(QFile::exists(data + "/stale.db"));
    EXPECT_FALSE(QFile::exists(data + "/OLD.DB"));
    EXPECT_FALSE(QFile::exists(data + "/pour_times.db"));
    EXPECT_TRUE(QFile::exists(data + "/keep.red"));
    EXPECT_TRUE(QFile::exists(data + "/customer.ini"));

    // UNIVERSL.QV sets two systems at 9600 baud and COMMNUM.QV port 3; the first system is made
    // current.
    EXPECT_EQ(model->numberOfCCPs, 2);
    EXPECT_EQ(model->baudRate, 9600);
    EXPECT_EQ(model->comPort, 3);
    EXPECT_EQ(model->currentSystem, 0);

    // The shared line: both systems on system A's port, with their switch addresses. System B's
    // own file names another port, and it is read after system A's.
    const auto systems = Table<SystemsDbRecord>("systems.db");
    // The systems table has 26 records, used or not; the third system has no switch address.
    ASSERT_EQ(systems.size(), 26u);
    EXPECT_EQ(systems[0].comPort, 3);
    EXPECT_EQ(systems[0].baudRate, 9600);
    EXPECT_EQ(systems[0].blackBoxAddress, 1);
    EXPECT_EQ(systems[1].comPort, 4);
    EXPECT_EQ(systems[1].baudRate, 9600);
    EXPECT_EQ(systems[1].blackBoxAddress, 2);
    EXPECT_EQ(systems[2].blackBoxAddress, 0);
    // The first fifteen characters are the nodes in order, so A's POP and POD at nodes 1 and 3 and
    // B's at nodes 2 and 4 mark those places and the rest are '0'.
    EXPECT_EQ(std::string(systems[0].nodeTypes, 16), "403000000000000" "5");
    EXPECT_EQ(std::string(systems[1].nodeTypes, 16), "040300000000000" "5");
    EXPECT_EQ(RecordText(systems[0].nodeNames[0]), "PUMP ROOM");
    EXPECT_EQ(RecordText(systems[0].nodeNames[2]), ""); // two new groups: the POD keeps its name
    EXPECT_EQ(RecordText(systems[0].nodeNames[15]), "System A");
    EXPECT_EQ(RecordText(systems[1].nodeNames[3]), "SPECIALS"); // one new group names the POD
    EXPECT_EQ(RecordText(systems[1].nodeNames[15]), "System B");
    EXPECT_EQ(model->systems[1].blackBoxAddress, 2); // loaded again at the end

    // Brands: repeated names once, a brand of the first POP found again by the second.
    const auto brands = Table<BrandRecord>("brands.db");
    // Brands take ids from 1 in the order first met, A's POP before B's; B's VODKA reuses id 1,
    // and only WHISKEY is new, with id 12.
    EXPECT_EQ(Names(brands), (std::vector<std::string>{"VODKA", "GIN", "RUM", "TEQUILA", "BOURBON", "SCOTCH",
                                                        "BRANDY", "A", "B", "MELON LIQUEUR", "GRENADINE", "WHISKEY"}));
    for (size_t i = 0; i < brands.size(); ++i)
        EXPECT_EQ(brands[i].id, int32_t(i) + 1);

    // Pump records follow the name slots: slot 2 (" vodka ") is brand 1 like slot 0, and slot 9
    // (GIN again) is brand 2.
    const auto pumps = Table<PumpRecord>(PumpsFileName(0, 1));
    ASSERT_EQ(pumps.size(), 12u);
    EXPECT_EQ(pumps[0].brand, 1);
    EXPECT_EQ(pumps[2].brand, 1);
    EXPECT_EQ(pumps[4].brand, 0); // an empty name slot
    EXPECT_EQ(pumps[9].brand, 2);
    EXPECT_EQ(pumps[0].bottleSize, 1000.0f);
    EXPECT_EQ(pumps[0].bottleCost, 12.5f);
    EXPECT_EQ(pumps[1].bottleCost, 0.0f); // a cost that is not a number
    const auto nullPumps = Table<PumpRecord>(NullPumpsFileName(0, 1));
    // The NULL pump table fills the outputs the pumps leave, 256 - 12 = 244. Its first two take
    // bottles 13 and 14 of the report, so the second is 750 ml; the rest have no brand.
    ASSERT_EQ(nullPumps.size(), 244u);
    EXPECT_EQ(nullPumps[0].brand, 10);
    EXPECT_EQ(nullPumps[1].brand, 11);
    EXPECT_EQ(nullPumps[1].bottleSize, 750.0f);
    EXPECT_EQ(nullPumps[2].brand, 0);
    EXPECT_EQ(Table<PumpRecord>(PumpsFileName(1, 2))[0].brand, 1);

    // SHOT and DOUBLE come from A's POD, TALL from B's; B's empty style slot 1 adds nothing.
    const auto styles = Table<PourStyleRecord>("pourstyles.db");
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(RecordText(styles[0].name), "SHOT");
    // A pour style met again takes the amounts of the later POD.
    EXPECT_FLOAT_EQ(styles[0].amounts[0], 0.0f);
    // Amounts are stored in millilitres from U.S. ounces: 2 oz is 2 × 29.5735297, about 59.15 ml.
    EXPECT_FLOAT_EQ(styles[0].amounts[1], float(OuncesToMillilitres(2.0, measurementSystemUS)));
    EXPECT_FLOAT_EQ(styles[1].amounts[2], float(OuncesToMillilitres(4.0, measurementSystemUS)));
    EXPECT_EQ(RecordText(styles[2].name), "TALL");
    EXPECT_EQ(styles[2].id, 3);

    // Buttons are numbered from 1; a pump button keeps its pump and solenoid, and pour style slots
    // 0 and 1 give ids 1 and 2.
    const auto buttons = Table<ButtonRecord>(ButtonsFileName(0, 3));
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].number, 1);
    EXPECT_EQ(buttons[0].pump, 1);
    EXPECT_EQ(buttons[0].nullPump, 0);
    EXPECT_EQ(buttons[0].solenoid, 1);
    EXPECT_EQ(buttons[0].pourStyle, 1);
    // The older program's NULL pump 14 on a 12-pump POP is stored as NULL pump flag 1 with pump 14
    // - 12 = 2.
    EXPECT_EQ(buttons[1].nullPump, 1);
    EXPECT_EQ(buttons[1].pump, 2);
    EXPECT_EQ(buttons[1].pourStyle, 2);
    // Style slot 6 marks a cocktail button: pour style -1, the recipe of its cocktail slot, pump
    // and solenoid cleared. With cocktail slot 76, which holds none, pour style and recipe are
    // both 0.
    EXPECT_EQ(buttons[2].pourStyle, -1);
    EXPECT_EQ(buttons[2].recipe, 1);
    EXPECT_EQ(buttons[2].pump, 0);
    EXPECT_EQ(buttons[2].solenoid, 0);
    EXPECT_EQ(buttons[3].pourStyle, 0);
    EXPECT_EQ(buttons[3].recipe, 0);
    // Groups by slot; an empty slot gives none, a line that is not a slot leaves the group.
    EXPECT_EQ(buttons[0].buttonGroup, 1);
    // Slot 2 is CALL, the second group met, so its id is 2.
    EXPECT_EQ(buttons[1].buttonGroup, 2);
    EXPECT_EQ(buttons[2].buttonGroup, 0);
    EXPECT_EQ(buttons[3].buttonGroup, 0);
    // Price styles by slot; slot 3 was empty, and past the end of the file there is none.
    EXPECT_EQ(buttons[0].priceStyle, 1);
    EXPECT_EQ(buttons[1].priceStyle, 0);
    EXPECT_EQ(buttons[2].priceStyle, 4);
    EXPECT_EQ(buttons[3].priceStyle, 0);
    // B's button in style slot 2 is TALL, id 3, and its group slot 1 is SPECIALS, id 3 after WELL
    // and CALL.
    EXPECT_EQ(Table<ButtonRecord>(ButtonsFileName(1, 4))[0].pourStyle, 3);
    EXPECT_EQ(Table<ButtonRecord>(ButtonsFileName(1, 4))[0].buttonGroup, 3);

    const auto recipes = Table<RecipeRecord>(RecipesFileName(0, 3));
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].id, 1);
    EXPECT_EQ(RecordText(recipes[0].name), "MARGARITA");
    // Button 9 is not one of this POD's four buttons and becomes 0.
    EXPECT_EQ(std::vector<int32_t>(recipes[0].ingredientButtons, recipes[0].ingredientButtons + 5),
              (std::vector<int32_t>{1, 2, 0, 0, 0}));
    // The older file keeps amounts by pour size then ingredient, the table by ingredient then pour
    // size, so size 3 of ingredient 2 ([2][1]) lands in [1][2].
    EXPECT_FLOAT_EQ(recipes[0].amounts[0][0], float(OuncesToMillilitres(1.5, measurementSystemUS)));
    EXPECT_FLOAT_EQ(recipes[0].amounts[1][0], float(OuncesToMillilitres(0.5, measurementSystemUS)));
    EXPECT_FLOAT_EQ(recipes[0].amounts[1][2], float(OuncesToMillilitres(2.0, measurementSystemUS)));
    EXPECT_EQ(recipes[0].amounts[0][2], 0.0f);

    const auto groups = Table<ButtonGroupRecord>("buttongroups.db");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(RecordText(groups[2].name), "SPECIALS");
    EXPECT_EQ(groups[2].id, 3);

    const auto priceStyles = Table<PriceStyleRecord>("pricestyles.db");
    ASSERT_EQ(priceStyles.size(), 4u);
    EXPECT_EQ(RecordText(priceStyles[0].name), "WELL");
    EXPECT_EQ(RecordText(priceStyles[3].name), "TOP");
    const auto levels = Table<PriceLevelRecord>("pricelevels.db");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(RecordText(levels[1].name), "HAPPY HOUR");
    const auto priceRecords = Table<PriceRecord>("prices.db");
    // Four styles by two levels give eight records, style-major. Record 8 is TOP (slot 4) at HAPPY
    // HOUR (slot 1); its second pour size is 4 × 100 + 1 × 10 + 1 + 0.25 = 411.25. Record 3 is
    // CALL (slot 1) at REGULAR, first size: 100.25.
    ASSERT_EQ(priceRecords.size(), 8u); // style-major
    EXPECT_EQ(priceRecords[7].id, 8);
    EXPECT_EQ(priceRecords[7].priceStyle, 4);
    EXPECT_EQ(priceRecords[7].priceLevel, 2);
    EXPECT_FLOAT_EQ(priceRecords[7].prices[1], 411.25f); // slot 4, pour size 2, level slot 1
    EXPECT_FLOAT_EQ(priceRecords[2].prices[0], 100.25f);

    // Node settings: counts and the connected POP.
    ASSERT_EQ(tables->LoadNodeStatus(0), 0);
    // The loaded status gives node 1 the POP's 12 outputs and node 3 its 4 buttons, connected to
    // the POP at node 1.
    EXPECT_EQ(model->systems[0].nodes[0].outputCount, 12);
    EXPECT_EQ(model->systems[0].nodes[2].outputCount, 4);
    EXPECT_EQ(model->systems[0].nodes[2].connectedPop, 1);
}

TEST_F(Import, NullPumpsAreCountedOnFromThePopOfTheirOwnSystem)
{
    // Both systems have their POP in slot 1, with 12 and 4 pumps; each POD has a button on the
    // older program's NULL pump 14.
    Write(legacy, "UNIVERSL.QV", Universal("2", "2400"));
    Pop popA, popB;
    popA.pumpCount = "12";
    popB.pumpCount = "4";
    popA.nullPumpCount = popB.nullPumpCount = "4";
    Write(legacy, "POPDATA.001", PopData(popA));
    // System B's files sit in a SysB folder; both PODs are the same, so only the POP's pump count
    // differs.
    Write(legacy + "/SysB", "POPDATA.001", PopData(popB));
    Pod pod;
    pod.count1 = "1";
    pod.pourStyles[0] = "SHOT";
    pod.buttons = {{14, 0, 0, 1, 76}};
    pod.connectedPop = 1;
    Write(legacy, "PODDATA.002", PodData(pod));
    Write(legacy + "/SysB", "PODDATA.002", PodData(pod));
    Run();
    const auto a = Table<ButtonRecord>(ButtonsFileName(0, 2));
    const auto b = Table<ButtonRecord>(ButtonsFileName(1, 2));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].nullPump, 1);
    EXPECT_EQ(a[0].pump, 2) << "14 of a 12-pump POP";
    EXPECT_EQ(b[0].nullPump, 1);
    EXPECT_EQ(b[0].pump, 10) << "14 of a 4-pump POP";
}

// Only a POP file for node 5: the model's system count and baud rate stay, the table keeps port 1
// and no switch address, and with no price style file no price style table is written.
TEST_F(Import, MissingFilesAreSkipped)
{
    model->numberOfCCPs = 3; // kept when the folder has no UNIVERSL.QV
    model->baudRate = 4800;
    Write(legacy, "POPDATA.005", PopData(Pop{{"GIN"}, "1", "0"}));
    Run();
    EXPECT_EQ(model->numberOfCCPs, 3);
    const auto systems = Table<SystemsDbRecord>("systems.db");
    ASSERT_EQ(systems.size(), 26u);
    EXPECT_EQ(systems[0].nodeTypes[4], '4');
    EXPECT_EQ(systems[0].comPort, 1);
    EXPECT_EQ(systems[0].blackBoxAddress, 0);
    // Every system record gets its name, here the third as "System C".
    EXPECT_EQ(RecordText(systems[2].nodeNames[15]), "System C");
    EXPECT_FALSE(QFile::exists(data + "/pricestyles.db"));
    EXPECT_EQ(Names(Table<BrandRecord>("brands.db")), std::vector<std::string>{"GIN"});
}

TEST_F(Import, ValuesOutsideTheTablesAreBounded)
{
    // Pour style slot, pump and cocktail slot vary per case; the solenoid is always 1.
    auto button = [](int nullPump, int slot, int pump, int cocktail) { return Button{nullPump, slot, pump, 1, cocktail}; };
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<void()> check;
    };
    // Each case writes its own folder and checks what the import made of it.
    const std::vector<Case> cases = {
        {"no systems in use", [&] { Write(legacy, "UNIVERSL.QV", Universal("0", "2400")); },
         [&] { EXPECT_EQ(model->numberOfCCPs, 1); }},
        {"more systems than there are", [&] { Write(legacy, "UNIVERSL.QV", Universal("40", "2400")); },
         [&] { EXPECT_EQ(model->numberOfCCPs, 26); }},
        {"systems not a number", [&] { Write(legacy, "UNIVERSL.QV", Universal("many", "x")); },
         [&] {
             EXPECT_EQ(model->numberOfCCPs, 1);
             EXPECT_EQ(model->baudRate, 2400);
         }},
        {"more buttons than a POD has",
         [&] {
             Pod pod;
             pod.count1 = "200";
             pod.count2 = "100";
             // Counts of 200 and 100 ask for 300 buttons; the table and the node's output count
             // stop at 256.
             pod.buttons.assign(300, Button{});
             pod.connectedPop = 2;
             Write(legacy, "PODDATA.001", PodData(pod));
         },
         [&] {
             EXPECT_EQ(Table<ButtonRecord>(ButtonsFileName(0, 1)).size(), 256u);
             EXPECT_EQ(tables->LoadNodeStatus(0), 0);
             EXPECT_EQ(model->systems[0].nodes[0].outputCount, 256);
             EXPECT_EQ(model->systems[0].nodes[0].connectedPop, 2); // read where it lies
         }},
        {"a negative button count",
         [&] {
             Pod pod;
             // A negative count gives an empty button table.
             pod.count1 = "-5";
             Write(legacy, "PODDATA.001", PodData(pod));
         },
         [&] { EXPECT_TRUE(Table<ButtonRecord>(ButtonsFileName(0, 1)).empty()); }},
        {"more pumps than names",
         [&] { Write(legacy, "POPDATA.001", PopData(Pop{{"GIN"}, "200", "5"})); },
         [&] {
             // 200 pumps are capped at the 160 name slots, which leaves 256 - 160 = 96 NULL pumps.
             EXPECT_EQ(Table<PumpRecord>(PumpsFileName(0, 1)).size(), 160u);
             EXPECT_EQ(Table<PumpRecord>(NullPumpsFileName(0, 1)).size(), 96u);
         }},
        {"more NULL pumps than names left",
         [&] {
             // 150 pumps leave 10 of the 160 names for NULL pumps. The table still has 256 - 150 =
             // 106 records, and past the tenth there is neither brand nor bottle, though the
             // report lists 200 bottles.
             Pop pop;
             pop.names.assign(160, "GIN");
             pop.pumpCount = "150";
             pop.nullPumpCount = "50";
             Write(legacy, "POPDATA.001", PopData(pop));
             std::vector<std::pair<int, std::string>> bottles(200, {700, "1"});
             Write(legacy, "POPREP.001", PopReport(bottles));
         },
         [&] {
             const auto nulls = Table<PumpRecord>(NullPumpsFileName(0, 1));
             ASSERT_EQ(nulls.size(), 106u);
             EXPECT_EQ(nulls[9].brand, 1);
             EXPECT_EQ(nulls[9].bottleSize, 700.0f);
             EXPECT_EQ(nulls[10].brand, 0);
             EXPECT_EQ(nulls[10].bottleSize, 0.0f);
         }},
        {"pour style slots outside 0..6",
         [&] { SmallFolder({button(0, 9, 1, 76), button(0, -1, 1, 76), button(0, 0, 1, 76)}); },
         [&] {
             // Slots 9 and -1 give no pour style; slot 0 gives SHOT, id 1.
             const auto b = Table<ButtonRecord>(ButtonsFileName(0, 2));
             EXPECT_EQ(b[0].pourStyle, 0);
             EXPECT_EQ(b[1].pourStyle, 0);
             EXPECT_EQ(b[2].pourStyle, 1);
         }},
        {"cocktail slots outside 0..49",
         [&] { SmallFolder({button(0, 6, 0, 60), button(0, 6, 0, -2), button(0, 6, 0, 76), button(0, 6, 0, 0)}); },
         [&] {
             // Cocktail slots 60, -2 and 76 give neither a recipe nor the cocktail mark -1; only
             // slot 0, which holds SOUR, gives recipe 1.
             const auto b = Table<ButtonRecord>(ButtonsFileName(0, 2));
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(b[size_t(i)].pourStyle, 0) << i;
                 EXPECT_EQ(b[size_t(i)].recipe, 0) << i;
             }
             EXPECT_EQ(b[3].pourStyle, -1);
             EXPECT_EQ(b[3].recipe, 1);
         }},
        {"ingredient buttons outside the POD",
         [&] { SmallFolder({button(0, 0, 1, 76), button(0, 0, 1, 76)}); },
         [&] {
             // With two buttons SOUR keeps button 1; 9 lies past them and -1 is none, so both
             // become 0.
             const auto r = Table<RecipeRecord>(RecipesFileName(0, 2));
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].ingredientButtons[0], 1);
             EXPECT_EQ(r[0].ingredientButtons[1], 0);
             EXPECT_EQ(r[0].ingredientButtons[2], 0);
         }},
        {"NULL pumps without a POP on the line",
         [&] { SmallFolder({button(14, 0, 0, 76)}, 0); },
         [&] {
             // Connected POP 0 gives NULL pump 14 no POP to be counted on, so it is dropped.
             const auto b = Table<ButtonRecord>(ButtonsFileName(0, 2));
             EXPECT_EQ(b[0].nullPump, 0);
             EXPECT_EQ(b[0].pump, 0);
         }},
        {"NULL pumps whose POP is not a POP",
         [&] { SmallFolder({button(14, 0, 0, 76)}, 7); },
         [&] { EXPECT_EQ(Table<ButtonRecord>(ButtonsFileName(0, 2))[0].nullPump, 0); }},
        {"a connected POP outside 1..15",
         [&] { SmallFolder({button(14, 0, 0, 76)}, 20); },
         [&] {
             // A connected POP of 20 is dropped from the node status as well.
             EXPECT_EQ(Table<ButtonRecord>(ButtonsFileName(0, 2))[0].nullPump, 0);
             EXPECT_EQ(tables->LoadNodeStatus(0), 0);
             EXPECT_EQ(model->systems[0].nodes[1].connectedPop, 0);
         }},
        {"NULL pump numbers that are no NULL pump of the POP",
         [&] { SmallFolder({button(5, 0, 0, 76), button(300, 0, 0, 76), button(13, 0, 0, 76), button(3, 6, 0, 0)}); },
         [&] {
             // SmallFolder's POP has 12 pumps and 8 NULL pumps: 5 is a pump number, 300 lies far
             // beyond, and 13 is NULL pump 1.
             const auto b = Table<ButtonRecord>(ButtonsFileName(0, 2));
             EXPECT_EQ(b[0].nullPump, 0);
             EXPECT_EQ(b[0].pump, 0);
             EXPECT_EQ(b[1].nullPump, 0);
             EXPECT_EQ(b[2].nullPump, 1);
             EXPECT_EQ(b[2].pump, 1);
             EXPECT_EQ(b[3].nullPump, 0); // a cocktail button never pours from a pump
             EXPECT_EQ(b[3].pump, 0);
         }},
    };
    // The folder and the two model values are reset before each case, so no file or count carries
    // over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(legacy).removeRecursively();
        QDir().mkpath(legacy);
        model->numberOfCCPs = 1;
        model->baudRate = 2400;
        c.write();
        Run();
        c.check();
    }
}

// Every file the import reads, for every node from 1 to 15, is noise with about one byte in four a
// line feed; the checks are the bounds that must hold after any input.
TEST_F(Import, FilesOfNoiseImportWithoutHarm)
{
    uint32_t seed = 777;
    auto noise = [&](int size) {
        QByteArray bytes(size, '\0');
        for (char& c : bytes) {
            seed = seed * 1103515245u + 12345u;
            c = char((seed >> 16) % 4 == 0 ? '\n' : (seed >> 8) & 0xFF);
        }
        return bytes;
    };
    for (const char* name : {"CUSTOMER.QV", "UNIVERSL.QV", "PRCSTYLE.QV", "COMMNUM.QV"})
        Write(legacy, name, noise(400));
    for (int n = 1; n <= 15; ++n)
        for (const char* kind : {"POPDATA", "POPREP", "PODDATA", "REPGROUP", "BUTNPRC"})
            Write(legacy, Node(kind, n), noise(5000));
    Run();
    EXPECT_EQ(Table<SystemsDbRecord>("systems.db").size(), 26u);
    EXPECT_GE(model->numberOfCCPs, 1);
    EXPECT_LE(model->numberOfCCPs, 26);
    // A NULL pump button always points at a pump from 1 to 256.
    for (const ButtonRecord& b : Table<ButtonRecord>(ButtonsFileName(0, 1)))
        EXPECT_TRUE(b.nullPump == 0 || (b.pump >= 1 && b.pump <= 256));
}

// Styles without levels make no price style table, and a button's price slot then gives no price
// style.
TEST_F(Import, PriceStylesWithoutLevelsGiveButtonsNoPriceStyle)
{
    PriceStyles prices;
    prices.styles = {"WELL"};
    Write(legacy, "PRCSTYLE.QV", PriceStylesFile(prices));
    SmallFolder({Button{}});
    Write(legacy, "BUTNPRC.002", ButnPrc({"0"}));
    Run();
    EXPECT_FALSE(QFile::exists(data + "/pricestyles.db"));
    EXPECT_EQ(Table<ButtonRecord>(ButtonsFileName(0, 2))[0].priceStyle, 0);
}

// The safe save of one table fails wherever it is written, as on a full disk: its temporary file
// never reaches the disk.
std::string failingTable;
// Given to SetSafeSaveSync as the sync step of a safe save: it finds the file behind fd through
// /proc/self/fd and fails with ENOSPC, as a full disk would, for a temporary file whose name
// begins with the chosen table and ".tmp"; any other file is synced.
int SyncFailingOneTable(int fd)
{
    char target[4096];
    // readlink writes no terminating NUL, so only the n bytes it returns are used; a failed
    // readlink gives an empty name, which matches no table.
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    const std::string name = n > 0 ? std::filesystem::path(std::string(target, size_t(n))).filename().string() : "";
    if (!failingTable.empty() && name.rfind(failingTable + ".tmp", 0) == 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::fsync(fd);
}

// Every file and folder under `dir`, hidden ones too, with the bytes of each file.
std::map<QString, QByteArray> FilesUnder(const QString& dir)
{
    // Keys are paths below dir with a leading '/', folders map to "<folder>", so comparing two
    // maps compares every name and byte.
    std::map<QString, QByteArray> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[path.mid(dir.size())] = it.fileInfo().isDir() ? QByteArray("<folder>")
                                      : f.open(QIODevice::ReadOnly) ? f.readAll()
                                                                    : QByteArray("<unreadable>");
    }
    return files;
}

TEST_F(Import, ATableThatCannotBeWrittenLeavesEveryFileOfTheCustomer)
{
    // The first import writes the FIRST tables; pour times, a reading setup and settings are
    // added, then the legacy folder is replaced by SECOND, whose names, counts and port all
    // differ.
    auto folder = [this](const std::string& tag, int pumps, int port) { TwoSystemsFolder(tag, pumps, port); };
    folder("FIRST", 12, 3);
    Run();
    Write(data, "pour_times.db", "the calibration");
    Write(data, "keep.red", "a reading setup");
    Write(data, "settings.ini", "[System]\r\nNumberOfCCPs=2\r\n");
    folder("SECOND", 11, 4);
    const std::map<QString, QByteArray> before = FilesUnder(data);
    ASSERT_EQ(before.size(), 16u);

    // Each table the import writes fails in turn: in the folder it is built in (a full disk),
    // or in the customer's, where another opening holds it.
    const struct {
        const char* table;
        bool heldElsewhere;
    } rows[] = {
        {"systems.db", false},       {"0status.db", false},       {"1status.db", false},
        {"pricestyles.db", false},   {"pricelevels.db", false},   {"prices.db", false},
        {"brands.db", false},        {"0pumps_node1.db", false},  {"0nullpumps_node1.db", false},
        {"pourstyles.db", false},    {"buttongroups.db", false},  {"0buttons_node2.db", false},
        {"0recipes_node2.db", false}, {"systems.db", true},        {"0buttons_node2.db", true},
        {"pour_times.db", true},
    };
    // Rows held elsewhere keep the customer's own table open for reading through OpenTableFd; the
    // others fail the sync of that table's temporary file.
    SetSafeSaveSync(SyncFailingOneTable);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.table) + (row.heldElsewhere ? " held elsewhere" : " on a full disk"));
        int held = -1;
        if (row.heldElsewhere)
            held = OpenTableFd(QFile::encodeName(data + "/" + row.table).toStdString(), TableOpen::Read);
        else
            failingTable = row.table;
        const LegacyImportResult result = TryRun();
        failingTable.clear();
        if (held >= 0)
            ::close(held);
        EXPECT_FALSE(result.imported);
        EXPECT_EQ(result.failedFile, row.table);
        // The failure text names the table by its full path in native separators.
        EXPECT_TRUE(LegacyImportFailureText(result, data).contains(QDir::toNativeSeparators(data + "/" + row.table)));
        // Wherever the failure comes, every file and byte of the folder stays as it was.
        EXPECT_TRUE(FilesUnder(data) == before) << "the customer's files are as before the import";
    }
    // The plain sync is given back before the final import.
    SetSafeSaveSync(nullptr);

    // Once every table can be written, they are all replaced, and the calibration goes.
    Run();
    const std::map<QString, QByteArray> after = FilesUnder(data);
    for (const auto& [name, bytes] : before)
        if (name.endsWith(".db") && name != "/1status.db") {
            EXPECT_TRUE(after.count(name) == 0 || after.at(name) != bytes) << name.toStdString();
        }
    // pour_times.db, which the import makes no new one of, goes with the old tables.
    EXPECT_EQ(after.count("/pour_times.db"), 0u);
    EXPECT_EQ(after.at("/keep.red"), before.at("/keep.red"));
    EXPECT_EQ(Names(Table<BrandRecord>("brands.db")), (std::vector<std::string>{"SECOND GIN", "SECOND RUM"}));
}

// The tables at the top of the data folder with their bytes.
std::map<QString, QByteArray> TablesOf(const std::map<QString, QByteArray>& files)
{
    // A key with a single '/' lies at the top of the folder.
    std::map<QString, QByteArray> tables;
    for (const auto& [name, bytes] : files)
        if (name.count('/') == 1 && name.endsWith(".db"))
            tables[name] = bytes;
    return tables;
}

// Stopped dead anywhere, between two of the renames that put its tables in place too, an import
// leaves the customer's tables all old or all new once the folder is loaded again, and nothing of
// its own beside them.
TEST_F(Import, AnImportStoppedAnywhereIsFinishedOrLeftOutAtTheNextLoad)
{
    // The first import with the added pour times and settings is the old state; restore rebuilds
    // the data folder from it before each run.
    TwoSystemsFolder("FIRST", 12, 3);
    Run();
    Write(data, "pour_times.db", "the calibration"); // a table the import makes no new one of
    Write(data, "settings.ini", "[System]\r\nNumberOfCCPs=2\r\nComPort=3\r\n");
    const std::map<QString, QByteArray> old = FilesUnder(data);
    const std::map<QString, QByteArray> oldTables = TablesOf(old);
    auto restore = [&] {
        ASSERT_TRUE(QDir(data).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(data));
        for (const auto& [name, bytes] : old)
            Write(data, name.mid(1), bytes);
    };
    TwoSystemsFolder("SECOND", 11, 4);
    // A failed import ends the child with status 4 rather than finishing normally.
    auto import = [&] {
        if (!TryRun().imported)
            ::_exit(4);
    };
    restore();
    // Stop 0 lets the child run the import to its end and returns the number of steps it took; its
    // tables must differ from the old ones.
    const int steps = interrupted::RunChild(import, 0);
    ASSERT_GT(steps, 0);
    const std::map<QString, QByteArray> newTables = TablesOf(FilesUnder(data));
    ASSERT_NE(newTables, oldTables);

    // Every stop around and between the renames, which come last, and stops drawn from seeds.
    std::vector<int> stops;
    // The renames come last, one per new table, so these stops begin three steps before the first
    // rename and run to the end; the eight seeded stops fall anywhere from 1 to steps.
    for (int step = steps - int(newTables.size()) - 3; step <= steps; ++step)
        stops.push_back(step);
    for (uint32_t seed = 1; seed <= 8; ++seed)
        stops.push_back(1 + int(std::mt19937(seed)() % uint32_t(steps)));
    int mixed = 0;
    for (const int stop : stops) {
        SCOPED_TRACE(testing::Message() << "stopped at step " << stop << " of " << steps);
        restore();
        ASSERT_EQ(interrupted::RunChild(import, stop), -1);
        const std::map<QString, QByteArray> left = TablesOf(FilesUnder(data));
        // A stop left tables mixed when they match neither whole set; at least one stop must, or
        // the stops missed the renames.
        mixed += left != oldTables && left != newTables ? 1 : 0;

        // FinishStoppedImport does what the next load does: it completes a stopped import or drops
        // it, and must leave none of its own files behind.
        const StoppedImport stopped = FinishStoppedImport(data);
        EXPECT_TRUE(stopped.notFinished.empty()) << stopped.notFinished;
        EXPECT_TRUE(stopped.notRemoved.empty()) << stopped.notRemoved;
        const std::map<QString, QByteArray> after = FilesUnder(data);
        const std::map<QString, QByteArray> tablesAfter = TablesOf(after);
        EXPECT_TRUE(tablesAfter == oldTables || tablesAfter == newTables) << "old and new tables mixed";
        EXPECT_EQ(stopped.finished, tablesAfter == newTables);
        for (const auto& [name, bytes] : after)
            EXPECT_TRUE(tablesAfter.count(name) || old.count(name)) << "left over: " << name.toStdString();
        // The settings the import read go with its tables.
        EXPECT_EQ(after.at("/settings.ini").contains("ComPort=4"), stopped.finished);
        EXPECT_EQ(stopped.Tell(), stopped.finished) << "a load that only cleared leftovers says nothing";
    }
    EXPECT_GT(mixed, 0) << "no stop fell between two renames";
}

// A table that this run will not write over, found unreadable or damaged beyond repair when the
// customer was loaded, fails the import in its own name and for its reason.
TEST_F(Import, ATableRefusedForTheRunIsNamedWithItsReason)
{
    // The FIRST import gives the customer its tables; each case loads them into fresh tables, so
    // the refusal is made by this run's load.
    TwoSystemsFolder("FIRST", 12, 3);
    Run();
    TwoSystemsFolder("SECOND", 11, 4);
    const struct {
        const char* table;
        TableStore::Refusal refusal;
        const char* reason;
    } cases[] = {
        {"systems.db", TableStore::Refusal::unreadable, " could not be read when the customer was loaded"},
        {"brands.db", TableStore::Refusal::damaged,
         " was found damaged when the customer was loaded and could not be repaired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        tables = std::make_unique<CustomerTables>(*model);
        tables->RegisterTables();
        tables->SetDataDir(QFile::encodeName(data).toStdString());
        const std::string path = QFile::encodeName(data + "/" + c.table).toStdString();
        // Unreadable: another handle holds systems.db while LoadSystems runs, which returns -1.
        if (c.refusal == TableStore::Refusal::unreadable) {
            // Held by another program while it is loaded.
            const int holder = OpenTableFd(path, TableOpen::Hold);
            ASSERT_GE(holder, 0);
            EXPECT_EQ(tables->LoadSystems(), -1);
            ::close(holder);
        } else {
            // Cut short, on a disk too full for the copy kept before a repair.
            const auto size = std::filesystem::file_size(path);
            // Damaged: brands.db loses its last byte, and a cap of size - 2 bytes is one below the
            // cut file's size - 1, so the copy kept before a repair cannot be written and the file
            // is left unrepaired.
            std::filesystem::resize_file(path, size - 1);
            FileSizeCap full(size - 2);
            ASSERT_TRUE(full.Capped());
            EXPECT_EQ(tables->LoadBrandList(), -2) << "left as it was found";
        }
        // The tables record why the file is refused for this run; the import must fail on that
        // table before it changes anything.
        ASSERT_EQ(tables->RefusedBecause(path), c.refusal);
        const std::map<QString, QByteArray> before = FilesUnder(data);
        const LegacyImportResult result = TryRun();
        EXPECT_FALSE(result.imported);
        EXPECT_EQ(result.failedFile, c.table);
        EXPECT_EQ(result.refusal, c.refusal);
        const QString text = LegacyImportFailureText(result, data);
        // The text names the path followed by the reason for that kind of refusal.
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(data + "/" + c.table) + c.reason)) << text.toStdString();
        EXPECT_TRUE(FilesUnder(data) == before) << "the customer's files are as before the import";
    }
}

TEST_F(Import, TheBrandLibraryIsMergedIntoTheBrands)
{
    // The current brands are VODKA with id 1 and Gin with id 5, so new ids start after the
    // highest, at 6.
    std::vector<BrandRecord> current(2);
    current[0].id = 1;
    SetRecordText(current[0].name, "VODKA");
    current[1].id = 5;
    SetRecordText(current[1].name, "Gin");
    ASSERT_EQ(tables->SaveBrandList(current.data(), 2), 0);
    EXPECT_EQ(tables->LoadBrandList(), 0);

    // 101 records: the last is not read, "vodka" is there already.
    std::vector<std::string> names{"vodka"};
    // 100 names plus the final record; "vodka" matches VODKA whatever the case, so 99 are added
    // with ids 6 to 104, giving 101 brands.
    for (int i = 1; i <= 99; ++i)
        names.push_back("BRAND " + std::to_string(i));
    Write(legacy, "BRANDS.LIB", BrandsLib(names));
    ASSERT_EQ(ImportLegacyBrandsFile(*tables, legacy + "/BRANDS.LIB"), 0);
    auto brands = Table<BrandRecord>("brands.db");
    ASSERT_EQ(brands.size(), 101u);
    EXPECT_EQ(brands[2].id, 6);
    EXPECT_EQ(RecordText(brands[2].name), "BRAND 1");
    EXPECT_EQ(brands[100].id, 104);
    EXPECT_EQ(tables->brandCount, 101); // loaded again

    // Repeated names are each added; blanks end a name; an empty record is no name; case is kept.
    Write(legacy, "small.lib", BrandsLib({"Rum  ", "gin", "Rum", "", "Rye"}));
    // Of the five records "gin" matches Gin and the empty one is no name, so three are added, Rum
    // twice, with ids 105 to 107.
    ASSERT_EQ(ImportLegacyBrandsFile(*tables, legacy + "/small.lib"), 0);
    brands = Table<BrandRecord>("brands.db");
    ASSERT_EQ(brands.size(), 104u);
    EXPECT_EQ(RecordText(brands[101].name), "Rum");
    EXPECT_EQ(RecordText(brands[102].name), "Rum");
    EXPECT_EQ(brands[102].id, 106);
    EXPECT_EQ(RecordText(brands[103].name), "Rye");

    // A missing file and a FIFO both give -1 and leave the brand table at 104 records.
    EXPECT_EQ(ImportLegacyBrandsFile(*tables, legacy + "/none.lib"), -1);
    ASSERT_EQ(::mkfifo(QFile::encodeName(legacy + "/pipe.lib").constData(), 0600), 0);
    EXPECT_EQ(ImportLegacyBrandsFile(*tables, legacy + "/pipe.lib"), -1);
    EXPECT_EQ(Table<BrandRecord>("brands.db").size(), 104u);
}

} // namespace
