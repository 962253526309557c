// Developer switches: a VEXA_ variable counts as set when it is present in the environment,
// whatever its value (an empty value too).
#pragma once

namespace vexa {

bool envSet(const char* name);

}  // namespace vexa
