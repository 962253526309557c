// Reading glTF accessors with every range checked before anything is allocated: offsets,
// strides, counts against their views and buffers; normalised and sparse data unpacked.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace vexa::scene {

// A malformed file found while reading it: the load fails with the message.
struct ModelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The number of components of the accessor's type (1 scalar, 2..4 vectors, 16 for a 4x4 matrix).
int accessorComponents(const tinygltf::Model& gm, int accessor);
size_t accessorCount(const tinygltf::Model& gm, int accessor);

// Every element as floats (count x components), integers normalised when the accessor says so.
// Throws ModelError for an accessor that does not fit its view and buffer.
std::vector<float> readAccessorFloats(const tinygltf::Model& gm, int accessor);
// The same values written straight into an array of records: element e's components go to the
// floats at dest + e * destStride bytes. dest must hold count elements of that many floats.
void readAccessorFloatsInto(const tinygltf::Model& gm, int accessor, float* dest, size_t destStride);
// Every element as unsigned integers (joint indices and triangle indices); floats are cut.
std::vector<uint32_t> readAccessorUints(const tinygltf::Model& gm, int accessor);

}  // namespace vexa::scene
