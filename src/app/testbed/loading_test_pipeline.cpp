/*
 * Draws the loading page from a second GL context, through an overlay kept from page to page. That
 * context can use the overlay's buffer but not its vertex array, so beforeLoadingScreen removes
 * the main thread's array, beginLoadingScreen sets one up on the page's thread, and
 * endLoadingScreen deletes it there. Drawing belongs between the last two, and only after
 * beginLoadingScreen returned true.
 */
#include "app/testbed/loading_test_pipeline.h"

#include "core/settings/settings.h"
#include "gl/buffer.h"

#include <GL/glew.h>

namespace vexa::testbed {
namespace {

// The overlay's vertex: position, texture coordinates, colour.
constexpr GLsizei kVertexStride = 8 * sizeof(float);

}  // namespace

void LoadingTestPipeline::beforeLoadingScreen() {
    if (page_) {
        return;
    }
    page_ = std::make_unique<render::Overlay>();
    if (!page_->init()) {
        // With no overlay kept, beginLoadingScreen returns false and the next page tries again.
        page_.reset();
        return;
    }
    // Vertex arrays are not shared between contexts: the page's thread makes its own.
    glDeleteVertexArrays(1, &page_->vertexArray.id);
    page_->vertexArray.id = 0;
}

bool LoadingTestPipeline::beginLoadingScreen() {
    if (!page_) {
        return false;
    }
    page_->vertexArray.bind();
    glBindBuffer(GL_ARRAY_BUFFER, page_->vertexBuffer.id);
    // Offsets are in bytes: position ends at 8, texture coordinates at 16 and colour at 32, the
    // stride.
    gl::vertexAttrib(0, 2, GL_FLOAT, false, kVertexStride, 0);
    gl::vertexAttrib(1, 2, GL_FLOAT, false, kVertexStride, 8);
    gl::vertexAttrib(2, 4, GL_FLOAT, false, kVertexStride, 16);
    glBindVertexArray(0);
    return true;
}

void LoadingTestPipeline::drawLoadingScreen(render::RenderWorld& world, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(world.clearColor[0], world.clearColor[1], world.clearColor[2], world.clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    page_->draw(world, width, height);
}

void LoadingTestPipeline::endLoadingScreen() {
    glDeleteVertexArrays(1, &page_->vertexArray.id);
    page_->vertexArray.id = 0;
}

std::unique_ptr<render::IRenderPipeline> makeTestbedPipeline(const std::string& name, Settings& settings) {
    std::unique_ptr<render::ClassicPipeline> pipeline;
    if (name == "classic") {
        pipeline = std::make_unique<render::ClassicPipeline>();
    } else if (name == "loading") {
        pipeline = std::make_unique<LoadingTestPipeline>();
    } else {
        return nullptr;
    }
    pipeline->emulate16BitTextureAlpha = settings.emulate16BitTextureAlpha;
    return pipeline;
}

}  // namespace vexa::testbed
