/*
 * Tests for the report groups editor form. Each test calls the form's click, validate and drop
 * handlers directly and reads its table widgets back as text. Before every test the fixture wires
 * the form to a ReportGroups collection, the fake tables and a model with two systems: Sys A has
 * the POD "Bar" in slot 0, and Sys B has the POD "Patio" in slot 2 and a POP in slot 3.
 * PrepareToOpen fills the lists, so every test calls it before any handler.
 * ExpectCurrentSystemLoaded checks that work touching another system's buttons leaves the fake's
 * current system loaded.
 */
#include "reports/ui/ReportGroupsUnit.h"
#include "store/SystemModel.h"
#include "tests/reports/ui/FakeReportTables.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct EditorFixture : ::testing::Test {
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    FakeReportTables tables;
    ReportGroups groups;
    TReportGroupsForm form;

    void SetUp() override
    {
        model->numberOfCCPs = 2;
        model->activeSystems = model->systems;
        model->systems[0].nodeSlots[0].type = kNodePod;
        std::strcpy(model->systems[0].nodes[0].name, "Bar");
        model->systems[1].nodeSlots[2].type = kNodePod;
        std::strcpy(model->systems[1].nodes[2].name, "Patio");
        model->systems[1].nodeSlots[3].type = kNodePop;
        tables.groups = {{5, "Wells"}, {6, "Calls"}};
        // Each entry is one button's group id, so Bar has three buttons: two in Wells (5) and one
        // with id 0.
        tables.buttonGroupsOf[0][0] = {5, 5, 0};
        // Patio has two buttons, one in Calls (6) and one in Wells (5).
        tables.buttonGroupsOf[1][2] = {6, 5};
        tables.current = 0;
        form.groups = &groups;
        form.tables = &tables;
        form.model = model.get();
    }

    // Gives one string per row, with "" for a row without an item, so the trailing empty name row
    // shows up as "".
    static QStringList Texts(const QTableWidget* list, int col = 0)
    {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << (list->item(r, col) ? list->item(r, col)->text() : QString());
        return out;
    }

    // Returns -1 when no row matches, so callers assert a non-negative row before selecting it.
    int RowOf(const QTableWidget* list, const QString& text, int col = 0)
    {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, col) && list->item(r, col)->text() == text)
                return r;
        return -1;
    }

    void ExpectCurrentSystemLoaded() { EXPECT_EQ(tables.loaded, tables.current); }
};

} // namespace

// AddPOD takes 1-based numbers, so (2, 3) is systems[1].nodeSlots[2], listed as "Sys B, POD3
// (Patio)". Available lists the button groups first and then the PODs not in the group. The POP in
// slot 3 never appears. currentGroup counts from 1.
TEST_F(EditorFixture, OpeningListsGroupsPodsAndButtonGroups)
{
    groups.Add("Main");
    groups.At(0).AddPOD(2, 3);
    form.PrepareToOpen();
    EXPECT_EQ(Texts(form.AdvStringGridReportGroups), (QStringList{"Main", ""}));
    EXPECT_EQ(form.currentGroup, 1);
    EXPECT_EQ(form.StaticTextCurrentReportGroup->text(), "Main");
    EXPECT_EQ(Texts(form.AdvStringGridButtonGroupsInReportGroup), (QStringList{"Sys B, POD3 (Patio)"}));
    EXPECT_EQ(Texts(form.AdvStringGridButtonGroupsAvailable), (QStringList{"Wells", "Calls", "Sys A, POD1 (Bar)"}));
    EXPECT_EQ(form.AdvStringGridButtonGroupsAvailable->item(0, 0)->foreground().color(), QColor(Qt::blue));
    EXPECT_FALSE(form.ButtonsShown());

    // Showing the buttons grows the dialog and lists every POD's buttons, then reloads the current system.
    int height = form.height();
    form.BitmapButtonButtonDetailsClick();
    EXPECT_EQ(form.BitmapButtonButtonDetails->text(), "Hide Buttons");
    EXPECT_GT(form.height(), height);
    // In-group buttons come from the group's POD, Patio, labelled by 0-based system and slot
    // indices and a 1-based button number.
    EXPECT_EQ(Texts(form.AdvStringGridButtonsInGroup, 2), (QStringList{"1 (P1.2.1)", "2 (P1.2.2)"}));
    EXPECT_EQ(Texts(form.AdvStringGridButtonsAvailable, 1), (QStringList{"1 (Bar)", "1 (Bar)", "1 (Bar)"}));
    ExpectCurrentSystemLoaded();
    form.BitmapButtonButtonDetailsClick();
    EXPECT_EQ(form.height(), height);
    EXPECT_EQ(form.BitmapButtonButtonDetails->text(), "Show Buttons");
}

// On a dark desktop palette a button group keeps its blue, on a background it reads on.
TEST_F(EditorFixture, ButtonGroupsReadOnADarkPalette)
{
    // The desktop's palette comes back however the test ends.
    const struct PaletteBack {
        QPalette before = QApplication::palette();
        ~PaletteBack() { QApplication::setPalette(before); }
    } back;
    QPalette dark = back.before;
    // Only Base is darkened, and the expectation is a white cell behind the blue text.
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    groups.Add("Main");
    form.PrepareToOpen();
    const QTableWidgetItem* wells = form.AdvStringGridButtonGroupsAvailable->item(0, 0);
    ASSERT_NE(wells, nullptr);
    EXPECT_EQ(wells->text(), "Wells");
    EXPECT_EQ(wells->foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(wells->background().color(), QColor(Qt::white));
}

// With no groups, currentGroup is 0 and the grid holds only the empty name row.
TEST_F(EditorFixture, NamesAreCreatedCutRenamedAndDeleted)
{
    form.PrepareToOpen();
    EXPECT_EQ(form.currentGroup, 0);
    // With no group, adding does nothing.
    form.AdvStringGridButtonGroupsAvailable->setCurrentCell(0, 0);
    form.ButtonAddClick();
    EXPECT_EQ(groups.Count(), 0);

    QString name = QString(35, 'n');
    // The row argument counts groups from 1, so row 1 on an empty collection creates the first
    // group. Its 35-character name is stored cut to 30.
    EXPECT_TRUE(form.AdvStringGridReportGroupsCellValidate(0, 1, name));
    ASSERT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.At(0).GetName(), std::string(30, 'n'));
    EXPECT_EQ(form.currentGroup, 1);
    QString second = "Second";
    EXPECT_TRUE(form.AdvStringGridReportGroupsCellValidate(0, 2, second));
    QString third = "Third";
    EXPECT_TRUE(form.AdvStringGridReportGroupsCellValidate(0, 3, third));
    EXPECT_EQ(form.AdvStringGridReportGroups->rowCount(), 4);

    QString renamed = "Renamed";
    EXPECT_TRUE(form.AdvStringGridReportGroupsCellValidate(0, 1, renamed));
    EXPECT_EQ(groups.At(0).GetName(), "Renamed");

    // Emptying a name deletes the group; the row that follows names the right group.
    QString empty;
    form.AdvStringGridReportGroupsCellValidate(0, 2, empty);
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(Texts(form.AdvStringGridReportGroups), (QStringList{"Renamed", "Third", ""}));
    // After "Second" is deleted, "Third" moves into row 2, and that row stays current.
    EXPECT_EQ(form.currentGroup, 2);
    EXPECT_EQ(form.StaticTextCurrentReportGroup->text(), "Third");
    // An empty name in the empty row creates nothing.
    QString none;
    EXPECT_FALSE(form.AdvStringGridReportGroupsCellValidate(0, 3, none));
    EXPECT_EQ(groups.Count(), 2);
}

TEST_F(EditorFixture, AddAndRemoveLeaveTheCurrentSystemsTablesLoaded)
{
    // Sys A's POD lives on system 0 while system 1 is current, so each edit must reload system 1
    // afterwards.
    tables.current = 1;
    groups.Add("G");
    form.PrepareToOpen();
    form.BitmapButtonButtonDetailsClick();

    // "<< Add" of the POD Sys A, POD1.
    int podRow = RowOf(form.AdvStringGridButtonGroupsAvailable, "Sys A, POD1 (Bar)");
    ASSERT_GE(podRow, 0);
    form.AdvStringGridButtonGroupsAvailable->setCurrentCell(podRow, 0);
    form.ButtonAddClick();
    EXPECT_TRUE(groups.At(0).HasPOD(1, 1));
    ExpectCurrentSystemLoaded();
    EXPECT_EQ(Texts(form.AdvStringGridButtonGroupsInReportGroup), (QStringList{"Sys A, POD1 (Bar)"}));

    // Removing one of its buttons unfolds the POD into its other buttons.
    int buttonRow = RowOf(form.AdvStringGridButtonsInGroup, "2 (P0.0.2)", 2);
    ASSERT_GE(buttonRow, 0);
    form.AdvStringGridButtonsInGroup->setCurrentCell(buttonRow, 0);
    form.ButtonRemoveButtonClick();
    EXPECT_FALSE(groups.At(0).HasPOD(1, 1));
    EXPECT_TRUE(groups.At(0).HasButton(1, 1, 1));
    EXPECT_TRUE(groups.At(0).HasButton(1, 1, 3));
    ExpectCurrentSystemLoaded();

    // Adding it back folds the buttons into the POD again.
    buttonRow = RowOf(form.AdvStringGridButtonsAvailable, "2 (P0.0.2)", 2);
    ASSERT_GE(buttonRow, 0);
    form.AdvStringGridButtonsAvailable->setCurrentCell(buttonRow, 0);
    // Once all three buttons are back in the group, they collapse into the single POD entry and
    // the button list empties.
    form.ButtonAddButtonClick();
    EXPECT_TRUE(groups.At(0).HasPOD(1, 1));
    EXPECT_TRUE(groups.At(0).buttons.empty());
    ExpectCurrentSystemLoaded();

    // A drop from the partner list does what the button does; other lists are refused.
    EXPECT_TRUE(form.AdvStringGridButtonGroupsAvailable->AcceptsDropFrom(form.AdvStringGridButtonGroupsInReportGroup));
    EXPECT_FALSE(form.AdvStringGridButtonGroupsAvailable->AcceptsDropFrom(form.AdvStringGridButtonsInGroup));
    // A drop onto Available acts on the current row of In Group, which is the POD, so the POD
    // leaves the group.
    form.AdvStringGridButtonGroupsInReportGroup->setCurrentCell(0, 0);
    form.AdvStringGridButtonGroupsAvailable->onDrop();
    EXPECT_FALSE(groups.At(0).HasPOD(1, 1));
    ExpectCurrentSystemLoaded();
}

// One system, its only slot emptied and no button groups: each list keeps one empty row, and Add
// on that row adds nothing.
TEST_F(EditorFixture, EmptyInstallationShowsEmptyRows)
{
    model->numberOfCCPs = 1;
    model->systems[0].nodeSlots[0].type = kNodeEmpty;
    tables.groups.clear();
    groups.Add("G");
    form.PrepareToOpen();
    EXPECT_EQ(form.AdvStringGridButtonGroupsInReportGroup->rowCount(), 1);
    EXPECT_EQ(form.AdvStringGridButtonGroupsAvailable->rowCount(), 1);
    form.AdvStringGridButtonGroupsAvailable->setCurrentCell(0, 0);
    form.ButtonAddClick();
    EXPECT_TRUE(groups.At(0).buttonGroups.empty());
    EXPECT_TRUE(groups.At(0).pods.empty());
}
