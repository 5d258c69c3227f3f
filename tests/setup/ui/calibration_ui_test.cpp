// The Calibration tab against the controller emulator on a pseudo-terminal: a calibration of a
// POD on a system with its own line, Auto Fill over a button without a set amount, a POD that is
// a POP on the line, a failed write and the next press, and the worksheet printed as a PDF.
// Boxes answer through the seam.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "link/CommThread.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ReportPainter.h"
#include "setup/Calibration.h"
#include "app/ui/CustomerUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Slot indices are 0-based; the node numbers the screens show are one higher.
constexpr int kPop = 0; // node 1
constexpr int kPod = 2; // node 3

// The POD's third button holds 5, 6 and 7 in the emulator, so that a write to it shows.
const char* const kLine = "node 1 pop outputs=4\n"
                          "node 3 pod outputs=3\n"
                          "pour 3 3 1 5 6 7\n";

class CalibrationTab : public MainWindowOnEmulator {
protected:
    // A brand button: its solenoid takes the button's number, and its pump and pour style are
    // given.
    static ButtonRecord Brand(int number, int pump, int pourStyle)
    {
        ButtonRecord b;
        b.number = number;
        b.pump = pump;
        b.solenoid = number;
        b.pourStyle = pourStyle;
        return b;
    }

    // System A on its own line (no Black Box): POP 1 with four pumps and POD 3 of `buttons`
    // buttons: 1 a brand of "Shot" (30/60/0 ml), 2 a cocktail with 15 ml of button 1, 3 a brand
    // of "Single" (44 ml at size 1 only), the rest brands of "Shot".
    void SetUpSystem(int buttons = 3)
    {
        form->model().numberOfCCPs = 1;
        SystemRecord& sys = form->model().systems[0];
        std::strcpy(sys.name, "Main Bar");
        sys.comPort = 3;
        sys.baudRate = 2400;
        sys.blackBoxAddress = 0;
        for (auto& slot : sys.nodeSlots)
            slot.type = kNodeEmpty;
        sys.nodeSlots[kPop].type = kNodePop;
        sys.nodeSlots[kPod].type = kNodePod;
        sys.nodeSlots[kControllerIndex].type = kNodeController;
        std::strcpy(sys.nodes[kPop].name, "Pumps");
        std::strcpy(sys.nodes[kPod].name, "Bar");
        sys.nodes[kPop].outputCount = 4;
        sys.nodes[kPop].firstNullPump = 5;
        sys.nodes[kPod].outputCount = buttons;
        sys.nodes[kPod].connectedPop = kPop + 1;
        // -1 in every base pour time marks it unmeasured; the tests later expect this value for
        // buttons that no calibration touched.
        for (auto& s : form->model().basePourTimes)
            for (auto& n : s)
                for (int32_t& b : n)
                    b = -1;
        PourStyleRecord styles[2];
        styles[0].id = 1;
        std::strcpy(styles[0].name, "Shot");
        styles[0].amounts[0] = 30;
        styles[0].amounts[1] = 60;
        styles[1].id = 2;
        std::strcpy(styles[1].name, "Single");
        styles[1].amounts[0] = 44;
        // The styles are saved and loaded again, so the form holds them from the table before the
        // buttons refer to them by id.
        ASSERT_EQ(form->tables().SavePourStyles(styles, 2), 0);
        ASSERT_EQ(form->tables().LoadPourStyles(), 0);
        std::vector<ButtonRecord> b;
        for (int i = 1; i <= buttons; ++i)
            b.push_back(Brand(i, i == 3 ? 2 : 1 + i % 4, i == 3 ? 2 : 1));
        // Button 2 then becomes the cocktail: no pump, no style, recipe 1.
        b[1].pump = 0;
        b[1].pourStyle = -1;
        b[1].recipe = 1;
        ASSERT_EQ(form->tables().SaveButtons(0, kPod, b.data(), buttons), 0);
        RecipeRecord r;
        r.id = 1;
        std::strcpy(r.name, "Mix");
        // Recipe 1 pours 15 ml of button 1 at the first size.
        r.ingredientButtons[0] = 1;
        r.amounts[0][0] = 15;
        ASSERT_EQ(form->tables().SaveRecipes(0, kPod, &r, 1), 0);
        // The systems and node status are saved and the node arrays of system 0 are loaded back,
        // so the tab reads the layout from the stored tables.
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
        form->model().currentSystem = 0;
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
    }

    void OpenCalibrationTab()
    {
        form->PageControl1->setCurrentWidget(form->Calibration);
        ASSERT_FALSE(form->calibrationPage().PanelCalibrateSimple->isHidden());
        ASSERT_EQ(form->model().currentPage, kCalibrationPage);
    }

    Grid* Sheet() const { return form->calibrationPage().StringGridCalibrateSimple; }
    // Each row is read across all five columns, header row 0 included.
    QStringList Row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << Sheet()->Cells(c, r);
        return cells;
    }

    // The POD's pour times of button b (0-based), item A, read over a link of its own.
    std::array<int32_t, 3> PodPourTimes(int b)
    {
        // PodPourTimes needs the calibration's link closed. It opens COM3 at 2400 itself, reads
        // status, node status and pour times from the POD, and closes the link again.
        EXPECT_EQ(form->gateway().commThread, nullptr) << "the calibration closed its link";
        EXPECT_EQ(form->gateway().OpenCommLink(3, 2400), 0);
        EXPECT_TRUE(form->gateway().WaitForLinkReady());
        const uint32_t ops = commOpReadStatus | commOpReadNodeStatus | commOpReadPourTimes;
        EXPECT_EQ(form->gateway().RunCommOperation(0, kPod, 0, 3, ops, 0, nullptr), 0);
        form->gateway().CloseCommLink();
        // Pour times are indexed by button, then item (A is 0), then size; the three sizes are
        // returned.
        const int32_t* t = form->model().liveSystems[0].nodes[kPod].pourTimes[b][0];
        return {t[0], t[1], t[2]};
    }
    int32_t StoredBase(int b)
    {
        // 12345 is put in first, so a -1 coming back shows that LoadPourTimes itself reset the
        // entry rather than leaving it untouched.
        form->model().basePourTimes[0][kPod][b] = 12345;
        EXPECT_EQ(form->tables().LoadPourTimes(), 0);
        return form->model().basePourTimes[0][kPod][b];
    }
};

TEST_F(CalibrationTab, CalibratesAPodOnItsOwnLine)
{
    SetUpSystem();
    Start(kLine);
    OpenCalibrationTab();
    // The tab selects POD 3, the system's only POD, and names it on the button.
    EXPECT_EQ(form->model().selectedPod, kPod);
    EXPECT_EQ(form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->text(), "Calibrate POD #3 Now");
    ASSERT_EQ(Sheet()->RowCount(), 4);
    EXPECT_EQ(Row(0), QStringList({"Btn #", "Pump #", "Brand", "Set MLs", "MLs Poured"}));
    // Button 1, on pump 2 with "Shot", shows its size-1 amount of 30 ml; its brand column reads
    // "Pump #2".
    EXPECT_EQ(Row(1), QStringList({"1", "2", "Pump #2", "30.00", ""}));
    // The cocktail has no pump, shown as "-", and no set amount.
    EXPECT_EQ(Row(2), QStringList({"2", "-", "Mix", "", ""}));
    EXPECT_EQ(Row(3), QStringList({"3", "2", "Pump #2", "44.00", ""}));
    // The cursor starts on the first button's measured column.
    EXPECT_EQ(Sheet()->Row(), 1);
    EXPECT_EQ(Sheet()->Col(), calibPoured);

    // The cocktail's row is grey and takes no measurement.
    bool can = true;
    // The measured cell of the cocktail and the brand column of any row are refused; the measured
    // cell of button 3 is taken.
    form->calibrationPage().StringGridCalibrateSimpleSelectCell(calibPoured, 2, can);
    EXPECT_FALSE(can);
    form->calibrationPage().StringGridCalibrateSimpleSelectCell(calibBrand, 1, can);
    EXPECT_FALSE(can);
    form->calibrationPage().StringGridCalibrateSimpleSelectCell(calibPoured, 3, can);
    EXPECT_TRUE(can);
    EXPECT_EQ(Sheet()->ColorsOf(0, 2).background, Sheet()->palette().color(QPalette::Button));

    // 25 ml poured for a set 30 ml.
    Sheet()->SetCells(calibPoured, 1, "25");
    // The queued Yes answers the confirmation. onPrompt presses the button once more during the
    // calibration, and only the first time it runs.
    DialogSeam::QueueAnswer(mrYes);
    int pressesDuringIt = 0;
    onPrompt = [&] {
        if (pressesDuringIt++ == 0)
            form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->click();
    };
    form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->click();

    ASSERT_EQ(DialogSeam::Shown().size(), 1u) << "a press during the calibration does nothing";
    EXPECT_EQ(DialogSeam::Shown()[0].text, "Are you sure POD #3 is what you want to calibrate?");
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Calibrate POD #3?");
    EXPECT_EQ(DialogSeam::Shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_FALSE(form->model().calibrating);
    EXPECT_GT(form->model().lastCalibrated, 0);
    EXPECT_EQ(form->model().lastOnlineWrite, 0) << "the calibration's write is no setup write";
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "");
    EXPECT_EQ(form->StatusPanelText(1), "POD #3 calibrated: new pour times for 1 button.")
        << "what was typed is gone: the status bar says that it was taken";
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_EQ(Lines("\\x09"), 0) << "no switch character on a system with its own line";

    // The base time scales by set over poured: the uncalibrated 1217 for 30 ml, times 30 / 25, is
    // 1460.4, stored as 1460.
    EXPECT_EQ(StoredBase(0), 1460);
    // The cocktail's button keeps no base time of its own.
    EXPECT_EQ(StoredBase(1), -1);
    EXPECT_EQ(StoredBase(2), -1) << "not measured";
    // An index far past the three buttons also reads -1.
    EXPECT_EQ(StoredBase(100), -1);
    // Sizes follow the style's amounts: 60 ml is twice 30 ml, so 2920, and the third size of 0 ml
    // gives 0.
    EXPECT_EQ(PodPourTimes(0), (std::array<int32_t, 3>{1460, 2920, 0}));
    // The cocktail's time comes from its ingredient: 15 ml of button 1 at 1460 per 30 ml is 730.
    EXPECT_EQ(PodPourTimes(1)[0], 730) << "the cocktail's 15 ml";
    EXPECT_EQ(PodPourTimes(2), (std::array<int32_t, 3>{5, 6, 7})) << "left blank: nothing written";
}

TEST_F(CalibrationTab, AutoFillLeavesAButtonWithoutASetAmount)
{
    SetUpSystem();
    Start(kLine);
    OpenCalibrationTab();
    // Index 1 is the second pour size. "Single" holds 44 ml at size 1 only, so button 3 now shows
    // 0.00.
    form->calibrationPage().ComboBoxCalibratePourSize->setCurrentIndex(1);
    form->calibrationPage().ComboBoxCalibratePourSizeChange();
    EXPECT_EQ(Row(3), QStringList({"3", "2", "Pump #2", "0.00", ""}));
    // The Auto Fill box drops what is not a digit, so "6x0" becomes "60".
    form->calibrationPage().EditCalibrateSimpleAutoFill->setText("6x0");
    form->calibrationPage().EditCalibrateSimpleAutoFillChange();
    EXPECT_EQ(form->calibrationPage().EditCalibrateSimpleAutoFill->text(), "60");
    // Auto Fill writes the value into the measured column of every row but the cocktail's, button
    // 3's row with 0.00 included.
    form->calibrationPage().ButtonCalibrateSimpleAutoFill->click();
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "60");
    EXPECT_EQ(Sheet()->Cells(calibPoured, 2), "") << "a \"-\" row is passed over";
    EXPECT_EQ(Sheet()->Cells(calibPoured, 3), "60");

    DialogSeam::QueueAnswer(mrYes);
    form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->click();
    EXPECT_EQ(DialogSeam::Shown().size(), 1u);
    // At size 2 the set amount is 60 ml; 60 poured for a set 60 scales by 1, which leaves the
    // uncalibrated 1217.
    EXPECT_EQ(StoredBase(0), 1217) << "60 ml poured for a set 60: the uncalibrated time";
    EXPECT_EQ(StoredBase(2), -1);
    EXPECT_EQ(PodPourTimes(0), (std::array<int32_t, 3>{1217, 2434, 0}));
    EXPECT_EQ(PodPourTimes(2), (std::array<int32_t, 3>{5, 6, 7})) << "a set amount of 0 is not written";
}

TEST_F(CalibrationTab, APodThatIsAPopOnTheLineIsNotCalibrated)
{
    SetUpSystem();
    // The emulator reports node 3 as a POP, though the setup has a POD there.
    Start("node 1 pop outputs=4\nnode 3 pop outputs=3\n");
    OpenCalibrationTab();
    Sheet()->SetCells(calibPoured, 1, "25");
    // Two presses in a row, each with its own queued answers, show that the refusal leaves nothing
    // behind that changes the next press.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The shown list is cleared so that each attempt counts only its own confirmation and
        // error.
        DialogSeam::ClearShown();
        DialogSeam::QueueAnswer(mrYes);
        DialogSeam::QueueAnswer(mrOk);
        form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->click();
        ASSERT_EQ(DialogSeam::Shown().size(), 2u) << attempt;
        EXPECT_EQ(DialogSeam::Shown()[1].caption, "Node #3 is not a POD node!");
        EXPECT_EQ(DialogSeam::Shown()[1].icon, MessageIcon::Error);
        EXPECT_EQ(form->model().lastCalibrated, 0);
        EXPECT_NE(form->gateway().commThread, nullptr) << "the link stays until its next user closes it";
    }
    // The typed value, the base time in memory and the table on disk all stay as they were.
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "25");
    EXPECT_EQ(form->model().basePourTimes[0][kPod][0], -1);
    EXPECT_FALSE(QFile::exists(data + "/pour_times.db"));
}

TEST_F(CalibrationTab, TheSelectedPodBringsItsOwnPop)
{
    SetUpSystem();
    // A second POP goes in at index 1, and POD 3 moves onto it (connectedPop 2 is node 2).
    form->model().systems[0].nodeSlots[1].type = kNodePop;
    form->model().systems[0].nodes[kPod].connectedPop = 2;
    ASSERT_EQ(form->tables().SaveSystems(), 0);
    ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
    form->model().selectedPop = kPop;
    form->model().selectedPod = kPod;
    OpenCalibrationTab();
    // Opening the tab selects the POP that the chosen POD is linked to: index 1, not the index 0
    // set before.
    EXPECT_EQ(form->model().selectedPop, 1);
    bool can = true;
    // Row 1 of the nodes grid is the second POP, and only POD rows can be selected.
    form->calibrationPage().AdvStringGridCalibrateNodesSelectCell(0, 1, can);
    EXPECT_FALSE(can) << "only PODs";
    Grid::CellColors colors;
    // The selected POD's row is painted in this green.
    form->calibrationPage().AdvStringGridCalibrateNodesGetCellColor(0, kPod, colors);
    EXPECT_EQ(colors.background, QColor(151, 255, 160));
}

// A second POD of three brand buttons of "Shot" on the same POP: node 4.
void AddSecondPod(TMainForm* form)
{
    // AddSecondPod writes node 4 at index kPod + 1 with pumps 1 to 3, then saves buttons, systems
    // and node status as SetUpSystem does.
    SystemRecord& sys = form->model().systems[0];
    sys.nodeSlots[kPod + 1].type = kNodePod;
    std::strcpy(sys.nodes[kPod + 1].name, "Patio");
    sys.nodes[kPod + 1].outputCount = 3;
    sys.nodes[kPod + 1].connectedPop = kPop + 1;
    ButtonRecord b[3];
    for (int i = 0; i < 3; ++i) {
        b[i].number = i + 1;
        b[i].pump = i + 1;
        b[i].solenoid = i + 1;
        b[i].pourStyle = 1;
    }
    ASSERT_EQ(form->tables().SaveButtons(0, kPod + 1, b, 3), 0);
    ASSERT_EQ(form->tables().SaveSystems(), 0);
    ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
}

// The centre of the row's first cell, in viewport coordinates, where a click lands on that row;
// grid rows match slot indices, so row kPod is POD 3.
QPoint RowCentre(Grid* grid, int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); }

TEST_F(CalibrationTab, AClickOnAPodRowAlwaysSelectsIt)
{
    // The window is shown at full size so that rows have a place on screen to click.
    ShowAt1024x768();
    SetUpSystem();
    AddSecondPod(form);
    OpenCalibrationTab();
    Grid* nodes = form->calibrationPage().AdvStringGridCalibrateNodes;
    EXPECT_EQ(form->model().selectedPod, kPod);
    EXPECT_EQ(nodes->Row(), kPod) << "the grid's row is the POD shown";
    QTest::mouseClick(nodes->viewport(), Qt::LeftButton, {}, RowCentre(nodes, kPod + 1));
    PumpFor(50);
    EXPECT_EQ(form->model().selectedPod, kPod + 1);
    EXPECT_EQ(form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->text(), "Calibrate POD #4 Now");

    // The POD changed on the Pricing page; back here, the row last clicked is a choice again.
    form->PageControl1->setCurrentWidget(form->Setup);
    // Clicking POD 3 on the Pricing page changes the shared selection, while the Calibration grid
    // was last clicked on POD 4.
    form->setupTab().ButtonPricingSetupClick();
    PumpFor(50);
    Grid* pricingNodes = form->pricingPage().AdvStringGridPricingNodes;
    QTest::mouseClick(pricingNodes->viewport(), Qt::LeftButton, {}, RowCentre(pricingNodes, kPod));
    PumpFor(50);
    ASSERT_EQ(form->model().selectedPod, kPod);
    OpenCalibrationTab();
    EXPECT_EQ(form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->text(), "Calibrate POD #3 Now");
    // The Calibration grid follows the selection back to POD 3, so the next click on POD 4 is a
    // change and selects it again.
    EXPECT_EQ(nodes->Row(), kPod);
    QTest::mouseClick(nodes->viewport(), Qt::LeftButton, {}, RowCentre(nodes, kPod + 1));
    PumpFor(50);
    EXPECT_EQ(form->model().selectedPod, kPod + 1);
    EXPECT_EQ(form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->text(), "Calibrate POD #4 Now");
}

TEST_F(CalibrationTab, ATypedValueStaysUntilWhatClearsIt)
{
    ShowAt1024x768();
    SetUpSystem();
    AddSecondPod(form);
    OpenCalibrationTab();
    Grid* nodes = form->calibrationPage().AdvStringGridCalibrateNodes;
    // The helper focuses the sheet, moves to the row's measured cell, opens its editor, types the
    // text and presses Return, as a user would.
    auto type = [&](int row, const char* text) {
        Sheet()->setFocus();
        ASSERT_TRUE(Sheet()->SetCurrentCell(calibPoured, row));
        Sheet()->EditCell(calibPoured, row);
        auto* line = qobject_cast<QLineEdit*>(Sheet()->indexWidget(Sheet()->model()->index(row, calibPoured)));
        ASSERT_NE(line, nullptr);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    };
    // The click on POD 4 and the typing reach the window before it runs what the click queued,
    // as on a busy machine: the value goes to POD 4's button 1 and stays there.
    QTest::mouseClick(nodes->viewport(), Qt::LeftButton, {}, RowCentre(nodes, kPod + 1));
    // No events run between the click and the typing, so the typing is handled before what the
    // click queued.
    type(1, "25");
    PumpFor(50);
    EXPECT_EQ(form->model().selectedPod, kPod + 1);
    // Row 1 holds button 1 of POD 4 once the click has run.
    EXPECT_EQ(Sheet()->Objects(calibButton, 1), 1);
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "25");

    // Nothing that changes nothing drops it: the pour size or unit chosen again, the POD row
    // clicked again, another tab and back.
    type(3, "28");
    // activated is emitted with the index already chosen, as when the user picks the same entry
    // again.
    for (QComboBox* box : {form->calibrationPage().ComboBoxCalibratePourSize, form->calibrationPage().ComboBoxCalibrateMeasure})
        emit box->activated(box->currentIndex());
    QTest::mouseClick(nodes->viewport(), Qt::LeftButton, {}, RowCentre(nodes, kPod + 1));
    PumpFor(50);
    form->PageControl1->setCurrentWidget(form->Reports);
    OpenCalibrationTab();
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "25");
    EXPECT_EQ(Sheet()->Cells(calibPoured, 3), "28");

    // What the calibration says clears it does: another pour size, another POD, Clear Data.
    form->calibrationPage().ComboBoxCalibratePourSize->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is emitted here.
    emit form->calibrationPage().ComboBoxCalibratePourSize->activated(1);
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "");
    type(1, "50");
    // Going back to POD 3 drops what was typed for POD 4.
    QTest::mouseClick(nodes->viewport(), Qt::LeftButton, {}, RowCentre(nodes, kPod));
    PumpFor(50);
    EXPECT_EQ(form->model().selectedPod, kPod);
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "");
    type(1, "30");
    form->calibrationPage().ButtonCalibrateSimpleClearData->click();
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "");
}

TEST_F(CalibrationTab, AnotherCustomersPodInTheSameSlotHasNothingTyped)
{
    // The customers folder lies in the emulator's folder, where Customer Management finds "Other".
    form->workspace().customersDir = emu.dir.path() + "/customers";
    ShowAt1024x768();
    SetUpSystem();
    // Customer "Other" has a POD 3 on POP 1 as well.
    const QString other = form->workspace().customersDir + "/Other";
    ASSERT_TRUE(QDir().mkpath(other));
    // Every file of the current data folder is copied, so "Other" has the same system, POD and
    // buttons.
    for (const QString& file : QDir(data).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(data + "/" + file, other + "/" + file));
    // customer.ini gives the folder its name.
    QFile ini(other + "/customer.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Info]\r\nName=Other\r\n");
    ini.close();

    OpenCalibrationTab();
    Sheet()->setFocus();
    ASSERT_TRUE(Sheet()->SetCurrentCell(calibPoured, 1));
    Sheet()->EditCell(calibPoured, 1);
    auto* line = qobject_cast<QLineEdit*>(Sheet()->indexWidget(Sheet()->model()->index(1, calibPoured)));
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, "25");
    QTest::keyClick(line, Qt::Key_Return);
    PumpFor(50);
    ASSERT_EQ(Sheet()->Cells(calibPoured, 1), "25");

    // Tools > Customer Management, "Other" chosen and selected.
    answerDialog = [](QDialog* d) {
        // Only the Customer Management form is answered: the row whose first cell reads "Other" is
        // selected and Select is pressed; any other dialog is rejected.
        TCustomerForm* customers = CustomerForm.IfMade();
        if (d != customers)
            return int(QDialog::Rejected);
        for (int r = 1; r < customers->AdvStringGridCustomerList->RowCount(); ++r)
            if (customers->AdvStringGridCustomerList->Cells(0, r) == "Other")
                customers->SelectRow(r);
        customers->ButtonSelect->click();
        return int(QDialog::Accepted);
    };
    form->PageControl1->setCurrentWidget(form->Tools);
    form->toolsPage().ButtonCustsomerManagement->click();
    // Selecting the customer switches the data folder to the copy.
    ASSERT_EQ(form->workspace().dataDir, other);

    OpenCalibrationTab();
    EXPECT_EQ(form->model().selectedPod, kPod);
    EXPECT_EQ(Sheet()->Objects(calibButton, 1), 1);
    // The same slot and button number now belong to another customer, so nothing typed before
    // shows.
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "") << "a pour measured on the other customer's POD";
}

TEST_F(CalibrationTab, TheWorksheetAsAPdf)
{
    // Forty buttons fill more than one printed page.
    SetUpSystem(40);
    OpenCalibrationTab();
    // Index 1 of the measure box switches amounts to ounces, in the headers as well as in the
    // values.
    form->calibrationPage().ComboBoxCalibrateMeasure->setCurrentIndex(1);
    form->calibrationPage().ComboBoxCalibrateMeasureChange();
    EXPECT_EQ(Row(0), QStringList({"Btn #", "Pump #", "Brand", "Set OZs", "OZs Poured"}));
    Sheet()->SetCells(calibPoured, 1, "0.75");
    report::PreparedDocument printed;
    // printReport is replaced so that nothing reaches a printer. The prepared document is kept for
    // the checks, and Printed is returned as if the user had printed it.
    form->services().printReport = [&](const report::PreparedDocument& doc, bool interactive, QString*) {
        EXPECT_TRUE(interactive);
        printed = doc;
        return report::PrintOutcome::Printed;
    };
    form->calibrationPage().ButtonSimplePrintWorksheet->click();
    ASSERT_EQ(printed.pages.size(), 2u);
    const QString page = printed.pageText(0);
    EXPECT_TRUE(page.contains("Button # | Pump # | Brand | Set OZ | Set MLs | OZs Poured")) << page.toStdString();
    // Button 1's 30 ml reads 1.01 OZ, and the typed 0.75 appears as entered.
    EXPECT_TRUE(page.contains("1 | 2 | Pump #2 | 1.01 | 0.75")) << page.toStdString();
    EXPECT_TRUE(page.contains("Page: 1 of 2"));
    const QString pdf = data + "/worksheet.pdf";
    QString error;
    ASSERT_TRUE(report::WritePreparedReportPdf(pdf, printed, &error)) << error.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A file written as PDF starts with "%PDF-".
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

TEST_F(CalibrationTab, AfterAFailedWriteTheNextPressCalibrates)
{
    SetUpSystem();
    // The emulator refuses the first data line on every try, so the calibration's write fails.
    Start(kLine, {"--refuse-data", "5"}); // every try of the first data line
    OpenCalibrationTab();
    Sheet()->SetCells(calibPoured, 1, "25");
    std::vector<QDialog*> asked;
    answerDialog = [&](QDialog* d) {
        asked.push_back(d);
        return int(QDialog::Rejected);
    };
    DialogSeam::QueueAnswer(mrYes);
    form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->click();
    EXPECT_FALSE(form->model().calibrating);
    EXPECT_EQ(form->model().lastCalibrated, 0);
    // The failed attempt still derived base 1217 in memory, but it wrote no table.
    EXPECT_EQ(form->model().basePourTimes[0][kPod][0], 1217) << "derived, not calibrated";
    EXPECT_FALSE(QFile::exists(data + "/pour_times.db"));
    // The link check reports the failed link; its Go To Setup takes the user to the systems panel.
    PumpUntil([&] { return form->PageControl1->currentWidget() == form->Setup; });
    // The link error form is the only dialog shown, and the wait above ends on the Setup tab.
    EXPECT_EQ(asked, std::vector<QDialog*>({CommErrorForm}));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->Setup);

    form->PageControl1->setCurrentWidget(form->Calibration);
    // Leaving for Setup and coming back keeps the typed 25.
    EXPECT_EQ(Sheet()->Cells(calibPoured, 1), "25") << "the measurement waits for the next press";
    DialogSeam::QueueAnswer(mrYes);
    form->calibrationPage().ButtonCalibrateSimpleCalibratePOD->click();
    EXPECT_GT(form->model().lastCalibrated, 0);
    // The second press scales the 1217 that the first press derived: 1217 × 30 / 25 gives 1460
    // again.
    EXPECT_EQ(StoredBase(0), 1460) << "from the base the first attempt derived";
}

} // namespace
