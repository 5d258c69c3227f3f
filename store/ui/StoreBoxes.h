#pragma once
// The boxes the table store's failures are told in.
#include <string>

class CustomerTables;

// A table file that is there but cannot be read: this run works without its contents.
void TellUnreadableFile(const std::string& path);
// The damaged files the loaders met since the last box, repaired or not, in one box; none when
// there are none.
void TellRepairedFiles(CustomerTables& tables);
// Saves the pour times, with a box when that fails or was refused.
void SavePourTimesOrTell(CustomerTables& tables);
// True for a table write's result of 0; otherwise the box that says the change was not saved,
// and false.
bool TableWriteSucceeded(int result);
