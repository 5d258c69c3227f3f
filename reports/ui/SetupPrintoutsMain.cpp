// The printouts of the setup pages: each takes its context from the page and its rows from the
// page's grid as shown, and goes to the print dialog.
#include "app/ui/MainUnit.h"
#include "platform/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "reports/ui/POPInfoReportUnit.h"
#include "reports/ui/ReportsUnit.h"

namespace {

// Reads the node's name record from the current system's node table and converts it from
// Windows-1252 to a QString. node must be a valid index into that system's nodes.
QString NodeName(const TMainForm& f, int node)
{
    return FromCp1252(RecordText(f.activeSystems[f.currentSystem].nodes[node].name));
}

void PrintOrSay(TMainForm& f, bool prepared, const report::PreparedDocument& doc, const QString& error,
                const QString& caption)
{
    // Only a prepared document reaches the print dialog. A failed preparation shows its error text
    // in a warning box under the same caption instead.
    if (!prepared)
        ShowMessageBox(error, caption, MessageButtons::Ok, MessageIcon::Warning);
    else
        f.services().PrintPreparedDocument(doc, caption);
}

} // namespace

void TMainForm::PrintPOPInformation(Grid* pumpsGrid)
{
    TPOPInfoReportForm* form = POPInfoReportForm;
    // If there is no report form or no working POP is selected, nothing is printed and no message
    // is shown.
    if (!form || !IsWorkingNode(selectedPop))
        return;
    // Commits a cell edit that is still open, so the report reads the value the user typed and not
    // the old one.
    pumpsGrid->CommitEditor();
    // The form reads this grid itself during PrepareReport rather than a copy of its rows, so the
    // grid must stay alive until that call returns.
    form->pumpsGrid = pumpsGrid;
    form->popIndex = selectedPop;
    form->popName = NodeName(*this, selectedPop);
    report::PreparedDocument doc;
    QString error;
    PrintOrSay(*this, form->PrepareReport(doc, {}, &error), doc, error, "Print POP Information");
}

void TMainForm::PrintCostInformation(Grid* costGrid)
{
    TReportsForm* form = ReportsForm;
    if (!form || !IsWorkingNode(selectedPop))
        return;
    costGrid->CommitEditor();
    form->popIndex = selectedPop;
    form->popName = NodeName(*this, selectedPop);
    form->costRows = ShownGridRows(costGrid);
    report::PreparedDocument doc;
    QString error;
    PrintOrSay(*this, form->PrepareCost(doc, {}, &error), doc, error, "Print Cost Information");
}

void TMainForm::PrintPriceInformation(Grid* pricesGrid, Grid* priceLevelsGrid, int32_t view)
{
    TReportsForm* form = ReportsForm;
    if (!form || !IsWorkingNode(selectedPod))
        return;
    pricesGrid->CommitEditor();
    priceLevelsGrid->CommitEditor();
    form->podIndex = selectedPod;
    form->podName = NodeName(*this, selectedPod);
    form->priceRows = ShownGridRows(pricesGrid);
    // Row 0 is the header. Only a current row from 1 to RowCount-1 gives a level name, taken from
    // column 0. Example: with rows 0-3 and row 2 current, the level is Cells(0, 2); with row 0 or
    // -1 current, the level is empty.
    const int level = priceLevelsGrid->Row();
    form->priceLevel = level >= 1 && level < priceLevelsGrid->RowCount() ? priceLevelsGrid->Cells(0, level) : QString();
    form->pricingView = view;
    report::PreparedDocument doc;
    QString error;
    PrintOrSay(*this, form->PreparePrice(doc, {}, &error), doc, error, "Print Price Information");
}

void TMainForm::PrintDispenserInformation()
{
    TReportsForm* form = ReportsForm;
    if (!form || !IsWorkingNode(selectedPod))
        return;
    form->podIndex = selectedPod;
    form->podName = NodeName(*this, selectedPod);
    form->measurement = measurement;
    // Dispenser rows are built from the model for the selected POP and POD in the current
    // measurement units, not read from a grid, so there is no editor to commit here.
    form->dispenserRows = BuildDispenserRows(*this, selectedPop, selectedPod, measurement, measurementSystem);
    report::PreparedDocument doc;
    QString error;
    PrintOrSay(*this, form->PrepareDispenser(doc, {}, &error), doc, error, "Print POD Information");
}

void TMainForm::ButtonSetupDispensersPrintPODClick() { PrintDispenserInformation(); }

void TMainForm::ButtonPumpRoomPrintPOPClick() { PrintPOPInformation(StringGridPumpRoomPumps); }

void TMainForm::ButtonSetupCostPrintCostInfoClick() { PrintCostInformation(AdvStringGridSetupCost); }

void TMainForm::ButtonSetupPricingPrintClick()
{
    PrintPriceInformation(AdvStringGridSetupPricingPrices, AdvStringGridSetupPricingPriceLevels, pricingView);
}
