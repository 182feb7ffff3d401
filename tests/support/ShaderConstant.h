// A number that one of the program's shader files declares as a constant, read from the file's
// text, so that a test that must agree with a shader follows it when the number changes.
#pragma once

#include "support/TestPaths.h"
#include "support/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <limits>
#include <regex>
#include <string>

// The value of `const float name = number;` in assets/shaders/<file>, wherever the file declares
// it and however it spaces it; declarations inside comments do not count. A test failure and NaN
// when the file cannot be read or does not declare the name exactly once.
inline float shaderConstant(const std::string& file, const std::string& name)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    const std::filesystem::path path = testAssetsDir() / "shaders" / file;
    if (!std::filesystem::is_regular_file(path)) {
        ADD_FAILURE() << file << " cannot be read";
        return none;
    }
    const std::string text = readWholeFile(path);
    const std::string code = std::regex_replace(text, std::regex(R"(//[^\n]*|/\*[\s\S]*?\*/)"), " ");

    const std::regex declaration(R"((?:^|[^\w])const\s+(?:(?:highp|mediump|lowp)\s+)?float\s+)" + name +
                                 R"(\s*=\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)[fF]?\s*;)");
    auto found = std::sregex_iterator(code.begin(), code.end(), declaration);
    const auto count = std::distance(found, std::sregex_iterator());
    if (count != 1) {
        ADD_FAILURE() << file << " declares `const float " << name << "` " << count << " times, not once";
        return none;
    }
    return std::stof((*found)[1].str());
}
