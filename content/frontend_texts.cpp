// The frontend screens' texts in both languages: the story chapters and their tally, the credits,
// the demo's end and the intro's captions. The menu font holds capitals, digits and . : , ; ' ? !
// only, so the texts keep to those (lower case is drawn as capitals).
#include "pack.h"

namespace content {
namespace {

using nlohmann::json;

// Holds the screen texts as one table of key, English and Italian, and turns it into two JSON
// objects with the same keys, one for each language. writeFrontendTexts walks the table once,
// fills both objects side by side and hands them on together. Keeping a key's two texts in one row
// means a key can't be added to one language and forgotten in the other.
struct Text {
    // The name before the dot groups the rows by screen. Keys must be unique, since a repeated one
    // would silently replace the earlier text in both languages.
    const char* key;
    // Must not be null, like the Italian text, because the JSON value is built by reading the
    // characters up to the terminating zero.
    const char* english;
    // Written without accents, as in CITTA, CAFFE and E DI NUOVO, because the menu font has no
    // accented capitals. Apostrophes are available and are used, as in L'ULTIMA NOTTE.
    const char* italian;
};

const Text texts[] = {
    {"menu.press_any_key_to_continue", "PRESS ANY KEY TO CONTINUE", "PREMI UN TASTO PER CONTINUARE"},
    {"demo.game_over", "GAME OVER", "FINE GIOCO"},
    {"demo.ends_here", "THE DEMO ENDS HERE", "LA DEMO FINISCE QUI"},

    {"story.completed", " COMPLETED", " COMPLETATO"},
    {"story.stage_1", "DOCKS", "IL PORTO"},
    {"story.stage_2", "OLD TOWN", "CITTA VECCHIA"},
    {"story.stage_3", "NEON STRIP", "VIALE DEI NEON"},
    {"story.stage_4", "WORKSHOPS", "LE OFFICINE"},
    {"story.stage_5", "THE TOWER", "LA TORRE"},
    {"story.next_stage", "NEXT STAGE", "PROSSIMO LIVELLO"},
    {"story.next_stage_1", "OLD TOWN", "CITTA VECCHIA"},
    {"story.next_stage_2", "NEON STRIP", "VIALE DEI NEON"},
    {"story.next_stage_3", "WORKSHOPS", "LE OFFICINE"},
    {"story.next_stage_4", "THE TOWER", "LA TORRE"},
    {"story.next_stage_5", "THE LAST NIGHT", "L'ULTIMA NOTTE"},
    {"story.adding_stage_points", "STAGE BONUS", "BONUS LIVELLO"},
    {"story.adding_lives_points", "ENERGY BONUS", "BONUS ENERGIA"},
    {"story.max_has", "MAX", "MAX"},
    {"story.alfred_has", "ALFRED", "ALFRED"},
    {"story.bruce_has", "BRUCE", "BRUCE"},
    {"story.lisa_has", "LISA", "LISA"},
    // The points as plain numbers: the tally shows a text with a width in a field as it stands.
    {"story.points", "{}", "{}"},
    {"story.points_plus", "{}  BONUS {}", "{}  BONUS {}"},
    {"story.chapter1_1", "THE DOCKS ARE QUIET, BUT NOT FOR LONG.", "IL PORTO TACE, MA NON A LUNGO."},
    {"story.chapter1_2", "A VOICE ON THE RADIO: THEY HAVE HER.", "UNA VOCE ALLA RADIO: L'HANNO PRESA."},
    {"story.chapter1_3", "AT SUNSET THE TWO OF THEM SET OUT.", "AL TRAMONTO I DUE SI METTONO IN CAMMINO."},
    {"story.chapter2_1", "THE HARBOUR LIGHTS GO OUT ONE BY ONE.", "LE LUCI DEL PORTO SI SPENGONO UNA A UNA."},
    {"story.chapter2_2", "MUSIC SHAKES THE WALLS OF THE CLUB.", "LA MUSICA SCUOTE I MURI DEL LOCALE."},
    {"story.chapter2_3", "THE WORKSHOPS BURN ACROSS THE RIVER.", "LE OFFICINE BRUCIANO OLTRE IL FIUME."},
    {"story.chapter5_1", "THE TOWER WAKES WITH A RED EYE.", "LA TORRE SI SVEGLIA CON UN OCCHIO ROSSO."},
    {"story.chapter5_2", "ONE LAST BLOW, AND THE SKY CATCHES FIRE.", "UN ULTIMO COLPO, E IL CIELO PRENDE FUOCO."},
    {"story.chapter5_3", "MORNING COMES SLOWLY OVER THE WATER.", "IL MATTINO ARRIVA PIANO SULL'ACQUA."},
    {"story.chapter5_4", "THE CITY IS THEIRS AGAIN, FOR NOW.", "LA CITTA E DI NUOVO LORO, PER ORA."},

    {"credits.staff", "STAFF", "STAFF"},
    {"credits.game_designer", "GAME DESIGNER", "GAME DESIGNER"},
    {"credits.main_game_coder", "MAIN GAME CODER", "PROGRAMMATORE CAPO"},
    {"credits.game_coder", "GAME CODER", "PROGRAMMATORE"},
    {"credits.engine_coder", "ENGINE CODER", "PROGRAMMATORE DEL MOTORE"},
    {"credits.main_graphics", "MAIN GRAPHICS", "GRAFICA PRINCIPALE"},
    {"credits.graphics", "GRAPHICS", "GRAFICA"},
    {"credits.artworks", "ARTWORKS", "ILLUSTRAZIONI"},
    {"credits.musics", "MUSICS", "MUSICHE"},
    {"credits.sfxs", "SOUND EFFECTS", "EFFETTI SONORI"},
    {"credits.business_manager", "BUSINESS MANAGER", "RESPONSABILE COMMERCIALE"},
    {"credits.thanks_to", "THANKS TO", "RINGRAZIAMENTI"},
    {"credits.thanks_fans", "ALL OUR FANS", "TUTTI I NOSTRI FAN"},
    {"credits.thanks_voices", "THE VOICE ACTORS", "I DOPPIATORI"},
    {"credits.thanks_storyboard", "THE STORYBOARD TEAM", "LA SQUADRA DELLO STORYBOARD"},
    {"credits.visit", "VISIT US AT", "VISITATECI SU"},
    {"credits.site", "WWW.THEVEXA.EXAMPLE", "WWW.THEVEXA.EXAMPLE"},
    {"credits.a_game_by", "A GAME BY", "UN GIOCO DI"},
    {"credits.orsola", "ORSOLA VENTRE", "ORSOLA VENTRE"},
    {"credits.tamsin", "TAMSIN ROOKE", "TAMSIN ROOKE"},
    {"credits.bartolo", "BARTOLO QUINZI", "BARTOLO QUINZI"},
    {"credits.ilaria", "ILARIA SOLFI", "ILARIA SOLFI"},
    {"credits.osvaldo", "OSVALDO PIRRO", "OSVALDO PIRRO"},
    {"credits.fenwick", "FENWICK DALE", "FENWICK DALE"},
    {"credits.rosalba", "ROSALBA MENTI", "ROSALBA MENTI"},
    {"credits.thanks_lanterna", "THE LANTERNA ARCADE CLUB", "IL CIRCOLO ARCADE LANTERNA"},
    {"credits.thanks_gildo", "GILDO, FOR THE COFFEE", "GILDO, PER IL CAFFE"},

    {"intro.story_1", "THE CITY NEVER SLEEPS. NEITHER DO THEY.", "LA CITTA NON DORME MAI. NEANCHE LORO."},
    {"intro.story_2", "ONE NIGHT A GANG TOOK THE STREETS.", "UNA NOTTE UNA BANDA PRESE LE STRADE."},
    {"intro.story_3", "THE SHOPS CLOSED. THE LIGHTS WENT OUT.", "I NEGOZI CHIUSERO. LE LUCI SI SPENSERO."},
    {"intro.story_4", "THE HARBOUR FELL FIRST.", "IL PORTO CADDE PER PRIMO."},
    {"intro.story_5", "THEN THE CLUBS ON THE NEON STRIP.", "POI I LOCALI DEL VIALE DEI NEON."},
    {"intro.story_6", "THE WORKSHOPS BURNED FOR A WEEK.", "LE OFFICINE BRUCIARONO PER UNA SETTIMANA."},
    {"intro.story_7", "AND ABOVE IT ALL, THE TOWER.", "E SOPRA TUTTO, LA TORRE."},
    {"intro.story_8", "FOUR FRIENDS SAID: ENOUGH.", "QUATTRO AMICI DISSERO: BASTA."},
    {"intro.story_9", "TONIGHT THEY TAKE THE CITY BACK.", "STANOTTE SI RIPRENDONO LA CITTA."},
};

}  // namespace

void writeFrontendTexts(const Pack& pack) {
    // Starting from an explicit object keeps the value an object, {} rather than null, even if the
    // table were empty.
    json english = json::object();
    json italian = json::object();
    for (const Text& text : texts) {
        // The characters are copied into the JSON string, so the objects don't point into the
        // table.
        english[text.key] = text.english;
        italian[text.key] = text.italian;
    }
    // Called once with both languages complete, so the two sets are handed over with matching
    // keys.
    addTexts(pack, english, italian);
}

}  // namespace content
