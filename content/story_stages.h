// The story stages' writers share their pictures' painter: the later chapters' stages and the
// scripted stages' own scenes are written with the earlier chapters' (story_stages.cpp).
#pragma once

#include "level_pictures.h"

namespace content {

// stage4, stage5, stage5b and stage6, and the scenes of stage4c and stage6b; their pictures go
// to p.
void writeLateStoryStages(const Pack& pack, LevelPictures& p);

}  // namespace content
