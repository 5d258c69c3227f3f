// The loop of the Online page's commands over the chosen PODs of several systems.
#include "link/ui/OnlineBulkRunner.h"

#include "link/ui/RequestGateway.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "store/Workspace.h"

#include <optional>

namespace {

// Adapts the gateway, the workspace tables and the navigator to the calls RunBulkLoop makes. It
// holds references only, so it must not outlive those three; here it lives on the stack of
// RunOnlineBulkLoop.
class BulkHost : public BulkLoopHost {
public:
    BulkHost(Workspace& workspace, RequestGateway& gateway, Navigator& nav)
        : workspace_(workspace), gateway_(gateway), nav_(nav)
    {
    }
    void CloseCommLink() override { gateway_.CloseCommLink(); }
    int OpenCommLink(int32_t port, int32_t baudRate) override { return gateway_.OpenCommLink(port, baudRate); }
    bool LinkUp() override
    {
        // The setup connect error is hidden before the wait, so a failure left from an earlier
        // attempt is not shown while this system's link comes up.
        gateway_.HideSetupConnectError();
        return gateway_.WaitForLinkReady();
    }
    int32_t RunCommOperation(int32_t system, int32_t node, int32_t first, int32_t count, uint32_t ops) override
    {
        // The two trailing arguments are always passed as 0 and null for bulk steps.
        return gateway_.RunCommOperation(system, node, first, count, ops, 0, nullptr);
    }
    int LoadSystemNodeArrays(int system) override { return workspace_.tables.LoadSystemNodeArrays(system); }
    void ShowStatusText(const QString& text) override { nav_.SetStatusPanelText(1, text); }
    // Reports only a "Go To Setup" asked for while the loop runs, because RunOnlineBulkLoop clears
    // the flag before starting.
    bool KeepLinkClosed() override { return workspace_.model.goToSystemSetup; }

private:
    Workspace& workspace_;
    RequestGateway& gateway_;
    Navigator& nav_;
};

} // namespace

OnlineBulkRunner::OnlineBulkRunner(Workspace& workspace, RequestGateway& gateway, Navigator& nav,
                                   std::function<void()> loopEnded)
    : workspace_(workspace), gateway_(gateway), nav_(nav), loopEnded_(std::move(loopEnded))
{
}

BulkLoopReport OnlineBulkRunner::RunOnlineBulkLoop(const NodeSelection& selection, const BulkLoopOptions& options,
                                                   const BulkPodStep& perPod, const std::function<void()>& closingSteps,
                                                   const QString& caption, const QString& heading)
{
    SystemModel& model = workspace_.model;
    // A close asked for meanwhile is carried out once the current system's link is back.
    ModalOperation modal(&nav_);
    // An earlier request is saved and cleared, so during the loop the flag shows only requests
    // made while it runs.
    const bool setupAskedBefore = model.goToSystemSetup;
    model.goToSystemSetup = false;
    // While this is true, the per-POD buttons in OnlineDataViews return without doing anything.
    onlineBulkRunning = true;
    // Held in an optional so the batch can be ended by reset() before loopEnded_ and the message
    // box, not at the end of the scope.
    std::optional<RequestGateway::Batch> batch(std::in_place, gateway_);
    BulkHost host(workspace_, gateway_, nav_);
    const BulkLoopReport report =
        RunBulkLoop(model, workspace_.tables, host, selection, options, perPod, closingSteps);
    batch.reset();
    onlineBulkRunning = false;
    if (loopEnded_)
        loopEnded_();
    const QString summary = BulkLoopSummaryText(report, heading);
    if (!summary.isEmpty())
        ShowMessageBox(summary, caption, MessageButtons::Ok, MessageIcon::Warning);
    // A request made during the loop is carried out now. Otherwise the saved value is put back, so
    // a request made before the loop is not lost.
    if (model.goToSystemSetup)
        gateway_.GoToSystemSetup();
    else
        model.goToSystemSetup = setupAskedBefore;
    return report;
}
