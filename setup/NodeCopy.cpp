/*
 * Copies a POP or POD of the current system onto chosen node slots, in a fixed order: the node
 * status file, then the slot's systems.db record, then the node's table files (whole or field
 * group by field group), and for a POD its calibration base and recipes file. CopyNodeOnto does
 * one target and reports the first write that failed as a CopyStop. CopyNodeToTargets walks the
 * chosen targets, asks once before overwriting, and marks a failure that follows earlier copies as
 * leaving those copies in place. CopyStopText turns a stop into the message the user sees. The
 * model's setup copy, calibration base and the tables in memory are kept matching the files along
 * the way.
 */
#include "setup/NodeCopy.h"

#include "setup/SystemsGrid.h"
#include "store/NodeEdits.h"

#include <algorithm>

namespace {

// Only type 0 and kNodeEmpty count as no node; any other type, known or not, holds one, so it
// keeps its name and calls for the overwrite question.
bool HoldsNode(char type) { return type != kNodeEmpty && type != 0; }

} // namespace

QString CopyStopText(const CopyStop& stop)
{
    // Node numbers are shown 1-based: a stop at node index 2 reads ", node #3". A stop with node
    // -1 names the system only.
    const QString target = SystemRowLabel(stop.system) + (stop.node >= 0 ? ", node #" + QString::number(stop.node + 1) : "");
    const QString left = stop.left == CopyLeft::nothing      ? "Nothing was copied to " + target + "."
                         : stop.left == CopyLeft::notPutBack ? "What was copied before it could not all be put back as it was."
                                                             : "What was copied before it stays copied.";
    return "The copy to " + target + " stopped: the file " + QString::fromStdString(stop.file) + " could not be written. " +
           left + "\r\n\r\nYour computer is either out of disk space or you do not have proper permissions.";
}

// A source that ExistsOrUnknown reports absent is success without touching the destination;
// otherwise only a CopyDataFile result of 0 is success.
bool CopyDataFileIfPresent(TableStore& t, const std::string& source, const std::string& destination)
{
    return !ExistsOrUnknown(source) || t.CopyDataFile(source, destination) == 0;
}

CopyStop CopyNodeOnto(CustomerTables& t, SystemModel& model, int a, char kind, int s, int k, const NodeCopyOptions& o)
{
    // The stop starts naming the target with no file, so Stopped() is false; an invalid system or
    // node index returns it that way.
    CopyStop stop{s, k, {}};
    const int cur = model.currentSystem;
    if (!SystemModel::IsValidSystem(cur) || !SystemModel::IsValidSystem(s) || a < 0 || a >= kNodesPerSystem ||
        k < 0 || k >= kNodesPerSystem)
        return stop;
    SystemRecord& target = model.systems[s];
    NodeRecord& node = target.nodes[k];
    const NodeRecord& source = model.systems[cur].nodes[a];
    auto stopAt = [&](std::string file) {
        stop.file = std::move(file);
        return stop;
    };

    // Built before the node record is copied, so that an existing target keeps its own name.
    SystemsDbRecord record = BuildSystemsDbRecord(target, s);
    // The slot takes the source's name only when it held no node, cut to its first 30 characters.
    if (!HoldsNode(record.nodeTypes[k]))
        SetRecordText(record.nodeNames[k], RecordText(source.name).substr(0, 30));
    record.nodeTypes[k] = kind;

    // The target's record before the copy: it supplies the kept POP connection and PLU offsets and
    // is what the model goes back to when a write fails.
    const NodeRecord kept = node;
    node = source;
    if (!o.copyPopConnection)
        node.connectedPop = kept.connectedPop;
    if (!o.copyPLUs)
        node.pluOffsets = kept.pluOffsets;
    // The status file is written first; when it fails the model goes back to the kept record and
    // nothing else is tried.
    if (t.SaveNodeStatus(s) != 0) {
        node = kept;
        stop.left = CopyLeft::nothing;
        return stopAt(NodeStatusFileName(s));
    }
    if (t.WriteSystemsRecordInPlace(record) != 0) {
        // The slot stays as it was, so its settings go back too; when even that write fails,
        // the model takes the settings the status file now holds (those just written, when it
        // cannot be read back).
        const NodeRecord written = node;
        node = kept;
        stop.left = CopyLeft::nothing;
        if (t.SaveNodeStatus(s) != 0) {
            stop.left = CopyLeft::notPutBack;
            if (t.LoadNodeStatus(s) != 0)
                node = written;
        }
        return stopAt(kSystemsFile);
    }
    // From here on the status file and the record both hold the copy, so a later failure leaves
    // `left` at earlierCopies.
    ReloadSystemsAfterWrite(t, model, record, k);
    model.RenewNode(s, k);

    using FileName = std::string (*)(int system, int node);
    // Both file names use 1-based node numbers: the source is (cur, a + 1), the target (s, k + 1).
    auto copyWhole = [&](FileName name) {
        return CopyDataFileIfPresent(t, t.DataFilePath(name(cur, a + 1)), t.DataFilePath(name(s, k + 1)));
    };
    // A field copy's -1 (or -4) is a source it could not read: passed over when it is not there.
    auto sourceMissing = [&](FileName name) { return !ExistsOrUnknown(t.DataFilePath(name(cur, a + 1))); };
    // A whole POP copy needs all three pump options; the NULL-pumps file is copied only when the
    // pumps file was.
    if (kind == kNodePop) {
        if (o.copyPumpBrands && o.copyCosts && o.copySizes) {
            if (!copyWhole(PumpsFileName))
                stop.file = PumpsFileName(s, k + 1);
            else if (!copyWhole(NullPumpsFileName))
                stop.file = NullPumpsFileName(s, k + 1);
        } else {
            const int rc = t.CopyNodePumpsFiles(cur, a, s, k, o.copyPumpBrands, o.copyCosts, o.copySizes);
            // -2 and -3, or -1 while the pumps source exists, stop at the pumps file; -5 and -6,
            // or -4 while the NULL-pumps source exists, stop at the NULL-pumps file. Any other
            // value leaves the stop clear.
            if ((rc == -2 || rc == -3) || (rc == -1 && !sourceMissing(PumpsFileName)))
                stop.file = PumpsFileName(s, k + 1);
            else if (rc == -5 || rc == -6 || (rc == -4 && !sourceMissing(NullPumpsFileName)))
                stop.file = NullPumpsFileName(s, k + 1);
        }
        // A file that cannot be read back is one the copy could not write.
        if (s == cur && ReloadPopTables(t, model, k) != 0 && !stop.Stopped())
            stop.file = PumpsFileName(s, k + 1);
    } else if (kind == kNodePod) {
        // The cocktails option is not part of this test: the recipes file is copied separately
        // below, so the buttons file can go whole while recipes are left out.
        if (o.copyButtonGroups && o.copyPLUs && o.copyPourStyles && o.copyPriceStyles && o.copyPumps &&
            o.copySolenoids) {
            if (!copyWhole(ButtonsFileName))
                stop.file = ButtonsFileName(s, k + 1);
        } else {
            const int rc = t.CopyNodeButtonsFile(cur, a, s, k, o.copyButtonGroups, o.copyPLUs, o.copyPourStyles,
                                                 o.copyPumps, o.copySolenoids, o.copyPriceStyles, o.copyCocktails);
            // Any non-zero result stops, except -1 when the source buttons file is not there.
            if (rc != 0 && !(rc == -1 && sourceMissing(ButtonsFileName)))
                stop.file = ButtonsFileName(s, k + 1);
        }
        if (!stop.Stopped() && o.copyPourTimes) {
            // The target's row of calibration times is replaced by the source's and saved; a
            // failed save puts the kept row back so the model matches the file.
            int32_t (&base)[kMaxOutputs] = model.basePourTimes[s][k];
            int32_t keptBase[kMaxOutputs];
            std::copy(std::begin(base), std::end(base), keptBase);
            std::copy(std::begin(model.basePourTimes[cur][a]), std::end(model.basePourTimes[cur][a]), base);
            if (t.SavePourTimes() != 0) {
                std::copy(std::begin(keptBase), std::end(keptBase), base);
                stop.file = kPourTimesFile;
            }
        }
        if (!stop.Stopped() && o.copyCocktails && !copyWhole(RecipesFileName))
            stop.file = RecipesFileName(s, k + 1);
        // A reload failure names its file only when nothing stopped before, so the stop keeps
        // naming the first write that failed.
        if (s == cur) {
            if (ReloadPodTables(t, model, k) != 0 && !stop.Stopped())
                stop.file = ButtonsFileName(s, k + 1);
            if (t.LoadRecipes(cur, k) != 0 && !stop.Stopped())
                stop.file = RecipesFileName(s, k + 1);
        }
    }
    return stop;
}

int32_t CopyNodeToTargets(CustomerTables& t, SystemModel& model, int a, char kind, const NodeSelection& targets,
                          const NodeCopyOptions& options, const std::function<bool()>& confirmOverwrite, CopyStop& stop)
{
    // Cleared first, so returns 0, 1 and 2 leave a stop that is not Stopped().
    stop = {};
    if (a < 0 || a >= kNodesPerSystem)
        return 1;
    bool confirmed = false;
    bool copiedBefore = false;
    // Targets go system by system, nodes 0..15 within each; the controller's slot is never copied
    // even when chosen.
    for (int s = 0; s < kMaxSystems; ++s)
        for (int k = 0; k < kNodesPerSystem; ++k) {
            if (!targets.chosen[s][k] || k == kControllerIndex)
                continue;
            // The question comes once: after a Yes, later occupied targets are copied without
            // asking. A missing callback counts as No.
            if (HoldsNode(model.systems[s].nodeSlots[k].type) && !confirmed) {
                if (!confirmOverwrite || !confirmOverwrite())
                    return 2;
                confirmed = true;
            }
            stop = CopyNodeOnto(t, model, a, kind, s, k, options);
            if (stop.Stopped()) {
                // A failure that left this target untouched still leaves earlier targets copied,
                // so the message says so; notPutBack stays as it is.
                if (copiedBefore && stop.left == CopyLeft::nothing)
                    stop.left = CopyLeft::earlierCopies;
                return kNodeCopyStopped;
            }
            copiedBefore = true;
        }
    return 0;
}
