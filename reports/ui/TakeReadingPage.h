#pragma once
// The Take a Reading panel: a saved reading setup chosen by name and taken at once, and the way
// to the reading setups and to the scheduled readings.
#include "platform/ui/Panel.h"

class Navigator;
class QBoxLayout;
class QComboBox;
class QPushButton;
class ReadingRunner;
class Workspace;

class TakeReadingPage : public Panel {
    Q_OBJECT
public:
    // A hidden panel of `tab` in `pages`.
    TakeReadingPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav, ReadingRunner& runner);

    Panel* const PanelTakeReading = this;
    void PanelTakeReadingEnter();
    void ButtonTakeReadingClick();
    void ButtonReadingSetupPageClick();
    void ButtonViewScheduledReadingsClick();

    QComboBox* ComboBoxReadingName = nullptr;
    QPushButton* ButtonTakeReading = nullptr;
    QPushButton* ButtonReadingSetupPage = nullptr;
    QPushButton* ButtonViewScheduledReadings = nullptr;

private:
    void Build();

    Workspace& workspace_;
    Navigator& nav_;
    ReadingRunner& runner_;
};
