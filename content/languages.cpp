// The language files lang/<language>.json.
#include "pack.h"

namespace content {

// Writes the English and Italian menu texts as two files with the same four keys; nothing here
// compares them, so a key added to one must be added to the other.
void writeLanguages(const Pack& pack) {
    nlohmann::json en = {{"strings", {{"menu.start", "START"}, {"menu.options", "OPTIONS"}, {"menu.quit", "QUIT"},
                                      {"loading.press", "PRESS ANY KEY"}}}};
    nlohmann::json it = {{"strings", {{"menu.start", "INIZIA"}, {"menu.options", "OPZIONI"}, {"menu.quit", "ESCI"},
                                      {"loading.press", "PREMI UN TASTO"}}}};
    writeJson(pack.asset("lang/en.json"), en);
    writeJson(pack.asset("lang/it.json"), it);
}

}  // namespace content
