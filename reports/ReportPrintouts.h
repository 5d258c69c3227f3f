#pragma once
// The two printouts of the usage report, pouring detail and bottle usage, written on the report
// layer: their layouts, the section walk of their page datasets over ReportData, the line walk of
// their item datasets with the section totals, and the answers to their variables.
#include "platform/Report.h"
#include "reports/ReportData.h"

#include <QString>

struct SystemRecord;

class ReportPrintouts {
public:
    explicit ReportPrintouts(ReportData& data);
    ReportPrintouts(const ReportPrintouts&) = delete;
    ReportPrintouts& operator=(const ReportPrintouts&) = delete;

    // What the variables answer besides the report data.
    QString version;      // "<version> (build <build>)"
    QString customerName;
    uint8_t measurementSystem = 0;
    const SystemRecord* activeSystems = nullptr; // the PODs "Include All" covers
    int numberOfCCPs = 0;

    report::Report frReportPourDetail;
    report::Report frReportBottleUsage;
    report::UserDataset frUserDatasetPourDetailReportOptions;
    report::UserDataset frUserDatasetPourDetail;
    report::UserDataset frUserDatasetBottleUsageReportOptions;
    report::UserDataset frUserDatasetBottleUsage;
    report::CompositeReport frCompositeReport1;
    ReportLineRecord reportTotals;

    // Fills the composite with the printouts the report data's configuration asks for; with
    // neither it stays empty and does not prepare.
    void AssembleCompositeReport();
    bool Prepare(report::PreparedDocument& out, const report::PrepareOptions& options = {},
                 QString* error = nullptr);
    // The pages go to the sink as they are finished, so that a report of any length needs the
    // memory of its computation and a page.
    [[nodiscard]] bool Prepare(report::PageSink& sink, const report::PrepareOptions& options = {},
                               QString* error = nullptr);
    // What runs the report into a sink, for the outputs that take the pages as they come; the
    // options must outlive it.
    report::PageProducer Producer(const report::PrepareOptions& options);

    // The section walk (public for the tests that drive it without a layout).
    void PageFirst(bool bottleUsage);
    void PageNext(bool bottleUsage);
    bool PourDetailPageEof() const;
    bool BottleUsagePageEof() const;

    QVariant PourDetailValue(const QString& name) const;
    QVariant BottleUsageValue(const QString& name) const;

private:
    void BuildPourDetailLayout();
    void BuildBottleUsageLayout();
    void LineFirst(bool bottleUsage);
    void LineNext(bool bottleUsage);
    bool PodInUse(int system, int pod) const;
    QVariant CommonValue(const QString& name, const report::UserDataset& pages) const;
    // The line the detail band is on; an empty line when the cursor stands outside the section.
    const ReportLineRecord& CurrentLine() const;
    QString ItemName() const;

    ReportData& data_;
};

// True when any of the pouring-detail sections is chosen.
bool WantsPourDetail(const ReportConfigRecord& options);
