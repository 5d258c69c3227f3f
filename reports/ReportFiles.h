#pragma once
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

// Reads a whole file; false when it cannot be opened or read.
[[nodiscard]] bool ReadWholeFile(const std::filesystem::path& path, std::string& data);

// The files of one kind in a folder (reading setups "red", configurations "rep", saved reports
// "frp", readings "cvd"), their extension matched ignoring case: each name once, without the
// extension, in name order.
QStringList ListNamesByExtension(const QString& folder, const QString& extension);
// The file a listed name stands for: the one of that name whose extension matches ignoring
// case; a file not there yet gets the extension as given.
QString PathByExtension(const QString& folder, const QString& name, const QString& extension);
