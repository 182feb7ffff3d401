// The real program and its layout file "imgui.ini" when the file changes under it or cannot be
// saved: a FIFO put in its place after the settings window has read it, a file that keeps turning
// into a FIFO and back while the program starts, a working folder it cannot write. Each time the
// program ends on the close request with exit code 0, having said at most one line for each reason.
#include "support/ProgramTest.h"
#include "support/SettingsWindowDriver.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kStored = "[Window][Kelvarin - Settings]\nPos=200,100\nSize=500,500\nCollapsed=0\n\n";
const std::string kNotRead =
    "Layout file imgui.ini is not a regular file: the settings window's layout is neither read nor saved";
const std::string kNotSaved = "Layout file imgui.ini is not a regular file: the settings window's layout is not saved";

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A sandbox whose working folder holds a stored layout.
class LayoutFileInTheProgram : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        writeText(file, kStored);
    }

    // Escape, until the settings window is on screen (its first frame has read the layout), then
    // the window manager's close request.
    ProgramResult showSettingsThenClose(const std::function<void()>& whileShown = [] {})
    {
        program->tapKey(XK_Escape);
        EXPECT_TRUE(program->waitForScreen([](const Screenshot& s) { return findQuitButton(s).x1 > 0; }, 120s))
            << "the settings window never showed";
        whileShown();
        EXPECT_TRUE(program->waitForFrames(2, 120s)) << "the frames stopped";
        return closeAndWait();
    }

    const fs::path file = sandbox->runDir() / "imgui.ini";
};

} // namespace

// The library once opened the file by its name to save it at the end: on a FIFO that waits for a
// reader for good.
TEST_F(LayoutFileInTheProgram, FifoAfterTheReadIsNotSaved)
{
    EXPECT_TRUE(start());
    ProgramResult result = showSettingsThenClose([&] {
        fs::remove(file);
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    });
    EXPECT_TRUE(result.finished) << "the program did not end";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, kNotSaved + "\n");
    EXPECT_TRUE(fs::is_fifo(file)) << "the FIFO was replaced";
}

// Every 8 ms the file becomes a FIFO or a regular file again, each put in place whole by a rename,
// from before the program starts until it has ended: whichever the read and the saves meet, none
// waits, and each reason is said once.
TEST_F(LayoutFileInTheProgram, SwappedWithAFifoWhileTheProgramStartsNeverBlocks)
{
    std::atomic<bool> swapping{true};
    std::thread swapper([&] {
        for (bool fifo = true; swapping; fifo = !fifo) {
            const fs::path next = sandbox->runDir() / (fifo ? "next.fifo" : "next.ini");
            if (fifo)
                mkfifo(next.c_str(), 0600);
            else
                writeText(next, kStored);
            std::rename(next.c_str(), file.c_str());
            std::this_thread::sleep_for(8ms);
        }
    });

    EXPECT_TRUE(start());
    ProgramResult result = showSettingsThenClose();
    swapping = false;
    swapper.join();
    EXPECT_TRUE(result.finished) << "the program did not end";
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = linesOf(result.output);
    EXPECT_LE(lines.size(), 1u) << result.output;  // refused at the read, nothing is saved
    for (const std::string& line : lines)
        EXPECT_TRUE(line == kNotRead || line == kNotSaved) << line;
}

// The folder is read-only to the program (as root it runs without the right to override file
// permissions): the layout is read, and its save at the end gets one line.
TEST_F(LayoutFileInTheProgram, ReadOnlyWorkingFolderCannotBeSaved)
{
    const fs::path run = sandbox->runDir();
    writeText(run / "output.txt", "");  // made before the folder closes, for the program's output
    const fs::path launcher = run.parent_path() / "without-override.sh";
    std::ofstream(launcher) << "#!/bin/sh\n"
                            << (geteuid() == 0 ? "exec setpriv --bounding-set=-dac_override,-dac_read_search -- "
                                               : "exec ")
                            << "\"$KELVARIN\"\n";
    fs::permissions(launcher, fs::perms::owner_all);
    fs::permissions(run, fs::perms::owner_read | fs::perms::owner_exec);
    struct Reopen {
        fs::path folder;
        ~Reopen() { fs::permissions(folder, fs::perms::owner_all); }
    } reopen{run};

    EXPECT_TRUE(start(120s, launcher.string(), {"KELVARIN=" KELVARIN_EXECUTABLE}));
    ProgramResult result = showSettingsThenClose();
    EXPECT_TRUE(result.finished) << "the program did not end";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output,
              "Layout file imgui.ini cannot be written (Permission denied): the settings window's layout is not "
              "saved\n");
    std::set<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(run))
        entries.insert(entry.path().filename().string());
    EXPECT_EQ(entries, (std::set<std::string>{"imgui.ini", "output.txt"}));
}
