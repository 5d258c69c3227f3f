#pragma once
// The Tools tab: the view type, the customers and the brands import, and the data-file
// information. It is built at start into the frame's tab, because the settings set its view type
// and stamps before anyone opens it.
#include <QObject>
#include <QString>

class CustomerManagement;
class Navigator;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class SystemModel;
class Workspace;

class ToolsPage : public QObject {
    Q_OBJECT
public:
    // Builds into `tab`, which owns it.
    ToolsPage(QWidget* tab, Workspace& workspace, Navigator& nav, CustomerManagement& customers);

    // The settings' view type in the combo, with no change handler run.
    void ShowViewType();
    // The four stamps as the data-file information shows them.
    void ShowStamps(const QString& calibrated, const QString& setupChange, const QString& onlineWrite,
                    const QString& readingTaken);

    void ToolsShow();
    void ComboBoxViewTypeChange();
    void ButtonCustsomerManagementClick();
    void ButtonImportBrandsClick();

    QComboBox* ComboBoxViewType = nullptr;
    QPushButton* ButtonCustsomerManagement = nullptr;
    QPushButton* ButtonImportBrands = nullptr;
    QLabel* StaticTextToolsLastCalibrated = nullptr;
    QLabel* StaticTextToolsLastSetupChange = nullptr;
    QLabel* StaticTextToolsLastOnlineWrite = nullptr;
    QLabel* StaticTextToolsLastReadingTaken = nullptr;

private:
    void Build(QWidget* tab);

    Workspace& workspace_;
    SystemModel& model_;
    Navigator& nav_;
    CustomerManagement& customers_;
};
