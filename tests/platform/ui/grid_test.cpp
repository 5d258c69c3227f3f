#include "platform/ui/Grid.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {
// A grid of 4 columns and 6 rows: row 0 and column 0 are its headers.
struct GridFixture : ::testing::Test {
    GridFixture() : grid(4, 6)
    {
        grid.resize(400, 300);
        grid.show();
        grid.setFocus();
    }
    QWidget* OpenEditor(int col, int row)
    {
        EXPECT_TRUE(grid.SetCurrentCell(col, row));
        grid.EditCell(col, row);
        return grid.indexWidget(grid.model()->index(row, col));
    }
    void Press(Qt::Key key) { QTest::keyClick(&grid, key); }
    QPoint CellCentre(int col, int row) { return grid.visualRect(grid.model()->index(row, col)).center(); }
    Grid grid;
};
} // namespace

TEST_F(GridFixture, CellsAreAddressedColumnFirstAndCodeFiresNoValidate)
{
    int validations = 0;
    grid.onCellValidate = [&](int, int, QString&, bool&) { ++validations; };
    grid.SetCells(2, 5, "B");
    grid.SetObjects(2, 5, 77);
    grid.AddCheckBox(1, 3, true);
    EXPECT_EQ(grid.item(5, 2)->text(), "B");
    EXPECT_EQ(grid.Cells(2, 5), "B");
    EXPECT_EQ(grid.Cells(5, 2), "");
    EXPECT_EQ(grid.Objects(2, 5), 77);
    EXPECT_EQ(grid.Objects(1, 1), 0);
    EXPECT_TRUE(grid.HasCheckBox(1, 3));
    EXPECT_TRUE(grid.CheckBoxState(1, 3));
    grid.SetCheckBoxState(1, 3, false);
    EXPECT_FALSE(grid.CheckBoxState(1, 3));
    EXPECT_FALSE(grid.HasCheckBox(2, 5));
    grid.SetCells(9, 9, "outside"); // ignored, no crash
    EXPECT_EQ(validations, 0);
    grid.ClearCells();
    EXPECT_EQ(grid.Cells(2, 5), "");
    EXPECT_FALSE(grid.HasCheckBox(1, 3));
    EXPECT_EQ(grid.RowCount(), 6);
}

TEST_F(GridFixture, UserEditIsValidatedAndARejectedOneRestoresTheOldText)
{
    grid.SetCells(1, 2, "10");
    grid.onCellValidate = [](int col, int row, QString& value, bool& valid) {
        EXPECT_EQ(col, 1);
        EXPECT_EQ(row, 2);
        bool number = false;
        value.trimmed().toInt(&number);
        valid = number;
        value = value.trimmed();
    };
    auto* line = qobject_cast<QLineEdit*>(OpenEditor(1, 2));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "10");
    line->setText("abc");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 2), "10");

    line = qobject_cast<QLineEdit*>(OpenEditor(1, 2));
    ASSERT_NE(line, nullptr);
    line->setText(" 42 ");
    EXPECT_TRUE(grid.CommitEditor()); // what a panel's exit does with an open edit
    EXPECT_EQ(grid.Cells(1, 2), "42");
    EXPECT_FALSE(grid.CommitEditor());
}

TEST_F(GridFixture, EditorTypesAndEditPermission)
{
    grid.SetCellEditor(2, 1, Grid::EditorType::ComboList, {"Ounces", "Millilitres"});
    grid.SetCells(2, 1, "Millilitres");
    auto* combo = qobject_cast<QComboBox*>(OpenEditor(2, 1));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "Millilitres");
    combo->setCurrentIndex(0);
    grid.CommitEditor();
    EXPECT_EQ(grid.Cells(2, 1), "Ounces");

    grid.onGetEditorType = [&](int col, int, Grid::EditorType& type) {
        if (col == 3) {
            type = Grid::EditorType::Spin;
            grid.SetSpinRange(1, 16);
        }
    };
    auto* spin = qobject_cast<QSpinBox*>(OpenEditor(3, 4));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->maximum(), 16);
    spin->setValue(99); // clamped by its range
    grid.CommitEditor();
    EXPECT_EQ(grid.Cells(3, 4), "16");

    grid.onCanEditCell = [](int, int row, bool& canEdit) { canEdit = row != 5; };
    EXPECT_EQ(OpenEditor(1, 5), nullptr);
    grid.SetCellEditor(1, 4, Grid::EditorType::None);
    EXPECT_EQ(OpenEditor(1, 4), nullptr);
    grid.SetCurrentCell(1, 1);
    grid.EditCell(1, 0); // a header cell never edits
    EXPECT_EQ(grid.indexWidget(grid.model()->index(0, 1)), nullptr);
}

TEST_F(GridFixture, DecimalEditorAndTheTextAsItIsTyped)
{
    std::vector<QString> seen;
    grid.onSetEditText = [&](int col, int row, const QString& text) {
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 3);
        seen.push_back(text);
    };
    grid.SetCellEditor(2, 3, Grid::EditorType::Decimal);
    grid.SetCells(2, 3, "1.5");
    auto* line = qobject_cast<QLineEdit*>(OpenEditor(2, 3));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(seen.empty()); // the editor's own filling is not typing
    line->selectAll();
    // No key is dropped: "12,50" would become 1250. The page reads the number on commit.
    QTest::keyClicks(line, "12,50");
    EXPECT_EQ(line->text(), "12,50");
    EXPECT_EQ(seen, (std::vector<QString>{"1", "12", "12,", "12,5", "12,50"}));
    grid.CommitEditor();
    EXPECT_EQ(grid.Cells(2, 3), "12,50");
}

TEST_F(GridFixture, SelectionSkipsFixedAndHiddenCellsAndHonoursTheVeto)
{
    EXPECT_FALSE(grid.SetCurrentCell(0, 2)); // fixed column
    EXPECT_FALSE(grid.SetCurrentCell(2, 0)); // header row
    ASSERT_TRUE(grid.SetCurrentCell(1, 1));
    Press(Qt::Key_Up);
    EXPECT_EQ(grid.Row(), 1);
    Press(Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 1);

    grid.FilterRows([](int row) { return row != 2; });
    EXPECT_TRUE(grid.IsRowHidden(2));
    EXPECT_FALSE(grid.IsRowHidden(0));
    Press(Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);

    std::vector<std::pair<int, int>> asked;
    grid.onSelectCell = [&](int col, int row, bool& canSelect) {
        asked.push_back({col, row});
        canSelect = row != 4;
    };
    Press(Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::make_pair(1, 4));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 4));
    EXPECT_EQ(grid.Row(), 3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 5));
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.Col(), 2);

    grid.ClearFilter();
    EXPECT_FALSE(grid.IsRowHidden(2));
}

TEST_F(GridFixture, AClickOnTheCurrentCellIsReportedLikeAnyOther)
{
    ASSERT_TRUE(grid.SetCurrentCell(2, 3));
    std::vector<std::pair<int, int>> asked;
    grid.onSelectCell = [&](int col, int row, bool&) { asked.push_back({col, row}); };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 3));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 4));
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 3}, {2, 4}}));
    EXPECT_EQ(grid.Row(), 4);
    // Refused on the current cell too: the press goes no further.
    grid.onSelectCell = [&](int, int, bool& canSelect) { canSelect = false; };
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 4));
    QTest::qWait(2 * QApplication::doubleClickInterval());
    EXPECT_EQ(grid.indexWidget(grid.model()->index(4, 2)), nullptr) << "no editor opened";
}

TEST_F(GridFixture, ARefillReturnsToTheRowItCameFrom)
{
    grid.resize(400, 120);
    grid.SetRowCount(40);
    for (int r = 1; r < 40; ++r)
        grid.SetObjects(0, r, 100 + r);
    ASSERT_TRUE(grid.SetCurrentCell(2, 30));
    grid.verticalScrollBar()->setValue(25);
    const Grid::Place place = grid.CurrentPlace();
    EXPECT_EQ(place.row, 30);

    // Filled again as a page does: the same rows in the same places.
    auto refill = [&](int rows, int firstKey) {
        grid.ClearCells();
        grid.SetRowCount(1);
        grid.SetRowCount(rows);
        for (int r = 1; r < rows; ++r)
            grid.SetObjects(0, r, firstKey + r);
        grid.setCurrentCell(1, 1);
    };
    refill(40, 100);
    ASSERT_TRUE(grid.ReturnTo(place));
    EXPECT_EQ(grid.Row(), 30);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 25);
    // A row less above it: the row is found by what its first column keeps.
    refill(39, 101);
    ASSERT_TRUE(grid.ReturnTo(place));
    EXPECT_EQ(grid.Row(), 29);
    EXPECT_EQ(grid.Objects(0, 29), 130);
    // Gone, or hidden by a filter: the grid stays where the fill put it.
    refill(20, 100);
    EXPECT_FALSE(grid.ReturnTo(place));
    EXPECT_EQ(grid.Row(), 1);
    refill(40, 100);
    grid.FilterRows([](int row) { return row != 30; });
    EXPECT_FALSE(grid.ReturnTo(place));
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(GridFixture, TheReleaseOfADoubleClickOpensNoEditorAfterARefillBetweenItsClicks)
{
    grid.setEditTriggers(QAbstractItemView::SelectedClicked);
    grid.SetCells(2, 3, "A");
    int doubles = 0;
    grid.onDblClickCell = [&](int, int) { ++doubles; };
    // A page that fills the grid again after a choice, out of the click's own event.
    bool refill = true;
    grid.onSelectCell = [&](int, int, bool&) {
        if (std::exchange(refill, false))
            QTimer::singleShot(0, &grid, [&] {
                grid.ClearCells();
                grid.SetCells(2, 3, "A");
                grid.setCurrentCell(3, 2);
            });
    };
    // As the X server's events reach the window: press, release, then the double click and
    // its release, with no second press.
    const QPoint at = CellCentre(2, 3);
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QApplication::processEvents();
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QTest::qWait(2 * QApplication::doubleClickInterval());
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(grid.indexWidget(grid.model()->index(3, 2)), nullptr);
    // A click of its own on the selected cell still edits it.
    grid.onSelectCell = nullptr;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(2 * QApplication::doubleClickInterval());
    EXPECT_NE(grid.indexWidget(grid.model()->index(3, 2)), nullptr);
}

TEST_F(GridFixture, CheckBoxClickByTheUserIsReported)
{
    grid.AddCheckBox(2, 3, false);
    std::vector<bool> clicks;
    grid.onCheckBoxClick = [&](int col, int row, bool checked) {
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 3);
        clicks.push_back(checked);
    };
    grid.SetCheckBoxState(2, 3, true); // by code: no event
    EXPECT_TRUE(clicks.empty());
    ASSERT_TRUE(grid.SetCurrentCell(2, 3));
    Press(Qt::Key_Space);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(clicks[0]);
    EXPECT_FALSE(grid.CheckBoxState(2, 3));
}

TEST_F(GridFixture, ColoursAndSpans)
{
    grid.SetCellColor(1, 1, QColor(0xAC, 0xF1, 0xA5));
    grid.onGetCellColor = [](int col, int row, Grid::CellColors& c) {
        if (col == 2 && row == 2)
            c = {Qt::red, Qt::white};
    };
    EXPECT_EQ(grid.ColorsOf(1, 1).background, QColor(0xAC, 0xF1, 0xA5));
    EXPECT_EQ(grid.ColorsOf(1, 1).text, QColor(Qt::black)) << "a text that reads on the cell's own colour";
    EXPECT_EQ(grid.ColorsOf(2, 2).background, QColor(Qt::red));
    EXPECT_EQ(grid.ColorsOf(2, 2).text, QColor(Qt::white));
    EXPECT_EQ(grid.ColorsOf(3, 0).background, grid.palette().color(QPalette::Button));
    EXPECT_FALSE(grid.ColorsOf(3, 3).background.isValid());

    grid.MergeCells(1, 0, 3, 1);
    EXPECT_EQ(grid.columnSpan(0, 1), 3);
    EXPECT_EQ(grid.rowSpan(0, 1), 1);
    grid.SplitCells(1, 0);
    EXPECT_EQ(grid.columnSpan(0, 1), 1);
}

TEST_F(GridFixture, TheFrameShowsWhetherTheGridHasTheKeyboardFocus)
{
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    auto frameAt = [&](const QPoint& p) { return grid.grab().toImage().pixel(p); };
    const QRgb highlight = grid.palette().color(QPalette::Highlight).rgb();
    const QRgb mid = grid.palette().color(QPalette::Mid).rgb();
    ASSERT_NE(highlight, mid);
    ASSERT_TRUE(grid.hasFocus());
    for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(399, 299), QPoint(398, 150)})
        EXPECT_EQ(frameAt(p), highlight) << p.x() << "," << p.y();
    EXPECT_NE(frameAt(QPoint(2, 2)), highlight); // the cells begin inside the frame
    EXPECT_EQ(grid.frameWidth(), 2);
    // An open cell editor has the focus, not the grid.
    QWidget* editor = OpenEditor(1, 1);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    EXPECT_EQ(frameAt(QPoint(0, 0)), mid);
    EXPECT_EQ(frameAt(QPoint(398, 297)), mid);
}

namespace {
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
int RightEdge(const Grid& grid, int col) { return grid.columnViewportPosition(col) + grid.columnWidth(col); }
} // namespace

// The columns take their widest text and share the rest of the grid among the stretching ones;
// the last one ends where the vertical scroll bar begins, and a longer text asks for more room.
TEST(GridColumns, FitTheirTextsAndTheRoomTheGridHas)
{
    Grid grid(3, 40);
    grid.resize(400, 200);
    grid.SetCells(0, 0, "Btn");
    grid.SetCells(1, 0, "Name");
    grid.SetCells(2, 0, "PS1");
    for (int r = 1; r < 40; ++r)
        grid.SetCells(0, r, QString::number(r));
    grid.show();
    Pump();
    const QFontMetrics fm = grid.fontMetrics();
    ASSERT_TRUE(grid.verticalScrollBar()->isVisible()) << "40 rows do not fit 200 px";
    EXPECT_EQ(RightEdge(grid, 2), grid.viewport()->width()) << "the last column stretches up to the scroll bar";
    EXPECT_GE(grid.columnWidth(0), fm.horizontalAdvance("Btn") + 6);
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);

    FitColumnsToText(&grid, {1});
    Pump();
    EXPECT_LT(grid.columnWidth(2), grid.columnWidth(1)) << "the name takes the room";
    EXPECT_EQ(RightEdge(grid, 2), grid.viewport()->width());

    // A text longer than the grid: its column is as wide as it, the grid scrolls sideways and
    // asks its layout for the width.
    const QString longName(80, QChar('W'));
    grid.SetCells(1, 7, longName);
    Pump();
    EXPECT_GE(grid.columnWidth(1), fm.horizontalAdvance(longName) + 6);
    EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(grid.sizeHint().width(), grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2));
    // Hidden rows are not measured.
    grid.HideRow(7);
    Pump();
    EXPECT_LT(grid.columnWidth(1), fm.horizontalAdvance(longName));
    EXPECT_EQ(RightEdge(grid, 2), grid.viewport()->width());
}

// Return on a cell does what a double click on it does, or what onReturnKey says, also after
// an edit it ends; Space ticks the row's check box as a click on it does.
TEST_F(GridFixture, ReturnAndSpaceActOnTheCurrentCell)
{
    std::vector<QPoint> doubles, returns, clicks;
    grid.onDblClickCell = [&](int c, int r) { doubles.push_back({c, r}); };
    ASSERT_TRUE(grid.SetCurrentCell(2, 3));
    Press(Qt::Key_Return);
    EXPECT_EQ(doubles, std::vector<QPoint>{QPoint(2, 3)});

    grid.onReturnKey = [&](int c, int r) { returns.push_back({c, r}); };
    auto* line = qobject_cast<QLineEdit*>(OpenEditor(1, 2));
    ASSERT_NE(line, nullptr);
    line->setText("typed");
    QTest::keyClick(line, Qt::Key_Return);
    Pump();
    EXPECT_EQ(grid.Cells(1, 2), "typed");
    EXPECT_EQ(returns, std::vector<QPoint>{QPoint(1, 2)}) << "once the edit is stored";
    EXPECT_EQ(doubles.size(), 1u) << "an edit's Return gives nothing";

    // A box the grid ticks, and one its page ticks in the click handler.
    grid.AddCheckBox(1, 4, false);
    ASSERT_TRUE(grid.SetCurrentCell(2, 4));
    int boxClicks = 0;
    grid.onCheckBoxClick = [&](int, int, bool) { ++boxClicks; };
    Press(Qt::Key_Space);
    EXPECT_TRUE(grid.CheckBoxState(1, 4));
    EXPECT_EQ(boxClicks, 1);
    grid.AddCheckBox(1, 5, false);
    grid.item(5, 1)->setFlags(grid.item(5, 1)->flags() & ~Qt::ItemIsUserCheckable);
    grid.onClickCell = [&](int c, int r) { clicks.push_back({c, r}); };
    ASSERT_TRUE(grid.SetCurrentCell(3, 5));
    Press(Qt::Key_Space);
    EXPECT_EQ(clicks, std::vector<QPoint>{QPoint(1, 5)}) << "the click on its box";
    EXPECT_FALSE(grid.CheckBoxState(1, 5));
}

// The window system's events as they queue up when the user types at once after a click: all
// posted to the window before any is handled, so that nothing the grid defers runs in between.
TEST_F(GridFixture, KeysTypedAtOnceAfterAClickGoToTheCellClicked)
{
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QWindow* window = grid.window()->windowHandle();
    auto click = [&](int row) {
        const QPoint at = grid.viewport()->mapTo(grid.window(), CellCentre(1, row));
        const QPoint global = grid.window()->mapToGlobal(at);
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    };
    auto key = [&](int code, const QString& text) {
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, text));
    };
    auto type = [&](const QString& text) {
        for (QChar c : text)
            key(c == '.' ? Qt::Key_Period : c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + c.toUpper().unicode() - 'A',
                QString(c));
    };
    struct Case {
        const char* what;
        std::vector<int> clicks; // rows of column 1, the current cell being row 3
        const char* typed;
    } cases[] = {
        {"the current cell", {3}, "main"},
        {"another cell", {5}, "1.9"},
        {"the current cell, then another", {3, 5}, "1.9"},
    };
    for (const Case& c : cases) {
        for (int r = 1; r < 6; ++r)
            grid.SetCells(1, r, QString("old %1").arg(r));
        ASSERT_TRUE(grid.SetCurrentCell(1, 3));
        for (int row : c.clicks)
            click(row);
        type(c.typed);
        QTest::qWait(2 * QApplication::doubleClickInterval()); // anything the grid waited for
        key(Qt::Key_Return, "\r");
        QTest::qWait(20);
        const int clicked = c.clicks.back();
        EXPECT_EQ(grid.Row(), clicked) << c.what;
        for (int r = 1; r < 6; ++r)
            EXPECT_EQ(grid.Cells(1, r), r == clicked ? QString(c.typed) : QString("old %1").arg(r)) << c.what;
    }
}
