#pragma once
// The rows of the systems grid and how they go back into the setup copy, without a window.
#include "store/SystemModel.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

constexpr int kMaxComPort = 128;
constexpr int kBlackBoxSystems = 8; // systems A..H can share a port through the Black Box
constexpr int kDefaultBaudRate = 2400;
constexpr int kDefaultCcpNode = 16;

// Port n (1..128) is present when present[n - 1] is 1; any other number is absent.
using ComPortPresence = std::array<uint8_t, kMaxComPort>;
bool IsComPortPresent(const ComPortPresence& present, int port);
// Marks the ports of the system's port list; clears every other entry first.
void FillComPortPresence(ComPortPresence& present, const QString& iniFile, const QString& sysTtyDir = "/sys/class/tty");

// "COM<n>", with " *" behind the number of a port this machine has not got.
QString ComPortText(int port, const ComPortPresence& present);

// The entries of the serial port drop-down: ports 1..128 when absent ports may be chosen, else
// the present ports and the absent ones that some row already holds.
struct ComPortChoice {
    QString text;
    int port;
};
std::vector<ComPortChoice> ComPortChoices(const ComPortPresence& present, bool allowAbsent,
                                          const std::vector<int>& portsInUse);

// One row of the grid as it shows system `index`.
struct SystemsGridRow {
    QString name;    // column 1
    QString ccpNode; // column 2
    int port = 1;    // column 3's object
    QString baud;    // column 4
    bool blackBox = false; // column 5, rows of systems A..H only
};
QString SystemRowLabel(int index); // column 0: "System A"..
SystemsGridRow SystemRowFromModel(const SystemRecord& system);
// The 1-based slot of the first controller, 16 when there is none.
int ControllerNodeNumber(const SystemRecord& system);

// A number typed into a cell: `fallback` when the text is not a decimal number.
int CellNumber(const QString& text, int fallback);
// The name as stored: CP1252, at most 20 characters.
std::string SystemNameBytes(const QString& name);

// Whether the row shows something else than the stored system, compared field by field in the
// order the panel has always used.
bool SystemRowDiffers(const SystemsGridRow& row, const SystemRecord& system, int index);
// Stores the row into the system: name, the controller slot (a slot named by the CCP number
// becomes the controller, named after the system; an older controller slot becomes empty),
// port, baud rate and Black Box address. Nothing else of a node changes.
void StoreSystemRow(const SystemsGridRow& row, SystemRecord& system, int index);

// What StoreSystemRow changes in a system, kept beforehand so that a row not saved can be put
// back.
struct StoredSystemRow {
    char name[sizeof SystemRecord::name] = {};
    int32_t comPort = 0, baudRate = 0;
    uint8_t blackBoxAddress = 0;
    NodeSlotRecord nodeSlots[kNodesPerSystem] = {};
    struct {
        char name[sizeof NodeRecord::name];
    } nodes[kNodesPerSystem] = {};
};
StoredSystemRow KeepSystemRow(const SystemRecord& system);
void PutBackSystemRow(const StoredSystemRow& kept, SystemRecord& system);

// The Black Box boxes always form an unbroken run from system A: ticking one ticks those above
// it, unticking one unticks those below it. `ticks` holds one entry per row with a box.
void KeepBlackBoxRun(std::vector<bool>& ticks, int changed);
