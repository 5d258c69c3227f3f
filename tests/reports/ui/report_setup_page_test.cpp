#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"
#include "reports/ui/SaveDialogUnit.h"
#include "tests/reports/TempFiles.h"
#include "tests/reports/ui/FakeReportTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace fs = std::filesystem;

namespace {

struct SetupPageFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
    FakeReportTables* tables = nullptr;

    void SetUp() override
    {
        DialogSeam::Activate();
        form->dataDir = QString::fromStdString(dir.path.string());
        auto fake = std::make_unique<FakeReportTables>();
        tables = fake.get();
        tables->groups = {{1, "Wells"}, {2, "Calls"}, {3, "Premium"}};
        form->reportTables = std::move(fake);
        form->numberOfCCPs = 1;
        form->systems[0].nodeSlots[1].type = kNodePod;
        std::strcpy(form->systems[0].nodes[1].name, "Bar");
        form->reportGroups.Add("Main");
        if (!SaveDialogForm)
            SaveDialogForm = new TSaveDialogForm;
    }
    void TearDown() override { DialogSeam::Deactivate(); }

    QTableWidget* Groups() { return form->AdvStringGridReportsAdvancedButtonGroups; }
    QTableWidget* Configs() { return form->StringGridCheckSortReportsAdvancedSetupConfigurations; }
    void Click(int row) { form->StringGridCheckSortReportsStationsToIncludeClickCell(Groups(), 1, row); }
    bool Ticked(QTableWidget* grid, int row) { return grid->item(row - 1, 0)->checkState() == Qt::Checked; }
    std::vector<std::string> BgNames() { return {form->reportButtonGroupNames.begin(), form->reportButtonGroupNames.end()}; }
    QStringList ConfigNames()
    {
        QStringList out;
        for (int r = 0; r < Configs()->rowCount(); ++r)
            out << (Configs()->item(r, 1) ? Configs()->item(r, 1)->text() : QString());
        return out;
    }
    void SaveAs(const QString& name)
    {
        DialogSeam::SetDialogHandler([name](QDialog* d) {
            static_cast<TSaveDialogForm*>(d)->ComboBoxName->setEditText(name);
            return int(QDialog::Accepted);
        });
        form->ButtonReportsSaveConfigurationClick();
    }
};

} // namespace

TEST_F(SetupPageFixture, GroupsGridRowsAndListOrder)
{
    form->FillGroupsToIncludeGrid(Groups());
    // Report group, the three button groups in id order, then the POD.
    ASSERT_EQ(Groups()->rowCount(), 5);
    EXPECT_EQ(Groups()->item(0, 1)->text(), "Main");
    EXPECT_EQ(Groups()->item(4, 1)->text(), "Sys A, POD2 (Bar)");
    EXPECT_EQ(Groups()->item(0, 1)->foreground().color(), QColor(255, 0, 255));

    // Ticks push to the front: the reverse order of ticking.
    Click(2);
    Click(3);
    Click(4);
    EXPECT_EQ(BgNames(), (std::vector<std::string>{"Premium", "Calls", "Wells"}));
    Click(3);
    EXPECT_EQ(BgNames(), (std::vector<std::string>{"Premium", "Wells"}));
    Click(5);
    EXPECT_TRUE(form->reportConfig.PodSelected(1, 2));
    EXPECT_EQ(Groups()->item(4, 0)->background().color(), QColor(255, 255, 225));

    // "Select all" walks the rows top-down, so the lists end bottom-to-top.
    form->MenuItemSelectAllGroupsClick(Groups());
    EXPECT_EQ(BgNames(), (std::vector<std::string>{"Premium", "Calls", "Wells"}));
    EXPECT_EQ(form->reportReportGroupNames.Count(), 1u);

    form->MenuItemDeselectAllGroupsClick(Groups());
    EXPECT_TRUE(BgNames().empty());
    EXPECT_FALSE(form->reportConfig.PodSelected(1, 2));
    for (int r = 1; r <= 5; ++r)
        EXPECT_FALSE(Ticked(Groups(), r));
}

TEST_F(SetupPageFixture, IncludeAllAndClickingOneRow)
{
    form->FillGroupsToIncludeGrid(Groups());
    form->CheckBoxReportsAdvancedAllGroups->setChecked(true);
    EXPECT_EQ(form->reportConfig.includeAllGroups, 1);
    for (int r = 1; r <= 5; ++r)
        EXPECT_TRUE(Ticked(Groups(), r));
    Click(3);
    EXPECT_EQ(form->reportConfig.includeAllGroups, 0);
    EXPECT_FALSE(form->CheckBoxReportsAdvancedAllGroups->isChecked());
    EXPECT_FALSE(Ticked(Groups(), 3));
    EXPECT_TRUE(Ticked(Groups(), 2));
    EXPECT_TRUE(Ticked(Groups(), 4));
    EXPECT_EQ(BgNames(), (std::vector<std::string>{"Premium", "Wells"}));
    EXPECT_TRUE(form->reportConfig.PodSelected(1, 2));
}

TEST_F(SetupPageFixture, ChoosingSavingAndTheGroupsOfAConfiguration)
{
    form->FillGroupsToIncludeGrid(Groups());
    Click(3); // Calls
    form->reportConfig.sortBy = 4;
    SaveAs("Weekly");
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_EQ(ConfigNames(), (QStringList{"Weekly"}));
    EXPECT_EQ(form->reportConfigName, "Weekly");
    EXPECT_TRUE(fs::exists(dir.path / "Weekly.rep"));

    // Another configuration, then back: the grid shows what the file selects, matched ignoring case.
    form->MenuItemDeselectAllGroupsClick(Groups());
    form->reportConfig.sortBy = 1;
    SaveAs("Other");
    EXPECT_EQ(ConfigNames(), (QStringList{"Weekly", "Other"}));
    tables->groups[1].name = "CALLS";
    form->FillGroupsToIncludeGrid(Groups());
    form->StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(1, 1);
    EXPECT_EQ(form->reportConfigName, "Weekly");
    EXPECT_EQ(form->reportConfig.sortBy, 4);
    EXPECT_EQ(form->ComboBoxReportsSortBy->currentText(), "Usage");
    EXPECT_TRUE(Ticked(Groups(), 3));
    EXPECT_FALSE(Ticked(Groups(), 2));
    EXPECT_TRUE(Ticked(Configs(), 1));
    EXPECT_FALSE(Ticked(Configs(), 2));

    // Entering the page lists the files by name and reloads the current one.
    form->reportConfig.sortBy = 0;
    form->currentPage = 0;
    form->PanelAdvancedReportSetupEnter();
    EXPECT_EQ(ConfigNames(), (QStringList{"Other", "Weekly"}));
    EXPECT_EQ(form->reportConfig.sortBy, 4);
    EXPECT_TRUE(Ticked(Configs(), 2));

    // Overwriting asks first; No keeps the file.
    std::string before = ReadTestFile(dir.path / "Other.rep");
    DialogSeam::QueueAnswer(mrNo);
    SaveAs("Other");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Overwrite?");
    EXPECT_EQ(ReadTestFile(dir.path / "Other.rep"), before);
    EXPECT_EQ(form->reportConfigName, "Weekly");

    // A name that would leave the data directory is refused.
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrOk);
    SaveAs("../escape");
    EXPECT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_FALSE(fs::exists(dir.path.parent_path() / "escape.rep"));
}

TEST_F(SetupPageFixture, FailedSavesAreReportedAndLeaveNoSavedLookingRow)
{
    SaveAs("Kept");
    std::string before = ReadTestFile(dir.path / "Kept.rep");
    form->reportButtonGroupNames.PushFront("A much longer list of names");
    {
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
    EXPECT_EQ(ConfigNames(), (QStringList{"Kept"}));
    EXPECT_EQ(form->reportConfigName, "Kept");
    EXPECT_TRUE(Ticked(Configs(), 1));
    EXPECT_EQ(ReadTestFile(dir.path / "Kept.rep"), before);
    EXPECT_FALSE(fs::exists(dir.path / "New.rep"));

    // The report groups file likewise.
    ASSERT_EQ(form->SaveReportGroups(), 0);
    std::string groupsBefore = ReadTestFile(dir.path / "report_groups.db");
    form->reportGroups.Add("More");
    DialogSeam::ClearShown();
    {
        FailingSaves failing(dir.path, 20);
        DialogSeam::QueueAnswer(mrOk);
        EXPECT_EQ(form->SaveReportGroups(), -1);
    }
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_TRUE(DialogSeam::Shown()[0].text.startsWith("The report groups could not be saved!"));
    EXPECT_EQ(ReadTestFile(dir.path / "report_groups.db"), groupsBefore);
    form->LoadReportGroups();
    EXPECT_EQ(form->reportGroups.Count(), 1);
}

TEST_F(SetupPageFixture, AReportGroupsFileThatCannotBeReadIsNeverSavedOver)
{
    // A file that is there but cannot be opened (here: a link that loops).
    fs::create_symlink("report_groups.db", dir.path / "report_groups.db");
    form->LoadReportGroups();
    EXPECT_EQ(form->reportGroups.Count(), 0);
    form->reportGroups.Add("Edited meanwhile");
    DialogSeam::QueueAnswer(mrOk);
    EXPECT_EQ(form->SaveReportGroups(), -1);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, kReportGroupsUnreadText);
    EXPECT_TRUE(fs::is_symlink(dir.path / "report_groups.db"));

    // A missing file is an empty collection that saves as usual.
    fs::remove(dir.path / "report_groups.db");
    form->LoadReportGroups();
    form->reportGroups.Add("Patio");
    EXPECT_EQ(form->SaveReportGroups(), 0);
    form->LoadReportGroups();
    EXPECT_EQ(form->reportGroups.Count(), 1);
}

TEST_F(SetupPageFixture, ConfigurationNamesFollowTheOneRuleForNamesAndExtensions)
{
    // A name that cannot be stored in a reading setup is refused when typed.
    DialogSeam::QueueAnswer(mrOk);
    SaveAs(QString::fromUtf8("\u0141\u00f3d\u017a weekly"));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_TRUE(DialogSeam::Shown()[0].text.contains("cannot be stored"));
    EXPECT_TRUE(ConfigNames().join("").isEmpty());

    // "Bar.REP" is listed as Bar and opened by that name.
    ReportConfigRecord bar = DefaultReportConfig();
    bar.subtotalByPod = 1;
    ReportNameList none;
    ASSERT_EQ(SaveReportConfigurationFile(dir.path / "Bar.REP", bar, none, none), 0);
    form->currentPage = 0;
    form->PanelAdvancedReportSetupEnter();
    ASSERT_EQ(ConfigNames(), QStringList{"Bar"});
    form->StringGridCheckSortReportsAdvancedSetupConfigurationsClickCell(1, 1);
    EXPECT_EQ(form->reportConfigName, "Bar");
    EXPECT_EQ(form->reportConfig.subtotalByPod, 1);
}

TEST_F(SetupPageFixture, PeriodDayAndOptionControls)
{
    form->ComboBoxReportsPrintReport->setCurrentIndex(printWeekly);
    form->ComboBoxReportsPrintReportChange();
    EXPECT_FALSE(form->ComboBoxReportsAdvancedOn->isHidden());
    form->ComboBoxReportsAdvancedOn->setCurrentIndex(3);
    form->ComboBoxReportsAdvancedOnChange();
    EXPECT_EQ(form->reportConfig.printDay, 3);
    form->ComboBoxReportsPrintReport->setCurrentIndex(printMonthly);
    form->ComboBoxReportsPrintReportChange();
    EXPECT_EQ(form->ComboBoxReportsAdvancedOn->currentText(), "First day");
    EXPECT_EQ(form->reportConfig.printDay, 0);
    form->ComboBoxReportsPrintReport->setCurrentIndex(printDaily);
    form->ComboBoxReportsPrintReportChange();
    EXPECT_TRUE(form->ComboBoxReportsAdvancedOn->isHidden());

    // Showing a configuration sets the selector to its stored day, and dependants from parents.
    form->reportConfig.printPeriod = printWeekly;
    form->reportConfig.printDay = 3;
    form->reportConfig.bottleUsage = 0;
    form->reportConfig.bottleUsageByPod = 1;
    form->reportConfig.autoExport = 0;
    form->reportConfig.SetExportDirectory("/srv/out");
    form->ReportConfigToControls();
    EXPECT_EQ(form->ComboBoxReportsAdvancedOn->currentText(), "Wednesday");
    EXPECT_TRUE(form->CheckBoxReportsBottleUsagePOD->isChecked());
    EXPECT_FALSE(form->CheckBoxReportsBottleUsagePOD->isEnabled());
    EXPECT_FALSE(form->EditAutoSaveDirectory->isEnabled());
    EXPECT_EQ(form->EditAutoSaveDirectory->text(), "/srv/out");
    EXPECT_EQ(form->reportConfig.bottleUsageByPod, 1);

    // A user's tick writes the field and enables the dependants.
    form->CheckBoxReportsBottleUsage->setChecked(true);
    EXPECT_EQ(form->reportConfig.bottleUsage, 1);
    EXPECT_TRUE(form->CheckBoxReportsBottleUsagePOD->isEnabled());
    form->CheckBoxReportsAutoExport->setChecked(true);
    EXPECT_TRUE(form->EditAutoSaveDirectory->isEnabled());

    // Browse stores at most 512 bytes; cancelling changes nothing.
    form->chooseDirectory = [](const QString&, const QString&) { return "/" + QString(599, 'd'); };
    form->ButtonBrowseAutoSaveDirectoryClick();
    EXPECT_EQ(form->reportConfig.ExportDirectory().size(), 512u);
    form->chooseDirectory = [](const QString&, const QString&) { return QString(); };
    form->ButtonBrowseAutoSaveDirectoryClick();
    EXPECT_EQ(form->reportConfig.ExportDirectory().size(), 512u);
}

TEST(SaveDialog, SaveEnabledOnlyWithAName)
{
    TSaveDialogForm prompt;
    prompt.ComboBoxName->setEditText(QString());
    EXPECT_FALSE(prompt.ButtonSave->isEnabled());
    prompt.ComboBoxName->setEditText("x");
    EXPECT_TRUE(prompt.ButtonSave->isEnabled());
    EXPECT_EQ(prompt.windowTitle(), "Save");
}
