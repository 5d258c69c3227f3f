/*
 * Converts between single-byte Windows-1252 text and QString, and upper-cases and compares such
 * bytes. Decoding and encoding share the kHigh table of bytes 0x80..0x9F. Every other byte is the
 * code point of equal value. The table's zero entries pass through as their own code points both
 * ways, so decoding and then encoding any bytes gives them back unchanged.
 */
#include "platform/Cp1252.h"

namespace {
// 0x80..0x9F: the only range where Windows-1252 differs from Latin-1. 0 = undefined.
const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}

QString FromCp1252(std::string_view bytes)
{
    QString out;
    out.reserve(int(bytes.size()));
    for (unsigned char c : bytes) {
        if (c >= 0x80 && c <= 0x9F)
            out.append(QChar(kHigh[c - 0x80] ? kHigh[c - 0x80] : char16_t(c)));
        else
            out.append(QChar(char16_t(c)));
    }
    return out;
}

std::string ToCp1252(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        // The five bytes the code page leaves undefined were read as the same code points.
        bool undefinedByte = u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || undefinedByte) {
            out.push_back(char(u));
            continue;
        }
        // Any other code point is looked up among the table's entries, index i giving byte 0x80 +
        // i. One not found becomes '?', and so does a code point in 0x80..0x9F whose byte the
        // table defines.
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] && kHigh[i] == u) {
                mapped = char(0x80 + i);
                break;
            }
        out.push_back(mapped);
    }
    return out;
}

std::string UpperCp1252(std::string_view bytes)
{
    std::string out(bytes);
    for (auto& ch : out) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c = c - 'a' + 'A';
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            c = c - 0x10; // š œ ž
        else if (c == 0xFF)
            c = 0x9F; // ÿ
        else if (c >= 0xE0 && c != 0xF7)
            c = c - 0x20; // Latin-1 lower to upper, except ÷
        ch = static_cast<char>(c);
    }
    return out;
}

static unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Only a-z are folded and bytes compare unsigned. When one string is a prefix of the other, the
// shorter sorts first, so "ab" against "ABC" gives -1.
int CompareNoCaseAscii(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = FoldAscii(static_cast<unsigned char>(a[i]));
        unsigned char y = FoldAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) { return CompareNoCaseAscii(a, b) == 0; }
