// Hooks of the main window that later parts of the program fill in. Each moves to the file of
// its page or subsystem when that is built.
#include "app/ui/MainUnit.h"

void TMainForm::PageControl1Change() {}
void TMainForm::LoadDataDirSetting() { dataDir = defaultDataDir; }
void TMainForm::SaveDataDirSetting() {}
void TMainForm::LoadSettings() {}
void TMainForm::SaveSettings() {}
void TMainForm::LoadCustomer() { LoadReportGroups(); }
void TMainForm::CloseDataStore() { CloseCommLink(); }
void TMainForm::CommitPendingEdit() {}
void TMainForm::SavePourTimesOnClose() {}
void TMainForm::SetOfflineMode(int offline)
{
    offlineMode = offline != 0;
    activeSystems = (offlineMode || viewType == viewTypeCustomerSupport) ? systems : liveSystems;
}
void TMainForm::CloseCommLink() {}
