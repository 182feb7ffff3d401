// The app tests run on an X server of their own, so that their windows can hold the input focus
// while other test programs run beside them.
#include "support/ProgramRun.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class PrivateDisplay : public ::testing::Environment {
public:
    void SetUp() override
    {
        server = std::make_unique<XServer>();
        ASSERT_TRUE(server->ok()) << "Xvfb did not start";
        setenv("DISPLAY", server->name().c_str(), 1);
    }
    void TearDown() override
    {
        glfwTerminate();
        server.reset();
    }

private:
    std::unique_ptr<XServer> server;
};

::testing::Environment* const privateDisplay = ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

} // namespace
