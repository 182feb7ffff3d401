// Shader: one linked GL program built from a vertex and a fragment source file, with setters that
// write uniforms by name into whichever program is current.
#pragma once

#include "render/AssetFile.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <utility>

class Shader {
public:
    unsigned int ID = 0;

    // Reads both files, compiles both stages and links them. Every failure is reported on standard
    // output and construction goes on with what it has; no exception leaves.
    Shader(const char* vertexPath, const char* fragmentPath)
    {
        std::string vertexCode;
        std::string fragmentCode;
        // The fragment file is not read once the vertex file failed. The texts are kept only when
        // both files were read, so a failure leaves both empty.
        std::optional<std::string> vertexText = readSource(vertexPath);
        std::optional<std::string> fragmentText = vertexText ? readSource(fragmentPath) : std::nullopt;
        if (vertexText && fragmentText) {
            vertexCode = std::move(*vertexText);
            fragmentCode = std::move(*fragmentText);
        } else {
            std::cout << "ERROR::SHADER::FILE_NOT_SUCCESFULLY_READ" << std::endl;
        }

        const unsigned int vertex =
            compileStage(GL_VERTEX_SHADER, vertexCode, "ERROR::SHADER::VERTEX::COMPILATION_FAILED\n");
        const unsigned int fragment =
            compileStage(GL_FRAGMENT_SHADER, fragmentCode, "ERROR::SHADER::FRAGMENT::COMPILATION_FAILED\n");

        ID = glCreateProgram();
        glAttachShader(ID, vertex);
        glAttachShader(ID, fragment);
        glLinkProgram(ID);
        reportFailure(ID, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog,
                      "ERROR::SHADER::PROGRAM::LINKING_FAILED\n");

        // The stages stay attached, so GL frees them together with the program.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
    }

    void use() const { glUseProgram(ID); }

    // Deletes the program for every copy; ID keeps the deleted name.
    void destroy() const { glDeleteProgram(ID); }

    // The setters look the location up on every call and write into the current program.
    void setBool(const std::string& name, bool value) const
    {
        glUniform1i(glGetUniformLocation(ID, name.c_str()), value ? 1 : 0);
    }
    void setInt(const std::string& name, int value) const
    {
        glUniform1i(glGetUniformLocation(ID, name.c_str()), value);
    }
    void setFloat(const std::string& name, float value) const
    {
        glUniform1f(glGetUniformLocation(ID, name.c_str()), value);
    }
    void setVec2(const std::string& name, const glm::vec2& value) const
    {
        glUniform2fv(glGetUniformLocation(ID, name.c_str()), 1, &value[0]);
    }
    void setVec3(const std::string& name, const glm::vec3& value) const
    {
        glUniform3fv(glGetUniformLocation(ID, name.c_str()), 1, &value[0]);
    }
    void setMat4(const std::string& name, const glm::mat4& mat) const
    {
        glUniformMatrix4fv(glGetUniformLocation(ID, name.c_str()), 1, GL_FALSE, &mat[0][0]);
    }

private:
    // One stage compiled from its text, whether or not it compiles.
    static unsigned int compileStage(GLenum type, const std::string& code, const char* failureMessage)
    {
        const char* text = code.c_str();
        unsigned int stage = glCreateShader(type);
        glShaderSource(stage, 1, &text, nullptr);
        glCompileShader(stage);
        reportFailure(stage, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, failureMessage);
        return stage;
    }

    // When the status of a stage or of the program is 0: the message, which ends its own line, then
    // the driver's log, cut by OpenGL to fit the buffer with its zero.
    static void reportFailure(unsigned int object, GLenum status, PFNGLGETSHADERIVPROC getStatus,
                              PFNGLGETSHADERINFOLOGPROC getLog, const char* message)
    {
        int success = 0;
        getStatus(object, status, &success);
        if (success)
            return;
        char infoLog[512] = {};
        getLog(object, sizeof(infoLog), nullptr, infoLog);
        std::cout << message << infoLog << std::endl;
    }

    // A folder, FIFO or device in a source file's place, or a file beyond the cap, fails like a
    // missing file, before anything is read.
    static std::optional<std::string> readSource(const char* path)
    {
        AssetFileContents file = readAssetFile(path, maxShaderFileBytes);
        if (file.state != AssetFileState::Usable)
            return std::nullopt;
        return std::string(file.bytes.begin(), file.bytes.end());
    }
};
