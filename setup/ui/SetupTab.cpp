// The Setup tab's frame: the column of side buttons and the five panels beside it.
#include "setup/ui/SetupTab.h"

#include "platform/ui/ColorButton.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Lays out one row: the side column takes only its buttons' width (stretch 0) and the pages layout
// takes all the rest (stretch 1). `pages_` is the page source, not the `pages` layout member.
SetupTab::SetupTab(QWidget* tab, Navigator& nav, SetupPages& setupPages)
    : QObject(tab), nav_(nav), pages_(setupPages)
{
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(4, 4, 4, 4);
    auto* side = new QVBoxLayout;
    row->addLayout(side, 0);
    // A null click leaves the button unconnected, as for Cocktails.
    auto addButton = [&](ColorButton*& button, const char* name, const char* caption, void (SetupTab::*click)()) {
        button = NewSideButton(name, caption, tab);
        // The click takes the focus from the panel shown, so it is left even for its own button.
        if (click)
            connect(button, &QPushButton::clicked, this, [this, click] {
                // The page switch runs only when the navigator lets the focused panel go; a
                // refusal leaves the current page and highlight as they are.
                if (nav_.LeaveFocusedPanel())
                    (this->*click)();
            });
        side->addWidget(button);
    };
    addButton(ButtonSetupCCPSystem, "ButtonSetupCCPSystem", "CCP/System", &SetupTab::ButtonSetupCCPSystemClick);
    addButton(ButtonSetupPumpRoom, "ButtonSetupPumpRoom", "Pump Room", &SetupTab::ButtonSetupPumpRoomClick);
    addButton(ButtonSetupDispensers, "ButtonSetupDispensers", "Dispensers", &SetupTab::ButtonSetupDispensersClick);
    // Qt shows "&&" as a single ampersand instead of a mnemonic.
    addButton(ButtonPricingSetup, "ButtonPricingSetup", "Cost && Pricing", &SetupTab::ButtonPricingSetupClick);
    addButton(ButtonCocktails, "ButtonCocktails", "Cocktails", nullptr);
    ButtonCocktails->hide();
    // The stretch keeps the buttons packed at the top of the column.
    side->addStretch(1);

    pages = new QVBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    row->addLayout(pages, 1);
}

void SetupTab::HighlightSetupNavButton(ColorButton* button)
{
    // All five buttons go in, the hidden one too, so whichever was lit before is reset.
    HighlightSideButton({ButtonSetupCCPSystem, ButtonSetupPumpRoom, ButtonSetupDispensers, ButtonPricingSetup,
                         ButtonCocktails},
                        button);
}

ColorButton* SetupTab::ButtonOf(SetupPage page) const
{
    switch (page) {
    case SetupPage::CCPSystem: return ButtonSetupCCPSystem;
    case SetupPage::PumpRoom: return ButtonSetupPumpRoom;
    case SetupPage::Dispensers: return ButtonSetupDispensers;
    // Pricing and Cost share one side button, so both light the pricing button.
    case SetupPage::Pricing:
    case SetupPage::Cost: return ButtonPricingSetup;
    }
    // Reached only by a value outside the enum.
    return nullptr;
}

void SetupTab::ShowSetupPage(SetupPage page)
{
    Panel* panel = &pages_.SetupPagePanel(page);
    ColorButton* button = ButtonOf(page);
    // The page already focused is only re-highlighted and is not left or entered again.
    if (nav_.FocusedPanel() == panel) {
        HighlightSetupNavButton(button);
        return;
    }
    if (!nav_.LeaveFocusedPanel())
        return;
    HighlightSetupNavButton(button);
    nav_.ShowSidePanel(panel);
}

void SetupTab::ButtonSetupCCPSystemClick() { ShowSetupPage(SetupPage::CCPSystem); }
void SetupTab::ButtonSetupPumpRoomClick() { ShowSetupPage(SetupPage::PumpRoom); }
void SetupTab::ButtonSetupDispensersClick()
{
    ShowSetupPage(SetupPage::Dispensers);
    // The page is told after ShowSetupPage returns, so it lays itself out once its panel has been
    // asked to show.
    pages_.SetupPageShown(SetupPage::Dispensers);
}
void SetupTab::ButtonPricingSetupClick() { ShowSetupPage(SetupPage::Pricing); }
