// A material whose extras are the given JSON text, as the glTF library reads it from a file: the
// extras' value and their text, both as a parse of a real file would hold them.
#pragma once

#include "models/gltf_library.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::scene {

inline tinygltf::Material loadedMaterial(const std::string& extras) {
    const std::string text = R"({"asset":{"version":"2.0"},"materials":[{"name":"m","extras":)" + extras + "}]}";
    tinygltf::TinyGLTF loader;
    setParseOptions(loader);
    tinygltf::Model gm;
    std::string err, warn;
    EXPECT_TRUE(loader.LoadASCIIFromString(&gm, &err, &warn, text.data(), unsigned(text.size()), "")) << err;
    return gm.materials.empty() ? tinygltf::Material() : gm.materials[0];
}

}  // namespace vexa::scene
