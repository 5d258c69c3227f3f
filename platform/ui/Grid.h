#pragma once
#include <QBasicTimer>
#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <vector>

// The one grid of the program. Cells are addressed column first, as the old grids did, and
// row 0 is the grid's own header row (a fixed row), so that "row r is system r-1" holds.
// Fixed rows and columns are drawn as headers and can be neither selected nor edited. Texts,
// objects and check boxes set by code fire no event; only a user's edit is validated.
class Grid : public QTableWidget {
    Q_OBJECT
public:
    // Numeric takes digits and a leading minus only; Decimal takes every key, and the page reads
    // the number when the edit is committed (a dropped key would change the number typed);
    // UpperCase upper-cases what is typed, and UpperCaseCombo is a Combo that does so.
    enum class EditorType { Edit, Combo, ComboList, Spin, None, Numeric, UpperCase, UpperCaseCombo, Decimal };

    Grid(int colCount, int rowCount, QWidget* parent = nullptr);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    void SetColCount(int n);
    void SetRowCount(int n);
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void SetFixedRows(int n);
    void SetFixedCols(int n);
    bool IsFixedCell(int col, int row) const { return row < fixedRows_ || col < fixedCols_; }

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    int Objects(int col, int row) const; // 0 when none was set
    void SetObjects(int col, int row, int value);
    void ClearCells(); // texts, objects, check boxes, colours and spans; the size stays

    void AddCheckBox(int col, int row, bool checked);
    void RemoveCheckBox(int col, int row);
    bool HasCheckBox(int col, int row) const;
    bool CheckBoxState(int col, int row) const;
    void SetCheckBoxState(int col, int row, bool checked);

    // The editor a cell gets when nothing in onGetEditorType says otherwise.
    void SetCellEditor(int col, int row, EditorType type, const QStringList& comboItems = {});
    // The combo items and spin range of the editor about to open; onGetEditorType may set them.
    void SetComboItems(const QStringList& items) { comboItems_ = items; }
    void SetSpinRange(int min, int max) { spinMin_ = min; spinMax_ = max; }
    bool editingEnabled = true;

    void HideRow(int row);
    void UnhideRow(int row);
    bool IsRowHidden(int row) const { return isRowHidden(row); }
    // Shows exactly the non-fixed rows for which `keep` is true; row indices do not change.
    void FilterRows(const std::function<bool(int row)>& keep);
    void ClearFilter();

    void SetCellColor(int col, int row, const QColor& background, const QColor& text = QColor());
    void SetAlignment(int col, int row, Qt::Alignment alignment);
    void MergeCells(int col, int row, int colSpan, int rowSpan) { setSpan(row, col, rowSpan, colSpan); }
    void SplitCells(int col, int row) { setSpan(row, col, 1, 1); }

    // Commits an open editor as leaving the cell would (validation included), so that a
    // panel's exit or the window's close never loses the edit. False when none was open.
    bool CommitEditor();
    // Opens the cell's editor as a double-click would (the same permissions apply).
    void EditCell(int col, int row) { QTableWidget::edit(model()->index(row, col)); }

    // The width its columns need (see FitColumnsToText) in place of a fixed guess.
    QSize sizeHint() const override;

    int Col() const { return currentColumn(); }
    int Row() const { return currentRow(); }
    // Moves the current cell as a user's move would: fixed cells and a veto keep it where it is.
    bool SetCurrentCell(int col, int row);

    // Where the user is: the current cell, what its row keeps in column 0, and how far the
    // grid is scrolled. A page that fills the grid again returns there (ReturnTo).
    struct Place {
        int col = -1;
        int row = -1;
        int key = 0;
        int top = 0;
        int left = 0;
    };
    Place CurrentPlace() const;
    // As a fill's own move (no select event). A row that keeps a number in column 0 is found by
    // it wherever the fill put it; false, and nothing moved, when the row is gone or hidden.
    bool ReturnTo(const Place& place);

    // The colours a cell is drawn with: fixed, own, then what onGetCellColor makes of them.
    struct CellColors {
        QColor background; // invalid: the grid's base colour
        QColor text;       // invalid: the grid's text colour
    };
    CellColors ColorsOf(int col, int row) const;

    // Events, named as the old grid's.
    std::function<void(int col, int row, CellColors& colors)> onGetCellColor;
    // A user's move to a cell, and a click on the current one.
    std::function<void(int col, int row, bool& canSelect)> onSelectCell;
    // A user's edit: `value` may be changed; `valid` false rejects it and the old text stays.
    std::function<void(int col, int row, QString& value, bool& valid)> onCellValidate;
    std::function<void(int col, int row, bool& canEdit)> onCanEditCell;
    std::function<void(int col, int row, EditorType& type)> onGetEditorType;
    std::function<void(int col, int row, bool checked)> onCheckBoxClick;
    std::function<void(int col, int row)> onClickCell; // fixed cells too
    // Any cell, also one whose selection was refused by onSelectCell.
    std::function<void(int col, int row)> onDblClickCell;
    // Every change a user makes to the text of an open line editor, before it is committed.
    std::function<void(int col, int row, const QString& text)> onSetEditText;
    // A user's choice in an open combo editor, before the edit is committed.
    std::function<void(int col, int row, int index)> onComboChange;
    // An edit that stored nothing (Escape, or refused by onCellValidate): the grid has put the
    // row's texts and objects back as they were when the editor opened, whatever onSetEditText and
    // onComboChange wrote meanwhile; a page that showed the edit elsewhere puts that back here.
    std::function<void(int col, int row)> onEditReverted;
    // Return on the current cell, also the Return that ends an edit there (once it is stored).
    // Without it, Return on a cell not being edited does what a double click on it does.
    std::function<void(int col, int row)> onReturnKey;
    // The keyboard's cursor may rest on a cell onSelectCell refuses (it is asked all the same),
    // so that keys reach every row; a click still obeys the refusal.
    bool cursorPassesRefusals = false;
    // The row of what the grid stands for now (-1: none), where the cursor goes when the grid
    // takes the focus without a current cell; the first row otherwise.
    std::function<int()> currentValueRow;

protected:
    bool event(QEvent* e) override;
    // Return (see onReturnKey) and Space, which ticks the check box of the current row as a
    // click on the box does.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void timerEvent(QTimerEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class GridDelegate;
    QTableWidgetItem* ItemFor(int col, int row);
    bool CanMoveTo(const QModelIndex& index);
    bool CommitUserEdit(int col, int row, QString value); // false when rejected
    void PutBackEditRow();

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    EditorType openEditor_ = EditorType::Edit;
    QStringList comboItems_;
    int spinMin_ = 0;
    int spinMax_ = 999999;
    bool lastEditRefused_ = false;
    // The row of the open editor as it was when the editor opened (texts and objects by column).
    int editRow_ = -1;
    std::vector<std::pair<QString, QVariant>> editRowCells_;
    bool releaseEndsDoubleClick_ = false;
    // A click on the current cell opens its editor once no double click follows (clickEditTimer_).
    QBasicTimer clickEditTimer_;
    QPersistentModelIndex clickEdit_;
    // Where disabling the grid sent its keys (see focusNextPrevChild), until the event loop turns.
    bool keysLent_ = false;
    QPointer<QWidget> keysLentTo_;
};

// A text colour that reads on `background`, whatever the desktop's palette: black on a light
// colour, white on a dark one.
QColor ReadableTextOn(const QColor& background);
// What a text colour of the program's own stands on, where `base` (the palette's background
// under it) is too close to it to read, as the program's blue on a dark desktop palette: white
// under a dark text, black under a light one. Invalid where the text reads on `base`.
QColor BackgroundForOwnText(const QColor& text, const QColor& base);
// Gives a label its own text colour, and a background that colour reads on where the window's
// does not do (see BackgroundForOwnText).
void SetOwnTextColour(QWidget* label, const QColor& text);
// Gives an edit or a grid the `background` colour of `source` (its Base or its Button) with the
// text colour that goes with it there.
void SetFieldColours(QWidget* field, const QPalette& source, QPalette::ColorRole background);

// Keeps the columns of `view` as wide as their widest text from now on: the header's and every
// row's but the hidden ones, check boxes counted. The width the view has beyond that goes to the
// columns `stretch` names (the last column when it names none), reckoned without what the vertical
// scroll bar takes, so that no column hides behind it; a view narrower than its columns scrolls
// them sideways. A Grid asks its layout for that width through its size hint (a page short of
// room may give it less); any other view takes it as its minimum width. Every Grid fits its
// columns from the start, with its last column stretching.
void FitColumnsToText(QTableView* view, std::vector<int> stretch = {});
// The width the view's columns need, frame and vertical scroll bar included; 0 before a fit.
int FittedWidth(const QTableView* view);

// Space on a row of `list` with a check box (a plain QTableWidget, whose page ticks the box in its
// cellClicked handler) clicks that box, as Space does in a Grid.
void SpaceClicksCheckBoxes(QTableWidget* list);
