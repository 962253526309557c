// A model file as the loader parses it: a .glb container, or (VEXA_FUZZ_MODEL_FILE) a .gltf text
// whose materials and node extras hold the game's own descriptions.
#include "fuzz_input.h"

#include "models/model_data.h"

#ifndef VEXA_FUZZ_MODEL_FILE
#define VEXA_FUZZ_MODEL_FILE "models/fuzz/input.glb"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::scene::Model model;
    vexa::scene::ModelStaging staging;
    model.parse(vexa::fuzz::writeInput(data, size, VEXA_FUZZ_MODEL_FILE), staging);
    return 0;
}
