// Collects what std::cout receives while the capture lives.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

class StdoutCapture {
public:
    // Members initialise in declaration order, so buffer exists before its rdbuf() is swapped into
    // std::cout; the old buffer is kept in previous.
    StdoutCapture() : previous(std::cout.rdbuf(buffer.rdbuf())) {}
    // Puts the saved buffer back, so std::cout writes where it did before the capture.
    ~StdoutCapture() { std::cout.rdbuf(previous); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};
