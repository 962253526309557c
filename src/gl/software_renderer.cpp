/*
 * Looks for two Mesa driver names in the context's renderer string; a null string from GL counts
 * as not being a software renderer.
 */
#include "gl/software_renderer.h"

#include <GL/glew.h>

namespace vexa::gl {

bool isSoftwareRendererName(std::string_view renderer) {
    return renderer.find("llvmpipe") != std::string_view::npos || renderer.find("softpipe") != std::string_view::npos;
}

bool isSoftwareRenderer() {
    const GLubyte* renderer = glGetString(GL_RENDERER);
    return renderer && isSoftwareRendererName(reinterpret_cast<const char*>(renderer));
}

}  // namespace vexa::gl
