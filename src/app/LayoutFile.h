// LayoutFile: the settings window's layout "imgui.ini", read and saved by the program for Dear ImGui
// through opens that never wait: read through the checked open of the asset files, saved into a
// new file beside it that then takes its place, so that a crash never leaves half a layout.
#pragma once

#include "render/AssetFile.h"

#include <imgui.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef KELVARIN_POSIX_FILES
#include <process.h>
#endif

// The new file that a replacement is written to before it takes the old one's place: a name of the
// program's own beside it, one per process.
inline std::string replacementPath(const std::string& path)
{
#ifdef KELVARIN_POSIX_FILES
    return path + "." + std::to_string(::getpid()) + ".tmp";
#else
    return path + "." + std::to_string(::_getpid()) + ".tmp";
#endif
}

// Replaces the file at `path` with `size` bytes of `data`, or says why it could not: the words after
// the path ("is not a regular file", "cannot be written (No space left on device)"). Anything there
// but a regular file is left alone. The bytes go into a new file beside it first, then a rename puts
// that in its place, whole; the new file keeps the old one's permissions.
inline std::optional<std::string> replaceFileContents(const std::string& path, const char* data, std::size_t size)
{
    namespace fs = std::filesystem;
    auto cannotWrite = [](std::error_code error) { return "cannot be written (" + error.message() + ")"; };
    std::error_code error;
    const fs::file_status target = fs::status(path, error);
    const bool exists = target.type() != fs::file_type::not_found;
    if (exists && error)
        return cannotWrite(error);
    if (exists && !fs::is_regular_file(target))
        return std::string("is not a regular file");

#ifdef KELVARIN_POSIX_FILES
    const std::string temporary = replacementPath(path);
    // O_EXCL creates the file or fails: it never opens a FIFO or follows a link put in its place, so
    // the open cannot wait; O_NONBLOCK all the same.
    int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
#ifdef O_CLOEXEC
    flags |= O_CLOEXEC;
#endif
    int fd = ::open(temporary.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left by a run that ended between this open and the rename, perhaps with the same process
        // number: it is the program's own name, so it goes (a link or FIFO there is removed, never
        // followed) and the save is tried once more.
        ::unlink(temporary.c_str());
        fd = ::open(temporary.c_str(), flags, 0666);
    }
    if (fd < 0)
        return cannotWrite(std::error_code(errno, std::generic_category()));
    if (exists)
        ::fchmod(fd, static_cast<mode_t>(target.permissions() & fs::perms::mask));
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        error.assign(errno, std::generic_category());
        ::close(fd);
        ::unlink(temporary.c_str());
        return cannotWrite(error);
    }
#else
    // No FIFOs in the file system: a plain open of a name of the program's own.
    const std::string temporary = replacementPath(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return cannotWrite(std::error_code(errno, std::generic_category()));
#endif

    // A full disk shows at the write or only when the buffer is flushed at the close.
    bool written = std::fwrite(data, 1, size, file) == size;
    if (!written)
        error.assign(errno, std::generic_category());
    if (std::fclose(file) != 0 && written) {
        written = false;
        error.assign(errno, std::generic_category());
    }
    std::error_code ignored;
    if (!written) {
        fs::remove(temporary, ignored);
        return cannotWrite(error);
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, ignored);
        return cannotWrite(error);
    }
    return std::nullopt;
}

class LayoutFile {
public:
    explicit LayoutFile(std::string path) : path(std::move(path)) {}

    // Before the GUI's first frame; once. A missing file is normal: the first save makes it. One that
    // cannot be read gets one line and is left alone for the run, neither read nor saved.
    void loadOnce()
    {
        if (loaded)
            return;
        AssetFileContents contents = readAssetFile(path, maxLayoutFileBytes);
        // Only now: a load that ran out of memory must not be followed by a save of the default layout.
        loaded = true;
        if (contents.state == AssetFileState::Missing)
            return;
        if (contents.state != AssetFileState::Usable) {
            refused = true;
            std::cout << "Layout file " << assetFileRefusal(path, contents.state, maxLayoutFileBytes)
                      << ": the settings window's layout is neither read nor saved" << std::endl;
            return;
        }
        // The library measures a text of size 0 with strlen, which an empty file does not end.
        if (!contents.bytes.empty())
            ImGui::LoadIniSettingsFromMemory(reinterpret_cast<const char*>(contents.bytes.data()),
                                             contents.bytes.size());
    }

    // After a GUI frame: the library asks for a save a few seconds after the layout changed.
    void saveIfWanted()
    {
        ImGuiIO& io = ImGui::GetIO();
        if (!io.WantSaveIniSettings)
            return;
        io.WantSaveIniSettings = false;
        save();
    }

    // Also at shutdown, before the GUI context ends; as the library itself did, only once the GUI
    // has run. A failure gets one line for each reason in the run, and the program goes on.
    void save() noexcept
    {
        if (!loaded || refused)
            return;
        try {
            size_t size = 0;
            const char* text = ImGui::SaveIniSettingsToMemory(&size);
            std::optional<std::string> why = replaceFileContents(path, text, size);
            if (!why || std::find(reported.begin(), reported.end(), *why) != reported.end())
                return;
            reported.push_back(*why);
            std::cout << "Layout file " << path << " " << *why << ": the settings window's layout is not saved"
                      << std::endl;
        } catch (const std::bad_alloc&) {
            // As in the shutdown after a frame that ran out of memory: this layout is lost, the end goes on.
            std::cout << "Layout file " << path << " cannot be written (out of memory)"
                      << ": the settings window's layout is not saved" << std::endl;
        }
    }

private:
    std::string path;
    bool loaded = false;
    bool refused = false;              // unreadable at the load: not to be replaced either
    std::vector<std::string> reported;  // the reasons of the failed saves said so far
};
