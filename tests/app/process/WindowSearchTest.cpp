// The search for the program's window while another client of the display makes and destroys
// windows as fast as the server takes them, as Wine programs starting beside it do: windows that
// vanish between being listed and being asked about are passed over, and the program is found.
#include "support/ProgramTest.h"

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None, Bool) would otherwise replace.
#include <X11/Xlib.h>

#include <atomic>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A client on a connection and a thread of its own that keeps making and destroying unmapped
// windows titled like the program's, each with a child, so that a walk of the tree meets them
// gone at every kind of request it makes.
class WindowChurn {
public:
    explicit WindowChurn(const std::string& displayName) : display(XOpenDisplay(displayName.c_str()))
    {
        if (display != nullptr)
            thread = std::thread([this] { run(); });
    }
    ~WindowChurn()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (display != nullptr)
            XCloseDisplay(display);
    }
    WindowChurn(const WindowChurn&) = delete;
    WindowChurn& operator=(const WindowChurn&) = delete;

    // Waits until this many rounds of windows have been made and destroyed.
    bool waitForRounds(long count) const
    {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (display != nullptr && done < count && std::chrono::steady_clock::now() < deadline)
            pause(10ms);
        return display != nullptr && done >= count;
    }

private:
    void run()
    {
        Window root = DefaultRootWindow(display);
        while (!stop) {
            Window windows[16];
            for (Window& window : windows) {
                window = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
                XStoreName(display, window, "Kelvarin");
                XCreateSimpleWindow(display, window, 0, 0, 8, 8, 0, 0, 0);
            }
            XSync(display, False);
            for (Window window : windows)
                XDestroyWindow(display, window);
            XSync(display, False);
            ++done;
        }
    }

    Display* display;  // used by the thread alone while it runs
    std::atomic<bool> stop{false};
    std::atomic<long> done{0};
    std::thread thread;
};

} // namespace

using WindowSearch = ProgramTest;

TEST_F(WindowSearch, FindsTheProgramWhileAnotherClientMakesAndDestroysWindows)
{
    WindowChurn churn(server.name());
    ASSERT_TRUE(churn.waitForRounds(10)) << "the other client made no windows";

    ASSERT_TRUE(start());
    EXPECT_TRUE(program->waitForScreen(wholeWindow, 120s)) << "what was found is not the program's window";

    ProgramResult result = closeAndWait();
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}
