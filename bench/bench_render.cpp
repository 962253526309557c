// The classic scene pass on llvmpipe at 640x360: 20 skinned meshes of 3,000 triangles and 200
// draw records. Reports the median and 99th-percentile frame time, the GL draw calls and triangles
// per frame and whether the software-renderer flush is on. On a software renderer (flush on, the
// meshes drawn in their 16-bit index runs) 600 frames are drawn in blocks of 10 taking turns
// three ways: as the game draws them, without the flush, and without the index runs (each mesh as
// one 32-bit draw), so all three see the same load; each way has its median and 99th percentile.
// Three ways' worth of untimed frames come first: the first draws build the rasteriser's shader
// code, a one-off cost that is not a frame of the scene.
//
// Wall time on a shared machine swings with the host; the submitting thread's instructions do not.
// VEXA_BENCH_FRAMES=N draws only N frames the game's way (VEXA_BENCH_RUNS=0: without the index
// runs) and prints no times. Instructions per frame: run it under
//   valgrind --tool=callgrind --separate-threads=yes
//            --toggle-collect='vexa::render::ClassicPipeline::render*'
// with N = 12 and N = 2; the main thread's difference / 10 leaves out the first frames' shader
// builds.
#include "models/model_data.h"
#include "gl/buffer.h"
#include "render/pipeline/classic_pipeline.h"
#include "render/pipeline/test_geometry.h"
#include "support/gl/gl_context.h"

#include "report.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kMeshes = 20;
constexpr int kColumns = 50;   // 50 x 30 quads = 3,000 triangles
constexpr int kRows = 30;
constexpr int kBones = 8;
constexpr int kRecords = 200;
constexpr int kFrames = 600;
constexpr int kBlock = 10;
constexpr int kWarmUpFrames = 30;

// How a frame is drawn in the alternating measure.
enum Way { kGameWay, kWithoutFlush, kWithoutRuns, kWays };

int envNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

// A skinned grid standing in a 1 x 2 rectangle; its columns follow kBones bones.
std::unique_ptr<test::TestMesh> makeGrid() {
    std::vector<scene::Vertex> vertices;
    for (int r = 0; r <= kRows; ++r) {
        for (int c = 0; c <= kColumns; ++c) {
            scene::Vertex v;
            v.position[0] = float(c) / kColumns - 0.5f;
            v.position[1] = 2.0f * float(r) / kRows;
            v.normal[2] = -1.0f;
            v.uv[0] = float(c) / kColumns;
            v.uv[1] = float(r) / kRows;
            v.joint = uint32_t(r * kBones / (kRows + 1));
            v.joints[0] = uint8_t(v.joint);
            v.weights[0] = 255;
            vertices.push_back(v);
        }
    }
    const std::vector<uint32_t> indices = test::gridIndices(kColumns, kRows);
    return test::makeMesh(vertices, indices, /*normals=*/true, /*colors=*/false, /*skinned=*/true);
}

Mat4 translation(float x, float y, float z) {
    Mat4 m;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

void scenePass(benchmark::State& state) {
    test::GlContext gl(test::testWindowParams(kWidth, kHeight));
    if (!gl.ok()) {
        vexa::bench::setupFailed(state, "no GL context");
        return;
    }
    {
        render::ClassicPipeline pipeline;
        const auto initStart = Clock::now();
        const bool started = pipeline.init();
        const double initMs = std::chrono::duration<double, std::milli>(Clock::now() - initStart).count();
        if (!started) {
            vexa::bench::setupFailed(state, "the pipeline did not start");
            return;
        }
        const auto grid = makeGrid();
        scene::Material meshMaterial;
        meshMaterial.specular[0] = meshMaterial.specular[1] = meshMaterial.specular[2] = 0.5f;
        meshMaterial.specularEnable = true;
        meshMaterial.power = 16.0f;
        scene::Material recordMaterial;
        recordMaterial.lighting = false;
        recordMaterial.blend = 2;
        recordMaterial.depthWrite = false;

        render::RenderWorld world;
        world.view = Mat4::lookAt({0.0f, 1.5f, -8.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        world.projection = Mat4::perspective(0.9f, float(kHeight) / kWidth, 0.1f, 100.0f);
        world.cameraPos = {0.0f, 1.5f, -8.0f};
        world.ambient = {0.2f, 0.2f, 0.2f};
        world.fogEnabled = true;
        world.fogStart = 5.0f;
        world.fogEnd = 30.0f;
        for (int i = 0; i < 4; ++i) {
            render::Light light;
            light.type = i == 0 ? 3 : 1;
            light.position = {float(i) * 2.0f - 3.0f, 2.0f, -2.0f};
            light.range = 20.0f;
            light.direction = {0.3f, -0.5f, 1.0f};
            world.lights.push_back(light);
        }
        std::vector<std::vector<Mat4>> bones(kMeshes, std::vector<Mat4>(kBones));
        for (int m = 0; m < kMeshes; ++m) {
            const float x = float(m % 5) * 1.5f - 3.0f;
            const float z = float(m / 5) * 2.0f;
            for (int b = 0; b < kBones; ++b) {
                bones[m][b] = translation(x + 0.05f * float(b % 2), 0.0f, z);
            }
            render::MeshInstance instance;
            instance.primitive = &grid->primitive;
            instance.material = &meshMaterial;
            instance.bones = bones[m].data();
            instance.boneCount = kBones;
            world.meshInstances.push_back(instance);
        }
        std::vector<render::DrawVertex> quad = {{-0.1f, -0.1f, 0, 0x80FFC040, 0, 0}, {-0.1f, 0.1f, 0, 0x80FFC040, 0, 1},
                                                {0.1f, 0.1f, 0, 0x80FFC040, 1, 1}, {0.1f, -0.1f, 0, 0x80FFC040, 1, 0}};
        const std::vector<uint16_t> quadIndices = {0, 1, 2, 0, 2, 3};
        for (int r = 0; r < kRecords; ++r) {
            render::DrawRecord record;
            record.material = &recordMaterial;
            record.vertices = quad.data();
            record.vertexCount = 4;
            record.indices = quadIndices.data();
            record.indexCount = 6;
            record.world = translation(float(r % 20) * 0.35f - 3.5f, float(r / 20) * 0.3f, -1.0f);
            record.pass = uint8_t(r % 3);
            world.drawRecords.push_back(record);
        }

        const bool flushOn = pipeline.softwareFlush;
        if (flushOn && grid->primitive.runs.empty()) {
            vexa::bench::setupFailed(state, "the grid has no index runs on a software renderer");
            return;
        }
        const int fixedFrames = envNumber("VEXA_BENCH_FRAMES", 0);
        if (fixedFrames > 0) {
            pipeline.indexRuns = envNumber("VEXA_BENCH_RUNS", 1) != 0;
            for (auto _ : state) {
                for (int f = 0; f < fixedFrames; ++f) {
                    pipeline.render(world, kWidth, kHeight);
                    glFinish();
                }
            }
            vexa::bench::report("frames drawn", fixedFrames, "frames");
            vexa::bench::report("index runs on", pipeline.indexRuns ? 1 : 0, "(1 on, 0 off)");
            vexa::bench::report("GL draw calls per frame", pipeline.drawCalls, "calls");
            vexa::bench::report("triangles per frame", double(pipeline.triangles), "triangles");
            return;
        }
        std::vector<double> frameMs[kWays];
        int32_t drawCalls = 0;
        int64_t triangles = 0;
        for (auto _ : state) {
            for (std::vector<double>& times : frameMs) {
                times.clear();
            }
            for (int f = -kWarmUpFrames; f < kFrames; ++f) {
                const Way way = flushOn ? Way(((f + kWarmUpFrames) / kBlock) % kWays) : kGameWay;
                pipeline.softwareFlush = flushOn && way != kWithoutFlush;
                pipeline.indexRuns = way != kWithoutRuns;
                const auto start = Clock::now();
                pipeline.render(world, kWidth, kHeight);
                glFinish();
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (f < 0) {
                    continue;
                }
                frameMs[way].push_back(ms);
                if (way == kGameWay) {
                    drawCalls = pipeline.drawCalls;
                    triangles = pipeline.triangles;
                }
            }
        }
        pipeline.softwareFlush = flushOn;
        pipeline.indexRuns = true;
        vexa::bench::report("ClassicPipeline start-up", initMs, "ms");
        vexa::bench::reportAtMost("scene pass frame, median", vexa::bench::percentile(frameMs[kGameWay], 0.5), "ms",
                                  12);
        vexa::bench::reportAtMost("scene pass frame, 99th percentile",
                                  vexa::bench::percentile(frameMs[kGameWay], 0.99), "ms", 16.7);
        vexa::bench::report("GL draw calls per frame", drawCalls, "calls");
        vexa::bench::report("triangles per frame", double(triangles), "triangles");
        vexa::bench::report("software-renderer flush on", flushOn ? 1 : 0, "(1 on, 0 off)");
        if (flushOn) {
            const struct {
                Way way;
                std::string what;
            } others[] = {{kWithoutFlush, "without the flush"}, {kWithoutRuns, "without the index runs"}};
            for (const auto& other : others) {
                const std::vector<double>& times = frameMs[other.way];
                vexa::bench::report("scene pass frame " + other.what + ", median",
                                    vexa::bench::percentile(times, 0.5), "ms");
                vexa::bench::report("scene pass frame " + other.what + ", 99th percentile",
                                    vexa::bench::percentile(times, 0.99), "ms");
            }
        }
    }
}

BENCHMARK(scenePass)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

VEXA_BENCH_MAIN()
