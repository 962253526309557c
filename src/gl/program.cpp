/*
 * Turns two GLSL bodies into a linked program and replaces the current one only after everything
 * has succeeded. build assembles each stage's text, optionally dumps both, compiles, links and
 * then swaps the name in, so a failed rebuild leaves the previous program and its cached locations
 * usable. uniform fills that cache on demand. A GL context must be current for building, for
 * lookups not yet cached and for destroying a built program.
 */
#include "gl/program.h"

#include "core/base/log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vexa::gl {
namespace {

// Counts attempts, failed ones included, separately for each thread, so it needs no lock.
thread_local int buildsOnThisThread = 0;

void dumpFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

void dumpShaders(std::string_view name, const std::string& vertexText, const std::string& fragmentText) {
    const char* folder = std::getenv("VEXA_SHADER_DUMP");
    if (!folder || !*folder) {
        return;
    }
    std::error_code ec;
    // The error is dropped on purpose of the dump being optional: if the folder cannot be made,
    // dumpFile fails to open its files and writes nothing, and the build goes on.
    std::filesystem::create_directories(folder, ec);
    const std::string base(name);
    dumpFile(std::filesystem::path(folder) / (base + ".vert"), vertexText);
    dumpFile(std::filesystem::path(folder) / (base + ".frag"), fragmentText);
}

}  // namespace

std::string shaderText(std::string_view source, const std::vector<std::string>& defines) {
    std::string text = "#version 330 core\n";
    for (const std::string& define : defines) {
        text += "#define " + define + "\n";
    }
    text += "#line 1\n";
    text += source;
    return text;
}

GLuint compileShader(GLenum type, std::string_view name, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) {
        return shader;
    }
    // A longer log is cut to 4095 characters and its terminator.
    char log[4096] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    logError("shader '{}' ({}) failed to compile:\n{}", name, type == GL_VERTEX_SHADER ? "vs" : "fs", log);
    glDeleteShader(shader);
    return 0;
}

int programsBuiltOnThisThread() { return buildsOnThisThread; }

Program::~Program() {
    if (id != 0) {
        glDeleteProgram(id);
    }
}

bool Program::build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                    const std::vector<std::string>& defines) {
    ++buildsOnThisThread;
    const std::string vertexText = shaderText(vertexSource, defines);
    const std::string fragmentText = shaderText(fragmentSource, defines);
    dumpShaders(name, vertexText, fragmentText);

    const GLuint vs = compileShader(GL_VERTEX_SHADER, name, vertexText);
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, name, fragmentText);
    // Tested only after both stages were compiled, so one build logs the errors of both. The stage
    // that did compile is deleted here.
    if (vs == 0 || fs == 0) {
        if (vs != 0) {
            glDeleteShader(vs);
        }
        if (fs != 0) {
            glDeleteShader(fs);
        }
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[4096] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        logError("shader '{}' failed to link:\n{}", name, log);
        glDeleteProgram(program);
        return false;
    }
    if (id != 0) {
        glDeleteProgram(id);
    }
    id = program;
    // Locations belong to one linked program, and the new one may number the same names
    // differently.
    uniforms.clear();
    return true;
}

int Program::uniform(const char* name) {
    auto found = uniforms.find(name);
    if (found != uniforms.end()) {
        return found->second;
    }
    const int location = glGetUniformLocation(id, name);
    // A -1 is stored as well, so an absent or optimised-out name costs one GL query per build, not
    // one per call.
    uniforms.emplace(name, location);
    return location;
}

}  // namespace vexa::gl
