// SHARED.txt: the table of files stored once, read at start-up and asked for a listed file.
#include "fuzz_input.h"

#include "core/assets/shared_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = vexa::fuzz::writeInput(data, size, "data/SHARED.txt");
    vexa::loadSharedFiles(file.parent_path());
    const std::filesystem::path asked = file.parent_path() / "TheVexa/assets/textures/original/stone_copy.png";
    (void)vexa::resolveShared(asked);
    (void)vexa::assetExists(asked);
    return 0;
}
