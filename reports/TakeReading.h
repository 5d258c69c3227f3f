#pragma once
// Taking a reading without a window: the reading file, its log, the tallies of every included
// POD and the reset pass. What needs the link, a message box or the report step is asked of a
// ReadingHost, which the reading runner implements and the tests replace.
#include "reports/ReadingFiles.h"
#include "store/CustomerTables.h"
#include "store/SystemModel.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>

// Results of TakeReading that are no reading status.
constexpr int kReadingFileNotCreated = -1;
constexpr int kReadingHeaderNotWritten = -2;
constexpr int kReadingRecordNotWritten = -3;
constexpr int kReadingFinalHeaderNotWritten = -20;

extern const char* const kReadingNotOnDiskText;

constexpr int32_t readingComplete = 0;
constexpr int32_t readingPodFailed = 1;
constexpr int32_t readingSystemUnreachable = 2;
constexpr int32_t readingPodOffline = 3;
constexpr int32_t readingInProgress = 10;
constexpr int32_t readingSetupMissing = 11;
constexpr int32_t readingNothingRead = 20;
constexpr int32_t readingButtonMismatch = 40;

// Which PODs of which systems a run has read; the reset pass clears exactly these.
struct ReadingWorkState {
    uint8_t nodeRead[kMaxSystems][kNodesPerSystem] = {};
    uint8_t systemRead[kMaxSystems] = {};
    bool anyRead = false;
    bool notOnDisk = false; // the reading could not be synced to disk, so nothing was reset
    bool resetFailed = false; // the reset pass left tallies of a read POD uncleared
    bool logFailed = false; // a line of the reading's log could not be written
    QString logPath; // the run's log, for the lines written after the run has closed it
    void Clear() { *this = ReadingWorkState{}; }
};

// What the report step after a reading works on.
struct ReadingOutcome {
    QString setupName;
    QString readingFilePath;
    ReadingFileHeaderRecord header;
    ReadingSetupRecord setup; // the working copy read at the start
    bool silent = false;
};

class ReadingHost {
public:
    virtual ~ReadingHost() = default;
    virtual TDateTime Now() = 0;
    virtual int OpenCommLink(int32_t port, int32_t baudRate) = 0;
    // Why the last OpenCommLink failed, in the words of the systems panel; empty when nothing
    // more than its result is known.
    virtual QString LinkOpenCause() { return {}; }
    virtual void CloseCommLink() = 0;
    // After a successful open: the link-failure marks are cleared and the thread is ready.
    virtual void LinkReady() = 0;
    virtual int RunCommOperation(int32_t system, int32_t node, int32_t firstRecord, int32_t recordCount,
                                 uint32_t ops) = 0;
    // Only called when the run is not silent. warning: the warning icon, else none.
    virtual void ShowBox(const QString& text, const QString& caption, bool warning) = 0;
    // The report step; the run's last step follows it in every case.
    virtual void ReportStep(ReadingOutcome& outcome) = 0;
    virtual void ReadingTaken() = 0; // "Last Reading Taken" stamped; the date labels refresh
    // Lines raised before the run that belong in its log, written after its first two lines.
    virtual QStringList EarlierLogLines() { return {}; }
    // Before any tally is cleared: the reading file (open as fd, new in folder) is on the disk.
    [[nodiscard]] virtual bool SyncToDisk(int fd, const QString& folder);
};

// Writes text and CR LF and flushes them; -1 without writing when the log is not open, -2 when
// the line did not reach the file whole.
[[nodiscard]] int WriteLogLine(QFile& log, const QString& text);

// The log of a scheduled reading of setup `name` that was never taken, in `dataDir` under the name
// its reading would have had at `when`: its first two lines and `why`. Its path; empty when it
// could not be written.
[[nodiscard]] QString WriteReadingNotTakenLog(const QString& dataDir, const QString& name, TDateTime when,
                                              const QString& why);

// The whole road of one reading of setup `name` from `dataDir`. Returns the final status, or a
// negative file error.
[[nodiscard]] int TakeReadingRun(SystemModel& model, CustomerTables& tables, const QString& dataDir, ReadingHost& host,
                   ReadingWorkState& state, const QString& name, bool silent);

// The records of one read POD, for node k of system s, in file order. recordsBefore is the
// number of records written for earlier PODs of the same file. Invalid cocktails are named in
// invalidCocktails (button numbers 1..256).
std::vector<ReadingButtonRecord> BuildPodRecords(const SystemModel& model, const CustomerTables& tables,
                                                 const ReadingSetupRecord& setup, int s, int k,
                                                 int32_t recordsBefore, std::vector<int>* invalidCocktails);
