#include "gameplay/stage/stage_services.h"

namespace vexa::gameplay {

// In the order of the weapons model's meshes.
const WeaponType kWeaponTypes[kWeaponTypeCount] = {
    {"mazza", 0.6f, 6},     {"sbarra", 0.5f, 6},   {"mazzagolf", 0.7f, 8},
    {"coltello", 0.3f, 8},  {"spada", 0.6f, 10},   {"bazooka01", 0.6f, 6},
    {"mitra01", 0.44f, 6},  {"pistola01", 0.2f, 6}, {"badile01", 0.9f, 8},
};

}  // namespace vexa::gameplay
