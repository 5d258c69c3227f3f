// The Online tab on the offscreen platform against the controller emulator on a
// pseudo-terminal: node status with OFFLINE rows, status edits, system-wide commands, the
// range dialog, the compares and the Customer Support view. Dialogs answer through the seam.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/ButtonRangeUnit.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/SynchronizeUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"

#include <QComboBox>
#include <QTabBar>
#include <QStatusBar>
#include <QProgressBar>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QAbstractSlider>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Slot indices are 0-based, and each node number is the index plus one.
constexpr int kPop = 0;      // node 1
constexpr int kPod = 2;      // node 3
// kAbsent is a POD in the setup but has no line in kScenario, so the emulator never answers for
// it.
constexpr int kAbsent = 4;   // node 5: in the setup, not answering

// The fixture accepts every Synchronize question, answers the range dialog with rangeChoice while
// recording its entries, rejects all other dialogs, and can cancel the next wait prompt.
class OnlinePage : public MainWindowOnEmulator {
protected:
    // The range dialog's entries as shown the last time it was answered.
    QStringList rangeItems;
    // 0-based entry to pick in the range dialog.
    int rangeChoice = 0;
    int rangeDialogs = 0;
    // Set before a command to cancel that command's next wait prompt, once.
    bool cancelNextPrompt = false;

    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        onPrompt = [this] {
            if (cancelNextPrompt) {
                // Reset before the Cancel is queued, so later prompts run to their end.
                cancelNextPrompt = false;
                // A zero timeout delivers the Cancel through the event loop after this hook
                // returns.
                QTimer::singleShot(0, WaitPromptForm, [] { WaitPromptForm->ButtonCancelClick(); });
            }
        };
        answerDialog = [this](QDialog* d) {
            if (d == SynchronizeForm)
                return int(QDialog::Accepted);
            if (d == ButtonRangeForm) {
                ++rangeDialogs;
                rangeItems.clear();
                for (int i = 0; i < ButtonRangeForm->ComboBoxRange->count(); ++i)
                    rangeItems << ButtonRangeForm->ComboBoxRange->itemText(i);
                // The choice is set before the dialog is accepted, so the command reads the chosen
                // range.
                ButtonRangeForm->ComboBoxRange->setCurrentIndex(rangeChoice);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
    }

    // System A: a POP of 4 pumps, a POD of `buttons` buttons on it, and a second POD.
    void Setup(int buttons)
    {
        // Only system A is configured.
        form->model().numberOfCCPs = 1;
        SystemRecord& sys = form->model().systems[0];
        std::strcpy(sys.name, "Main Bar");
        sys.comPort = 3;
        sys.baudRate = 2400;
        // Every slot is emptied first, so only the four set below hold a node.
        for (auto& slot : sys.nodeSlots)
            slot.type = kNodeEmpty;
        sys.nodeSlots[kPop].type = kNodePop;
        sys.nodeSlots[kPod].type = kNodePod;
        sys.nodeSlots[kAbsent].type = kNodePod;
        sys.nodeSlots[kControllerIndex].type = kNodeController;
        std::strcpy(sys.nodes[kPop].name, "Pumps");
        std::strcpy(sys.nodes[kPod].name, "Bar");
        std::strcpy(sys.nodes[kAbsent].name, "Patio");
        std::strcpy(sys.nodes[kControllerIndex].name, "CCP");
        sys.nodes[kPop].outputCount = 4;
        sys.nodes[kPop].firstNullPump = 5;
        sys.nodes[kPod].outputCount = buttons;
        sys.nodes[kPod].connectedPop = kPop + 1;
        // These 8 buttons show in the status only where the setup is shown, as in the Customer
        // Support view test.
        sys.nodes[kAbsent].outputCount = 8;
        sys.nodes[kAbsent].connectedPop = kPop + 1;
        // Saved and reloaded, so the Online page finds this setup in the tables.
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
    }
    // The user selects the Online tab.
    void EnterOnline() { form->PageControl1->setCurrentWidget(form->Online); }

    // Searches from row 1, past the header, for the row whose column-0 object is the 1-based node
    // number, and returns -1 when none has it. The checks therefore do not depend on row order.
    int RowOfNode(Grid* g, int node)
    {
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->Objects(0, r) == node + 1)
                return r;
        return -1;
    }
};

// What a user would see as broken: a visible control that reaches outside the window, or two
// visible controls side by side that overlap. Compound controls (grids, scroll areas, combo boxes,
// buttons, edits, labels, bars) count as one; what scrolls inside a scroll area is not looked at.
QStringList LookProblems(QWidget* window)
{
    // A leaf is compared with its siblings but never looked into, so a grid's viewport or a
    // button's parts are left alone.
    auto isLeaf = [](QWidget* w) {
        return qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QAbstractButton*>(w) ||
               qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w) ||
               qobject_cast<QLabel*>(w) || qobject_cast<QProgressBar*>(w) || qobject_cast<QTabBar*>(w) ||
               qobject_cast<QStatusBar*>(w) || qobject_cast<QAbstractSlider*>(w);
    };
    // Names a widget by its object name, or by its class when unnamed, followed by its position
    // and size in its parent.
    auto nameOf = [](QWidget* w) {
        return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()) +
               QStringLiteral(" %1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
    };
    QStringList problems;
    // Held in a std::function so the lambda can call itself for each container.
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        QList<QWidget*> shown;
        // Only direct children that are visible and are not windows of their own are checked, so
        // dialogs and popups are skipped.
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisible())
                shown << w;
        for (int i = 0; i < shown.size(); ++i) {
            // Mapped into window coordinates, so the outside-the-window check works at any depth.
            const QRect onWindow(shown[i]->mapTo(window, QPoint(0, 0)), shown[i]->size());
            if (!window->rect().contains(onWindow))
                problems << nameOf(shown[i]) + " reaches outside the window";
            // Each pair of siblings is compared once, in their parent's coordinates. A parent is
            // never compared with its children, so a child lying inside it is no overlap.
            for (int j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    problems << nameOf(shown[i]) + " overlaps " + nameOf(shown[j]);
        }
        // Containers are walked only after all their siblings were compared, down to the leaves.
        for (QWidget* w : shown)
            if (!isLeaf(w))
                walk(w);
    };
    walk(window);
    return problems;
}

// %1 takes the POD's button count. Node 5 has no line, and lan=3 is the LAN count the status test
// expects in node 3's row.
const char* kScenario = "node 1 pop outputs=4 firstnull=5 delay=96\n"
                        "node 3 pod outputs=%1 lan=3\n";

TEST_F(OnlinePage, StatusShowsOfflineRowsAndTheControllerAndWritesEdits)
{
    // Setup and scenario agree on 9 buttons, so the only status message is the offline one.
    Setup(9);
    Start(QString(kScenario).arg(9));
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->model().currentPage, kOnlineSystemStatus);
    EXPECT_FALSE(form->onlineStatusPanel().StringGridPODStatus->isHidden());
    EXPECT_TRUE(form->onlinePage().ButtonOnlinePLUs->isEnabled());
    EXPECT_EQ(form->model().selectedPop, kPop);
    EXPECT_EQ(form->model().selectedPod, kPod);

    Grid* pods = form->onlineStatusPanel().StringGridPODStatus;
    // A header row plus one row for each POD of the setup: the answering one and the offline one.
    ASSERT_EQ(pods->RowCount(), 3);
    const int live = RowOfNode(pods, kPod), offline = RowOfNode(pods, kAbsent);
    EXPECT_EQ(pods->Cells(1, live), "Bar");
    // Column 2 holds the button max, and column 3 the LAN count from lan=3.
    EXPECT_EQ(pods->Cells(2, live), "9");
    EXPECT_EQ(pods->Cells(3, live), "3");
    EXPECT_EQ(pods->Cells(1, offline), "Patio");
    // An offline row shows OFFLINE once, spanning six columns from column 2.
    EXPECT_EQ(pods->Cells(2, offline), "OFFLINE");
    EXPECT_EQ(pods->columnSpan(offline, 2), 6);
    // The node grid has one row per slot; an empty slot such as index 1 shows only its number and
    // a space.
    EXPECT_EQ(form->onlinePage().AdvStringGridOnlineNodes->Cells(0, kAbsent), "5 POD: Patio");
    EXPECT_EQ(form->onlinePage().AdvStringGridOnlineNodes->Cells(0, kPod), "3 POD: Bar");
    EXPECT_EQ(form->onlinePage().AdvStringGridOnlineNodes->Cells(0, 1), "2 ");
    EXPECT_EQ(pods->ColorsOf(3, offline).text, QColor(109, 109, 109));
    bool can = true;
    // Offline rows are drawn in grey and cannot be edited.
    form->onlineStatusPanel().StringGridPODStatusCanEditCell(4, offline, can);
    EXPECT_FALSE(can);
    // Column 7 is refused for selection.
    form->onlineStatusPanel().StringGridPODStatusSelectCell(7, live, can);
    EXPECT_FALSE(can) << "Shift A is never selected";
    EXPECT_EQ(form->onlineStatusPanel().StaticTextOnlineSystemStatusMessage->text(), "Some nodes appear to be offline.");
    EXPECT_FALSE(form->onlineStatusPanel().StaticTextOnlineSystemStatusMessage->isHidden());
    // A header and one controller row, whose column 1 names the system.
    ASSERT_EQ(form->onlineStatusPanel().StringGridCCPStatus->RowCount(), 2);
    EXPECT_EQ(form->onlineStatusPanel().StringGridCCPStatus->Cells(0, 1), "16");
    EXPECT_EQ(form->onlineStatusPanel().StringGridCCPStatus->Cells(1, 1), "System A");

    // The current LAN count sends nothing; "Reset" one clear of node 3's LAN count (0x4802).
    const char* const kLanClear = "R27,2,72,2,1";
    // Both counts are taken before the edits, so each later check compares against them.
    const int clearsBefore = Lines(kLanClear);
    const int promptsBefore = prompts;
    // Entering the LAN count the cell already shows is valid, yet it sends nothing and raises no
    // prompt.
    QString value = "3";
    bool valid = false;
    form->onlineStatusPanel().StringGridPODStatusCellValidate(3, live, value, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(prompts, promptsBefore);
    EXPECT_EQ(Lines(kLanClear), clearsBefore);
    // "Reset" is rewritten to 0 in the cell, runs one wait prompt and sends the clear once.
    value = "Reset";
    form->onlineStatusPanel().StringGridPODStatusCellValidate(3, live, value, valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(value, "0");
    EXPECT_EQ(prompts, promptsBefore + 1);
    EXPECT_EQ(Lines(kLanClear), clearsBefore + 1);

    // Typed values outside their ranges are refused without a write.
    for (const char* bad : {"", "-", "0", "257", "12x"}) {
        value = bad;
        form->onlineStatusPanel().StringGridPODStatusCellValidate(2, live, value, valid);
        EXPECT_FALSE(valid) << bad;
    }
    // A pump delay of 8224 is refused too; the unchanged prompts count shows none of the refusals
    // wrote anything.
    value = "8224";
    Grid* pops = form->onlineStatusPanel().StringGridPOPStatus;
    const int popRow = RowOfNode(pops, kPop);
    form->onlineStatusPanel().StringGridPOPStatusCellValidate(6, popRow, value, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(prompts, promptsBefore + 1);

    // The pump delay in steps of 32 ms, read back from the node.
    for (auto [typed, shown] : {std::pair{40, 32}, {64, 64}, {100, 96}}) {
        value = QString::number(typed);
        form->onlineStatusPanel().StringGridPOPStatusCellValidate(6, popRow, value, valid);
        EXPECT_TRUE(valid);
        // Reads the view again, so the checked value comes from the node and not from what was
        // typed.
        ASSERT_EQ(form->onlinePage().ReadAndShowOnlineView(kOnlineSystemStatus, 0), 0);
        EXPECT_EQ(form->model().liveSystems[0].nodes[kPop].pumpDelay, shown) << typed;
        EXPECT_EQ(pops->Cells(6, RowOfNode(pops, kPop)), QString::number(shown));
    }
}

TEST_F(OnlinePage, SystemWideCommandsSetTheShownColumns)
{
    Setup(9);
    Start(QString(kScenario).arg(9));
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    // Lock All Dispensers sets column 5 to Yes, and Clear LAN Errors sets column 3 to 0, without
    // leaving the status page.
    form->onlineStatusPanel().ButtonOnlineLockAllDispensers->click();
    Grid* pods = form->onlineStatusPanel().StringGridPODStatus;
    EXPECT_EQ(pods->Cells(5, RowOfNode(pods, kPod)), "Yes");
    form->onlineStatusPanel().ButtonOnlineClearLANErrors->click();
    EXPECT_EQ(pods->Cells(3, RowOfNode(pods, kPod)), "0");
    EXPECT_EQ(form->model().currentPage, kOnlineSystemStatus);
    // A fresh read confirms the node took both commands.
    ASSERT_EQ(form->onlinePage().ReadAndShowOnlineView(kOnlineSystemStatus, 0), 0);
    EXPECT_EQ(form->model().liveSystems[0].nodes[kPod].podLock, 1);
    EXPECT_EQ(form->model().liveSystems[0].nodes[kPod].lanErrors, 0);
}

TEST_F(OnlinePage, UpdateSystemStatusWritesTheSetupMaximaAndReadsThemBack)
{
    Setup(9);
    // The scenario reports 12 buttons against the setup's 9, so the status opens with the
    // button-max message.
    Start(QString(kScenario).arg(12));
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    EXPECT_EQ(form->onlineStatusPanel().StaticTextOnlineSystemStatusMessage->text(),
              "Button max does not match the database for one or more POD nodes.");
    // The update writes the setup's 9 and reads it back. The message then falls back to the
    // offline one, because node 5 still does not answer.
    form->onlineStatusPanel().ButtonOnlineSyncStatus->click();
    EXPECT_EQ(form->model().liveSystems[0].nodes[kPod].outputCount, 9);
    EXPECT_EQ(form->onlineStatusPanel().StaticTextOnlineSystemStatusMessage->text(), "Some nodes appear to be offline.");
}

TEST_F(OnlinePage, PourTimesOfANineButtonPodInTwoRangesAndTheirCompare)
{
    Setup(9);
    // Button 9 of node 3 gets item A times 5, 0, 0, which its image lacks.
    Start(QString(kScenario).arg(9) + "pour 3 9 1 5 0 0\n");
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    form->onlinePage().ButtonOnlinePourTimesClick();
    EXPECT_EQ(form->model().currentPage, kOnlinePourTimes);
    // Nine buttons give the ranges "1 - 8" and "9", and choice 0 reads buttons 1 to 8.
    form->onlinePage().ButtonOnlineReadClick();
    EXPECT_EQ(rangeItems, QStringList({"1 - 8", "9"}));
    // The other buttons match their image, so this range shows no message.
    EXPECT_TRUE(form->onlineDataViews().StaticTextOnlinePourTimesMessage->isHidden()) << "buttons 1 - 8 match their image";
    // Column 0 holds button numbers as objects: row 1 of the first grid is button 1, and row 20 of
    // the second grid is button 8.
    EXPECT_EQ(form->onlineDataViews().AdvStringGridOnlinePourTimes1->Objects(0, 1), 1);
    EXPECT_EQ(form->onlineDataViews().AdvStringGridOnlinePourTimes2->Objects(0, 20), 8);

    // The second range reads button 9 alone, into index 8 of the live copy.
    rangeChoice = 1;
    form->onlinePage().ButtonOnlineReadClick();
    EXPECT_EQ(form->model().liveSystems[0].nodes[kPod].pourTimes[8][0][0], 5);
    EXPECT_EQ(form->onlineDataViews().StaticTextOnlinePourTimesMessage->text(),
              "The Pour Time data in the POD does not match the database!");
    EXPECT_FALSE(form->onlineDataViews().StaticTextOnlinePourTimesMessage->isHidden());
    // Button 9 now heads the first grid, and the second grid holds no button and is greyed.
    EXPECT_EQ(form->onlineDataViews().AdvStringGridOnlinePourTimes1->Objects(0, 1), 9);
    EXPECT_EQ(form->onlineDataViews().AdvStringGridOnlinePourTimes2->Objects(0, 1), 0);
    EXPECT_EQ(form->onlineDataViews().AdvStringGridOnlinePourTimes2->ColorsOf(1, 1).background, QColor(192, 192, 192));

    // A cancelled read is not compared.
    cancelNextPrompt = true;
    form->onlinePage().ButtonOnlineReadClick();
    EXPECT_EQ(form->onlineDataViews().StaticTextOnlinePourTimesMessage->text(), kOnlineNotReadMessage);
}

TEST_F(OnlinePage, PluViewOfFortyButtonsReadsTheSecondRangeFromButton33)
{
    Setup(40);
    // PLU lines for buttons 32, 33 and 40; button 32 lies in the first range and must not be read.
    Start(QString(kScenario).arg(40) + "plu 3 32 500 1\nplu 3 33 733 2\nplu 3 40 740 0\n");
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    form->onlinePage().ButtonOnlinePLUsClick();
    EXPECT_EQ(form->onlineDataViews().ButtonOnlineSyncPLUs->text(), "Update POD 3 PLUs && Offsets");
    // A POD that does not answer cannot be selected; the one that does keeps the captions.
    bool can = true;
    // Selecting offline node 5 is refused, and the selection stays on node 3.
    form->onlinePage().AdvStringGridOnlineNodesSelectCell(0, kAbsent, can);
    EXPECT_FALSE(can);
    EXPECT_EQ(form->model().selectedPod, kPod);
    // Node 3 can be selected, and the PLU page stays current.
    form->onlinePage().AdvStringGridOnlineNodesSelectCell(0, kPod, can);
    EXPECT_TRUE(can);
    EXPECT_EQ(form->model().currentPage, kOnlinePLUs);
    // Forty buttons give PLU ranges of 32, so choice 1 reads buttons 33 to 40.
    rangeChoice = 1;
    form->onlinePage().ButtonOnlineReadClick();
    EXPECT_EQ(rangeItems, QStringList({"1 - 32", "33 - 40"}));
    const NodeRecord& live = form->model().liveSystems[0].nodes[kPod];
    // Index 32 is button 33, and index 39 is button 40.
    EXPECT_EQ(live.pluTable[32].basePlu, 733);
    EXPECT_EQ(live.pluTable[39].basePlu, 740);
    EXPECT_EQ(live.pluTable[31].basePlu, 0) << "button 32 is not in the range";
    Grid* g = form->onlineDataViews().AdvStringGridOnlinePLU1;
    // The grid starts at button 33, and row 9, past button 40, holds no button.
    EXPECT_EQ(g->Cells(0, 1), "33");
    EXPECT_EQ(g->Cells(2, 1), "733");
    EXPECT_EQ(g->Cells(0, 8), "40");
    EXPECT_EQ(g->Objects(0, 9), 0);
    // The setup holds no PLUs for this POD, so the read values differ from the image.
    EXPECT_EQ(form->onlineDataViews().StaticTextOnlinePLUMessage->text(), "The PLU data in the POD does not match the database!");
}

TEST_F(OnlinePage, CustomerSupportViewShowsTheSetupWithoutALink)
{
    Setup(9);
    form->model().viewType = viewTypeCustomerSupport;
    // In offline mode with this view the tab opens no link and shows the setup instead.
    form->gateway().SetOfflineMode(1);
    EnterOnline();
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_FALSE(form->onlinePage().LabelOnlineCustomerSupportMode->isHidden());
    Grid* pods = form->onlineStatusPanel().StringGridPODStatus;
    // The button max comes from the setup, 9 and 8, including the POD that never answers in the
    // other tests.
    EXPECT_EQ(pods->Cells(2, RowOfNode(pods, kPod)), "9");
    EXPECT_EQ(pods->Cells(2, RowOfNode(pods, kAbsent)), "8");
    EXPECT_TRUE(form->onlineStatusPanel().StaticTextOnlineSystemStatusMessage->isHidden());
    form->onlinePage().ButtonOnlineValveConnectsClick();
    rangeChoice = 0;
    // The ranges still follow the setup's 9 buttons, and the read shows no mismatch message while
    // still opening no link.
    form->onlinePage().ButtonOnlineReadClick();
    EXPECT_EQ(rangeItems, QStringList({"1 - 8", "9"}));
    EXPECT_TRUE(form->onlineDataViews().StaticTextOnlineValveConnectsMessage->isHidden());
    EXPECT_EQ(form->gateway().commThread, nullptr);
}

TEST_F(OnlinePage, ScreenshotAt1280x800)
{
    // Shown first: the first show loads the customer of the program's own settings.
    form->resize(1280, 800);
    form->show();
    QCoreApplication::processEvents();
    form->ActivatePage(form->Reports);
    form->workspace().dataDir = data;
    form->model().viewType = viewTypeTechnician;
    Setup(9);
    Start(QString(kScenario).arg(9));
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    QCoreApplication::processEvents();
    // LookProblems returns one line per problem. An empty string means nothing overlaps or reaches
    // outside the window; otherwise the joined text is the failure message.
    EXPECT_EQ(LookProblems(form).join("\n").toStdString(), "");
    QImage shot = form->grab().toImage();
    EXPECT_EQ(shot.width(), 1280);
    // Set CORVANE_ONLINE_SHOT to keep the screenshots; the valve view's shot gets its own suffix.
    if (const char* out = std::getenv("CORVANE_ONLINE_SHOT"))
        shot.save(out);
    // The valve-connects view is read and checked for layout problems in the same way.
    form->onlinePage().ButtonOnlineValveConnectsClick();
    form->onlinePage().ButtonOnlineReadClick();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->onlineDataViews().PanelOnlineValveConnects->isHidden());
    EXPECT_EQ(LookProblems(form).join("\n").toStdString(), "");
    if (const char* out = std::getenv("CORVANE_ONLINE_SHOT"))
        form->grab().toImage().save(QString(out) + ".valves.png");
}

} // namespace

namespace {

TEST_F(OnlinePage, AFailedOrCancelledTallyReadShowsNoStaleFigures)
{
    Setup(9);
    // Button 1 of node 3 has tallies 12, 34 and 56.
    Start(QString(kScenario).arg(9) + "tally 3 1 12 34 56\n");
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    form->onlinePage().ButtonOnlineNumberOfPoursClick();
    ASSERT_EQ(form->model().currentPage, kOnlineNumberOfPours);
    Grid* pours = form->onlineDataViews().AdvStringGridOnlineNumPours1;
    form->onlinePage().ButtonOnlineReadClick();
    // Columns 2 to 4 of row 1 show the three counts.
    EXPECT_EQ(pours->Cells(2, 1), "12");
    EXPECT_EQ(pours->Cells(4, 1), "56");
    EXPECT_TRUE(form->onlineDataViews().StaticTextOnlineNumberOfPoursMessage->isHidden());

    // After a cancelled read, every cell of row 1 is blank and its object is 0, so no figure from
    // the earlier read stays shown.
    cancelNextPrompt = true;
    form->onlinePage().ButtonOnlineReadClick();
    for (int c = 0; c < pours->ColCount(); ++c)
        EXPECT_EQ(pours->Cells(c, 1), "") << c;
    EXPECT_EQ(pours->Objects(0, 1), 0);
    EXPECT_EQ(form->onlineDataViews().StaticTextOnlineNumberOfPoursMessage->text(), "The POD data could not be read!");
    EXPECT_FALSE(form->onlineDataViews().StaticTextOnlineNumberOfPoursMessage->isHidden());

    // Read again (the link reopens): the figures and no message.
    form->onlinePage().ButtonOnlineReadClick();
    EXPECT_EQ(pours->Cells(3, 1), "34");
    EXPECT_TRUE(form->onlineDataViews().StaticTextOnlineNumberOfPoursMessage->isHidden());
}

// The link check fires inside the wait prompt, before the prompt has seen the failure, and the
// user chooses "Go To Setup": the handler that was waiting must not enter the Online range again,
// which would reopen the link behind the Setup tab.
TEST_F(OnlinePage, AfterGoToSetupDuringAWaitTheLinkStaysClosed)
{
    // Each case runs one command while the link keeps failing.
    struct Case {
        const char* what;
        std::function<void(TMainForm*)> click;
    };
    const Case cases[] = {
        {"Lock All Dispensers", [](TMainForm* f) { f->onlineStatusPanel().ButtonOnlineLockAllDispensers->click(); }},
        {"Update System Status", [](TMainForm* f) { f->onlineStatusPanel().ButtonOnlineSyncStatus->click(); }},
    };
    Setup(9);
    // The emulator runs with --refuse-headers and its argument. The fixture's answerDialog rejects
    // every dialog except Synchronize and the range dialog.
    Start(QString(kScenario).arg(12), {"--refuse-headers", "100000"});
    // Replaces the fixture's prompt hook for this test: each prompt gets a 5 ms poll parented to
    // the prompt form.
    onPrompt = [this] {
        // Polls in place of the prompt's own timer, the link check first once the worker ended.
        auto* poll = new QTimer(WaitPromptForm);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
            // The prompt's own timer is stopped on each tick, so only this poll drives the checks,
            // in a fixed order.
            WaitPromptForm->TimerCommCheck->stop();
            // The link check runs first, and only once the worker has ended, so it fires before
            // the prompt's own check has seen the failure.
            if (form->gateway().commThreadFinished.load())
                form->gateway().TimerCheckCommThreadTimer();
            WaitPromptForm->TimerCommCheckTimer();
            // The poll stops once the prompt has closed. deleteLater is used because the poll is
            // inside its own timer slot.
            if (!WaitPromptForm->isVisible()) {
                poll->stop();
                poll->deleteLater();
            }
        });
        poll->start();
    };
    for (const Case& c : cases) {
        // Leaving for Reports and entering Online again opens a fresh link for each case.
        form->ActivatePage(form->Reports);
        EnterOnline();
        ASSERT_NE(form->gateway().commThread, nullptr) << c.what;
        c.click(form);
        // Each case must end on the Setup tab with the link's thread and port handle closed.
        EXPECT_EQ(form->PageControl1->currentWidget(), form->Setup) << c.what;
        EXPECT_EQ(form->gateway().commThread, nullptr) << c.what;
        EXPECT_EQ(form->gateway().comPortHandle, nullptr) << c.what;
        // The active systems are back to the setup's systems.
        EXPECT_EQ(form->model().activeSystems, form->model().systems) << c.what;
        // 600 ms of events lets any queued handler run, and the link must still be closed after
        // them.
        PumpFor(600);
        EXPECT_EQ(form->gateway().commThread, nullptr) << c.what;
    }
}

// Two systems behind a Black Box on one port: after the user picks system B, the link speaks to B
// alone, and A's live copy is left as it was read.
TEST_F(OnlinePage, ChangingTheSystemAddressesTheNewSystemOnly)
{
    Setup(9);
    // System B shares the port with A: address 2 against A's 1, and a five-button POD at node 2.
    form->model().numberOfCCPs = 2;
    form->model().systems[0].blackBoxAddress = 1;
    SystemRecord& b = form->model().systems[1];
    std::strcpy(b.name, "Patio Bar");
    b.comPort = 3;
    b.baudRate = 2400;
    b.blackBoxAddress = 2;
    for (auto& slot : b.nodeSlots)
        slot.type = kNodeEmpty;
    b.nodeSlots[1].type = kNodePod;
    b.nodeSlots[kControllerIndex].type = kNodeController;
    b.nodes[1].outputCount = 5;
    ASSERT_EQ(form->tables().SaveSystems(), 0);
    // Only B's node status is saved here; Setup already saved A's.
    ASSERT_EQ(form->tables().SaveNodeStatus(1), 0);
    // "system" starts the emulator's second system, matching B.
    Start(QString(kScenario).arg(9) + "system\nnode 2 pod outputs=5\n");
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    ASSERT_EQ(form->model().liveSystems[0].nodeSlots[kPod].type, kNodePod);

    // Only traffic after this mark is checked.
    const qsizetype mark = emu.Transcript().size();
    form->onlinePage().ComboBoxOnlineSystem->setCurrentIndex(1);
    // Setting the index alone does not switch; the handler runs as it does for the user's choice.
    form->onlinePage().ComboBoxOnlineSystemChange();
    const QString after = emu.Transcript().mid(mark);
    EXPECT_EQ(form->model().currentSystem, 1);
    ASSERT_NE(form->gateway().commThread, nullptr);
    EXPECT_TRUE(after.contains("\\t1")) << after.toStdString();
    EXPECT_FALSE(after.contains("\\t0")) << after.toStdString();
    // The test marks "R11,2," as node 3's traffic. None may follow the switch, while node 2 of B
    // must be read.
    EXPECT_EQ(after.count("R11,2,"), 0) << "node 3 is system A's";
    EXPECT_GT(after.count("R11,1,72,1,8"), 0) << "node 2 of system B is read";
    EXPECT_EQ(form->model().liveSystems[1].nodeSlots[1].type, kNodePod);
    EXPECT_EQ(form->model().liveSystems[1].nodes[1].outputCount, 5);
    // A's live copy still shows its POD as it was read before the switch.
    EXPECT_EQ(form->model().liveSystems[0].nodeSlots[kPod].type, kNodePod) << "system A's live copy is kept";
    Grid* pods = form->onlineStatusPanel().StringGridPODStatus;
    EXPECT_GT(RowOfNode(pods, 1), 0);
    // The status grid now lists B's node 2 and no longer A's node 3, and the controller row names
    // system B.
    EXPECT_EQ(RowOfNode(pods, kPod), -1);
    EXPECT_EQ(form->onlineStatusPanel().StringGridCCPStatus->Cells(1, 1), "System B");
}

} // namespace

namespace {
// A Cancel the user chose is said as such, and Read Data reads again afterwards, every time.
TEST_F(OnlinePage, ReadDataWorksAfterACancel)
{
    Setup(9);
    Start(QString(kScenario).arg(9));
    EnterOnline();
    ASSERT_NE(form->gateway().commThread, nullptr);
    ASSERT_EQ(form->onlineStatusPanel().StringGridPODStatus->Cells(1, RowOfNode(form->onlineStatusPanel().StringGridPODStatus, kPod)), "Bar");
    // Two rounds, each a cancelled read followed by two reads that must still work.
    for (int round = 0; round < 2; ++round) {
        cancelNextPrompt = true;
        form->onlinePage().ButtonOnlineReadClick();
        // A Cancel the user chose is reported as "Cancelled" in the status panel.
        EXPECT_EQ(form->StatusPanelText(1), "Cancelled") << round;
        for (int again = 0; again < 2; ++again) {
            // Counted before each click; a higher count after it shows the read sent requests.
            const int reads = Lines("R");
            form->onlinePage().ButtonOnlineReadClick();
            EXPECT_GT(Lines("R"), reads) << round << again;
            // After each read the PLU view stays enabled, and node 3's row comes back with 9
            // buttons.
            EXPECT_TRUE(form->onlinePage().ButtonOnlinePLUs->isEnabled()) << round << again;
            EXPECT_EQ(form->model().liveSystems[0].nodeSlots[kPod].type, kNodePod) << round << again;
            Grid* pods = form->onlineStatusPanel().StringGridPODStatus;
            const int row = RowOfNode(pods, kPod);
            ASSERT_GT(row, 0) << round << again;
            EXPECT_EQ(pods->Cells(2, row), "9") << round << again;
        }
    }
}

// The link indicator tells the truth on every tab: ONLINE exactly while the link is open. The
// Help tab leaves the Online page current, and its link open; every other tab closes it.
TEST_F(OnlinePage, TheLinkIndicatorShowsTheLinkOnEveryTab)
{
    Setup(9);
    Start(QString(kScenario).arg(9));
    // Each pass enters Online again, waits for ONLINE, then leaves for one tab; Help comes first.
    for (QWidget* tab : {form->Help, form->Tools, form->Reports, form->Calibration, form->Setup}) {
        EnterOnline();
        // The indicator changes through events, so the test pumps until it reads ONLINE.
        PumpUntil([this] { return form->StatusPanelText(0) == "ONLINE"; });
        ASSERT_NE(form->gateway().commThread, nullptr);
        ASSERT_EQ(form->StatusPanelText(0), "ONLINE");
        form->PageControl1->setCurrentWidget(tab);
        // Only Help keeps the link open, and the indicator must say ONLINE exactly while a thread
        // is open.
        const bool open = form->gateway().commThread != nullptr;
        EXPECT_EQ(open, tab == form->Help) << tab->objectName().toStdString();
        EXPECT_EQ(form->StatusPanelText(0), open ? "ONLINE" : "OFFLINE") << tab->objectName().toStdString();
    }
}
} // namespace
