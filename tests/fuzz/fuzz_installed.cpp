// installed.json of an install folder, read at start-up and before an update is staged.
#include "fuzz_input.h"

#include "update/install_ops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = vexa::fuzz::writeInput(data, size, "install/installed.json");
    vexa::update::Manifest manifest;
    std::string error;
    vexa::update::readInstalled(file.parent_path(), manifest, error);
    return 0;
}
