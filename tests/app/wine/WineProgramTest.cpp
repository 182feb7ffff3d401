// kelvarin.exe under Wine, on its own X server: it starts and draws the sky, the snow field and the
// car; W drives it away and leaves a track; Escape shows the settings window, whose button ends
// it; a close request ends it with exit code 0 and nothing printed; a missing shader or texture
// gives exactly its lines, which a Windows program ends with CR LF.
#include "support/ProgramTest.h"
#include "support/ScenePicture.h"
#include "support/SettingsWindowDriver.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

class WineProgram : public ProgramTest {
protected:
    // Started, with its window up and a frame of the scene in it: bright snow, not the black of a
    // window that has not shown a frame yet, nor the clear colour.
    void startTheScene()
    {
        ASSERT_TRUE(start(300s)) << "no Kelvarin window";
        ASSERT_TRUE(program->waitForScreen(
            [](const Screenshot& s) {
                return wholeWindow(s) && s.count(s.whole(), clearColour) < s.width * 8 &&
                       luminance(s.mean(s.whole())) > 100.0;
            },
            300s))
            << "the scene never covered the clear colour";
    }
};

} // namespace

TEST_F(WineProgram, DrawsSkySnowAndTheCarAndEndsSilentlyOnACloseRequest)
{
    ASSERT_NO_FATAL_FAILURE(startTheScene());
    // Zoom out to a field of view of 90 degrees, so the orbit view reaches over the horizon.
    Screenshot orbit = program->stillScreenshot();
    program->scroll(-45);
    ASSERT_TRUE(program->waitForChange(orbit, 8.0, 300s)) << "the scroll wheel did not zoom out";
    Screenshot shot = program->stillScreenshot();
    Screenshot later;
    program->waitForScreen([&](const Screenshot& s) { return changedPixels(shot, s) > 20; }, 120s, &later);
    ASSERT_TRUE(wholeWindow(shot)) << shot.width << " x " << shot.height;

    expectSkySnowCarAndSnowfall(shot, later);
    if (HasFailure()) {
        shot.savePng("wine-scene.png");
        later.savePng("wine-scene-later.png");
    }

    ProgramResult result = closeAndWait(300s);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

TEST_F(WineProgram, WDrivesTheCarAwayAndLeavesATrack)
{
    ASSERT_NO_FATAL_FAILURE(startTheScene());
    // C: the free camera stands still above the origin, where the car starts; once the car has
    // driven out of the view, below its starting place only its track can have changed the snow.
    Screenshot orbit = program->stillScreenshot();
    program->tapKey(XK_c);
    ASSERT_TRUE(program->waitForChange(orbit, 8.0, 120s)) << "C did not switch to the free view";
    Screenshot before = program->stillScreenshot();
    ASSERT_GT(before.count(before.whole(), carPaint), 500) << "the car is not in the free view";

    // W held until the car has driven out of the view (toward the bottom, under the camera). The
    // track is looked for right behind the car's starting place.
    const Rect alongTrackArea{560, 580, 840, 800}, besideArea{0, 580, 200, 800};
    program->keyDown(XK_w);
    Screenshot driving;
    bool gone = program->waitForScreen([](const Screenshot& s) { return s.count(s.whole(), carPaint) < 50; }, 600s,
                                       &driving);
    program->keyUp(XK_w);
    if (!gone) {
        before.savePng("wine-drive-before.png");
        driving.savePng("wine-drive-stuck.png");
    }
    ASSERT_TRUE(gone) << "holding W did not drive the car out of the view";
    Screenshot after = program->stillScreenshot();

    double alongTrack = before.difference(after, alongTrackArea);
    double beside = before.difference(after, besideArea);
    EXPECT_GT(alongTrack, 6.0) << "no visible track where the car went";
    EXPECT_LT(beside, alongTrack / 3.0) << "the snow away from the track changed too";
    if (HasFailure()) {
        before.savePng("wine-drive-before.png");
        after.savePng("wine-drive-after.png");
    }
    ProgramResult result = closeAndWait(300s);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

TEST_F(WineProgram, EscapeShowsTheSettingsWindowWhoseButtonQuits)
{
    ASSERT_NO_FATAL_FAILURE(startTheScene());
    EXPECT_TRUE(quitThroughSettings(*program, 300s)) << "Escape showed no settings window";
    ProgramResult result = program->wait(300s);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

TEST_F(WineProgram, AMissingShaderOrTextureGivesExactlyItsLinesEndedWithCrLf)
{
    const std::string file = "ERROR::SHADER::FILE_NOT_SUCCESFULLY_READ";
    const std::string vertex = "ERROR::SHADER::VERTEX::COMPILATION_FAILED";
    const std::string fragment = "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED";
    const std::string link = "ERROR::SHADER::PROGRAM::LINKING_FAILED";
    const std::string texture = "Failed to load texture!";
    const struct {
        const char* asset;
        std::vector<std::string> messages;
    } cases[] = {
        // Mesa does not compile empty text, so the unread file shows in both stages and the link.
        {"shaders/skybox.frag", {file, vertex, fragment, link}},
        {"textures/T_Car_D.png", {texture}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset);
        program.reset();
        sandbox = std::make_unique<Sandbox>();
        sandbox->removeAsset(c.asset);
        ASSERT_NO_FATAL_FAILURE(startTheScene());
        ProgramResult result = closeAndWait(300s);
        EXPECT_EQ(result.exitCode, 0);

        // The message lines in order; every other line is a GL log after a compile or link line.
        std::vector<std::string> messages;
        std::istringstream lines(result.output);
        std::string line;
        bool inLog = false;
        while (std::getline(lines, line)) {
            ASSERT_TRUE(!line.empty() && line.back() == '\r') << "a line without CR LF: " << line;
            line.pop_back();
            if (line.rfind("ERROR::", 0) == 0 || line == texture) {
                messages.push_back(line);
                inLog = line == vertex || line == fragment || line == link;
            } else {
                EXPECT_TRUE(inLog) << "a line that is no message and no GL log: " << line;
            }
        }
        EXPECT_EQ(messages, c.messages) << result.output;
    }
}
