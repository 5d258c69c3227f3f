#pragma once
// The saved prepared report (".frp"): our own file of prepared pages.
//
//   0   8  magic 89 'C' 'V' 'R' 0D 0A 1A 0A (catches text-mode damage and foreign files)
//   8   2  format version (2; version 1 items have no colour), little-endian
//  10   2  reserved, 0
//  12   4  payload length
//  16   4  CRC-32 of the payload
//  20      payload: the reports (title, CSV column count), then the pages and their items
//
// A file that is not one, is cut short, damaged or of a later version is refused with a message.

#include "platform/Report.h"

#include <QByteArray>
#include <filesystem>
#include <QHash>

class QIODevice;

namespace report {

constexpr uint16_t kPreparedReportVersion = 2;

// Writes a saved report as its pages come: `append` adds bytes at the end of what was written,
// `patch` writes over bytes already written (the header, whose length and checksum are known
// only once the last page is in). Both return false on a failed write.
class SavedReportPages final : public PageSink {
public:
    SavedReportPages(std::function<bool(const QByteArray&)> append,
                     std::function<bool(qint64 offset, const QByteArray&)> patch);
    bool begin(const std::vector<PreparedReportInfo>& reports, QString* error) override;
    bool addPage(PreparedPage&& page, QString* error) override;
    bool end(QString* error) override;
    bool writeFailed() const { return writeFailed_ || out_.failed(); }

private:
    PieceWriter out_;
    std::function<bool(qint64, const QByteArray&)> patch_;
    QByteArray reportsPart_; // the payload up to the page count
    uint32_t pagesCrc_ = 0;  // of the payload after the page count
    uint64_t pagesBytes_ = 0;
    uint32_t pageCount_ = 0;
    bool writeFailed_ = false;
};

QByteArray EncodePreparedReport(const PreparedDocument& doc);
// Reads a saved report from the device's current place to its end a piece at a time, each page
// handed to `into` as it is read, so that a report of any length needs the memory of a page.
// The checksum is known only at the end: a false return (with the reason, no file name in it)
// may come after pages were handed over, and then they are not the report's. Each page read is a
// step of `progress`, when there is one, of the file's pages; a cancel stops the reading.
[[nodiscard]] bool ReadPreparedReport(QIODevice& in, PageSink& into, QString* error = nullptr, Progress* progress = nullptr);
// False with the reason (no file name in it) when the bytes are not a whole saved report.
[[nodiscard]] bool DecodePreparedReport(const QByteArray& bytes, PreparedDocument& out, QString* error = nullptr);

[[nodiscard]] bool SavePreparedReport(const std::filesystem::path& path, const PreparedDocument& doc,
                                      QString* error = nullptr);
// The same with the pages written as `produce` prepares them. When the producer fails, the
// error is its own; when the file cannot be written, it says so. The old file stays whole.
[[nodiscard]] bool SavePreparedReport(const std::filesystem::path& path, const PageProducer& produce,
                                      QString* error = nullptr);
// A refused file leaves `out` as it was; its message names the file.
[[nodiscard]] bool LoadPreparedReport(const std::filesystem::path& path, PreparedDocument& out, QString* error = nullptr);
// The same with the pages read into a sink as ReadPreparedReport does. A cancel gives false with
// CancelledText() as the error.
[[nodiscard]] bool LoadPreparedReport(const std::filesystem::path& path, PageSink& into, QString* error = nullptr,
                        Progress* progress = nullptr);

// Prepared pages kept for what needs them all at once (a preview, a print through the dialog,
// an export that asks for its file name once the report is prepared): each page is kept encoded,
// the texts and places of its items against a table of the item styles the document uses, and
// decoded again when it is asked for. They stay in memory while they are small; past that they
// go on in a temporary file in `folder`, which has no name and so is gone when it is closed.
// Without a folder they stay in memory.
class PreparedPages final : public PageSink, public PageSource {
public:
    explicit PreparedPages(std::filesystem::path folder = {});
    ~PreparedPages() override;
    PreparedPages(const PreparedPages&) = delete;
    PreparedPages& operator=(const PreparedPages&) = delete;

    bool begin(const std::vector<PreparedReportInfo>& reports, QString* error) override;
    bool addPage(PreparedPage&& page, QString* error) override;

    int pageCount() const override { return int(offsets_.size()); }
    const std::vector<PreparedReportInfo>& reports() const override { return reports_; }
    const PreparedPage* page(int index) const override;

    bool inFile() const { return fd_ >= 0; }
    // Bytes kept in memory before the pages move to the file (tests make it small), of this
    // store or of the stores made from now on.
    void setMemoryLimit(size_t bytes) { memoryLimit_ = bytes; }
    static void SetDefaultMemoryLimit(size_t bytes);
    static constexpr size_t kDefaultMemoryLimit = 8u << 20;

private:
    bool keep(const QByteArray& bytes, QString* error);

    std::filesystem::path folder_;
    size_t memoryLimit_;
    std::vector<PreparedReportInfo> reports_;
    std::vector<PreparedItem> styles_;
    QHash<QByteArray, uint32_t> styleIds_;
    std::vector<uint64_t> offsets_; // of each page, in memory_ or the file
    uint64_t size_ = 0;
    QByteArray memory_;
    int fd_ = -1;
    mutable PreparedPage decoded_;
    mutable int decodedIndex_ = -1;
    mutable QByteArray readBuffer_;
};

} // namespace report
