// Taking a reading: the run over the request gateway, its report step and the word it ends with.
#include "reports/ui/ReadingRunner.h"

#include "link/OnlineBulk.h"
#include "link/ui/RequestGateway.h"
#include "platform/DateTime.h"
#include "platform/Startup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "reports/ui/ReportStep.h"
#include "store/Workspace.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Binds the callbacks TakeReadingRun makes to the gateway, navigator and report step; it holds
// references only and lives on TakeReading's stack for one run.
class MainReadingHost : public ReadingHost {
public:
    MainReadingHost(RequestGateway& gateway, Navigator& nav, ::ReportStep& reportStep, QStringList& earlierLines)
        : gateway_(gateway), nav_(nav), reportStep_(reportStep), earlierLines_(earlierLines)
    {
    }
    TDateTime Now() override { return NowDateTime(); }
    int OpenCommLink(int32_t port, int32_t baudRate) override { return gateway_.OpenCommLink(port, baudRate); }
    QString LinkOpenCause() override { return gateway_.PortOpenCause(); }
    void CloseCommLink() override { gateway_.CloseCommLink(); }
    void LinkReady() override
    {
        // OpenCommLink has waited for the worker's ready flag already.
        gateway_.HideSetupConnectError();
    }
    int RunCommOperation(int32_t system, int32_t node, int32_t firstRecord, int32_t recordCount, uint32_t ops) override
    {
        // The last two gateway arguments are always 0 and null here.
        return gateway_.RunCommOperation(system, node, firstRecord, recordCount, ops, 0, nullptr);
    }
    void ShowBox(const QString& text, const QString& caption, bool warning) override
    {
        ShowMessageBox(text, caption, MessageButtons::Ok, warning ? MessageIcon::Warning : MessageIcon::None);
    }
    void ReportStep(ReadingOutcome& outcome) override { reportStep_.ReportAfterReading(outcome); }
    void ReadingTaken() override { nav_.ShowDataFileInformation(); }
    // std::exchange hands the earlier lines over and empties the runner's list, so they go into
    // one reading's log only.
    QStringList EarlierLogLines() override { return std::exchange(earlierLines_, {}); }

private:
    RequestGateway& gateway_;
    Navigator& nav_;
    ::ReportStep& reportStep_;
    QStringList& earlierLines_;
};

} // namespace

ReadingRunner::ReadingRunner(Workspace& workspace, RequestGateway& gateway, Navigator& nav, ReportStep& reportStep)
    : workspace_(workspace), gateway_(gateway), nav_(nav), reportStep_(reportStep)
{
}

int ReadingRunner::TakeReading(const QString& name, bool silent)
{
    // Held for the whole call, so the operation stays modal until the result is returned.
    ModalOperation modal(&nav_);
    // A link that fails meanwhile opens the systems panel once the reading is over, below.
    std::optional<RequestGateway::Batch> batch(std::in_place, gateway_);
    // While quiet lives, until return, message boxes are suppressed for a silent run.
    std::unique_ptr<SuppressMessageBoxes> quiet;
    if (silent)
        quiet = std::make_unique<SuppressMessageBoxes>();
    MainReadingHost host(gateway_, nav_, reportStep_, earlierLogLines);
    SystemModel& model = workspace_.model;
    // Taken before the run so that only a setup request raised during this reading leads to
    // GoToSystemSetup below.
    const bool setupAsked = model.goToSystemSetup;
    // Cleared first, so a report failure from an earlier reading does not count against this one.
    reportStep_.ResetReportStepFailed();
    int result = TakeReadingRun(model, workspace_.tables, workspace_.dataDir, host, readingWork, name, silent);
    // Success needs a complete reading and no failure in saving to disk, resetting tallies,
    // logging or the report step.
    lastReadingSucceeded = result == readingComplete && !readingWork.notOnDisk && !readingWork.resetFailed &&
                           !readingWork.logFailed && !reportStep_.ReportStepFailed();
    // The gateway batch ends here, before the completion message and any jump to system setup.
    batch.reset();
    if (!silent && result == readingComplete && readingWork.anyRead) {
        // Each nonzero byte of nodeRead counts as one POD read; for example, 3 PODs read in system
        // A and 2 in B give 5.
        int pods = 0;
        for (const auto& system : readingWork.nodeRead)
            pods += int(std::count_if(std::begin(system), std::end(system), [](uint8_t read) { return read != 0; }));
        nav_.TellOperationDone("Reading \"" + name + "\" taken: the tallies of " + PodCountText(pods) + " stored.");
    }
    // A command-line run never jumps to the setup page.
    if (model.goToSystemSetup && !setupAsked && !commandLineRun)
        gateway_.GoToSystemSetup();
    return result;
}
