// The whole-file writes of the reports stopped dead at any step: reading setups, report
// configurations, report groups, a scheduled reading's job file and the dispatcher's state file
// are each left whole, old or new.
#include "SchedulerFakes.h"
#include "reports/ReadingFiles.h"
#include "reports/ReportConfig.h"
#include "reports/ReportGroups.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"
#include "tests/platform/InterruptedSave.h"
#include "tests/store/OwnStore.h"

namespace {

using interrupted::ExpectWholeOldOrNew;

// Sets a single day flag plus the start time and price-shift name, and names the "Nightly" report
// configuration; the two saves of each pair pass different days, times and shifts, so old and new
// contents differ.
ReadingSetupRecord ReadingSetup(int day, int startTime, const char* shift)
{
    ReadingSetupRecord setup;
    setup.days[day] = 1;
    setup.startTime = startTime;
    setup.SetPriceShiftName(shift);
    setup.SetReportConfigName("Nightly");
    return setup;
}

// Builds count groups of members buttons each; the second button argument cycles through 1..15 (m
// = 15 gives 1 again) and the third runs 1..members, so 8×60 makes a much longer file than 3×20.
ReportGroups Groups(int count, int members)
{
    ReportGroups groups;
    for (int g = 0; g < count; ++g) {
        groups.Add("Group " + std::to_string(g + 1));
        for (int m = 0; m < members; ++m)
            groups.Last().AddButton(1, 1 + m % 15, 1 + m);
    }
    return groups;
}

} // namespace

TEST(InterruptedReportSaves, SetupsConfigurationsAndGroupsAreLeftOldOrNew)
{
    interrupted::Folder folder;
    const auto red = folder.path / "Nightly.red";
    // SaveReadingSetupFile takes a QString, while ExpectWholeOldOrNew checks the
    // std::filesystem::path form of the same file.
    const QString redPath = QFile::decodeName(red.c_str());
    OwnStore own;
    ExpectWholeOldOrNew({".red", [&] { EXPECT_TRUE(SaveReadingSetupFile(own.store, redPath, ReadingSetup(0, 3004, "REGULAR"))); },
                         [&] { EXPECT_TRUE(SaveReadingSetupFile(own.store, redPath, ReadingSetup(4, 2205, "HAPPY HOUR"))); },
                         {red}});

    const auto rep = folder.path / "Nightly.rep";
    // Fills names entries per list: with 5 and "Old ", button groups "Old 0".."Old 4" and report
    // groups "Old 100".."Old 104"; 30 names make the new file longer.
    auto saveConfig = [&](int names, const char* prefix) {
        ReportConfigRecord config = DefaultReportConfig();
        ReportNameList buttonGroups, reportGroups;
        for (int n = 0; n < names; ++n) {
            buttonGroups.PushBack(prefix + std::to_string(n));
            reportGroups.PushBack(prefix + std::to_string(n + 100));
        }
        EXPECT_EQ(SaveReportConfigurationFile(own.store, rep, config, buttonGroups, reportGroups), 0);
    };
    ExpectWholeOldOrNew({".rep", [&] { saveConfig(5, "Old "); }, [&] { saveConfig(30, "New "); }, {rep}});

    const auto db = folder.path / "report_groups.db";
    ExpectWholeOldOrNew({"report_groups.db", [&] { EXPECT_EQ(Groups(3, 20).SaveToFile(db), 0); },
                         [&] { EXPECT_EQ(Groups(8, 60).SaveToFile(db), 0); }, {db}});
}

TEST(InterruptedReportSaves, JobFilesAndTheDispatcherStateAreLeftOldOrNew)
{
    interrupted::Folder folder;
    const QString dir = QFile::decodeName(folder.path.c_str());
    // The fake crontab lives inside the test folder, and settings point at its program rather than
    // a system one.
    scheduler_fakes::FakeCrontab crontab(dir);
    SchedulerSettings settings;
    settings.tasksFolder = dir + "/tasks";
    settings.crontabProgram = crontab.program;
    settings.dispatcherPath = dir + "/corvane-dispatch";
    // A dispatcher script that only exits 0, so scheduling has a program to name.
    scheduler_fakes::WriteScript(settings.dispatcherPath, "exit 0\n");
    const QDate monday(2024, 3, 4);
    // The job file's path is rebuilt from the tasks folder and JobFileName, then encoded to the
    // native form the check compares.
    const std::filesystem::path job = QFile::encodeName(settings.tasksFolder + "/" + JobFileName("Nightly")).toStdString();
    // An existing job has its first trigger replaced.
    ExpectWholeOldOrNew({"job file",
                         [&] { EXPECT_EQ(ScheduleReadingJob(settings, "Nightly", ReadingSetup(0, 3004, ""), "alice", monday), 0); },
                         [&] { EXPECT_EQ(ScheduleReadingJob(settings, "Nightly", ReadingSetup(5, 1522, ""), "alice", monday), 0); },
                         {job}});

    DispatchEnvironment env;
    env.tasksFolder = settings.tasksFolder;
    env.program = dir + "/corvane";
    scheduler_fakes::WriteScript(env.program, "exit 0\n");
    // Every job run reports 0 without launching anything.
    env.run = [](const QString&, const ScheduledJob&, JobEnd*) { return 0; };
    const QDateTime sunday(QDate(2024, 3, 10), QTime(12, 0));
    const std::filesystem::path state = QFile::encodeName(settings.tasksFolder + "/.dispatcher-state").toStdString();
    ExpectWholeOldOrNew({"dispatcher state",
                         [&] {
                             // env is captured by reference, so each save sets the clock before
                             // its run; the new save runs 120 seconds later than the old.
                             env.now = [&] { return sunday; };
                             RunDispatcher(env);
                         },
                         [&] {
                             env.now = [&] { return sunday.addSecs(120); };
                             RunDispatcher(env);
                         },
                         {state}});
}
