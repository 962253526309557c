// The in-memory form of one glTF model: nodes, meshes and primitives, materials, skins,
// animations, the GPU vertex format and the CPU-side staging handed to the GPU step.
#pragma once

#include "core/math/mat4.h"
#include "core/math/quat.h"
#include "core/math/vec3.h"
#include "models/index_runs.h"
#include "models/material.h"
#include "models/pose.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::gl {
class Buffer;
class TextureCache;
class VertexArray;
}  // namespace vexa::gl

namespace vexa::render {
struct RenderWorld;
}

namespace vexa::scene {

struct Node {
    std::string name;                // "" when the file gives none
    int32_t parent = -1;             // -1 for a root
    std::vector<int32_t> children;   // in file order
    Vec3 translation{0, 0, 0};
    Quat rotation;                   // identity
    Vec3 scale{1, 1, 1};
    bool hasMatrix = false;          // matrix replaces translation, rotation and scale
    Mat4 matrix;
    int32_t mesh = -1;
    int32_t skin = -1;
    std::string extras;              // compact JSON with sorted keys; "" without members
    bool hasHoldOffset = false;
    Mat4 holdOffset;                 // where a held object sits ("holdOffset" of the extras)
};

// A joint angle that drives a primitive's corrective shapes.
struct CorrectiveDriver {
    int32_t joint = -1;              // node index
    int32_t parent = -1;             // node index
    Vec3 dir{0, 0, 0};
    Vec3 out{0, 0, 0};
    float degrees[2] = {0.0f, 90.0f};
};

struct Primitive {
    std::string key;                       // "<folder>/<model>:<mesh>" with "#<index>" past the first
    gl::VertexArray* vertexArray = nullptr;  // owned by the model; null until drawable
    uint32_t indexCount = 0;
    bool indices32 = true;                 // 32-bit indices (every glTF primitive)
    bool hasNormals = false;
    bool hasColors = false;
    bool hasTexcoords = false;
    bool skinned = false;                  // the file gave JOINTS_0
    bool hasWind = false;                  // the extra stream carries wind data
    Vec3 boundsMin{0, 0, 0};
    Vec3 boundsMax{0, 0, 0};
    int32_t mainJoint = -1;                // the joint most vertices follow; -1 when not skinned
    int32_t driverCount = 0;               // 0 to 2
    CorrectiveDriver drivers[2];
    bool pairedTargets = false;            // "pair" of the corrective extras
    int32_t material = -1;                 // index into the model's materials
    // On a software renderer: the triangles again as short 16-bit runs (index_runs.h) in
    // runBuffer, drawn instead of the whole list; the vertex array keeps indexBuffer as its
    // element buffer. Both buffers are owned by the model.
    std::vector<IndexRun> runs;
    gl::Buffer* runBuffer = nullptr;
    gl::Buffer* indexBuffer = nullptr;
};

struct Mesh {
    std::string name;
    Vec3 boundsMin{1e30f, 1e30f, 1e30f};
    Vec3 boundsMax{-1e30f, -1e30f, -1e30f};
    std::vector<Primitive> primitives;     // the accepted primitives, in file order
    bool transparent = false;              // drawn in the transparent pass
};

struct Skin {
    std::vector<int32_t> joints;           // node index of each joint
    std::vector<Mat4> inverseBind;         // one per joint
};

struct Channel {
    int32_t node = -1;                     // target node
    int32_t path = 1;                      // 0 translation, 1 rotation, 2 scale
    std::vector<float> times;              // key times in seconds, ascending
    std::vector<Vec3> vec3Values;          // translation and scale keys
    std::vector<Quat> quatValues;          // rotation keys
};

struct Animation {
    std::string name;
    float duration = 0.0f;                 // the latest last key time of its channels
    float keyFramesPerSecond = 0.0f;       // from the animation's extras
    std::vector<Channel> channels;
};

// Bounds of the vertices that follow one joint, in that joint's bind space.
struct JointBox {
    int32_t joint = 0;                     // skin joint index
    int32_t node = -1;                     // node of that joint
    Vec3 min;
    Vec3 max;
};

// One skinned vertex as the skin sample sees it.
struct SkinPoint {
    Vec3 position;
    float weights[4] = {0, 0, 0, 0};       // weight bytes / 255
    uint8_t joints[4] = {0, 0, 0, 0};      // joint indices of the first skin
    int32_t group = -1;
};

// One group of the skin sample: the points driven by one pair of joints.
struct SkinGroup {
    int32_t first = 0;                     // first point in skinSample
    int32_t count = 0;                     // its points follow each other
    int32_t joint = 0;                     // dominant joint
    int32_t secondJoint = -1;              // second joint, -1 for none
    int32_t node = -1;                     // node of the dominant joint, -1 outside the joint list
    float radius = 0.0f;                   // furthest vertex from the joint, in its bind space
};

// The GPU vertex of every model primitive: 48 bytes.
struct Vertex {
    float position[3] = {0, 0, 0};         // location 0
    float normal[3] = {0, 0, 0};           // location 1
    float uv[2] = {0, 0};                  // location 2
    uint8_t color[4] = {255, 255, 255, 255};  // location 3, normalised
    uint32_t joint = 0;                    // location 4: dominant joint
    uint8_t joints[4] = {0, 0, 0, 0};      // location 11: each capped at 255
    uint8_t weights[4] = {0, 0, 0, 0};     // location 12: summing to 255 when skinned
};

static_assert(sizeof(Vertex) == 48, "the model vertex is 48 bytes");
static_assert(offsetof(Vertex, normal) == 12 && offsetof(Vertex, uv) == 24 && offsetof(Vertex, color) == 32 &&
                  offsetof(Vertex, joint) == 36 && offsetof(Vertex, joints) == 40 &&
                  offsetof(Vertex, weights) == 44,
              "the model vertex layout");

struct PrimitiveStaging {
    int32_t mesh = 0;
    int32_t primitive = 0;                       // index within the mesh's primitives
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<std::array<float, 4>> extra;     // corrective offset or wind, per vertex
    std::vector<std::array<float, 8>> corrective;  // position delta, share, normal delta, 0
    std::unique_ptr<gl::Buffer> vertexBuffer;
    std::unique_ptr<gl::Buffer> indexBuffer;
    std::unique_ptr<gl::Buffer> extraBuffer;
    std::unique_ptr<gl::Buffer> correctiveBuffer;
    std::unique_ptr<gl::Buffer> runBuffer;       // software renderers only
    std::vector<IndexRun> runs;                  // the runs in runBuffer

    PrimitiveStaging();
    ~PrimitiveStaging();
    PrimitiveStaging(PrimitiveStaging&&) noexcept;
    PrimitiveStaging& operator=(PrimitiveStaging&&) noexcept;
};

struct ModelStaging {
    std::vector<PrimitiveStaging> primitives;  // in the order read
    std::vector<std::string> textureNames;     // one per material, "" for none
    bool buffersMade = false;

    // Makes and fills every primitive's GL buffers (on a software renderer also its index runs)
    // and frees the CPU copies; needs a current GL context (the loader's GL thread or the main
    // thread).
    void uploadBuffers();
};

class Model {
public:
    Model();
    ~Model();
    Model(Model&& other) noexcept;
    // Releases this model's contents (GL objects included) first, then takes over other's.
    Model& operator=(Model&& other) noexcept;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The shared state of one model made ahead (made_ahead.h).
    struct Ahead;

    // Starts making the model ahead on the background loader; true when a load of the path (and
    // its textures) will not wait. Always true without a loader.
    static bool prefetch(const std::filesystem::path& path, gl::TextureCache& textures);
    // Fills this default-made model from the file and makes it drawable, taking a model made
    // ahead when there is one; main thread only. False when the file cannot be loaded. With a
    // SizesOnly texture cache (no GL context) the model is parsed and its textures resolved, but
    // it gets no buffers or vertex arrays: its primitives are not drawn.
    bool load(const std::filesystem::path& path, gl::TextureCache& textures);
    // Drops every model waiting to be taken.
    static void clearPrefetched();
    // Vertex arrays, the staging buffers moved in, textures resolved; main thread only.
    void prepareDraw(ModelStaging& staging, gl::TextureCache& textures);
    // The materials' textures from the staging's names; the only step a cache without GL needs.
    void resolveTextures(const ModelStaging& staging, gl::TextureCache& textures);

    // Reads a glTF file into this default-made model and appends its vertex data to staging.
    // False (with "cannot load model {}") when the file, its buffers or any of its references
    // are bad; the model and staging are then untouched.
    bool parse(const std::filesystem::path& path, ModelStaging& staging);

    // The material at index; null outside the list.
    Material* material(int index) const;

    // Poses and sampling.
    Pose restPose() const;
    void sample(const Animation& a, float t, Pose& pose) const;
    void sampleWarped(const Animation& a, float t, Pose& pose,
                      const std::function<float(float, float, float)>* warp) const;
    void blendAnimation(const Animation& a, float t, float weight, Pose& pose) const;
    Mat4 localMatrix(const Pose& pose, int node) const;
    void worldMatrices(Pose& pose, const Mat4& root) const;
    int findNode(std::string_view name) const;
    int findAnimation(std::string_view name) const;
    int findBipedRoot() const;
    // One mesh instance per primitive of every node that has a mesh (render/model_submit.cpp).
    void submit(render::RenderWorld& world, const Pose& pose, float alphaScale) const;

    // Groups the skinned points and keeps the outermost of each group in 26 directions.
    void buildSkinSample(std::vector<SkinPoint>& points, bool keepAll);

    std::string name;                                     // the file's stem
    std::vector<Node> nodes;                              // file order
    std::vector<int32_t> roots;                           // nodes without parent
    std::vector<Mesh> meshes;
    std::vector<Skin> skins;
    std::vector<Animation> animations;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<gl::VertexArray>> vertexArrays;  // one per primitive once drawable
    std::vector<std::unique_ptr<gl::Buffer>> buffers;     // vertex, index and extra streams
    std::vector<std::unique_ptr<gl::Buffer>> runBuffers;  // primitives' index runs (software renderers)
    Vec3 boundsMin{1e30f, 1e30f, 1e30f};                  // rest-pose bounds; min > max: none
    Vec3 boundsMax{-1e30f, -1e30f, -1e30f};
    std::vector<JointBox> jointBoxes;
    std::vector<SkinPoint> skinSample;                    // the chosen points, group after group
    std::vector<SkinPoint> skinSampleAll;                 // every point, only with VEXA_TRACE_BODYLOW
    std::vector<SkinGroup> skinSampleGroups;

private:
    void release();
};

}  // namespace vexa::scene
