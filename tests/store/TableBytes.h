#pragma once
// A table file as the tests write and read it: its records one after another, each R::kSize bytes.
#include "store/TableRecords.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

template <class R>
std::string EncodeTable(const std::vector<R>& records)
{
    std::string bytes;
    for (const R& r : records) {
        uint8_t buffer[R::kSize];
        EncodeRecord(r, buffer);
        bytes.append(reinterpret_cast<const char*>(buffer), R::kSize);
    }
    return bytes;
}

// The whole records of `bytes` (a std::string, a byte vector or a QByteArray); a cut-off tail
// is left out.
template <class R, class Bytes>
std::vector<R> DecodeTable(const Bytes& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(std::data(bytes));
    std::vector<R> out(size_t(std::size(bytes)) / R::kSize);
    for (size_t i = 0; i < out.size(); ++i)
        DecodeRecord(data + i * R::kSize, out[i]);
    return out;
}

// The records of the file at `path`; none when there is no such file.
template <class R>
std::vector<R> ReadTableFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return DecodeTable<R>(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}
