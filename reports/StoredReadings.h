#pragma once
// The stored readings of a data directory as the Create a Report page lists them, and the lists
// of the range dialog, without a window.
#include "reports/ReadingFiles.h"

#include <QString>
#include <QStringList>
#include <vector>

// The status a listed reading carries when its header cannot be read.
constexpr int32_t kUnreadableReadingStatus = -100;

// One reading file of the data directory.
struct StoredReading {
    QString fileName;   // the file's own name, which every operation on it uses
    bool readable = false;
    ReadingFileHeaderRecord header;
};

// Every "*.cvd" file of the data directory (the extension in any case, the sample reading left
// out), in file name order.
[[nodiscard]] std::vector<StoredReading> ReadStoredReadings(const QString& dataDir);
// The readings list's order: newest reading time first, files whose header cannot be read last.
void SortForReadingsList(std::vector<StoredReading>& readings);
// The list's "Reading Name": the file name without its extension and without its first
// "(" .. ")" part; *dated tells whether such a part was there.
QString ListedReadingName(const QString& fileName, bool* dated = nullptr);
// The log of a reading file: its name with ".log" in place of the last four characters.
QString ReadingLogName(const QString& readingFileName);
// The list's hint for a row; empty for a reading without error.
QString ReadingErrorHint(int32_t status);

// A reading in one of the range dialog's lists.
struct HEADERS_LLIST_NODE {
    QString fileName;
    ReadingFileHeaderRecord header;
};

// The range dialog's two lists over the readable readings of one type ("All" or a setup name):
// From in ascending order of the start of each reading's period (its setup's last reading
// time), To in ascending order of reading time. A reading goes before the first one whose key
// is equal or greater, so among equals the one met last comes first.
class ReadingRangeLists {
public:
    struct Item {
        QString text;
        int node; // index into the list the combo shows
    };

    void Build(const std::vector<StoredReading>& readings, const QString& readingType);
    void Clear();

    const std::vector<HEADERS_LLIST_NODE>& FromList() const { return from_; }
    const std::vector<HEADERS_LLIST_NODE>& ToList() const { return to_; }
    // The combos' items: equal texts once, the first reading of each text kept.
    std::vector<Item> FromItems() const;
    std::vector<Item> ToItems() const;
    // The files OK ticks: from the From node to the end of the From list, each reading not
    // later than the To node's.
    QStringList FilesInRange(int fromNode, int toNode) const;

private:
    std::vector<HEADERS_LLIST_NODE> from_;
    std::vector<HEADERS_LLIST_NODE> to_;
};

// "All", then the setup name of every readable reading, each once (ignoring case).
QStringList ReadingTypes(const std::vector<StoredReading>& readings);
