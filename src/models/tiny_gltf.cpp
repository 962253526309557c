// The one place the glTF parser's code is compiled.
#define TINYGLTF_IMPLEMENTATION
#include "models/gltf_library.h"
