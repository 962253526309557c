// The main bones of a biped rig by name: pelvis, spine, neck, head, clavicles, arms, legs, toes.
#pragma once

#include <regex>

namespace vexa::gameplay {

const std::regex& mainBonePattern();

}  // namespace vexa::gameplay
