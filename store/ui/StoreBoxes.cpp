/*
 * Turns the table store's problems into message boxes. The two Tell functions take the unreadable
 * and the damaged files the tables gathered since the last box and show each list as one box, its
 * entries parted by a blank line. TellFilesNotLoaded shows the unreadable files first and shows
 * nothing on a command-line run. The save helpers box a failed or refused save, and pass a table
 * write's result on as true or false.
 */
#include "store/ui/StoreBoxes.h"
#include "store/CustomerTables.h"

#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>

namespace {
// Turns a stored path back into a QString with the platform's separators, for the text of a box.
QString ShownPath(const std::string& path) { return QDir::toNativeSeparators(QFile::decodeName(path.c_str())); }
} // namespace

void TellUnreadableFiles(CustomerTables& tables)
{
    QString text;
    for (const std::string& path : tables.TakeUnreadableFiles())
        text += (text.isEmpty() ? "" : "\r\n\r\n") + UnreadableFileText(path);
    if (!text.isEmpty())
        ShowMessageBox(text, "Error reading file!", MessageButtons::Ok, MessageIcon::Error);
}

void TellRepairedFiles(CustomerTables& tables)
{
    QString text;
    bool allRepaired = true;
    for (const TableStore::RepairedFile& file : tables.TakeRepairedFiles()) {
        text += (text.isEmpty() ? "" : "\r\n\r\n") + RepairedFileText(file);
        // A single file left unrepaired turns the title into the plain damaged-file one.
        allRepaired = allRepaired && file.Repaired();
    }
    if (!text.isEmpty())
        ShowMessageBox(text, allRepaired ? "Damaged file repaired!" : "Damaged file!", MessageButtons::Ok,
                       MessageIcon::Warning);
}

void TellFilesNotLoaded(CustomerTables& tables)
{
    if (commandLineRun)
        return;
    TellUnreadableFiles(tables);
    TellRepairedFiles(tables);
}

void SavePourTimesOrTell(CustomerTables& tables)
{
    if (tables.SavePourTimes() == 0)
        return;
    const std::string path = tables.DataFilePath(kPourTimesFile);
    // A file that could not be read at startup is refused rather than written over, and gets a box
    // of its own.
    if (tables.SaveRefused(path)) {
        ShowMessageBox("The file " + ShownPath(path) +
                           " could not be read when Corvane started, so the pour times were not saved over it.",
                       "Error reading file!", MessageButtons::Ok, MessageIcon::Error);
        return;
    }
    // A failed save leaves the old file whole.
    ShowMessageBox("The pour times could not be saved to " + ShownPath(path) + ". The file was left as it was.",
                   "Error writing file!", MessageButtons::Ok, MessageIcon::Error);
}

bool TableWriteSucceeded(int result)
{
    if (result == 0)
        return true;
    ShowMessageBox("The change could not be saved!\r\n\r\nYour computer is either out of disk space or you do not have "
                   "proper permissions.",
                   "Error saving file!", MessageButtons::Ok, MessageIcon::Warning);
    return false;
}
