/*
 * Checks which renderer names count as software rendering, and that the context of the tests runs
 * on such a renderer.
 */
#include "gl/software_renderer.h"

#include "support/gl/gl_context.h"

#include <gtest/gtest.h>

namespace vexa::gl {
namespace {

// The Radeon name mentions LLVM too but is hardware, so LLVM alone must not decide. An empty name
// is not software.
TEST(SoftwareRenderer, NamesOfMesasSoftwareRasterisers) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSoftwareRendererName(c.renderer), c.software) << c.renderer;
    }
}

using SoftwareRendererContext = test::GlTest;

TEST_F(SoftwareRendererContext, LlvmpipeIsSoftware) { EXPECT_TRUE(isSoftwareRenderer()); }

}  // namespace
}  // namespace vexa::gl
