// The Take a Reading panel: a saved reading setup chosen by name and taken at once, and the way
// to the reading setups and to the scheduled readings.
#include "reports/ui/TakeReadingPage.h"

#include "platform/ui/Navigator.h"
#include "reports/ui/ReadingRunner.h"
#include "reports/ui/ReadingSetupPage.h"
#include "store/Workspace.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TakeReadingPage::TakeReadingPage(QWidget* tab, QBoxLayout* pages, Workspace& workspace, Navigator& nav,
                                 ReadingRunner& runner)
    : Panel("PanelTakeReading", tab), workspace_(workspace), nav_(nav), runner_(runner)
{
    // The panel starts hidden. Its onEnter hook runs PanelTakeReadingEnter, which refreshes the
    // list of setup names.
    hide();
    onEnter = [this] { PanelTakeReadingEnter(); };
    pages->addWidget(this);
    Build();
}

void TakeReadingPage::Build()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Readings", this);
    QFont f = title->font();
    f.setBold(true);
    // The title is 1.4 times the default point size; for example, 9 pt becomes 12.6 pt.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(new QLabel("READING NAME:", this));
    ComboBoxReadingName = new QComboBox(this);
    ComboBoxReadingName->setObjectName("ComboBoxReadingName");
    layout->addWidget(ComboBoxReadingName);
    ButtonTakeReading = new QPushButton("TAKE THIS READING", this);
    ButtonTakeReading->setObjectName("ButtonTakeReading");
    ButtonReadingSetupPage = new QPushButton("READING SETUP", this);
    ButtonReadingSetupPage->setObjectName("ButtonReadingSetupPage");
    ButtonViewScheduledReadings = new QPushButton("VIEW SCHEDULED READINGS", this);
    ButtonViewScheduledReadings->setObjectName("ButtonViewScheduledReadings");
    for (QPushButton* b : {ButtonTakeReading, ButtonReadingSetupPage, ButtonViewScheduledReadings})
        layout->addWidget(b, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(ButtonTakeReading, &QPushButton::clicked, this, [this] { ButtonTakeReadingClick(); });
    connect(ButtonReadingSetupPage, &QPushButton::clicked, this, [this] { ButtonReadingSetupPageClick(); });
    connect(ButtonViewScheduledReadings, &QPushButton::clicked, this, [this] { ButtonViewScheduledReadingsClick(); });
}

void TakeReadingPage::PanelTakeReadingEnter()
{
    // If the navigator refuses page 1, the combo box keeps its old list.
    if (!nav_.EnterPanelPage(1))
        return;
    ComboBoxReadingName->clear();
    // Refilled from the setups saved in the data folder each time the panel is entered. The first
    // name is selected; with none saved, the box stays empty and currentIndex is -1.
    ComboBoxReadingName->addItems(ListReadingSetupNames(workspace_.dataDir));
    if (ComboBoxReadingName->count() > 0)
        ComboBoxReadingName->setCurrentIndex(0);
}

void TakeReadingPage::ButtonTakeReadingClick()
{
    // An empty box (index -1) takes no reading. Passing false makes the reading non-silent, so its
    // messages and completion notice are shown.
    if (ComboBoxReadingName->currentIndex() >= 0)
        runner_.TakeReading(ComboBoxReadingName->currentText(), false);
}

void TakeReadingPage::ButtonReadingSetupPageClick() { nav_.ShowReportsPanel(ReportsPanel::AdvancedReadingSetup); }

void TakeReadingPage::ButtonViewScheduledReadingsClick() { nav_.ShowReportsPanel(ReportsPanel::Schedule); }
