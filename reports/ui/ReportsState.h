#pragma once
// What the two report pages and the report step of a reading share: the report groups, the
// report configuration being shown and edited, the report data and its printouts. It needs no
// page, so that an unattended reading reports without building one.
#include "reports/ReportConfig.h"
#include "reports/ReportData.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroups.h"
#include "reports/ReportPrintouts.h"
#include "reports/ui/ReportStep.h"
#include "reports/ui/ReportTables.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Progress;
class QWidget;
class Workspace;
class WindowServices;
struct ReadingFileHeaderRecord;
struct ReadingSetupRecord;
namespace report {
struct PreparedDocument;
class PageSink;
class PreparedPages;
class ReportPreview;
} // namespace report

// Sets a flag for as long as it lives, however the handler is left (a nested modal loop, an
// early return), so that a flag left set can never freeze the report pages.
class ReportsBusy {
public:
    explicit ReportsBusy(bool& flag) : flag_(flag) { flag_ = true; }
    ~ReportsBusy() { flag_ = false; }
    ReportsBusy(const ReportsBusy&) = delete;
    ReportsBusy& operator=(const ReportsBusy&) = delete;

private:
    bool& flag_;
};

// Appends a time-stamped line to the log of a reading whose run has closed it; false when the log
// would not take it. A run without a log has nothing to append to (true).
[[nodiscard]] bool AppendReadingLogLine(const QString& logPath, const QString& text);

class ReportsState : public ReportStep {
public:
    ReportsState(Workspace& workspace, WindowServices& services);
    ~ReportsState() override;
    ReportsState(const ReportsState&) = delete;
    ReportsState& operator=(const ReportsState&) = delete;

    // Report groups.
    ReportGroups reportGroups{};
    bool reportGroupsUnread = false; // report_groups.db is there but could not be read: never saved over
    std::unique_ptr<ReportTables> reportTables{}; // the editor's and grids' view of the tables
    // ReportGroups::LoadFromFile's result, the collection cleared first.
    [[nodiscard]] int LoadReportGroups();
    // Writes report_groups.db: 0, -1 when it could not be written, -2 when it is refused because
    // the file could not be read. The file is as it was after a failure.
    [[nodiscard]] int WriteReportGroups();
    // The same, with a warning box on a failure (none in an unattended run).
    void SaveReportGroups();

    // The report configuration the pages show and edit.
    ReportConfigRecord reportConfig = DefaultReportConfig();
    QString reportConfigName{};
    ReportNameList reportButtonGroupNames{};
    ReportNameList reportReportGroupNames{};
    bool reportControlsBusy = false; // a handler of the report pages runs
    bool loadingReportConfig = false;
    bool reportPreviewBusy = false;
    QString ReportConfigPath(const QString& name) const;
    // 0, or -1 when the file was not written (then a warning box, and the file is as it was).
    [[nodiscard]] int SaveReportConfiguration(const QString& path);
    // LoadReportConfigurationFile's result; a file that could not be read whole is told through
    // the store.
    [[nodiscard]] int LoadReportConfiguration(const QString& path);
    // After a load of a configuration chosen from a list that gave a result other than 0: the
    // box for one whose file has gone since (the store has told any other), and the one in
    // memory stays.
    void TellReportConfigurationNotLoaded(const QString& path) const;

    // The report over the readings ticked on the Create a Report page; no page, no readings.
    ReportData reportData{};
    std::unique_ptr<ReportPrintouts> reportPrintouts{};
    std::function<std::vector<QString>()> tickedReadings{};
    std::vector<QString> TickedReadings() const;
    ReportSources CurrentReportSources() const;
    void AssembleCompositeReport();
    // PrepareReportData over the ticked readings, then the composite prepared; false when empty.
    bool PrepareReportDocument(report::PreparedDocument& doc, QString* error = nullptr);
    // The same into a sink that takes the pages as they are finished. With a progress, reading
    // the readings and preparing the pages are its stages; a cancel gives false.
    bool PrepareReport(report::PageSink& sink, QString* error = nullptr, Progress* progress = nullptr);
    // The same into pages kept encoded, in a temporary file of the data folder once they are
    // many; nullptr when the report is empty or could not be prepared.
    std::shared_ptr<report::PreparedPages> PrepareReportPages(QString* error = nullptr, Progress* progress = nullptr);
    // The same for an output of the window, with the progress of long work under `caption`;
    // nullptr when it was cancelled, or could not be prepared (said as TellPrepareFailure says it).
    std::shared_ptr<report::PreparedPages> PrepareReportPages(QWidget* window, const QString& caption);
    // A report that could not be prepared although it has printouts (too long, or its pages
    // could not be kept) says why under `caption`.
    void TellPrepareFailure(const QString& error, const QString& caption) const;
    // Shows the report as it stands in an embedded preview, or empties it when it cannot be
    // prepared, with the progress of long work. A cancel puts back what the preview showed when
    // the change it was for began (PreviewChange); false then.
    bool RefreshEmbeddedPreview(report::ReportPreview* view);

    // What the small previews show: the configuration in memory and the ticked readings.
    struct ReportInputs {
        ReportConfigRecord config;
        QString configName;
        ReportNameList buttonGroupNames;
        ReportNameList reportGroupNames;
        std::vector<QString> tickedReadings;
    };
    ReportInputs CurrentInputs() const;
    // Puts them back and has every report page show them (without a refresh).
    void RestoreInputs(const ReportInputs& inputs);
    std::function<void(const std::vector<QString>& paths)> tickReadings{}; // the Create a Report page's list
    std::vector<std::function<void()>> showInputs{};                      // one for each report page

    // For as long as a handler of a report page runs that changes what the previews show. A
    // preview refresh cancelled under it puts back what there was when the handler began, so
    // that the page is as it was, and no further refresh runs in that handler. An entry of a
    // page (`undo` false) puts nothing back: a cancelled refresh leaves its preview empty. The
    // first of nested ones rules.
    class PreviewChange {
    public:
        PreviewChange(ReportsState& state, bool undo);
        ~PreviewChange();
        PreviewChange(const PreviewChange&) = delete;
        PreviewChange& operator=(const PreviewChange&) = delete;

    private:
        ReportsState& state_;
        bool outer_;
    };
    // Ticked readings with no POD or group chosen, and not Include All: a box says so.
    bool NothingToInclude() const;
    // "View Report" of either page: the report in the engine's modal preview window.
    void ViewReport(QWidget* window);

    // The report step of a reading. False when it stops at once (no configuration, or one that
    // does not load); else the setup file holds the new times. logPath: lines of failures.
    bool ReportAfterReading(const QString& setupName, const QString& readingPath,
                            const ReadingFileHeaderRecord& header, ReadingSetupRecord& setup, bool silent,
                            const QString& logPath);
    bool ReportAfterReading(ReadingOutcome& outcome) override;
    bool reportStepFailed = false; // the last report step: a print, export or save failed, or no report type
    bool ReportStepFailed() const override { return reportStepFailed; }
    void ResetReportStepFailed() override { reportStepFailed = false; }

private:
    struct OpenChange {
        std::optional<ReportInputs> before; // none for an entry of a page
        bool cancelled = false;
    };
    std::optional<OpenChange> change_{};
    Workspace& workspace_;
    WindowServices& services_;
};
