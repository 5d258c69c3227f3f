/*
 * Converts between one row of the systems grid and a system record of the setup copy, and builds
 * the serial port choices the grid offers. A presence table is filled once from the machine's port
 * list and then read by the port text and drop-down functions. SystemRowFromModel fills a row from
 * a record, SystemRowDiffers compares an edited row against it, and StoreSystemRow writes the row
 * back. KeepSystemRow and PutBackSystemRow copy exactly the members StoreSystemRow changes, so a
 * store taken before a save that fails can be undone. KeepBlackBoxRun keeps the Black Box ticks of
 * the grid in one unbroken run.
 */
#include "setup/SystemsGrid.h"

#include "platform/Cp1252.h"
#include "platform/SerialPort.h"
#include "store/TableRecords.h"

#include <algorithm>
#include <cstring>

bool IsComPortPresent(const ComPortPresence& present, int port)
{
    // The range check comes before indexing with port - 1, so port 0, a negative port or one above
    // 128 reads as absent.
    return port >= 1 && port <= kMaxComPort && present[port - 1] == 1;
}

void FillComPortPresence(ComPortPresence& present, const QString& iniFile, const QString& sysTtyDir)
{
    // Cleared first, so a port marked by an earlier fill and no longer listed does not stay
    // present.
    present.fill(0);
    ComPortList* list = OpenComPortList(iniFile, sysTtyDir);
    char name[7];
    while (NextComPort(list, name)) {
        bool ok = false;
        // Skips the first three characters of the name: "COM12" leaves "12", so port 12 is marked.
        // Text that is not a number, or a number outside 1..128, marks nothing.
        const int n = QString::fromLatin1(name + 3).toInt(&ok);
        if (ok && n >= 1 && n <= kMaxComPort)
            present[n - 1] = 1;
    }
    CloseComPortList(list);
}

QString ComPortText(int port, const ComPortPresence& present)
{
    // Port 5 when absent reads "COM5 *"; when present, "COM5".
    return QStringLiteral("COM%1").arg(port) + (IsComPortPresent(present, port) ? QString() : QStringLiteral(" *"));
}

std::vector<ComPortChoice> ComPortChoices(const ComPortPresence& present, bool allowAbsent,
                                          const std::vector<int>& portsInUse)
{
    std::vector<ComPortChoice> choices;
    for (int n = 1; n <= kMaxComPort; ++n) {
        // A port some row already holds stays in the list even when absent, so that row still
        // finds its own entry in the drop-down.
        const bool inUse = std::find(portsInUse.begin(), portsInUse.end(), n) != portsInUse.end();
        if (allowAbsent || IsComPortPresent(present, n) || inUse)
            choices.push_back({ComPortText(n, present), n});
    }
    return choices;
}

// Index 0 gives "System A", index 2 gives "System C".
QString SystemRowLabel(int index) { return QStringLiteral("System %1").arg(QChar('A' + index)); }

int ControllerNodeNumber(const SystemRecord& system)
{
    // The first controller wins: a controller in slot index 3 gives node 4.
    for (int k = 0; k < kNodesPerSystem; ++k)
        if (system.nodeSlots[k].type == kNodeController)
            return k + 1;
    return kDefaultCcpNode;
}

SystemsGridRow SystemRowFromModel(const SystemRecord& system)
{
    SystemsGridRow row;
    row.name = FromCp1252(RecordText(system.name));
    row.ccpNode = QString::number(ControllerNodeNumber(system));
    // A stored port below 1 is shown as port 1.
    row.port = std::max(system.comPort, 1);
    row.baud = QString::number(system.baudRate);
    // Any non-zero address ticks the box.
    row.blackBox = system.blackBoxAddress != 0;
    return row;
}

int CellNumber(const QString& text, int fallback)
{
    bool ok = false;
    // Trimmed, so " 2400 " reads 2400. Base 10, so "0x10" or an empty cell gives the fallback.
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? n : fallback;
}

// substr counts bytes, and CP1252 has one byte per character.
std::string SystemNameBytes(const QString& name) { return ToCp1252(name).substr(0, 20); }

namespace {
// A text member of the model holds its width and a terminating NUL.
template <size_t N>
void SetModelText(char (&to)[N], std::string_view text)
{
    // N - 1 keeps room for the NUL, so longer text is cut. The memset clears every byte after the
    // text, so no tail of an older, longer text stays behind.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(to, text.data(), n);
    std::memset(to + n, 0, N - n);
}

// The slot the CCP number names; a number outside 1..16 means the last slot.
int ControllerSlot(const SystemsGridRow& row)
{
    // "16" names slot 15. Text that is not a number counts as 16, so it also names slot 15. "0" or
    // "20" falls outside 0..15 and gives kControllerIndex.
    const int slot = CellNumber(row.ccpNode, kDefaultCcpNode) - 1;
    return slot >= 0 && slot < kNodesPerSystem ? slot : kControllerIndex;
}
} // namespace

bool SystemRowDiffers(const SystemsGridRow& row, const SystemRecord& system, int index)
{
    if (ToCp1252(row.name) != RecordText(system.name))
        return true;
    // Only the slot the row names is checked; a controller in some other slot is not counted as a
    // difference here.
    if (system.nodeSlots[ControllerSlot(row)].type != kNodeController)
        return true;
    if (row.port != system.comPort)
        return true;
    // A baud cell that is not a number compares as 2400.
    if (CellNumber(row.baud, kDefaultBaudRate) != system.baudRate)
        return true;
    // The Black Box column counts only for the first eight rows; a tick on any later row is never
    // compared.
    return index < kBlackBoxSystems && row.blackBox != (system.blackBoxAddress != 0);
}

void StoreSystemRow(const SystemsGridRow& row, SystemRecord& system, int index)
{
    // The same cut bytes go into the system name and into the controller node's name.
    const std::string name = SystemNameBytes(row.name);
    SetModelText(system.name, name);
    const int controller = ControllerSlot(row);
    for (int k = 0; k < kNodesPerSystem; ++k) {
        if (k == controller) {
            system.nodeSlots[k].type = kNodeController;
            // With an empty name, the controller is named after the row label: index 1 gives
            // "System B".
            SetModelText(system.nodes[k].name, name.empty() ? ToCp1252(SystemRowLabel(index)) : name);
        } else if (system.nodeSlots[k].type == kNodeController) {
            // After the loop, the named slot is the only controller slot.
            system.nodeSlots[k].type = kNodeEmpty;
        }
    }
    system.comPort = std::max(row.port, 1);
    system.baudRate = CellNumber(row.baud, kDefaultBaudRate);
    // The address is the row index plus one: system C ticked stores 3. Rows from index 8 on always
    // store 0.
    system.blackBoxAddress = index < kBlackBoxSystems && row.blackBox ? uint8_t(index + 1) : 0;
}

namespace {
// The members StoreSystemRow changes, from a system or a kept row to the other.
template <class To, class From>
void CopyRowFields(To& to, const From& from)
{
    // The whole fixed arrays are copied, NUL padding included, so putting a row back restores the
    // bytes exactly.
    std::memcpy(to.name, from.name, sizeof to.name);
    to.comPort = from.comPort;
    to.baudRate = from.baudRate;
    to.blackBoxAddress = from.blackBoxAddress;
    for (int k = 0; k < kNodesPerSystem; ++k) {
        // The whole slot record is copied, not just its type.
        to.nodeSlots[k] = from.nodeSlots[k];
        std::memcpy(to.nodes[k].name, from.nodes[k].name, sizeof to.nodes[k].name);
    }
}
} // namespace

StoredSystemRow KeepSystemRow(const SystemRecord& system)
{
    StoredSystemRow kept;
    CopyRowFields(kept, system);
    return kept;
}

void PutBackSystemRow(const StoredSystemRow& kept, SystemRecord& system) { CopyRowFields(system, kept); }

void KeepBlackBoxRun(std::vector<bool>& ticks, int changed)
{
    // An index outside the vector changes nothing.
    if (changed < 0 || changed >= int(ticks.size()))
        return;
    // With four boxes, ticking box 2 ticks boxes 0..2; unticking box 1 then unticks boxes 2 and 3
    // and leaves box 0 ticked.
    if (ticks[size_t(changed)])
        std::fill(ticks.begin(), ticks.begin() + changed, true);
    else
        std::fill(ticks.begin() + changed + 1, ticks.end(), false);
}
