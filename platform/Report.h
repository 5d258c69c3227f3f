#pragma once
// The banded report layer: a layout is C++ code that fills a Report with bands and items; the
// runner walks the datasets and lays the bands out into prepared pages, a plain list of
// positioned text, line and picture items that the painter (platform/ui/ReportPainter.h), the
// CSV export and the saved-report file all work from. The runner hands each page to a sink as
// soon as it is finished, so that an output written page by page needs the memory of a page
// however long the report is; a document that holds them all is one such sink. Window-free:
// Qt Core only.
//
// Geometry is in millimetres from the top left of the page (items: from the top left of their
// band, bands from the left margin); font sizes are in points.
//
// Writing a layout:
//   Report r; r.title = ...; r.columns = {0, 70, 88};        // CSV columns by left edge
//   auto& b = r.band(BandKind::DetailData); b.height = 4.5; b.dataset = &lines;
//   b.text(70, 0, 18, 4.5, "[PS1]", Align::Right).withDecimals(2);
//   b.beforePrint = [&](BandContext& ctx) { ... ctx.startNewPage(); other.visible = false; };
//   r.onGetValue = [&](const QString& name) -> QVariant { ... };  // DATE, TIME, PAGE#,
//                                                                // TOTALPAGES come from the layer
//   CompositeReport c; c.reports = {&r, &s}; c.prepare(doc, options, &error);
// The master band prints once per record of its dataset, and for each of them the detail
// header, the detail records and the detail footer; a hidden band still walks its dataset and
// runs its hook. Band visibility set by a hook stays until a hook changes it again.

#include "platform/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class Progress;

namespace report {

class Runner;

enum class Align : uint8_t { Left = 0, Center = 1, Right = 2 };

// Space kept between a text and the sides of its item, so that framed text clears its frame.
constexpr double kTextPadding = 0.6; // mm

constexpr uint32_t kBlack = 0xFF000000u;

// Frame sides of a text item, combined as bits.
enum FrameSides : uint8_t { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct Font {
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

// Text measurement is only needed to wrap memos and stretch bands; it sits behind this interface
// so that the runner needs no fonts. ui/ holds the one that measures with the painter's fonts.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double textWidth(const Font& font, const QString& text) const = 0; // mm
    virtual double lineHeight(const Font& font) const = 0;                     // mm
};

// An estimate from the point size alone, for runs without fonts (tests, the CSV of an
// unattended run): wide enough that nothing it wraps would overflow when printed.
class EstimatingMeasurer final : public TextMeasurer {
public:
    double textWidth(const Font& font, const QString& text) const override;
    double lineHeight(const Font& font) const override;
};

enum class ItemKind : uint8_t { Text = 0, Line = 1, Picture = 2 };

// One object of a band. A text item is a memo: its text may hold [variables]. A text item
// without text and with a frame is a box. A line runs from (x, y) to (x + w, y + h).
struct Item {
    ItemKind kind = ItemKind::Text;
    QString name;            // lets a before-print hook find it
    double x = 0, y = 0, w = 0, h = 0;
    QString text;
    Font font;
    Align align = Align::Left;
    uint8_t frame = FrameNone;
    double lineWidth = 0.25; // mm, of lines and frames
    bool wordWrap = false;   // wrap at the item's width; the band grows when it stretches
    bool visible = true;
    int decimals = -1;       // fixed decimals for numeric variable answers; -1 prints them as they come
    int column = -1;         // CSV column; -1 takes the layout column in which the item starts
    uint32_t color = kBlack; // ARGB of its text, line or frame
    QByteArray image;        // encoded picture (PNG, JPEG) of a picture item

    Item& named(const QString& n) { name = n; return *this; }
    Item& aligned(Align a) { align = a; return *this; }
    Item& sized(double pt) { font.pointSize = pt; return *this; }
    Item& bolded(bool b = true) { font.bold = b; return *this; }
    Item& framed(uint8_t sides = FrameAll) { frame = sides; return *this; }
    Item& wrapped(bool b = true) { wordWrap = b; return *this; }
    Item& withDecimals(int d) { decimals = d; return *this; }
    Item& inColumn(int c) { column = c; return *this; }
    Item& coloured(uint32_t argb) { color = argb; return *this; }
};

// A dataset whose records the program supplies. The runner calls onFirst, then asks onCheckEof
// before each record and calls onNext after it; recordNo counts the records from 0. Without
// onCheckEof the dataset has rangeCount records (one when that is not set either).
class UserDataset {
public:
    std::function<void()> onFirst;
    std::function<void()> onNext;
    std::function<bool()> onCheckEof;
    int rangeCount = -1;

    int recordNo() const { return recNo_; }

private:
    friend class Runner;
    int recNo_ = 0;
};

enum class BandKind : uint8_t {
    ReportTitle = 0, // first page, before the page header
    PageHeader,      // top of every page
    MasterHeader,    // before the master records
    MasterData,      // once per record of its dataset
    DetailHeader,    // before each walk of the detail records (once per master record)
    DetailData,      // once per detail record
    DetailFooter,    // after each walk of the detail records
    MasterFooter,    // after the master records
    ReportSummary,   // after everything
    PageFooter,      // bottom of every page
    Overlay,         // drawn over each finished page
    Count
};
QString BandKindName(BandKind kind);

class Report;
struct Band;

// What a before-print hook may do besides changing bands and items of its report.
class BandContext {
public:
    Band& band;
    Report& report;
    int pageNumber() const;         // of the page the band is about to go on
    void startNewPage();            // the band goes on a fresh page (unless this one has no body yet)
    QVariant value(const QString& name) const; // what a [name] in an item would print
private:
    friend class Runner;
    BandContext(Band& b, Report& r, Runner& run) : band(b), report(r), run_(run) {}
    Runner& run_;
    bool newPage_ = false;
};

struct Band {
    BandKind kind = BandKind::MasterData;
    bool used = false;            // set by Report::band()
    double height = 0;            // mm; grows with wrapped items when `stretch`
    bool visible = true;          // a hidden data band still walks its dataset and runs its hook
    bool stretch = false;
    // Header bands, and a master band over its detail records: repeated at the top of each
    // page the records continue on.
    bool reprintOnNewPage = false;
    // Never the last band of a page: it goes to the next page unless what follows it (a master
    // band's detail header and first record or footer) fits beside it.
    bool keepWithNext = false;
    bool behind = false; // overlay: drawn under the page's other items instead of over them
    UserDataset* dataset = nullptr; // data bands
    std::vector<Item> items;
    std::function<void(BandContext&)> beforePrint;

    Item& text(double x, double y, double w, double h, const QString& text, Align align = Align::Left);
    Item& line(double x1, double y1, double x2, double y2, double width = 0.25);
    Item& picture(double x, double y, double w, double h, const QByteArray& encodedImage);
    Item* item(const QString& name); // nullptr when there is none
};

struct PageSetup {
    double width = 215.9, height = 279.4; // US Letter
    double marginLeft = 12, marginTop = 10, marginRight = 12, marginBottom = 10;
};

// The layout and its callbacks. The bands are kept by kind, at most one of each.
class Report {
public:
    QString title;
    PageSetup page;
    // Left edges (mm) of the columns of the CSV export; a text item goes into the last column
    // whose edge is at or left of its own left edge. Empty: one column.
    std::vector<double> columns;
    std::function<QVariant(const QString& name)> onGetValue; // invalid QVariant: no answer
    std::function<void()> onBeginDoc;
    std::function<void()> onEndDoc;

    Band& band(BandKind kind); // creates it on first use
    const Band* findBand(BandKind kind) const;
    Band* findBand(BandKind kind);

private:
    std::array<Band, size_t(BandKind::Count)> bands_;
};

// ---- Prepared pages ------------------------------------------------------------------------

enum PreparedFlags : uint8_t { PreparedRepeated = 1 }; // a header repeated on a continued page

struct PreparedItem {
    ItemKind kind = ItemKind::Text;
    BandKind band = BandKind::MasterData;
    uint8_t flags = 0;
    int16_t column = 0;
    double x = 0, y = 0, w = 0, h = 0; // mm on the page; a text item is one line of text
    QString text;
    Font font;
    Align align = Align::Left;
    uint8_t frame = FrameNone;
    double lineWidth = 0.25;
    QByteArray image;
    uint32_t color = kBlack;
    bool operator==(const PreparedItem&) const = default;
};

// Counts the prepared pages that exist at once, so that the tests can see an export let each
// page go once it is written.
class LivePageCount {
public:
    LivePageCount() { up(); }
    LivePageCount(const LivePageCount&) { up(); }
    LivePageCount& operator=(const LivePageCount&) = default;
    ~LivePageCount();
    bool operator==(const LivePageCount&) const { return true; }

    static int now();
    static int peak();
    static void resetPeak(); // the peak becomes what is alive now

private:
    static void up();
};

struct PreparedPage {
    double width = 215.9, height = 279.4;
    int report = 0; // index into PreparedDocument::reports
    std::vector<PreparedItem> items;
    LivePageCount counted;
    bool operator==(const PreparedPage&) const = default;
};

struct PreparedReportInfo {
    QString title;
    int columnCount = 1;
    bool operator==(const PreparedReportInfo&) const = default;
};

struct PreparedDocument {
    std::vector<PreparedReportInfo> reports;
    std::vector<PreparedPage> pages;
    bool empty() const { return pages.empty(); }
    bool operator==(const PreparedDocument&) const = default;

    // The printed text lines of a page, top to bottom, the texts of a line left to right
    // joined with " | "; rules show as "----". For checking prepared pages as text.
    QString pageText(size_t page) const;
    QString text() const; // every page, each after a line "=== page n ==="
};

QString PageText(const PreparedPage& page); // as PreparedDocument::pageText

// Where a run puts its pages: each is handed over as soon as it is finished, in order, and what
// the sink does not keep is gone. A sink that fails says why; the run then stops with its error.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Before the first page: the reports of the document, in order.
    [[nodiscard]] virtual bool begin(const std::vector<PreparedReportInfo>& reports, QString* error);
    [[nodiscard]] virtual bool addPage(PreparedPage&& page, QString* error) = 0;
    // After the last page of a run that went well.
    [[nodiscard]] virtual bool end(QString* error);
};

// Pages that can be had in any order: for what needs them all at once (a preview, a print
// through the dialog with its page range).
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    virtual const std::vector<PreparedReportInfo>& reports() const = 0;
    // The page, valid until the next call; nullptr when there is no such page or it cannot be
    // read back.
    virtual const PreparedPage* page(int index) const = 0;
    bool empty() const { return pageCount() == 0; }
    QString pageText(int index) const; // empty for a page that cannot be had
};

// A document held whole, as a page source: its own, or one that outlives it.
class DocumentPages final : public PageSource {
public:
    explicit DocumentPages(PreparedDocument doc) : owned_(std::move(doc)), doc_(&owned_) {}
    static DocumentPages Over(const PreparedDocument& doc) { return DocumentPages(&doc); }
    DocumentPages(DocumentPages&& other) noexcept
        : owned_(std::move(other.owned_)), doc_(other.doc_ == &other.owned_ ? &owned_ : other.doc_) {}
    DocumentPages(const DocumentPages&) = delete;
    DocumentPages& operator=(const DocumentPages&) = delete;
    DocumentPages& operator=(DocumentPages&&) = delete;

    int pageCount() const override { return int(doc_->pages.size()); }
    const std::vector<PreparedReportInfo>& reports() const override { return doc_->reports; }
    const PreparedPage* page(int index) const override;
    const PreparedDocument& document() const { return *doc_; }

private:
    explicit DocumentPages(const PreparedDocument* doc) : doc_(doc) {}
    PreparedDocument owned_;
    const PreparedDocument* doc_;
};

// The bytes of a file made from pages as they come, handed to `write` in pieces of a quarter
// megabyte, so that a long report makes few writes and holds little. A failed write stops the
// run with `failure` as its reason.
class PieceWriter {
public:
    PieceWriter(std::function<bool(const QByteArray&)> write, QString failure)
        : write_(std::move(write)), failure_(std::move(failure)) {}
    [[nodiscard]] bool add(const QByteArray& bytes, QString* error)
    {
        pending_ += bytes;
        return pending_.size() < kPieceBytes || flush(error);
    }
    [[nodiscard]] bool flush(QString* error);
    bool failed() const { return failed_; }
    const QString& failure() const { return failure_; }

private:
    static constexpr qsizetype kPieceBytes = 256 * 1024;
    std::function<bool(const QByteArray&)> write_;
    QString failure_;
    QByteArray pending_;
    bool failed_ = false;
};

// Something that runs a report (or copies pages) into the sink it is given; false with the
// reason when the run or the sink failed.
using PageProducer = std::function<bool(PageSink& sink, QString* error)>;

// The pages a run writes into the open file `fd`, which replaces `path` only when the run went
// well (the safe save). `run` gives false with its reason, and sets `writeFailed` when that was
// the file's fault. On a failure `error` gets the run's own reason, or `failure` with the path as
// %1 when the file could not be written.
using FileRun = std::function<bool(int fd, QString* why, bool& writeFailed)>;
[[nodiscard]] bool SavePagesToFile(const std::filesystem::path& path, const FileRun& run, const QString& failure,
                                   QString* error);

// Pages first..last (0-based, inclusive, clamped to the pages there are) of a source into a sink,
// each a step of `progress` when there is one, of the pages copied; a cancel stops the copy.
[[nodiscard]] bool CopyPages(const PageSource& pages, PageSink& sink, QString* error, int first = 0, int last = INT_MAX,
                             Progress* progress = nullptr);
// The source (and the progress) must outlive the producer.
PageProducer ProducerOf(const PageSource& pages, Progress* progress = nullptr);
PageProducer ProducerOf(const PreparedDocument& doc);
// Every page a producer makes, gathered into one document (for small reports and the tests).
bool PrepareInto(PreparedDocument& out, const PageProducer& produce, QString* error = nullptr);

// The text items of a page grouped into printed lines (same top edge), each line's items
// ordered left to right. `keep` chooses the items.
std::vector<std::vector<const PreparedItem*>> TextLines(const PreparedPage& page,
                                                        const std::function<bool(const PreparedItem&)>& keep);

struct PrepareOptions {
    const TextMeasurer* measurer = nullptr; // nullptr: EstimatingMeasurer
    std::function<TDateTime()> now;         // the time [DATE] and [TIME] print; default: the clock
    // Only a layout that never ends comes near this: a year of daily readings of a large
    // installation, every button of every reading listed, is a few ten thousand pages.
    int maxPages = 1000000;
    int maxRecords = 1000000;               // per walk of one dataset
    // Each page finished is a step of it, of the pages when their count is known beforehand; a
    // cancel stops the run.
    Progress* progress = nullptr;
};

// Several reports as one document: each starts on a new page; page numbers run on.
class CompositeReport {
public:
    std::vector<Report*> reports;
    // False with a message when there is nothing to prepare (no reports) or a run fails.
    bool prepare(PreparedDocument& out, const PrepareOptions& options = {}, QString* error = nullptr);
    // The pages go to the sink one by one as they are finished, so that a report of any length
    // needs the memory of a page. A layout that prints [TOTALPAGES] is run twice, first only
    // to count its pages.
    [[nodiscard]] bool prepare(PageSink& sink, const PrepareOptions& options = {}, QString* error = nullptr);

private:
    bool run(PageSink& sink, const PrepareOptions& options, TDateTime now, int totalPages, QString* error);
};

// One report alone.
bool PrepareReport(Report& report, PreparedDocument& out, const PrepareOptions& options = {},
                   QString* error = nullptr);
[[nodiscard]] bool PrepareReport(Report& report, PageSink& sink, const PrepareOptions& options = {},
                                 QString* error = nullptr);

// The text as it fits into `width` mm: whole when it fits, else cut with "..." at its end.
QString FitText(const QString& text, double width, const Font& font, const TextMeasurer& measurer);

// How [DATE] and [TIME] print.
QString ReportDateText(TDateTime value);
QString ReportTimeText(TDateTime value);

} // namespace report
