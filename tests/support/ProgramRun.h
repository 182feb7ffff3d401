// Process-level test support: a private Xvfb server and the real kelvarin program, started in a
// sandbox (support/Sandbox.h) and driven through X the way a user and a window manager drive it.
// Every wait ends on what the program showed; the time-outs are only a safety net.
#pragma once

#include "support/Sandbox.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Xlib's macros clash with GoogleTest, so the X types stay opaque here.
struct _XDisplay;

// An Xvfb server of its own, so process tests can hold focus and read pixels side by side.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return display != nullptr; }
    const std::string& name() const { return displayName; }
    _XDisplay* connection() const { return display; }

private:
    int pid = -1;
    std::string displayName;
    _XDisplay* display = nullptr;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Rect {
    int x0, y0, x1, y1;  // x1 and y1 exclusive
};

// The window's pixels as read from the X server.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Rect whole() const { return {0, 0, width, height}; }
    // The mean colour of a rectangle.
    Rgb mean(Rect r) const;
    // How many pixels of a rectangle match.
    long count(Rect r, bool (*matches)(Rgb)) const;
    // Mean absolute difference from another screenshot over a rectangle, per channel, 0 to 255.
    double difference(const Screenshot& other, Rect r) const;
    bool savePng(const std::string& path) const;
};

struct ProgramResult {
    bool finished = false;  // false: it had to be killed after the timeout
    int exitCode = -1000;   // the process's exit status, 0..255
    std::string output;     // standard output and standard error together
};

// The real program, started in a sandbox's run folder on an XServer.
class ProgramRun {
public:
    // executable: the program to start, the normal build by default; environment: extra NAME=value
    // entries.
    ProgramRun(const XServer& server, const std::filesystem::path& workDir,
               const std::string& executable = KELVARIN_EXECUTABLE,
               const std::vector<std::string>& environment = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Waits until the "Kelvarin" window is mapped; gives it the input focus and starts counting
    // its frames.
    bool waitForWindow(std::chrono::seconds timeout);
    // Polls screenshots until the predicate holds, returning the last one taken.
    bool waitForScreen(const std::function<bool(const Screenshot&)>& predicate,
                       std::chrono::seconds timeout, Screenshot* last = nullptr);
    Screenshot screenshot() const;
    // Frames the program has put on screen since its window appeared: its image uploads to the X
    // server, one per buffer swap, seen through the server's RECORD extension.
    long framesDrawn();
    // Waits until the program has drawn `count` more frames; false if it did not in time.
    bool waitForFrames(int count, std::chrono::seconds timeout);
    // Waits until the picture holds still but for falling snow over several frames, however long
    // the frames take, and returns it.
    Screenshot stillScreenshot();
    // Waits until the picture differs from `from` by more than threshold (mean per channel).
    bool waitForChange(const Screenshot& from, double threshold, std::chrono::seconds timeout);

    void keyDown(unsigned long keysym) const;
    void keyUp(unsigned long keysym) const;
    void tapKey(unsigned long keysym) const;
    // Holds the key down for at least `duration`, the program's own clock (so the car covers the
    // same distance at any frame rate), and over at least `frames` frames drawn, so that some frame
    // has seen it whatever the frames take. False when the frames stopped coming.
    bool holdKey(unsigned long keysym, std::chrono::milliseconds duration, int frames);
    void moveMouse(int x, int y) const;  // window coordinates
    // Left button, window coordinates: the pointer's arrival, the press and the release each
    // reach the program in a frame of its own.
    void click(int x, int y);
    void scroll(int notches) const;      // wheel notches: positive up (zoom in), negative down
    // The window manager's close request: a WM_DELETE_WINDOW client message.
    void requestClose() const;

    ProgramResult wait(std::chrono::seconds timeout);
    bool running();

private:
    bool startCountingFrames();

    const XServer& server;
    int pid = -1;
    _XDisplay* recordConnection = nullptr;  // where the RECORD extension reports the program's requests
    unsigned long recordContext = 0;
    long frames = 0;
    std::filesystem::path outputPath;
    unsigned long window = 0;  // the X window id
    bool reaped = false;
    int status = 0;
};

// Sleeps while the X events flow: the poll interval of the waits, never a verdict's measure.
void pause(std::chrono::milliseconds duration);
