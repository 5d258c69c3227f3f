/*
 * Reads and writes the fixed-size little-endian records for reading setups, reading file headers
 * and reading buttons, and builds reading file names. ByteSource callbacks let the same readers
 * work over a QIODevice, a TableStore ByteReader or any other byte supplier. A setup is read in
 * two steps: a common prefix whose version field decides whether the older, shorter layout or the
 * current one follows. Every write uses the current layout and stamps version 1. A reading file
 * header is its own fields followed immediately by an embedded setup.
 */
#include "reports/ReadingFiles.h"
#include "platform/LittleEndian.h"
#include "platform/SafeSave.h"
#include "store/TableStore.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <cstring>

namespace {
// Offsets of the reading setup.
constexpr size_t kSetupDayOfMonth = 7, kSetupStartTime = 11, kSetupAutomatic = 15, kSetupPriceShiftId = 16,
                 kSetupPriceShiftName = 20, kSetupResetTallies = 148, kSetupAutoPrint = 149,
                 kSetupReportConfigName = 150, kSetupVersion = 1154, kSetupLastReading = 1158,
                 kSetupLastReport = 1166, kSetupAllSystems = 1174, kSetupSystems = 1175, kSetupPods = 1201;
// In the older layout the pods start 8 bytes after the systems (1175 to 1183), compared with 26
// bytes in the current layout (1175 to 1201).
constexpr size_t kOldSetupPods = 1183;

// Offsets of the reading file header.
constexpr size_t kHeaderStatus = 8, kHeaderSetupName = 12;

// Loops because a single read may return fewer bytes than requested. Stops at end or error (0 or
// -1) and returns the count so far, so a short count tells the reader the record was cut off. The
// lambda holds `file` by reference, so the device must outlive the source.
ByteSource DeviceSource(QIODevice& file)
{
    return [&file](uint8_t* buf, size_t n) -> size_t {
        size_t got = 0;
        while (got < n) {
            qint64 r = file.read(reinterpret_cast<char*>(buf) + got, qint64(n - got));
            if (r <= 0)
                break;
            got += size_t(r);
        }
        return got;
    };
}
} // namespace

std::string_view ReadingSetupRecord::PriceShiftName() const { return TextFieldView(priceShiftName, sizeof priceShiftName); }
void ReadingSetupRecord::SetPriceShiftName(std::string_view t) { PutTextField(reinterpret_cast<uint8_t*>(priceShiftName), sizeof priceShiftName, t); }
std::string_view ReadingSetupRecord::ReportConfigName() const { return TextFieldView(reportConfigName, sizeof reportConfigName); }
void ReadingSetupRecord::SetReportConfigName(std::string_view t)
{
    PutTextField(reinterpret_cast<uint8_t*>(reportConfigName), sizeof reportConfigName, t);
}

void ReadingSetupRecord::Encode(uint8_t* out) const
{
    std::memcpy(out, days, 7);
    PutLeInt32(out + kSetupDayOfMonth, dayOfMonth);
    PutLeInt32(out + kSetupStartTime, startTime);
    out[kSetupAutomatic] = automatic;
    PutLeInt32(out + kSetupPriceShiftId, priceShiftId);
    std::memcpy(out + kSetupPriceShiftName, priceShiftName, sizeof priceShiftName);
    out[kSetupResetTallies] = resetTallies;
    out[kSetupAutoPrint] = autoPrint;
    std::memcpy(out + kSetupReportConfigName, reportConfigName, sizeof reportConfigName);
    PutLeInt32(out + kSetupVersion, version);
    PutLeDouble(out + kSetupLastReading, lastReadingTime);
    PutLeDouble(out + kSetupLastReport, lastReportTime);
    out[kSetupAllSystems] = allSystems;
    std::memcpy(out + kSetupSystems, systems, sizeof systems);
    std::memcpy(out + kSetupPods, pods, sizeof pods);
}

ReadingSetupRecord ReadingSetupRecord::Decode(const uint8_t* in, bool olderLayout)
{
    ReadingSetupRecord r;
    std::memcpy(r.days, in, 7);
    r.dayOfMonth = GetLeInt32(in + kSetupDayOfMonth);
    r.startTime = GetLeInt32(in + kSetupStartTime);
    r.automatic = in[kSetupAutomatic];
    r.priceShiftId = GetLeInt32(in + kSetupPriceShiftId);
    std::memcpy(r.priceShiftName, in + kSetupPriceShiftName, sizeof r.priceShiftName);
    r.resetTallies = in[kSetupResetTallies];
    r.autoPrint = in[kSetupAutoPrint];
    std::memcpy(r.reportConfigName, in + kSetupReportConfigName, sizeof r.reportConfigName);
    r.version = GetLeInt32(in + kSetupVersion);
    r.lastReadingTime = GetLeDouble(in + kSetupLastReading);
    r.lastReportTime = GetLeDouble(in + kSetupLastReport);
    r.allSystems = in[kSetupAllSystems];
    // Older records copy only kOldReadingSetupSystems system bytes and that many rows of pods. The
    // remaining entries stay as a fresh ReadingSetupRecord has them.
    if (olderLayout) {
        std::memcpy(r.systems, in + kSetupSystems, kOldReadingSetupSystems);
        std::memcpy(r.pods, in + kOldSetupPods, kOldReadingSetupSystems * kReadingSetupPods);
    } else {
        std::memcpy(r.systems, in + kSetupSystems, sizeof r.systems);
        std::memcpy(r.pods, in + kSetupPods, sizeof r.pods);
    }
    return r;
}

bool ReadingSetupRecord::operator==(const ReadingSetupRecord& other) const
{
    // Equality compares encoded bytes, so text fields match only if their whole byte arrays match,
    // not just the text before the terminator.
    uint8_t a[kSize], b[kSize];
    Encode(a);
    other.Encode(b);
    return std::memcmp(a, b, kSize) == 0;
}

int ReadReadingSetupRecord(const ByteSource& source, ReadingSetupRecord& out)
{
    out.Clear();
    uint8_t buf[ReadingSetupRecord::kSize] = {};
    // -1 means not even the common prefix could be read.
    if (source(buf, ReadingSetupRecord::kCommonSize) < ReadingSetupRecord::kCommonSize)
        return -1;
    // A version of 0 marks the older layout; any other value is treated as the current layout.
    const bool older = GetLeInt32(buf + kSetupVersion) == 0;
    const size_t total = older ? ReadingSetupRecord::kOldSize : ReadingSetupRecord::kSize;
    const size_t tail = total - ReadingSetupRecord::kCommonSize;
    if (source(buf + ReadingSetupRecord::kCommonSize, tail) < tail)
        return older ? -2 : -3;
    out = ReadingSetupRecord::Decode(buf, older);
    // The record now holds the current layout, so its version is set to 1 regardless of what the
    // file held. The return value is the number of bytes consumed: kOldSize or kSize.
    out.version = 1;
    return int(total);
}

int ReadReadingSetupRecord(QIODevice& file, ReadingSetupRecord& out)
{
    return ReadReadingSetupRecord(DeviceSource(file), out);
}

bool WriteReadingSetupRecord(QIODevice& file, const ReadingSetupRecord& setup)
{
    uint8_t buf[ReadingSetupRecord::kSize];
    ReadingSetupRecord current = setup;
    // Forcing version 1 makes a later read take the current-layout path, since only 0 selects the
    // older one.
    current.version = 1;
    current.Encode(buf);
    return file.write(reinterpret_cast<const char*>(buf), qint64(sizeof buf)) == qint64(sizeof buf);
}

int ReadReadingSetupFile(TableStore& store, const QString& path, ReadingSetupRecord& out)
{
    out.Clear();
    // Stays "missing" if the store never calls the reader below.
    int result = kReadingSetupFileMissing;
    const int loaded = store.LoadStoredFile(
        QFile::encodeName(path).toStdString(), ReadingSetupRecord::kSize,
        [&](ByteReader& in) {
            // Adapts the store's ByteReader to a ByteSource so the shared record reader can be
            // used. A positive result tells the store the load succeeded.
            result = ReadReadingSetupRecord([&in](uint8_t* buf, size_t n) { return in.ReadUpTo(buf, n); }, out);
            // Only the setup's own layout is read.
            in.SkipRest();
            return result > 0;
        },
        nullptr);
    // Only a -1 from the store becomes "not opened". Otherwise the reader's own result is
    // returned, including its negative codes.
    return loaded == -1 ? kReadingSetupFileNotOpened : result;
}

bool SaveReadingSetupFile(TableStore& store, const QString& path, const ReadingSetupRecord& setup)
{
    // A path the store refuses is not written, and the call returns false.
    if (store.SaveRefused(QFile::encodeName(path).toStdString()))
        return false;
    ReadingSetupRecord current = setup;
    current.version = 1;
    std::string bytes(ReadingSetupRecord::kSize, '\0');
    current.Encode(reinterpret_cast<uint8_t*>(bytes.data()));
    return SaveFileAtomically(path.toStdString(), bytes);
}

std::string_view ReadingFileHeaderRecord::SetupName() const { return TextFieldView(setupName, sizeof setupName); }
void ReadingFileHeaderRecord::SetSetupName(std::string_view t) { PutTextField(reinterpret_cast<uint8_t*>(setupName), sizeof setupName, t); }

void ReadingFileHeaderRecord::Encode(uint8_t* out) const
{
    PutLeDouble(out, readingTime);
    PutLeInt32(out + kHeaderStatus, status);
    std::memcpy(out + kHeaderSetupName, setupName, sizeof setupName);
    out[kOwnSize - 1] = 0; // the name always ends inside its field
    // The embedded setup starts right after the header's own fields, at kOwnSize.
    setup.Encode(out + kOwnSize);
}

void ReadingFileHeaderRecord::DecodeOwn(const uint8_t* in)
{
    readingTime = GetLeDouble(in);
    status = GetLeInt32(in + kHeaderStatus);
    std::memcpy(setupName, in + kHeaderSetupName, sizeof setupName);
}

// Returns 2 only when the header's own fields are cut off. It returns 0 even if the embedded setup
// could not be read; in that case headerBytes stays 0, which is how a caller tells the two cases
// apart.
int ReadReadingFileHeader(const ByteSource& source, ReadingFileHeaderRecord& out, size_t* headerBytes)
{
    out.Clear();
    if (headerBytes)
        *headerBytes = 0;
    uint8_t own[ReadingFileHeaderRecord::kOwnSize];
    if (source(own, sizeof own) < sizeof own)
        return 2;
    out.DecodeOwn(own);
    int setupBytes = ReadReadingSetupRecord(source, out.setup);
    if (setupBytes > 0 && headerBytes)
        *headerBytes = ReadingFileHeaderRecord::kOwnSize + size_t(setupBytes);
    return 0;
}

int ReadReadingFileHeader(const QString& fileName, ReadingFileHeaderRecord& out, bool relative, const QString& dataDir)
{
    out.Clear();
    // A relative name is resolved against dataDir. 1 means the file could not be opened.
    QFile file(relative ? QDir(dataDir).filePath(fileName) : fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    return ReadReadingFileHeader(DeviceSource(file), out);
}

std::string_view ReadingButtonRecord::ItemName() const { return TextFieldView(itemName, sizeof itemName); }
void ReadingButtonRecord::SetItemName(std::string_view t) { PutTextField(reinterpret_cast<uint8_t*>(itemName), sizeof itemName, t); }
std::string_view ReadingButtonRecord::ButtonGroupName() const { return TextFieldView(buttonGroupName, sizeof buttonGroupName); }
void ReadingButtonRecord::SetButtonGroupName(std::string_view t)
{
    PutTextField(reinterpret_cast<uint8_t*>(buttonGroupName), sizeof buttonGroupName, t);
}

void ReadingButtonRecord::Encode(uint8_t* out) const
{
    std::memcpy(out, itemName, sizeof itemName);
    std::memcpy(out + kButtonGroupNameAt, buttonGroupName, sizeof buttonGroupName);
    PutLeInt32(out + kSystemAt, system);
    PutLeInt32(out + kPodAt, pod);
    PutLeInt32(out + kButtonAt, button);
    // Pours and prices are separate runs of three 4-byte values.
    for (int k = 0; k < 3; ++k) {
        PutLeInt32(out + kPoursAt + 4 * k, pours[k]);
        PutLeFloat(out + kPricesAt + 4 * k, prices[k]);
    }
    // Amounts form a 5x3 float table with a 12-byte row stride. For example, amounts[2][1] is at
    // kAmountsAt + 24 + 4.
    for (int i = 0; i < 5; ++i) {
        PutLeInt32(out + kIngredientsAt + 4 * i, ingredientRecords[i]);
        for (int k = 0; k < 3; ++k)
            PutLeFloat(out + kAmountsAt + 12 * i + 4 * k, amounts[i][k]);
    }
    out[kIsCocktailAt] = isCocktail;
    PutLeFloat(out + kCostPerUnitAt, costPerUnit);
    PutLeFloat(out + kBottleSizeAt, bottleSize);
}

ReadingButtonRecord ReadingButtonRecord::Decode(const uint8_t* in)
{
    ReadingButtonRecord r;
    std::memcpy(r.itemName, in, sizeof r.itemName);
    std::memcpy(r.buttonGroupName, in + kButtonGroupNameAt, sizeof r.buttonGroupName);
    r.system = GetLeInt32(in + kSystemAt);
    r.pod = GetLeInt32(in + kPodAt);
    r.button = GetLeInt32(in + kButtonAt);
    for (int k = 0; k < 3; ++k) {
        r.pours[k] = GetLeInt32(in + kPoursAt + 4 * k);
        r.prices[k] = GetLeFloat(in + kPricesAt + 4 * k);
    }
    for (int i = 0; i < 5; ++i) {
        r.ingredientRecords[i] = GetLeInt32(in + kIngredientsAt + 4 * i);
        for (int k = 0; k < 3; ++k)
            r.amounts[i][k] = GetLeFloat(in + kAmountsAt + 12 * i + 4 * k);
    }
    r.isCocktail = in[kIsCocktailAt];
    r.costPerUnit = GetLeFloat(in + kCostPerUnitAt);
    r.bottleSize = GetLeFloat(in + kBottleSizeAt);
    return r;
}

// The Peek helpers read a single field straight from raw record bytes without decoding the whole
// record.
std::string_view ReadingButtonRecord::PeekItemName(const uint8_t* in)
{
    return TextFieldView(reinterpret_cast<const char*>(in + kItemNameAt), sizeof itemName);
}

std::string_view ReadingButtonRecord::PeekButtonGroupName(const uint8_t* in)
{
    return TextFieldView(reinterpret_cast<const char*>(in + kButtonGroupNameAt), sizeof buttonGroupName);
}

void ReadingButtonRecord::PeekPlace(const uint8_t* in, int32_t& system, int32_t& pod, int32_t& button)
{
    system = GetLeInt32(in + kSystemAt);
    pod = GetLeInt32(in + kPodAt);
    button = GetLeInt32(in + kButtonAt);
}

QString ReadingTimeSuffix(TDateTime readingTime) { return FormatDateTime("(yyyy-mm-dd_hhnn)", readingTime); }

QString ReadingFileName(const QString& setupName, TDateTime readingTime)
{
    return setupName + ReadingTimeSuffix(readingTime) + ".cvd";
}

QString ListedReadingFileName(const QString& name, bool dated, const QString& dateCell, const QString& timeCell)
{
    // An undated entry gets only the extension.
    if (!dated)
        return name + ".cvd";
    // Rebuilds ReadingFileName's shape from fixed character positions in the list cells. A date
    // cell "AB/CD/EFGH" and time cell "IJ:KL" give name(EFGH-AB-CD_IJKL).cvd.
    return name + "(" + dateCell.mid(6, 4) + "-" + dateCell.mid(0, 2) + "-" + dateCell.mid(3, 2) + "_" +
           timeCell.mid(0, 2) + timeCell.mid(3, 2) + ").cvd";
}
