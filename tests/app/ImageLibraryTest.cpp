// The program's image decoding binds to the stb_image that the build names: Assimp brings libdraco
// with a private copy of stb_image, and a program that picked up that copy would never see a fix
// to the system's library. The dynamic linker itself reports where each call of the real
// executable goes (every symbol bound at start, before the missing display ends the program).
#if defined(__linux__)

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// symbol -> the object that the executable's reference to it was bound to
std::map<std::string, std::string> bindingsOfTheProgram(const fs::path& logFolder)
{
    std::map<std::string, std::string> bound;
    const std::string program = fs::path(KELVARIN_EXECUTABLE).filename().string();
    for (const auto& entry : fs::directory_iterator(logFolder)) {
        std::ifstream log(entry.path());
        std::string line;
        while (std::getline(log, line)) {
            // "binding file /x/kelvarin [0] to /lib/x/libstb.so.0 [0]: normal symbol `stbi_image_free'"
            size_t file = line.find("binding file ");
            size_t to = line.find(" to ");
            size_t symbol = line.find("symbol `");
            if (file == std::string::npos || to == std::string::npos || symbol == std::string::npos)
                continue;
            std::string from = line.substr(file + 13, line.find(" [", file) - file - 13);
            if (fs::path(from).filename() != program)
                continue;
            std::string target = line.substr(to + 4, line.find(" [", to) - to - 4);
            std::string name = line.substr(symbol + 8, line.find('\'', symbol) - symbol - 8);
            bound[name] = target;
        }
    }
    return bound;
}

} // namespace

TEST(ImageLibrary, TheProgramsStbImageCallsBindToTheLibraryTheBuildNames)
{
    TempDir logs;
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY LD_BIND_NOW=1 LD_DEBUG=bindings") +
                                " LD_DEBUG_OUTPUT='" + logs.path("ld") + "' '" KELVARIN_EXECUTABLE "'" +
                                " >/dev/null 2>&1";
    std::system(command.c_str());  // ends with -1 at once: there is no display

    std::map<std::string, std::string> bound = bindingsOfTheProgram(logs.path(""));
    ASSERT_FALSE(bound.empty()) << "the dynamic linker reported no binding";
    for (const char* symbol : {"stbi_info_from_memory", "stbi_zlib_decode_buffer", "stbi_load_from_memory",
                               "stbi_loadf_from_memory", "stbi_image_free"}) {
        SCOPED_TRACE(symbol);
        const std::string library = KELVARIN_STB_LIBRARY;
        if (library.empty()) {
            // The build compiles stb_image into the program: no call leaves the executable.
            EXPECT_EQ(bound.count(symbol), 0u) << "bound to " << bound[symbol];
        } else {
            ASSERT_EQ(bound.count(symbol), 1u);
            std::error_code error;
            EXPECT_TRUE(fs::equivalent(bound[symbol], library, error))
                << "bound to " << bound[symbol] << ", not to " << library;
        }
    }
}

#endif
