// Live Data Mode and the Import PODs panel against the controller emulator: cells and PLU
// settings edited and sent to the POD at once, and PODs imported into the setup, with a
// failure part-way. Dialogs and boxes answer through the seam.
#include "tests/link/ui/BulkDialogs.h"
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/ButtonRangeUnit.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/SelectNodesUnit.h"
#include "platform/ui/Panel.h"
#include "store/TableLock.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The k-constants are zero-based indices into nodeSlots and nodes, while the node number shown to
// the user and sent on the link is one more. For example, kPod 2 is listed as "Node #3", and
// kPatio 4 appears as "5 POD: POD" in the nodes grid.
constexpr int kPop = 1;   // node 2
constexpr int kPod = 2;   // node 3: four buttons, the second a cocktail
constexpr int kPatio = 4; // node 5: two buttons
constexpr int kBack = 6;  // node 7: valve connects that name no POP

// The emulator scenario handed to Start. The live values the tests expect back come from these
// lines, such as 100 in row 1 of the first pour-times grid and PLU 501 for node 3's first button.
// Node 7 is listed with no valve or pour lines of its own.
const char* const kScenario = "node 2 pop outputs=4\n"
                              "node 3 pod outputs=4\n"
                              "valve 3 1 1 0 1 0\n"
                              "valve 3 2 1 0 1 0\n"
                              "valve 3 2 2 2 1 2\n"
                              "valve 3 3 1 2 1 2\n"
                              "valve 3 4 1 255 1 3\n"
                              "pour 3 1 1 100 200 300\n"
                              "pour 3 2 1 110 0 0\n"
                              "pour 3 3 1 120 0 0\n"
                              "pour 3 4 1 130 0 0\n"
                              "plu 3 1 501 1\n"
                              "plu 3 2 502 2\n"
                              "offsets 3 10 20 30 40\n"
                              "node 5 pod outputs=2\n"
                              "valve 5 1 1 170 1 0\n"
                              "valve 5 2 1 1 1 1\n"
                              "pour 5 1 1 150 0 0\n"
                              "pour 5 2 1 160 0 0\n"
                              "node 7 pod outputs=2\n";

// Builds the system A setup in the tables and in memory before each test. It answers the
// select-nodes and button-range dialogs through answerDialog. Its helpers open the link, switch
// Live Data Mode, type into grid cells and read POD data back into the live copy.
class LiveEditsAndImports : public MainWindowOnEmulator {
protected:
    // Pairs of system index and node index that the select-nodes dialog ticks when a test presses
    // an import button. The dialog's prompt and its listed rows are written into the next two
    // fields for the test to check.
    std::vector<std::pair<int, int>> tick;
    QString prompt;
    QStringList listed;

    void SetUp() override
    {
        MainWindowOnEmulator::SetUp();
        // The select-nodes form is answered as a user who ticks the pairs in tick. The button
        // range form is accepted, and any other dialog is rejected; LiveEditsOnAFaultyLine
        // replaces this answer with its own.
        answerDialog = [this](QDialog* d) {
            if (d == SelectNodesForm)
                return AnswerSelectNodesAsUser(tick, prompt, listed);
            return int(d == ButtonRangeForm ? QDialog::Accepted : QDialog::Rejected);
        };
        // This runs after the base SetUp because the form it fills must already exist.
        SetUpSystem();
    }

    // Marks one slot as a POD with a name and a button count, and hangs it on the POP.
    // connectedPop takes the node number, so kPop + 1 is 2, not the index 1.
    void Pod(int node, const char* name, int buttons)
    {
        SystemRecord& a = form->model().systems[0];
        a.nodeSlots[node].type = kNodePod;
        std::strcpy(a.nodes[node].name, name);
        a.nodes[node].outputCount = buttons;
        a.nodes[node].connectedPop = kPop + 1;
    }

    // System A: a POP, the POD "Bar" (two brands, a cocktail of both, a third brand), "Patio"
    // and "Back" of two brands each; one pour style; nothing calibrated.
    void SetUpSystem()
    {
        // One CCP, whose first system record is filled in below.
        form->model().numberOfCCPs = 1;
        SystemRecord& a = form->model().systems[0];
        std::strcpy(a.name, "Main Bar");
        a.comPort = 3;
        a.baudRate = 2400;
        // Every slot is emptied first, so only the POP, the controller and the three PODs set
        // below are in use.
        for (auto& slot : a.nodeSlots)
            slot.type = kNodeEmpty;
        a.nodeSlots[kPop].type = kNodePop;
        a.nodeSlots[kControllerIndex].type = kNodeController;
        std::strcpy(a.nodes[kPop].name, "Pumps");
        a.nodes[kPop].outputCount = 4;
        a.nodes[kPop].firstNullPump = 5;
        Pod(kPod, "Bar", 4);
        Pod(kPatio, "Patio", 2);
        Pod(kBack, "Back", 2);
        // Every base pour time starts at -1, meaning no base. Later checks expect -1 to remain
        // wherever no base was taken, such as a cocktail, a failed write or a button the POD
        // lacks.
        for (auto& s : form->model().basePourTimes)
            for (auto& n : s)
                for (int32_t& b : n)
                    b = -1;
        PourStyleRecord style;
        style.id = 1;
        std::strcpy(style.name, "Shot");
        style.amounts[0] = 44;
        // The style is saved and then loaded again, so the in-memory styles are the ones read from
        // the file.
        ASSERT_EQ(form->tables().SavePourStyles(&style, 1), 0);
        ASSERT_EQ(form->tables().LoadPourStyles(), 0);
        // Bar has three brands on solenoids 1 to 3. Button 2 holds no valve: it is the recipe
        // button with pour style -1, and the recipe saved below mixes buttons 1 and 3.
        ButtonRecord bar[4] = {{.number = 1, .solenoid = 1, .pump = 1, .pourStyle = 1},
                               {.number = 2, .recipe = 1, .pourStyle = -1},
                               {.number = 3, .solenoid = 2, .pump = 2, .pourStyle = 1},
                               {.number = 4, .solenoid = 3, .pump = 3, .pourStyle = 1}};
        // "Old name" lets the import tests tell a replaced button table (blank name) from a kept
        // one.
        std::strcpy(bar[0].name, "Old name");
        ASSERT_EQ(form->tables().SaveButtons(0, kPod, bar, 4), 0);
        RecipeRecord mix;
        mix.id = 1;
        std::strcpy(mix.name, "Mix");
        mix.ingredientButtons[0] = 1;
        mix.ingredientButtons[1] = 3;
        ASSERT_EQ(form->tables().SaveRecipes(0, kPod, &mix, 1), 0);
        // Patio and Back get the same two buttons. "Kept" with pump 4 is what a failed import must
        // leave on Patio.
        ButtonRecord two[2] = {{.number = 1, .solenoid = 1, .pump = 4, .pourStyle = 1},
                               {.number = 2, .solenoid = 2, .pump = 2, .pourStyle = 1}};
        std::strcpy(two[0].name, "Kept");
        ASSERT_EQ(form->tables().SaveButtons(0, kPatio, two, 2), 0);
        ASSERT_EQ(form->tables().SaveButtons(0, kBack, two, 2), 0);
        // Systems and node status are written to the files, then system 0's node arrays are loaded
        // back from them. This way memory and files agree before the link starts.
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
        form->model().currentSystem = 0;
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
    }

    // Showing the Online page opens the link, so commThread must be non-null afterwards. The POD
    // first selected must be Bar at index 2.
    void StartOnline()
    {
        Start(kScenario);
        form->PageControl1->setCurrentWidget(form->Online);
        ASSERT_NE(form->gateway().commThread, nullptr);
        ASSERT_EQ(form->model().selectedPod, kPod);
    }

    // The answer is queued before the click because checking the box asks a question through the
    // seam. Unchecking asks nothing, as the first test shows by the unchanged count of boxes.
    void SwitchLiveDataMode(int answer)
    {
        DialogSeam::QueueAnswer(answer);
        form->onlinePage().CheckBoxLiveDataOnly->click();
    }

    // As a user: the cell's editor opened, the text typed over, and the editor left; false
    // when the cell did not open.
    bool TypeIntoCell(Grid* g, int col, int row, const QString& text)
    {
        // EditCell only opens an editor in a cell that may be edited. A missing line-edit index
        // widget is therefore how a refused cell shows, and then nothing is committed.
        g->SetCurrentCell(col, row);
        g->EditCell(col, row);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, col)));
        if (!editor)
            return false;
        editor->setText(text);
        EXPECT_TRUE(g->CommitEditor());
        // After the commit, events are pumped until neither an edit grid nor a queued edit is
        // pending, so the write to the POD has been handled before the caller checks it.
        PumpUntil([this] { return !form->onlineDataViews().pendingEditGrid && !form->onlineDataViews().pendingEditQueued; });
        return true;
    }

    // The live copy of system 0's node, filled by reads over the link. It is kept apart from
    // model().systems, which holds the setup.
    NodeRecord& Live(int node) { return form->model().liveSystems[0].nodes[node]; }

    // What the POD holds now, read over the open link into the live copy.
    void ReadBack(uint32_t op, int node = kPod, int count = 4)
    {
        // A failing read stops the calling test at this assertion. Callers first overwrite a live
        // field, so a value that comes back can only have been read from the POD.
        ASSERT_EQ(form->gateway().RunCommOperation(0, node, 0, count, op, 0, nullptr), 0);
    }
};

TEST_F(LiveEditsAndImports, LiveDataModeOnAndOff)
{
    ShowAt1024x768();
    SetUpSystem();
    StartOnline();
    form->onlinePage().ButtonOnlinePourTimesClick();
    form->onlinePage().ButtonOnlineReadClick();
    Grid* g = form->onlineDataViews().AdvStringGridOnlinePourTimes1;
    // This is a read with the mode off, so the cell holds the POD's 100, yet TypeIntoCell must
    // find no editor.
    ASSERT_EQ(g->Cells(3, 1), "100");
    EXPECT_FALSE(TypeIntoCell(g, 3, 1, "5")) << "no cell is editable while the mode is off";

    // Answering No to the question leaves the box unchecked and liveDataMode at 0. The sync
    // buttons and the station information group stay visible.
    SwitchLiveDataMode(mrNo);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Are you sure?");
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "When in Live Data Mode you will be making changes to the online system directly.  The database will not "
              "be used at all and will no longer match the actual system data!\r\n\r\nIt is advised that you only make "
              "changes to systems that do not have databases setup.\r\n\r\nAre you sure you would like to change into "
              "Live Data Mode?");
    EXPECT_FALSE(form->onlinePage().CheckBoxLiveDataOnly->isChecked());
    EXPECT_EQ(form->onlinePage().liveDataMode, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{form->onlineStatusPanel().ButtonOnlineSyncStatus, form->onlineDataViews().ButtonOnlineSyncPLUs,
                                                      form->onlineDataViews().ButtonOnlineSyncValveConnects,
                                                      form->writeToPODsPanel().GroupBoxStationInformation})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();

    // The PLU settings become writable once a PLU view has been read.
    form->onlinePage().ButtonOnlinePLUsClick();
    form->onlinePage().ButtonOnlineReadClick();
    // The PLU view has been read, but the offset stays read-only until the mode is on.
    EXPECT_TRUE(form->onlineDataViews().EditOnlinePLUPS1Offset->isReadOnly());
    SwitchLiveDataMode(mrYes);
    EXPECT_EQ(form->onlinePage().liveDataMode, 1);
    // With the mode on, the three views' messages, the three sync buttons and the station
    // information group are all hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{
             form->onlineDataViews().StaticTextOnlinePLUMessage, form->onlineDataViews().StaticTextOnlinePourTimesMessage,
             form->onlineDataViews().StaticTextOnlineValveConnectsMessage, form->onlineStatusPanel().ButtonOnlineSyncStatus, form->onlineDataViews().ButtonOnlineSyncPLUs,
             form->onlineDataViews().ButtonOnlineSyncValveConnects, form->writeToPODsPanel().GroupBoxStationInformation})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(form->onlineDataViews().EditOnlinePLUPS1Offset->isReadOnly());

    // Rows past the POD's buttons are silver and stay shut.
    form->onlinePage().ButtonOnlinePourTimesClick();
    form->onlinePage().ButtonOnlineReadClick();
    // The second pour-times grid's row 1 lies past Bar's four buttons. It is painted 192,192,192
    // and opens no editor, even in Live Data Mode.
    EXPECT_EQ(form->onlineDataViews().AdvStringGridOnlinePourTimes2->ColorsOf(3, 1).background, QColor(192, 192, 192));
    EXPECT_FALSE(TypeIntoCell(form->onlineDataViews().AdvStringGridOnlinePourTimes2, 3, 1, "5"));
    EXPECT_FALSE(TypeIntoCell(g, 2, 1, "5")) << "the ingredients column";

    // The current cell of the focused grid is sky blue in an editable column only.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    g->setFocus();
    ASSERT_TRUE(g->SetCurrentCell(4, 1));
    ASSERT_TRUE(g->hasFocus());
    // Column 4 of the current row is sky blue (166,202,240). Column 3 in the same row is not,
    // since only the current cell is painted. Once focus moves to the Read button, the current
    // cell loses the colour too.
    EXPECT_EQ(g->ColorsOf(4, 1).background, QColor(166, 202, 240));
    EXPECT_NE(g->ColorsOf(3, 1).background, QColor(166, 202, 240));
    form->onlinePage().ButtonOnlineRead->setFocus();
    EXPECT_NE(g->ColorsOf(4, 1).background, QColor(166, 202, 240)) << "only while the grid has the focus";

    form->onlinePage().CheckBoxLiveDataOnly->click(); // unchecking asks nothing
    // The count stays at 2, the No and the Yes questions, which shows that unchecking showed no
    // box. The PLU offset goes back to read-only, and cells stop opening.
    EXPECT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(form->onlinePage().liveDataMode, 0);
    EXPECT_TRUE(form->onlineDataViews().EditOnlinePLUPS1Offset->isReadOnly());
    EXPECT_FALSE(form->onlineDataViews().ButtonOnlineSyncPLUs->isHidden());
    EXPECT_FALSE(form->writeToPODsPanel().GroupBoxStationInformation->isHidden());
    EXPECT_FALSE(TypeIntoCell(g, 3, 1, "5"));
}

TEST_F(LiveEditsAndImports, PourTimeAndValveEditsReachThePod)
{
    StartOnline();
    SwitchLiveDataMode(mrYes);
    form->onlinePage().ButtonOnlinePourTimesClick();
    form->onlinePage().ButtonOnlineReadClick();
    Grid* g = form->onlineDataViews().AdvStringGridOnlinePourTimes1;
    // Before typing, the test checks the objects behind the first grid's columns 0 and 2 in rows 1
    // and 8. This pins down which button each edited row belongs to.
    ASSERT_EQ(g->Objects(0, 1), 1);
    ASSERT_EQ(g->Objects(2, 1), 1);

    // PS2 of button 1, item A: written, and the brand's base becomes its live PS1 time.
    ASSERT_TRUE(TypeIntoCell(g, 4, 1, "0150"));
    // "0150" is sent as 150 and shown without the leading zero. Bar's first base then takes 100,
    // the brand's live PS1 time, not the 150 typed into PS2.
    EXPECT_EQ(g->Cells(4, 1), "150");
    EXPECT_EQ(form->model().basePourTimes[0][kPod][0], 100);
    // A cocktail's item C: "12x" is 0, and the cocktail gets no base.
    ASSERT_EQ(g->Objects(0, 8), 2);
    ASSERT_EQ(g->Objects(2, 8), 3);
    ASSERT_TRUE(TypeIntoCell(g, 3, 8, "12x"));
    // The unparsable "12x" is taken as 0. Because the row belongs to the cocktail, basePourTimes
    // for button 2 stays -1.
    EXPECT_EQ(g->Cells(3, 8), "0");
    EXPECT_EQ(form->model().basePourTimes[0][kPod][1], -1);
    // Out of range: refused, the cell shows the live value, nothing is sent.
    ASSERT_TRUE(TypeIntoCell(g, 3, 1, "70000"));
    // 70000 is refused: the cell shows the live 100 again, and the live PS1 value is unchanged.
    EXPECT_EQ(g->Cells(3, 1), "100");
    EXPECT_EQ(Live(kPod).pourTimes[0][0][0], 100);

    // PS2 is zeroed in the live copy, so 150 after the read-back can only come from the POD. PS1
    // must still read 100 there, since the refused edit was never sent.
    Live(kPod).pourTimes[0][0][1] = 0;
    ReadBack(commOpReadPourTimes);
    EXPECT_EQ(Live(kPod).pourTimes[0][0][1], 150);
    EXPECT_EQ(Live(kPod).pourTimes[0][0][0], 100);

    // AIR 0 is no air valve: stored and sent as none.
    form->onlinePage().ButtonOnlineValveConnectsClick();
    form->onlinePage().ButtonOnlineReadClick();
    Grid* v = form->onlineDataViews().AdvStringGridOnlineValveConnects1;
    // The grid shows LIQ as 1 for a stored liquidValve of 0, as the read-back below shows. Typing
    // AIR 0 stores airValve as -1.
    ASSERT_EQ(v->Cells(4, 1), "1");
    ASSERT_TRUE(TypeIntoCell(v, 4, 1, "0"));
    EXPECT_EQ(Live(kPod).valveConnects[0][0].airValve, -1);
    ASSERT_TRUE(TypeIntoCell(v, 6, 1, "257"));
    EXPECT_EQ(v->Cells(6, 1), "1") << "LIQ 257 is refused";
    // airValve is set to 5 locally, so the -1 after the read-back must be the POD's own value.
    // liquidValve 0 there shows the refused 257 never reached the POD.
    Live(kPod).valveConnects[0][0].airValve = 5;
    ReadBack(commOpReadValveConnects);
    EXPECT_EQ(Live(kPod).valveConnects[0][0].airValve, -1);
    EXPECT_EQ(Live(kPod).valveConnects[0][0].liquidValve, 0);
    // Neither the refused values nor the writes raised a box; the only one shown is the mode
    // question.
    EXPECT_TRUE(DialogSeam::Shown().size() == 1u) << "only the mode's question";
}

TEST_F(LiveEditsAndImports, PluEditsAndAnOffsetLeftByATabChange)
{
    StartOnline();
    SwitchLiveDataMode(mrYes);
    form->onlinePage().ButtonOnlinePLUsClick();
    form->onlinePage().ButtonOnlineReadClick();
    Grid* g = form->onlineDataViews().AdvStringGridOnlinePLU1;
    // 501 is the PLU the scenario gives Bar's first button. After 777 is sent, the PS2 offset edit
    // still shows the POD's 20.
    ASSERT_EQ(g->Cells(2, 1), "501");
    ASSERT_TRUE(TypeIntoCell(g, 2, 1, "777"));
    EXPECT_EQ(form->onlineDataViews().EditOnlinePLUPS2Offset->text(), "20");

    // Typed, and the tab left at once: the write goes out before the link closes.
    QLineEdit* e = form->onlineDataViews().EditOnlinePLUPS2Offset;
    e->selectAll();
    QTest::keyClicks(e, "55");
    ASSERT_TRUE(e->isModified());
    // Leaving the Online tab closes the link, with the offset edit still modified. The write must
    // still reach the POD: the live offset is 55 and its request appears exactly once.
    form->PageControl1->setCurrentWidget(form->Setup);
    EXPECT_EQ(form->gateway().commThread, nullptr);
    EXPECT_EQ(Live(kPod).pluOffsets.ps2Offset, 55);
    EXPECT_EQ(Lines("R26,2,0,,1,1,55"), 1);

    form->PageControl1->setCurrentWidget(form->Online);
    ASSERT_NE(form->gateway().commThread, nullptr);
    // Both fields are zeroed before the read-back. The values the POD returns then prove that the
    // offset 55 and the PLU 777 were both written, while PS1 stays 10 and the sub-offset stays 1.
    Live(kPod).pluOffsets.ps2Offset = 0;
    Live(kPod).pluTable[0].basePlu = 0;
    ReadBack(commOpReadPLUs);
    EXPECT_EQ(Live(kPod).pluOffsets.ps2Offset, 55);
    EXPECT_EQ(Live(kPod).pluOffsets.ps1Offset, 10);
    EXPECT_EQ(Live(kPod).pluTable[0].basePlu, 777);
    EXPECT_EQ(Live(kPod).pluTable[0].subOffset, 1);
}

// The PLU settings read, Live Data Mode on, and "55" typed into the PS2 offset and left by
// changing the tab: the link closes with the write still to go.
class LiveEditsOnAFaultyLine : public LiveEditsAndImports {
protected:
    // Counts how many times the comm-error form was shown. Each showing is accepted.
    int commErrorsShown = 0;

    void StartWith(const QStringList& faults)
    {
        answerDialog = [this](QDialog* d) {
            if (d == CommErrorForm) {
                ++commErrorsShown;
                return int(QDialog::Accepted); // "Ignore and continue"
            }
            return int(QDialog::Rejected);
        };
        Start(kScenario, faults);
        form->PageControl1->setCurrentWidget(form->Online);
        ASSERT_NE(form->gateway().commThread, nullptr);
        SwitchLiveDataMode(mrYes);
    }
    // After the tab change, the link must already be closed. What the closing did with the pending
    // offset is left for each test to check.
    void LeaveAnOffsetEdit()
    {
        form->onlinePage().ButtonOnlinePLUsClick();
        form->onlinePage().ButtonOnlineReadClick();
        ASSERT_EQ(form->onlineDataViews().EditOnlinePLUPS2Offset->text(), "20");
        QLineEdit* e = form->onlineDataViews().EditOnlinePLUPS2Offset;
        e->selectAll();
        QTest::keyClicks(e, "55");
        form->PageControl1->setCurrentWidget(form->Setup);
        EXPECT_EQ(form->gateway().commThread, nullptr);
    }
};

TEST_F(LiveEditsOnAFaultyLine, APendingOffsetIsGivenTheTimeItNeeds)
{
    // The setting line's first two answers come past the silence limit: its third try is taken,
    // some five seconds on.
    StartWith({"--delay", "1500", "--delay-replies", "2", "--delay-only", "R26"});
    LeaveAnOffsetEdit();
    // With the first two replies late, the write request appears three times. The third try
    // succeeds without a comm-error form or any box beyond the mode question. The read-back shows
    // 55 on the POD.
    EXPECT_EQ(Lines("R26,2,0,,1,1,55"), 3);
    EXPECT_EQ(DialogSeam::Shown().size(), 1u) << "the mode's question only";
    EXPECT_EQ(commErrorsShown, 0);
    form->PageControl1->setCurrentWidget(form->Online);
    ASSERT_NE(form->gateway().commThread, nullptr);
    Live(kPod).pluOffsets.ps2Offset = 0;
    ReadBack(commOpReadPLUs);
    EXPECT_EQ(Live(kPod).pluOffsets.ps2Offset, 55);
}

TEST_F(LiveEditsOnAFaultyLine, AnOffsetThatCannotBeSentIsToldInABox)
{
    StartWith({"--refuse-headers", "100"});
    // The OK is queued for the "Change not sent" box that the refused write raises while the link
    // closes.
    DialogSeam::QueueAnswer(mrOk);
    LeaveAnOffsetEdit();
    // Every header is refused. The write is tried five times, then reported once in a box that
    // names system A, POD #3 and the failed PLU offset write.
    EXPECT_EQ(Lines("R26,2,0,,1,1,55"), 5);
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "Change not sent");
    EXPECT_EQ(DialogSeam::Shown()[1].text,
              "A change made in Live Data Mode could not be sent to POD #3 of System A before the link was closed: "
              "the POD keeps its old value.\r\n\r\nError: Failed while writing PLU offset for node #3. (1)");
    // Until the link check has had a turn since the box (or is stopped): its handler runs before
    // the spy counts the tick, so a report of its own is in by then.
    QTimer* check = form->gateway().TimerCheckCommThread;
    QSignalSpy ticks(check, &QTimer::timeout);
    // The loop waits until the link-check timer has either stopped or fired once. Only then can
    // the check be sure to add no comm-error report of its own.
    PumpUntil([&] { return !check->isActive() || ticks.count() > 0; });
    ASSERT_TRUE(!check->isActive() || ticks.count() > 0);
    EXPECT_EQ(commErrorsShown, 0) << "one report, not a second from the link check";
}

TEST_F(LiveEditsOnAFaultyLine, ACellWriteThatFailsIsReportedAndTakesNoBase)
{
    StartWith({"--refuse-headers", "100"});
    form->onlinePage().ButtonOnlinePourTimesClick();
    form->onlinePage().ButtonOnlineReadClick();
    Grid* g = form->onlineDataViews().AdvStringGridOnlinePourTimes1;
    ASSERT_EQ(g->Cells(3, 1), "100");
    ASSERT_TRUE(TypeIntoCell(g, 3, 1, "150"));
    // The wait ends only when the error form has been shown and the reopened link's thread reports
    // ready. The read-back below needs that open link.
    PumpUntil([this] { return commErrorsShown > 0 && form->gateway().commThread && form->gateway().commThread->ready.load(); });
    EXPECT_EQ(commErrorsShown, 1);
    EXPECT_EQ(CommErrorForm->StaticTextErrorMessage->text(),
              "Error: Failed while writing pour time for node #3, button #1. (1)");
    EXPECT_EQ(CommErrorForm->StaticTextErrorCode->text(), "Error Code: 50");
    // Five refused headers lead to one comm-error form with code 50. Bar's first base stays -1,
    // because a base is only taken from a write that went through.
    EXPECT_EQ(Lines("R27,2,81,224,2"), 5) << "five headers, each refused";
    EXPECT_EQ(form->model().basePourTimes[0][kPod][0], -1) << "a write that failed gives no base";
    ASSERT_NE(form->gateway().commThread, nullptr) << "open again after \"Ignore and continue\"";
    ReadBack(commOpReadPourTimes);
    EXPECT_EQ(Live(kPod).pourTimes[0][0][0], 100) << "the POD kept its value";
}

TEST_F(LiveEditsAndImports, ImportValveConnectsAndPlusOfTwoPods)
{
    StartOnline();
    // Opens the Import PODs panel. With "PLUs too" ticked, the prompt, the box caption and the
    // status text all speak of PLUs as well.
    form->onlinePage().ButtonOnlineReadFromPODsClick();
    EXPECT_EQ(form->model().currentPage, kOnlineReadFromPODs);
    form->importPODsPanel().CheckBoxPLUsToo->setChecked(true);
    tick = {{0, kPod}, {0, kPatio}, {0, kBack}};
    // The OK answers the summary box. Its text notes only POD #7, whose setup POP was kept, while
    // the status line counts all three PODs.
    DialogSeam::QueueAnswer(mrOk);
    form->importPODsPanel().ButtonReadValveConnectsFromPOD->click();
    EXPECT_EQ(prompt, "Please select the nodes you would like to import valve connections and PLUs from.");
    EXPECT_EQ(listed, QStringList({"System A|Node #3|POD: Bar", "System A|Node #5|POD: Patio", "System A|Node #7|POD: Back"}));
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Import Valve Connects");
    EXPECT_EQ(DialogSeam::Shown()[0].text, "System A, POD #7: imported; no valve connect is in use, so it keeps the "
                                           "connected POP of the setup (node 2).");
    EXPECT_EQ(form->StatusPanelText(1), "Valve connects and PLUs imported from 3 PODs.")
        << "the box notes one POD; every POD was imported";
    ASSERT_NE(form->gateway().commThread, nullptr);
    // The link stays open after the import, and Bar is still the selected POD.
    EXPECT_EQ(form->model().selectedPod, kPod);

    // The tables in memory are the ones loaded again from the new files.
    EXPECT_EQ(RecordText(form->model().systems[0].nodes[kPod].name), "POD");
    EXPECT_EQ(form->model().systems[0].nodes[kPod].connectedPop, kPop + 1);
    ASSERT_EQ(form->tables().buttonCount[kPod], 4);
    const ButtonRecord* b = form->tables().buttons[kPod].data();
    EXPECT_EQ(RecordText(b[0].name), "");
    EXPECT_EQ(b[0].pump, 1);
    EXPECT_EQ(b[0].solenoid, 1);
    EXPECT_EQ(b[0].basePlu, 501);
    EXPECT_EQ(b[1].pourStyle, -1);
    EXPECT_EQ(b[1].basePlu, 502);
    // Bar's fourth button comes in on NULL pump 1 and solenoid 4.
    EXPECT_EQ(b[3].nullPump, 1);
    EXPECT_EQ(b[3].pump, 1);
    EXPECT_EQ(b[3].solenoid, 4);
    ASSERT_EQ(form->tables().recipeCount[kPod], 1);
    // The imported recipe is named "Cocktail #1" and mixes buttons 1 and 3. Unused ingredient
    // slots hold -1.
    EXPECT_EQ(RecordText(form->tables().recipes[kPod][0].name), "Cocktail #1");
    EXPECT_EQ(form->tables().recipes[kPod][0].ingredientButtons[0], 1);
    EXPECT_EQ(form->tables().recipes[kPod][0].ingredientButtons[1], 3);
    EXPECT_EQ(form->tables().recipes[kPod][0].ingredientButtons[2], -1);
    // The second POD numbers its NULL pumps on from the first.
    EXPECT_EQ(RecordText(form->model().systems[0].nodes[kPatio].name), "POD");
    ASSERT_EQ(form->tables().buttonCount[kPatio], 2);
    // Bar's NULL pump took 1, so Patio's first button takes NULL pump 2. Its second button is on
    // pump 2 as well.
    EXPECT_EQ(form->tables().buttons[kPatio][0].nullPump, 1);
    EXPECT_EQ(form->tables().buttons[kPatio][0].pump, 2);
    EXPECT_EQ(form->tables().buttons[kPatio][1].pump, 2);
    EXPECT_EQ(form->onlinePage().AdvStringGridOnlineNodes->Cells(0, kPatio), "5 POD: POD");
    // The POD with no valve connect in use is imported too, on the POP its setup named.
    EXPECT_EQ(RecordText(form->model().systems[0].nodes[kBack].name), "POD");
    EXPECT_EQ(form->model().systems[0].nodes[kBack].connectedPop, kPop + 1);
    ASSERT_EQ(form->tables().buttonCount[kBack], 2);
    // Back had no valve connect in use, so its buttons come in unused: pump 0 and no name. It
    // keeps POP node 2 from its setup.
    EXPECT_EQ(form->tables().buttons[kBack][0].pump, 0);
    EXPECT_EQ(RecordText(form->tables().buttons[kBack][0].name), "");

    // And so do the files.
    form->model().systems[0].nodes[kPod].name[0] = 0;
    ASSERT_EQ(form->tables().LoadSystems(), 0);
    EXPECT_EQ(RecordText(form->model().systems[0].nodes[kPod].name), "POD");
    EXPECT_EQ(form->model().systems[0].nodeSlots[kPatio].type, kNodePod);
}

TEST_F(LiveEditsAndImports, ImportedPodsHangOnThePopTheirValveConnectsName)
{
    // A POD on the POP at node 1 (its valve connects name POP 0), and one whose first button
    // is unassigned, its second on the POP at node 2. The setup has them the other way round.
    // On node 1's POP an all-zero button may be one on pump 1 and solenoid 1: the summary says so.
    SystemRecord& a = form->model().systems[0];
    // Slot 0 becomes a POP with four outputs, so node 1 exists. The setup hangs Bar on node 2 and
    // Patio on node 1, the opposite of what the emulator's valve connects will give.
    a.nodeSlots[0].type = kNodePop;
    a.nodes[0].outputCount = 4;
    a.nodes[kPod].connectedPop = kPop + 1;
    a.nodes[kPatio].connectedPop = 1;
    ASSERT_EQ(form->tables().SaveSystems(), 0);
    ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
    Start("node 1 pop outputs=4\nnode 2 pop outputs=4\n"
          "node 3 pod outputs=3\nvalve 3 2 1 2 0 1\nvalve 3 3 1 255 0 2\n"
          "node 5 pod outputs=2\nvalve 5 2 1 1 1 3\n");
    form->PageControl1->setCurrentWidget(form->Online);
    ASSERT_NE(form->gateway().commThread, nullptr);
    form->onlinePage().ButtonOnlineReadFromPODsClick();
    tick = {{0, kPod}, {0, kPatio}};
    DialogSeam::QueueAnswer(mrOk);
    form->importPODsPanel().ButtonReadValveConnectsFromPOD->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Import Valve Connects");
    EXPECT_EQ(DialogSeam::Shown()[0].text, "System A, POD #3: button 1 reads as unused; on the POP at node 1 a button "
                                           "on pump 1 and solenoid 1 looks the same. Check it on the Dispensers page.");
    EXPECT_EQ(form->StatusPanelText(1), "Valve connects imported from 2 PODs.");
    // Button 1 of node 3 stays pump 0 after the import. The summary can only warn that on node 1's
    // POP it may be a button on pump 1 and solenoid 1.
    EXPECT_EQ(form->tables().buttons[kPod][0].pump, 0) << "still read as unused: the memory cannot tell more";

    // After the import, Bar hangs on node 1 and Patio on node 2. Loading node status from the file
    // gives the same result, so the swap was saved.
    EXPECT_EQ(form->model().systems[0].nodes[kPod].connectedPop, 1);
    ASSERT_EQ(form->tables().buttonCount[kPod], 3);
    EXPECT_EQ(form->tables().buttons[kPod][1].pump, 3);
    EXPECT_EQ(form->tables().buttons[kPod][1].solenoid, 2);
    EXPECT_EQ(form->tables().buttons[kPod][2].nullPump, 1);
    EXPECT_EQ(form->tables().buttons[kPod][2].solenoid, 3);
    EXPECT_EQ(form->model().systems[0].nodes[kPatio].connectedPop, 2);
    EXPECT_EQ(form->tables().buttons[kPatio][1].pump, 2);
    EXPECT_EQ(form->tables().buttons[kPatio][1].solenoid, 4);
    ASSERT_EQ(form->tables().LoadNodeStatus(0), 0);
    EXPECT_EQ(form->model().systems[0].nodes[kPod].connectedPop, 1);
    EXPECT_EQ(form->model().systems[0].nodes[kPatio].connectedPop, 2);
}

TEST_F(LiveEditsAndImports, AFailurePartWayKeepsThatPodsSetupWhole)
{
    StartOnline();
    form->onlinePage().ButtonOnlineReadFromPODsClick();
    // Another opening holds the second POD's recipes: its new tables cannot be put in place.
    CustomerTables other(form->model());
    other.RegisterTables();
    other.SetDataDir(data.toStdString());
    TableFile held = other.OpenTableFile(other.DataFilePath(RecipesFileName(0, kPatio + 1)), 'w', kTableRecipes);
    ASSERT_TRUE(held);
    tick = {{0, kPod}, {0, kPatio}};
    DialogSeam::QueueAnswer(mrOk);
    form->importPODsPanel().ButtonReadValveConnectsFromPOD->click();
    other.CloseTableFile(held);
    // "PLUs too" is not ticked here, so the prompt speaks of valve connections only, and Bar's
    // imported first button carries PLU 0.
    EXPECT_EQ(prompt, "Please select the nodes you would like to import valve connections from.");
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "These PODs were not imported:\r\n\r\n"
              "System A, POD #5: its setup files could not be written; its old setup is kept.");
    // The status line counts the one POD imported and names the one that was not.
    EXPECT_EQ(form->StatusPanelText(1), "Valve connects imported from 1 POD; System A, POD #5 was not imported.");

    EXPECT_EQ(RecordText(form->model().systems[0].nodes[kPod].name), "POD");
    EXPECT_EQ(form->tables().buttons[kPod][0].basePlu, 0) << "no PLUs asked for";
    // Patio keeps everything from its setup: its name, the two buttons with "Kept" on pump 4, and
    // POP node 2. The reload from systems.db shows its file record is unchanged too.
    EXPECT_EQ(RecordText(form->model().systems[0].nodes[kPatio].name), "Patio");
    ASSERT_EQ(form->tables().buttonCount[kPatio], 2);
    EXPECT_EQ(RecordText(form->tables().buttons[kPatio][0].name), "Kept");
    EXPECT_EQ(form->tables().buttons[kPatio][0].pump, 4);
    EXPECT_EQ(form->model().systems[0].nodes[kPatio].connectedPop, kPop + 1);
    ASSERT_EQ(form->tables().LoadSystems(), 0);
    EXPECT_EQ(RecordText(form->model().systems[0].nodes[kPatio].name), "Patio");
}

TEST_F(LiveEditsAndImports, APodWhoseSystemsRecordCannotBeWrittenIsNotImported)
{
    StartOnline();
    form->onlinePage().ButtonOnlineReadFromPODsClick();
    const QString systems = data + "/systems.db";
    QFile file(systems);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Another program reads systems.db: no record of it can be written.
    const int held = OpenTableFd(QFile::encodeName(systems).toStdString(), TableOpen::Read);
    ASSERT_GE(held, 0);
    tick = {{0, kPod}};
    DialogSeam::QueueAnswer(mrOk);
    form->importPODsPanel().ButtonReadValveConnectsFromPOD->click();
    ::close(held);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "These PODs were not imported:\r\n\r\n"
                                           "System A, POD #3: systems.db could not be written; its old setup is kept.");
    // With no POD imported, the status line only names the failure.
    EXPECT_EQ(form->StatusPanelText(1), "System A, POD #3 was not imported.");

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // systems.db is byte for byte what it was before the import. Bar still shows "Bar", "Old name"
    // and its one recipe, while the pumps file for node 3 must still be present.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(QFile::exists(data + "/" + QString::fromStdString(PumpsFileName(0, kPod + 1))));
    EXPECT_EQ(RecordText(form->model().systems[0].nodes[kPod].name), "Bar");
    ASSERT_EQ(form->tables().buttonCount[kPod], 4);
    EXPECT_EQ(RecordText(form->tables().buttons[kPod][0].name), "Old name");
    EXPECT_EQ(form->tables().recipeCount[kPod], 1);
}

TEST_F(LiveEditsAndImports, ImportPourTimesOfTwoPods)
{
    StartOnline();
    form->onlinePage().ButtonOnlineReadFromPODsClick();
    tick = {{0, kPod}, {0, kPatio}};
    // No OK is queued: a pour-time import that succeeds shows no box, only the status line.
    form->importPODsPanel().ButtonReadPourTimesFromPOD->click();
    EXPECT_EQ(prompt, "Please select the nodes you would like to import pour times from.");
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_EQ(form->StatusPanelText(1), "Pour times imported from 2 PODs.");
    // Bar's bases are the POD's PS1 times for all four buttons, the cocktail's 110 included. Patio
    // has only two buttons, so its third and fourth stay -1.
    const int32_t want[2][4] = {{100, 110, 120, 130}, {150, 160, -1, -1}};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(form->model().basePourTimes[0][kPod][b], want[0][b]) << "cocktails too";
        EXPECT_EQ(form->model().basePourTimes[0][kPatio][b], want[1][b]);
    }
    // The base is zeroed in memory, so the 100 after LoadPourTimes must have come from the file.
    form->model().basePourTimes[0][kPod][0] = 0;
    ASSERT_EQ(form->tables().LoadPourTimes(), 0);
    EXPECT_EQ(form->model().basePourTimes[0][kPod][0], 100) << "saved in pour_times.db";
    // The image now follows the base: PS1 of an imported brand is the POD's own time.
    EXPECT_EQ(form->model().systems[0].nodes[kPod].pourTimes[0][0][0], 100);
}

TEST_F(LiveEditsAndImports, ImportPourTimesTakesOnlyTheButtonsThePodHas)
{
    // The setup gives "Patio" four buttons; the POD has two.
    ButtonRecord four[4] = {{.number = 1, .solenoid = 1, .pump = 4, .pourStyle = 1},
                            {.number = 2, .solenoid = 2, .pump = 2, .pourStyle = 1},
                            {.number = 3, .solenoid = 3, .pump = 3, .pourStyle = 1},
                            {.number = 4, .solenoid = 4, .pump = 1, .pourStyle = 1}};
    // Patio's setup is given four buttons, with bases 777 and 888 on the third and fourth. The POD
    // has only two, so the import must overwrite bases 1 and 2 and leave the other two alone.
    form->model().systems[0].nodes[kPatio].outputCount = 4;
    ASSERT_EQ(form->tables().SaveButtons(0, kPatio, four, 4), 0);
    ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
    EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
    form->model().basePourTimes[0][kPatio][2] = 777;
    form->model().basePourTimes[0][kPatio][3] = 888;
    StartOnline();
    form->onlinePage().ButtonOnlineReadFromPODsClick();
    tick = {{0, kPatio}};
    form->importPODsPanel().ButtonReadPourTimesFromPOD->click();
    EXPECT_TRUE(DialogSeam::Shown().empty());
    const int32_t want[4] = {150, 160, 777, 888};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(form->model().basePourTimes[0][kPatio][b], want[b]) << "button " << b + 1;
}

TEST_F(LiveEditsAndImports, ImportPanelFitsAndWaitsOutTheCustomerSupportView)
{
    ShowAt1024x768();
    SetUpSystem();
    StartOnline();
    form->onlinePage().ButtonOnlineReadFromPODsClick();
    QCoreApplication::processEvents();
    // At 1024 by 768 the import panel must fit the window. If CORVANE_IMPORT_SHOT names a path, a
    // picture of the window is saved there.
    ExpectFits(form->importPODsPanel().PanelOnlineReadFromPODs);
    if (const char* out = std::getenv("CORVANE_IMPORT_SHOT"))
        form->grab().toImage().save(QString(out));

    // The view type is changed while the Setup tab is showing. Coming back to Online in the
    // Customer Support view must then leave the link closed.
    form->PageControl1->setCurrentWidget(form->Setup);
    form->model().viewType = viewTypeCustomerSupport;
    form->PageControl1->setCurrentWidget(form->Online);
    EXPECT_EQ(form->gateway().commThread, nullptr);
    // Both import buttons are disabled, and their tooltips start with the Customer Support notice.
    for (QPushButton* b : {form->importPODsPanel().ButtonReadPourTimesFromPOD, form->importPODsPanel().ButtonReadValveConnectsFromPOD}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(b->toolTip().startsWith("Not available in the Customer Support view"));
    }
    tick = {{0, kPod}};
    // Calling the click handler directly, past the disabled button, still opens no select-nodes
    // dialog, so prompt stays empty.
    form->importPODsPanel().ButtonReadValveConnectsFromPODClick();
    EXPECT_TRUE(prompt.isEmpty());
}

} // namespace
