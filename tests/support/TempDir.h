// A temporary folder for fixture files that a test writes itself.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempDir {
public:
    TempDir()
    {
        // A fresh name under the system's temporary folder; create_directory refuses one that
        // exists, so two tests never share a folder.
        std::random_device seed;
        std::mt19937_64 names(seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (;;) {
            root = base / ("kelvarin-test-" + std::to_string(names()));
            if (std::filesystem::create_directory(root))
                break;
        }
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }

    std::string write(const std::string& name, const std::string& content) const
    {
        std::ofstream out(root / name, std::ios::binary | std::ios::trunc);
        out << content;
        return path(name);
    }

private:
    std::filesystem::path root;
};
