// A character description (gamedata/characters/<name>.json): parsed as the character cache
// does, then read into its CharacterDef. The format's strict groups raise the JSON library's
// errors and a bad colour the number converter's texts, as documented; anything else is a fault.
#include "fuzz_input.h"

#include "gameplay/characters/character_def.h"

#include <sstream>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream file(vexa::fuzz::inputText(data, size));
    nlohmann::json root;
    try {
        file >> root;  // the first value, as the cache reads it
        (void)vexa::gameplay::readCharacterDef(root);
    } catch (const nlohmann::json::exception&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
