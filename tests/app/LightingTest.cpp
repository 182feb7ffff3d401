// The frame's lighting reaches both lit programs: after a frame, the plane and basic programs hold
// the sun's direction and colour, the eye position and the ambient colour under their own names.
#include "AppTest.h"

#include <string>

using LightingTest = AppTest;

TEST_F(LightingTest, BothLitProgramsReceiveTheFramesLighting)
{
    // Away from the start values, and apart from one another, so a value under a wrong name shows.
    light.setLocalRotation(glm::vec3(50.0f, -70.0f, 10.0f));
    lightColor = glm::vec3(0.25f, 0.5f, 0.75f);
    terrainScene().ambientColor = glm::vec3(0.1f, 0.2f, 0.3f);
    step(0.1f);
    app->render();

    const struct {
        const char* name;
        glm::vec3 value;
    } expected[] = {
        {"light.direction", light.getForward()},
        {"light.color", glm::vec3(0.25f, 0.5f, 0.75f)},
        {"viewPos", camera.getPosition()},
        {"scene.ambientColor", glm::vec3(0.1f, 0.2f, 0.3f)},
    };
    const struct {
        const char* name;
        const Shader& program;
    } programs[] = {{"plane", app->programs->planeProgram}, {"basic", app->programs->basicProgram}};
    for (const auto& p : programs) {
        for (const auto& uniform : expected) {
            SCOPED_TRACE(std::string(p.name) + " program, " + uniform.name);
            const GLint location = glGetUniformLocation(p.program.ID, uniform.name);
            ASSERT_NE(location, -1) << "not an active uniform";
            float values[3] = {};
            glGetUniformfv(p.program.ID, location, values);
            EXPECT_EQ(glm::vec3(values[0], values[1], values[2]), uniform.value);
        }
    }
}
