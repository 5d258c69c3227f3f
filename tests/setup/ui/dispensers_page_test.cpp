// The Dispensers page on a filled POD: the buttons grids and their lists, assigning to buttons
// singly and over ranges, the solenoid rule, cocktails, pour styles, button groups, PLU
// numbering and settings, and failed writes.
#include "SetupWindow.h"

#include "platform/Cp1252.h"
#include "platform/ui/ColorButton.h"
#include "setup/ui/StartButtonUnit.h"
#include "setup/ui/SystemEditUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstring>

namespace {

// Tests for the Dispensers setup page, run against a workspace that holds one system with a POP of
// two pumps, two brands without pumps and a POD of ten buttons. The fixture builds that system and
// enters the page. Its helpers then act as the user would: they pick a main-grid row, double click
// a list row, type or choose in a cell editor, press Delete, or answer the range dialog through
// `dialogHandler` and `rangeAnswer`. `Button` reads the in-memory record and `OnDisk` reloads the
// buttons file, so each check can tell what is held from what was written. Message boxes go
// through `DialogSeam`: answers are queued before the action and the boxes shown are read back
// afterwards.
const QColor kBlue(0, 0, 255), kFuchsia(255, 0, 255);

// System A: POP 1 with 2 pumps (VODKA, GIN) and brands without pumps 3 RUM (spout-marked) and
// 4 TEQUILA; POD 2 with 10 buttons on it.
class DispensersPage : public SetupWindow {
protected:
    // Builds the system step by step. The node status and systems are saved before any brand or
    // pump exists. The node arrays are loaded once so `SetPump` has pump and null-pump records to
    // copy, and loaded again afterwards so the tables hold the updated pumps. The page is entered
    // last.
    void SetUp() override
    {
        SetupWindow::SetUp();
        Open(dir.path() + "/none3");
        // Answers only the range dialog, and only while a `rangeAnswer` is set; any other dialog,
        // or the range dialog with no answer set, comes back Rejected. Each time it answers, it
        // also checks that the dialog's button reads "Assign".
        dialogHandler = [this](QDialog* d) {
            if (d != StartButtonForm || !rangeAnswer)
                return int(QDialog::Rejected);
            EXPECT_EQ(StartButtonForm->ButtonAssign->text(), "Assign");
            return rangeAnswer();
        };
        form->model().numberOfCCPs = 1;
        // Slot 0 becomes the POP and slot 1 a POD with ten buttons, connected to POP 1. The page
        // numbers nodes from slot + 1, so these show as "(POP 1)" and "POD 2 WELL".
        Node(0, kNodePop, "PUMPS", 0, 2);
        Node(1, kNodePod, "WELL", 1, 10);
        ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        // Each brand is added and the list reloaded in turn, so `SetPump` below can refer to
        // VODKA, GIN, RUM and TEQUILA as brands 1 to 4.
        for (const char* name : {"VODKA", "GIN", "RUM", "TEQUILA"}) {
            BrandRecord brand;
            SetRecordText(brand.name, name);
            ASSERT_GT(form->tables().AddBrand(&brand), 0);
            EXPECT_EQ(form->tables().LoadBrandList(), 0);
        }
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
        // Pumps 1 and 2 get VODKA and GIN. Null pumps 1 and 2 get RUM and TEQUILA, and only RUM
        // carries the spout marker.
        SetPump(false, 1, 1, 0);
        SetPump(false, 2, 2, 0);
        SetPump(true, 1, 3, 1);
        SetPump(true, 2, 4, 0);
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
        SelectTab(form->Setup);
        EnterPage();
    }
    // Writes straight into the model's `systems[0]`; nothing is saved until the caller saves.
    // `firstNullPump` for a POP is `outputs + 1`, so with 2 pumps the first brand without pump is
    // numbered 3, as the lists show for RUM. A POD gets 0. The name is copied with `strcpy`, so it
    // must fit the record's field.
    void Node(int slot, char type, const char* name, int pop, int outputs)
    {
        SystemRecord& s = form->model().systems[0];
        s.nodeSlots[slot].type = type;
        std::strcpy(s.nodes[slot].name, name);
        s.nodes[slot].connectedPop = pop;
        s.nodes[slot].outputCount = outputs;
        s.nodes[slot].firstNullPump = type == kNodePop ? outputs + 1 : 0;
    }
    // `number` is 1-based. The current record is copied from system 0's pump or null-pump table,
    // its brand and spout marker are changed, and it is written back with `UpdatePump`, which must
    // return 0.
    void SetPump(bool nullPump, int number, int brand, uint8_t spout)
    {
        PumpRecord p = (nullPump ? form->tables().nullPumps[0] : form->tables().pumps[0])[size_t(number) - 1];
        p.brand = brand;
        p.spoutMarker = spout;
        ASSERT_EQ(form->tables().UpdatePump(0, 0, p, nullPump), 0);
    }
    // Clicks the Setup tab's Dispensers button, then calls `Pump()` before any check reads the
    // page.
    void EnterPage()
    {
        form->setupTab().ButtonSetupDispensersClick();
        Pump();
    }
    // The main buttons grid. `Cells`, `Objects`, `ColorsOf` and `SetCurrentCell` take (column,
    // row) with row 0 the header, while the Qt `setCurrentCell` used elsewhere takes (row,
    // column).
    Grid* Main() const { return form->dispensersPage().StringGridDispensersMain; }
    // The in-memory record of button `n` (1-based) of the POD the tables keep at index 1.
    const ButtonRecord& Button(int n) const { return form->tables().buttons[1][size_t(n) - 1]; }
    // What the buttons file holds for button n.
    ButtonRecord OnDisk(int n)
    {
        EXPECT_EQ(form->tables().LoadButtons(0, 1, 10), 0);
        ButtonRecord b = form->tables().buttons[1][size_t(n) - 1];
        return b;
    }
    void SelectList(Grid* list, int row) { list->setCurrentCell(row, 0); }
    // Keeps the main grid's current column, or column 0 when there is none, because the sub-page
    // shown follows the selected column.
    void MainRow(int row) { Main()->SetCurrentCell(Main()->Col() >= 0 ? Main()->Col() : 0, row); }
    // A double click on list row `row` while the main grid is on `button`.
    void GiveFromList(Grid* list, int row, int button)
    {
        // The main row is set before the list row and the double click, because the double click
        // assigns to whichever button is current in the main grid.
        MainRow(button);
        SelectList(list, row);
        list->onDblClickCell(0, row);
        Pump();
    }
    // Focuses the grid and opens the cell's editor. It returns the widget placed at that model
    // index, or null when the cell has no editor. Note that `setCurrentCell` takes (row, col)
    // while `EditCell` takes (col, row).
    static QWidget* OpenEditor(Grid* grid, int col, int row)
    {
        grid->setFocus();
        grid->setCurrentCell(row, col);
        grid->EditCell(col, row);
        return grid->indexWidget(grid->model()->index(row, col));
    }
    // Clears the editor, types `text` key by key and commits. If no line edit opens, the ASSERT
    // ends only this helper, and the test carries on with the failure recorded.
    void Type(Grid* grid, int col, int row, const QString& text)
    {
        auto* line = qobject_cast<QLineEdit*>(OpenEditor(grid, col, row));
        ASSERT_NE(line, nullptr) << col << "," << row;
        line->selectAll();
        line->del();
        QTest::keyClicks(line, text);
        grid->CommitEditor();
        Pump();
    }
    // `activated` is emitted by hand because `QComboBox::setCurrentIndex` does not emit it, and
    // the grid's commit reads the chosen item from that signal path.
    void Choose(Grid* grid, int col, int row, const QString& item)
    {
        auto* box = qobject_cast<QComboBox*>(OpenEditor(grid, col, row));
        ASSERT_NE(box, nullptr);
        const int i = box->findText(item);
        ASSERT_GE(i, 0) << item.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
        grid->CommitEditor();
        Pump();
    }
    void PressDelete(Grid* grid, int col, int row)
    {
        grid->setCurrentCell(row, col);
        QTest::keyClick(grid, Qt::Key_Delete);
        Pump();
    }
    // The range dialog answered with Assign and these texts.
    void AnswerRange(int start, int end, int value = 0)
    {
        rangeAnswer = [start, end, value] {
            StartButtonForm->EditStartButton->setText(QString::number(start));
            StartButtonForm->EditEndButton->setText(QString::number(end));
            if (!StartButtonForm->EditValue->isHidden())
                StartButtonForm->EditValue->setText(QString::number(value));
            return int(QDialog::Accepted);
        };
    }
    // Left empty, the range dialog is rejected and nothing is assigned.
    std::function<int()> rangeAnswer;
};

TEST_F(DispensersPage, ShowsTheButtonsTheListsAndTheirColours)
{
    // Entering the page shows only the Dispensers panel, on sub-page 1, with the system pull-down
    // closed.
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->dispensersPage().PanelSetupDispensers});
    EXPECT_EQ(form->model().currentPage, 92);
    EXPECT_EQ(form->model().dispensersSubPage, 1);
    EXPECT_EQ(form->dispensersPage().LabelSetupDispensersPOPTitle->text(), "(POP 1)");
    EXPECT_EQ(form->dispensersPage().ColorButtonDispensersPOD->text(), "POD 2 WELL");
    EXPECT_TRUE(form->dispensersPage().PanelDispensersSystemPullDown->isHidden());
    // "Copy System" is the technician's only.
    form->model().viewType = viewTypeTechnician;
    form->dispensersPage().ColorButtonDispensersSystemClick();
    EXPECT_EQ(form->dispensersPage().ColorButtonDispensersSystem->text(), "Hide System Info");
    EXPECT_TRUE(form->dispensersPage().ButtonSetupCopySystem->isVisible());
    form->dispensersPage().ColorButtonDispensersSystemClick();
    form->model().viewType = viewTypeSimple;
    form->dispensersPage().ColorButtonDispensersSystemClick();
    EXPECT_FALSE(form->dispensersPage().ButtonSetupCopySystem->isVisible());
    form->dispensersPage().ColorButtonDispensersSystemClick();
    EXPECT_EQ(form->dispensersPage().ColorButtonDispensersSystem->text(), "Select POD");
    EXPECT_EQ(form->dispensersPage().ButtonDispensersBrands->Color(), QColor(172, 241, 165));
    EXPECT_EQ(form->dispensersPage().ButtonDispensersSolenoids->Color(), QColor(166, 202, 240));
    // Eleven rows: the header plus buttons 1 to 10.
    ASSERT_EQ(Main()->RowCount(), 11);
    EXPECT_EQ(Main()->Cells(0, 0), "Btn");
    EXPECT_EQ(Main()->Cells(7, 0), "Btn Group");
    EXPECT_EQ(Main()->Cells(0, 10), "10");
    EXPECT_TRUE(form->dispensersPage().ButtonSetupDispensersCopyPOD[0]->isEnabled());
    EXPECT_TRUE(form->dispensersPage().ButtonSetupDispensersCopyPOD[1]->isEnabled());
    // Both "Print POD Information" buttons print the selected POD's buttons.
    std::vector<QString> printed;
    // Printing is replaced so each printed document's first page is kept instead of sent out. Both
    // print buttons are clicked, so two pages are expected.
    form->services().printReport = [&](const report::PreparedDocument& doc, bool, QString*) {
        printed.push_back(doc.pageText(0));
        return report::PrintOutcome::Printed;
    };
    for (QPushButton* b : form->dispensersPage().ButtonSetupDispensersPrintPOD) {
        EXPECT_TRUE(b->isEnabled());
        b->click();
    }
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(printed[0].contains("POD 2: WELL")) << printed[0].toStdString();
    // Button 10 has nothing assigned, so its row prints dashes and zeros.
    EXPECT_TRUE(printed[0].contains("\n10 | - | - | 0 | 0 | - | -\n")) << printed[0].toStdString();

    Grid* brands = form->dispensersPage().StringGridDispensersBrands;
    // Five rows: the header, pumps 1 and 2, then RUM and TEQUILA. Row 3 reads "3" because
    // `firstNullPump` is 3, and row 4 holds brand id 4 as its object.
    ASSERT_EQ(brands->RowCount(), 5);
    EXPECT_EQ(brands->Cells(0, 3), "3");
    EXPECT_EQ(brands->Cells(1, 3), "RUM");
    EXPECT_EQ(brands->Objects(1, 4), 4);
    // Column 0 of a pump row has no text colour. The spout-marked brand is fuchsia and the
    // unmarked brand without pump is blue.
    EXPECT_FALSE(brands->ColorsOf(0, 2).text.isValid());
    EXPECT_EQ(brands->ColorsOf(0, 3).text, kFuchsia);
    EXPECT_EQ(brands->ColorsOf(0, 4).text, kBlue);
    EXPECT_EQ(brands->Row(), 1);
    // The null-pump check box hides the two brands without pump (5 rows to 3); a second click
    // brings them back.
    form->dispensersPage().CheckBoxDispensersNullPumps->click();
    EXPECT_EQ(brands->RowCount(), 3);
    form->dispensersPage().CheckBoxDispensersNullPumps->click();
    EXPECT_EQ(brands->RowCount(), 5);

    // A brand without pump: its number after the pumps, in its colour, in both grids.
    GiveFromList(brands, 3, 1);
    EXPECT_EQ(Button(1).nullPump, 1);
    EXPECT_EQ(Button(1).pump, 1);
    EXPECT_EQ(OnDisk(1).pump, 1);
    for (Grid* grid : {Main(), form->dispensersPage().StringGridDispensersPullDown}) {
        EXPECT_EQ(grid->Cells(1, 1), "RUM");
        EXPECT_EQ(grid->Cells(2, 1), "3");
        EXPECT_EQ(grid->ColorsOf(2, 1).text, kFuchsia);
    }
    // The details view follows the main grid and shows the button itself.
    form->dispensersPage().ColorButtonDispensersPODClick();
    EXPECT_TRUE(form->dispensersPage().PanelDispensersMain->isHidden());
    MainRow(1);
    EXPECT_EQ(form->dispensersPage().StringGridDispensersPullDown->Row(), 1);
    EXPECT_EQ(form->dispensersPage().StringGridDispensersPullDownIngredients->Cells(1, 1), "RUM");
    EXPECT_EQ(form->dispensersPage().StringGridDispensersPullDownIngredients->Cells(2, 1), "3");

    // Solenoids: SPOUTRIX for the spout-marked brand; "Only Used" hides the free ones.
    form->dispensersPage().ButtonDispensersSolenoidsClick();
    Grid* solenoids = form->dispensersPage().StringGridDispensersSolenoids;
    // Solenoid 4 goes to button 1, which holds the spout-marked RUM, so the solenoid list names it
    // SPOUTRIX and colours it fuchsia.
    GiveFromList(solenoids, 4, 1);
    EXPECT_EQ(Button(1).solenoid, 4);
    EXPECT_EQ(solenoids->Cells(1, 4), "SPOUTRIX");
    EXPECT_EQ(solenoids->ColorsOf(0, 4).text, kFuchsia);
    // "Only Used" hides every solenoid row except 4, the only one assigned; clicking it again
    // shows them all.
    form->dispensersPage().CheckBoxSetupSolenoidsOnlyUsed->click();
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(solenoids->IsRowHidden(r), r != 4) << r;
    form->dispensersPage().CheckBoxSetupSolenoidsOnlyUsed->click();
    EXPECT_FALSE(solenoids->IsRowHidden(1));
}

TEST_F(DispensersPage, AssignsInOrderOverARangeAndTakesAway)
{
    Grid* brands = form->dispensersPage().StringGridDispensersBrands;
    // Repeated double clicks fill consecutive buttons; on the last row the grid stays.
    GiveFromList(brands, 1, 9);
    EXPECT_EQ(Main()->Row(), 10);
    brands->onDblClickCell(0, 2);
    EXPECT_EQ(Main()->Row(), 10);
    EXPECT_EQ(Button(9).pump, 1);
    EXPECT_EQ(Button(10).pump, 2);

    // From pump 2 over buttons 3..10: the list runs out after three.
    AnswerRange(3, 10, 2);
    form->dispensersPage().ButtonDispensersBrandsAssign->click();
    Pump();
    EXPECT_EQ(StartButtonForm->StaticTextValue->text(), "Starting Pump:");
    const int wantPump[] = {2, 1, 2}, wantNull[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(OnDisk(3 + i).pump, wantPump[i]) << i;
        EXPECT_EQ(OnDisk(3 + i).nullPump, wantNull[i]) << i;
    }
    EXPECT_EQ(OnDisk(6).pump, 0);
    // A range outside the buttons is told and does nothing; Cancel does nothing.
    AnswerRange(0, 4, 1);
    DialogSeam::QueueAnswer(mrOk);
    form->dispensersPage().ButtonDispensersBrandsAssign->click();
    EXPECT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(OnDisk(1).pump, 0);

    // Pour styles over a range skip cocktail buttons; Delete takes the brand away again.
    PourStyleRecord shot;
    SetRecordText(shot.name, "SHOT");
    shot.amounts[0] = 30;
    ASSERT_EQ(form->tables().AddPourStyle(&shot), 1);
    RecipeRecord mix;
    SetRecordText(mix.name, "MIX");
    ASSERT_EQ(form->tables().AddRecipe(0, 1, &mix), 1);
    ButtonRecord cocktail = Button(4);
    cocktail.pourStyle = -1;
    cocktail.recipe = 1;
    ASSERT_EQ(form->tables().UpdateButton(0, 1, cocktail), 0);
    EXPECT_EQ(form->tables().LoadPourStyles(), 0);
    form->SetCurrentPage(115);
    form->dispensersPage().PanelSetupDispensersEnter();
    EXPECT_EQ(Main()->Cells(1, 4), "MIX");
    EXPECT_EQ(Main()->Cells(6, 4), "COCKTAIL");
    form->dispensersPage().ButtonDispensersPourStylesClick();
    // Opening Pour Styles moves the main grid to column 6, where COCKTAIL and style names show.
    EXPECT_EQ(Main()->Col(), 6);
    SelectList(form->dispensersPage().StringGridDispensersPourStyles, 1);
    AnswerRange(3, 5);
    form->dispensersPage().ButtonDispensersPourStylesAssign->click();
    // The value field is hidden for pour styles. Over 3 to 5, cocktail button 4 keeps -1, and
    // buttons 3 and 5 get style 1.
    EXPECT_TRUE(StartButtonForm->EditValue->isHidden());
    EXPECT_EQ(OnDisk(3).pourStyle, 1);
    EXPECT_EQ(OnDisk(4).pourStyle, -1);
    EXPECT_EQ(OnDisk(5).pourStyle, 1);
    // A single double click on a cocktail button makes it an empty brand button of that style.
    GiveFromList(form->dispensersPage().StringGridDispensersPourStyles, 1, 4);
    EXPECT_EQ(OnDisk(4).pourStyle, 1);
    EXPECT_EQ(OnDisk(4).pump, 0);
    EXPECT_EQ(Main()->Cells(1, 4), "");

    form->dispensersPage().ButtonDispensersBrandsClick();
    // On Brands, Delete in the name column clears only the pump and keeps the pour style.
    PressDelete(Main(), 1, 3);
    EXPECT_EQ(OnDisk(3).pump, 0);
    EXPECT_EQ(Main()->Cells(1, 3), "");
    EXPECT_EQ(OnDisk(3).pourStyle, 1);
    // Delete on the Cocktails sub-page empties a brand button too.
    form->dispensersPage().ButtonDispensersCocktailsClick();
    // On Cocktails, Delete in column 0 clears both the pump and the pour style of brand button 5.
    PressDelete(Main(), 0, 5);
    EXPECT_EQ(OnDisk(5).pump, 0);
    EXPECT_EQ(OnDisk(5).pourStyle, 0);
}

TEST_F(DispensersPage, SolenoidRuleWithSpoutMarkedButtons)
{
    Grid* brands = form->dispensersPage().StringGridDispensersBrands;
    // Buttons 1 and 2 hold the spout-marked RUM, button 3 VODKA and button 7 GIN, so the solenoid
    // cases below have both kinds of button.
    GiveFromList(brands, 3, 1); // RUM, spout-marked
    GiveFromList(brands, 3, 2); // RUM again
    GiveFromList(brands, 1, 3); // VODKA
    GiveFromList(brands, 2, 7); // GIN
    form->dispensersPage().ButtonDispensersSolenoidsClick();
    Grid* solenoids = form->dispensersPage().StringGridDispensersSolenoids;

    // A standard button's solenoid goes to the button given it.
    GiveFromList(solenoids, 5, 7);
    GiveFromList(solenoids, 5, 3);
    EXPECT_EQ(OnDisk(7).solenoid, 0);
    EXPECT_EQ(OnDisk(3).solenoid, 5);
    EXPECT_EQ(Main()->Cells(3, 7), "0");
    EXPECT_EQ(solenoids->Cells(1, 5), "VODKA");

    // Spout-marked buttons share one; a standard brand is asked about it first.
    GiveFromList(solenoids, 6, 1);
    GiveFromList(solenoids, 6, 2);
    EXPECT_EQ(OnDisk(1).solenoid, 6);
    EXPECT_EQ(OnDisk(2).solenoid, 6);
    EXPECT_EQ(solenoids->Cells(1, 6), "SPOUTRIX");
    EXPECT_TRUE(DialogSeam::Shown().empty());
    // Giving the shared solenoid to standard button 7 asks first. Answering No leaves button 7
    // without it and the spout-marked buttons with it.
    DialogSeam::QueueAnswer(mrNo);
    GiveFromList(solenoids, 6, 7);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Would you like to remove solenoid from all spoutrix buttons?");
    EXPECT_EQ(DialogSeam::Shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(OnDisk(7).solenoid, 0);
    EXPECT_EQ(OnDisk(1).solenoid, 6);

    // Clearing one of the sharers keeps SPOUTRIX for the other.
    PressDelete(Main(), 3, 1);
    EXPECT_EQ(OnDisk(1).solenoid, 0);
    EXPECT_EQ(solenoids->Cells(1, 6), "SPOUTRIX");
    GiveFromList(solenoids, 6, 1);

    // With Yes, both spout-marked buttons lose solenoid 6 and button 7 takes it, so the list names
    // GIN.
    DialogSeam::QueueAnswer(mrYes);
    GiveFromList(solenoids, 6, 7);
    EXPECT_EQ(OnDisk(1).solenoid, 0);
    EXPECT_EQ(OnDisk(2).solenoid, 0);
    EXPECT_EQ(OnDisk(7).solenoid, 6);
    EXPECT_EQ(solenoids->Cells(1, 6), "GIN");

    // A cocktail button never gets a solenoid, singly or over a range.
    RecipeRecord mix;
    SetRecordText(mix.name, "MIX");
    ASSERT_EQ(form->tables().AddRecipe(0, 1, &mix), 1);
    EXPECT_EQ(form->tables().LoadRecipes(0, 1), 0);
    form->dispensersPage().ButtonDispensersCocktailsClick();
    Grid* cocktails = form->dispensersPage().StringGridDispensersCocktailNames;
    // Three rows: the header, MIX, and the empty row for a new cocktail.
    ASSERT_EQ(cocktails->RowCount(), 3);
    GiveFromList(cocktails, 1, 4);
    EXPECT_EQ(OnDisk(4).pourStyle, -1);
    form->dispensersPage().ButtonDispensersSolenoidsClick();
    // A double click gives cocktail button 4 no solenoid. Over the range 4 to 5 starting at 9,
    // button 4 is skipped but still uses up 9, so button 5 gets 10.
    GiveFromList(solenoids, 8, 4);
    AnswerRange(4, 5, 9);
    form->dispensersPage().ButtonDispensersSolenoidsAssign->click();
    EXPECT_EQ(OnDisk(4).solenoid, 0);
    EXPECT_EQ(OnDisk(5).solenoid, 10);
}

TEST_F(DispensersPage, CocktailOfThreeIngredients)
{
    Grid* brands = form->dispensersPage().StringGridDispensersBrands;
    // VODKA, GIN and TEQUILA (list row 4) go on buttons 1 to 3, so each can be offered as an
    // ingredient.
    GiveFromList(brands, 1, 1);
    GiveFromList(brands, 2, 2);
    GiveFromList(brands, 4, 3);
    form->model().measurement = measurementMillilitres;
    form->dispensersPage().ButtonDispensersCocktailsClick();
    Grid* names = form->dispensersPage().StringGridDispensersCocktailNames;
    Grid* ingredients = form->dispensersPage().StringGridDispensersCocktailIngredients;
    // Only the header and the empty new-cocktail row exist, and the ingredient grid stays disabled
    // until a cocktail row is selected.
    ASSERT_EQ(names->RowCount(), 2);
    EXPECT_FALSE(ingredients->isEnabled());

    // Typing in the empty row creates recipe 1 with its name in capitals, adds a new empty row and
    // keeps the selection on the new cocktail.
    Type(names, 0, 1, "gimlet");
    ASSERT_EQ(form->tables().recipeCount[1], 1);
    EXPECT_EQ(RecordText(form->tables().recipes[1][0].name), "GIMLET");
    ASSERT_EQ(names->RowCount(), 3);
    EXPECT_EQ(names->Objects(0, 1), 1);
    EXPECT_EQ(names->Row(), 1);
    EXPECT_TRUE(ingredients->isEnabled());

    // Ingredient choices read "brand (BTN #n)". Amount columns 1 to 3 map to sizes, and rows to
    // ingredients, so column 2 of row 3 ends up in `amounts[2][1]`.
    Choose(ingredients, 0, 1, "VODKA (BTN #1)");
    Choose(ingredients, 0, 2, "GIN (BTN #2)");
    Choose(ingredients, 0, 3, "TEQUILA (BTN #3)");
    Type(ingredients, 1, 1, "30");
    Type(ingredients, 1, 2, "15");
    Type(ingredients, 2, 3, "20");
    EXPECT_EQ(form->tables().LoadRecipes(0, 1), 0);
    const RecipeRecord& gimlet = form->tables().recipes[1][0];
    EXPECT_EQ(gimlet.ingredientButtons[0], 1);
    EXPECT_EQ(gimlet.ingredientButtons[1], 2);
    EXPECT_EQ(gimlet.ingredientButtons[2], 3);
    EXPECT_EQ(gimlet.amounts[0][0], 30.0f);
    EXPECT_EQ(gimlet.amounts[2][1], 20.0f);

    // On a button: COCKTAIL, and the details list the three ingredients.
    GiveFromList(names, 1, 5);
    EXPECT_EQ(Main()->Cells(1, 5), "GIMLET");
    EXPECT_EQ(Main()->Cells(3, 5), "-");
    EXPECT_EQ(Main()->Cells(6, 5), "COCKTAIL");
    form->dispensersPage().ColorButtonDispensersPODClick();
    MainRow(5);
    Grid* detail = form->dispensersPage().StringGridDispensersPullDownIngredients;
    // In the details, TEQUILA is numbered 4 (null pump 2 after 2 pumps), and its amount shows with
    // two decimals.
    EXPECT_EQ(detail->Cells(1, 3), "TEQUILA");
    EXPECT_EQ(detail->Cells(2, 3), "4");
    EXPECT_EQ(detail->Cells(5, 3), "20.00");

    // Ingredient 2 removed: the third moves up with its amounts.
    form->dispensersPage().ButtonDispensersCocktailsClick();
    // Deleting ingredient 2 moves TEQUILA and its 20 up to row 2. The third slot is left empty,
    // with button 0.
    PressDelete(ingredients, 0, 2);
    EXPECT_EQ(ingredients->Cells(0, 2), "TEQUILA (BTN #3)");
    EXPECT_EQ(ingredients->Cells(2, 2), "20");
    EXPECT_EQ(ingredients->Cells(0, 3), "");
    EXPECT_EQ(form->tables().recipes[1][0].ingredientButtons[2], 0);

    // Sorted by name, the empty row last; deleting the name deletes the cocktail.
    Type(names, 0, 2, "BELLINI");
    Type(names, 0, 3, "MOJITO");
    form->dispensersPage().RadioButtonCocktailsByName->click();
    EXPECT_EQ(names->Cells(0, 1), "BELLINI");
    EXPECT_EQ(names->Cells(0, 2), "GIMLET");
    EXPECT_EQ(names->Cells(0, 3), "MOJITO");
    EXPECT_EQ(names->Cells(0, 4), "");
    form->dispensersPage().RadioButtonCocktailsByOrder->click();
    EXPECT_EQ(names->Cells(0, 1), "GIMLET");
    // Deleting GIMLET's name deletes the recipe (3 to 2). Button 5 keeps COCKTAIL but shows no
    // name.
    PressDelete(names, 0, 1);
    EXPECT_EQ(form->tables().recipeCount[1], 2);
    EXPECT_EQ(Main()->Cells(1, 5), "");
    EXPECT_EQ(Main()->Cells(6, 5), "COCKTAIL");
    // The empty row deletes nothing and writes nothing.
    PressDelete(names, 0, names->RowCount() - 1);
    EXPECT_EQ(form->tables().recipeCount[1], 2);
}

TEST_F(DispensersPage, PourStylesAndButtonGroupsDetachOnlyThisPodsButtons)
{
    form->model().measurement = measurementMillilitres;
    form->dispensersPage().ButtonDispensersPourStylesClick();
    Grid* styles = form->dispensersPage().StringGridDispensersPourStyles;
    ASSERT_EQ(styles->RowCount(), 2);
    // In millilitres, "44.9" is stored as 44 and shown as "44".
    Type(styles, 0, 1, "single");
    Type(styles, 1, 1, "44.9");
    ASSERT_EQ(form->tables().pourStyleCount, 1);
    EXPECT_EQ(form->tables().pourStyles[0].amounts[0], 44.0f);
    EXPECT_EQ(styles->Cells(1, 1), "44");
    Type(styles, 0, 2, "SPLASH");
    ASSERT_EQ(form->tables().pourStyleCount, 2);
    // Style 1 goes to button 1 and SPLASH (style 2) to button 2.
    GiveFromList(styles, 1, 1);
    GiveFromList(styles, 2, 2);
    EXPECT_EQ(Main()->Cells(6, 2), "SPLASH");

    // With amounts it stays under an empty name; with none it goes, and leaves the buttons.
    PressDelete(styles, 0, 1);
    EXPECT_EQ(form->tables().pourStyleCount, 2);
    EXPECT_EQ(OnDisk(1).pourStyle, 1);
    PressDelete(styles, 0, 2);
    EXPECT_EQ(form->tables().pourStyleCount, 1);
    EXPECT_EQ(OnDisk(2).pourStyle, 0);
    EXPECT_EQ(Main()->Cells(6, 2), "");

    // In ounces the amount goes in converted and comes back with two decimals.
    form->model().measurement = measurementOunces;
    form->SetCurrentPage(115);
    form->dispensersPage().ButtonDispensersPLUClick();
    form->dispensersPage().ButtonDispensersPourStylesClick();
    Type(styles, 2, 1, "1.5");
    EXPECT_NEAR(form->tables().pourStyles[0].amounts[1], 1.5 * 29.5735297, 1e-3);
    EXPECT_EQ(styles->Cells(2, 1), "1.50");

    // Groups: cut to 20; a deleted group's id comes back, and other PODs' buttons keep it.
    form->dispensersPage().ButtonDispensersButtonGroupsClick();
    Grid* groups = form->dispensersPage().StringGridDispensersButtonGroups;
    // A 25-letter name is cut to 20. Group 2 is given to button 3 and then deleted, which clears
    // button 3's group. A new name typed in that row takes id 2 again.
    Type(groups, 0, 1, "BAR");
    Type(groups, 0, 2, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    ASSERT_EQ(form->tables().buttonGroupCount, 2);
    EXPECT_EQ(RecordText(form->tables().buttonGroups[1].name), "ABCDEFGHIJKLMNOPQRST");
    GiveFromList(groups, 2, 3);
    EXPECT_EQ(OnDisk(3).buttonGroup, 2);
    PressDelete(groups, 0, 2);
    EXPECT_EQ(OnDisk(3).buttonGroup, 0);
    EXPECT_EQ(Main()->Cells(7, 3), "");
    Type(groups, 0, 2, "PATIO");
    EXPECT_EQ(groups->Objects(0, 2), 2);
}

TEST_F(DispensersPage, PourStyleAmountsAreNeverCutByTheDisplay)
{
    PourStyleRecord shot;
    SetRecordText(shot.name, "SHOT");
    // The stored amounts have fractions, and the unnamed style has only 30 ml at size 3. The grid
    // has four rows: the header, two styles and the empty row.
    const float stored[3] = {44.36f, 29.57f, 59.15f};
    std::copy(stored, stored + 3, shot.amounts);
    ASSERT_EQ(form->tables().AddPourStyle(&shot), 1);
    EXPECT_EQ(form->tables().LoadPourStyles(), 0);
    PourStyleRecord unnamed; // no name, 30 ml at size 3 only
    unnamed.amounts[2] = 30;
    ASSERT_EQ(form->tables().AddPourStyle(&unnamed), 2);
    EXPECT_EQ(form->tables().LoadPourStyles(), 0);
    form->model().measurement = measurementMillilitres;
    form->dispensersPage().ButtonDispensersPourStylesClick();
    Grid* styles = form->dispensersPage().StringGridDispensersPourStyles;
    ASSERT_EQ(styles->RowCount(), 4);
    // Millilitres are shown cut to whole numbers (44.36 as "44", 29.57 as "29"). The stored values
    // must survive this.
    EXPECT_EQ(styles->Cells(1, 1), "44");
    EXPECT_EQ(styles->Cells(2, 1), "29");
    GiveFromList(styles, 2, 1);
    ASSERT_EQ(OnDisk(1).pourStyle, 2);
    // Reloads the pour styles and returns the one with `id`, or a default record when none has
    // that id.
    auto onDisk = [&](int id) {
        EXPECT_EQ(form->tables().LoadPourStyles(), 0);
        const PourStyleRecord* style = FindById(form->tables().pourStyleById, id);
        return style ? *style : PourStyleRecord{};
    };

    // Renamed in millilitres: the amounts stay as stored.
    Type(styles, 0, 1, "double");
    EXPECT_EQ(RecordText(onDisk(1).name), "DOUBLE");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(onDisk(1).amounts[k], stored[k]) << k;
    // An amount opened and left as it was stores nothing.
    ASSERT_NE(OpenEditor(styles, 2, 1), nullptr);
    styles->CommitEditor();
    Pump();
    EXPECT_EQ(onDisk(1).amounts[1], stored[1]);
    // A decimal point typed in millilitres is one: 44.9 is cut to 44, the other sizes stay.
    Type(styles, 1, 1, "44.9");
    EXPECT_EQ(onDisk(1).amounts[0], 44.0f);
    EXPECT_EQ(onDisk(1).amounts[1], stored[1]);
    EXPECT_EQ(onDisk(1).amounts[2], stored[2]);
    EXPECT_EQ(styles->Cells(1, 1), "44");

    // What is no number is refused: never read as 0, which would delete the unnamed style and
    // take it from its buttons.
    auto* line = qobject_cast<QLineEdit*>(OpenEditor(styles, 3, 2));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, "ab.");
    EXPECT_EQ(line->text(), "ab.");
    DialogSeam::QueueAnswer(mrOk);
    styles->CommitEditor();
    Pump();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "The value entered is not a valid number.");
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Invalid entry");
    EXPECT_EQ(styles->Cells(3, 2), "30");
    EXPECT_EQ(onDisk(2).amounts[2], 30.0f);
    EXPECT_EQ(OnDisk(1).pourStyle, 2);
}

TEST_F(DispensersPage, CocktailAmountsTakeADecimalPointInEitherUnit)
{
    GiveFromList(form->dispensersPage().StringGridDispensersBrands, 1, 1);
    RecipeRecord mix;
    SetRecordText(mix.name, "MIX");
    mix.ingredientButtons[0] = 1;
    mix.amounts[0][0] = 44.36f;
    ASSERT_EQ(form->tables().AddRecipe(0, 1, &mix), 1);
    EXPECT_EQ(form->tables().LoadRecipes(0, 1), 0);
    form->model().measurement = measurementMillilitres;
    form->dispensersPage().ButtonDispensersCocktailsClick();
    Grid* ingredients = form->dispensersPage().StringGridDispensersCocktailIngredients;
    auto amounts = [&] {
        EXPECT_EQ(form->tables().LoadRecipes(0, 1), 0);
        const float* a = form->tables().recipes[1][0].amounts[0];
        return std::vector<float>{a[0], a[1], a[2]};
    };
    // 44.36 shows as "44". An editor opened and left writes nothing, and "44.9" typed at size 2
    // stores 44 and leaves 44.36 at size 1.
    ASSERT_EQ(ingredients->Cells(1, 1), "44");
    ASSERT_NE(OpenEditor(ingredients, 1, 1), nullptr);
    ingredients->CommitEditor();
    Pump();
    EXPECT_EQ(amounts()[0], 44.36f) << "opened and left: nothing stored";
    Type(ingredients, 2, 1, "44.9");
    EXPECT_EQ(amounts(), (std::vector<float>{44.36f, 44, 0}));
    EXPECT_EQ(ingredients->Cells(2, 1), "44");
    // "-." is refused with one message, and the cell shows the stored 0 again.
    DialogSeam::QueueAnswer(mrOk);
    Type(ingredients, 3, 1, "-.");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Invalid entry");
    EXPECT_EQ(ingredients->Cells(3, 1), "0");

    // The page is redrawn in ounces. "1.5" at size 3 is stored in millilitres (≈44.36) and shown
    // as "1.50", and size 2 keeps 44.
    form->model().measurement = measurementOunces;
    form->SetCurrentPage(115);
    form->dispensersPage().ButtonDispensersPLUClick();
    form->dispensersPage().ButtonDispensersCocktailsClick();
    Type(ingredients, 3, 1, "1.5");
    EXPECT_NEAR(amounts()[2], 1.5 * 29.5735297, 1e-3);
    EXPECT_EQ(ingredients->Cells(3, 1), "1.50");
    EXPECT_EQ(amounts()[1], 44.0f);
}

TEST_F(DispensersPage, AssignToRangeTakesTheRangeTypedAtTheKeyboard)
{
    PourStyleRecord shot;
    SetRecordText(shot.name, "SHOT");
    shot.amounts[0] = 30;
    ASSERT_EQ(form->tables().AddPourStyle(&shot), 1);
    EXPECT_EQ(form->tables().LoadPourStyles(), 0);
    form->dispensersPage().ButtonDispensersPourStylesClick();
    SelectList(form->dispensersPage().StringGridDispensersPourStyles, 1);
    // The user's keys, each where the focus is: the start, Tab, the end, Enter.
    QString start, end;
    // Shows the dialog and waits up to 200 × 10 ms for it to become the active window. Focus must
    // be on Start with all of its text selected, so the typed digits replace it. Tab moves to End,
    // and Return accepts and closes the dialog, whose result is returned.
    rangeAnswer = [&] {
        TStartButtonForm* d = StartButtonForm;
        d->show();
        d->activateWindow();
        for (int i = 0; i < 200 && QApplication::activeWindow() != d; ++i)
            QTest::qWait(10);
        EXPECT_EQ(QApplication::activeWindow(), d);
        QLineEdit* first = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_EQ(first, d->EditStartButton);
        if (first) {
            EXPECT_EQ(first->selectedText(), first->text());
        }
        QTest::keyClicks(QApplication::focusWidget(), start);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), end);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(d->isHidden());
        return d->result();
    };
    auto assign = [&](const char* first, const char* last) {
        start = first;
        end = last;
        form->dispensersPage().ButtonDispensersPourStylesAssign->click();
        Pump();
    };
    // Reloads every button from the file and lists those that carry pour style 1.
    auto styled = [&] {
        std::vector<int> numbers;
        for (int n = 1; n <= 10; ++n)
            if (OnDisk(n).pourStyle == 1)
                numbers.push_back(n);
        return numbers;
    };
    assign("3", "5");
    EXPECT_EQ(styled(), (std::vector<int>{3, 4, 5}));
    // Opened again after the focus was left on End: the start is where the keys go.
    assign("7", "8");
    EXPECT_EQ(styled(), (std::vector<int>{3, 4, 5, 7, 8}));

    // A start above the end, or a range outside the POD's buttons, is told and assigns nothing.
    for (auto [first, last] : {std::pair{"6", "2"}, std::pair{"0", "2"}, std::pair{"9", "11"}}) {
        DialogSeam::ClearShown();
        DialogSeam::QueueAnswer(mrOk);
        assign(first, last);
        ASSERT_EQ(DialogSeam::Shown().size(), 1u) << first << ".." << last;
        EXPECT_EQ(DialogSeam::Shown()[0].caption, "Invalid range");
        EXPECT_EQ(styled(), (std::vector<int>{3, 4, 5, 7, 8}));
    }
}

TEST_F(DispensersPage, AfterTheNodeEditorEveryListShowsTheSelectedPod)
{
    // POD 3 "PATIO" on POP 1 beside POD 2, each with a cocktail of its own; POP 5 "BACK".
    Node(2, kNodePod, "PATIO", 1, 4);
    Node(4, kNodePop, "BACK", 0, 2);
    ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
    ASSERT_EQ(form->tables().SaveSystems(), 0);
    EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
    for (auto [pod, name] : {std::pair{1, "MOJITO"}, std::pair{2, "GIMLET"}}) {
        RecipeRecord recipe;
        SetRecordText(recipe.name, name);
        ASSERT_EQ(form->tables().AddRecipe(0, pod, &recipe), 1);
        EXPECT_EQ(form->tables().LoadRecipes(0, pod), 0);
    }
    // In the node editor, WELL is connected to POP 5 and saved. That leaves PATIO as POP 1's first
    // POD.
    dialogHandler = [](QDialog* d) {
        if (d != SystemEditForm)
            return int(QDialog::Rejected);
        // WELL moves to BACK: POP 1's first POD is PATIO now.
        QComboBox* combo = SystemEditForm->ComboBoxConnectedTo;
        combo->setCurrentIndex(combo->findText("POP #5 - BACK"));
        QTest::mouseClick(SystemEditForm->ButtonSave, Qt::LeftButton);
        return SystemEditForm->result();
    };
    form->SetCurrentPage(115);
    form->dispensersPage().PanelSetupDispensersEnter();
    form->dispensersPage().ButtonDispensersCocktailsClick();
    Grid* names = form->dispensersPage().StringGridDispensersCocktailNames;
    ASSERT_EQ(names->Cells(0, 1), "MOJITO");

    form->dispensersPage().ColorButtonDispensersSystemClick();
    Grid* nodes = form->dispensersPage().AdvStringGridSetupDispensersNodes;
    // A double click on node row 1 (WELL) opens the node editor. Afterwards the page must show
    // PATIO and PATIO's cocktails.
    QTest::mouseDClick(nodes->viewport(), Qt::LeftButton, {}, nodes->visualRect(nodes->model()->index(1, 0)).center());
    Pump();
    EXPECT_EQ(form->model().systems[0].nodes[1].connectedPop, 5);
    EXPECT_EQ(form->model().selectedPod, 2);
    EXPECT_EQ(form->dispensersPage().ColorButtonDispensersPOD->text(), "POD 3 PATIO");
    EXPECT_EQ(names->Cells(0, 1), "GIMLET") << "the list of the POD shown, not of the one edited";
    // Its id goes to PATIO's own buttons.
    GiveFromList(names, 1, 1);
    EXPECT_EQ(form->tables().buttons[2][0].recipe, 1);
    EXPECT_EQ(Main()->Cells(1, 1), "GIMLET");
}

TEST_F(DispensersPage, PluNumbersCellsAndSettings)
{
    // The PLU sub-page moves the main grid to column 4.
    form->dispensersPage().ButtonDispensersPLUClick();
    EXPECT_EQ(form->model().currentPage, 99);
    EXPECT_EQ(Main()->Col(), 4);
    // Starting at 65530 over buttons 1 to 3 gives 65530, 65531 and 65532, and the details grid
    // shows the same at once.
    AnswerRange(1, 3, 65530);
    form->dispensersPage().ButtonPLUAssign->click();
    EXPECT_EQ(StartButtonForm->StaticTextValue->text(), "Starting PLU:");
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(OnDisk(n).basePlu, 65529 + n);
        EXPECT_EQ(form->dispensersPage().StringGridDispensersPullDown->Cells(4, n), QString::number(65529 + n));
    }
    // Past the node's 16-bit word: refused before anything is written.
    AnswerRange(4, 6, 65534);
    DialogSeam::QueueAnswer(mrOk);
    form->dispensersPage().ButtonPLUAssign->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Assign PLU");
    EXPECT_EQ(DialogSeam::Shown()[0].text, "The PLU numbers would exceed 65535.");
    EXPECT_EQ(OnDisk(4).basePlu, 0);
    // Below the word: refused, and said so.
    AnswerRange(4, 6, -2);
    DialogSeam::QueueAnswer(mrOk);
    form->dispensersPage().ButtonPLUAssign->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].text, "The starting PLU cannot be below 0.");
    EXPECT_EQ(OnDisk(4).basePlu, 0);

    // The cells keep 0..65530; the other grid shows the same at once, whichever was edited.
    Type(Main(), 4, 5, "70000");
    EXPECT_EQ(OnDisk(5).basePlu, 65530);
    EXPECT_EQ(Main()->Cells(4, 5), "65530");
    EXPECT_EQ(form->dispensersPage().StringGridDispensersPullDown->Cells(4, 5), "65530");
    form->dispensersPage().ColorButtonDispensersPODClick();
    Type(form->dispensersPage().StringGridDispensersPullDown, 4, 6, "-5");
    Type(form->dispensersPage().StringGridDispensersPullDown, 5, 6, "ab");
    EXPECT_EQ(OnDisk(6).basePlu, 0);
    EXPECT_EQ(OnDisk(6).subOffset, 0);
    EXPECT_EQ(Main()->Cells(4, 6), "0");

    // A setting left with a new value is in the status file; the same value writes nothing.
    const TDateTime before = form->model().lastSetupChange;
    form->dispensersPage().EditDispensersPLUPS2->setText(QString::number(form->model().systems[0].nodes[1].pluOffsets.ps2Offset));
    form->dispensersPage().EditDispensersPLUPS2Exit();
    EXPECT_EQ(form->model().lastSetupChange, before);
    form->dispensersPage().EditDispensersPLUPS2->setText("250");
    form->dispensersPage().EditDispensersPLUPS2Exit();
    form->model().systems[0].nodes[1].pluOffsets.ps2Offset = 0;
    ASSERT_EQ(form->tables().LoadNodeStatus(0), 0);
    EXPECT_EQ(form->model().systems[0].nodes[1].pluOffsets.ps2Offset, 250);
}

TEST_F(DispensersPage, AFailedWriteIsSeenAndStopsARange)
{
    GiveFromList(form->dispensersPage().StringGridDispensersBrands, 1, 1);
    // A folder where the buttons file was: no write can reach it.
    const QString file = form->workspace().dataDir + "/" + QString::fromStdString(ButtonsFileName(0, 2));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    DialogSeam::QueueAnswer(mrOk);
    // The failed write shows one warning. The record and the grid keep VODKA, not GIN.
    GiveFromList(form->dispensersPage().StringGridDispensersBrands, 2, 1);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
    EXPECT_EQ(DialogSeam::Shown()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(Button(1).pump, 1);
    EXPECT_EQ(Main()->Cells(1, 1), "VODKA");

    // The failing range shows a single further message, not one per button. The failed PLU edit
    // shows one more, and both the cell and the record return to 0.
    DialogSeam::QueueAnswer(mrOk);
    AnswerRange(1, 10, 1);
    form->dispensersPage().ButtonDispensersBrandsAssign->click();
    EXPECT_EQ(DialogSeam::Shown().size(), 2u);
    DialogSeam::QueueAnswer(mrOk);
    Type(Main(), 4, 2, "12");
    EXPECT_EQ(DialogSeam::Shown().size(), 3u);
    EXPECT_EQ(Main()->Cells(4, 2), "0");
    EXPECT_EQ(Button(2).basePlu, 0);

    // The status file likewise: the setting shows the stored value again.
    const QString status = form->workspace().dataDir + "/" + QString::fromStdString(NodeStatusFileName(0));
    ASSERT_TRUE(QFile::remove(status));
    ASSERT_TRUE(QDir().mkdir(status));
    form->dispensersPage().ButtonDispensersPLUClick();
    DialogSeam::QueueAnswer(mrOk);
    form->dispensersPage().EditDispensersPLUPS1->setText("7");
    form->dispensersPage().EditDispensersPLUPS1Exit();
    EXPECT_EQ(DialogSeam::Shown().size(), 4u);
    EXPECT_EQ(form->dispensersPage().EditDispensersPLUPS1->text(), "0");
    EXPECT_EQ(form->model().systems[0].nodes[1].pluOffsets.ps1Offset, 0);
}

TEST_F(DispensersPage, SubPagesFollowTheGridAndComeBackOnReentry)
{
    RecipeRecord mix;
    SetRecordText(mix.name, "MIX");
    ASSERT_EQ(form->tables().AddRecipe(0, 1, &mix), 1);
    EXPECT_EQ(form->tables().LoadRecipes(0, 1), 0);
    form->dispensersPage().ButtonDispensersCocktailsClick();
    // MIX goes on button 2, so rows 1 and 2 differ in kind for the column checks below.
    GiveFromList(form->dispensersPage().StringGridDispensersCocktailNames, 1, 2);

    // The Name column of a cocktail row opens Cocktails, of a brand row Brands.
    Main()->SetCurrentCell(3, 1);
    EXPECT_EQ(form->model().dispensersSubPage, 2);
    Main()->SetCurrentCell(1, 2);
    EXPECT_EQ(form->model().dispensersSubPage, 3);
    Main()->SetCurrentCell(1, 1);
    EXPECT_EQ(form->model().dispensersSubPage, 1);
    Main()->SetCurrentCell(1, 2);
    form->dispensersPage().ButtonDispensersBrandsClick();
    EXPECT_EQ(form->model().dispensersSubPage, 1);
    EXPECT_FALSE(form->dispensersPage().PanelDispensersBrands->isHidden());

    // Left on Pour Styles and entered again: Pour Styles, the column as it was.
    form->dispensersPage().ButtonDispensersPourStylesClick();
    // Column 7 is the "Btn Group" column, so selecting it shows the button-group panel. Leaving
    // for the CCP system stores the sub-page negated (-5), and re-entering restores 5 with the
    // same cell.
    Main()->SetCurrentCell(7, 4);
    form->setupTab().ButtonSetupCCPSystemClick();
    EXPECT_EQ(form->model().dispensersSubPage, -5);
    form->setupTab().ButtonSetupDispensersClick();
    EXPECT_EQ(form->model().dispensersSubPage, 5);
    EXPECT_EQ(Main()->Col(), 7);
    EXPECT_EQ(Main()->Row(), 4);
    EXPECT_FALSE(form->dispensersPage().PanelDispensersButtonGroups->isHidden());
}

TEST_F(DispensersPage, EverySubPageFitsTheScreen)
{
    // The system panel is opened first. For each sub-page, the page, that sub-page's panel and the
    // main panel are then checked to fit.
    form->dispensersPage().ColorButtonDispensersSystemClick();
    for (ColorButton* b : {form->dispensersPage().ButtonDispensersBrands, form->dispensersPage().ButtonDispensersSolenoids, form->dispensersPage().ButtonDispensersCocktails,
                           form->dispensersPage().ButtonDispensersPourStyles, form->dispensersPage().ButtonDispensersButtonGroups, form->dispensersPage().ButtonDispensersPLU}) {
        b->click();
        Pump();
        ExpectPanelFits(form->dispensersPage().PanelSetupDispensers);
        ExpectPanelFits(form->dispensersPage().SubPagePanel(form->model().dispensersSubPage));
        ExpectPanelFits(form->dispensersPage().PanelDispensersMain);
    }
}

} // namespace
