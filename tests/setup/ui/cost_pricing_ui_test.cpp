// The Cost and Pricing pages driven as a user does: cost edits that keep the size, the size
// definitions with their live conversion, the standard sizes, price levels and their rules,
// deleting a level with its prices, the three views and assigning price styles to buttons; and
// every edit of these pages and of the Dispensers page's lists on a table file that cannot be
// written.
#include "SetupWindow.h"

#include "store/Customers.h"
#include "platform/ui/ColorButton.h"
#include "setup/ui/CostPage.h"
#include "setup/ui/DispensersPage.h"
#include "setup/ui/PricingPage.h"
#include "store/Pricing.h"
#include "store/TableLock.h"
#include "tests/store/TableBytes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QCryptographicHash>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture that builds one POP node "PUMPS" with three pumps and one POD "WELL" on it with four
// buttons, plus three brands, one size definition and one pour style, so each test starts from the
// same tables. The arrays are indexed from 0 by node (pumps[0] for the POP, buttons[1] for the
// POD), while the file-name helpers are called with 1 and 2 for those same tables, as
// PumpsFileName(0, 1) and ButtonsFileName(0, 2) pair with them below.
class CostPricing : public SetupWindow {
protected:
    void SetUp() override
    {
        SetupWindow::SetUp();
        // Opens the workspace at a path inside the test's temporary directory; everything after
        // this is written through form->tables(), so the pages read it back from the files.
        Open(dir.path() + "/none3");
        // POP 1 "PUMPS" with 3 pumps, POD 2 "WELL" on it with 4 buttons.
        form->model().numberOfCCPs = 1;
        SystemRecord& s = form->model().systems[0];
        s.nodeSlots[0].type = kNodePop;
        std::strcpy(s.nodes[0].name, "PUMPS");
        s.nodes[0].outputCount = 3;
        s.nodeSlots[1].type = kNodePod;
        std::strcpy(s.nodes[1].name, "WELL");
        s.nodes[1].connectedPop = 1;
        s.nodes[1].outputCount = 4;
        // Each save is asserted to return 0, so a failing write stops the set-up instead of
        // leaving the tests on half-written tables.
        ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
        ASSERT_EQ(form->tables().SaveSystems(), 0);

        // Brand ids 1 to 3 are what the pumps' brand fields refer to; each save or add is followed
        // by its load, so the in-memory lists match the file before the next step uses them.
        BrandRecord brands[3] = {{.id = 1}, {.id = 2}, {.id = 3}};
        SetRecordText(brands[0].name, "VODKA");
        SetRecordText(brands[1].name, "GIN");
        SetRecordText(brands[2].name, "RUM");
        ASSERT_EQ(form->tables().SaveBrandList(brands, 3), 0);
        EXPECT_EQ(form->tables().LoadBrandList(), 0);
        SizeRecord fifth{.id = 1};
        SetRecordText(fifth.name, "FIFTH");
        // The definition holds 750.4 ml while VODKA's bottle holds 750 ml; the cost page still
        // shows VODKA's size as FIFTH, and a cost edit on that row stores 750.4.
        fifth.size = 750.4f;
        ASSERT_GT(form->tables().AddSize(&fifth), 0);
        EXPECT_EQ(form->tables().LoadSizes(), 0);
        PourStyleRecord shot{.id = 1};
        // Amounts of 44.36, 88.72 and 133.08 ml, one, two and three shots, are the pours that the
        // cost and cost % views multiply by.
        for (int k = 0; k < 3; ++k)
            shot.amounts[k] = 44.36f * float(k + 1);
        ASSERT_GT(form->tables().AddPourStyle(&shot), 0);
        EXPECT_EQ(form->tables().LoadPourStyles(), 0);

        // The node arrays are loaded first, so pumps[0] and nullPumps[0] already hold their full
        // counts when single slots are overwritten and saved with those counts.
        ASSERT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
        // Pump 1 VODKA 750 ml at 15.00, pump 2 GIN 1000 ml at 20.00, pump 3 without a brand;
        // NULL pump 1 RUM, a Spoutrix spout, 700 ml at 7.00.
        form->tables().pumps[0][0] = {.number = 1, .brand = 1, .bottleSize = 750, .bottleCost = 15};
        form->tables().pumps[0][1] = {.number = 2, .brand = 2, .bottleSize = 1000, .bottleCost = 20};
        // spoutMarker 1 is checked later to survive every size and cost edit made to this NULL
        // pump.
        form->tables().nullPumps[0][0] = {.number = 1, .brand = 3, .bottleSize = 700, .bottleCost = 7, .spoutMarker = 1};
        ASSERT_EQ(form->tables().SavePumps(0, 0, form->tables().pumps[0].data(), form->tables().pumpCount[0]), 0);
        ASSERT_EQ(form->tables().SaveNullPumps(0, 0, form->tables().nullPumps[0].data(), form->tables().nullPumpCount[0]), 0);
        // Buttons: 1 VODKA, 2 GIN, 3 a cocktail of both, 4 nothing.
        RecipeRecord mix;
        SetRecordText(mix.name, "MARTINI");
        mix.ingredientButtons[0] = 1;
        mix.ingredientButtons[1] = 2;
        // 30 ml of button 1 and 15 ml of button 2 at every pour size; because the amounts do not
        // vary, the cocktail costs the same 0.90 at all three sizes.
        for (int k = 0; k < 3; ++k) {
            mix.amounts[0][k] = 30;
            mix.amounts[1][k] = 15;
        }
        // The recipe goes into array index 1 and gets id 1, which button 3's recipe field points
        // to.
        ASSERT_EQ(form->tables().AddRecipe(0, 1, &mix), 1);
        std::vector<ButtonRecord>& b = form->tables().buttons[1];
        b[0].pump = 1;
        b[0].pourStyle = 1;
        b[1].pump = 2;
        b[1].pourStyle = 1;
        b[2].recipe = 1;
        b[2].pourStyle = -1;
        // All four buttons are saved; button 4 has neither pump nor recipe, which is why the
        // prices grid leaves it out.
        ASSERT_EQ(form->tables().SaveButtons(0, 1, b.data(), 4), 0);
        // Every test starts on the Setup tab; the Enter helpers click their way from there.
        SelectTab(form->Setup);
    }

    QWidget* OpenEditor(Grid* grid, int col, int row)
    {
        // Focus and the current cell are set before EditCell, and the editor Qt places on the cell
        // is returned, null when none opened. setCurrentCell here takes row then column, while the
        // grid's own EditCell and SetCurrentCell take column then row.
        grid->setFocus();
        grid->setCurrentCell(row, col);
        grid->EditCell(col, row);
        return grid->indexWidget(grid->model()->index(row, col));
    }
    // Typed key by key, so that the live conversion sees each change.
    void Type(Grid* grid, int col, int row, const QString& text, bool commit = true)
    {
        // A null editor fails the assertion and returns from Type, so the caller goes on without
        // the edit having happened.
        auto* line = qobject_cast<QLineEdit*>(OpenEditor(grid, col, row));
        ASSERT_NE(line, nullptr) << col << "," << row;
        // The whole text is selected first so the typed keys replace it; an empty text sends
        // Delete on that selection, which clears the cell. With commit false the editor stays open
        // for the caller to inspect or to end with a key of its own.
        line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Delete);
        else
            QTest::keyClicks(line, text);
        if (commit)
            grid->CommitEditor();
        // Pumped after each edit, so that what the edit queued, such as a refill or a box, has run
        // before the caller checks.
        Pump();
    }
    // Clicks land at the centre of the cell's visual rect in viewport coordinates, which is where
    // QTest's mouse functions on the viewport expect them.
    QPoint CellCentre(Grid* grid, int col, int row) { return grid->visualRect(grid->model()->index(row, col)).center(); }
    void DoubleClick(Grid* grid, int col, int row)
    {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, col, row));
        Pump();
    }
    // A double click as the window gets it from the X server: the first click, what it queued
    // run, then the double click and its release (no second press).
    void HandDoubleClick(Grid* grid, int col, int row)
    {
        QWidget* view = grid->viewport();
        const QPoint at = CellCentre(grid, col, row);
        // Events go straight to the viewport with sendEvent; the buttons argument is the state
        // after the event, so each release carries NoButton.
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        Pump();
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        Pump();
    }
    void Click(Grid* grid, int col, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, col, row));
        Pump();
    }
    QStringList Row(Grid* grid, int row)
    {
        // Every column of one row, the header row 0 included, so whole rows can be compared as
        // lists.
        QStringList cells;
        for (int c = 0; c < grid->ColCount(); ++c)
            cells << grid->Cells(c, row);
        return cells;
    }
    void EnterCost()
    {
        // The Cost page is reached through the Pricing page's goto-cost button, and Pricing
        // through the setup tab's button.
        form->pricingPage().ButtonSetupPricingGotoCostClick();
        Pump();
    }
    void EnterPricing()
    {
        form->setupTab().ButtonPricingSetupClick();
        Pump();
    }
    // The level of the levels grid named `name` chosen with the mouse.
    void ChooseLevel(const QString& name)
    {
        Grid* levels = form->pricingPage().AdvStringGridSetupPricingPriceLevels;
        // Starts at row 1 to pass over the header; an unknown name records a failure and the test
        // carries on with the level it had.
        for (int r = 1; r < levels->RowCount(); ++r)
            if (levels->Cells(0, r) == name) {
                Click(levels, 0, r);
                return;
            }
        ADD_FAILURE() << "no level " << name.toStdString();
    }
    int StyleRow(const QString& name)
    {
        Grid* styles = form->pricingPage().AdvStringGridSetupPricingPriceStyles;
        for (int r = 1; r < styles->RowCount(); ++r)
            if (styles->Cells(0, r) == name)
                return r;
        // -1 when no row has the name; a caller that passes this on to Type is editing a row that
        // does not exist.
        return -1;
    }
    template <class R>
    std::vector<R> Stored(const char* name)
    {
        // Reads the whole table file back as records, so expectations check what was written
        // rather than the in-memory copy.
        return ReadTableFile<R>((form->workspace().dataDir + "/" + name).toStdString());
    }
    // Price style 1 "WELL" at 4.00, 0.00 and 12.00 on the REGULAR level.
    void AddWellStyle()
    {
        PriceStyleRecord style;
        SetRecordText(style.name, "WELL");
        // The style gets id 1; prices are loaded again before AddPrice, so the new price joins
        // what is already stored.
        ASSERT_EQ(form->tables().AddPriceStyle(&style), 1);
        EXPECT_EQ(form->tables().LoadPriceStyles(), 0);
        EXPECT_EQ(form->tables().LoadPrices(), 0);
        // Ties style 1 to level 1, REGULAR, with PS2 at 0, which several tests later show as 0.00.
        PriceRecord price{.priceStyle = 1, .priceLevel = 1, .prices = {4, 0, 12}};
        ASSERT_GT(form->tables().AddPrice(&price), 0);
        EXPECT_EQ(form->tables().LoadPrices(), 0);
    }
    PumpRecord StoredPump(int number, bool nullPump)
    {
        const std::string name = nullPump ? NullPumpsFileName(0, 1) : PumpsFileName(0, 1);
        const auto records = Stored<PumpRecord>(name.c_str());
        // number counts from 1; a number past the last record gives PumpRecord{}.
        return size_t(number) <= records.size() ? records[size_t(number) - 1] : PumpRecord{};
    }
};

TEST_F(CostPricing, CostPageShowsTheBottlesOfThePop)
{
    form->model().measurement = measurementOunces;
    EnterCost();
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->costPage().PanelSetupCost});
    EXPECT_EQ(form->costPage().LabelSetupCostPOPNumber->text(), "1");
    EXPECT_EQ(form->costPage().LabelSetupCostPOPName->text(), "PUMPS");
    Grid* cost = form->costPage().AdvStringGridSetupCost;
    ASSERT_EQ(cost->RowCount(), 4); // pump 3 has no brand
    EXPECT_EQ(Row(cost, 0), (QStringList{"Pmp", "Brand", "Size", "Cost", "Cost/Oz"}));
    // 15.00 for 750 ml, that is 25.36 US oz, gives 0.59 per ounce; the size shows the definition's
    // name, and Objects holds its id 1.
    EXPECT_EQ(Row(cost, 1), (QStringList{"1", "VODKA", "FIFTH", "15.00", "0.59"}));
    EXPECT_EQ(cost->Objects(2, 1), 1);
    // GIN's 1000 ml matches no definition, so it shows as 33.81 US oz, and 20.00 / 33.81 gives
    // 0.59.
    EXPECT_EQ(Row(cost, 2), (QStringList{"2", "GIN", "33.81", "20.00", "0.59"}));
    // NULL pump 1 is listed after the three pumps as number 4: 700 ml is 23.67 oz, and 7.00 /
    // 23.67 gives 0.30.
    EXPECT_EQ(Row(cost, 3), (QStringList{"4", "RUM", "23.67", "7.00", "0.30"}));
    // The current cell starts on the first row's size column.
    EXPECT_EQ(cost->Row(), 1);
    EXPECT_EQ(cost->Col(), 2);
    Grid* defs = form->costPage().AdvStringGridSetupCostSizeDefinitions;
    ASSERT_EQ(defs->RowCount(), 3);
    // Header, FIFTH and an empty row for a new definition; 750.4 ml is 25.4 US oz and 0.2 gal.
    EXPECT_EQ(Row(defs, 1), (QStringList{"FIFTH", "750.4", "25.4", "0.2"}));
    EXPECT_EQ(Row(defs, 2), (QStringList{"", "", "", ""}));
    EXPECT_EQ(defs->Row(), 2);
    EXPECT_TRUE(form->costPage().ButtonCostCopyPOP->isEnabled());
    EXPECT_TRUE(form->costPage().ButtonSetupCostPrintCostInfo->isEnabled());
    // Imperial ounces, and millilitres.
    form->model().measurementSystem = measurementSystemImperial;
    // After each change of setting the CCP system page is visited and Cost entered again, so the
    // cost grid is filled once more in the new unit.
    form->setupTab().ButtonSetupCCPSystemClick();
    EnterCost();
    // 1000 ml divided by 28.41 ml per imperial ounce gives 35.20.
    EXPECT_EQ(cost->Cells(2, 2), "35.20");
    form->model().measurement = measurementMillilitres;
    form->setupTab().ButtonSetupCCPSystemClick();
    EnterCost();
    // In millilitres the stored 1000 shows with two places.
    EXPECT_EQ(cost->Cells(2, 2), "1000.00");

    form->costPage().ButtonSetupCostRetailPricesClick();
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pricingPage().PanelSetupPricing});
}

TEST_F(CostPricing, ACostEditKeepsTheStoredSize)
{
    form->model().measurement = measurementOunces;
    EnterCost();
    Grid* cost = form->costPage().AdvStringGridSetupCost;
    // GIN shows 33.81 oz; its 1000 ml stay 1000 ml.
    Type(cost, 3, 2, "21.5");
    EXPECT_EQ(cost->Cells(3, 2), "21.50");
    EXPECT_EQ(cost->Cells(4, 2), "0.64");
    PumpRecord gin = StoredPump(2, false);
    // The display rounds to 33.81 oz, yet the stored size stays exactly 1000 ml after the cost
    // write.
    EXPECT_EQ(gin.bottleSize, 1000.0f);
    EXPECT_EQ(gin.bottleCost, 21.5f);
    EXPECT_EQ(form->model().currentPage, 115);
    // The next selection fills the page again.
    Click(cost, 2, 3);
    EXPECT_EQ(form->model().currentPage, 111);
    EXPECT_EQ(cost->Row(), 3);
    EXPECT_EQ(cost->Col(), 2);
    // A size shown by its definition takes the definition's size; a brand without pump keeps its spout.
    Type(cost, 3, 1, "16");
    // The cost typed on VODKA's row stores the definition's 750.4 ml, not the bottle's 750.
    EXPECT_EQ(StoredPump(1, false).bottleSize, 750.4f);
    Type(cost, 3, 3, "8.25");
    PumpRecord rum = StoredPump(1, true);
    EXPECT_EQ(rum.bottleCost, 8.25f);
    EXPECT_EQ(rum.bottleSize, 700.0f);
    EXPECT_EQ(rum.spoutMarker, 1);
    // A lone point is no number: told, and nothing stored.
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrOk);
    Type(cost, 3, 2, ".");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "The value entered is not a valid number.");
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Invalid entry");
    EXPECT_EQ(cost->Cells(3, 2), "21.50");
    EXPECT_EQ(StoredPump(2, false).bottleCost, 21.5f);
}

TEST_F(CostPricing, SizesAreAssignedByDoubleClickAndToAllPumps)
{
    EnterCost();
    Grid* cost = form->costPage().AdvStringGridSetupCost;
    Grid* defs = form->costPage().AdvStringGridSetupCostSizeDefinitions;
    // A definition chosen, then GIN's size double-clicked: the size changes, the cost stays.
    Click(defs, 0, 1);
    DoubleClick(cost, 2, 2);
    EXPECT_EQ(cost->Cells(2, 2), "FIFTH");
    EXPECT_EQ(cost->Objects(2, 2), 1);
    EXPECT_EQ(StoredPump(2, false).bottleSize, 750.4f);
    EXPECT_EQ(StoredPump(2, false).bottleCost, 20.0f);
    // Double-clicking the definition gives it to the current row and moves on.
    Click(cost, 2, 3);
    DoubleClick(defs, 0, 1);
    // Row 3 is the NULL pump, so its file takes the size while its spout marker stays.
    EXPECT_EQ(StoredPump(1, true).bottleSize, 750.4f);
    EXPECT_EQ(StoredPump(1, true).spoutMarker, 1);
    // Moving on after a double click stops at the last row.
    EXPECT_EQ(cost->Row(), 3); // the last row: nowhere to move to

    // Every pump and NULL pump, listed or not.
    PumpRecord unlisted = StoredPump(3, false);
    EXPECT_EQ(unlisted.bottleSize, 0.0f);
    Click(defs, 0, 1);
    // Assign writes the chosen definition's size to every pump and NULL pump, listed or not, and
    // leaves the costs alone.
    form->costPage().ButtonSetupCostAssignClick();
    Pump();
    EXPECT_EQ(StoredPump(3, false).bottleSize, 750.4f);
    // The 200th record of the NULL pumps file, far past any listed row.
    EXPECT_EQ(StoredPump(200, true).bottleSize, 750.4f);
    EXPECT_EQ(StoredPump(1, false).bottleCost, 15.0f);
    // The in-memory array follows the file as well.
    EXPECT_EQ(form->tables().pumps[0][2].bottleSize, 750.4f);
    EXPECT_EQ(cost->Cells(2, 1), "FIFTH");
}

TEST_F(CostPricing, SizeDefinitionsConvertLiveAndAreAddedChangedAndDeleted)
{
    form->model().measurementSystem = measurementSystemUS;
    EnterCost();
    Grid* defs = form->costPage().AdvStringGridSetupCostSizeDefinitions;
    // Typing 750 in ML of the empty row shows the other units at once; committing adds it.
    Type(defs, 1, 2, "750", false);
    EXPECT_EQ(defs->Cells(2, 2), "25.4");
    EXPECT_EQ(defs->Cells(3, 2), "0.2");
    // Committing adds definition id 2 and a fresh empty row, so the grid grows to four rows.
    defs->CommitEditor();
    Pump();
    ASSERT_EQ(form->tables().sizeCount, 2);
    EXPECT_EQ(defs->Objects(0, 2), 2);
    EXPECT_EQ(defs->RowCount(), 4);
    // Gallons convert the other way; a name is upper-cased, stored with the ML value.
    Type(defs, 3, 2, "1", false);
    EXPECT_EQ(defs->Cells(1, 2), "3785.4");
    EXPECT_EQ(defs->Cells(2, 2), "128.0");
    defs->CommitEditor();
    // A name typed in lower case is stored upper-cased, beside the millilitre value kept from the
    // gallon edit.
    Type(defs, 0, 2, "gallon");
    auto stored = Stored<SizeRecord>("sizes.db");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(RecordText(stored[1].name), "GALLON");
    EXPECT_FLOAT_EQ(stored[1].size, 3785.4f);
    // A size typed with more places than the cell shows: the other units and the millilitres
    // stored follow it as shown.
    Type(defs, 2, 2, "25.46");
    // 25.46 is shown as 25.5 oz, and 25.5 × 29.57 gives the 754.1 ml stored.
    EXPECT_EQ(Row(defs, 2), (QStringList{"GALLON", "754.1", "25.5", "0.2"}));
    EXPECT_FLOAT_EQ(Stored<SizeRecord>("sizes.db")[1].size, 754.1f);
    // No more than the cell holds in its unit: 99999.9 ml is 3381.3 oz, 26.4 gal.
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrOk);
    // 26.5 gal is over the 26.4 the cell allows, so the box shows and both the row and the file
    // keep 754.1.
    Type(defs, 3, 2, "26.5");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "The value entered must be between 0.0 and 26.4.");
    EXPECT_EQ(Row(defs, 2), (QStringList{"GALLON", "754.1", "25.5", "0.2"}));
    EXPECT_FLOAT_EQ(Stored<SizeRecord>("sizes.db")[1].size, 754.1f);
    // The cost grid matches GIN's 1000 ml to nothing; clearing only the name keeps the definition.
    Type(defs, 0, 2, "");
    EXPECT_EQ(Stored<SizeRecord>("sizes.db").size(), 2u);
    // Clearing a value empties the other two; with no name it is deleted, and the page refills.
    Type(defs, 1, 2, "");
    EXPECT_EQ(defs->Cells(2, 2), "");
    EXPECT_EQ(Stored<SizeRecord>("sizes.db").size(), 1u);
    // Back to header, FIFTH and the empty row; Objects 0 on the empty row means no definition id.
    EXPECT_EQ(defs->RowCount(), 3);
    EXPECT_EQ(defs->Objects(0, 2), 0);
}

// What an edit shows of itself while it is typed (the other units of a size, the ingredient a
// choice gives the row) goes with it when it is left with Escape: the row shows, and the next edit
// of it stores, what is stored.
TEST_F(CostPricing, AnEditLeftWithEscapeLeavesItsRowAsStored)
{
    form->model().measurementSystem = measurementSystemUS;
    form->model().measurement = measurementMillilitres;
    EnterCost();
    Grid* defs = form->costPage().AdvStringGridSetupCostSizeDefinitions;
    const QStringList fifth{"FIFTH", "750.4", "25.4", "0.2"};
    ASSERT_EQ(Row(defs, 1), fifth);
    const auto sizesBefore = Stored<SizeRecord>("sizes.db");
    // Each case gives the column typed, the text, and the row while the editor is open. The typed
    // column itself is left out of the comparison, since its editor covers the cell. For example,
    // 7 oz shows 207.0 ml and 0.1 gal, and 7 gal shows 26497.9 ml and 896.0 oz.
    const struct {
        int col;
        const char* typed;
        QStringList whileTyped;
    } sizes[] = {
        {1, "7", {"FIFTH", "7", "0.2", "0.0"}},
        {2, "7", {"FIFTH", "207.0", "7", "0.1"}},
        {3, "7", {"FIFTH", "26497.9", "896.0", "7"}},
        {1, "", {"FIFTH", "", "", ""}},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(std::to_string(c.col) + " \"" + c.typed + "\"");
        // Left open, so the live conversion shows before Escape is sent to the editor itself.
        Type(defs, c.col, 1, c.typed, false);
        QWidget* editor = defs->indexWidget(defs->model()->index(1, c.col));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Row(defs, 1).mid(0, c.col) + Row(defs, 1).mid(c.col + 1),
                  c.whileTyped.mid(0, c.col) + c.whileTyped.mid(c.col + 1));
        QTest::keyClick(editor, Qt::Key_Escape);
        Pump();
        // After Escape no editor remains on the cell, and the row is FIFTH's as stored.
        EXPECT_EQ(defs->indexWidget(defs->model()->index(1, c.col)), nullptr);
        EXPECT_EQ(Row(defs, 1), fifth);
    }
    // The sizes file is byte for byte what it was before the four edits.
    EXPECT_EQ(EncodeTable(Stored<SizeRecord>("sizes.db")), EncodeTable(sizesBefore));

    // MARTINI's first ingredient is button 1: another one chosen in its list, then Escape.
    form->setupTab().ButtonSetupDispensersClick();
    Pump();
    DispensersPage& dispensers = form->dispensersPage();
    dispensers.ButtonDispensersCocktails->click();
    Pump();
    Grid* ingredients = dispensers.StringGridDispensersCocktailIngredients;
    const QString vodka = ingredients->Cells(0, 1);
    ASSERT_EQ(ingredients->Objects(0, 1), 1);
    ingredients->setFocus();
    // SetCurrentCell takes column then row, and reports whether the move was made.
    ASSERT_TRUE(ingredients->SetCurrentCell(0, 1));
    ingredients->EditCell(0, 1);
    auto* list = qobject_cast<QComboBox*>(ingredients->indexWidget(ingredients->model()->index(1, 0)));
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Up); // GIN, listed before VODKA
    // Choosing in the list already changes the row's button, which Escape has to undo.
    ASSERT_EQ(ingredients->Objects(0, 1), 2) << "the choice gives the row its button at once";
    QTest::keyClick(list, Qt::Key_Escape);
    Pump();
    EXPECT_EQ(ingredients->Cells(0, 1), vodka);
    EXPECT_EQ(ingredients->Objects(0, 1), 1);
    // An amount of that row typed next keeps its ingredient.
    Type(ingredients, 1, 1, "45");
    const RecipeRecord martini = Stored<RecipeRecord>(RecipesFileName(0, 2).c_str())[0];
    EXPECT_EQ(martini.ingredientButtons[0], 1);
    EXPECT_EQ(martini.amounts[0][0], 45.0f);
}

TEST_F(CostPricing, RevertToStandardAmountsRestoresTheStarterSizes)
{
    EnterCost();
    Grid* defs = form->costPage().AdvStringGridSetupCostSizeDefinitions;
    // No starter file beside the program: nothing changes.
    form->costPage().ButtonStandardAmountsClick();
    Pump();
    EXPECT_EQ(form->tables().sizeCount, 1);
    // The starter sizes file is copied next to the program; the second click replaces the sizes
    // with its eight records.
    ASSERT_TRUE(QFile::copy(QString(CORVANE_BINARY_DIR) + "/" + kStarterSizes, form->workspace().exeDir + kStarterSizes));
    form->costPage().ButtonStandardAmountsClick();
    Pump();
    EXPECT_EQ(form->tables().sizeCount, 8);
    // Eight definitions plus the header and the empty row.
    ASSERT_EQ(defs->RowCount(), 10);
    EXPECT_EQ(Row(defs, 5), (QStringList{"750 ml", "750.0", "25.4", "0.2"}));
    // The starter's bytes, and nothing left beside the table.
    QFile starter(form->workspace().exeDir + kStarterSizes), table(form->workspace().dataDir + "/sizes.db");
    ASSERT_TRUE(starter.open(QIODevice::ReadOnly));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_EQ(table.readAll(), starter.readAll());
    // No file other than sizes.db matching sizes* is left in the data directory.
    EXPECT_EQ(QDir(form->workspace().dataDir).entryList({"sizes*"}, QDir::Files), QStringList{"sizes.db"});
    // VODKA's 750 ml now shows the standard name, GIN's the liter.
    EXPECT_EQ(form->costPage().AdvStringGridSetupCost->Cells(2, 1), "750 ml");
    EXPECT_EQ(form->costPage().AdvStringGridSetupCost->Cells(2, 2), "1 Liter");
}

} // namespace

namespace {

TEST_F(CostPricing, LevelsStylesAndRulesOfANewCustomer)
{
    EnterPricing();
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pricingPage().PanelSetupPricing});
    EXPECT_EQ(form->pricingPage().LabelSetupPricingPODName->text(), "WELL");
    Grid* levels = form->pricingPage().AdvStringGridSetupPricingPriceLevels;
    Grid* styles = form->pricingPage().AdvStringGridSetupPricingPriceStyles;
    Grid* rules = form->pricingPage().AdvStringGridPriceAutoAdjust;
    // Header, REGULAR and the empty row for a new level.
    ASSERT_EQ(levels->RowCount(), 3);
    EXPECT_EQ(levels->Cells(0, 1), "REGULAR");
    // REGULAR is shown at once, as the files hold it.
    EXPECT_TRUE(styles->isEnabled());
    // The rule grid stays disabled while REGULAR is chosen; it is enabled for any other level.
    EXPECT_FALSE(rules->isEnabled());
    EXPECT_EQ(form->pricingPage().LabelCurrentPriceLevel->text(), "REGULAR");
    EXPECT_TRUE(form->pricingPage().ButtonSetupPricingPrint->isEnabled());
    EXPECT_TRUE(form->pricingPage().ButtonSetupPricingCopyPOD->isEnabled());

    ChooseLevel("REGULAR");
    EXPECT_EQ(form->pricingPage().LabelCurrentPriceLevel->text(), "REGULAR");
    // The rule grid has no header: row 0 holds one rule per pour size, and NO means none.
    EXPECT_EQ(Row(rules, 0), (QStringList{"NO", "NO", "NO"}));
    EXPECT_FALSE(rules->isEnabled());
    ASSERT_TRUE(styles->isEnabled());
    // A style typed on the empty row: a price of 0 for every level, the selected one in column 4.
    Type(styles, 0, 1, "well");
    EXPECT_EQ(styles->Cells(0, 1), "WELL");
    ASSERT_EQ(form->tables().priceCount, 1);
    // Column 4 holds the chosen level's price record id, here the one record made for REGULAR.
    EXPECT_EQ(styles->Objects(4, 1), form->tables().prices[0].id);
    EXPECT_EQ(styles->RowCount(), 3);
    // Columns 4 to 6 are the chosen level's PS1 to PS3 and columns 1 to 3 REGULAR's; with REGULAR
    // chosen both halves read 4.00, 0.00, 12.00.
    Type(styles, 4, 1, "4");
    Type(styles, 6, 1, "12");
    Click(styles, 0, 1);
    EXPECT_EQ(Row(styles, 1), (QStringList{"WELL", "4.00", "0.00", "12.00", "4.00", "0.00", "12.00"}));

    // A level typed on the empty row gets a price of 0 for every style.
    Type(levels, 0, 2, "happy");
    ASSERT_EQ(form->tables().priceLevelCount, 2);
    // FindPrice takes the level id and then the style id.
    const PriceRecord* happy = form->tables().FindPrice(2, 1);
    ASSERT_NE(happy, nullptr);
    EXPECT_EQ(happy->prices[0], 0.0f);
    ChooseLevel("HAPPY");
    EXPECT_TRUE(rules->isEnabled());
    EXPECT_EQ(Row(rules, 0), (QStringList{"NO", "NO", "NO"}));

    // The three modes: a percentage, an amount (never below 0) and none.
    Type(rules, 0, 0, "110%");
    Type(rules, 1, 0, "-5");
    Type(rules, 2, 0, "2.5");
    EXPECT_EQ(Row(rules, 0), (QStringList{"110%", "-5.00", "2.50"}));
    EXPECT_EQ(Row(styles, 1), (QStringList{"WELL", "4.00", "0.00", "12.00", "4.40", "0.00", "14.50"}));
    // Setting the rule to none leaves PS3 at the 14.50 it had.
    Type(rules, 2, 0, "no");
    EXPECT_EQ(rules->Cells(2, 0), "NO");
    EXPECT_EQ(form->tables().FindPrice(2, 1)->prices[2], 14.5f);
    // An empty rule is refused and stores nothing.
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrOk);
    Type(rules, 0, 0, "");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Invalid entry");
    EXPECT_EQ(rules->Cells(0, 0), "110%");
    // The refused edit leaves the stored mode at percent.
    EXPECT_EQ(FindById(form->tables().priceLevelById, 2)->adjustMode[0], priceAdjustPercent);

    // A REGULAR price typed: HAPPY follows by its rule.
    ChooseLevel("REGULAR");
    // REGULAR's PS1 set to 5, and HAPPY's follows at 5 × 110% = 5.50.
    Type(styles, 4, 1, "5");
    EXPECT_FLOAT_EQ(form->tables().FindPrice(2, 1)->prices[0], 5.5f);
    // A price typed for HAPPY: that pour size follows no rule any more.
    ChooseLevel("HAPPY");
    // A price typed for HAPPY turns that size's rule to none and leaves REGULAR's 5.00 as it was.
    Type(styles, 4, 1, "3");
    EXPECT_EQ(rules->Cells(0, 0), "NO");
    EXPECT_EQ(FindById(form->tables().priceLevelById, 2)->adjustMode[0], priceAdjustNone);
    EXPECT_FLOAT_EQ(form->tables().FindPrice(2, 1)->prices[0], 3.0f);
    EXPECT_FLOAT_EQ(form->tables().FindPrice(1, 1)->prices[0], 5.0f);
}

TEST_F(CostPricing, DeletingALevelRemovesAllItsPrices)
{
    // Three styles, ids 1 to 3, each loaded before the next is added.
    for (const char* name : {"WELL", "CALL", "TOP"}) {
        PriceStyleRecord style;
        SetRecordText(style.name, name);
        ASSERT_GT(form->tables().AddPriceStyle(&style), 0);
        EXPECT_EQ(form->tables().LoadPriceStyles(), 0);
    }
    PriceLevelRecord late;
    SetRecordText(late.name, "LATE");
    // LATE gets id 2; REGULAR already holds 1.
    ASSERT_EQ(form->tables().AddPriceLevel(&late), 2);
    EXPECT_EQ(form->tables().LoadPriceLevels(), 0);
    EXPECT_EQ(form->tables().LoadPrices(), 0);
    // One price per style for each level: 3 styles × 2 levels gives 6.
    ASSERT_EQ(AddPricesOfLevel(form->tables(), 1), 0);
    ASSERT_EQ(AddPricesOfLevel(form->tables(), 2), 0);
    ASSERT_EQ(form->tables().priceCount, 6);
    EnterPricing();
    Grid* levels = form->pricingPage().AdvStringGridSetupPricingPriceLevels;
    ChooseLevel("LATE");
    // LATE is chosen, then its name cleared in row 2, which deletes the level with its three
    // prices.
    Type(levels, 0, 2, "");
    for (const PriceRecord& p : Stored<PriceRecord>("prices.db"))
        EXPECT_EQ(p.priceLevel, 1) << p.id;
    EXPECT_EQ(Stored<PriceRecord>("prices.db").size(), 3u);
    ASSERT_EQ(levels->RowCount(), 3);
    EXPECT_EQ(levels->Cells(0, 1), "REGULAR");
    // Objects 0 on row 2 means it is now the empty row.
    EXPECT_EQ(levels->Objects(0, 2), 0);
    // The remembered level is gone: the first row is taken.
    EXPECT_EQ(form->pricingPage().LabelCurrentPriceLevel->text(), "REGULAR");

    // REGULAR deleted: made anew without prices, and a price typed for it is stored all the same.
    Type(levels, 0, 1, "");
    EXPECT_TRUE(Stored<PriceRecord>("prices.db").empty());
    ASSERT_EQ(levels->Cells(0, 1), "REGULAR");
    ChooseLevel("REGULAR");
    Grid* styles = form->pricingPage().AdvStringGridSetupPricingPriceStyles;
    // Column 5 is the chosen level's PS2, on CALL's row 2.
    Type(styles, 5, 2, "6.5");
    // The REGULAR made anew can have a different id, so it is looked up rather than taken as 1.
    const int32_t regular = RegularLevelId(form->tables());
    const PriceRecord* call = form->tables().FindPrice(regular, 2);
    ASSERT_NE(call, nullptr);
    EXPECT_FLOAT_EQ(call->prices[1], 6.5f);
    EXPECT_EQ(styles->Objects(4, 2), call->id);
    // After clicking another cell, REGULAR's PS2 column shows the new 6.50.
    Click(styles, 0, 1);
    EXPECT_EQ(styles->Cells(2, 2), "6.50");
}

TEST_F(CostPricing, PricesCostsAndCostPercentsOfBrandsAndCocktails)
{
    AddWellStyle();
    for (int b = 0; b < 3; ++b) {
        // Buttons 1 to 3 get style 1, each written through UpdateButton.
        form->tables().buttons[1][size_t(b)].priceStyle = 1;
        ASSERT_EQ(form->tables().UpdateButton(0, 1, form->tables().buttons[1][size_t(b)]), 0);
    }
    EnterPricing();
    ChooseLevel("REGULAR");
    Grid* prices = form->pricingPage().AdvStringGridSetupPricingPrices;
    // Header plus buttons 1 to 3.
    ASSERT_EQ(prices->RowCount(), 4); // button 4 pours nothing
    EXPECT_EQ(Row(prices, 0), (QStringList{"Btn", "Name", "Price Style", "Price 1", "Price 2", "Price 3"}));
    EXPECT_EQ(Row(prices, 1), (QStringList{"1", "VODKA", "WELL", "4.00", "0.00", "12.00"}));
    EXPECT_EQ(Row(prices, 3), (QStringList{"3", "MARTINI", "WELL", "4.00", "0.00", "12.00"}));
    // 750 ml at 15.00 poured 44.36 ml; the cocktail 30 ml of it and 15 ml of GIN at 20.00 a litre.
    form->pricingPage().ButtonSetupPricingViewCostClick();
    EXPECT_EQ(Row(prices, 0).mid(3), (QStringList{"Cost 1", "Cost 2", "Cost 3"}));
    // 15.00 × 44.36 / 750 gives 0.89, and the double and triple pours give 1.77 and 2.66; GIN
    // comes out the same, 20.00 × 44.36 / 1000 = 0.89.
    EXPECT_EQ(Row(prices, 1).mid(3), (QStringList{"0.89", "1.77", "2.66"}));
    EXPECT_EQ(Row(prices, 2).mid(3), (QStringList{"0.89", "1.77", "2.66"}));
    // 15.00 × 30 / 750 + 20.00 × 15 / 1000 = 0.60 + 0.30 = 0.90 at each size.
    EXPECT_EQ(Row(prices, 3).mid(3), (QStringList{"0.90", "0.90", "0.90"}));
    form->pricingPage().ButtonSetupPricingViewCostPercentClick();
    EXPECT_EQ(Row(prices, 0).mid(3), (QStringList{"Cost % 1", "Cost % 2", "Cost % 3"}));
    // 0.887 / 4.00 gives 22.18%, and 2.66 / 12.00 gives 22.18%; a price of 0 shows 0.00.
    EXPECT_EQ(Row(prices, 1).mid(3), (QStringList{"22.18", "0.00", "22.18"}));
    // 0.90 / 4.00 gives 22.50%, and 0.90 / 12.00 gives 7.50%.
    EXPECT_EQ(Row(prices, 3).mid(3), (QStringList{"22.50", "0.00", "7.50"}));
    form->pricingPage().ButtonSetupPricingViewPricesClick();
    EXPECT_EQ(Row(prices, 1).mid(3), (QStringList{"4.00", "0.00", "12.00"}));
}

TEST_F(CostPricing, PrintButtonsPrintThePagesAsShown)
{
    std::vector<QString> printed;
    // Print is routed to a lambda that captures the first page's text and reports it printed, so
    // no printer is involved; each print must be interactive.
    form->services().printReport = [&](const report::PreparedDocument& doc, bool interactive, QString*) {
        EXPECT_TRUE(interactive);
        printed.push_back(doc.pageText(0));
        return report::PrintOutcome::Printed;
    };
    form->model().measurement = measurementOunces;
    EnterCost();
    QTest::mouseClick(form->costPage().ButtonSetupCostPrintCostInfo, Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1u);
    // The printed text follows the grid as shown, in ounces, with the same separators per cell and
    // dashed rules around the rows.
    EXPECT_TRUE(printed[0].contains("Cost Information\nPOP 1: PUMPS\nPmp | Brand | Size | Cost | Cost/Oz\n----\n"
                                    "1 | VODKA | FIFTH | 15.00 | 0.59\n2 | GIN | 33.81 | 20.00 | 0.59\n"
                                    "4 | RUM | 23.67 | 7.00 | 0.30\n----"))
        << printed[0].toStdString();

    AddWellStyle();
    form->tables().buttons[1][0].priceStyle = 1;
    ASSERT_EQ(form->tables().UpdateButton(0, 1, form->tables().buttons[1][0]), 0);
    EnterPricing();
    ChooseLevel("REGULAR");
    form->pricingPage().ButtonSetupPricingViewCostPercentClick();
    QTest::mouseClick(form->pricingPage().ButtonSetupPricingPrint, Qt::LeftButton);
    ASSERT_EQ(printed.size(), 2u);
    // In the cost % view, the printed headers name each column PS1 to PS3 Cost %.
    EXPECT_TRUE(printed[1].contains("Retail Price Information\nPOD 2: WELL\nPrice Level: REGULAR\n"
                                    "Btn | Name | Price Style | PS1 Cost % | PS2 Cost % | PS3 Cost %\n----\n"
                                    "1 | VODKA | WELL | 22.18 | 0.00 | 22.18\n"))
        << printed[1].toStdString();
}

TEST_F(CostPricing, APriceStyleIsAssignedToButtonsByDoubleClick)
{
    EnterPricing();
    Grid* prices = form->pricingPage().AdvStringGridSetupPricingPrices;
    // With no style defined, the style column shows a notice instead of a name.
    EXPECT_EQ(prices->Cells(2, 1), "NO STYLES DEFINED");
    ChooseLevel("REGULAR");
    Grid* styles = form->pricingPage().AdvStringGridSetupPricingPriceStyles;
    Type(styles, 0, 1, "WELL");
    Type(styles, 0, 2, "CALL");
    Click(styles, 0, 1);
    EXPECT_EQ(prices->Cells(2, 1), "");
    // A style chosen, then a button's style double-clicked.
    DoubleClick(prices, 2, 2);
    EXPECT_EQ(prices->Cells(2, 2), "WELL");
    EXPECT_EQ(prices->Objects(2, 2), 1);
    const std::string file = ButtonsFileName(0, 2);
    // Record index 1 of the buttons file is button 2.
    EXPECT_EQ(Stored<ButtonRecord>(file.c_str())[1].priceStyle, 1);
    EXPECT_EQ(form->tables().buttons[1][1].priceStyle, 1);
    // A style's name double-clicked gives it to the current button and moves to the next one.
    Click(prices, 2, 1);
    // Double-clicking CALL's name gives it to the current button, button 1, and moves to button 2.
    DoubleClick(styles, 0, 2);
    EXPECT_EQ(prices->Cells(2, 1), "CALL");
    EXPECT_EQ(Stored<ButtonRecord>(file.c_str())[0].priceStyle, 2);
    EXPECT_EQ(prices->Row(), 2);
    // A style that is gone shows as invalid.
    form->tables().buttons[1][2].priceStyle = 7;
    ASSERT_EQ(form->tables().UpdateButton(0, 1, form->tables().buttons[1][2]), 0);
    form->pricingPage().ButtonSetupPricingViewPricesClick();
    EXPECT_EQ(prices->Cells(2, 3), "INVALID");
}

TEST_F(CostPricing, APriceStyleGoesToTheButtonTheUserChose)
{
    AddWellStyle();
    PriceStyleRecord premium;
    SetRecordText(premium.name, "PREMIUM");
    ASSERT_EQ(form->tables().AddPriceStyle(&premium), 2);
    EXPECT_EQ(form->tables().LoadPriceStyles(), 0);
    PriceRecord price{.priceStyle = 2, .priceLevel = 1, .prices = {6, 0, 18}};
    ASSERT_GT(form->tables().AddPrice(&price), 0);
    EXPECT_EQ(form->tables().LoadPrices(), 0);
    form->tables().buttons[1][0].priceStyle = 1;
    ASSERT_EQ(form->tables().UpdateButton(0, 1, form->tables().buttons[1][0]), 0);

    // As after a start: what the files hold shows without a click on REGULAR.
    EnterPricing();
    Grid* styles = form->pricingPage().AdvStringGridSetupPricingPriceStyles;
    Grid* prices = form->pricingPage().AdvStringGridSetupPricingPrices;
    EXPECT_EQ(form->pricingPage().LabelCurrentPriceLevel->text(), "REGULAR");
    EXPECT_TRUE(styles->isEnabled());
    EXPECT_EQ(Row(prices, 1), (QStringList{"1", "VODKA", "WELL", "4.00", "0.00", "12.00"}));
    ChooseLevel("REGULAR");

    // A REGULAR price typed and Enter pressed: every cell that shows it shows it at once.
    Type(styles, 4, 1, "5", false);
    // Return in the open editor rather than CommitEditor, so the page's own key handling commits.
    QTest::keyClick(styles->indexWidget(styles->model()->index(1, 4)), Qt::Key_Return);
    Pump();
    EXPECT_EQ(Row(styles, 1), (QStringList{"WELL", "5.00", "0.00", "12.00", "5.00", "0.00", "12.00"}));
    // The prices grid row of button 1, which uses WELL, shows 5.00 as well.
    EXPECT_EQ(Row(prices, 1).mid(2), (QStringList{"WELL", "5.00", "0.00", "12.00"}));

    // Button 2's style cell clicked, then PREMIUM double-clicked as a hand does it.
    Click(prices, 2, 2);
    // Pressing on PREMIUM's name also makes that cell current, and the double click must still
    // assign the style to button 2.
    HandDoubleClick(styles, 0, 2);
    // Two double-click intervals of pumping let anything timed from the first click fire before
    // the checks.
    PumpFor(2 * QApplication::doubleClickInterval());
    const std::string file = ButtonsFileName(0, 2);
    EXPECT_EQ(Stored<ButtonRecord>(file.c_str())[1].priceStyle, 2);
    EXPECT_EQ(Stored<ButtonRecord>(file.c_str())[0].priceStyle, 1);
    EXPECT_EQ(prices->Cells(2, 1), "WELL");
    EXPECT_EQ(Row(prices, 2).mid(2), (QStringList{"PREMIUM", "6.00", "0.00", "18.00"}));
    EXPECT_EQ(prices->Row(), 3);
    EXPECT_EQ(prices->Col(), 2);
    EXPECT_EQ(styles->indexWidget(styles->model()->index(2, 0)), nullptr) << "the name is not left open";
    EXPECT_EQ(styles->Cells(0, 2), "PREMIUM");
}

// The four edits that change many prices at once, typed one after the other: the prices file
// after each is pinned (its digest), and spelled out after the last.
TEST_F(CostPricing, EditsOfManyPricesWriteThePricesTheyAlwaysWrote)
{
    // Two styles saved directly to the file, ids 1 and 2.
    std::vector<PriceStyleRecord> styles(2);
    styles[0].id = 1;
    SetRecordText(styles[0].name, "WELL");
    styles[1].id = 2;
    SetRecordText(styles[1].name, "CALL");
    ASSERT_EQ(form->tables().SavePriceStyles(styles.data(), 2), 0);
    // REGULAR (made by the first load), HAPPY at 110% / -0.35 / none, LATE with no rules.
    std::vector<PriceLevelRecord> levels(2);
    levels[0].id = 2;
    SetRecordText(levels[0].name, "HAPPY");
    levels[0].adjustMode[0] = priceAdjustPercent;
    levels[0].adjustValue[0] = 110;
    levels[0].adjustMode[1] = priceAdjustAmount;
    levels[0].adjustValue[1] = -0.35f;
    levels[1].id = 3;
    SetRecordText(levels[1].name, "LATE");
    // The first load creates REGULAR, which is put in front, so three levels are saved with ids 1
    // to 3.
    EXPECT_EQ(form->tables().LoadPriceLevels(), 0);
    levels.insert(levels.begin(), form->tables().priceLevels[0]);
    ASSERT_EQ(form->tables().SavePriceLevels(levels.data(), 3), 0);
    std::vector<PriceRecord> prices;
    // PS1 is the level plus 0.15 per style, PS2 2.5 and PS3 7.99; ids 1 to 6 run in level order.
    for (int32_t level = 1; level <= 3; ++level)
        for (int32_t style = 1; style <= 2; ++style)
            prices.push_back({int32_t(prices.size() + 1), style, level,
                              {float(level) + 0.15f * float(style), 2.5f, 7.99f}, {}});
    ASSERT_EQ(form->tables().SavePrices(prices.data(), int(prices.size())), 0);
    EXPECT_EQ(form->tables().LoadPriceStyles(), 0);
    EXPECT_EQ(form->tables().LoadPriceLevels(), 0);
    EXPECT_EQ(form->tables().LoadPrices(), 0);

    // The first 16 hex digits of the SHA-256 of the prices file's bytes.
    auto digest = [&] {
        std::ifstream in((form->workspace().dataDir + "/prices.db").toStdString(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
            .toHex()
            .left(16)
            .toStdString();
    };
    EnterPricing();
    Grid* styleGrid = form->pricingPage().AdvStringGridSetupPricingPriceStyles;
    Grid* levelGrid = form->pricingPage().AdvStringGridSetupPricingPriceLevels;
    ChooseLevel("REGULAR");
    // CALL's REGULAR PS1 set to 4.35: HAPPY's follows at 4.35 × 110% = 4.785, and its PS2 at 2.5 -
    // 0.35 = 2.15; WELL's HAPPY row is not recomputed.
    Type(styleGrid, 4, StyleRow("CALL"), "4.35");
    EXPECT_EQ(digest(), "f15e3f616a309648");
    ChooseLevel("LATE");
    // LATE's PS3 rule of 33% makes both styles' PS3 33% of REGULAR's 7.99, which is 2.6367.
    Type(form->pricingPage().AdvStringGridPriceAutoAdjust, 2, 0, "33%");
    EXPECT_EQ(digest(), "f27da4e33359f4fe");
    // TOP typed on the empty last row adds style 3, with a zero price for each level (ids 7 to 9).
    Type(styleGrid, 0, styleGrid->RowCount() - 1, "TOP");
    EXPECT_EQ(digest(), "b3201f9578c89f5d");
    // LAST adds level 4, with a zero price for each style (ids 10 to 12).
    Type(levelGrid, 0, levelGrid->RowCount() - 1, "LAST");
    EXPECT_EQ(digest(), "a123f281ed22d1bc");
    std::string stored;
    char line[120];
    for (const PriceRecord& p : Stored<PriceRecord>("prices.db")) {
        // %.9g prints enough digits to tell any two floats apart, so 1.15f reads 1.14999998.
        std::snprintf(line, sizeof line, "%d %d %d %.9g %.9g %.9g\n", p.id, p.priceStyle, p.priceLevel,
                      double(p.prices[0]), double(p.prices[1]), double(p.prices[2]));
        stored += line;
    }
    EXPECT_EQ(stored, // id, style, level, PS1..PS3
              "1 1 1 1.14999998 2.5 7.98999977\n"
              "2 2 1 4.3499999 2.5 7.98999977\n"
              "3 1 2 2.1500001 2.5 7.98999977\n"
              "4 2 2 4.78499985 2.1500001 7.98999977\n"
              "5 1 3 3.1500001 2.5 2.63669991\n"
              "6 2 3 3.29999995 2.5 2.63669991\n"
              "7 3 1 0 0 0\n"
              "8 3 2 0 0 0\n"
              "9 3 3 0 0 0\n"
              "10 1 4 0 0 0\n"
              "11 2 4 0 0 0\n"
              "12 3 4 0 0 0\n");
}

} // namespace

namespace {
TEST_F(CostPricing, PagesFitTheScreen)
{
    EnterCost();
    ExpectPanelFits(form->costPage().PanelSetupCost);
    EnterPricing();
    ExpectPanelFits(form->pricingPage().PanelSetupPricing);
}
} // namespace

namespace {

// Table files that no write of this process can reach while it lives: read-only, as a user
// meets them, and held open by another writer, which root is refused too. Reads still work.
class UnwritableTables {
public:
    UnwritableTables(const QString& dataDir, std::initializer_list<std::string> names)
    {
        // Each named file is made mode 0444, and a descriptor opened with OpenTableFd in
        // read-write mode is kept for as long as the object lives.
        for (const std::string& name : names) {
            const std::string path = QFile::encodeName(dataDir).toStdString() + "/" + name;
            EXPECT_EQ(::chmod(path.c_str(), 0444), 0) << name;
            const int fd = OpenTableFd(path, TableOpen::ReadWrite);
            EXPECT_GE(fd, 0) << name;
            held_.push_back({path, fd});
        }
    }
    ~UnwritableTables()
    {
        // Descriptors are closed and the mode set back to 0644, so the next case, and teardown,
        // can write; the tests scope the object in braces for this.
        for (const auto& [path, fd] : held_) {
            ::close(fd);
            ::chmod(path.c_str(), 0644);
        }
    }
    UnwritableTables(const UnwritableTables&) = delete;
    UnwritableTables& operator=(const UnwritableTables&) = delete;

private:
    std::vector<std::pair<std::string, int>> held_;
};

class CostPricingEdits : public CostPricing {
protected:
    void SetUp() override
    {
        // On top of the base set-up: the WELL style at 4.00, 0.00 and 12.00 on REGULAR.
        CostPricing::SetUp();
        CustomerTables& t = form->tables();
        AddWellStyle();
        // HAPPY follows REGULAR's PS1 by 110%.
        PriceLevelRecord happy;
        SetRecordText(happy.name, "HAPPY");
        happy.adjustMode[0] = priceAdjustPercent;
        happy.adjustValue[0] = 110;
        ASSERT_EQ(t.AddPriceLevel(&happy), 2);
        EXPECT_EQ(t.LoadPriceLevels(), 0);
        EXPECT_EQ(t.LoadPrices(), 0);
        // HAPPY's WELL PS1 is 4.00 × 110% = 4.40.
        PriceRecord happyWell{.priceStyle = 1, .priceLevel = 2, .prices = {4.4f, 0, 0}};
        ASSERT_GT(t.AddPrice(&happyWell), 0);
        EXPECT_EQ(t.LoadPrices(), 0);
        // A definition without name or size, a pour style without amounts on button 4, and
        // the group BAR on button 1.
        SizeRecord blank;
        // The blank definition gets id 2 and shows a size of 0.0.
        ASSERT_EQ(t.AddSize(&blank), 2);
        EXPECT_EQ(t.LoadSizes(), 0);
        PourStyleRecord none;
        SetRecordText(none.name, "NONE");
        ASSERT_EQ(t.AddPourStyle(&none), 2);
        EXPECT_EQ(t.LoadPourStyles(), 0);
        ButtonGroupRecord bar;
        SetRecordText(bar.name, "BAR");
        ASSERT_EQ(t.AddButtonGroup(&bar), 1);
        EXPECT_EQ(t.LoadButtonGroups(), 0);
        // buttons[1] is loaded from the file before the change and again after the save, so memory
        // equals the file that ExpectTablesAsFiles compares.
        ASSERT_EQ(t.LoadSystemNodeArrays(0), 0);
        t.buttons[1][0].buttonGroup = 1;
        t.buttons[1][3].pourStyle = 2;
        ASSERT_EQ(t.SaveButtons(0, 1, t.buttons[1].data(), 4), 0);
        ASSERT_EQ(t.LoadSystemNodeArrays(0), 0);
        const CostPage& cost = form->costPage();
        const PricingPage& pricing = form->pricingPage();
        const DispensersPage& dispensers = form->dispensersPage();
        // The grid pointers are taken once here; the cases reach the grids through them after each
        // page is entered.
        costGrid = cost.AdvStringGridSetupCost;
        defs = cost.AdvStringGridSetupCostSizeDefinitions;
        levels = pricing.AdvStringGridSetupPricingPriceLevels;
        styles = pricing.AdvStringGridSetupPricingPriceStyles;
        rules = pricing.AdvStringGridPriceAutoAdjust;
        prices = pricing.AdvStringGridSetupPricingPrices;
        pours = dispensers.StringGridDispensersPourStyles;
        groups = dispensers.StringGridDispensersButtonGroups;
        cocktails = dispensers.StringGridDispensersCocktailNames;
        ingredients = dispensers.StringGridDispensersCocktailIngredients;
    }

    // The grids of the three pages that write.
    Grid* costGrid = nullptr;
    Grid* defs = nullptr;
    Grid* levels = nullptr;
    Grid* styles = nullptr;
    Grid* rules = nullptr;
    Grid* prices = nullptr;
    Grid* pours = nullptr;
    Grid* groups = nullptr;
    Grid* cocktails = nullptr;
    Grid* ingredients = nullptr;
    // The pages as a case of a table opens them.
    std::function<void()> PricingAt(const char* level)
    {
        return [this, level] {
            EnterPricing();
            // A click on the level already chosen would open its name for editing.
            if (form->pricingPage().LabelCurrentPriceLevel->text() != level)
                ChooseLevel(level);
        };
    }
    std::function<void()> ListPage(ColorButton* subPage)
    {
        return [this, subPage] { EnterDispensersList(subPage); };
    }

    std::map<QString, QByteArray> DataFiles()
    {
        // Name to bytes for every file in the data directory; comparing two maps also catches a
        // file added or removed.
        std::map<QString, QByteArray> files;
        const QDir data(form->workspace().dataDir);
        for (const QString& name : data.entryList(QDir::Files)) {
            QFile f(data.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            files[name] = f.readAll();
        }
        return files;
    }
    template <class R>
    void ExpectAsFile(const std::vector<R>& records, const std::string& name)
    {
        QFile f(form->workspace().dataDir + "/" + QString::fromStdString(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        // The in-memory vector, encoded, must equal the file's bytes exactly.
        EXPECT_EQ(EncodeTable(records), bytes.toStdString()) << name << " in memory is not what the file holds";
    }
    // Every table the pages edit, in memory, is what its file holds.
    void ExpectTablesAsFiles()
    {
        const CustomerTables& t = form->tables();
        ExpectAsFile(t.pumps[0], PumpsFileName(0, 1));
        ExpectAsFile(t.nullPumps[0], NullPumpsFileName(0, 1));
        ExpectAsFile(t.buttons[1], ButtonsFileName(0, 2));
        ExpectAsFile(t.recipes[1], RecipesFileName(0, 2));
        ExpectAsFile(t.sizes, kSizesFile);
        ExpectAsFile(t.pourStyles, kPourStylesFile);
        ExpectAsFile(t.buttonGroups, kButtonGroupsFile);
        ExpectAsFile(t.priceLevels, kPriceLevelsFile);
        ExpectAsFile(t.priceStyles, kPriceStylesFile);
        ExpectAsFile(t.prices, kPricesFile);
    }
    void EnterDispensersList(ColorButton* subPage)
    {
        form->setupTab().ButtonSetupDispensersClick();
        Pump();
        subPage->click();
        Pump();
    }
};

TEST_F(CostPricingEdits, AWriteThatFailsIsToldAndThePageShowsWhatTheFileHolds)
{
    form->model().measurement = measurementOunces;
    // The starter file is copied so that the standard sizes case has something to write.
    ASSERT_TRUE(QFile::copy(QString(CORVANE_BINARY_DIR) + "/" + kStarterSizes, form->workspace().exeDir + kStarterSizes));
    CostPage& cost = form->costPage();
    DispensersPage& dispensers = form->dispensersPage();
    const std::string pumps = PumpsFileName(0, 1), nullPumps = NullPumpsFileName(0, 1),
                      buttons = ButtonsFileName(0, 2), recipes = RecipesFileName(0, 2);
    // PricingAt only builds the function; the page is entered when a case runs it.
    auto pricingAt = [this](const char* level) { return PricingAt(level); };
    auto costPage = [&] { EnterCost(); };
    auto pourStyles = ListPage(dispensers.ButtonDispensersPourStyles);
    auto buttonGroups = ListPage(dispensers.ButtonDispensersButtonGroups);
    auto cocktailList = ListPage(dispensers.ButtonDispensersCocktails);
    // Each case names the files made unwritable, the page to enter, the action, and one cell with
    // the text it must show afterwards.
    struct Case {
        const char* edit;
        std::initializer_list<std::string> unwritable;
        std::function<void()> page;
        std::function<void()> act;
        Grid* grid; // and its cell that shows what the file holds
        int col, row;
        const char* shown;
    } cases[] = {
        {"a cost", {pumps}, costPage, [&] { Type(costGrid, 3, 2, "21.50"); }, costGrid, 3, 2, "20.00"},
        {"a size given by a double click", {pumps}, costPage,
         [&] {
             Click(defs, 0, 1);
             DoubleClick(costGrid, 2, 2);
         },
         costGrid, 2, 2, "33.81"},
        {"a size given to all pumps, the brands without pumps unwritable", {nullPumps}, costPage,
         [&] {
             Click(defs, 0, 1);
             cost.ButtonSetupCostAssign->click();
             Pump();
         },
         costGrid, 2, 2, "33.81"},
        {"a size definition renamed", {kSizesFile}, costPage, [&] { Type(defs, 0, 1, "BIG"); }, defs, 0, 1, "FIFTH"},
        {"a size definition added", {kSizesFile}, costPage, [&] { Type(defs, 1, 3, "1000"); }, defs, 1, 3, ""},
        {"a size definition deleted", {kSizesFile}, costPage, [&] { Type(defs, 1, 2, ""); }, defs, 1, 2, "0.0"},
        {"the standard sizes", {kSizesFile}, costPage,
         [&] {
             cost.ButtonStandardAmounts->click();
             Pump();
         },
         defs, 0, 1, "FIFTH"},
        {"a REGULAR price, which HAPPY follows", {kPricesFile}, pricingAt("REGULAR"),
         [&] { Type(styles, 4, 1, "4.40"); }, styles, 4, 1, "4.00"},
        {"a price that ends a rule", {kPricesFile}, pricingAt("HAPPY"), [&] { Type(styles, 4, 1, "3"); }, rules, 0,
         0, "110%"},
        {"a rule over a level", {kPricesFile}, pricingAt("HAPPY"), [&] { Type(rules, 0, 0, "120%"); }, styles, 4, 1,
         "4.40"},
        {"a level renamed", {kPriceLevelsFile}, pricingAt("HAPPY"), [&] { Type(levels, 0, 2, "LATE"); }, levels, 0, 2,
         "HAPPY"},
        {"a level added with a price per style", {kPricesFile}, pricingAt("HAPPY"), [&] { Type(levels, 0, 3, "NEW"); },
         levels, 0, 3, ""},
        {"a level deleted with its prices", {kPricesFile}, pricingAt("HAPPY"), [&] { Type(levels, 0, 2, ""); }, levels,
         0, 2, "HAPPY"},
        {"a style renamed", {kPriceStylesFile}, pricingAt("REGULAR"), [&] { Type(styles, 0, 1, "CALL"); }, styles, 0,
         1, "WELL"},
        {"a style added with a price per level", {kPricesFile}, pricingAt("REGULAR"),
         [&] { Type(styles, 0, 2, "TOP"); }, styles, 0, 2, ""},
        {"a style deleted with its prices", {kPricesFile}, pricingAt("REGULAR"), [&] { Type(styles, 0, 1, ""); },
         styles, 0, 1, "WELL"},
        {"a price style given to a button", {buttons}, pricingAt("REGULAR"),
         [&] {
             Click(styles, 0, 1);
             DoubleClick(prices, 2, 1);
         },
         prices, 2, 1, ""},
        {"a pour amount", {kPourStylesFile}, pourStyles, [&] { Type(pours, 1, 1, "1.1"); }, pours, 1, 1, "1.50"},
        {"a pour style added", {kPourStylesFile}, pourStyles, [&] { Type(pours, 0, 3, "DOUBLE"); }, pours, 0, 3, ""},
        {"a pour style deleted and taken from its buttons", {kPourStylesFile}, pourStyles,
         [&] { Type(pours, 0, 2, ""); }, dispensers.StringGridDispensersMain, 6, 4, "NONE"},
        {"a button group renamed", {kButtonGroupsFile}, buttonGroups, [&] { Type(groups, 0, 1, "PATIO"); }, groups, 0,
         1, "BAR"},
        {"a button group added", {kButtonGroupsFile}, buttonGroups, [&] { Type(groups, 0, 2, "PATIO"); }, groups, 0, 2,
         ""},
        {"a button group deleted and taken from its buttons", {kButtonGroupsFile}, buttonGroups,
         [&] { Type(groups, 0, 1, ""); }, dispensers.StringGridDispensersMain, 7, 1, "BAR"},
        {"a cocktail renamed", {recipes}, cocktailList, [&] { Type(cocktails, 0, 1, "GIMLET"); }, cocktails, 0, 1,
         "MARTINI"},
        {"a cocktail added", {recipes}, cocktailList, [&] { Type(cocktails, 0, 2, "GIMLET"); }, cocktails, 0, 2, ""},
        {"a cocktail deleted", {recipes}, cocktailList, [&] { Type(cocktails, 0, 1, ""); }, cocktails, 0, 1,
         "MARTINI"},
        {"an ingredient's amount", {recipes}, cocktailList, [&] { Type(ingredients, 1, 1, "2"); }, ingredients, 1, 1,
         "1.01"},
        {"an ingredient removed", {recipes}, cocktailList,
         [&] {
             ingredients->setFocus();
             ingredients->setCurrentCell(1, 0);
             QTest::keyClick(ingredients, Qt::Key_Delete);
             Pump();
         },
         ingredients, 0, 1, "VODKA (BTN #1)"},
    };
    // Every box is answered OK, whatever its text.
    DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox&) { return int(mrOk); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        c.page();
        // The snapshot is taken after entering the page, so any writes made by entering are not
        // counted against the edit.
        const std::map<QString, QByteArray> before = DataFiles();
        DialogSeam::ClearShown();
        {
            // Writes are refused only inside this block; the files are writable again before the
            // checks.
            UnwritableTables unwritable(form->workspace().dataDir, c.unwritable);
            c.act();
            Pump();
        }
        // Exactly one box per failed edit, with the save-error caption and text.
        ASSERT_EQ(DialogSeam::Shown().size(), 1u);
        EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
        EXPECT_TRUE(DialogSeam::Shown()[0].text.startsWith("The change could not be saved!"));
        // The files as before the edit, never part of it; the tables and the page as the files.
        EXPECT_TRUE(DataFiles() == before);
        ExpectTablesAsFiles();
        EXPECT_EQ(c.grid->Cells(c.col, c.row), c.shown);
    }
    DialogSeam::SetBoxHandler(nullptr);
}


TEST_F(CostPricingEdits, ANumberIsStoredAsTypedOrNotAtAll)
{
    form->model().measurement = measurementMillilitres;
    CostPage& cost = form->costPage();
    PricingPage& pricing = form->pricingPage();
    DispensersPage& dispensers = form->dispensersPage();
    auto enterPricingAt = [&](const char* level) {
        EnterPricing();
        if (pricing.LabelCurrentPriceLevel->text() != level)
            ChooseLevel(level);
    };
    // The formatters mirror what each kind of cell shows: two places, one place, or whole.
    auto twoDecimals = [](float stored) { return QString::asprintf("%.2f", double(stored)); };
    auto oneDecimal = [](float stored) { return QString::asprintf("%.1f", double(stored)); };
    auto whole = [](float stored) { return QString::number(int(stored)); };
    // What each kind of cell holds: money, a rule's amount (either sign), a bottle size in
    // millilitres (one place), a pour amount in whole millilitres.
    enum Kind { money, rule, size, pour };
    // Indexed by Kind, in the order of the enum.
    const QString ranges[] = {"between 0.00 and 99999.99", "between -99999.99 and 99999.99", "between 0.0 and 99999.9",
                              "between 0 and 9999999"};
    struct Cell {
        const char* name;
        // Each cell gives the page to enter, its grid position, where its value is stored, its
        // kind and how it is shown.
        std::function<void()> page;
        Grid* grid;
        int col, row;
        std::function<float()> stored;
        Kind kind;
        std::function<QString(float)> shown;
    } cells[] = {
        {"cost", [&] { EnterCost(); }, cost.AdvStringGridSetupCost, 3, 2, [&] { return StoredPump(2, false).bottleCost; },
         money, twoDecimals},
        {"price", [&] { enterPricingAt("REGULAR"); }, pricing.AdvStringGridSetupPricingPriceStyles, 4, 1,
         [&] { return Stored<PriceRecord>(kPricesFile)[0].prices[0]; }, money, twoDecimals},
        {"auto-adjust rule", [&] { enterPricingAt("HAPPY"); }, pricing.AdvStringGridPriceAutoAdjust, 1, 0,
         [&] { return Stored<PriceLevelRecord>(kPriceLevelsFile)[1].adjustValue[1]; }, rule, twoDecimals},
        {"size", [&] { EnterCost(); }, cost.AdvStringGridSetupCostSizeDefinitions, 1, 1,
         [&] { return Stored<SizeRecord>(kSizesFile)[0].size; }, size, oneDecimal},
        {"pour amount",
         [&] { EnterDispensersList(dispensers.ButtonDispensersPourStyles); }, dispensers.StringGridDispensersPourStyles, 1,
         1, [&] { return Stored<PourStyleRecord>(kPourStylesFile)[0].amounts[0]; }, pour, whole},
        {"cocktail amount", [&] { EnterDispensersList(dispensers.ButtonDispensersCocktails); },
         dispensers.StringGridDispensersCocktailIngredients, 1, 1,
         [&] { return Stored<RecipeRecord>(RecipesFileName(0, 2).c_str())[0].amounts[0][0]; }, pour, whole},
    };
    using Kept = std::optional<double>; // none: refused as outside what the cell holds
    // The value each kind keeps, or none when refused. For example, "4.456" keeps 4.46 as money,
    // 4.5 as a size and 4 as a pour; "00099.999" rounds to 100.00, while a pour drops the fraction
    // to 99; "99999.99" is past a size's 99999.9; "-0.001" as a rule rounds to 0.00.
    const struct {
        const char* typed;
        bool number;
        Kept kept[4]; // by Kind
    } texts[] = {
        {"12.50", true, {12.5, 12.5, 12.5, 12}},
        {" 7 ", true, {7.0, 7.0, 7.0, 7}},
        {".5", true, {0.5, 0.5, 0.5, 0}},
        {"3.", true, {3.0, 3.0, 3.0, 3}},
        // Stored as the cell shows it, and with no more digits than it holds.
        {"4.456", true, {4.46, 4.46, 4.5, 4}},
        {"00099.999", true, {100.0, 100.0, 100.0, 99}},
        {"99999.99", true, {99999.99, 99999.99, {}, 99999}},
        {"99999999999", true, {{}, {}, {}, {}}},
        // A rule keeps its sign; nothing else is below 0.
        {"-5", true, {{}, -5.0, {}, {}}},
        {"-0.001", true, {{}, 0.0, {}, {}}},
        // A comma reads as a decimal comma and as a thousands comma alike.
        {"12,50", false, {}}, {"1,250", false, {}}, {"1e3", false, {}}, {"1.2.3", false, {}}, {"$12.50", false, {}},
        {"4.75%", false, {}}, {"12.5%", false, {}},
    };
    DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox&) { return int(mrOk); });
    // The page is entered once per cell, and the texts are typed one after another, so the stored
    // and shown values are read again before each.
    for (const Cell& cell : cells) {
        cell.page();
        for (const auto& text : texts) {
            SCOPED_TRACE(std::string(cell.name) + " \"" + text.typed + "\"");
            const float before = cell.stored();
            const QString shownBefore = cell.grid->Cells(cell.col, cell.row);
            DialogSeam::ClearShown();
            Type(cell.grid, cell.col, cell.row, text.typed);
            // A text that is no number is never kept, whatever the kind.
            const Kept kept = text.number ? text.kept[cell.kind] : Kept();
            if (kept) {
                EXPECT_TRUE(DialogSeam::Shown().empty());
                EXPECT_EQ(cell.stored(), float(*kept));
                EXPECT_EQ(cell.grid->Cells(cell.col, cell.row), cell.shown(cell.stored()));
                continue;
            }
            ASSERT_EQ(DialogSeam::Shown().size(), 1u);
            // A rule's percentage is a whole number, and the box says so.
            const bool percentage = cell.kind == rule && QString(text.typed).endsWith('%');
            // Three texts: one for a rule's percentage that is not whole, one for a number out of
            // range, and one for text that is no number.
            EXPECT_EQ(DialogSeam::Shown()[0].text,
                      percentage    ? "The percentage entered must be a whole number between -9999999 and 9999999."
                      : text.number ? "The value entered must be " + ranges[cell.kind] + "."
                                    : "The value entered is not a valid number.");
            EXPECT_EQ(DialogSeam::Shown()[0].caption, "Invalid entry");
            EXPECT_EQ(cell.stored(), before);
            EXPECT_EQ(cell.grid->Cells(cell.col, cell.row), shownBefore);
        }
    }
    DialogSeam::SetBoxHandler(nullptr);
}

} // namespace

namespace {

// Boxes shown for real, as the user meets them, each answered by its Return once it shows: the
// keys after it are wherever the box left them. The seam stays off for the rest of the test; a
// dialog shown meanwhile is closed and counted as a box it should not be.
class RealBoxes {
public:
    RealBoxes()
    {
        DialogSeam::Deactivate();
        // Every 10 ms the active modal widget is checked. A message box has its caption recorded
        // and gets Return; any other dialog is rejected and recorded as "dialog " plus its object
        // name. The timer fires only while an event loop runs, such as Pump or a box's own.
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                captions.push_back(box->windowTitle());
                QTest::keyClick(box, Qt::Key_Return);
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                captions.push_back("dialog " + dialog->objectName());
                dialog->reject();
            }
        });
        closer_.start(10);
    }
    std::vector<QString> captions;

private:
    QTimer closer_;
};

// Keys as the user types them: each to the control that has the focus then.
void Keys(const QString& text)
{
    // Focus is looked up again for each character, so keys follow wherever a box has left it; only
    // Latin-1 characters are sent.
    for (QChar c : text)
        if (QWidget* focus = QApplication::focusWidget())
            QTest::keyClick(focus, c.toLatin1());
}
void Key(Qt::Key key)
{
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, key);
}

// Every grid of these pages that writes, after each kind of box its cell's edit can open: the keys
// are on that cell, with no editor left open, and the next key opens the cell's editor with it.
TEST_F(CostPricingEdits, TheKeysAfterABoxFromACellEditAreOnThatCell)
{
    // The window must be active so that focusWidget, and the keys sent to it, reach the grid.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    DispensersPage& dispensers = form->dispensersPage();
    Grid* pumps = form->pumpRoomPage().StringGridPumpRoomPumps;
    Grid* main = dispensers.StringGridDispensersMain;
    auto costPage = [&] { EnterCost(); };
    auto pricingAt = [this](const char* level) { return PricingAt(level); };
    auto pumpRoom = [&] {
        form->setupTab().ButtonSetupPumpRoomClick();
        Pump();
    };
    auto pluNumbers = [&] {
        form->setupTab().ButtonSetupDispensersClick();
        Pump();
        dispensers.ButtonDispensersPLUClick();
        Pump();
    };
    auto pourStyles = ListPage(dispensers.ButtonDispensersPourStyles);
    auto buttonGroups = ListPage(dispensers.ButtonDispensersButtonGroups);
    auto cocktailList = ListPage(dispensers.ButtonDispensersCocktails);
    auto martini = [&] {
        cocktailList();
        Click(cocktails, 0, 1);
    };
    auto ginCost = [&] { return StoredPump(2, false).bottleCost; };
    auto wellPrice = [&] { return form->tables().FindPrice(1, 1)->prices[0]; };
    const std::string pumpsFile = PumpsFileName(0, 1), buttons = ButtonsFileName(0, 2),
                      recipes = RecipesFileName(0, 2);
    const char* invalid = "Invalid entry";
    const char* unsaved = "Error saving file!";
    struct Case {
        const char* edit;
        std::function<void()> page;
        Grid* grid;
        int col, row;
        const char* typed;
        std::initializer_list<std::string> unwritable;
        const char* box;
        // When set, "1" then "2.50" typed after the box must land here as 12.50.
        std::function<float()> stored; // where 12.50 typed next is stored, if anywhere
        Qt::Key end = Qt::Key_Return;   // the key after the typed text
    } cases[] = {
        {"a cost that is no number", costPage, costGrid, 3, 2, "12,50", {}, invalid, ginCost},
        {"a cost that cannot be saved", costPage, costGrid, 3, 2, "21.50", {pumpsFile}, unsaved, ginCost},
        {"a size that is no number", costPage, defs, 1, 1, "7,5", {}, invalid, {}},
        {"a size that cannot be saved", costPage, defs, 1, 1, "1000", {kSizesFile}, unsaved, {}},
        {"a price below 0", pricingAt("REGULAR"), styles, 4, 1, "-5", {}, invalid, wellPrice},
        // The page is filled again from the file after this box.
        {"a price that cannot be saved", pricingAt("REGULAR"), styles, 4, 1, "4.40", {kPricesFile}, unsaved, wellPrice},
        {"a price style that cannot be renamed", pricingAt("REGULAR"), styles, 0, 1, "CALL", {kPriceStylesFile}, unsaved,
         {}},
        {"a price level that cannot be renamed", pricingAt("HAPPY"), levels, 0, 2, "LATE", {kPriceLevelsFile}, unsaved,
         {}},
        {"a rule that is no number", pricingAt("HAPPY"), rules, 0, 0, "ab", {}, invalid, {}},
        {"a rule that cannot be saved", pricingAt("HAPPY"), rules, 0, 0, "120%", {kPricesFile}, unsaved, {}},
        {"a brand that cannot be saved", pumpRoom, pumps, 1, 1, "GIN", {pumpsFile}, unsaved, {}},
        {"a PLU number that cannot be saved", pluNumbers, main, 4, 1, "7", {buttons}, unsaved, {}},
        {"a cocktail that cannot be renamed", cocktailList, cocktails, 0, 1, "GIMLET", {recipes}, unsaved, {}},
        {"a cocktail that cannot be added", cocktailList, cocktails, 0, 2, "GIMLET", {recipes}, unsaved, {}},
        {"an ingredient's amount below 0", martini, ingredients, 1, 1, "-5", {}, invalid, {}},
        {"an ingredient's amount that cannot be saved", martini, ingredients, 1, 1, "2", {recipes}, unsaved, {}},
        {"an ingredient that cannot be removed", martini, ingredients, 0, 1, "", {recipes}, unsaved, {}, Qt::Key_Delete},
        {"a pour amount below 0", pourStyles, pours, 1, 1, "-5", {}, invalid, {}},
        {"a pour amount that cannot be saved", pourStyles, pours, 1, 1, "1.1", {kPourStylesFile}, unsaved, {}},
        {"a pour style that cannot be added", pourStyles, pours, 0, 3, "DOUBLE", {kPourStylesFile}, unsaved, {}},
        {"a pour style that cannot be deleted", pourStyles, pours, 0, 2, "", {kPourStylesFile}, unsaved, {},
         Qt::Key_Delete},
        {"a button group that cannot be renamed", buttonGroups, groups, 0, 1, "PATIO", {kButtonGroupsFile}, unsaved, {}},
        {"a button group that cannot be added", buttonGroups, groups, 0, 2, "PATIO", {kButtonGroupsFile}, unsaved, {}},
    };
    // Real boxes for the whole loop; the seam stays off from here on.
    RealBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // Back to the Setup tab for each case, so every page is entered the same way.
        SelectTab(form->Setup);
        c.page();
        c.grid->setFocus();
        ASSERT_TRUE(c.grid->SetCurrentCell(c.col, c.row));
        Pump(); // what the move asked for (a page filled again) before the first key
        const QString shown = c.grid->Cells(c.col, c.row);
        boxes.captions.clear();
        {
            // The text and end key are typed while the files are unwritable; the files are
            // writable again before the next keys.
            UnwritableTables unwritable(form->workspace().dataDir, c.unwritable);
            Keys(c.typed);
            Key(c.end);
            Pump();
        }
        // Exactly one box, with the caption the case expects.
        ASSERT_EQ(boxes.captions, std::vector<QString>{c.box});
        if (QApplication::focusWidget() != c.grid) fprintf(stderr, "DEBUG focus %s %s\n", QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "-", QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "-");
        EXPECT_EQ(QApplication::focusWidget(), c.grid);
        EXPECT_EQ(c.grid->Col(), c.col);
        EXPECT_EQ(c.grid->Row(), c.row);
        // No line editor may be left in the viewport after the box.
        EXPECT_TRUE(c.grid->viewport()->findChildren<QLineEdit*>().empty()) << "an editor left open";
        EXPECT_EQ(c.grid->Cells(c.col, c.row), shown);
        // The next key goes into that cell, as its editor's first key (a list's picks by it).
        Keys("1");
        QWidget* editor = c.grid->indexWidget(c.grid->model()->index(c.row, c.col));
        ASSERT_NE(editor, nullptr) << "no editor opened on the cell";
        auto* line = qobject_cast<QLineEdit*>(editor);
        // A list's editor takes its typed text in its own line edit.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            line = box->lineEdit();
        if (line) {
            EXPECT_EQ(line->text(), "1");
        }
        if (c.stored) {
            // Follows the "1" already typed, making 12.50.
            Keys("2.50");
            Key(Qt::Key_Return);
            Pump();
            EXPECT_EQ(c.stored(), 12.5f);
            EXPECT_EQ(c.grid->Cells(c.col, c.row), "12.50");
        } else {
            // Escape abandons the editor, and the cell shows what it showed before.
            Key(Qt::Key_Escape);
            Pump();
            EXPECT_EQ(c.grid->Cells(c.col, c.row), shown);
        }
        // Still one caption: what was typed next raised no box.
        EXPECT_EQ(boxes.captions.size(), 1u) << "a box for what was typed next";
        EXPECT_EQ(QApplication::focusWidget(), c.grid);
        // A Right arrow must be handled by the grid and leave the Setup tab current.
        Key(Qt::Key_Right);
        Pump();
        EXPECT_EQ(form->PageControl1->currentWidget(), form->Setup);
    }
}

} // namespace
