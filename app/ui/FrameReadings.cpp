// The frame's side of the readings: the reading panels of the Reports tab, the reading run and
// its scheduling, each made when first used.
#include "app/ui/MainUnit.h"

#include "reports/ui/ReadingRunner.h"
#include "reports/ui/ReadingScheduler.h"
#include "reports/ui/ReadingSetupPage.h"
#include "reports/ui/ReportStep.h"
#include "reports/ui/SchedulePage.h"
#include "reports/ui/TakeReadingPage.h"

namespace {
// The report step of the window's own report code, until that code is apart from the window.
class FrameReportStep : public ReportStep {
public:
    explicit FrameReportStep(TMainForm& frame) : frame_(frame) {}
    bool ReportAfterReading(ReadingOutcome& outcome) override { return frame_.ReportAfterReading(outcome); }
    bool ReportStepFailed() const override { return frame_.reportStepFailed; }
    void ResetReportStepFailed() override { frame_.reportStepFailed = false; }

private:
    TMainForm& frame_;
};
} // namespace

// Every reading panel is built when first shown.
void TMainForm::BuildReadingPagesAtStart() {}

TakeReadingPage& TMainForm::takeReadingPage()
{
    if (!takeReadingPage_)
        takeReadingPage_ = new TakeReadingPage(Reports, ReportsPages, workspace_, *this, readingRunner());
    return *takeReadingPage_;
}

ReadingSetupPage& TMainForm::readingSetupPage()
{
    if (!readingSetupPage_)
        readingSetupPage_ =
            new ReadingSetupPage(Reports, ReportsPages, workspace_, *this, readingScheduler(), readingRunner());
    return *readingSetupPage_;
}

SchedulePage& TMainForm::schedulePage()
{
    if (!schedulePage_)
        schedulePage_ = new SchedulePage(Reports, ReportsPages, workspace_, *this, readingScheduler(), readingRunner());
    return *schedulePage_;
}

ReadingRunner& TMainForm::readingRunner()
{
    if (!readingRunner_) {
        frameReportStep_ = std::make_unique<FrameReportStep>(*this);
        readingRunner_ = std::make_unique<ReadingRunner>(workspace_, gateway(), *this, *frameReportStep_);
    }
    return *readingRunner_;
}

ReadingScheduler& TMainForm::readingScheduler()
{
    if (!readingScheduler_)
        readingScheduler_ = std::make_unique<ReadingScheduler>(workspace_);
    return *readingScheduler_;
}

QString TMainForm::ReadingSetupPath(const QString& name) const { return ::ReadingSetupPath(workspace_.dataDir, name); }
