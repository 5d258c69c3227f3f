#include "platform/ui/Grid.h"

#include "platform/Cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimerEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
constexpr int kObjectRole = Qt::UserRole;
constexpr int kCheckBoxRole = Qt::UserRole + 1;
constexpr int kEditorRole = Qt::UserRole + 2;
constexpr int kComboItemsRole = Qt::UserRole + 3;
void RefitColumnsLater(QTableView* view);
} // namespace

namespace {
// By CP1252 byte, as stored names are: no character changes its length.
void UpperCaseAsTyped(QLineEdit* line)
{
    QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
        const QString upper = FromCp1252(UpperCp1252(ToCp1252(text)));
        if (upper != text) {
            const int cursor = line->cursorPosition();
            line->setText(upper);
            line->setCursorPosition(cursor);
        }
    });
}
} // namespace

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        Grid::CellColors c = grid_->ColorsOf(index.column(), index.row());
        if (c.background.isValid())
            option->backgroundBrush = c.background;
        if (c.text.isValid())
            option->palette.setColor(QPalette::Text, c.text);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        switch (grid_->openEditor_) {
        case Grid::EditorType::Combo:
        case Grid::EditorType::ComboList:
        case Grid::EditorType::UpperCaseCombo: {
            auto* box = new QComboBox(parent);
            box->setEditable(grid_->openEditor_ != Grid::EditorType::ComboList);
            box->addItems(grid_->comboItems_);
            if (grid_->openEditor_ == Grid::EditorType::UpperCaseCombo) {
                // A typed name is no entry of the list: the list stays what the page gave.
                box->setInsertPolicy(QComboBox::NoInsert);
                UpperCaseAsTyped(box->lineEdit());
            }
            const int col = index.column(), row = index.row();
            // Connected after filling, so that only a user's choice reports.
            QObject::connect(box, &QComboBox::activated, grid_, [grid = grid_, col, row](int i) {
                if (grid->onComboChange)
                    grid->onComboChange(col, row, i);
            });
            return box;
        }
        case Grid::EditorType::Spin: {
            auto* spin = new QSpinBox(parent);
            spin->setRange(grid_->spinMin_, grid_->spinMax_);
            return spin;
        }
        case Grid::EditorType::Numeric: {
            auto* line = NewLineEditor(parent, index);
            line->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*"), line));
            return line;
        }
        case Grid::EditorType::UpperCase: {
            auto* line = NewLineEditor(parent, index);
            UpperCaseAsTyped(line);
            return line;
        }
        default:
            return NewLineEditor(parent, index);
        }
    }

    QLineEdit* NewLineEditor(QWidget* parent, const QModelIndex& index) const
    {
        auto* line = new QLineEdit(parent);
        const int col = index.column(), row = index.row();
        // textEdited: only what the user types reports, not the editor's filling.
        QObject::connect(line, &QLineEdit::textEdited, grid_, [grid = grid_, line, col, row] {
            if (grid->onSetEditText)
                grid->onSetEditText(col, row, line->text());
        });
        return line;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Filled once: a handler that sets the cell's object while the editor is open must not
        // put the editor back to the cell's old text.
        if (editor->property("gridEditorFilled").toBool())
            return;
        editor->setProperty("gridEditorFilled", true);
        QString text = grid_->Cells(index.column(), index.row());
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentIndex(box->findText(text));
            if (box->isEditable()) {
                box->setEditText(text);
                // As a line editor does: a key that opens the editor types over the old text.
                box->lineEdit()->selectAll();
            }
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(text.trimmed().toInt());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor))
            text = box->currentText();
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            text = QString::number(spin->value());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        grid_->CommitUserEdit(index.column(), index.row(), text);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        int col = index.column(), row = index.row();
        if (grid_->IsFixedCell(col, row) || !grid_->HasCheckBox(col, row))
            return false;
        bool before = grid_->CheckBoxState(col, row);
        bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        bool after = grid_->CheckBoxState(col, row);
        if (before != after && grid_->onCheckBoxClick)
            grid_->onCheckBoxClick(col, row, after);
        return handled;
    }

private:
    Grid* grid_;
};

Grid::Grid(int colCount, int rowCount, QWidget* parent) : QTableWidget(rowCount, colCount, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setItemDelegate(new GridDelegate(this));
    // A plain 2-pixel frame whose colour the grid paints itself (see event): a style sheet per
    // grid would restyle every child widget of every grid at start-up.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    FitColumnsToText(this);
}

bool Grid::event(QEvent* e)
{
    const bool handled = QTableWidget::event(e);
    if (e->type() == QEvent::Paint) {
        // The keyboard focus shows on the whole grid, also before a cell is current.
        QPainter painter(this);
        const int w = frameWidth();
        const QRect outer = frameRect();
        const QColor color = palette().color(hasFocus() ? QPalette::Highlight : QPalette::Mid);
        painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), w), color);
        painter.fillRect(QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w), color);
        painter.fillRect(QRect(outer.left(), outer.top() + w, w, outer.height() - 2 * w), color);
        painter.fillRect(QRect(outer.right() - w + 1, outer.top() + w, w, outer.height() - 2 * w), color);
    }
    return handled;
}

void Grid::SetColCount(int n)
{
    editRow_ = -1; // a fill: nothing of the old row is put back
    setColumnCount(n);
}
void Grid::SetRowCount(int n)
{
    editRow_ = -1;
    setRowCount(n);
}
void Grid::SetFixedRows(int n) { fixedRows_ = n; viewport()->update(); }
void Grid::SetFixedCols(int n) { fixedCols_ = n; viewport()->update(); }

QTableWidgetItem* Grid::ItemFor(int col, int row)
{
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount())
        return nullptr;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, col, it);
    }
    return it;
}

QString Grid::Cells(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void Grid::SetCells(int col, int row, const QString& text)
{
    if (QTableWidgetItem* it = ItemFor(col, row))
        it->setText(text);
}

int Grid::Objects(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->data(kObjectRole).toInt() : 0;
}

void Grid::SetObjects(int col, int row, int value)
{
    if (QTableWidgetItem* it = ItemFor(col, row))
        it->setData(kObjectRole, value);
}

void Grid::ClearCells()
{
    editRow_ = -1;
    clearContents();
    clearSpans();
}

void Grid::AddCheckBox(int col, int row, bool checked)
{
    if (QTableWidgetItem* it = ItemFor(col, row)) {
        it->setData(kCheckBoxRole, true);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void Grid::RemoveCheckBox(int col, int row)
{
    if (QTableWidgetItem* it = item(row, col)) {
        it->setData(kCheckBoxRole, QVariant());
        it->setData(Qt::CheckStateRole, QVariant());
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    }
}

bool Grid::HasCheckBox(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it && it->data(kCheckBoxRole).toBool();
}

bool Grid::CheckBoxState(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it && it->data(kCheckBoxRole).toBool() && it->checkState() == Qt::Checked;
}

void Grid::SetCheckBoxState(int col, int row, bool checked)
{
    if (HasCheckBox(col, row))
        item(row, col)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void Grid::SetCellEditor(int col, int row, EditorType type, const QStringList& comboItems)
{
    if (QTableWidgetItem* it = ItemFor(col, row)) {
        it->setData(kEditorRole, int(type));
        it->setData(kComboItemsRole, comboItems);
    }
}

void Grid::HideRow(int row)
{
    setRowHidden(row, true);
    RefitColumnsLater(this);
}

void Grid::UnhideRow(int row)
{
    setRowHidden(row, false);
    RefitColumnsLater(this);
}

void Grid::FilterRows(const std::function<bool(int row)>& keep)
{
    for (int r = fixedRows_; r < rowCount(); ++r)
        setRowHidden(r, !keep(r));
    RefitColumnsLater(this);
}

void Grid::ClearFilter()
{
    for (int r = 0; r < rowCount(); ++r)
        setRowHidden(r, false);
    RefitColumnsLater(this);
}

void Grid::SetCellColor(int col, int row, const QColor& background, const QColor& text)
{
    if (QTableWidgetItem* it = ItemFor(col, row)) {
        it->setData(Qt::BackgroundRole, background.isValid() ? QVariant(background) : QVariant());
        it->setData(Qt::ForegroundRole, text.isValid() ? QVariant(text) : QVariant());
    }
}

void Grid::SetAlignment(int col, int row, Qt::Alignment alignment)
{
    if (QTableWidgetItem* it = ItemFor(col, row))
        it->setTextAlignment(alignment);
}

Grid::CellColors Grid::ColorsOf(int col, int row) const
{
    CellColors c;
    if (IsFixedCell(col, row)) {
        c.background = palette().color(QPalette::Button);
        c.text = palette().color(QPalette::ButtonText);
    }
    if (const QTableWidgetItem* it = item(row, col)) {
        QVariant bg = it->data(Qt::BackgroundRole), fg = it->data(Qt::ForegroundRole);
        if (bg.isValid())
            c.background = bg.value<QColor>();
        if (fg.isValid())
            c.text = fg.value<QColor>();
    }
    if (onGetCellColor)
        onGetCellColor(col, row, c);
    // A background of the program's own takes a text that reads on it, not the palette's; a
    // text of its own a background it reads on, where the palette's does not do.
    if (c.text.isValid() && !c.background.isValid())
        c.background = BackgroundForOwnText(c.text, palette().color(QPalette::Base));
    if (c.background.isValid() && !c.text.isValid())
        c.text = ReadableTextOn(c.background);
    return c;
}

namespace {
int Luma(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return (299 * rgb.red() + 587 * rgb.green() + 114 * rgb.blue()) / 1000;
}
} // namespace

QColor ReadableTextOn(const QColor& background) { return Luma(background) >= 128 ? QColor(Qt::black) : QColor(Qt::white); }

QColor BackgroundForOwnText(const QColor& text, const QColor& base)
{
    // Closer than this in brightness, a text is hard to tell from what it stands on.
    constexpr int kLegibleLumaDistance = 100;
    if (!text.isValid() || (base.isValid() && std::abs(Luma(text) - Luma(base)) >= kLegibleLumaDistance))
        return QColor();
    return ReadableTextOn(text);
}

namespace {
// A label's own text colour, its background taken again whenever the desktop's palette changes.
class OwnTextColour : public QObject {
public:
    OwnTextColour(QWidget* label, const QColor& text) : QObject(label), label_(label), text_(text)
    {
        setObjectName("corvaneOwnTextColour");
        label->installEventFilter(this);
        Apply();
    }
    void SetText(const QColor& text)
    {
        text_ = text;
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label_ && event->type() == QEvent::ApplicationPaletteChange)
            Apply();
        return false;
    }

private:
    void Apply()
    {
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, text_);
        const QColor background = BackgroundForOwnText(text_, QApplication::palette(label_).color(QPalette::Window));
        p.setColor(QPalette::Window, background.isValid() ? background : QApplication::palette(label_).color(QPalette::Window));
        label_->setAutoFillBackground(background.isValid());
        label_->setPalette(p);
    }

    QWidget* label_;
    QColor text_;
};
} // namespace

void SetOwnTextColour(QWidget* label, const QColor& text)
{
    if (auto* own = label->findChild<OwnTextColour*>("corvaneOwnTextColour", Qt::FindDirectChildrenOnly))
        own->SetText(text);
    else
        new OwnTextColour(label, text);
}

void SetFieldColours(QWidget* field, const QPalette& source, QPalette::ColorRole background)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, source.color(background));
    p.setColor(QPalette::Text, source.color(background == QPalette::Button ? QPalette::ButtonText : QPalette::Text));
    field->setPalette(p);
}

bool Grid::CanMoveTo(const QModelIndex& index)
{
    if (!index.isValid() || IsFixedCell(index.column(), index.row()))
        return false;
    bool canSelect = true;
    if (onSelectCell)
        onSelectCell(index.column(), index.row(), canSelect);
    return canSelect;
}

bool Grid::SetCurrentCell(int col, int row)
{
    QModelIndex target = model()->index(row, col);
    if (target == currentIndex())
        return true;
    if (!CanMoveTo(target))
        return false;
    setCurrentIndex(target);
    return true;
}

Grid::Place Grid::CurrentPlace() const
{
    Place place;
    place.col = currentColumn();
    place.row = currentRow();
    place.key = place.row >= 0 ? Objects(0, place.row) : 0;
    place.top = verticalScrollBar()->value();
    place.left = horizontalScrollBar()->value();
    return place;
}

bool Grid::ReturnTo(const Place& place)
{
    if (place.row < fixedRows_ || place.col < fixedCols_ || place.col >= columnCount())
        return false;
    int row = place.row;
    if (place.key != 0 && (row >= rowCount() || Objects(0, row) != place.key)) {
        row = -1;
        for (int r = fixedRows_; r < rowCount() && row < 0; ++r)
            if (Objects(0, r) == place.key)
                row = r;
    }
    if (row < fixedRows_ || row >= rowCount() || isRowHidden(row))
        return false;
    setCurrentCell(row, place.col);
    // A row that moved is only brought into view: the old scroll would show other rows.
    if (row == place.row) {
        verticalScrollBar()->setValue(place.top);
        horizontalScrollBar()->setValue(place.left);
    }
    return true;
}

bool Grid::CommitUserEdit(int col, int row, QString value)
{
    bool valid = true;
    if (onCellValidate)
        onCellValidate(col, row, value, valid);
    lastEditRefused_ = !valid;
    if (!valid)
        return false;
    SetCells(col, row, value);
    return true;
}

bool Grid::CommitEditor()
{
    QWidget* editor = indexWidget(currentIndex());
    if (!editor || state() != QAbstractItemView::EditingState)
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool Grid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid() || IsFixedCell(index.column(), index.row()))
        return false;
    int col = index.column(), row = index.row();
    if (trigger == SelectedClicked && (editTriggers() & SelectedClicked) && !HasCheckBox(col, row)) {
        // Qt's own wait for a double click drops the keys typed meanwhile; the grid waits itself,
        // and a key, a press or a move ends the wait, so that every key reaches the cell.
        clickEdit_ = index;
        clickEditTimer_.start(QApplication::doubleClickInterval(), this);
        return true;
    }
    bool opens = trigger == AllEditTriggers || (trigger & editTriggers());
    if (opens) {
        // Only what would open an editor asks the page; check-box clicks pass below.
        bool can = editingEnabled && !HasCheckBox(col, row);
        if (can && onCanEditCell)
            onCanEditCell(col, row, can);
        EditorType type = EditorType::Edit;
        comboItems_.clear();
        if (const QTableWidgetItem* it = item(row, col); it && it->data(kEditorRole).isValid()) {
            type = EditorType(it->data(kEditorRole).toInt());
            comboItems_ = it->data(kComboItemsRole).toStringList();
        }
        if (can && onGetEditorType)
            onGetEditorType(col, row, type);
        if (!can || type == EditorType::None)
            return QTableWidget::edit(index, NoEditTriggers, event);
        openEditor_ = type;
        if (state() != EditingState) {
            editRow_ = row;
            editRowCells_.clear();
            for (int c = 0; c < columnCount(); ++c)
                editRowCells_.emplace_back(Cells(c, row), item(row, c) ? item(row, c)->data(kObjectRole) : QVariant());
        }
    }
    const bool opened = QTableWidget::edit(index, trigger, event);
    if (opens && !opened && state() != EditingState)
        editRow_ = -1;
    return opened;
}

void Grid::PutBackEditRow()
{
    const int row = std::exchange(editRow_, -1);
    if (row < 0 || row >= rowCount() || size_t(columnCount()) != editRowCells_.size())
        return;
    for (int c = 0; c < columnCount(); ++c) {
        const auto& [text, object] = editRowCells_[size_t(c)];
        const QTableWidgetItem* it = item(row, c);
        if (Cells(c, row) != text)
            SetCells(c, row, text);
        if ((it ? it->data(kObjectRole) : QVariant()) != object)
            if (QTableWidgetItem* own = ItemFor(c, row))
                own->setData(kObjectRole, object);
    }
}

QModelIndex Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    if (next == currentIndex() || CanMoveTo(next))
        return next;
    if (cursorPassesRefusals && next.isValid() && !IsFixedCell(next.column(), next.row()))
        return next;
    return currentIndex();
}

void Grid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != clickEditTimer_.timerId()) {
        QTableWidget::timerEvent(event);
        return;
    }
    clickEditTimer_.stop();
    const QModelIndex index = std::exchange(clickEdit_, QPersistentModelIndex());
    if (index.isValid() && index == currentIndex() && state() != EditingState)
        QAbstractItemView::edit(index);
}

void Grid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    clickEditTimer_.stop();
    QTableWidget::currentChanged(current, previous);
}

void Grid::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // A click makes its own cell current; the keyboard needs one to act on.
    if (event->reason() == Qt::MouseFocusReason)
        return;
    const QModelIndex at = currentIndex();
    if (at.isValid() && !IsFixedCell(at.column(), at.row()) && !isRowHidden(at.row()) && !isColumnHidden(at.column()))
        return;
    int col = fixedCols_;
    while (col < columnCount() && isColumnHidden(col))
        ++col;
    auto usable = [this](int r) { return r >= fixedRows_ && r < rowCount() && !isRowHidden(r); };
    int row = currentValueRow ? currentValueRow() : -1;
    if (!usable(row))
        for (row = fixedRows_; row < rowCount() && !usable(row); ++row) {
        }
    // As a fill's own move: the focus alone chooses nothing for the page.
    if (col < columnCount() && usable(row))
        setCurrentCell(row, col);
}

void Grid::focusOutEvent(QFocusEvent* event)
{
    // The user went elsewhere: the click's edit is not wanted any more.
    clickEditTimer_.stop();
    QTableWidget::focusOutEvent(event);
}

bool Grid::focusNextPrevChild(bool next)
{
    if (isEnabled())
        return QTableWidget::focusNextPrevChild(next);
    // Qt hands the keys of a grid being disabled to the next control, in a window not active
    // yet (a box just closed) without a word. A fill that disables the grid and enables it again
    // (a list emptied, then filled from its file) takes them back (changeEvent).
    const bool moved = QTableWidget::focusNextPrevChild(next);
    if (!keysLent_) {
        keysLent_ = true;
        QTimer::singleShot(0, this, [this] { keysLent_ = false; });
    }
    keysLentTo_ = window()->focusWidget();
    return moved;
}

void Grid::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    // Only in the same turn of the event loop, and only when nothing else took the keys meanwhile.
    if (event->type() == QEvent::EnabledChange && isEnabled() && std::exchange(keysLent_, false) &&
        window()->focusWidget() == keysLentTo_.data() && isVisible())
        setFocus(Qt::OtherFocusReason);
}

void Grid::keyPressEvent(QKeyEvent* event)
{
    // A key ends the wait of a click's edit: the key opens the editor itself, as its first key.
    clickEditTimer_.stop();
    const QModelIndex at = currentIndex();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (state() != EditingState && plain && at.isValid() && !IsFixedCell(at.column(), at.row())) {
        const int col = at.column(), row = at.row();
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (onReturnKey)
                onReturnKey(col, row);
            else if (onDblClickCell)
                onDblClickCell(col, row);
            else {
                QTableWidget::keyPressEvent(event);
                return;
            }
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Space) {
            int box = HasCheckBox(col, row) ? col : -1;
            for (int c = 0; box < 0 && c < columnCount(); ++c)
                if (HasCheckBox(c, row))
                    box = c;
            if (box >= 0) {
                const QTableWidgetItem* it = item(row, box);
                if (it->flags() & Qt::ItemIsUserCheckable) {
                    // The grid ticks the box itself, as its click does.
                    const bool checked = !CheckBoxState(box, row);
                    SetCheckBoxState(box, row, checked);
                    if (onCheckBoxClick)
                        onCheckBoxClick(box, row, checked);
                } else if (onClickCell) {
                    // The page ticks it in its click handler.
                    onClickCell(box, row);
                }
                viewport()->update();
                event->accept();
                return;
            }
        }
    }
    QTableWidget::keyPressEvent(event);
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex at = currentIndex();
    const bool stored = !lastEditRefused_;
    lastEditRefused_ = false;
    // The editor had the keys of its window, which a box that its edit opened has not made
    // active again yet: Qt gives the grid the keys only from an editor in an active window.
    const QWidget* keys = window()->focusWidget();
    const bool hadKeys = editor && keys && (keys == editor || editor->isAncestorOf(keys));
    QTableWidget::closeEditor(editor, hint);
    // Escape ends an edit with this hint. What the edit showed while it was typed goes with it.
    const bool reverted = hint == QAbstractItemDelegate::RevertModelCache || !stored;
    if (reverted && editRow_ >= 0) {
        const int row = editRow_;
        PutBackEditRow();
        if (onEditReverted && at.isValid())
            onEditReverted(at.column(), row);
    }
    editRow_ = -1;
    if (hadKeys && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    // Return ends an edit with this hint; Tab, Escape and leaving the cell end it otherwise.
    if (hint == QAbstractItemDelegate::SubmitModelCache && stored && onReturnKey && at.isValid())
        onReturnKey(at.column(), at.row());
}

void Grid::mousePressEvent(QMouseEvent* event)
{
    clickEditTimer_.stop(); // another press: a double click, or a click elsewhere
    releaseEndsDoubleClick_ = false; // a double click whose release went elsewhere (a dialog it opened)
    QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && onClickCell)
        onClickCell(index.column(), index.row());
    // The current cell too: the page's own choice may have moved on since it became current.
    if (index.isValid() && !CanMoveTo(index)) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void Grid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && onDblClickCell && event->button() == Qt::LeftButton)
        onDblClickCell(index.column(), index.row());
    QTableWidget::mouseDoubleClickEvent(event);
    releaseEndsDoubleClick_ = true;
}

void Grid::mouseReleaseEvent(QMouseEvent* event)
{
    // The release that ends a double click is no click of its own. Qt knows that only while the
    // cell it pressed lives: after a page filled the grid again between the two clicks, it would
    // take this release for a click on a selected cell and open the cell's editor a moment later.
    if (std::exchange(releaseEndsDoubleClick_, false) && state() != EditingState) {
        setState(NoState);
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

void Grid::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton) {
        QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index != currentIndex() && !CanMoveTo(index)) {
            event->accept();
            return;
        }
    }
    QTableWidget::mouseMoveEvent(event);
}

namespace {
constexpr char kFittedWidthProperty[] = "corvaneFittedWidth";

// Fits the columns of one view (see FitColumnsToText). Fits at once on a resize or show, and once
// per turn of the event loop after changes of the model, which come cell by cell.
class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView* view, std::vector<int> stretch) : QObject(view), view_(view), stretch_(std::move(stretch))
    {
        setObjectName("corvaneColumnFitter");
        view->installEventFilter(this);
        QAbstractItemModel* model = view->model();
        auto later = [this] { Later(); };
        connect(model, &QAbstractItemModel::dataChanged, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
        connect(model, &QAbstractItemModel::rowsRemoved, this, later);
        connect(model, &QAbstractItemModel::columnsInserted, this, later);
        connect(model, &QAbstractItemModel::columnsRemoved, this, later);
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::headerDataChanged, this, later);
        // Rows hidden by a filter, or rows of another height, change what the columns hold and
        // whether the vertical scroll bar shows.
        connect(view->verticalHeader(), &QHeaderView::sectionResized, this, later);
        connect(view->verticalHeader(), &QHeaderView::sectionCountChanged, this, later);
        Later();
    }

    void SetStretch(std::vector<int> stretch)
    {
        stretch_ = std::move(stretch);
        Later();
    }

    void Later()
    {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            if (pending_)
                Fit();
        });
    }

    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view_) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
                Fit();
                break;
            case QEvent::FontChange:
            case QEvent::StyleChange:
                Later();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    int Need(int col, const QStyleOptionViewItem& option) const;

    QTableView* view_;
    std::vector<int> stretch_;
    bool pending_ = false;
    bool fitting_ = false;
};

// What the widest cell of the column takes as the style draws it: text, font and check box
// (the cells hold nothing else). The page's colour handlers are not asked. A cell spanning
// columns is left to the columns it spans.
int ColumnFitter::Need(int col, const QStyleOptionViewItem& option) const
{
    QAbstractItemModel* model = view_->model();
    QStyle* style = view_->style();
    int need = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (view_->isRowHidden(r) || view_->columnSpan(r, col) > 1)
            continue;
        const QModelIndex index = model->index(r, col);
        const QString text = model->data(index, Qt::DisplayRole).toString();
        const QVariant check = model->data(index, Qt::CheckStateRole);
        if (text.isEmpty() && !check.isValid())
            continue;
        QStyleOptionViewItem cell = option;
        cell.index = index;
        if (const QVariant font = model->data(index, Qt::FontRole); font.isValid()) {
            cell.font = font.value<QFont>();
            cell.fontMetrics = QFontMetrics(cell.font);
        }
        if (!text.isEmpty()) {
            cell.features |= QStyleOptionViewItem::HasDisplay;
            cell.text = text;
        }
        if (check.isValid()) {
            cell.features |= QStyleOptionViewItem::HasCheckIndicator;
            cell.checkState = Qt::CheckState(check.toInt());
        }
        need = std::max(need, style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), view_).width());
    }
    // A cell is drawn inside the grid line at its right.
    if (need > 0 && view_->showGrid())
        need += 1;
    const QHeaderView* header = view_->horizontalHeader();
    if (!header->isHidden())
        need = std::max(need, header->sectionSizeHint(col));
    return need;
}

void ColumnFitter::Fit()
{
    pending_ = false;
    if (fitting_ || !view_->model())
        return;
    fitting_ = true;
    QHeaderView* header = view_->horizontalHeader();
    // The fitter gives the columns their widths; the header's own stretching would fight it.
    if (header->stretchLastSection())
        header->setStretchLastSection(false);
    QStyleOptionViewItem option;
    option.initFrom(view_);
    option.widget = view_;
    option.font = view_->font();
    option.fontMetrics = view_->fontMetrics();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view_->textElideMode();
    option.decorationSize = view_->iconSize();

    const int cols = view_->model()->columnCount();
    std::vector<int> need(size_t(std::max(cols, 0)), 0);
    int natural = 0;
    int last = -1;
    for (int c = 0; c < cols; ++c) {
        if (view_->isColumnHidden(c))
            continue;
        if (header->sectionResizeMode(c) != QHeaderView::Interactive)
            header->setSectionResizeMode(c, QHeaderView::Interactive);
        need[size_t(c)] = std::max(Need(c, option), header->minimumSectionSize());
        natural += need[size_t(c)];
        last = c;
    }

    // The room inside the frame and the headers, less the vertical scroll bar where it will show.
    QSize room = view_->contentsRect().size();
    if (!view_->verticalHeader()->isHidden())
        room.rwidth() -= view_->verticalHeader()->width();
    if (!header->isHidden())
        room.rheight() -= header->height();
    const int extent = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
    const bool sideways = view_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                          (view_->horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded && natural > room.width());
    const int rowsHeight = view_->verticalHeader()->length();
    const bool upDown = view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                        (view_->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                         rowsHeight > room.height() - (sideways ? extent : 0));
    const int available = room.width() - (upDown ? extent : 0);

    std::vector<int> widths = need;
    if (natural < available && last >= 0) {
        std::vector<int> stretching;
        for (int c : stretch_)
            if (c >= 0 && c < cols && !view_->isColumnHidden(c))
                stretching.push_back(c);
        if (stretching.empty())
            stretching.push_back(last);
        const int extra = available - natural;
        const int share = extra / int(stretching.size());
        for (int c : stretching)
            widths[size_t(c)] += share;
        widths[size_t(stretching.front())] += extra - share * int(stretching.size());
    }
    for (int c = 0; c < cols; ++c)
        if (!view_->isColumnHidden(c) && view_->columnWidth(c) != widths[size_t(c)])
            view_->setColumnWidth(c, widths[size_t(c)]);

    int outer = natural + 2 * view_->frameWidth() + (upDown ? extent : 0);
    if (!view_->verticalHeader()->isHidden())
        outer += view_->verticalHeader()->width();
    if (view_->property(kFittedWidthProperty).toInt() != outer) {
        view_->setProperty(kFittedWidthProperty, outer);
        if (qobject_cast<Grid*>(view_))
            view_->updateGeometry();
        else if (view_->maximumWidth() == QWIDGETSIZE_MAX)
            view_->setMinimumWidth(outer);
    }
    fitting_ = false;
}
} // namespace

namespace {
void RefitColumnsLater(QTableView* view)
{
    if (auto* fitter = view->findChild<ColumnFitter*>("corvaneColumnFitter", Qt::FindDirectChildrenOnly))
        fitter->Later();
}
} // namespace

void FitColumnsToText(QTableView* view, std::vector<int> stretch)
{
    if (auto* fitter = view->findChild<ColumnFitter*>("corvaneColumnFitter", Qt::FindDirectChildrenOnly))
        fitter->SetStretch(std::move(stretch));
    else
        new ColumnFitter(view, std::move(stretch));
}

int FittedWidth(const QTableView* view)
{
    if (auto* fitter = view->findChild<ColumnFitter*>("corvaneColumnFitter", Qt::FindDirectChildrenOnly))
        fitter->Fit();
    return view->property(kFittedWidthProperty).toInt();
}

QSize Grid::sizeHint() const
{
    QSize hint = QTableWidget::sizeHint();
    const int fitted = property(kFittedWidthProperty).toInt();
    if (fitted > 0)
        hint.setWidth(fitted);
    return hint;
}

namespace {
class SpaceClicker : public QObject {
public:
    explicit SpaceClicker(QTableWidget* list) : QObject(list), list_(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An open editor has the keys itself: what reaches the list is no edit.
        if (watched != list_ || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const int row = list_->currentRow();
        for (int c = 0; row >= 0 && c < list_->columnCount(); ++c)
            if (const QTableWidgetItem* it = list_->item(row, c); it && it->data(Qt::CheckStateRole).isValid()) {
                emit list_->cellClicked(row, c);
                list_->viewport()->update();
                return true;
            }
        return false;
    }

private:
    QTableWidget* list_;
};
} // namespace

void SpaceClicksCheckBoxes(QTableWidget* list) { new SpaceClicker(list); }
