// The checks a model file passes before the loader reads it: every index the file holds points
// into its list and every byte range fits where it lies, whether the loader uses that part or
// not, since a broken part is a fault its author wants told about.
#pragma once

#include <string>

namespace tinygltf {
class Model;
}

namespace vexa::scene {

// False with the first fault described in error: a texture, sampler, image, camera or scene
// index past its list; a buffer view past its buffer; an accessor past its buffer view or of an
// unknown type; a sparse part with more values than its accessor or past its buffer views.
// (Node, mesh, skin and animation references are checkGltfReferences's.)
bool validateGltf(const tinygltf::Model& gm, std::string& error);

}  // namespace vexa::scene
