// AssetFile: opens and reads the program's asset files, refusing before anything is read a path that
// is not a regular file (a folder, a FIFO, a device) or a file larger than the cap for its kind, so
// that no open waits for a writer and no endless device is read until memory runs out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define KELVARIN_POSIX_FILES 1
#endif

// Caps by kind, far above what the program's own files need (the largest image, the snow normal
// map, is 4.2 MB; the largest shader 5 KB; the car model 58 KB; a layout of one window 100 bytes).
// A model's text costs the importer up to 50 times its size in memory, hence its lower cap.
inline constexpr std::uintmax_t maxShaderFileBytes = std::uintmax_t(1) << 20;  // 1 MiB
inline constexpr std::uintmax_t maxImageFileBytes = std::uintmax_t(64) << 20;  // 64 MiB
inline constexpr std::uintmax_t maxModelFileBytes = std::uintmax_t(16) << 20;  // 16 MiB
inline constexpr std::uintmax_t maxLayoutFileBytes = std::uintmax_t(1) << 20;  // 1 MiB

enum class AssetFileState { Usable, Missing, NotRegular, TooLarge, Unreadable };

// The words after a refused file's path that say why: "<path> is not a regular file".
inline std::string assetFileRefusal(const std::string& path, AssetFileState state, std::uintmax_t maxBytes)
{
    switch (state) {
    case AssetFileState::Usable: break;
    case AssetFileState::Missing: return path + " does not exist";
    case AssetFileState::NotRegular: return path + " is not a regular file";
    case AssetFileState::TooLarge: return path + " is larger than " + std::to_string(maxBytes) + " bytes";
    case AssetFileState::Unreadable: return path + " cannot be read";
    }
    return path;
}

// A look at the path that opens nothing, so that no device or FIFO is ever opened through it.
inline AssetFileState inspectAssetFile(const std::string& path, std::uintmax_t maxBytes)
{
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return AssetFileState::Missing;
    if (error)
        return AssetFileState::Unreadable;
    if (!std::filesystem::is_regular_file(status))
        return AssetFileState::NotRegular;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return AssetFileState::Unreadable;
    return size > maxBytes ? AssetFileState::TooLarge : AssetFileState::Usable;
}

// The open file, for reading in binary, or null with the reason in `state`. The caller closes it.
inline std::FILE* openAssetFile(const std::string& path, std::uintmax_t maxBytes, AssetFileState& state)
{
    state = inspectAssetFile(path, maxBytes);
    if (state != AssetFileState::Usable)
        return nullptr;
#ifdef KELVARIN_POSIX_FILES
    // The path may have changed since the look above. Opened without waiting (a FIFO put in the
    // file's place must not block the open), then judged again on what was really opened.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
#ifdef O_CLOEXEC
    flags |= O_CLOEXEC;
#endif
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        state = errno == ENOENT ? AssetFileState::Missing : AssetFileState::Unreadable;
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        state = AssetFileState::Unreadable;
    else if (!S_ISREG(info.st_mode))
        state = AssetFileState::NotRegular;
    else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        state = AssetFileState::TooLarge;
    if (state != AssetFileState::Usable) {
        ::close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait; the flag goes all the same, so that they behave as usual.
    int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags != -1)
        ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        state = AssetFileState::Unreadable;
    }
    return file;
#else
    // Without FIFOs in the file system, the look above is the whole check.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        state = AssetFileState::Unreadable;
    return file;
#endif
}

struct AssetFileContents {
    AssetFileState state = AssetFileState::Missing;
    std::vector<unsigned char> bytes;  // the whole file when state is Usable, else empty
};

// Never holds more than the cap, even when the file grows while it is read.
inline AssetFileContents readAssetFile(const std::string& path, std::uintmax_t maxBytes)
{
    AssetFileContents contents;
    std::FILE* file = openAssetFile(path, maxBytes, contents.state);
    if (file == nullptr)
        return contents;
    // Room for the file as it was measured, so that a large one is not copied over as it comes in.
    std::error_code error;
    const std::uintmax_t measured = std::filesystem::file_size(path, error);
    if (!error)
        contents.bytes.reserve(static_cast<size_t>(std::min(measured, maxBytes)));
    unsigned char chunk[16384];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (contents.bytes.size() + count > maxBytes) {
            contents.state = AssetFileState::TooLarge;
            break;
        }
        contents.bytes.insert(contents.bytes.end(), chunk, chunk + count);
    }
    if (contents.state == AssetFileState::Usable && std::ferror(file) != 0)
        contents.state = AssetFileState::Unreadable;
    std::fclose(file);
    if (contents.state != AssetFileState::Usable)
        contents.bytes.clear();
    return contents;
}
