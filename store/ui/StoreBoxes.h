#pragma once
// The boxes the table store's failures are told in.
#include <string>

class CustomerTables;

// A table file that is there but cannot be read: this run works without its contents.
void TellUnreadableFile(const std::string& path);
// Saves the pour times as the window closes, with a box when that fails or was refused.
void SavePourTimesOnClose(CustomerTables& tables);
