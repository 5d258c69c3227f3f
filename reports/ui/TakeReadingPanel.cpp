// Taking a reading from the main window, and the unattended start: the schedule panel's entry,
// its 200 ms trigger and the close after the reading.
#include "app/ui/MainUnit.h"

#include "link/ui/WaitPromptUnit.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>

namespace {

class MainReadingHost : public ReadingHost {
public:
    explicit MainReadingHost(TMainForm& form) : form_(form) {}
    TDateTime Now() override { return NowDateTime(); }
    int OpenCommLink(int32_t port, int32_t baudRate) override { return form_.OpenCommLink(port, baudRate); }
    void CloseCommLink() override { form_.CloseCommLink(); }
    void LinkReady() override
    {
        // OpenCommLink has waited for the worker's ready flag already.
        for (QLabel* text : {form_.StaticTextSetupErrorMessageTitle, form_.StaticTextSetupErrorMessage})
            if (text)
                text->hide();
    }
    int RunCommOperation(int32_t system, int32_t node, int32_t firstRecord, int32_t recordCount, uint32_t ops) override
    {
        return ::RunCommOperation(system, node, firstRecord, recordCount, ops, 0, nullptr);
    }
    void ShowBox(const QString& text, const QString& caption, bool warning) override
    {
        ShowMessageBox(text, caption, MessageButtons::Ok, warning ? MessageIcon::Warning : MessageIcon::None);
    }
    void ReportStep(ReadingOutcome& outcome) override { form_.ReportAfterReading(outcome); }
    void ReadingTaken() override { form_.ShowDataFileInformation(); }

private:
    TMainForm& form_;
};

// Restores a member when the reading ends, whichever way it ends.
template <class T>
class KeepValue {
public:
    KeepValue(T& ref, T during) : ref_(ref), saved_(ref) { ref_ = during; }
    ~KeepValue() { ref_ = saved_; }
    KeepValue(const KeepValue&) = delete;
    KeepValue& operator=(const KeepValue&) = delete;

private:
    T& ref_;
    T saved_;
};

} // namespace

int TMainForm::TakeReading(const QString& name, bool silent)
{
    ModalOperation modal(this);
    KeepValue<bool> running(takingReading, true);
    std::unique_ptr<SuppressMessageBoxes> quiet;
    if (silent)
        quiet = std::make_unique<SuppressMessageBoxes>();
    MainReadingHost host(*this);
    const bool setupAsked = goToSystemSetup;
    reportStepFailed = false;
    int result = TakeReadingRun(*this, *this, dataDir, host, readingWork, name, silent);
    lastReadingSucceeded =
        result == readingComplete && !readingWork.notOnDisk && !readingWork.resetFailed && !reportStepFailed;
    takingReading = false;
    if (goToSystemSetup && !setupAsked && !commandLineRun)
        GoToSystemSetup();
    return result;
}

void TMainForm::PanelScheduleEnter()
{
    Grid* grid = AdvStringGridSchedule;
    grid->SetRowCount(1);
    // The listing goes through the same call that reports its error text.
    const QByteArray folder = QFile::encodeName(tasksFolder);
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString file = QFile::decodeName(entry->d_name);
            if (!file.startsWith("cv_"))
                continue;
            QString name = file.mid(3);
            if (int dot = name.indexOf(".job"); dot >= 0)
                name.remove(dot, 4);
            const int row = grid->RowCount();
            grid->SetRowCount(row + 1);
            grid->SetCells(0, row, name);
            GetScheduledTaskTriggerText(row, name);
        }
        if (::closedir(dir) != 0)
            std::fprintf(stderr, "Unable to close directory: %s\n", std::strerror(errno));
    } else {
        // Not the end of the program: an unattended run still takes its reading.
        std::fprintf(stderr, "Unable to open directory: %s\n", std::strerror(errno));
    }
    if (commandLineRun)
        TimerSchedulerCheck->start();
}

void TMainForm::TimerSchedulerCheckTimer()
{
    TimerSchedulerCheck->stop();
    TakeReading(commandLine, true);
    unattendedExitStatus = lastReadingSucceeded ? 0 : 1;
    close();
}

void TMainForm::AdvStringGridScheduleGetCellColor(int, int row, QColor& background)
{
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
    // The trigger texts are long: the column takes the rest of the width.
    AdvStringGridSchedule->setColumnWidth(0, 220);
    AdvStringGridSchedule->horizontalHeader()->setStretchLastSection(true);
    AdvStringGridSchedule->onGetCellColor = [this](int col, int row, Grid::CellColors& c) {
        AdvStringGridScheduleGetCellColor(col, row, c.background);
    };
    layout->addWidget(AdvStringGridSchedule, 1);

    TimerSchedulerCheck = new QTimer(this);
    TimerSchedulerCheck->setObjectName("TimerSchedulerCheck");
    TimerSchedulerCheck->setInterval(200);
    connect(TimerSchedulerCheck, &QTimer::timeout, this, [this] { TimerSchedulerCheckTimer(); });
}
