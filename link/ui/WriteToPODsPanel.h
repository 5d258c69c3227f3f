#pragma once
// The Write to PODs panel of the Online tab: a pour-time pattern, the station information or a
// clear sent to chosen PODs of every system.
#include "platform/ui/Panel.h"

class CustomerTables;
class Grid;
class OnlinePage;
class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class Navigator;
class RequestGateway;
class SystemModel;
class Workspace;

class WriteToPODsPanel : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `panels`.
    WriteToPODsPanel(QWidget* tab, QBoxLayout* panels, Workspace& workspace, RequestGateway& gateway, Navigator& nav,
                      OnlinePage& page);

    Panel* const PanelOnlineWriteToPODs = this;
    void PanelOnlineWriteToPODsEnter();
    void ButtonOnlineWritePatternClick();
    void EditOnlineWritePODsEndButtonExit();
    void ButtonOnlineWriteStationInfoClick();
    void ButtonOnlineClearMemoryClick();
    // Enables the write and clear commands of every Online panel by the view type and the
    // selected POD.
    void UpdateOnlineWriteCommands();

    QLineEdit* EditOnlineWritePODsStartButton = nullptr;
    QLineEdit* EditOnlineWritePODsEndButton = nullptr;
    QGroupBox* GroupBoxWriteSpecificPourTimes = nullptr;
    Grid* AdvStringGridOnlineWritePODsPourTimes = nullptr;
    QPushButton* ButtonOnlineWritePattern = nullptr;
    QGroupBox* GroupBoxStationInformation = nullptr;
    QCheckBox* CheckBoxOnlineWritePODsPourTimes = nullptr;
    QCheckBox* CheckBoxOnlineWritePODsValveConnects = nullptr;
    QCheckBox* CheckBoxOnlineWritePODsPLUs = nullptr;
    QPushButton* ButtonOnlineWriteStationInfo = nullptr;
    QPushButton* ButtonOnlineClearMemory = nullptr;

private:
    void Build();

    SystemModel& model_;
    CustomerTables& tables_;
    RequestGateway& gateway_;
    Navigator& nav_;
    OnlinePage& page_;
};
