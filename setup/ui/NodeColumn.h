#pragma once
// The node column of a setup page: the current system's 16 node slots in a grid under the
// system pulldown, and the POP and POD selection that every node-grid page shares.
#include "platform/ui/Grid.h"
#include "setup/NodeGrids.h"

#include <QString>
#include <functional>

class Navigator;
class NodeEditor;
class Panel;
class QComboBox;
class QFrame;
class QLabel;
class QVBoxLayout;
class SystemModel;
class Workspace;

// A node grid as every page has it: the 16 slots of a system in one column, no header, no
// scroll bars, not editable, rows coloured by their handlers rather than by a selection.
// FillNodesGrid writes its rows.
Grid* MakeNodesGrid(QWidget* parent, const QString& name);
// The current system's slots into `grid` (system 0 while none is valid).
void FillNodesGrid(Grid* grid, const SystemModel& model);

// What a column needs from its page and from the link; the page or the frame supplies them.
struct NodeColumnHooks {
    std::function<void()> enterPage;  // the page's enter handler: RefillNodesPage runs it
    std::function<bool()> linkOpen;   // a worker or a port is open
    std::function<void()> goOffline;  // the link closed and the setup copy shown
    // The Dispensers page's answers to a POP without PODs and a POD without a valid POP.
    std::function<void()> noPodForPop;
    std::function<void(int pod)> noPopForPod;
};

class NodeColumn {
public:
    // Builds into `panel`, which gets a row layout whose first item is the column, then a
    // stretch: the page puts its own controls after the column.
    NodeColumn(NodeGridKind kind, Panel* panel, Workspace& workspace, Navigator& nav, NodeColumnHooks hooks);
    NodeColumn(const NodeColumn&) = delete;
    NodeColumn& operator=(const NodeColumn&) = delete;

    // The node-grid part of a page's entry: false when the page id is current already; else
    // the id is set, the current system's per-node tables loaded, the pulldown filled, the
    // selection established and the grid filled with the cursor on the row the user's own
    // choice moved to, else on the node the page shows (see ShownNodeRow).
    bool EnterNodesPage();
    // Sets the refresh id and runs the page's enter handler, while the page is shown.
    void RefillNodesPage();
    // True for a table write's result of 0; otherwise the box, and the page filled again from
    // the files once the handler has returned.
    bool TableWritten(int result);
    void SelectCell(int row, bool& canSelect);
    // The node editor on `row` for the page's kind of node (a POP on the Pump Room, a POD on the
    // Dispensers); a node it adds there is the selected one from now on. True when it added one.
    bool EditNodeRow(int row, NodeEditor& editor);
    // The grid's cursor to the selected node's row (see EnterNodesPage), by Qt's own move.
    void ShowSelectedNode();
    void GetCellColor(int row, Grid::CellColors& colors);
    void PulldownChange();

    const NodeGridKind kind;
    Panel* const panel;
    QComboBox* pulldown = nullptr;
    Grid* grid = nullptr;
    QVBoxLayout* column = nullptr; // the pulldown above the grid; a page may put a line above
    // The Cost page's POP and the Pricing page's POD, above the pulldown; null on the others.
    QLabel* nodeNumber = nullptr;
    QLabel* nodeName = nullptr;
    QFrame* systemPullDown = nullptr; // the Dispensers page's holder of the column

private:
    SystemModel& model_;
    CustomerTables& tables_;
    Navigator& nav_;
    NodeColumnHooks hooks_;
    int movedTo_ = -1; // the row a user's choice moved the cursor to, until its refill
};
