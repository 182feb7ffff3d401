// Drives the real program's settings window from outside: Escape shows it, and its "Quit
// application" button is found on screen by its colour and clicked like a user would.
#pragma once

#include "support/ProgramRun.h"

#include <chrono>

// The button's on-screen rectangle in a screenshot, or an empty one when the window is not shown.
Rect findQuitButton(const Screenshot& shot);

// Escape, wait for the window, click the button. False when the button never appeared.
bool quitThroughSettings(ProgramRun& program, std::chrono::seconds timeout);

// Whether a client of the server holds the pointer grab (the program captures the cursor).
bool pointerGrabbed(const XServer& server);
