/*
 * Turns a set of reading files into report lines and then into the lines of one report section.
 * Build reads each file's header and button records, keeps the records that the chosen button
 * groups, report groups, PODs or buttons select, and writes one line per kept record into arena
 * memory, costing cocktails from their ingredient brands. The readings are split into contiguous
 * shares read on a few threads: the first share writes names into the report's own NameLists, the
 * others into copies that MergeShare folds back in share order. PrepareSection then gathers one
 * section's lines into `lines`, merging lines with equal keys, and OrderSection sorts them by the
 * configured sort order. The section lines point into the build's arenas, so a later Build or
 * Clear invalidates them.
 */
#include "reports/ReportData.h"
#include "platform/Progress.h"
#include "platform/LittleEndian.h"
#include "platform/SafeSave.h"
#include "store/SystemModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

// Looked for in the executable's directory when PrepareReportData is given no reading paths; the
// report is then marked as sample data, which keeps every record.
const char* const kSampleReadingFileName = "corvane_sample_data.cvd";
// Stands as the report's price shift once two usable readings name different shifts.
const char* const kMultiplePriceShifts = "MULTIPLE PRICE SHIFTS";

namespace {

// Slot masks the hash with size - 1, which needs the power of two, and its probe stops only at a
// matching or empty entry, so the table must keep empty entries.
constexpr size_t kNameTableSize = 8192; // a power of two, twice the most names
// Buttons are numbered 1..256 within a POD; the button filter holds one byte for each of the 26 *
// 15 * 256 places.
constexpr int kSystems = 26, kPods = 15, kButtons = 256;
// Separates a section title's heading from its date range.
const char* const kTitleBreak = "\n";
// A record starts with its item name and button-group name fields.
constexpr size_t kItemNameBytes = sizeof ReadingButtonRecord::itemName;
// The two fields together are what SeenNames caches and compares, in one SameBytes call.
constexpr size_t kNameFieldBytes = kItemNameBytes + sizeof ReadingButtonRecord::buttonGroupName;

// Folds only a-z; bytes of 128 and above, such as CP1252 letters, compare exactly.
unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// A 32-bit FNV-1a hash of the folded bytes, so names that differ only in ASCII case hash alike and
// meet in one probe chain.
size_t FoldedHash(std::string_view s)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ FoldAscii(c)) * 16777619u;
    return h;
}

// The equality that goes with FoldedHash: same length and same bytes once a-z is folded.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Add and Find both cut the name first, so a longer name finds the entry stored under its first
// kMaxNameLength bytes.
std::string_view CutName(std::string_view name)
{
    return name.size() > NameList::kMaxNameLength ? name.substr(0, NameList::kMaxNameLength) : name;
}

// A compare of short fixed runs of bytes in words, where a call to memcmp would cost more.
template <size_t N>
bool SameBytes(const uint8_t* a, const uint8_t* b)
{
    // The last word is read at N - 8, which must not start before the run.
    static_assert(N >= 8);
    uint64_t diff = 0;
    auto word = [](const uint8_t* p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    // Whole words from the start; for N = 12 this covers bytes 0..7, and the overlapping last word
    // below covers 4..11, so every byte is compared without a byte loop.
    for (size_t i = 0; i + 8 <= N; i += 8)
        diff |= word(a + i) ^ word(b + i);
    diff |= word(a + N - 8) ^ word(b + N - 8);
    return diff == 0;
}

// NaN reads as 0; infinities pass unchanged.
float Finite(float f) { return std::isnan(f) ? 0.0f : f; }
// The sort key of a float amount, NaN counted as 0 so the order stays strict.
double SortKey(float f) { return std::isnan(f) ? 0.0 : double(f); }

// memcmp on the common prefix, then the shorter string first: "AB" sorts before "ABC". A zero
// length skips memcmp, as an empty view may hold a null pointer.
int ByteCompare(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string Latin1(const QString& s) { return s.toLatin1().toStdString(); }

// Used for the date range of section titles; two times that print alike give the same text.
std::string DateText(TDateTime t) { return Latin1(FormatDateTime("hh:nn dddd, mmm dd, yyyy", t)); }

// Checks the 1-based system and POD; pairs outside fail, so they never index the POD or button
// filters.
bool InSystemPod(int32_t system, int32_t pod)
{
    return system >= 1 && system <= kSystems && pod >= 1 && pod <= kPods;
}

// The index into the button filter: system 2, POD 3, button 5 gives (1 * 15 + 2) * 256 + 4 = 4356;
// valid places give 0..99839.
size_t ButtonSlot(int32_t system, int32_t pod, int32_t button)
{
    return (size_t(system - 1) * kPods + size_t(pod - 1)) * kButtons + size_t(button - 1);
}

// A byte source over a file read into memory.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    size_t operator()(uint8_t* buf, size_t n)
    {
        size_t got = std::min(n, size - pos);
        if (got > 0) // an empty file has no bytes to point at
            std::memcpy(buf, data + pos, got);
        pos += got;
        return got;
    }
};

// Sums the pours, cost, sales and usage of a line of the same key; other item fields keep the
// first line's values. The cost percent is taken from the sums, not summed: costs 2 and 3 over
// sales 10 and 10 give 5 / 20, 25%.
void MergeInto(ReportLineRecord& into, const ReportLineRecord& line)
{
    for (int k = 0; k < 3; ++k)
        into.item.pours[k] += line.item.pours[k];
    into.cost += line.cost;
    into.sales += line.sales;
    into.usage += line.usage;
    into.costPercent = into.sales > 0 ? into.cost / into.sales * 100.0f : 0.0f;
}

// Writes the line of a stored record field by field into the arena's raw memory (the lines are
// implicit-lifetime aggregates), so that no line is cleared and then copied. Amounts read as NaN
// count as 0 so that sums and sorting stay well defined. A cocktail's cost comes later, from its
// ingredients.
void FillLine(ReportLineRecord& line, const uint8_t* p, uint16_t itemNameId, uint16_t buttonGroupNameId)
{
    using R = ReadingButtonRecord;
    int32_t place[6]; // system, POD, button and the three pour counts lie side by side
    float prices[3], amounts[15], costAndBottle[2]; // amounts by ingredient, then by pour size
    // All four runs are read little-endian from their fixed offsets in the stored record.
    GetLeValues(p + R::kSystemAt, place, 6);
    GetLeValues(p + R::kPricesAt, prices, 3);
    GetLeValues(p + R::kAmountsAt, amounts, 15);
    GetLeValues(p + R::kCostPerUnitAt, costAndBottle, 2);
    // NaN prices, amounts, cost and bottle size become 0 before they enter any sum.
    for (float& f : prices)
        f = Finite(f);
    for (float& f : amounts)
        f = Finite(f);
    for (float& f : costAndBottle)
        f = Finite(f);

    ReportItemRecord& item = line.item;
    item.itemNameId = itemNameId;
    item.buttonGroupNameId = buttonGroupNameId;
    // System, POD and button are kept as bytes, so a button 256 is stored as 0.
    item.system = uint8_t(place[0]);
    item.pod = uint8_t(place[1]);
    item.button = uint8_t(place[2]);
    item.isCocktail = p[R::kIsCocktailAt];
    for (int k = 0; k < 3; ++k) {
        item.pours[k] = place[3 + k];
        item.prices[k] = prices[k];
    }
    GetLeValues(p + R::kIngredientsAt, item.ingredientRecords, 5);
    std::memcpy(item.amounts, amounts, sizeof amounts);
    item.costPerUnit = costAndBottle[0];
    item.bottleSize = costAndBottle[1];

    // A brand is costed here: pours {2, 0, 1} at prices {4, 5, 6} sell 14; with amounts {1.5, 2,
    // 3} the usage is 6, and at 0.5 per unit the cost is 3, about 21.4%. A cocktail keeps cost 0
    // and gets it in ReadOne.
    float cost = 0, sales = 0, usage = 0, costPercent = 0;
    for (int k = 0; k < 3; ++k)
        sales += float(place[3 + k]) * prices[k];
    if (!item.isCocktail) {
        for (int k = 0; k < 3; ++k)
            usage += float(place[3 + k]) * amounts[k];
        cost = costAndBottle[0] * usage;
        costPercent = sales > 0 ? cost / sales * 100.0f : 0.0f;
    } else {
        // A cocktail's usage sums every ingredient row, amounts[3 * i + k] being ingredient i at
        // pour size k.
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 3; ++k)
                usage += float(place[3 + k]) * amounts[3 * i + k];
    }
    line.cost = cost;
    line.sales = sales;
    line.usage = usage;
    line.costPercent = costPercent;
}

} // namespace

// ---- NameList ----------------------------------------------------------------------------

NameList::NameList() : table_(kNameTableSize, 0) {}

// Linear probing from the folded hash: returns the entry holding a matching name, or the first
// empty entry, where Add puts a new name. Entries hold 1-based ids, 0 meaning empty.
int NameList::Slot(std::string_view name) const
{
    size_t mask = kNameTableSize - 1;
    for (size_t i = FoldedHash(name) & mask;; i = (i + 1) & mask) {
        int16_t id = table_[i];
        if (id == 0 || SameIgnoringAsciiCase(names_[size_t(id - 1)], name))
            return int(i);
    }
}

// Returns the name's 1-based id, the existing one for a repeat in any ASCII case; 0 when the name
// is new and the list is full, and then nothing is stored.
int NameList::Add(std::string_view name)
{
    name = CutName(name);
    int slot = Slot(name);
    if (table_[size_t(slot)] != 0)
        return table_[size_t(slot)];
    if (Count() >= kMaxNames)
        return 0;
    names_.emplace_back(name);
    table_[size_t(slot)] = int16_t(names_.size());
    return int(names_.size());
}

// The id of the name, or 0 when it was never added.
int NameList::Find(std::string_view name) const { return table_[size_t(Slot(CutName(name)))]; }

// Takes a 0-based index, one less than the id; out of range gives an empty view.
std::string_view NameList::GetName(int i) const
{
    return i >= 0 && i < Count() ? std::string_view(names_[size_t(i)]) : std::string_view();
}

// The table is zeroed too, or its stale ids would point past the emptied names.
void NameList::Clear()
{
    names_.clear();
    std::fill(table_.begin(), table_.end(), int16_t(0));
}

// ---- LineArena ---------------------------------------------------------------------------

void* LineArena::Allocate(size_t bytes)
{
    // Each allocation is rounded to this, so every line placed in a block is aligned for any type.
    constexpr size_t kAlign = alignof(std::max_align_t);
    constexpr size_t kHugePage = size_t(2) << 20;
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
    constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
    constexpr bool kAddressSanitizer = false;
#endif
    // The address sanitizer marks and fills a block whole, so checked runs take small blocks.
    constexpr size_t kBlock = size_t(kAddressSanitizer ? 2 : 64) << 20;
    // Rounds the request up: 100 bytes with an alignment of 16 take 112.
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    // A request that does not fit starts a new block; the rest of the old one stays unused until
    // Release.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bytes) {
        // At least one block; a larger request is rounded up to whole 2 MiB huge pages, so 65 MiB
        // takes 66 MiB. Either size is a multiple of the alignment, as aligned_alloc requires.
        size_t size = std::max(kBlock, (bytes + kHugePage - 1) / kHugePage * kHugePage);
        void* base = std::aligned_alloc(kHugePage, size);
        if (!base)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // A hint only; its result is not checked.
        madvise(base, size, MADV_HUGEPAGE);
#endif
        blocks_.push_back({base, size, 0});
    }
    Block& b = blocks_.back();
    // A bump allocation: the next bytes of the last block.
    void* p = static_cast<char*>(b.base) + b.used;
    b.used += bytes;
    return p;
}

// Frees every block; any pointer into them, such as a reading's lines, must be dropped first, as
// Build does.
void LineArena::Release()
{
    for (Block& b : blocks_)
        std::free(b.base);
    blocks_.clear();
}

// ---- Lines -------------------------------------------------------------------------------

// ---- ReportData --------------------------------------------------------------------------

struct ReportData::Impl {
    // A copy of the sources of the last Build, which PrepareSection reads for groups and node
    // names.
    ReportSources sources;
    // Maps a line's merge key, built in AddLine, to its index in the section's lines.
    std::unordered_map<uint64_t, int32_t> sectionIndex; // merge key -> index into lines

    // Per record number, the names last met there and their ids. The readings of one setup repeat
    // their names record by record, so a compare of the stored bytes stands in for the lookups.
    struct SeenNames {
        // The stored item and button-group name fields as last met at this record number.
        uint8_t bytes[kNameFieldBytes];
        uint16_t itemId;
        uint16_t groupId;
        bool valid;
    };
    // A cocktail record waiting until the brand lines of its reading exist.
    struct HeldCocktail {
        uint32_t record;
        uint16_t itemNameId;
        uint16_t buttonGroupNameId;
    };
    // A run of readings read on one thread. The first share names into the report's own lists;
    // each further one into copies of them as they stood at the start, whose names are then
    // added to the report's lists in order, so that every name gets the id it would have had
    // had the readings been read one after another.
    struct Share {
        // Shares cover consecutive readings; together they cover all readings once.
        size_t begin = 0, end = 0; // readings [begin, end)
        // Share 0 uses the report's arena; each further share has its own, kept in shareArenas_
        // until the next build.
        LineArena* arena = nullptr;
        // Point at the report's lists for share 0 and at the own copies below for the others.
        NameList* itemNames = nullptr;
        NameList* buttonGroupNames = nullptr;
        NameList* selectedButtonGroups = nullptr;
        std::vector<int32_t>* buttonGroupNumber = nullptr;
        NameList ownItemNames, ownButtonGroupNames, ownSelectedButtonGroups;
        std::vector<int32_t> ownButtonGroupNumber;
        // Scratch reused from reading to reading within the share, freed when the share ends.
        std::vector<uint8_t> fileBytes;
        std::vector<uint32_t> keptRecords;
        std::vector<int32_t> brandLineOf;
        std::vector<HeldCocktail> heldCocktails;
        std::vector<SeenNames> seenNames;
        // An exception the share met, rethrown by Build after all threads are joined.
        std::exception_ptr error;
    };

    // A missing table reads as empty, so lookups find no number.
    const std::vector<ButtonGroupRecord>& ButtonGroupTable() const
    {
        static const std::vector<ButtonGroupRecord> none;
        return sources.buttonGroupTable ? *sources.buttonGroupTable : none;
    }

    void AddLine(ReportData& report, const ReportLineRecord& line);
    void OrderSection(ReportData& report);
    void LearnNames(const ReportData& report, Share& share, SeenNames& seen, const uint8_t* record);
    // Reads one reading of `share` and computes its lines; false when it cannot be read.
    bool ReadOne(const ReportData& report, Share& share, ReadingData& reading, const uint8_t* podSet,
                 const std::vector<uint8_t>& buttonSet, int filterCount);
    // How far the shares of a build have come, and whether they are to stop.
    struct BuildSteps {
        // Progress is stepped only by the calling thread, which owns the window.
        Progress* progress = nullptr; // served by the thread that made the build only
        // Readings done over all shares, shown as progress.
        std::atomic<size_t> read{0};
        // Counts finished shares; the release add pairs with Build's acquire load.
        std::atomic<size_t> sharesDone{0};
        // Set when progress is cancelled; shares stop before their next reading.
        std::atomic<bool> stop{false};
    };
    void ReadShare(const ReportData& report, Share& share, std::vector<uint8_t>& usable, const uint8_t* podSet,
                   const std::vector<uint8_t>& buttonSet, int filterCount, BuildSteps& steps, bool ownThread);
    // Adds the names of a further share to the report's lists and gives its lines those ids.
    void MergeShare(ReportData& report, Share& share);
};

// Indexed by 1-based button-group name id, so it holds kMaxNames + 1 numbers.
ReportData::ReportData() : impl_(std::make_unique<Impl>()) { buttonGroupNumber.assign(NameList::kMaxNames + 1, 0); }
ReportData::~ReportData() = default;

// Drops lines and readings before Release frees the arenas they point into.
void ReportData::Clear()
{
    lines.clear();
    impl_->sectionIndex.clear();
    readings.clear();
    lineArena_.Release();
    shareArenas_.clear();
    readingCount = 0;
    itemNames.Clear();
    buttonGroupNames.Clear();
    selectedButtonGroups.Clear();
    selectedReportGroups.Clear();
    priceShift.clear();
    cursor = -1;
}

// Only records the path; the file is read by Build. -1 when memory runs out, and the reading is
// then not added.
int ReportData::AddReading(const QString& path)
{
    try {
        auto reading = std::make_unique<ReadingData>();
        reading->path = path;
        readings.push_back(std::move(reading));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    readingCount = int(readings.size());
    return 0;
}

// Gives the record's names their ids and, the first time a button-group id is met, looks up its
// number in the button-group table by exact name, -1 when none matches, so 0 still means "not
// looked up".
void ReportData::Impl::LearnNames(const ReportData& report, Share& share, SeenNames& seen, const uint8_t* record)
{
    std::string_view group = ReadingButtonRecord::PeekButtonGroupName(record);
    seen.itemId = uint16_t(share.itemNames->Add(ReadingButtonRecord::PeekItemName(record)));
    int groupId = share.buttonGroupNames->Add(group);
    seen.groupId = uint16_t(groupId);
    // With all groups included, every group met in a reading also becomes a selected one.
    if (report.options.includeAllGroups)
        share.selectedButtonGroups->Add(group);
    std::vector<int32_t>& numbers = *share.buttonGroupNumber;
    if (groupId >= 1 && numbers[size_t(groupId)] == 0) {
        int32_t number = -1;
        for (const ButtonGroupRecord& e : ButtonGroupTable())
            if (TextFieldView(e.name, sizeof e.name) == group) {
                number = e.id;
                break;
            }
        numbers[size_t(groupId)] = number;
    }
    // Cached so the next record with these bytes at this number skips the lookups.
    std::memcpy(seen.bytes, record, kNameFieldBytes);
    seen.valid = true;
}

bool ReportData::Impl::ReadOne(const ReportData& report, Share& share, ReadingData& reading, const uint8_t* podSet,
                               const std::vector<uint8_t>& buttonSet, int filterCount)
{
    std::vector<uint8_t>& fileBytes = share.fileBytes;
    std::vector<uint32_t>& keptRecords = share.keptRecords;
    std::vector<int32_t>& brandLineOf = share.brandLineOf;
    std::vector<HeldCocktail>& heldCocktails = share.heldCocktails;
    std::vector<SeenNames>& seenNames = share.seenNames;
    // Any failure to open, read or parse makes the reading unusable; Build then drops it.
    const int fd = ::open(QFile::encodeName(reading.path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t got = 0;
    // Reads the whole file into the share's reused buffer; got is the byte count.
    const bool read = ReadAll(fd, fileBytes, got);
    ::close(fd);
    if (!read)
        return false;
    MemorySource source{fileBytes.data(), got};
    size_t headerBytes = 0;
    // A header that takes no bytes is treated as unreadable too.
    if (ReadReadingFileHeader(std::ref(source), reading.header, &headerBytes) != 0 || headerBytes == 0)
        return false;

    const bool keepAll = report.sampleData || report.options.includeAllGroups;
    // A trailing partial record is ignored: a header of 200 bytes followed by two and a half
    // records gives 2.
    const size_t recordCount = (size_t(got) - headerBytes) / ReadingButtonRecord::kSize;
    // Grows only, so the cache of one reading serves the same record numbers of the next.
    if (seenNames.size() < recordCount)
        seenNames.resize(recordCount, SeenNames{{}, 0, 0, false});
    const uint8_t* records = fileBytes.data() + headerBytes;
    // Record numbers are 1-based, as ingredient references use them.
    auto record = [records](size_t n) { return records + (n - 1) * ReadingButtonRecord::kSize; };
    keptRecords.clear();
    // Without sample data or all groups, a record is kept when its button group has an id of
    // 1..filterCount, the names Build added before any file, or when its POD or button is
    // selected.
    if (!keepAll) {
        for (size_t n = 1; n <= recordCount; ++n) {
            const uint8_t* p = record(n);
            const SeenNames& seen = seenNames[n - 1];
            // Only the group bytes are compared here; a match reuses the cached id without a Find.
            int id = seen.valid && SameBytes<kNameFieldBytes - kItemNameBytes>(seen.bytes + kItemNameBytes,
                                                                               p + kItemNameBytes)
                         ? seen.groupId
                         : share.buttonGroupNames->Find(ReadingButtonRecord::PeekButtonGroupName(p));
            bool keep = id >= 1 && id <= filterCount;
            int32_t system, pod, button;
            ReadingButtonRecord::PeekPlace(p, system, pod, button);
            if (!keep && InSystemPod(system, pod)) {
                keep = podSet[(system - 1) * kPods + (pod - 1)] != 0 ||
                       (button >= 1 && button <= kButtons && buttonSet[ButtonSlot(system, pod, button)]);
            }
            if (keep)
                keptRecords.push_back(uint32_t(n));
        }
    }
    // When keeping all, records are taken 1..recordCount without building keptRecords.
    const size_t keptCount = keepAll ? recordCount : keptRecords.size();

    // Brands first in record order, then the cocktails last to first, which are costed from
    // the brand lines of their ingredients.
    ReportLineRecord* lines =
        keptCount ? static_cast<ReportLineRecord*>(share.arena->Allocate(keptCount * sizeof(ReportLineRecord)))
                  : nullptr;
    size_t made = 0;
    // Record number to index of its brand line, -1 for a record that is not a kept brand.
    brandLineOf.assign(recordCount + 1, -1);
    heldCocktails.clear();
    for (size_t k = 0; k < keptCount; ++k) {
        const size_t n = keepAll ? k + 1 : keptRecords[k];
        const uint8_t* p = record(n);
        SeenNames& seen = seenNames[n - 1];
        // Names are learned only when the two fields differ from what this record number held
        // last.
        if (!seen.valid || !SameBytes<kNameFieldBytes>(seen.bytes, p))
            LearnNames(report, share, seen, p);
        if (p[ReadingButtonRecord::kIsCocktailAt]) {
            heldCocktails.push_back({uint32_t(n), seen.itemId, seen.groupId});
        } else {
            FillLine(lines[made], p, seen.itemId, seen.groupId);
            brandLineOf[n] = int32_t(made++);
        }
    }

    // Cocktail lines follow all brand lines, so an ingredient's index in brandLineOf never moves.
    for (auto it = heldCocktails.rbegin(); it != heldCocktails.rend(); ++it) {
        ReportLineRecord& line = lines[made++];
        FillLine(line, record(it->record), it->itemNameId, it->buttonGroupNameId);
        const ReportItemRecord& c = line.item;
        float cost = 0;
        for (int i = 0; i < 5; ++i) {
            int32_t rec = c.ingredientRecords[i];
            // An ingredient that is out of range, not kept, or itself a cocktail adds neither cost
            // nor usage.
            if (rec < 1 || size_t(rec) > recordCount || brandLineOf[size_t(rec)] < 0)
                continue;
            ReportLineRecord& ingredient = lines[size_t(brandLineOf[size_t(rec)])];
            for (int k = 0; k < 3; ++k) {
                // Each pour size adds the ingredient's cost per unit times the amount and pours,
                // and the same amount is added to the brand's usage: 2 pours of 1.5 units at 0.4
                // add 1.2 to the cost and 3 to the brand's usage.
                cost += ingredient.item.costPerUnit * c.amounts[i][k] * float(c.pours[k]);
                ingredient.usage += float(c.pours[k]) * c.amounts[i][k];
            }
        }
        line.cost = cost;
        // Any nonzero sales give a percentage here.
        line.costPercent = line.sales != 0 ? cost / line.sales * 100.0f : 0.0f;
    }
    // The reading's lines live in its share's arena until the next build or Clear.
    reading.lines_ = lines;
    reading.lineCount_ = made;
    return true;
}

// Each reading index is written in usable by its one share only, so the threads share no element
// of it.
void ReportData::Impl::ReadShare(const ReportData& report, Share& share, std::vector<uint8_t>& usable,
                                 const uint8_t* podSet, const std::vector<uint8_t>& buttonSet, int filterCount,
                                 BuildSteps& steps, bool ownThread)
{
    try {
        for (size_t i = share.begin; i < share.end && !steps.stop.load(std::memory_order_relaxed); ++i) {
            usable[i] = ReadOne(report, share, *report.readings[i], podSet, buttonSet, filterCount);
            const size_t read = steps.read.fetch_add(1, std::memory_order_relaxed) + 1;
            // Only the calling thread steps the window; other threads just count what they read.
            if (ownThread && steps.progress && !steps.progress->Step(qint64(read)))
                steps.stop.store(true, std::memory_order_relaxed);
        }
    } catch (...) {
        // Any exception ends the share's reading; the readings left keep usable 0.
        share.error = std::current_exception();
    }
    // Its scratch goes now, while the other shares still read.
    std::vector<uint8_t>().swap(share.fileBytes);
    std::vector<uint32_t>().swap(share.keptRecords);
    std::vector<int32_t>().swap(share.brandLineOf);
    std::vector<HeldCocktail>().swap(share.heldCocktails);
    std::vector<SeenNames>().swap(share.seenNames);
    // Published last, after every write of the share, for Build's waiting loop.
    steps.sharesDone.fetch_add(1, std::memory_order_release);
}

// Adds the share's names to the report's lists in their local id order, which gives each name the
// id a one-thread read would give, and maps the share's ids to the report's.
void ReportData::Impl::MergeShare(ReportData& report, Share& share)
{
    // The copied names are already in the report's lists at their own ids; only names the share
    // met itself can move. Example: with 5 items at the start, share 0 adding 3 and share 1 adding
    // "X" as 6, "X" becomes 9 unless share 0 met it too.
    std::vector<uint16_t> itemId(size_t(share.ownItemNames.Count()) + 1, 0);
    for (int l = 1; l <= share.ownItemNames.Count(); ++l)
        itemId[size_t(l)] = uint16_t(report.itemNames.Add(share.ownItemNames.GetName(l - 1)));
    std::vector<uint16_t> groupId(size_t(share.ownButtonGroupNames.Count()) + 1, 0);
    for (int l = 1; l <= share.ownButtonGroupNames.Count(); ++l) {
        const int g = report.buttonGroupNames.Add(share.ownButtonGroupNames.GetName(l - 1));
        groupId[size_t(l)] = uint16_t(g);
        // The share looked the number up at the name's first record, which is the first of all
        // when the shares before never met the name.
        if (g >= 1 && report.buttonGroupNumber[size_t(g)] == 0)
            report.buttonGroupNumber[size_t(g)] = share.ownButtonGroupNumber[size_t(l)];
    }
    for (int l = 1; l <= share.ownSelectedButtonGroups.Count(); ++l)
        report.selectedButtonGroups.Add(share.ownSelectedButtonGroups.GetName(l - 1));

    // When every id maps to itself, the share's lines already carry the report's ids.
    bool same = true;
    for (size_t l = 0; l < itemId.size(); ++l)
        same = same && itemId[l] == l;
    for (size_t l = 0; l < groupId.size(); ++l)
        same = same && groupId[l] == l;
    if (same)
        return;
    for (size_t i = share.begin; i < share.end; ++i) {
        ReadingData& reading = *report.readings[i];
        for (size_t k = 0; k < reading.lineCount_; ++k) {
            ReportItemRecord& item = reading.lines_[k].item;
            // Id 0, and any id past the share's lists, become 0.
            item.itemNameId = item.itemNameId < itemId.size() ? itemId[item.itemNameId] : 0;
            item.buttonGroupNameId = item.buttonGroupNameId < groupId.size() ? groupId[item.buttonGroupNameId] : 0;
        }
    }
}

// Resets the report's lists and filters, reads every reading into lines, folds the shares
// together, drops the readings that could not be read and sorts the rest by time. Returns 0;
// exceptions from the shares reach the caller.
int ReportData::Build(const ReportSources& src)
{
    // Kept so that PrepareSection reads the same sources later.
    impl_->sources = src;
    const ReportSources& sources = impl_->sources;
    const TDateTime now = sources.now != 0 ? sources.now : NowDateTime();

    // The POD filter starts from the configuration's flags, 26 * 15 bytes, and the selected report
    // groups add to it.
    uint8_t podSet[kSystems * kPods];
    std::memcpy(podSet, options.podFlags, sizeof podSet);
    std::vector<uint8_t> buttonSet(size_t(kSystems) * kPods * kButtons, 0);
    priceShift.clear();
    std::fill(buttonGroupNumber.begin(), buttonGroupNumber.end(), 0);
    itemNames.Clear();
    buttonGroupNames.Clear();
    selectedButtonGroups.Clear();
    selectedReportGroups.Clear();

    // The chosen button groups get the first ids, which makes them pass the record filter.
    for (const std::string& name : sources.buttonGroupNames) {
        selectedButtonGroups.Add(name);
        buttonGroupNames.Add(name);
    }

    const ReportGroups* groups = sources.reportGroups;
    // With all groups included, every report group is selected in table order.
    if (options.includeAllGroups) {
        for (int g = 0; groups && g < groups->Count(); ++g)
            selectedReportGroups.Add(groups->At(g).GetName());
    } else {
        for (const std::string& name : sources.reportGroupNames)
            selectedReportGroups.Add(name);
    }
    const int selected = selectedReportGroups.Count();
    // Entry 0 holds the count; entries 1..n the lookup of each selected group, values below 1
    // being skipped.
    reportGroupIndex.assign(size_t(selected) + 1, 0);
    reportGroupIndex[0] = selected;
    for (int n = 1; n <= selected; ++n)
        reportGroupIndex[size_t(n)] = groups ? groups->FindByName(selectedReportGroups.GetName(n - 1)) : 0;

    // A selected report group adds its member button groups by number to the names, so they too
    // fall within filterCount, and marks its PODs and buttons.
    if (!options.includeAllGroups && groups) {
        int32_t highestId = 0;
        for (const ButtonGroupRecord& e : impl_->ButtonGroupTable())
            highestId = std::max(highestId, e.id);
        for (int n = 1; n <= selected; ++n) {
            int index = reportGroupIndex[size_t(n)];
            if (index < 1)
                continue;
            const ReportGroupRecord& group = groups->At(index - 1);
            for (const ReportGroupButtonGroupRecord& member : group.buttonGroups) {
                const int32_t id = member.buttonGroup;
                // Numbers above the highest in the table, or below 1, cannot match and skip the
                // search.
                if (id < 1 || id > highestId)
                    continue;
                const auto& table = impl_->ButtonGroupTable();
                auto entry = std::find_if(table.begin(), table.end(),
                                          [id](const ButtonGroupRecord& e) { return e.id == id; });
                if (entry == table.end())
                    continue;
                int nameId = buttonGroupNames.Add(TextFieldView(entry->name, sizeof entry->name));
                if (nameId >= 1 && buttonGroupNumber[size_t(nameId)] == 0)
                    buttonGroupNumber[size_t(nameId)] = id;
            }
            for (const ReportGroupPODRecord& pod : group.pods)
                if (InSystemPod(pod.system, pod.pod))
                    podSet[(pod.system - 1) * kPods + (pod.pod - 1)] = 1;
            for (const ReportGroupButtonRecord& b : group.buttons)
                if (InSystemPod(b.system, b.pod) && b.button >= 1 && b.button <= kButtons)
                    buttonSet[ButtonSlot(b.system, b.pod, b.button)] = 1;
        }
    }

    // Every id up to this count passes the record filter; names learned from files later get
    // higher ids.
    const int filterCount = buttonGroupNames.Count();
    // The earliest times start at now and the latest at 0; the loop over the usable readings moves
    // them.
    earliestReading = earliestPeriodStart = now;
    latestReading = 0;

    // Lines of an earlier build go with its arena; no reading may keep a block that is freed.
    for (auto& reading : readings) {
        reading->lines_ = nullptr;
        reading->lineCount_ = 0;
    }
    lineArena_.Release();
    shareArenas_.clear();

    // The readings are read in runs on a few threads. Each share holds its own partly used huge
    // page of lines, so a share is given at least this much of the files to keep that small.
    constexpr uint64_t kBytesPerShare = uint64_t(32) << 20;
    const size_t count = readings.size();
    size_t shareCount = 1;
    if (buildThreads > 0) {
        // A set thread count is used as it is, capped at the reading count.
        shareCount = std::min(size_t(buildThreads), std::max<size_t>(count, 1));
    } else if (count > 1) {
        // The size of the readings from a few of them: a stat of every one would cost a small
        // build more than its threads save.
        constexpr size_t kSamples = 16;
        // About 16 samples: 100 readings give a step of 6 and 17 samples at 0, 6, ..., 96. A
        // failed stat adds 0 bytes but still counts as a sample.
        const size_t step = std::max<size_t>(1, count / kSamples);
        uint64_t sampled = 0;
        size_t samples = 0;
        for (size_t i = 0; i < count; i += step, ++samples) {
            struct stat st {};
            if (::stat(QFile::encodeName(readings[i]->path).constData(), &st) == 0)
                sampled += uint64_t(st.st_size);
        }
        // Scales the sampled mean to all readings; 100 readings of 1 MiB give 100 MiB, three
        // shares of 32 MiB when at least 3 cores are there.
        const uint64_t bytes = sampled / samples * count;
        const size_t cores = std::max(1u, std::thread::hardware_concurrency());
        shareCount = size_t(std::clamp<uint64_t>(bytes / kBytesPerShare, 1, std::min<size_t>({4, cores, count})));
    }
    std::vector<std::unique_ptr<Impl::Share>> shares;
    for (size_t k = 0; k < shareCount; ++k) {
        auto share = std::make_unique<Impl::Share>();
        // Even split by index: 10 readings in 3 shares give [0, 3), [3, 6) and [6, 10).
        share->begin = count * k / shareCount;
        share->end = count * (k + 1) / shareCount;
        if (k == 0) {
            share->arena = &lineArena_;
            share->itemNames = &itemNames;
            share->buttonGroupNames = &buttonGroupNames;
            share->selectedButtonGroups = &selectedButtonGroups;
            share->buttonGroupNumber = &buttonGroupNumber;
        } else {
            shareArenas_.push_back(std::make_unique<LineArena>());
            share->arena = shareArenas_.back().get();
            // Further shares start from copies of the lists as they stand before any reading,
            // which is what MergeShare relies on.
            share->ownItemNames = itemNames;
            share->ownButtonGroupNames = buttonGroupNames;
            share->ownSelectedButtonGroups = selectedButtonGroups;
            share->ownButtonGroupNumber = buttonGroupNumber;
            share->itemNames = &share->ownItemNames;
            share->buttonGroupNames = &share->ownButtonGroupNames;
            share->selectedButtonGroups = &share->ownSelectedButtonGroups;
            share->buttonGroupNumber = &share->ownButtonGroupNumber;
        }
        shares.push_back(std::move(share));
    }
    // 1 for each reading that ReadOne could read.
    std::vector<uint8_t> usable(count, 0);
    Impl::BuildSteps steps;
    steps.progress = progress;
    if (progress)
        progress->Begin("Reading the readings", "Reading", qint64(count));
    {
        std::vector<std::thread> threads;
        // Joins on every exit, including an exception, as destroying a joinable thread ends the
        // program.
        struct JoinAll {
            std::vector<std::thread>& threads;
            ~JoinAll()
            {
                for (std::thread& t : threads)
                    t.join();
            }
        } joinAll{threads};
        // Counts the shares given a thread; share 0 is always read here.
        size_t started = 1;
        try {
            for (; started < shareCount; ++started)
                threads.emplace_back([&, k = started] {
                    impl_->ReadShare(*this, *shares[k], usable, podSet, buttonSet, filterCount, steps, false);
                });
        } catch (const std::system_error&) {
            // No thread to be had: the shares left are read here, after the first.
        }
        // Runs on the calling thread, which steps the progress window.
        impl_->ReadShare(*this, *shares[0], usable, podSet, buttonSet, filterCount, steps, true);
        for (size_t k = started; k < shareCount; ++k)
            impl_->ReadShare(*this, *shares[k], usable, podSet, buttonSet, filterCount, steps, true);
        // The window is served while the other threads finish their shares.
        while (progress && steps.sharesDone.load(std::memory_order_acquire) < shareCount) {
            if (!progress->Step(qint64(steps.read.load(std::memory_order_relaxed))))
                steps.stop.store(true, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Only after every thread is joined; the first failed share in share order is thrown.
    for (const auto& share : shares)
        if (share->error)
            std::rethrow_exception(share->error);
    // In share order, so the ids come out as one thread reading the readings in order would give
    // them.
    for (size_t k = 1; k < shareCount; ++k)
        impl_->MergeShare(*this, *shares[k]);
    shares.clear();

    // In reading order, as one thread would have met them.
    std::vector<std::unique_ptr<ReadingData>> usableReadings;
    for (size_t i = 0; i < count; ++i) {
        // A reading that cannot be read would otherwise print as an empty section dated 1899.
        if (!usable[i])
            continue;
        const ReadingFileHeaderRecord& h = readings[i]->header;
        // The earliest period start is the earliest time of a previous reading among the usable
        // ones.
        if (h.setup.lastReadingTime < earliestPeriodStart)
            earliestPeriodStart = h.setup.lastReadingTime;
        if (h.readingTime < earliestReading)
            earliestReading = h.readingTime;
        if (h.readingTime > latestReading)
            latestReading = h.readingTime;
        std::string_view shift = h.setup.PriceShiftName();
        if (priceShift.empty())
            priceShift = shift;
        else if (priceShift != shift)
            priceShift = kMultiplePriceShifts;
        // The unusable readings are dropped here with their entries.
        usableReadings.push_back(std::move(readings[i]));
    }
    readings = std::move(usableReadings);
    readingCount = int(readings.size());
    // Readings with equal times keep this reading order.
    SortReadings();
    return 0;
}

// Stable, by reading time, NaN as 0, earliest first.
void ReportData::SortReadings()
{
    auto time = [](const std::unique_ptr<ReadingData>& r) {
        return std::isnan(r->header.readingTime) ? 0.0 : r->header.readingTime;
    };
    std::stable_sort(readings.begin(), readings.end(),
                     [&time](const auto& a, const auto& b) { return time(a) < time(b); });
}

// Adds a line to the section or sums it into the line of the same key.
void ReportData::Impl::AddLine(ReportData& report, const ReportLineRecord& line)
{
    const ReportItemRecord& it = line.item;
    // Sorted by button, each system, POD, button and item stays its own line; otherwise lines
    // merge by item name id only. System 1, POD 2, button 3, item 7 give 1 << 40 | 2 << 32 | 3 <<
    // 24 | 7.
    uint64_t key = report.options.sortBy == 0
                       ? (uint64_t(it.system) << 40 | uint64_t(it.pod) << 32 | uint64_t(it.button) << 24 | it.itemNameId)
                       : uint64_t(it.itemNameId);
    auto [pos, inserted] = sectionIndex.try_emplace(key, int32_t(report.lines.size()));
    if (inserted)
        report.lines.push_back(line);
    else
        MergeInto(report.lines[size_t(pos->second)], line);
}

// Sorts the section by name or by place and name, then stable-sorts by the chosen amount, lowest
// first, so equal amounts keep that order.
void ReportData::Impl::OrderSection(ReportData& report)
{
    const NameList& names = report.itemNames;
    auto nameOf = [&names](const ReportLineRecord& l) { return names.GetName(int(l.item.itemNameId) - 1); };
    auto& lines = report.lines;
    if (report.options.sortBy == 0) {
        // By button: system, POD, button, then name bytes.
        std::sort(lines.begin(), lines.end(), [&](const ReportLineRecord& a, const ReportLineRecord& b) {
            if (a.item.system != b.item.system)
                return a.item.system < b.item.system;
            if (a.item.pod != b.item.pod)
                return a.item.pod < b.item.pod;
            if (a.item.button != b.item.button)
                return a.item.button < b.item.button;
            return ByteCompare(nameOf(a), nameOf(b)) < 0;
        });
    } else {
        std::sort(lines.begin(), lines.end(), [&](const ReportLineRecord& a, const ReportLineRecord& b) {
            return ByteCompare(nameOf(a), nameOf(b)) < 0;
        });
    }
    auto byKey = [&lines](auto key) {
        std::stable_sort(lines.begin(), lines.end(),
                         [&key](const ReportLineRecord& a, const ReportLineRecord& b) { return key(a) < key(b); });
    };
    switch (report.options.sortBy) {
    case 1: byKey([](const ReportLineRecord& l) { return SortKey(l.costPercent); }); break;
    // Profit in double from sales minus cost; NaN sorts as 0.
    case 3: byKey([](const ReportLineRecord& l) { double p = double(l.sales) - double(l.cost); return std::isnan(p) ? 0.0 : p; }); break;
    case 4: byKey([](const ReportLineRecord& l) { return SortKey(l.usage); }); break;
    default: break;
    }
}

// Fills lines, dateRangeText, sectionTitle and sectionPriceShift for one section from the readings
// of the last Build; the current reading, group or POD members select which.
void ReportData::PrepareSection(int32_t type)
{
    lines.clear();
    impl_->sectionIndex.clear();
    cursor = -1;
    sectionType = type;
    const ReportSources& sources = impl_->sources;

    // A cancelled Poll stops the gathering; the section keeps the lines gathered so far and is
    // still sorted.
    auto gather = [this](auto&& wanted) {
        for (const auto& reading : readings) {
            if (progress && !progress->Poll())
                return;
            for (size_t i = 0; i < reading->LineCount(); ++i) {
                const ReportLineRecord& line = reading->Line(i);
                if (wanted(line))
                    impl_->AddLine(*this, line);
            }
        }
    };

    std::string range;
    // Without a reading the times are still the build's defaults, the "to" one day 0 of 1899.
    if (type != sectionReading && !readings.empty()) {
        // TDateTime counts days, so 1 / 1440 is one minute after the earliest previous reading;
        // without one, the earliest reading itself.
        TDateTime from = earliestPeriodStart != 0 ? earliestPeriodStart + 1.0 / 1440.0 : earliestReading;
        std::string fromText = DateText(from), toText = DateText(latestReading);
        // One time for both ends prints once.
        range = fromText == toText ? fromText : fromText + " - " + toText;
    }
    dateRangeText = range;
    sectionPriceShift = priceShift;

    switch (type) {
    case sectionReading: {
        sectionTitle.clear();
        sectionPriceShift.clear();
        // currentReading is 1-based; out of range leaves an empty section with no title.
        if (currentReading < 1 || currentReading > int(readings.size()))
            break;
        ReadingData& reading = *readings[size_t(currentReading - 1)];
        for (size_t i = 0; i < reading.LineCount(); ++i)
            impl_->AddLine(*this, reading.Line(i));
        const ReadingFileHeaderRecord& h = reading.header;
        sectionPriceShift = h.setup.PriceShiftName();
        // With a previous reading time, the title spans from a minute after it to this reading.
        if (h.setup.lastReadingTime != 0) {
            TDateTime start = h.setup.lastReadingTime + 1.0 / 1440.0;
            sectionTitle = std::string("Totals for Reading") + kTitleBreak +
                           Latin1(FormatDateTime("hh:nn", start) + " " + FormatDateTime("dddd, mmm dd, yyyy", start) +
                                  " - " + FormatDateTime("hh:nn", h.readingTime) + " " +
                                  FormatDateTime("dddd, mmm dd, yyyy", h.readingTime));
        } else {
            sectionTitle = "Totals for Reading taken on " +
                           Latin1(FormatDateTime("dddd, mmm dd, yyyy", h.readingTime) + " at " +
                                  FormatDateTime("hh:nn", h.readingTime));
        }
        break;
    }
    // A line belongs to the report group when its button group's number is a member, or its raw
    // system and POD, or its place as a button.
    case sectionReportGroup: {
        const ReportGroups* groups = sources.reportGroups;
        const int g = currentReportGroup;
        std::string name;
        if (groups && g >= 1 && g <= groups->Count()) {
            const ReportGroupRecord& group = groups->At(g - 1);
            name = group.GetName();
            // Indexed by name id, so one lookup per line replaces a membership test per line.
            std::vector<uint8_t> byGroupName(size_t(NameList::kMaxNames) + 1, 0);
            for (int n = 1; n <= buttonGroupNames.Count(); ++n)
                byGroupName[size_t(n)] = group.HasButtonGroup(buttonGroupNumber[size_t(n)]);
            // A 256 by 256 table, indexed by the line's raw system and POD bytes.
            std::vector<uint8_t> pods(256 * 256, 0), buttons;
            for (const ReportGroupPODRecord& pod : group.pods)
                if (pod.system >= 0 && pod.system < 256 && pod.pod >= 0 && pod.pod < 256)
                    pods[size_t(pod.system) * 256 + size_t(pod.pod)] = 1;
            if (!group.buttons.empty()) {
                buttons.assign(size_t(256) * 256 * 256 / 8, 0);
                // Lines keep the button's low byte, so a member button 256 must meet them as 0.
                for (const ReportGroupButtonRecord& b : group.buttons)
                    if (b.system >= 0 && b.system < 256 && b.pod >= 0 && b.pod < 256 && b.button >= 0 && b.button <= 256) {
                        // One bit per place: system 1, POD 2, button 3 is bit (256 + 2) * 256 + 3
                        // = 66051, byte 8256, bit 3.
                        size_t bit = (size_t(b.system) * 256 + size_t(b.pod)) * 256 + size_t(b.button & 0xFF);
                        buttons[bit / 8] |= uint8_t(1u << (bit % 8));
                    }
            }
            gather([&](const ReportLineRecord& l) {
                const ReportItemRecord& it = l.item;
                if (byGroupName[it.buttonGroupNameId] || pods[size_t(it.system) * 256 + it.pod])
                    return true;
                if (buttons.empty())
                    return false;
                size_t bit = (size_t(it.system) * 256 + it.pod) * 256 + it.button;
                return (buttons[bit / 8] >> (bit % 8) & 1) != 0;
            });
        }
        sectionTitle = "Totals for Group " + name + kTitleBreak + range;
        break;
    }
    case sectionButtonGroup: {
        // The name comes from the selected list; out of range gives an empty name and no lines.
        std::string name(selectedButtonGroups.GetName(currentButtonGroup - 1));
        if (currentButtonGroup >= 1 && currentButtonGroup <= selectedButtonGroups.Count()) {
            // Lines carry ids of buttonGroupNames, so the selected name is mapped to that id.
            int id = buttonGroupNames.Find(name);
            gather([id](const ReportLineRecord& l) { return l.item.buttonGroupNameId == id; });
        }
        sectionTitle = "Totals for Group " + name + kTitleBreak + range;
        break;
    }
    case sectionPod: {
        const int s = currentSystem, p = currentPod;
        gather([s, p](const ReportLineRecord& l) { return l.item.system == s && l.item.pod == p; });
        std::string nodeName;
        if (sources.activeSystems && InSystemPod(s, p)) {
            const NodeRecord& node = sources.activeSystems[s - 1].nodes[p - 1];
            nodeName = TextFieldView(node.name, sizeof node.name);
        }
        // Systems print as letters, 1 as A; the node's name comes from the active systems when
        // given.
        sectionTitle = "Totals for System " + std::string(1, char('A' + s - 1)) + ", POD " + std::to_string(p) +
                       " (" + nodeName + ")" + kTitleBreak + range;
        break;
    }
    case sectionGrandTotal:
        gather([](const ReportLineRecord&) { return true; });
        sectionTitle = std::string("Grand Totals") + kTitleBreak + range;
        break;
    default:
        break;
    }
    // Every section, empty or not, is ordered.
    impl_->OrderSection(*this);
}

// The entry point for a report run: clears the report, sets the options, takes the given reading
// paths or else the sample file when it exists, and builds. A path that cannot be added is
// skipped.
void PrepareReportData(ReportData& report, const ReportConfigRecord& options, const ReportSources& sources,
                       const std::vector<QString>& readingPaths, const QString& exeDir)
{
    report.Clear();
    report.SetOptions(options);
    report.sampleData = 0;
    if (readingPaths.empty()) {
        QString sample = QDir(exeDir).filePath(kSampleReadingFileName);
        if (QFileInfo::exists(sample)) {
            report.AddReading(sample);
            report.sampleData = 1;
        }
    } else {
        for (const QString& path : readingPaths)
            report.AddReading(path);
    }
    report.Build(sources);
}
