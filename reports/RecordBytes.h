#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Little-endian field access at fixed offsets of a record buffer. Offsets in the stored records
// are often unaligned, so fields are always copied byte by byte, never overlaid.
namespace recordbytes {

inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }
inline void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void PutI32(uint8_t* p, int32_t v) { PutU32(p, uint32_t(v)); }

inline float GetF32(const uint8_t* p)
{
    uint32_t bits = GetU32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline void PutF32(uint8_t* p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(p, bits);
}

inline double GetF64(const uint8_t* p)
{
    uint64_t bits = uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
inline void PutF64(uint8_t* p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    PutU32(p, uint32_t(bits));
    PutU32(p + 4, uint32_t(bits >> 32));
}

// A text field's characters up to its first NUL or, lacking one, its whole width.
inline std::string_view FieldText(const char* field, size_t width)
{
    return std::string_view(field, strnlen(field, width));
}
// Stores at most width - 1 bytes and NUL-pads the rest, so that equal texts give equal bytes.
inline void SetFieldText(char* field, size_t width, std::string_view text)
{
    size_t n = text.size() < width ? text.size() : width - 1;
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), n);
}

} // namespace recordbytes
