/*
 * Turns a POD's live valve connects and PLUs into button and recipe records, then replaces the
 * slot's setup with them in stages, reporting which stage fell short. BuildPodImport sorts each
 * button. A button with a later item pouring from a valve is a cocktail. One whose item A is in
 * use is a brand, on its air valve as pump and its liquid valve as solenoid. The rest are unused.
 * StorePodImport writes the systems record first, and puts it back when the buttons and recipes
 * cannot be saved. Only after those are saved does it delete the pumps files, clear the node and
 * reload the tables.
 */
#include "link/PodImport.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <filesystem>

QString PopKeptRemark(int32_t connectedPop)
{
    if (connectedPop < 1)
        return QStringLiteral("imported; no valve connect is in use, and the setup names no POP for it.");
    return QStringLiteral("imported; no valve connect is in use, so it keeps the connected POP of the setup "
                          "(node %1).")
        .arg(connectedPop);
}

// The runs are found in one pass and assume the numbers ascend. Example: 3,4,5,7,9,10 gives "3-5",
// "7", "9", "10", because 9..10 is a run of two, which stays as single numbers.
QString UnusedButtonsRemark(const PodImport& import, int32_t connectedPop)
{
    const std::vector<int>& b = import.unusedButtons;
    if (connectedPop != 1 || b.empty())
        return QString();
    // Runs of three or more as a range, so that a POD of many unused buttons stays readable.
    QStringList parts;
    for (size_t i = 0; i < b.size();) {
        size_t j = i;
        while (j + 1 < b.size() && b[j + 1] == b[j] + 1)
            ++j;
        if (j - i >= 2) {
            parts << QStringLiteral("%1-%2").arg(b[i]).arg(b[j]);
        } else {
            for (size_t k = i; k <= j; ++k)
                parts << QString::number(b[k]);
        }
        i = j + 1;
    }
    const bool one = b.size() == 1;
    return QStringLiteral("%1 %2 %3 as unused; on the POP at node 1 a button on pump 1 and solenoid 1 looks the "
                          "same. Check %4 on the Dispensers page.")
        .arg(one ? "button" : "buttons", parts.join(", "), one ? "reads" : "read", one ? "it" : "them");
}

// The count is clamped to 0..kMaxOutputs. Sizes 2 and 3 of item A are zeroed in the setup, and
// items B onward are left as they were.
void TakeImportedPourTimes(SystemModel& model, int system, int pod, int count)
{
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(pod))
        return;
    const NodeRecord& live = model.liveSystems[system].nodes[pod];
    NodeRecord& setup = model.systems[system].nodes[pod];
    const int n = std::clamp(count, 0, kMaxOutputs);
    for (int k = 0; k < n; ++k) {
        const int32_t time = live.pourTimes[k][0][0];
        setup.pourTimes[k][0][0] = time;
        setup.pourTimes[k][0][1] = 0;
        setup.pourTimes[k][0][2] = 0;
        model.basePourTimes[system][pod][k] = time;
    }
}

namespace {

// Item A is not looked at. A later item in use counts only if it has an air or liquid valve; these
// are stored less one, so >= 0 means one is set.
bool IsCocktail(const ValveConnectRecord (&items)[kItemsPerButton])
{
    for (int j = 1; j < kItemsPerButton; ++j)
        if (ValveItemInUse(items[j]) && (items[j].airValve >= 0 || items[j].liquidValve >= 0))
            return true;
    return false;
}

} // namespace

bool ValveItemInUse(const ValveConnectRecord& item)
{
    return item.airValve != 0 || item.pop != 0 || item.liquidValve != 0;
}

// The POP search ends at the first item in use whose POP field is 0..kWorkingNodes-1. The break
// ends the item loop, and popFound ends the button loop.
PodImport BuildPodImport(const NodeRecord& live, int count, bool withPlus, int32_t nullPumpCounter)
{
    PodImport out;
    out.nullPumpCounter = nullPumpCounter;
    const int c = std::clamp(count, 0, kMaxOutputs);
    for (int b = 0; b < c && !out.popFound; ++b)
        for (const ValveConnectRecord& item : live.valveConnects[b])
            // A POP field that names no working node (0xFF, a garbled byte) tells nothing.
            if (ValveItemInUse(item) && item.pop >= 0 && item.pop < kWorkingNodes) {
                out.popFound = true;
                out.connectedPop = item.pop + 1;
                break;
            }

    out.buttons.resize(size_t(c));
    for (int b = 0; b < c; ++b) {
        ButtonRecord& B = out.buttons[size_t(b)];
        B.number = b + 1;
        const ValveConnectRecord& a = live.valveConnects[b][0];
        if (!IsCocktail(live.valveConnects[b])) {
            if (ValveItemInUse(a)) {
                // Fields are stored less one, so +1 gives the numbers, and a -1 (none) becomes 0.
                B.pump = a.airValve + 1;
                B.solenoid = a.liquidValve + 1;
                // Example: air valve 199 gives pump 200, which is above 160; with solenoid 4, the
                // button is marked nullPump and takes the next counter number, e.g. 1001 after
                // 1000. Cocktail buttons skip all of this and keep only their number and PLUs.
                if ((B.pump == 0 || B.pump > kImportHighestPump) && B.solenoid > 0) {
                    B.nullPump = 1;
                    B.pump = ++out.nullPumpCounter;
                }
            } else {
                out.unusedButtons.push_back(b + 1);
            }
        }
        if (withPlus) {
            B.basePlu = live.pluTable[b].basePlu;
            B.subOffset = live.pluTable[b].subOffset;
        }
    }

    // Recipes are made in button order, so their ids follow that order. An item not pouring a
    // liquid gives -1. Otherwise the ingredient is the first button whose solenoid equals the
    // item's liquid valve plus one, or 0 when there is none.
    for (int b = 0; b < c; ++b) {
        if (!IsCocktail(live.valveConnects[b]))
            continue;
        RecipeRecord R;
        R.id = int32_t(out.recipes.size()) + 1;
        SetRecordText(R.name, "Cocktail #" + std::to_string(R.id));
        for (int l = 0; l < kItemsPerButton; ++l) {
            const ValveConnectRecord& item = live.valveConnects[b][l];
            if (!ValveItemInUse(item) || item.liquidValve < 0) {
                R.ingredientButtons[l] = -1;
                continue;
            }
            const auto match = std::find_if(out.buttons.begin(), out.buttons.end(), [&](const ButtonRecord& e) {
                return e.solenoid == item.liquidValve + 1;
            });
            R.ingredientButtons[l] = match == out.buttons.end() ? 0 : match->number;
        }
        out.buttons[size_t(b)].pourStyle = -1;
        out.buttons[size_t(b)].recipe = R.id;
        out.recipes.push_back(R);
    }
    return out;
}

// The memset zeroes every field, including the name, before the output count, POP and name are
// set.
void ClearImportedNode(NodeRecord& node, int count, int32_t connectedPop)
{
    std::memset(&node, 0, sizeof node);
    node.outputCount = std::clamp(count, 0, kMaxOutputs);
    node.connectedPop = connectedPop;
    std::strcpy(node.name, "POD");
}

PodImportOutcome StorePodImport(SystemModel& model, CustomerTables& tables, int system, int pod, int count,
                                const PodImport& import)
{
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(pod))
        return PodImportOutcome::tablesNotWritten;
    SystemRecord& setup = model.systems[system];
    // The slot's record goes first: a slot that systems.db keeps as it was keeps everything else.
    const SystemsDbRecord before = BuildSystemsDbRecord(setup, system);
    SystemsDbRecord record = before;
    record.nodeTypes[pod] = kNodePod;
    SetRecordText(record.nodeNames[pod], "POD");
    // The slot and name are kept before the write, so they can be put back if the buttons and
    // recipes fail.
    const NodeSlotRecord keptSlot = setup.nodeSlots[pod];
    char keptName[sizeof setup.nodes[pod].name];
    std::memcpy(keptName, setup.nodes[pod].name, sizeof keptName);
    if (tables.WriteSystemsRecordInPlace(record) != 0)
        return PodImportOutcome::systemsRecordNotWritten;
    if (tables.SaveButtonsAndRecipes(system, pod, import.buttons.data(), int(import.buttons.size()),
                                     import.recipes.data(), int(import.recipes.size())) != 0) {
        // The model shows the slot as the file holds it. (A file that lacked the system's
        // record was saved whole from a model that took the new slot.)
        if (tables.WriteSystemsRecordInPlace(before) != 0) {
            setup.nodeSlots[pod].type = kNodePod;
            std::strcpy(setup.nodes[pod].name, "POD");
            return PodImportOutcome::tablesNotWrittenRecordChanged;
        }
        // The record went back to the file, so the model is given back its old slot and name to
        // match.
        setup.nodeSlots[pod] = keptSlot;
        std::memcpy(setup.nodes[pod].name, keptName, sizeof keptName);
        return PodImportOutcome::tablesNotWritten;
    }

    bool pumpsFilesRemoved = true;
    // The files are named by node number, pod + 1. A file that is already gone makes remove return
    // false without an error, which does not count as kept.
    for (const std::string& file : {PumpsFileName(system, pod + 1), NullPumpsFileName(system, pod + 1)}) {
        std::error_code error;
        if (!std::filesystem::remove(tables.DataFilePath(file), error) && error)
            pumpsFilesRemoved = false;
    }

    // With no POP named by the valve connects, the setup's POP is carried into the cleared record.
    ClearImportedNode(setup.nodes[pod], count, import.popFound ? import.connectedPop : setup.nodes[pod].connectedPop);
    setup.nodeSlots[pod].type = kNodePod;
    model.RenewNode(system, pod);
    const bool statusSaved = tables.SaveNodeStatus(system) == 0;
    // Loaded again from the files just written; a load that fails has been told by its loader.
    bool reloaded = tables.LoadSystems() == 0;

    tables.FreeNodeTablesOf(pod);
    // The && keeps any earlier load failure, so one failed load gives tablesNotLoaded. The
    // outcomes rank the status save first, then the pumps files, then the reload.
    reloaded = tables.LoadButtons(system, pod, setup.nodes[pod].outputCount) == 0 && reloaded;
    reloaded = tables.LoadRecipes(system, pod) == 0 && reloaded;
    if (!statusSaved)
        return PodImportOutcome::statusNotSaved;
    if (!pumpsFilesRemoved)
        return PodImportOutcome::pumpsFilesKept;
    return reloaded ? PodImportOutcome::imported : PodImportOutcome::tablesNotLoaded;
}
