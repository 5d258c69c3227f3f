// The frame's side of the reports: the report panels of the Reports tab and their state.
#include "app/ui/MainUnit.h"

#include "reports/ui/CreateReportPage.h"
#include "reports/ui/ReportSetupPage.h"

CreateReportPage& TMainForm::createReportPage()
{
    if (!createReportPage_)
        createReportPage_ = new CreateReportPage(Reports, ReportsPages, workspace_, *this, reportsState(), services_);
    return *createReportPage_;
}

ReportSetupPage& TMainForm::reportSetupPage()
{
    if (!reportSetupPage_)
        reportSetupPage_ = new ReportSetupPage(Reports, ReportsPages, workspace_, *this, reportsState(), services_);
    return *reportSetupPage_;
}

ReportsState& TMainForm::reportsState()
{
    if (!reportsState_)
        reportsState_ = std::make_unique<ReportsState>(workspace_, services_);
    return *reportsState_;
}

ReportStep& TMainForm::reportStep() { return reportsState(); }
