#pragma once
// The calibration of a POD's pour times without a window: the rows of the measuring grid, the
// factors from the amounts measured, the current and new pour times, the calibration base, and
// the run over the link, which asks its window through a host.
#include "platform/DecimalText.h"
#include "store/CustomerTables.h"
#include "store/SystemModel.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

constexpr int kCalibrationPage = 30;
constexpr int kCalibrationRefreshPage = 55;
// The widest pour time a POD takes: one 16-bit word on the wire.
constexpr int32_t kCalibrationMaxTime = 65535;
// Words of the pour-size-1 time of item A only.
constexpr uint8_t kCalibrationReadWords = 6;

enum CalibrationColumn { calibButton = 0, calibPump = 1, calibBrand = 2, calibSet = 3, calibPoured = 4 };

// One row of the measuring grid: its button number (1-based), its pump number (0 for a
// cocktail) and its five texts.
struct CalibrationRow {
    int button = 0;
    int pump = 0;
    std::array<QString, 5> cells;
};

// The rows of the selected POD (with the selected POP's labels), in button order; none unless
// a POD and a POP are selected. pourSize 0..2.
std::vector<CalibrationRow> CalibrationRows(const SystemModel& model, const CustomerTables& tables, int pourSize,
                                            bool useOunces);

// A row as the calibration reads it back from the grid.
struct MeasuredRow {
    int button = 0;
    int pump = 0;
    QString poured;
};

// What the amounts measured give. factor[n] is that of button n (1-based), 0 when not measured;
// skip[b] is 1 for button index b when it is left out of the read and the write.
struct CalibrationFactors {
    std::array<uint8_t, kMaxOutputs> skip;
    std::array<float, kMaxOutputs + 1> factor{};
    bool extreme = false;
    QString refusal; // a value that cannot be used: the message, and nothing is done
    CalibrationFactors() { skip.fill(1); }
};

// The brand button n (1-based) of the POD can be calibrated at that pour size: its pour style
// is valid, its set amount at the size and its size-1 amount are above 0.
const PourStyleRecord* MeasurablePourStyle(const CustomerTables& tables, int pod, int button, int pourSize);

// What a measured amount cell takes: a pour amount of the unit, to two places.
DecimalRange MeasuredAmountRange(bool useOunces);
CalibrationFactors CalibrationFactorsFor(const CustomerTables& tables, int pod, int pourSize, bool useOunces,
                                         uint8_t measurementSystem, const std::vector<MeasuredRow>& rows);
bool IsExtremeFactor(float factor);

// The current pour times of the unskipped buttons in the live copy, from the calibration base
// (a base of -1 or 0 is derived from the size-1 amount and kept in the base).
void DeriveCurrentPourTimes(SystemModel& model, const CustomerTables& tables, int system, int pod,
                            const std::array<uint8_t, kMaxOutputs>& skip);

// The new pour times of the measured buttons and of the cocktail ingredients they pour, in the
// setup copy; the cocktails concerned are unskipped. False, changing nothing, when a time falls
// outside 0..65535; badButton is then the measured button (1-based).
bool ComputeNewPourTimes(SystemModel& model, const CustomerTables& tables, int system, int pod,
                         const CalibrationFactors& factors, std::array<uint8_t, kMaxOutputs>& skip, int& badButton);

// After the write: the calibration base of every button of the POD.
void TakeCalibrationBases(SystemModel& model, const CustomerTables& tables, int system, int pod,
                          const std::array<uint8_t, kMaxOutputs>& skip);

// ---- The run ---------------------------------------------------------------------------------

// What the calibration asks of the window around it.
class CalibrationHost {
public:
    virtual ~CalibrationHost() = default;
    // A question with Yes and No: true for Yes.
    virtual bool Ask(const QString& text, const QString& caption, bool warning) = 0;
    virtual void Tell(const QString& text, const QString& caption, bool error) = 0;
    virtual void CloseCommLink() = 0;
    virtual int OpenCommLink(int32_t port, int32_t baudRate) = 0; // 0: open
    // The link is open: the setup error texts go and the worker is waited for.
    virtual bool LinkUp() = 0;
    // The link could not be opened: the setup error texts and the Setup tab.
    virtual void LinkFailed() = 0;
    virtual int32_t RunCommOperation(int32_t system, int32_t node, int32_t first, int32_t count, uint32_t ops,
                                     uint8_t wordSelect, const uint8_t* skipMap) = 0;
    virtual void SavePourTimes() = 0;
};

struct CalibrationInput {
    int pourSize = 0;
    bool useOunces = false;
    bool readFirst = false;
    std::vector<MeasuredRow> rows;
};

enum class CalibrationEnd { done, declined, refused, linkNotOpened, notAPod, requestFailed };

// Calibrates the selected POD of the current system; `calibrating` is the caller's. On `done`
// the POD holds the new times, the base is saved and the link closed; the other ends leave the
// link as it stands.
[[nodiscard]] CalibrationEnd RunCalibration(SystemModel& model, const CustomerTables& tables, CalibrationHost& host,
                              const CalibrationInput& input);
