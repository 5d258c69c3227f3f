#pragma once
// The main window. It is declared once here; its methods live in the folder of the subsystem
// whose page or panel they serve. Each subsystem keeps its members in its own section below.
#include "store/SystemModel.h"

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <cstdint>

class QLabel;
class QTimer;
class SerialPort;
class TCommThread;
class QTabWidget;
class QStatusBar;
class Panel;

class TMainForm : public QMainWindow, public SystemModel {
    Q_OBJECT
public:
    TMainForm();
    ~TMainForm() override;

    // ---- Lifecycle (app/ui/MainUnit.cpp) ---------------------------------------------------
    void FormCreate();
    void FormShow();  // runs once, however often the window is shown
    void FormClose();
    void FormDestroy();
    void PageControl1Resize() {}
    // Set when a close must not ask questions (a running instance closed by a new one).
    bool remoteClose = false;
    // A close that arrives while a modal operation runs waits until it has returned.
    int modalOperationDepth = 0;
    bool closeDeferred = false;

    QString exeDir;          // ends with '/'
    QString defaultDataDir;  // exeDir + "data"
    QString customersDir;    // exeDir + "customers"
    QString dataDir;         // the current customer's data directory
    QString versionText;
    QString buildText;
    QString tasksFolder;
    float screenScale = 1.0f;
    QString iniFileName() const { return exeDir + "corvane.ini"; }

    // ---- Frame: page control, captions, status bar -----------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QWidget* Reports = nullptr;
    QWidget* Calibration = nullptr;
    QWidget* Online = nullptr;
    QWidget* Setup = nullptr;
    QWidget* Tools = nullptr;
    QWidget* Help = nullptr;
    QLabel* StaticTextCustomerName = nullptr;
    QLabel* StaticTextVersion = nullptr;
    QStatusBar* StatusBar = nullptr;

    // ---- Page navigation and settings (app/) -----------------------------------------------
    void PageControl1Change();
    void LoadDataDirSetting();
    void SaveDataDirSetting();
    void LoadSettings();
    void SaveSettings();
    void LoadCustomer();
    void CloseDataStore();
    void CommitPendingEdit(); // the exit handler of the panel shown

    // ---- Table store (store/) ---------------------------------------------------------------
    void SavePourTimesOnClose();

    // ---- Link and Online page (link/) -------------------------------------------------------
    void SetOfflineMode(int offline);
    int OpenCommLink(int port, int baud);
    void CloseCommLink();
    // Status bar panel 0 (link state) and 1 (link message).
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;
    std::atomic<uint8_t> commThreadFinished{0};
    TCommThread* commThread = nullptr;
    SerialPort* comPortHandle = nullptr; // null while no port is open
    uint8_t pingEnabled = 0;
    QTimer* TimerCheckCommThread = nullptr;
    bool linkClosing = false;
    QString statusTexts[2];
    void BuildOnlineTab();

    // ---- Setup and calibration (setup/) -----------------------------------------------------
    void BuildSetupTab();
    QWidget* PanelSetupCCPSystem = nullptr;
    QLabel* StaticTextSetupErrorMessageTitle = nullptr;
    QLabel* StaticTextSetupErrorMessage = nullptr;
    void ButtonSetupCCPSystemClick();
    void BuildCalibrationTab();

    // ---- Readings and reports (reports/) ----------------------------------------------------
    void BuildReportsTab();
    void SaveReportGroupsOnClose();

    // ---- Tools and help (app/) --------------------------------------------------------------
    void BuildToolsTab();
    void BuildHelpTab();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool shown_ = false;
    bool closed_ = false;
};

extern TMainForm* MainForm;

// Creates the main window and every dialog, in the order the program has always used.
void CreateMainWindowAndDialogs();
