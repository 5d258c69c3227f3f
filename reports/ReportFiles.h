#pragma once
#include <filesystem>
#include <string>

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& data);
