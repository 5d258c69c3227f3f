#pragma once
// What the Cost and Pricing pages build alike: their titles, their grids with a header row,
// their buttons, and the reading of a number typed into a cell.
#include "platform/DecimalText.h"
#include "platform/ui/Grid.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class Panel;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// The page's controls after the node column of its panel, in the room the column leaves.
void AddPageContent(Panel* panel, QLayout* content);
QLabel* MakePageTitle(const QString& text, QWidget* parent);
// A grid with its header row (row 0) written; the columns `stretch` names take the room its
// texts leave (see FitColumnsToText).
Grid* MakeHeaderGrid(QWidget* parent, const char* name, std::initializer_list<const char*> headers,
                     const std::vector<int>& stretch);
QPushButton* MakePageButton(const char* name, const QString& caption, QWidget* parent);
// A button whose work another part of the program does: shown, but disabled.
QPushButton* MakeUnavailableButton(const char* name, const QString& caption, QWidget* parent);
// The number typed into a cell, as its field keeps it (ParseRangedDecimal); an empty text is
// `empty` when one is given. Anything else is told in the invalid-entry box and gives nothing.
std::optional<double> TypedNumber(const QString& text, const DecimalRange& range,
                                  std::optional<double> empty = std::nullopt);
void TellInvalidEntry(const QString& text);
// A cell's own text as a number, 0 when it is none (the cells the page wrote itself).
double ShownNumber(const QString& text);
QString TwoDecimals(double value);
// A double click on row `row` of a list (sizes, price styles) gives that entry, through `give`,
// to the current row of `target`, which then moves on to its next row.
void GiveAndMoveOn(Grid* list, int col, int row, Grid* target, int targetCol, const std::function<void()>& give);
