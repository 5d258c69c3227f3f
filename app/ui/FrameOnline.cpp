// The frame's side of the Online tab: how it is built at start and its panels reached.
#include "app/ui/MainUnit.h"

void TMainForm::BuildOnlinePageAtStart() { BuildOnlineTab(); }

TMainForm& TMainForm::onlinePage() { return *this; }
TMainForm& TMainForm::onlineStatusPanel() { return *this; }
TMainForm& TMainForm::onlineDataViews() { return *this; }
TMainForm& TMainForm::writeToPODsPanel() { return *this; }
TMainForm& TMainForm::importPODsPanel() { return *this; }
