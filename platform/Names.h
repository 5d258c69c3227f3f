#pragma once
#include <QString>
#include <string>

// A name that becomes a file or folder name (customer, reading setup, report configuration,
// saved report): not empty, not "." or "..", and no '/', '\', NUL or other control character.
bool IsSafeFileName(const QString& name);
bool IsSafeFileName(const std::string& cp1252Name);
// The message shown (or printed on stderr in an unattended run) for a refused name.
QString UnsafeNameMessage(const QString& name);
