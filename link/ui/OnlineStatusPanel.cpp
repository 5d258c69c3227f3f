// The System Status panel of the Online tab: the controller, POD and POP status of the current
// system as the nodes report it, edited cell by cell, and the commands for the whole system.
#include "link/ui/OnlineStatusPanel.h"

#include "link/CommThread.h"
#include "link/OnlineData.h"
#include "link/ui/OnlinePage.h"
#include "link/ui/RequestGateway.h"
#include "link/ui/SynchronizeUnit.h"
#include "link/ui/WriteToPODsPanel.h"
#include "platform/ui/AlertText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "store/Workspace.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QColor kGrayText(109, 109, 109);

// Gives the letter for a system index for the sync button's caption: index 0 gives 'A', index 2
// gives 'C'.
QChar SystemLetter(int system) { return QChar('A' + system); }

} // namespace

// Takes the model from the workspace and adds the panel to the page's panel column, beside the
// node column, before building its contents.
OnlineStatusPanel::OnlineStatusPanel(QWidget* tab, QBoxLayout* panels, Workspace& workspace, RequestGateway& gateway,
                                     Navigator& nav, OnlinePage& page)
    : Panel("PanelOnlineSystemStatus", tab), model_(workspace.model), gateway_(gateway), nav_(nav), page_(page)
{
    hide();
    // Entering the panel runs PanelOnlineSystemStatusEnter, so the sync caption and the write
    // commands are refreshed on every entry, not only at construction.
    onEnter = [this] { PanelOnlineSystemStatusEnter(); };
    panels->addWidget(this);
    Build();
}

// Stacks the message line, the CCP, POD and POP grids and a two-row block of system commands, then
// wires the grid hooks and button clicks to this panel's handlers.
void OnlineStatusPanel::Build()
{
    auto* l = new QVBoxLayout(this);
    StaticTextOnlineSystemStatusMessage = MakeAlertText(this, "StaticTextOnlineSystemStatusMessage");
    l->addWidget(StaticTextOnlineSystemStatusMessage);
    StringGridCCPStatus = OnlinePage::MakeGrid(this, "StringGridCCPStatus",
                                   {"CCP #", "System Name", "Baud Rate", "Com Port"}, 1);
    StringGridCCPStatus->editingEnabled = false;
    FitColumnsToText(StringGridCCPStatus, {1});
    // Sizes the read-only CCP grid to three text rows with padding: a font height of 13 gives 3 *
    // (13 + 6) + 8 = 65 pixels.
    StringGridCCPStatus->setFixedHeight(3 * (nav_.Window()->fontMetrics().height() + 6) + 8);
    l->addWidget(StringGridCCPStatus);
    StringGridPODStatus =
        OnlinePage::MakeGrid(this, "StringGridPODStatus",
                             {"POD #", "Station Name", "Btn Max", "LAN Err", "ECR", "Lock", "Purge", "Shift A"}, 1);
    FitColumnsToText(StringGridPODStatus, {1});
    // Stretch 3 here against 2 for the POP grid gives the POD grid three fifths of the height left
    // over.
    l->addWidget(StringGridPODStatus, 3);
    StringGridPOPStatus =
        OnlinePage::MakeGrid(this, "StringGridPOPStatus",
                             {"POP #", "Station Name", "Pmp Max", "LAN Err", "1st NULL", "Lock", "Delay (in ms)"}, 1);
    FitColumnsToText(StringGridPOPStatus, {1});
    l->addWidget(StringGridPOPStatus, 2);
    // A table of member pointers gives both status grids the same five hooks without writing each
    // lambda twice; each row pairs a grid with its own handlers.
    struct StatusHandlers {
        Grid* grid;
        void (OnlineStatusPanel::*canEdit)(int, int, bool&);
        void (OnlineStatusPanel::*editor)(int, int, Grid::EditorType&);
        void (OnlineStatusPanel::*select)(int, int, bool&);
        void (OnlineStatusPanel::*validate)(int, int, QString&, bool&);
        void (OnlineStatusPanel::*color)(int, int, Grid::CellColors&);
    } handlers[] = {
        {StringGridPODStatus, &OnlineStatusPanel::StringGridPODStatusCanEditCell,
         &OnlineStatusPanel::StringGridPODStatusGetEditorType, &OnlineStatusPanel::StringGridPODStatusSelectCell,
         &OnlineStatusPanel::StringGridPODStatusCellValidate, &OnlineStatusPanel::StringGridPODStatusGetCellColor},
        {StringGridPOPStatus, &OnlineStatusPanel::StringGridPOPStatusCanEditCell,
         &OnlineStatusPanel::StringGridPOPStatusGetEditorType, &OnlineStatusPanel::StringGridPOPStatusSelectCell,
         &OnlineStatusPanel::StringGridPOPStatusCellValidate, &OnlineStatusPanel::StringGridPOPStatusGetCellColor},
    };
    for (const StatusHandlers& h : handlers) {
        // The member pointer is copied into each lambda because the handlers array is local to
        // Build, while the hooks are called long after Build returns.
        h.grid->onCanEditCell = [this, f = h.canEdit](int c, int r, bool& v) { (this->*f)(c, r, v); };
        h.grid->onGetEditorType = [this, f = h.editor](int c, int r, Grid::EditorType& t) { (this->*f)(c, r, t); };
        h.grid->onSelectCell = [this, f = h.select](int c, int r, bool& v) { (this->*f)(c, r, v); };
        h.grid->onCellValidate = [this, f = h.validate](int c, int r, QString& s, bool& v) { (this->*f)(c, r, s, v); };
        h.grid->onGetCellColor = [this, f = h.color](int c, int r, Grid::CellColors& k) { (this->*f)(c, r, k); };
    }
    auto* commands = new QGridLayout;
    // The "A" is only a starting caption; PanelOnlineSystemStatusEnter rewrites it with the
    // current system's letter.
    ButtonOnlineSyncStatus = OnlinePage::MakeButton(this, "ButtonOnlineSyncStatus", "Update System A Status");
    ButtonOnlineSyncStatus->setToolTip("This will change the button max, pump max, and 1st NULL for all nodes on the "
                                       "system so that they match the database.");
    ButtonOnlineClearLANErrors = OnlinePage::MakeButton(this, "ButtonOnlineClearLANErrors", "Clear LAN Errors");
    ButtonOnlineEnableAllECR = OnlinePage::MakeButton(this, "ButtonOnlineEnableAllECR", "Enable All ECR");
    ButtonOnlineDisableAllECR = OnlinePage::MakeButton(this, "ButtonOnlineDisableAllECR", "Disable All ECR");
    ButtonOnlineLockAllDispensers =
        OnlinePage::MakeButton(this, "ButtonOnlineLockAllDispensers", "Lock All Dispensers");
    ButtonOnlineUnlockAllDispensers =
        OnlinePage::MakeButton(this, "ButtonOnlineUnlockAllDispensers", "Unlock All Dispensers");
    commands->addWidget(ButtonOnlineClearLANErrors, 0, 0);
    commands->addWidget(ButtonOnlineEnableAllECR, 0, 1);
    commands->addWidget(ButtonOnlineDisableAllECR, 0, 2);
    commands->addWidget(ButtonOnlineSyncStatus, 1, 0);
    commands->addWidget(ButtonOnlineLockAllDispensers, 1, 1);
    commands->addWidget(ButtonOnlineUnlockAllDispensers, 1, 2);
    l->addLayout(commands);
    connect(ButtonOnlineSyncStatus, &QPushButton::clicked, this, [this] { ButtonOnlineSyncStatusClick(); });
    connect(ButtonOnlineClearLANErrors, &QPushButton::clicked, this, [this] { ButtonOnlineClearLANErrorsClick(); });
    connect(ButtonOnlineEnableAllECR, &QPushButton::clicked, this, [this] { ButtonOnlineEnableAllECRClick(); });
    connect(ButtonOnlineDisableAllECR, &QPushButton::clicked, this, [this] { ButtonOnlineDisableAllECRClick(); });
    connect(ButtonOnlineLockAllDispensers, &QPushButton::clicked, this,
            [this] { ButtonOnlineLockAllDispensersClick(); });
    connect(ButtonOnlineUnlockAllDispensers, &QPushButton::clicked, this,
            [this] { ButtonOnlineUnlockAllDispensersClick(); });
}

void OnlineStatusPanel::PanelOnlineSystemStatusEnter()
{
    // When the navigator refuses the page, the caption and the write commands are left as they
    // were.
    if (!nav_.EnterPanelPage(kOnlineSystemStatus))
        return;
    ButtonOnlineSyncStatus->setText(QStringLiteral("Update System %1 Status").arg(SystemLetter(model_.currentSystem)));
    page_.writeToPODsPanel().UpdateOnlineWriteCommands();
}


// ---- Status grids ---------------------------------------------------------------------------

bool OnlineStatusPanel::OnlineStatusRowEditable(Grid* grid, int row) const
{
    // Row 0 is the header. Column 0 stores the node number plus one, so 0 means no node and
    // becomes -1, which is rejected. A row stays editable unless the setup has a node in that slot
    // while ShownSlotType reports it empty; those rows are also grayed.
    if (row < 1 || row >= grid->RowCount())
        return false;
    const int node = grid->Objects(0, row) - 1;
    if (node < 0 || node >= kNodesPerSystem)
        return false;
    return ShownSlotType(model_, node) != kNodeEmpty ||
           model_.systems[model_.currentSystem].nodeSlots[node].type == kNodeEmpty;
}


void OnlineStatusPanel::StringGridPODStatusCanEditCell(int col, int row, bool& canEdit)
{
    // Columns 0 and 1 (number and station name) are never editable.
    canEdit = col > 1 && OnlineStatusRowEditable(StringGridPODStatus, row);
}

void OnlineStatusPanel::StringGridPOPStatusCanEditCell(int col, int row, bool& canEdit)
{
    canEdit = col > 1 && OnlineStatusRowEditable(StringGridPOPStatus, row);
}

void OnlineStatusPanel::StringGridPODStatusSelectCell(int col, int row, bool& canSelect)
{
    // POD column 7 (Shift A) can't even be selected, and its editor type is None.
    canSelect = col > 1 && col != 7 && OnlineStatusRowEditable(StringGridPODStatus, row);
}

void OnlineStatusPanel::StringGridPOPStatusSelectCell(int col, int row, bool& canSelect)
{
    canSelect = col > 1 && OnlineStatusRowEditable(StringGridPOPStatus, row);
}

void OnlineStatusPanel::StringGridPODStatusGetEditorType(int col, int row, Grid::EditorType& type)
{
    // POD columns: 2 (Btn Max) is free text, 3 (LAN Err) offers the current count or "Reset", and
    // 4 to 6 (ECR, Lock, Purge) offer No or Yes.
    if (col == 2) {
        type = Grid::EditorType::Edit;
    } else if (col == 3) {
        type = Grid::EditorType::ComboList;
        // Putting the cell's own text first lets the user close the list without resetting;
        // validation only writes when "Reset" is picked.
        StringGridPODStatus->SetComboItems({StringGridPODStatus->Cells(col, row), "Reset"});
    } else if (col >= 4 && col <= 6) {
        type = Grid::EditorType::ComboList;
        StringGridPODStatus->SetComboItems({"No", "Yes"});
    } else {
        type = Grid::EditorType::None;
    }
}

void OnlineStatusPanel::StringGridPOPStatusGetEditorType(int col, int row, Grid::EditorType& type)
{
    // POP columns 2 (Pmp Max), 4 (1st NULL) and 6 (Delay) take typed numbers, 3 is LAN Err as on
    // the POD grid, and 5 is Lock.
    if (col == 2 || col == 4 || col == 6) {
        type = Grid::EditorType::Edit;
    } else if (col == 3) {
        type = Grid::EditorType::ComboList;
        StringGridPOPStatus->SetComboItems({StringGridPOPStatus->Cells(col, row), "Reset"});
    } else if (col == 5) {
        type = Grid::EditorType::ComboList;
        StringGridPOPStatus->SetComboItems({"No", "Yes"});
    } else {
        type = Grid::EditorType::None;
    }
}

void OnlineStatusPanel::StringGridPODStatusGetCellColor(int, int row, Grid::CellColors& colors)
{
    // Grays every column of a locked row; the header row is never grayed.
    if (row >= 1 && !OnlineStatusRowEditable(StringGridPODStatus, row))
        colors.text = kGrayText;
}

void OnlineStatusPanel::StringGridPOPStatusGetCellColor(int, int row, Grid::CellColors& colors)
{
    if (row >= 1 && !OnlineStatusRowEditable(StringGridPOPStatus, row))
        colors.text = kGrayText;
}

// The grid validates a finished edit at once, so nothing is left to move the cursor for.
void OnlineStatusPanel::StringGridPODStatusEditingDone() {}
void OnlineStatusPanel::StringGridPOPStatusEditingDone() {}

void OnlineStatusPanel::StringGridPODStatusCellValidate(int col, int row, QString& value, bool& valid)
{
    OnlineStatusCellValidate(StringGridPODStatus, true, col, row, value, valid);
}

void OnlineStatusPanel::StringGridPOPStatusCellValidate(int col, int row, QString& value, bool& valid)
{
    OnlineStatusCellValidate(StringGridPOPStatus, false, col, row, value, valid);
}

void OnlineStatusPanel::OnlineStatusCellValidate(Grid* grid, bool pod, int col, int row, QString& value, bool& valid)
{
    // Starting true means an edit on a locked row is accepted without anything being sent to the
    // node.
    valid = true;
    if (!OnlineStatusRowEditable(grid, row))
        return;
    const int node = grid->Objects(0, row) - 1;
    // Each write sends one operation to this row's node, and the edit is valid only when
    // RunOnlineOperation returns 0, so a failed write or a wait prompt from another link rejects
    // it.
    auto write = [&](uint32_t op) { valid = page_.RunOnlineOperation(node, 0, 0, op) == 0; };
    // The number has to parse within low..high before it is stored in the gateway's
    // onlineWriteValue, which the operation then sends. Plain numbers go out one lower (typing 8
    // sends 7); a delay is converted by PumpDelayWriteValue.
    auto writeNumber = [&](int low, int high, uint32_t op, bool delay) {
        int v = 0;
        if (!ParseStatusNumber(value, low, high, v)) {
            valid = false;
            return;
        }
        gateway_.onlineWriteValue = delay ? PumpDelayWriteValue(v) : v - 1;
        write(op);
    };
    // Any value other than "Yes" turns the flag off.
    const bool yes = value == "Yes";
    if (col == 2) {
        writeNumber(kStatusMaxLow, kStatusMaxHigh, commOpWriteMax, false);
    } else if (col == 3) {
        // Only "Reset" sends anything; after it succeeds the cell shows "0" to match the cleared
        // count.
        if (value == "Reset") {
            write(commOpClearLANErrors);
            if (valid)
                value = "0";
        }
    } else if (pod) {
        if (col == 4)
            write(yes ? commOpSetECR : commOpClearECR);
        else if (col == 5)
            write(yes ? commOpSetPODLock : commOpClearPODLock);
        else if (col == 6)
            write(yes ? commOpSetPurge : commOpClearPurge);
    } else {
        // POP column 4 (1st NULL) is checked against the same range as the maximums.
        if (col == 4)
            writeNumber(kStatusMaxLow, kStatusMaxHigh, commOpWriteFirstNullPump, false);
        else if (col == 5)
            write(yes ? commOpSetPOPLock : commOpClearPOPLock);
        else if (col == 6)
            writeNumber(kPumpDelayLow, kPumpDelayHigh, commOpWritePumpDelay, true);
    }
}

// ---- System-wide commands -------------------------------------------------------------------

void OnlineStatusPanel::RunSystemWideCommand(uint32_t op, bool pods, bool pops, int col, const QString& text)
{
    // One operation with node -1 covers the whole system. Only when it returns 0 is the given
    // column set to `text` in every data row from row 1.
    if (page_.RunOnlineOperation(-1, 0, 0, op) == 0) {
        if (pods)
            for (int r = 1; r < StringGridPODStatus->RowCount(); ++r)
                StringGridPODStatus->SetCells(col, r, text);
        if (pops)
            for (int r = 1; r < StringGridPOPStatus->RowCount(); ++r)
                StringGridPOPStatus->SetCells(col, r, text);
    }
    // Re-enters the panel whether or not the command succeeded.
    page_.ReenterOnlinePanel(kOnlineSystemStatus);
}

void OnlineStatusPanel::ButtonOnlineClearLANErrorsClick()
{
    // LAN errors are cleared on both grids; the ECR and lock commands below update only the POD
    // grid.
    RunSystemWideCommand(commOpClearLANErrors, true, true, 3, "0");
}
void OnlineStatusPanel::ButtonOnlineEnableAllECRClick() { RunSystemWideCommand(commOpSetECR, true, false, 4, "Yes"); }
void OnlineStatusPanel::ButtonOnlineDisableAllECRClick() { RunSystemWideCommand(commOpClearECR, true, false, 4, "No"); }
void OnlineStatusPanel::ButtonOnlineLockAllDispensersClick()
{
    RunSystemWideCommand(commOpSetPODLock, true, false, 5, "Yes");
}
void OnlineStatusPanel::ButtonOnlineUnlockAllDispensersClick()
{
    RunSystemWideCommand(commOpClearPODLock, true, false, 5, "No");
}

void OnlineStatusPanel::ButtonOnlineSyncStatusClick()
{
    // Nothing is written unless the synchronize dialog exists and is accepted.
    if (!SynchronizeForm || ShowModalDialog(SynchronizeForm) != QDialog::Accepted)
        return;
    const int s = model_.currentSystem;
    for (int i = 0; i < kNodesPerSystem; ++i) {
        // A node is synced only when its setup and live slot types match and are POD or POP; a
        // setup POD whose live slot is empty is skipped.
        const char setupType = model_.systems[s].nodeSlots[i].type, liveType = model_.liveSystems[s].nodeSlots[i].type;
        if (setupType != liveType || (setupType != kNodePod && setupType != kNodePop))
            continue;
        // Writes the setup's output count minus one as the max, and for POPs also the first NULL
        // pump minus one. Results are not checked, so one failing node doesn't stop the rest.
        gateway_.onlineWriteValue = model_.systems[s].nodes[i].outputCount - 1;
        page_.RunOnlineOperation(i, 0, 0, commOpWriteMax);
        if (setupType == kNodePop) {
            gateway_.onlineWriteValue = model_.systems[s].nodes[i].firstNullPump - 1;
            page_.RunOnlineOperation(i, 0, 0, commOpWriteFirstNullPump);
        }
    }
    // The writes can wait long enough for the user to leave the tab, so the current page is read
    // again only if the Online tab is still shown, this time without a system read.
    if (page_.OnlineTabStillShown())
        page_.ReadAndShowOnlineView(model_.currentPage, 0);
}

