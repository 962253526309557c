// A language file, lang/<language>.json, read and looked up as the menus do.
#include "fuzz_input.h"

#include "core/settings/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = vexa::fuzz::writeInput(data, size, "lang/xx.json");
    vexa::Localization localization;
    localization.load(file.parent_path(), "xx");
    (void)localization.tr("0");
    (void)localization.tr("menu.start");
    return 0;
}
