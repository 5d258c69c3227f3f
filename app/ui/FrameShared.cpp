// The frame's side of what several pages share: the link, the setup tab and its printouts.
#include "app/ui/MainUnit.h"
#include "platform/ui/Panel.h"

#include <QVBoxLayout>

// gateway_ and setupTab_ are dereferenced without a check: the constructor and BuildSetupTab must
// have made them before any call.
RequestGateway& TMainForm::gateway() { return *gateway_; }

SetupTab& TMainForm::setupTab() { return *setupTab_; }

PumpRoomPage& TMainForm::pumpRoomPage()
{
    if (!pumpRoomPage_)
        pumpRoomPage_ = new PumpRoomPage(Setup, setupTab().pages, workspace_, NodeColumnLink(), *this, setupTab(),
                                         nodeEditor(), setupPrintouts());
    return *pumpRoomPage_;
}

SetupPrintouts& TMainForm::setupPrintouts() { return setupPrintouts_; }

// Each hook captures this, so it reaches the window's gateway when it runs rather than when it is
// made; going offline passes 1 to SetOfflineMode.
NodeColumnHooks TMainForm::NodeColumnLink()
{
    NodeColumnHooks hooks;
    hooks.linkOpen = [this] { return gateway().LinkOpen(); };
    hooks.goOffline = [this] { gateway().SetOfflineMode(1); };
    return hooks;
}

void TMainForm::BuildSetupTab()
{
    setupTab_ = new SetupTab(Setup, *this, setupPages_);
}

// Asking for a page's panel builds that page on first use. SetupPage::Cost, and any value the
// switch does not match, falls through to the cost page.
Panel& TMainForm::FrameSetupPages::SetupPagePanel(SetupPage page)
{
    switch (page) {
    case SetupPage::CCPSystem: return *frame_.systemsPage().PanelSetupCCPSystem;
    case SetupPage::PumpRoom: return *frame_.pumpRoomPage().PanelSetupPumpRoom;
    case SetupPage::Dispensers: return *frame_.dispensersPage().PanelSetupDispensers;
    case SetupPage::Pricing: return *frame_.pricingPage().PanelSetupPricing;
    case SetupPage::Cost: break;
    }
    return *frame_.costPage().PanelSetupCost;
}

// Only the Dispensers page is laid out again when shown.
void TMainForm::FrameSetupPages::SetupPageShown(SetupPage page)
{
    if (page == SetupPage::Dispensers)
        frame_.dispensersPage().LayoutDispensersPage();
}
