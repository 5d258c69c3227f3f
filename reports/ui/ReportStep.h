#pragma once
// What a reading run asks of the reports once its reading is stored: the report that is due, and
// whether printing, exporting or saving it failed. The reading run holds it by reference and
// knows nothing else of the report pages.
struct ReadingOutcome;

class ReportStep {
public:
    virtual ~ReportStep() = default;

    // The report step after a reading that stored something; the reading's last step follows.
    virtual bool ReportAfterReading(ReadingOutcome& outcome) = 0;
    // A print, export or save of a report step since the last reset failed, or its report type
    // did not load.
    virtual bool ReportStepFailed() const = 0;
    virtual void ResetReportStepFailed() = 0;
};
