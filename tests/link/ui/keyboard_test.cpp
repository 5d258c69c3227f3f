// The keys of the window as a keyboard user presses them, sent to the control that has the
// focus: Return on a push button, on a node row and on a list item that a double click would
// give to a button; Space on a row with a check box; Return in the Pump Room's brands; and the
// focus after a wait prompt.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "tests/reports/ReadingFileGen.h"

#include "platform/ui/ColorButton.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"
#include "reports/ui/ReadingsList.h"
#include "setup/ui/SystemEditUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kPop = 0; // node 1
constexpr int kPod = 2; // node 3

void Pump() { PumpFor(30); }

// The one-POP-one-POD system with brands on the POP's four pumps, the POD's nine buttons given
// pumps, a pour style and a button group, a bottle size, a price style, a reading setup and a
// stored reading.
class Keyboard : public MainWindowOnEmulator {
protected:
    struct EditorShown {
        QString node;
        QString name;
    };
    std::vector<EditorShown> editors;

    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        SaveOnePopOnePod();
        SaveBrandedButtons({"VODKA", "GIN", "RUM", "TEQUILA"}, "SHOT", "PREMIUM");
        SizeRecord fifth;
        SetRecordText(fifth.name, "FIFTH");
        fifth.size = 750;
        ASSERT_EQ(form->tables().AddSize(&fifth), 1);
        PriceStyleRecord well;
        SetRecordText(well.name, "WELL");
        ASSERT_EQ(form->tables().AddPriceStyle(&well), 1);
        ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/Standard manual reset.red", data + "/Standard manual reset.red"));
        readinggen::Reading reading;
        reading.readingTime = EncodeDate(2026, 3, 5) + EncodeTime(4, 0, 0, 0);
        reading.records.push_back(readinggen::Brand(0, kPod, 0, "VODKA", "PREMIUM", 12, 5.5f, 30, 0.02f));
        readinggen::Write(data, reading);
        Start(kOnePopOnePod);
        answerDialog = [this](QDialog* d) {
            if (d == SystemEditForm)
                editors.push_back({SystemEditForm->EditNode->text(), SystemEditForm->EditName->text()});
            return int(QDialog::Rejected);
        };
        ShowAt1024x768();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    void Focus(QWidget* w)
    {
        // The user comes back to the window, which a prompt may have taken the focus from.
        if (!form->isActiveWindow()) {
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        }
        w->setFocus(Qt::TabFocusReason);
        Pump();
        ASSERT_EQ(QApplication::focusWidget(), w)
            << w->objectName().toStdString() << " / "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
    // A key as the user presses it: to the control that has the focus.
    void Key(Qt::Key key)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        Pump();
    }
    void Type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, c.toLatin1());
        }
        Pump();
    }
    void SetupPage(const std::function<void()>& open)
    {
        form->PageControl1->setCurrentWidget(form->Setup);
        open();
        Pump();
    }
    // The Pricing page with REGULAR chosen by Return and the first button's prices row current:
    // the price styles grid that a Return gives a style from.
    Grid* PriceStylesForTheFirstButton()
    {
        SetupPage([this] { form->setupTab().ButtonPricingSetupClick(); });
        Focus(form->pricingPage().AdvStringGridSetupPricingPriceLevels);
        form->pricingPage().AdvStringGridSetupPricingPriceLevels->setCurrentCell(1, 0);
        Key(Qt::Key_Return); // REGULAR chosen
        form->pricingPage().AdvStringGridSetupPricingPrices->SetCurrentCell(2, 1);
        return form->pricingPage().AdvStringGridSetupPricingPriceStyles;
    }
    // The Reading Setup page with "Include All Systems & PODs" off, its systems and PODs chosen
    // one by one.
    void ReadingSetupSystemBySystem()
    {
        form->ButtonReadingsClick();
        form->takeReadingPage().ButtonReadingSetupPageClick();
        Pump();
        form->readingSetupPage().CheckBoxAllSystems->setChecked(false);
    }
    ButtonRecord StoredButton(int n)
    {
        EXPECT_EQ(form->tables().LoadButtons(0, kPod, 9), 0);
        return form->tables().buttons[kPod][size_t(n) - 1];
    }
    PumpRecord StoredPump(int n)
    {
        EXPECT_EQ(form->tables().LoadPumps(0, kPop, 4), 0);
        return form->tables().pumps[kPop][size_t(n) - 1];
    }
};

TEST_F(Keyboard, ReturnPressesTheFocusedPushButton)
{
    form->ButtonReadingsClick();
    Focus(form->takeReadingPage().ButtonReadingSetupPage);
    Key(Qt::Key_Return);
    ASSERT_TRUE(form->readingSetupPage().PanelAdvancedReadingSetup->isVisible()) << "READING SETUP was pressed";
    EXPECT_EQ(form->readingSetupPage().StringGridReportsAdvancedReadingSetupNames->Cells(0, 1), "Standard manual reset");

    // A coloured side button too, and the keypad's Enter.
    Focus(form->ButtonReports);
    QTest::keyClick(form->ButtonReports, Qt::Key_Enter, Qt::KeypadModifier);
    Pump();
    EXPECT_TRUE(form->createReportPage().PanelCreateReport->isVisible());
}

TEST_F(Keyboard, ReturnOnANodeRowOpensTheNodeEditorForANodeAndAnEmptySlot)
{
    SetupPage([this] { form->setupTab().ButtonSetupPumpRoomClick(); });
    Grid* nodes = form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes;
    Focus(nodes);
    ASSERT_EQ(nodes->Row(), kPop);
    Key(Qt::Key_Return);
    Key(Qt::Key_Down); // the empty slot of node 2: the keys reach it, though it cannot be selected
    EXPECT_EQ(nodes->Row(), 1);
    EXPECT_EQ(form->model().selectedPop, kPop);
    Key(Qt::Key_Return);

    SetupPage([this] { form->setupTab().ButtonSetupDispensersClick(); });
    form->dispensersPage().ColorButtonDispensersSystem->click();
    Pump();
    Grid* dispensers = form->dispensersPage().AdvStringGridSetupDispensersNodes;
    Focus(dispensers);
    dispensers->setCurrentCell(kPod, 0);
    Key(Qt::Key_Return);
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_EQ(editors[0].node, "1");
    EXPECT_EQ(editors[0].name, "Pump Room Left Wall");
    EXPECT_EQ(editors[1].node, "2");
    EXPECT_EQ(editors[1].name, "");
    EXPECT_EQ(editors[2].node, "3");
    EXPECT_EQ(editors[2].name, "Main Bar Well Statio") << "a node name is kept to 20 characters";
}

// Return on a Dispensers list gives the entry to the button the buttons grid is on and moves it
// on, as a double click does; the Return that ends an edit of a list's name only stores it.
TEST_F(Keyboard, ReturnOnADispensersListItemGivesItToTheButton)
{
    SetupPage([this] { form->setupTab().ButtonSetupDispensersClick(); });
    Grid* main = form->dispensersPage().StringGridDispensersMain;
    main->SetCurrentCell(1, 1);
    Grid* brands = form->dispensersPage().StringGridDispensersBrands;
    Focus(brands);
    brands->setCurrentCell(2, 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(StoredButton(1).pump, 2);
    EXPECT_EQ(main->Row(), 2);

    form->dispensersPage().ButtonDispensersButtonGroupsClick();
    Pump();
    Grid* groups = form->dispensersPage().StringGridDispensersButtonGroups;
    ASSERT_EQ(groups->RowCount(), 3);
    Focus(groups);
    groups->setCurrentCell(2, 0);
    Key(Qt::Key_Return); // the empty row: no group
    EXPECT_EQ(StoredButton(2).buttonGroup, 0);
    EXPECT_EQ(main->Row(), 3);
    Focus(groups);
    groups->setCurrentCell(2, 0);
    Type("WELL");
    Key(Qt::Key_Return);
    Pump();
    EXPECT_EQ(form->tables().buttonGroupCount, 2) << "the name typed is a new group";
    EXPECT_EQ(StoredButton(3).buttonGroup, 1) << "and is given to no button";
    EXPECT_EQ(main->Row(), 3);
}

TEST_F(Keyboard, ReturnOnASizeOrAPriceStyleGivesItToThePumpOrTheButton)
{
    SetupPage([this] { form->setupTab().ButtonSetupPumpRoomClick(); });
    form->pumpRoomPage().ButtonPumpRoomGotoCostClick();
    Pump();
    ASSERT_TRUE(form->costPage().PanelSetupCost->isVisible());
    form->costPage().AdvStringGridSetupCost->SetCurrentCell(2, 1);
    Grid* sizes = form->costPage().AdvStringGridSetupCostSizeDefinitions;
    Focus(sizes);
    sizes->setCurrentCell(1, 0);
    Key(Qt::Key_Return);
    EXPECT_FLOAT_EQ(StoredPump(1).bottleSize, 750);
    EXPECT_EQ(form->costPage().AdvStringGridSetupCost->Row(), 2);

    Grid* styles = PriceStylesForTheFirstButton();
    Focus(styles);
    styles->setCurrentCell(1, 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(StoredButton(1).priceStyle, 1);
    EXPECT_EQ(form->pricingPage().AdvStringGridSetupPricingPrices->Row(), 2);
}

TEST_F(Keyboard, SpaceTicksAReadingAndEveryRowWithACheckBox)
{
    form->ButtonReportsClick();
    Pump();
    QTableWidget* readings = form->createReportPage().StringGridCheckSortReportsReadingsToInclude;
    ASSERT_EQ(readings->rowCount(), 1);
    Focus(readings);
    readings->setCurrentCell(0, 4);
    Key(Qt::Key_Space);
    EXPECT_TRUE(readings_list::IsTickedRow(readings, 0));
    EXPECT_EQ(form->createReportPage().TickedReadingPaths().size(), 1u);
    Key(Qt::Key_Space);
    EXPECT_FALSE(readings_list::IsTickedRow(readings, 0));

    // The reading setup's systems: ticking one lists its PODs.
    ReadingSetupSystemBySystem();
    Grid* systems = form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystems;
    Grid* pods = form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupPODs;
    Focus(systems);
    systems->setCurrentCell(1, 2);
    const int podRows = pods->RowCount();
    Key(Qt::Key_Space);
    EXPECT_EQ(systems->CheckBoxState(0, 1), true);
    ASSERT_EQ(pods->RowCount(), podRows + 1);
    EXPECT_EQ(pods->Cells(1, podRows), "POD #3");
    Focus(pods);
    pods->setCurrentCell(podRows, 3);
    Key(Qt::Key_Space);
    EXPECT_FALSE(pods->CheckBoxState(0, podRows));
}

TEST_F(Keyboard, ReturnInThePumpRoomStoresEachBrandAndGoesOnToTheNextPump)
{
    SetupPage([this] { form->setupTab().ButtonSetupPumpRoomClick(); });
    Grid* pumps = form->pumpRoomPage().StringGridPumpRoomPumps;
    Focus(pumps);
    ASSERT_TRUE(pumps->SetCurrentCell(1, 1));
    Type("TEQUILA");
    Key(Qt::Key_Return);
    EXPECT_EQ(pumps->Row(), 2);
    EXPECT_EQ(pumps->Col(), 1);
    Type("GIN");
    Key(Qt::Key_Return);
    EXPECT_EQ(pumps->Row(), 3);
    EXPECT_EQ(StoredPump(1).brand, 4);
    EXPECT_EQ(StoredPump(2).brand, 2);
    EXPECT_EQ(pumps->Cells(1, 1), "TEQUILA");
    // Return on a brand not being edited goes on too.
    Key(Qt::Key_Return);
    EXPECT_EQ(pumps->Row(), 4);
    EXPECT_EQ(StoredPump(3).brand, 3);
}

TEST_F(Keyboard, TheFocusComesBackAfterAWaitPrompt)
{
    form->PageControl1->setCurrentWidget(form->Online);
    Pump();
    ASSERT_NE(form->gateway().commThread, nullptr);
    Focus(form->onlinePage().ButtonOnlineRead);
    const int before = prompts;
    Key(Qt::Key_Return);
    EXPECT_GT(prompts, before) << "Read Data was pressed and waited";
    EXPECT_EQ(QApplication::focusWidget(), form->onlinePage().ButtonOnlineRead);
}

// A grid that takes the focus from the keyboard has a current cell at once, so that its first key
// acts: Return on a price style, Space on a day, a system and a POD of the reading setup.
TEST_F(Keyboard, AGridTakingTheFocusHasACurrentCellForItsFirstKey)
{
    Grid* styles = PriceStylesForTheFirstButton();
    Focus(styles);
    EXPECT_EQ(styles->Row(), 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(StoredButton(1).priceStyle, 1);
    EXPECT_EQ(form->pricingPage().AdvStringGridSetupPricingPrices->Row(), 2);

    ReadingSetupSystemBySystem();
    Grid* days = form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupDays;
    Grid* systems = form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupSystems;
    Grid* pods = form->readingSetupPage().StringGridCheckSortReportsAdvancedReadingSetupPODs;
    form->readingSetupPage().StringGridReportsAdvancedReadingSetupNamesComboChange(0); // "Enabled" chosen
    Pump();
    Focus(days);
    Key(Qt::Key_Space);
    EXPECT_TRUE(days->CheckBoxState(0, 1)) << "Monday ticked";
    Key(Qt::Key_Down);
    Key(Qt::Key_Space);
    EXPECT_TRUE(days->CheckBoxState(0, 2)) << "Tuesday ticked";
    Focus(systems);
    Key(Qt::Key_Space);
    EXPECT_TRUE(systems->CheckBoxState(0, 1));
    ASSERT_EQ(pods->RowCount(), 2);
    const bool ticked = pods->CheckBoxState(0, 1);
    Focus(pods);
    Key(Qt::Key_Space);
    EXPECT_NE(pods->CheckBoxState(0, 1), ticked);
}

// The Online node list: it opens on the POD the views show, and the arrow keys pass the empty
// slot to the POP and back to the POD, which they select.
TEST_F(Keyboard, TheOnlineNodeListMovesOverEmptySlots)
{
    form->PageControl1->setCurrentWidget(form->Online);
    Pump();
    Grid* nodes = form->onlinePage().AdvStringGridOnlineNodes;
    Focus(nodes);
    ASSERT_EQ(nodes->Row(), kPod);
    Key(Qt::Key_Up);
    EXPECT_EQ(nodes->Row(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(nodes->Row(), kPop);
    EXPECT_EQ(form->model().selectedPop, kPop);
    form->model().selectedPod = -1;
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(nodes->Row(), kPod);
    EXPECT_EQ(form->model().selectedPod, kPod);
}

} // namespace
