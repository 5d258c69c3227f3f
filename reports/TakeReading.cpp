/*
 * Takes one reading: it creates a log and a reading file named after the reading setup and the
 * host's clock, and writes a provisional header. It reads each included system's POD tallies over
 * the host's link, appends one record per usable button, may clear the read tallies once the file
 * is on disk, then rewrites the header with the final status. ReadingRun holds one run's files and
 * progress, ReadingHost supplies boxes, link, clock and the report step, and ReadingWorkState
 * carries what the caller sees afterwards. BuildPodRecords makes one POD's records, with cocktails
 * pointing at brand records by their number in the file.
 */
#include "reports/TakeReading.h"

#include "platform/Cp1252.h"
#include "platform/Names.h"
#include "platform/SafeSave.h"
#include "reports/ReportFiles.h"
#include "link/CommRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>

const char* const kReadingNotOnDiskText = "ERROR: The reading could not be saved to disk. Tallies not cleared!";

bool ReadingHost::SyncToDisk(int fd, const QString& folder) { return ::SyncToDisk(fd, folder.toStdString()); }

// Writes one CP1252 line ending in CRLF and flushes it. The result is -1 when the log is not open,
// -2 when the write comes up short or the flush fails, and 0 otherwise.
int WriteLogLine(QFile& log, const QString& text)
{
    if (!log.isOpen())
        return -1;
    std::string bytes = ToCp1252(text);
    bytes += "\r\n";
    if (log.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !log.flush())
        return -2;
    return 0;
}

namespace {

// Switches to a system and reads its status; the run does this before tallies are read or cleared
// on that system.
constexpr uint32_t kSystemStatusOps = commOpSwitchSystem | commOpReadNodeStatus | commOpReadStatus;

// 0 gives "A", 1 gives "B".
QString Letter(int s) { return QString(QChar('A' + s)); }

// popNumber counts from 1. The button's nullPump flag picks whether its pump counts against the
// POP's plain or null pump count, so with 8 pumps, pump 0 or pump 9 fails.
bool PumpValid(const CustomerTables& tables, int popNumber, const ButtonRecord& b)
{
    if (popNumber < 1 || popNumber > kWorkingNodes)
        return false;
    const int pop = popNumber - 1;
    const int32_t count = b.nullPump == 0 ? tables.pumpCount[pop] : tables.nullPumpCount[pop];
    return b.pump >= 1 && b.pump <= count;
}

// An id outside 1..recipeMaxId[k] is refused before the lookup; an id in range may still find no
// record and give null.
const RecipeRecord* ValidRecipe(const CustomerTables& tables, int k, int32_t recipe)
{
    if (recipe < 1 || recipe > tables.recipeMaxId[k])
        return nullptr;
    return FindById(tables.recipeById[k], recipe);
}

// The index is bounded by the chosen list's length, not by the table's count, so it always falls
// inside the vector.
const PumpRecord* PumpOf(const CustomerTables& tables, int pop, const ButtonRecord& b)
{
    const std::vector<PumpRecord>& list = b.nullPump == 0 ? tables.pumps[pop] : tables.nullPumps[pop];
    return b.pump >= 1 && size_t(b.pump) <= list.size() ? &list[size_t(b.pump) - 1] : nullptr;
}

} // namespace

// Records are made only for the first count buttons, where count is the least of live outputs, the
// table's count and the buttons held, clamped to 0..kMaxOutputs. Two passes are needed because a
// cocktail may name a brand button later on the POD, so every record's place must be known before
// any record is built.
std::vector<ReadingButtonRecord> BuildPodRecords(const SystemModel& model, const CustomerTables& tables,
                                                 const ReadingSetupRecord& setup, int s, int k,
                                                 int32_t recordsBefore, std::vector<int>* invalidCocktails)
{
    std::vector<ReadingButtonRecord> out;
    const NodeRecord& setupNode = model.systems[s].nodes[k];
    const NodeRecord& liveNode = model.liveSystems[s].nodes[k];
    const std::vector<ButtonRecord>& buttons = tables.buttons[k];
    const int tableCount = std::min<int>(tables.buttonCount[k], int(buttons.size()));
    const int count = std::clamp<int>(std::min(liveNode.outputCount, tableCount), 0, kMaxOutputs);

    // First pass: which buttons give a record, and the record number each one gets.
    std::vector<uint8_t> valid(size_t(count), 0), brand(size_t(count), 0);
    std::vector<int32_t> recordIndex(size_t(count), 0);
    int32_t written = 0;
    for (int i = 0; i < count; ++i) {
        const ButtonRecord& b = buttons[size_t(i)];
        // A positive pour style with a valid pump is a brand, and a negative style with a valid
        // recipe is a cocktail. A zero style, or a brand with a bad pump, gives no record and,
        // unlike a bad cocktail, is not reported.
        if (b.pourStyle > 0 && PumpValid(tables, setupNode.connectedPop, b)) {
            valid[size_t(i)] = brand[size_t(i)] = 1;
        } else if (b.pourStyle < 0) {
            if (ValidRecipe(tables, k, b.recipe))
                valid[size_t(i)] = 1;
            else if (invalidCocktails)
                invalidCocktails->push_back(i + 1);
        }
        // Valid buttons are numbered from 0 in button order; valid buttons 1, 3 and 4 get 0, 1 and
        // 2.
        if (valid[size_t(i)])
            recordIndex[size_t(i)] = written++;
    }

    for (int i = 0; i < count; ++i) {
        if (!valid[size_t(i)])
            continue;
        const ButtonRecord& b = buttons[size_t(i)];
        ReadingButtonRecord r;
        r.system = s + 1;
        r.pod = k + 1;
        r.button = i + 1;
        for (int p = 0; p < kPourSizes; ++p)
            r.pours[p] = liveNode.tallies[i][p];
        // A group id that is out of range or not found prints as "None".
        const ButtonGroupRecord* group =
            b.buttonGroup >= 1 && b.buttonGroup <= tables.buttonGroupMaxId ? FindById(tables.buttonGroupById, b.buttonGroup)
                                                                           : nullptr;
        r.SetButtonGroupName(group ? RecordText(group->name) : std::string_view("None"));
        // Prices come from the setup's price shift and the button's price style; when there is no
        // such price, the record keeps the values it already had.
        if (const PriceRecord* price = tables.FindPrice(setup.priceShiftId, b.priceStyle))
            for (int p = 0; p < 3; ++p)
                r.prices[p] = price->prices[p];
        if (brand[size_t(i)]) {
            const int pop = setupNode.connectedPop - 1;
            r.SetItemName(ToCp1252(tables.GetPumpLabel(pop, b.pump, b.nullPump != 0)));
            if (const PourStyleRecord* style = FindById(tables.pourStyleById, b.pourStyle))
                for (int p = 0; p < 3; ++p)
                    r.amounts[0][p] = style->amounts[p];
            if (const PumpRecord* pump = PumpOf(tables, pop, b)) {
                r.bottleSize = pump->bottleSize;
                // Cost per unit of the bottle, so a cost of 20 over a size of 25 gives 0.8; a zero
                // or negative size gives 0 instead of a division.
                r.costPerUnit = pump->bottleSize > 0 ? pump->bottleCost / pump->bottleSize : 0.0f;
            }
        } else {
            // This is never null: a button that is valid but not a brand passed ValidRecipe in the
            // first pass with this same id.
            const RecipeRecord* recipe = ValidRecipe(tables, k, b.recipe);
            r.isCocktail = 1;
            r.SetItemName(RecordText(recipe->name));
            for (int n = 0; n < kItemsPerButton; ++n) {
                // An ingredient points only at a record this POD really wrote for a brand.
                const int32_t ingredient = recipe->ingredientButtons[n];
                if (ingredient < 1 || ingredient > count || !brand[size_t(ingredient) - 1])
                    continue;
                // File record numbers count from 1 across every POD, so with 10 records before
                // this POD and a recordIndex of 2 the ingredient points at record 13. A skipped
                // slot keeps its default number and amounts.
                r.ingredientRecords[n] = recordsBefore + 1 + recordIndex[size_t(ingredient) - 1];
                for (int p = 0; p < 3; ++p)
                    r.amounts[n][p] = recipe->amounts[n][p];
            }
        }
        out.push_back(r);
    }
    return out;
}

namespace {

// One reading from start to end. TakeReadingRun builds it and runs it once, and its members hold
// the run's files, its progress and what to tell at the end.
class ReadingRun {
public:
    ReadingRun(SystemModel& model, CustomerTables& tables, const QString& dataDir, ReadingHost& host,
               ReadingWorkState& state, const QString& name, bool silent)
        : model_(model), tables_(tables), dataDir_(dataDir), host_(host), state_(state), name_(name),
          silent_(silent)
    {
    }

    int Run();

private:
    int TakeIt();
    // The reading goes on without its log: its file is what holds the tallies. The run only
    // remembers the first failure, which it tells at its end.
    void Log(const QString& text)
    {
        // Until the header is on disk every line is also kept, so that NoReadingKept can echo them
        // to stderr after it has cut the log back.
        if (!headerWritten_)
            linesBeforeHeader_ << text;
        if (WriteLogLine(log_, text) != 0)
            LogFailed();
    }
    void LogFailed()
    {
        // Only the first failure's error text is kept, because state_.logFailed stops later
        // failures from overwriting it.
        if (state_.logFailed)
            return;
        state_.logFailed = true;
        logError_ = log_.errorString();
    }
    void TellLogFailure();
    // A port's refusal is told in the words the systems panel gives it, after the run's own text.
    QString WithCause(const QString& text, const QString& separator) const
    {
        return openCause_.isEmpty() ? text : text + separator + openCause_;
    }
    // After a failed OpenCommLink of system s: the reason, and its line for the final box.
    void NoteOpenFailure(int s);
    void Box(const QString& text, const QString& caption, bool warning)
    {
        if (!silent_)
            host_.ShowBox(text, caption, warning);
    }
    // A system whose tables cannot all be read is named in the log; their loaders tell why.
    void LoadSystemTables(int s)
    {
        if (tables_.LoadSystemNodeArrays(s) != 0)
            Log("WARNING: Not every setup file of system " + QString(QChar('A' + s)) + " could be read.");
    }
    // The run's end, after its log is closed: what the reload could not read is the window's to
    // tell, or unattended stderr's.
    void ReloadCurrentSystem()
    {
        // Reading loads each included system's tables into the shared tables, and this loads the
        // current system's tables back. Only an unattended run prints what could not be read.
        if (tables_.LoadSystemNodeArrays(model_.currentSystem) != 0 && silent_)
            for (const QString& line : TakeLoadedFileLines(tables_))
                std::fprintf(stderr, "corvane: %s\n", qPrintable(line));
    }
    // An unattended run has no one to show a box: what the loaders could not read or repaired,
    // at the start or for this reading, goes into its log.
    void LogRepairedFiles()
    {
        if (silent_)
            for (const QString& line : TakeLoadedFileLines(tables_))
                Log(line);
    }
    void LoadSystemForReading(int s)
    {
        LoadSystemTables(s);
        LogRepairedFiles();
    }
    bool WriteHeader();
    // A system counts when it is ticked on its own or when all systems is set.
    bool Included(int s) const { return setup_.systems[s] != 0 || setup_.allSystems != 0; }
    // Closes the link and both files after a file error; the result is the error.
    int FileError(int code, const QString& boxText, const QString& logText);
    // After a header that could not be written: the run leaves no file behind it.
    int NoReadingKept();
    // False when a record write failed (the run then ends with -3).
    bool ReadSystem(int s);
    void ResetSystem(int s);

    SystemModel& model_;
    CustomerTables& tables_;
    QString dataDir_;
    ReadingHost& host_;
    ReadingWorkState& state_;
    QString name_;
    bool silent_;

    ReadingFileHeaderRecord header_;
    ReadingSetupRecord setup_;
    QFile log_;
    QString logError_;
    qint64 logSizeBefore_ = 0; // what an earlier reading of the same minute wrote to the log
    bool headerWritten_ = false;
    QStringList linesBeforeHeader_; // what this run has logged while it holds no reading yet
    QFile file_;
    int32_t recordsWritten_ = 0;
    QString openCause_;          // of the last port that would not open
    QStringList openFailures_;   // every port that would not open, with its reason
};

void ReadingRun::NoteOpenFailure(int s)
{
    // The cause stays in openCause_ so that the log line ReadSystem writes next can carry it
    // through WithCause. The failure also joins the list shown when no reading is kept.
    openCause_ = host_.LinkOpenCause();
    openFailures_ << WithCause("System " + Letter(s) + " could not open COM" + QString::number(model_.systems[s].comPort) + "!",
                               "  ");
}

void ReadingRun::TellLogFailure()
{
    // This runs once the run has ended, so a failure is told only once: on stderr when unattended,
    // in a box otherwise.
    if (!state_.logFailed)
        return;
    const QString path = QDir::toNativeSeparators(log_.fileName());
    if (silent_) {
        std::fprintf(stderr, "corvane: the log %s of this reading could not be written: %s\n", qPrintable(path),
                     qPrintable(logError_));
        return;
    }
    host_.ShowBox("The log of this reading could not be written:\r\n" + path + "\r\n" + logError_ +
                      "\r\n\r\nWhat the reading did is not recorded there.",
                  "Error writing reading log!", true);
}

bool ReadingRun::WriteHeader()
{
    uint8_t bytes[ReadingFileHeaderRecord::kSize];
    header_.Encode(bytes);
    // Seeks to 0 each time. The first call leaves the position just after the header, where
    // records are appended, and the last call rewrites the header in place with the final status.
    return file_.seek(0) && file_.write(reinterpret_cast<const char*>(bytes), qint64(sizeof bytes)) == qint64(sizeof bytes) &&
           file_.flush();
}

int ReadingRun::FileError(int code, const QString& boxText, const QString& logText)
{
    // The reading file is closed first and the log last, so the log still takes the error line.
    file_.close();
    Box(boxText, QString("Error #(%1)").arg(code), true);
    Log(logText);
    log_.close();
    return code;
}

int ReadingRun::NoReadingKept()
{
    const QString logText = "ERROR: An error occurred while attempting to save header data!";
    QString text = "Error #(-2) occured while attempting to save header data for reading: " + name_ +
                   "!\r\n\r\nNo tallies were read and no reading was kept.";
    // The file holds no reading, so the readings list would show it as a failed one with no
    // date; the log goes back to what it held before this run, and its lines are said here.
    file_.close();
    // A remove that fails is added to the message rather than stopping it.
    if (!file_.remove())
        text += "\r\n\r\nThe empty file " + QDir::toNativeSeparators(file_.fileName()) + " could not be removed.";
    log_.close();
    const QString logPath = log_.fileName();
    // If an earlier log of the same minute exists, it is cut back to its size before this run;
    // otherwise the log is removed. A log that is already gone counts as put back.
    const bool logBack = logSizeBefore_ > 0 ? QFile::resize(logPath, logSizeBefore_)
                                            : QFile::remove(logPath) || !QFileInfo::exists(logPath);
    if (logBack) {
        // Clearing logFailed stops TellLogFailure from reporting a log this run no longer has.
        state_.logPath.clear();
        state_.logFailed = false;
    } else {
        text += "\r\n\r\nThe log " + QDir::toNativeSeparators(logPath) + " could not be put back as it was before.";
    }
    if (silent_) {
        // stderr is all an unattended run has without its log.
        linesBeforeHeader_ << logText;
        for (const QString& line : std::as_const(linesBeforeHeader_))
            std::fprintf(stderr, "corvane: %s\n", qPrintable(line));
        // The double line breaks become spaces so that the message stays on one stderr line.
        std::fprintf(stderr, "corvane: %s\n", qPrintable(QString(text).replace("\r\n\r\n", " ")));
    } else {
        host_.ShowBox(text, "Error #(-2)", true);
    }
    return kReadingHeaderNotWritten;
}

int ReadingRun::Run()
{
    const int result = TakeIt();
    TellLogFailure();
    return result;
}

int ReadingRun::TakeIt()
{
    // This check comes before state_.Clear and readingsListChanged, so an unsafe name changes
    // neither of them.
    if (!IsSafeFileName(name_)) {
        // Nothing outside the data directory is touched for a name that could leave it.
        if (silent_)
            std::fprintf(stderr, "corvane: %s\n", qPrintable(UnsafeNameMessage(name_)));
        else
            host_.ShowBox(UnsafeNameMessage(name_), "Error #(-1)", true);
        return kReadingFileNotCreated;
    }
    model_.readingsListChanged = true;
    state_.Clear();
    header_.Clear();
    // One clock value names the file and the log and also stamps the header, so all three agree.
    header_.readingTime = host_.Now();
    header_.status = readingInProgress;
    header_.SetSetupName(ToCp1252(name_));

    const QDir dir(dataDir_);
    const QString stem = name_ + ReadingTimeSuffix(header_.readingTime);
    const QString readingPath = dir.filePath(stem + ".cvd");
    // Appending: a second reading in the same minute adds to the log instead of replacing it.
    log_.setFileName(dir.filePath(stem + ".log"));
    state_.logPath = log_.fileName();
    // The size is taken before opening; it is 0 for a new log, and it is what NoReadingKept cuts
    // back to.
    logSizeBefore_ = QFileInfo(log_.fileName()).size();
    // A log that cannot be opened is noted only once. Later Log calls still collect lines before
    // the header, and their writes fail quietly because LogFailed returns early.
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Append))
        LogFailed();
    Log("Data directory: " + dataDir_);
    Log("Reading Configuration: " + name_);
    for (const QString& line : host_.EarlierLogLines())
        Log(line);
    LogRepairedFiles();

    const int setupRead = ReadReadingSetupFile(tables_, PathByExtension(dataDir_, name_, "red"), setup_);
    LogRepairedFiles();
    // Both missing cases set readingSetupMissing, and the final status keeps it.
    if (setupRead == kReadingSetupFileNotOpened || setupRead == kReadingSetupFileMissing) {
        header_.status = readingSetupMissing;
        Log("ERROR: Unable to open reading configuration file!");
    } else if (setupRead < 0) {
        // A setup cut short reads as the empty setup, which includes nothing; the log says why.
        Log("ERROR: The reading configuration file could not be read whole; the reading includes nothing!");
    }
    // The header takes the setup as setup_ holds it after the read, whatever the read's result.
    header_.setup = setup_;

    const QString createBox = "Error #(-1) occured while attempting to create a file to save reading data for reading: " +
                              name_ + "!";
    file_.setFileName(readingPath);
    // Never over an earlier reading: with the tallies reset, its data would be gone for good.
    if (QFileInfo::exists(readingPath)) {
        Log("ERROR: A reading of this name already exists and is kept: " + stem + ".cvd");
        return FileError(kReadingFileNotCreated, createBox, "ERROR: Unable to create a file to save reading data!");
    }
    if (!file_.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return FileError(kReadingFileNotCreated, createBox, "ERROR: Unable to create a file to save reading data!");
    if (!WriteHeader())
        return NoReadingKept();
    // From here on, lines are no longer kept for stderr.
    headerWritten_ = true;
    linesBeforeHeader_.clear();

    Log("Start reading tallies...");
    // numberOfCCPs is clamped so that a bad count can neither go negative nor index past
    // kMaxSystems.
    const int systemCount = std::clamp<int>(model_.numberOfCCPs, 0, kMaxSystems);
    for (int s = 0; s < systemCount; ++s) {
        // Only a failed record write stops the loop. The file is kept with the records already
        // written and with the header written at the start.
        if (!ReadSystem(s)) {
            file_.close();
            Box("Error #(-3) occured while attempting to save reading data for reading: " + name_ + "!", "Error #(-3)",
                true);
            Log("ERROR: An error occurred while attempting to save reading data!");
            log_.close();
            host_.CloseCommLink();
            ReloadCurrentSystem();
            return kReadingRecordNotWritten;
        }
    }
    Log("Reading of tallies finished.");

    if (setup_.resetTallies) {
        if (state_.anyRead) {
            // Cleared tallies are gone from the PODs: the reading must outlast a power cut first.
            if (!file_.flush() || !host_.SyncToDisk(file_.handle(), dataDir_)) {
                state_.notOnDisk = true;
                Log(kReadingNotOnDiskText);
                Box("The reading could not be saved to disk.\r\n\r\nNo tallies were cleared, so that the reading "
                    "is not lost.",
                    "Error resetting tallies!", true);
            } else {
                // Only systems whose tallies were read are cleared, and only after the file has
                // reached the disk.
                for (int s = 0; s < systemCount; ++s)
                    if (state_.systemRead[s] && Included(s))
                        ResetSystem(s);
            }
        } else {
            Log("'Reset tallies' was selected, however due to errors, no tallies were reset!");
        }
    }

    host_.CloseCommLink();
    // Only an untouched in-progress status is replaced. Any problem status set during the run
    // stays in the header, and when several were set, the last one wins.
    if (header_.status == readingInProgress)
        header_.status = state_.anyRead ? readingComplete : readingNothingRead;
    if (!WriteHeader()) {
        int code = FileError(kReadingFinalHeaderNotWritten,
                             "Error #(-20) occured while attempting to save header data for reading: " + name_ + "!",
                             "An error occured while attempting to save header data!");
        ReloadCurrentSystem();
        return code;
    }
    file_.close();
    log_.close();

    if (!state_.anyRead) {
        // An interactive run always deletes an empty reading. An unattended run keeps it when its
        // status names a failure, so that the failed reading stays on disk.
        if (!(silent_ && header_.status != readingNothingRead)) {
            QFile::remove(readingPath);
            // A port that would not open is no missing setup, even where "all systems" made it
            // no failure of the reading.
            const QString ports = openFailures_.isEmpty() ? QString() : "\r\n\r\n" + openFailures_.join("\r\n");
            if (header_.status == readingNothingRead && openFailures_.isEmpty())
                Box("You need to go to Setup and set up your system first.\r\nNo database data found and no reading stored!",
                    "No reading stored!", false);
            else
                Box("Could not communicate with system(s).\r\n\r\nNo tallies were collected and no reading was stored!" +
                        ports,
                    "No reading stored!", false);
        }
    } else {
        ReadingOutcome outcome;
        outcome.setupName = name_;
        outcome.readingFilePath = readingPath;
        outcome.header = header_;
        outcome.setup = setup_;
        outcome.silent = silent_;
        // A setup without a usable report configuration still took its reading: it is stamped.
        host_.ReportStep(outcome);
    }

    ReloadCurrentSystem();
    // This is set on every path that reaches here, whether or not tallies were read.
    model_.lastReadingTaken = host_.Now();
    host_.ReadingTaken();
    return header_.status;
}

bool ReadingRun::ReadSystem(int s)
{
    const QString X = Letter(s);
    const bool all = setup_.allSystems != 0;
    if (!Included(s)) {
        Log("System " + X + "... not included in reading -- skipped.");
        return true;
    }
    // This system's tables are loaded and the link is reopened for its own port and baud rate
    // before any operation.
    LoadSystemForReading(s);
    host_.CloseCommLink();
    const SystemRecord& sys = model_.systems[s];
    if (host_.OpenCommLink(sys.comPort, sys.baudRate) != 0) {
        NoteOpenFailure(s);
        host_.CloseCommLink();
        Log(WithCause("System " + X + " could not open COM" + QString::number(sys.comPort) + "!  Skipped!", "  "));
        // With all systems set, a port that will not open is expected for systems that do not
        // exist, so neither a status nor a box marks it.
        if (!all) {
            header_.status = readingSystemUnreachable;
            Box(WithCause("System " + X + " could not open COM" + QString::number(sys.comPort) +
                              "!\r\nThis system will be skipped.",
                          "\r\n\r\n"),
                "Error opening com port", false);
        }
        return true;
    }
    host_.LinkReady();
    if (host_.RunCommOperation(s, 0, 0, 0, kSystemStatusOps) != 0) {
        if (all) {
            Log("System " + X + " was not responding/does not appear to exist on the live system (note all systems are "
                                "attempted since 'all systems' was checked.  So this may not be an error.");
        } else {
            header_.status = readingSystemUnreachable;
            Log("System " + X + " was not responding/does not appear to exist on the live system!  Skipped!");
        }
        return true;
    }

    for (int k = 0; k < kWorkingNodes; ++k) {
        // With all systems set, every node is tried; otherwise only the nodes ticked in the setup
        // are tried.
        if (!all && !setup_.pods[s][k])
            continue;
        const QString node = "System " + X + " Node #" + QString::number(k + 1) + "...";
        // The configured slot must be a POD, and then the live slot must also be a POD and report
        // outputs.
        if (model_.systems[s].nodeSlots[k].type != kNodePod) {
            Log(node + " node was checked, but it is not a POD on live system!  Skipped!");
            continue;
        }
        const NodeRecord& live = model_.liveSystems[s].nodes[k];
        if (model_.liveSystems[s].nodeSlots[k].type != kNodePod || live.outputCount == 0) {
            header_.status = readingPodOffline;
            Log(node + " Node offline.  Tallies NOT READ.");
            continue;
        }
        const int32_t tableCount = tables_.buttonCount[k];
        if (tableCount <= 0) {
            Log(node + " node was checked, but there are no buttons on this POD.  Skipped!");
            continue;
        }
        // Tallies are requested for the table's button count.
        if (host_.RunCommOperation(s, k, 0, tableCount, commOpReadTallies) != 0) {
            header_.status = readingPodFailed;
            Log(node + " node was checked, but communications while reading tallies failed!  Skipped!");
            continue;
        }
        Log(node + " Tallies read succesfully.");
        std::vector<int> invalidCocktails;
        std::vector<ReadingButtonRecord> records =
            BuildPodRecords(model_, tables_, setup_, s, k, recordsWritten_, &invalidCocktails);
        for (int b : invalidCocktails)
            Log("  Button #" + QString::number(b) + " Invalid cocktail.  Skipped!");
        uint8_t bytes[ReadingButtonRecord::kSize];
        // Each record is flushed as it is written. recordsWritten_ counts every POD's records, so
        // the next BuildPodRecords call numbers its cross references after them.
        for (const ReadingButtonRecord& r : records) {
            r.Encode(bytes);
            if (file_.write(reinterpret_cast<const char*>(bytes), qint64(sizeof bytes)) != qint64(sizeof bytes) ||
                !file_.flush())
                return false;
            ++recordsWritten_;
        }
        state_.nodeRead[s][k] = 1;
        state_.systemRead[s] = 1;
        state_.anyRead = true;
        // This catches fewer live outputs than table buttons: with 24 buttons and 20 outputs, only
        // 20 buttons get records and the status becomes readingButtonMismatch.
        const int32_t readCount = std::min(live.outputCount, tableCount);
        if (readCount < tableCount) {
            header_.status = readingButtonMismatch;
            Log("System " + X + " Node #" + QString::number(k + 1) + "... The number of buttons in the database (" +
                QString::number(tableCount) + ") does not match the number of buttons read (" +
                QString::number(readCount) + "), this may cause problems with the data!");
        }
    }
    return true;
}

void ReadingRun::ResetSystem(int s)
{
    const QString X = Letter(s);
    LoadSystemForReading(s);
    // The link still points at the last system read, so it is reopened for this one.
    host_.CloseCommLink();
    const SystemRecord& sys = model_.systems[s];
    if (host_.OpenCommLink(sys.comPort, sys.baudRate) != 0) {
        openCause_ = host_.LinkOpenCause();
        host_.CloseCommLink();
        state_.resetFailed = true;
        Log(WithCause("System " + X + " could not open COM" + QString::number(sys.comPort) + "!  Tallies not reset!", "  "));
        if (!setup_.allSystems)
            Box(WithCause("System " + X + " could not open COM" + QString::number(sys.comPort) +
                              "!\r\nThis system will not have tallies reset.",
                          "\r\n\r\n"),
                "Error opening com port", false);
        return;
    }
    host_.LinkReady();
    if (host_.RunCommOperation(s, 0, 0, 0, kSystemStatusOps) != 0) {
        state_.resetFailed = true;
        Box("An error occured while attempting to read device status.\r\n\r\nUnable to reset tallies!\r\nYou will need "
            "to manually reset the tallies in the \"Online\" section.\r\n\r\nNOTE: The reading information was read "
            "successfully and will still be stored.",
            "Error resetting tallies!", true);
        Log("System " + X +
            " Failed to switch to system so that tallies could be reset.  No tallies for this system were cleared!");
        return;
    }
    for (int k = 0; k < kWorkingNodes; ++k) {
        // Only nodes whose tallies reached the file are cleared, using this system's button count
        // as just reloaded.
        if (!state_.nodeRead[s][k] || model_.systems[s].nodeSlots[k].type != kNodePod || tables_.buttonCount[k] <= 0)
            continue;
        if (host_.RunCommOperation(s, k, 0, tables_.buttonCount[k], commOpClearTallies) != 0) {
            state_.resetFailed = true;
            Box("An error occured while attempting to reset tallies.\r\n\r\nUnable to reset tallies!\r\nYou will need to "
                "manually reset the tallies in the \"Online\" section.\r\n\r\nNOTE: The reading information was read "
                "successfully and will still be stored.",
                "Error resetting tallies!", true);
            Log("System " + X + " Node #" + QString::number(k + 1) +
                " Failed while attempting to reset tallies!  Tallies not cleared!");
        }
    }
}

} // namespace

// Each call builds a fresh ReadingRun, so nothing carries over between readings except what state
// and model hold.
int TakeReadingRun(SystemModel& model, CustomerTables& tables, const QString& dataDir, ReadingHost& host,
                   ReadingWorkState& state, const QString& name, bool silent)
{
    ReadingRun run(model, tables, dataDir, host, state, name, silent);
    return run.Run();
}

QString WriteReadingNotTakenLog(const QString& dataDir, const QString& name, TDateTime when, const QString& why)
{
    // Returns the log's path, or an empty string for an unsafe name, a missing directory, or an
    // open or write failure; lines written before a failure stay in the log.
    if (!IsSafeFileName(name) || !QFileInfo(dataDir).isDir())
        return {};
    // Appending, as a reading's log is: a reading of the same minute keeps its lines.
    QFile log(QDir(dataDir).filePath(name + ReadingTimeSuffix(when) + ".log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return {};
    for (const QString& line : {"Data directory: " + dataDir, "Reading Configuration: " + name, why})
        if (WriteLogLine(log, line) != 0)
            return {};
    return log.fileName();
}
