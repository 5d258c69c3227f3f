// The frame's side of what several pages share: the link, the setup tab and its printouts.
#include "app/ui/MainUnit.h"
#include "platform/ui/Panel.h"

#include <QVBoxLayout>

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

NodeColumnHooks TMainForm::NodeColumnLink()
{
    NodeColumnHooks hooks;
    hooks.linkOpen = [this] { return gateway().LinkOpen(); };
    hooks.goOffline = [this] { gateway().SetOfflineMode(1); };
    return hooks;
}

std::unique_ptr<NodeColumn> TMainForm::MakeNodeColumn(NodeGridKind kind, Panel* panel, void (TMainForm::*enter)())
{
    NodeColumnHooks hooks = NodeColumnLink();
    hooks.enterPage = [this, enter] { (this->*enter)(); };
    return std::make_unique<NodeColumn>(kind, panel, workspace_, *this, std::move(hooks));
}

NodeColumn& TMainForm::NodeColumnOf(NodeGridKind page) const
{
    return page == NodeGridKind::Cost ? *costNodes_ : *pricingNodes_;
}

void TMainForm::BuildSetupTab()
{
    setupTab_ = new SetupTab(Setup, *this, *setupPages_);
    QVBoxLayout* pages = setupTab_->pages;
    PanelSetupCCPSystem = AddPanel(Setup, pages, "PanelSetupCCPSystem", &TMainForm::PanelSetupCCPSystemEnter);
    PanelSetupCCPSystem->onExit = [this] { PanelSetupCCPSystemExit(); };
    PanelSetupPricing = AddPanel(Setup, pages, "PanelSetupPricing", &TMainForm::PanelSetupPricingEnter);
    PanelSetupCost = AddPanel(Setup, pages, "PanelSetupCost", &TMainForm::PanelSetupCostEnter);
    BuildSetupPagesAtStart();
}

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

void TMainForm::FrameSetupPages::SetupPageShown(SetupPage page)
{
    if (page == SetupPage::Dispensers)
        frame_.dispensersPage().LayoutDispensersPage();
}
