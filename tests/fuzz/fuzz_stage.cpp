// A stage description (gamedata/stages/<stage>.json) read into its StageDef, or (with
// VEXA_FUZZ_PLANES_OVERLAY) a planes overlay merged over the pack's stage1 first. Their
// documented raises (the JSON library's errors, the number converters' texts) reach the stage's
// loader; anything else is a fault.
#include "fuzz_input.h"

#include "gameplay/stage/planes_overlay.h"
#include "gameplay/stage/stage_def.h"

#include <fstream>
#include <stdexcept>

namespace {

nlohmann::json parse(const uint8_t* data, size_t size) {
    return nlohmann::json::parse(data, data + size, nullptr, true, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
#ifdef VEXA_FUZZ_PLANES_OVERLAY
        static const nlohmann::json stage1 =
            nlohmann::json::parse(std::ifstream(VEXA_FUZZ_PACK "/TheVexa/assets/gamedata/stages/stage1.json"));
        nlohmann::json description = stage1;
        (void)vexa::gameplay::mergePlanesOverlay(description, parse(data, size));
#else
        const nlohmann::json description = parse(data, size);
#endif
        (void)vexa::gameplay::readStageDef(description);
    } catch (const nlohmann::json::exception&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
