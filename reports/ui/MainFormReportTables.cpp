/*
 * Adapts the main form's button-group, button and system arrays to the ReportTables interface read
 * by the report groups editor and the groups grids. Each accessor is bounded by both the form's
 * count field and the size of the backing vector, so a count larger than the loaded data gives
 * fewer entries instead of reading past the end. LoadSystemNodeArrays records a system only when
 * the form's load returns 0, and PumpLabel reads node data from that recorded system, else from
 * the form's current one. The adapter holds a reference, so the form must outlive it.
 */
#include "app/ui/MainUnit.h"

#include "platform/LittleEndian.h"

// The main window's tables as the report groups editor and the groups grids read them.
class MainFormReportTables : public ReportTables {
public:
    explicit MainFormReportTables(TMainForm& form) : form_(form) {}

    std::vector<ButtonGroupEntry> ButtonGroups() const override
    {
        std::vector<ButtonGroupEntry> out;
        for (int i = 0; i < form_.buttonGroupCount && size_t(i) < form_.buttonGroups.size(); ++i) {
            const ButtonGroupRecord& r = form_.buttonGroups[size_t(i)];
            // The name is a fixed-size byte field, read through GetTextField with its full size.
            out.push_back({r.id, GetTextField(reinterpret_cast<const uint8_t*>(r.name), sizeof r.name)});
        }
        return out;
    }
    void LoadSystemNodeArrays(int system) override
    {
        // A failed load leaves loaded_ at the system recorded before, so PumpLabel keeps reading
        // that one.
        if (form_.LoadSystemNodeArrays(system) == 0)
            loaded_ = system;
    }
    int CurrentSystem() const override { return form_.currentSystem; }
    int ButtonCount(int node) const override
    {
        if (!SystemModel::IsWorkingNode(node))
            return 0;
        // Bounded by the vector too; for example, a count of 12 over 10 loaded buttons gives 10.
        return std::min<int>(form_.buttonCount[node], int(form_.buttons[node].size()));
    }
    int32_t ButtonGroupOf(int node, int button) const override
    {
        const ButtonRecord* b = Button(node, button);
        return b ? b->buttonGroup : 0;
    }
    QString PumpLabel(int node, int button) const override
    {
        const ButtonRecord* b = Button(node, button);
        if (!b)
            return QString();
        // The label lookup gets connectedPop minus one: a stored 1 becomes index 0.
        int pop = form_.systems[LoadedSystem()].nodes[node].connectedPop - 1;
        return form_.GetPumpLabel(pop, b->pump, b->nullPump != 0);
    }

private:
    const ButtonRecord* Button(int node, int button) const
    {
        // Buttons are numbered from 1, so button 1 is element 0; 0 or a number past ButtonCount
        // gives null, which makes ButtonGroupOf return 0 and PumpLabel an empty string.
        if (button < 1 || button > ButtonCount(node))
            return nullptr;
        return &form_.buttons[node][size_t(button - 1)];
    }
    // The tables hold the system loaded last through here, or the current one.
    int LoadedSystem() const { return SystemModel::IsValidSystem(loaded_) ? loaded_ : form_.currentSystem; }
    TMainForm& form_;
    // -1 until a load through LoadSystemNodeArrays succeeds.
    int loaded_ = -1;
};

std::unique_ptr<ReportTables> MakeMainFormReportTables(TMainForm& form)
{
    return std::make_unique<MainFormReportTables>(form);
}
