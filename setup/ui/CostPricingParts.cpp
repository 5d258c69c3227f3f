/*
 * Builds the widgets that the cost and pricing pages share, and reads numbers back from their
 * cells. AddPageContent replaces the stretch at the end of a panel's horizontal row with the
 * page's own layout. MakeHeaderGrid gives a grid whose only row is a fixed header sized to its
 * texts. TypedNumber turns typed text into a range-checked value, or warns and gives nothing.
 * ShownNumber reads back text the page wrote itself and falls back to 0. GiveAndMoveOn lets a
 * double click on a list hand one entry to a target grid's current row and then advance that grid.
 */
#include "setup/ui/CostPricingParts.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <cmath>

void AddPageContent(Panel* panel, QLayout* content)
{
    // The panel's row ends in a stretch, which the page's controls replace.
    auto* row = qobject_cast<QHBoxLayout*>(panel->layout());
    // Only a trailing spacer is removed; a row that ends in a widget keeps it, and the content
    // goes after it. An empty row asks for itemAt(-1), which gives null, so nothing is deleted.
    if (QLayoutItem* last = row->itemAt(row->count() - 1); last && last->spacerItem())
        delete row->takeAt(row->count() - 1);
    // Stretch factor 1 lets the content take the width the spacer held.
    row->addLayout(content, 1);
}

QLabel* MakePageTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    QFont font = title->font();
    font.setBold(true);
    // Scaled from the inherited size, so a 9 pt default becomes 12.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    return title;
}

Grid* MakeHeaderGrid(QWidget* parent, const char* name, std::initializer_list<const char*> headers,
                     const std::vector<int>& stretch)
{
    // One row, the header; callers grow the row count when they add data rows.
    auto* grid = new Grid(int(headers.size()), 1, parent);
    grid->setObjectName(name);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    int c = 0;
    for (const char* header : headers)
        grid->SetCells(c++, 0, header);
    FitColumnsToText(grid, stretch);
    // Rows are the text height plus 6 pixels, so a 16 px font gives 22 px rows.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

QPushButton* MakePageButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QPushButton* MakeUnavailableButton(const char* name, const QString& caption, QWidget* parent)
{
    QPushButton* button = MakePageButton(name, caption, parent);
    button->setEnabled(false);
    button->setToolTip("Not available yet");
    return button;
}

std::optional<double> TypedNumber(const QString& text, const DecimalRange& range, std::optional<double> empty)
{
    // Blank text becomes the caller's default only when one is given; without one, blank text goes
    // to the parser like any other.
    if (text.trimmed().isEmpty() && empty)
        return empty;
    const RangedDecimal typed = ParseRangedDecimal(text, range);
    if (typed)
        return typed.value;
    // The warning is built from the failed parse result together with the range.
    TellInvalidEntry(RefusedNumberText(typed, range));
    return std::nullopt;
}

void TellInvalidEntry(const QString& text)
{
    ShowMessageBox(text, "Invalid entry", MessageButtons::Ok, MessageIcon::Warning);
}

double ShownNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A result that is not finite is treated like text that does not parse.
    return ok && std::isfinite(value) ? value : 0;
}

QString TwoDecimals(double value) { return QString::asprintf("%.2f", value); }

void GiveAndMoveOn(Grid* list, int col, int row, Grid* target, int targetCol, const std::function<void()>& give)
{
    // Read before anything moves, so the entry goes to the row that was current when the user
    // double-clicked.
    const int targetRow = target->Row();
    // The click of a double click may not have moved the list yet.
    if (row < 1 || targetRow < 1 || !list->SetCurrentCell(col, row))
        return;
    // Making the target cell current first lets give() write into that row.
    target->SetCurrentCell(targetCol, targetRow);
    give();
    // The target moves on only when a next row exists; at its last row it stays where it is.
    if (targetRow + 1 < target->RowCount())
        target->SetCurrentCell(targetCol, targetRow + 1);
}
