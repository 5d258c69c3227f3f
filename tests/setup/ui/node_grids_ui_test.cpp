// The node grids of the setup pages driven with the mouse: the shared selection, the queued
// refills, the system pulldowns, the Dispensers warnings and the double click to the node editor.
#include "SetupWindow.h"

#include "link/ui/OnlinePage.h"
#include "platform/ui/ColorButton.h"
#include "reports/ui/GroupsToIncludeGrid.h"
#include "setup/ui/CalibrationPage.h"
#include "setup/ui/SystemEditUnit.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

const QColor kPopRow(255, 213, 213), kPodRow(151, 255, 160), kConnectedRow(208, 255, 210);

class NodeGridsPage : public SetupWindow {
protected:
    void SetUp() override
    {
        SetupWindow::SetUp();
        Open(dir.path() + "/none3");
        dialogHandler = [this](QDialog* d) {
            if (d == SystemEditForm) {
                editorKinds.push_back(SystemEditForm->nodeType);
                editorTitles.push_back(SystemEditForm->windowTitle());
            }
            return int(QDialog::Rejected);
        };
        // System A: 1 POP, 2 POD on it, 3 POD on the controller's slot, 5 POP without PODs,
        // 8 and 9 PODs on POP 1. System B: 3 POP.
        form->model().numberOfCCPs = 2;
        Node(0, 0, kNodePop, "PUMPS", 0);
        Node(0, 1, kNodePod, "WELL", 1);
        Node(0, 2, kNodePod, "PATIO", 16);
        Node(0, 4, kNodePop, "BACK", 0);
        Node(0, 7, kNodePod, "BAR", 1);
        Node(0, 8, kNodePod, "DECK", 1);
        Node(1, 2, kNodePop, "B POP", 0);
        for (int s = 0; s < 2; ++s)
            ASSERT_EQ(form->tables().SaveNodeStatus(s), 0);
        ASSERT_EQ(form->tables().SaveSystems(), 0);
        SelectTab(form->Setup);
    }
    void Node(int system, int slot, char type, const char* name, int pop)
    {
        SystemRecord& s = form->model().systems[system];
        s.nodeSlots[slot].type = type;
        std::strcpy(s.nodes[slot].name, name);
        s.nodes[slot].connectedPop = pop;
    }
    QPoint RowCentre(Grid* grid, int row) { return grid->visualRect(grid->model()->index(row, 0)).center(); }
    void Click(Grid* grid, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowCentre(grid, row));
        Pump();
    }
    void DoubleClick(Grid* grid, int row)
    {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, RowCentre(grid, row));
        Pump();
    }
    std::vector<int32_t> editorKinds;
    std::vector<QString> editorTitles;
};

TEST_F(NodeGridsPage, PumpRoomShowsTheSlotsAndMovesThePopWithTheMouse)
{
    Grid* grid = form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes;
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});
    ASSERT_EQ(grid->RowCount(), 16);
    EXPECT_EQ(grid->Cells(0, 0), "1 POP: PUMPS");
    EXPECT_EQ(grid->Cells(0, 2), "3 POD: PATIO");
    EXPECT_EQ(grid->Cells(0, 3), "4 ");
    EXPECT_EQ(grid->Cells(0, 15), "16 CCP: System A");
    EXPECT_EQ(form->model().selectedPop, 0);
    EXPECT_EQ(form->model().selectedPod, 1);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->ColorsOf(0, 0).background, kPopRow);
    EXPECT_EQ(grid->ColorsOf(0, 1).background, kConnectedRow);
    EXPECT_FALSE(grid->ColorsOf(0, 2).background.isValid());
    EXPECT_FALSE(form->pumpRoomPage().ComboBoxPumpRoomSystem->isHidden());

    // Another POP: selected, and the page filled again once the click is over.
    Click(grid, 4);
    EXPECT_EQ(form->model().selectedPop, 4);
    EXPECT_EQ(form->model().currentPage, 91);
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(grid->ColorsOf(0, 4).background, kPopRow);
    EXPECT_FALSE(grid->ColorsOf(0, 1).background.isValid());
    // An empty slot, a POD and the controller leave everything as it was.
    for (int row : {3, 1, 15}) {
        Click(grid, row);
        EXPECT_EQ(form->model().selectedPop, 4) << row;
        EXPECT_EQ(grid->Row(), 4) << row;
    }
    // The selection is the other pages' too: the Dispensers page keeps POP 5, which has no POD.
    DialogSeam::QueueAnswer(mrOk);
    form->setupTab().ButtonSetupDispensersClick();
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "No POD nodes exist for this POP!");
    EXPECT_EQ(form->model().selectedPop, 4);
    EXPECT_EQ(form->model().selectedPod, -1);
    EXPECT_EQ(form->dispensersPage().AdvStringGridSetupDispensersNodes->Row(), 4);
}

TEST_F(NodeGridsPage, PulldownChangesTheSystemOfEveryPage)
{
    QComboBox* pulldown = form->pumpRoomPage().ComboBoxPumpRoomSystem;
    ASSERT_EQ(pulldown->count(), 2);
    EXPECT_EQ(pulldown->itemText(1), "System B");
    pulldown->setCurrentIndex(1);
    emit pulldown->activated(1);
    Pump();
    EXPECT_EQ(form->model().currentSystem, 1);
    EXPECT_EQ(form->model().selectedPop, 2);
    EXPECT_EQ(form->model().selectedPod, -1);
    EXPECT_EQ(form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes->Cells(0, 2), "3 POP: B POP");
    EXPECT_EQ(form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes->Cells(0, 0), "1 ");

    form->model().dispensersSubPage = 3;
    form->setupTab().ButtonPricingSetupClick();
    EXPECT_EQ(form->pricingPage().ComboBoxSetupPricingSystems->currentIndex(), 1);
    DialogSeam::QueueAnswer(mrOk); // system B's POP has no POD
    form->setupTab().ButtonSetupDispensersClick();
    QComboBox* dispensers = form->dispensersPage().ComboBoxSetupDispensersPullDownSystem;
    EXPECT_EQ(dispensers->currentIndex(), 1);
    dispensers->setCurrentIndex(0);
    emit dispensers->activated(0);
    Pump();
    EXPECT_EQ(form->model().currentSystem, 0);
    EXPECT_EQ(form->model().selectedPop, 0);
    // The refill showed the sub-page again.
    EXPECT_EQ(form->model().dispensersSubPage, 3);
    EXPECT_FALSE(form->dispensersPage().PanelDispensersCocktails->isHidden());
    EXPECT_EQ(form->dispensersPage().AdvStringGridSetupDispensersNodes->Cells(0, 1), "2 POD: WELL");

    // With one system the pulldowns are hidden.
    form->model().numberOfCCPs = 1;
    form->setupTab().ButtonSetupPumpRoomClick();
    EXPECT_TRUE(pulldown->isHidden());
}

TEST_F(NodeGridsPage, CostAndPricingShowTheirNodeAndMarkTheirPod)
{
    form->setupTab().ShowSetupPage(SetupPage::Cost);
    Grid* cost = form->costPage().AdvStringGridCostNodes;
    Click(cost, 4);
    EXPECT_EQ(form->costPage().LabelSetupCostPOPNumber->text(), "5");
    EXPECT_EQ(form->costPage().LabelSetupCostPOPName->text(), "BACK");
    EXPECT_EQ(form->model().selectedPod, -1);
    EXPECT_EQ(form->model().currentPage, 111);
    Click(cost, 1); // a POD cannot be chosen here
    EXPECT_EQ(form->model().selectedPop, 4);

    form->setupTab().ButtonPricingSetupClick();
    Grid* pricing = form->pricingPage().AdvStringGridPricingNodes;
    Click(pricing, 1);
    EXPECT_EQ(form->model().selectedPop, 0); // the POD's own POP
    EXPECT_EQ(form->model().selectedPod, 1);
    EXPECT_EQ(form->pricingPage().LabelSetupPricingPODNumber->text(), "2");
    EXPECT_EQ(form->pricingPage().LabelSetupPricingPODName->text(), "WELL");
    EXPECT_EQ(pricing->ColorsOf(0, 1).background, kPodRow);
    EXPECT_EQ(pricing->ColorsOf(0, 0).background, kPopRow);
    // A POD whose POP is the controller's slot keeps the POP selected; the page's refill then
    // takes that POP's own POD again.
    Click(pricing, 2);
    EXPECT_EQ(form->model().selectedPop, 0);
    EXPECT_EQ(form->model().selectedPod, 1);
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

TEST_F(NodeGridsPage, DispensersPodWithoutAValidPopOffersTheNodeEditor)
{
    form->setupTab().ButtonSetupDispensersClick();
    Grid* grid = form->dispensersPage().AdvStringGridSetupDispensersNodes;
    EXPECT_TRUE(form->dispensersPage().PanelDispensersSystemPullDown->isHidden());
    form->dispensersPage().ColorButtonDispensersSystemClick();
    EXPECT_FALSE(form->dispensersPage().PanelDispensersSystemPullDown->isHidden());

    // No: to the Pump Room.
    DialogSeam::QueueAnswer(mrNo);
    Click(grid, 2);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "No POP node exists for this POD!");
    EXPECT_EQ(DialogSeam::Shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});
    EXPECT_EQ(form->model().selectedPop, 0); // the Pump Room's entry took the first POP again
    EXPECT_TRUE(editorKinds.empty());

    // Yes: the node editor on the POD; its POP is still invalid, so the Pump Room again.
    form->setupTab().ButtonSetupDispensersClick();
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrYes);
    DialogSeam::QueueAnswer(mrOk);
    Click(grid, 2);
    EXPECT_EQ(editorKinds, std::vector<int32_t>{kNodePod});
    ASSERT_EQ(DialogSeam::Shown().size(), 2u);
    EXPECT_EQ(DialogSeam::Shown()[1].caption, "POP node for this POD is invalid!");
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->pumpRoomPage().PanelSetupPumpRoom});

    // A POP without PODs: the warning, the selection moved, nothing else.
    form->setupTab().ButtonSetupDispensersClick();
    DialogSeam::ClearShown();
    DialogSeam::QueueAnswer(mrOk);
    Click(grid, 4);
    ASSERT_EQ(DialogSeam::Shown().size(), 1u);
    EXPECT_EQ(DialogSeam::Shown()[0].caption, "No POD nodes exist for this POP!");
    EXPECT_EQ(form->model().selectedPop, 4);
    EXPECT_EQ(form->model().selectedPod, -1);
    EXPECT_EQ(ShownPanels(), std::vector<Panel*>{form->dispensersPage().PanelSetupDispensers});
}

TEST_F(NodeGridsPage, DoubleClickOpensTheNodeEditorAndRefillsThePage)
{
    Grid* grid = form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes;
    DoubleClick(grid, 6); // an empty slot, to become a POP
    EXPECT_EQ(editorKinds, std::vector<int32_t>{kNodePop});
    EXPECT_EQ(form->model().currentPage, 91);
    EXPECT_EQ(form->model().selectedPop, 0);

    form->setupTab().ButtonSetupDispensersClick();
    form->model().dispensersSubPage = 2;
    DoubleClick(form->dispensersPage().AdvStringGridSetupDispensersNodes, 1);
    EXPECT_EQ(editorKinds, (std::vector<int32_t>{kNodePop, kNodePod}));
    // The refill after the editor showed the Solenoids again, whose count the editor may change.
    EXPECT_EQ(form->model().dispensersSubPage, 2);
    EXPECT_EQ(form->model().currentPage, 93);
    EXPECT_FALSE(form->dispensersPage().PanelDispensersSolenoids->isHidden());
    // The controller's slot is no node to edit.
    form->setupTab().ButtonSetupPumpRoomClick();
    DoubleClick(grid, 15);
    EXPECT_EQ(editorKinds.size(), 2u);
}

// Every node column with the keyboard: a click on a row, then Down, Down, Up and Return. The
// cursor goes on from the row clicked, one row at a time, also over the slots that cannot be
// chosen, and what Return opens (or what the page shows) is the node the cursor is on.
TEST_F(NodeGridsPage, TheKeysGoOnFromTheRowClickedInEveryNodeColumn)
{
    struct Case {
        const char* page;
        std::function<Grid*()> open;
        int clicked;
        int cursor;        // the row the arrow keys end on
        int pop, pod;      // the selection then
        QString editor;    // the node editor's title after Return, if Return opens it
    };
    auto dispensers = [this] {
        form->setupTab().ButtonSetupDispensersClick();
        Pump();
        if (form->dispensersPage().PanelDispensersSystemPullDown->isHidden())
            form->dispensersPage().ColorButtonDispensersSystemClick();
        return form->dispensersPage().AdvStringGridSetupDispensersNodes;
    };
    const Case cases[] = {
        {"Pump Room", [this] { form->setupTab().ButtonSetupPumpRoomClick(); return form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes; },
         4, 5, 4, -1, "Adding POP node 6..."},
        {"Cost", [this] { form->setupTab().ShowSetupPage(SetupPage::Cost); return form->costPage().AdvStringGridCostNodes; },
         4, 5, 4, -1, ""},
        {"Pricing", [this] { form->setupTab().ButtonPricingSetupClick(); return form->pricingPage().AdvStringGridPricingNodes; },
         7, 8, 0, 8, ""},
        {"Dispensers", dispensers, 7, 8, 0, 8, "Editing node 9..."},
        {"Calibration", [this] {
             SelectTab(form->Calibration);
             Pump();
             return form->calibrationPage().AdvStringGridCalibrateNodes;
         },
         7, 8, 0, 8, ""},
    };
    for (const Case& c : cases) {
        SelectTab(form->Setup);
        form->model().selectedPop = 0;
        form->model().selectedPod = 1;
        Grid* grid = c.open();
        Pump();
        editorTitles.clear();
        Click(grid, c.clicked);
        ASSERT_EQ(QApplication::focusWidget(), grid) << c.page;
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
            QTest::keyClick(grid, key);
            Pump();
        }
        EXPECT_EQ(grid->Row(), c.cursor) << c.page;
        QTest::keyClick(grid, Qt::Key_Return);
        Pump();
        EXPECT_EQ(form->model().selectedPop, c.pop) << c.page;
        if (c.pod >= 0) {
            EXPECT_EQ(form->model().selectedPod, c.pod) << c.page;
        }
        EXPECT_EQ(editorTitles, c.editor.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.editor}) << c.page;
        EXPECT_TRUE(DialogSeam::Shown().empty()) << c.page << ": " << DialogSeam::Shown()[0].caption.toStdString();
        DialogSeam::ClearShown();
    }
    EXPECT_EQ(form->pricingPage().LabelSetupPricingPODNumber->text(), "9");
    EXPECT_EQ(form->pricingPage().LabelSetupPricingPODName->text(), "DECK");
}

// Every node column as the keyboard finds it: the cursor is on the node the page shows, the POP
// on the Pump Room and Cost pages and the POD elsewhere, so that Return edits that node; a click
// on a POD whose POP is the controller's slot leaves it on that POD, and the keys go on from there.
TEST_F(NodeGridsPage, TheCursorIsOnTheNodeThePageShows)
{
    struct Case {
        const char* page;
        std::function<Grid*()> open;
        int cursor;         // on opening: node 1 (POP) or node 2 (its first POD)
        QString editor;     // the node editor's title after Return, if Return opens it
        int afterClickOn3;  // the cursor after a click on node 3, the POD on the controller's slot
    };
    const Case cases[] = {
        {"Pump Room", [this] { form->setupTab().ButtonSetupPumpRoomClick(); return form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes; },
         0, "Editing node 1...", 0},
        {"Cost", [this] { form->setupTab().ShowSetupPage(SetupPage::Cost); return form->costPage().AdvStringGridCostNodes; },
         0, "", 0},
        {"Pricing", [this] { form->setupTab().ButtonPricingSetupClick(); return form->pricingPage().AdvStringGridPricingNodes; },
         1, "", 2},
        {"Dispensers", [this] {
             form->setupTab().ButtonSetupDispensersClick();
             Pump();
             if (form->dispensersPage().PanelDispensersSystemPullDown->isHidden())
                 form->dispensersPage().ColorButtonDispensersSystemClick();
             return form->dispensersPage().AdvStringGridSetupDispensersNodes;
         },
         1, "Editing node 2...", -1}, // its click on node 3 asks to edit the POD, then leaves the page
        {"Online", [this] {
             // The Customer Support view shows the setup without a link.
             form->model().viewType = viewTypeCustomerSupport;
             SelectTab(form->Online);
             return form->onlinePage().AdvStringGridOnlineNodes;
         },
         1, "", 2},
    };
    // A box would be a question about another node than the one shown.
    DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox& box) { return box.buttons == MessageButtons::Ok ? mrOk : mrNo; });
    for (const Case& c : cases) {
        SelectTab(form->Setup);
        Grid* grid = c.open();
        Pump();
        grid->setFocus(Qt::TabFocusReason);
        Pump();
        ASSERT_EQ(QApplication::focusWidget(), grid) << c.page;
        EXPECT_EQ(form->model().selectedPop, 0) << c.page;
        EXPECT_EQ(grid->Row(), c.cursor) << c.page;
        editorTitles.clear();
        QTest::keyClick(grid, Qt::Key_Return);
        Pump();
        EXPECT_EQ(editorTitles, c.editor.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.editor}) << c.page;
        EXPECT_TRUE(DialogSeam::Shown().empty()) << c.page << ": " << DialogSeam::Shown()[0].caption.toStdString();
        DialogSeam::ClearShown();
        if (c.afterClickOn3 < 0)
            continue;
        Click(grid, 2);
        EXPECT_EQ(grid->Row(), c.afterClickOn3) << c.page;
        QTest::keyClick(grid, Qt::Key_Down);
        Pump();
        EXPECT_EQ(grid->Row(), c.afterClickOn3 + 1) << c.page;
    }
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

// After "Adding POD node ..." the new POD is the one the Dispensers page shows, with the cursor on
// it there and on the other POD pages; after "Adding POP node ..." on the Pump Room the new POP is
// shown and the keys are on its first pump, so that its brands can be typed at once.
TEST_F(NodeGridsPage, AnAddedNodeIsTheOneThePageShows)
{
    dialogHandler = [this](QDialog* d) {
        if (d != SystemEditForm)
            return int(QDialog::Rejected);
        editorTitles.push_back(SystemEditForm->windowTitle());
        if (!SystemEditForm->windowTitle().startsWith("Adding"))
            return int(QDialog::Rejected);
        SystemEditForm->EditName->setText("NEW");
        SystemEditForm->EditMaxPump->setText("4");
        return int(QDialog::Accepted);
    };
    DialogSeam::SetBoxHandler([](const DialogSeam::ShownBox& box) { return box.buttons == MessageButtons::Ok ? mrOk : mrNo; });
    form->setupTab().ButtonSetupDispensersClick();
    Pump();
    form->dispensersPage().ColorButtonDispensersSystemClick();
    Grid* dispensers = form->dispensersPage().AdvStringGridSetupDispensersNodes;
    dispensers->setFocus(Qt::TabFocusReason);
    dispensers->setCurrentCell(3, 0); // node 4, an empty slot
    QTest::keyClick(dispensers, Qt::Key_Return);
    Pump();
    EXPECT_EQ(dispensers->Cells(0, 3), "4 POD: NEW");
    EXPECT_EQ(form->model().selectedPod, 3);
    EXPECT_EQ(form->model().selectedPop, 0); // the POP it was connected to
    EXPECT_EQ(dispensers->Row(), 3);
    EXPECT_EQ(form->dispensersPage().ColorButtonDispensersPOD->text(), "POD 4 NEW");
    QTest::keyClick(dispensers, Qt::Key_Return);
    Pump();
    EXPECT_EQ(editorTitles, (std::vector<QString>{"Adding POD node 4...", "Editing node 4..."}));
    form->setupTab().ButtonPricingSetupClick();
    Pump();
    EXPECT_EQ(form->pricingPage().AdvStringGridPricingNodes->Row(), 3);
    EXPECT_EQ(form->pricingPage().LabelSetupPricingPODNumber->text(), "4");

    form->setupTab().ButtonSetupPumpRoomClick();
    Pump();
    Grid* nodes = form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes;
    nodes->setFocus(Qt::TabFocusReason);
    nodes->setCurrentCell(5, 0); // node 6
    QTest::keyClick(nodes, Qt::Key_Return);
    Pump();
    EXPECT_EQ(editorTitles.back(), "Adding POP node 6...");
    EXPECT_EQ(form->model().selectedPop, 5);
    EXPECT_EQ(nodes->Row(), 5);
    EXPECT_EQ(form->pumpRoomPage().LabelPumpRoomPOPNumber->text(), "6");
    Grid* pumps = form->pumpRoomPage().StringGridPumpRoomPumps;
    ASSERT_EQ(pumps->RowCount(), 5);
    EXPECT_EQ(QApplication::focusWidget(), pumps);
    EXPECT_EQ(pumps->Row(), 1);
    EXPECT_EQ(pumps->Col(), 1);
    for (char key : std::string("VODKA\r"))
        QTest::keyClick(QApplication::focusWidget(), key == '\r' ? Qt::Key_Return : Qt::Key(key));
    Pump();
    EXPECT_EQ(pumps->Cells(1, 1), "VODKA");
    EXPECT_EQ(form->tables().LoadPumps(0, 5, 4), 0);
    ASSERT_EQ(form->tables().pumps[5].size(), 4u);
    EXPECT_EQ(form->tables().GetPumpLabel(5, 1, false), "VODKA");
    EXPECT_EQ(editorTitles.size(), 3u) << "the node editor was not opened again";
    EXPECT_TRUE(DialogSeam::Shown().empty());
}

// On a dark desktop palette every text of the program's own colours reads: dark on its pale
// backgrounds (the Create Report hint line, a node column's marked rows), and its own text colours
// (the colour key, the schedule warning, the brands without pumps) on a background they read on.
TEST_F(NodeGridsPage, TextReadsOnTheProgramsOwnColoursWithADarkPalette)
{
    auto luma = [](const QColor& c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; };
    // The desktop's palette comes back however the test ends.
    const struct PaletteBack {
        QPalette before = QApplication::palette();
        ~PaletteBack() { QApplication::setPalette(before); }
    } back;
    QPalette dark = back.before;
    for (auto [role, colour] : {std::pair{QPalette::Window, QColor(45, 45, 45)}, {QPalette::WindowText, QColor(240, 240, 240)},
                                {QPalette::Base, QColor(30, 30, 30)}, {QPalette::Text, QColor(240, 240, 240)},
                                {QPalette::Button, QColor(60, 60, 60)}, {QPalette::ButtonText, QColor(240, 240, 240)}})
        dark.setColor(role, colour);
    QApplication::setPalette(dark);
    form->ButtonReportsClick();
    form->schedulePage();
    Pump();

    // As drawn: the text is the pixels farthest in brightness from the background's.
    struct Line {
        const char* what;
        QLabel* label;
    };
    std::vector<Line> lines{{"the Create Report hint", form->findChild<QLabel*>("LabelCreateReportHint")},
                            {"the schedule warning", form->findChild<QLabel*>("StaticTextScheduleWarning")}};
    // The page's key, made before the palette changed, and one made on the dark palette, as at a
    // start on a dark desktop.
    const std::unique_ptr<QGroupBox> key(GroupsToIncludeGrid::NewColorKey(nullptr));
    for (QWidget* parent : {static_cast<QWidget*>(form), static_cast<QWidget*>(key.get())})
        for (QLabel* label : parent->findChildren<QLabel*>())
            if (label->text() == "Report Groups" || label->text() == "Button Groups")
                lines.push_back({"the colour key", label});
    ASSERT_EQ(lines.size(), 6u);
    for (const Line& line : lines) {
        ASSERT_NE(line.label, nullptr) << line.what;
        const QImage shot = line.label->grab().toImage();
        const QColor background = shot.pixelColor(1, 1);
        int distance = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                distance = std::max(distance, std::abs(luma(shot.pixelColor(x, y)) - luma(background)));
        EXPECT_GE(distance, 100) << line.what << ": " << line.label->text().toStdString();
    }
    EXPECT_EQ(lines[0].label->grab().toImage().pixelColor(1, 1), QColor(255, 255, 225)) << "the hint keeps its pale yellow";

    Grid* nodes = form->pumpRoomPage().AdvStringGridSetupPumpRoomNodes;
    for (int row : {0, 1}) {
        const Grid::CellColors colours = nodes->ColorsOf(0, row);
        EXPECT_TRUE(colours.background == kPopRow || colours.background == kConnectedRow) << row;
        EXPECT_EQ(colours.text, QColor(Qt::black)) << row;
    }
    SelectTab(form->Setup);
    form->setupTab().ButtonSetupPumpRoomClick();
    Pump();
    form->pumpRoomPage().CheckBoxSetupPumpRoomNullBrands->setChecked(true);
    Grid* pumps = form->pumpRoomPage().StringGridPumpRoomPumps;
    ASSERT_GT(pumps->RowCount(), 2);
    const Grid::CellColors nullPump = pumps->ColorsOf(0, pumps->RowCount() - 1);
    EXPECT_EQ(nullPump.text, QColor(0, 0, 255)) << "a brand without pump keeps its blue";
    const QColor under = nullPump.background.isValid() ? nullPump.background : pumps->palette().color(QPalette::Base);
    EXPECT_GE(std::abs(luma(nullPump.text) - luma(under)), 100) << "on a background it reads on";
}

} // namespace
