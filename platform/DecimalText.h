#pragma once
#include <QString>
#include <optional>

// A number as the setup cells take it: an optional minus sign, digits and at most one decimal
// point (".5" and "5." too), with spaces around it. Nothing for any other text, so that no cell
// stores a number the user did not mean: "12,50" and "1,250" (a comma reads as a decimal comma
// and as a thousands comma alike), "1e3", "1.2.3", "$5", a lone sign or point, an empty text.
std::optional<double> ParsePlainDecimal(const QString& text);

// The numbers a cell's field holds: from `min` to `max`, kept to the `decimals` places the cell
// shows, rounded as it shows them; `cuts`: whole numbers, the fraction cut off (decimals 0).
struct DecimalRange {
    double min = 0;
    double max = 0;
    int decimals = 0;
    bool cuts = false;
};

// A number typed into a cell, as its field keeps it.
struct RangedDecimal {
    enum class Fault { none, notANumber, outOfRange };
    Fault fault = Fault::notANumber;
    double value = 0;
    explicit operator bool() const { return fault == Fault::none; }
};
// `typed` kept to the range's places; out of range when that lies outside it, and when a range
// that starts at 0 is given a negative number ("-0.001" is no cost, though it shows as 0.00).
RangedDecimal KeepInRange(double typed, const DecimalRange& range);
// ParsePlainDecimal's number of `text`, kept by KeepInRange.
RangedDecimal ParseRangedDecimal(const QString& text, const DecimalRange& range);
// "between 0.00 and 99999.99", the bounds with the places the cell shows.
QString RangeWords(const DecimalRange& range);
// What the invalid-entry box says of a refused number.
QString RefusedNumberText(const RangedDecimal& refused, const DecimalRange& range);
