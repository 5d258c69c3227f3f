#pragma once
// The four data views of the Online tab (PLUs, pour times, valve connects, number of pours):
// what the selected POD holds beside what the setup says it should, the per-POD updates and
// tally clears, and the live edits of Live Data Mode. One set of handlers serves all eight grids.
#include "link/OnlineLiveEdits.h"
#include "platform/ui/Grid.h"

#include <QObject>
#include <cstdint>

class CustomerTables;
class OnlinePage;
class Panel;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class RequestGateway;
class SystemModel;
class Navigator;
class Workspace;

class OnlineDataViews : public QObject {
    Q_OBJECT
public:
    // Four hidden panels of `tab` in `panels`.
    OnlineDataViews(QWidget* tab, QBoxLayout* panels, Workspace& workspace, RequestGateway& gateway, Navigator& nav,
                    OnlinePage& page);

    Panel* PanelOnlinePLUs = nullptr;
    Panel* PanelOnlinePourTimes = nullptr;
    Panel* PanelOnlineValveConnects = nullptr;
    Panel* PanelOnlineNumberOfPours = nullptr;
    void PanelOnlinePLUsEnter();
    void PanelOnlinePourTimesEnter();
    void PanelOnlineValveConnectsEnter();
    void PanelOnlineNumberOfPoursEnter();

    void VerifyOnlineData(int32_t first, int32_t count, int32_t view);
    void AdvStringGridOnlineGetCellColor(Grid* grid, int col, int row, Grid::CellColors& colors);
    void SetPLUEditsWritable();
    void SetPLUEditsReadOnly();

    // The per-POD updates and tally clears.
    void ButtonOnlineSyncValveConnectsClick();
    void ButtonOnlineSyncPLUsClick();
    void ButtonOnlineClearTalliesClick();
    void ButtonOnlineClearAllTalliesClick();

    // Live Data Mode: single live values edited in the data views and the PLU setting edits,
    // each written to the POD at once.
    LiveGridKind OnlineLiveGridKind(const QWidget* grid) const;
    void AdvStringGridOnlineCanEditCell(Grid* grid, int col, int row, bool& canEdit);
    void AdvStringGridOnlineCellValidate(Grid* grid, int col, int row, QString& value, bool& valid);
    void CommitOnlineGridEdit(QWidget* grid, int col, int row);
    // The pending edit is taken and committed; the commit is queued when asked from a paint.
    void CommitPendingOnlineEdit();
    void QueuePendingOnlineEdit();
    void EditOnlinePLUExit(QLineEdit* sender);
    // Every way out of the Online tab (tab change, system change, window close) runs this
    // before the link closes: open editors, the pending cell and changed PLU settings are sent.
    void FinishOnlineEdits();
    // The current cell of a focused data grid in Live Data Mode, in an editable column.
    bool OnlineLiveCellIsCurrent(Grid* grid, int col, int row) const;
    // Until the worker is ready with no request byte and no single write pending: false when
    // it did not get there in time or has ended.
    bool WaitForIdleWorker();
    QWidget* pendingEditGrid = nullptr; // a grid whose cell edit is not yet sent
    int pendingEditCol = -1;
    int pendingEditRow = -1;
    uint8_t sendOnlineEdit = 0;
    bool pendingEditQueued = false;

    Grid* AdvStringGridOnlinePLU1 = nullptr;
    Grid* AdvStringGridOnlinePLU2 = nullptr;
    Grid* AdvStringGridOnlinePourTimes1 = nullptr;
    Grid* AdvStringGridOnlinePourTimes2 = nullptr;
    Grid* AdvStringGridOnlineValveConnects1 = nullptr;
    Grid* AdvStringGridOnlineValveConnects2 = nullptr;
    Grid* AdvStringGridOnlineNumPours1 = nullptr;
    Grid* AdvStringGridOnlineNumPours2 = nullptr;
    QLineEdit* EditOnlinePLUPS1Offset = nullptr;
    QLineEdit* EditOnlinePLUPS2Offset = nullptr;
    QLineEdit* EditOnlinePLUPS3Offset = nullptr;
    QLineEdit* EditOnlinePLUECRDump = nullptr;
    QLabel* StaticTextOnlinePLUMessage = nullptr;
    QLabel* StaticTextOnlinePourTimesMessage = nullptr;
    QLabel* StaticTextOnlineValveConnectsMessage = nullptr;
    QLabel* StaticTextOnlineNumberOfPoursMessage = nullptr;
    QPushButton* ButtonOnlineSyncPLUs = nullptr;
    QPushButton* ButtonOnlineSyncValveConnects = nullptr;
    QPushButton* ButtonOnlineClearTallies = nullptr;
    QPushButton* ButtonOnlineClearAllTallies = nullptr;

private:
    void Build(QWidget* tab, QBoxLayout* panels);
    void ConnectOnlineLiveEdits();
    // The link of the Online page, opened again when a failure or a cancel closed it.
    bool OnlineLinkOpen();
    bool SyncSelectedPod(uint32_t op, int32_t& result);

    SystemModel& model_;
    CustomerTables& tables_;
    RequestGateway& gateway_;
    Navigator& nav_;
    OnlinePage& page_;
};
