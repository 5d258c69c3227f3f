#pragma once
// What a page of the main window may ask of the window: go to a tab, page or panel, set the
// status bar, and mark a modal operation. The window is its one implementation; pages hold it by
// reference and never reach each other through the window.
#include <QString>

class Panel;
class QWidget;

enum class MainTab { Reports, Calibration, Online, Setup, Tools, Help };
enum class ReportsPanel { Schedule, TakeReading, CreateReport, AdvancedReportSetup, AdvancedReadingSetup };

class Navigator {
public:
    virtual ~Navigator() = default;

    // The page id, with the link switch of the Online range.
    virtual void SetCurrentPage(int id) = 0;
    // False when `id` is the current page already, else the page is set and the panel refills.
    virtual bool EnterPanelPage(int id) = 0;
    virtual MainTab CurrentTab() const = 0;
    // Selects a tab as code does: the panel shown is left, but PageControl1Change does not run.
    virtual void ActivatePage(MainTab tab) = 0;
    // Selects a tab as a user's change does, once: its change signal blocked, then
    // PageControl1Change.
    virtual void SwitchToTab(MainTab tab) = 0;
    virtual void PageControl1Change() = 0;
    // Shows one panel and hides the panels beside it; false when the panel shown refused to be left.
    virtual bool ShowSidePanel(Panel* panel) = 0;
    virtual void FocusPanel(Panel* panel) = 0;
    virtual bool LeaveFocusedPanel() = 0;
    virtual Panel* FocusedPanel() const = 0;
    // Called by an exit handler that keeps the user on its panel.
    virtual void RefusePanelExit() = 0;
    // The exit runs for the window's close, not for a navigation.
    virtual bool CommittingPendingEdit() const = 0;
    // The window closes at the request of a newly started instance: no one is there to answer,
    // so work not saved is kept aside rather than asked about.
    virtual bool ClosingForAnotherStart() const = 0;
    // Work not saved that such a close kept in the file `path`; the next interactive start names it.
    virtual void KeptAtClose(const QString& path) = 0;
    virtual bool ShowReportsPanel(ReportsPanel panel) = 0;
    virtual void SetStatusPanelText(int panel, const QString& text) = 0;
    virtual QString StatusPanelText(int panel) const = 0;
    // The word that ends a long operation that gives no message of its own.
    virtual void TellOperationDone(const QString& text) = 0;
    virtual void ShowDataFileInformation() = 0;
    virtual void BeginModalOperation() = 0;
    virtual void EndModalOperation() = 0;
    virtual QWidget* Window() = 0;
};

// Marks a modal operation for as long as it lives, so that a close request waits for it.
class ModalOperation {
public:
    explicit ModalOperation(Navigator* nav) : nav_(nav) { nav_->BeginModalOperation(); }
    ~ModalOperation() { nav_->EndModalOperation(); }
    ModalOperation(const ModalOperation&) = delete;
    ModalOperation& operator=(const ModalOperation&) = delete;

private:
    Navigator* nav_;
};
