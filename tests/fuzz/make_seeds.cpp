// Writes the seed corpus of the fuzz targets: small files of each format, made here with our own
// encoders and test generators, one folder per target. Usage: fuzz_seeds <folder>
#include "FuzzSupport.h"
#include "app/LegacyFolderGen.h"
#include "link/MemoryLink.h"
#include "link/NodeProtocol.h"
#include "platform/PreparedReportFile.h"
#include "reports/ReadingFileGen.h"
#include "reports/ReportConfig.h"
#include "reports/ReportGroups.h"
#include "reports/ReportPrintouts.h"
#include "reports/ScheduleDispatcher.h"
#include "reports/ScheduledReadings.h"
#include "store/TableRecords.h"
#include "store/TableStore.h"
#include "tests/store/TableBytes.h"
#include "Emulator.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// Output folder from the command line. main sets it before any seed function runs, and every Seed
// call writes beneath it.
std::filesystem::path root;

// Writes one seed as root/target/name and creates the target folder first. The trunc flag lets a
// rerun replace a seed of the same name. The stream is a temporary, so the file is closed at the
// end of the statement.
void Seed(const char* target, const std::string& name, std::string_view bytes)
{
    const std::filesystem::path dir = root / target;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// Lets the Qt-based encoders feed AppendFile and Seed, which take standard strings.
std::string Bytes(const QByteArray& bytes) { return bytes.toStdString(); }

// Builds a few records for each table, encodes each table with EncodeTable, and packs them into
// one fuzz_tables input. The "installation" seed holds every listed file except 8 (pour times) and
// 11 (the NULL pumps of node 1). The "short_tables" seed covers 8 instead.
void TableSeeds()
{
    std::vector<BrandRecord> brands(2);
    brands[0].id = 1;
    SetRecordText(brands[0].name, "KESTREL GIN");
    brands[1].id = 3;
    SetRecordText(brands[1].name, "TERN RUM");
    std::vector<PriceLevelRecord> levels(1);
    levels[0].id = 1;
    SetRecordText(levels[0].name, "REGULAR");
    std::vector<PriceStyleRecord> styles(1);
    styles[0].id = 1;
    SetRecordText(styles[0].name, "WELL");
    std::vector<PriceRecord> prices(1);
    prices[0] = {1, 1, 1, {4.5f, 5, 6}, {}};
    std::vector<ButtonGroupRecord> groups(1);
    groups[0].id = 1;
    SetRecordText(groups[0].name, "WELL");
    std::vector<SizeRecord> sizes(1);
    sizes[0].id = 1;
    SetRecordText(sizes[0].name, "750 ML");
    sizes[0].size = 750;
    std::vector<PourStyleRecord> pourStyles(1);
    pourStyles[0].id = 1;
    SetRecordText(pourStyles[0].name, "SHOT");
    pourStyles[0].amounts[0] = 30;

    std::vector<SystemsDbRecord> systems(2);
    for (int s = 0; s < 2; ++s) {
        systems[size_t(s)].systemIndex = s;
        SetRecordText(systems[size_t(s)].name, s == 0 ? "Main Bar" : "Lounge");
        systems[size_t(s)].comPort = 1;
        systems[size_t(s)].baudRate = 2400;
        // Copies exactly 16 bytes into nodeTypes and writes no terminator.
        std::memcpy(systems[size_t(s)].nodeTypes, "4330000000000006", 16);
    }
    std::vector<NodeStatusRecord> status(16);
    for (int n = 0; n < 16; ++n) {
        status[size_t(n)].node = n + 1;
        // Node 1 (n == 0) gets 8 outputs, nodes 2 and 3 get 4, and the other thirteen get 0. Only
        // nodes 1 to 3 have connectedPop 1, and only node 1 gets firstNullPump 7.
        status[size_t(n)].outputCount = n == 0 ? 8 : n < 3 ? 4 : 0;
        status[size_t(n)].connectedPop = n < 3 ? 1 : 0;
        status[size_t(n)].firstNullPump = n == 0 ? 7 : 0;
    }
    std::vector<PumpRecord> pumps(8);
    for (int p = 0; p < 8; ++p)
        pumps[size_t(p)] = {p + 1, p % 2 ? 3 : 1, 750, 20, 0, {}};
    std::vector<ButtonRecord> buttons(4);
    for (int b = 0; b < 4; ++b) {
        buttons[size_t(b)].number = b + 1;
        SetRecordText(buttons[size_t(b)].name, "BUTTON");
        buttons[size_t(b)].solenoid = b + 1;
        buttons[size_t(b)].pump = b + 1;
        buttons[size_t(b)].buttonGroup = 1;
        buttons[size_t(b)].priceStyle = 1;
        // Button 4 (b == 3) alone has pour style -1 and recipe 1, which is the SOUR record below.
        // The other three have pour style 1 and recipe 0.
        buttons[size_t(b)].pourStyle = b == 3 ? -1 : 1;
        buttons[size_t(b)].recipe = b == 3 ? 1 : 0;
    }
    std::vector<RecipeRecord> recipes(1);
    recipes[0].id = 1;
    SetRecordText(recipes[0].name, "SOUR");
    recipes[0].ingredientButtons[0] = 1;
    recipes[0].amounts[0][0] = 30;

    // File numbers as fuzz_tables lists them.
    std::string all;
    fuzz::AppendFile(all, 0, EncodeTable(brands));
    fuzz::AppendFile(all, 1, EncodeTable(groups));
    fuzz::AppendFile(all, 2, EncodeTable(styles));
    fuzz::AppendFile(all, 3, EncodeTable(levels));
    fuzz::AppendFile(all, 4, EncodeTable(prices));
    fuzz::AppendFile(all, 5, EncodeTable(pourStyles));
    fuzz::AppendFile(all, 6, EncodeTable(sizes));
    // Number 8 is skipped here. The systems file is number 7, and the node status of system 0 is
    // number 9.
    fuzz::AppendFile(all, 7, EncodeTable(systems));
    fuzz::AppendFile(all, 9, EncodeTable(status));
    fuzz::AppendFile(all, 10, EncodeTable(pumps));
    fuzz::AppendFile(all, 12, EncodeTable(buttons));
    fuzz::AppendFile(all, 13, EncodeTable(recipes));
    Seed("fuzz_tables", "installation", all);
    std::string shortTimes;
    // Two blocks of 0x10 bytes for the pour times, and the encoded systems table cut to at most
    // 600 bytes. The loaders therefore meet short files, not just whole ones.
    fuzz::AppendFile(shortTimes, 8, std::string(kPourTimesBlockSize * 2, '\x10'));
    fuzz::AppendFile(shortTimes, 7, EncodeTable(systems).substr(0, 600));
    Seed("fuzz_tables", "short_tables", shortTimes);
}

// One reading with two brand records and a cocktail whose ingredients are two pairs. olderSetup is
// passed straight through from the argument, so one call builds both layouts.
readinggen::Reading SampleReading(bool older)
{
    readinggen::Reading r;
    r.readingTime = 39146.25;
    r.lastReadingTime = 39145.25;
    r.olderSetup = older;
    r.records = {readinggen::Brand(1, 1, 1, "Kestrel Gin", "WELL", 4, 5, 32, 0.03125f),
                 readinggen::Brand(1, 2, 3, "Tern Rum", "Call", 2, 6, 32, 0.05f, 1000),
                 readinggen::Cocktail(1, 1, 4, "Harbour Sour", "Cocktails", 1, 9, {{1, 16}, {2, 8}})};
    return r;
}

// fuzz_reading_file inputs: file 0 is 24 flag bytes, followed by readings numbered 1 and up.
// "two_readings" mixes flag values 0, 1 and 2 with one reading of each layout.
// "one_reading_all_sections" sets all 24 flags to 1.
void ReadingSeeds()
{
    std::string allFlags(24, '\1');
    std::string some;
    // The explicit length of 24 keeps the embedded zero bytes. Without it the string would stop at
    // the first \0 after two flags.
    fuzz::AppendFile(some, 0, std::string("\1\1\0\0\1\1\1\1\1\1\0\0\1\1\1\1\1\1\0\2\1\1\1\1", 24));
    fuzz::AppendFile(some, 1, Bytes(readinggen::Bytes(SampleReading(false))));
    fuzz::AppendFile(some, 2, Bytes(readinggen::Bytes(SampleReading(true))));
    Seed("fuzz_reading_file", "two_readings", some);
    std::string one;
    fuzz::AppendFile(one, 0, allFlags);
    fuzz::AppendFile(one, 1, Bytes(readinggen::Bytes(SampleReading(false))));
    Seed("fuzz_reading_file", "one_reading_all_sections", one);

    ReadingSetupRecord setup;
    setup.days[0] = setup.days[4] = 1;
    // 4 + 100 * 30 evaluates to 3004.
    setup.startTime = 4 + 100 * 30;
    setup.automatic = 1;
    setup.SetPriceShiftName("REGULAR");
    setup.SetReportConfigName("Nightly");
    setup.allSystems = 0;
    setup.systems[0] = 1;
    setup.pods[0][1] = 1;
    setup.version = 1;
    // Encode fills a zeroed buffer of the full record size. Any byte it leaves untouched stays
    // zero.
    std::string red(ReadingSetupRecord::kSize, '\0');
    setup.Encode(reinterpret_cast<uint8_t*>(red.data()));
    Seed("fuzz_reading_setup", "current", red);
    // The older seed is the current encoding cut to kOldSize and then patched at two fixed
    // offsets. kOldSize must exceed 1200, or these writes run past the string.
    std::string older = red.substr(0, ReadingSetupRecord::kOldSize);
    std::memset(older.data() + 1154, 0, 4);
    older[1200] = 1;
    Seed("fuzz_reading_setup", "older", older);
    // Reuses the same setup and buffer, so "monthly" differs from "current" only in dayOfMonth 31
    // and the two cleared weekday flags.
    setup.dayOfMonth = 31;
    setup.days[0] = setup.days[4] = 0;
    setup.Encode(reinterpret_cast<uint8_t*>(red.data()));
    Seed("fuzz_reading_setup", "monthly", red);
}

// The .rep seed is whatever SaveReportConfigurationFile itself writes, read back from the scratch
// folder. This keeps the seed in step with the saver. A failed save ends the program with status
// 1.
void ReportSeeds()
{
    const auto scratch = fuzz::ScratchDir() / "seed.rep";
    ReportConfigRecord config = DefaultReportConfig();
    config.includeAllGroups = 0;
    config.subtotalByReportGroup = 1;
    // The pod selection and the export folder are set through the record's setters rather than by
    // writing fields.
    config.SetPodSelected(1, 2, true);
    config.SetExportDirectory("/tmp/exports");
    ReportNameList buttonGroups, reportGroups;
    buttonGroups.PushBack("WELL");
    buttonGroups.PushBack("Call");
    reportGroups.PushBack("Pod One");
    const auto storeModel = std::make_unique<SystemModel>();
    TableStore store(*storeModel);
    if (SaveReportConfigurationFile(store, scratch, config, buttonGroups, reportGroups) != 0) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", scratch.c_str());
        std::exit(1);
    }
    std::ifstream in(scratch, std::ios::binary);
    const std::string rep((std::istreambuf_iterator<char>(in)), {});
    Seed("fuzz_report_config", "with_names", rep);
    // The copy keeps the two name lists. Only the four bytes at offset 550 change.
    std::string older = rep;
    std::memset(older.data() + 550, 0, 4); // version 0: the names run to the end
    Seed("fuzz_report_config", "older", older);

    // At(0) and At(1) index the groups in the order Add made them. The seed holds "Pod One" with a
    // POD and button group 2, and "Singles" with two single buttons.
    ReportGroups groups;
    groups.Add("Pod One");
    groups.At(0).AddPOD(1, 1);
    groups.At(0).AddButtonGroup(2);
    groups.Add("Singles");
    groups.At(1).AddButton(1, 2, 3);
    groups.At(1).AddButton(2, 15, 256);
    Seed("fuzz_report_groups", "two_groups", groups.Write());

    // A prepared report of a sample reading, as the printouts make it.
    const QString dir = QFile::decodeName(fuzz::ScratchDir().c_str());
    // Writes the sample reading into the scratch folder. The returned name is the only reading
    // given to PrepareReportData.
    const QString reading = readinggen::Write(dir, SampleReading(false));
    auto model = std::make_unique<SystemModel>();
    ReportSources sources;
    // sources holds a pointer to the local groups, which stay alive until the end of this
    // function.
    sources.reportGroups = &groups;
    sources.activeSystems = model->systems;
    sources.now = 39150.5;
    ReportData data;
    ReportConfigRecord options = DefaultReportConfig();
    // The chained assignment sets both bottle usage options to 1.
    options.bottleUsage = options.bottleUsageGrandTotal = 1;
    PrepareReportData(data, options, sources, {reading}, dir);
    ReportPrintouts printouts(data);
    printouts.activeSystems = model->systems;
    printouts.AssembleCompositeReport();
    report::PreparedDocument doc;
    report::PrepareOptions po;
    // The preparation is given the same fixed time as sources.now.
    po.now = [] { return 39150.5; };
    printouts.Prepare(doc, po);
    Seed("fuzz_saved_report", "usage_report", Bytes(report::EncodePreparedReport(doc)));
}

// The fuzz_job_files seeds start with one extra byte: 0 before the formatted job and 1 before the
// dispatcher state. The fuzz_ini seeds likewise start with 0 or 1.
void TextSeeds()
{
    ScheduledJob job;
    job.name = "Nightly";
    job.comment = kScheduledJobComment;
    job.account = "operator";
    JobTrigger weekly;
    weekly.begin = QDate(2007, 3, 5);
    weekly.hour = 4;
    weekly.minute = 30;
    weekly.weeksInterval = 2;
    weekly.daysOfWeek = 0x22;
    JobTrigger monthly;
    monthly.kind = JobTrigger::Kind::MonthlyDate;
    monthly.begin = QDate(2007, 3, 5);
    // The monthly trigger covers both day 31 and day 1, ORed into one mask.
    monthly.daysOfMonth = DayOfMonthBit(31) | DayOfMonthBit(1);
    monthly.months = kEveryMonth;
    job.triggers = {weekly, monthly};
    Seed("fuzz_job_files", "job", std::string(1, '\0') + Bytes(FormatScheduledJob(job)));
    DispatcherState state;
    state.lastCheck = 27000000;
    state.lastRun["cv_Nightly.job"] = 26999990;
    state.skipped << "cv_Broken.job";
    Seed("fuzz_job_files", "state", "\1" + Bytes(FormatDispatcherState(state)));

    Seed("fuzz_ini", "program", std::string("\0", 1) +
                                    "; settings\r\n[System]\r\nDataDir=/home/bar/data\r\nTasksFolder=%HOME%/tasks\r\n"
                                    "[Ports]\r\nCOM1=/dev/ttyUSB0\r\n[Settings]\r\nBaud = 9600 \r\nMetric=1\r\n"
                                    "Scale=1.5\r\n");
    // The value mixes ASCII with one two-byte UTF-8 sequence. "Last=" gives a key with an empty
    // value.
    Seed("fuzz_ini", "utf8", "\1[Customer]\r\nName=Caf\xc3\xa9 du Port\r\nLast=\r\n\r\n[Reports]\r\nLast=Nightly\r\n");
}

// Packs twelve legacy files, numbered 0 to 11, behind a leading byte of 1. Comm and PodData each
// appear twice (3 and 6, then 10 and 11), with Comm given 1 and 2.
void LegacySeeds()
{
    using namespace legacygen;
    Pop pop;
    for (int k = 0; k < 6; ++k)
        pop.names.push_back("PUMP " + std::to_string(k + 1));
    pop.pumpCount = "4";
    pop.nullPumpCount = "2";
    Pod pod;
    pod.count1 = "3";
    pod.pourStyles[0] = "SHOT";
    pod.pourAmounts[0][0] = 1.25;
    Cocktail sour;
    sour.name = "SOUR";
    sour.buttons[0] = 1;
    sour.buttons[1] = 2;
    sour.amounts[0][0] = 1;
    pod.cocktails = {sour};
    // Three button entries of five values each, for the pod data written below.
    pod.buttons = {{0, 0, 1, 1, 76}, {0, 0, 2, 2, 76}, {0, 6, 0, 3, 0}};
    pod.connectedPop = 1;
    PriceStyles styles;
    styles.styles[0] = "WELL";
    styles.levels[0] = "REGULAR";
    styles.prices[0][0][0] = 4.5;

    std::string all("\1", 1);
    fuzz::AppendFile(all, 0, Bytes(Customer("HARBOUR LIGHTS")));
    fuzz::AppendFile(all, 1, Bytes(Universal("2", "2400")));
    fuzz::AppendFile(all, 2, Bytes(PriceStylesFile(styles)));
    fuzz::AppendFile(all, 3, Bytes(Comm(1, "Y")));
    fuzz::AppendFile(all, 4, Bytes(PopData(pop)));
    fuzz::AppendFile(all, 5, Bytes(PopReport({{750, "20.00"}, {1000, "25.50"}, {750, "9"}})));
    fuzz::AppendFile(all, 6, Bytes(PodData(pod)));
    fuzz::AppendFile(all, 7, Bytes(RepGroup({"WELL", "CALL", "", ""}, {"1", "2", "0"})));
    fuzz::AppendFile(all, 8, Bytes(ButnPrc({"1", "0", "15"})));
    fuzz::AppendFile(all, 9, Bytes(BrandsLib({"KESTREL GIN", "TERN RUM"})));
    fuzz::AppendFile(all, 10, Bytes(Comm(2)));
    fuzz::AppendFile(all, 11, Bytes(PodData(pod)));
    Seed("fuzz_legacy_files", "two_systems", all);
}

// Replies of the emulator to the protocol's operations, recorded as fuzz_replies reads them.
void ReplySeeds()
{
    // Each script names its seed and four operation codes for the switch below. No script uses 18,
    // and a code with no case does nothing.
    struct Script {
        const char* name;
        uint8_t ops[4];
    } scripts[] = {{"status", {0, 1, 2, 3}}, {"tables", {4, 5, 6, 9}}, {"blocks_offsets", {7, 8, 13, 14}},
                   {"writes", {15, 16, 19, 20}}, {"clear_ping", {17, 10, 11, 12}}};
    for (const Script& s : scripts) {
        // Each script gets its own installation, clock, link, model and protocol. Emulator state
        // from one recording never reaches the next.
        emu::Installation inst;
        std::string error;
        inst.LoadScenario("node 1 pop outputs=24\nnode 2 pod outputs=24\nvalve 2 1 1 1 1 1\npour 2 1 1 10 20 30\n"
                          "tally 2 1 5 6 7\nplu 2 1 100 1\noffsets 2 1 2 3 4\n",
                          error);
        VirtualClock clock;
        MemoryLink link(clock);
        auto model = std::make_unique<SystemModel>();
        model->activeSystems = model->systems;
        NodeProtocol protocol(link, clock, *model);
        // The recording starts with a fixed five-byte header followed by the four operation codes.
        // onWrite then appends each reply as a length byte and its bytes.
        std::string script = {char(1), char(24), char(0), char(0), char(1),
                              char(s.ops[0]), char(s.ops[1]), char(s.ops[2]), char(s.ops[3])};
        // A reply is recorded whole, up to the 255 bytes its length byte holds; from 128 bytes on
        // fuzz_replies sends it late (a 20-button tally block is 241), and so does the recording.
        link.onWrite = [&](const std::string& bytes) {
            const std::string reply = inst.Feed(bytes).substr(0, 255);
            script.push_back(char(reply.size()));
            script += reply;
            // reply.size() & 0x80 is nonzero for sizes 128 to 255. A 241-byte tally block
            // therefore arrives after 1200, while a 10-byte reply arrives after 2.
            link.Reply(reply, reply.size() & 0x80 ? 1200 : 2, 1);
        };
        // Node types and output counts are set in both the systems and the live systems before any
        // operation runs.
        for (SystemRecord* sys : {&model->systems[0], &model->liveSystems[0]}) {
            sys->nodeSlots[0].type = kNodePop;
            sys->nodeSlots[1].type = kNodePod;
            for (int n = 0; n < kNodesPerSystem; ++n)
                sys->nodes[n].outputCount = 24; // tally blocks of 20 and 4 buttons
        }
        TableRange range;
        // All ranged operations of a script share this one range of 300 records.
        range.recordCount = 300;
        for (uint8_t op : s.ops) {
            switch (op) {
            case 0: protocol.ReadSystemStatus(); break;
            case 1: protocol.ReadPOPStatus(); break;
            case 2: protocol.ReadPODStatus(); break;
            case 3: protocol.ReadModelType(1); break;
            case 4: protocol.ReadValveConnects(1, range); break;
            case 5: protocol.ReadPourTimes(1, range); break;
            case 6: protocol.ReadTallies(1, range); break;
            case 7: protocol.ReadTalliesInBlocks(1); break;
            case 8: protocol.ReadPLUOffsets(1); break;
            case 9: protocol.ReadPLUs(1, range); break;
            case 10: protocol.PingInterface(); break;
            case 11: protocol.SwitchSystem(11, 'A'); break;
            case 12: protocol.DrainInput(); break;
            case 13: protocol.WriteValveConnects(1, range); break;
            case 14: protocol.WritePourTimes(1, range, false); break;
            case 15: protocol.WritePLUs(1, range); break;
            case 16: protocol.WritePLUOffsets(1); break;
            case 17: protocol.ClearNodeMemory(1); break;
            case 19: protocol.WritePourTime(1, 2, -1, 1); break;
            case 20: protocol.WriteValveConnection(1, 2, -1, 1); break;
            }
        }
        // The seed is written only after all four operations have run, so it holds every reply
        // they drew.
        Seed("fuzz_replies", s.name, script);
    }
}

} // namespace

// Exits with 2 on a wrong argument count. root must be set before the seed functions, since each
// Seed call writes beneath it.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    root = argv[1];
    TableSeeds();
    ReadingSeeds();
    ReportSeeds();
    TextSeeds();
    LegacySeeds();
    ReplySeeds();
    return 0;
}
