#pragma once
#include <QString>
#include <string>

// A name that becomes a file or folder name (customer, reading setup, report configuration,
// saved report): not empty, not "." or "..", and no '/', '\', NUL or other control character.
bool IsSafeFileName(const QString& name);
bool IsSafeFileName(const std::string& cp1252Name);
// The message shown (or printed on stderr in an unattended run) for a refused name.
QString UnsafeNameMessage(const QString& name);

// A name that is also stored in records (a reading setup or report configuration name): a safe
// file name whose every character exists in CP1252, so that it reads back as it was typed.
bool IsStorableName(const QString& name);
// The name check's message for such a name, saying which characters cannot be stored.
QString UnstorableNameMessage(const QString& name);
