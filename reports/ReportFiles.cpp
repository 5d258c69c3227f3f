#include "reports/ReportFiles.h"

#include <fstream>
#include <iterator>

bool ReadWholeFile(const std::filesystem::path& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
