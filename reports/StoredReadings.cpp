/*
 * Lists the reading files of a data directory with their headers, orders them for the readings
 * list and derives each row's name, log name and error hint. ReadStoredReadings gives the rows
 * that SortForReadingsList, ReadingTypes and ReadingRangeLists::Build take. Build fills two
 * ordered lists, and FromItems and ToItems turn them into de-duplicated combo texts whose node is
 * an index into those lists. FilesInRange takes two such indices back to pick the files of a
 * period.
 */
#include "reports/StoredReadings.h"

#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "reports/ReportData.h"

#include <QDir>

#include <algorithm>

namespace {

// Just under a minute (59.996 s): the From text of a period shows the minute after the
// reading that began it, and a reading taken at a whole minute keeps that minute.
constexpr double kFromOffsetDays = 0.0006944;

// Linear insertion before the first entry whose key is not smaller, which keeps the list
// ascending; with keys 1, 3, 3 a new 3 goes in at index 1, ahead of the earlier 3s.
template <class Key>
void InsertByKey(std::vector<HEADERS_LLIST_NODE>& list, const HEADERS_LLIST_NODE& node, Key key)
{
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const HEADERS_LLIST_NODE& n) { return key(n) >= key(node); });
    list.insert(at, node);
}

} // namespace

std::vector<StoredReading> ReadStoredReadings(const QString& dataDir)
{
    std::vector<StoredReading> out;
    const QDir dir(dataDir);
    for (const QString& name : dir.entryList({"*.cvd"}, QDir::Files, QDir::Name)) {
        if (name == kSampleReadingFileName)
            continue;
        StoredReading r;
        r.fileName = name;
        // Any result but 0 marks the file unreadable, and its header is cleared so that no field
        // of the failed read is used.
        r.readable = ReadReadingFileHeader(name, r.header, true, dataDir) == 0;
        if (!r.readable)
            r.header.Clear();
        out.push_back(std::move(r));
    }
    return out;
}

void SortForReadingsList(std::vector<StoredReading>& readings)
{
    // Readable files come first, and among them the later reading time wins; two unreadable files
    // compare equal, so stable_sort keeps them in file name order.
    std::stable_sort(readings.begin(), readings.end(), [](const StoredReading& a, const StoredReading& b) {
        if (a.readable != b.readable)
            return a.readable;
        return a.readable && a.header.readingTime > b.header.readingTime;
    });
}

QString ListedReadingName(const QString& fileName, bool* dated)
{
    // Drops the last four characters, then only the first "(" and the first ")" after it:
    // "Main(2)x.cvd" gives "Mainx" with *dated true, and a "(" with no ")" after it leaves the
    // name whole.
    QString name = fileName.left(fileName.size() - 4);
    const int open = name.indexOf('(');
    const int close = open < 0 ? -1 : name.indexOf(')', open);
    if (dated)
        *dated = close >= 0;
    if (close >= 0)
        name.remove(open, close - open + 1);
    return name;
}

QString ReadingLogName(const QString& readingFileName)
{
    return readingFileName.left(readingFileName.size() - 4) + ".log";
}

QString ReadingErrorHint(int32_t status)
{
    if (status == 0)
        return QString();
    return "This reading had an error (Error code: " + QString::number(status) +
           ").  Right click on this reading and select 'View log...' for details.";
}

void ReadingRangeLists::Clear()
{
    from_.clear();
    to_.clear();
}

void ReadingRangeLists::Build(const std::vector<StoredReading>& readings, const QString& readingType)
{
    Clear();
    for (const StoredReading& r : readings) {
        // Only readable readings whose setup name equals the chosen type exactly enter both lists,
        // or every readable one for "All".
        if (!r.readable || (readingType != "All" && FromCp1252(r.header.SetupName()) != readingType))
            continue;
        const HEADERS_LLIST_NODE node{r.fileName, r.header};
        InsertByKey(from_, node, [](const HEADERS_LLIST_NODE& n) { return n.header.setup.lastReadingTime; });
        InsertByKey(to_, node, [](const HEADERS_LLIST_NODE& n) { return n.header.readingTime; });
    }
}

std::vector<ReadingRangeLists::Item> ReadingRangeLists::FromItems() const
{
    std::vector<Item> items;
    for (int i = 0; i < int(from_.size()); ++i) {
        const TDateTime start = from_[size_t(i)].header.setup.lastReadingTime;
        const QString text =
            start == 0 ? QString("Start of data") : FormatDateTime("mm/dd/yyyy hh:nn - dddd", start + kFromOffsetDays);
        if (std::none_of(items.begin(), items.end(), [&](const Item& it) { return it.text == text; }))
            items.push_back({text, i});
    }
    return items;
}

std::vector<ReadingRangeLists::Item> ReadingRangeLists::ToItems() const
{
    std::vector<Item> items;
    for (int i = 0; i < int(to_.size()); ++i) {
        const TDateTime t = to_[size_t(i)].header.readingTime;
        if (t == 0 && i > 0)
            continue;
        const QString text = FormatDateTime("mm/dd/yyyy hh:nn - dddd", t);
        if (std::none_of(items.begin(), items.end(), [&](const Item& it) { return it.text == text; }))
            items.push_back({text, i});
    }
    return items;
}

QStringList ReadingRangeLists::FilesInRange(int fromNode, int toNode) const
{
    QStringList files;
    // Either index outside its list gives no files.
    if (fromNode < 0 || fromNode >= int(from_.size()) || toNode < 0 || toNode >= int(to_.size()))
        return files;
    const TDateTime last = to_[size_t(toNode)].header.readingTime;
    // The From list is ordered by period start, not by reading time, so each entry is checked
    // against the To reading's time instead of the walk stopping early.
    for (size_t i = size_t(fromNode); i < from_.size(); ++i)
        if (from_[i].header.readingTime <= last)
            files << from_[i].fileName;
    return files;
}

QStringList ReadingTypes(const std::vector<StoredReading>& readings)
{
    QStringList types{"All"};
    for (const StoredReading& r : readings) {
        if (!r.readable)
            continue;
        const QString name = FromCp1252(r.header.SetupName());
        // The first spelling of a name that is met is the one listed.
        if (!types.contains(name, Qt::CaseInsensitive))
            types << name;
    }
    return types;
}
