/*
 * Keeps report groups as three member lists (whole button groups, whole PODs and single buttons)
 * and stores a collection of them in a little-endian binary file. The file holds a version and a
 * group count, then for each group a fixed-width name, a reserved word, three counts and the
 * entries in that order. Loading goes through TableStore, with a read callback and a save callback
 * for repairs. The member-editing functions keep each group folded: single buttons that complete a
 * POD or a button group turn into that member, and removing one button from a folded member
 * unfolds the rest into single buttons.
 */
#include "reports/ReportGroups.h"

#include "platform/LittleEndian.h"
#include "platform/SafeSave.h"
#include "reports/ReportConfig.h"
#include "reports/ReportFiles.h"
#include "store/TableStore.h"

#include <algorithm>

void ReportGroupRecord::SetName(std::string_view cp1252Name) { name_ = ReportNameKey(cp1252Name); }

// These are linear scans using the records' defaulted equality, so any one copy of a repeated
// entry makes the member present.
bool ReportGroupRecord::HasButtonGroup(int32_t id) const
{
    return std::find(buttonGroups.begin(), buttonGroups.end(), ReportGroupButtonGroupRecord{id}) != buttonGroups.end();
}

bool ReportGroupRecord::HasPOD(int32_t system, int32_t pod) const
{
    return std::find(pods.begin(), pods.end(), ReportGroupPODRecord{system, pod}) != pods.end();
}

bool ReportGroupRecord::HasButton(int32_t system, int32_t pod, int32_t button) const
{
    return std::find(buttons.begin(), buttons.end(), ReportGroupButtonRecord{system, pod, button}) != buttons.end();
}

int ReportGroupRecord::AddButtonGroup(int32_t id)
{
    buttonGroups.push_back({id});
    return 0;
}

int ReportGroupRecord::AddPOD(int32_t system, int32_t pod)
{
    pods.push_back({system, pod});
    return 0;
}

int ReportGroupRecord::AddButton(int32_t system, int32_t pod, int32_t button)
{
    buttons.push_back({system, pod, button});
    return 0;
}

namespace {
// Removes only the first equal element; callers that must drop every copy loop on the matching Has
// test.
template <typename T>
void EraseFirst(std::vector<T>& v, const T& value)
{
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end())
        v.erase(it);
}
} // namespace

int ReportGroupRecord::RemoveButtonGroup(int32_t id)
{
    EraseFirst(buttonGroups, ReportGroupButtonGroupRecord{id});
    return 0;
}

int ReportGroupRecord::RemovePOD(int32_t system, int32_t pod)
{
    EraseFirst(pods, ReportGroupPODRecord{system, pod});
    return 0;
}

int ReportGroupRecord::RemoveButton(int32_t system, int32_t pod, int32_t button)
{
    EraseFirst(buttons, ReportGroupButtonRecord{system, pod, button});
    return 0;
}

// The field order must match Write below. Entries are appended to whatever the vectors already
// hold, and on a short read the entries read so far stay.
int ReportGroupRecord::Read(ByteReader& in)
{
    uint8_t name[kReportGroupNameWidth];
    if (!in.ReadBytes(name, sizeof name))
        return 1;
    SetName(GetTextField(name, kReportGroupNameMaxLength));
    if (!in.ReadInt32(reserved))
        return 2;
    int32_t nBG = 0, nPOD = 0, nBtn = 0;
    if (!in.ReadInt32(nBG))
        return 3;
    if (!in.ReadInt32(nPOD))
        return 4;
    if (!in.ReadInt32(nBtn))
        return 5;
    // Counts come from the file: no reserve() from them, and negative ones read nothing.
    for (int32_t i = 0; i < nBG; ++i) {
        ReportGroupButtonGroupRecord m;
        if (!in.ReadInt32(m.buttonGroup))
            return 10;
        buttonGroups.push_back(m);
    }
    for (int32_t i = 0; i < nPOD; ++i) {
        ReportGroupPODRecord m;
        if (!in.ReadInt32(m.system))
            return 20;
        if (!in.ReadInt32(m.pod))
            return 21;
        pods.push_back(m);
    }
    for (int32_t i = 0; i < nBtn; ++i) {
        ReportGroupButtonRecord m;
        if (!in.ReadInt32(m.system))
            return 30;
        if (!in.ReadInt32(m.pod))
            return 31;
        if (!in.ReadInt32(m.button))
            return 32;
        buttons.push_back(m);
    }
    return 0;
}

// The counts come from the vector sizes, so repeated entries are written as often as they occur
// and read back the same way.
void ReportGroupRecord::Write(std::string& out) const
{
    AppendTextField(out, kReportGroupNameWidth, name_);
    AppendLeInt32(out, reserved);
    AppendLeInt32(out, int32_t(buttonGroups.size()));
    AppendLeInt32(out, int32_t(pods.size()));
    AppendLeInt32(out, int32_t(buttons.size()));
    for (const auto& m : buttonGroups)
        AppendLeInt32(out, m.buttonGroup);
    for (const auto& m : pods) {
        AppendLeInt32(out, m.system);
        AppendLeInt32(out, m.pod);
    }
    for (const auto& m : buttons) {
        AppendLeInt32(out, m.system);
        AppendLeInt32(out, m.pod);
        AppendLeInt32(out, m.button);
    }
}

int ReportGroups::Add(std::string_view name)
{
    groups_.emplace_back(name);
    return Count();
}

int ReportGroups::DeleteGroup(int index)
{
    if (index >= 1 && index <= Count())
        groups_.erase(groups_.begin() + (index - 1));
    return 0;
}

// When names repeat, the first in list order wins.
int ReportGroups::FindByName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i)
        if (ReportNamesMatch(groups_[size_t(i)].GetName(), name))
            return i + 1;
    return 0;
}

int ReportGroups::Read(std::string_view data)
{
    ByteReader in(data);
    return Read(in);
}

int ReportGroups::Read(ByteReader& in)
{
    if (!in.ReadInt32(version))
        return 1;
    int32_t count = 0;
    if (!in.ReadInt32(count))
        return 2;
    // g numbers groups as they stand in the file, not as kept, so dropped nameless groups do not
    // shift the code. If the third group (g = 2) is cut short the result is 5, and that group
    // stays only when its name was read and is not empty.
    for (int32_t g = 0; g < count; ++g) {
        groups_.emplace_back();
        int step = groups_.back().Read(in);
        // A group without a name cannot be chosen in a report, so it is not kept.
        if (groups_.back().GetName().empty())
            groups_.pop_back();
        if (step != 0)
            return 3 + g;
    }
    return 0;
}

std::string ReportGroups::Write() const
{
    std::string out;
    AppendLeInt32(out, version);
    AppendLeInt32(out, int32_t(groups_.size()));
    for (const auto& g : groups_)
        g.Write(out);
    return out;
}

// The read callback succeeds only when Read returns 0; the save callback writes the collection
// back to the same path when the store saves it again.
int ReportGroups::LoadFromFile(TableStore& store, const std::filesystem::path& path)
{
    return store.LoadStoredFile(
        path.string(), SIZE_MAX, [this](ByteReader& in) { return Read(in) == 0; },
        [this, &path] { return SaveToFile(path); });
}

// Only whether the atomic save succeeded is passed on, not why it failed.
int ReportGroups::SaveToFile(const std::filesystem::path& path) const
{
    return SaveFileAtomically(path, Write()) ? 0 : -1;
}

// ---- Folding and unfolding --------------------------------------------------------------------

namespace {

const ReportGroupPodButtons* FindPod(const ReportGroupInstallation& installation, int32_t system, int32_t pod)
{
    for (const auto& p : installation)
        if (p.system == system && p.pod == pod)
            return &p;
    return nullptr;
}

// Entries read from a file may repeat: a member leaves the group only when every copy goes.
void RemoveAllButtons(ReportGroupRecord& group, int32_t system, int32_t pod, int32_t button)
{
    while (group.HasButton(system, pod, button))
        group.RemoveButton(system, pod, button);
}

void AddButtonOnce(ReportGroupRecord& group, int32_t system, int32_t pod, int32_t button)
{
    if (!group.HasButton(system, pod, button))
        group.AddButton(system, pod, button);
}

// Visits every button of every POD whose entry equals id, numbering buttons from 1 by their vector
// index.
template <typename F>
void ForEachButtonOfGroup(const ReportGroupInstallation& installation, int32_t id, F f)
{
    for (const auto& p : installation)
        for (size_t b = 0; b < p.buttonGroups.size(); ++b)
            if (p.buttonGroups[b] == id)
                f(p.system, p.pod, int32_t(b + 1));
}

// 0 stands for no group: the POD is not in the installation, or the button lies outside its list,
// for example button 9 on a POD with 8 entries.
int32_t ButtonGroupOf(const ReportGroupInstallation& installation, int32_t system, int32_t pod, int32_t button)
{
    const ReportGroupPodButtons* p = FindPod(installation, system, pod);
    if (!p || button < 1 || size_t(button) > p->buttonGroups.size())
        return 0;
    return p->buttonGroups[size_t(button - 1)];
}

} // namespace

// Appends the group even when it is already a member, then drops every single button anywhere in
// the installation that the group now covers.
void AddButtonGroupMember(ReportGroupRecord& group, int32_t id, const ReportGroupInstallation& installation)
{
    group.AddButtonGroup(id);
    ForEachButtonOfGroup(installation, id, [&](int32_t s, int32_t p, int32_t b) { RemoveAllButtons(group, s, p, b); });
}

// A POD the installation does not list is added without removing any buttons.
void AddPodMember(ReportGroupRecord& group, int32_t system, int32_t pod, const ReportGroupInstallation& installation)
{
    group.AddPOD(system, pod);
    if (const ReportGroupPodButtons* p = FindPod(installation, system, pod))
        for (size_t b = 1; b <= p->buttonGroups.size(); ++b)
            RemoveAllButtons(group, system, pod, int32_t(b));
}

// Loops until no copy is left, for the same reason as RemoveAllButtons.
void RemoveButtonGroupMember(ReportGroupRecord& group, int32_t id)
{
    while (group.HasButtonGroup(id))
        group.RemoveButtonGroup(id);
}

void RemovePodMember(ReportGroupRecord& group, int32_t system, int32_t pod)
{
    while (group.HasPOD(system, pod))
        group.RemovePOD(system, pod);
}

void AddSingleButtonMember(ReportGroupRecord& group, int32_t system, int32_t pod, int32_t button,
                           const ReportGroupInstallation& installation)
{
    group.AddButton(system, pod, button);

    const ReportGroupPodButtons* p = FindPod(installation, system, pod);
    // A POD with no buttons listed is skipped, since the empty check would otherwise fold it at
    // once. For a POD of 3 buttons with 1 and 2 already single members, adding 3 completes it, so
    // the POD is added and buttons 1 to 3 are removed.
    if (p && !p->buttonGroups.empty()) {
        bool whole = true;
        for (size_t b = 1; b <= p->buttonGroups.size() && whole; ++b)
            whole = group.HasButton(system, pod, int32_t(b));
        if (whole)
            AddPodMember(group, system, pod, installation);
    }

    // This check sees the membership as the POD fold left it. g is 0 for a button the installation
    // does not know, and then no group is tested.
    int32_t g = ButtonGroupOf(installation, system, pod, button);
    if (g > 0) {
        bool whole = true;
        ForEachButtonOfGroup(installation, g, [&](int32_t s, int32_t pd, int32_t b) {
            whole = whole && group.HasButton(s, pd, b);
        });
        if (whole)
            AddButtonGroupMember(group, g, installation);
    }
}

void RemoveSingleButtonMember(ReportGroupRecord& group, int32_t system, int32_t pod, int32_t button,
                              const ReportGroupInstallation& installation)
{
    RemoveAllButtons(group, system, pod, button);

    if (group.HasPOD(system, pod)) {
        RemovePodMember(group, system, pod);
        // Take POD 1 of system 2 as a member with 3 buttons listed: removing button 2 takes the
        // POD out and adds buttons 1 and 3 singly. AddButtonOnce keeps buttons already present
        // from doubling.
        if (const ReportGroupPodButtons* p = FindPod(installation, system, pod))
            for (size_t b = 1; b <= p->buttonGroups.size(); ++b)
                if (int32_t(b) != button)
                    AddButtonOnce(group, system, pod, int32_t(b));
    }

    // The button's group is read from its own system's buttons, not the current system's.
    int32_t g = ButtonGroupOf(installation, system, pod, button);
    // For an unknown button g is 0, which matches only a stored button-group id of 0.
    if (group.HasButtonGroup(g)) {
        RemoveButtonGroupMember(group, g);
        ForEachButtonOfGroup(installation, g, [&](int32_t s, int32_t pd, int32_t b) {
            if (!(s == system && pd == pod && b == button))
                AddButtonOnce(group, s, pd, b);
        });
    }
}
