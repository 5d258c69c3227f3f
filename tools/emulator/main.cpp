// corvane-emulator: plays the system controllers of a dispensing installation on a
// pseudo-terminal, so that the program (and its tests) can be run without hardware.
#include "Emulator.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Printed on stdout for --help, and on stderr with status 2 when an option is unknown or --link is
// missing.
const char kUsage[] =
    "usage: corvane-emulator --link PATH [options]\n"
    "\n"
    "Plays one or more system controllers with their nodes on a pseudo-terminal and makes\n"
    "PATH a symbolic link to it. Map a COM port to PATH in corvane.ini ([Ports] COM1=PATH)\n"
    "and the program talks to the emulator as to real hardware.\n"
    "\n"
    "  --scenario FILE     nodes and table contents (see below); default: one POD of 16 buttons\n"
    "  --baud N            line speed the controller is set to (2400, 4800, 115200); the ping\n"
    "                      \">C\" is answered only at 115200\n"
    "  --pace              both directions at the line speed (10 bits a character): a command\n"
    "                      is answered once its last character would have arrived\n"
    "  --transcript FILE   time-stamped record of everything on the line\n"
    "  --silent            never answer anything\n"
    "  --silent-node S:N   node N (1..15) of system S (A..H) is listed but never answers\n"
    "  --refuse-headers K  refuse the next K write headers and PLU setting lines\n"
    "  --refuse-data K     refuse the next K data lines\n"
    "  --short | --long    every read reply one character short or long\n"
    "  --garble N          garble every N-th reply character\n"
    "  --delay MS          wait MS milliseconds before each reply\n"
    "  --delay-replies K   with --delay: only the next K replies wait\n"
    "  --delay-only TEXT   with --delay: only replies to commands beginning with TEXT wait\n"
    "  --noise             never go quiet: a stray character every 50 ms\n"
    "  --cut-after N       cut the line after N commands\n"
    "  --cut-at TEXT       cut the line at the first command that begins with TEXT, before it\n"
    "                      is answered or carried out (R27,1,72,6,1: the first clear of node 2)\n"
    "  --self-test         check the emulator's own parser and memory, then end\n"
    "\n"
    "Scenario file, one statement a line, '#' starts a comment, nodes numbered 1..15:\n"
    "  node N pod|pop [model=0|1|2] [outputs=K] [status=XY] [lan=L] [purge=0|1] [lock=0|1]\n"
    "         [ecr=0|1] [shifta=0|1] [firstnull=P] [delay=MS] [poplock=0|1] [silent] [absent]\n"
    "  valve N BUTTON ITEM AIR POP LIQUID     (items 1..5, 255 for none)\n"
    "  pour N BUTTON ITEM S1 S2 S3\n"
    "  tally N BUTTON S1 S2 S3\n"
    "  plu N BUTTON BASE SUB\n"
    "  offsets N PS1 PS2 PS3 ECR\n"
    "  system                                 (the next controller behind the Black Box)\n";

// Set by the SIGINT and SIGTERM handler and read by the main loop, which wakes at least every 10
// ms, so a signal still reaches the cleanup that removes the link.
volatile sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

// Uses the steady clock in microseconds, so pacing and noise timing cannot be moved by a change of
// the wall clock.
int64_t NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Carriage returns and tabs show as \r and \t, and other control or non-ASCII bytes as \xNN, so
// each transcript entry stays on one line.
std::string Printable(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else out += char(c);
    }
    return out;
}

struct Transcript {
    FILE* file = nullptr;
    int64_t start = NowUs();
    void Note(const char* direction, const std::string& bytes)
    {
        // Empty chunks are skipped. Each entry is flushed at once, so what was written survives
        // the emulator being killed.
        if (!file || bytes.empty())
            return;
        // Time counts in seconds since the transcript object was made. The direction mark is '<'
        // for bytes from the program, '>' for bytes sent and '!' for the cut.
        const double t = double(NowUs() - start) / 1e6;
        std::fprintf(file, "%10.3f %s %s\n", t, direction, Printable(bytes).c_str());
        std::fflush(file);
    }
};

int ArgInt(int& i, int argc, char** argv)
{
    if (i + 1 >= argc) {
        std::fprintf(stderr, "corvane-emulator: %s needs a value\n", argv[i]);
        std::exit(2);
    }
    // atoi turns a word that is not a number into 0, so "--baud x" sets a baud of 0.
    return std::atoi(argv[++i]);
}

} // namespace

int main(int argc, char** argv)
{
    emu::Installation inst;
    std::string linkPath, scenarioPath, transcriptPath, silentNode;
    bool pace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); return 0; }
        else if (a == "--self-test") {
            const int failed = emu::SelfTest();
            std::printf(failed ? "self-test: %d failed\n" : "self-test: all passed\n", failed);
            return failed ? 1 : 0;
        }
        else if (a == "--link" && i + 1 < argc) linkPath = argv[++i];
        else if (a == "--scenario" && i + 1 < argc) scenarioPath = argv[++i];
        else if (a == "--transcript" && i + 1 < argc) transcriptPath = argv[++i];
        else if (a == "--silent-node" && i + 1 < argc) silentNode = argv[++i];
        else if (a == "--baud") inst.baud = ArgInt(i, argc, argv);
        else if (a == "--pace") pace = true;
        else if (a == "--silent") inst.faults.silent = true;
        else if (a == "--refuse-headers") inst.faults.refuseHeaders = ArgInt(i, argc, argv);
        else if (a == "--refuse-data") inst.faults.refuseData = ArgInt(i, argc, argv);
        else if (a == "--short") inst.faults.lengthSlip = -1;
        else if (a == "--long") inst.faults.lengthSlip = 1;
        else if (a == "--garble") inst.faults.garbleEvery = ArgInt(i, argc, argv);
        else if (a == "--delay") inst.faults.delayMs = ArgInt(i, argc, argv);
        else if (a == "--delay-replies") inst.faults.delayReplies = ArgInt(i, argc, argv);
        else if (a == "--delay-only" && i + 1 < argc) inst.faults.delayOnly = argv[++i];
        else if (a == "--noise") inst.faults.noisy = true;
        else if (a == "--cut-after") inst.faults.cutAfter = ArgInt(i, argc, argv);
        else if (a == "--cut-at" && i + 1 < argc) inst.faults.cutAt = argv[++i];
        else {
            std::fprintf(stderr, "corvane-emulator: unknown option %s\n\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (linkPath.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    if (!scenarioPath.empty()) {
        std::ifstream in(scenarioPath);
        if (!in) {
            std::fprintf(stderr, "corvane-emulator: cannot read %s\n", scenarioPath.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        if (!inst.LoadScenario(text.str(), error)) {
            std::fprintf(stderr, "corvane-emulator: %s: %s\n", scenarioPath.c_str(), error.c_str());
            return 2;
        }
    } else {
        // The default one-line scenario is not checked for errors.
        inst.LoadScenario("node 1 pod outputs=16\n", error);
    }
    if (!silentNode.empty()) {
        const size_t colon = silentNode.find(':');
        // S:N picks system letter S (A for the first) and node N. Anything without that form is
        // read as a node of the first system, so "A:3" and "3" both give node index 2.
        const int system = colon == 1 ? std::toupper(silentNode[0]) - 'A' : 0;
        emu::Node* n = inst.FindNode(system, std::atoi(silentNode.c_str() + (colon == 1 ? 2 : 0)) - 1);
        if (!n) {
            std::fprintf(stderr, "corvane-emulator: --silent-node wants S:N, e.g. A:3\n");
            return 2;
        }
        n->silent = true;
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("corvane-emulator: pseudo-terminal");
        return 1;
    }
    const std::string slave = ptsname(master);
    // Holding the far end open keeps the line up between the program's opens and closes.
    const int hold = open(slave.c_str(), O_RDWR | O_NOCTTY);
    termios t {};
    tcgetattr(hold, &t);
    // Raw mode on the far end stops the terminal driver from echoing, translating '\r' or
    // gathering lines, so bytes pass exactly as sent.
    cfmakeraw(&t);
    tcsetattr(hold, TCSANOW, &t);
    struct stat st {};
    // An existing symbolic link at PATH is replaced, but any other file there ends the run
    // untouched.
    if (lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "corvane-emulator: %s exists and is not a link\n", linkPath.c_str());
            return 1;
        }
        unlink(linkPath.c_str());
    }
    if (symlink(slave.c_str(), linkPath.c_str()) != 0) {
        std::perror("corvane-emulator: link");
        return 1;
    }
    Transcript transcript;
    if (!transcriptPath.empty())
        transcript.file = std::fopen(transcriptPath.c_str(), "a");
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The first output line names the link and the pseudo-terminal, and flushing shows it at once
    // when stdout is a pipe.
    std::printf("%s -> %s\n", linkPath.c_str(), slave.c_str());
    std::fflush(stdout);

    struct Out {
        int64_t at;
        char byte;
    };
    // Each reply byte waits here with the time it is due to leave, so replies can be paced and
    // delayed without holding up reads.
    std::deque<Out> queue;
    // The time per character assumes ten bits each: 2400 baud gives 4166 µs. Without --pace it is
    // 0, and bytes leave as soon as the loop reaches them.
    const int64_t charUs = pace ? 10'000'000 / std::max(inst.baud, 1) : 0;
    // inAt: when the last character read so far would have crossed the line at its speed.
    int64_t lastOut = 0, inAt = 0, lastNoise = NowUs();
    while (!stopRequested && !inst.cut) {
        const int64_t now = NowUs();
        // Poll for at most 10 ms, or less when the next queued byte is due sooner, so sending
        // stays on time and a stop request is noticed.
        int timeoutMs = 10;
        if (!queue.empty())
            timeoutMs = int(std::max<int64_t>(0, (queue.front().at - now) / 1000));
        pollfd p {master, POLLIN, 0};
        const int r = poll(&p, 1, std::min(timeoutMs, 10));
        if (r > 0 && (p.revents & POLLIN)) {
            char buf[512];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                const std::string in(buf, size_t(n));
                transcript.Note("<", in);
                const std::string reply = inst.Feed(in);
                // Input is paced too: 12 characters at 2400 baud count as arriving 50 ms after the
                // later of now and the end of the previous chunk.
                inAt = std::max(NowUs(), inAt) + int64_t(n) * charUs;
                // The delay is asked for only when there is a reply, so a limited delay count is
                // spent on answered commands alone.
                const int delayMs = reply.empty() ? 0 : inst.NextReplyDelayMs();
                // A reply starts after its delay but never before the previous reply has left, so
                // the bytes of two replies never interleave.
                int64_t at = std::max(inAt + int64_t(delayMs) * 1000, lastOut);
                for (char c : reply) {
                    at += charUs;
                    queue.push_back({at, c});
                }
                if (!reply.empty())
                    lastOut = at;
            }
        }
        std::string sent;
        // All bytes that are due go out together in one write.
        while (!queue.empty() && queue.front().at <= NowUs()) {
            sent += queue.front().byte;
            queue.pop_front();
        }
        // With --noise, a '~' is sent every 50 ms, whatever else is on the line.
        if (inst.faults.noisy && NowUs() - lastNoise >= 50'000) {
            sent += '~';
            lastNoise = NowUs();
        }
        if (!sent.empty()) {
            // A write error other than EAGAIN ends the loop.
            if (write(master, sent.data(), sent.size()) < 0 && errno != EAGAIN)
                break;
            transcript.Note(">", sent);
        }
    }
    // Once the line is cut the loop stops, and bytes still in the queue are not sent.
    if (inst.cut)
        transcript.Note("!", "line cut");
    close(master);
    close(hold);
    // Removing the link on the way out leaves PATH free for the next run.
    unlink(linkPath.c_str());
    if (transcript.file)
        std::fclose(transcript.file);
    return 0;
}
