#pragma once
// The main window. It is declared once here; its methods live in the folder of the subsystem
// whose page or panel they serve. Each subsystem keeps its members in its own section below.
#include "store/SystemModel.h"

#include <QMainWindow>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QTabWidget;
class QStatusBar;
class QTimer;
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
    // A close that arrives while a modal operation (a reading, a calibration, an online
    // write) runs waits until it has returned; see ModalOperation below.
    int modalOperationDepth = 0;
    bool closeDeferred = false;
    // The close request of a later start: handled as an ordinary close with every box
    // suppressed, deferred while a modal operation or a modal box is open. `answer` runs once
    // the window has really closed.
    void RemoteClose(std::function<void()> answer);
    // The raise request of a later interactive start.
    void BringToFront();
    void EndModalOperation();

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
    void CloseCommLink();
    bool commThreadFinished = false;
    void BuildOnlineTab();

    // ---- Setup and calibration (setup/) -----------------------------------------------------
    void BuildSetupTab();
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
    void TryRemoteClose();
    bool shown_ = false;
    bool closed_ = false;
    std::vector<std::function<void()>> remoteCloseAnswers_;
    QTimer* remoteCloseRetry_ = nullptr;
};

// Marks a modal operation for as long as it lives, so that a close request waits for it.
class ModalOperation {
public:
    explicit ModalOperation(TMainForm* form) : form_(form) { ++form_->modalOperationDepth; }
    ~ModalOperation() { form_->EndModalOperation(); }
    ModalOperation(const ModalOperation&) = delete;
    ModalOperation& operator=(const ModalOperation&) = delete;

private:
    TMainForm* form_;
};

extern TMainForm* MainForm;

// Creates the main window and every dialog, in the order the program has always used.
void CreateMainWindowAndDialogs();
