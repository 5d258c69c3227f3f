#pragma once
// Little-endian fields at fixed offsets of byte buffers. Records on disk are encoded and decoded
// through these, never by overlaying structs, because their int32 fields are often unaligned.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline int32_t GetInt32LE(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

inline void PutInt32LE(uint8_t* p, int32_t value)
{
    uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline float GetFloat32LE(const uint8_t* p)
{
    uint32_t bits = uint32_t(GetInt32LE(p));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

inline void PutFloat32LE(uint8_t* p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutInt32LE(p, int32_t(bits));
}

inline double GetFloat64LE(const uint8_t* p)
{
    uint64_t bits = uint64_t(uint32_t(GetInt32LE(p))) | uint64_t(uint32_t(GetInt32LE(p + 4))) << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

inline void PutFloat64LE(uint8_t* p, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutInt32LE(p, int32_t(uint32_t(bits)));
    PutInt32LE(p + 4, int32_t(uint32_t(bits >> 32)));
}

inline void AppendInt32LE(std::string& out, int32_t value)
{
    uint8_t b[4];
    PutInt32LE(b, value);
    out.append(reinterpret_cast<const char*>(b), 4);
}

// A text field of `width` bytes: read up to its first NUL, never past its width.
inline std::string GetTextField(const uint8_t* p, size_t width)
{
    size_t n = 0;
    while (n < width && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The same bounded read of a text field held as a char array, without a copy.
inline std::string_view TextFieldView(const char* field, size_t width) { return std::string_view(field, strnlen(field, width)); }

// Writes at most width - 1 bytes of `text` and NUL-pads the rest, so the field always ends in NUL.
inline void PutTextField(uint8_t* p, size_t width, std::string_view text)
{
    size_t n = text.size() < width ? text.size() : width - 1;
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, width - n);
}

inline void AppendTextField(std::string& out, size_t width, std::string_view text)
{
    std::string field(width, '\0');
    PutTextField(reinterpret_cast<uint8_t*>(field.data()), width, text);
    out += field;
}

// Sequential reading of a file's bytes; every read is bounded by what is left, so counts taken
// from a file can never make it read past the end.
class ByteReader {
public:
    explicit ByteReader(std::string_view data) : data_(data) {}
    size_t Remaining() const { return data_.size() - pos_; }
    bool ReadInt32(int32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = GetInt32LE(reinterpret_cast<const uint8_t*>(data_.data() + pos_));
        pos_ += 4;
        return true;
    }
    bool ReadBytes(void* dest, size_t n)
    {
        if (Remaining() < n)
            return false;
        std::memcpy(dest, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

// The table store's names for the same fields.
inline int32_t GetLeInt32(const uint8_t* p) { return GetInt32LE(p); }
inline void PutLeInt32(uint8_t* p, int32_t value) { PutInt32LE(p, value); }
inline float GetLeFloat(const uint8_t* p) { return GetFloat32LE(p); }
inline void PutLeFloat(uint8_t* p, float value) { PutFloat32LE(p, value); }
inline double GetLeDouble(const uint8_t* p) { return GetFloat64LE(p); }
inline void PutLeDouble(uint8_t* p, double value) { PutFloat64LE(p, value); }
inline void AppendLeInt32(std::string& out, int32_t value) { AppendInt32LE(out, value); }
