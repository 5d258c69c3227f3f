#pragma once
// The boxes the table store's failures are told in.
#include <string>

class CustomerTables;

// A table file that is there but cannot be read: this run works without its contents.
void TellUnreadableFile(const std::string& path);
// The damaged files the loaders met since the last box, repaired or not, in one box; none when
// there are none.
void TellRepairedFiles(CustomerTables& tables);
// After a load that left tables short of their files (a result that is not 0): the box of the
// damaged files now, before the page shows what could be loaded (a file that could not be read
// has had its box already). An unattended run leaves them to the reading, which writes them in
// its log.
void TellFilesNotLoaded(CustomerTables& tables);
// Saves the pour times, with a box when that fails or was refused.
void SavePourTimesOrTell(CustomerTables& tables);
// True for a table write's result of 0; otherwise the box that says the change was not saved,
// and false.
bool TableWriteSucceeded(int result);
