// The test program's folder from the system, the assets found from there, and shell quoting.
#include "support/TestPaths.h"

#include <cstdlib>
#include <system_error>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace fs = std::filesystem;

fs::path testProgramDir()
{
#if defined(_WIN32)
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return fs::path(path).parent_path();
#else
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
#endif
}

// The test program's folder or the nearest of its parents that holds `relative`; empty if none does.
static fs::path nearestFolderHolding(const fs::path& relative)
{
    std::error_code error;
    for (fs::path dir = testProgramDir(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / relative, error))
            return dir;
        if (dir == dir.parent_path())
            break;
    }
    return {};
}

fs::path testAssetsDir()
{
    if (const char* chosen = std::getenv("KELVARIN_ASSETS_DIR"); chosen != nullptr && *chosen != '\0')
        return chosen;
    const fs::path dir = nearestFolderHolding(fs::path("assets") / "shaders");
    return dir.empty() ? fs::path(KELVARIN_SOURCE_DIR "/assets") : dir / "assets";
}

bool enterFolderBesideAssets()
{
    std::error_code error;
    fs::path assets = testAssetsDir();
    fs::path beside = testProgramDir();
    if (!fs::equivalent(beside.parent_path() / "assets", assets, error))
        beside = assets.parent_path() / "tests";
    fs::current_path(beside, error);
    return !error;
}

std::string shellCommand(const std::vector<std::string>& words, bool discardErrors)
{
    std::string command;
#if defined(_WIN32)
    // cmd /c takes the text between the first and the last quote when the line starts with one:
    // one pair around the whole line keeps every quoted word whole.
    for (const std::string& word : words)
        command += (command.empty() ? "\"" : " \"") + word + "\"";
    if (discardErrors)
        command += " 2>NUL";
    return "\"" + command + "\"";
#else
    for (const std::string& word : words) {
        std::string quoted = "'";
        for (char c : word)
            quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
        command += (command.empty() ? "" : " ") + quoted + "'";
    }
    if (discardErrors)
        command += " 2>/dev/null";
    return command;
#endif
}
