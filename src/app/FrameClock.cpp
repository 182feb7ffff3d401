// Storage for the window size and the frame clock.
#include "app/FrameClock.h"

unsigned int windowWidth = 1400;
unsigned int windowHeight = 800;
float deltaTime = 0.0f;
float lastFrame = 0.0f;
