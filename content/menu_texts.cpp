// The menu's texts in both languages. The menu fonts hold capitals, digits and . * ' only, so
// the texts keep to those and spaces.
#include "pack.h"

namespace content {
namespace {

struct Text {
    const char* key;
    const char* english;
    const char* italian;
};

const Text texts[] = {
    {"menu.press_any_key_to_start", "PRESS ANY KEY TO START", "PREMI UN TASTO PER INIZIARE"},
    {"menu.loading", "LOADING", "CARICAMENTO"},
    {"menu.press_a_key", "PRESS A KEY", "PREMI UN TASTO"},
    {"menu.network_title", "NETWORK GAME", "GIOCO IN RETE"},
    {"menu.server", "SERVER", "SERVER"},
    {"menu.client", "CLIENT", "CLIENT"},
    {"menu.network_unavailable", "NETWORK PLAY IS NOT AVAILABLE", "IL GIOCO IN RETE NON E' DISPONIBILE"},
    {"menu.back", "BACK", "INDIETRO"},
    {"menu.not_in_demo", "NOT IN THE DEMO", "NON NELLA DEMO"},
};

}  // namespace

void writeMenuTexts(const Pack& pack) {
    nlohmann::json english = nlohmann::json::object();
    nlohmann::json italian = nlohmann::json::object();
    for (const Text& t : texts) {
        english[t.key] = t.english;
        italian[t.key] = t.italian;
    }
    addTexts(pack, english, italian);
}

}  // namespace content
