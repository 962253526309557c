// The numbered screenshots that screens ask for when VEXA_SHOTS names a folder.
#pragma once

#include <string>

namespace vexa {

// VEXA_SHOTS is set (read once per process).
bool shotsEnabled();

// The path of the next numbered shot "<folder>/NNN_<name>.png" (UTF-8), counting on; empty when
// VEXA_SHOTS is not set. The folder is made on the first call; when that fails the writes that
// follow fail and say so.
std::string nextShotPath(const std::string& name);

// After rereadEnvSwitches() the folder is read again and the count starts from 0.

}  // namespace vexa
