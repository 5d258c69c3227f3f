// The setup pages' printouts through the main window: the context each takes from the page,
// the rows from the page's grid as shown, the printer step (which the tests take the pages
// from), a failed print said in a box, and one printout written as a PDF.
#include "app/ui/MainUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ReportPainter.h"
#include "reports/ui/POPInfoReportUnit.h"
#include "reports/ui/ReportsUnit.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Slot indices in system 0; the printouts number them from 1, so they appear as "POP 1" and "POD
// 2".
constexpr int kPop = 0;
constexpr int kPod = 1;

// Each test builds a main form with one POP and one POD selected, and replaces printing with a
// service that records each document and reports it printed.
class SetupPrintoutsUi : public ::testing::Test {
protected:
    std::unique_ptr<TMainForm> form;
    std::vector<report::PreparedDocument> printed;

    void SetUp() override
    {
        DialogSeam::Activate();
        form = std::make_unique<TMainForm>();
        ReportsForm = new TReportsForm(form.get());
        POPInfoReportForm = new TPOPInfoReportForm(form.get());
        // Every print is expected to go through the print dialog.
        form->services().printReport = [this](const report::PreparedDocument& doc, bool interactive, QString*) {
            EXPECT_TRUE(interactive) << "through the print dialog";
            printed.push_back(doc);
            return report::PrintOutcome::Printed;
        };
        SystemRecord& sys = form->model().systems[0];
        sys.nodeSlots[kPop].type = kNodePop;
        sys.nodeSlots[kPod].type = kNodePod;
        // The node names are copied into the record's fixed-size character arrays.
        std::strcpy(sys.nodes[kPop].name, "Cellar");
        std::strcpy(sys.nodes[kPod].name, "Front Bar");
        form->model().currentSystem = 0;
        form->model().selectedPop = kPop;
        form->model().selectedPod = kPod;
    }
    void TearDown() override
    {
        ReportsForm = nullptr;
        POPInfoReportForm = nullptr;
        form.reset();
        DialogSeam::Deactivate();
        DialogSeam::ClearShown();
    }
    // The column count comes from the first row and row 0 is the fixed header, so rows must not be
    // empty.
    static std::unique_ptr<Grid> MakeGrid(const std::vector<QStringList>& rows)
    {
        auto grid = std::make_unique<Grid>(int(rows[0].size()), int(rows.size()));
        grid->SetFixedRows(1);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[size_t(r)].size(); ++c)
                grid->SetCells(c, r, rows[size_t(r)][c]);
        return grid;
    }
};

TEST_F(SetupPrintoutsUi, PopInformationOfTheRowsShownAndAsAPdf)
{
    auto pumps = MakeGrid({{"Pump", "Name"}, {"1", "Kestrel Gin"}, {"2", "Pump #2"}, {"3", "Harbour Rum"}});
    // Hidden rows are left out of the printout: the expected rows are 1 and 3, without "Pump #2".
    pumps->HideRow(2); // "Display Used Pumps Only"
    form->setupPrintouts().PrintPOPInformation(pumps.get());
    ASSERT_EQ(printed.size(), 1u);
    const QString page = printed[0].pageText(0);
    // The grid's "Name" header is printed as "Brand".
    EXPECT_TRUE(page.contains("POP Information\nPOP 1: Cellar\nPump | Brand\n----\n1 | Kestrel Gin\n3 | Harbour Rum\n----"))
        << page.toStdString();

    QTemporaryDir dir;
    const QString pdf = dir.path() + "/pop.pdf";
    QString error;
    ASSERT_TRUE(report::WritePreparedReportPdf(pdf, printed[0], &error)) << error.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes "%PDF-".
    EXPECT_TRUE(file.read(5) == "%PDF-");
    if (qEnvironmentVariableIsSet("CORVANE_KEEP_PDF")) // for looking at the page
        QFile::copy(pdf, qEnvironmentVariable("CORVANE_KEEP_PDF"));

    // Only with a POP selected.
    form->model().selectedPop = -1;
    form->setupPrintouts().PrintPOPInformation(pumps.get());
    form->setupPrintouts().PrintCostInformation(pumps.get());
    // Neither printout is made without a selected POP, so the count stays at 1.
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(SetupPrintoutsUi, CostPriceAndDispenserTakeTheirContextFromThePage)
{
    auto cost = MakeGrid({{"Pmp", "Brand", "Size", "Cost", "Cost/Oz"}, {"1", "Kestrel Gin", "Liter", "18.00", "0.53"}});
    form->setupPrintouts().PrintCostInformation(cost.get());
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].pageText(0).contains("POP 1: Cellar\nPmp | Brand | Size | Cost | Cost/Oz\n----\n"
                                                "1 | Kestrel Gin | Liter | 18.00 | 0.53\n"));

    auto prices = MakeGrid({{"Btn", "Name", "Price Style", "PS1 Cost %", "PS2 Cost %", "PS3 Cost %"},
                            {"4", "Kestrel Gin", "Well", "21.50", "", ""}});
    auto levels = MakeGrid({{"Price Level (shift)"}, {"REGULAR"}, {"HAPPY HOUR"}, {""}});
    // Selects "HAPPY HOUR", which the printout shows as its price level.
    levels->setCurrentCell(2, 0);
    form->setupPrintouts().PrintPriceInformation(prices.get(), levels.get(), 2);
    ASSERT_EQ(printed.size(), 2u);
    const QString price = printed[1].pageText(0);
    // Empty cost cells are printed as 0.00.
    EXPECT_TRUE(price.contains("Retail Price Information\nPOD 2: Front Bar\nPrice Level: HAPPY HOUR\n"
                               "Btn | Name | Price Style | PS1 Cost % | PS2 Cost % | PS3 Cost %\n----\n"
                               "4 | Kestrel Gin | Well | 21.50 | 0.00 | 0.00\n"))
        << price.toStdString();

    form->model().measurement = measurementMillilitres;
    form->tables().buttonCount[kPod] = 2;
    form->tables().buttons[kPod].resize(2);
    // Button 0 is a recipe button (pour style -1, recipe 1), printed as COCKTAIL with dashes for
    // pump and solenoid.
    form->tables().buttons[kPod][0].pourStyle = -1;
    form->tables().buttons[kPod][0].recipe = 1;
    form->tables().buttons[kPod][1].pump = 1;
    form->tables().buttons[kPod][1].solenoid = 2;
    RecipeRecord duo;
    duo.id = 1;
    std::strcpy(duo.name, "Duo");
    duo.ingredientButtons[0] = 2;
    // The recipe's first ingredient is button 2, with a first amount of 30, printed as 30.0 under
    // the ml columns.
    duo.amounts[0][0] = 30;
    form->tables().recipes[kPod] = {duo};
    form->tables().recipeMaxId[kPod] = form->tables().recipeCount[kPod] = 1;
    // The lookup points into the recipes vector, so it must be set after that vector is assigned;
    // a later resize would leave it dangling.
    form->tables().recipeById[kPod] = {&form->tables().recipes[kPod][0]};
    form->tables().pumpCount[kPop] = 1;
    form->tables().pumps[kPop].resize(1);
    // The pump has a number and no name, so the ingredient prints as "Pump #1".
    form->tables().pumps[kPop][0].number = 1;
    form->setupPrintouts().PrintDispenserInformation();
    ASSERT_EQ(printed.size(), 3u);
    const QString pod = printed[2].pageText(0);
    EXPECT_TRUE(pod.contains("POD 2: Front Bar\n")) << pod.toStdString();
    EXPECT_TRUE(pod.contains("1 | Duo | - | - | 0 | COCKTAIL | -\nBtn | Ingredient | Pump | Sol | Amount 1 (ml) | "
                             "Amount 2 (ml) | Amount 3 (ml)\n2 | Pump #1 | 1 | 2 | 30.0 | 0.0 | 0.0\n"
                             "2 | Pump #1 | 1 | 2 | 0 | - | -\n"))
        << pod.toStdString();

    // Only with a POD selected.
    form->model().selectedPod = -1;
    form->setupPrintouts().PrintDispenserInformation();
    form->setupPrintouts().PrintPriceInformation(prices.get(), levels.get(), 0);
    // Without a selected POD neither printout is made, so the count stays at 3.
    EXPECT_EQ(printed.size(), 3u);
}

TEST_F(SetupPrintoutsUi, AFailedPrintIsSaidUnderTheButtonsCaption)
{
    // This print service fails and writes its error text, which becomes the text of the box.
    form->services().printReport = [](const report::PreparedDocument&, bool, QString* error) {
        *error = "The printer is out of paper.";
        return report::PrintOutcome::Failed;
    };
    auto cost = MakeGrid({{"Pmp", "Brand", "Size", "Cost", "Cost/Oz"}});
    // The queued OK answers the single error box.
    DialogSeam::QueueAnswer(mrOk);
    form->setupPrintouts().PrintCostInformation(cost.get());
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "The printer is out of paper.");
    // The box's caption is the caption of the button that printed.
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Print Cost Information");
    EXPECT_EQ(DialogSeam::Shown()[0].buttons, MessageButtons::Ok);
}

} // namespace
