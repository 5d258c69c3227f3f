/*
 * Runs bulk commands across systems and prepares pour-time pattern writes. RunBulkLoop points the
 * model's current system, selected POD and selected POP at each chosen POD in turn and hands it to
 * the caller's step. It records each skip or failure in a report and afterwards puts the model and
 * the link back; the summary and done texts are read from that report. The pattern functions go
 * from typed cells to a PourTimePattern, then to a word-select byte, then to the values put into a
 * node record, and last to calibration bases.
 */
#include "link/OnlineBulk.h"

#include "link/CommGateway.h"
#include "link/NodeProtocol.h"
#include "link/OnlineData.h"

#include <algorithm>

namespace {

QString SystemName(int system) { return QStringLiteral("System ") + QChar('A' + system); }

// A pour-style id counts only inside 1..pourStyleMaxId and when the lookup finds it; cocktail
// buttons, whose style is -1, never match.
const PourStyleRecord* ValidPourStyle(const CustomerTables& tables, int32_t id)
{
    return id >= 1 && id <= tables.pourStyleMaxId ? FindById(tables.pourStyleById, id) : nullptr;
}

// The brand buttons of a POD in its setup table: index and pour style.
template <class F>
void ForEachBrandButton(const CustomerTables& tables, int pod, int first, int last, F f)
{
    if (!SystemModel::IsWorkingNode(pod))
        return;
    // The stored count, the vector's length and kMaxOutputs all bound the buttons, so a short
    // table is never indexed past its end.
    const int count = std::min({tables.buttonCount[pod], int(tables.buttons[pod].size()), kMaxOutputs});
    // A negative first starts at button 0; only buttons with a valid pour style reach f.
    for (int b = std::max(first, 0); b <= last && b < count; ++b)
        if (const PourStyleRecord* p = ValidPourStyle(tables, tables.buttons[pod][size_t(b)].pourStyle))
            f(b, *p);
}

} // namespace

int ValidConnectedPop(const SystemModel& model, int system, int pod)
{
    if (!SystemModel::IsValidSystem(system) || !SystemModel::IsWorkingNode(pod))
        return -1;
    // connectedPop is 1-based: 3 names slot index 2, which must be a POP slot in the setup copy,
    // and 2 is returned.
    const int c = model.systems[system].nodes[pod].connectedPop;
    if (c < 1 || c > kWorkingNodes || model.systems[system].nodeSlots[c - 1].type != kNodePop)
        return -1;
    return c - 1;
}

QString NoValidPopStatusText(int pod)
{
    return QStringLiteral("POD #%1 skipped: it has no valid POP.").arg(pod + 1);
}

BulkLoopReport RunBulkLoop(SystemModel& model, CustomerTables& tables, BulkLoopHost& host,
                           const NodeSelection& selection, const BulkLoopOptions& options,
                           const BulkPodStep& perPod, const std::function<void()>& closingSteps)
{
    BulkLoopReport report;
    // The loop points these three at each POD in turn; they are put back once it ends.
    const int savedPod = model.selectedPod, savedPop = model.selectedPop, savedSystem = model.currentSystem;
    auto miss = [&report](int s, int n, BulkMiss what, int32_t result = 0, const QString& note = QString()) {
        report.missed.push_back({s, n, what, result, note});
    };
    bool loaded = false;
    for (int s = 0; s < kMaxSystems && !report.cancelled && !report.stopped; ++s) {
        if (!selection.AnyInSystem(s))
            continue;
        // Each system is reached at its own port and baud rate, so any link still open is closed
        // first.
        host.CloseCommLink();
        // Set before the open, which clears the current system's live slots: those of s, which
        // its status read fills again, and not those of the system visited before.
        model.currentSystem = s;
        if (host.OpenCommLink(model.systems[s].comPort, model.systems[s].baudRate) != 0 || !host.LinkUp()) {
            host.CloseCommLink();
            miss(s, -1, BulkMiss::linkNotOpened);
            continue;
        }
        if (options.loadNodeTables) {
            // Set even when loading fails, so the saved system's tables are loaded again at the
            // end whatever the outcome.
            loaded = true;
            // Said while the steps run: each POD's own tables may still be whole (the loaders
            // have told which file is not).
            if (host.LoadSystemNodeArrays(s) != 0)
                host.ShowStatusText("Not every setup file of " + SystemName(s) + " could be read.");
        }
        // The live slot types checked below come from this read, so a failed read skips the whole
        // system.
        const int32_t status = host.RunCommOperation(s, 0, 0, 0, kBulkStatusRead);
        if (status == commWaitCancelled) {
            report.cancelled = true;
            break;
        }
        if (status != 0) {
            miss(s, -1, BulkMiss::statusNotRead, status);
            continue;
        }
        for (int i = 0; i < kNodesPerSystem; ++i) {
            if (!selection.Chosen(s, i))
                continue;
            // A node chosen in the setup copy must show as a POD in the live copy just read;
            // otherwise it did not answer.
            if (model.liveSystems[s].nodeSlots[i].type != kNodePod) {
                miss(s, i, BulkMiss::notAnswering);
                continue;
            }
            const int pop = ValidConnectedPop(model, s, i);
            // With requireValidPop off the step still runs, and it sees selectedPop as -1.
            if (pop < 0 && options.requireValidPop) {
                host.ShowStatusText(NoValidPopStatusText(i));
                miss(s, i, BulkMiss::noValidPop);
                continue;
            }
            model.selectedPod = i;
            model.selectedPop = pop;
            BulkPodNote note;
            // With no step given, every POD that gets this far counts as done.
            const int32_t r = perPod ? perPod(s, i, note) : 0;
            if (r == commWaitCancelled) {
                report.cancelled = true;
                // This break leaves only the node loop; the outer loop's test of cancelled and
                // stopped then ends the rest.
                break;
            }
            // The failure is recorded; without stopOnPodFailure the loop goes on to the next POD.
            if (r != 0) {
                miss(s, i, BulkMiss::failed, r);
                if (options.stopOnPodFailure) {
                    report.stopped = true;
                    break;
                }
            } else if (!note.skipped.isEmpty()) {
                // A result of 0 with a skip reason counts as a miss, not as a POD done.
                miss(s, i, BulkMiss::noted, 0, note.skipped);
            } else {
                ++report.podsDone;
                if (!note.remark.isEmpty())
                    report.remarks.push_back({s, i, BulkMiss::noted, 0, note.remark});
            }
        }
    }

    model.selectedPod = savedPod;
    model.selectedPop = savedPop;
    model.currentSystem = savedSystem;
    // The per-system loads replaced the tables with those of other systems, so the saved system's
    // are loaded again; when nothing was loaded they were never replaced.
    if (loaded && host.LoadSystemNodeArrays(savedSystem) != 0)
        host.ShowStatusText("Not every setup file of " + SystemName(savedSystem) + " could be read.");
    // Rebuilt after the restore, so the image is that of the saved current system's selected POD
    // and POP.
    BuildStationImage(model, tables);
    if (closingSteps)
        closingSteps();
    host.CloseCommLink();
    // The link is reopened only for a valid saved system that the host does not keep closed; the
    // final status read's result does not change the report.
    if (host.KeepLinkClosed() || !SystemModel::IsValidSystem(savedSystem))
        return report;
    const SystemRecord& current = model.systems[savedSystem];
    if (host.OpenCommLink(current.comPort, current.baudRate) != 0 || !host.LinkUp()) {
        host.CloseCommLink();
        return report;
    }
    host.RunCommOperation(savedSystem, 0, 0, 0, kBulkStatusRead);
    return report;
}

QString BulkLoopSummaryText(const BulkLoopReport& report, const QString& heading)
{
    // A cancelled run gives no summary even with misses, while a stopped run still gets one.
    if (report.cancelled || (report.missed.empty() && report.remarks.empty()))
        return QString();
    // Whole-system entries (node -1) name only the system; the others add the 1-based POD number,
    // such as "System B, POD #4".
    auto place = [](const BulkLoopEntry& e) {
        QString line = SystemName(e.system);
        if (e.node >= 0)
            line += QStringLiteral(", POD #%1").arg(e.node + 1);
        return line;
    };
    QString text;
    if (!report.missed.empty()) {
        // Each entry line starts with its own CRLF, so a blank line follows the heading.
        text = heading + "\r\n";
        for (const BulkLoopEntry& e : report.missed) {
            QString line = place(e);
            switch (e.miss) {
            case BulkMiss::linkNotOpened: line += ": its link could not be opened."; break;
            case BulkMiss::statusNotRead: line += ": its status could not be read."; break;
            case BulkMiss::notAnswering: line += ": it did not answer as a POD."; break;
            case BulkMiss::noValidPop: line += ": it has no valid POP."; break;
            case BulkMiss::failed: line += ": the transfer did not complete."; break;
            case BulkMiss::noted: line += ": " + e.note; break;
            }
            text += "\r\n" + line;
        }
    }
    for (size_t i = 0; i < report.remarks.size(); ++i) {
        // Remarks follow the misses after a blank line, one per line; with no misses the first
        // remark has no leading break.
        if (!text.isEmpty())
            text += i == 0 ? "\r\n\r\n" : "\r\n";
        text += place(report.remarks[i]) + ": " + report.remarks[i].note;
    }
    return text;
}

QString PodCountText(int pods) { return pods == 1 ? QStringLiteral("1 POD") : QStringLiteral("%1 PODs").arg(pods); }

QString BulkLoopDoneText(const BulkLoopReport& report, const QString& done)
{
    // Only a run that reached every chosen POD and did at least one gets this text.
    if (report.cancelled || report.stopped || !report.missed.empty() || report.podsDone <= 0)
        return QString();
    return done.arg(PodCountText(report.podsDone));
}

// ---- Pour-time pattern ------------------------------------------------------------------------

PourTimePattern PatternFromCells(const std::function<QString(int item, int size)>& text)
{
    PourTimePattern p;
    for (int k = 0; k < kItemsPerButton; ++k)
        for (int j = 0; j < kPourSizes; ++j) {
            // Cells are trimmed; a cell with any text counts as filled even when it is not a
            // number, and then holds 0.
            const QString t = text(k, j).trimmed();
            p.filled[k][j] = !t.isEmpty();
            bool ok = false;
            const int v = t.toInt(&ok);
            p.value[k][j] = ok ? v : 0;
        }
    return p;
}

bool PatternIsEmpty(const PourTimePattern& pattern)
{
    for (const auto& item : pattern.filled)
        for (bool f : item)
            if (f)
                return false;
    return true;
}

uint8_t PatternWordSelect(const PourTimePattern& pattern)
{
    // A filled cell in any item beyond A means every item and size is sent: result 0.
    for (int k = 1; k < kItemsPerButton; ++k)
        for (int j = 0; j < kPourSizes; ++j)
            if (pattern.filled[k][j])
                return 0;
    // Otherwise bit 8 keeps to item A, and each empty size of A adds its bit: sizes 1 and 3 filled
    // with size 2 empty gives 8 | 2 = 10.
    uint8_t bits = 8;
    for (int j = 0; j < kPourSizes; ++j)
        if (!pattern.filled[0][j])
            bits |= uint8_t(1 << j);
    return bits;
}

bool PatternCellValid(const QString& text)
{
    // An empty cell is allowed; any other text must parse as an int within 0..kPatternMaxTime.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok && v >= 0 && v <= kPatternMaxTime;
}

bool PatternButtonRange(int start, int end, int buttonCount, int& first, int& last)
{
    first = start;
    // last is clipped to the POD's buttons and to kMaxOutputs: start 2 and end 10 on 6 buttons
    // give 2..5, while on 2 buttons last is 1, below first, so the result is false; first is not
    // clipped, so a negative start also gives false.
    last = std::min({end, buttonCount - 1, kMaxOutputs - 1});
    return first >= 0 && last >= first;
}

namespace {

// The words that a word-select byte sends, together with the ones among them that ApplyPattern
// must leave alone.
struct PatternWords {
    PourTimeWords words;
    bool itemAOnly = false;
    bool skipSize[kPourSizes] = {};
};

PatternWords WordsOf(uint8_t wordSelect)
{
    PatternWords w;
    // Bits 1, 2 and 4 become select[0..2], the sizes left out, and bit 8 becomes select[3], item A
    // only.
    const uint8_t select[4] = {uint8_t(wordSelect & 1 ? 1 : 0), uint8_t(wordSelect & 2 ? 1 : 0),
                               uint8_t(wordSelect & 4 ? 1 : 0), uint8_t(wordSelect & 8 ? 1 : 0)};
    // skipSize and itemAOnly are kept apart from the word list, because the list can still name
    // words that the pattern leaves out.
    w.words = SelectPourTimeWords(select);
    w.itemAOnly = select[3] != 0;
    for (int j = 0; j < kPourSizes; ++j)
        w.skipSize[j] = select[j] != 0;
    return w;
}

} // namespace

void ApplyPattern(const PourTimePattern& pattern, uint8_t wordSelect, int first, int last, NodeRecord& target,
                  bool emptyKeepsValue)
{
    const PatternWords w = WordsOf(wordSelect);
    // The button range is clipped to 0..kMaxOutputs-1 here, whatever the caller passed.
    first = std::max(first, 0);
    last = std::min(last, kMaxOutputs - 1);
    for (int b = first; b <= last; ++b)
        for (int i = 0; i < w.words.wordCount; ++i) {
            const int k = w.words.item[i], j = w.words.size[i];
            // A word the select leaves out keeps target's value even when it is sent; with
            // emptyKeepsValue an empty cell keeps it too, otherwise an empty cell writes its
            // stored 0.
            const bool leftOut = (w.itemAOnly && k != 0) || w.skipSize[j];
            if (leftOut || (emptyKeepsValue && !pattern.filled[k][j]))
                continue;
            target.pourTimes[b][k][j] = pattern.value[k][j];
        }
}

bool PatternSendsEmptyCells(const PourTimePattern& pattern, uint8_t wordSelect)
{
    const PatternWords w = WordsOf(wordSelect);
    // Only the words the select sends are checked; empty cells outside them do not count.
    for (int i = 0; i < w.words.wordCount; ++i)
        if (!pattern.filled[w.words.item[i]][w.words.size[i]])
            return true;
    return false;
}

void TakePatternBases(SystemModel& model, const CustomerTables& tables, int system, int pod, int first, int last,
                      const NodeRecord& written, uint8_t wordSelect)
{
    // Bit 1 means size 1 was left out, so no size-1 time was written and no base changes.
    if (!SystemModel::IsValidSystem(system) || (wordSelect & 1))
        return;
    ForEachBrandButton(tables, pod, first, last, [&](int b, const PourStyleRecord&) {
        // Only buttons with a valid pour style take a base; cocktail buttons are passed over.
        model.basePourTimes[system][pod][b] = written.pourTimes[b][0][0];
    });
}

void GiveDefaultBases(SystemModel& model, const CustomerTables& tables, int system, int pod)
{
    if (!SystemModel::IsValidSystem(system))
        return;
    ForEachBrandButton(tables, pod, 0, kMaxOutputs - 1, [&](int b, const PourStyleRecord& p) {
        // -1 and 0 are the same two base values that PourTimeForAmount treats as not calibrated,
        // so only those bases are filled in; a calibrated base stays as it is.
        int32_t& base = model.basePourTimes[system][pod][b];
        // Uncalibrated, the image's size-1 time is exactly the default factor's time.
        if (base == -1 || base == 0)
            base = PourTimeForAmount(model, tables, system, pod, b, p.amounts[0]);
    });
}
