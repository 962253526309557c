/*
 * Picks a folder from environment variables in a fixed order, where one set to the empty string
 * counts as unset; the path is neither created nor checked.
 */
#include "platform/app_data.h"

#include <cstdlib>

namespace vexa {

namespace {

const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

}  // namespace

std::filesystem::path appDataFolder() {
    if (const char* appData = nonEmptyEnv("APPDATA")) {
        return appData;
    }
    if (const char* config = nonEmptyEnv("XDG_CONFIG_HOME")) {
        return config;
    }
    if (const char* home = nonEmptyEnv("HOME")) {
        return std::filesystem::path(home) / ".config";
    }
    return ".";
}

}  // namespace vexa
