// textures/index.json: the asset index read at start-up, then every name it gave looked up.
#include "fuzz_input.h"

#include "core/assets/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file =
        vexa::fuzz::writeInput(data, size, "data/TheVexa/assets/textures/index.json");
    vexa::Assets assets;
    if (assets.load(file.parent_path().parent_path())) {
        for (const std::string& name : assets.textureNames()) {
            (void)assets.texturePath(name);
        }
    }
    return 0;
}
