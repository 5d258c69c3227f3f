#include "app/ui/MainUnit.h"
#include "platform/ui/Panel.h"

#include <QVBoxLayout>

// The panels of the Reports tab.
void TMainForm::BuildReportsTab()
{
    auto* layout = new QVBoxLayout(Reports);
    layout->setContentsMargins(0, 0, 0, 0);

    PanelAdvancedReportSetup = new Panel("PanelAdvancedReportSetup", Reports);
    PanelAdvancedReportSetup->onEnter = [this] { PanelAdvancedReportSetupEnter(); };
    PanelAdvancedReportSetup->hide();
    layout->addWidget(PanelAdvancedReportSetup, 1);
    BuildReportSetupPanel();
}
