#pragma once
// Readers of the older program's data files. Each takes the file's bytes and gives what the
// import uses, so that it can be tested and fuzzed without a data directory. The files mix text
// lines and fixed-width raw blocks; nothing in them is trusted: counts that size what follows
// are bounded here, and every read stops at the end of the bytes.
#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Results of LegacyReader::ReadLegacyLine.
constexpr int kLegacyLineRead = 0;
constexpr int kLegacyLineCut = 1;   // longer than the size: the rest is left for the next read
constexpr int kLegacyLineEnd = 2;   // nothing left; the buffer is left as it was
constexpr int kLegacyLineSize = 255;

// One pass through a file's bytes: CR is dropped and LF ends a line; raw blocks start right
// after the last line's LF.
class LegacyReader {
public:
    explicit LegacyReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    int ReadLegacyLine(std::string& buffer, size_t size = kLegacyLineSize);
    // The next `width` bytes; a block cut short by the end of the file reads as empty.
    std::string ReadBlock(size_t width);
    void Skip(size_t width);
    // The next line as a number; the end of the file reads as an empty line.
    int32_t ReadInteger(int32_t def);
    double ReadDecimal();
    void SkipLines(int count);
    bool AtEnd() const { return pos_ >= size_t(bytes_.size()); }

private:
    QByteArray bytes_;
    size_t pos_ = 0;
};

// A fixed-width name: cut at a NUL, upper-cased (ASCII only, other bytes kept as they are) and
// trimmed of blanks. Empty marks an empty slot.
std::string LegacyName(std::string_view raw);
// Decimal digits with an optional sign, blanks around them allowed; anything else is `def`.
int32_t LegacyInteger(std::string_view text, int32_t def);
// A decimal number with '.' whatever the locale; anything else (or not finite) is 0.
double LegacyDecimal(std::string_view text);

constexpr int kLegacyPriceStyles = 15;
constexpr int kLegacyPriceLevels = 3;
constexpr int kLegacyPopNames = 160;
constexpr int kLegacyPourStyles = 6;
constexpr int kLegacyCocktails = 50;
constexpr int kLegacyIngredients = 5;
constexpr int kLegacyCocktailButton = 6; // the pour style slot of a cocktail button
constexpr int kLegacyNoCocktail = 76;
constexpr int kLegacyButtonGroups = 4;

// CUSTOMER.QV: the first 29 bytes; a shorter file gives an empty name.
std::string ReadLegacyCustomerName(const QByteArray& bytes);

struct LegacyUniversal {
    int32_t numberOfCCPs = 1; // as read; the import bounds it
    int32_t baudRate = 2400;
};
LegacyUniversal ReadLegacyUniversalFile(const QByteArray& bytes);

struct LegacyComm {
    int32_t comPort = 1;
    bool sharedLine = false; // line 2 is exactly "Y"
};
LegacyComm ReadLegacyCommFile(const QByteArray& bytes);

struct LegacyPriceStyles {
    std::array<std::string, kLegacyPriceStyles> styles;
    std::array<std::string, kLegacyPriceLevels> levels;
    double prices[kLegacyPriceStyles][3][kLegacyPriceLevels] = {}; // style, pour size, level
};
LegacyPriceStyles ReadLegacyPriceStylesFile(const QByteArray& bytes);

struct LegacyPop {
    std::array<std::string, kLegacyPopNames> names; // pumps first, then the NULL pumps
    int32_t pumpCount = 0;      // 0..160
    int32_t nullPumpCount = 0;  // 0..160 - pumpCount
};
LegacyPop ReadLegacyPopFile(const QByteArray& bytes);

struct LegacyBottle {
    int32_t size = 0; // ml
    double cost = 0;
};
// POPREP: `entries` bottles, the pumps' and then the NULL pumps'.
std::vector<LegacyBottle> ReadLegacyPopReportFile(const QByteArray& bytes, int entries);

struct LegacyButton {
    int32_t nullPump = 0;       // the pump number counted over pumps and NULL pumps; 0 none
    int32_t pourStyleSlot = 0;  // 0..5, or 6 for a cocktail button
    int32_t pump = 0;
    int32_t solenoid = 0;
    int32_t cocktailSlot = 0;   // 0..49, or 76 for none
};

struct LegacyPod {
    int32_t buttonCount = 0; // 0..256
    std::array<std::string, kLegacyPourStyles> pourStyleNames;
    std::array<std::string, kLegacyCocktails> cocktailNames;
    int32_t ingredientButtons[kLegacyCocktails][kLegacyIngredients] = {};
    std::vector<LegacyButton> buttons; // buttonCount of them
    int32_t connectedPop = 0;
    double pourStyleAmounts[kLegacyPourStyles][3] = {};                  // ounces
    double cocktailAmounts[kLegacyCocktails][3][kLegacyIngredients] = {}; // ounces, size-major
};
LegacyPod ReadLegacyPodFile(const QByteArray& bytes);

struct LegacyButtonGroups {
    std::array<std::string, kLegacyButtonGroups> names;
    // Per button: the group slot 0..3, or none when the line leaves the button's group alone.
    std::vector<std::optional<int>> groupSlots;
};
LegacyButtonGroups ReadLegacyButtonGroupsFile(const QByteArray& bytes, int buttons);

// BUTNPRC: per button the price style slot 0..14, or none (price style 0).
std::vector<std::optional<int>> ReadLegacyButtonPricesFile(const QByteArray& bytes, int buttons);

// BRANDS.LIB: the names of the records used, trailing blanks removed; empty records skipped.
std::vector<std::string> ReadLegacyBrandsLibrary(const QByteArray& bytes);
