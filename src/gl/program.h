// GL shader programs: one builder from two GLSL sources with a common header, and a program
// that caches its uniform locations.
#pragma once

#include <GL/glew.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa::gl {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles both sources behind "#version 330 core", the defines ("NAME" or "NAME value") and
    // "#line 1", links, and swaps the result in. False (logged) leaves the old program in place.
    // With VEXA_SHADER_DUMP naming a folder the final texts are written there first.
    bool build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
               const std::vector<std::string>& defines = {});
    // Location of a uniform of the current program, -1 when absent; asked of GL once per name.
    int uniform(const char* name);

    GLuint id = 0;                                // 0 while nothing has linked
    std::unordered_map<std::string, int> uniforms; // name -> location, -1 included

};

// Compiles one shader; 0 (logged with the info log) on failure.
GLuint compileShader(GLenum type, std::string_view name, const std::string& source);

// How many builds the calling thread has started.
int programsBuiltOnThisThread();

// The full text given to the compiler for one stage.
std::string shaderText(std::string_view source, const std::vector<std::string>& defines);

}  // namespace vexa::gl
