#pragma once
// The report computation: the chosen readings read from their files, their records kept by the
// configuration and the report groups, and the merged, sorted lines of one section at a time.
// Every text here is CP1252 bytes.
#include "platform/DateTime.h"
#include "reports/ReadingFiles.h"
#include "reports/ReportConfig.h"
#include "reports/ReportGroups.h"
#include "store/TableRecords.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Progress;
struct SystemRecord;

// Distinct names with ids 1, 2, ... in order of addition, at most 4,096. Names are compared
// ignoring ASCII case; a name keeps the form in which it was first added.
class NameList {
public:
    static constexpr int kMaxNames = 4096;
    static constexpr size_t kMaxNameLength = 31;

    NameList();
    // The id of the name, adding it when it is new; 0 when the list is full.
    int Add(std::string_view name);
    int Find(std::string_view name) const; // 0 when absent
    std::string_view GetName(int i) const; // the name of id i + 1; empty when there is none
    int Count() const { return int(names_.size()); }
    void Clear();

private:
    int Slot(std::string_view name) const;
    std::vector<std::string> names_;
    std::vector<int16_t> table_; // open addressing: 0 free, else id
};

// One kept reading record with its names replaced by ids.
struct ReportItemRecord {
    uint16_t itemNameId = 0;
    uint16_t buttonGroupNameId = 0;
    uint8_t system = 0;
    uint8_t pod = 0;
    uint8_t button = 0;    // one byte: button 256 is held as 0
    uint8_t isCocktail = 0;
    int64_t pours[3] = {}; // merged lines add up pours of many readings
    float prices[3] = {};
    int32_t ingredientRecords[5] = {};
    float amounts[5][3] = {};
    float costPerUnit = 0;
    float bottleSize = 0;
};

struct ReportLineRecord {
    ReportItemRecord item;
    float cost = 0;
    float sales = 0;
    float usage = 0;
    float costPercent = 0;
};

// The lines of all readings of one build, held in large blocks that the system may back with
// huge pages: a year of readings keeps millions of lines, and page faults would otherwise cost
// more than the computation. Blocks are freed only as a whole.
class LineArena {
public:
    LineArena() = default;
    ~LineArena() { Release(); }
    LineArena(const LineArena&) = delete;
    LineArena& operator=(const LineArena&) = delete;
    void* Allocate(size_t bytes);
    void Release();

private:
    struct Block {
        void* base;
        size_t size;
        size_t used;
    };
    std::vector<Block> blocks_;
};

class ReadingData {
public:
    QString path;
    ReadingFileHeaderRecord header;

    // A line per kept record: sales, and for a brand usage, cost and cost percentage.
    size_t LineCount() const { return lineCount_; }
    // i = 0 is the head, the line added last.
    const ReportLineRecord& Line(size_t i) const { return lines_[lineCount_ - 1 - i]; }
    ReportLineRecord& Line(size_t i) { return lines_[lineCount_ - 1 - i]; }

private:
    friend class ReportData;
    ReportLineRecord* lines_ = nullptr; // in the build's arena, in order of addition
    size_t lineCount_ = 0;
};

// The reports' state that a build and its sections read.
struct ReportSources {
    ReportNameList buttonGroupNames;  // the configuration's button groups, in list order
    ReportNameList reportGroupNames;  // the configuration's report groups, in list order
    const ReportGroups* reportGroups = nullptr;
    const std::vector<ButtonGroupRecord>* buttonGroupTable = nullptr; // in table order
    const SystemRecord* activeSystems = nullptr; // node names of the POD sections
    TDateTime now = 0;                           // 0: the clock at the start of the build
};

enum ReportSectionType : int32_t {
    sectionReading = 1,
    sectionReportGroup = 2,
    sectionButtonGroup = 3,
    sectionPod = 4,
    sectionGrandTotal = 5,
};

class ReportData {
    // First, so that they outlive every reading's lines: the build's own arena and one for each
    // further thread that reads a share of the readings.
    LineArena lineArena_;
    std::vector<std::unique_ptr<LineArena>> shareArenas_;

public:
    ReportData();
    ~ReportData();
    ReportData(const ReportData&) = delete;
    ReportData& operator=(const ReportData&) = delete;

    NameList itemNames;
    NameList buttonGroupNames;
    std::vector<ReportLineRecord> lines; // the current section's lines, in order
    // Slot 0: the number of selected report groups; slot n: the 1-based report group index of
    // the n-th of them, 0 when no group has that name.
    std::vector<int32_t> reportGroupIndex;
    // Per buttonGroupNames id: the button-group id of that name, -1 none, 0 not looked up.
    std::vector<int32_t> buttonGroupNumber;
    ReportConfigRecord options;
    int readingCount = 0;
    std::vector<std::unique_ptr<ReadingData>> readings;
    uint8_t sampleData = 0;
    std::string priceShift;
    NameList selectedButtonGroups;
    NameList selectedReportGroups;
    TDateTime earliestReading = 0;
    TDateTime earliestPeriodStart = 0;
    TDateTime latestReading = 0;

    // The section walk of the printouts; readings, groups, systems and PODs 1-based.
    ReportConfigRecord pageOptions;
    int currentReading = 0;
    int currentSystem = 0;
    int currentPod = 0;
    int currentButtonGroup = 0;
    int currentReportGroupSlot = 0;
    int currentReportGroup = 0;
    int grandTotalStep = 0;

    int32_t sectionType = 0;
    std::string dateRangeText;
    std::string sectionTitle; // its lines separated by "\n"
    std::string sectionPriceShift;
    int cursor = -1; // index into lines, -1 none

    void Clear();
    void SetOptions(const ReportConfigRecord& configuration) { options = configuration; }
    int AddReading(const QString& path);
    // Reads the listed readings and computes their lines; drops readings that cannot be read.
    int Build(const ReportSources& sources);
    // The threads a build may read on; 0 lets it choose. The result is the same for any number.
    int buildThreads = 0;
    // When set: each reading a build reads is a step of it, and the gathering of a section's
    // lines polls it; a cancel ends either early, and what they leave is not the report's.
    Progress* progress = nullptr;
    void PrepareSection(int32_t type);
    void SortReadings();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Fills the report from the given reading files or, when there are none, from the sample
// reading beside the executable.
void PrepareReportData(ReportData& report, const ReportConfigRecord& options, const ReportSources& sources,
                       const std::vector<QString>& readingPaths, const QString& exeDir);

extern const char* const kSampleReadingFileName; // "corvane_sample_data.cvd"
extern const char* const kMultiplePriceShifts;    // "MULTIPLE PRICE SHIFTS"
