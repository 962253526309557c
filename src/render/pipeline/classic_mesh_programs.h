// The builds of "classic.mesh", one for each case it would otherwise test per vertex or pixel
// (skinned or not, how many lights, whether one of them is a spot light, sphere-mapped texture
// coordinates or not, which of the texture's colour and alpha the pixel takes, the alpha-weighted
// texture filter or the ordinary one, the alpha test or none), each with its uniform locations
// looked up once. Only the cases a frame uses are built, when first needed: the driver holds a few
// megabytes for every build, and a run uses a handful of the 1,152 cases.
#pragma once

#include "gl/program.h"

#include <array>
#include <cstdint>

namespace vexa::render {

// One case of "classic.mesh". spotLights counts only with at least one light, alphaWeighted only
// with the texture's alpha read.
struct ClassicMeshCase {
    bool skinned = false;
    int lightCount = 0;
    bool spotLights = false;
    bool sphereMap = false;
    bool textureColor = false;   // the pixel's colour is the texture's (times the lit colour)
    bool textureAlpha = false;   // its alpha is the texture's (times the alpha source's factor)
    bool alphaWeighted = false;  // the texture is read through the alpha-weighted filter
    bool alphaTest = false;      // a pixel below the alpha reference is dropped
};

// Where one build of "classic.mesh" takes each of its uniforms (-1 where the build has none).
struct ClassicMeshUniforms {
    // Per frame and per pass
    int view = -1, proj = -1, cameraPos = -1, globalAmbient = -1, fogColor = -1, fogRange = -1, tex0 = -1;
    int lightType = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightPos = -1, lightDir = -1,
        lightAtt = -1, lightSpot = -1;
    // Per draw: geometry
    int world = -1, bones = -1, boneLimit = -1, hasColor = -1, hasNormal = -1;
    // Per draw: material
    int lighting = -1, specularEnable = -1, matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1,
        matPower = -1, colorOp = -1, alphaSource = -1, textureFactor = -1, alphaRef = -1, alphaScale = -1,
        fogEnable = -1;
};

// One build and what it was last sent.
struct ClassicMeshProgram {
    gl::Program program;
    ClassicMeshUniforms at;
    uint64_t sceneStamp = 0;  // the pipeline's scene values this build holds; 0 for none yet
    bool built = false;
    bool failed = false;      // its build failed once; never tried again
};

class ClassicMeshPrograms {
public:
    static constexpr int kMaxLights = 8;

    // Builds the case with every part of the shader (skinned, eight lights, a spot light, the
    // sphere map, the texture's colour and alpha through the alpha-weighted filter, the alpha
    // test), which proves
    // the sources on this driver; false (logged by the builder) when it fails.
    bool build();
    // The build for the case, built now when it is not yet; null when its build failed.
    ClassicMeshProgram* get(const ClassicMeshCase& c);
    // How many cases are built.
    int builtCount() const;

private:
    static constexpr size_t kCases = 2 * (kMaxLights + 1) * 2 * 2 * 16;
    // The case as it is built: the switches that cannot count cleared.
    static ClassicMeshCase normalised(const ClassicMeshCase& c);
    static size_t index(const ClassicMeshCase& c);

    std::array<ClassicMeshProgram, kCases> programs;
};

}  // namespace vexa::render
