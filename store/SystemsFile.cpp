#include "store/TableLock.h"
#include "store/TableStore.h"

#include "platform/LittleEndian.h"
#include "platform/SafeSave.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Copies at most `chars` characters of a text into a NUL-terminated model member.
template <size_t N>
void CopyCut(char (&to)[N], std::string_view text, size_t chars)
{
    size_t n = std::min({text.size(), chars, N - 1});
    std::memcpy(to, text.data(), n);
    std::memset(to + n, 0, N - n);
}

// Zeroes only the pages that hold something: a system nobody has filled still lies on the
// model's untouched zero pages, and writing those would fault in its whole megabyte.
void ClearKeepingZeroPages(void* data, size_t size)
{
    constexpr size_t kPage = 4096;
    static const char zeros[kPage] = {};
    auto* bytes = static_cast<char*>(data);
    for (size_t at = 0; at < size; at += kPage) {
        const size_t n = std::min(kPage, size - at);
        if (std::memcmp(bytes + at, zeros, n) != 0)
            std::memset(bytes + at, 0, n);
    }
}

void SetDefaultSystem(SystemRecord& system, int index)
{
    ClearKeepingZeroPages(&system, sizeof system);
    system.comPort = 1;
    system.baudRate = 2400;
    for (int j = 0; j < kNodesPerSystem; ++j)
        system.nodeSlots[j].type = kNodeEmpty;
    system.nodeSlots[kControllerIndex].type = kNodeController;
    std::string name = std::string("System ") + char('A' + index);
    CopyCut(system.nodes[kControllerIndex].name, name, 30);
}

// The node status block, between a node of the model and its record, either way.
template <class To, class From>
void CopyStatusFields(To& to, const From& from)
{
    to.connectedPop = from.connectedPop;
    to.outputCount = from.outputCount;
    to.lanErrors = from.lanErrors;
    to.ecrOrPopLock = from.ecrOrPopLock;
    to.podLock = from.podLock;
    to.purge = from.purge;
    to.shiftA = from.shiftA;
    to.firstNullPump = from.firstNullPump;
    to.pumpDelay = from.pumpDelay;
}

} // namespace

SystemsDbRecord BuildSystemsDbRecord(SystemRecord& system, int index)
{
    SystemsDbRecord r;
    r.systemIndex = index;
    SetRecordText(r.name, RecordText(system.name).substr(0, 20));
    r.comPort = system.comPort;
    r.baudRate = system.baudRate;
    r.blackBoxAddress = system.blackBoxAddress;
    for (int j = 0; j < kNodesPerSystem; ++j) {
        if (system.nodeSlots[j].type == 0)
            system.nodeSlots[j].type = kNodeEmpty;
        r.nodeTypes[j] = system.nodeSlots[j].type;
        SetRecordText(r.nodeNames[j], RecordText(system.nodes[j].name).substr(0, 30));
    }
    return r;
}

NodeStatusRecord BuildNodeStatusRecord(const NodeRecord& node, int nodeIndex)
{
    NodeStatusRecord r;
    r.node = nodeIndex + 1;
    CopyStatusFields(r, node);
    r.pluOffsets[0] = node.pluOffsets.ps1Offset;
    r.pluOffsets[1] = node.pluOffsets.ps2Offset;
    r.pluOffsets[2] = node.pluOffsets.ps3Offset;
    r.pluOffsets[3] = node.pluOffsets.ecrDump;
    return r;
}

int TableStore::LoadSystems()
{
    const std::string path = DataFilePath(kSystemsFile);
    int count = 0;
    bool damaged = false;
    TableFile file = OpenTableFile(path, 'r', kTableSystems);
    if (!file) {
        // A file that is there but cannot be read must not be replaced by defaults.
        if (ExistsOrUnknown(path)) {
            NoteUnreadable(path);
            return -1;
        }
    } else {
        std::vector<SystemsDbRecord> records(kMaxSystems);
        const int64_t read = ReadTableRecords(file, records.data(), kMaxSystems);
        // Besides a cut record and a failed read, which the read path finds, the rewrite below
        // would lose the systems that the defaults take the place of because they do not stand
        // in their own.
        for (; count < read; ++count) {
            const SystemsDbRecord& r = records[size_t(count)];
            const int n = r.systemIndex;
            if (n != count)
                damaged = true;
            if (n < 0 || n >= kMaxSystems)
                continue;
            SystemRecord& system = model_.systems[n];
            if (model_.blackBox) {
                system.comPort = model_.comPort;
                system.baudRate = model_.baudRate;
                system.blackBoxAddress = uint8_t(n + 1);
            } else {
                system.comPort = r.comPort;
                system.baudRate = r.baudRate;
                system.blackBoxAddress = r.blackBoxAddress;
            }
            if (n >= 8)
                system.blackBoxAddress = 0;
            CopyCut(system.name, RecordText(r.name), 20);
            for (int j = 0; j < kNodesPerSystem; ++j) {
                system.nodeSlots[j].type = r.nodeTypes[j];
                CopyCut(system.nodes[j].name, RecordText(r.nodeNames[j]), kNodeNameKept);
            }
        }
        CloseTableFile(file);
    }
    for (int n = count; n < kMaxSystems; ++n)
        SetDefaultSystem(model_.systems[n], n);
    // A full file with a record out of its place is rebuilt too: a later save would put each
    // system's record in its own place over the one that stood there.
    return CompleteLoad(path, count < kMaxSystems, damaged, [this] { return SaveSystems(); });
}

int TableStore::SaveSystems()
{
    model_.blackBox = false;
    return SaveTableFile(DataFilePath(kSystemsFile), kTableSystems, TableSave::KeepTail, [&](TableFile file) {
        for (int n = 0; n < kMaxSystems; ++n)
            if (WriteSystemsDbRecord(file, BuildSystemsDbRecord(model_.systems[n], n)) != 0)
                return;
    });
}

int TableStore::WriteSystemsRecordInPlace(const SystemsDbRecord& record)
{
    const int n = record.systemIndex;
    const std::string path = DataFilePath(kSystemsFile);
    if (!SystemModel::IsValidSystem(n))
        return -1;
    TableFile file = OpenTableFile(path, 'w', kTableSystems);
    if (!file)
        return -1;
    const int found = SeekTableRecord(file, n);
    const int rc = found == 0 ? WriteSystemsDbRecord(file, record) : -1;
    CloseTableFile(file);
    if (found == 0)
        return rc == 0 ? 0 : -1;
    SystemRecord& system = model_.systems[n];
    NodeSlotRecord keptSlots[kNodesPerSystem];
    char keptNames[kNodesPerSystem][sizeof system.nodes[0].name];
    for (int j = 0; j < kNodesPerSystem; ++j) {
        keptSlots[j] = system.nodeSlots[j];
        std::memcpy(keptNames[j], system.nodes[j].name, sizeof keptNames[j]);
        system.nodeSlots[j].type = record.nodeTypes[j];
        CopyCut(system.nodes[j].name, RecordText(record.nodeNames[j]), 30);
    }
    const bool blackBox = model_.blackBox;
    if (SaveSystems() == 0)
        return 0;
    // Not written: the model stays as it was.
    model_.blackBox = blackBox;
    for (int j = 0; j < kNodesPerSystem; ++j) {
        system.nodeSlots[j] = keptSlots[j];
        std::memcpy(system.nodes[j].name, keptNames[j], sizeof keptNames[j]);
    }
    return -1;
}

int TableStore::LoadNodeStatus(int system)
{
    if (!SystemModel::IsValidSystem(system))
        return -2;
    const std::string path = DataFilePath(NodeStatusFileName(system));
    TableFile file = OpenTableFile(path, 'r', kTableStatus);
    if (!file) {
        if (!ExistsOrUnknown(path))
            return 1;
        NoteUnreadable(path);
        return -2;
    }
    // A missing record reads as zeros; a partial one keeps the bytes that were there.
    std::vector<NodeStatusRecord> records(kNodesPerSystem);
    if (ReadTableRecords(file, records.data(), kNodesPerSystem) < 0) {
        CloseTableFile(file);
        return -2;
    }
    for (int j = 0; j < kNodesPerSystem; ++j) {
        const NodeStatusRecord& r = records[size_t(j)];
        NodeRecord& node = model_.systems[system].nodes[j];
        CopyStatusFields(node, r);
        node.pluOffsets = {r.pluOffsets[0], r.pluOffsets[1], r.pluOffsets[2], r.pluOffsets[3]};
    }
    CloseTableFile(file);
    // Rebuilt, a cut file holds the nodes as they loaded; the next node edit saves the same.
    return CompleteLoad(path, false, false, [this, system] { return SaveNodeStatus(system); }) == 0 ? 0 : -3;
}

int TableStore::SaveNodeStatus(int system)
{
    if (!SystemModel::IsValidSystem(system))
        return -2;
    const NodeRecord* nodes = model_.systems[system].nodes;
    int rc = SaveTableFile(DataFilePath(NodeStatusFileName(system)), kTableStatus, TableSave::Replace,
                           [&](TableFile file) {
                               for (int j = 0; j < kNodesPerSystem; ++j)
                                   if (WriteNodeStatusRecord(file, BuildNodeStatusRecord(nodes[j], j)) != 0)
                                       return;
                           });
    return rc == 0 ? 0 : -2;
}

int TableStore::LoadPourTimes()
{
    auto& base = model_.basePourTimes;
    const std::string path = DataFilePath(kPourTimesFile);
    // Blocks that are not read whole, a cut one among them, are not calibrated.
    std::fill_n(&base[0][0][0], sizeof base / sizeof base[0][0][0], -1);
    return LoadStoredFile(
        path, kPourTimesFileSize,
        [&base](ByteReader& in) {
            uint8_t block[kPourTimesBlockSize];
            for (int s = 0; s < kMaxSystems; ++s)
                for (int n = 0; n < kNodesPerSystem; ++n) {
                    if (!in.ReadBytes(block, sizeof block))
                        return false;
                    DecodePourTimesBlock(block, base[s][n]);
                }
            return true;
        },
        [this] { return SavePourTimes(); });
}

int TableStore::SavePourTimes()
{
    return SaveHeldFile(DataFilePath(kPourTimesFile), true, [&](int fd) {
        uint8_t block[kPourTimesBlockSize];
        for (int s = 0; s < kMaxSystems; ++s) {
            for (int n = 0; n < kNodesPerSystem; ++n) {
                EncodePourTimesBlock(model_.basePourTimes[s][n], block);
                if (!WriteAll(fd, block, sizeof block))
                    return false;
            }
        }
        return true;
    });
}

static_assert(sizeof(SystemModel::basePourTimes) == kPourTimesFileSize);
static_assert(kPourTimesBlockButtons == size_t(kMaxOutputs));
