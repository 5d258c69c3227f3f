// The frame's side of the Online tab: how it is built at start and its panels reached.
#include "app/ui/MainUnit.h"

void TMainForm::BuildOnlinePageAtStart() { onlinePage_ = new OnlinePage(Online, workspace_, gateway(), *this); }

OnlinePage& TMainForm::onlinePage() { return *onlinePage_; }
OnlineStatusPanel& TMainForm::onlineStatusPanel() { return onlinePage().statusPanel(); }
OnlineDataViews& TMainForm::onlineDataViews() { return onlinePage().dataViews(); }
WriteToPODsPanel& TMainForm::writeToPODsPanel() { return onlinePage().writeToPODsPanel(); }
ImportPODsPanel& TMainForm::importPODsPanel() { return onlinePage().importPODsPanel(); }
