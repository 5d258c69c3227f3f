#pragma once
// The boxes the table store's failures are told in.
#include <string>

class CustomerTables;

// The stored files the loaders found there but could not read since the last box, in one box
// (this run works without their contents); none when there are none.
void TellUnreadableFiles(CustomerTables& tables);
// The damaged files the loaders met since the last box, repaired or not, in one box; none when
// there are none.
void TellRepairedFiles(CustomerTables& tables);
// After a load that left tables short of their files (a result that is not 0): the boxes of the
// unreadable and the damaged files now, before the page shows what could be loaded. An
// unattended run leaves them to the reading, which writes them in its log.
void TellFilesNotLoaded(CustomerTables& tables);
// Saves the pour times, with a box when that fails or was refused.
void SavePourTimesOrTell(CustomerTables& tables);
// True for a table write's result of 0; otherwise the box that says the change was not saved,
// and false.
bool TableWriteSucceeded(int result);
