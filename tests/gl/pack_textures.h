// Helpers of the loader, texture-cache and image tests: the pack's original textures, and a
// bounded wait for what the loader's threads finish.
#pragma once

#include "support/test_support.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vexa::gl {

inline std::filesystem::path packTexture(const std::string& name) {
    return test::packAssets() / "textures/original" / name;
}

// Waits (bounded) until done() holds.
inline bool eventually(const std::function<bool()>& done) {
    return test::waitFor(done, 30);
}

}  // namespace vexa::gl
