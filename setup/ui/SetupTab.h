#pragma once
// The Setup tab's frame: the column of side buttons and the five page slots beside it.
#include <QObject>

class ColorButton;
class Navigator;
class Panel;
class QVBoxLayout;
class QWidget;

enum class SetupPage { CCPSystem, PumpRoom, Dispensers, Pricing, Cost };

// Where the tab finds its pages; a page asked for is built then.
class SetupPages {
public:
    virtual ~SetupPages() = default;
    virtual Panel& SetupPagePanel(SetupPage page) = 0;
    // After the Dispensers button showed its page: the page lays itself out for its size.
    virtual void SetupPageShown(SetupPage page) = 0;
};

class SetupTab : public QObject {
    Q_OBJECT
public:
    // Builds the side buttons and the slots into `tab`.
    SetupTab(QWidget* tab, Navigator& nav, SetupPages& setupPages);

    ColorButton* ButtonSetupCCPSystem = nullptr;
    ColorButton* ButtonSetupPumpRoom = nullptr;
    ColorButton* ButtonSetupDispensers = nullptr;
    ColorButton* ButtonPricingSetup = nullptr;
    ColorButton* ButtonCocktails = nullptr; // hidden
    // The pages' panels go here, as children of the tab itself: showing one hides its siblings.
    QVBoxLayout* pages = nullptr;

    void HighlightSetupNavButton(ColorButton* button);
    void ButtonSetupCCPSystemClick();
    void ButtonSetupPumpRoomClick();
    void ButtonSetupDispensersClick();
    void ButtonPricingSetupClick();
    // A side button's page, as giving it the focus does: the panel focused before is left
    // first (when it refuses, nothing changes); the page focused already is not entered again.
    void ShowSetupPage(SetupPage page);

private:
    ColorButton* ButtonOf(SetupPage page) const;
    Navigator& nav_;
    SetupPages& pages_;
};
