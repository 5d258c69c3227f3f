#pragma once
#include <QString>
#include <string>
#include <string_view>

// Stored text is single-byte Windows-1252; these convert at the edge of the user interface.
QString FromCp1252(std::string_view bytes);
std::string ToCp1252(const QString& text); // unmappable characters become '?'
// Upper-cases by CP1252 byte, so that no character changes its length ("ß" stays).
std::string UpperCp1252(std::string_view bytes);
// ASCII-only case folding used wherever names are matched ignoring case.
int CompareNoCaseAscii(std::string_view a, std::string_view b);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);
