#pragma once
#include "platform/DateTime.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// The program's picture of every dispensing system of the current customer. Sizes are fixed at
// the maxima so that nothing here is ever allocated or resized while the program runs.
constexpr int kMaxSystems = 26;
constexpr int kNodesPerSystem = 16;   // slot 16 (index 15) is the system controller
constexpr int kWorkingNodes = 15;     // slots 1..15 hold POPs and PODs
constexpr int kMaxOutputs = 256;      // buttons of a POD, pumps of a POP
constexpr int kItemsPerButton = 5;    // a brand uses item 0, a cocktail items A..E
constexpr int kPourSizes = 3;
constexpr int kControllerIndex = 15;

// Node slot types as stored in `NodeSlotRecord::type`.
constexpr char kNodeEmpty = '0';
constexpr char kNodePod = '3';
constexpr char kNodePop = '4';
constexpr char kNodeController = '5';

struct ValveConnectRecord {
    int32_t airValve;    // pump number - 1, -1 for a brand without a pump
    int32_t pop;         // POP node index (connected POP number - 1)
    int32_t liquidValve; // solenoid number - 1
};

struct PluRecord {
    int32_t basePlu;
    int32_t subOffset;
};

struct PluOffsetsRecord {
    int32_t ps1Offset;
    int32_t ps2Offset;
    int32_t ps3Offset;
    int32_t ecrDump;
};

struct NodeSlotRecord {
    char type;      // '0' empty, '3' POD, '4' POP, '5' controller; a 0 byte reads as empty
    char status[2]; // live copy: first two characters of the controller's node table entry
    uint8_t model;  // live copy: model code selecting the node memory map; 0 unknown
};

// systems.db has room for 30 characters of a node's name, but a load keeps the first 20.
constexpr int kNodeNameKept = 20;

struct NodeRecord {
    char name[31];
    int32_t connectedPop; // POD: node number 1..15 of its POP, 0 none
    int32_t outputCount;  // buttons (POD) or pumps (POP), 0..256
    int32_t lanErrors;
    uint8_t purge;
    uint8_t podLock;
    uint8_t ecrOrPopLock;
    uint8_t shiftA;
    int32_t firstNullPump; // POP: pump count + 1; 0 when the pump count is 256
    int32_t pumpDelay;     // ms
    ValveConnectRecord valveConnects[kMaxOutputs][kItemsPerButton];
    int32_t valveConnectsRead;
    int32_t valveConnectsWritten;
    int32_t pourTimes[kMaxOutputs][kItemsPerButton][kPourSizes];
    int32_t pourTimesRead;
    int32_t pourTimesWritten;
    int32_t tallies[kMaxOutputs][kPourSizes];
    int32_t talliesRead;
    PluRecord pluTable[kMaxOutputs];
    int32_t pluTableRead;
    int32_t pluTableWritten;
    PluOffsetsRecord pluOffsets;
};

struct SystemRecord {
    char name[21];
    int32_t comPort;
    int32_t baudRate;
    uint8_t blackBoxAddress; // system index + 1 for A..H behind the Black Box, else 0
    NodeSlotRecord nodeSlots[kNodesPerSystem];
    NodeRecord nodes[kNodesPerSystem];
};

constexpr uint8_t measurementOunces = 0;
constexpr uint8_t measurementMillilitres = 1;
constexpr uint8_t measurementSystemUS = 0;
constexpr uint8_t measurementSystemImperial = 1;
constexpr int32_t viewTypeSimple = 0;
constexpr int32_t viewTypeCustomerSupport = 1;
constexpr int32_t viewTypeTechnician = 2;

// The model and the members that every subsystem shares. It is about 29 MiB: always on the
// heap (the workspace makes it with new), never copied.
struct SystemModel {
    SystemModel();
    SystemModel(const SystemModel&) = delete;
    SystemModel& operator=(const SystemModel&) = delete;

    // Taken zeroed from the system, so that the pages of tables nobody fills are never touched
    // at start-up; the constructor zeroes only storage that did not come from here.
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}
    static void* operator new[](std::size_t) = delete;
    static void operator delete[](void*) = delete;

    SystemRecord systems[kMaxSystems];     // setup copy
    SystemRecord liveSystems[kMaxSystems]; // live copy, filled from the nodes
    SystemRecord* activeSystems;           // what the pages show; set only by SetOfflineMode

    int32_t basePourTimes[kMaxSystems][kNodesPerSystem][kMaxOutputs]; // -1 or 0: not calibrated

    int32_t currentSystem = 0;
    int32_t numberOfCCPs = 0;
    int32_t comPort = 0;
    int32_t baudRate = 0;
    bool blackBox = false;
    uint8_t measurement = measurementOunces;
    uint8_t measurementSystem = measurementSystemUS;
    int32_t viewType = viewTypeSimple;
    bool autoHelper = true;
    bool wizards = true;
    TDateTime lastCalibrated = 0;
    TDateTime lastSetupChange = 0;
    TDateTime lastOnlineWrite = 0;
    TDateTime lastReadingTaken = 0;
    bool offlineMode = true;
    int32_t currentPage = 0;
    int32_t selectedPop = -1;
    int32_t selectedPod = -1;
    bool calibrating = false;
    uint8_t systemSwitchChar = 9;
    bool goToSystemSetup = false;
    int32_t dispensersSubPage = -1;
    QString customerName;
    bool readingsListChanged = false;

    // Renewed whenever a node slot of the setup copy may hold another node than before: another
    // customer or an import loaded, the node deleted or given another type, a node or system
    // copied over it, a POD imported into it. What a page keeps for a node between its fills
    // (the measurements typed on the Calibration tab) belongs to one identity.
    uint32_t nodeIdentity[kMaxSystems][kNodesPerSystem] = {};
    uint32_t NodeIdentity(int system, int node) const
    {
        return IsValidSystem(system) && node >= 0 && node < kNodesPerSystem ? nodeIdentity[system][node] : 0;
    }
    void RenewNode(int system, int node)
    {
        if (IsValidSystem(system) && node >= 0 && node < kNodesPerSystem)
            ++nodeIdentity[system][node];
    }
    void RenewSystemNodes(int system)
    {
        for (int node = 0; node < kNodesPerSystem; ++node)
            RenewNode(system, node);
    }
    void RenewAllNodes()
    {
        for (int system = 0; system < kMaxSystems; ++system)
            RenewSystemNodes(system);
    }

    // The per-node tables are usable for slot indices 0..14; slot 15 is the controller.
    static bool IsWorkingNode(int node) { return node >= 0 && node < kWorkingNodes; }
    static bool IsValidSystem(int system) { return system >= 0 && system < kMaxSystems; }
};
