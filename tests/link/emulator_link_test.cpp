// The protocol over a real serial port class on a pseudo-terminal, against the emulator.
#include "EmulatorProcess.h"
#include "link/NodeProtocol.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>
#include <memory>

TEST(EmulatorLink, ReadsWritesAndClearsOverThePseudoTerminal)
{
    EmulatorProcess emu;
    // The scenario numbers nodes from one: node 1 lands in slot 0 and node 2 in slot 1. Slot 15
    // reports type '5' without any scenario line.
    ASSERT_TRUE(emu.Start("node 1 pod model=2 outputs=3 lan=2\n"
                          "node 2 pop outputs=32\n"
                          "tally 1 2 1204 7 0\n"
                          "valve 1 1 1 4 1 255\n"));
    SerialPort port;
    std::string error;
    ASSERT_TRUE(port.Open(emu.link().toStdString(), error)) << error;
    port.SetLine(2400, 7, 'O', 1);
    RealClock clock;
    auto model = std::make_unique<SystemModel>();
    NodeProtocol proto(port, clock, *model);
    SystemRecord& live = model->liveSystems[0];

    // The reads run in order: status first, then the model, then POD status and tallies.
    ASSERT_EQ(proto.ReadSystemStatus(), 0);
    EXPECT_EQ(live.nodeSlots[0].type, '3');
    EXPECT_EQ(live.nodeSlots[1].type, '4');
    EXPECT_EQ(live.nodeSlots[15].type, '5');
    ASSERT_EQ(proto.ReadModelType(0), 0);
    EXPECT_EQ(live.nodeSlots[0].model, 2);
    ASSERT_EQ(proto.ReadPODStatus(), 0);
    EXPECT_EQ(live.nodes[0].outputCount, 3);
    EXPECT_EQ(live.nodes[0].lanErrors, 2);
    EXPECT_EQ(live.nodes[0].connectedPop, 2);
    TableRange all;
    // Reads records from the default firstRecord, 256 of them.
    all.recordCount = 256;
    ASSERT_EQ(proto.ReadTallies(0, all), 0);
    EXPECT_EQ(live.nodes[0].tallies[1][0], 1204);
    EXPECT_EQ(live.nodes[0].tallies[1][1], 7);

    // What is written on the model-2 map reads back at the same place.
    SystemRecord& setup = model->systems[0];
    setup.nodes[0].outputCount = 3;
    setup.nodes[0].valveConnects[2][4] = {-1, 1, 9};
    setup.nodes[0].pourTimes[2][4][2] = 0xBEEF;
    TableRange last;
    last.firstRecord = 2;
    last.recordCount = 1;
    ASSERT_EQ(proto.WriteValveConnects(0, last), 0);
    ASSERT_EQ(proto.WritePourTimes(0, last, false), 0);
    // The live copies are cleared first, so the checks below can only pass on what is read back.
    live.nodes[0].valveConnects[2][4] = {};
    live.nodes[0].pourTimes[2][4][2] = 0;
    ASSERT_EQ(proto.ReadValveConnects(0, last), 0);
    ASSERT_EQ(proto.ReadPourTimes(0, last), 0);
    EXPECT_EQ(live.nodes[0].valveConnects[2][4].airValve, -1);
    EXPECT_EQ(live.nodes[0].valveConnects[2][4].liquidValve, 9);
    EXPECT_EQ(live.nodes[0].pourTimes[2][4][2], 0xBEEF);

    // Shift A clears the tallies.
    ASSERT_EQ(proto.WriteNodeFlag(nodeAddrShiftA, 0, 0), 0);
    ASSERT_EQ(proto.WriteNodeFlag(nodeAddrShiftA, 0, 1), 0);
    ASSERT_EQ(proto.ReadTalliesInBlocks(0), 0);
    EXPECT_EQ(live.nodes[0].tallies[1][0], 0);

    // The transcript shows the carriage return as the two characters backslash and r.
    EXPECT_TRUE(emu.Transcript().contains("R15\\r"));
}

TEST(EmulatorLink, RefusedHeadersAreResynced)
{
    EmulatorProcess emu;
    // With --refuse-headers 2 the write still succeeds, and the transcript shows two resyncs.
    ASSERT_TRUE(emu.Start("node 1 pod outputs=3\n", {"--refuse-headers", "2"}));
    SerialPort port;
    std::string error;
    ASSERT_TRUE(port.Open(emu.link().toStdString(), error)) << error;
    RealClock clock;
    auto model = std::make_unique<SystemModel>();
    NodeProtocol proto(port, clock, *model);
    EXPECT_EQ(proto.WriteNodeFlag(nodeAddrPurgeFirstNull, 0, 1), 0);
    EXPECT_EQ(emu.Transcript().count("ZZ\\r"), 2);
}
