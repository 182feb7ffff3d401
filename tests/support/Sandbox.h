// A copy of the project's assets/ with a run/ folder beside it: the program's working directory,
// from which its "../assets/" paths reach the copy, which a test may damage at will.
#pragma once

#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <string>

class Sandbox {
public:
    Sandbox() : root(makeTempDir("kelvarin-"))
    {
        std::filesystem::copy(testAssetsDir(), root / "assets", std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(runDir());
    }
    ~Sandbox()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::filesystem::path runDir() const { return root / "run"; }
    std::filesystem::path asset(const std::string& relative) const { return root / "assets" / relative; }
    void removeAsset(const std::string& relative) const { std::filesystem::remove(asset(relative)); }
    void writeAsset(const std::string& relative, const std::string& content) const
    {
        std::ofstream out(asset(relative), std::ios::binary | std::ios::trunc);
        out << content;
    }

private:
    std::filesystem::path root;
};
