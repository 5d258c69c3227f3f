// Giving a POD button the value selected on the current sub-page of the Dispensers page, one
// button by a double click or a range through the range dialog, and taking it away again.
#include "setup/ui/DispensersPage.h"

#include "platform/ui/Dialogs.h"
#include "setup/ui/StartButtonUnit.h"
#include "store/Workspace.h"
#include "store/ui/StoreBoxes.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Writes one button of the selected POD to the table file, and mirrors it in memory only after
// that, so a failed write leaves tables_.buttons matching the file. Button numbers are 1-based:
// button n is stored at index n-1. With no POD, or a number outside 1..buttonCount, it gives false
// without writing.
bool DispensersPage::WriteDispensersButton(const ButtonRecord& record)
{
    const int pod = model_.selectedPod;
    if (pod < 0 || record.number < 1 || record.number > tables_.buttonCount[pod])
        return false;
    if (!TableWriteSucceeded(tables_.UpdateButton(model_.currentSystem, pod, record)))
        return false;
    tables_.buttons[pod][size_t(record.number) - 1] = record;
    return true;
}

// Reads the selected POD's buttons back from the file, using the POD node's output count, then
// redraws both grids. Returns what LoadButtons returns; callers treat non-zero as a failed read.
// With no POD it loads nothing and returns 0.
int DispensersPage::ReloadDispensersButtons()
{
    const int pod = model_.selectedPod;
    if (pod < 0)
        return 0;
    const int loaded =
        tables_.LoadButtons(model_.currentSystem, pod, model_.systems[model_.currentSystem].nodes[pod].outputCount);
    RedrawDispensersButtons();
    return loaded;
}

// Redraws rows 1..buttonCount from tables_.buttons without reading the file.
void DispensersPage::RedrawDispensersButtons()
{
    const int pod = model_.selectedPod;
    if (pod < 0)
        return;
    for (int n = 1; n <= tables_.buttonCount[pod]; ++n)
        FillDispensersButtonRow(n);
}

void DispensersPage::AssignToButton(int n)
{
    // Cleared first so that range commands see only this call's outcome. Every early return below
    // leaves it false, so a range skips a button it cannot assign and carries on.
    dispensersWriteFailed = false;
    const int pod = model_.selectedPod;
    if (model_.selectedPop < 0 || n < 1 || pod < 0 || n > tables_.buttonCount[pod])
        return;
    // A copy: the table entry changes only through WriteDispensersButton.
    ButtonRecord record = tables_.buttons[pod][size_t(n) - 1];
    // The object in column 0 of the list's current row is the entry's id. The header row, or no
    // current row, gives -1, which the checks below refuse.
    auto selectedId = [](Grid* list) { return list->Row() >= 1 ? list->Objects(0, list->Row()) : -1; };
    switch (model_.dispensersSubPage) {
    case subPageBrands: {
        const int32_t shown = selectedId(StringGridDispensersBrands);
        if (shown < 1)
            return;
        AssignBrandToRecord(record, shown, tables_.pumpCount[model_.selectedPop]);
        break;
    }
    case subPageSolenoids: {
        const int32_t solenoid = selectedId(StringGridDispensersSolenoids);
        if (solenoid < 1)
            return;
        // The plan says three things: whether the button holds a cocktail (its record is then
        // written without a new solenoid), whether to ask before taking the solenoid from spout
        // buttons, and which other buttons must give it up.
        const SolenoidAssignment plan = PlanSolenoidAssignment(tables_, model_.selectedPop, pod, n, solenoid);
        if (!plan.cocktail) {
            // Any answer but Yes leaves every button as it was.
            if (plan.asks &&
                ShowMessageBox("You are about to assign a button that is not attached to an spoutrix spout to a solenoid "
                               "that is being used by 1 or more spoutrix spouts\r\n\r\nAre you sure you would like to "
                               "assign remove this solenoid from all spoutrix buttons and assign it to the new "
                               "button?!\r\n\r\nIf you answer 'Yes' you will remove this solenoid from all spoutrix "
                               "buttons!",
                               "Would you like to remove solenoid from all spoutrix buttons?", MessageButtons::YesNo,
                               MessageIcon::Warning) != mrYes)
                return;
            // The other buttons first, then this one: the order the file has always been written in.
            for (int32_t other : plan.freed) {
                // Each freed button is written on its own. A failure partway leaves the buttons
                // before it already cleared, in both file and table.
                ButtonRecord freed = tables_.buttons[pod][size_t(other) - 1];
                freed.solenoid = 0;
                if (!WriteDispensersButton(freed)) {
                    // The table changes only with a write that succeeded, so it holds the file.
                    dispensersWriteFailed = true;
                    RedrawDispensersButtons();
                    FillDispensersSolenoids();
                    return;
                }
            }
            record.solenoid = solenoid;
        }
        // Remembered so that the refilled solenoid list puts its cursor back on this solenoid.
        dispensersSolenoid = solenoid;
        // A button that cannot be read back is one not written: a range stops at it too.
        const bool written = WriteDispensersButton(record);
        // The reload redraws every row, including the buttons that were freed. A failed write or a
        // failed read-back marks a range as failed.
        dispensersWriteFailed = ReloadDispensersButtons() != 0 || !written;
        // Refilled because the set of solenoids in use has changed.
        FillDispensersSolenoids();
        return;
    }
    case subPageCocktails: {
        const int32_t recipe = selectedId(StringGridDispensersCocktailNames);
        if (recipe < 1)
            return;
        AssignCocktailToRecord(record, recipe);
        break;
    }
    case subPagePourStyles:
        // The header row, or no selection, assigns nothing.
        if (StringGridDispensersPourStyles->Row() < 1)
            return;
        AssignPourStyleToRecord(record, StringGridDispensersPourStyles->Objects(0, StringGridDispensersPourStyles->Row()));
        break;
    case subPageButtonGroups:
        if (StringGridDispensersButtonGroups->Row() < 1)
            return;
        record.buttonGroup = StringGridDispensersButtonGroups->Objects(0, StringGridDispensersButtonGroups->Row());
        break;
    default: break;
    }
    // A failed write stops a range; the row keeps its old texts because the table did not change.
    if (!WriteDispensersButton(record)) {
        dispensersWriteFailed = true;
        return;
    }
    // A cocktail assignment is read back in full, and a failed read also stops a range. The other
    // sub-pages redraw only row n.
    if (model_.dispensersSubPage == subPageCocktails)
        dispensersWriteFailed = ReloadDispensersButtons() != 0;
    else
        FillDispensersButtonRow(n);
    // The ingredient grid is refilled only while the POD details view is shown, because its row
    // may be the button just changed.
    if (!PanelDispensersPODPullDown->isHidden())
        FillDispensersDetailGrid(StringGridDispensersPullDown->Row());
}

// Takes the current sub-page's value away from button n. The main grid's current column is passed
// to ClearFromRecord with the sub-page, and nothing checks the POP here.
void DispensersPage::ClearFromButton(int n)
{
    const int pod = model_.selectedPod;
    if (n < 1 || pod < 0 || n > tables_.buttonCount[pod])
        return;
    ButtonRecord record = tables_.buttons[pod][size_t(n) - 1];
    ClearFromRecord(record, model_.dispensersSubPage, StringGridDispensersMain->Col());
    // On a failed write nothing is redrawn: the rows still show what the table and file hold.
    if (!WriteDispensersButton(record))
        return;
    // Read back, the rows show what the file holds; a file that cannot be read stops here (its
    // loader has told why).
    if (model_.dispensersSubPage == subPageSolenoids || model_.dispensersSubPage == subPageCocktails) {
        if (ReloadDispensersButtons() != 0)
            return;
    } else {
        FillDispensersButtonRow(n);
    }
    // A solenoid that other spout-marked buttons still share keeps its "SPOUTRIX".
    if (model_.dispensersSubPage == subPageSolenoids)
        FillDispensersSolenoids();
    if (!PanelDispensersPODPullDown->isHidden())
        FillDispensersDetailGrid(StringGridDispensersPullDown->Row());
}

// ---- Double clicks on the lists -----------------------------------------------------------------

void DispensersPage::DispensersListDblClick(Grid* list, int row)
{
    // The header row and rows past the end are ignored.
    if (row < 1 || row >= list->RowCount())
        return;
    // Qt's own move takes the row first. A list with no current column starts at column 0.
    if (list->Row() != row)
        list->setCurrentCell(row, list->Col() >= 0 ? list->Col() : 0);
    Grid* main = StringGridDispensersMain;
    // The entry always goes to the main grid's current button, even while the details view is
    // shown; the two grids keep the same current cell.
    const int button = main->Row();
    AssignToButton(button);
    // The main grid then moves down one button, so repeated double clicks fill buttons in turn. At
    // the last button it stays.
    if (button >= 1 && button + 1 < main->RowCount())
        main->SetCurrentCell(main->Col(), button + 1);
}

void DispensersPage::StringGridDispensersBrandsDblClickCell(int, int row) { DispensersListDblClick(StringGridDispensersBrands, row); }
void DispensersPage::StringGridDispensersSolenoidsDblClickCell(int, int row)
{
    DispensersListDblClick(StringGridDispensersSolenoids, row);
    // Applies the Only Used filter again after the assignment.
    CheckBoxSetupSolenoidsOnlyUsedClick();
}
void DispensersPage::StringGridDispensersCocktailNamesDblClickCell(int, int row)
{
    // Rows whose object is not a positive recipe id cannot be assigned.
    if (row >= 1 && StringGridDispensersCocktailNames->Objects(0, row) > 0)
        DispensersListDblClick(StringGridDispensersCocktailNames, row);
}
void DispensersPage::StringGridDispensersPourStylesDblClickCell(int, int row)
{
    DispensersListDblClick(StringGridDispensersPourStyles, row);
}
void DispensersPage::StringGridDispensersButtonGroupsDblClickCell(int, int row)
{
    DispensersListDblClick(StringGridDispensersButtonGroups, row);
}

// ---- Range commands -------------------------------------------------------------------------------

bool DispensersPage::AskDispensersRange(const QString& valueLabel, int presetValue, int& start, int& end, int& value)
{
    // The range dialog is shared, so all its texts are set on every call. With no form or no
    // selected POD nothing is asked.
    TStartButtonForm* form = StartButtonForm;
    if (!form || model_.selectedPod < 0)
        return false;
    const int count = tables_.buttonCount[model_.selectedPod];
    form->setWindowTitle("Assign to Buttons");
    form->StaticTextStartButton->setText("Start with which button?");
    form->StaticTextEndButton->setText("End with which button?");
    form->ButtonAssign->setText("Assign");
    // The end field starts at the POD's last button; the start field keeps whatever it held last
    // time.
    form->EditEndButton->setText(QString::number(count));
    // An empty label hides the value line. The value field is still read, but the callers that
    // pass no label ignore it.
    form->SetValueLineVisible(!valueLabel.isEmpty());
    if (!valueLabel.isEmpty()) {
        form->StaticTextValue->setText(valueLabel);
        form->EditValue->setText(QString::number(presetValue));
    }
    if (ShowModalDialog(form) != QDialog::Accepted)
        return false;
    start = TStartButtonForm::NumberOf(form->EditStartButton);
    end = TStartButtonForm::NumberOf(form->EditEndButton);
    value = TStartButtonForm::NumberOf(form->EditValue);
    // For a POD of 24 buttons, 5..24 is accepted, while 0..3, 20..10 and 5..25 are refused.
    if (start >= 1 && start <= count && end >= start && end <= count)
        return true;
    // Said, so that a range typed wrongly is not taken for one assigned.
    ShowMessageBox(QString("The range of buttons must start at a button from 1 to %1 and end at a button from the "
                           "start to %1.\r\n\r\nNothing was assigned.")
                       .arg(count),
                   "Invalid range", MessageButtons::Ok, MessageIcon::Warning);
    return false;
}

void DispensersPage::ButtonDispensersBrandsAssignClick()
{
    Grid* list = StringGridDispensersBrands;
    // The preset is the pump number of the selected brand row, or 0 when no brand row is selected.
    const int preset = list->Row() >= 1 ? list->Objects(0, list->Row()) : 0;
    int start = 0, end = 0, value = 0;
    if (model_.selectedPop < 0 || !AskDispensersRange("Starting Pump:", preset, start, end, value))
        return;
    int row = 1;
    // Skips rows whose pump number is below the typed one. With rows for pumps 1, 2, 4 and 5,
    // typing 3 starts the run at pump 4.
    while (row < list->RowCount() && list->Objects(0, row) < value)
        ++row;
    // Buttons and list rows advance together. The run ends at the range end, after the last list
    // row, or at the first failed write or read.
    for (int button = start; button <= end && row < list->RowCount(); ++button, ++row) {
        list->setCurrentCell(row, 0);
        AssignToButton(button);
        if (dispensersWriteFailed)
            break;
    }
}

void DispensersPage::ButtonDispensersSolenoidsAssignClick()
{
    Grid* list = StringGridDispensersSolenoids;
    const int preset = list->Row() >= 1 ? list->Objects(0, list->Row()) : 0;
    int start = 0, end = 0, value = 0;
    // A starting solenoid below 1 is refused. The typed number is then used directly as the first
    // list row.
    if (model_.selectedPop < 0 || !AskDispensersRange("Starting Solenoid:", preset, start, end, value) || value < 1)
        return;
    // The Only Used filter is lifted for the run and applied again after it.
    list->ClearFilter();
    for (int button = start, row = value; button <= end && row < list->RowCount(); ++button, ++row) {
        list->setCurrentCell(row, 0);
        AssignToButton(button);
        if (dispensersWriteFailed)
            break;
    }
    CheckBoxSetupSolenoidsOnlyUsedClick();
}

void DispensersPage::ButtonDispenserCocktailsAssignClick()
{
    Grid* list = StringGridDispensersCocktailNames;
    int start = 0, end = 0, value = 0;
    if (model_.selectedPop < 0 || !AskDispensersRange(QString(), 0, start, end, value))
        return;
    // Cocktails are taken from the first list row on, one per button, and the run stops at a row
    // that holds no recipe id.
    for (int button = start, row = 1; button <= end && row < list->RowCount() && list->Objects(0, row) > 0;
         ++button, ++row) {
        list->setCurrentCell(row, 0);
        AssignToButton(button);
        if (dispensersWriteFailed)
            break;
    }
}

void DispensersPage::ButtonDispensersPourStylesAssignClick()
{
    int start = 0, end = 0, value = 0;
    if (model_.selectedPop < 0 || !AskDispensersRange(QString(), 0, start, end, value))
        return;
    for (int button = start; button <= end; ++button) {
        // Every button in the range gets the same selected pour style, except buttons that hold a
        // cocktail (pour style -1), which are skipped.
        if (tables_.buttons[model_.selectedPod][size_t(button) - 1].pourStyle == -1)
            continue;
        AssignToButton(button);
        if (dispensersWriteFailed)
            break;
    }
}

void DispensersPage::ButtonDispensersButtonGroupsAssignClick()
{
    int start = 0, end = 0, value = 0;
    if (model_.selectedPop < 0 || !AskDispensersRange(QString(), 0, start, end, value))
        return;
    for (int button = start; button <= end; ++button) {
        // Every button in the range gets the same selected group.
        AssignToButton(button);
        if (dispensersWriteFailed)
            break;
    }
}

void DispensersPage::ButtonPLUAssignClick()
{
    int start = 0, end = 0, value = 0;
    // The starting PLU is preset to 1.
    if (!AskDispensersRange("Starting PLU:", 1, start, end, value))
        return;
    // The node keeps a PLU in one 16-bit word: a number outside it would reach the POD as another.
    if (!PluNumberingFits(value, end - start + 1)) {
        ShowMessageBox(value < 0 ? "The starting PLU cannot be below 0." : "The PLU numbers would exceed 65535.",
                       "Assign PLU", MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    for (int button = start; button <= end; ++button) {
        ButtonRecord record = tables_.buttons[model_.selectedPod][size_t(button) - 1];
        // The numbers run on: starting at 100 over buttons 3..5 gives 100, 101 and 102.
        record.basePlu = value + (button - start);
        // Stops at the first failed write; the buttons before it keep their new PLU.
        if (!WriteDispensersButton(record))
            break;
        FillDispensersButtonRow(button);
    }
}
