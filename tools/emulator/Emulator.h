#pragma once
// The logic of the emulated installation, apart from any terminal: controllers (one, or up to
// eight behind a Black Box switch), each with up to 15 nodes of 64 KiB memory. Bytes from the
// program go in through Feed(); the bytes to answer with come back. Its hex and BCD code is its
// own, so that it checks the program rather than echoing it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

struct Node {
    char type = '0';          // '0' none, '3' POD, '4' POP
    std::string status = "00"; // the two status characters of the controller's table
    bool listed = false;      // present in the controller's table
    bool silent = false;      // listed, but never answers
    int model = 0;            // 0, 1, 2: where the tables lie
    std::vector<uint8_t> memory = std::vector<uint8_t>(65536, 0);
    int pluOffsets[4] = {0, 0, 0, 0};
    uint8_t lastShiftA = 1;
};

struct Controller {
    std::array<Node, 15> nodes;
};

struct Faults {
    bool silent = false;      // the whole line stays silent
    int refuseHeaders = 0;    // the next k write headers (and PLU setting lines) are refused
    int refuseData = 0;       // the next k data lines are refused
    int lengthSlip = 0;       // -1: every read reply one character short, +1 one long
    int garbleEvery = 0;      // every n-th reply byte is garbled
    int delayMs = 0;          // wait before each reply
    int delayReplies = -1;    // with delayMs: only the next k replies wait (-1: every one)
    std::string delayOnly;    // with delayMs: only replies to commands that begin so wait
    bool noisy = false;       // the line never goes quiet
    int cutAfter = 0;         // close the line after this many commands (0: never)
    std::string cutAt;        // close the line, unanswered, at the first command beginning so
};

// Table bases by model, counted here independently of the program.
int ValveBase(int model);
int PourBase(int model);
int TallyBase(int model);
int PluBase(int model);

class Installation {
public:
    std::vector<Controller> controllers = std::vector<Controller>(1);
    int baud = 2400;
    Faults faults;
    int current = 0;      // system selected by the Black Box
    int commands = 0;     // commands seen
    bool cut = false;     // the line was cut

    // Loads the scenario text; false with a message on error.
    bool LoadScenario(const std::string& text, std::string& error);
    // Bytes from the program; returns the reply bytes (possibly empty).
    std::string Feed(const std::string& bytes);
    Node* FindNode(int system, int node);
    // How long the reply about to be sent waits (the delay fault); counts it when it is late.
    int NextReplyDelayMs();

private:
    std::string Command(const std::string& line);
    std::string ReadMemory(Node& n, int address, int count);
    std::string WriteData(Node& n, const std::string& line);
    std::string PluOffsetsText(const Node& n) const;
    void AfterWrite(Node& n, int address, int count);
    std::string ApplyFaults(std::string reply, bool isRead);

    std::string pending_;     // part of a line not yet ended
    bool awaitingData_ = false;
    int writeNode_ = 0, writeAddress_ = 0, writeCount_ = 0;
    int garbleCount_ = 0;
    std::string lastCommand_; // the last command line answered
};

// Put a value into a node's tables the way the node keeps it.
void PutValve(Node& n, int button, int item, int air, int pop, int liquid);
void PutPourTimes(Node& n, int button, int item, int s1, int s2, int s3);
void PutTallies(Node& n, int button, int s1, int s2, int s3);
void PutPlu(Node& n, int button, int base, int sub);
void PutOutputs(Node& n, int outputs);

// Runs the checks of the parser and the memory; prints failures, returns the number failed.
int SelfTest();

} // namespace emu
