#pragma once
// Opening a table file with its sharing rules, for this process and every other one.
//
// Open-file-description locks on two bytes far beyond any record: every opening holds a read
// lock on the exclusive byte, which an exclusive opening takes as a write lock; a writer takes
// the writer byte as a write lock (so no reader or writer is there) and then turns it into a
// read lock, which lets readers in but keeps any second writer out, while readers hold a read
// lock on it for as long as they are open. The locks go with the descriptor when it is closed.
#include <string>

enum class TableOpen {
    Read,      // 'r': missing file fails; others may read, not write
    ReadWrite, // 'w', 'a': kept; others may read, not write; created exclusive when missing
    Replace,   // 'o': exclusive, truncated only once the lock is held
    Hold,      // exclusive, kept as it is, created when missing: a whole-table save's lock
};

// Returns the descriptor, or -1 (errno set) when the file cannot be opened or another opening
// forbids it. `created` tells whether this call created the file.
int OpenTableFd(const std::string& path, TableOpen how, bool* created = nullptr);
