/*
 * Checks ReadingOrder, which takes the places of controls and returns their indices in the order a
 * reader meets them, and KeepReadingOrder, which makes Tab follow that order in a real window. The
 * first test compares orders for fixed sets of rectangles. The second builds a window whose
 * widgets were made out of order, lays them out, and walks the focus with Tab before and after a
 * hidden button is shown.
 */
#include "platform/ui/ReadingOrder.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// One case: the rectangles given to ReadingOrder and the indices expected back, the first naming
// the place read first.
struct Layout {
    const char* name;
    std::vector<QRect> places;
    std::vector<int> order;
};

TEST(ReadingOrder, PlacesAreReadTopToBottomAndLeftToRightWithinARow)
{
    // In the second case the button spans y 26 to 56 and overlaps the edits at 30 to 52, so it is
    // read between them by x: 2 at the top, then 0, 1 and 3.
    const std::vector<Layout> layouts = {
        {"a row, given right to left", {{200, 0, 80, 22}, {100, 0, 80, 22}, {0, 0, 80, 22}}, {2, 1, 0}},
        {"a taller button shares the row of the edits beside it",
         {{0, 30, 80, 22}, {90, 26, 80, 30}, {0, 0, 80, 22}, {180, 30, 80, 22}}, {2, 0, 1, 3}},
        {"side buttons, then the panel beside them",
         {{130, 0, 600, 700}, {0, 34, 120, 28}, {0, 0, 120, 28}, {0, 68, 120, 28}}, {2, 1, 3, 0}},
        {"rows of controls before the tall grid to their right",
         {{400, 0, 300, 200}, {0, 30, 80, 22}, {200, 0, 80, 22}, {0, 0, 80, 22}, {200, 30, 80, 22}}, {3, 2, 1, 4, 0}},
        {"a tall grid to the left before the rows beside it",
         {{200, 30, 80, 22}, {0, 0, 150, 200}, {200, 0, 80, 22}}, {1, 2, 0}},
        // Each is read before the next, round in a ring: the topmost starts, every place once.
        {"staggered places", {{100, 0, 80, 20}, {0, 30, 80, 20}, {50, 15, 40, 20}}, {0, 1, 2}},
        {"nothing", {}, {}},
    };
    for (const Layout& l : layouts)
        EXPECT_EQ(ReadingOrder(l.places), l.order) << l.name;
}

// A window made out of order: the button at the bottom first, the group box last.
struct WindowMadeOutOfOrder : ::testing::Test {
    QWidget window;
    // Fields are made in declaration order, so the widgets are made bottom first and the group's
    // edits second before first, which is not the order they are laid out in.
    QPushButton* bottom = new QPushButton("Bottom", &window);
    QLineEdit* top = new QLineEdit(&window);
    QTableWidget* grid = new QTableWidget(3, 3, &window);
    QGroupBox* group = new QGroupBox("Group", &window);
    QLineEdit* second = new QLineEdit(group);
    QLineEdit* first = new QLineEdit(group);
    QPushButton* later = new QPushButton("Later", group);

    WindowMadeOutOfOrder()
    {
        auto* rows = new QVBoxLayout(&window);
        auto* middle = new QHBoxLayout;
        auto* inGroup = new QVBoxLayout(group);
        inGroup->addWidget(first);
        inGroup->addWidget(second);
        inGroup->addWidget(later);
        // Hidden, later is left out of the first walk; once shown it must join after second and
        // before grid.
        later->hide();
        middle->addWidget(group);
        middle->addWidget(grid);
        rows->addWidget(top);
        rows->addLayout(middle);
        rows->addWidget(bottom);
    }
    // Presses Tab from the last focused widget and records each new focus until it comes back to
    // the start, with at most ten presses so a chain that never closes still ends.
    std::vector<QWidget*> TabWalk()
    {
        std::vector<QWidget*> walk{window.focusWidget()};
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(walk.back(), Qt::Key_Tab);
            if (window.focusWidget() == walk.front())
                break;
            walk.push_back(window.focusWidget());
        }
        return walk;
    }
};

TEST_F(WindowMadeOutOfOrder, AGroupIsReadInItsPlaceAndARowShownLaterWhereItStands)
{
    KeepReadingOrder(&window);
    window.show();
    top->setFocus();
    // The group's edits come in their layout order, first before second, although second was made
    // first.
    EXPECT_EQ(TabWalk(), (std::vector<QWidget*>{top, first, second, grid, bottom}));
    later->show();
    EXPECT_EQ(TabWalk(), (std::vector<QWidget*>{top, first, second, later, grid, bottom}));
}

} // namespace
