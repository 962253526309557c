// libFuzzer target for the model loader: arbitrary bytes as a .glb (or .gltf) file. The loader
// must fail cleanly, with its logged line, on anything it cannot read.
#include "models/model_data.h"

#include "core/base/log.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// One file per fuzzing process, rewritten for every input.
const std::string& inputPath() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("vexa-fuzz-" + std::to_string(std::random_device()())) / "models" / "fuzz" /
                                     "input.glb")
                                        .string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::create_directories(std::filesystem::path(inputPath()).parent_path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vexa::scene::Model model;
    vexa::scene::ModelStaging staging;
    model.parse(inputPath(), staging);
    return 0;
}
