// Transform: an object's position, Euler rotation in degrees and scale, with the model matrix that
// every setter rebuilds at once.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

class Transform {
public:
    Transform() = default;

    Transform(glm::vec3 position, glm::vec3 rotation, glm::vec3 scale)
        : localPosition(position), localRotation(rotation), localScale(scale)
    {
        updateModelMatrix();
    }

    void setLocalPosition(glm::vec3 position)
    {
        localPosition = position;
        updateModelMatrix();
    }
    void setLocalRotation(glm::vec3 rotation)
    {
        localRotation = rotation;
        updateModelMatrix();
    }
    void setLocalScale(glm::vec3 scale)
    {
        localScale = scale;
        updateModelMatrix();
    }

    glm::vec3 getLocalPosition() const { return localPosition; }
    glm::vec3 getLocalRotation() const { return localRotation; }
    // The local +z and +y axes in the world: columns 2 and 1, scaled, not normalised.
    glm::vec3 getForward() const { return glm::vec3(modelMatrix[2]); }
    glm::vec3 getUp() const { return glm::vec3(modelMatrix[1]); }
    glm::mat4 getModelMatrix() const { return modelMatrix; }

    // translation × ((Ry × Rx) × Rz) × scale: roll first, then pitch, then yaw.
    void updateModelMatrix()
    {
        const glm::mat4 identity(1.0f);
        glm::mat4 rotationX = glm::rotate(identity, glm::radians(localRotation.x), glm::vec3(1.0f, 0.0f, 0.0f));
        glm::mat4 rotationY = glm::rotate(identity, glm::radians(localRotation.y), glm::vec3(0.0f, 1.0f, 0.0f));
        glm::mat4 rotationZ = glm::rotate(identity, glm::radians(localRotation.z), glm::vec3(0.0f, 0.0f, 1.0f));
        glm::mat4 translation = glm::translate(identity, localPosition);
        glm::mat4 rotation = (rotationY * rotationX) * rotationZ;
        glm::mat4 scale = glm::scale(identity, localScale);
        modelMatrix = (translation * rotation) * scale;
    }

private:
    glm::vec3 localPosition{0.0f, 0.0f, 0.0f};
    glm::vec3 localRotation{0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f, 1.0f, 1.0f};
    glm::mat4 modelMatrix{1.0f};
};
