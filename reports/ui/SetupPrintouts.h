#pragma once
// The setup pages' printouts, of the selected POP or POD as its page's grid shows it; each
// prints nothing without one.
#include <cstdint>

class Grid;
class SystemModel;
class CustomerTables;
class WindowServices;
class Workspace;

class SetupPrintouts {
public:
    SetupPrintouts(Workspace& workspace, WindowServices& services);
    SetupPrintouts(const SetupPrintouts&) = delete;
    SetupPrintouts& operator=(const SetupPrintouts&) = delete;

    void PrintPOPInformation(Grid* pumpsGrid);
    void PrintCostInformation(Grid* costGrid);
    void PrintPriceInformation(Grid* pricesGrid, Grid* priceLevelsGrid, int32_t view); // view: pricingView
    void PrintDispenserInformation();

private:
    SystemModel& model_;
    CustomerTables& tables_;
    WindowServices& services_;
};
