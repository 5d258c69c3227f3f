#include "app/ui/MainUnit.h"

// The main window's tables as the report groups editor and the groups grids read them. The
// customer tables are not held in memory yet, so it shows no button groups and no buttons.
class MainFormReportTables : public ReportTables {
public:
    explicit MainFormReportTables(TMainForm& form) : form_(form) {}
    std::vector<ButtonGroupEntry> ButtonGroups() const override { return {}; }
    void LoadSystemNodeArrays(int) override {}
    int CurrentSystem() const override { return form_.currentSystem; }
    int ButtonCount(int) const override { return 0; }
    int32_t ButtonGroupOf(int, int) const override { return 0; }
    QString PumpLabel(int, int) const override { return QString(); }

private:
    TMainForm& form_;
};

std::unique_ptr<ReportTables> MakeMainFormReportTables(TMainForm& form)
{
    return std::make_unique<MainFormReportTables>(form);
}
