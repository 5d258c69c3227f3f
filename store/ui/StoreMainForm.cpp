// The main window's side of the table store.
#include "app/ui/MainUnit.h"

void TMainForm::SavePourTimesOnClose()
{
    // A failed save leaves the old file whole; at close there is no one left to tell.
    SavePourTimes();
}
