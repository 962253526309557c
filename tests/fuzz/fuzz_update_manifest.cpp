// A release manifest (also installed.json) as the updater reads it, and the install's lists
// written back from what it accepted.
#include "fuzz_input.h"

#include "update/update_formats.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::update::Manifest manifest;
    std::string error;
    if (vexa::update::parseManifest(vexa::fuzz::inputText(data, size), manifest, error)) {
        // What the download writes, the install reads back whole.
        vexa::update::Manifest back;
        if (!vexa::update::parseManifest(vexa::update::writeInstalledJson(manifest), back, error) ||
            back.files.size() != manifest.files.size()) {
            std::abort();
        }
        (void)vexa::update::writeInstalledTxt(manifest);
    }
    return 0;
}
