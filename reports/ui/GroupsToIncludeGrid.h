#pragma once
// The groups-to-include grid of a report page: report groups, button groups and PODs, each row
// ticked when the report configuration selects it. The Create a Report page and the Report Setup
// page have one each; both edit the one configuration of ReportsState.
#include <QString>
#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QTableWidget;
class QWidget;
class ReportsState;
struct SystemModel;

// Rows of a check grid: a check box the handlers toggle (the view never does), then a text
// carrying the row's kind, key and stored CP1252 name.
namespace check_grid {
QTableWidget* NewCheckGrid(QWidget* parent, const char* name, const QString& header);
void SetCheckRow(QTableWidget* grid, int tableRow, const QString& text, int kind, int key, const std::string& name);
bool IsTicked(const QTableWidget* grid, int tableRow);
void SetTicked(QTableWidget* grid, int tableRow, bool ticked);
QString RowText(const QTableWidget* grid, int tableRow);
// Ticked rows have the info background; report groups are drawn fuchsia, button groups blue.
void PaintCheckGrid(QTableWidget* grid);
} // namespace check_grid

class GroupsToIncludeGrid {
public:
    // `refresh` refreshes the small preview of the grid's own page after each edit.
    GroupsToIncludeGrid(ReportsState& state, const SystemModel& model, QTableWidget* grid, QCheckBox* includeAll,
                        std::function<void()> refresh);
    GroupsToIncludeGrid(const GroupsToIncludeGrid&) = delete;
    GroupsToIncludeGrid& operator=(const GroupsToIncludeGrid&) = delete;

    // The " Color Key " box beside each grid.
    static QGroupBox* NewColorKey(QWidget* parent);

    void FillGroupsToIncludeGrid();
    // Row 1 is the first row under the header: table row row - 1.
    void StringGridCheckSortReportsStationsToIncludeClickCell(int col, int row);
    void CheckBoxReportsAllGroupsClick();
    void MenuItemSelectAllGroupsClick();
    void MenuItemDeselectAllGroupsClick();
    // Ticks exactly the rows the configuration just loaded selects.
    void ShowConfigurationSelections();

    QTableWidget* const grid;
    QCheckBox* const includeAll;

private:
    void ConnectGroupsPopupMenu();
    // The selections as the ticked rows give them, top to bottom, each put at the front of its list.
    void SelectionsFromTickedRows();
    ReportsState& state_;
    const SystemModel& model_;
    std::function<void()> refresh_{};
};
