// Camera: the one view camera, free, following or orbiting a target, with its view and projection
// matrices.
#pragma once

#include "scene/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <math.h>

enum class CameraMode : int {
    Free = 0,
    Follow = 1,
    Orbit = 2,
};

// Strict tests, lower bound first: a NaN passes both and comes back unchanged.
inline float clampValue(float value, float low, float high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

class Camera {
public:
    // The arguments are stored as given, without the setters' clamp and wrap.
    Camera(glm::vec3 position, float pitch, float yaw, glm::vec3 worldUp, float fov, float aspect, float nearPlane,
           float farPlane)
        : position(position), pitch(pitch), yaw(yaw), worldUp(worldUp), fov(fov), aspect(aspect),
          nearPlane(nearPlane), farPlane(farPlane)
    {
        updateVectors();
    }

    void updateVectors()
    {
        float yawRadians = glm::radians(yaw);
        float pitchRadians = glm::radians(pitch);
        glm::vec3 direction(cosf(yawRadians) * cosf(pitchRadians), sinf(pitchRadians),
                            sinf(yawRadians) * cosf(pitchRadians));
        front = glm::normalize(direction);
        right = glm::normalize(glm::cross(front, worldUp));
        up = glm::normalize(glm::cross(right, front));
    }

    // The per-frame placement. A mode whose target is missing leaves the camera where it is.
    void update()
    {
        switch (mode) {
        case CameraMode::Free:
            break;
        case CameraMode::Follow:
            if (followTarget == nullptr)
                return;
            // World axes: the offset does not turn with the target.
            position = followTarget->getLocalPosition() + followOffset;
            break;
        case CameraMode::Orbit: {
            if (orbitTarget == nullptr)
                return;
            // x and z are not scaled by the pitch's cosine, so the elevation stays below 45 degrees.
            float x = cosf(glm::radians(orbitYaw));
            float y = sinf(glm::radians(orbitPitch));
            float z = cosf(glm::radians(orbitYaw + 90.0f));
            glm::vec3 direction = glm::normalize(glm::vec3(x, y, z));
            glm::vec3 target = orbitTarget->getLocalPosition();
            position = target + orbitDistance * direction;
            glm::mat4 view = glm::lookAt(position, target, worldUp);
            // (0, 0, -1, 0) times the view matrix: the world direction the view looks along.
            front = glm::vec3(-view[0][2], -view[1][2], -view[2][2]);
            right = glm::normalize(glm::cross(front, worldUp));
            up = glm::normalize(glm::cross(right, front));
            break;
        }
        }
    }

    glm::mat4 getViewMatrix() const { return glm::lookAt(position, position + front, up); }
    glm::mat4 getProjectionMatrix() const
    {
        return glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
    }

    void setPosition(glm::vec3 newPosition) { position = newPosition; }
    // fmodf keeps the sign: -450 becomes -90, not 270.
    void setYaw(float newYaw)
    {
        yaw = fmodf(newYaw, 360.0f);
        updateVectors();
    }
    void setPitch(float newPitch)
    {
        pitch = clampValue(newPitch, -89.0f, 89.0f);
        updateVectors();
    }
    void setFov(float newFov) { fov = clampValue(newFov, 1.0f, 100.0f); }

    // The mode setters recompute nothing: the vectors and the position stay until the next
    // setYaw, setPitch, setPosition or update.
    void setFree() { mode = CameraMode::Free; }
    void setFollow(Transform* target, glm::vec3 offset)
    {
        mode = CameraMode::Follow;
        followTarget = target;
        followOffset = offset;
    }
    void setOrbit(Transform* target, float distance)
    {
        mode = CameraMode::Orbit;
        orbitTarget = target;
        orbitDistance = distance;
    }
    void setOrbitYaw(float newYaw) { orbitYaw = fmodf(newYaw, 360.0f); }
    void setOrbitPitch(float newPitch) { orbitPitch = clampValue(newPitch, orbitPitchMin, orbitPitchMax); }
    // The current orbit pitch is not re-clamped; the new limits apply from the next setOrbitPitch.
    void setOrbitPitchLimits(float minimum, float maximum)
    {
        orbitPitchMin = minimum;
        orbitPitchMax = maximum;
    }

    glm::vec3 getPosition() const { return position; }
    glm::vec3 getFront() const { return front; }
    glm::vec3 getRight() const { return right; }
    float getPitch() const { return pitch; }
    float getYaw() const { return yaw; }
    float getFov() const { return fov; }
    CameraMode getMode() const { return mode; }
    float getOrbitYaw() const { return orbitYaw; }
    float getOrbitPitch() const { return orbitPitch; }

private:
    glm::vec3 position;
    float pitch;
    float yaw;
    glm::vec3 worldUp;
    glm::vec3 front{0.0f};
    glm::vec3 right{0.0f};
    glm::vec3 up{0.0f};
    float fov;
    float aspect;
    float nearPlane;
    float farPlane;
    CameraMode mode = CameraMode::Free;
    Transform* followTarget = nullptr;
    glm::vec3 followOffset{0.0f, 0.0f, 0.0f};
    Transform* orbitTarget = nullptr;
    float orbitYaw = 0.0f;
    float orbitPitch = 0.0f;
    float orbitDistance = 0.0f;
    float orbitPitchMin = 1.0f;
    float orbitPitchMax = 89.0f;
};
