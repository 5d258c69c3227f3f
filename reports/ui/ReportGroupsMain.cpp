#include "app/ui/MainUnit.h"

#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "reports/ui/ReportGroupsUnit.h"

namespace {

QString ReportGroupsFile(const QString& dataDir) { return dataDir + "/report_groups.db"; }

} // namespace

void TMainForm::LoadReportGroups()
{
    reportGroups.Clear();
    reportGroups.LoadFromFile(ReportGroupsFile(dataDir).toStdString());
}

int TMainForm::SaveReportGroups()
{
    if (reportGroups.SaveToFile(ReportGroupsFile(dataDir).toStdString()) == 0)
        return 0;
    ShowMessageBox(kReportGroupsSaveFailedText, kSaveFailedCaption, MessageButtons::Ok, MessageIcon::Warning);
    return -1;
}

void TMainForm::SaveReportGroupsOnClose() { SaveReportGroups(); }

void TMainForm::BitmapButtonSetupReportGroupsClick()
{
    TReportGroupsForm* form = ReportGroupsForm;
    if (!form)
        return;
    form->groups = &reportGroups;
    form->tables = reportTables.get();
    form->model = this;
    form->PrepareToOpen();
    ShowModalDialog(form);
    // The editor may have loaded other systems' tables; whatever happened, the pages go on
    // with the current system's.
    if (reportTables)
        reportTables->LoadSystemNodeArrays(currentSystem);
    FillGroupsToIncludeGrid(StringGridCheckSortReportsStationsToInclude);
}
