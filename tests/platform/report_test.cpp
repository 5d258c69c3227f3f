#include "platform/PreparedReportFile.h"
#include "platform/Report.h"
#include "platform/ReportCsv.h"
#include "tests/platform/ReportSample.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

PrepareOptions FixedClock()
{
    PrepareOptions o;
    o.now = [] { return EncodeDate(2026, 12, 15) + EncodeTime(9, 5, 7); };
    return o;
}

PreparedDocument Prepare(Report& r, PrepareOptions o = FixedClock())
{
    PreparedDocument doc;
    QString error;
    EXPECT_TRUE(PrepareReport(r, doc, o, &error)) << error.toStdString();
    return doc;
}

// Written apart from the file code, so that a crafted payload gets a checksum the reader accepts.
uint32_t TestCrc32(const QByteArray& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray WithPayload(QByteArray file, const QByteArray& payload)
{
    file.truncate(20);
    const uint32_t length = uint32_t(payload.size()), crc = TestCrc32(payload);
    for (int i = 0; i < 4; ++i) {
        file[12 + i] = char(length >> (8 * i));
        file[16 + i] = char(crc >> (8 * i));
    }
    return file + payload;
}

int Count(const QString& text, const QString& what) { return int(text.count(what)); }

// Many plain lines, to force page breaks.
std::vector<sample::Section> LongSections(int lines)
{
    sample::Section s{QStringLiteral("Reading: long"), false, {}};
    for (int i = 1; i <= lines; ++i)
        s.lines.push_back({QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), i, 0, 0, 1.0, 0.5});
    return {s, {QStringLiteral("Grand Total"), false, {{QStringLiteral("Last item"), 1, 1, 1, 2.0, 1.0}}}};
}

} // namespace

TEST(ReportLayer, SectionsPrintTheirLinesAndHiddenLinesStillCount)
{
    sample::PourReport rep;
    rep.sections = sample::PourReport::SampleSections();
    const PreparedDocument doc = Prepare(rep.layout);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pageText(0).toStdString(),
              "Corvane v1.7 (build 9) | Pouring Detail & Pour Cost\n"
              "Harbour Lights Bar, Pier 4\n"
              "Price Shift: Happy Hour\n"
              "----\n"
              "Reading: 12/14/2026 Sunday 02:00 Close\n"
              "Pour Size\n"
              "Item Name | 1 | 2 | 3 | Retail | Cost | Return\n"
              "----\n"
              "(A3 12) Vodka, house | 41 | 12 | 3 | 267.50 | 58.12 | 209.38\n"
              "(A3 13) Gin \"London Dry\" | 17 | 4 | 0 | 108.00 | 21.40 | 86.60\n"
              "(A3 14) Rum, dark, 8 years | 9 | 2 | 1 | 74.25 | 19.95 | 54.30\n"
              "(A4 1) Margarita | 22 | 0 | 0 | 198.00 | 47.30 | 150.70\n"
              "----\n"
              "Pouring Cost: 22.7% | 89 | 18 | 4 | 647.75 | 146.77 | 500.98\n"
              "Report Group: Whiskies\n"
              "Pour Size\n"
              "Item Name | 1 | 2 | 3 | Retail | Cost | Return\n"
              "----\n"
              "Bourbon, small batch | 14 | 6 | 2 | 151.00 | 44.80 | 106.20\n"
              "Scotch, single malt 12 | 8 | 3 | 0 | 112.50 | 36.10 | 76.40\n"
              "----\n"
              "Pouring Cost: 30.7% | 22 | 9 | 2 | 263.50 | 80.90 | 182.60\n"
              // Totals only: no column header, no lines, no rule, but the totals were summed.
              "Grand Total\n"
              "Pouring Cost: 25.0% | 111 | 27 | 6 | 911.25 | 227.67 | 683.58\n"
              "----\n"
              "Printed: 12/15/2026 at 9:05:07 AM | Page: 1 of 1\n");
    EXPECT_EQ(rep.linesWalked, 7);

    // Each run starts the datasets over, so one build can be previewed, printed and exported.
    EXPECT_EQ(Prepare(rep.layout), doc);
}

TEST(ReportLayer, PageBreaksRepeatHeadersAndKeepTheFooterClear)
{
    sample::PourReport rep;
    rep.sections = LongSections(120);
    const PreparedDocument doc = Prepare(rep.layout);
    ASSERT_GE(doc.pages.size(), 3u);
    const QString all = doc.text();
    const QString pages = QString::number(doc.pages.size());

    for (size_t p = 0; p < doc.pages.size(); ++p) {
        const QString text = doc.pageText(p);
        EXPECT_EQ(Count(text, QStringLiteral("Corvane v1.7 (build 9)")), 1) << p;
        EXPECT_TRUE(text.endsWith(QStringLiteral("Page: %1 of %2\n").arg(p + 1).arg(pages))) << text.toStdString();
        // Nothing of the body reaches into the page footer.
        double footerTop = 1e9, bodyBottom = 0;
        for (const PreparedItem& it : doc.pages[p].items) {
            if (it.band == BandKind::PageFooter)
                footerTop = std::min(footerTop, it.y);
            else if (it.band != BandKind::Overlay)
                bodyBottom = std::max(bodyBottom, it.y + it.h);
        }
        EXPECT_LE(bodyBottom, footerTop + 1e-6) << p;
    }
    // The column header comes again on each continued page of the long section.
    EXPECT_EQ(Count(doc.pageText(1), QStringLiteral("Item Name | 1 | 2 | 3")), 1);
    // Every line is printed exactly once, in order.
    int last = 0;
    for (int i = 1; i <= 120; ++i) {
        const QString name = QStringLiteral("Item %1 |").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_EQ(Count(all, name), 1) << i;
        const int at = int(all.indexOf(name));
        EXPECT_GT(at, last);
        last = at;
    }
    EXPECT_TRUE(all.contains(QStringLiteral("Pouring Cost: 50.0% | 7260 | 0 | 0 | 120.00 | 60.00 | 60.00")));
}

TEST(ReportLayer, HookStartsANewPageForEveryLaterSection)
{
    sample::PourReport rep;
    rep.sections = sample::PourReport::SampleSections();
    rep.newPagePerSection = true;
    const PreparedDocument doc = Prepare(rep.layout);
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_TRUE(doc.pageText(0).contains(QStringLiteral("Reading: 12/14/2026")));
    EXPECT_TRUE(doc.pageText(1).contains(QStringLiteral("\nReport Group: Whiskies\n")));
    EXPECT_TRUE(doc.pageText(2).contains(QStringLiteral("\nGrand Total\n")));
    EXPECT_TRUE(doc.pageText(2).contains(QStringLiteral("Page: 3 of 3")));
}

TEST(ReportLayer, DatasetWalkAndWrappedMemos)
{
    // The walk as layouts rely on it: First, then a check before each record and Next after it,
    // with the record number already advanced when Next runs.
    Report r;
    UserDataset ds;
    QStringList calls;
    ds.onFirst = [&] { calls << QStringLiteral("first@%1").arg(ds.recordNo()); };
    ds.onNext = [&] { calls << QStringLiteral("next@%1").arg(ds.recordNo()); };
    ds.onCheckEof = [&] {
        calls << QStringLiteral("eof?@%1").arg(ds.recordNo());
        return ds.recordNo() + 1 >= 3; // a grid of a header row and two rows
    };
    auto& band = r.band(BandKind::MasterData);
    band.dataset = &ds;
    band.height = 5;
    band.stretch = true;
    band.text(0, 0, 30, 5, QStringLiteral("Row [Row]: a memo long enough to wrap over several lines")).wrapped();
    r.onGetValue = [&](const QString& name) -> QVariant {
        return name == QLatin1String("Row") ? QVariant(ds.recordNo() + 1) : QVariant();
    };
    const PreparedDocument doc = Prepare(r);
    EXPECT_EQ(calls.join(QLatin1Char(' ')).toStdString(), "first@0 eof?@0 next@1 eof?@1 next@2 eof?@2");

    // Both memos wrap within their width, and the second record starts below the first.
    const auto lines = TextLines(doc.pages[0], [](const PreparedItem& it) { return it.kind == ItemKind::Text; });
    ASSERT_GE(lines.size(), 6u);
    EstimatingMeasurer m;
    double row2Top = 0;
    for (const auto& l : lines) {
        ASSERT_EQ(l.size(), 1u);
        EXPECT_LE(m.textWidth(l[0]->font, l[0]->text), 30 - 2 * kTextPadding) << l[0]->text.toStdString();
        if (l[0]->text.startsWith(QStringLiteral("Row 2:")))
            row2Top = l[0]->y;
    }
    EXPECT_TRUE(lines[0][0]->text.startsWith(QStringLiteral("Row 1:")));
    EXPECT_GT(row2Top, lines[lines.size() / 2 - 1][0]->y);
}

TEST(ReportLayer, RunawayDatasetEndsWithAnError)
{
    Report r;
    r.title = QStringLiteral("Endless");
    UserDataset ds;
    ds.onCheckEof = [] { return false; };
    r.band(BandKind::MasterData).dataset = &ds;
    r.band(BandKind::MasterData).height = 5;
    r.band(BandKind::MasterData).text(0, 0, 20, 5, QStringLiteral("x"));
    PrepareOptions o = FixedClock();
    o.maxPages = 50;
    PreparedDocument doc;
    QString error;
    EXPECT_FALSE(PrepareReport(r, doc, o, &error));
    EXPECT_TRUE(doc.empty());
    EXPECT_TRUE(error.contains(QStringLiteral("Endless")));
}

TEST(ReportLayer, CompositeRunsReportsAsOneDocument)
{
    sample::PourReport a, b;
    a.sections = sample::PourReport::SampleSections();
    b.sections = {sample::PourReport::SampleSections()[1]};
    b.layout.title = QStringLiteral("Second");
    b.layout.columns = {0, 100};
    int begun = 0;
    b.layout.onBeginDoc = [&] { ++begun; };

    CompositeReport composite;
    PreparedDocument doc;
    QString error;
    EXPECT_FALSE(composite.prepare(doc, FixedClock(), &error));
    EXPECT_FALSE(error.isEmpty());

    composite.reports = {&a.layout, &b.layout};
    ASSERT_TRUE(composite.prepare(doc, FixedClock(), &error));
    EXPECT_EQ(begun, 1);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0].report, 0);
    EXPECT_EQ(doc.pages[1].report, 1);
    ASSERT_EQ(doc.reports.size(), 2u);
    EXPECT_EQ(doc.reports[1].title, QStringLiteral("Second"));
    EXPECT_EQ(doc.reports[1].columnCount, 2);
    // The second report starts on its own page; the page numbers run on through the document.
    EXPECT_TRUE(doc.pageText(0).contains(QStringLiteral("Page: 1 of 2")));
    EXPECT_TRUE(doc.pageText(1).startsWith(QStringLiteral("Corvane v1.7 (build 9)")));
    EXPECT_TRUE(doc.pageText(1).contains(QStringLiteral("Page: 2 of 2")));
    EXPECT_FALSE(doc.pageText(1).contains(QStringLiteral("Vodka")));
}

TEST(ReportLayer, EveryBandKindInItsPlaceAndTheOverlayOnTop)
{
    Report r;
    r.page.height = 60;
    r.page.marginTop = r.page.marginBottom = 5;
    UserDataset masters, details;
    masters.rangeCount = 2;
    details.rangeCount = 3;
    auto add = [&](BandKind kind, const QString& text, UserDataset* ds = nullptr) {
        Band& b = r.band(kind);
        b.height = 5;
        b.dataset = ds;
        b.text(0, 0, 60, 5, text);
        return &b;
    };
    add(BandKind::ReportTitle, QStringLiteral("title"));
    add(BandKind::PageHeader, QStringLiteral("header p[PAGE#] of [TOTALPAGES]"));
    add(BandKind::MasterHeader, QStringLiteral("master header"))->reprintOnNewPage = true;
    add(BandKind::MasterData, QStringLiteral("master [M]"), &masters);
    add(BandKind::DetailHeader, QStringLiteral("detail header"));
    add(BandKind::DetailData, QStringLiteral("detail [M].[D]"), &details);
    add(BandKind::DetailFooter, QStringLiteral("detail footer"));
    add(BandKind::MasterFooter, QStringLiteral("master footer"));
    add(BandKind::ReportSummary, QStringLiteral("summary"));
    add(BandKind::PageFooter, QStringLiteral("footer [PAGE#]/[TOTALPAGES]"));
    Band* overlay = add(BandKind::Overlay, QStringLiteral("SAMPLE"));
    bool sampleData = true;
    overlay->beforePrint = [&](BandContext& ctx) { ctx.band.visible = sampleData && ctx.pageNumber() != 2; };
    r.onGetValue = [&](const QString& name) -> QVariant {
        if (name == QLatin1String("M")) return masters.recordNo() + 1;
        if (name == QLatin1String("D")) return details.recordNo() + 1;
        return {};
    };
    const PreparedDocument doc = Prepare(r);
    // 45 mm above the page footer: nine bands a page. The overlay sits over the top of the page;
    // the master header is repeated only while master records are still coming.
    EXPECT_EQ(doc.text().toStdString(),
              "=== page 1 ===\n"
              "title | SAMPLE\nheader p1 of 3\nmaster header\nmaster 1\ndetail header\ndetail 1.1\ndetail 1.2\ndetail 1.3\n"
              "detail footer\nfooter 1/3\n"
              "=== page 2 ===\n"
              "header p2 of 3\nmaster header\nmaster 2\ndetail header\ndetail 2.1\ndetail 2.2\ndetail 2.3\ndetail footer\n"
              "master footer\nfooter 2/3\n"
              "=== page 3 ===\n"
              "header p3 of 3 | SAMPLE\nsummary\nfooter 3/3\n");
    // Pages handed out as they are finished have the count in both items as well.
    class Texts final : public PageSink {
    public:
        QStringList pages;
        bool addPage(PreparedPage&& page, QString*) override
        {
            pages << PageText(page);
            return true;
        }
    } handedOut;
    QString error;
    ASSERT_TRUE(PrepareReport(r, handedOut, FixedClock(), &error)) << error.toStdString();
    ASSERT_EQ(handedOut.pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(handedOut.pages[i], doc.pageText(i)) << i;
    // The overlay is drawn last, over the page; the CSV has it once, as its first row, and leaves
    // out the footers.
    EXPECT_EQ(doc.pages[0].items.back().band, BandKind::Overlay);
    const QString csv = QString::fromUtf8(CsvFromPreparedReport(doc));
    EXPECT_TRUE(csv.startsWith(QStringLiteral("SAMPLE\r\ntitle\r\n")));
    EXPECT_EQ(Count(csv, QStringLiteral("SAMPLE")), 1);
    EXPECT_FALSE(csv.contains(QStringLiteral("footer 1")));
    EXPECT_EQ(Count(csv, QStringLiteral("master header")), 1);
}

TEST(ReportLayer, ASectionTitleGoesOnWithItsLinesAndComesAgainOnEveryPageTheyContinue)
{
    // No page header or footer: 90 mm of body a page, titles of 10 mm, the rest 5 mm a band.
    Report r;
    r.page.height = 100;
    r.page.marginTop = r.page.marginBottom = 5;
    const std::vector<int> lines = {12, 20, 6};
    UserDataset sections, details;
    sections.onCheckEof = [&] { return sections.recordNo() >= int(lines.size()); };
    details.onCheckEof = [&] { return details.recordNo() >= lines[size_t(sections.recordNo())]; };
    auto add = [&](BandKind kind, double height, const QString& text, UserDataset* ds = nullptr) -> Band& {
        Band& b = r.band(kind);
        b.height = height;
        b.dataset = ds;
        b.text(0, 0, 60, height, text);
        return b;
    };
    Band& title = add(BandKind::MasterData, 10, QStringLiteral("Section [S]"), &sections);
    title.keepWithNext = true;
    title.reprintOnNewPage = true;
    add(BandKind::DetailHeader, 5, QStringLiteral("Item | Pours")).reprintOnNewPage = true;
    add(BandKind::DetailData, 5, QStringLiteral("line [S].[D]"), &details);
    add(BandKind::DetailFooter, 5, QStringLiteral("totals [S]"));
    r.onGetValue = [&](const QString& name) -> QVariant {
        if (name == QLatin1String("S")) return sections.recordNo() + 1;
        if (name == QLatin1String("D")) return details.recordNo() + 1;
        return {};
    };
    const PreparedDocument doc = Prepare(r);
    // Section 1 leaves 10 mm: room for the next title, but not for it and its first lines.
    ASSERT_EQ(doc.pages.size(), 4u) << doc.text().toStdString();
    EXPECT_TRUE(doc.pageText(0).endsWith(QStringLiteral("totals 1\n"))) << doc.pageText(0).toStdString();
    EXPECT_TRUE(doc.pageText(1).startsWith(QStringLiteral("Section 2\nItem | Pours\nline 2.1\n")));
    // Section 2 goes on to page 3 (15 lines fit on page 2) and repeats its title there.
    EXPECT_TRUE(doc.pageText(2).startsWith(QStringLiteral("Section 2\nItem | Pours\nline 2.16\n")))
        << doc.pageText(2).toStdString();
    EXPECT_TRUE(doc.pageText(2).contains(QStringLiteral("totals 2\nSection 3\n")));
    // Section 3's totals alone go on to page 4, with its title and headings again.
    EXPECT_EQ(doc.pageText(3), QStringLiteral("Section 3\nItem | Pours\ntotals 3\n"));
    for (const PreparedItem& it : doc.pages[2].items) {
        if (it.text == QLatin1String("Section 2")) {
            EXPECT_TRUE(it.flags & PreparedRepeated);
        }
    }
    // The CSV has each title once.
    EXPECT_EQ(Count(QString::fromUtf8(CsvFromPreparedReport(doc)), QStringLiteral("Section 2")), 1);
}

TEST(ReportLayer, TextsWiderThanTheirPlaceAreCutWithDots)
{
    EstimatingMeasurer m;
    Font f;
    const double one = m.textWidth(f, QStringLiteral("x"));
    auto fit = [&](const char* text, int chars) { return FitText(QString::fromLatin1(text), (chars + 0.01) * one, f, m); };
    EXPECT_EQ(fit("Kestrel Gin", 11), QStringLiteral("Kestrel Gin"));
    EXPECT_EQ(fit("Kestrel Gin", 10), QStringLiteral("Kestrel..."));
    EXPECT_EQ(fit("Kestrel Gin", 9), QStringLiteral("Kestre..."));
    // No space is left before the dots.
    EXPECT_EQ(fit("Kestrel Gin Old", 11), QStringLiteral("Kestrel..."));
    EXPECT_EQ(fit("Kestrel Gin", 2), QStringLiteral("..."));
}

TEST(ReportCsv, RowsPerPrintedLineInTheLayoutColumns)
{
    sample::PourReport a, b;
    a.sections = sample::PourReport::SampleSections();
    b.sections = {sample::PourReport::SampleSections()[1]};
    CompositeReport composite;
    composite.reports = {&a.layout, &b.layout};
    PreparedDocument doc;
    ASSERT_TRUE(composite.prepare(doc, FixedClock()));

    const QByteArray csv = CsvFromPreparedReport(doc);
    EXPECT_EQ(csv.toStdString(),
              "\xEF\xBB\xBF"
              "Corvane v1.7 (build 9) Pouring Detail & Pour Cost,,,,,,\r\n"
              "\"Harbour Lights Bar, Pier 4\",,,,,,\r\n"
              "Price Shift: Happy Hour,,,,,,\r\n"
              "Reading: 12/14/2026 Sunday 02:00 Close,,,,,,\r\n"
              ",Pour Size,,,,,\r\n"
              "Item Name,1,2,3,Retail,Cost,Return\r\n"
              "\"(A3 12) Vodka, house\",41,12,3,267.50,58.12,209.38\r\n"
              "\"(A3 13) Gin \"\"London Dry\"\"\",17,4,0,108.00,21.40,86.60\r\n"
              "\"(A3 14) Rum, dark, 8 years\",9,2,1,74.25,19.95,54.30\r\n"
              "(A4 1) Margarita,22,0,0,198.00,47.30,150.70\r\n"
              "Pouring Cost: 22.7%,89,18,4,647.75,146.77,500.98\r\n"
              "Report Group: Whiskies,,,,,,\r\n"
              ",Pour Size,,,,,\r\n"
              "Item Name,1,2,3,Retail,Cost,Return\r\n"
              "\"Bourbon, small batch\",14,6,2,151.00,44.80,106.20\r\n"
              "\"Scotch, single malt 12\",8,3,0,112.50,36.10,76.40\r\n"
              "Pouring Cost: 30.7%,22,9,2,263.50,80.90,182.60\r\n"
              "Grand Total,,,,,,\r\n"
              "Pouring Cost: 25.0%,111,27,6,911.25,227.67,683.58\r\n"
              // The next report of the composite has its own page header, once.
              "Corvane v1.7 (build 9) Pouring Detail & Pour Cost,,,,,,\r\n"
              "\"Harbour Lights Bar, Pier 4\",,,,,,\r\n"
              "Price Shift: Happy Hour,,,,,,\r\n"
              "Report Group: Whiskies,,,,,,\r\n"
              ",Pour Size,,,,,\r\n"
              "Item Name,1,2,3,Retail,Cost,Return\r\n"
              "\"Bourbon, small batch\",14,6,2,151.00,44.80,106.20\r\n"
              "\"Scotch, single malt 12\",8,3,0,112.50,36.10,76.40\r\n"
              "Pouring Cost: 30.7%,22,9,2,263.50,80.90,182.60\r\n");
}

TEST(ReportCsv, DoesNotDependOnThePaperSize)
{
    sample::PourReport rep;
    rep.sections = LongSections(120);
    const PreparedDocument letter = Prepare(rep.layout);
    rep.layout.page.height = 140;
    const PreparedDocument small = Prepare(rep.layout);
    ASSERT_GT(small.pages.size(), letter.pages.size());
    ASSERT_GT(letter.pages.size(), 1u);
    const QByteArray csv = CsvFromPreparedReport(small);
    EXPECT_EQ(csv, CsvFromPreparedReport(letter));
    const QString text = QString::fromUtf8(csv);
    EXPECT_EQ(Count(text, QStringLiteral("Corvane v")), 1);
    EXPECT_EQ(Count(text, QStringLiteral("Item Name,1,2,3")), 2);
    EXPECT_EQ(Count(text, QStringLiteral("Printed:")), 0);
    EXPECT_EQ(Count(text, QStringLiteral("\r\n")), 3 + 2 * 4 + 121);
}

TEST(ReportCsv, QuotesFieldsThatNeedIt)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"-5.00", "-5.00"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(PreparedReportFile, RoundTripAndRefusals)
{
    sample::PourReport rep;
    rep.sections = LongSections(60);
    PreparedDocument doc = Prepare(rep.layout);
    doc.pages[0].items.push_back(PreparedItem{ItemKind::Picture, BandKind::Overlay, 0, 0, 10, 20, 30, 40,
                                              QString(), Font(), Align::Left, 0, 0.25, QByteArray("\x89PNG\0\1", 6)});
    doc.pages[0].items.front().text = QStringLiteral("Caf\u00e9 \u00bd-price \u20ac");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path path = (dir.path() + QStringLiteral("/Week 50.frp")).toStdString();
    QString error;
    ASSERT_TRUE(SavePreparedReport(path, doc, &error)) << error.toStdString();
    PreparedDocument loaded;
    ASSERT_TRUE(LoadPreparedReport(path, loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded, doc);
    EXPECT_EQ(CsvFromPreparedReport(loaded), CsvFromPreparedReport(doc));

    const QByteArray good = EncodePreparedReport(doc);
    // Every cut of the file is refused, never read as a shorter report.
    for (qsizetype n = 0; n < good.size(); n += (n < 64 ? 1 : 97)) {
        PreparedDocument out;
        EXPECT_FALSE(DecodePreparedReport(good.left(n), out, &error)) << n;
        EXPECT_TRUE(out.empty());
    }
    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    QByteArray later = good;
    later[8] = char(kPreparedReportVersion + 1);
    QByteArray longer = good + "x";
    const struct { QByteArray bytes; const char* why; } bad[] = {
        {QByteArray(), "not a saved report"},
        {QByteArray("Name,Size\r\nVodka,750\r\n"), "not a saved report"},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a saved report"},
        {good.left(12), "incomplete"},
        {flipped, "damaged"},
        {later, "later version"},
        {longer, "damaged"},
    };
    for (const auto& c : bad) {
        PreparedDocument out;
        error.clear();
        EXPECT_FALSE(DecodePreparedReport(c.bytes, out, &error)) << c.why;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.why))) << error.toStdString();
    }

    // A foreign file on disk: refused with a message naming it; a missing one likewise.
    const QString foreign = dir.path() + QStringLiteral("/foreign.frp");
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("FRF2\x00\x01 some other program's prepared report");
    f.close();
    EXPECT_FALSE(LoadPreparedReport(foreign.toStdString(), loaded, &error));
    EXPECT_TRUE(error.contains(foreign)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("not a saved report")));
    EXPECT_EQ(loaded, doc); // a refused load leaves what was shown
    EXPECT_FALSE(LoadPreparedReport((dir.path() + QStringLiteral("/none.frp")).toStdString(), loaded, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be opened")));
    // A save that cannot be written says so.
    EXPECT_FALSE(SavePreparedReport((dir.path() + QStringLiteral("/no/such/dir/x.frp")).toStdString(), doc, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("could not be saved")));
}

// A saved report is read a piece at a time, so its size alone never refuses it: a file far
// larger than a load would once take, whose header claims more than its pages hold, is read up
// to where it stops making sense and refused as damaged, not as some other program's file. The
// file is sparse: it takes no room on the disk.
TEST(PreparedReportFile, ALargeFileIsReadNotRefusedForItsSize)
{
    sample::PourReport rep;
    rep.sections = LongSections(60);
    const QByteArray good = EncodePreparedReport(Prepare(rep.layout));
    constexpr qint64 kSize = 600ll * 1024 * 1024;
    QByteArray claimed = good;
    for (int i = 0; i < 4; ++i)
        claimed[12 + i] = char(uint32_t(kSize - 20) >> (8 * i));

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Year.frp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(claimed), claimed.size());
    ASSERT_TRUE(f.resize(kSize));
    f.close();
    PreparedDocument loaded;
    QString error;
    EXPECT_FALSE(LoadPreparedReport(path.toStdString(), loaded, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("The saved report is damaged."))) << error.toStdString();
    EXPECT_TRUE(loaded.empty());
}

TEST(PreparedReportFile, ColoursAreKeptAndAnOlderFileWithoutThemIsBlack)
{
    PreparedDocument doc;
    doc.reports.push_back({QStringLiteral("One"), 1});
    doc.pages.resize(1);
    PreparedItem mark;
    mark.text = QStringLiteral("SAMPLE DATA");
    mark.w = 50;
    mark.h = 10;
    mark.color = 0xFFD8D8D8u;
    doc.pages[0].items.push_back(mark);
    const QByteArray file = EncodePreparedReport(doc);
    PreparedDocument back;
    ASSERT_TRUE(DecodePreparedReport(file, back));
    EXPECT_EQ(back, doc);

    // The same file as version 1 wrote it: no colour after the one item.
    QByteArray older = WithPayload(file, file.mid(20, file.size() - 24));
    older[8] = 1;
    ASSERT_TRUE(DecodePreparedReport(older, back));
    ASSERT_EQ(back.pages.size(), 1u);
    EXPECT_EQ(back.pages[0].items[0].text, QStringLiteral("SAMPLE DATA"));
    EXPECT_EQ(back.pages[0].items[0].color, kBlack);
}

TEST(PreparedReportFile, CraftedContentsAreRefusedNotTrusted)
{
    sample::PourReport rep;
    rep.sections = sample::PourReport::SampleSections();
    const PreparedDocument doc = Prepare(rep.layout);
    const QByteArray good = EncodePreparedReport(doc);
    const QByteArray payload = good.mid(20);
    PreparedDocument out;
    QString error;
    ASSERT_TRUE(DecodePreparedReport(WithPayload(good, payload), out, &error));

    // Counts far beyond the file, a page of a report that is not there, an unknown item kind.
    QByteArray hugeReports = payload;
    hugeReports.replace(0, 4, QByteArray("\xff\xff\xff\x7f", 4));
    // The pages as written, after a report list emptied of its one report.
    const qsizetype pagesStart = 4 + 4 + rep.layout.title.toUtf8().size() + 2;
    QByteArray noSuchReport = QByteArray(4, '\0') + payload.mid(pagesStart);
    const QByteArray crafted[] = {hugeReports, noSuchReport, payload.left(payload.size() - 1)};
    for (const QByteArray& p : crafted) {
        EXPECT_FALSE(DecodePreparedReport(WithPayload(good, p), out, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("damaged"))) << error.toStdString();
    }
    // Random damage behind a valid checksum never crashes and never reads past the file.
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        QByteArray p = payload;
        for (int k = 0; k < 1 + round % 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            p[qsizetype(seed % uint32_t(p.size()))] = char(seed >> 24);
        }
        PreparedDocument any;
        // A refusal must say why.
        if (!DecodePreparedReport(WithPayload(good, p), any, &error)) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

namespace {

class Collect final : public PageSink {
public:
    std::vector<PreparedReportInfo> reports;
    std::vector<PreparedPage> pages;
    bool ended = false;
    bool begin(const std::vector<PreparedReportInfo>& r, QString*) override
    {
        reports = r;
        return true;
    }
    bool addPage(PreparedPage&& page, QString*) override
    {
        pages.push_back(std::move(page));
        return true;
    }
    bool end(QString*) override { return ended = true; }
};

} // namespace

// Pages handed out as they are finished are the pages of the document, the page count that a
// footer prints included; a sink that fails stops the run with its reason.
TEST(ReportLayer, PagesHandedOutOneByOneAreTheDocumentsPages)
{
    sample::PourReport rep;
    rep.sections = LongSections(120);
    const PreparedDocument doc = Prepare(rep.layout);
    ASSERT_GE(doc.pages.size(), 3u);
    Collect pages;
    QString error;
    ASSERT_TRUE(PrepareReport(rep.layout, pages, FixedClock(), &error)) << error.toStdString();
    EXPECT_TRUE(pages.ended);
    EXPECT_EQ(pages.reports, doc.reports);
    EXPECT_TRUE(pages.pages == doc.pages);
    EXPECT_TRUE(doc.pageText(0).contains(QStringLiteral("of %1").arg(doc.pages.size()))) << doc.pageText(0).toStdString();

    class Refuse final : public PageSink {
    public:
        int seen = 0;
        bool addPage(PreparedPage&&, QString* why) override
        {
            *why = QStringLiteral("The disk is full.");
            return ++seen < 2;
        }
    } refuse;
    EXPECT_FALSE(PrepareReport(rep.layout, refuse, FixedClock(), &error));
    EXPECT_EQ(error, QStringLiteral("The disk is full."));
    EXPECT_EQ(refuse.seen, 2);
}
