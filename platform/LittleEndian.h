#pragma once
// Little-endian field access at any offset of a byte buffer, for the records that are written
// byte for byte. Offsets in those records are often unaligned, so nothing here casts pointers.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

// n values stored side by side: one copy where the machine keeps the stored byte order.
template <class T>
inline void GetLeValues(const uint8_t* p, T* out, size_t n)
{
    static_assert(sizeof(T) == 4);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, p, 4 * n);
    } else {
        for (size_t i = 0; i < n; ++i)
            out[i] = std::bit_cast<T>(uint32_t(GetLeInt32(p + 4 * i)));
    }
}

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

inline void AppendLeInt32(std::string& out, int32_t value)
{
    uint8_t b[4];
    PutLeInt32(b, value);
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
    [[nodiscard]] bool ReadInt32(int32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = GetLeInt32(reinterpret_cast<const uint8_t*>(data_.data() + pos_));
        pos_ += 4;
        return true;
    }
    [[nodiscard]] bool ReadBytes(void* dest, size_t n)
    {
        if (Remaining() < n)
            return false;
        std::memcpy(dest, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // At most `n` bytes, as many as are left: how many were read.
    size_t ReadUpTo(void* dest, size_t n)
    {
        n = std::min(n, Remaining());
        std::memcpy(dest, data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    void SkipRest() { pos_ = data_.size(); }

private:
    std::string_view data_;
    size_t pos_ = 0;
};
