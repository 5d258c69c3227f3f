#pragma once
// Writes data folders of the older program for the tests, byte by byte from its file formats:
// DOS text lines (CR LF) and blank-padded fixed-width names. Written apart from the program's
// readers, so that the tests check them rather than repeat them.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <array>
#include <string>
#include <vector>

namespace legacygen {

inline QByteArray Line(const std::string& text) { return QByteArray::fromStdString(text) + "\r\n"; }
inline QByteArray Line(int value) { return Line(std::to_string(value)); }
inline QByteArray Line(double value) { return Line(QByteArray::number(value, 'f', 3).toStdString()); }

// A name padded with blanks to its field; a longer one is cut.
inline QByteArray Field(const std::string& name, int width)
{
    QByteArray out = QByteArray::fromStdString(name).left(width);
    while (out.size() < width)
        out.append(' ');
    return out;
}

inline QByteArray Customer(const std::string& name) { return Field(name, 29) + Line("rest of the file"); }

inline QByteArray Universal(const std::string& systems, const std::string& baud)
{
    return Line(systems) + Line("x") + Line("y") + Line("z") + QByteArray("#") + Line(baud);
}

inline QByteArray Comm(int port, const std::string& shared = "N")
{
    return Line(port) + Line(shared);
}

struct PriceStyles {
    std::array<std::string, 15> styles;
    std::array<std::string, 3> levels;
    double prices[15][3][3] = {}; // style, pour size, level
};

inline QByteArray PriceStylesFile(const PriceStyles& p)
{
    QByteArray out;
    for (const std::string& s : p.styles)
        out += Field(s, 15);
    for (const std::string& l : p.levels)
        out += Field(l, 17);
    for (int s = 0; s < 15; ++s)
        for (int size = 0; size < 3; ++size)
            for (int l = 0; l < 3; ++l)
                out += Line(p.prices[s][size][l]);
    return out;
}

struct Pop {
    std::vector<std::string> names; // slot 0 first, up to 160
    std::string pumpCount = "0";
    std::string nullPumpCount = "0";
};

inline QByteArray PopData(const Pop& pop)
{
    QByteArray out;
    for (int k = 0; k < 160; ++k)
        out += Field(k < int(pop.names.size()) ? pop.names[size_t(k)] : std::string(), 20);
    out += QByteArray(4 * 68, '\x01');
    out += Line("unused");
    out += Line(pop.pumpCount);
    out += Line(pop.nullPumpCount);
    return out;
}

// Bottle size in ml and cost, per pump and then per NULL pump.
inline QByteArray PopReport(const std::vector<std::pair<int, std::string>>& bottles)
{
    QByteArray out;
    for (const auto& [size, cost] : bottles)
        out += Line(size) + Line(cost);
    return out;
}

struct Button {
    int nullPump = 0;
    int pourStyleSlot = 0;
    int pump = 0;
    int solenoid = 0;
    int cocktailSlot = 76;
};

struct Cocktail {
    std::string name;
    int buttons[5] = {};
    double amounts[3][5] = {}; // pour size, ingredient; ounces
};

struct Pod {
    std::string count1 = "0", count2 = "0";
    std::array<std::string, 6> pourStyles;
    double pourAmounts[6][3] = {}; // ounces
    std::vector<Cocktail> cocktails; // slot 0 first, up to 50
    std::vector<Button> buttons;     // as many as the file says
    int connectedPop = 0;
};

inline QByteArray PodData(const Pod& pod)
{
    QByteArray out = Line(pod.count1) + Line(pod.count2);
    for (const std::string& s : pod.pourStyles)
        out += Field(s, 12);
    out += QByteArray(4 * 76, '\x02');
    auto cocktail = [&](int slot) {
        static const Cocktail none;
        return slot < int(pod.cocktails.size()) ? pod.cocktails[size_t(slot)] : none;
    };
    for (int slot = 0; slot < 50; ++slot)
        out += Field(cocktail(slot).name, 20);
    for (int slot = 0; slot < 50; ++slot) {
        for (int i = 0; i < 5; ++i)
            out += Line("a") + Line("b") + Line(cocktail(slot).buttons[i]);
        out += Line("unused");
    }
    for (const Button& b : pod.buttons)
        out += Line(b.nullPump) + Line(b.pourStyleSlot) + Line("unused") + Line(b.pump) + Line(b.solenoid) +
               Line(b.cocktailSlot) + Line("unused");
    out += Line("unused") + Line(pod.connectedPop) + Line("unused") + Line("unused");
    for (const auto& style : pod.pourAmounts)
        for (double amount : style)
            out += Line(amount);
    for (int slot = 0; slot < 50; ++slot)
        for (int size = 0; size < 3; ++size)
            for (int i = 0; i < 5; ++i)
                out += Line(cocktail(slot).amounts[size][i]);
    return out;
}

inline QByteArray RepGroup(const std::array<std::string, 4>& names, const std::vector<std::string>& lines)
{
    QByteArray out;
    for (const std::string& n : names)
        out += Field(n, 14);
    for (const std::string& l : lines)
        out += Line(l);
    return out;
}

inline QByteArray ButnPrc(const std::vector<std::string>& lines)
{
    QByteArray out;
    for (const std::string& l : lines)
        out += Line(l);
    return out;
}

// Records of 20 bytes, blank-padded; a last record follows that is not one of the names.
inline QByteArray BrandsLib(const std::vector<std::string>& names)
{
    QByteArray out;
    for (const std::string& n : names)
        out += Field(n, 20);
    out += Field("NOT A NAME", 20);
    return out;
}

inline void Write(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(dir);
    QFile f(dir + "/" + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline QString Node(const char* kind, int node) { return QString::asprintf("%s.%03d", kind, node); }

} // namespace legacygen
