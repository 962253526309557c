#include "core/base/env_switch.h"

#include <cstdlib>

namespace vexa {

bool envSet(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace vexa
