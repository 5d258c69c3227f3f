// The frame's side of the readings: the reading panels of the Reports tab, the reading run and
// its scheduling, each made when first used.
#include "app/ui/MainUnit.h"

#include "reports/ui/ReadingRunner.h"
#include "reports/ui/ReadingScheduler.h"
#include "reports/ui/ReadingSetupPage.h"
#include "reports/ui/SchedulePage.h"
#include "reports/ui/TakeReadingPage.h"

// Each getter builds its object on first call and returns the same one afterwards. Building this
// page first asks readingRunner(), so the runner exists before the page that drives it.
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

// This page and the reading setup page share the one scheduler and runner these getters hold.
SchedulePage& TMainForm::schedulePage()
{
    if (!schedulePage_)
        schedulePage_ = new SchedulePage(Reports, ReportsPages, workspace_, *this, readingScheduler(), readingRunner());
    return *schedulePage_;
}

// The runner needs reportStep(), so its first call also builds the reports state; the runner and
// scheduler are owned through unique_ptr, unlike the pages.
ReadingRunner& TMainForm::readingRunner()
{
    if (!readingRunner_)
        readingRunner_ = std::make_unique<ReadingRunner>(workspace_, gateway(), *this, reportStep());
    return *readingRunner_;
}

ReadingScheduler& TMainForm::readingScheduler()
{
    if (!readingScheduler_)
        readingScheduler_ = std::make_unique<ReadingScheduler>(workspace_);
    return *readingScheduler_;
}
