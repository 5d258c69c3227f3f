#pragma once
// The bulk commands of the Online page without their window: the loop that visits every
// system with a chosen node, opens its link, reads its status and works on its chosen PODs;
// what it skips and why; the pour-time pattern; and the default calibration bases of a
// station-information write.
#include "link/NodeSelection.h"
#include "store/CustomerTables.h"
#include "store/SystemModel.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// What the loop asks of the window around it.
class BulkLoopHost {
public:
    virtual ~BulkLoopHost() = default;
    virtual void CloseCommLink() = 0;
    virtual int OpenCommLink(int32_t port, int32_t baudRate) = 0; // 0: open
    // The link is open: the setup error texts go and the worker is waited for; false when it
    // never became ready.
    virtual bool LinkUp() = 0;
    virtual int32_t RunCommOperation(int32_t system, int32_t node, int32_t first, int32_t count, uint32_t ops) = 0;
    // The system's per-node tables: CustomerTables::LoadSystemNodeArrays's result.
    [[nodiscard]] virtual int LoadSystemNodeArrays(int system) = 0;
    virtual void ShowStatusText(const QString& text) = 0;
    // True when the link is to stay closed at the end (the user has asked for the Setup tab).
    virtual bool KeepLinkClosed() = 0;
};

struct BulkLoopOptions {
    bool loadNodeTables = true;    // the per-POD steps use the system's buttons and recipes
    bool requireValidPop = true;   // the steps send a station image, which needs the POD's POP
    bool stopOnPodFailure = false; // the first POD whose step fails ends the loop
};

// What the steps for one POD say besides their result.
struct BulkPodNote {
    QString skipped; // with result 0: why nothing was done
    QString remark;  // something the user is to know of a POD that was done
};

// The steps for one POD, with the current system, the selected POD and the selected POP (-1
// when the POD has no valid POP) set. The result of its transfers: 0, or the first failure
// (1000, a cancel, ends the loop).
using BulkPodStep = std::function<int32_t(int system, int pod, BulkPodNote& note)>;

enum class BulkMiss {
    linkNotOpened, // the whole system
    statusNotRead, // the whole system
    notAnswering,  // chosen, but not a POD on the line
    noValidPop,
    failed,
    noted,
};

struct BulkLoopEntry {
    int system = 0;
    int node = -1; // -1: the whole system
    BulkMiss miss = BulkMiss::failed;
    int32_t result = 0;
    QString note;
};

struct BulkLoopReport {
    std::vector<BulkLoopEntry> missed;  // in the order met
    std::vector<BulkLoopEntry> remarks; // PODs done, with their remark
    int podsDone = 0;
    bool cancelled = false;
    bool stopped = false;
};

constexpr uint32_t kBulkStatusRead = 0x2003; // switch system, read status, read node status

// The POD's connected POP in the setup copy as a node index when it names a POP slot, else -1.
int ValidConnectedPop(const SystemModel& model, int system, int pod);
QString NoValidPopStatusText(int pod);

// Visits the systems with a chosen node in order. Afterwards the current system, selected POD
// and selected POP are what they were, the current system's tables are loaded again, its
// image is rebuilt, closingSteps run, and the current system's link is open again with its
// status read (unless the host keeps it closed). A cancel ends the loop, never that end.
BulkLoopReport RunBulkLoop(SystemModel& model, CustomerTables& tables, BulkLoopHost& host,
                           const NodeSelection& selection, const BulkLoopOptions& options,
                           const BulkPodStep& perPod, const std::function<void()>& closingSteps);

// The lines of what the loop did not do, under `heading`, then the remarks on PODs that were
// done; empty when all was done without a remark or the user cancelled.
QString BulkLoopSummaryText(const BulkLoopReport& report, const QString& heading);
// "1 POD", "2 PODs".
QString PodCountText(int pods);
// The status bar's word for a run that reached every POD chosen: `done` with %1 the PODs done
// ("Station information written to %1."). Empty for a run that was cancelled, stopped or missed
// a POD, which the run's own box or status text tells of.
QString BulkLoopDoneText(const BulkLoopReport& report, const QString& done);

// ---- Pour-time pattern ------------------------------------------------------------------------
// Items A..E by pour sizes 1..3; an empty cell is not filled.
struct PourTimePattern {
    bool filled[kItemsPerButton][kPourSizes] = {};
    int32_t value[kItemsPerButton][kPourSizes] = {};
};
constexpr int32_t kPatternMaxTime = 65535; // a pour time is one 16-bit word on the wire

// text(item, size) gives the cell's text; a cell that is not a number counts as 0.
PourTimePattern PatternFromCells(const std::function<QString(int item, int size)>& text);
bool PatternIsEmpty(const PourTimePattern& pattern);
// Bits 1, 2, 4 leave pour sizes 1, 2, 3 out and 8 sends item A only, when only item A has
// cells; 0 sends all items and sizes.
uint8_t PatternWordSelect(const PourTimePattern& pattern);
// A typed cell: empty, or a whole number 0..65535.
bool PatternCellValid(const QString& text);
// The 0-based buttons first..last written to a POD of `buttonCount` buttons, from the 0-based
// start and end of the edits; false when the POD has no button in that range.
bool PatternButtonRange(int start, int end, int buttonCount, int& first, int& last);
// Puts the pattern into `target` for buttons first..last. A cell left empty: with
// `emptyKeepsValue` (Live Data Mode, where target is the live copy) it keeps target's value;
// otherwise (target is the image) an empty cell of a whole pattern counts as 0, and the words of
// item A that the write sends but the pattern leaves out (the middle size when only size 2 is
// left out) keep the image's.
void ApplyPattern(const PourTimePattern& pattern, uint8_t wordSelect, int first, int last, NodeRecord& target,
                  bool emptyKeepsValue);
// True when the write sends a word whose cell is empty: in Live Data Mode the POD's own words
// are read first, so that they go back as they were.
bool PatternSendsEmptyCells(const PourTimePattern& pattern, uint8_t wordSelect);
// After a pattern write that succeeded: the size-1 time written becomes the calibration base
// of every brand button of the range. A pattern that leaves size 1 out changes no base.
void TakePatternBases(SystemModel& model, const CustomerTables& tables, int system, int pod, int first, int last,
                      const NodeRecord& written, uint8_t wordSelect);

// ---- Station information -----------------------------------------------------------------
// Every button of the POD (current system) with a valid pour style that is not calibrated gets
// the uncalibrated time of its size-1 amount as its base.
void GiveDefaultBases(SystemModel& model, const CustomerTables& tables, int system, int pod);
