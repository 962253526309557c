// The glTF parser with the options every user of it here shares: no image decoding or
// writing (images are ignored), JSON through nlohmann/json.
#pragma once

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_USE_CPP14
#include <tiny_gltf.h>

namespace vexa::scene {

// Gives loader the options the model parse loads with: images accepted undecoded and never used,
// extras kept as their JSON text. The models benchmark's library loads use the same.
void setParseOptions(tinygltf::TinyGLTF& loader);

}  // namespace vexa::scene
