// Range checks of every cross-reference of a parsed glTF file (the parser checks few).
#pragma once

#include <cstddef>
#include <string>

namespace tinygltf {
class Model;
}

namespace vexa::scene {

// False with the first bad reference described in error: an index out of range, or a node
// that is the child of more than one parent (so the node tree has no cycles).
bool checkGltfReferences(const tinygltf::Model& gm, std::string& error);

// An optional index: -1 for none, else inside a list of size entries.
bool optionalIndex(int index, size_t size);

}  // namespace vexa::scene
