// The systems grid's rows: what they show of a system, when leaving the panel counts them as
// changed, and what storing them does to the setup copy.
#include "setup/SystemsGrid.h"
#include "store/TableRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// System C of a bar: a POP in slot 1, a POD in slot 3 on it, the controller in slot 16.
std::unique_ptr<SystemRecord> Bar()
{
    auto s = std::make_unique<SystemRecord>();
    // Zeroing the whole record first leaves every field not set below at 0, such as
    // blackBoxAddress, which the tests set themselves where the Black Box matters.
    std::memset(s.get(), 0, sizeof *s);
    std::strcpy(s->name, "MAIN BAR");
    s->comPort = 3;
    s->baudRate = 2400;
    // Every slot is marked empty before three are filled, so the occupied slots are exactly
    // indices 0, 2 and kControllerIndex, whatever value kNodeEmpty has.
    for (auto& slot : s->nodeSlots)
        slot.type = kNodeEmpty;
    s->nodeSlots[0].type = kNodePop;
    s->nodeSlots[2].type = kNodePod;
    std::strcpy(s->nodes[2].name, "WELL");
    // connectedPop is a 1-based node number: 1 is the POP at index 0.
    s->nodes[2].connectedPop = 1;
    s->nodes[2].outputCount = 24;
    s->nodeSlots[kControllerIndex].type = kNodeController;
    std::strcpy(s->nodes[kControllerIndex].name, "MAIN BAR");
    return s;
}

ComPortPresence Present(std::initializer_list<int> ports)
{
    ComPortPresence p = {};
    // Ports are 1-based and entries 0-based: Present({3}) sets entry 2 and leaves every other
    // entry at 0.
    for (int n : ports)
        p[n - 1] = 1;
    return p;
}

TEST(SystemsGrid, RowShowsTheSystem)
{
    auto s = Bar();
    s->blackBoxAddress = 3;
    // The row shows the controller's slot as 1-based text, so the controller at kControllerIndex
    // reads "16"; the baud rate is shown as text too.
    SystemsGridRow row = SystemRowFromModel(*s);
    EXPECT_EQ(row.name, "MAIN BAR");
    EXPECT_EQ(row.ccpNode, "16");
    EXPECT_EQ(row.port, 3);
    EXPECT_EQ(row.baud, "2400");
    EXPECT_TRUE(row.blackBox);
    // Rows are lettered from index 0, so index 2 is C.
    EXPECT_EQ(SystemRowLabel(2), "System C");

    // The first controller slot counts; without one the column says 16. A port below 1 is COM1.
    s->nodeSlots[4].type = kNodeController;
    // With controllers at index 4 and at kControllerIndex, the lower index wins and shows as 4 + 1
    // = 5.
    EXPECT_EQ(SystemRowFromModel(*s).ccpNode, "5");
    s->nodeSlots[4].type = kNodeEmpty;
    s->nodeSlots[kControllerIndex].type = kNodeEmpty;
    s->comPort = 0;
    row = SystemRowFromModel(*s);
    EXPECT_EQ(row.ccpNode, "16");
    EXPECT_EQ(row.port, 1);

    const ComPortPresence present = Present({3});
    // A port whose entry is 0, or that lies past the table as 129 does, gets " *" after its name;
    // port 0 has no entry and counts as absent.
    EXPECT_EQ(ComPortText(3, present), "COM3");
    EXPECT_EQ(ComPortText(1, present), "COM1 *");
    EXPECT_EQ(ComPortText(129, present), "COM129 *");
    EXPECT_FALSE(IsComPortPresent(present, 0));
}

TEST(SystemsGrid, PortListOffersPresentPortsAndAbsentOnesInUse)
{
    const ComPortPresence present = Present({1, 4});
    auto texts = [](const std::vector<ComPortChoice>& choices) {
        std::vector<QString> t;
        for (const auto& c : choices)
            t.push_back(c.text + "=" + QString::number(c.port));
        return t;
    };
    // The list is in port order: present ports 1 and 4, then 7, the only port in use that is
    // absent, with its star. Ports 4 and 1 are both present and in use, yet each appears once.
    EXPECT_EQ(texts(ComPortChoices(present, false, {7, 4, 1})), (std::vector<QString>{"COM1=1", "COM4=4", "COM7 *=7"}));
    // Asking for all ports lists every port from 1 to 128, present or not, and each choice carries
    // its port number.
    const auto all = ComPortChoices(present, true, {});
    ASSERT_EQ(all.size(), 128u);
    EXPECT_EQ(all[0].text, "COM1");
    EXPECT_EQ(all[1].text, "COM2 *");
    EXPECT_EQ(all[127].text, "COM128 *");
    EXPECT_EQ(all[127].port, 128);
}

TEST(SystemsGrid, LeavingComparesEachFieldWithItsDefault)
{
    auto s = Bar();
    s->blackBoxAddress = 3;
    const SystemsGridRow same = SystemRowFromModel(*s);
    struct Case {
        const char* what;
        std::function<void(SystemsGridRow&)> edit;
        int index;
        bool differs;
    } cases[] = {
        {"nothing", [](SystemsGridRow&) {}, 2, false},
        {"name case", [](SystemsGridRow& r) { r.name = "Main Bar"; }, 2, true},
        {"empty CCP reads 16", [](SystemsGridRow& r) { r.ccpNode = ""; }, 2, false},
        {"CCP out of range is slot 16", [](SystemsGridRow& r) { r.ccpNode = "40"; }, 2, false},
        {"CCP on the POD", [](SystemsGridRow& r) { r.ccpNode = "3"; }, 2, true},
        {"port", [](SystemsGridRow& r) { r.port = 4; }, 2, true},
        {"empty baud reads 2400", [](SystemsGridRow& r) { r.baud = ""; }, 2, false},
        {"baud", [](SystemsGridRow& r) { r.baud = "115200"; }, 2, true},
        {"Black Box off", [](SystemsGridRow& r) { r.blackBox = false; }, 2, true},
        // System I has no box: the flag of its row means nothing.
        {"no box on system I", [](SystemsGridRow& r) { r.blackBox = false; }, 8, false},
    };
    // Each case edits a fresh copy of the unedited row, so no edit carries into the next case;
    // index is the system's position, 2 for C and 8 for I.
    for (const Case& c : cases) {
        SystemsGridRow row = same;
        c.edit(row);
        EXPECT_EQ(SystemRowDiffers(row, *s, c.index), c.differs) << c.what;
    }
    // A system without a controller always differs: leaving makes slot 16 its controller.
    s->nodeSlots[kControllerIndex].type = kNodeEmpty;
    EXPECT_TRUE(SystemRowDiffers(SystemRowFromModel(*s), *s, 2));
}

TEST(SystemsGrid, StoringMovesTheControllerAndKeepsTheNodes)
{
    auto s = Bar();
    SystemsGridRow row = SystemRowFromModel(*s);
    row.name = "PATIO BAR WITH A LONG NAME";
    row.ccpNode = "3"; // the POD's slot
    row.port = 0;
    row.baud = "4800";
    row.blackBox = true;
    // Storing the row for system C turns slot 3 from a POD into the controller.
    StoreSystemRow(row, *s, 2);
    // Names keep 20 characters: "PATIO BAR WITH A LONG NAME" is cut after "LON".
    EXPECT_EQ(RecordText(s->name), "PATIO BAR WITH A LON");
    EXPECT_EQ(s->nodeSlots[2].type, kNodeController);
    EXPECT_EQ(RecordText(s->nodes[2].name), "PATIO BAR WITH A LON");
    // The POD's link and output count stay in the slot that now holds the controller, and the old
    // controller slot is only marked empty, with its name left as it was.
    EXPECT_EQ(s->nodes[2].connectedPop, 1);
    EXPECT_EQ(s->nodes[2].outputCount, 24);
    EXPECT_EQ(s->nodeSlots[kControllerIndex].type, kNodeEmpty);
    EXPECT_EQ(RecordText(s->nodes[kControllerIndex].name), "MAIN BAR");
    EXPECT_EQ(s->nodeSlots[0].type, kNodePop);
    // A port of 0 is stored as 1, as the row showed it; with Black Box ticked, system C stores
    // address 3.
    EXPECT_EQ(s->comPort, 1);
    EXPECT_EQ(s->baudRate, 4800);
    EXPECT_EQ(s->blackBoxAddress, 3);
    // Reading the stored record back gives a row that matches it, so leaving the panel now counts
    // nothing as changed.
    EXPECT_FALSE(SystemRowDiffers(SystemRowFromModel(*s), *s, 2));

    // An empty name names the controller after the system's letter; system I has no Black Box.
    row = SystemRowFromModel(*s);
    row.name = "";
    row.ccpNode = "";
    row.blackBox = true;
    // With an empty CCP the controller goes back to slot 16, slot 3 is left empty rather than
    // becoming a POD again, and the ticked Black Box stores address 0 on system I.
    StoreSystemRow(row, *s, 8);
    EXPECT_EQ(RecordText(s->name), "");
    EXPECT_EQ(s->nodeSlots[kControllerIndex].type, kNodeController);
    EXPECT_EQ(RecordText(s->nodes[kControllerIndex].name), "System I");
    EXPECT_EQ(s->nodeSlots[2].type, kNodeEmpty);
    EXPECT_EQ(s->blackBoxAddress, 0);
}

TEST(SystemsGrid, BlackBoxBoxesStayARunFromSystemA)
{
    std::vector<bool> ticks(8, false);
    ticks[3] = true; // D
    // Ticking D ticks A to C as well; unticking B then unticks every box after it and leaves only
    // A.
    KeepBlackBoxRun(ticks, 3);
    EXPECT_EQ(ticks, (std::vector<bool>{true, true, true, true, false, false, false, false}));
    ticks[1] = false; // B
    KeepBlackBoxRun(ticks, 1);
    EXPECT_EQ(ticks, (std::vector<bool>{true, false, false, false, false, false, false, false}));
    // An index past the eight boxes leaves the ticks as they are.
    KeepBlackBoxRun(ticks, 9); // no such box
    EXPECT_EQ(ticks[0], true);
}

TEST(SystemsGrid, PresenceComesFromThePortsOfThisMachine)
{
    QTemporaryDir dir;
    // A pseudo-terminal stands in for a real port: grantpt and unlockpt make its slave device,
    // named by ptsname, openable.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    const QString ini = dir.path() + "/corvane.ini";
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // COM5 and COM200 both name the terminal, but only COM5 lies within kMaxComPort, so it is the
    // only port expected present.
    f.write(QString("[Ports]\r\nCOM5=%1\r\nCOM200=%1\r\n").arg(ptsname(master)).toUtf8());
    f.close();
    const QString sys = dir.path() + "/tty";
    // Each of the 128 tty entries reads type 0, and none of them makes a port present.
    for (int i = 0; i < 128; ++i) {
        QDir().mkpath(sys + QString("/ttyS%1").arg(i));
        QFile t(sys + QString("/ttyS%1/type").arg(i));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("0\n");
    }
    ComPortPresence present;
    // Filling with 7 first shows that every entry is written, present or not.
    present.fill(7);
    FillComPortPresence(present, ini, sys);
    for (int n = 1; n <= kMaxComPort; ++n)
        EXPECT_EQ(present[n - 1], n == 5 ? 1 : 0) << n;
    ::close(master);
}

} // namespace
