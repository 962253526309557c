// Overlay: the world's 2D quads drawn over the scene in the 640 x 480 virtual screen, kept at 4:3
// and centred (or stretched without the 4:3 layout), with anchored quads moved to the window's
// edges and pane quads cut out where the pane mask shows scene models.
#pragma once

#include "gl/buffer.h"
#include "gl/framebuffer.h"
#include "gl/program.h"
#include "gl/texture.h"
#include "render/pipeline/pane_mask.h"
#include "render/render_world.h"

#include <memory>
#include <vector>

namespace vexa::render {

// Where the virtual screen lands in a width x height drawable.
struct OverlayLayout {
    float scaleX = 1.0f;       // virtual unit -> pixel
    float scaleY = 1.0f;
    float offsetX = 0.0f;      // pixel of the virtual origin
    float offsetY = 0.0f;
    float anchorUnit = 0.0f;   // virtual units an edge anchor moves a quad by
};

OverlayLayout overlayLayout(int width, int height, bool layout4x3);

class Overlay {
public:
    static constexpr int64_t kInitialVertexBytes = 196608;

    Overlay() = default;
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Builds "overlay", the vertex buffer, the white texture and the samplers; false when the
    // program does not build.
    bool init();
    // Draws every quad in list order with one vertex upload.
    void draw(RenderWorld& world, int width, int height);

    gl::Program program;                  // "overlay"
    gl::VertexArray vertexArray;          // position, texture coordinates, colour; 32-byte stride
    gl::Buffer vertexBuffer;              // array buffer; never shrinks
    std::vector<float> vertices;          // the frame's vertices, 8 floats each
    std::unique_ptr<gl::Texture> white;   // bound for quads without texture
    gl::Sampler linearSampler;
    gl::Sampler nearestSampler;
    gl::Sampler mipmapSampler;
    PaneMask paneMask;

private:
    void fillVertices(const RenderWorld& world, float anchorUnit);
    void drawQuad(const Quad2D& quad, bool masked, int index);
};

}  // namespace vexa::render
