#include "render/pipeline/overlay.h"

namespace vexa::render {

bool Overlay::init() { return true; }

void Overlay::draw(RenderWorld& /*world*/, int /*width*/, int /*height*/) {}

}  // namespace vexa::render
