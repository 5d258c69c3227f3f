// Hooks of the main window that later parts of the program fill in. Each moves to the file of
// its page or subsystem when that is built.
#include "app/ui/MainUnit.h"

void TMainForm::PageControl1Change() {}
void TMainForm::LoadDataDirSetting() { dataDir = defaultDataDir; }
void TMainForm::SaveDataDirSetting() {}
void TMainForm::LoadSettings() {}
void TMainForm::SaveSettings() {}
void TMainForm::LoadCustomer() {}
void TMainForm::CloseDataStore() { CloseCommLink(); }
void TMainForm::CommitPendingEdit() {}
void TMainForm::SavePourTimesOnClose() {}
void TMainForm::SetStatusText(int panel, const QString& text)
{
    if (panel == 0 || panel == 1)
        statusTexts[panel] = text;
}
QString TMainForm::StatusText(int panel) const
{
    return (panel == 0 || panel == 1) ? statusTexts[panel] : QString();
}
void TMainForm::SaveReportGroupsOnClose() {}
