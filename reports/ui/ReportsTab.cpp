/*
 * Builds the Reports tab: a left column with the two side buttons pinned to its top, and a right
 * column holding the five panels, each added through AddPanel with its enter handler. The panel
 * pointers are all assigned before the Build calls at the end, which fill in each panel's
 * contents.
 */
#include "app/ui/MainUnit.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Panel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The panels of the Reports tab: the two side buttons and the five side pages.
void TMainForm::BuildReportsTab()
{
    auto* layout = new QHBoxLayout(Reports);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* side = new QVBoxLayout;
    ButtonReadings = NewSideButton("ButtonReadings", "Readings", Reports);
    ButtonReports = NewSideButton("ButtonReports", "Reports", Reports);
    for (ColorButton* b : {ButtonReadings, ButtonReports}) {
        b->setMinimumWidth(120);
        side->addWidget(b);
    }
    // The stretch under the buttons keeps them at the top of the column whatever the tab's height.
    side->addStretch(1);
    layout->addLayout(side);
    connect(ButtonReadings, &QPushButton::clicked, this, [this] { ButtonReadingsClick(); });
    connect(ButtonReports, &QPushButton::clicked, this, [this] { ButtonReportsClick(); });

    auto* pages = new QVBoxLayout;
    // Stretch factor 1 gives the page column all the width the side buttons do not take.
    layout->addLayout(pages, 1);
    PanelSchedule = AddPanel(Reports, pages, "PanelSchedule", &TMainForm::PanelScheduleEnter);
    PanelTakeReading = AddPanel(Reports, pages, "PanelTakeReading", &TMainForm::PanelTakeReadingEnter);
    PanelCreateReport = AddPanel(Reports, pages, "PanelCreateReport", &TMainForm::PanelCreateReportEnter);
    PanelAdvancedReportSetup =
        AddPanel(Reports, pages, "PanelAdvancedReportSetup", &TMainForm::PanelAdvancedReportSetupEnter);
    PanelAdvancedReadingSetup =
        AddPanel(Reports, pages, "PanelAdvancedReadingSetup", &TMainForm::PanelAdvancedReadingSetupEnter);

    BuildCreateReportPanel();

    BuildReportSetupPanel();
    BuildReadingPanels();
    BuildSchedulePanel();
}
