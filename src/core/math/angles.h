// The angle constant of the menu, camera and effects code.
#pragma once

namespace vexa {

constexpr float kPi = 3.14159265f;

}  // namespace vexa
