#pragma once
// The records of a customer's table files and the names of those files.
//
// A record struct holds its fields decoded, plus `stored`: the record's bytes as they were last
// read (zeros for a record built new). Encoding starts from `stored`, so reserved bytes and the
// bytes after a text's NUL go back to the file exactly as they came. Text members are one byte
// longer than their field and always NUL-terminated: a field that fills its whole width without
// a NUL is held whole and written back whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- Table names and type ids of the registry ------------------------------------------------
inline constexpr const char* kTableBrandList = "brandlist";
inline constexpr const char* kTableRecipes = "recipes";
inline constexpr const char* kTableBrands = "brands"; // registered, but no file uses it
inline constexpr const char* kTablePrices = "prices";
inline constexpr const char* kTablePriceStyles = "price_styles";
inline constexpr const char* kTablePriceLevels = "price_levels";
inline constexpr const char* kTablePourStyles = "pour_styles";
inline constexpr const char* kTableButtons = "buttons";
inline constexpr const char* kTablePumps = "pumps"; // pumps and NULL pumps
inline constexpr const char* kTableSystems = "systems";
inline constexpr const char* kTableStatus = "status";
inline constexpr const char* kTableButtonGroups = "button_groups";
inline constexpr const char* kTableSizes = "sizes";

// Record size that SeekTableRecord uses for a type id; 0 for a type id it has none for (11,
// "pour_styles", among them).
size_t SeekRecordSizeForType(int32_t typeId);
// Record size of the files of a table type id, of which a whole file is a whole number; 0 for
// a type id whose name no file uses.
size_t TableRecordSizeForType(int32_t typeId);

// ---- File names of a data directory ------------------------------------------------------------
inline constexpr const char* kBrandsFile = "brands.db";
inline constexpr const char* kButtonGroupsFile = "buttongroups.db";
inline constexpr const char* kPriceStylesFile = "pricestyles.db";
inline constexpr const char* kPriceLevelsFile = "pricelevels.db";
inline constexpr const char* kPricesFile = "prices.db";
inline constexpr const char* kPourStylesFile = "pourstyles.db";
inline constexpr const char* kSizesFile = "sizes.db";
inline constexpr const char* kSystemsFile = "systems.db";
inline constexpr const char* kPourTimesFile = "pour_times.db";
// `system` is the index 0..25, `node` the node number 1..15 (index + 1).
std::string NodeStatusFileName(int system);
std::string PumpsFileName(int system, int node);
std::string NullPumpsFileName(int system, int node);
std::string ButtonsFileName(int system, int node);
std::string RecipesFileName(int system, int node);

// ---- Text fields ---------------------------------------------------------------------------------
// The text of a record's text member (bounded by the member, so never past it).
template <size_t N>
std::string_view RecordText(const char (&member)[N])
{
    size_t n = 0;
    while (n < N && member[n] != 0)
        ++n;
    return std::string_view(member, n);
}
// Sets a text member to at most its field's capacity (field width - 1 bytes) and NUL-fills it.
void SetRecordText(char* member, size_t memberSize, std::string_view text);
template <size_t N>
void SetRecordText(char (&member)[N], std::string_view text)
{
    SetRecordText(member, N, text);
}

// ---- Records ------------------------------------------------------------------------------------
struct BrandRecord {
    static constexpr size_t kSize = 35;
    static constexpr size_t kNameField = 31;
    int32_t id = 0;
    char name[kNameField + 1] = {};
    std::array<uint8_t, kSize> stored{};
};

struct PriceStyleRecord {
    static constexpr size_t kSize = 35;
    static constexpr size_t kNameField = 31;
    int32_t id = 0;
    char name[kNameField + 1] = {};
    std::array<uint8_t, kSize> stored{};
};

struct ButtonGroupRecord {
    static constexpr size_t kSize = 33;
    static constexpr size_t kNameField = 29;
    int32_t id = 0;
    char name[kNameField + 1] = {};
    std::array<uint8_t, kSize> stored{};
};

struct PourStyleRecord {
    static constexpr size_t kSize = 47;
    static constexpr size_t kNameField = 31;
    int32_t id = 0;
    char name[kNameField + 1] = {};
    float amounts[3] = {}; // ml of pour sizes 1..3
    std::array<uint8_t, kSize> stored{};
};

struct SizeRecord {
    static constexpr size_t kSize = 47;
    static constexpr size_t kNameField = 31;
    int32_t id = 0;
    char name[kNameField + 1] = {};
    float size = 0; // ml
    std::array<uint8_t, kSize> stored{};
};

constexpr int32_t priceAdjustNone = 0;
constexpr int32_t priceAdjustPercent = 1;
constexpr int32_t priceAdjustAmount = 2;

struct PriceLevelRecord {
    static constexpr size_t kSize = 59;
    static constexpr size_t kNameField = 31;
    int32_t id = 0;
    char name[kNameField + 1] = {};
    int32_t adjustMode[3] = {};
    float adjustValue[3] = {};
    std::array<uint8_t, kSize> stored{};
};

struct PriceRecord {
    static constexpr size_t kSize = 24;
    int32_t id = 0;
    int32_t priceStyle = 0;
    int32_t priceLevel = 0;
    float prices[3] = {};
    std::array<uint8_t, kSize> stored{};
};

struct PumpRecord {
    static constexpr size_t kSize = 20;
    int32_t number = 0;
    int32_t brand = 0;
    float bottleSize = 0; // ml
    float bottleCost = 0;
    uint8_t spoutMarker = 0;
    std::array<uint8_t, kSize> stored{};
};

struct ButtonRecord {
    static constexpr size_t kSize = 73;
    static constexpr size_t kNameField = 21;
    int32_t number = 0;
    char name[kNameField + 1] = {};
    int32_t solenoid = 0;
    int32_t nullPump = 0;
    int32_t pump = 0;
    int32_t recipe = 0;
    int32_t buttonGroup = 0;
    int32_t basePlu = 0;
    int32_t subOffset = 0;
    int32_t priceStyle = 0;
    int32_t pourStyle = 0; // -1: a cocktail button
    std::array<uint8_t, kSize> stored{};
};

struct RecipeRecord {
    static constexpr size_t kSize = 135;
    static constexpr size_t kNameField = 31;
    int32_t id = 0;
    char name[kNameField + 1] = {};
    int32_t ingredientButtons[5] = {};
    float amounts[5][3] = {}; // ml per ingredient and pour size
    std::array<uint8_t, kSize> stored{};
};

struct SystemsDbRecord {
    static constexpr size_t kSize = 553;
    static constexpr size_t kNameField = 21;
    static constexpr size_t kNodeNameField = 31;
    int32_t systemIndex = 0;
    char name[kNameField + 1] = {};
    int32_t comPort = 0;
    int32_t baudRate = 0;
    uint8_t blackBoxAddress = 0;
    char nodeTypes[16] = {};
    char nodeNames[16][kNodeNameField + 1] = {};
    std::array<uint8_t, kSize> stored{};
};

// The node field's byte 1 carries the ninth bit of the two counts (bit 0: outputCount, bit 1:
// firstNullPump), so `node` holds the field without those two bits; a count decodes to 0..256.
struct NodeStatusRecord {
    static constexpr size_t kSize = 38;
    int32_t node = 0;
    int32_t connectedPop = 0;
    int32_t outputCount = 0;
    int32_t lanErrors = 0;
    uint8_t ecrOrPopLock = 0;
    uint8_t podLock = 0;
    uint8_t purge = 0;
    uint8_t shiftA = 0;
    int32_t firstNullPump = 0;
    int32_t pumpDelay = 0;
    int32_t pluOffsets[4] = {}; // PS1, PS2, PS3 offset, ECR dump
    std::array<uint8_t, kSize> stored{};
};

// ---- Codecs -------------------------------------------------------------------------------------
// Decode reads exactly Record::kSize bytes and keeps them in `stored`; Encode writes exactly
// Record::kSize bytes.
void DecodeRecord(const uint8_t* bytes, BrandRecord& out);
void DecodeRecord(const uint8_t* bytes, PriceStyleRecord& out);
void DecodeRecord(const uint8_t* bytes, ButtonGroupRecord& out);
void DecodeRecord(const uint8_t* bytes, PourStyleRecord& out);
void DecodeRecord(const uint8_t* bytes, SizeRecord& out);
void DecodeRecord(const uint8_t* bytes, PriceLevelRecord& out);
void DecodeRecord(const uint8_t* bytes, PriceRecord& out);
void DecodeRecord(const uint8_t* bytes, PumpRecord& out);
void DecodeRecord(const uint8_t* bytes, ButtonRecord& out);
void DecodeRecord(const uint8_t* bytes, RecipeRecord& out);
void DecodeRecord(const uint8_t* bytes, SystemsDbRecord& out);
void DecodeRecord(const uint8_t* bytes, NodeStatusRecord& out);

void EncodeRecord(const BrandRecord& in, uint8_t* bytes);
void EncodeRecord(const PriceStyleRecord& in, uint8_t* bytes);
void EncodeRecord(const ButtonGroupRecord& in, uint8_t* bytes);
void EncodeRecord(const PourStyleRecord& in, uint8_t* bytes);
void EncodeRecord(const SizeRecord& in, uint8_t* bytes);
void EncodeRecord(const PriceLevelRecord& in, uint8_t* bytes);
void EncodeRecord(const PriceRecord& in, uint8_t* bytes);
void EncodeRecord(const PumpRecord& in, uint8_t* bytes);
void EncodeRecord(const ButtonRecord& in, uint8_t* bytes);
void EncodeRecord(const RecipeRecord& in, uint8_t* bytes);
void EncodeRecord(const SystemsDbRecord& in, uint8_t* bytes);
void EncodeRecord(const NodeStatusRecord& in, uint8_t* bytes);

// ---- pour_times.db ---------------------------------------------------------------------------------
constexpr size_t kPourTimesBlockButtons = 256;
constexpr size_t kPourTimesBlockSize = kPourTimesBlockButtons * 4;  // 1,024 bytes
constexpr size_t kPourTimesBlocks = 26 * 16;                        // system-major, node-minor
constexpr size_t kPourTimesFileSize = kPourTimesBlocks * kPourTimesBlockSize;
void DecodePourTimesBlock(const uint8_t* bytes, int32_t* buttons);       // 256 values
void EncodePourTimesBlock(const int32_t* buttons, uint8_t* bytes);
