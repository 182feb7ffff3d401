// The whole of a file as it lies on disk, for tests that compare or parse what a file holds.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Every byte of the file, line ends untouched; empty when it cannot be opened.
inline std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in)
        bytes << in.rdbuf();
    return bytes.str();
}
