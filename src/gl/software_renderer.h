// Whether the current context draws on the CPU (Mesa's llvmpipe or softpipe), where batching
// decisions differ from those for a GPU.
#pragma once

#include <string_view>

namespace vexa::gl {

// True when the renderer string names one of Mesa's software rasterisers.
bool isSoftwareRendererName(std::string_view renderer);
// The same for the current context's GL_RENDERER; needs a current context.
bool isSoftwareRenderer();

}  // namespace vexa::gl
