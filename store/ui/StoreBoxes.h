#pragma once
// The boxes the table store's failures are told in.
#include <string>

class CustomerTables;

// A table file that is there but cannot be read: this run works without its contents.
void TellUnreadableFile(const std::string& path);
// The files the loaders repaired since the last box, in one box; none when there are none.
void TellRepairedFiles(CustomerTables& tables);
// Saves the pour times as the window closes, with a box when that fails or was refused.
void SavePourTimesOnClose(CustomerTables& tables);
