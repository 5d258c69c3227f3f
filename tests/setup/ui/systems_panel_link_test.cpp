// Leaving the CCP / System panel after a failed online switch tries the link again, against the
// controller emulator on a pseudo-terminal.
#include "SetupWindow.h"

#include "link/CommThread.h"
#include "platform/ui/ColorButton.h"
#include "store/TableRecords.h"

#include <QLabel>
#include <cstring>

namespace {

class SystemsPanelLink : public SetupWindow {
protected:
    EmulatorProcess emu;

    void SetUp() override
    {
        SetupWindow::SetUp();
        ASSERT_TRUE(emu.Start("node 1 pop outputs=4\nnode 3 pod outputs=8\n"));
        Open(emu.link());
        // System A is set up on COM4, where nothing is connected; the emulator is on COM3.
        SystemRecord& a = form->model().systems[0];
        a.comPort = 4;
        a.baudRate = 2400;
        a.nodeSlots[0].type = kNodePop;
        a.nodeSlots[2].type = kNodePod;
        a.nodes[2].connectedPop = 1;
        ASSERT_EQ(form->tables().SaveSystems(), 0);
    }
    // The user enters the Online tab, the link fails and the systems panel is shown.
    void FailToGoOnline()
    {
        SelectTab(form->Online);
        Pump();
        ASSERT_EQ(form->PageControl1->currentWidget(), form->Setup);
        ASSERT_EQ(ShownPanels(), std::vector<Panel*>{form->systemsPage().PanelSetupCCPSystem});
        ASSERT_FALSE(form->model().offlineMode);
        ASSERT_FALSE(form->systemsPage().StaticTextSetupErrorMessageTitle->isHidden());
        // The panel's own words, then why COM4 could not be opened.
        const QString missing = dir.path() + "/none4";
        EXPECT_EQ(form->systemsPage().StaticTextSetupErrorMessage->text(),
                  "Please make sure the unit is connected and you have selected the correct CCP Baud Rate and Serial "
                  "Port above.\n" + missing + " does not exist. To use another device as COM4, change the line \"COM4=" +
                      missing + "\" in section [Ports] of " + form->workspace().iniFileName() +
                      " to COM4=<device> (for instance COM4=/dev/ttyUSB0).");
        EXPECT_EQ(form->systemsPage().StaticTextSetupErrorMessage->textFormat(), Qt::PlainText);
    }
    void ExpectStillOnThePanel()
    {
        Pump();
        EXPECT_EQ(form->PageControl1->currentWidget(), form->Setup);
        EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->systemsPage().PanelSetupCCPSystem});
        EXPECT_EQ(form->FocusedPanel(), form->systemsPage().PanelSetupCCPSystem);
        EXPECT_FALSE(form->systemsPage().StaticTextSetupErrorMessageTitle->isHidden());
        EXPECT_FALSE(form->systemsPage().StaticTextSetupErrorMessage->isHidden());
        EXPECT_EQ(form->gateway().commThread, nullptr);
        EXPECT_EQ(form->gateway().comPortHandle, nullptr);
    }
    void ChoosePort(int port)
    {
        Grid* grid = form->systemsPage().AdvStringGridSetupSystems;
        grid->SetObjects(3, 1, port);
        grid->SetCells(3, 1, QString("COM%1").arg(port));
    }
};

TEST_F(SystemsPanelLink, FailedRetryKeepsTheUserOnThePanel)
{
    FailToGoOnline();
    // Another Setup page: the edits are stored, the link fails again, the page is not entered.
    form->systemsPage().AdvStringGridSetupSystems->SetCells(1, 1, "MAIN BAR");
    form->setupTab().ButtonSetupPumpRoomClick();
    EXPECT_EQ(RecordText(form->model().systems[0].name), "MAIN BAR");
    ExpectStillOnThePanel();
    EXPECT_EQ(form->setupTab().ButtonSetupCCPSystem->Color(), QColor(172, 241, 165));

    // Another tab: the tab comes back and the Online pages are not entered.
    SelectTab(form->Online);
    ExpectStillOnThePanel();
    EXPECT_FALSE(form->model().offlineMode);

    // The window's close commits the edits without trying the link.
    form->systemsPage().AdvStringGridSetupSystems->SetCells(1, 1, "LAST NAME");
    const int pings = emu.Transcript().count(">C");
    form->CommitPendingEdit();
    EXPECT_EQ(RecordText(form->model().systems[0].name), "LAST NAME");
    EXPECT_EQ(form->gateway().commThread, nullptr);
    Pump();
    EXPECT_EQ(emu.Transcript().count(">C"), pings);
}

TEST_F(SystemsPanelLink, CorrectedPortOpensTheLinkAndTheOnlineTabShowsTheLiveCopy)
{
    FailToGoOnline();
    ChoosePort(3);
    SelectTab(form->Online);
    Pump();
    EXPECT_EQ(form->model().systems[0].comPort, 3);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->Online);
    EXPECT_TRUE(form->systemsPage().StaticTextSetupErrorMessageTitle->isHidden());
    EXPECT_TRUE(form->systemsPage().StaticTextSetupErrorMessage->isHidden());
    ASSERT_NE(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->model().activeSystems, form->model().liveSystems);
    EXPECT_EQ(form->model().currentPage, 61);
    // The status read of the Online page reached the live copy.
    EXPECT_EQ(form->model().liveSystems[0].nodeSlots[2].type, kNodePod);
}

TEST_F(SystemsPanelLink, SetupPagesAfterASuccessfulRetryShowTheSetupCopy)
{
    FailToGoOnline();
    ChoosePort(3);
    form->setupTab().ButtonSetupPumpRoomClick();
    Pump();
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});
    EXPECT_TRUE(form->systemsPage().StaticTextSetupErrorMessageTitle->isHidden());
    // The link the retry opened was the proof; the setup pages work offline on the setup copy.
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_TRUE(form->model().offlineMode);
    EXPECT_EQ(form->model().activeSystems, form->model().systems);
    EXPECT_EQ(form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes->Cells(0, 2), "3 POD: ");
    // Going online now opens the link again on the stored port.
    SelectTab(form->Online);
    Pump();
    EXPECT_NE(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->model().activeSystems, form->model().liveSystems);
}

} // namespace
