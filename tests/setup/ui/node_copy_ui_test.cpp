// The copies of nodes and systems through their dialogs, as a user answers them: the pages'
// copy handlers with their option presets, the overwrite question, and Copy System.
#include "SetupWindow.h"

#include "platform/ui/Grid.h"
#include "setup/ui/CopySystemUnit.h"
#include "setup/ui/SystemEditUnit.h"
#include "store/TableLock.h"
#include "store/TableRecords.h"
#include "tests/platform/NoModeOverride.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class NodeCopyWindow : public SetupWindow {
protected:
    void SetUp() override
    {
        // Runs the base set-up and then Open on the "none3" path under the temporary folder,
        // before the model is filled below.
        SetupWindow::SetUp();
        Open(dir.path() + "/none3");
        // Every modal dialog the form shows goes through this handler, and each showing is
        // counted. A test that sets no answer gets Rejected back, so a dialog that nobody expects
        // to see copies nothing.
        dialogHandler = [this](QDialog* d) {
            ++showings;
            return answer ? answer(d) : int(QDialog::Rejected);
        };
        // System A "MAIN": 1 POP "PUMPS", 2 POD "WELL" on it, the controller; B "PATIO": 3 POD
        // "OLD"; C without a name. All three on the switch.
        form->model().numberOfCCPs = 3;
        // The third name is the empty string, so system C has no name. The Copy System test below
        // then expects "System C" as the name of C's controller.
        const char* names[] = {"MAIN", "PATIO", ""};
        for (int s = 0; s < 3; ++s) {
            std::strcpy(form->model().systems[s].name, names[s]);
            // Gives systems A, B and C the addresses 1, 2 and 3. Because the three differ, a copy
            // that carried A's address over to B or C would show up in the checks of
            // StoredSystem(d).blackBoxAddress.
            form->model().systems[s].blackBoxAddress = uint8_t(s + 1);
        }
        // Slots are zero-based while captions count from one, so slot 1 is "node #2". A
        // connectedPop of 1 names POP #1, which is the POP in slot 0.
        Node(0, 0, kNodePop, "PUMPS", 0, 10);
        Node(0, 1, kNodePod, "WELL", 1, 4);
        Node(0, 15, kNodeController, "MAIN", 0, 0);
        Node(1, 2, kNodePod, "OLD", 1, 6);
        // Fills WELL's pour times with the values 300, 301, 302 and so on. OLD's first value, 777,
        // is a marker that must survive any copy made with "Copy Pour Times" unticked.
        for (int i = 0; i < kMaxOutputs; ++i)
            form->model().basePourTimes[0][1][i] = 300 + i;
        form->model().basePourTimes[1][2][0] = 777; // OLD's own calibration
        // Saves the pour times, the status file of each of the three systems and systems.db. The
        // files on disk then match the model before any copy, which the byte comparisons of
        // systems.db before and after rely on.
        ASSERT_EQ(form->tables().SavePourTimes(), 0);
        for (int s = 0; s < 3; ++s)
            ASSERT_EQ(form->tables().SaveNodeStatus(s), 0);
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        // Creates WELL's buttons file as 4 records of 73 bytes each, matching its count of 4,
        // every byte set to 7. It also creates PUMPS' pumps file as 10 × 20 bytes, every byte set
        // to 8. The distinct fill bytes let a test recognise a copied file by comparing bytes.
        // File names are the system index followed by the one-based node number.
        WriteData("0buttons_node2.db", 4 * 73, 7);
        WriteData("0pumps_node1.db", 10 * 20, 8);
        // Selects the Setup tab and forgets any boxes shown so far, so that DialogSeam::Shown()
        // holds only what a test itself causes.
        SelectTab(form->Setup);
        DialogSeam::ClearShown();
    }
    // Changes the in-memory model only; nothing reaches disk until one of the Save calls.
    void Node(int system, int slot, char type, const char* name, int pop, int count)
    {
        SystemRecord& s = form->model().systems[system];
        s.nodeSlots[slot].type = type;
        std::strcpy(s.nodes[slot].name, name);
        s.nodes[slot].connectedPop = pop;
        s.nodes[slot].outputCount = count;
    }
    // Creates or truncates the named file in the data folder, then writes `size` bytes that all
    // equal `fill`.
    void WriteData(const QString& name, int size, char fill) const
    {
        QFile f(form->workspace().dataDir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, fill));
    }
    // Gives an empty array when the file cannot be opened, so an isEmpty check passes for a file
    // that is absent as well as for one that is empty.
    QByteArray ReadData(const QString& name) const
    {
        QFile f(form->workspace().dataDir + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Decodes the index-th fixed-size record of systems.db. Index 2, for example, needs at least 3
    // × kSize bytes. When the file is shorter, the default-constructed record is returned.
    SystemsDbRecord StoredSystem(int index) const
    {
        const QByteArray bytes = ReadData("systems.db");
        SystemsDbRecord r;
        if (bytes.size() >= (index + 1) * int(SystemsDbRecord::kSize))
            DecodeRecord(reinterpret_cast<const uint8_t*>(bytes.constData()) + index * SystemsDbRecord::kSize, r);
        return r;
    }
    // A user's press of a button the dialog shows; the dialog's result.
    static int Press(QPushButton* button)
    {
        // The two EXPECTs record a failure when the button is hidden or disabled, but the click is
        // still made. The result is read from the button's window, and 0 is returned when that
        // window is not a dialog.
        EXPECT_FALSE(button->isHidden()) << button->objectName().toStdString();
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        auto* dialog = qobject_cast<QDialog*>(button->window());
        return dialog ? dialog->result() : 0;
    }
    // Ticks the rows of the copy list that stand for the slots (system, node index).
    static void TickTargets(std::initializer_list<std::pair<int, int>> picks)
    {
        // Columns 1 and 2 of the grid hold the one-based system and node numbers, so the pair {1,
        // 2} finds the row of system B, node #3. If several rows match, the last one wins. A click
        // on column 3 toggles the row's tick, so picking the same slot twice would leave it
        // unticked.
        Grid* g = SystemEditForm->AdvStringGridNodes;
        for (auto [sys, node] : picks) {
            int found = -1;
            for (int r = 0; r < g->RowCount(); ++r)
                if (g->Objects(1, r) == sys + 1 && g->Objects(2, r) == node + 1)
                    found = r;
            ASSERT_GE(found, 0) << sys << "/" << node;
            SystemEditForm->AdvStringGridNodesClickCell(3, found);
        }
    }
    // Maps the caption of each visible check box in the panel to its state. Hidden boxes are left
    // out, so the map also shows which options the current layout offers.
    static std::map<QString, bool> Boxes(QWidget* panel)
    {
        std::map<QString, bool> ticked;
        for (QCheckBox* box : panel->findChildren<QCheckBox*>())
            if (!box->isHidden())
                ticked[box->text()] = box->isChecked();
        return ticked;
    }

    // Set by each test and called inside the dialog's showing, so it can inspect the dialog, tick
    // targets and press a button whose result becomes the dialog's result.
    std::function<int(QDialog*)> answer;
    int showings = 0;
};

TEST_F(NodeCopyWindow, CopyThisPodAsksOnceKeepsTheUntickedPourTimesAndRefreshesThePage)
{
    // Opens the Dispensers page; the POD it selects must be slot 1, which is WELL.
    form->setupTab().ButtonSetupDispensersClick();
    Pump();
    ASSERT_EQ(form->model().selectedPod, 1);
    TSystemEditForm* f = SystemEditForm;
    // Switches to the advanced layout. The shared dialog keeps that layout for its next showing,
    // which is why the POD panel is visible inside the answer.
    f->ToggleLayout(); // the advanced layout, as the user left it
    // Both boxes are unticked first. The button's preset ticks "Copy Pumps" again, but it leaves
    // "Copy Pour Times" as it was, which is the state the expected map checks.
    f->CheckBoxPumps->setChecked(false);
    f->CheckBoxPourTimes->setChecked(false);
    answer = [this, f](QDialog* d) {
        EXPECT_EQ(d, f);
        EXPECT_EQ(f->windowTitle(), "Copying node #2...");
        EXPECT_EQ(f->LabelMessage->text(), "Copy node #2 to:");
        EXPECT_FALSE(f->PanelPODAdvanced->isHidden());
        EXPECT_TRUE(f->PanelPOPAdvanced->isHidden());
        std::map<QString, bool> expected;
        for (const char* caption : {"Copy Pumps", "Copy Solenoids", "Copy PLUs", "Copy Pour Styles",
                                    "Copy Button Groups", "Copy Cocktails", "Copy Price Styles", "Copy POP Connection"})
            expected[caption] = true;
        expected["Copy Pour Times"] = false; // no preset: it keeps what the user left
        EXPECT_EQ(Boxes(f->PanelPODAdvanced), expected);
        // A3 (empty), B3 (OLD), C5 (empty), B4 (empty).
        TickTargets({{0, 2}, {1, 2}, {2, 4}, {1, 3}});
        return Press(f->ButtonSave);
    };
    // Queues the answer to the overwrite question before the press that leads to it.
    DialogSeam::QueueAnswer(mrYes);
    Press(form->dispensersPage().ButtonSetupDispensersCopyPOD[0]);
    Pump();
    EXPECT_EQ(showings, 1);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u) << "one question for the one node among the targets";
    const DialogSeam::ShownBox& box = DialogSeam::Shown()[0];
    EXPECT_EQ(box.caption, "Overwrite existing node?");
    EXPECT_EQ(box.text, "WARNING: You are about to overwrite an existing node!\r\n\r\nAre you sure you want to copy over it?");
    EXPECT_EQ(box.buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.icon, MessageIcon::Question);

    // Each of the four targets receives a byte-for-byte copy of WELL's buttons file, whether its
    // slot was empty or held OLD.
    for (const char* name : {"0buttons_node3.db", "1buttons_node3.db", "1buttons_node4.db", "2buttons_node5.db"})
        EXPECT_EQ(ReadData(name), ReadData("0buttons_node2.db")) << name;
    // The overwritten B3 keeps its own name, OLD, while the empty B4 takes the source's name,
    // WELL. B's address stays 2.
    EXPECT_STREQ(StoredSystem(1).nodeNames[2], "OLD");
    EXPECT_STREQ(StoredSystem(1).nodeNames[3], "WELL");
    EXPECT_EQ(StoredSystem(1).blackBoxAddress, 2);
    EXPECT_EQ(form->model().basePourTimes[1][2][0], 777) << "Copy Pour Times was unticked";
    // A is the current system, so the POD that landed in A3 is loaded at once: it has 4 buttons
    // and appears in the page's third row.
    EXPECT_EQ(form->tables().buttonCount[2], 4) << "the new POD of the current system is loaded";
    EXPECT_EQ(form->dispensersPage().AdvStringGridSetupDispensersNodes->Cells(0, 2), "3 POD: WELL") << "the page shows it";
}

TEST_F(NodeCopyWindow, ThePresetsOfTheOtherCopyButtonsAndCancel)
{
    // Each case pairs a way of opening the dialog with the options that button must preset. POP
    // options have three entries and POD options have nine, and the answer uses that size to pick
    // which panel to inspect.
    struct Case {
        const char* what;
        std::function<void(TMainForm*)> press;
        std::map<QString, bool> ticked;
    } cases[] = {
        {"Copy This POP", [](TMainForm* m) { Press(m->pumpRoomPage().ButtonPumpRoomCopyPOP); },
         {{"Copy Pump Brands", true}, {"Copy Sizes", true}, {"Copy Costs", true}}},
        {"Copy to other POPs", [](TMainForm* m) {
             m->setupTab().ButtonPricingSetupClick();
             Press(m->pricingPage().ButtonSetupPricingGotoCost);
             Press(m->costPage().ButtonCostCopyPOP);
         },
         {{"Copy Pump Brands", false}, {"Copy Sizes", true}, {"Copy Costs", true}}},
        {"Copy to other PODs", [](TMainForm* m) {
             m->setupTab().ButtonPricingSetupClick();
             Press(m->pricingPage().ButtonSetupPricingCopyPOD);
         },
         {{"Copy Pumps", false},
          {"Copy Solenoids", false},
          {"Copy PLUs", false},
          {"Copy Pour Styles", false},
          {"Copy Pour Times", true},
          {"Copy Button Groups", false},
          {"Copy Cocktails", false},
          {"Copy Price Styles", true},
          {"Copy POP Connection", false}}},
    };
    TSystemEditForm* f = SystemEditForm;
    f->ToggleLayout();
    const QByteArray systemsBefore = ReadData("systems.db");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each box the other way first; "Copy Pour Times" has no preset and keeps its state.
        for (QCheckBox* box : f->findChildren<QCheckBox*>())
            if (c.ticked.count(box->text()))
                box->setChecked(box == f->CheckBoxPourTimes ? c.ticked.at(box->text()) : !c.ticked.at(box->text()));
        // Captures the case by reference and ticks the target B6. It then presses Cancel, after
        // which no question box may appear and systems.db must be byte-for-byte unchanged.
        answer = [&](QDialog*) {
            EXPECT_EQ(Boxes(c.ticked.size() == 3 ? f->PanelPOPAdvanced : f->PanelPODAdvanced), c.ticked);
            TickTargets({{1, 5}});
            return Press(f->ButtonCancel);
        };
        showings = 0;
        c.press(form);
        Pump();
        EXPECT_EQ(showings, 1);
        EXPECT_TRUE(DialogSeam::Shown().empty());
        EXPECT_EQ(ReadData("systems.db"), systemsBefore) << "Cancel copies nothing";
    }

    // No POD selected: nothing shown.
    form->model().selectedPod = -1;
    showings = 0;
    form->pricingPage().ButtonSetupPricingCopyPODClick();
    EXPECT_EQ(showings, 0);
}

TEST_F(NodeCopyWindow, CopyThisPopOntoAnotherSystemThroughTheDialog)
{
    // Slot 0 (PUMPS) has to be the selected POP, because it is the source of "Copy This POP".
    ASSERT_EQ(form->model().selectedPop, 0);
    answer = [](QDialog*) {
        TickTargets({{2, 0}});
        return Press(SystemEditForm->ButtonSave);
    };
    // The only target is C1, an empty slot, so no overwrite question is queued or expected.
    Press(form->pumpRoomPage().ButtonPumpRoomCopyPOP);
    Pump();
    EXPECT_TRUE(DialogSeam::Shown().empty()) << "an empty slot is not asked about";
    EXPECT_EQ(ReadData("2pumps_node1.db"), ReadData("0pumps_node1.db"));
    // C1 receives the POP's type, name and pumps file, while C keeps its own address, 3.
    EXPECT_EQ(StoredSystem(2).nodeTypes[0], kNodePop);
    EXPECT_STREQ(StoredSystem(2).nodeNames[0], "PUMPS");
    EXPECT_EQ(StoredSystem(2).blackBoxAddress, 3);
}

TEST_F(NodeCopyWindow, CopySystemAOntoBAndCOnTheSwitch)
{
    answer = [](QDialog* d) {
        TCopySystemForm* c = CopySystemForm;
        EXPECT_EQ(d, c);
        EXPECT_EQ(c->LabelMessage->text(), "Copy System A to...");
        // The list offers only the other systems: B in the first row and C in the second. A click
        // on column 1 ticks a row, so both targets are chosen before Copy is pressed.
        Grid* g = c->AdvStringGridSystems;
        EXPECT_EQ(g->RowCount(), 2);
        EXPECT_EQ(g->Cells(1, 0), "System B");
        EXPECT_EQ(g->Cells(1, 1), "System C");
        c->AdvStringGridSystemsClickCell(1, 0);
        c->AdvStringGridSystemsClickCell(1, 1);
        return Press(c->ButtonCopy);
    };
    form->dispensersPage().ButtonSetupCopySystemClick();
    EXPECT_EQ(showings, 1);
    // Each target takes A's name and A's POD in slot 1. B's OLD in slot 2 is gone because A has no
    // node there. Each target keeps its own address, B 2 and C 3.
    for (int d : {1, 2}) {
        SCOPED_TRACE(d);
        const SystemsDbRecord r = StoredSystem(d);
        EXPECT_EQ(r.blackBoxAddress, d + 1);
        EXPECT_STREQ(r.name, "MAIN");
        EXPECT_EQ(r.nodeTypes[1], kNodePod);
        EXPECT_EQ(r.nodeTypes[2], kNodeEmpty) << "B's own POD is not in A";
        EXPECT_EQ(ReadData(QString::number(d) + "buttons_node2.db"), ReadData("0buttons_node2.db"));
    }
    // A target's controller is named after the target's previous system name. C had an empty name,
    // so its controller gets "System C".
    EXPECT_STREQ(StoredSystem(1).nodeNames[15], "PATIO") << "B's controller keeps B's name";
    EXPECT_STREQ(StoredSystem(2).nodeNames[15], "System C");
    EXPECT_EQ(StoredSystem(0).blackBoxAddress, 1);
}

TEST_F(NodeCopyWindow, ACopyOntoATargetThatCannotBeWrittenSaysWhereItStopped)
{
    // "Copy This POP" onto B6 and C1 while B's status file is held by another program (as a
    // read-only file is to an ordinary user): one box, and neither target is copied.
    const QByteArray systemsBefore = ReadData("systems.db"), statusBefore = ReadData("1status.db");
    // Holding B's status file open for read-write through OpenTableFd is what makes the copy's
    // write to that file fail.
    const std::string statusPath = form->tables().DataFilePath(NodeStatusFileName(1));
    answer = [](QDialog*) {
        TickTargets({{1, 5}, {2, 0}});
        return Press(SystemEditForm->ButtonSave);
    };
    // The hold stays open across the press and the Pump that follows, and is closed only
    // afterwards, so the copy's whole run meets the held file. The queued mrOk answers the single
    // error box.
    int hold = OpenTableFd(statusPath, TableOpen::ReadWrite);
    ASSERT_GE(hold, 0);
    DialogSeam::QueueAnswer(mrOk);
    Press(form->pumpRoomPage().ButtonPumpRoomCopyPOP);
    Pump();
    ::close(hold);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "The copy to System B, node #6 stopped: the file 1status.db could not be written. Nothing was "
              "copied to System B, node #6.\r\n\r\nYour computer is either out of disk space or you do not "
              "have proper permissions.");
    EXPECT_EQ(ReadData("systems.db"), systemsBefore);
    EXPECT_EQ(ReadData("1status.db"), statusBefore);
    // The copy to B6 stopped, and C1, the target after it, was never tried. Neither target has a
    // pumps file, and neither slot is filled in the model. B6's count stays 0, so there is no POP
    // of 10 pumps without the files that back it.
    EXPECT_TRUE(ReadData("1pumps_node6.db").isEmpty());
    EXPECT_TRUE(ReadData("2pumps_node1.db").isEmpty()) << "no target after the stop";
    EXPECT_EQ(form->model().systems[2].nodeSlots[0].type, kNodeEmpty);
    EXPECT_EQ(form->model().systems[1].nodeSlots[5].type, kNodeEmpty);
    EXPECT_EQ(form->model().systems[1].nodes[5].outputCount, 0) << "no POP of 10 pumps that the files lack";
    DialogSeam::ClearShown();

    // "Copy System" A onto B and C with systems.db held: nothing of B or C changes, C is not tried.
    const QByteArray bStatus = ReadData("1status.db");
    answer = [](QDialog*) {
        CopySystemForm->AdvStringGridSystemsClickCell(1, 0);
        CopySystemForm->AdvStringGridSystemsClickCell(1, 1);
        return Press(CopySystemForm->ButtonCopy);
    };
    // This time systems.db is held. The message is matched only by its start, because the text
    // goes on with the disk-space sentence.
    hold = OpenTableFd(form->tables().DataFilePath(kSystemsFile), TableOpen::ReadWrite);
    ASSERT_GE(hold, 0);
    DialogSeam::QueueAnswer(mrOk);
    form->dispensersPage().ButtonSetupCopySystemClick();
    ::close(hold);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_TRUE(DialogSeam::Shown()[0].text.startsWith(
        "The copy to System B stopped: the file systems.db could not be written. Nothing was copied to System B."));
    EXPECT_EQ(ReadData("systems.db"), systemsBefore);
    // B's status file, its POD's buttons file and its in-memory name and slot 2 all show that the
    // copy to B made no change.
    EXPECT_EQ(ReadData("1status.db"), bStatus) << "B's POD keeps its button count and PLU offsets";
    EXPECT_TRUE(ReadData("1buttons_node2.db").isEmpty());
    EXPECT_STREQ(form->model().systems[1].name, "PATIO");
    EXPECT_EQ(form->model().systems[1].nodeSlots[2].type, kNodePod);
}

// Copy System stopped at the last file it writes, B's read-only status file: the slots, POPs and
// PODs of A are not left in B without their settings. Every file is as before, and so is what a
// start loads from them.
TEST_F(NodeCopyWindow, ACopySystemStoppedAtTheStatusFileLeavesTheTargetAsItWas)
{
    const QDir data(form->workspace().dataDir);
    // Snapshots every file in the data folder, hidden ones included, by name and content.
    // Comparing two snapshots catches a changed file, a new file and a removed file.
    auto files = [&] {
        std::map<QString, QByteArray> all;
        for (const QString& name : data.entryList(QDir::Files | QDir::Hidden))
            all[name] = ReadData(name);
        return all;
    };
    // OLD's buttons file exists in B but has no counterpart in A, so a copy that went through
    // would replace or drop it. Because it is in the snapshot, the check proves it was left alone.
    WriteData("1buttons_node3.db", 6 * 73, 5); // OLD's buttons, which A has not
    const std::map<QString, QByteArray> before = files();
    // Makes B's status file read-only for its owner and for everyone else. The copy to B must stop
    // at that file.
    ASSERT_EQ(::chmod(QFile::encodeName(data.filePath("1status.db")).constData(), 0444), 0);
    answer = [](QDialog*) {
        CopySystemForm->AdvStringGridSystemsClickCell(1, 0);
        return Press(CopySystemForm->ButtonCopy);
    };
    DialogSeam::QueueAnswer(mrOk);
    {
        // The copy runs only while `user` is in scope, and the test stops unless Lowered() reports
        // true, since the read-only mode is what must make the status write fail.
        NoModeOverride user;
        ASSERT_TRUE(user.Lowered());
        form->dispensersPage().ButtonSetupCopySystemClick();
    }
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!");
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "The copy to System B stopped: the file 1status.db could not be written. Nothing was copied to "
              "System B.\r\n\r\nYour computer is either out of disk space or you do not have proper permissions.");
    EXPECT_TRUE(files() == before) << "a file of the data folder changed, came or went";

    // The in-memory B is still PATIO, with OLD (6 outputs) in slot 2 and slot 0 still empty.
    const SystemRecord& b = form->model().systems[1];
    EXPECT_STREQ(b.name, "PATIO");
    EXPECT_EQ(b.nodeSlots[0].type, kNodeEmpty) << "no POP of A's without its pumps";
    EXPECT_EQ(b.nodeSlots[2].type, kNodePod);
    EXPECT_STREQ(b.nodes[2].name, "OLD");
    EXPECT_EQ(b.nodes[2].outputCount, 6);
    // What a start loads from the files.
    const auto loaded = std::make_unique<SystemModel>();
    TableStore reader(*loaded);
    reader.SetDataDir(form->workspace().dataDir.toStdString());
    reader.RegisterTables();
    ASSERT_EQ(reader.LoadSystems(), 0);
    ASSERT_EQ(reader.LoadNodeStatus(1), 0);
    for (int k = 0; k < kNodesPerSystem; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(loaded->systems[1].nodeSlots[k].type, b.nodeSlots[k].type);
        EXPECT_STREQ(loaded->systems[1].nodes[k].name, b.nodes[k].name);
        EXPECT_EQ(loaded->systems[1].nodes[k].outputCount, b.nodes[k].outputCount);
    }
}

} // namespace
