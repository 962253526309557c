// The stage extension: what a pipeline that paces the stage's title and game-over models offers
// through RenderWorld::stageExtension. The classic pipeline offers none.
#pragma once

namespace vexa::render {

struct StageExtension {
    float settle = 0.0f;                  // above 0: the latest end of the opening stretch
    float tail = 0.0f;                    // above 0: the longest closing stretch
    float (*easeIn)(float) = nullptr;     // eases the opening move's key intervals; may be null
    float (*easeOut)(float) = nullptr;    // eases the closing move's; may be null
};

}  // namespace vexa::render
