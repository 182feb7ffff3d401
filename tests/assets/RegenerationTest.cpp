// The committed textures and models are exactly what the generators in tools/ make: each generator
// runs into a fresh folder, writes only its own files, and every byte equals the committed copy.
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "support/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Generator {
    const char* program;
    std::vector<const char*> files;  // relative to the assets folder
};

// Names the case in test listings.
void PrintTo(const Generator& g, std::ostream* os) { *os << g.program; }

std::set<std::string> filesBelow(const std::filesystem::path& root)
{
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            found.insert(std::filesystem::relative(entry.path(), root).generic_string());
    return found;
}

class RegenerationTest : public ::testing::TestWithParam<Generator> {};

#ifdef KELVARIN_GENERATOR_DIR
// A generator program: beside the test program where the build puts every program in one folder
// (Windows), else in the build's tools folder.
std::string generator(const std::string& name)
{
#if defined(_WIN32)
    const std::string file = name + ".exe";
#else
    const std::string& file = name;
#endif
    std::filesystem::path beside = testProgramDir() / file;
    return std::filesystem::exists(beside) ? beside.string() : std::string(KELVARIN_GENERATOR_DIR) + "/" + file;
}
#endif

} // namespace

TEST_P(RegenerationTest, ReproducesTheCommittedFilesByteForByte)
{
#ifndef KELVARIN_GENERATOR_DIR
    GTEST_SKIP() << "the asset generators are not built";
#else
    const Generator& g = GetParam();
    TempDir out;
    std::filesystem::path root = out.path("assets");
    std::string command = shellCommand({generator(g.program), root.string()});
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::set<std::string> expected(g.files.begin(), g.files.end());
    EXPECT_EQ(filesBelow(root), expected);
    for (const char* file : g.files) {
        std::string made = readWholeFile(root / file);
        std::string committed = readWholeFile(testAssetsDir() / file);
        ASSERT_FALSE(committed.empty()) << file << " is missing from assets/";
        // Compared as a whole, so a failure does not print megabytes.
        EXPECT_TRUE(made == committed) << file << " differs from the committed copy (" << made.size() << " bytes made, "
                                       << committed.size() << " committed); rebuild the 'assets' target";
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Generators, RegenerationTest,
    ::testing::Values(Generator{"make_snow_normal", {"textures/T_Snow_01_N.png"}},
                      Generator{"make_track_brush", {"textures/T_Brush_02_DP.png"}},
                      Generator{"make_snow_flake", {"textures/T_SnowParticle_01_D.png"}},
                      Generator{"make_sky",
                                {"textures/skyboxes/Snow/posx.jpg", "textures/skyboxes/Snow/negx.jpg",
                                 "textures/skyboxes/Snow/posy.jpg", "textures/skyboxes/Snow/negy.jpg",
                                 "textures/skyboxes/Snow/posz.jpg", "textures/skyboxes/Snow/negz.jpg"}},
                      Generator{"make_car", {"models/car.obj", "textures/T_Car_D.png"}},
                      Generator{"make_cube", {"models/cube.obj"}}),
    [](const ::testing::TestParamInfo<Generator>& info) { return std::string(info.param.program).substr(5); });

TEST(Generators, RefuseAMissingArgument)
{
#ifndef KELVARIN_GENERATOR_DIR
    GTEST_SKIP() << "the asset generators are not built";
#else
    std::string command = shellCommand({generator("make_cube")}, true);
    EXPECT_NE(std::system(command.c_str()), 0);
#endif
}
