// A copy of the project's assets/ with a run/ folder beside it: the program's working directory,
// from which its "../assets/" paths reach the copy, which a test may damage at will.
#pragma once

#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <filesystem>
#include <string>

class Sandbox {
public:
    Sandbox()
    {
        std::filesystem::copy(testAssetsDir(), dir.folder() / "assets", std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(runDir());
    }

    std::filesystem::path runDir() const { return dir.folder() / "run"; }
    std::filesystem::path asset(const std::string& relative) const { return dir.folder() / "assets" / relative; }
    void removeAsset(const std::string& relative) const { std::filesystem::remove(asset(relative)); }

private:
    TempDir dir{"kelvarin-"};  // removed with everything in it when the sandbox ends
};
