#pragma once
// The node-selection dialog of the bulk commands: every node of the systems in use whose type
// the caller's filter lets through, each with a check box.
#include "link/NodeSelection.h"

#include <QDialog>
#include <cstdint>

class Grid;
class QAction;
class QLabel;
class QPushButton;
class Workspace;

class TSelectNodesForm : public QDialog {
    Q_OBJECT
public:
    // The nodes it lists are those of the workspace's model.
    TSelectNodesForm(QWidget* parent, const Workspace& workspace);

    int32_t nodeTypeFilter = nodeFilterPod; // set by the caller before showing
    NodeSelection selection;
    uint8_t cancelled = 1;

    QLabel* LabelNote = nullptr;
    Grid* AdvStringGridNodes = nullptr;
    QPushButton* ButtonContinue = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* SelectNone1 = nullptr;

    void FormShow();
    void FillNodeList(int32_t filter);
    void ButtonContinueClick();
    void ButtonCancelClick();
    void AdvStringGridNodesClickCell(int col, int row);
    void AdvStringGridNodesGetCellColor(int col, int row, QColor& background);
    void SelectAll1Click();
    void SelectNone1Click();

    void reject() override; // Escape is Cancel

private:
    void TickAll(bool ticked);
    const Workspace& workspace_;
};

extern TSelectNodesForm* SelectNodesForm;

// The grid of a node list: four columns, no fixed rows or columns, not editable.
Grid* NewNodeListGrid(QWidget* parent);
// The rows of a node list put into its grid: an unticked check box, the system and node texts
// with the system index + 1 and the node number as their objects, and the type text with the
// type character as its object. The grid keeps one empty row when there are none.
void FillNodeListGrid(Grid* grid, const std::vector<NodeListRow>& rows);
// A click anywhere on a listed row ticks or unticks it.
void ToggleNodeListRow(Grid* grid, int row);
// The nodes of the ticked rows marked in `selection` (nothing else is cleared).
void TickedNodeListRows(const Grid* grid, NodeSelection& selection);

// Shows the dialog with the prompt and the filter; false when cancelled, else `selection` holds
// the choice. Every bulk command asks through this.
bool ChooseNodes(const QString& prompt, int32_t filter, NodeSelection& selection);
