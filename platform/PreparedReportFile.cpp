#include "platform/PreparedReportFile.h"

#include "platform/SafeSave.h"

#include <QFile>

#include <array>
#include <cmath>
#include <cstring>

namespace report {

namespace {

const char kMagic[8] = {'\x89', 'C', 'V', 'R', '\r', '\n', '\x1a', '\n'};
constexpr int kHeaderSize = 20;
constexpr qint64 kLargestFile = 512ll * 1024 * 1024;

uint32_t Crc32(const char* data, size_t size)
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
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ uint8_t(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    QByteArray bytes;
    void u8(uint8_t v) { bytes.append(char(v)); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    void f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(uint32_t(bits));
        u32(uint32_t(bits >> 32));
    }
    void blob(const QByteArray& b) { u32(uint32_t(b.size())); bytes.append(b); }
    void str(const QString& s) { blob(s.toUtf8()); }
};

class Reader {
public:
    Reader(const char* p, size_t n) : p_(p), left_(n) {}
    bool ok() const { return ok_; }
    size_t left() const { return left_; }
    uint8_t u8()
    {
        if (!take(1))
            return 0;
        return uint8_t(p_[-1]);
    }
    uint16_t u16() { uint16_t lo = u8(); return uint16_t(lo | (u8() << 8)); }
    uint32_t u32() { uint32_t lo = u16(); return lo | (uint32_t(u16()) << 16); }
    double f64()
    {
        uint64_t lo = u32();
        uint64_t bits = lo | (uint64_t(u32()) << 32);
        double v;
        std::memcpy(&v, &bits, 8);
        if (!std::isfinite(v))
            ok_ = false;
        return v;
    }
    QByteArray blob()
    {
        uint32_t n = u32();
        if (!take(n))
            return {};
        return QByteArray(p_ - n, qsizetype(n));
    }
    QString str() { return QString::fromUtf8(blob()); }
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
    bool take(size_t n)
    {
        if (!ok_ || n > left_) {
            ok_ = false;
            return false;
        }
        p_ += n;
        left_ -= n;
        return true;
    }
    const char* p_;
    size_t left_;
    bool ok_ = true;
};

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
    it.font.family = r.str();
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

QByteArray EncodePreparedReport(const PreparedDocument& doc)
{
    Writer p;
    p.u32(uint32_t(doc.reports.size()));
    for (const PreparedReportInfo& info : doc.reports) {
        p.str(info.title);
        p.u16(uint16_t(info.columnCount));
    }
    p.u32(uint32_t(doc.pages.size()));
    for (const PreparedPage& page : doc.pages) {
        p.f64(page.width);
        p.f64(page.height);
        p.u16(uint16_t(page.report));
        p.u32(uint32_t(page.items.size()));
        for (const PreparedItem& it : page.items)
            WriteItem(p, it);
    }
    Writer h;
    h.bytes.append(kMagic, sizeof kMagic);
    h.u16(kPreparedReportVersion);
    h.u16(0);
    h.u32(uint32_t(p.bytes.size()));
    h.u32(Crc32(p.bytes.constData(), size_t(p.bytes.size())));
    return h.bytes + p.bytes;
}

bool DecodePreparedReport(const QByteArray& bytes, PreparedDocument& out, QString* error)
{
    auto refuse = [&](const char* why) {
        if (error)
            *error = QString::fromLatin1(why);
        return false;
    };
    if (bytes.size() < qsizetype(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return refuse("It is not a saved report.");
    if (bytes.size() < kHeaderSize)
        return refuse("The saved report is incomplete.");
    Reader h(bytes.constData() + sizeof kMagic, kHeaderSize - sizeof kMagic);
    const uint16_t version = h.u16();
    h.u16();
    const uint32_t length = h.u32(), crc = h.u32();
    if (version == 0 || version > kPreparedReportVersion)
        return refuse("The saved report was written by a later version of the program.");
    if (uint64_t(bytes.size() - kHeaderSize) < length)
        return refuse("The saved report is incomplete.");
    if (uint64_t(bytes.size() - kHeaderSize) > length)
        return refuse("The saved report is damaged.");
    const char* payload = bytes.constData() + kHeaderSize;
    if (Crc32(payload, length) != crc)
        return refuse("The saved report is damaged.");

    PreparedDocument doc;
    Reader r(payload, length);
    const uint32_t reports = r.count(6);
    for (uint32_t i = 0; i < reports && r.ok(); ++i) {
        PreparedReportInfo info;
        info.title = r.str();
        info.columnCount = r.u16();
        doc.reports.push_back(info);
    }
    const uint32_t pages = r.count(22);
    for (uint32_t i = 0; i < pages && r.ok(); ++i) {
        PreparedPage page;
        page.width = r.f64();
        page.height = r.f64();
        page.report = r.u16();
        if (size_t(page.report) >= doc.reports.size() || page.width <= 0 || page.height <= 0)
            r.refuse();
        const uint32_t items = r.count(kMinItemSize);
        page.items.resize(items);
        for (uint32_t k = 0; k < items && r.ok(); ++k)
            ReadItem(r, page.items[k], version);
        doc.pages.push_back(std::move(page));
    }
    if (!r.ok() || r.left() != 0)
        return refuse("The saved report is damaged.");
    out = std::move(doc);
    return true;
}

bool SavePreparedReport(const std::filesystem::path& path, const PreparedDocument& doc, QString* error)
{
    const QByteArray bytes = EncodePreparedReport(doc);
    if (SaveFileAtomically(path, std::string(bytes.constData(), size_t(bytes.size()))))
        return true;
    if (error)
        *error = QStringLiteral("The report could not be saved as\r\n%1").arg(QString::fromStdString(path.string()));
    return false;
}

bool LoadPreparedReport(const std::filesystem::path& path, PreparedDocument& out, QString* error)
{
    const QString name = QString::fromStdString(path.string());
    QFile file(name);
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("It cannot be opened.");
    } else if (file.size() > kLargestFile) {
        why = QStringLiteral("It is not a saved report.");
    } else {
        const QByteArray bytes = file.readAll();
        if (DecodePreparedReport(bytes, out, &why))
            return true;
    }
    if (error)
        *error = QStringLiteral("The saved report\r\n%1\r\ncannot be shown. %2").arg(name, why);
    return false;
}

} // namespace report
