/*
 * Lays out reports band by band into prepared pages and hands each finished page to a PageSink;
 * the file also holds the text helpers, page copying and a count of live pages.
 * CompositeReport::run tells the sink which reports come, then one Runner prints each report in
 * turn: title and page header, master records with their detail parts, footers and summary,
 * breaking pages when a body band does not fit. Page numbers go in as a private-use mark that is
 * replaced once the band's page is known. The total page count is filled in after a whole-document
 * prepare, or found by a counting first run on the same clock when pages stream to a sink. Pages
 * turn back into text by grouping their items into lines by their tops.
 */
#include "platform/Report.h"

#include "platform/Progress.h"
#include "platform/SafeSave.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace report {

namespace {

// Points to millimetres: 72 points and 25.4 mm to the inch, so a 10 pt font is about 3.53 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kSameLine = 0.5; // mm: items whose tops are this close print on one line
// Page numbers are only known once a band is placed, the page count once the run is over.
const QChar kPageMark(0xE000);
// Both marks are private-use characters, so ordinary report text does not contain them.
const QChar kTotalPagesMark(0xE001);

// Replaces every total-pages mark with the given count; a page already filled has no marks left,
// so a second call changes nothing.
void FillTotalPages(PreparedPage& page, const QString& total)
{
    for (PreparedItem& it : page.items)
        if (it.text.contains(kTotalPagesMark))
            it.text.replace(kTotalPagesMark, total);
}

// Page bands sit at fixed places: printBand neither breaks the page for them nor counts them as
// body bands.
bool IsPageBand(BandKind kind)
{
    return kind == BandKind::PageHeader || kind == BandKind::PageFooter || kind == BandKind::Overlay;
}

// Null or invalid values print nothing. With decimals >= 0 any number is fixed-point (3 with 2
// decimals gives "3.00"); otherwise doubles get up to 15 significant digits and integers print
// whole.
QString FormatValue(const QVariant& value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (decimals >= 0)
            return QString::number(value.toDouble(), 'f', decimals);
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        if (decimals >= 0)
            return QString::number(value.toDouble(), 'f', decimals);
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// Greedy word wrap; a word wider than the line is cut where it no longer fits.
QStringList WrapText(const QString& text, double width, const Font& font, const TextMeasurer& m)
{
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    // Each newline starts a paragraph; the carriage return left by CRLF text is dropped before
    // measuring.
    for (QString para : paragraphs) {
        if (para.endsWith(QLatin1Char('\r')))
            para.chop(1);
        // A paragraph that fits is kept whole, its spaces untouched.
        if (m.textWidth(font, para) <= width) {
            out << para;
            continue;
        }
        QString lineText;
        const QStringList words = para.split(QLatin1Char(' '));
        for (const QString& word : words) {
            QString candidate = lineText.isEmpty() ? word : lineText + QLatin1Char(' ') + word;
            if (m.textWidth(font, candidate) <= width) {
                lineText = candidate;
                continue;
            }
            // The word does not fit beside the line so far: that line is closed and the word
            // starts afresh.
            if (!lineText.isEmpty())
                out << lineText;
            lineText.clear();
            QString rest = word;
            // A word wider than the line is cut into the longest starts that fit, at least one
            // character each, so even a tiny width makes progress; what remains begins the next
            // line.
            while (!rest.isEmpty() && m.textWidth(font, rest) > width) {
                int n = 1;
                while (n < rest.size() && m.textWidth(font, rest.left(n + 1)) <= width)
                    ++n;
                out << rest.left(n);
                rest = rest.mid(n);
            }
            lineText = rest;
        }
        // The last line of each paragraph is kept even when empty, so an empty paragraph yields
        // one empty line.
        out << lineText;
    }
    return out;
}

} // namespace

double EstimatingMeasurer::textWidth(const Font& font, const QString& text) const
{
    return text.size() * font.pointSize * kMmPerPoint * (font.bold ? 0.68 : 0.62);
}

double EstimatingMeasurer::lineHeight(const Font& font) const
{
    // 1.17 times the point size: 10 pt gives about 4.13 mm.
    return font.pointSize * kMmPerPoint * 1.17;
}

QString FitText(const QString& text, double width, const Font& font, const TextMeasurer& measurer)
{
    // Text that fits is returned unchanged; otherwise a binary search over the length finds the
    // longest start that fits with the dots, which relies on longer starts measuring wider.
    if (measurer.textWidth(font, text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    // The longest start that still fits with the dots.
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        // mid rounds up so that lo = mid always narrows the range and the loop ends.
        const int mid = (lo + hi + 1) / 2;
        if (measurer.textWidth(font, text.left(mid) + dots) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    QString start = text.left(lo);
    // Trailing spaces are dropped before the dots, so "ab cd" can become "ab..." rather than "ab
    // ...". When not even the dots fit, lo stays 0 and only "..." is returned.
    while (!start.isEmpty() && start.back().isSpace())
        start.chop(1);
    return start + dots;
}

QString BandKindName(BandKind kind)
{
    // Indexed by the BandKind value; a kind past the table prints as "band N".
    static const char* const names[] = {"report title", "page header", "master header", "master data",
                                        "detail header", "detail data", "detail footer", "master footer",
                                        "report summary", "page footer", "overlay"};
    size_t i = size_t(kind);
    return i < std::size(names) ? QString::fromLatin1(names[i]) : QStringLiteral("band %1").arg(i);
}

QString ReportDateText(TDateTime value) { return FormatDateTime(QStringLiteral("mm/dd/yyyy"), value); }
QString ReportTimeText(TDateTime value) { return FormatDateTime(QStringLiteral("h:nn:ss am/pm"), value); }

// ---- Layout ---------------------------------------------------------------------------------

Item& Band::text(double x, double y, double w, double h, const QString& t, Align a)
{
    Item it;
    it.kind = ItemKind::Text;
    it.x = x, it.y = y, it.w = w, it.h = h;
    it.text = t;
    it.align = a;
    items.push_back(it);
    // Returns the stored item, not the local copy, so the caller's further settings reach the
    // band.
    return items.back();
}

Item& Band::line(double x1, double y1, double x2, double y2, double width)
{
    Item it;
    it.kind = ItemKind::Line;
    // A line is kept as its start and the offset to its end, so w and h may be negative; a
    // horizontal rule has h == 0, which is what PageText reads as a rule.
    it.x = x1, it.y = y1, it.w = x2 - x1, it.h = y2 - y1;
    it.lineWidth = width;
    items.push_back(it);
    return items.back();
}

Item& Band::picture(double x, double y, double w, double h, const QByteArray& encodedImage)
{
    Item it;
    it.kind = ItemKind::Picture;
    it.x = x, it.y = y, it.w = w, it.h = h;
    it.image = encodedImage;
    items.push_back(it);
    return items.back();
}

Item* Band::item(const QString& n)
{
    // With several items of the same name, the first one is returned.
    for (Item& it : items)
        if (it.name == n)
            return &it;
    return nullptr;
}

Band& Report::band(BandKind kind)
{
    // Asking for a band marks it used; findBand returns null for bands not marked used.
    Band& b = bands_[size_t(kind)];
    b.kind = kind;
    b.used = true;
    return b;
}

const Band* Report::findBand(BandKind kind) const
{
    const Band& b = bands_[size_t(kind)];
    return b.used ? &b : nullptr;
}

Band* Report::findBand(BandKind kind)
{
    Band& b = bands_[size_t(kind)];
    return b.used ? &b : nullptr;
}

// ---- The runner -----------------------------------------------------------------------------

class Runner {
public:
    // totalPages: what [TOTALPAGES] prints, when it is known before the run; otherwise the
    // pages carry a mark for it that the caller replaces.
    Runner(PageSink& sink, const PrepareOptions& options, TDateTime now, int totalPages)
        : sink_(sink), options_(options), measurer_(options.measurer ? *options.measurer : estimate_), now_(now),
          totalPages_(totalPages)
    {
        // With the total known ahead, the stage keeps its name and unit and gains that total as
        // its count.
        if (options_.progress && totalPages_ >= 0)
            options_.progress->Begin(options_.progress->What(), options_.progress->Unit(), totalPages_);
    }

    bool run(Report& report, int reportIndex)
    {
        report_ = &report;
        reportIndex_ = reportIndex;
        // Repeated headers belong to one report; a previous report's bands must not reprint here.
        repeatHeaders_.clear();
        if (report.onBeginDoc)
            report.onBeginDoc();
        if (!startPage(true))
            return false;
        bool ok = true;
        if (Band* master = report.findBand(BandKind::MasterData)) {
            ok = printHeaderBand(BandKind::MasterHeader) && walk(master->dataset, [&] {
                     const bool printed = printHeaderBand(BandKind::MasterData) && detailPart();
                     // A reprinting master record stays in the list only while its own details
                     // print; the next record adds itself again.
                     dropHeader(BandKind::MasterData);
                     return printed;
                 });
            dropHeader(BandKind::MasterHeader);
            ok = ok && printOptional(BandKind::MasterFooter);
        } else {
            ok = detailPart();
        }
        // && stops at the first failure, so after an error neither the summary nor the closing
        // page prints; onEndDoc is still called.
        ok = ok && printOptional(BandKind::ReportSummary) && endPage();
        if (report.onEndDoc)
            report.onEndDoc();
        // The first recorded error also fails the run, whatever the last steps returned.
        return ok && error_.isEmpty();
    }

    const QString& error() const { return error_; }

    int pageNumber() const { return pages_; }

    QVariant value(const QString& name) const
    {
        // DATE and TIME come from the run's one clock, PAGE# is the page being filled and
        // TOTALPAGES is a mark filled in later; other names go to onGetValue, or give an invalid
        // value that prints as nothing.
        if (name == QLatin1String("DATE"))
            return ReportDateText(now_);
        if (name == QLatin1String("TIME"))
            return ReportTimeText(now_);
        if (name == QLatin1String("PAGE#"))
            return pageNumber();
        if (name == QLatin1String("TOTALPAGES"))
            return QString(kTotalPagesMark);
        return report_->onGetValue ? report_->onGetValue(name) : QVariant();
    }

private:
    bool fail(const QString& message)
    {
        // Only the first error is kept, so failures that follow from it do not hide the cause;
        // always returns false.
        if (error_.isEmpty())
            error_ = message;
        return false;
    }

    bool detailPart()
    {
        Band* detail = report_->findBand(BandKind::DetailData);
        if (!detail)
            return true;
        // The headings stay for the footer too: totals that go on to a new page keep them.
        bool ok = printHeaderBand(BandKind::DetailHeader)
                  && walk(detail->dataset, [&] { return printBand(*detail); })
                  && printOptional(BandKind::DetailFooter);
        dropHeader(BandKind::DetailHeader);
        return ok;
    }

    bool walk(UserDataset* ds, const std::function<bool()>& perRecord)
    {
        // Without a dataset the body runs once. Otherwise recNo_ counts from 0 and the end is
        // onCheckEof when set, else recNo_ reaching rangeCount, with one record when rangeCount is
        // negative: rangeCount 3 gives records 0, 1 and 2.
        if (!ds)
            return perRecord();
        ds->recNo_ = 0;
        if (ds->onFirst)
            ds->onFirst();
        for (int count = 0;; ++count) {
            bool eof = ds->onCheckEof ? ds->onCheckEof() : ds->recNo_ >= (ds->rangeCount < 0 ? 1 : ds->rangeCount);
            if (eof)
                return true;
            // More records than maxRecords ends the run with an error, so a dataset whose end
            // never comes still stops.
            if (count >= options_.maxRecords)
                return fail(QStringLiteral("The report \"%1\" has more than %2 records in one list.")
                                .arg(report_->title).arg(options_.maxRecords));
            if (!perRecord())
                return false;
            // recNo_ advances before onNext, so the handler sees the index of the record it moves
            // to.
            ++ds->recNo_;
            if (ds->onNext)
                ds->onNext();
        }
    }

    bool printOptional(BandKind kind)
    {
        Band* b = report_->findBand(kind);
        return !b || printBand(*b);
    }

    bool printHeaderBand(BandKind kind)
    {
        // A header marked to reprint is remembered for every following page until dropHeader
        // removes it.
        Band* b = report_->findBand(kind);
        if (!b)
            return true;
        if (!printBand(*b))
            return false;
        if (b->reprintOnNewPage)
            repeatHeaders_.push_back(b);
        return true;
    }

    void dropHeader(BandKind kind)
    {
        // Removes every remembered band of that kind, duplicates included.
        std::erase_if(repeatHeaders_, [kind](Band* b) { return b->kind == kind; });
    }

    bool startPage(bool first)
    {
        // The limit is checked before anything is laid out, on pages counted across all reports of
        // the run.
        if (pages_ >= options_.maxPages)
            return fail(QStringLiteral("The report \"%1\" would have more than %2 pages.")
                            .arg(report_->title).arg(options_.maxPages));
        page_ = PreparedPage();
        page_.items.reserve(itemsOnLastPage_); // pages of one report hold about as many items
        page_.width = report_->page.width;
        page_.height = report_->page.height;
        page_.report = reportIndex_;
        ++pages_;
        bodyBands_ = 0;
        // Body bands fill from the top margin down to bodyBottom_, which leaves room for a visible
        // page footer: height 297, bottom margin 10 and a 15 mm footer give 272.
        y_ = report_->page.marginTop;
        const Band* footer = report_->findBand(BandKind::PageFooter);
        bodyBottom_ = report_->page.height - report_->page.marginBottom
                      - (footer && footer->visible ? footer->height : 0);
        // The report title precedes the page header, and only on the report's first page.
        if (first && !printOptional(BandKind::ReportTitle))
            return false;
        return printOptional(BandKind::PageHeader);
    }

    bool endPage()
    {
        // The footer goes at a fixed place above the bottom margin, however far the body reached;
        // the overlay then starts again from the top margin.
        if (Band* footer = report_->findBand(BandKind::PageFooter)) {
            y_ = report_->page.height - report_->page.marginBottom - footer->height;
            if (!printBand(*footer))
                return false;
        }
        if (Band* overlay = report_->findBand(BandKind::Overlay)) {
            y_ = report_->page.marginTop;
            std::vector<PreparedItem>& items = page_.items;
            const size_t before = items.size();
            if (!printBand(*overlay))
                return false;
            // A behind overlay's items are rotated to the front of the page's list, both groups
            // keeping their own order.
            if (overlay->behind)
                std::rotate(items.begin(), items.begin() + std::ptrdiff_t(before), items.end());
        }
        // When the total was counted ahead, the marks are filled before the page leaves; otherwise
        // they stay for the caller.
        if (totalPages_ >= 0)
            FillTotalPages(page_, QString::number(totalPages_));
        // Used to reserve room on the next page.
        itemsOnLastPage_ = page_.items.size();
        QString why;
        if (!sink_.addPage(std::move(page_), &why))
            return fail(why.isEmpty() ? QStringLiteral("The report's pages could not be written.") : why);
        page_ = PreparedPage();
        // Progress counts finished pages; a cancel becomes the run's error.
        if (options_.progress && !options_.progress->Step(pages_))
            return fail(CancelledText());
        return true;
    }

    bool newPage()
    {
        if (!endPage() || !startPage(false))
            return false;
        const std::vector<Band*> headers = repeatHeaders_;
        // Headers print as repeated: flagged, with no keep-with-next room and not counted as body
        // bands, so while they print bodyBands_ stays 0 and they never break the page themselves.
        for (Band* h : headers)
            if (!printBand(*h, true))
                return false;
        return true;
    }

    bool printBand(Band& b, bool repeated = false)
    {
        BandContext ctx(b, *report_, *this);
        // beforePrint may hide the band, ask for a new page or record an error, all before
        // anything is laid out.
        if (b.beforePrint)
            b.beforePrint(ctx);
        if (!error_.isEmpty())
            return false;
        if (!b.visible)
            return true;
        std::vector<PreparedItem> items;
        double height = layOut(b, items);
        // Keep-with-next reserves room for what follows; a repeated header does not.
        const double needed = height + (b.keepWithNext && !repeated ? followingHeight(b) : 0);
        // A break needs a body band already on the page, so a band taller than an empty page is
        // placed rather than breaking forever; 1e-6 lets an exact fit stay. E.g. y_ 260, height
        // 15, bodyBottom_ 272: 275 exceeds 272, so a new page.
        if (!IsPageBand(b.kind) && bodyBands_ > 0 && (ctx.newPage_ || y_ + needed > bodyBottom_ + 1e-6)) {
            if (!newPage())
                return false;
        }
        for (PreparedItem& it : items) {
            // Items move from band to page by the left margin and the current y_, which a new page
            // may just have reset.
            it.x += report_->page.marginLeft;
            it.y += y_;
            it.band = b.kind;
            if (repeated)
                it.flags |= PreparedRepeated;
            // The band's page is known now, so its page marks get the number.
            if (it.text.contains(kPageMark))
                it.text.replace(kPageMark, QString::number(pageNumber()));
            page_.items.push_back(std::move(it));
        }
        y_ += height;
        // Only body bands printed for the first time count.
        if (!IsPageBand(b.kind) && !repeated)
            ++bodyBands_;
        return true;
    }

    // What must fit beside a band kept with the next: for a master band, its detail header and
    // the taller of its first record and its footer.
    double followingHeight(const Band& b) const
    {
        if (b.kind != BandKind::MasterData)
            return 0;
        auto height = [this](BandKind kind) {
            const Band* f = report_->findBand(kind);
            return f && f->visible ? f->height : 0.0;
        };
        // Invisible bands count 0. E.g. detail header 6, detail data 5, detail footer 8: 6 +
        // max(5, 8) = 14.
        return height(BandKind::DetailHeader) + std::max(height(BandKind::DetailData), height(BandKind::DetailFooter));
    }

    QString substitute(const QString& text, int decimals) const
    {
        // Each [NAME] is replaced by its value and text after an unmatched "[" is kept as is;
        // PAGE# becomes the page mark, since the page is known only when printBand places the
        // band.
        QString out;
        int i = 0;
        while (i < text.size()) {
            int open = text.indexOf(QLatin1Char('['), i);
            int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
            if (close < 0) {
                out += text.mid(i);
                break;
            }
            out += text.mid(i, open - i);
            const QString name = text.mid(open + 1, close - open - 1);
            if (name == QLatin1String("PAGE#"))
                out += kPageMark;
            else
                out += FormatValue(value(name), decimals);
            i = close + 1;
        }
        return out;
    }

    int columnOf(const Item& it) const
    {
        // The item's CSV column: 0 when there are none, an explicit column clamped to the last,
        // else the last column starting at or left of x with 0.01 slack; columns 0, 40, 80 and x
        // 39.995 give 1.
        const auto& cols = report_->columns;
        if (cols.empty())
            return 0;
        if (it.column >= 0)
            return std::min<int>(it.column, int(cols.size()) - 1);
        int c = 0;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i] <= it.x + 0.01)
                c = int(i);
        return c;
    }

    // The band's items as prepared items relative to the band; returns the band's height.
    double layOut(const Band& b, std::vector<PreparedItem>& out) const
    {
        // Starts from the band's set height; only a stretching band grows to its lowest item.
        double height = b.height;
        for (const Item& it : b.items) {
            if (!it.visible)
                continue;
            PreparedItem p;
            p.kind = it.kind;
            p.x = it.x, p.y = it.y, p.w = it.w, p.h = it.h;
            p.font = it.font;
            p.align = it.align;
            p.lineWidth = it.lineWidth;
            p.color = it.color;
            p.column = int16_t(columnOf(it));
            // Lines and pictures are placed as they are, with no text.
            if (it.kind != ItemKind::Text) {
                p.image = it.image;
                out.push_back(std::move(p));
                continue;
            }
            const QString text = substitute(it.text, it.decimals);
            QStringList lines;
            if (it.wordWrap)
                lines = WrapText(text, std::max(1.0, it.w - 2 * kTextPadding), it.font, measurer_);
            else
                lines = text.split(QLatin1Char('\n'));
            double bottom = it.y + it.h;
            // One line or none makes a single item; an empty text without a frame places nothing.
            if (lines.size() <= 1) {
                p.text = lines.value(0);
                p.frame = it.frame;
                if (!p.text.isEmpty() || p.frame)
                    out.push_back(std::move(p));
            } else {
                const double lh = measurer_.lineHeight(it.font);
                // Each line gets one line height from its own top, and the box grows to hold them
                // all: 3 lines of 4.13 in a 10-high item make it about 12.4.
                const double boxH = std::max(it.h, lines.size() * lh);
                if (it.frame) {
                    // The frame becomes a separate item around all lines; the line items come from
                    // p, which carries no frame here.
                    PreparedItem box = p;
                    box.frame = it.frame;
                    box.h = boxH;
                    out.push_back(std::move(box));
                }
                for (int i = 0; i < lines.size(); ++i) {
                    // Blank lines keep their place but make no item.
                    if (lines[i].isEmpty())
                        continue;
                    PreparedItem l = p;
                    l.text = lines[i];
                    l.y = it.y + i * lh;
                    l.h = lh;
                    out.push_back(std::move(l));
                }
                bottom = it.y + boxH;
            }
            if (b.stretch)
                height = std::max(height, bottom);
        }
        return height;
    }

    friend class BandContext;

    // The sink and options are held by reference and must outlive the runner.
    PageSink& sink_;
    const PrepareOptions& options_;
    EstimatingMeasurer estimate_;
    // The options' measurer, or estimate_ when they give none.
    const TextMeasurer& measurer_;
    TDateTime now_;
    int totalPages_;
    PreparedPage page_; // the page being filled; handed to the sink when it is finished
    int pages_ = 0;     // pages started
    size_t itemsOnLastPage_ = 0;
    Report* report_ = nullptr;
    int reportIndex_ = 0;
    // Headers printed again at the top of each new page, in the order they were first printed.
    std::vector<Band*> repeatHeaders_;
    double y_ = 0;
    double bodyBottom_ = 0;
    // Body bands placed on this page; while it is 0, no band breaks the page.
    int bodyBands_ = 0;
    QString error_;
};

int BandContext::pageNumber() const { return run_.pageNumber(); }
// Only records the request: printBand breaks after beforePrint returns, and only when a body band
// is already on the page.
void BandContext::startNewPage() { newPage_ = true; }
QVariant BandContext::value(const QString& name) const { return run_.value(name); }

namespace {

// Keeps every page: the document the painter, the CSV and the saved report are made from.
class DocumentSink final : public PageSink {
public:
    explicit DocumentSink(PreparedDocument& doc) : doc_(doc) {}
    bool begin(const std::vector<PreparedReportInfo>& reports, QString*) override
    {
        doc_.reports = reports;
        return true;
    }
    bool addPage(PreparedPage&& page, QString*) override
    {
        doc_.pages.push_back(std::move(page));
        return true;
    }

private:
    PreparedDocument& doc_;
};

// Lets every page go: the first run of a layout that prints its page count.
class CountingSink final : public PageSink {
public:
    int pages = 0;
    bool addPage(PreparedPage&&, QString*) override
    {
        ++pages;
        return true;
    }
};

bool PrintsTotalPages(const std::vector<Report*>& reports)
{
    // Finds the literal [TOTALPAGES] in any item of a used band; without it, streaming needs a
    // single run.
    for (const Report* r : reports)
        for (int k = 0; k < int(BandKind::Count); ++k)
            if (const Band* b = r->findBand(BandKind(k)))
                for (const Item& it : b->items)
                    if (it.text.contains(QLatin1String("[TOTALPAGES]")))
                        return true;
    return false;
}

} // namespace

// Default begin and end accept, so a sink needing no setup overrides only addPage.
bool PageSink::begin(const std::vector<PreparedReportInfo>&, QString*) { return true; }
bool PageSink::end(QString*) { return true; }

bool CompositeReport::run(PageSink& sink, const PrepareOptions& options, TDateTime now, int totalPages, QString* error)
{
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (reports.empty())
        return failed(QStringLiteral("There is no report to prepare."));
    if (options.progress && options.progress->Cancelled())
        return failed(CancelledText());
    std::vector<PreparedReportInfo> infos;
    for (const Report* r : reports)
        infos.push_back({r->title, std::max<int>(1, int(r->columns.size()))});
    QString why;
    if (!sink.begin(infos, &why))
        return failed(why);
    // One runner for all reports, so page numbers and the page limit carry on from one report to
    // the next.
    Runner runner(sink, options, now, totalPages);
    for (size_t i = 0; i < reports.size(); ++i)
        if (!runner.run(*reports[i], int(i)))
            return failed(runner.error());
    if (!sink.end(&why))
        return failed(why);
    return true;
}

bool CompositeReport::prepare(PreparedDocument& out, const PrepareOptions& options, QString* error)
{
    // Emptied first and again on failure, so a failed prepare leaves no partial pages.
    out = PreparedDocument();
    DocumentSink sink(out);
    if (!run(sink, options, options.now ? options.now() : NowDateTime(), -1, error)) {
        out = PreparedDocument();
        return false;
    }
    // The whole document is here: its page count goes where the marks stand.
    const QString total = QString::number(out.pages.size());
    for (PreparedPage& p : out.pages)
        FillTotalPages(p, total);
    return true;
}

bool CompositeReport::prepare(PageSink& sink, const PrepareOptions& options, QString* error)
{
    // One clock for both runs, so that the count is the count of the pages that are written.
    const TDateTime now = options.now ? options.now() : NowDateTime();
    int total = -1;
    if (PrintsTotalPages(reports)) {
        CountingSink counter;
        // The counting run lays everything out once, keeping no pages; its count fills the marks
        // of the real run as each page leaves.
        if (!run(counter, options, now, -1, error))
            return false;
        total = counter.pages;
    }
    return run(sink, options, now, total, error);
}

bool PrepareReport(Report& report, PreparedDocument& out, const PrepareOptions& options, QString* error)
{
    CompositeReport one;
    one.reports.push_back(&report);
    return one.prepare(out, options, error);
}

bool PrepareReport(Report& report, PageSink& sink, const PrepareOptions& options, QString* error)
{
    CompositeReport one;
    one.reports.push_back(&report);
    return one.prepare(sink, options, error);
}

// ---- Page sources ---------------------------------------------------------------------------

const PreparedPage* DocumentPages::page(int index) const
{
    // Out of range gives null, which CopyPages reports as a page that could not be read back.
    return index >= 0 && index < pageCount() ? &doc_->pages[size_t(index)] : nullptr;
}

QString PageSource::pageText(int index) const
{
    const PreparedPage* p = page(index);
    return p ? PageText(*p) : QString();
}

bool CopyPages(const PageSource& pages, PageSink& sink, QString* error, int first, int last, Progress* progress)
{
    auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    if (!sink.begin(pages.reports(), &why))
        return failed(why);
    // The range is clamped to the source; when first passes last, begin and end are still called
    // with no pages between.
    first = std::max(first, 0);
    last = std::min(last, pages.pageCount() - 1);
    if (progress)
        progress->Begin(progress->What(), progress->Unit(), std::max(0, last - first + 1));
    for (int i = first; i <= last; ++i) {
        const PreparedPage* p = pages.page(i);
        if (!p)
            return failed(QStringLiteral("Page %1 of the report could not be read back.").arg(i + 1));
        // The sink takes a copy, so the source keeps its own page.
        PreparedPage copy = *p;
        if (!sink.addPage(std::move(copy), &why))
            return failed(why);
        if (progress && !progress->Step(i - first + 1))
            return failed(CancelledText());
    }
    return sink.end(&why) || failed(why);
}

PageProducer ProducerOf(const PageSource& pages, Progress* progress)
{
    // The producer refers to pages, which must outlive it.
    return [&pages, progress](PageSink& sink, QString* error) {
        return CopyPages(pages, sink, error, 0, INT_MAX, progress);
    };
}

PageProducer ProducerOf(const PreparedDocument& doc)
{
    // doc is captured by reference and must outlive the producer.
    return [&doc](PageSink& sink, QString* error) { return CopyPages(DocumentPages::Over(doc), sink, error); };
}

bool SavePagesToFile(const std::filesystem::path& path, const FileRun& run, const QString& failure, QString* error)
{
    bool ran = false, produced = false, writeFailed = false;
    QString why;
    const bool saved = SaveFileAtomically(path, [&](int fd) {
        ran = true;
        produced = run(fd, &why, writeFailed);
        return produced;
    });
    if (saved)
        return true;
    // The caller's failure text, with the path, when the writer never ran, reported success or saw
    // a write fail; otherwise run's own reason, such as a producer's error.
    if (error)
        *error = !ran || produced || writeFailed ? failure.arg(QString::fromStdString(path.string())) : why;
    return false;
}

bool PieceWriter::flush(QString* error)
{
    if (pending_.isEmpty())
        return true;
    // On a failed write the bytes stay pending and failed_ is set, which writeFailed reports from
    // then on.
    if (!write_(pending_)) {
        failed_ = true;
        if (error)
            *error = failure_;
        return false;
    }
    pending_.clear();
    return true;
}

bool PrepareInto(PreparedDocument& out, const PageProducer& produce, QString* error)
{
    // Emptied first and again on failure, like prepare.
    out = PreparedDocument();
    DocumentSink sink(out);
    if (produce(sink, error))
        return true;
    out = PreparedDocument();
    return false;
}

// ---- Counting the pages alive ---------------------------------------------------------------

namespace {
std::atomic<int> livePages{0};
std::atomic<int> peakPages{0};
} // namespace

void LivePageCount::up()
{
    // A compare-exchange loop raises the peak; each failed try reloads peak, and the loop ends
    // once the peak is at least n.
    const int n = livePages.fetch_add(1, std::memory_order_relaxed) + 1;
    int peak = peakPages.load(std::memory_order_relaxed);
    while (n > peak && !peakPages.compare_exchange_weak(peak, n, std::memory_order_relaxed)) {
    }
}

LivePageCount::~LivePageCount() { livePages.fetch_sub(1, std::memory_order_relaxed); }
int LivePageCount::now() { return livePages.load(std::memory_order_relaxed); }
int LivePageCount::peak() { return peakPages.load(std::memory_order_relaxed); }
// The peak starts again from the pages alive now.
void LivePageCount::resetPeak() { peakPages.store(livePages.load(std::memory_order_relaxed), std::memory_order_relaxed); }

// ---- Prepared pages as text -----------------------------------------------------------------

std::vector<std::vector<const PreparedItem*>> TextLines(const PreparedPage& page,
                                                        const std::function<bool(const PreparedItem&)>& keep)
{
    std::vector<const PreparedItem*> items;
    for (const PreparedItem& it : page.items)
        if (keep(it))
            items.push_back(&it);
    // Stable sorts keep the page's own order for items at the same place.
    std::stable_sort(items.begin(), items.end(), [](const PreparedItem* a, const PreparedItem* b) {
        return a->y < b->y;
    });
    std::vector<std::vector<const PreparedItem*>> lines;
    double top = 0;
    for (const PreparedItem* it : items) {
        // A new line starts when an item's top lies more than kSameLine below the current line's
        // first top: tops 10, 10.4 and 10.9 give one line of 10 and 10.4, then 10.9.
        if (lines.empty() || it->y - top > kSameLine) {
            lines.emplace_back();
            top = it->y;
        }
        lines.back().push_back(it);
    }
    for (auto& l : lines)
        std::stable_sort(l.begin(), l.end(), [](const PreparedItem* a, const PreparedItem* b) { return a->x < b->x; });
    return lines;
}

QString PreparedDocument::pageText(size_t index) const
{
    return index < pages.size() ? PageText(pages[index]) : QString();
}

QString PageText(const PreparedPage& page)
{
    const auto lines = TextLines(page, [](const PreparedItem& it) {
        // Only non-empty texts and horizontal lines count; each rule reads as "----".
        return (it.kind == ItemKind::Text && !it.text.isEmpty()) || (it.kind == ItemKind::Line && it.h == 0);
    });
    QString out;
    for (const auto& l : lines) {
        QStringList parts;
        for (const PreparedItem* it : l) {
            const bool rule = it->kind == ItemKind::Line;
            if (rule && !parts.isEmpty() && parts.back() == QLatin1String("----"))
                continue; // a rule drawn in pieces reads as one
            parts << (rule ? QStringLiteral("----") : it->text);
        }
        // Items of a line are joined by " | ", as in "Name | ---- | 12".
        out += parts.join(QStringLiteral(" | ")) + QLatin1Char('\n');
    }
    return out;
}

QString PreparedDocument::text() const
{
    QString out;
    for (size_t i = 0; i < pages.size(); ++i)
        out += QStringLiteral("=== page %1 ===\n").arg(i + 1) + pageText(i);
    return out;
}

} // namespace report
