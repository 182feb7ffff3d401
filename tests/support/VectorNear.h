// Tolerant comparison of glm vectors, with a message that shows both, and degree trigonometry in
// double precision for the expected values of the tests.
#pragma once

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>

inline float sinDeg(double degrees) { return static_cast<float>(std::sin(degrees * 3.14159265358979323846 / 180.0)); }
inline float cosDeg(double degrees) { return static_cast<float>(std::cos(degrees * 3.14159265358979323846 / 180.0)); }

inline ::testing::AssertionResult near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                                 << ") is not (" << expected.x << ", " << expected.y << ", "
                                                 << expected.z << ")";
    }
    return ::testing::AssertionSuccess();
}
