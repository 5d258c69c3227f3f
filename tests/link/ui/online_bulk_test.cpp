// The Online page's writes and clears against the controller emulator: the per-POD commands,
// the Write to PODs panel over two systems behind the Black Box, the node-selection dialog and
// the Customer Support view. Dialogs and boxes answer through the seam.
#include "tests/link/ui/MainWindowOnEmulator.h"
#include "tests/link/ui/BulkDialogs.h"
#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/ButtonRangeUnit.h"
#include "link/ui/CommErrorUnit.h"
#include "link/ui/SelectNodesUnit.h"
#include "link/ui/SynchronizeUnit.h"
#include "link/ui/WaitPromptUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Slot indices are 0-based, and the node number in the scenario strings and dialog rows is the
// index plus one. So kPodA is "node 3 pod" and kPodB is system B's "node 2 pod".
constexpr int kPop = 0;  // node 1 of both systems
constexpr int kPodA = 2; // node 3 of system A: four buttons
constexpr int kPodB = 1; // node 2 of system B: two buttons

// System A, and behind the Black Box system B; the pour times of both PODs' first button are
// there to be seen kept or cleared.
const char* const kTwoSystems = "node 1 pop outputs=4\n"
                                "node 3 pod outputs=4\n"
                                "pour 3 1 1 5 6 7\n"
                                "tally 3 1 11 12 13\n"
                                "system\n"
                                "node 1 pop outputs=4\n"
                                "node 2 pod outputs=2\n"
                                "pour 2 1 1 5 6 7\n";

// The fields below tell the seam how to answer the node-selection dialog, the wait prompt and the
// other dialogs, and they record what those dialogs showed. A test sets them before a click and
// checks them after it.
class OnlineBulk : public MainWindowOnEmulator {
protected:
    // The nodes ticked in the node-selection dialog: {system, node}; empty: cancel it.
    std::vector<std::pair<int, int>> tick;
    // Filled when the node-selection dialog is answered. Tests compare it whole, so both the order
    // of the rows and their text count.
    QStringList listed; // the dialog's rows as "System A|Node #3|POD: Bar"
    // The node-selection dialog's note at the moment it was answered. Nothing else writes it, so
    // tests read an empty value as "the dialog never came up".
    QString prompt;
    QString cancelPromptWith; // the wait prompt showing this message is cancelled
    // Counts answers to the Synchronize dialog. A per-POD update refused before it asks leaves
    // this at 0.
    int synchronizeAsked = 0;

    void SetUp() override
    {
        // The two hooks below are assigned after the base set-up, so they replace whatever it put
        // in those slots.
        MainWindowOnEmulator::SetUp();
        // Runs each time a wait prompt comes up. It acts only when the message equals
        // cancelPromptWith exactly, so prompts of other steps in the same run finish normally.
        onPrompt = [this] {
            if (!cancelPromptWith.isEmpty() && WaitPromptForm->LabelMessage->text() == cancelPromptWith) {
                // Cleared first, which makes the cancel one-shot: a later prompt with the same
                // message, for example on the next system, runs to its end.
                cancelPromptWith.clear();
                // Queued with a zero timeout instead of called here, so the Cancel reaches the
                // prompt through the event loop after this hook returns.
                QTimer::singleShot(0, WaitPromptForm, [] { WaitPromptForm->ButtonCancelClick(); });
            }
        };
        answerDialog = [this](QDialog* d) {
            if (d == SynchronizeForm) {
                ++synchronizeAsked;
                return int(QDialog::Accepted);
            }
            if (d == SelectNodesForm)
                return AnswerSelectNodes();
            // The button-range dialog is accepted with whatever it already selects. Every other
            // dialog, the comm error dialog included, is rejected.
            return int(d == ButtonRangeForm ? QDialog::Accepted : QDialog::Rejected);
        };
    }

    // Ticks the {system, node} pairs in tick and fills prompt and listed.
    int AnswerSelectNodes() { return AnswerSelectNodesAsUser(tick, prompt, listed); }

    // Gives each brand PLU 100 plus its number and an offset equal to its number, so button 2
    // reads back PLU 102 on either POD.
    static ButtonRecord Brand(int number, int pump, int solenoid, int pourStyle)
    {
        ButtonRecord b;
        b.number = number;
        b.pump = pump;
        b.solenoid = solenoid;
        b.pourStyle = pourStyle;
        b.basePlu = 100 + number;
        b.subOffset = number;
        return b;
    }

    // Nothing is saved here; SetUpSystems saves once both systems are filled.
    void SetUpSystem(int s, const char* name, int pod, int buttons)
    {
        SystemRecord& sys = form->model().systems[s];
        std::strcpy(sys.name, name);
        sys.comPort = 3;
        sys.baudRate = 2400;
        // System A gets Black Box address 1 and system B address 2, so the two systems on one port
        // can be told apart.
        sys.blackBoxAddress = uint8_t(s + 1);
        // Every slot is emptied first, so only the three set below hold a node.
        for (auto& slot : sys.nodeSlots)
            slot.type = kNodeEmpty;
        sys.nodeSlots[kPop].type = kNodePop;
        sys.nodeSlots[pod].type = kNodePod;
        sys.nodeSlots[kControllerIndex].type = kNodeController;
        std::strcpy(sys.nodes[kPop].name, "Pumps");
        std::strcpy(sys.nodes[pod].name, "Bar");
        sys.nodes[kPop].outputCount = 4;
        sys.nodes[kPop].firstNullPump = 5;
        sys.nodes[pod].outputCount = buttons;
        // connectedPop holds a 1-based node number, here node 1. The tests set it to 0 for a POD
        // with no POP.
        sys.nodes[pod].connectedPop = kPop + 1;
    }

    // A: a POD of two brands (the second calibrated), a cocktail of both and a third brand;
    // B: a POD of two brands. One pour style of 44, 60 and 88 ml.
    void SetUpSystems()
    {
        form->model().numberOfCCPs = 2;
        SetUpSystem(0, "Main Bar", kPodA, 4);
        SetUpSystem(1, "Patio", kPodB, 2);
        // -1 marks a base as unset for every system, node and button. Only button 2 of system A
        // (index 1) then gets a calibrated base of 2000.
        for (auto& s : form->model().basePourTimes)
            for (auto& n : s)
                for (int32_t& b : n)
                    b = -1;
        form->model().basePourTimes[0][kPodA][1] = 2000;
        PourStyleRecord style;
        style.id = 1;
        std::strcpy(style.name, "Shot");
        style.amounts[0] = 44;
        style.amounts[1] = 60;
        style.amounts[2] = 88;
        // Saving and then reloading puts the style into the tables the writes work from. Its three
        // amounts are sizes 1 to 3.
        ASSERT_EQ(form->tables().SavePourStyles(&style, 1), 0);
        ASSERT_EQ(form->tables().LoadPourStyles(), 0);
        // The third button is the cocktail: no pump or solenoid, pour style -1 and recipe 1. The
        // tests expect its base to stay -1.
        ButtonRecord a[4] = {Brand(1, 1, 1, 1), Brand(2, 2, 2, 1), Brand(3, 0, 0, -1), Brand(4, 3, 4, 1)};
        a[2].recipe = 1;
        ASSERT_EQ(form->tables().SaveButtons(0, kPodA, a, 4), 0);
        RecipeRecord r;
        r.id = 1;
        std::strcpy(r.name, "Mix");
        // The ingredients are given as 1-based buttons 1 and 2 of the same POD.
        r.ingredientButtons[0] = 1;
        r.ingredientButtons[1] = 2;
        // 20 ml of each ingredient at every size. These are the amounts behind the 909 checked in
        // the first test.
        for (int j = 0; j < 3; ++j)
            r.amounts[0][j] = r.amounts[1][j] = 20;
        ASSERT_EQ(form->tables().SaveRecipes(0, kPodA, &r, 1), 0);
        ButtonRecord b[2] = {Brand(1, 4, 3, 1), Brand(2, 2, 1, 1)};
        ASSERT_EQ(form->tables().SaveButtons(1, kPodB, b, 2), 0);
        // Systems and both systems' node status are saved, so loads made by the code under test
        // find this setup.
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
        ASSERT_EQ(form->tables().SaveNodeStatus(1), 0);
        form->model().currentSystem = 0;
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
    }

    void StartOnline(const QString& scenario = kTwoSystems)
    {
        // Starts the emulator with the scenario. Showing the Online tab is what opens the link,
        // which the next assertion checks.
        Start(scenario);
        form->PageControl1->setCurrentWidget(form->Online);
        ASSERT_NE(form->gateway().commThread, nullptr);
        ASSERT_EQ(form->model().selectedPod, kPodA);
    }

    // Reads a POD's tables over the open link into the live copy and compares them with its
    // image, as the data views do; the current system is left as it was.
    QStringList ReadBackAndCompare(int s, int pod, int buttons)
    {
        // The current system, POD and POP are kept and restored at the end, so a test can read
        // another system without changing what the page shows.
        const int keepSystem = form->model().currentSystem, keepPod = form->model().selectedPod, keepPop = form->model().selectedPop;
        form->model().currentSystem = s;
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(s), 0);
        form->model().selectedPod = pod;
        form->model().selectedPop = kPop;
        // The image is built for the POD being read before the compare, because
        // VerifyOnlineDataText checks the live copy against it.
        form->onlinePage().BuildStationImage();
        QStringList mismatches;
        // One run switches the link to system s and reads the three tables the compares need.
        const uint32_t ops = commOpSwitchSystem | commOpReadPourTimes | commOpReadValveConnects | commOpReadPLUs;
        EXPECT_EQ(form->gateway().RunCommOperation(s, pod, 0, buttons, ops, 0, nullptr), 0);
        // Each compare returns empty text on a match and a message otherwise. An empty list
        // therefore means PLUs, pour times and valve connects all match.
        for (int view : {kOnlinePLUs, kOnlinePourTimes, kOnlineValveConnects}) {
            const QString text = VerifyOnlineDataText(form->model(), form->tables(), 0, buttons, view);
            if (!text.isEmpty())
                mismatches << text;
        }
        // The arrays are reloaded and the image rebuilt for the kept selection, so the page shows
        // what it showed before the call.
        form->model().currentSystem = keepSystem;
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(keepSystem), 0);
        form->model().selectedPod = keepPod;
        form->model().selectedPop = keepPop;
        form->onlinePage().BuildStationImage();
        return mismatches;
    }

    // The POD's pour times of button b (0-based), item A, read now.
    std::array<int32_t, 3> ReadPourTimes(int s, int pod, int b)
    {
        const uint32_t ops = commOpSwitchSystem | commOpReadStatus | commOpReadNodeStatus | commOpReadPourTimes;
        EXPECT_EQ(form->gateway().RunCommOperation(s, pod, b, 1, ops, 0, nullptr), 0);
        // pourTimes is indexed by button, item and size. Item 0 is item A, and its three values
        // are sizes 1 to 3.
        const int32_t* t = form->model().liveSystems[s].nodes[pod].pourTimes[b][0];
        return {t[0], t[1], t[2]};
    }

    void OpenWriteToPODs() { form->onlinePage().ButtonOnlineWriteToPODsClick(); }
    void SetPattern(int item, int size, const QString& text)
    {
        // Cells are addressed column first, and column 0 and row 0 are headers, so size 0 of item
        // 0 is cell (1, 1).
        form->writeToPODsPanel().AdvStringGridOnlineWritePODsPourTimes->SetCells(size + 1, item + 1, text);
    }
};

TEST_F(OnlineBulk, StationInformationToTwoPodsOfTwoSystems)
{
    SetUpSystems();
    StartOnline();
    OpenWriteToPODs();
    EXPECT_EQ(form->model().currentPage, kOnlineWriteToPODs);
    // One POD is ticked in each system, so the run must cross the Black Box between them.
    tick = {{0, kPodA}, {1, kPodB}};
    form->writeToPODsPanel().ButtonOnlineWriteStationInfo->click();
    EXPECT_EQ(prompt, "Please select the nodes you would like to write station information to.");
    EXPECT_EQ(listed, QStringList({"System A|Node #3|POD: Bar", "System B|Node #2|POD: Bar"}));
    // No message box was shown, not even a summary of skipped PODs.
    EXPECT_TRUE(DialogSeam::Shown().empty()) << "nothing was left out";
    EXPECT_EQ(form->StatusPanelText(1), "Station information written to 2 PODs.") << "the run ends with a word";

    // The link is back on system A with its status read, the selection as it was.
    EXPECT_EQ(form->model().currentSystem, 0);
    EXPECT_EQ(form->model().selectedPod, kPodA);
    EXPECT_EQ(form->model().selectedPop, kPop);
    ASSERT_NE(form->gateway().commThread, nullptr);
    // A POD slot in A's live copy shows the node status was read again once the run came back to
    // system A.
    EXPECT_EQ(form->model().liveSystems[0].nodeSlots[kPodA].type, kNodePod);

    // The uncalibrated brands carry the default base now, saved; the calibrated one kept its own.
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][0], 1785);
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][1], 2000);
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][2], -1) << "a cocktail has no base";
    EXPECT_EQ(form->model().basePourTimes[1][kPodB][1], 1785);
    // Zeroing the value in memory and reloading it from the tables proves the new base was saved,
    // not only set.
    form->model().basePourTimes[0][kPodA][0] = 0;
    ASSERT_EQ(form->tables().LoadPourTimes(), 0);
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][0], 1785);

    // Each POD holds its image: the compares find nothing.
    EXPECT_EQ(ReadBackAndCompare(0, kPodA, 4), QStringList());
    EXPECT_EQ(ReadBackAndCompare(1, kPodB, 2), QStringList());
    // Index [2][1][0] is button 3, second item, size 1: 20 × 2000 / 44 = 909.09, which reads back
    // as 909.
    EXPECT_EQ(form->model().liveSystems[0].nodes[kPodA].pourTimes[2][1][0], 909)
        << "the cocktail's second ingredient: 20 ml at 2000 for 44 ml";
    EXPECT_EQ(form->model().liveSystems[1].nodes[kPodB].pluTable[1].basePlu, 102);
}

TEST_F(OnlineBulk, PatternWithPs2LeftOutKeepsTheImagesMiddleWord)
{
    SetUpSystems();
    StartOnline();
    OpenWriteToPODs();
    // Start 2 and end 10 on a four-button POD. Leaving the end edit clamps the end to the selected
    // POD's button count.
    form->writeToPODsPanel().EditOnlineWritePODsStartButton->setText("2");
    form->writeToPODsPanel().EditOnlineWritePODsEndButton->setText("10");
    form->writeToPODsPanel().EditOnlineWritePODsEndButtonExit();
    EXPECT_EQ(form->writeToPODsPanel().EditOnlineWritePODsEndButton->text(), "4") << "clamped to the selected POD's buttons";
    // Setting 10 again after the clamp makes the write loop cut the range to each POD's own
    // buttons.
    form->writeToPODsPanel().EditOnlineWritePODsEndButton->setText("10"); // the loop clamps each POD itself
    // Item A gets 1111 at size 1 and 3333 at size 3. Size 2 stays empty, which the test name calls
    // PS2 left out.
    SetPattern(0, 0, "1111");
    SetPattern(0, 2, "3333");
    tick = {{0, kPodA}};
    form->writeToPODsPanel().ButtonOnlineWritePattern->click();
    EXPECT_EQ(prompt, "Please select the nodes you would like to write these pour times to.");
    EXPECT_TRUE(DialogSeam::Shown().empty());
    EXPECT_EQ(form->StatusPanelText(1), "Pour time pattern written to 1 POD.");

    // Buttons 2 to 4 got sizes 1 and 3 from the pattern and size 2 (PS2) from the image as it
    // was before the write; button 1 is untouched.
    EXPECT_EQ(ReadPourTimes(0, kPodA, 1), (std::array<int32_t, 3>{1111, 2727, 3333})) << "60 ml at 2000 for 44 ml";
    // Button 4 had no base, so the image used the default: 60 × 1785 / 44 = 2434.
    EXPECT_EQ(ReadPourTimes(0, kPodA, 3), (std::array<int32_t, 3>{1111, 2434, 3333})) << "60 ml uncalibrated";
    // Button 1 lies outside 2 to 4 and still holds the emulator's 5, 6 and 7.
    EXPECT_EQ(ReadPourTimes(0, kPodA, 0), (std::array<int32_t, 3>{5, 6, 7}));
    // Size 1 of the pattern becomes the base of each brand written. Button 1 and the cocktail keep
    // -1.
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][0], -1);
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][1], 1111);
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][2], -1);
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][3], 1111);
    // The setup's image follows the new bases.
    EXPECT_EQ(form->model().systems[0].nodes[kPodA].pourTimes[1][0][1], 1515) << "60 ml at 1111 for 44 ml";
    EXPECT_EQ(form->model().systems[0].nodes[kPodA].pourTimes[1][0][0], 1111);
}

TEST_F(OnlineBulk, PatternInLiveDataModeLeavesAloneWhatItLeavesEmpty)
{
    SetUpSystems();
    // Adds node 3, button 4, item A (1) with 41, 42, 43 and item C (3) with 51, 52, 53, placed
    // before the tally line.
    StartOnline(QString(kTwoSystems).replace("tally 3 1", "pour 3 4 1 41 42 43\npour 3 4 3 51 52 53\ntally 3 1"));
    // Answers the question asked when live-data mode is ticked. liveDataMode 1 confirms it was
    // accepted.
    DialogSeam::QueueAnswer(mrYes);
    form->onlinePage().CheckBoxLiveDataOnly->click();
    ASSERT_EQ(form->onlinePage().liveDataMode, 1);
    OpenWriteToPODs();
    form->writeToPODsPanel().EditOnlineWritePODsStartButton->setText("1");
    form->writeToPODsPanel().EditOnlineWritePODsEndButton->setText("4");
    SetPattern(0, 0, "1111");
    SetPattern(0, 2, "3333");
    tick = {{0, kPodA}};
    form->writeToPODsPanel().ButtonOnlineWritePattern->click();
    // The write adds no box of its own in this mode; the only record is the mode question.
    EXPECT_EQ(DialogSeam::Shown().size(), 1u) << "the mode's question only";

    // PS2 is what the POD held, never the database's time (2434 for 60 ml).
    EXPECT_EQ(ReadPourTimes(0, kPodA, 0), (std::array<int32_t, 3>{1111, 6, 3333}));
    // Button 2 held no pour time in the POD, so its size 2 stays 0.
    EXPECT_EQ(ReadPourTimes(0, kPodA, 1), (std::array<int32_t, 3>{1111, 0, 3333}));
    // Button 4 keeps the 42 from its scenario line.
    EXPECT_EQ(ReadPourTimes(0, kPodA, 3), (std::array<int32_t, 3>{1111, 42, 3333}));
    // Button 1 is inside 1 to 4 here, so its base becomes the pattern's size 1, unlike the
    // image-mode test where it stayed -1.
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][0], 1111);

    // A whole pattern: one value in row C, and every word it leaves empty stays the POD's.
    SetPattern(0, 0, "");
    SetPattern(0, 2, "");
    SetPattern(2, 1, "77");
    // With the end still 4, start 4 limits the write to button 4.
    form->writeToPODsPanel().EditOnlineWritePODsStartButton->setText("4");
    form->writeToPODsPanel().ButtonOnlineWritePattern->click();
    // A pattern with one filled cell does not raise the empty-pattern box.
    EXPECT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(ReadPourTimes(0, kPodA, 3), (std::array<int32_t, 3>{1111, 42, 3333}));
    const int32_t* itemC = form->model().liveSystems[0].nodes[kPodA].pourTimes[3][2];
    // Item C keeps 51 and 53 from the scenario and takes 77 at size 2.
    EXPECT_EQ((std::array<int32_t, 3>{itemC[0], itemC[1], itemC[2]}), (std::array<int32_t, 3>{51, 77, 53}));
    // Item B of button 4 had nothing in the POD and still reads 0.
    EXPECT_EQ(form->model().liveSystems[0].nodes[kPodA].pourTimes[3][1][0], 0);
    EXPECT_EQ(ReadPourTimes(0, kPodA, 0), (std::array<int32_t, 3>{1111, 6, 3333})) << "outside the range";
}

TEST_F(OnlineBulk, EmptyPatternAndReversedRangeWriteNothing)
{
    SetUpSystems();
    StartOnline();
    OpenWriteToPODs();
    // Start 5 after end 3 is refused before the node dialog opens, even though a pattern value is
    // present.
    form->writeToPODsPanel().EditOnlineWritePODsStartButton->setText("5");
    form->writeToPODsPanel().EditOnlineWritePODsEndButton->setText("3");
    SetPattern(0, 0, "100");
    tick = {{0, kPodA}};
    form->writeToPODsPanel().ButtonOnlineWritePattern->click();
    EXPECT_TRUE(prompt.isEmpty()) << "start 5 and end 3: no dialog";

    // With a valid range and every cell empty, the write shows a box instead, and Ok answers it.
    form->writeToPODsPanel().EditOnlineWritePODsStartButton->setText("1");
    SetPattern(0, 0, "");
    DialogSeam::QueueAnswer(mrOk);
    form->writeToPODsPanel().ButtonOnlineWritePattern->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "The pattern is empty: enter at least one pour time.");
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Write Pattern");
    // prompt is still empty, so the node dialog did not open after the box.
    EXPECT_TRUE(prompt.isEmpty());

    // A cell takes only a pour time.
    Grid* g = form->writeToPODsPanel().AdvStringGridOnlineWritePODsPourTimes;
    QString value = "12x";
    bool valid = true;
    // valid starts true, and the validator clears it for text that holds a letter.
    g->onCellValidate(1, 1, value, valid);
    EXPECT_FALSE(valid);
    value = "70000";
    g->onCellValidate(1, 1, value, valid);
    EXPECT_FALSE(valid);
}

TEST_F(OnlineBulk, CancelInTheMiddleOfClearMemoryLeavesTheSecondSystem)
{
    SetUpSystems();
    StartOnline();
    OpenWriteToPODs();
    tick = {{0, kPodA}, {1, kPodB}};
    DialogSeam::QueueAnswer(mrYes);
    // Cancels the first clearing prompt, so the run stops during system A's clear.
    cancelPromptWith = "Clearing memory, please wait...";
    form->writeToPODsPanel().ButtonOnlineClearMemory->click();
    EXPECT_EQ(prompt, "Please select the nodes you would like to clear.");
    // A cancelled run shows no summary box, so the question is the only record.
    ASSERT_EQ(DialogSeam::Shown().size(), 1u) << "the question, and no summary after a cancel";
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Clear data?");
    EXPECT_EQ(DialogSeam::Shown()[0].text, "All POD data for the selected nodes will be lost!\r\n\r\nAre you sure you "
                                           "want to clear the data for all of the selected nodes?");
    ASSERT_NE(form->gateway().commThread, nullptr) << "the current system's link is open again";
    // System B's POD was never cleared and still holds 5, 6 and 7.
    EXPECT_EQ(ReadPourTimes(1, kPodB, 0), (std::array<int32_t, 3>{5, 6, 7}));
}

TEST_F(OnlineBulk, ClearMemoryRunsTheRoutineAfterTheQuestion)
{
    SetUpSystems();
    StartOnline();
    OpenWriteToPODs();
    tick = {{0, kPodA}};
    // Answering No ends the command before anything is sent.
    DialogSeam::QueueAnswer(mrNo);
    form->writeToPODsPanel().ButtonOnlineClearMemory->click();
    EXPECT_EQ(ReadPourTimes(0, kPodA, 0), (std::array<int32_t, 3>{5, 6, 7})) << "No clears nothing";

    // A POD without a POP is cleared too: the clear sends no image.
    form->model().systems[0].nodes[kPodA].connectedPop = 0;
    DialogSeam::QueueAnswer(mrYes);
    form->writeToPODsPanel().ButtonOnlineClearMemory->click();
    // Two records in all: the question answered No and the one answered Yes. The clear itself adds
    // no box.
    EXPECT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(form->StatusPanelText(1), "Memory cleared on 1 POD.");
    EXPECT_EQ(ReadPourTimes(0, kPodA, 0), (std::array<int32_t, 3>{0, 0, 0}));
    // System B was not ticked and keeps its values.
    EXPECT_EQ(ReadPourTimes(1, kPodB, 0), (std::array<int32_t, 3>{5, 6, 7}));
}

TEST_F(OnlineBulk, APodWithoutPopIsRefusedAndSkipped)
{
    SetUpSystems();
    StartOnline();
    // Saved, so the missing POP is also in the tables for the checks below.
    form->model().systems[0].nodes[kPodA].connectedPop = 0;
    ASSERT_EQ(form->tables().SaveNodeStatus(0), 0);
    form->onlinePage().ButtonOnlineValveConnectsClick();
    DialogSeam::QueueAnswer(mrOk);
    // The update is refused with a box before the Synchronize question, as synchronizeAsked 0
    // confirms.
    form->onlineDataViews().ButtonOnlineSyncValveConnects->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "This POD is not connected to a valid POP, so its station information cannot be written.");
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Write to POD");
    EXPECT_EQ(synchronizeAsked, 0);

    // In the loop the POD is skipped, and the summary says so.
    OpenWriteToPODs();
    tick = {{0, kPodA}, {1, kPodB}};
    // Ok answers the summary box that lists the skipped POD.
    DialogSeam::QueueAnswer(mrOk);
    form->writeToPODsPanel().ButtonOnlineWriteStationInfo->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].text, "The station information was not written to these PODs:\r\n\r\n"
                                           "System A, POD #3: it has no valid POP.");
    // When a POD is skipped, the status panel carries no "written" message; the summary box alone
    // reports the run.
    EXPECT_FALSE(form->StatusPanelText(1).contains("written")) << "the box says what happened, and only it";
    // A's POD was not written: its pour times and its base are as before.
    EXPECT_EQ(ReadPourTimes(0, kPodA, 0), (std::array<int32_t, 3>{5, 6, 7}));
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][0], -1);
    // B's POD, ticked alongside it, holds its whole image.
    EXPECT_EQ(ReadBackAndCompare(1, kPodB, 2), QStringList());
}

TEST_F(OnlineBulk, AFailedWriteKeepsTheBasesAndIsReported)
{
    SetUpSystems();
    // The emulator runs with --refuse-data and its argument. The transfer to A's POD then does not
    // complete, as the summary below shows.
    Start(kTwoSystems, {"--refuse-data", "100000"});
    form->PageControl1->setCurrentWidget(form->Online);
    ASSERT_NE(form->gateway().commThread, nullptr);
    int errorsShown = 0;
    // CommErrorForm is accepted and counted, node selection is answered as usual, and every other
    // dialog is rejected.
    answerDialog = [this, &errorsShown](QDialog* d) {
        if (d == SelectNodesForm)
            return AnswerSelectNodes();
        if (d == CommErrorForm)
            ++errorsShown;
        return int(d == CommErrorForm ? QDialog::Accepted : QDialog::Rejected); // "Ignore and continue"
    };
    OpenWriteToPODs();
    tick = {{0, kPodA}};
    DialogSeam::QueueAnswer(mrOk);
    // Only pour times stay ticked, so the failed transfer is the pour-time write.
    form->writeToPODsPanel().CheckBoxOnlineWritePODsValveConnects->setChecked(false);
    form->writeToPODsPanel().CheckBoxOnlineWritePODsPLUs->setChecked(false);
    form->writeToPODsPanel().ButtonOnlineWriteStationInfo->click();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "The station information was not written to these PODs:\r\n\r\n"
                                           "System A, POD #3: the transfer did not complete.");
    // Button 1 keeps -1 because the default base is not set after a failed write. Button 2 keeps
    // its 2000.
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][0], -1) << "no default base after a failed write";
    EXPECT_EQ(form->model().basePourTimes[0][kPodA][1], 2000);
    EXPECT_EQ(form->model().currentSystem, 0);
    // The link may still be reopening after the run, so the test pumps events until its thread
    // reports ready.
    PumpUntil([&] { return form->gateway().commThread && form->gateway().commThread->ready.load(); });
    EXPECT_NE(form->gateway().commThread, nullptr);
    EXPECT_LE(errorsShown, 1);
}

TEST_F(OnlineBulk, PerPodUpdatesAndTallyClears)
{
    SetUpSystems();
    // Adds a two-button POD at node 5 of system A, with a tally for its button 2, ahead of system
    // B's section.
    StartOnline(QString(kTwoSystems).replace("system\n", "node 5 pod outputs=2\ntally 5 2 1 2 3\nsystem\n"));
    // Index 4 is node 5. It is set in memory only, so system A's setup also lists it as a POD.
    form->model().systems[0].nodeSlots[4].type = kNodePod;
    form->model().systems[0].nodes[4].outputCount = 2;

    form->onlinePage().ButtonOnlineValveConnectsClick();
    // The update writes valve connects to the selected POD, node 3, and its status message names
    // that POD.
    form->onlineDataViews().ButtonOnlineSyncValveConnects->click();
    EXPECT_EQ(form->StatusPanelText(1), "Valve connects written to POD 3.");
    form->onlinePage().ButtonOnlinePLUsClick();
    // A doubled ampersand in a Qt button text shows as one "&" instead of marking a shortcut key.
    EXPECT_EQ(form->onlineDataViews().ButtonOnlineSyncPLUs->text(), "Update POD 3 PLUs && Offsets");
    form->onlineDataViews().ButtonOnlineSyncPLUs->click();
    // Each of the two updates asked the Synchronize question once.
    EXPECT_EQ(synchronizeAsked, 2);
    EXPECT_EQ(form->StatusPanelText(1), "PLUs and offsets written to POD 3.");
    // After the PLU update, the dump edit and the PLU grids are emptied instead of keeping figures
    // read before the write.
    EXPECT_EQ(form->onlineDataViews().EditOnlinePLUECRDump->text(), QString());
    EXPECT_TRUE(form->onlineDataViews().EditOnlinePLUECRDump->isReadOnly());
    EXPECT_EQ(form->onlineDataViews().AdvStringGridOnlinePLU1->Cells(0, 1), QString()) << "the PLU grids are emptied";
    const QStringList mismatches = ReadBackAndCompare(0, kPodA, 4);
    EXPECT_FALSE(mismatches.contains("The Valve Connect data in the POD does not match the database!"));
    EXPECT_FALSE(mismatches.contains("The PLU data in the POD does not match the database!"));
    // Neither update wrote pour times, so that compare still reports a difference.
    EXPECT_TRUE(mismatches.contains("The Pour Time data in the POD does not match the database!"))
        << "the pour times were not written";

    form->onlinePage().ButtonOnlineNumberOfPoursClick();
    // The read shows button 1's first count from the scenario's "tally 3 1 11 12 13".
    form->onlinePage().ButtonOnlineReadClick();
    EXPECT_EQ(form->model().liveSystems[0].nodes[kPodA].tallies[0][0], 11);
    // Clears the selected POD's tallies and empties the grid straight away.
    form->onlineDataViews().ButtonOnlineClearTallies->click();
    EXPECT_EQ(form->StatusPanelText(1), "Tallies cleared on POD 3.");
    EXPECT_EQ(form->onlineDataViews().AdvStringGridOnlineNumPours1->Cells(0, 1), QString());
    form->onlinePage().ButtonOnlineReadClick();
    // Reading again after the clear gives 0 where 13 was.
    EXPECT_EQ(form->model().liveSystems[0].nodes[kPodA].tallies[0][2], 0);
    // Node 5 (index 4) is read directly. Its button 2 still counts 1, so the first clear did not
    // reach it.
    ASSERT_EQ(form->gateway().RunCommOperation(0, 4, 0, 2, commOpReadTallies, 0, nullptr), 0);
    EXPECT_EQ(form->model().liveSystems[0].nodes[4].tallies[1][0], 1) << "only the selected POD";
    // Clear All Tallies covers every POD of the current system, node 5 included.
    form->onlineDataViews().ButtonOnlineClearAllTallies->click();
    EXPECT_EQ(form->StatusPanelText(1), "Tallies cleared on every POD of system A.");
    ASSERT_EQ(form->gateway().RunCommOperation(0, 4, 0, 2, commOpReadTallies, 0, nullptr), 0);
    EXPECT_EQ(form->model().liveSystems[0].nodes[4].tallies[1][0], 0);
    // Neither tally clear nor either update raised a box.
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

TEST_F(OnlineBulk, NodeSelectionDialogTicksRowsAndCancels)
{
    SetUpSystems();
    TSelectNodesForm* f = SelectNodesForm;
    // One row per POP and POD of both systems, with no header row.
    f->nodeTypeFilter = nodeFilterPod | nodeFilterPop;
    f->FormShow();
    Grid* g = f->AdvStringGridNodes;
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(3, 0), "POP: Pumps");
    // Columns 1 and 2 hold the 1-based system and node as objects; row 3 is system B's POD.
    EXPECT_EQ(g->Objects(1, 3), 2);
    EXPECT_EQ(g->Objects(2, 3), kPodB + 1);
    // Clicks are given as column then row. A click in any cell of a row toggles the box in that
    // row's column 0.
    f->AdvStringGridNodesClickCell(2, 1);
    EXPECT_TRUE(g->CheckBoxState(0, 1));
    EXPECT_EQ(g->ColorsOf(2, 1).background, QColor(255, 255, 225));
    f->AdvStringGridNodesClickCell(0, 1);
    EXPECT_FALSE(g->CheckBoxState(0, 1));
    // A click right on the box toggles it once, as a click anywhere in the row does.
    f->show();
    QCoreApplication::processEvents();
    const QRect box = g->visualRect(g->model()->index(2, 0));
    // Ten pixels into column 0 of row 2 lands on the box. The row must end up ticked, not toggled
    // twice.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
    EXPECT_TRUE(g->CheckBoxState(0, 2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 3)).center());
    EXPECT_FALSE(g->CheckBoxState(0, 2));
    f->hide();
    // Select All ticks every row; the click then unticks row 0, system A's POP.
    f->SelectAll1Click();
    f->AdvStringGridNodesClickCell(1, 0);
    f->ButtonContinueClick();
    EXPECT_EQ(f->cancelled, 0);
    // chosen is indexed by system and slot, and everything except A's POP is chosen.
    EXPECT_EQ(f->selection.chosen[0][kPop], 0);
    EXPECT_EQ(f->selection.chosen[0][kPodA], 1);
    EXPECT_EQ(f->selection.chosen[1][kPop], 1);
    EXPECT_EQ(f->selection.chosen[1][kPodB], 1);
    EXPECT_EQ(f->SelectAll1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));

    f->SelectNone1Click();
    f->reject(); // Escape
    EXPECT_EQ(f->cancelled, 1);
    f->FormShow();
    // FormShow drops the previous choice.
    EXPECT_FALSE(f->selection.Any()) << "showing it again starts a new choice";

    // With nothing ticked in the Write to PODs commands' dialog, Cancel writes nothing.
    tick.clear();
    OpenWriteToPODs();
    form->writeToPODsPanel().ButtonOnlineWriteStationInfo->click();
    EXPECT_EQ(prompt, "Please select the nodes you would like to write station information to.");
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

TEST_F(OnlineBulk, CustomerSupportViewOffersNoWrites)
{
    SetUpSystems();
    form->model().viewType = viewTypeCustomerSupport;
    // Offline mode with the Customer Support view, so entering the tab opens no link.
    form->gateway().SetOfflineMode(1);
    form->PageControl1->setCurrentWidget(form->Online);
    EXPECT_EQ(form->gateway().commThread, nullptr);
    form->onlinePage().ButtonOnlineWriteToPODsClick();
    // Every write and clear button on the panel, the data views and the status panel must be
    // disabled, with a tool tip giving the reason.
    for (QPushButton* b : {form->writeToPODsPanel().ButtonOnlineWritePattern, form->writeToPODsPanel().ButtonOnlineWriteStationInfo,
                           form->writeToPODsPanel().ButtonOnlineClearMemory, form->onlineDataViews().ButtonOnlineSyncPLUs,
                           form->onlineDataViews().ButtonOnlineSyncValveConnects, form->onlineDataViews().ButtonOnlineClearTallies,
                           form->onlineDataViews().ButtonOnlineClearAllTallies, form->onlineStatusPanel().ButtonOnlineSyncStatus}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(b->toolTip().startsWith("Not available in the Customer Support view")) << b->objectName().toStdString();
    }
    tick = {{0, kPodA}};
    // Calling the handler directly, past the disabled button, still opens no node dialog and no
    // link.
    form->writeToPODsPanel().ButtonOnlineClearMemoryClick();
    EXPECT_TRUE(prompt.isEmpty());
    EXPECT_EQ(form->gateway().commThread, nullptr);

    form->model().viewType = viewTypeTechnician;
    // The buttons follow a change of view only once UpdateOnlineWriteCommands runs.
    form->writeToPODsPanel().UpdateOnlineWriteCommands();
    EXPECT_TRUE(form->writeToPODsPanel().ButtonOnlineClearMemory->isEnabled());
    EXPECT_TRUE(form->onlineStatusPanel().ButtonOnlineSyncStatus->toolTip().startsWith("This will change the button max"));
    // With all three kinds of data unticked, the station-information write is disabled.
    form->writeToPODsPanel().CheckBoxOnlineWritePODsPourTimes->setChecked(false);
    form->writeToPODsPanel().CheckBoxOnlineWritePODsValveConnects->setChecked(false);
    form->writeToPODsPanel().CheckBoxOnlineWritePODsPLUs->setChecked(false);
    EXPECT_FALSE(form->writeToPODsPanel().ButtonOnlineWriteStationInfo->isEnabled()) << "nothing to write";
}

TEST_F(OnlineBulk, WriteToPodsPanelAndDialogsFit1024x768)
{
    ShowAt1024x768();
    form->model().viewType = viewTypeTechnician;
    SetUpSystems();
    StartOnline();
    OpenWriteToPODs();
    QCoreApplication::processEvents();
    ExpectFits(form->writeToPODsPanel().PanelOnlineWriteToPODs);
    // When CORVANE_BULK_SHOT is set, screenshots are saved under that prefix; otherwise nothing is
    // written.
    const char* out = std::getenv("CORVANE_BULK_SHOT");
    if (out)
        form->grab().toImage().save(QString(out) + ".panel.png");

    TSelectNodesForm* f = SelectNodesForm;
    // Filled as for a station-information write, so the real rows and note are measured.
    f->nodeTypeFilter = nodeFilterPod;
    f->LabelNote->setText("Please select the nodes you would like to write station information to.");
    f->FormShow();
    for (QDialog* d : std::initializer_list<QDialog*>{f, SynchronizeForm}) {
        // adjustSize gives each dialog its preferred size before its frame is compared with the
        // screen.
        d->adjustSize();
        d->show();
        QCoreApplication::processEvents();
        EXPECT_LE(d->frameGeometry().width(), 1024);
        EXPECT_LE(d->frameGeometry().height(), 768);
        ExpectFits(d);
        if (out)
            d->grab().toImage().save(QString(out) + "." + d->objectName() + ".png");
        d->hide();
    }
}

} // namespace
