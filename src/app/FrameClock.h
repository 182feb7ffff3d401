// The window size and the frame clock that the frame loop and the camera share.
#pragma once

extern unsigned int windowWidth;   // never changes at run time; the camera's aspect numerator
extern unsigned int windowHeight;  // the camera's aspect denominator
extern float deltaTime;            // seconds of the current frame's time step
extern float lastFrame;            // clock reading at the start of the previous frame

// Reads the clock once: the step is the difference of two single-precision readings, so the first
// frame's step spans the whole start-up.
inline void advanceFrameClock(float now)
{
    deltaTime = now - lastFrame;
    lastFrame = now;
}
