/*
 * Checks how a shader program is built from two GLSL texts: the text handed to GL, the dump files,
 * the log lines, what a failed build leaves behind, and the cache of uniform locations. Apart from
 * the check of shaderText, each test drives one Program through build and then looks at its id,
 * its cache or the captured log. The dump setting, the working directory and GLEW's function
 * pointer belong to the whole process, so a test that changes one puts it back at its end.
 */
#include "gl/program.h"

#include "support/gl/gl_context.h"
#include "support/test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace vexa::gl {
namespace {

const char* kVertex = "void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
const char* kFragment =
    "uniform vec4 uColor;\nout vec4 fragColor;\nvoid main() { fragColor = uColor; }\n";

// Counts glGetUniformLocation calls by standing in for GLEW's pointer.
int uniformLookups = 0;
// GLEW's own pointer while the counter stands in its place. It must be set before the first
// counted call, because countGetUniformLocation calls through it.
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation;
GLint GLAPIENTRY countGetUniformLocation(GLuint program, const GLchar* name) {
    ++uniformLookups;
    return realGetUniformLocation(program, name);
}

using Programs = test::GlTest;

TEST_F(Programs, HeaderDefinesAndLineDirective) {
    EXPECT_EQ(shaderText("void main() {}\n", {}), "#version 330 core\n#line 1\nvoid main() {}\n");
    // A define is copied as it stands, so "B 2" gives B the value 2, and the source is appended
    // without an added newline.
    EXPECT_EQ(shaderText("x", {"A", "B 2"}), "#version 330 core\n#define A\n#define B 2\n#line 1\nx");
}

TEST_F(Programs, DumpWritesBothTextsEvenForAFailingShader) {
    test::TempDir dir;
    // The test creates neither of these two folders, so build has to make both before it can
    // write.
    const auto folder = dir / "deep/dumps";
    setenv("VEXA_SHADER_DUMP", folder.c_str(), 1);
    test::LogCapture log;
    Program program;
    // Only the vertex text is wrong. The fragment text must reach its file all the same, and must
    // not be blamed in the log.
    EXPECT_FALSE(program.build("x", "void main() { nonsense; }\n", kFragment, {"A"}));
    EXPECT_EQ(test::readFile(folder / "x.vert"), "#version 330 core\n#define A\n#line 1\nvoid main() { nonsense; }\n");
    EXPECT_EQ(test::readFile(folder / "x.frag"), shaderText(kFragment, {"A"}));
    EXPECT_TRUE(log.contains("[ERROR] shader 'x' (vs) failed to compile:\n0:1(")) << log.text();
    EXPECT_FALSE(log.contains("(fs)"));

    // A second build of the name replaces both files.
    EXPECT_TRUE(program.build("x", kVertex, kFragment));
    EXPECT_EQ(test::readFile(folder / "x.vert"), shaderText(kVertex, {}));
    unsetenv("VEXA_SHADER_DUMP");
}

TEST_F(Programs, EmptyDumpSettingWritesNothing) {
    test::TempDir dir;
    const auto before = std::filesystem::current_path();
    // A file written for an empty setting would land in the working directory, so the test moves
    // into an empty folder and looks there. The build below is an EXPECT, so a failure still
    // reaches the line that moves back.
    std::filesystem::current_path(dir.path());
    setenv("VEXA_SHADER_DUMP", "", 1);
    Program program;
    EXPECT_TRUE(program.build("quiet", kVertex, kFragment));
    std::filesystem::current_path(before);
    unsetenv("VEXA_SHADER_DUMP");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(Programs, BothStagesFailingLogBoth) {
    test::LogCapture log;
    Program program;
    EXPECT_FALSE(program.build("both", "bad vs", "bad fs"));
    EXPECT_TRUE(log.contains("shader 'both' (vs) failed to compile:\n"));
    EXPECT_TRUE(log.contains("shader 'both' (fs) failed to compile:\n"));
    EXPECT_EQ(program.id, 0u);
}

TEST_F(Programs, FailedRebuildKeepsTheOldProgram) {
    test::LogCapture log;
    Program program;
    ASSERT_TRUE(program.build("keep", kVertex, kFragment));
    const GLuint good = program.id;
    // This lookup makes the one cache entry that is counted after the failed rebuild.
    EXPECT_GE(program.uniform("uColor"), 0);

    // No main in the vertex stage: compiles, does not link.
    EXPECT_FALSE(program.build("keep", "void helper() {}\n", kFragment));
    EXPECT_TRUE(log.contains("[ERROR] shader 'keep' failed to link:\n")) << log.text();
    EXPECT_EQ(program.id, good);
    EXPECT_TRUE(glIsProgram(good));
    EXPECT_EQ(program.uniforms.size(), 1u) << "the cache stays with the program";

    EXPECT_FALSE(program.build("keep", "syntax error", kFragment));
    EXPECT_EQ(program.id, good);
}

TEST_F(Programs, UniformsAreAskedOncePerProgramVersion) {
    Program program;
    ASSERT_TRUE(program.build("u", kVertex, kFragment));
    // GLEW's gl names are read through such variables, so the swap diverts every lookup made
    // through GLEW to the counter.
    realGetUniformLocation = std::exchange(__glewGetUniformLocation, countGetUniformLocation);
    uniformLookups = 0;
    EXPECT_EQ(program.uniform("uMissing"), -1);
    EXPECT_EQ(program.uniform("uMissing"), -1);
    const int color = program.uniform("uColor");
    EXPECT_GE(color, 0);
    EXPECT_EQ(program.uniform("uColor"), color);
    // Four requests for two names make two calls. The -1 of a missing name is cached like a real
    // location; otherwise the count would be 3.
    EXPECT_EQ(uniformLookups, 2);

    // A new program empties the cache: the names are asked of GL again.
    ASSERT_TRUE(program.build("u", kVertex, kFragment, {"AGAIN"}));
    EXPECT_EQ(program.uniform("uMissing"), -1);
    EXPECT_EQ(uniformLookups, 3);
    __glewGetUniformLocation = realGetUniformLocation;
}

TEST_F(Programs, BuildsAreCountedPerThread) {
    const int before = programsBuiltOnThisThread();
    Program program;
    program.build("count", kVertex, kFragment);
    program.build("count", "bad", kFragment);
    // The failed build counts as well as the good one, hence 2.
    EXPECT_EQ(programsBuiltOnThisThread(), before + 2);
    int other = -1;
    std::thread([&] { other = programsBuiltOnThisThread(); }).join();
    EXPECT_EQ(other, 0);
}

// Every failed build, at either stage's compile or at the link, deletes what it made: no shader
// or program object is left behind (the names after the last free one are none of them).
TEST_F(Programs, AFailedBuildLeavesNoShaderObject) {
    test::LogCapture log;
    // Shaders and programs share one set of names in GL, so a single freed name tells where to
    // look for both kinds.
    const GLuint probe = glCreateShader(GL_VERTEX_SHADER);
    glDeleteShader(probe);
    Program program;
    EXPECT_FALSE(program.build("vs", "bad vs", kFragment));
    EXPECT_FALSE(program.build("fs", kVertex, "bad fs"));
    EXPECT_FALSE(program.build("both", "bad vs", "bad fs"));
    EXPECT_FALSE(program.build("link", "void helper() {}\n", kFragment));
    EXPECT_EQ(program.id, 0u);
    // Four builds with at most two shaders and a program each make 12 objects at most, so 32 names
    // leave room.
    for (GLuint name = probe; name < probe + 32; ++name) {
        EXPECT_FALSE(glIsShader(name)) << name;
        EXPECT_FALSE(glIsProgram(name)) << name;
    }
}

}  // namespace
}  // namespace vexa::gl
