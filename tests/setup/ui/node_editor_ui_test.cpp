// The node dialog: adding, editing, retyping and deleting nodes through EditNode, its two
// layouts, and the target list of its copy arrangement.
#include "SetupWindow.h"
#include "tests/reports/TempFiles.h"

#include "setup/ui/SystemEditUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <deque>

namespace {

// Answers only the node dialog. Each of its showings takes the next queued step, which fills the
// dialog in and returns its result. Any other dialog, or a showing after the queue is empty, gets
// Rejected and is not counted, so `showings` equals the number of steps used.
class NodeEditor : public SetupWindow {
protected:
    void SetUp() override
    {
        SetupWindow::SetUp();
        Open(dir.path() + "/none3");
        dialogHandler = [this](QDialog* d) {
            if (d != SystemEditForm || steps.empty())
                return int(QDialog::Rejected);
            ++showings;
            auto step = steps.front();
            steps.pop_front();
            return step(SystemEditForm);
        };
        // System A: 1 POP "PUMPS" (10 pumps), 2 POD "WELL" on it (12 buttons), 5 POP "BACK"
        // (24 pumps). System B: 3 POP.
        form->model().numberOfCCPs = 2;
        Node(0, 0, kNodePop, "PUMPS", 0, 10);
        Node(0, 1, kNodePod, "WELL", 1, 12);
        Node(0, 4, kNodePop, "BACK", 0, 24);
        Node(1, 2, kNodePop, "B POP", 0, 8);
        // Saves both status files and systems.db, then loads system A's per-node arrays from them.
        // The buttonCount checks below index those arrays by A's slot numbers.
        for (int s = 0; s < 2; ++s)
            ASSERT_EQ(form->tables().SaveNodeStatus(s), 0);
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        EXPECT_EQ(form->tables().LoadSystemNodeArrays(0), 0);
        form->setupTab().ButtonSetupCCPSystemClick();
        DialogSeam::ClearShown();
    }
    void Node(int system, int slot, char type, const char* name, int pop, int count)
    {
        SystemRecord& s = form->model().systems[system];
        s.nodeSlots[slot].type = type;
        std::strcpy(s.nodes[slot].name, name);
        s.nodes[slot].connectedPop = pop;
        s.nodes[slot].outputCount = count;
    }
    // A user's press of a button the dialog shows; the dialog's result.
    static int Press(QPushButton* button)
    {
        // Unlike the copy tests' Press, a disabled button is not flagged here. A result is read
        // only when the button belongs to the node dialog; otherwise 0 is returned.
        EXPECT_FALSE(button->isHidden()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        return button->window() == SystemEditForm ? SystemEditForm->result() : 0;
    }
    // Selecting all and then typing replaces the text keystroke by keystroke. The edit's own
    // limits therefore apply, as the name cut to 20 characters shows.
    static int Type(QLineEdit* edit, const QString& text)
    {
        EXPECT_FALSE(edit->isReadOnly());
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return 0;
    }
    bool FileThere(const QString& name) const { return QFile::exists(form->workspace().dataDir + "/" + name); }
    qint64 FileSize(const QString& name) const { return QFileInfo(form->workspace().dataDir + "/" + name).size(); }
    const SystemRecord& A() const { return form->model().systems[0]; }

    // One step for each showing of the node dialog, taken in order.
    std::deque<std::function<int(TSystemEditForm*)>> steps;
    int showings = 0;
};

TEST_F(NodeEditor, SlotsOutsideTheWorkingNodesShowNothing)
{
    // Slot 15, where a controller sits in these fixtures, and slot -1 are both refused with 1
    // before any dialog or box appears.
    EXPECT_EQ(form->nodeEditor().EditNode(15, kNodePop), 1);
    EXPECT_EQ(form->nodeEditor().EditNode(-1, kNodePod), 1);
    EXPECT_EQ(showings, 0);
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

TEST_F(NodeEditor, APodNeedsAPopInItsSystem)
{
    form->model().currentSystem = 1;
    // Slot 2 of system B now holds a POD in memory, so B has no POP at all, and adding a POD to B
    // is refused.
    Node(1, 2, kNodePod, "B POD", 0, 4); // in memory only: system B has no POP now
    DialogSeam::QueueAnswer(mrOk);
    // Returns 3 after the warning. The Pump Room panel is then the only panel shown, the node
    // dialog is never opened, and slot 5 stays empty.
    EXPECT_EQ(form->nodeEditor().EditNode(5, kNodePod), 3);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "No POP nodes exist!\r\n\r\nYou must first create a POP node in the Pump Room.");
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "No POP nodes exist!");
    EXPECT_EQ(DialogSeam::Shown()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});
    EXPECT_EQ(showings, 0);
    EXPECT_EQ(form->model().systems[1].nodeSlots[5].type, kNodeEmpty);
}

TEST_F(NodeEditor, AddingAPodOffersTheOtherPopsAndSavesTheChoice)
{
    // Slot 4 is POP #5, BACK. The combo starts on it because the page has it selected.
    form->model().selectedPop = 4;
    steps.push_back([this](TSystemEditForm* f) {
        // Titles and POP choices use one-based numbers, so slot 2 appears as "node 3". The list
        // holds A's two POPs.
        EXPECT_EQ(f->windowTitle(), "Adding POD node 3...");
        EXPECT_EQ(f->LabelMessage->text(), "Adding new POD node...");
        EXPECT_TRUE(f->ButtonDeleteNode->isHidden());
        EXPECT_TRUE(f->EditNode->isReadOnly());
        EXPECT_EQ(f->EditNode->text(), "3");
        EXPECT_EQ(f->EditMaxPump->text(), "0");
        EXPECT_EQ(f->LabelMaxPump->text(), "Max # of Btns");
        EXPECT_FALSE(f->ComboBoxConnectedTo->isHidden());
        EXPECT_EQ(f->height(), f->SimpleHeight());
        QComboBox* combo = f->ComboBoxConnectedTo;
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), "POP #1 - PUMPS");
        EXPECT_EQ(combo->itemText(1), "POP #5 - BACK");
        EXPECT_EQ(combo->currentText(), "POP #5 - BACK"); // the page's POP
        Type(f->EditName, "PATIO");
        // 300 is typed, but the count is saved as 256. The buttons file is then 256 × 73 bytes.
        // Choosing combo index 0 stores connectedPop 1.
        Type(f->EditMaxPump, "300");
        combo->setCurrentIndex(0);
        return Press(f->ButtonSave);
    });
    EXPECT_EQ(form->nodeEditor().EditNode(2, kNodePod), 0);
    EXPECT_EQ(showings, 1);
    EXPECT_EQ(A().nodeSlots[2].type, kNodePod);
    EXPECT_STREQ(A().nodes[2].name, "PATIO");
    EXPECT_EQ(A().nodes[2].connectedPop, 1);
    EXPECT_EQ(A().nodes[2].outputCount, 256);
    EXPECT_EQ(form->tables().buttonCount[2], 256);
    EXPECT_EQ(FileSize("0buttons_node3.db"), 256 * 73);
}

TEST_F(NodeEditor, ZeroCountIsAskedAndNoKeepsWhatWasTyped)
{
    const QString question =
        "You have entered 0 for the max number of pumps!\r\nAre you sure you want 0 for the max number of pumps?";
    // "abc" counts as 0; No shows the dialog again as it was typed; Cancel then changes nothing.
    steps.push_back([](TSystemEditForm* f) {
        Type(f->EditName, "CELLAR");
        Type(f->EditMaxPump, "abc");
        return Press(f->ButtonSave);
    });
    steps.push_back([](TSystemEditForm* f) {
        EXPECT_EQ(f->EditName->text(), "CELLAR");
        EXPECT_EQ(f->EditMaxPump->text(), "abc");
        return Press(f->ButtonCancel);
    });
    DialogSeam::QueueAnswer(mrNo);
    EXPECT_EQ(form->nodeEditor().EditNode(2, kNodePop), 0);
    EXPECT_EQ(showings, 2);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, question);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Are you sure you want 0 max pumps?");
    EXPECT_EQ(DialogSeam::Shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(A().nodeSlots[2].type, kNodeEmpty);

    // Yes takes the 0.
    steps.push_back([](TSystemEditForm* f) {
        Type(f->EditName, "CELLAR");
        return Press(f->ButtonSave);
    });
    // With Yes, the count 0 is kept, and firstNullPump becomes 1.
    DialogSeam::QueueAnswer(mrYes);
    EXPECT_EQ(form->nodeEditor().EditNode(2, kNodePop), 0);
    EXPECT_EQ(A().nodeSlots[2].type, kNodePop);
    EXPECT_STREQ(A().nodes[2].name, "CELLAR");
    EXPECT_EQ(A().nodes[2].outputCount, 0);
    EXPECT_EQ(A().nodes[2].firstNullPump, 1);

    // Delete Node in the dialog shown again deletes the node, without asking again.
    DialogSeam::ClearShown();
    // Save with the count still 0 asks again. The queued No shows the dialog a second time, where
    // Delete Node removes the node without a second box. That is why only one box is counted.
    steps.push_back([](TSystemEditForm* f) {
        EXPECT_EQ(f->windowTitle(), "Editing node 3...");
        EXPECT_EQ(f->EditName->text(), "CELLAR");
        return Press(f->ButtonSave);
    });
    steps.push_back([](TSystemEditForm* f) { return Press(f->ButtonDeleteNode); });
    DialogSeam::QueueAnswer(mrNo);
    EXPECT_EQ(form->nodeEditor().EditNode(2, kNodePop), 0);
    EXPECT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(A().nodeSlots[2].type, kNodeEmpty);
    EXPECT_FALSE(FileThere("0pumps_node3.db"));
}

TEST_F(NodeEditor, ChangingTheTypeIsAskedFirst)
{
    const QString text = "Would you like to change Node #5 from a POP node to a POD node?";
    // No to the question returns 2, and the dialog is not shown.
    DialogSeam::QueueAnswer(mrNo);
    EXPECT_EQ(form->nodeEditor().EditNode(4, kNodePod), 2);
    EXPECT_EQ(showings, 0);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].text, text);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Change node to a POD node?");

    // Yes: the old count, an empty name, and no POP of its own slot to connect to.
    steps.push_back([](TSystemEditForm* f) {
        EXPECT_EQ(f->windowTitle(), "Editing node 5...");
        EXPECT_EQ(f->LabelMessage->text(), "Editing node...");
        EXPECT_FALSE(f->ButtonDeleteNode->isHidden());
        EXPECT_EQ(f->EditMaxPump->text(), "24");
        EXPECT_EQ(f->EditName->text(), "");
        EXPECT_EQ(f->ComboBoxConnectedTo->count(), 1);
        EXPECT_EQ(f->ComboBoxConnectedTo->currentText(), "POP #1 - PUMPS");
        Type(f->EditName, "NOW POD");
        return Press(f->ButtonSave);
    });
    DialogSeam::QueueAnswer(mrYes);
    EXPECT_EQ(form->nodeEditor().EditNode(4, kNodePod), 0);
    EXPECT_EQ(A().nodeSlots[4].type, kNodePod);
    EXPECT_STREQ(A().nodes[4].name, "NOW POD");
    EXPECT_EQ(A().nodes[4].connectedPop, 1);
    EXPECT_EQ(form->tables().buttonCount[4], 24);
    // Retyped as a POD, the node has 24 buttons, and the POP's pumps file of 24 × 20 bytes is left
    // in place.
    EXPECT_EQ(FileSize("0pumps_node5.db"), 24 * 20); // the POP's files stay

    // The controller's slot is never edited, but a slot of unknown type asks in its own words.
    form->model().systems[0].nodeSlots[6].type = '7';
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrNo);
    EXPECT_EQ(form->nodeEditor().EditNode(6, kNodePop), 2);
    EXPECT_EQ(DialogSeam::Shown()[0].text, "Would you like to change Node #7 from a Unknown node to a POP node?");
}

TEST_F(NodeEditor, EditingAndDeletingAPod)
{
    // Editing WELL's count to 20 also sets A's buttonCount for slot 1 to 20, and the buttons file
    // stays.
    steps.push_back([](TSystemEditForm* f) {
        EXPECT_EQ(f->EditName->text(), "WELL");
        EXPECT_EQ(f->EditMaxPump->text(), "12");
        Type(f->EditName, "BAR WELL");
        Type(f->EditMaxPump, "20");
        return Press(f->ButtonSave);
    });
    EXPECT_EQ(form->nodeEditor().EditNode(1, kNodePod), 0);
    EXPECT_STREQ(A().nodes[1].name, "BAR WELL");
    EXPECT_EQ(A().nodes[1].outputCount, 20);
    EXPECT_EQ(form->tables().buttonCount[1], 20);
    ASSERT_TRUE(FileThere("0buttons_node2.db"));

    // The name box takes what systems.db keeps, so a name is never cut unseen.
    steps.push_back([](TSystemEditForm* f) {
        Type(f->EditName, "THE LONG BAR WELL BY THE DOOR");
        EXPECT_EQ(f->EditName->text(), "THE LONG BAR WELL BY");
        return Press(f->ButtonSave);
    });
    EXPECT_EQ(form->nodeEditor().EditNode(1, kNodePod), 0);
    ASSERT_EQ(form->tables().LoadSystems(), 0);
    EXPECT_STREQ(A().nodes[1].name, "THE LONG BAR WELL BY");

    // Delete empties the slot, resets connectedPop to 0, removes the buttons file and sets the
    // count to 0.
    steps.push_back([](TSystemEditForm* f) { return Press(f->ButtonDeleteNode); });
    EXPECT_EQ(form->nodeEditor().EditNode(1, kNodePod), 0);
    EXPECT_EQ(A().nodeSlots[1].type, kNodeEmpty);
    EXPECT_EQ(A().nodes[1].connectedPop, 0);
    EXPECT_FALSE(FileThere("0buttons_node2.db"));
    EXPECT_EQ(form->tables().buttonCount[1], 0);
}

TEST_F(NodeEditor, ANodeThatCannotBeSavedStaysAndTheUserIsTold)
{
    // A folder where systems.db should be: it cannot be written, whoever runs the program.
    const QString file = form->workspace().dataDir + "/systems.db";
    // Replacing systems.db with a directory of the same name makes every write of systems.db fail.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    const qint64 buttons = FileSize("0buttons_node2.db");
    struct Case {
        const char* name;
        int node;
        std::function<int(TSystemEditForm*)> step;
        const char* text;
    } cases[] = {
        {"delete", 1, [](TSystemEditForm* f) { return Press(f->ButtonDeleteNode); }, "The node could not be deleted!"},
        {"edit", 1,
         [](TSystemEditForm* f) {
             Type(f->EditMaxPump, "20");
             return Press(f->ButtonSave);
         },
         "The node could not be saved!"},
        {"add", 6,
         [](TSystemEditForm* f) {
             Type(f->EditName, "NEW");
             Type(f->EditMaxPump, "8");
             return Press(f->ButtonSave);
         },
         "The node could not be saved!"},
    };
    // Each case queues its step and an Ok for the error box. After each one, slot 1 still holds
    // the 12-button POD with an unchanged buttons file, and slot 6 stays empty.
    for (const Case& c : cases) {
        DialogSeam::ClearShown();
        DialogSeam::QueueAnswer(mrOk);
        steps.push_back(c.step);
        EXPECT_EQ(form->nodeEditor().EditNode(c.node, kNodePod), 0) << c.name;
        ASSERT_EQ(DialogSeam::Shown().size(), 1u) << c.name;
        EXPECT_EQ(DialogSeam::Shown()[0].caption, "Error saving file!") << c.name;
        EXPECT_TRUE(DialogSeam::Shown()[0].text.startsWith(c.text)) << c.name;
        EXPECT_EQ(A().nodeSlots[1].type, kNodePod) << c.name;
        EXPECT_EQ(A().nodes[1].outputCount, 12) << c.name;
        EXPECT_EQ(A().nodeSlots[6].type, kNodeEmpty) << c.name;
        EXPECT_EQ(form->tables().buttonCount[1], 12) << c.name;
        EXPECT_EQ(FileSize("0buttons_node2.db"), buttons) << c.name;
    }
    // Reloading the status file gives back 12 and POP 1, so that file was not written by any of
    // the three attempts either.
    ASSERT_EQ(form->tables().LoadNodeStatus(0), 0);
    EXPECT_EQ(A().nodes[1].outputCount, 12) << "the status file was not written";
    EXPECT_EQ(A().nodes[1].connectedPop, 1);
}

// A node that is saved while its own table is found damaged, with no room for the copy, is
// saved: the user is told of the file left as found, not that the node could not be saved.
TEST_F(NodeEditor, ANodeSavedWhoseTableIsFoundDamagedIsToldAsSaved)
{
    steps.push_back([](TSystemEditForm* f) {
        Type(f->EditMaxPump, "20");
        return Press(f->ButtonSave);
    });
    // The first edit sets the count to 20, so the buttons file becomes 20 × 73 = 1460 bytes.
    EXPECT_EQ(form->nodeEditor().EditNode(1, kNodePod), 0);
    const QString buttons = form->workspace().dataDir + "/0buttons_node2.db";
    ASSERT_EQ(FileSize("0buttons_node2.db"), 20 * 73);
    // Cuts the file to 1459 bytes, which is not a whole number of 73-byte records.
    ASSERT_TRUE(QFile::resize(buttons, 20 * 73 - 1));
    DialogSeam::ClearShown();
    steps.push_back([](TSystemEditForm* f) {
        Type(f->EditName, "BAR WELL");
        return Press(f->ButtonSave);
    });
    {
        // Room for the systems and status files, not for the copy of the cut buttons file.
        FileSizeCap full(20 * 73 - 100);
        DialogSeam::QueueAnswer(mrOk);
        EXPECT_EQ(form->nodeEditor().EditNode(1, kNodePod), 0);
    }
    // Lets queued events run before the shown boxes are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "Damaged file!");
    EXPECT_EQ(DialogSeam::Shown()[0].text,
              "The file " + buttons +
                  " is damaged. It could not be repaired and is left as it was found; nothing will be saved over "
                  "it until Corvane is started again.");
    // The damaged file keeps its 1459 bytes, while the new name reaches systems.db.
    EXPECT_EQ(FileSize("0buttons_node2.db"), 20 * 73 - 1);
    ASSERT_EQ(form->tables().LoadSystems(), 0);
    EXPECT_STREQ(A().nodes[1].name, "BAR WELL");
}

TEST_F(NodeEditor, LayoutsByHeightAndTheEditorsSimpleOne)
{
    // The heights scale with screenScale: 344 × 1.25 = 430 for the simple layout and 416 × 1.25 =
    // 520 for the advanced one.
    form->workspace().screenScale = 1.25f;
    TSystemEditForm dialog(form, form->workspace());
    EXPECT_EQ(dialog.SimpleHeight(), 430);
    EXPECT_EQ(dialog.AdvancedHeight(), 520);
    EXPECT_EQ(dialog.height(), 430);
    EXPECT_EQ(dialog.ButtonAdvanced->text(), "Advanced >>");
    // With nodeType set to POP, switching to advanced shows only the POP panel, and the box
    // CheckBoxPumpMax stays hidden.
    dialog.nodeType = kNodePop;
    dialog.ButtonAdvancedClick();
    EXPECT_TRUE(dialog.advancedLayout);
    EXPECT_EQ(dialog.height(), 520);
    EXPECT_EQ(dialog.ButtonAdvanced->text(), "<< Simple");
    EXPECT_FALSE(dialog.PanelPOPAdvanced->isHidden());
    EXPECT_TRUE(dialog.PanelPODAdvanced->isHidden());
    EXPECT_TRUE(dialog.CheckBoxPumpMax->isHidden());
    dialog.ToggleLayout();
    EXPECT_FALSE(dialog.advancedLayout);
    EXPECT_EQ(dialog.height(), 430);
    EXPECT_TRUE(dialog.PanelPOPAdvanced->isHidden());

    // The editor shows the simple layout without the switch, and puts the advanced one back.
    form->workspace().screenScale = 1.0f;
    // Leaves the shared dialog in the advanced layout. At scale 1.0, editing shows it at the
    // simple 344 with the switch hidden, and afterwards it is back at 416 and advanced.
    SystemEditForm->ToggleLayout();
    steps.push_back([](TSystemEditForm* f) {
        EXPECT_EQ(f->height(), 344);
        EXPECT_TRUE(f->ButtonAdvanced->isHidden());
        EXPECT_TRUE(f->PanelPODAdvanced->isHidden());
        EXPECT_TRUE(f->PanelPOPAdvanced->isHidden());
        return Press(f->ButtonCancel);
    });
    EXPECT_EQ(form->nodeEditor().EditNode(0, kNodePop), 0);
    EXPECT_EQ(SystemEditForm->height(), 416);
    EXPECT_FALSE(SystemEditForm->ButtonAdvanced->isHidden());
    EXPECT_TRUE(SystemEditForm->advancedLayout);
}

TEST_F(NodeEditor, CopyArrangementListsTheTargetsButTheSource)
{
    TSystemEditForm* f = SystemEditForm;
    // Arranges the dialog to copy slot 0 of A, a POP. The source, A's POD in slot 1 and the
    // controllers are left out of the list.
    f->ArrangeForCopy(0, 0, kNodePop);
    Grid* g = f->AdvStringGridNodes;
    EXPECT_EQ(f->windowTitle(), "Copying node #1...");
    EXPECT_EQ(f->LabelMessage->text(), "Copy node #1 to:");
    EXPECT_TRUE(f->EditName->isHidden());
    EXPECT_TRUE(f->EditMaxPump->isHidden());
    EXPECT_FALSE(g->isHidden());
    EXPECT_FALSE(f->ButtonAdvanced->isHidden());
    // System A: 12 empty slots and POP 5; system B: 14 empty slots and POP 3.
    ASSERT_EQ(g->RowCount(), 13 + 15);
    EXPECT_EQ(g->Cells(1, 0), "System A");
    EXPECT_EQ(g->Cells(2, 0), "Node #3");
    EXPECT_EQ(g->Cells(3, 0), "Empty/Available");
    EXPECT_EQ(g->Objects(3, 0), int(kNodeEmpty));
    EXPECT_EQ(g->Cells(3, 2), "POP: BACK");
    EXPECT_EQ(g->Objects(1, 2), 1);
    EXPECT_EQ(g->Objects(2, 2), 5);
    EXPECT_EQ(g->Cells(1, 13), "System B");
    EXPECT_EQ(g->Cells(3, 15), "POP: B POP");
    EXPECT_FALSE(g->CheckBoxState(0, 2));
    // A controller's slot is never offered, even when the file says it is empty.
    form->model().systems[1].nodeSlots[kControllerIndex].type = kNodeEmpty;
    f->ArrangeForCopy(0, 0, kNodePop);
    ASSERT_EQ(g->RowCount(), 13 + 15);
    for (int r = 0; r < g->RowCount(); ++r)
        EXPECT_NE(g->Objects(2, r), kNodesPerSystem) << r;

    // A click on a row ticks it and paints it; Select All Used ticks the nodes only.
    f->AdvStringGridNodesClickCell(3, 0);
    EXPECT_TRUE(g->CheckBoxState(0, 0));
    EXPECT_EQ(g->ColorsOf(2, 0).background, QColor(255, 255, 225));
    f->AdvStringGridNodesClickCell(1, 0);
    EXPECT_FALSE(g->CheckBoxState(0, 0));
    ASSERT_EQ(f->PopupMenu1->actions().size(), 2);
    EXPECT_EQ(f->SelectAll1->text(), "Select All Used");
    EXPECT_EQ(f->SelectAll1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // Select All Used ticks only rows 2 and 15, the two POPs. Select None clears every row.
    f->SelectAll1->trigger();
    for (int r = 0; r < g->RowCount(); ++r)
        EXPECT_EQ(g->CheckBoxState(0, r), r == 2 || r == 15) << r;
    f->SelectNone1->trigger();
    for (int r = 0; r < g->RowCount(); ++r)
        EXPECT_FALSE(g->CheckBoxState(0, r)) << r;

    // The advanced layout shows the kind's options, every one ticked at first.
    f->ToggleLayout();
    f->ArrangeForCopy(0, 1, kNodePod);
    EXPECT_FALSE(f->PanelPODAdvanced->isHidden());
    EXPECT_TRUE(f->PanelPOPAdvanced->isHidden());
    for (QCheckBox* box : f->PanelPODAdvanced->findChildren<QCheckBox*>())
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();

    // Nothing matches: one empty row.
    f->FillNodeSelectGrid(0, 0, 0);
    EXPECT_EQ(g->RowCount(), 1);
    EXPECT_EQ(g->Cells(1, 0), "");
    EXPECT_FALSE(g->HasCheckBox(0, 0));
}

} // namespace
