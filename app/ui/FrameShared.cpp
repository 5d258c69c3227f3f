// The frame's side of what several pages share: the link, the setup tab and its printouts.
#include "app/ui/MainUnit.h"

RequestGateway& TMainForm::gateway() { return *gateway_; }
TMainForm& TMainForm::setupTab() { return *this; }
TMainForm& TMainForm::pumpRoomPage() { return *this; }
TMainForm& TMainForm::setupPrintouts() { return *this; }
