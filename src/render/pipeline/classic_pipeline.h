// ClassicPipeline: draws the RenderWorld the way a fixed-function Direct3D 7 renderer would, with
// one GL program ("classic.mesh", built once per case a frame uses), then the overlay, the second
// pass and the post pass.
#pragma once

#include "gl/buffer.h"
#include "gl/program.h"
#include "gl/texture.h"
#include "render/pipeline/classic_mesh_programs.h"
#include "render/pipeline/overlay.h"
#include "render/pipeline/post_pass.h"
#include "render/pipeline/render_pipeline.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vexa::render {

class ClassicPipeline : public IRenderPipeline {
public:
    static constexpr int kMaxLights = 8;
    static constexpr int kMaxBones = 64;
    static constexpr int64_t kInitialVertexBytes = 65536;
    static constexpr int64_t kInitialIndexBytes = 16384;
    // On a software rasteriser the scene is flushed after about this many submitted triangles, so
    // its rasteriser threads fill pixels while the next draws are still being set up and binned;
    // and, towards the frame's end, whenever the triangles submitted since the last flush, at
    // least kFewestTrianglesPerFlush, are as many as the frame has left.
    static constexpr int64_t kTrianglesPerFlush = 15000;
    static constexpr int64_t kFewestTrianglesPerFlush = 1000;
    // A batch of draw records is drawn with 16-bit indices.
    static constexpr size_t kMaxBatchVertices = 65536;

    bool init() override;
    void render(RenderWorld& world, int width, int height) override;
    const char* name() const override { return "classic"; }
    void* stageExtension() override { return nullptr; }
    CharacterExtension* characterExtension() override { return nullptr; }
    bool smoothCrossFades() override { return false; }
    void applySettings(Settings&) override {}
    bool settingsChanged(Settings&) override { return false; }
    bool present(bool) override { return false; }
    bool showsLoadingScreen() override { return false; }
    void beforeLoadingScreen() override {}
    bool beginLoadingScreen() override { return false; }
    void drawLoadingScreen(RenderWorld&, int, int) override {}
    bool presentLoadingScreen(bool) override { return false; }
    void endLoadingScreen() override {}
    void release() override {}
    void setDrawableSize(int, int) override {}
    bool prepare(RenderWorld&, float& progress) override;
    bool preload(const RenderWorld::Preload&, float, float& progress) override;

    void setCamera(const Mat4& view, const Mat4& projection, const Vec3& cameraPos);
    // The first eight enabled lights of first, then of second.
    void uploadLights(const std::vector<Light>& first, const std::vector<Light>* second = nullptr);
    // Sends a material to the build the current draw made current (useMeshProgram).
    void setMaterial(const scene::Material& material, bool hasTexcoords, float alphaScale);
    void drawMeshInstances(const std::vector<MeshInstance>& instances, int pass);
    void drawRecordPass(const RenderWorld& world, int pass);
    void secondPass(RenderWorld& world);

    bool emulate16BitTextureAlpha = true;   // alpha-test references at least 16/255
    ClassicMeshPrograms meshPrograms;       // "classic.mesh", one build per case used
    Overlay overlay;
    PostPass post;
    gl::VertexArray vertexArray;            // DrawVertex layout over the two buffers below
    gl::Buffer vertexBuffer;                // draw-record vertices; only grows
    gl::Buffer indexBuffer;                 // draw-record indices; only grows
    std::unique_ptr<gl::Texture> white;     // bound when a material has no texture
    bool softwareFlush = false;             // flushes as kTrianglesPerFlush says; set by init
    bool indexRuns = true;                  // draws a primitive's index runs where it has them
    int32_t drawCalls = 0;                  // GL draw calls of the last render
    int64_t triangles = 0;                  // triangles those calls submitted
    int32_t flushes = 0;                    // software-renderer flushes of the last render

private:
    // What every build used in a pass is given: the camera, the world's ambient and fog, the lights.
    struct SceneValues {
        Mat4 view;
        Mat4 projection;
        Vec3 cameraPos;
        Vec3 ambient;
        Vec3 fogColor;
        float fogRange[2] = {0, 0};
        int lightCount = 0;
        bool spotLights = false;  // one of the lights is a spot light
        int lightTypes[kMaxLights] = {};
        float lightDiffuse[kMaxLights][4] = {};
        float lightSpecular[kMaxLights][4] = {};
        float lightAmbient[kMaxLights][4] = {};
        float lightPos[kMaxLights][3] = {};
        float lightDir[kMaxLights][3] = {};
        float lightAtt[kMaxLights][4] = {};
        float lightSpot[kMaxLights][3] = {};
    };

    // Makes the build for this case current, sending it the scene values it does not hold yet;
    // null when the case's build failed.
    const ClassicMeshUniforms* useMeshProgram(const scene::Material& material, bool hasTexcoords, bool skinned);
    void sendSceneValues(const ClassicMeshUniforms& at) const;
    void setMeshState(const scene::Material& material);
    void countDraw(int64_t indexCount);
    size_t gatherRecordBatch(const std::vector<DrawRecord>& records, size_t start, int pass);
    void drawRecordBatch(const DrawRecord& first);
    void drawRuns(const scene::Primitive& primitive);

    SceneValues scene_;
    uint64_t sceneStamp_ = 1;               // raised whenever scene_ changes
    ClassicMeshProgram* current_ = nullptr; // the build last made current; null after other GL work
    const ClassicMeshUniforms* at_ = nullptr;  // its uniform locations
    bool frameFog_ = false;                 // the world's fog switch while it is drawn
    int64_t trianglesSinceFlush_ = 0;       // submitted since the last flush
    int64_t trianglesLeft_ = 0;             // the frame's triangles not yet submitted, at most
    // One batch of draw records in world space (drawRecordPass); kept, so a frame allocates
    // nothing once they have grown to a scene's records.
    std::vector<DrawVertex> batchVertices_;
    std::vector<uint16_t> batchIndices_;
    std::array<float, kMaxBones * 12> boneColumns_{};  // an instance's bones as uBones takes them
};

}  // namespace vexa::render
