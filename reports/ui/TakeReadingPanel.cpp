// Taking a reading from the main window, and the unattended start: the schedule panel's entry,
// its 200 ms trigger and the close after the reading.
#include "app/ui/MainUnit.h"

#include "link/OnlineBulk.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Connects the reading run to the main window. The clock comes from NowDateTime. The comm link and
// its operations go through the form's gateway. Boxes go through ShowMessageBox, and the report
// step and data-file display go through the form.
class MainReadingHost : public ReadingHost {
public:
    explicit MainReadingHost(TMainForm& form) : form_(form) {}
    TDateTime Now() override { return NowDateTime(); }
    int OpenCommLink(int32_t port, int32_t baudRate) override { return form_.gateway().OpenCommLink(port, baudRate); }
    void CloseCommLink() override { form_.gateway().CloseCommLink(); }
    void LinkReady() override
    {
        // OpenCommLink has waited for the worker's ready flag already.
        form_.gateway().HideSetupConnectError();
    }
    int RunCommOperation(int32_t system, int32_t node, int32_t firstRecord, int32_t recordCount, uint32_t ops) override
    {
        // The gateway's two extra arguments are always 0 and nullptr for a reading.
        return form_.gateway().RunCommOperation(system, node, firstRecord, recordCount, ops, 0, nullptr);
    }
    void ShowBox(const QString& text, const QString& caption, bool warning) override
    {
        ShowMessageBox(text, caption, MessageButtons::Ok, warning ? MessageIcon::Warning : MessageIcon::None);
    }
    void ReportStep(ReadingOutcome& outcome) override { form_.reportStep().ReportAfterReading(outcome); }
    void ReadingTaken() override { form_.ShowDataFileInformation(); }

private:
    TMainForm& form_;
};

} // namespace

int TMainForm::TakeReading(const QString& name, bool silent)
{
    ModalOperation modal(this);
    // A link that fails meanwhile opens the systems panel once the reading is over, below.
    std::optional<RequestGateway::Batch> batch(std::in_place, gateway());
    std::unique_ptr<SuppressMessageBoxes> quiet;
    if (silent)
        quiet = std::make_unique<SuppressMessageBoxes>();
    MainReadingHost host(*this);
    // Remembers whether system setup was already requested before the run. The jump below happens
    // only when this run set the request, and never in a command-line run.
    const bool setupAsked = goToSystemSetup;
    reportStep().ResetReportStepFailed();
    int result = TakeReadingRun(*this, *this, workspace_.dataDir, host, readingWork, name, silent);
    // Success needs all four conditions: the reading completed, it was stored on disk, the reset
    // did not fail and the report step did not fail. For example, a complete reading whose report
    // step failed counts as failed and gives exit status 1 when unattended.
    lastReadingSucceeded =
        result == readingComplete && !readingWork.notOnDisk && !readingWork.resetFailed && !reportStep().ReportStepFailed();
    batch.reset();
    if (!silent && result == readingComplete && readingWork.anyRead) {
        int pods = 0;
        for (const auto& system : readingWork.nodeRead)
            pods += int(std::count_if(std::begin(system), std::end(system), [](uint8_t read) { return read != 0; }));
        TellOperationDone("Reading \"" + name + "\" taken: the tallies of " + PodCountText(pods) + " stored.");
    }
    if (goToSystemSetup && !setupAsked && !commandLineRun)
        gateway().GoToSystemSetup();
    return result;
}

void TMainForm::PanelScheduleEnter()
{
    Grid* grid = AdvStringGridSchedule;
    // Keeps only the header row, then adds one row per schedule name, along with its trigger text.
    grid->SetRowCount(1);
    QString error;
    const QStringList names = ListScheduleNames(workspace_.tasksFolder, &error);
    // Not the end of the program: an unattended run still takes its reading.
    if (!error.isEmpty())
        std::fprintf(stderr, "Unable to open directory: %s\n", qPrintable(error));
    for (const QString& name : names) {
        const int row = grid->RowCount();
        grid->SetRowCount(row + 1);
        grid->SetCells(0, row, name);
        GetScheduledTaskTriggerText(row, name);
    }
    ShowSchedulerCheck();
    // In a command-line run, entering this panel starts the trigger. Its handler stops the timer
    // first, so only one reading is taken.
    if (commandLineRun)
        TimerSchedulerCheck->start();
}

void TMainForm::ShowSchedulerCheck()
{
    const QDateTime last = DispatcherLastRun(workspace_.tasksFolder);
    QString text;
    // There are three cases. A valid last run time is shown; with no last run but job files
    // present, the label says no check has happened yet; with neither, the label is empty and
    // hidden.
    if (last.isValid())
        text = "The scheduler last checked for due readings at " + last.toString("HH:mm 'on' MM/dd/yyyy") + ".";
    else if (!ListJobFiles(workspace_.tasksFolder).isEmpty())
        text = "The scheduler has not checked for due readings yet.";
    StaticTextScheduleLastCheck->setText(text);
    StaticTextScheduleLastCheck->setVisible(!text.isEmpty());
    // The warning's visibility follows DispatcherSilent for the current time.
    StaticTextScheduleWarning->setVisible(DispatcherSilent(workspace_.tasksFolder, QDateTime::currentDateTime()));
}

bool TMainForm::UseScheduledJobDataDir()
{
    const QString folder = qEnvironmentVariable(kJobDataFolderVariable);
    // Outside a command-line run, or with the job folder variable empty, the data folder is left
    // unchanged.
    if (!commandLineRun || folder.isEmpty())
        return true;
    // A missing job folder sets jobDataDirMissing, so the timer later closes with exit status 1
    // and takes no reading.
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "corvane: the data folder %s of the scheduled reading \"%s\" is not there; no reading "
                             "was taken.\n", qPrintable(folder), qPrintable(commandLine));
        jobDataDirMissing = true;
        return false;
    }
    // The settings' data folder is saved in dataDirOfSettings before the job's folder, made
    // absolute, replaces it.
    workspace_.dataDirOfSettings = workspace_.dataDir;
    workspace_.dataDir = QFileInfo(folder).absoluteFilePath();
    return true;
}

void TMainForm::TimerSchedulerCheckTimer()
{
    // Stopped first because the timer repeats every 200 ms, and it must trigger only one reading.
    TimerSchedulerCheck->stop();
    if (jobDataDirMissing) {
        unattendedExitStatus = 1;
        close();
        return;
    }
    TakeReading(commandLine, true);
    // The exit status is 0 only when TakeReading judged the reading fully successful.
    unattendedExitStatus = lastReadingSucceeded ? 0 : 1;
    close();
}

void TMainForm::AdvStringGridScheduleGetCellColor(int, int row, QColor& background)
{
    // Highlights the row whose name equals the command line, meaning the job now running. Row 0,
    // the header, is never highlighted.
    if (commandLineRun && row >= 1 && AdvStringGridSchedule->Cells(0, row) == commandLine)
        background = QColor(200, 249, 198);
}

void TMainForm::BuildSchedulePanel()
{
    auto* layout = new QVBoxLayout(PanelSchedule);
    auto* title = new QLabel("Scheduled Readings", PanelSchedule);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    AdvStringGridSchedule = new Grid(2, 1, PanelSchedule);
    AdvStringGridSchedule->setObjectName("AdvStringGridSchedule");
    AdvStringGridSchedule->SetFixedCols(0);
    AdvStringGridSchedule->editingEnabled = false;
    AdvStringGridSchedule->SetCells(0, 0, "Reading Name");
    AdvStringGridSchedule->SetCells(1, 0, "Schedule");
    AdvStringGridSchedule->onGetCellColor = [this](int col, int row, Grid::CellColors& c) {
        AdvStringGridScheduleGetCellColor(col, row, c.background);
    };
    layout->addWidget(AdvStringGridSchedule, 1);
    StaticTextScheduleLastCheck = new QLabel(PanelSchedule);
    StaticTextScheduleLastCheck->setObjectName("StaticTextScheduleLastCheck");
    layout->addWidget(StaticTextScheduleLastCheck);
    StaticTextScheduleWarning = new QLabel(
        "Scheduled readings need a running cron daemon: the scheduler has not run in the last 5 minutes.", PanelSchedule);
    StaticTextScheduleWarning->setObjectName("StaticTextScheduleWarning");
    StaticTextScheduleWarning->setWordWrap(true);
    StaticTextScheduleWarning->setStyleSheet("color: #b00000; font-weight: bold;");
    StaticTextScheduleWarning->hide();
    layout->addWidget(StaticTextScheduleWarning);

    TimerSchedulerCheck = new QTimer(this);
    TimerSchedulerCheck->setObjectName("TimerSchedulerCheck");
    // The 200 ms trigger is started only by PanelScheduleEnter during a command-line run.
    TimerSchedulerCheck->setInterval(200);
    connect(TimerSchedulerCheck, &QTimer::timeout, this, [this] { TimerSchedulerCheckTimer(); });
}
