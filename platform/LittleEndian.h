#pragma once
// Little-endian field access at any offset of a byte buffer, for the records that are written
// byte for byte. Offsets in those records are often unaligned, so nothing here casts pointers.
#include <bit>
#include <cstdint>

inline int32_t GetLeInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

inline void PutLeInt32(uint8_t* p, int32_t value)
{
    uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline float GetLeFloat(const uint8_t* p) { return std::bit_cast<float>(uint32_t(GetLeInt32(p))); }
inline void PutLeFloat(uint8_t* p, float value) { PutLeInt32(p, int32_t(std::bit_cast<uint32_t>(value))); }

inline double GetLeDouble(const uint8_t* p)
{
    uint64_t v = uint64_t(uint32_t(GetLeInt32(p))) | uint64_t(uint32_t(GetLeInt32(p + 4))) << 32;
    return std::bit_cast<double>(v);
}

inline void PutLeDouble(uint8_t* p, double value)
{
    uint64_t v = std::bit_cast<uint64_t>(value);
    PutLeInt32(p, int32_t(uint32_t(v)));
    PutLeInt32(p + 4, int32_t(uint32_t(v >> 32)));
}
