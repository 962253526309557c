// The .glb container's framing, checked against the file's size before the parser sees it.
#pragma once

#include <cstddef>
#include <string>

namespace vexa::scene {

// True when bytes begin with the binary glTF magic "glTF".
bool isGlb(const unsigned char* bytes, size_t size);

// Checks magic, version 2, the total length and every chunk's length (a multiple of 4) and kind:
// a JSON chunk first, then at most one binary chunk (further chunks are allowed and skipped), all
// inside the file.
// False with the reason in error.
bool checkGlbContainer(const unsigned char* bytes, size_t size, std::string& error);

}  // namespace vexa::scene
