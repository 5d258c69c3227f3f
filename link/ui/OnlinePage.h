#pragma once
// The Online tab: the node list and the navigation on its left, built with the tab, and the
// panels beside them, built when the tab is first shown. Every read and write of a node goes
// through the request gateway; the panels reach one another only through this page.
#include "link/ui/OnlineBulkRunner.h"
#include "platform/ui/Grid.h"

#include <QObject>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

class ColorButton;
class CustomerTables;
class ImportPODsPanel;
class Navigator;
class OnlineDataViews;
class OnlineStatusPanel;
class Panel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RequestGateway;
class SystemModel;
class Workspace;
class WriteToPODsPanel;

class OnlinePage : public QObject {
    Q_OBJECT
public:
    // Builds the node column and the buttons into `tab`; the panels follow at the first show.
    OnlinePage(QWidget* tab, Workspace& workspace, RequestGateway& gateway, Navigator& nav);

    // The panels, built on first use (the tab's first show builds them all).
    void BuildPanels();
    OnlineStatusPanel& statusPanel();
    OnlineDataViews& dataViews();
    WriteToPODsPanel& writeToPODsPanel();
    ImportPODsPanel& importPODsPanel();
    OnlineBulkRunner& bulkRunner() { return bulk_; }

    void OnlineShow();
    void ButtonOnlineSystemStatusClick();
    void ButtonOnlineReadFromPODsClick();
    void ButtonOnlinePLUsClick();
    void ButtonOnlinePourTimesClick();
    void ButtonOnlineValveConnectsClick();
    void ButtonOnlineNumberOfPoursClick();
    void ButtonOnlineWriteToPODsClick();
    void HighlightOnlineNavButton(ColorButton* button);
    void ButtonOnlineReadClick();
    void ComboBoxOnlineSystemChange();
    void AdvStringGridOnlineNodesSelectCell(int col, int row, bool& canSelect);
    void AdvStringGridOnlineNodesGetCellColor(int col, int row, Grid::CellColors& colors);
    void CheckBoxLiveDataOnlyClick();
    void EnableOnlineControls();
    void DisableOnlineControls();
    int32_t ReadAndShowOnlineView(int32_t view, uint8_t withSystemRead);
    int32_t ReadSystemStatusView(uint8_t withSystemRead);
    // RunCommOperation for this page; -1 when the wait prompt is not this page's link's.
    int32_t RunOnlineOperation(int32_t node, int32_t first, int32_t count, uint32_t ops);
    void BuildStationImage();
    // The selected POD when it is a POD on the page, else -1.
    int SelectedOnlinePod() const;
    void EnterOnlinePanel(int page);
    // After a wait: enters the Online page again only while the Online tab is still shown.
    void ReenterOnlinePanel(int page);
    bool OnlineTabStillShown() const;
    Panel* OnlinePanel(int page);
    QLabel* OnlineViewMessage(int view);
    // Shows `text` in a panel's message line, hidden while empty.
    static void ShowMessageText(QLabel* label, const QString& text);
    // The pending cell edit of a data view, sent before the tab is left.
    void CommitPendingOnlineEdit();
    static void EmptyOnlineGrids(std::initializer_list<Grid*> grids);
    // The panels' grids and command buttons, made alike.
    static Grid* MakeGrid(QWidget* parent, const QString& name, const QStringList& headers, int rows);
    static QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption);

    uint8_t liveDataMode = 0;
    QLabel* LabelOnlineCustomerSupportMode = nullptr;
    QComboBox* ComboBoxOnlineSystem = nullptr;
    Grid* AdvStringGridOnlineNodes = nullptr;
    ColorButton* ButtonOnlineSystemStatus = nullptr;
    ColorButton* ButtonOnlineReadFromPODs = nullptr;
    ColorButton* ButtonOnlinePLUs = nullptr;
    ColorButton* ButtonOnlinePourTimes = nullptr;
    ColorButton* ButtonOnlineValveConnects = nullptr;
    ColorButton* ButtonOnlineNumberOfPours = nullptr;
    ColorButton* ButtonOnlineWriteToPODs = nullptr;
    QPushButton* ButtonOnlineRead = nullptr;
    QCheckBox* CheckBoxLiveDataOnly = nullptr;

private:
    void BuildNodeColumn();

    QWidget* tab_;
    Workspace& workspace_;
    SystemModel& model_;
    CustomerTables& tables_;
    RequestGateway& gateway_;
    Navigator& nav_;
    OnlineBulkRunner bulk_;
    QVBoxLayout* panels_ = nullptr; // where the panels go, beside the node column
    OnlineStatusPanel* status_ = nullptr;
    OnlineDataViews* views_ = nullptr;
    WriteToPODsPanel* write_ = nullptr;
    ImportPODsPanel* import_ = nullptr;
};
