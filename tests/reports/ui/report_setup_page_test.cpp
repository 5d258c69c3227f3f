/*
 * Tests for the main form's report setup page. The fixture uses a temporary data directory, fake
 * report tables handed to the reports state, and a dialog seam that records each box shown and
 * answers it from a queue. The tests cover ticking in the groups-to-include grid, saving, listing
 * and reopening configuration files, refused names, failed writes of configurations and of the
 * report groups file, and the period and option controls. SaveAs fills in and accepts the save
 * dialog through the seam, so the page's own save path runs end to end.
 */
#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"
#include "reports/ui/GroupsToIncludeGrid.h"
#include "reports/ui/SaveDialogUnit.h"
#include "tests/reports/TempFiles.h"
#include "tests/reports/ui/FakeReportTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

struct SetupPageFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
    // The fake's ownership moves to the reports state, and this pointer stays behind so tests can
    // change the groups afterwards.
    FakeReportTables* tables = nullptr;

    void SetUp() override
    {
        // The seam is active before anything could show a dialog, and TearDown turns it off.
        DialogSeam::Activate();
        form->workspace().dataDir = QString::fromStdString(dir.path.string());
        auto fake = std::make_unique<FakeReportTables>();
        tables = fake.get();
        tables->groups = {{1, "Wells"}, {2, "Calls"}, {3, "Premium"}};
        form->reportsState().reportTables = std::move(fake);
        form->model().numberOfCCPs = 1;
        // Slot index 1 is listed as "Sys A, POD2 (Bar)".
        form->model().systems[0].nodeSlots[1].type = kNodePod;
        std::strcpy(form->model().systems[0].nodes[1].name, "Bar");
        form->reportsState().reportGroups.Add("Main");
        // The save dialog is a single shared form, created by the first test and reused by the
        // rest.
        if (!SaveDialogForm)
            SaveDialogForm = new TSaveDialogForm;
    }
    void TearDown() override { DialogSeam::Deactivate(); }

    QTableWidget* Groups() { return form->reportSetupPage().AdvStringGridReportsAdvancedButtonGroups; }
    QTableWidget* Configs() { return form->reportSetupPage().StringGridCheckSortReportsAdvancedSetupConfigurations; }
    // Row is 1-based. Ticked reads item row - 1, so Click(3) and Ticked(Groups(), 3) both mean
    // grid row 2, "Calls".
    void Click(int row) { form->reportSetupPage().groupsToInclude->StringGridCheckSortReportsStationsToIncludeClickCell(1, row); }
    bool Ticked(QTableWidget* grid, int row) { return grid->item(row - 1, 0)->checkState() == Qt::Checked; }
    std::vector<std::string> BgNames() { return {form->reportsState().reportButtonGroupNames.begin(), form->reportsState().reportButtonGroupNames.end()}; }
    QStringList ConfigNames()
    {
        QStringList out;
        for (int r = 0; r < Configs()->rowCount(); ++r)
            out << (Configs()->item(r, 1) ? Configs()->item(r, 1)->text() : QString());
        return out;
    }
    // The handler types the name into the dialog's editable combo and accepts, as a user would.
    void SaveAs(const QString& name)
    {
        DialogSeam::SetDialogHandler([name](QDialog* d) {
            static_cast<TSaveDialogForm*>(d)->ComboBoxName->setEditText(name);
            return int(QDialog::Accepted);
        });
        form->reportSetupPage().ButtonReportsSaveConfigurationClick();
    }
};

} // namespace

TEST_F(SetupPageFixture, GroupsGridRowsAndListOrder)
{
    form->reportSetupPage().groupsToInclude->FillGroupsToIncludeGrid();
    // Report group, the three button groups in id order, then the POD.
    ASSERT_EQ(Groups()->rowCount(), 5);
    EXPECT_EQ(Groups()->item(0, 1)->text(), "Main");
    EXPECT_EQ(Groups()->item(4, 1)->text(), "Sys A, POD2 (Bar)");
    // Rows are Main (row 0), Wells, Calls, Premium, then the POD. The report group is drawn in
    // fuchsia.
    EXPECT_EQ(Groups()->item(0, 1)->foreground().color(), QColor(255, 0, 255));

    // Ticks push to the front: the reverse order of ticking.
    Click(2);
    Click(3);
    Click(4);
    EXPECT_EQ(BgNames(), (std::vector<std::string>{"Premium", "Calls", "Wells"}));
    Click(3);
    EXPECT_EQ(BgNames(), (std::vector<std::string>{"Premium", "Wells"}));
    // Row 5 is the POD row and selects system 1, POD 2. A ticked row gets the pale yellow
    // background.
    Click(5);
    EXPECT_TRUE(form->reportsState().reportConfig.PodSelected(1, 2));
    EXPECT_EQ(Groups()->item(4, 0)->background().color(), QColor(255, 255, 225));

    // "Select all" walks the rows top-down, so the lists end bottom-to-top.
    form->reportSetupPage().groupsToInclude->MenuItemSelectAllGroupsClick();
    EXPECT_EQ(BgNames(), (std::vector<std::string>{"Premium", "Calls", "Wells"}));
    // Select all lists the report group under report group names, not under button groups.
    EXPECT_EQ(form->reportsState().reportReportGroupNames.Count(), 1u);

    form->reportSetupPage().groupsToInclude->MenuItemDeselectAllGroupsClick();
    EXPECT_TRUE(BgNames().empty());
    EXPECT_FALSE(form->reportsState().reportConfig.PodSelected(1, 2));
    for (int r = 1; r <= 5; ++r)
        EXPECT_FALSE(Ticked(Groups(), r));
}

// On a dark desktop palette the groups keep their fuchsia and blue, on a background they read
// on; a ticked row keeps its pale yellow with a dark text.
TEST_F(SetupPageFixture, GroupColoursReadOnADarkPalette)
{
    // Integer luma with weights per thousand. Fuchsia (255, 0, 255) gives (76245 + 0 + 29070) /
    // 1000 = 105, and the dark Base of 30 gives 30. The gap of 75 is under the required 100, so
    // such a row must carry its own background.
    auto luma = [](const QColor& c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; };
    QPalette dark = Groups()->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(240, 240, 240));
    Groups()->setPalette(dark);
    form->reportSetupPage().groupsToInclude->FillGroupsToIncludeGrid();
    Click(3);
    struct Row {
        int row;
        QColor text;
    } rows[] = {{0, QColor(255, 0, 255)}, {1, QColor(0, 0, 255)}, {2, QColor(0, 0, 255)}, {4, QColor()}};
    for (const Row& r : rows) {
        const QTableWidgetItem* item = Groups()->item(r.row, 1);
        // A cell with no brush of its own is drawn with the grid palette's Base and Text, so those
        // stand in for the missing brush.
        const QColor background =
            item->background().style() == Qt::NoBrush ? Groups()->palette().color(QPalette::Base) : item->background().color();
        const QColor text = item->foreground().style() == Qt::NoBrush ? Groups()->palette().color(QPalette::Text)
                                                                      : item->foreground().color();
        if (r.text.isValid()) {
            EXPECT_EQ(text, r.text) << r.row;
        }
        EXPECT_GE(std::abs(luma(text) - luma(background)), 100) << r.row;
    }
    EXPECT_EQ(Groups()->item(2, 1)->background().color(), QColor(255, 255, 225)) << "the ticked row";
}

TEST_F(SetupPageFixture, IncludeAllAndClickingOneRow)
{
    form->reportSetupPage().groupsToInclude->FillGroupsToIncludeGrid();
    // Ticking the all-groups box ticks all five rows.
    form->reportSetupPage().CheckBoxReportsAdvancedAllGroups->setChecked(true);
    EXPECT_EQ(form->reportsState().reportConfig.includeAllGroups, 1);
    for (int r = 1; r <= 5; ++r)
        EXPECT_TRUE(Ticked(Groups(), r));
    // Unticking one row ends include-all and unticks the box. The other rows stay ticked, and
    // their selections stay in place.
    Click(3);
    EXPECT_EQ(form->reportsState().reportConfig.includeAllGroups, 0);
    EXPECT_FALSE(form->reportSetupPage().CheckBoxReportsAdvancedAllGroups->isChecked());
    EXPECT_FALSE(Ticked(Groups(), 3));
    EXPECT_TRUE(Ticked(Groups(), 2));
    EXPECT_TRUE(Ticked(Groups(), 4));
    EXPECT_EQ(BgNames(), (std::vector<std::string>{"Premium", "Wells"}));
    EXPECT_TRUE(form->reportsState().reportConfig.PodSelected(1, 2));
}

TEST_F(SetupPageFixture, ChoosingSavingAndTheGroupsOfAConfiguration)
{
    form->reportSetupPage().groupsToInclude->FillGroupsToIncludeGrid();
    // Row 3 is Calls. Sort value 4 shows as "Usage" once reloaded.
    Click(3); // Calls
    form->reportsState().reportConfig.sortBy = 4;
    SaveAs("Weekly");
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_EQ(ConfigNames(), (QStringList{"Weekly"}));
    EXPECT_EQ(form->reportsState().reportConfigName, "Weekly");
    // A plain save shows no box and writes "<name>.rep" in the data directory.
    EXPECT_TRUE(fs::exists(dir.path / "Weekly.rep"));

    // Another configuration, then back: the grid shows what the file selects, matched ignoring case.
    form->reportSetupPage().groupsToInclude->MenuItemDeselectAllGroupsClick();
    form->reportsState().reportConfig.sortBy = 1;
    SaveAs("Other");
    EXPECT_EQ(ConfigNames(), (QStringList{"Weekly", "Other"}));
    // The fake's group 2 now reads "CALLS", yet the saved "Calls" still ticks its row.
    tables->groups[1].name = "CALLS";
    form->reportSetupPage().groupsToInclude->FillGroupsToIncludeGrid();
    // The list is still in save order, so row 1 is Weekly.
    form->reportSetupPage().StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(1, 1);
    EXPECT_EQ(form->reportsState().reportConfigName, "Weekly");
    EXPECT_EQ(form->reportsState().reportConfig.sortBy, 4);
    EXPECT_EQ(form->reportSetupPage().ComboBoxReportsSortBy->currentText(), "Usage");
    EXPECT_TRUE(Ticked(Groups(), 3));
    EXPECT_FALSE(Ticked(Groups(), 2));
    EXPECT_TRUE(Ticked(Configs(), 1));
    EXPECT_FALSE(Ticked(Configs(), 2));

    // Entering the page lists the files by name and reloads the current one.
    form->reportsState().reportConfig.sortBy = 0;
    // Entering the page sorts the list by name, so Weekly moves to row 2. It also reloads the
    // current configuration, which puts sortBy back to 4 from 0.
    form->model().currentPage = 0;
    form->reportSetupPage().PanelAdvancedReportSetupEnter();
    EXPECT_EQ(ConfigNames(), (QStringList{"Other", "Weekly"}));
    EXPECT_EQ(form->reportsState().reportConfig.sortBy, 4);
    EXPECT_TRUE(Ticked(Configs(), 2));

    // Overwriting asks first; No keeps the file.
    std::string before = ReadTestFile(dir.path / "Other.rep");
    // The queued No answers the "Overwrite?" box, so neither the file nor the current name
    // changes.
    DialogSeam::QueueAnswer(mrNo);
    SaveAs("Other");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Overwrite?");
    EXPECT_EQ(ReadTestFile(dir.path / "Other.rep"), before);
    EXPECT_EQ(form->reportsState().reportConfigName, "Weekly");

    // A name that would leave the data directory is refused.
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrOk);
    // One box is shown, and no file lands in the parent of the data directory.
    SaveAs("../escape");
    EXPECT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_FALSE(fs::exists(dir.path.parent_path() / "escape.rep"));
}

TEST_F(SetupPageFixture, FailedSavesAreReportedAndLeaveNoSavedLookingRow)
{
    SaveAs("Kept");
    std::string before = ReadTestFile(dir.path / "Kept.rep");
    form->reportsState().reportButtonGroupNames.PushFront("A much longer list of names");
    {
        // While the guard lives, saves into the directory fail. Three boxes follow: an error for
        // New, the overwrite question for Kept, then an error for Kept.
        FailingSaves failing(dir.path, 1000);
        DialogSeam::QueueAnswer(mrOk);
        SaveAs("New");
        DialogSeam::QueueAnswer(mrYes);
        DialogSeam::QueueAnswer(mrOk);
        SaveAs("Kept");
    }
    ASSERT_EQ(DialogSeam::Shown().size(), 3u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
    EXPECT_TRUE(DialogSeam::Shown()[0].text.startsWith("The report setup could not be saved!"));
    EXPECT_EQ(DialogSeam::Shown()[2].caption, "Error saving file!");
    // A failed save adds no row and keeps the earlier current configuration ticked. Kept.rep keeps
    // its bytes, and New.rep is never made.
    EXPECT_EQ(ConfigNames(), (QStringList{"Kept"}));
    EXPECT_EQ(form->reportsState().reportConfigName, "Kept");
    EXPECT_TRUE(Ticked(Configs(), 1));
    EXPECT_EQ(ReadTestFile(dir.path / "Kept.rep"), before);
    EXPECT_FALSE(fs::exists(dir.path / "New.rep"));

    // The report groups file likewise.
    ASSERT_EQ(form->reportsState().WriteReportGroups(), 0);
    std::string groupsBefore = ReadTestFile(dir.path / "report_groups.db");
    form->reportsState().reportGroups.Add("More");
    DialogSeam::ClearShown();
    {
        FailingSaves failing(dir.path, 20);
        DialogSeam::QueueAnswer(mrOk);
        form->reportsState().SaveReportGroups();
    }
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_TRUE(DialogSeam::Shown()[0].text.startsWith("The report groups could not be saved!"));
    EXPECT_EQ(ReadTestFile(dir.path / "report_groups.db"), groupsBefore);
    // Loading reads the file as it was, so only "Main" returns, not "More".
    EXPECT_EQ(form->reportsState().LoadReportGroups(), 0);
    EXPECT_EQ(form->reportsState().reportGroups.Count(), 1);
}

TEST_F(SetupPageFixture, AReportGroupsFileThatCannotBeReadIsNeverSavedOver)
{
    // A file that is there but cannot be opened (here: a link that loops).
    fs::create_symlink("report_groups.db", dir.path / "report_groups.db");
    // Load returns -1 and leaves the collection empty. Save then shows kReportGroupsUnreadText,
    // and Write returns -2 without touching the link.
    EXPECT_EQ(form->reportsState().LoadReportGroups(), -1);
    EXPECT_EQ(form->reportsState().reportGroups.Count(), 0);
    form->reportsState().reportGroups.Add("Edited meanwhile");
    DialogSeam::QueueAnswer(mrOk);
    form->reportsState().SaveReportGroups();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, kReportGroupsUnreadText);
    EXPECT_EQ(form->reportsState().WriteReportGroups(), -2);
    EXPECT_TRUE(fs::is_symlink(dir.path / "report_groups.db"));

    // Gone meanwhile, it loads as an empty collection, but stays refused for the run, as the
    // store told the user of a file it could not read.
    fs::remove(dir.path / "report_groups.db");
    // A missing file loads as an empty collection and returns 1, yet Write still returns -2 and
    // creates no file. The store reports the unreadable path once through TakeUnreadableFiles.
    EXPECT_EQ(form->reportsState().LoadReportGroups(), 1);
    form->reportsState().reportGroups.Add("Patio");
    EXPECT_EQ(form->reportsState().WriteReportGroups(), -2);
    EXPECT_FALSE(fs::exists(dir.path / "report_groups.db"));
    const std::vector<std::string> told = form->tables().TakeUnreadableFiles();
    EXPECT_EQ(told, std::vector<std::string>{(dir.path / "report_groups.db").string()});
}

TEST_F(SetupPageFixture, ConfigurationNamesFollowTheOneRuleForNamesAndExtensions)
{
    // A name that cannot be stored in a reading setup is refused when typed.
    DialogSeam::QueueAnswer(mrOk);
    // Joining the names to "" means the list holds no real name after the refusal.
    SaveAs(QString::fromUtf8("\u0141\u00f3d\u017a weekly"));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains("cannot be stored"));
    EXPECT_TRUE(ConfigNames().join("").isEmpty());

    // "Bar.REP" is listed as Bar and opened by that name.
    ReportConfigRecord bar = DefaultReportConfig();
    bar.subtotalByPod = 1;
    ReportNameList none;
    ASSERT_EQ(SaveReportConfigurationFile(form->tables(), dir.path / "Bar.REP", bar, none, none), 0);
    form->model().currentPage = 0;
    form->reportSetupPage().PanelAdvancedReportSetupEnter();
    ASSERT_EQ(ConfigNames(), QStringList{"Bar"});
    form->reportSetupPage().StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(1, 1);
    EXPECT_EQ(form->reportsState().reportConfigName, "Bar");
    EXPECT_EQ(form->reportsState().reportConfig.subtotalByPod, 1);
}

// A configuration cut by one byte, chosen on the page twice: the store lists it once, kept
// beside it as it was found, and the page shows the names read before the cut. "Save
// Configuration As..." over it then writes what the page shows, and the copy stays.
TEST_F(SetupPageFixture, AConfigurationCutShortIsKeptOnceAndASaveOverItKeepsTheCopy)
{
    ReportConfigRecord bar = DefaultReportConfig();
    bar.subtotalByPod = 1;
    ReportNameList names, none;
    names.PushBack("Wells");
    names.PushBack("Calls");
    const fs::path file = dir.path / "Bar.rep";
    ASSERT_EQ(SaveReportConfigurationFile(form->tables(), file, bar, names, none), 0);
    // Dropping the last byte loses the second name, so only "Wells" is read back.
    fs::resize_file(file, fs::file_size(file) - 1);
    const std::string cut = ReadTestFile(file);
    form->model().currentPage = 0;
    form->reportSetupPage().PanelAdvancedReportSetupEnter();
    // Choosing the file twice still yields one repair record.
    for (int choice = 0; choice < 2; ++choice)
        form->reportSetupPage().StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(1, 1);
    EXPECT_EQ(form->reportsState().reportConfig.subtotalByPod, 1);
    EXPECT_EQ(BgNames(), std::vector<std::string>{"Wells"});

    const std::vector<TableStore::RepairedFile> kept = form->tables().TakeRepairedFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, file.string());
    // The cut file is not rebuilt, and the kept copy matches it byte for byte.
    EXPECT_FALSE(kept[0].rebuilt);
    EXPECT_EQ(ReadTestFile(kept[0].keptCopy), cut);
    EXPECT_EQ(ReadTestFile(file), cut) << "left as it was found";
    EXPECT_TRUE(DialogSeam::Shown().empty()) << "the store's box tells it, not the page";

    // The Yes answers the overwrite question. The file then holds what the page shows, with
    // "Wells" only, and the kept copy is untouched.
    DialogSeam::QueueAnswer(mrYes); // overwrite
    SaveAs("Bar");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    ReportConfigRecord saved;
    ReportNameList savedNames;
    ASSERT_EQ(LoadReportConfigurationFile(form->tables(), file, saved, savedNames, none), 0);
    EXPECT_EQ(saved.subtotalByPod, 1);
    EXPECT_EQ(std::vector<std::string>(savedNames.begin(), savedNames.end()), std::vector<std::string>{"Wells"});
    EXPECT_EQ(ReadTestFile(kept[0].keptCopy), cut);
}

TEST_F(SetupPageFixture, PeriodDayAndOptionControls)
{
    // Weekly shows the day selector, and the chosen index becomes printDay (index 3 is day 3).
    // Monthly resets the selector to "First day" and printDay to 0. Daily hides the selector.
    form->reportSetupPage().ComboBoxReportsPrintReport->setCurrentIndex(printWeekly);
    form->reportSetupPage().ComboBoxReportsPrintReportChange();
    EXPECT_FALSE(form->reportSetupPage().ComboBoxReportsAdvancedOn->isHidden());
    form->reportSetupPage().ComboBoxReportsAdvancedOn->setCurrentIndex(3);
    form->reportSetupPage().ComboBoxReportsAdvancedOnChange();
    EXPECT_EQ(form->reportsState().reportConfig.printDay, 3);
    form->reportSetupPage().ComboBoxReportsPrintReport->setCurrentIndex(printMonthly);
    form->reportSetupPage().ComboBoxReportsPrintReportChange();
    EXPECT_EQ(form->reportSetupPage().ComboBoxReportsAdvancedOn->currentText(), "First day");
    EXPECT_EQ(form->reportsState().reportConfig.printDay, 0);
    form->reportSetupPage().ComboBoxReportsPrintReport->setCurrentIndex(printDaily);
    form->reportSetupPage().ComboBoxReportsPrintReportChange();
    EXPECT_TRUE(form->reportSetupPage().ComboBoxReportsAdvancedOn->isHidden());

    // Showing a configuration sets the selector to its stored day, and dependants from parents.
    form->reportsState().reportConfig.printPeriod = printWeekly;
    form->reportsState().reportConfig.printDay = 3;
    form->reportsState().reportConfig.bottleUsage = 0;
    form->reportsState().reportConfig.bottleUsageByPod = 1;
    form->reportsState().reportConfig.autoExport = 0;
    form->reportsState().reportConfig.SetExportDirectory("/srv/out");
    // Day 3 shows as "Wednesday". Dependent controls follow their parents: the by-POD box keeps
    // its stored tick but is disabled while bottle usage is off, and the directory keeps its text
    // but is disabled while auto export is off.
    form->reportSetupPage().ReportConfigToControls();
    EXPECT_EQ(form->reportSetupPage().ComboBoxReportsAdvancedOn->currentText(), "Wednesday");
    EXPECT_TRUE(form->reportSetupPage().CheckBoxReportsBottleUsagePOD->isChecked());
    EXPECT_FALSE(form->reportSetupPage().CheckBoxReportsBottleUsagePOD->isEnabled());
    EXPECT_FALSE(form->reportSetupPage().EditAutoSaveDirectory->isEnabled());
    EXPECT_EQ(form->reportSetupPage().EditAutoSaveDirectory->text(), "/srv/out");
    EXPECT_EQ(form->reportsState().reportConfig.bottleUsageByPod, 1);

    // A user's tick writes the field and enables the dependants.
    form->reportSetupPage().CheckBoxReportsBottleUsage->setChecked(true);
    EXPECT_EQ(form->reportsState().reportConfig.bottleUsage, 1);
    EXPECT_TRUE(form->reportSetupPage().CheckBoxReportsBottleUsagePOD->isEnabled());
    form->reportSetupPage().CheckBoxReportsAutoExport->setChecked(true);
    EXPECT_TRUE(form->reportSetupPage().EditAutoSaveDirectory->isEnabled());

    // Browse stores at most 512 bytes; cancelling changes nothing.
    form->services().chooseDirectory = [](const QString&, const QString&) { return "/" + QString(599, 'd'); };
    form->reportSetupPage().ButtonBrowseAutoSaveDirectoryClick();
    EXPECT_EQ(form->reportsState().reportConfig.ExportDirectory().size(), 512u);
    form->services().chooseDirectory = [](const QString&, const QString&) { return QString(); };
    form->reportSetupPage().ButtonBrowseAutoSaveDirectoryClick();
    EXPECT_EQ(form->reportsState().reportConfig.ExportDirectory().size(), 512u);
}

// The Save button follows the name text: disabled when empty, enabled once it has a character.
TEST(SaveDialog, SaveEnabledOnlyWithAName)
{
    TSaveDialogForm prompt;
    prompt.ComboBoxName->setEditText(QString());
    EXPECT_FALSE(prompt.ButtonSave->isEnabled());
    prompt.ComboBoxName->setEditText("x");
    EXPECT_TRUE(prompt.ButtonSave->isEnabled());
    EXPECT_EQ(prompt.windowTitle(), "Save");
}
