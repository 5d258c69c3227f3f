// The node grids without a window: row texts, marked rows and the selection rules of each page.
#include "setup/NodeGrids.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Slots: 1 POP "PUMPS", 2 POD on 1, 3 POD on 5, 5 POP "BACK", 6 POD on 5, 7 POD on the
// controller's slot 16, 16 the controller; the rest empty.
class NodeGrids : public ::testing::Test {
protected:
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    std::unique_ptr<CustomerTables> tables = std::make_unique<CustomerTables>(*model);
    SystemRecord& sys = model->systems[0];

    void SetUp() override
    {
        for (auto& slot : sys.nodeSlots)
            slot.type = kNodeEmpty;
        Node(0, kNodePop, "PUMPS", 0);
        Node(1, kNodePod, "WELL", 1);
        Node(2, kNodePod, "PATIO", 5);
        Node(4, kNodePop, "BACK", 0);
        Node(5, kNodePod, "SERVICE", 5);
        Node(6, kNodePod, "LOST", 16);
        Node(kControllerIndex, kNodeController, "MAIN", 0);
    }
    void Node(int slot, char type, const char* name, int pop)
    {
        sys.nodeSlots[slot].type = type;
        std::strcpy(sys.nodes[slot].name, name);
        sys.nodes[slot].connectedPop = pop;
    }
    void Select(int pop, int pod)
    {
        model->selectedPop = pop;
        model->selectedPod = pod;
    }
};

TEST_F(NodeGrids, RowTexts)
{
    sys.nodeSlots[8].type = 'X';
    sys.nodeSlots[9].type = 0;
    sys.nodeSlots[10].type = char(0xF0);
    EXPECT_EQ(NodeGridText(sys, 0), "1 POP: PUMPS");
    EXPECT_EQ(NodeGridText(sys, 1), "2 POD: WELL");
    EXPECT_EQ(NodeGridText(sys, 3), "4 ");
    EXPECT_EQ(NodeGridText(sys, 15), "16 CCP: MAIN");
    EXPECT_EQ(NodeGridText(sys, 8), "9 Unknown (88)");
    EXPECT_EQ(NodeGridText(sys, 9), "10 Unknown (0)");
    EXPECT_EQ(NodeGridText(sys, 10), "11 Unknown (-16)"); // the type byte is signed
}

TEST_F(NodeGrids, MarkedRowsByPage)
{
    using M = NodeRowMark;
    auto marks = [&](NodeGridKind kind, int pop, int pod) {
        std::vector<M> m;
        for (int r = 0; r < 7; ++r)
            m.push_back(NodeGridRowMark(kind, sys, r, pop, pod));
        return m;
    };
    // POP 5 with POD 6: on the Pump Room and Cost grids the selected POD is one of the POP's PODs.
    EXPECT_EQ(marks(NodeGridKind::PumpRoom, 4, 5),
              (std::vector<M>{M::None, M::None, M::ConnectedPod, M::None, M::SelectedPop, M::ConnectedPod, M::None}));
    EXPECT_EQ(marks(NodeGridKind::Cost, 4, 5), marks(NodeGridKind::PumpRoom, 4, 5));
    EXPECT_EQ(marks(NodeGridKind::Dispensers, 4, 5),
              (std::vector<M>{M::None, M::None, M::ConnectedPod, M::None, M::SelectedPop, M::SelectedPod, M::None}));
    // Without a POP only the Pricing and Dispensers grids mark their POD.
    EXPECT_EQ(marks(NodeGridKind::Pricing, -1, 6),
              (std::vector<M>{M::None, M::None, M::None, M::None, M::None, M::None, M::SelectedPod}));
    EXPECT_EQ(marks(NodeGridKind::PumpRoom, -1, 6), std::vector<M>(7, M::None));
    // A selection on a slot of another kind marks nothing there.
    EXPECT_EQ(NodeGridRowMark(NodeGridKind::Pricing, sys, 3, 3, 3), M::None);
}

TEST_F(NodeGrids, PageEntryEstablishesTheSelection)
{
    // Nothing selected: the first POP and its first POD.
    Select(-1, -1);
    EstablishNodeSelection(*model, *tables, true);
    EXPECT_EQ(model->selectedPop, 0);
    EXPECT_EQ(model->selectedPod, 1);
    // A POD of the selected POP is kept; one of another POP gives way.
    Select(4, 5);
    EstablishNodeSelection(*model, *tables, true);
    EXPECT_EQ(model->selectedPod, 5);
    Select(4, 1);
    EstablishNodeSelection(*model, *tables, false);
    EXPECT_EQ(model->selectedPod, 2);
    // A POP slot turned POD is let go by the Pump Room and Dispensers, kept by Cost and Pricing.
    Select(2, -1);
    EstablishNodeSelection(*model, *tables, false);
    EXPECT_EQ(model->selectedPop, 2);
    EXPECT_EQ(model->selectedPod, -1);
    EstablishNodeSelection(*model, *tables, true);
    EXPECT_EQ(model->selectedPop, 0);
    EXPECT_EQ(model->selectedPod, 1);
    // A system without POPs keeps none.
    sys.nodeSlots[0].type = kNodeEmpty;
    sys.nodeSlots[4].type = kNodeEmpty;
    Select(-1, 6);
    EstablishNodeSelection(*model, *tables, true);
    EXPECT_EQ(model->selectedPop, -1);
}

TEST_F(NodeGrids, SelectingARowFollowsEachPagesRules)
{
    using K = NodeGridKind;
    struct Case {
        const char* what;
        K kind;
        int pop, pod, row;
        bool canSelect, refill, noPod, noPop;
        int newPop, newPod;
    } cases[] = {
        {"Pump Room: the selected POP again", K::PumpRoom, 0, 1, 0, true, true, false, false, 0, 1},
        {"Pump Room: another POP", K::PumpRoom, 0, 1, 4, true, true, false, false, 4, 1},
        {"Pump Room: a POD", K::PumpRoom, 0, 1, 2, false, false, false, false, 0, 1},
        {"Pump Room: the controller", K::PumpRoom, 0, 1, 15, false, false, false, false, 0, 1},
        {"Cost: a POP takes its first POD", K::Cost, 0, 1, 4, true, true, false, false, 4, 2},
        {"Cost: the selected POD", K::Cost, 0, 1, 1, true, false, false, false, 0, 1},
        {"Cost: another POD", K::Cost, 0, 1, 2, false, false, false, false, 0, 1},
        {"Cost: an empty slot", K::Cost, 0, 1, 3, false, false, false, false, 0, 1},
        {"Cost: no row", K::Cost, 0, 1, -1, true, false, false, false, 0, 1},
        {"Pricing: a POD takes its POP", K::Pricing, 0, 1, 5, true, true, false, false, 4, 5},
        {"Pricing: a POD on slot 16 keeps the POP", K::Pricing, 0, 1, 6, true, true, false, false, 0, 6},
        {"Pricing: the selected POP", K::Pricing, 0, 1, 0, true, false, false, false, 0, 1},
        {"Dispensers: a POD on slot 16", K::Dispensers, 0, 1, 6, true, false, false, true, -1, 6},
        {"Dispensers: a POD takes its POP", K::Dispensers, 0, 1, 2, true, true, false, false, 4, 2},
        {"Dispensers: the controller", K::Dispensers, 0, 1, 15, false, false, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        Select(c.pop, c.pod);
        model->dispensersSubPage = 4;
        const NodeRowChoice choice = SelectNodeRow(c.kind, *model, *tables, c.row);
        EXPECT_EQ(choice.canSelect, c.canSelect) << c.what;
        EXPECT_EQ(choice.refill, c.refill) << c.what;
        EXPECT_EQ(choice.noPodForPop, c.noPod) << c.what;
        EXPECT_EQ(choice.noPopForPod, c.noPop) << c.what;
        EXPECT_EQ(model->selectedPop, c.newPop) << c.what;
        EXPECT_EQ(model->selectedPod, c.newPod) << c.what;
        EXPECT_EQ(choice.oldPop, c.pop) << c.what;
        // The Dispensers page shows its sub-page again after a refill.
        EXPECT_EQ(model->dispensersSubPage, c.kind == K::Dispensers && c.refill ? -4 : 4) << c.what;
    }

    // A POP without PODs on the Dispensers grid: selected, and the page is not refilled.
    sys.nodeSlots[1].type = kNodeEmpty;
    Select(4, 5);
    const NodeRowChoice choice = SelectNodeRow(K::Dispensers, *model, *tables, 0);
    EXPECT_TRUE(choice.noPodForPop);
    EXPECT_FALSE(choice.refill);
    EXPECT_EQ(model->selectedPop, 0);
    EXPECT_EQ(model->selectedPod, -1);
}

TEST_F(NodeGrids, ValidPopOfAPod)
{
    EXPECT_EQ(ValidPopOfPod(sys, 1), 0);
    EXPECT_EQ(ValidPopOfPod(sys, 6), -1); // slot 16 is never a POP
    sys.nodes[6].connectedPop = 0;
    EXPECT_EQ(ValidPopOfPod(sys, 6), -1);
    sys.nodes[6].connectedPop = 2; // a POD's slot
    EXPECT_EQ(ValidPopOfPod(sys, 6), -1);
    EXPECT_EQ(ValidPopOfPod(sys, 16), -1);
}

} // namespace
