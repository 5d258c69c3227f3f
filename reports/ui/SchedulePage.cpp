// The schedule panel: the scheduled readings with their times and the dispatcher's last check,
// and in an unattended run the 200 ms trigger of the job's reading and the close after it.
#include "reports/ui/SchedulePage.h"

#include "platform/Startup.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"
#include "reports/ui/ReadingRunner.h"
#include "reports/ui/ReadingScheduler.h"
#include "store/Workspace.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

SchedulePage::SchedulePage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav,
                           ReadingScheduler& scheduler, ReadingRunner& runner)
    : Panel("PanelSchedule", tab), workspace_(workspace), nav_(nav), scheduler_(scheduler), runner_(runner)
{
    hide();
    onEnter = [this] { PanelScheduleEnter(); };
    pages->addWidget(this);
    Build();
}

void SchedulePage::PanelScheduleEnter()
{
    Grid* grid = AdvStringGridSchedule;
    // Cutting back to the header row makes each entry rebuild the list from the tasks folder
    // instead of adding to the rows of an earlier visit.
    grid->SetRowCount(1);
    QString error;
    // A listing error goes to stderr and the loop still runs over whatever names came back.
    const QStringList names = ListScheduleNames(workspace_.tasksFolder, &error);
    // Not the end of the program: an unattended run still takes its reading.
    if (!error.isEmpty())
        std::fprintf(stderr, "Unable to open directory: %s\n", qPrintable(error));
    for (const QString& name : names) {
        const int row = grid->RowCount();
        grid->SetRowCount(row + 1);
        grid->SetCells(0, row, name);
        // Column 1 of the new row is left to the scheduler, which is given the grid, the row and
        // the name.
        scheduler_.GetScheduledTaskTriggerText(grid, row, name);
    }
    ShowSchedulerCheck();
    // In an unattended run, entering the panel arms the 200 ms check. Its handler stops the timer
    // first, so each entry takes one reading.
    if (commandLineRun)
        TimerSchedulerCheck->start();
}

void SchedulePage::ShowSchedulerCheck()
{
    const QDateTime last = DispatcherLastRun(workspace_.tasksFolder);
    QString text;
    // An invalid time means no dispatcher run is recorded. The "not yet" line then appears only
    // when job files exist; with no jobs the text stays empty and the label is hidden.
    if (last.isValid())
        text = "The scheduler last checked for due readings at " + last.toString("HH:mm 'on' MM/dd/yyyy") + ".";
    else if (!ListJobFiles(workspace_.tasksFolder).isEmpty())
        text = "The scheduler has not checked for due readings yet.";
    StaticTextScheduleLastCheck->setText(text);
    StaticTextScheduleLastCheck->setVisible(!text.isEmpty());
    // The warning's visibility is decided apart from the last-check line, from the tasks folder
    // and the current time.
    StaticTextScheduleWarning->setVisible(DispatcherSilent(workspace_.tasksFolder, QDateTime::currentDateTime()));
}

void SchedulePage::TimerSchedulerCheckTimer()
{
    // Stopped before anything else, because the interval would otherwise fire again every 200 ms
    // while the reading runs.
    TimerSchedulerCheck->stop();
    if (scheduler_.jobDataDirMissing) {
        // With the job's data folder missing, no reading is attempted; the run ends with status 1.
        runner_.unattendedExitStatus = 1;
        nav_.Window()->close();
        return;
    }
    runner_.TakeReading(commandLine, true);
    // Status 0 only when the reading just taken succeeded, 1 otherwise; the window closes either
    // way.
    runner_.unattendedExitStatus = runner_.lastReadingSucceeded ? 0 : 1;
    nav_.Window()->close();
}

void SchedulePage::AdvStringGridScheduleGetCellColor(int, int row, QColor& background)
{
    // Row 0 is the header and is never coloured. Only the row named like the unattended run's
    // command line gets the light green background.
    if (commandLineRun && row >= 1 && AdvStringGridSchedule->Cells(0, row) == commandLine)
        background = QColor(200, 249, 198);
}

void SchedulePage::Build()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Scheduled Readings", this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    // Two columns and a single row, the header, which PanelScheduleEnter keeps on each rebuild.
    AdvStringGridSchedule = new Grid(2, 1, this);
    AdvStringGridSchedule->setObjectName("AdvStringGridSchedule");
    AdvStringGridSchedule->SetFixedCols(0);
    AdvStringGridSchedule->editingEnabled = false;
    AdvStringGridSchedule->SetCells(0, 0, "Reading Name");
    AdvStringGridSchedule->SetCells(1, 0, "Schedule");
    AdvStringGridSchedule->onGetCellColor = [this](int col, int row, Grid::CellColors& c) {
        AdvStringGridScheduleGetCellColor(col, row, c.background);
    };
    layout->addWidget(AdvStringGridSchedule, 1);
    StaticTextScheduleLastCheck = new QLabel(this);
    StaticTextScheduleLastCheck->setObjectName("StaticTextScheduleLastCheck");
    layout->addWidget(StaticTextScheduleLastCheck);
    StaticTextScheduleWarning = new QLabel(
        "Scheduled readings need a running cron daemon: the scheduler has not run in the last 5 minutes.", this);
    StaticTextScheduleWarning->setObjectName("StaticTextScheduleWarning");
    StaticTextScheduleWarning->setWordWrap(true);
    SetOwnTextColour(StaticTextScheduleWarning, QColor(0xb0, 0, 0));
    QFont bold = StaticTextScheduleWarning->font();
    bold.setBold(true);
    StaticTextScheduleWarning->setFont(bold);
    StaticTextScheduleWarning->hide();
    layout->addWidget(StaticTextScheduleWarning);

    TimerSchedulerCheck = new QTimer(this);
    TimerSchedulerCheck->setObjectName("TimerSchedulerCheck");
    TimerSchedulerCheck->setInterval(200);
    connect(TimerSchedulerCheck, &QTimer::timeout, this, [this] { TimerSchedulerCheckTimer(); });
}
