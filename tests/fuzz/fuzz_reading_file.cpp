// Reading files: the header reader, the list of stored readings with its range lists, and the
// report built from them (the walk over the button records, the merge, the sections and both
// printouts). The input holds up to two reading files and the configuration's flags.
#include "FuzzModel.h"
#include "FuzzSupport.h"
#include "reports/ReportPrintouts.h"
#include "reports/StoredReadings.h"
#include "store/SystemModel.h"

#include <QFile>
#include <cstring>
#include <memory>

namespace {

// Serves the buffer to the header reader as a stream: each call copies at most n bytes from pos
// and moves on, then returns 0 once the bytes are used up, and pos never passes size.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    size_t operator()(uint8_t* buf, size_t n)
    {
        const size_t take = std::min(n, size - pos);
        if (take > 0)
            std::memcpy(buf, data + pos, take);
        pos += take;
        return take;
    }
};

// The configuration's flags and choices from the input's first file.
ReportConfigRecord Options(std::string_view bytes)
{
    // Starting from the defaults, the low bit of byte i sets the i-th of the 19 flags, and a
    // missing byte gives 0, so an empty first file turns every flag off.
    ReportConfigRecord options = DefaultReportConfig();
    auto flag = [&](size_t i) -> uint8_t { return i < bytes.size() ? uint8_t(bytes[i]) & 1 : 0; };
    uint8_t* flags[] = {&options.subtotalByReading, &options.readingShowItems, &options.subtotalByButtonGroup,
                        &options.buttonGroupShowItems, &options.grandTotal, &options.grandTotalShowItems,
                        &options.bottleUsage, &options.bottleUsageByReading, &options.bottleUsageByButtonGroup,
                        &options.bottleUsageGrandTotal, &options.newPage, &options.nonResetReadings,
                        &options.subtotalByReportGroup, &options.reportGroupShowItems,
                        &options.bottleUsageByReportGroup, &options.subtotalByPod, &options.podShowItems,
                        &options.bottleUsageByPod, &options.includeAllGroups};
    size_t i = 0;
    for (uint8_t* f : flags)
        *f = flag(i++);
    // After the flags i is 19: byte 19 mod 5 gives the sort and byte 20 mod 4 the period, with the
    // defaults used where those bytes are absent.
    options.sortBy = bytes.size() > i ? uint8_t(bytes[i]) % 5 : sortByItemName;
    options.printPeriod = bytes.size() > i + 1 ? uint8_t(bytes[i + 1]) % 4 : printDaily;
    // Bytes 21 to 23 set pods 1 to 3, and byte 24 is left for the single-button member further
    // down.
    for (int pod = 1; pod <= 3; ++pod)
        options.SetPodSelected(1, pod, flag(i + 1 + size_t(pod)));
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ClearScratch();
    std::string_view optionBytes;
    std::vector<QString> paths;
    const char* const names[] = {"Nightly(2007-03-05_0600).cvd", "Shift.cvd"};
    // File 0 holds the options, and a later file 0 replaces an earlier one. Files 1 and 2 are
    // written under the two names, so a repeated number overwrites the file on disk but adds its
    // path again, and the paths may then repeat.
    for (const fuzz::InputFile& f : fuzz::SplitFiles(data, size, 3)) {
        if (f.number == 0) {
            optionBytes = f.bytes;
            continue;
        }
        const auto path = fuzz::WriteScratch(names[f.number - 1], f.bytes);
        paths.push_back(QFile::decodeName(path.c_str()));

        MemorySource source{reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size()};
        ReadingFileHeaderRecord header;
        size_t headerBytes = 0;
        // A header found short takes no bytes.
        if (ReadReadingFileHeader(std::ref(source), header, &headerBytes) != 0 && headerBytes != 0)
            std::abort();
        // Button records are decoded at fixed steps from the end of the header, only when a header
        // was read, and a tail shorter than one record is skipped.
        for (size_t at = headerBytes; headerBytes && at + ReadingButtonRecord::kSize <= f.bytes.size();
             at += ReadingButtonRecord::kSize)
            ReadingButtonRecord::Decode(reinterpret_cast<const uint8_t*>(f.bytes.data()) + at);
    }

    const QString dir = QFile::decodeName(fuzz::ScratchDir().c_str());
    // The scratch folder was emptied at the start, so only this input's files are listed.
    std::vector<StoredReading> stored = ReadStoredReadings(dir);
    SortForReadingsList(stored);
    for (const StoredReading& r : stored) {
        ListedReadingName(r.fileName);
        ReadingErrorHint(r.header.status);
    }
    for (const QString& type : ReadingTypes(stored)) {
        ReadingRangeLists lists;
        lists.Build(stored, type);
        const auto from = lists.FromItems();
        const auto to = lists.ToItems();
        // Asked only when both lists have items, from the first from-item to the last to-item.
        if (!from.empty() && !to.empty())
            lists.FilesInRange(from.front().node, to.back().node);
    }

    // Systems 0 and 1 are put back whole for the report to read.
    SystemModel& model = fuzz::FreshModel(2);
    ReportGroups groups;
    groups.Add("Pod One");
    groups.At(0).AddPOD(1, 1);
    // A single-button member costs each group section a large map: only when the input asks.
    if (optionBytes.size() > 24 && (optionBytes[24] & 1))
        groups.At(0).AddButton(1, 2, 3);
    groups.At(0).AddButtonGroup(1);
    std::vector<ButtonGroupRecord> buttonGroups(1);
    buttonGroups[0].id = 1;
    SetRecordText(buttonGroups[0].name, "WELL");
    ReportSources sources;
    sources.reportGroups = &groups;
    sources.buttonGroupTable = &buttonGroups;
    sources.activeSystems = model.systems;
    // The same time as po.now below, so that the report data and the printouts agree on it.
    sources.now = 39150.5;
    sources.buttonGroupNames.PushBack("WELL");
    sources.reportGroupNames.PushBack("Pod One");
    sources.reportGroupNames.PushBack("Missing");

    ReportData report;
    PrepareReportData(report, Options(optionBytes), sources, paths, dir);
    ReportPrintouts printouts(report);
    printouts.version = "1.0 (build 1)";
    printouts.activeSystems = model.systems;
    printouts.numberOfCCPs = 1;
    printouts.AssembleCompositeReport();
    report::PreparedDocument doc;
    report::PrepareOptions po;
    po.now = [] { return 39150.5; };
    // These limits bound the work of a printout for a single input.
    po.maxPages = 40;
    po.maxRecords = 20000;
    printouts.Prepare(doc, po);
    return 0;
}
