// Where a test finds the project's files, and how it starts another program: the same test
// programs run from the build tree, from a copy beside assets/, and under Windows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folder of the running test program.
std::filesystem::path testProgramDir();

// The project's assets/: $KELVARIN_ASSETS_DIR when set, else the first assets/ folder (with its
// shaders/) in the test program's folder or one of its parents, else the source tree's.
std::filesystem::path testAssetsDir();

// Makes a folder beside testAssetsDir() the working directory, as the program expects of its own
// ("../assets/..."): the test program's folder where it sits beside assets/ (the Windows layout),
// else the source tree's tests/. False when neither can be entered.
bool enterFolderBesideAssets();

// A command line for std::system that runs `words` (the program first) as they are, quoted for the
// platform's shell (sh, or cmd on Windows); discardErrors sends the program's standard error away.
std::string shellCommand(const std::vector<std::string>& words, bool discardErrors = false);
