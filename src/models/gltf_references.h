// Range checks of every cross-reference of a parsed glTF file (the parser checks few).
#pragma once

#include <string>

namespace tinygltf {
class Model;
}

namespace vexa::scene {

// False with the first bad reference described in error: an index out of range, or a node
// that is the child of more than one parent (so the node tree has no cycles).
bool checkGltfReferences(const tinygltf::Model& gm, std::string& error);

}  // namespace vexa::scene
