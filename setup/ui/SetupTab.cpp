// The Setup tab's frame: the column of side buttons and the five panels beside it.
#include "app/ui/MainUnit.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/Panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

void TMainForm::BuildSetupTab()
{
    auto* row = new QHBoxLayout(Setup);
    row->setContentsMargins(4, 4, 4, 4);
    auto* side = new QVBoxLayout;
    row->addLayout(side, 0);
    auto addButton = [&](ColorButton*& button, const char* name, const char* caption, void (TMainForm::*click)()) {
        button = NewSideButton(name, caption, Setup);
        // The click takes the focus from the panel shown, so it is left even for its own button.
        if (click)
            connect(button, &QPushButton::clicked, this, [this, click] {
                if (LeaveFocusedPanel())
                    (this->*click)();
            });
        side->addWidget(button);
    };
    addButton(ButtonSetupCCPSystem, "ButtonSetupCCPSystem", "CCP/System", &TMainForm::ButtonSetupCCPSystemClick);
    addButton(ButtonSetupPumpRoom, "ButtonSetupPumpRoom", "Pump Room", &TMainForm::ButtonSetupPumpRoomClick);
    addButton(ButtonSetupDispensers, "ButtonSetupDispensers", "Dispensers", &TMainForm::ButtonSetupDispensersClick);
    addButton(ButtonPricingSetup, "ButtonPricingSetup", "Cost && Pricing", &TMainForm::ButtonPricingSetupClick);
    addButton(ButtonCocktails, "ButtonCocktails", "Cocktails", nullptr);
    ButtonCocktails->hide();
    side->addStretch(1);

    // The panels stay children of the tab itself: showing one hides its sibling panels.
    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    row->addLayout(pages, 1);
    PanelSetupCCPSystem = AddPanel(Setup, pages, "PanelSetupCCPSystem", &TMainForm::PanelSetupCCPSystemEnter);
    PanelSetupCCPSystem->onExit = [this] { PanelSetupCCPSystemExit(); };
    PanelSetupPumpRoom = AddPanel(Setup, pages, "PanelSetupPumpRoom", &TMainForm::PanelSetupPumpRoomEnter);
    PanelSetupDispensers = AddPanel(Setup, pages, "PanelSetupDispensers", &TMainForm::PanelSetupDispensersEnter);
    PanelSetupPricing = AddPanel(Setup, pages, "PanelSetupPricing", &TMainForm::PanelSetupPricingEnter);
    PanelSetupCost = AddPanel(Setup, pages, "PanelSetupCost", &TMainForm::PanelSetupCostEnter);

    // The node columns first: each page puts its own controls after its column.
    BuildNodeGrids();
    BuildPumpRoomPage();
    BuildSetupPagesAtStart();
    BuildDispensersPageAtStart();
}

void TMainForm::HighlightSetupNavButton(ColorButton* button)
{
    HighlightSideButton({ButtonSetupCCPSystem, ButtonSetupPumpRoom, ButtonSetupDispensers, ButtonPricingSetup,
                         ButtonCocktails},
                        button);
}

void TMainForm::ShowSetupPage(Panel* panel, ColorButton* button)
{
    if (focusedPanel == panel) {
        HighlightSetupNavButton(button);
        return;
    }
    if (!LeaveFocusedPanel())
        return;
    HighlightSetupNavButton(button);
    ShowSidePanel(panel);
}

void TMainForm::ButtonSetupCCPSystemClick() { ShowSetupPage(PanelSetupCCPSystem, ButtonSetupCCPSystem); }
void TMainForm::ButtonSetupPumpRoomClick() { ShowSetupPage(PanelSetupPumpRoom, ButtonSetupPumpRoom); }
void TMainForm::ButtonSetupDispensersClick()
{
    ShowSetupPage(PanelSetupDispensers, ButtonSetupDispensers);
    LayoutDispensersPage();
}
void TMainForm::ButtonPricingSetupClick() { ShowSetupPage(PanelSetupPricing, ButtonPricingSetup); }
