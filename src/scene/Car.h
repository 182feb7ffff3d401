// Car: a kinematic driving model that turns an input vector and the frame time into steering, pedals
// and speed, and moves its transform along its own forward axis.
#pragma once

#include "scene/Transform.h"

#include <glm/glm.hpp>

class Car {
public:
    float speed = 0.0f;              // units per second along the forward axis, never negative
    float steerAngle = 0.0f;         // degrees, positive steers right
    float throttle = 0.0f;
    float brake = 0.0f;
    float maxSpeed = 36.1f;          // units per second
    float acceleration = 3.86f;      // units per second squared at throttle 1
    float brakeDeceleration = 8.0f;  // units per second squared at brake 1
    float drag = 2.0f;               // constant, whatever the pedals
    float steerTime = 1.0f;          // seconds from centre to full lock at input 1
    float steerReturnTime = 0.5f;    // seconds from full lock back to centre
    // Others keep its address (the camera's target), so the car never moves in memory.
    Transform transform;

    // input.x steers (-1 left, +1 right), input.y drives (+1 accelerator, -1 brake).
    void ApplyInput(glm::vec2 input, float dt)
    {
        if (input.x == 0.0f) {
            // The wheel returns to the centre and stops there, never swinging past it.
            if (steerAngle > 0.0f)
                steerAngle = glm::clamp(steerAngle - 90.0f / steerReturnTime * dt, 0.0f, 90.0f);
            else if (steerAngle < 0.0f)
                steerAngle = glm::clamp(steerAngle + 90.0f / steerReturnTime * dt, -90.0f, 0.0f);
        } else {
            // Steering the other way snaps the wheel to the centre rather than sweeping back through it.
            if (steerAngle * input.x < 0.0f)
                steerAngle = 0.0f;
            steerAngle = glm::clamp(steerAngle + input.x * 90.0f / steerTime * dt, -90.0f, 90.0f);
        }
        throttle = input.y > 0.0f ? input.y : 0.0f;
        brake = input.y < 0.0f ? -input.y : 0.0f;
    }

    void Update(glm::vec2 input, float dt)
    {
        ApplyInput(input, dt);
        speed = glm::clamp(speed + throttle * acceleration * dt - brake * brakeDeceleration * dt - drag * dt, 0.0f,
                           maxSpeed);
        // A standing car does not turn, whatever its wheel says.
        if (!(speed > 0.0f))
            return;

        float turn = steerAngle * dt;
        glm::vec3 up = transform.getUp();
        transform.setLocalRotation(transform.getLocalRotation() - turn * up);

        // Moves along the heading just set.
        float step = speed * dt;
        glm::vec3 forward = transform.getForward();
        transform.setLocalPosition(transform.getLocalPosition() + step * forward);
    }
};
