#pragma once
// The schedule panel: the scheduled readings with their times and the dispatcher's last check.
// In an unattended run it is the panel shown, and its timer takes the job's reading and closes
// the window.
#include "platform/ui/Panel.h"

class Grid;
class Navigator;
class QBoxLayout;
class QColor;
class QLabel;
class QTimer;
class ReadingRunner;
class ReadingScheduler;
class Workspace;

class SchedulePage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `pages`.
    SchedulePage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav, ReadingScheduler& scheduler,
                 ReadingRunner& runner);

    Panel* const PanelSchedule = this;
    void PanelScheduleEnter();
    // The panel's line on when the dispatcher last checked, and its warning.
    void ShowSchedulerCheck();
    void TimerSchedulerCheckTimer();
    void AdvStringGridScheduleGetCellColor(int col, int row, QColor& background);

    Grid* AdvStringGridSchedule = nullptr;
    QLabel* StaticTextScheduleLastCheck = nullptr;
    QLabel* StaticTextScheduleWarning = nullptr;
    QTimer* TimerSchedulerCheck = nullptr;

private:
    void Build();

    Workspace& workspace_;
    Navigator& nav_;
    ReadingScheduler& scheduler_;
    ReadingRunner& runner_;
};
