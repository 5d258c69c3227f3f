/*
 * Declares the System Status panel as a Panel subclass that holds references to the system model,
 * the request gateway, the navigator and the Online page, so it must not outlive any of them. Each
 * status grid has its own set of handlers: can-edit, editor type, selection, validation, colour
 * and end of editing. The two shared routines take the grid as a parameter, and validation also
 * takes a POD flag, so one body can serve both grids. Each command button has a click handler, and
 * RunSystemWideCommand takes an operation, flags for PODs and POPs, a column and a text. The
 * widget pointers start null.
 */
#pragma once
// The System Status panel of the Online tab: the controller, POD and POP status of the current
// system as the nodes report it, edited cell by cell, and the commands for the whole system.
#include "platform/ui/Grid.h"
#include "platform/ui/Panel.h"

#include <cstdint>

class CustomerTables;
class OnlinePage;
class QBoxLayout;
class QLabel;
class QPushButton;
class Navigator;
class RequestGateway;
class SystemModel;
class Workspace;

class OnlineStatusPanel : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `panels`.
    OnlineStatusPanel(QWidget* tab, QBoxLayout* panels, Workspace& workspace, RequestGateway& gateway, Navigator& nav,
                      OnlinePage& page);

    // A const pointer to the object itself, so code written against a member named
    // PanelOnlineSystemStatus reaches this panel; because it is const, the class cannot be
    // copy-assigned.
    Panel* const PanelOnlineSystemStatus = this;
    void PanelOnlineSystemStatusEnter();
    void StringGridPODStatusCanEditCell(int col, int row, bool& canEdit);
    void StringGridPODStatusGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridPODStatusSelectCell(int col, int row, bool& canSelect);
    void StringGridPODStatusCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridPODStatusGetCellColor(int col, int row, Grid::CellColors& colors);
    void StringGridPODStatusEditingDone();
    void StringGridPOPStatusCanEditCell(int col, int row, bool& canEdit);
    void StringGridPOPStatusGetEditorType(int col, int row, Grid::EditorType& type);
    void StringGridPOPStatusSelectCell(int col, int row, bool& canSelect);
    void StringGridPOPStatusCellValidate(int col, int row, QString& value, bool& valid);
    void StringGridPOPStatusGetCellColor(int col, int row, Grid::CellColors& colors);
    void StringGridPOPStatusEditingDone();
    void ButtonOnlineClearLANErrorsClick();
    void ButtonOnlineEnableAllECRClick();
    void ButtonOnlineDisableAllECRClick();
    void ButtonOnlineLockAllDispensersClick();
    void ButtonOnlineUnlockAllDispensersClick();
    void ButtonOnlineSyncStatusClick();
    void RunSystemWideCommand(uint32_t op, bool pods, bool pops, int col, const QString& text);
    void OnlineStatusCellValidate(Grid* grid, bool pod, int col, int row, QString& value, bool& valid);
    bool OnlineStatusRowEditable(Grid* grid, int row) const;

    Grid* StringGridPODStatus = nullptr;
    Grid* StringGridPOPStatus = nullptr;
    Grid* StringGridCCPStatus = nullptr;
    QLabel* StaticTextOnlineSystemStatusMessage = nullptr;
    QPushButton* ButtonOnlineSyncStatus = nullptr;
    QPushButton* ButtonOnlineClearLANErrors = nullptr;
    QPushButton* ButtonOnlineEnableAllECR = nullptr;
    QPushButton* ButtonOnlineDisableAllECR = nullptr;
    QPushButton* ButtonOnlineLockAllDispensers = nullptr;
    QPushButton* ButtonOnlineUnlockAllDispensers = nullptr;

private:
    void Build();

    SystemModel& model_;
    RequestGateway& gateway_;
    Navigator& nav_;
    OnlinePage& page_;
};
