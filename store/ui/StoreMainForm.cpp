// The main window's side of the table store.
#include "app/ui/MainUnit.h"

#include <QFile>

std::string TMainForm::TableDataDir() const
{
    return QFile::encodeName(dataDir).toStdString();
}

void TMainForm::SavePourTimesOnClose()
{
    // A failed save leaves the old file whole; at close there is no one left to tell.
    SavePourTimes();
}
