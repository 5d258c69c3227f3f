// The controller's replies: the protocol's operations run against a line whose every reply is
// taken from the input, on virtual time, so that each reply reader and the decoding of what it
// read into the live copy meet any bytes, any length, late bytes and silence.
//
// Input: [node][outputs][flags][pour-time words][button][operations: 4 bytes] then, per write of the program, [length]
// and that many reply bytes; once the input is used up the line is silent.
#include "FuzzModel.h"
#include "link/MemoryLink.h"
#include "link/NodeProtocol.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    VirtualClock clock;
    MemoryLink link(clock);
    SystemModel& model = fuzz::FreshModel(1);
    NodeProtocol protocol(link, clock, model);
    protocol.pingEnabled = data[2] & 0x80;

    const int node = data[0] % 16;
    const int outputs = data[1] + (data[2] & 1);
    for (SystemRecord* s : {&model.systems[0], &model.liveSystems[0]}) {
        s->nodeSlots[0].type = kNodePop;
        s->nodeSlots[1].type = kNodePod;
        s->nodeSlots[node].type = data[2] & 2 ? kNodePop : kNodePod;
        s->nodeSlots[node].model = uint8_t((data[2] >> 2) % 4);
        for (int n = 0; n < kNodesPerSystem; ++n)
            s->nodes[n].outputCount = outputs;
    }

    size_t pos = 9;
    int sent = 0, answered = 0;
    link.onWrite = [&](const std::string&) {
        ++sent;
        if (pos >= size)
            return;
        ++answered;
        const size_t length = std::min<size_t>(data[pos], size - pos - 1);
        const int delay = data[pos] & 0x80 ? 1200 : 2;
        link.Reply(std::string(reinterpret_cast<const char*>(data) + pos + 1, length), delay, 1);
        pos += 1 + length;
    };

    TableRange range;
    range.firstRecord = 0;
    range.recordCount = 300;
    const uint8_t selects[4] = {uint8_t(data[3] & 1), uint8_t(data[3] & 2), uint8_t(data[3] & 4), uint8_t(data[3] & 8)};
    std::copy(selects, selects + 4, range.pourTimeWordSelect);
    const int button = 1 + data[4] % 256;
    // A write the controller never answered is never reported as done.
    auto Written = [&](const auto& write) {
        const int sentBefore = sent, answeredBefore = answered;
        if (write() == commResultDone && sent > sentBefore && answered == answeredBefore)
            std::abort();
    };
    for (int k = 5; k < 9; ++k) {
        switch (data[k] % 22) {
        case 0: protocol.ReadSystemStatus(); break;
        case 1: protocol.ReadPOPStatus(); break;
        case 2: protocol.ReadPODStatus(); break;
        case 3: protocol.ReadModelType(node); break;
        case 4: protocol.ReadValveConnects(node, range); break;
        case 5: protocol.ReadPourTimes(node, range); break;
        case 6: protocol.ReadTallies(node, range); break;
        case 7: protocol.ReadTalliesInBlocks(node); break;
        case 8: protocol.ReadPLUOffsets(node); break;
        case 9: protocol.ReadPLUs(node, range); break;
        case 10: protocol.PingInterface(); break;
        case 11: protocol.SwitchSystem(data[k] % 27, 'A'); break;
        case 12: protocol.DrainInput(); break;
        case 13: Written([&] { return protocol.WriteValveConnects(node, range); }); break;
        case 14: Written([&] { return protocol.WritePourTimes(node, range, data[k] & 0x40); }); break;
        case 15: Written([&] { return protocol.WritePLUs(node, range); }); break;
        case 16: Written([&] { return protocol.WritePLUOffsets(node); }); break;
        case 17: Written([&] { return protocol.ClearNodeMemory(node); }); break;
        case 18: Written([&] { return protocol.WriteNodeFlag(nodeAddrLANErrors + data[k] % 5, node, data[k] & 0x40); }); break;
        case 19: Written([&] { return protocol.WritePourTime(node, button, int(data[k] % 4) - 1, 1 + data[k] % 5); }); break;
        case 20: Written([&] { return protocol.WriteValveConnection(node, button, int(data[k] % 4) - 1, 1 + data[k] % 5); }); break;
        case 21: protocol.SendResync(); break;
        }
    }
    return 0;
}
