#pragma once
// The Import PODs panel of the Online tab: what chosen PODs hold becomes the stored setup.
#include "platform/ui/Panel.h"

class CustomerTables;
class OnlinePage;
class QBoxLayout;
class QCheckBox;
class QPushButton;
class Navigator;
class RequestGateway;
class SystemModel;
class Workspace;

class ImportPODsPanel : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `panels`, followed there by the database error panel.
    ImportPODsPanel(QWidget* tab, QBoxLayout* panels, Workspace& workspace, RequestGateway& gateway, Navigator& nav,
                      OnlinePage& page);

    Panel* const PanelOnlineReadFromPODs = this;
    Panel* PanelDatabaseError = nullptr;
    void PanelOnlineReadFromPODsEnter();
    void ButtonReadPourTimesFromPODClick();
    void ButtonReadValveConnectsFromPODClick();
    QPushButton* ButtonReadPourTimesFromPOD = nullptr;
    QPushButton* ButtonReadValveConnectsFromPOD = nullptr;
    QCheckBox* CheckBoxPLUsToo = nullptr;

private:
    void Build();

    SystemModel& model_;
    CustomerTables& tables_;
    RequestGateway& gateway_;
    Navigator& nav_;
    OnlinePage& page_;
};
