#pragma once
#include <QString>
#include <optional>

// A number as the setup cells take it: an optional minus sign, digits and at most one decimal
// point (".5" and "5." too), with spaces around it. Nothing for any other text, so that no cell
// stores a number the user did not mean: "12,50" and "1,250" (a comma reads as a decimal comma
// and as a thousands comma alike), "1e3", "1.2.3", "$5", a lone sign or point, an empty text.
std::optional<double> ParsePlainDecimal(const QString& text);
