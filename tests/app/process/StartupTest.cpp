// The real program under its own X server: it opens its 1400 × 800 window, survives a missing
// shader, and ends with exit code 0 when the window is closed the way a window manager closes it,
// or -1 when there is no display at all.
#include "support/ProgramTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

using Startup = ProgramTest;

TEST_F(Startup, OpensTheWindowAndEndsCleanlyOnCloseRequest)
{
    ASSERT_TRUE(start());

    Screenshot shot;
    EXPECT_TRUE(program->waitForScreen(wholeWindow, 120s, &shot));
    EXPECT_TRUE(program->running());

    ProgramResult result = closeAndWait();
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

TEST_F(Startup, MissingShaderIsReportedAndTheProgramRunsOn)
{
    sandbox->removeAsset("shaders/skybox.frag");
    ASSERT_TRUE(start());
    EXPECT_TRUE(program->waitForFrames(3, 120s)) << "the program stopped drawing frames";
    ProgramResult result = closeAndWait();
    EXPECT_EQ(result.exitCode, 0);

    const std::string fileLine = "ERROR::SHADER::FILE_NOT_SUCCESFULLY_READ\n";
    EXPECT_EQ(result.output.rfind(fileLine, 0), 0u) << result.output;
    EXPECT_EQ(result.output.find(fileLine, 1), std::string::npos) << "reported more than once";
    EXPECT_NE(result.output.find("ERROR::SHADER::PROGRAM::LINKING_FAILED\n"), std::string::npos);
}

// The fixture's server stands unused: the program is started with no display at all.
TEST_F(Startup, WithoutADisplayTheWindowFailureEndsWithMinusOne)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (chdir(sandbox->runDir().c_str()) != 0)
            _exit(126);
        execl(KELVARIN_EXECUTABLE, KELVARIN_EXECUTABLE, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the program crashed";
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(output, "Failed to create GLFW window\n");
}
