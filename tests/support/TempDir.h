// Temporary folders for the tests: a fresh, uniquely named folder, and TempDir, which holds the
// fixture files that a test writes itself and removes them at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

// Creates a new, empty folder in the system's temporary folder, named prefix plus random digits.
// create_directory reports whether it made the folder, so two tests never share one.
inline std::filesystem::path makeTempDir(const std::string& prefix)
{
    std::random_device entropy;
    std::mt19937_64 names((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / (prefix + std::to_string(names() % 1000000000000ull));
        if (std::filesystem::create_directory(candidate))
            return candidate;
    }
    throw std::runtime_error("no free name for a temporary folder");
}

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "kelvarin-test-") : root(makeTempDir(prefix)) {}
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& folder() const { return root; }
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
