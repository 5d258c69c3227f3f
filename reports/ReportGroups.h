#pragma once
// Report groups: named sets of whole button groups, whole PODs and single buttons that the
// reports total together, kept in "report_groups.db" of the customer's data directory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class ByteReader;
class TableStore;

// Members; every number is 1-based.
struct ReportGroupButtonGroupRecord {
    int32_t buttonGroup = 0; // button-group id
    bool operator==(const ReportGroupButtonGroupRecord&) const = default;
};

struct ReportGroupPODRecord {
    int32_t system = 0; // 1..26 for A..Z
    int32_t pod = 0;    // node number 1..15
    bool operator==(const ReportGroupPODRecord&) const = default;
};

struct ReportGroupButtonRecord {
    int32_t system = 0;
    int32_t pod = 0;
    int32_t button = 0; // 1..256
    bool operator==(const ReportGroupButtonRecord&) const = default;
};

constexpr size_t kReportGroupNameWidth = 31;
constexpr size_t kReportGroupNameMaxLength = 30;

class ReportGroupRecord {
public:
    explicit ReportGroupRecord(std::string_view name = {}) { SetName(name); }

    const std::string& GetName() const { return name_; }
    void SetName(std::string_view cp1252Name); // keeps the first 30 characters

    bool HasButtonGroup(int32_t id) const;
    bool HasPOD(int32_t system, int32_t pod) const;
    bool HasButton(int32_t system, int32_t pod, int32_t button) const;

    // Appending does not test for duplicates; removing takes the first equal entry. Both return 0.
    int AddButtonGroup(int32_t id);
    int AddPOD(int32_t system, int32_t pod);
    int AddButton(int32_t system, int32_t pod, int32_t button);
    int RemoveButtonGroup(int32_t id);
    int RemovePOD(int32_t system, int32_t pod);
    int RemoveButton(int32_t system, int32_t pod, int32_t button);

    // One group in its file layout. Read appends to the sequences and returns 0 or the first
    // step cut short: 1 name, 2 reserved, 3/4/5 the three counts, 10 a button-group id,
    // 20/21 a POD's system/pod, 30/31/32 a button's system/pod/button.
    [[nodiscard]] int Read(ByteReader& in);
    void Write(std::string& out) const;

    int32_t reserved = 0;
    std::vector<ReportGroupButtonGroupRecord> buttonGroups;
    std::vector<ReportGroupButtonRecord> buttons;
    std::vector<ReportGroupPODRecord> pods;

private:
    std::string name_; // CP1252 bytes
};

class ReportGroups {
public:
    int32_t version = 1;

    int Count() const { return int(groups_.size()); }
    // 0-based position; a position outside 0..Count()-1 throws std::out_of_range.
    ReportGroupRecord& At(int position) { return groups_.at(size_t(position)); }
    const ReportGroupRecord& At(int position) const { return groups_.at(size_t(position)); }
    ReportGroupRecord& Last() { return groups_.back(); }
    // Appends a group; returns the new count, which is the new group's 1-based index.
    int Add(std::string_view name);
    // 1-based index; an index out of range removes nothing. Returns 0.
    int DeleteGroup(int index);
    // The 1-based index of the first group whose name matches ignoring ASCII case on its first
    // 30 characters; 0 when none does.
    int FindByName(std::string_view name) const;
    void Clear() { groups_.clear(); }

    // The whole file's bytes. Read returns 0; 1 or 2 when the version or count is short; 3 + g
    // when group g (0-based) is cut short, the groups read so far staying. Groups whose name is
    // empty are dropped, also the one cut short.
    [[nodiscard]] int Read(std::string_view data);
    [[nodiscard]] int Read(ByteReader& in);
    std::string Write() const;

    // Read through the store's read path, under its damage rule: a file cut short, with bytes
    // after its last group, or whose read fails part-way is kept beside it and saved again as
    // it was read. TableStore::LoadStoredFile's result: 0 read (or repaired), 1 missing, -1
    // cannot be opened (the collection is then unchanged), -2 damaged and left as it was found.
    [[nodiscard]] int LoadFromFile(TableStore& store, const std::filesystem::path& path);
    // Replaces the file only when every byte was written: 0, or -1 when not saved (the old file
    // stays whole).
    [[nodiscard]] int SaveToFile(const std::filesystem::path& path) const;

    const std::vector<ReportGroupRecord>& Groups() const { return groups_; }

private:
    std::vector<ReportGroupRecord> groups_;
};

// What the folding rules of the editor need to know of the installation: every POD of the
// systems in use with each button's button group (buttonGroups[b - 1] for button b).
struct ReportGroupPodButtons {
    int32_t system = 0; // 1-based
    int32_t pod = 0;    // node number 1..15
    std::vector<int32_t> buttonGroups;
};
using ReportGroupInstallation = std::vector<ReportGroupPodButtons>;

// The editor's add and remove rules. Adding never leaves a POD together with single buttons of
// that POD, nor a button group together with all of its buttons as single buttons.
void AddButtonGroupMember(ReportGroupRecord& group, int32_t id, const ReportGroupInstallation& installation);
void AddPodMember(ReportGroupRecord& group, int32_t system, int32_t pod, const ReportGroupInstallation& installation);
void RemoveButtonGroupMember(ReportGroupRecord& group, int32_t id);
void RemovePodMember(ReportGroupRecord& group, int32_t system, int32_t pod);
void AddSingleButtonMember(ReportGroupRecord& group, int32_t system, int32_t pod, int32_t button,
                           const ReportGroupInstallation& installation);
void RemoveSingleButtonMember(ReportGroupRecord& group, int32_t system, int32_t pod, int32_t button,
                              const ReportGroupInstallation& installation);
