#pragma once
#include "platform/DateTime.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QIODevice;
class TableStore;

constexpr int kReadingSetupSystems = 26;
constexpr int kReadingSetupPods = 15;
constexpr int kOldReadingSetupSystems = 8;

// The reading setup, stored byte for byte as a whole `.red` file and embedded in every reading
// file header. Flags are kept as stored (any non-zero value is on), texts with their padding.
struct ReadingSetupRecord {
    static constexpr size_t kSize = 1591;
    static constexpr size_t kOldSize = 1303;
    static constexpr size_t kCommonSize = 1175; // bytes 0..1174 are alike in both layouts

    uint8_t days[7]{};               // Monday .. Sunday
    int32_t dayOfMonth{};            // 1..31, 0 none
    int32_t startTime{};             // hour + 100 x minute
    uint8_t automatic{};
    int32_t priceShiftId{};
    char priceShiftName[128]{};
    uint8_t resetTallies{};
    uint8_t autoPrint{};
    char reportConfigName[1004]{};
    int32_t version{};               // 1 current layout, 0 older
    TDateTime lastReadingTime{};
    TDateTime lastReportTime{};
    uint8_t allSystems{};
    uint8_t systems[kReadingSetupSystems]{};
    uint8_t pods[kReadingSetupSystems][kReadingSetupPods]{};

    void Clear() { *this = ReadingSetupRecord{}; }

    std::string_view PriceShiftName() const;
    void SetPriceShiftName(std::string_view cp1252);
    std::string_view ReportConfigName() const;
    void SetReportConfigName(std::string_view cp1252);

    void Encode(uint8_t* out) const;        // kSize bytes, current layout
    // Decodes kSize bytes of the current layout, or kOldSize bytes of the older one, which
    // becomes the current layout with systems A..H and their PODs from its tail.
    static ReadingSetupRecord Decode(const uint8_t* bytes, bool olderLayout);

    bool operator==(const ReadingSetupRecord& other) const;
};

// Pulls up to n bytes into buf; returns how many it got.
using ByteSource = std::function<size_t(uint8_t* buf, size_t n)>;

// Reads one setup at the source's position. Result: the bytes read (1,591 or 1,303), -1 when
// fewer than 1,175 bytes came, -2 when the older layout's tail is short, -3 when the current
// layout's tail is short. On failure out is all zero; on success its version is 1.
[[nodiscard]] int ReadReadingSetupRecord(const ByteSource& source, ReadingSetupRecord& out);
[[nodiscard]] int ReadReadingSetupRecord(QIODevice& file, ReadingSetupRecord& out);
// Writes the 1,591 bytes (current layout, version 1) at the device's position.
[[nodiscard]] bool WriteReadingSetupRecord(QIODevice& file, const ReadingSetupRecord& setup);

constexpr int kReadingSetupFileNotOpened = -4;
constexpr int kReadingSetupFileMissing = -5;
// A whole `.red` file, read through the store's read path: the result of
// ReadReadingSetupRecord, kReadingSetupFileNotOpened when it is there but cannot be opened, or
// kReadingSetupFileMissing (out is then all zero). One cut short, or whose read failed, is
// kept beside it and told through the store, which tells one that cannot be opened too; what
// lies after the setup's layout is not read.
[[nodiscard]] int ReadReadingSetupFile(TableStore& store, const QString& path, ReadingSetupRecord& out);
// Replaces the file with the current layout (version 1); an older file becomes a current one.
// A failed write leaves the old file whole. False on failure, and when the store refuses saves
// over the file for this run (TableStore::SaveRefused says why).
[[nodiscard]] bool SaveReadingSetupFile(TableStore& store, const QString& path, const ReadingSetupRecord& setup);

// The header of a reading file: 1,037 bytes of its own followed by the setup of the reading.
struct ReadingFileHeaderRecord {
    static constexpr size_t kOwnSize = 1037;
    static constexpr size_t kSize = kOwnSize + ReadingSetupRecord::kSize; // 2,628

    TDateTime readingTime{};
    int32_t status{};         // 10 while the reading runs
    char setupName[1025]{};
    ReadingSetupRecord setup{};

    void Clear() { *this = ReadingFileHeaderRecord{}; }

    std::string_view SetupName() const;
    void SetSetupName(std::string_view cp1252);

    void Encode(uint8_t* out) const; // kSize bytes
    void DecodeOwn(const uint8_t* bytes); // the first kOwnSize bytes
};

// Reads a header whose setup may be of either layout. Result 0, 2 when fewer than 1,037 bytes
// came; a cut setup leaves out.setup zero and still gives 0. headerBytes (when given) receives
// how many bytes the header took, 0 when its setup was cut.
[[nodiscard]] int ReadReadingFileHeader(const ByteSource& source, ReadingFileHeaderRecord& out, size_t* headerBytes = nullptr);
// Opens fileName (relative to dataDir when relative is set) and reads its header. Result 0, 1
// when the file cannot be opened, 2 when fewer than 1,037 bytes could be read.
[[nodiscard]] int ReadReadingFileHeader(const QString& fileName, ReadingFileHeaderRecord& out, bool relative,
                                        const QString& dataDir);

// One read button of a reading file, repeated after the header to the end of the file.
struct ReadingButtonRecord {
    static constexpr size_t kSize = 187;
    // Where each field is stored, for readers that take a record in place.
    static constexpr size_t kItemNameAt = 0, kButtonGroupNameAt = 31, kSystemAt = 62, kPodAt = 66, kButtonAt = 70,
                            kPoursAt = 74, kPricesAt = 86, kIngredientsAt = 98, kAmountsAt = 118, kIsCocktailAt = 178,
                            kCostPerUnitAt = 179, kBottleSizeAt = 183;

    char itemName[31]{};
    char buttonGroupName[31]{};
    int32_t system{};     // 1..26
    int32_t pod{};        // 1..15
    int32_t button{};     // 1..256
    int32_t pours[3]{};
    float prices[3]{};
    int32_t ingredientRecords[5]{}; // 1-based record numbers in the same file, 0 none
    float amounts[5][3]{};
    uint8_t isCocktail{};
    float costPerUnit{};
    float bottleSize{};

    void Clear() { *this = ReadingButtonRecord{}; }

    std::string_view ItemName() const;
    void SetItemName(std::string_view cp1252);
    std::string_view ButtonGroupName() const;
    void SetButtonGroupName(std::string_view cp1252);

    void Encode(uint8_t* out) const;
    static ReadingButtonRecord Decode(const uint8_t* bytes);
    // Only what decides whether a report keeps the record, read in place.
    static std::string_view PeekItemName(const uint8_t* bytes);
    static std::string_view PeekButtonGroupName(const uint8_t* bytes);
    static void PeekPlace(const uint8_t* bytes, int32_t& system, int32_t& pod, int32_t& button);
};

// "(yyyy-mm-dd_hhnn)" of a reading's start time, as its file names carry it.
QString ReadingTimeSuffix(TDateTime readingTime);
// <setup name>(yyyy-mm-dd_hhnn).cvd
QString ReadingFileName(const QString& setupName, TDateTime readingTime);
// The file name of a listed reading, rebuilt from its name and its "mm/dd/yyyy" date and
// "hh:nn" time cells when the name is a dated one, else <name>.cvd.
QString ListedReadingFileName(const QString& name, bool dated, const QString& dateCell,
                              const QString& timeCell);
