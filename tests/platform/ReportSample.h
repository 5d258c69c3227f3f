/*
 * Builds a sample report layout and feeds it from in-memory sections through callbacks rather than
 * a database. The master band walks sectionData over the sections, and the detail band walks
 * lineData over the current section's lines. One value callback answers every bracketed field
 * name. The detail band's before-print hook adds each line into a running total that lineData's
 * first-record hook clears, so footer figures are per section. Both datasets end when their record
 * number reaches the size of the vector they index. Fill sections, and optionally customer or
 * newPagePerSection, before the layout is run.
 */
#pragma once
// A small pour report on the report layer, shared by the layer's tests: sections of item lines
// with a column header, totals in the section footer, page header and footer variables.

#include "platform/Report.h"

#include <QString>
#include <vector>

namespace sample {

struct Line {
    QString name;
    // Pour counts for the three pour-size columns; retail and cost are money, and Return is never
    // stored but derived from them in the value callback.
    int ps1, ps2, ps3;
    double retail, cost;
};

struct Section {
    QString title;
    // When set, the section's column header, item lines and footer rule are hidden, while its
    // footer totals remain.
    bool totalsOnly = false;
    std::vector<Line> lines;
};

class PourReport {
public:
    std::vector<Section> sections;
    QString customer = QStringLiteral("Harbour Lights Bar, Pier 4");
    bool newPagePerSection = false;
    int linesWalked = 0; // detail records seen, printed or not

    report::Report layout;
    report::UserDataset sectionData, lineData;

    PourReport()
    {
        using report::Align;
        using report::BandKind;
        layout.title = QStringLiteral("Pouring Detail & Pour Cost");
        // Column stops for the layout; the number columns' x values are the same ones colX
        // returns.
        layout.columns = {0, 70, 88, 106, 124, 148, 170};

        auto& header = layout.band(BandKind::PageHeader);
        header.height = 24;
        header.text(0, 0, 80, 5, QStringLiteral("Corvane v[Version]"));
        // Starting at 40 with width 111.9 the title ends at 151.9, leaving 40 on each side of the
        // 191.9 page rule.
        header.text(40, 0, 111.9, 7, QStringLiteral("Pouring Detail & Pour Cost"), Align::Center).sized(14).bolded();
        header.text(40, 8, 111.9, 5, QStringLiteral("[CustomerName]"), Align::Center).sized(10);
        header.text(0, 15, 120, 5, QStringLiteral("Price Shift: [PriceShift]"));
        header.line(0, 22, 191.9, 22, 0.5);

        auto& master = layout.band(BandKind::MasterData);
        master.height = 11;
        master.dataset = &sectionData;
        master.text(0, 2, 191.9, 5, QStringLiteral("[ReportOptionsName]")).sized(11).bolded().wrapped();
        master.stretch = true;
        master.beforePrint = [this](report::BandContext& ctx) {
            // Record 0 is the first section, so no page break is asked for before it, only before
            // each later one.
            if (newPagePerSection && sectionData.recordNo() > 0)
                ctx.startNewPage();
            // Visibility is set again for every section, so a totals-only section does not leave
            // the bands hidden for the sections after it.
            const bool hide = current().totalsOnly;
            layout.band(BandKind::DetailHeader).visible = !hide;
            layout.band(BandKind::DetailData).visible = !hide;
            // Only the item named rule is hidden in the footer; the totals text items stay
            // visible.
            layout.band(BandKind::DetailFooter).item(QStringLiteral("rule"))->visible = !hide;
        };

        auto& columns = layout.band(BandKind::DetailHeader);
        columns.height = 11;
        columns.reprintOnNewPage = true;
        columns.text(70, 0, 54, 4.5, QStringLiteral("Pour Size"), Align::Center).bolded();
        columns.text(0, 5, 70, 4.5, QStringLiteral("Item Name")).bolded();
        const char* heads[] = {"1", "2", "3", "Retail", "Cost", "Return"};
        for (int i = 0; i < 6; ++i)
            columns.text(colX(i), 5, colW(i), 4.5, QString::fromLatin1(heads[i]), Align::Right).bolded();
        columns.line(0, 10, 191.9, 10);

        auto& detail = layout.band(BandKind::DetailData);
        detail.height = 4.5;
        detail.dataset = &lineData;
        detail.text(0, 0, 70, 4.5, QStringLiteral("[ItemName]"));
        const char* fields[] = {"[PS1]", "[PS2]", "[PS3]", "[Retail]", "[Cost]", "[Return]"};
        for (int i = 0; i < 6; ++i)
            detail.text(colX(i), 0, colW(i), 4.5, QString::fromLatin1(fields[i]), Align::Right).withDecimals(i < 3 ? -1 : 2);
        detail.beforePrint = [this](report::BandContext&) {
            // line() indexes without a bounds check, so this hook relies on lineData's end test
            // having stopped the walk before recordNo reaches the line count.
            const Line& l = line();
            ++linesWalked;
            total.ps1 += l.ps1, total.ps2 += l.ps2, total.ps3 += l.ps3;
            total.retail += l.retail, total.cost += l.cost;
        };

        auto& footer = layout.band(BandKind::DetailFooter);
        footer.height = 9;
        footer.line(0, 0.5, 191.9, 0.5).named(QStringLiteral("rule"));
        // Cost_percent uses the section totals: for the whiskies section 80.90 / 263.50 * 100
        // gives 30.70, shown with one decimal.
        footer.text(0, 1.5, 70, 4.5, QStringLiteral("Pouring Cost: [Cost_percent]%")).bolded().withDecimals(1);
        const char* totals[] = {"[PS1_total]", "[PS2_total]", "[PS3_total]", "[Retail_total]", "[Cost_total]", "[Return_total]"};
        for (int i = 0; i < 6; ++i)
            footer.text(colX(i), 1.5, colW(i), 4.5, QString::fromLatin1(totals[i]), Align::Right).bolded().withDecimals(i < 3 ? -1 : 2);

        auto& pageFooter = layout.band(BandKind::PageFooter);
        pageFooter.height = 8;
        pageFooter.line(0, 1, 191.9, 1);
        pageFooter.text(0, 2.5, 100, 4.5, QStringLiteral("Printed: [DATE] at [TIME]"));
        // 131.9 plus width 60 puts the right-aligned page count on the 191.9 right edge.
        pageFooter.text(131.9, 2.5, 60, 4.5, QStringLiteral("Page: [PAGE#] of [TOTALPAGES]"), Align::Right);

        sectionData.onCheckEof = [this] { return sectionData.recordNo() >= int(sections.size()); };
        // Clearing the total at the first line record makes footer sums per section instead of
        // running across the whole report.
        lineData.onFirst = [this] { total = Line{}; };
        lineData.onCheckEof = [this] { return lineData.recordNo() >= int(current().lines.size()); };

        layout.onGetValue = [this](const QString& name) -> QVariant {
            if (name == QLatin1String("Version"))
                return QStringLiteral("1.7 (build 9)");
            if (name == QLatin1String("CustomerName"))
                return customer;
            if (name == QLatin1String("PriceShift"))
                return QStringLiteral("Happy Hour");
            if (name == QLatin1String("ReportOptionsName"))
                return current().title;
            // Once lineData has run past its last record, the item fields read the totals instead
            // of indexing past the end of the vector.
            const bool haveLine = lineData.recordNo() < int(current().lines.size());
            const Line& l = haveLine ? line() : total;
            if (name == QLatin1String("ItemName"))
                return l.name;
            if (name == QLatin1String("PS1")) return l.ps1;
            if (name == QLatin1String("PS2")) return l.ps2;
            if (name == QLatin1String("PS3")) return l.ps3;
            if (name == QLatin1String("Retail")) return l.retail;
            if (name == QLatin1String("Cost")) return l.cost;
            if (name == QLatin1String("Return")) return l.retail - l.cost;
            if (name == QLatin1String("PS1_total")) return total.ps1;
            if (name == QLatin1String("PS2_total")) return total.ps2;
            if (name == QLatin1String("PS3_total")) return total.ps3;
            if (name == QLatin1String("Retail_total")) return total.retail;
            if (name == QLatin1String("Cost_total")) return total.cost;
            if (name == QLatin1String("Return_total")) return total.retail - total.cost;
            if (name == QLatin1String("Cost_percent"))
                return total.retail > 0 ? total.cost / total.retail * 100 : 0.0;
            // Any other name gets an empty QVariant.
            return {};
        };
    }
    // The callbacks above capture this, so a copy would keep callbacks bound to the original
    // object.
    PourReport(const PourReport&) = delete;
    PourReport& operator=(const PourReport&) = delete;

    // The six number columns right of the item name.
    static double colX(int i) { static const double x[] = {70, 88, 106, 124, 148, 170}; return x[i]; }
    // Each x plus its width is the next x (70+18=88, 124+24=148, 148+22=170), and the last ends at
    // 170+21.9=191.9, the rules' right end; i must be 0 to 5.
    static double colW(int i) { static const double w[] = {18, 18, 18, 24, 22, 21.9}; return w[i]; }

    // A document of a few sections for the tests and the printed sample.
    static std::vector<Section> SampleSections()
    {
        // The grand-total section's single line is the sum of the six lines above it, for example
        // 41+17+9+22+14+8=111 for the first pour size and 227.67 for cost.
        return {
            {QStringLiteral("Reading: 12/14/2026 Sunday 02:00 Close"), false,
             {{QStringLiteral("(A3 12) Vodka, house"), 41, 12, 3, 267.50, 58.12},
              {QStringLiteral("(A3 13) Gin \"London Dry\""), 17, 4, 0, 108.00, 21.40},
              {QStringLiteral("(A3 14) Rum, dark, 8 years"), 9, 2, 1, 74.25, 19.95},
              {QStringLiteral("(A4 1) Margarita"), 22, 0, 0, 198.00, 47.30}}},
            {QStringLiteral("Report Group: Whiskies"), false,
             {{QStringLiteral("Bourbon, small batch"), 14, 6, 2, 151.00, 44.80},
              {QStringLiteral("Scotch, single malt 12"), 8, 3, 0, 112.50, 36.10}}},
            {QStringLiteral("Grand Total"), true,
             {{QStringLiteral("(all items)"), 111, 27, 6, 911.25, 227.67}}},
        };
    }

private:
    const Section& current() const
    {
        // A record number before the first or past the last section gets this empty section, so
        // lookups see an empty title and no lines.
        static const Section none;
        const int i = sectionData.recordNo();
        return i >= 0 && i < int(sections.size()) ? sections[size_t(i)] : none;
    }
    // Precondition: lineData's record number is within the current section's lines.
    const Line& line() const { return current().lines[size_t(lineData.recordNo())]; }

    // Sums of the current section's lines, read by the *_total fields and by the item fields
    // whenever no line is current.
    Line total{};
};

} // namespace sample
