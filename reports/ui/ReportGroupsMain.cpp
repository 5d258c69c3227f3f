#include "app/ui/MainUnit.h"

#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "reports/ui/ReportGroupsUnit.h"

#include <cstdio>
#include <filesystem>

namespace {

QString ReportGroupsFile(const QString& dataDir) { return dataDir + "/report_groups.db"; }

} // namespace

void TMainForm::LoadReportGroups()
{
    reportGroups.Clear();
    const std::filesystem::path path = ReportGroupsFile(workspace_.dataDir).toStdString();
    std::error_code ec;
    const bool there = std::filesystem::exists(path, ec) || ec;
    reportGroupsUnread = reportGroups.LoadFromFile(path) != 0 && there;
    if (reportGroupsUnread)
        std::fprintf(stderr, "corvane: %s exists but cannot be read; it is left as it is\n", path.c_str());
}

int TMainForm::SaveReportGroups()
{
    // What is in memory is not the file's: saving it would replace the groups that could not be read.
    if (reportGroupsUnread) {
        ShowMessageBox(kReportGroupsUnreadText, kSaveFailedCaption, MessageButtons::Ok, MessageIcon::Warning);
        return -1;
    }
    if (reportGroups.SaveToFile(ReportGroupsFile(workspace_.dataDir).toStdString()) == 0)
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
