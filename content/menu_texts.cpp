// The menu's texts in both languages, and the update offer's. The menu fonts hold capitals,
// digits and . * ' only, so the texts keep to those and spaces (the update texts pass through the
// menu's letters before they are drawn).
#include "pack.h"

namespace content {
namespace {

// One row carries a text in both languages, so neither can be added without a place for the other.
// The pointers refer to string literals, which live as long as the program, so nothing here is
// freed.
struct Text {
    // The key is shared by both languages and must be unique in the table. If two rows had the
    // same key, the later one would replace the earlier in both objects.
    const char* key;
    // Marks in braces such as {v}, {a} and {b} are copied as they stand, not filled in here. A
    // row's two texts must carry the same marks, though their place may differ: update.available
    // has {v} in the middle in English and at the end in Italian.
    const char* english;
    // An accented final vowel is written as the plain capital followed by an apostrophe, as in
    // VELOCITA', because the fonts have no accented letters.
    const char* italian;
};

// The array takes its size from its rows, so a new text needs only a new row. Give all three
// strings: one left out would be a null pointer, from which json cannot build a string. Rows that
// read the same in both languages, such as menu.server, are still listed, so both languages have
// the same keys. The language_name row differs on purpose, since each language gives its own name
// there.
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
    {"menu.press_punch_to_select", "PRESS PUNCH TO SELECT", "PREMI PUGNO PER SCEGLIERE"},
    {"menu.power", "POWER", "FORZA"},
    {"menu.speed", "SPEED", "VELOCITA'"},
    {"menu.technique", "TECHNIQUE", "TECNICA"},
    {"menu.not_available", "NOT AVAILABLE", "NON DISPONIBILE"},
    {"menu.in_demo", "IN THE DEMO", "NELLA DEMO"},

    {"menu.difficulty", "DIFFICULTY", "DIFFICOLTA'"},
    {"menu.difficulty_easy", "EASY", "FACILE"},
    {"menu.difficulty_normal", "NORMAL", "NORMALE"},
    {"menu.difficulty_hard", "HARD", "DIFFICILE"},
    {"menu.lives", "LIVES", "VITE"},
    {"menu.credits", "CREDITS", "CREDITI"},
    {"menu.violence", "VIOLENCE", "VIOLENZA"},
    {"menu.language", "LANGUAGE", "LINGUA"},
    {"menu.language_name", "ENGLISH", "ITALIANO"},
    {"menu.check_updates", "CHECK FOR UPDATES", "CERCA AGGIORNAMENTI"},
    {"menu.on", "ON", "SI'"},
    {"menu.off", "OFF", "NO"},
    {"menu.level_minimum", "MINIMUM", "MINIMO"},
    {"menu.level_low", "LOW", "BASSO"},
    {"menu.level_medium", "MEDIUM", "MEDIO"},
    {"menu.level_high", "HIGH", "ALTO"},
    {"menu.level_maximum", "MAXIMUM", "MASSIMO"},
    {"menu.video_mode", "VIDEO MODE", "MODO VIDEO"},
    {"menu.video_mode_hint", "UP AND DOWN CHOOSE. ENTER OR BACK KEEPS", "SU E GIU' SCELGONO. INVIO O INDIETRO TIENE"},
    {"menu.fullscreen", "FULL SCREEN", "SCHERMO INTERO"},
    {"menu.windowed", "WINDOW", "FINESTRA"},
    {"menu.widescreen", "WIDE SCREEN", "SCHERMO LARGO"},
    {"menu.texture_detail", "TEXTURES", "TEXTURE"},
    {"menu.atmosphere_detail", "ATMOSPHERE", "ATMOSFERA"},
    {"menu.lights_detail", "LIGHTS", "LUCI"},
    {"menu.shadows_detail", "SHADOWS", "OMBRE"},
    {"menu.brightness", "BRIGHTNESS", "LUMINOSITA'"},
    {"menu.contrast", "CONTRAST", "CONTRASTO"},
    {"menu.music_volume", "MUSIC VOLUME", "VOLUME MUSICA"},

    {"menu.controls_title_1", "PLAYER 1 CONTROLS", "COMANDI GIOCATORE 1"},
    {"menu.controls_title_2", "PLAYER 2 CONTROLS", "COMANDI GIOCATORE 2"},
    {"menu.controls_title_3", "PLAYER 3 CONTROLS", "COMANDI GIOCATORE 3"},
    {"menu.controls_title_4", "PLAYER 4 CONTROLS", "COMANDI GIOCATORE 4"},
    {"menu.keyboard", "KEYBOARD", "TASTIERA"},
    {"menu.joypad", "PAD", "PAD"},
    {"menu.up", "UP", "SU"},
    {"menu.down", "DOWN", "GIU'"},
    {"menu.right", "RIGHT", "DESTRA"},
    {"menu.left", "LEFT", "SINISTRA"},
    {"menu.superblow", "SUPER BLOW", "SUPERCOLPO"},
    {"menu.punch", "PUNCH", "PUGNO"},
    {"menu.kick", "KICK", "CALCIO"},
    {"menu.jump", "JUMP", "SALTO"},
    {"menu.backjump", "BACK JUMP", "SALTO INDIETRO"},
    // Running starts with a tap of the run key while walking (or a direction tapped twice).
    {"menu.run", "TAP TO RUN", "CORSA A TOCCO"},
    {"menu.pause", "PAUSE", "PAUSA"},
    {"menu.joy_up", "STICK UP", "LEVA SU"},
    {"menu.joy_down", "STICK DOWN", "LEVA GIU'"},
    {"menu.joy_right", "STICK RIGHT", "LEVA DESTRA"},
    {"menu.joy_left", "STICK LEFT", "LEVA SINISTRA"},

    {"update.available", "VERSION {v} IS OUT", "E' USCITA LA VERSIONE {v}"},
    {"update.ready", "VERSION {v} IS READY", "LA VERSIONE {v} E' PRONTA"},
    {"update.size", "{a} MB TO DOWNLOAD", "{a} MB DA SCARICARE"},
    {"update.ready_info", "IT IS INSTALLED AT THE NEXT START", "SARA' INSTALLATA AL PROSSIMO AVVIO"},
    {"update.download", "DOWNLOAD", "SCARICA"},
    {"update.restart", "RESTART NOW", "RIAVVIA ORA"},
    {"update.later", "LATER", "PIU' TARDI"},
    {"update.downloading", "DOWNLOADING {v}: {a} OF {b} MB", "SCARICO {v}: {a} DI {b} MB"},
    {"update.ready_line", "VERSION {v} IS INSTALLED AT THE NEXT START", "LA VERSIONE {v} SI INSTALLA AL PROSSIMO AVVIO"},
    {"update.download_failed", "THE UPDATE DID NOT DOWNLOAD", "L'AGGIORNAMENTO NON SI E' SCARICATO"},
    {"update.installed", "VERSION {v} IS INSTALLED", "LA VERSIONE {v} E' INSTALLATA"},
    {"update.install_failed", "THE UPDATE DID NOT INSTALL", "L'AGGIORNAMENTO NON SI E' INSTALLATO"},
};

}  // namespace

// Splits the table into one object per language, then hands both over in a single call. The row
// menu.back, for example, becomes "BACK" under that key in english and "INDIETRO" under the same
// key in italian.
void writeMenuTexts(const Pack& pack) {
    // Starting from an explicit object means that even an empty table would give {} and not null.
    nlohmann::json english = nlohmann::json::object();
    nlohmann::json italian = nlohmann::json::object();
    for (const Text& t : texts) {
        english[t.key] = t.english;
        italian[t.key] = t.italian;
    }
    // Both objects have the same type, so swapping them would still compile; English goes first.
    addTexts(pack, english, italian);
}

}  // namespace content
