// The settings window seen from outside, through screenshots and the X server.
#include "support/SettingsWindowDriver.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

namespace {

// Dear ImGui's dark button colour over its window background, whatever the scene behind shows
// through; the title bar has a similar blue, so the search starts below it.
bool buttonColour(Rgb p)
{
    return p.r >= 25 && p.r <= 60 && p.g >= 60 && p.g <= 95 && p.b >= 100 && p.b <= 135 && p.b - p.g >= 30 &&
           p.g - p.r >= 25;
}

} // namespace

Rect findQuitButton(const Screenshot& shot)
{
    Rect box{shot.width, shot.height, 0, 0};
    long count = 0;
    for (int y = 100; y < std::min(shot.height, 700); ++y)
        for (int x = 0; x < std::min(shot.width, 800); ++x)
            if (buttonColour(shot.at(x, y))) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
                ++count;
            }
    if (count < 500)
        return {0, 0, 0, 0};
    return box;
}

bool quitThroughSettings(ProgramRun& program, std::chrono::seconds timeout)
{
    program.tapKey(XK_Escape);
    Screenshot shot;
    if (!program.waitForScreen([](const Screenshot& s) { return findQuitButton(s).x1 > 0; }, timeout, &shot))
        return false;
    Rect button = findQuitButton(shot);
    program.click((button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2);
    return true;
}

bool pointerGrabbed(const XServer& server)
{
    Display* display = server.connection();
    int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                              GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return result == AlreadyGrabbed;
}
