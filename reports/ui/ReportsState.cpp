// The state of the report pages and the report step of a reading: report groups, report
// configurations, the report's data and printouts, and the tables as the groups grids read them.
#include "reports/ui/ReportsState.h"

#include "platform/Cp1252.h"
#include "platform/LittleEndian.h"
#include "platform/Names.h"
#include "platform/PreparedReportFile.h"
#include "platform/Progress.h"
#include "platform/ReportCsv.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/ReportPainter.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/WindowServices.h"
#include "reports/ReportAfterReading.h"
#include "reports/TakeReading.h"
#include "store/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>

namespace {

// Both LoadReportGroups and WriteReportGroups build the path from this, so they always read and
// write the same file under the data directory.
QString ReportGroupsFile(const QString& dataDir) { return dataDir + "/report_groups.db"; }

// The customer's tables as the report groups editor and the groups grids read them.
class WorkspaceReportTables : public ReportTables {
public:
    // Keeps references into the workspace, which must outlive this object; the report state owns
    // it through reportTables.
    explicit WorkspaceReportTables(Workspace& workspace) : model_(workspace.model), tables_(workspace.tables) {}

    std::vector<ButtonGroupEntry> ButtonGroups() const override
    {
        std::vector<ButtonGroupEntry> out;
        // Bounded by both the stored count and the vector's size, so a count larger than the
        // vector never reads past it.
        for (int i = 0; i < tables_.buttonGroupCount && size_t(i) < tables_.buttonGroups.size(); ++i) {
            const ButtonGroupRecord& r = tables_.buttonGroups[size_t(i)];
            out.push_back({r.id, GetTextField(reinterpret_cast<const uint8_t*>(r.name), sizeof r.name)});
        }
        return out;
    }
    void LoadSystemNodeArrays(int system) override
    {
        // Only a load that returns 0 moves loaded_; after a failed load, LoadedSystem still names
        // the last system that did load.
        if (tables_.LoadSystemNodeArrays(system) == 0)
            loaded_ = system;
    }
    int CurrentSystem() const override { return model_.currentSystem; }
    int ButtonCount(int node) const override
    {
        // A node that is not a working node has no buttons, so Button gives null for every button
        // number on it.
        if (!SystemModel::IsWorkingNode(node))
            return 0;
        // Takes the smaller of the recorded count and the vector's size, so a count of 12 over 10
        // records gives 10.
        return std::min<int>(tables_.buttonCount[node], int(tables_.buttons[node].size()));
    }
    int32_t ButtonGroupOf(int node, int button) const override
    {
        const ButtonRecord* b = Button(node, button);
        return b ? b->buttonGroup : 0;
    }
    QString PumpLabel(int node, int button) const override
    {
        const ButtonRecord* b = Button(node, button);
        if (!b)
            return QString();
        // connectedPop is 1-based and the pump label is looked up by 0-based index, so a
        // connectedPop of 3 is looked up as 2. The system is the one whose tables are loaded, not
        // necessarily the current one.
        int pop = model_.systems[LoadedSystem()].nodes[node].connectedPop - 1;
        return tables_.GetPumpLabel(pop, b->pump, b->nullPump != 0);
    }

private:
    const ButtonRecord* Button(int node, int button) const
    {
        // Buttons are numbered from 1: button 1 is element 0. Numbers outside 1..ButtonCount give
        // null, which ButtonGroupOf turns into 0 and PumpLabel turns into an empty string.
        if (button < 1 || button > ButtonCount(node))
            return nullptr;
        return &tables_.buttons[node][size_t(button - 1)];
    }
    // The tables hold the system loaded last through here, or the current one.
    int LoadedSystem() const { return SystemModel::IsValidSystem(loaded_) ? loaded_ : model_.currentSystem; }
    SystemModel& model_;
    CustomerTables& tables_;
    // Starts at -1 until a load through this object succeeds.
    int loaded_ = -1;
};

} // namespace

// An empty log path counts as success. Otherwise the step fails when the file cannot be opened for
// appending or WriteLogLine returns nonzero. Each line is the timestamp, two spaces, then the
// text.
bool AppendReadingLogLine(const QString& logPath, const QString& text)
{
    if (logPath.isEmpty())
        return true;
    QFile log(logPath);
    return log.open(QIODevice::WriteOnly | QIODevice::Append) &&
           WriteLogLine(log, FormatDateTime("mm/dd/yyyy hh:nn:ss", NowDateTime()) + "  " + text) == 0;
}

// The report step of an unattended reading prints and the groups editor reads the tables with
// no report page built, so both are made here and not by the pages.
ReportsState::ReportsState(Workspace& workspace, WindowServices& services)
    : reportTables(std::make_unique<WorkspaceReportTables>(workspace)),
      reportPrintouts(std::make_unique<ReportPrintouts>(reportData)),
      workspace_(workspace),
      services_(services)
{
}

// Defined here, where the types held by the unique_ptr members are complete.
ReportsState::~ReportsState() = default;

// ---- Report groups ------------------------------------------------------------------------------

int ReportsState::LoadReportGroups()
{
    // Clears the groups and the flag first, so nothing from an earlier load survives a failed one.
    reportGroups.Clear();
    reportGroupsUnread = false;
    const std::filesystem::path path = ReportGroupsFile(workspace_.dataDir).toStdString();
    // A result of -1 means the file could not be read; the other results pass straight back to the
    // caller.
    const int loaded = reportGroups.LoadFromFile(workspace_.tables, path);
    // One that cannot be read is told through the store, as every stored file is.
    reportGroupsUnread = loaded == -1;
    return loaded;
}

// Returns 0 when saved, -1 when the write failed, and -2 when saving is refused without touching
// the file.
int ReportsState::WriteReportGroups()
{
    // What is in memory is not the file's: saving it would replace the groups that could not be
    // read, or those a damaged file left as it was found still holds.
    if (reportGroupsUnread || workspace_.tables.SaveRefused(ReportGroupsFile(workspace_.dataDir).toStdString()))
        return -2;
    return reportGroups.SaveToFile(ReportGroupsFile(workspace_.dataDir).toStdString()) == 0 ? 0 : -1;
}

void ReportsState::SaveReportGroups()
{
    // The -2 refusal gets its own message, kept apart from a write that was tried and failed.
    switch (WriteReportGroups()) {
    case 0:
        return;
    case -2:
        ShowMessageBox(kReportGroupsUnreadText, kSaveFailedCaption, MessageButtons::Ok, MessageIcon::Warning);
        return;
    default:
        ShowMessageBox(kReportGroupsSaveFailedText, kSaveFailedCaption, MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
}

// ---- Configuration files ------------------------------------------------------------------------

QString ReportsState::ReportConfigPath(const QString& name) const
{
    // The configuration's name under the data directory, with the "rep" extension.
    return PathByExtension(workspace_.dataDir, name, "rep");
}

int ReportsState::SaveReportConfiguration(const QString& path)
{
    // Encodes the path in the local file-name encoding, as the file functions take it.
    const std::string file = QFile::encodeName(path).toStdString();
    if (SaveReportConfigurationFile(workspace_.tables, file, reportConfig, reportButtonGroupNames,
                                    reportReportGroupNames) == 0)
        return 0;
    // The failure is shown here, so callers only need the -1 result.
    ShowMessageBox(SaveFailedText(workspace_.tables, file, kReportSetupSaveFailedText,
                                  "The report setup was not saved.\r\n\r\n"),
                   kSaveFailedCaption, MessageButtons::Ok, MessageIcon::Warning);
    return -1;
}

int ReportsState::LoadReportConfiguration(const QString& path)
{
    // Returns the loader's result unchanged; ReportAfterReading treats -1 as not loaded and -2 as
    // loaded only in part.
    return LoadReportConfigurationFile(workspace_.tables, QFile::encodeName(path).toStdString(), reportConfig,
                                       reportButtonGroupNames, reportReportGroupNames);
}

void ReportsState::TellReportConfigurationNotLoaded(const QString& path) const
{
    // Warns only when the file is gone; a file that exists but did not load is left to its caller.
    if (QFileInfo::exists(path))
        return;
    ShowMessageBox("The report configuration file " + QDir::toNativeSeparators(path) +
                       " is not there any more; the configuration shown is the one loaded before.",
                   "Error reading file!", MessageButtons::Ok, MessageIcon::Warning);
}

// ---- Building the report ------------------------------------------------------------------------

std::vector<QString> ReportsState::TickedReadings() const
{
    // tickedReadings is an optional callback set from outside; unset, the list is empty, which
    // NothingToInclude treats as nothing to include.
    return tickedReadings ? tickedReadings() : std::vector<QString>();
}

ReportSources ReportsState::CurrentReportSources() const
{
    ReportSources s;
    s.buttonGroupNames = reportButtonGroupNames;
    s.reportGroupNames = reportReportGroupNames;
    // The sources point into this object and the workspace, so they are valid only while both
    // live.
    s.reportGroups = &reportGroups;
    s.buttonGroupTable = &workspace_.tables.buttonGroups;
    s.activeSystems = workspace_.model.activeSystems;
    return s;
}

void ReportsState::AssembleCompositeReport()
{
    const SystemModel& model = workspace_.model;
    ReportPrintouts& p = *reportPrintouts;
    // For version "x" and build "y" this gives "x (build y)".
    p.version = workspace_.versionText + " (build " + workspace_.buildText + ")";
    p.customerName = model.customerName;
    p.measurementSystem = model.measurementSystem;
    p.activeSystems = model.activeSystems;
    p.numberOfCCPs = model.numberOfCCPs;
    p.AssembleCompositeReport();
}

bool ReportsState::PrepareReportDocument(report::PreparedDocument& doc, QString* error)
{
    // Makes the same report as the preview, without progress, into a document.
    return report::PrepareInto(doc, [this](report::PageSink& sink, QString* e) { return PrepareReport(sink, e); },
                               error);
}

bool ReportsState::PrepareReport(report::PageSink& sink, QString* error, Progress* progress)
{
    // The data's hold on the progress ends with this run, however it ends.
    struct Steps {
        ReportData& data;
        Steps(ReportData& d, Progress* p) : data(d) { data.progress = p; }
        ~Steps() { data.progress = nullptr; }
    } steps(reportData, progress);
    // The report data is rebuilt from the configuration and the ticked readings on every run,
    // before the printouts are assembled.
    PrepareReportData(reportData, reportConfig, CurrentReportSources(), TickedReadings(), workspace_.exeDir);
    AssembleCompositeReport();
    report::FontMeasurer measurer;
    report::PrepareOptions options;
    options.measurer = &measurer;
    options.progress = progress;
    if (progress)
        progress->Begin("Preparing the report", "Page");
    return reportPrintouts->Prepare(sink, options, error);
}

std::shared_ptr<report::PreparedPages> ReportsState::PrepareReportPages(QString* error, Progress* progress)
{
    auto pages = std::make_shared<report::PreparedPages>(workspace_.dataDir.toStdString());
    // Gives null when preparing fails, so callers test the pointer.
    return PrepareReport(*pages, error, progress) ? pages : nullptr;
}

std::shared_ptr<report::PreparedPages> ReportsState::PrepareReportPages(QWidget* window, const QString& caption)
{
    QString error;
    std::shared_ptr<report::PreparedPages> pages;
    bool cancelled = false;
    {
        WindowProgress progress(window, caption);
        pages = PrepareReportPages(&error, &progress);
        cancelled = progress.Cancelled();
    }
    // A run the user stopped is not reported as a failure.
    if (!pages && !cancelled)
        TellPrepareFailure(error, caption);
    return pages;
}

void ReportsState::TellPrepareFailure(const QString& error, const QString& caption) const
{
    // Says nothing when there is no error text or the composite report holds no reports.
    if (!error.isEmpty() && !reportPrintouts->frCompositeReport1.reports.empty())
        ShowMessageBox(error, caption, MessageButtons::Ok, MessageIcon::Warning);
}

bool ReportsState::RefreshEmbeddedPreview(report::ReportPreview* view)
{
    // The user stopped the preview of this change: the other previews it asks for are not made.
    if (change_ && change_->cancelled)
        return false;
    // Marks the preview as busy for the whole call; ViewReport returns at once while it is set.
    ReportsBusy busy(reportPreviewBusy);
    bool cancelled = false;
    {
        WindowProgress progress(services_.Window(), "Preview");
        // On a failure that was not stopped, the view is cleared rather than left showing the old
        // pages.
        if (auto pages = PrepareReportPages(nullptr, &progress))
            view->setPages(std::move(pages));
        else if (!(cancelled = progress.Cancelled()))
            view->clear();
    }
    // Returns true even when preparing failed; false means the user stopped this preview or an
    // earlier one of the same change.
    if (!cancelled)
        return true;
    // The first stopped preview marks the change, so the later previews it would ask for return at
    // once.
    if (change_) {
        change_->cancelled = true;
        if (change_->before) {
            // What the preview still shows is what the page shows again.
            RestoreInputs(*change_->before);
            return false;
        }
    }
    // Without a snapshot there is nothing to go back to, so the view is emptied.
    view->clear();
    return false;
}

ReportsState::ReportInputs ReportsState::CurrentInputs() const
{
    // A snapshot of everything a preview depends on, so a stopped preview can put it back.
    return {reportConfig, reportConfigName, reportButtonGroupNames, reportReportGroupNames, TickedReadings()};
}

void ReportsState::RestoreInputs(const ReportInputs& inputs)
{
    reportConfig = inputs.config;
    reportConfigName = inputs.configName;
    reportButtonGroupNames = inputs.buttonGroupNames;
    reportReportGroupNames = inputs.reportGroupNames;
    // Both callbacks are set from outside: tickReadings puts the ticks back, and each entry in
    // showInputs lets a page redisplay the restored values.
    if (tickReadings)
        tickReadings(inputs.tickedReadings);
    for (const auto& show : showInputs)
        show();
}

// outer_ is true only when no change is active. A nested PreviewChange does nothing, so only the
// outermost one creates the change, records the snapshot, and resets it.
ReportsState::PreviewChange::PreviewChange(ReportsState& state, bool undo) : state_(state), outer_(!state.change_)
{
    if (!outer_)
        return;
    state_.change_.emplace();
    if (undo)
        state_.change_->before = state_.CurrentInputs();
}

ReportsState::PreviewChange::~PreviewChange()
{
    if (outer_)
        state_.change_.reset();
}

bool ReportsState::NothingToInclude() const
{
    // With readings ticked, the report has something when Include All is set or any group name is
    // chosen. With no readings ticked, there is nothing to show, so this returns false and no
    // message appears.
    if (TickedReadings().empty() || reportConfig.includeAllGroups || !reportButtonGroupNames.Empty() ||
        !reportReportGroupNames.Empty())
        return false;
    // Checks every system and POD pair, both counted from 1.
    for (int s = 1; s <= kReportConfigSystems; ++s)
        for (int p = 1; p <= kReportConfigPods; ++p)
            if (reportConfig.PodSelected(s, p))
                return false;
    ShowMessageBox("Select the PODs or groups to include, or tick Include All.", "Create a Report",
                   MessageButtons::Ok, MessageIcon::Information);
    return true;
}

void ReportsState::ViewReport(QWidget* window)
{
    // A second request while a preview is being made is dropped without a message.
    if (reportPreviewBusy || NothingToInclude())
        return;
    ReportsBusy busy(reportPreviewBusy);
    if (auto pages = PrepareReportPages(window, "Preview"))
        report::ShowReportPreviewWindow(std::move(pages), window, true, "Preview");
}

// ---- The report after a reading -----------------------------------------------------------------

bool ReportsState::ReportAfterReading(const QString& setupName, const QString& readingPath,
                                      const ReadingFileHeaderRecord& header, ReadingSetupRecord& w, bool silent,
                                      const QString& logPath)
{
    // Puts the current system's tables back after a load for another system; each early return
    // calls it.
    auto reloadTables = [this] {
        if (reportTables)
            reportTables->LoadSystemNodeArrays(workspace_.model.currentSystem);
    };
    // A line the log will not take fails the step; unattended, stderr is all the run can still
    // tell it on.
    auto log = [&](const QString& text) {
        if (AppendReadingLogLine(logPath, text))
            return;
        // A log line that could not be written also marks the step failed, even when the report
        // itself went out.
        reportStepFailed = true;
        if (silent)
            std::fprintf(stderr, "corvane: %s\n", qPrintable(text));
    };
    // Whatever fails is in the reading's log; an interactive run also shows it.
    auto fail = [&](const QString& text, bool box = true) {
        reportStepFailed = true;
        log(text);
        if (box && !silent)
            ShowMessageBox(text, "Report", MessageButtons::Ok, MessageIcon::Warning);
    };
    // The configuration name is stored in the reading setup in CP1252.
    const QString configName = FromCp1252(w.ReportConfigName());
    if (configName.isEmpty()) {
        reloadTables();
        if (!silent)
            ShowMessageBox("Warning: There is no report type selected for this reading!",
                           "WARNING: Reading has no report type!", MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
    // The name comes from a file that travels between customers: it must stay a file name.
    const int loaded = IsSafeFileName(configName) ? LoadReportConfiguration(ReportConfigPath(configName)) : -1;
    // Unattended, what the store could not read whole is the reading's log's to tell.
    if (silent)
        for (const QString& line : TakeLoadedFileLines(workspace_.tables))
            log(line);
    // An unsafe name also ends here, because it is given -1 without being loaded.
    if (loaded == -1) {
        // Only a safe name becomes the current configuration name, so an unsafe one is never used
        // as a path later.
        if (IsSafeFileName(configName))
            reportConfigName = configName;
        reloadTables();
        // No box from fail here, because the fuller warning below takes its place.
        fail("Report type \"" + configName + "\" could not be loaded.", false);
        if (!silent)
            ShowMessageBox("Warning: The report type selected for this reading no longer exists or there was an error "
                           "reading the report configuration.\r\n\r\nAs a result it could not be determined if a "
                           "report should be printed and/or data exported.",
                           "WARNING: Report type for this reading is invalid!", MessageButtons::Ok,
                           MessageIcon::Warning);
        return false;
    }
    reportConfigName = configName;
    // The report goes on with the names read: its log says what it lacks.
    if (loaded == -2)
        log("Report type \"" + configName + "\" ends inside its list of group names; the names after that point "
            "are missing from the report.");

    // The report data starts empty, with the options of the configuration just loaded.
    reportData.Clear();
    reportData.sampleData = 0;
    reportData.SetOptions(reportConfig);
    const TDateTime t = header.readingTime;
    // Whether a report is due depends on the configuration's period and day, the reading's time,
    // and the last report's time.
    const bool due = ReportIsDue(reportConfig.printPeriod, reportConfig.printDay, t, w.lastReportTime);
    if (due) {
        reportData.AddReading(readingPath);
        // For the daily to monthly periods, the earlier readings WalkBackReadings finds for the
        // period are added to this one.
        if (reportConfig.printPeriod >= printDaily && reportConfig.printPeriod <= printMonthly)
            for (const QString& path : WalkBackReadings(workspace_.dataDir, setupName, readingPath, header, w))
                reportData.AddReading(path);
    }
    // The reading time is stored whether or not a report is due.
    w.lastReadingTime = t;

    if (due) {
        // An interactive run shows how far each piece of the report's work has come, and lets
        // the user stop it; an unattended one has no window to show it in.
        bool cancelled = false;
        // Resets cancelled on each call, so it always tells about the last piece of work. A silent
        // run passes a null progress and can never be stopped.
        auto withProgress = [&](const std::function<bool(Progress*)>& work) {
            cancelled = false;
            if (silent)
                return work(nullptr);
            WindowProgress progress(services_.Window(), "Report");
            const bool done = work(&progress);
            cancelled = progress.Cancelled();
            return done;
        };
        withProgress([&](Progress* progress) {
            reportData.progress = progress;
            reportData.Build(CurrentReportSources());
            reportData.progress = nullptr;
            return true;
        });
        // Building cannot fail, so only the user's stop can leave the report unbuilt.
        const bool built = !cancelled;
        AssembleCompositeReport();
        report::FontMeasurer measurer;
        report::PrepareOptions options;
        options.measurer = &measurer;
        // A report that cannot be prepared is neither printed nor exported, and says why. The
        // pages go out as they are prepared, but for the print dialog, which needs them all.
        bool prepared = true;
        // The same producer serves the print and the export; each run sets prepared, which
        // preparedOrSay reads afterwards.
        const report::PageProducer produce = [&](report::PageSink& sink, QString* error) {
            if (options.progress)
                options.progress->Begin("Preparing the report", "Page");
            prepared = reportPrintouts->Prepare(sink, options, error);
            return prepared;
        };
        // When preparing failed, this reports that failure and returns false, so the caller does
        // not also report a print or export failure.
        auto preparedOrSay = [&](const QString& error) {
            if (!prepared)
                fail("ERROR: The report could not be prepared: " + error);
            return prepared;
        };
        const int status = header.status;
        // An unattended run prints and exports whatever the reading's status; an interactive one
        // only does so for status 0.
        if ((silent || status == 0) && !built) {
            log("The report was stopped while its readings were read: it is neither printed nor exported.");
        } else if (silent || status == 0) {
            if (w.autoPrint) {
                QString error;
                report::PrintOutcome outcome = report::PrintOutcome::Failed;
                if (silent) {
                    // Unattended, pages are printed as they are prepared; the interactive path
                    // prepares them all first, as the print dialog needs.
                    outcome = services_.PrintAsPrepared(produce, &error);
                } else {
                    report::PreparedPages pages(workspace_.dataDir.toStdString());
                    const bool made = withProgress([&](Progress* progress) {
                        options.progress = progress;
                        const bool done = produce(pages, &error);
                        options.progress = nullptr;
                        return done;
                    });
                    // Stopped before its print dialog, the print is left as that dialog's Cancel leaves it.
                    if (cancelled) {
                        outcome = report::PrintOutcome::Cancelled;
                        log("The report was stopped while it was prepared: it is not printed.");
                    } else if (made) {
                        outcome = services_.Print(pages, true, &error);
                    }
                }
                // A print dialog closed either way ends the period; a printer that failed does not.
                if (outcome != report::PrintOutcome::Failed)
                    w.lastReportTime = t;
                else if (preparedOrSay(error))
                    fail("The report could not be printed: " + error);
            }
            if (reportConfig.autoExport) {
                bool fellBack = false;
                // When the configured folder cannot be used, fellBack is set and the folder
                // returned is the one used instead.
                const QString folder = ReportExportFolder(reportConfig, workspace_.dataDir, &fellBack);
                if (fellBack)
                    log("The export folder \"" + QString::fromUtf8(reportConfig.ExportDirectory()) +
                        "\" is not usable here; the report is exported into " + folder + ".");
                // Creates the folder and any missing parent folders.
                QDir().mkpath(folder);
                const QString path =
                    QDir(folder).filePath(ReportCsvFileName(reportConfigName, silent ? NowDateTime() : t));
                QString error;
                // The print may have left prepared false; without this reset, a good export would
                // still say the report could not be prepared.
                prepared = true;
                const bool exported = withProgress([&](Progress* progress) {
                    options.progress = progress;
                    const bool done = report::ExportCsvFile(path.toStdString(), produce, &error);
                    options.progress = nullptr;
                    return done;
                });
                if (cancelled)
                    log("The export was stopped: no file is written.");
                else if (!exported && preparedOrSay(error))
                    fail(error);
            }
        } else if (status == 2 || status == 3) {
            // Status 2 means systems were offline and status 3 means nodes were offline. Status 1
            // shows no message, and neither does an unattended run, since it takes the first
            // branch.
            ShowMessageBox("An error occured while attempting to read tallies for reading: " + setupName +
                               "!\r\n\r\nError:\r\n" +
                               (status == 2 ? "Some systems were offline when the reading was taken."
                                            : "Some nodes were offline when the reading was taken."),
                           "Error #" + QString::number(status), MessageButtons::Ok, MessageIcon::Warning);
        } else if (status != 1) {
            ShowMessageBox("Error #" + QString::number(status) + " occured while attempting to read tallies for reading: "
                               + setupName + "!",
                           "Error #" + QString::number(status), MessageButtons::Ok, MessageIcon::Warning);
        }
    }

    // Over the existing file only, never creating one; a failed write leaves it whole.
    const QString setupPath = PathByExtension(workspace_.dataDir, setupName, "red");
    if (QFileInfo::exists(setupPath) && !SaveReadingSetupFile(workspace_.tables, setupPath, w)) {
        const QString line = "ERROR: The reading setup could not be saved; the times of this reading are not stored.";
        // No box is shown; the failure goes to the log and to reportStepFailed.
        fail(SaveFailedText(workspace_.tables, QFile::encodeName(setupPath).toStdString(), line, line + " "), false);
    }
    // Returns true once a configuration has loaded, even when printing, exporting or saving
    // failed; those failures show through reportStepFailed.
    return true;
}

bool ReportsState::ReportAfterReading(ReadingOutcome& outcome)
{
    // The reading's log carries the reading file's name; the run has closed it by now.
    QString logPath = outcome.readingFilePath;
    // "run.cvd" logs to "run.log". Any other name gets an empty log path, with which
    // AppendReadingLogLine writes nothing and reports success.
    if (logPath.endsWith(".cvd", Qt::CaseInsensitive))
        logPath = logPath.left(logPath.size() - 4) + ".log";
    else
        logPath.clear();
    return ReportAfterReading(outcome.setupName, outcome.readingFilePath, outcome.header, outcome.setup,
                              outcome.silent, logPath);
}
