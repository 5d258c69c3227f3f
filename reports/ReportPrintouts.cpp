/*
 * Builds the two printouts' layouts on the report layer and drives them at print time. Each report
 * has a page dataset whose records are sections and an item dataset whose records are lines, and
 * its bands ask PourDetailValue or BottleUsageValue for every bracketed variable. PageFirst copies
 * the configuration into pageOptions. PageNext then steps through readings, report groups, button
 * groups, PODs and the grand total, clearing each kind's flag in that copy once it runs out, so
 * the page dataset ends when no flag is left. For each section LineFirst zeroes reportTotals and
 * LineNext moves data_.cursor over the lines, adding each one to the totals the footer prints;
 * Prepare runs whatever AssembleCompositeReport last put in the composite.
 */
#include "reports/ReportPrintouts.h"

#include "platform/Cp1252.h"
#include "store/SystemModel.h"
#include "store/VolumeConversions.h"

using report::Align;
using report::BandKind;

namespace {

// Every band spans 0 to kWidth; the bottle-usage columns end at 160 + 31.9, the same edge.
constexpr double kWidth = 191.9; // between the margins of a Letter page

// The five kinds of section, in the order the walk tries them, by the flags that choose them.
struct SectionFlags {
    // Pointers to the configuration's flag members, indexed 0 to 4 as reading, report group,
    // button group, POD and grand total; PageNext reads and clears them through these, so one walk
    // serves both printouts.
    uint8_t ReportConfigRecord::*flag[5];
};
constexpr SectionFlags kPourDetailFlags{{&ReportConfigRecord::subtotalByReading, &ReportConfigRecord::subtotalByReportGroup,
                                         &ReportConfigRecord::subtotalByButtonGroup, &ReportConfigRecord::subtotalByPod,
                                         &ReportConfigRecord::grandTotal}};
constexpr SectionFlags kBottleUsageFlags{
    {&ReportConfigRecord::bottleUsageByReading, &ReportConfigRecord::bottleUsageByReportGroup,
     &ReportConfigRecord::bottleUsageByButtonGroup, &ReportConfigRecord::bottleUsageByPod,
     &ReportConfigRecord::bottleUsageGrandTotal}};

// The table of the pouring detail, at a size where six number columns as wide as a bold
// "-9999999.99" leave the item name room for its "(A12 256) " prefix and most names whole.
constexpr double kTableFont = 8;
constexpr double kNumberWidth = 21.3;
// 191.9 - 6 × 21.3 = 64.1 for the name, so ColX(0) = 64.1 and ColX(5) = 170.6, whose column ends
// at 191.9.
constexpr double kNameWidth = kWidth - 6 * kNumberWidth;
constexpr double ColX(int i) { return kNameWidth + i * kNumberWidth; }

// The mark of the sample reading: light, and under the figures, so that they stay readable.
constexpr uint32_t kSampleMarkColor = 0xFFD8D8D8u;

void PageHeader(report::Report& r, const QString& title, bool priceShift)
{
    auto& header = r.band(BandKind::PageHeader);
    // The taller header makes room for the price-shift line at 19; the rule sits 1.5 above the
    // band's bottom, at 25.5 or 20.5.
    header.height = priceShift ? 27 : 22;
    header.text(0, 0, 100, 4.5, QStringLiteral("Corvane v[Version]")).sized(8);
    header.text(0, 5, kWidth, 7, title, Align::Center).sized(14).bolded();
    header.text(0, 12.5, kWidth, 5, QStringLiteral("[CustomerName]"), Align::Center).sized(10);
    if (priceShift)
        header.text(0, 19, 140, 4.5, QStringLiteral("Price Shift: [PriceShift]"));
    header.line(0, header.height - 1.5, kWidth, header.height - 1.5, 0.5);
}

void PageFooterAndOverlay(report::Report& r, const ReportData& data)
{
    auto& footer = r.band(BandKind::PageFooter);
    footer.height = 8;
    footer.line(0, 1, kWidth, 1);
    footer.text(0, 2.5, 100, 4.5, QStringLiteral("Printed: [DATE] at [TIME]"));
    footer.text(kWidth - 50, 2.5, 50, 4.5, QStringLiteral("Page: [PAGE#]"), Align::Right);

    // The sample reading's pages carry a mark across them, so that nobody takes them for real.
    auto& overlay = r.band(BandKind::Overlay);
    overlay.height = 30;
    overlay.behind = true;
    overlay.text(0, 110, kWidth, 30, QStringLiteral("SAMPLE DATA"), Align::Center).sized(60).bolded().coloured(kSampleMarkColor);
    // Decided as the overlay prints, from the report data the layout was built over, so one layout
    // marks only runs whose data has sampleData set.
    overlay.beforePrint = [&data](report::BandContext& ctx) { ctx.band.visible = data.sampleData != 0; };
}

// A section's title: it goes to the next page with the section's first lines rather than end
// a page, and comes again on every page the section goes on to.
report::Band& SectionTitle(report::Report& r, report::UserDataset& sections)
{
    auto& master = r.band(BandKind::MasterData);
    master.height = 12;
    master.stretch = true;
    master.keepWithNext = true;
    master.reprintOnNewPage = true;
    // Each record of the page dataset is one section of the walk, so this band prints once per
    // section.
    master.dataset = &sections;
    master.text(0, 2, kWidth, 9, QStringLiteral("[ReportOptionsName]")).sized(10).bolded().wrapped();
    return master;
}

} // namespace

bool WantsPourDetail(const ReportConfigRecord& o)
{
    // The same five flags as kPourDetailFlags; PourDetailPageEof applies this to pageOptions,
    // whose flags the walk clears one by one, so it turns true once every section kind has run
    // out.
    return o.subtotalByReading || o.subtotalByButtonGroup || o.subtotalByReportGroup || o.subtotalByPod || o.grandTotal;
}

ReportPrintouts::ReportPrintouts(ReportData& data) : data_(data)
{
    // The callbacks set up here capture this, so the object has to stay where it is while its
    // reports prepare.
    BuildPourDetailLayout();
    BuildBottleUsageLayout();
}

void ReportPrintouts::BuildPourDetailLayout()
{
    report::Report& r = frReportPourDetail;
    r.title = QStringLiteral("Pouring Detail & Pour Cost");
    // Column stops at 0 and at each number column's left edge: 0, 64.1, 85.4, and so on up to
    // 170.6.
    r.columns = {0};
    for (int i = 0; i < 6; ++i)
        r.columns.push_back(ColX(i));
    PageHeader(r, r.title, true);

    auto& master = SectionTitle(r, frUserDatasetPourDetailReportOptions);
    // Runs before each section title. NewPage is 1 only from the second section on, when the
    // configuration asks for a page per section; TotalsOnly follows the current section kind's
    // show-items flag.
    master.beforePrint = [this](report::BandContext& ctx) {
        if (PourDetailValue(QStringLiteral("NewPage")).toInt() > 0)
            ctx.startNewPage();
        // Totals only: the figures keep their column headings; the names, lines and their rule go.
        const bool hide = PourDetailValue(QStringLiteral("TotalsOnly")).toInt() > 0;
        // Visibility is set for every section, not only to hide, so a section that shows items
        // after a totals-only one gets them back.
        frReportPourDetail.band(BandKind::DetailHeader).item(QStringLiteral("itemName"))->visible = !hide;
        frReportPourDetail.band(BandKind::DetailData).visible = !hide;
        frReportPourDetail.band(BandKind::DetailFooter).item(QStringLiteral("rule"))->visible = !hide;
    };

    auto& columns = r.band(BandKind::DetailHeader);
    columns.height = 10;
    columns.reprintOnNewPage = true;
    // One heading spans the three pour-count columns (3 × 21.3 = 63.9 wide) above their 1, 2, 3
    // headings on the second row.
    columns.text(ColX(0), 0, 3 * kNumberWidth, 4.5, QStringLiteral("Pour Size"), Align::Center).sized(kTableFont).bolded();
    columns.text(0, 4.5, kNameWidth, 4.5, QStringLiteral("Item Name")).sized(kTableFont).bolded().named(QStringLiteral("itemName"));
    const char* heads[] = {"1", "2", "3", "Retail", "Cost", "Return"};
    for (int i = 0; i < 6; ++i)
        columns.text(ColX(i), 4.5, kNumberWidth, 4.5, QString::fromLatin1(heads[i]), Align::Right).sized(kTableFont).bolded();
    columns.line(0, 9.2, kWidth, 9.2);

    auto& detail = r.band(BandKind::DetailData);
    detail.height = 4;
    detail.dataset = &frUserDatasetPourDetail;
    detail.text(0, 0, kNameWidth, 4, QStringLiteral("[ItemName]")).sized(kTableFont);
    const char* fields[] = {"[PS1]", "[PS2]", "[PS3]", "[Retail]", "[Cost]", "[Return]"};
    for (int i = 0; i < 6; ++i)
        detail.text(ColX(i), 0, kNumberWidth, 4, QString::fromLatin1(fields[i]), Align::Right)
            .sized(kTableFont)
            .withDecimals(i < 3 ? 0 : 2);

    auto& footer = r.band(BandKind::DetailFooter);
    footer.height = 8.5;
    footer.line(0, 0.5, kWidth, 0.5).named(QStringLiteral("rule"));
    // Cost as a share of retail over the section: cost 250 on sales 1000 gives 25.00%; zero sales
    // print 0.
    footer.text(0, 1.5, kNameWidth, 4.5, QStringLiteral("Pouring Cost: [Cost_percent]%")).sized(kTableFont).bolded().withDecimals(2);
    const char* totals[] = {"[PS1_total]", "[PS2_total]", "[PS3_total]", "[Retail_total]", "[Cost_total]", "[Return_total]"};
    for (int i = 0; i < 6; ++i)
        footer.text(ColX(i), 1.5, kNumberWidth, 4.5, QString::fromLatin1(totals[i]), Align::Right)
            .sized(kTableFont)
            .bolded()
            .withDecimals(i < 3 ? 0 : 2);

    PageFooterAndOverlay(r, data_);

    // The page dataset walks sections with the pour-detail flags; the item dataset walks the lines
    // of each and ends when LineNext leaves cursor at -1.
    frUserDatasetPourDetailReportOptions.onFirst = [this] { PageFirst(false); };
    frUserDatasetPourDetailReportOptions.onNext = [this] { PageNext(false); };
    frUserDatasetPourDetailReportOptions.onCheckEof = [this] { return PourDetailPageEof(); };
    frUserDatasetPourDetail.onFirst = [this] { LineFirst(false); };
    frUserDatasetPourDetail.onNext = [this] { LineNext(false); };
    frUserDatasetPourDetail.onCheckEof = [this] { return data_.cursor < 0; };
    r.onGetValue = [this](const QString& name) { return PourDetailValue(name); };
    // Once per document, the price shift printed in the header is taken from the first reading's
    // setup; with no readings it is empty.
    r.onBeginDoc = [this] {
        data_.sectionPriceShift = data_.readings.empty() ? std::string()
                                                         : std::string(data_.readings.front()->header.setup.PriceShiftName());
    };
}

void ReportPrintouts::BuildBottleUsageLayout()
{
    report::Report& r = frReportBottleUsage;
    r.title = QStringLiteral("Bottle Usage Information");
    // Column stops at 0, 90, 125 and 160; the last column is 31.9 wide so that it ends at kWidth.
    r.columns = {0, 90, 125, 160};
    PageHeader(r, r.title, false);

    auto& master = SectionTitle(r, frUserDatasetBottleUsageReportOptions);
    // Only the page break is decided here: bottle usage has no totals-only mode, so its heading,
    // lines and rule always print.
    master.beforePrint = [this](report::BandContext& ctx) {
        if (BottleUsageValue(QStringLiteral("NewPage")).toInt() > 0)
            ctx.startNewPage();
    };

    auto& columns = r.band(BandKind::DetailHeader);
    columns.height = 6;
    columns.reprintOnNewPage = true;
    columns.text(0, 0, 90, 4.5, QStringLiteral("Item Name")).bolded();
    columns.text(90, 0, 32, 4.5, QStringLiteral("Ounces Used"), Align::Right).bolded();
    columns.text(125, 0, 32, 4.5, QStringLiteral("Size (ml)"), Align::Right).bolded();
    columns.text(160, 0, 31.9, 4.5, QStringLiteral("Units Used"), Align::Right).bolded();
    columns.line(0, 5, kWidth, 5);

    auto& detail = r.band(BandKind::DetailData);
    detail.height = 4.5;
    detail.dataset = &frUserDatasetBottleUsage;
    detail.text(0, 0, 90, 4.5, QStringLiteral("[ItemName]"));
    detail.text(90, 0, 32, 4.5, QStringLiteral("[Ounces]"), Align::Right).withDecimals(2);
    detail.text(125, 0, 32, 4.5, QStringLiteral("[Size]"), Align::Right).withDecimals(0);
    detail.text(160, 0, 31.9, 4.5, QStringLiteral("[Units]"), Align::Right).withDecimals(2);

    auto& footer = r.band(BandKind::DetailFooter);
    footer.height = 9;
    footer.line(0, 0.5, kWidth, 0.5);
    // The footer totals ounces only, from reportTotals.usage.
    footer.text(0, 1.5, 90, 4.5, QStringLiteral("Total Ounces Dispensed")).bolded();
    footer.text(90, 1.5, 32, 4.5, QStringLiteral("[Ounces_total]"), Align::Right).bolded().withDecimals(2);

    PageFooterAndOverlay(r, data_);

    frUserDatasetBottleUsageReportOptions.onFirst = [this] { PageFirst(true); };
    frUserDatasetBottleUsageReportOptions.onNext = [this] { PageNext(true); };
    frUserDatasetBottleUsageReportOptions.onCheckEof = [this] { return BottleUsagePageEof(); };
    frUserDatasetBottleUsage.onFirst = [this] { LineFirst(true); };
    frUserDatasetBottleUsage.onNext = [this] { LineNext(true); };
    frUserDatasetBottleUsage.onCheckEof = [this] { return data_.cursor < 0; };
    r.onGetValue = [this](const QString& name) { return BottleUsageValue(name); };
}

void ReportPrintouts::AssembleCompositeReport()
{
    // Cleared first so that a changed configuration leaves no earlier report in; pour detail, when
    // wanted, comes before bottle usage.
    frCompositeReport1.reports.clear();
    if (WantsPourDetail(data_.options))
        frCompositeReport1.reports.push_back(&frReportPourDetail);
    if (data_.options.bottleUsage)
        frCompositeReport1.reports.push_back(&frReportBottleUsage);
}

bool ReportPrintouts::Prepare(report::PreparedDocument& out, const report::PrepareOptions& options, QString* error)
{
    // The document is reset before preparing, so nothing from an earlier run stays in it.
    out = {};
    return frCompositeReport1.prepare(out, options, error);
}

bool ReportPrintouts::Prepare(report::PageSink& sink, const report::PrepareOptions& options, QString* error)
{
    return frCompositeReport1.prepare(sink, options, error);
}

report::PageProducer ReportPrintouts::Producer(const report::PrepareOptions& options)
{
    // Captures this as well as the options, so the ReportPrintouts must also outlive the producer.
    return [this, &options](report::PageSink& sink, QString* error) { return Prepare(sink, options, error); };
}

// ---- The section walk ------------------------------------------------------------------------

void ReportPrintouts::PageFirst(bool bottleUsage)
{
    ReportData& d = data_;
    // The walk clears flags as kinds run out; working on a copy leaves data_.options, which the
    // variables still read, as configured, and lets the next report start from the full set.
    d.pageOptions = d.options;
    // Counters start at 0 so that the first PageNext moves each to its first value, 1.
    d.currentReading = d.currentSystem = d.currentPod = d.currentButtonGroup = 0;
    d.currentReportGroupSlot = d.grandTotalStep = 0;
    d.sectionType = 0;
    // Positions the page dataset on its first section, or clears every flag if there is none.
    PageNext(bottleUsage);
}

bool ReportPrintouts::PodInUse(int system, int pod) const
{
    ReportData& d = data_;
    // A POD chosen by hand counts even where the system table has no POD there.
    if (d.pageOptions.PodSelected(system, pod))
        return true;
    // Only "Include All" is bounded by the systems in use: chosen PODs count wherever they are.
    return d.pageOptions.includeAllGroups && activeSystems && system <= numberOfCCPs && system <= kMaxSystems
           && activeSystems[system - 1].nodeSlots[pod - 1].type == kNodePod;
}

void ReportPrintouts::PageNext(bool bottleUsage)
{
    ReportData& d = data_;
    ReportConfigRecord& o = d.pageOptions;
    const SectionFlags& f = bottleUsage ? kBottleUsageFlags : kPourDetailFlags;

    // Readings 1..readings.size(): with two readings the calls give reading 1, then reading 2, and
    // the third clears the flag and goes on to report groups in the same call.
    if (o.*f.flag[0]) {
        ++d.currentReading;
        if (d.currentReading <= int(d.readings.size())) {
            d.PrepareSection(sectionReading);
            return;
        }
        o.*f.flag[0] = 0;
    }
    if (o.*f.flag[1]) {
        // reportGroupIndex[0] holds the number of slots and slots 1..count hold group numbers; a
        // slot past the vector's end reads as 0. With {3, 5, 0, 7}, slot 1 gives group 5, slot 2
        // is skipped, slot 3 gives group 7, and the next call ends the kind.
        const int count = d.reportGroupIndex.empty() ? 0 : d.reportGroupIndex[0];
        auto slotGroup = [&d](int slot) {
            return size_t(slot) < d.reportGroupIndex.size() ? d.reportGroupIndex[size_t(slot)] : 0;
        };
        ++d.currentReportGroupSlot;
        while (d.currentReportGroupSlot <= count && slotGroup(d.currentReportGroupSlot) < 1)
            ++d.currentReportGroupSlot;
        if (d.currentReportGroupSlot > count) {
            d.currentReportGroupSlot = 0;
            d.currentReportGroup = 0;
            o.*f.flag[1] = 0;
        } else {
            d.currentReportGroup = slotGroup(d.currentReportGroupSlot);
            d.PrepareSection(sectionReportGroup);
            return;
        }
    }
    if (o.*f.flag[2]) {
        ++d.currentButtonGroup;
        // Button groups 1..Count() of the selection; with none selected the flag is cleared on the
        // first call.
        if (d.currentButtonGroup > d.selectedButtonGroups.Count()) {
            d.currentButtonGroup = 0;
            o.*f.flag[2] = 0;
        } else {
            d.PrepareSection(sectionButtonGroup);
            return;
        }
    }
    if (o.*f.flag[3]) {
        ++d.currentPod;
        // currentSystem is 0 only on entering this kind, which starts at system 1, POD 1;
        // otherwise the search resumes one POD past the last section, rolling to the next system
        // after kWorkingNodes.
        if (d.currentPod > kWorkingNodes || d.currentSystem == 0) {
            ++d.currentSystem;
            d.currentPod = 1;
        }
        // The POD is reset to 1 only when the system advances, so the first pass resumes
        // mid-system where the last section left off.
        for (; d.currentSystem <= kMaxSystems; ++d.currentSystem, d.currentPod = 1)
            for (; d.currentPod <= kWorkingNodes; ++d.currentPod)
                if (PodInUse(d.currentSystem, d.currentPod)) {
                    d.PrepareSection(sectionPod);
                    return;
                }
        d.currentSystem = d.currentPod = 0;
        o.*f.flag[3] = 0;
    }
    if (o.*f.flag[4]) {
        // Exactly one grand-total section: step 0 prints it, and the next call clears the flag.
        if (d.grandTotalStep == 0) {
            d.grandTotalStep = 1;
            d.PrepareSection(sectionGrandTotal);
            return;
        }
        d.grandTotalStep = 0;
        o.*f.flag[4] = 0;
    }
    // For bottle usage the end is marked by clearing bottleUsage, which BottleUsagePageEof reads;
    // for pour detail the five cleared flags already end it.
    if (bottleUsage)
        o.bottleUsage = 0;
}

bool ReportPrintouts::PourDetailPageEof() const { return !WantsPourDetail(data_.pageOptions); }
bool ReportPrintouts::BottleUsagePageEof() const { return !data_.pageOptions.bottleUsage; }

void ReportPrintouts::LineFirst(bool bottleUsage)
{
    // Totals are per section: the item dataset restarts for each section, and each LineNext adds
    // the line it lands on.
    reportTotals = ReportLineRecord{};
    data_.cursor = -1;
    LineNext(bottleUsage);
}

void ReportPrintouts::LineNext(bool bottleUsage)
{
    ReportData& d = data_;
    const int n = int(d.lines.size());
    int c = d.cursor < 0 ? 0 : d.cursor + 1;
    if (bottleUsage)
        while (c < n && !(d.lines[size_t(c)].item.bottleSize > 0))
            ++c;
    if (c >= n) {
        // -1 is the item dataset's end, which its onCheckEof tests.
        d.cursor = -1;
        return;
    }
    d.cursor = c;
    const ReportLineRecord& line = d.lines[size_t(c)];
    if (bottleUsage) {
        reportTotals.usage += line.usage;
    } else {
        for (int i = 0; i < 3; ++i)
            reportTotals.item.pours[i] += line.item.pours[i];
        reportTotals.sales += line.sales;
        reportTotals.cost += line.cost;
    }
}

// ---- Variables -----------------------------------------------------------------------------

QString ReportPrintouts::ItemName() const
{
    const ReportData& d = data_;
    if (d.cursor < 0 || d.cursor >= int(d.lines.size()))
        return {};
    const ReportItemRecord& it = d.lines[size_t(d.cursor)].item;
    // Name ids are 1-based in the item record and 0-based in the name table.
    const QString name = FromCp1252(d.itemNames.GetName(int(it.itemNameId) - 1));
    if (d.options.sortBy != sortByButton)
        return name;
    // Sorted by button, the name is prefixed with the system letter, POD and button, with button 0
    // shown as 256: system 2, POD 3, button 0 gives "(B3 256) ".
    const int button = it.button == 0 ? 256 : it.button;
    return QStringLiteral("(%1%2 %3) ").arg(QChar(char16_t('A' + it.system - 1))).arg(it.pod).arg(button) + name;
}

QVariant ReportPrintouts::CommonValue(const QString& name, const report::UserDataset& pages) const
{
    const ReportData& d = data_;
    if (name == QLatin1String("NewPage"))
        return d.options.newPage && pages.recordNo() > 0 ? 1 : 0;
    if (name == QLatin1String("ReportOptionsName"))
        return FromCp1252(d.sectionTitle);
    if (name == QLatin1String("SampleData"))
        return d.sampleData != 0;
    if (name == QLatin1String("Version"))
        return version;
    if (name == QLatin1String("CustomerName"))
        return customerName;
    if (name == QLatin1String("ItemName"))
        return ItemName();
    // An invalid value tells the callers to try their own names.
    return {};
}

const ReportLineRecord& ReportPrintouts::CurrentLine() const
{
    // Outside the lines every field reads as zero, so detail variables asked after the walk print
    // 0.
    static const ReportLineRecord none{};
    const ReportData& d = data_;
    return d.cursor >= 0 && d.cursor < int(d.lines.size()) ? d.lines[size_t(d.cursor)] : none;
}

QVariant ReportPrintouts::PourDetailValue(const QString& name) const
{
    QVariant common = CommonValue(name, frUserDatasetPourDetailReportOptions);
    if (common.isValid())
        return common;
    const ReportData& d = data_;
    const ReportLineRecord& l = CurrentLine();
    const ReportLineRecord& t = reportTotals;
    // A section of an unknown type shows its items.
    if (name == QLatin1String("TotalsOnly")) {
        const ReportConfigRecord& o = d.options;
        uint8_t show = 1;
        switch (d.sectionType) {
        case sectionReading: show = o.readingShowItems; break;
        case sectionReportGroup: show = o.reportGroupShowItems; break;
        case sectionButtonGroup: show = o.buttonGroupShowItems; break;
        case sectionPod: show = o.podShowItems; break;
        case sectionGrandTotal: show = o.grandTotalShowItems; break;
        default: break;
        }
        return show ? 0 : 1;
    }
    if (name == QLatin1String("PS1")) return qlonglong(l.item.pours[0]);
    if (name == QLatin1String("PS2")) return qlonglong(l.item.pours[1]);
    if (name == QLatin1String("PS3")) return qlonglong(l.item.pours[2]);
    if (name == QLatin1String("Retail")) return double(l.sales);
    if (name == QLatin1String("Cost")) return double(l.cost);
    // Return is retail less cost: sales 12.50 and cost 3.00 give 9.50.
    if (name == QLatin1String("Return")) return double(l.sales) - double(l.cost);
    if (name == QLatin1String("Cost_percent"))
        return t.sales > 0 ? double(t.cost) / double(t.sales) * 100.0 : 0.0;
    if (name == QLatin1String("PS1_total")) return qlonglong(t.item.pours[0]);
    if (name == QLatin1String("PS2_total")) return qlonglong(t.item.pours[1]);
    if (name == QLatin1String("PS3_total")) return qlonglong(t.item.pours[2]);
    if (name == QLatin1String("Retail_total")) return double(t.sales);
    if (name == QLatin1String("Cost_total")) return double(t.cost);
    if (name == QLatin1String("Return_total")) return double(t.sales) - double(t.cost);
    if (name == QLatin1String("PriceShift")) return FromCp1252(d.sectionPriceShift);
    return {};
}

QVariant ReportPrintouts::BottleUsageValue(const QString& name) const
{
    QVariant common = CommonValue(name, frUserDatasetBottleUsageReportOptions);
    if (common.isValid())
        return common;
    const ReportLineRecord& l = CurrentLine();
    if (name == QLatin1String("Ounces"))
        return MillilitresToOunces(double(l.usage), measurementSystem);
    if (name == QLatin1String("Size"))
        return double(l.item.bottleSize);
    // Bottles used: 1500 ml used from a 750 ml bottle gives 2.00; a zero size gives 0 rather than
    // a division.
    if (name == QLatin1String("Units"))
        return l.item.bottleSize > 0 ? double(l.usage) / double(l.item.bottleSize) : 0.0;
    if (name == QLatin1String("Ounces_total"))
        return MillilitresToOunces(double(reportTotals.usage), measurementSystem);
    return {};
}
