// The printouts of the setup pages: each takes its context from the page and its rows from the
// page's grid as shown, and goes to the print dialog.
#include "reports/ui/SetupPrintouts.h"

#include "platform/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/WindowServices.h"
#include "reports/SetupPrintouts.h"
#include "reports/ui/POPInfoReportUnit.h"
#include "reports/ui/ReportsUnit.h"
#include "store/Workspace.h"

namespace {

QString NodeName(const SystemModel& model, int node)
{
    // Indexes without a range check; every caller here first checks the node with IsWorkingNode.
    // The stored record text is converted from CP1252.
    return FromCp1252(RecordText(model.activeSystems[model.currentSystem].nodes[node].name));
}

void PrintOrSay(WindowServices& services, bool prepared, const report::PreparedDocument& doc, const QString& error,
                const QString& caption)
{
    // A failed prepare shows its error as a warning under the caption and prints nothing.
    if (!prepared)
        ShowMessageBox(error, caption, MessageButtons::Ok, MessageIcon::Warning);
    else
        services.PrintPreparedDocument(doc, caption);
}

} // namespace

SetupPrintouts::SetupPrintouts(Workspace& workspace, WindowServices& services)
    : model_(workspace.model), tables_(workspace.tables), services_(services)
{
}

void SetupPrintouts::PrintPOPInformation(Grid* pumpsGrid)
{
    TPOPInfoReportForm* form = POPInfoReportForm;
    // Returns silently when the form does not exist or the selected POP is not a working node.
    if (!form || !SystemModel::IsWorkingNode(model_.selectedPop))
        return;
    // Commits any cell still being edited, so a value being typed reaches the printout.
    pumpsGrid->CommitEditor();
    form->pumpsGrid = pumpsGrid;
    form->popIndex = model_.selectedPop;
    form->popName = NodeName(model_, model_.selectedPop);
    report::PreparedDocument doc;
    QString error;
    PrintOrSay(services_, form->PrepareReport(doc, {}, &error), doc, error, "Print POP Information");
}

void SetupPrintouts::PrintCostInformation(Grid* costGrid)
{
    TReportsForm* form = ReportsForm;
    if (!form || !SystemModel::IsWorkingNode(model_.selectedPop))
        return;
    costGrid->CommitEditor();
    form->popIndex = model_.selectedPop;
    form->popName = NodeName(model_, model_.selectedPop);
    // Only the rows the page shows, so rows a filter hides stay out of the printout.
    form->costRows = ShownGridRows(costGrid);
    report::PreparedDocument doc;
    QString error;
    PrintOrSay(services_, form->PrepareCost(doc, {}, &error), doc, error, "Print Cost Information");
}

void SetupPrintouts::PrintPriceInformation(Grid* pricesGrid, Grid* priceLevelsGrid, int32_t view)
{
    TReportsForm* form = ReportsForm;
    if (!form || !SystemModel::IsWorkingNode(model_.selectedPod))
        return;
    pricesGrid->CommitEditor();
    priceLevelsGrid->CommitEditor();
    form->podIndex = model_.selectedPod;
    form->podName = NodeName(model_, model_.selectedPod);
    form->priceRows = ShownGridRows(pricesGrid);
    // The price level is column 0 of the level grid's current row. A row below 1 (the header, or
    // none) or past the last row gives an empty level.
    const int level = priceLevelsGrid->Row();
    form->priceLevel = level >= 1 && level < priceLevelsGrid->RowCount() ? priceLevelsGrid->Cells(0, level) : QString();
    form->pricingView = view;
    report::PreparedDocument doc;
    QString error;
    PrintOrSay(services_, form->PreparePrice(doc, {}, &error), doc, error, "Print Price Information");
}

void SetupPrintouts::PrintDispenserInformation()
{
    TReportsForm* form = ReportsForm;
    if (!form || !SystemModel::IsWorkingNode(model_.selectedPod))
        return;
    form->podIndex = model_.selectedPod;
    form->podName = NodeName(model_, model_.selectedPod);
    form->measurement = model_.measurement;
    // The dispenser rows come from the tables for the selected POP and POD in the model's
    // measurement settings, not from a grid, so there is no editor to commit.
    form->dispenserRows = BuildDispenserRows(tables_, model_.selectedPop, model_.selectedPod, model_.measurement,
                                             model_.measurementSystem);
    report::PreparedDocument doc;
    QString error;
    PrintOrSay(services_, form->PrepareDispenser(doc, {}, &error), doc, error, "Print POD Information");
}
