// The user's application-data folder, where each edition keeps its settings.
#pragma once

#include <filesystem>

namespace vexa {

// APPDATA when set, else XDG_CONFIG_HOME, else ~/.config; "." when none of these is known.
std::filesystem::path appDataFolder();

}  // namespace vexa
