// The calibration without a window: the grid's rows, the factors from what was measured, the
// pour-time arithmetic with its own figures, the run against a recording host, and the worksheet.
#include "link/CommRequest.h"
#include "setup/Calibration.h"
#include "setup/CalibrationWorksheet.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks the calibration of one POD's pour times without a window, over a SystemModel and
// CustomerTables built by the fixture. It covers the grid rows from CalibrationRows, the
// per-button factors from CalibrationFactorsFor, and the pour-time steps DeriveCurrentPourTimes,
// ComputeNewPourTimes and TakeCalibrationBases. The live copy (liveSystems) holds what the POD
// has, the setup copy (systems) holds what will be written, and basePourTimes holds each button's
// base, with -1 meaning uncalibrated. RunCalibration is then driven against RecordingHost, which
// logs every question, link step and comm request and plays the POD's part. Last, the worksheet's
// paged output is checked.
constexpr int kPop = 0; // node 1
constexpr int kPod = 2; // node 3

// A POD of six buttons on POP 1 (two pumps, one NULL pump):
//   1 brand, pump 1, "Shot" 30/60/0 ml     2 cocktail "Duo": 15/30/0 ml of button 1, 10 ml of 6
//   3 brand, NULL pump 1, "Shot"           4 brand with a pour style that does not exist
//   5 brand, pump 2, "Odd" 0/20/0 ml       6 brand, pump 2, "Tall" 40/50/60 ml
class Calibration : public ::testing::Test {
protected:
    // The tables are built on the model, so model must be declared first; m and t are short
    // references to both.
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    std::unique_ptr<CustomerTables> tables = std::make_unique<CustomerTables>(*model);
    SystemModel& m = *model;
    CustomerTables& t = *tables;

    void SetUp() override
    {
        m.activeSystems = m.systems;
        // Every base starts at -1, uncalibrated, so a base is set only where a test or the code
        // under test writes one.
        for (auto& s : m.basePourTimes)
            for (auto& n : s)
                for (int32_t& b : n)
                    b = -1;
        SystemRecord& sys = m.systems[0];
        // Only slot 0 holds a POP and slot 2 a POD; connectedPop counts from 1, hence kPop + 1.
        for (auto& slot : sys.nodeSlots)
            slot.type = kNodeEmpty;
        sys.nodeSlots[kPop].type = kNodePop;
        sys.nodeSlots[kPod].type = kNodePod;
        sys.nodes[kPod].connectedPop = kPop + 1;
        sys.nodes[kPod].outputCount = 6;
        // Port 3 reappears in the host's log as "open 3".
        sys.comPort = 3;
        sys.baudRate = 2400;

        // Style ids are 1, 2 and 4; id 3 has no record, so pourStyleById keeps a null at index 2
        // and button 4's style cannot be found.
        t.pourStyles = {Style(1, "Shot", 30, 60, 0), Style(2, "Odd", 0, 20, 0), Style(4, "Tall", 40, 50, 60)};
        t.pourStyleMaxId = 4;
        t.pourStyleCount = 3;
        t.pourStyleById.assign(4, nullptr);
        for (PourStyleRecord& p : t.pourStyles)
            t.pourStyleById[size_t(p.id) - 1] = &p;

        // Brand takes number, nullPump, pump and pourStyle; button 2 has no pour style and becomes
        // a cocktail through its recipe below, and button 3 sits on NULL pump 1.
        t.buttons[kPod] = {Brand(1, 0, 1, 1), Brand(2, 0, 0, -1), Brand(3, 1, 1, 1),
                           Brand(4, 0, 2, 3), Brand(5, 0, 2, 2), Brand(6, 0, 2, 4)};
        t.buttons[kPod][1].recipe = 1;
        t.buttonCount[kPod] = 6;
        RecipeRecord duo;
        duo.id = 1;
        std::strcpy(duo.name, "Duo");
        // amounts is indexed [ingredient][pour size] in ml: button 1 gives 15 and 30, and button 6
        // gives 10 at size 1.
        duo.ingredientButtons[0] = 1;
        duo.ingredientButtons[1] = 6;
        duo.amounts[0][0] = 15;
        duo.amounts[0][1] = 30;
        duo.amounts[1][0] = 10;
        t.recipes[kPod] = {duo};
        t.recipeMaxId[kPod] = 1;
        t.recipeCount[kPod] = 1;
        t.recipeById[kPod] = {&t.recipes[kPod][0]};

        // Two ordinary pumps and one NULL pump on the POP; the grid numbers the NULL pump after
        // them, as Pump #3.
        t.pumpCount[kPop] = 2;
        t.pumps[kPop] = {Pump(1), Pump(2)};
        t.nullPumpCount[kPop] = 1;
        t.nullPumps[kPop] = {Pump(1)};

        m.currentSystem = 0;
        m.selectedPop = kPop;
        m.selectedPod = kPod;
    }

    static PourStyleRecord Style(int id, const char* name, float a1, float a2, float a3)
    {
        PourStyleRecord p;
        p.id = id;
        std::strcpy(p.name, name);
        p.amounts[0] = a1;
        p.amounts[1] = a2;
        p.amounts[2] = a3;
        return p;
    }
    static ButtonRecord Brand(int number, int nullPump, int pump, int pourStyle)
    {
        ButtonRecord b;
        b.number = number;
        b.nullPump = nullPump;
        b.pump = pump;
        // Each button's solenoid number is its own button number.
        b.solenoid = number;
        b.pourStyle = pourStyle;
        return b;
    }
    static PumpRecord Pump(int number)
    {
        PumpRecord p;
        p.number = number;
        return p;
    }
    // Points at the three pour-size times of button b, counted from 0, in item 0 of the live copy.
    int32_t* Live(int b) { return m.liveSystems[0].nodes[kPod].pourTimes[b][0]; }
    // The same in the setup copy; item picks a cocktail's ingredient, so Setup(1, 1) is Duo's
    // share of button 6.
    int32_t* Setup(int b, int item = 0) { return m.systems[0].nodes[kPod].pourTimes[b][item]; }
    static std::vector<MeasuredRow> Measured(std::initializer_list<std::pair<int, const char*>> poured)
    {
        std::vector<MeasuredRow> rows;
        for (const auto& [button, text] : poured)
            rows.push_back({button, button == 2 ? 0 : 1, QString::fromLatin1(text)});
        return rows;
    }
};

TEST_F(Calibration, RowsOfTheSelectedPod)
{
    // Pour size index 0 is the Shot's 30 ml.
    auto rows = CalibrationRows(m, t, 0, false);
    ASSERT_EQ(rows.size(), 5u) << "the button without a pour style has no row";
    auto texts = [](const CalibrationRow& r) { return QStringList(r.cells.begin(), r.cells.end()).join('|'); };
    // The cells are button, pump, pump or recipe name, set amount and an empty measured cell; a
    // cocktail shows "-" and no amount.
    EXPECT_EQ(texts(rows[0]), "1|1|Pump #1|30.00|");
    EXPECT_EQ(texts(rows[1]), "2|-|Duo||");
    EXPECT_EQ(texts(rows[2]), "3|None|Pump #3|30.00|") << "a NULL pump continues the numbers";
    EXPECT_EQ(texts(rows[3]), "5|2|Pump #2|0.00|");
    EXPECT_EQ(rows[1].pump, 0) << "a cocktail keeps no pump";
    EXPECT_EQ(rows[2].pump, 1) << "a NULL-pump row keeps its pump, so that it can be measured";

    m.measurementSystem = measurementSystemUS;
    // Index 1 is the Shot's 60 ml, and 60 / 29.5735 = 2.029, shown to two places.
    rows = CalibrationRows(m, t, 1, true);
    EXPECT_EQ(rows[0].cells[calibSet], "2.03") << "60 ml in US ounces";

    // With no POP selected there is nothing to list.
    m.selectedPop = -1;
    EXPECT_TRUE(CalibrationRows(m, t, 0, false).empty());
}

TEST_F(Calibration, FactorsFromTheAmountsMeasured)
{
    // Each case gives the text typed for button 1, the pour size index and whether it is in
    // ounces, followed by the expected factor, extreme flag and refusal text.
    struct Case {
        const char* poured;
        int pourSize;
        bool ounces;
        float factor; // 0: the button stays skipped
        bool extreme;
        const char* refusal; // the message, for a value that cannot be used
    } cases[] = {
        {"25", 0, false, 1.2f, false, ""},
        {" 30 ", 0, false, 1.0f, false, ""},
        {"", 0, false, 0, false, ""},
        {"0", 0, false, 0, false, ""},
        {"0.00", 0, false, 0, false, ""},
        {"9", 0, false, float(30.0 / 9.0), true, ""},
        {"100", 0, false, 0.3f, true, ""},
        {"1.0", 0, true, float(30.0 / float(29.5735296875)), false, ""},
        {"30", 2, false, 0, false, ""}, // no set amount at pour size 3: not measurable
        {"-5", 0, false, 0, false, "The measured amount of button 1 must be between 0.00 and 9999999.00."},
        {"100000", 0, true, 0, false, "The measured amount of button 1 must be between 0.00 and 99999.99."},
        {"abc", 0, false, 0, false, "The measured amount of button 1 is not a valid amount."},
        {"2,5", 0, false, 0, false, "The measured amount of button 1 is not a valid amount."},
        // As every cell reads a number: "1e1" is no 10.
        {"1e1", 0, false, 0, false, "The measured amount of button 1 is not a valid amount."},
        {"1e999", 0, false, 0, false, "The measured amount of button 1 is not a valid amount."},
        {"nan", 0, false, 0, false, "The measured amount of button 1 is not a valid amount."},
    };
    // The factor is the set amount over the poured one: 30 / 25 = 1.2; 9 gives 3.33 and 100 gives
    // 0.3, both flagged extreme; 1.0 oz is 29.5735 ml, so 30 / 29.57 = 1.014, which is not
    // extreme; blank or zero leaves the button skipped without a refusal.
    for (const Case& c : cases) {
        const CalibrationFactors f =
            CalibrationFactorsFor(t, kPod, c.pourSize, c.ounces, measurementSystemUS, Measured({{1, c.poured}}));
        // factor is indexed by button number and skip by button index counted from 0, hence [1]
        // and [0].
        EXPECT_FLOAT_EQ(f.factor[1], c.factor) << c.poured;
        EXPECT_EQ(f.skip[0], c.factor == 0 ? 1 : 0) << c.poured;
        EXPECT_EQ(f.extreme, c.extreme) << c.poured;
        EXPECT_EQ(f.refusal, c.refusal) << c.poured;
    }
    // A pour style whose size 1 is 0 cannot be measured at its size 2 either; cocktail rows are passed over.
    const CalibrationFactors f = CalibrationFactorsFor(t, kPod, 1, false, 0, Measured({{5, "20"}, {2, "abc"}}));
    EXPECT_EQ(f.factor[5], 0);
    EXPECT_TRUE(f.refusal.isEmpty());
    for (uint8_t s : f.skip)
        EXPECT_EQ(s, 1);
}

TEST_F(Calibration, TheFiguresOfAnUncalibratedButton)
{
    // 30 ml set and 25 poured give a factor of 1.2.
    CalibrationFactors f = CalibrationFactorsFor(t, kPod, 0, false, 0, Measured({{1, "25"}}));
    EXPECT_EQ(f.factor[1], 1.2f);
    // With the base at -1 the current times are derived from the amounts: 30 ml at 40.577 per ml
    // is 1217.3, truncated to 1217; 60 ml gives 2434, and size 3's 0 ml gives 0.
    DeriveCurrentPourTimes(m, t, 0, kPod, f.skip);
    EXPECT_EQ(Live(0)[0], 1217);
    EXPECT_EQ(Live(0)[1], 2434);
    EXPECT_EQ(Live(0)[2], 0);
    EXPECT_EQ(m.basePourTimes[0][kPod][0], 1217) << "the derived base is kept";
    EXPECT_EQ(m.basePourTimes[0][kPod][5], -1) << "an unmeasured button is left";

    int bad = 0;
    // New times are the current times scaled by the factor: 1217 x 1.2 = 1460.4, kept as 1460, and
    // 2920 for size 2; the cocktail's 15 ml of button 1 is 1460 x 15 / 30 = 730.
    ASSERT_TRUE(ComputeNewPourTimes(m, t, 0, kPod, f, f.skip, bad));
    EXPECT_EQ(Setup(0)[0], 1460);
    EXPECT_EQ(Setup(0)[1], 2920);
    EXPECT_EQ(Setup(0)[2], 0);
    EXPECT_EQ(Setup(1, 0)[0], 730) << "15 ml of button 1 in the cocktail";
    EXPECT_EQ(Setup(1, 0)[1], 1460);
    EXPECT_EQ(f.skip[1], 0) << "the cocktail is written too";
    EXPECT_EQ(f.skip[5], 1);

    // The POD took them: the live copy holds what was written.
    std::memcpy(m.liveSystems[0].nodes[kPod].pourTimes, m.systems[0].nodes[kPod].pourTimes,
                sizeof m.systems[0].nodes[kPod].pourTimes);
    // Planted values show which bases TakeCalibrationBases resets and which it keeps.
    m.basePourTimes[0][kPod][200] = 5;
    m.basePourTimes[0][kPod][5] = 999;
    // Bases are taken from the live copy for the buttons not skipped.
    TakeCalibrationBases(m, t, 0, kPod, f.skip);
    EXPECT_EQ(m.basePourTimes[0][kPod][0], 1460);
    EXPECT_EQ(m.basePourTimes[0][kPod][1], -1) << "a cocktail has no base";
    EXPECT_EQ(m.basePourTimes[0][kPod][5], 999) << "unmeasured: unchanged";
    EXPECT_EQ(m.basePourTimes[0][kPod][200], -1) << "past the POD's buttons";
}

TEST_F(Calibration, PourTimesWorkedByHand)
{
    // Button 6 ("Tall") measured once per case; the cocktail Duo pours `cocktailMl` of it at pour
    // size 1. Worked out by hand: the factor and the ratios rounded to float32, every product
    // kept exact and truncated.
    struct Case {
        const char* name;
        float amounts[3];
        int32_t base; // -1: not calibrated
        int pourSize;
        const char* poured;
        float cocktailMl;
        // current holds the times derived or kept before the run, next holds the times written to
        // the setup copy, and cocktail holds Duo's button-6 share at size 1.
        int32_t current[3], next[3], cocktail;
    } cases[] = {
        // 1623 x 1.66666663f = 2704.99994, just below the 2705 that 40 / 24 itself would give.
        {"just below a whole number", {40, 50, 60}, -1, 0, "24", 10, {1623, 2028, 2434}, {2704, 3381, 4057}, 676},
        // 30 / 45 as float32 is 0.666666687: 1825 x it x 1.5 = 1825.00005, where 2/3 gives 1824.99...
        {"a float32 ratio", {45, 30, 60}, -1, 0, "30", 10, {1825, 1216, 2433}, {2737, 1825, 3650}, 608},
        // 44.36f x 40.577 = 1799.9957: the derived base is truncated as well.
        {"amounts of ounces", {44.36f, 29.57f, 59.15f}, -1, 0, "45", 14.79f, {1799, 1199, 2398}, {1773, 1182, 2364}, 591},
        {"a calibrated base", {40, 50, 60}, 1623, 0, "41", 10, {1623, 2028, 2434}, {1583, 1979, 2375}, 395},
        // Pour size 2 measured, 60 for a set 50: factor 0.833333313.
        {"pour size 2", {40, 50, 60}, 1623, 1, "60", 10, {1623, 2028, 2434}, {1352, 1690, 2028}, 338},
    };
    // Tall's amounts, Duo's share of button 6 and button 6's base are set afresh for each case.
    for (const Case& c : cases) {
        PourStyleRecord& tall = t.pourStyles[2];
        std::copy(std::begin(c.amounts), std::end(c.amounts), tall.amounts);
        t.recipes[kPod][0].amounts[1][0] = c.cocktailMl;
        m.basePourTimes[0][kPod][5] = c.base;
        CalibrationFactors f = CalibrationFactorsFor(t, kPod, c.pourSize, false, 0, Measured({{6, c.poured}}));
        ASSERT_FALSE(f.extreme) << c.name;
        DeriveCurrentPourTimes(m, t, 0, kPod, f.skip);
        int bad = 0;
        // For "a calibrated base" the current times stay 1623, 2028 and 2434; 41 poured against 40
        // set gives 1623 x 40 / 41 = 1583.4, kept as 1583, and Duo's 10 ml of Tall's 40 is 1583 /
        // 4 = 395.75, kept as 395.
        ASSERT_TRUE(ComputeNewPourTimes(m, t, 0, kPod, f, f.skip, bad)) << c.name;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Live(5)[k], c.current[k]) << c.name << " current, pour size " << k + 1;
            EXPECT_EQ(Setup(5)[k], c.next[k]) << c.name << " new, pour size " << k + 1;
        }
        EXPECT_EQ(Setup(1, 1)[0], c.cocktail) << c.name << " cocktail";
        // The size-1 current time, derived or kept, becomes the button's base.
        EXPECT_EQ(m.basePourTimes[0][kPod][5], c.current[0]) << c.name;
    }
}

TEST_F(Calibration, ATimeAPodCannotHoldIsRefused)
{
    // The setup copy is left as it was, and the button's cocktail is not written.
    Setup(5)[0] = 7;
    // 40 set over 20 poured is a factor of 2, so a current time of 60000 would become 120000.
    Live(5)[0] = 60000;
    CalibrationFactors f = CalibrationFactorsFor(t, kPod, 0, false, 0, Measured({{6, "20"}}));
    int bad = 0;
    // The call fails and reports button 6 through bad.
    EXPECT_FALSE(ComputeNewPourTimes(m, t, 0, kPod, f, f.skip, bad));
    EXPECT_EQ(bad, 6);
    EXPECT_EQ(Setup(5)[0], 7);
    // Duo, which pours button 6, is marked skipped as well.
    EXPECT_EQ(f.skip[1], 1);
}

// Records what the run asks of its window; the status read puts `line` into the live copy and
// the write mirrors the setup copy into it, as the worker does.
class RecordingHost : public CalibrationHost {
public:
    explicit RecordingHost(SystemModel& model) : m(model) {}
    SystemModel& m;
    QStringList calls;
    std::vector<bool> answers; // of the questions in turn; Yes when they run out
    // The node type the status read reports for the live slot; kNodePop makes the run see a POP.
    char podSlot = kNodePod;
    // Returned from OpenCommLink; the tests use 20, which leads the run to LinkFailed, logged as
    // "setup".
    int openResult = 0;
    // Operation bits that make RunCommOperation return 1, a failed request.
    uint32_t failOp = 0;
    int32_t readTime = 1000; // what the pour-time read finds

    bool Ask(const QString& text, const QString& caption, bool) override
    {
        // Only the first 30 characters of the question are logged, which is what the expected call
        // lists match.
        calls << "ask " + caption + " " + text.left(30);
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void Tell(const QString& text, const QString& caption, bool) override { calls << "tell " + caption + ": " + text; }
    void CloseCommLink() override { calls << "close"; }
    int OpenCommLink(int32_t port, int32_t) override
    {
        calls << QStringLiteral("open %1").arg(port);
        return openResult;
    }
    bool LinkUp() override { return true; }
    void LinkFailed() override { calls << "setup"; }
    // Logs the system, node, first button, count, ops in hex, words and the skip map for the first
    // six buttons (empty when skip is null), then acts as the POD would.
    int32_t RunCommOperation(int32_t system, int32_t node, int32_t first, int32_t count, uint32_t ops, uint8_t words,
                             const uint8_t* skip) override
    {
        QString mapText;
        for (int b = 0; skip && b < 6; ++b)
            mapText += QString::number(skip[b]);
        calls << QStringLiteral("run %1 %2 %3 %4 %5 %6 %7")
                     .arg(system)
                     .arg(node)
                     .arg(first)
                     .arg(count)
                     .arg(ops, 0, 16)
                     .arg(words)
                     .arg(mapText);
        if (ops & failOp)
            return 1;
        NodeRecord& live = m.liveSystems[system].nodes[node];
        // The status read sets the node type held in the live slot.
        if (ops & commOpReadStatus)
            m.liveSystems[system].nodeSlots[node].type = podSlot;
        // A pour-time read fills only size 1 of each unskipped button with readTime.
        if (ops & commOpReadPourTimes)
            for (int b = 0; b < count; ++b)
                if (!skip[b])
                    live.pourTimes[b][0][0] = readTime;
        // A write copies each unskipped button's times from the setup copy into the live copy.
        if (ops & commOpWritePourTimes)
            for (int b = 0; b < count; ++b)
                if (!skip[b])
                    std::memcpy(live.pourTimes[b], m.systems[system].nodes[node].pourTimes[b], sizeof live.pourTimes[b]);
        return 0;
    }
    void SavePourTimes() override { calls << "save"; }
};

// Adds the recording host and the run's input to the fixture; the host is built on the model the
// base fixture constructed first.
class CalibrationRunTest : public Calibration {
protected:
    RecordingHost host{*model};
    CalibrationInput input;
    CalibrationEnd Run() { return RunCalibration(m, t, host, input); }
};

TEST_F(CalibrationRunTest, OnItsOwnLineTheStatusIsReadWithoutASwitch)
{
    // Button 1 is measured at 25, and the cocktail and NULL-pump rows are left blank.
    input.rows = Measured({{1, "25"}, {2, ""}, {3, ""}});
    EXPECT_EQ(Run(), CalibrationEnd::done);
    // After the confirmation the link is reopened on port 3, the status (1) and node status (2)
    // are read, and the times are written (400) with map 001111, which covers button 1 and Duo,
    // the cocktail that uses it.
    EXPECT_EQ(host.calls, QStringList({"ask Calibrate POD #3? Are you sure POD #3 is what yo", "close", "open 3",
                                       "run 0 2 0 6 1 0 ", "run 0 2 0 6 2 0 ", "run 0 2 0 6 400 0 001111", "save",
                                       "close"}));
    // 1217 x 1.2 gives 1460 and Duo's 15 ml of it gives 730; the write mirrors both into the live
    // copy.
    EXPECT_EQ(Live(0)[0], 1460);
    EXPECT_EQ(Live(1)[0], 730);
    EXPECT_EQ(m.basePourTimes[0][kPod][0], 1460);

    // Behind the Black Box the system is switched to first; the read-first option reads the
    // pour-size-1 words of the measured buttons and works from them.
    m.systems[0].blackBoxAddress = 1;
    host.calls.clear();
    input.readFirst = true;
    input.rows = Measured({{6, "50"}});
    EXPECT_EQ(Run(), CalibrationEnd::done);
    // After the ask, close and open come the switch (2000), the two status reads, a 6-word read
    // (8) for button 6 alone, and then a write for button 6 and Duo.
    EXPECT_EQ(host.calls.mid(3, 5), QStringList({"run 0 2 0 6 2000 0 ", "run 0 2 0 6 1 0 ", "run 0 2 0 6 2 0 ",
                                                 "run 0 2 0 6 8 6 111110", "run 0 2 0 6 400 0 101110"}));
    EXPECT_EQ(Live(5)[0], 800) << "1000 x 40 / 50";
    // Tall's 40 ml is scaled to its 60 ml: 800 x 60 / 40 = 1200.
    EXPECT_EQ(Live(5)[2], 1200);
}

TEST_F(CalibrationRunTest, EndsBeforeTheWriteChangeNothingOnThePod)
{
    struct Case {
        const char* name;
        std::vector<bool> answers;
        const char* poured;
        int openResult;
        char podSlot;
        uint32_t failOp;
        CalibrationEnd end;
        const char* lastCall;
    } cases[] = {
        {"declined", {false}, "25", 0, kNodePod, 0, CalibrationEnd::declined, "ask Calibrate POD #3? Are you sure POD #3 is what yo"},
        {"extreme declined", {true, false}, "9", 0, kNodePod, 0, CalibrationEnd::declined,
         "ask Extreme calibration values entered!  Continue anyway? Some of the values you entered"},
        {"refused", {}, "x", 0, kNodePod, 0, CalibrationEnd::refused,
         "tell Calibration: The measured amount of button 1 is not a valid amount."},
        {"no link", {}, "25", 20, kNodePod, 0, CalibrationEnd::linkNotOpened, "setup"},
        {"a POP on the line", {}, "25", 0, kNodePop, 0, CalibrationEnd::notAPod,
         "tell Node #3 is not a POD node!: Node #3 is not a POD on the live system!\r\nYou need to make sure your "
         "setup matches your hardware configuration.\r\n\r\nCalibration aborted!"},
        {"status", {}, "25", 0, kNodePod, commOpReadStatus, CalibrationEnd::requestFailed, "run 0 2 0 6 1 0 "},
        {"node status", {}, "25", 0, kNodePod, commOpReadNodeStatus, CalibrationEnd::requestFailed, "run 0 2 0 6 2 0 "},
        {"write", {}, "25", 0, kNodePod, commOpWritePourTimes, CalibrationEnd::requestFailed,
         "run 0 2 0 6 400 0 001111"},
    };
    // Each case ends the run at a different step; between cases the host and button 1's base are
    // reset, while the live copy keeps what earlier cases left.
    for (const Case& c : cases) {
        host.calls.clear();
        host.answers = c.answers;
        host.openResult = c.openResult;
        host.podSlot = c.podSlot;
        host.failOp = c.failOp;
        m.basePourTimes[0][kPod][0] = -1;
        input.rows = Measured({{1, c.poured}});
        EXPECT_EQ(Run(), c.end) << c.name;
        ASSERT_FALSE(host.calls.isEmpty());
        EXPECT_EQ(host.calls.last(), c.lastCall) << c.name;
        EXPECT_FALSE(host.calls.contains("save")) << c.name;
        // Only the write failure gets as far as deriving the current time, so only then does
        // button 1's size-1 live time read 1217.
        EXPECT_EQ(Live(0)[0], c.failOp == commOpWritePourTimes ? 1217 : 0) << "the current time only" << c.name;
        // Only a base derived on the way stays, in memory.
        EXPECT_EQ(m.basePourTimes[0][kPod][0], c.failOp == commOpWritePourTimes ? 1217 : -1) << c.name;
    }
}

TEST_F(CalibrationRunTest, AutoFillOverAZeroSetAmountWritesNothingForThatButton)
{
    // Pour size 2: button 5 ("Odd") has 20 ml there but none at size 1, so it cannot be measured.
    input.pourSize = 1;
    input.rows = Measured({{1, "60"}, {3, "60"}, {5, "60"}, {6, "60"}});
    // Button 5 gets a planted base, which must survive because button 5 is skipped.
    m.basePourTimes[0][kPod][4] = 300;
    EXPECT_EQ(Run(), CalibrationEnd::done);
    // The third call from the end is the write, before save and close; map 000110 writes buttons
    // 1, 2, 3 and 6 and skips 4 and 5.
    EXPECT_EQ(host.calls[host.calls.size() - 3], "run 0 2 0 6 400 0 000110") << "not button 5";
    EXPECT_EQ(m.basePourTimes[0][kPod][4], 300);
    // With 60 poured against 60 set the factor is 1, so button 1's base ends at the derived 1217.
    EXPECT_EQ(m.basePourTimes[0][kPod][0], 1217);
    EXPECT_EQ(m.basePourTimes[0][kPod][5], 1352) << "its size-1 time from size 2 measured: 1623 x 0.833333313";
}

TEST(CalibrationWorksheetTest, PagesOfTheWorksheet)
{
    CalibrationWorksheet sheet;
    sheet.units = "OZs";
    // Forty rows, enough for two pages; only row 3 has a poured value.
    for (int i = 1; i <= 40; ++i)
        sheet.rows.push_back({QString::number(i), QString::number(i), QStringLiteral("Brand %1").arg(i), "1.50",
                              i == 3 ? "1.25" : ""});
    report::PreparedDocument doc;
    report::PrepareOptions options;
    // A fixed clock lets the Printed line be matched exactly.
    options.now = [] { return EncodeDate(2026, 3, 4) + EncodeTime(9, 5, 0); };
    QString error;
    ASSERT_TRUE(sheet.Prepare(doc, options, &error)) << error.toStdString();
    ASSERT_EQ(doc.pages.size(), 2u);
    const QString first = doc.pageText(0);
    EXPECT_TRUE(first.startsWith("Calibration Worksheet\n")) << first.toStdString();
    EXPECT_TRUE(first.contains("Button # | Pump # | Brand | Set OZ | Set MLs | OZs Poured")) << first.toStdString();
    EXPECT_TRUE(first.contains("3 | 3 | Brand 3 | 1.50 | 1.25")) << "SetML carries the poured column";
    EXPECT_TRUE(first.contains("Page: 1 of 2"));
    EXPECT_TRUE(first.contains("\nPrinted: 03/04/2026 at 9:05:00 AM | Page: 1 of 2\n")) << first.toStdString();
    EXPECT_TRUE(doc.pageText(1).contains("40 | 40 | Brand 40 | 1.50"));
    EXPECT_TRUE(doc.pageText(1).contains("Page: 2 of 2"));
    EXPECT_TRUE(doc.pageText(1).contains("Set OZ")) << "the column heads on every page";

    sheet.rows.clear();
    ASSERT_TRUE(sheet.Prepare(doc, options, &error));
    EXPECT_EQ(doc.pages.size(), 1u) << "an empty grid still gives its sheet";
}

} // namespace
