#include "platform/PreparedReportFile.h"

#include "platform/Progress.h"
#include "platform/SafeSave.h"

#include <QBuffer>
#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace report {

namespace {

const char kMagic[8] = {'\x89', 'C', 'V', 'R', '\r', '\n', '\x1a', '\n'};
constexpr int kHeaderSize = 20;

uint32_t Crc32(const char* data, size_t size, uint32_t crc = 0)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ uint8_t(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The checksum of two pieces one after the other from the checksums of each: the page count
// stands before the pages in the file, and is only known after them. Polynomials over GF(2),
// bit-reflected as the checksum is (x^0 is the top bit).
uint32_t MultiplyModP(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if (a & m)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
    }
    return product;
}

uint32_t Crc32Combine(uint32_t first, uint32_t second, uint64_t secondBytes)
{
    uint32_t shift = 1u << 31;    // x^0
    uint32_t power = 1u << 23;    // x^8: one byte
    for (uint64_t n = secondBytes; n != 0; n >>= 1) {
        if (n & 1)
            shift = MultiplyModP(power, shift);
        power = MultiplyModP(power, power);
    }
    return MultiplyModP(shift, first) ^ second;
}

// Each field goes in with one append: a long report writes some hundred million of them.
class Writer {
public:
    QByteArray bytes;
    void u8(uint8_t v) { bytes.append(char(v)); }
    void u16(uint16_t v) { put<2>(v); }
    void u32(uint32_t v) { put<4>(v); }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        put<8>(bits);
    }
    void blob(const QByteArray& b) { u32(uint32_t(b.size())); bytes.append(b); }
    void str(const QString& s) { blob(s.toUtf8()); }

private:
    template <int N> void put(uint64_t v)
    {
        char b[N];
        for (int i = 0; i < N; ++i)
            b[i] = char(v >> (8 * i));
        bytes.append(b, N);
    }
};

// Reads little-endian fields from bytes at hand, or from a device a piece at a time: a saved
// report may be far larger than what should be held at once.
class Reader {
public:
    Reader(const char* p, size_t n) : p_(p), end_(p + n), left_(n) {}
    // `n` bytes from the device's current place; their checksum is taken as they come.
    Reader(QIODevice& in, size_t n) : in_(&in), left_(n) {}
    bool ok() const { return ok_; }
    size_t left() const { return left_; }
    bool cut() const { return cut_; }  // the device gave fewer bytes than it should have
    uint32_t crc() const { return crc_; } // of the bytes read from the device so far
    uint8_t u8()
    {
        const char* b = take(1);
        return b ? uint8_t(b[0]) : 0;
    }
    uint16_t u16()
    {
        const char* b = take(2);
        return b ? uint16_t(uint8_t(b[0]) | (uint8_t(b[1]) << 8)) : 0;
    }
    uint32_t u32()
    {
        const char* b = take(4);
        return b ? Le32(b) : 0;
    }
    double f64()
    {
        const char* b = take(8);
        const uint64_t bits = b ? Le32(b) | (uint64_t(Le32(b + 4)) << 32) : 0;
        double v;
        std::memcpy(&v, &bits, 8);
        if (!std::isfinite(v))
            ok_ = false;
        return v;
    }
    QByteArray blob()
    {
        const uint32_t n = u32();
        const char* b = take(n);
        return b ? QByteArray(b, qsizetype(n)) : QByteArray();
    }
    QString str()
    {
        const uint32_t n = u32();
        const char* b = take(n);
        return b ? QString::fromUtf8(b, qsizetype(n)) : QString();
    }
    // A font family: nearly every item has the same one, read once and shared after.
    QString family()
    {
        const uint32_t n = u32();
        const char* b = take(n);
        if (!b)
            return {};
        if (QByteArrayView(b, qsizetype(n)) != QByteArrayView(lastFamilyBytes_)) {
            lastFamilyBytes_ = QByteArray(b, qsizetype(n));
            lastFamily_ = QString::fromUtf8(lastFamilyBytes_);
        }
        return lastFamily_;
    }
    // A count of records, each at least `minSize` bytes, must fit in what is left.
    uint32_t count(size_t minSize)
    {
        uint32_t n = u32();
        if (ok_ && uint64_t(n) * minSize > left_)
            ok_ = false;
        return ok_ ? n : 0;
    }
    void refuse() { ok_ = false; }

private:
    static uint32_t Le32(const char* b)
    {
        return uint32_t(uint8_t(b[0])) | (uint32_t(uint8_t(b[1])) << 8) | (uint32_t(uint8_t(b[2])) << 16)
               | (uint32_t(uint8_t(b[3])) << 24);
    }
    // The next `n` bytes, or nullptr (and the reader failed) when there are not so many.
    const char* take(size_t n)
    {
        if (Q_LIKELY(ok_ && n <= size_t(end_ - p_))) {
            const char* at = p_;
            p_ += n;
            left_ -= n;
            return at;
        }
        return takeAfterFill(n);
    }
    Q_NEVER_INLINE const char* takeAfterFill(size_t n)
    {
        if (!ok_ || n > left_ || !fill(n)) {
            ok_ = false;
            return nullptr;
        }
        return take(n);
    }
    // At least `n` bytes at p_, with the unread rest of the piece kept in front of them.
    bool fill(size_t n)
    {
        if (!in_)
            return false;
        const size_t kept = size_t(end_ - p_);
        const size_t want = std::min(left_, std::max(n, kPiece)) - kept;
        if (kept > 0 && p_ != buffer_.constData())
            std::memmove(buffer_.data(), p_, kept);
        if (size_t(buffer_.size()) < kept + want)
            buffer_.resize(qsizetype(kept + want));
        char* to = buffer_.data() + kept;
        const qint64 got = in_->read(to, qint64(want));
        if (got != qint64(want)) {
            cut_ = true;
            return false;
        }
        crc_ = Crc32(to, want, crc_);
        p_ = buffer_.constData();
        end_ = p_ + kept + want;
        return true;
    }
    static constexpr size_t kPiece = 256 * 1024;
    static constexpr char kNothing[1] = {};
    QIODevice* in_ = nullptr;
    QByteArray buffer_;
    const char* p_ = kNothing;
    const char* end_ = kNothing;
    size_t left_;
    uint32_t crc_ = 0;
    QByteArray lastFamilyBytes_;
    QString lastFamily_;
    bool ok_ = true;
    bool cut_ = false;
};

// Writes over bytes of the file already written, retrying on EINTR and partial writes.
bool WriteAllAt(int fd, qint64 offset, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= size_t(n);
        offset += n;
    }
    return true;
}

constexpr size_t kMinItemSize = 4 + 5 * 8 + 4 + 4 + 8 + 3 + 4;

void WriteItem(Writer& w, const PreparedItem& it)
{
    w.u8(uint8_t(it.kind));
    w.u8(uint8_t(it.band));
    w.u8(it.flags);
    w.u8(uint8_t(it.column));
    w.f64(it.x);
    w.f64(it.y);
    w.f64(it.w);
    w.f64(it.h);
    w.f64(it.lineWidth);
    w.str(it.text);
    w.str(it.font.family);
    w.f64(it.font.pointSize);
    w.u8(uint8_t((it.font.bold ? 1 : 0) | (it.font.italic ? 2 : 0)));
    w.u8(uint8_t(it.align));
    w.u8(it.frame);
    w.blob(it.image);
    w.u32(it.color);
}

// Version 1 files have no colours: everything in them is black.
bool ReadItem(Reader& r, PreparedItem& it, uint16_t version)
{
    const uint8_t kind = r.u8(), band = r.u8();
    it.flags = r.u8();
    it.column = int16_t(r.u8());
    it.x = r.f64();
    it.y = r.f64();
    it.w = r.f64();
    it.h = r.f64();
    it.lineWidth = r.f64();
    it.text = r.str();
    it.font.family = r.family();
    it.font.pointSize = r.f64();
    const uint8_t style = r.u8(), align = r.u8();
    it.frame = r.u8();
    it.image = r.blob();
    it.color = version >= 2 ? r.u32() : kBlack;
    if (kind > uint8_t(ItemKind::Picture) || band >= uint8_t(BandKind::Count) || align > uint8_t(Align::Right)
        || it.font.pointSize <= 0 || it.font.pointSize > 1000)
        r.refuse();
    it.kind = ItemKind(kind);
    it.band = BandKind(band);
    it.align = Align(align);
    it.font.bold = style & 1;
    it.font.italic = style & 2;
    return r.ok();
}

} // namespace

SavedReportPages::SavedReportPages(std::function<bool(const QByteArray&)> append,
                                   std::function<bool(qint64, const QByteArray&)> patch)
    : out_(std::move(append), QStringLiteral("The saved report could not be written.")), patch_(std::move(patch))
{
}

bool SavedReportPages::begin(const std::vector<PreparedReportInfo>& reports, QString* error)
{
    Writer p;
    p.u32(uint32_t(reports.size()));
    for (const PreparedReportInfo& info : reports) {
        p.str(info.title);
        p.u16(uint16_t(info.columnCount));
    }
    reportsPart_ = p.bytes;
    pagesCrc_ = 0;
    pagesBytes_ = 0;
    pageCount_ = 0;
    // The header and the page count are written over once the pages are in.
    return out_.add(QByteArray(kHeaderSize, '\0') + reportsPart_ + QByteArray(4, '\0'), error);
}

bool SavedReportPages::addPage(PreparedPage&& page, QString* error)
{
    Writer p;
    p.f64(page.width);
    p.f64(page.height);
    p.u16(uint16_t(page.report));
    p.u32(uint32_t(page.items.size()));
    for (const PreparedItem& it : page.items)
        WriteItem(p, it);
    pagesCrc_ = Crc32(p.bytes.constData(), size_t(p.bytes.size()), pagesCrc_);
    pagesBytes_ += uint64_t(p.bytes.size());
    ++pageCount_;
    return out_.add(p.bytes, error);
}

bool SavedReportPages::end(QString* error)
{
    if (!out_.flush(error))
        return false;
    Writer count;
    count.u32(pageCount_);
    const QByteArray head = reportsPart_ + count.bytes;
    const uint64_t length = uint64_t(head.size()) + pagesBytes_;
    // The header holds the length in 32 bits: a longer file could never be read as a whole.
    if (length > UINT32_MAX) {
        if (error)
            *error = QStringLiteral("The report is too long to be saved as one file.");
        return false;
    }
    Writer h;
    h.bytes.append(kMagic, sizeof kMagic);
    h.u16(kPreparedReportVersion);
    h.u16(0);
    h.u32(uint32_t(length));
    h.u32(Crc32Combine(Crc32(head.constData(), size_t(head.size())), pagesCrc_, pagesBytes_));
    if (patch_(0, h.bytes) && patch_(kHeaderSize + reportsPart_.size(), count.bytes))
        return true;
    writeFailed_ = true;
    if (error)
        *error = out_.failure();
    return false;
}

QByteArray EncodePreparedReport(const PreparedDocument& doc)
{
    QByteArray out;
    SavedReportPages file(
        [&out](const QByteArray& bytes) {
            out += bytes;
            return true;
        },
        [&out](qint64 offset, const QByteArray& bytes) {
            out.replace(offset, bytes.size(), bytes);
            return true;
        });
    if (!ProducerOf(doc)(file, nullptr))
        return {};
    return out;
}

namespace {

// The reports and the pages of a payload, each page handed to the sink as it is read; false
// when the bytes do not hold them, or the sink fails or the progress is cancelled (`stopped`,
// with its reason).
bool ReadPayload(Reader& r, uint16_t version, PageSink& into, bool& stopped, QString* error, Progress* progress)
{
    std::vector<PreparedReportInfo> reports;
    const uint32_t reportCount = r.count(6);
    for (uint32_t i = 0; i < reportCount && r.ok(); ++i) {
        PreparedReportInfo info;
        info.title = r.str();
        info.columnCount = r.u16();
        reports.push_back(info);
    }
    const uint32_t pages = r.count(22);
    if (!r.ok())
        return false;
    if (!into.begin(reports, error)) {
        stopped = true;
        return false;
    }
    if (progress)
        progress->Begin(progress->What(), progress->Unit(), pages);
    for (uint32_t i = 0; i < pages && r.ok(); ++i) {
        PreparedPage page;
        page.width = r.f64();
        page.height = r.f64();
        page.report = r.u16();
        if (size_t(page.report) >= reports.size() || page.width <= 0 || page.height <= 0)
            r.refuse();
        // Grown as the items are read: a damaged count must not reserve what the file lacks.
        const uint32_t items = r.count(kMinItemSize);
        page.items.reserve(std::min<uint32_t>(items, 4096));
        for (uint32_t k = 0; k < items && r.ok(); ++k) {
            page.items.emplace_back();
            ReadItem(r, page.items.back(), version);
        }
        if (r.ok() && !into.addPage(std::move(page), error)) {
            stopped = true;
            return false;
        }
        if (progress && !progress->Step(i + 1)) {
            if (error)
                *error = CancelledText();
            stopped = true;
            return false;
        }
    }
    return r.ok() && r.left() == 0;
}

} // namespace

bool ReadPreparedReport(QIODevice& in, PageSink& into, QString* error, Progress* progress)
{
    auto refuse = [&](const char* why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    const qint64 size = in.size() - in.pos();
    char head[kHeaderSize];
    const qint64 got = in.read(head, std::min<qint64>(size, kHeaderSize));
    if (got < qint64(sizeof kMagic) || std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return refuse("It is not a saved report.");
    if (got < kHeaderSize)
        return refuse("The saved report is incomplete.");
    Reader h(head + sizeof kMagic, kHeaderSize - sizeof kMagic);
    const uint16_t version = h.u16();
    h.u16();
    const uint32_t length = h.u32(), crc = h.u32();
    if (version == 0 || version > kPreparedReportVersion)
        return refuse("The saved report was written by a later version of the program.");
    if (uint64_t(size - kHeaderSize) < length)
        return refuse("The saved report is incomplete.");
    if (uint64_t(size - kHeaderSize) > length)
        return refuse("The saved report is damaged.");

    // The checksum is known only once the last page is read: until then the pages are the
    // sink's to hold back.
    Reader r(in, length);
    bool stopped = false;
    QString why;
    const bool read = ReadPayload(r, version, into, stopped, &why, progress);
    if (stopped) {
        if (error)
            *error = why;
        return false;
    }
    if (r.cut())
        return refuse("The saved report is incomplete.");
    if (!read || r.crc() != crc)
        return refuse("The saved report is damaged.");
    return into.end(error);
}

bool DecodePreparedReport(const QByteArray& bytes, PreparedDocument& out, QString* error)
{
    QBuffer in;
    in.setData(bytes);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    PreparedDocument doc;
    if (!PrepareInto(doc, [&in](PageSink& sink, QString* e) { return ReadPreparedReport(in, sink, e); }, error))
        return false;
    out = std::move(doc);
    return true;
}

bool SavePreparedReport(const std::filesystem::path& path, const PreparedDocument& doc, QString* error)
{
    return SavePreparedReport(path, ProducerOf(doc), error);
}

bool SavePreparedReport(const std::filesystem::path& path, const PageProducer& produce, QString* error)
{
    const FileRun run = [&](int fd, QString* why, bool& writeFailed) {
        SavedReportPages file([fd](const QByteArray& bytes) { return WriteAll(fd, bytes.constData(), size_t(bytes.size())); },
                              [fd](qint64 offset, const QByteArray& bytes) { return WriteAllAt(fd, offset, bytes); });
        const bool produced = produce(file, why);
        writeFailed = file.writeFailed();
        return produced;
    };
    return SavePagesToFile(path, run, QStringLiteral("The report could not be saved as\r\n%1"), error);
}

bool LoadPreparedReport(const std::filesystem::path& path, PageSink& into, QString* error, Progress* progress)
{
    const QString name = QString::fromStdString(path.string());
    QFile file(name);
    QString why;
    if (!file.open(QIODevice::ReadOnly))
        why = QStringLiteral("It cannot be opened.");
    else if (ReadPreparedReport(file, into, &why, progress))
        return true;
    if (progress && progress->Cancelled()) {
        if (error)
            *error = why;
        return false;
    }
    if (error)
        *error = QStringLiteral("The saved report\r\n%1\r\ncannot be shown. %2").arg(name, why);
    return false;
}

bool LoadPreparedReport(const std::filesystem::path& path, PreparedDocument& out, QString* error)
{
    PreparedDocument doc;
    if (!PrepareInto(doc, [&path](PageSink& sink, QString* e) { return LoadPreparedReport(path, sink, e); }, error))
        return false;
    out = std::move(doc);
    return true;
}

// ---- Pages kept encoded ----------------------------------------------------------------------

namespace {

void VarUint(Writer& w, uint64_t v)
{
    while (v >= 0x80) {
        w.u8(uint8_t(v | 0x80));
        v >>= 7;
    }
    w.u8(uint8_t(v));
}

uint64_t ReadVarUint(Reader& r)
{
    uint64_t v = 0;
    for (int shift = 0; shift < 64 && r.ok(); shift += 7) {
        const uint8_t b = r.u8();
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return v;
    }
    r.refuse();
    return 0;
}

// Everything of an item but its top edge and its text: what the items of one layout item share.
PreparedItem Style(const PreparedItem& it)
{
    PreparedItem shape = it;
    shape.y = 0;
    shape.text.clear();
    return shape;
}

QByteArray StyleKey(const PreparedItem& style)
{
    Writer w;
    WriteItem(w, style);
    w.u8(uint8_t(uint16_t(style.column) >> 8)); // the file keeps the low byte only
    return w.bytes;
}

// A file in the folder that no other program can open by a name: it has none, or loses it at
// once, so that nothing is left of it after the program ends, however it ends.
int OpenUnnamedFile(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = (folder / ".corvane-pages-XXXXXX").string();
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

bool ReadAllAt(int fd, uint64_t offset, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

} // namespace

namespace {
std::atomic<size_t> defaultMemoryLimit{PreparedPages::kDefaultMemoryLimit};
} // namespace

void PreparedPages::SetDefaultMemoryLimit(size_t bytes) { defaultMemoryLimit.store(bytes); }

PreparedPages::PreparedPages(std::filesystem::path folder)
    : folder_(std::move(folder)), memoryLimit_(defaultMemoryLimit.load())
{
}

PreparedPages::~PreparedPages()
{
    if (fd_ < 0)
        return;
    // Freeing the blocks of a long report's file can keep the system busy for a while: it is
    // done on a thread of its own, so that the window that let the pages go answers meanwhile.
    try {
        std::thread([fd = fd_] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd_);
    }
}

bool PreparedPages::begin(const std::vector<PreparedReportInfo>& reports, QString*)
{
    reports_ = reports;
    return true;
}

bool PreparedPages::addPage(PreparedPage&& page, QString* error)
{
    Writer w;
    w.f64(page.width);
    w.f64(page.height);
    VarUint(w, uint64_t(std::max(0, page.report)));
    // The tops of a page's items are few (one per printed line): each is written once.
    std::vector<double> tops;
    std::vector<uint32_t> topOf(page.items.size());
    for (size_t i = 0; i < page.items.size(); ++i) {
        const double y = page.items[i].y;
        auto at = std::find_if(tops.rbegin(), tops.rend(), [y](double t) { return std::memcmp(&t, &y, sizeof y) == 0; });
        if (at == tops.rend()) {
            tops.push_back(y);
            topOf[i] = uint32_t(tops.size() - 1);
        } else {
            topOf[i] = uint32_t(tops.rend() - at - 1);
        }
    }
    VarUint(w, tops.size());
    for (double t : tops)
        w.f64(t);
    VarUint(w, page.items.size());
    for (size_t i = 0; i < page.items.size(); ++i) {
        const PreparedItem& it = page.items[i];
        PreparedItem shape = Style(it);
        const QByteArray key = StyleKey(shape);
        auto found = styleIds_.constFind(key);
        uint32_t style;
        if (found == styleIds_.constEnd()) {
            style = uint32_t(styles_.size());
            styles_.push_back(std::move(shape));
            styleIds_.insert(key, style);
        } else {
            style = found.value();
        }
        VarUint(w, style);
        VarUint(w, topOf[i]);
        w.str(it.text);
    }
    return keep(w.bytes, error);
}

bool PreparedPages::keep(const QByteArray& bytes, QString* error)
{
    if (fd_ < 0 && !folder_.empty() && size_t(memory_.size()) + size_t(bytes.size()) > memoryLimit_) {
        fd_ = OpenUnnamedFile(folder_);
        if (fd_ < 0 || !WriteAll(fd_, memory_.constData(), size_t(memory_.size()))) {
            if (error)
                *error = QStringLiteral("The report's pages could not be kept in a temporary file in\r\n%1")
                             .arg(QString::fromStdString(folder_.string()));
            return false;
        }
        memory_ = QByteArray();
    }
    offsets_.push_back(size_);
    size_ += uint64_t(bytes.size());
    if (fd_ < 0) {
        memory_ += bytes;
        return true;
    }
    if (WriteAll(fd_, bytes.constData(), size_t(bytes.size())))
        return true;
    if (error)
        *error = QStringLiteral("The report's pages could not be kept in a temporary file in\r\n%1")
                     .arg(QString::fromStdString(folder_.string()));
    return false;
}

const PreparedPage* PreparedPages::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return nullptr;
    if (index == decodedIndex_)
        return &decoded_;
    decodedIndex_ = -1;
    const uint64_t start = offsets_[size_t(index)];
    const uint64_t end = size_t(index) + 1 < offsets_.size() ? offsets_[size_t(index) + 1] : size_;
    const char* bytes;
    if (fd_ < 0) {
        bytes = memory_.constData() + start;
    } else {
        readBuffer_.resize(qsizetype(end - start));
        if (!ReadAllAt(fd_, start, readBuffer_.data(), size_t(end - start)))
            return nullptr;
        bytes = readBuffer_.constData();
    }
    Reader r(bytes, size_t(end - start));
    PreparedPage p;
    p.width = r.f64();
    p.height = r.f64();
    p.report = int(ReadVarUint(r));
    std::vector<double> tops(size_t(std::min<uint64_t>(ReadVarUint(r), r.left() / 8)));
    for (double& t : tops)
        t = r.f64();
    const uint64_t items = ReadVarUint(r);
    p.items.reserve(size_t(std::min<uint64_t>(items, r.left() / 3)));
    for (uint64_t i = 0; i < items && r.ok(); ++i) {
        const uint64_t style = ReadVarUint(r), top = ReadVarUint(r);
        if (style >= styles_.size() || top >= tops.size()) {
            r.refuse();
            break;
        }
        PreparedItem it = styles_[size_t(style)];
        it.y = tops[size_t(top)];
        it.text = r.str();
        p.items.push_back(std::move(it));
    }
    if (!r.ok() || r.left() != 0)
        return nullptr;
    decoded_ = std::move(p);
    decodedIndex_ = index;
    return &decoded_;
}

} // namespace report
