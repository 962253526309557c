// The self-updater in the menu: the offer box over the main page (DOWNLOAD AND INSTALL or LATER,
// then RESTART NOW or LATER) and the status line under the first pages. The menu only reads the
// updater's atomics and a copy of its status; it never waits for the worker.
#include "frontend/menu/menu_state.h"

#include "core/base/log.h"
#include "core/settings/localization.h"
#include "render/draw_2d.h"
#include "state/game_context.h"
#include "update/updater.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace vexa::frontend {
namespace {

// Every character besides space and newline that survives in status lines and button labels;
// toMenuLetters drops whatever is not listed.
constexpr std::string_view kMenuLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.*0123456789'";
// The same filter for the release notes, which are drawn in updateFont: it adds : , ; ? and ! but
// has no asterisk.
constexpr std::string_view kUpdateLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.:,;'?!0123456789";
constexpr int kOffered = int(update::UpdateState::Offered);
constexpr int kDownloading = int(update::UpdateState::Downloading);
constexpr int kReady = int(update::UpdateState::Ready);
constexpr int kFailed = int(update::UpdateState::Failed);
constexpr float kButtonY = 192.0f;

// The search resumes after the inserted text, so a value that itself contains the placeholder is
// not expanded again and the loop ends. `from` must not be empty, since an empty string is found
// at every position.
void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The colour of a faded element: the fade as alpha in blend 0, folded into the colour in blend 3.
uint32_t faded(float r, float g, float b, float fade, int blend) {
    // With fade 0.5, colour (0, 1, 1) becomes (0, 0.5, 0.5) at alpha 1 in blend 3, and stays (0,
    // 1, 1) at alpha 0.5 otherwise.
    return blend == 3 ? render::packColor(r * fade, g * fade, b * fade, 1.0f) : render::packColor(r, g, b, fade);
}

}  // namespace

// The three passes run in the order v, a, b over the whole text: "{a} / {b}" with "3.5" and "12"
// gives "3.5 / 12". A "{a}" or "{b}" that arrives inside v is therefore filled by the later
// passes.
std::string fillPlaceholders(std::string text, const std::string& v, const std::string& a, const std::string& b) {
    replaceAll(text, "{v}", v);
    replaceAll(text, "{a}", a);
    replaceAll(text, "{b}", b);
    return text;
}

// Size in units of 1048576 bytes, without a unit name: one decimal below 10, none from there on.
// 5767168 bytes give "5.5" and 12582912 give "12"; anything under 0.1, zero included, shows as
// "0.1".
std::string sizeText(uint64_t bytes) {
    const double mib = double(bytes) / 1048576.0;
    if (mib < 10.0) return fmt::format("{:.1f}", std::max(mib, 0.1));
    return fmt::format("{:.0f}", mib);
}

// Upper-cases the text and drops what `letters` lacks. Accented vowels become the plain letter and
// an apostrophe, so "più-1" comes out as "PIU' 1"; that apostrophe is added without looking in
// `letters`. Other non-ASCII characters vanish byte by byte. The result can differ in length from
// the input, so measure the result.
std::string toMenuLetters(std::string_view text, std::string_view letters) {
    // UTF-8 accented vowels, lower and upper case, and the letter they become.
    static const struct {
        const char* bytes;
        const char* shown;
    } accents[] = {{"\xC3\xA0", "A'"}, {"\xC3\xA8", "E'"}, {"\xC3\xA9", "E'"}, {"\xC3\xAC", "I'"}, {"\xC3\xB2", "O'"},
                   {"\xC3\xB9", "U'"}, {"\xC3\x80", "A'"}, {"\xC3\x88", "E'"}, {"\xC3\x89", "E'"}, {"\xC3\x8C", "I'"},
                   {"\xC3\x92", "O'"}, {"\xC3\x99", "U'"}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' || c == '\t' || c == ' ') {
            out += ' ';
            continue;
        }
        if (c == '\n') {
            out += '\n';
            continue;
        }
        bool accent = false;
        for (const auto& a : accents) {
            // Each accent is two bytes long, so the match also steps over the second one. At the
            // last byte substr yields a single character, which matches no entry.
            if (text.substr(i, 2) == a.bytes) {
                out += a.shown;
                ++i;
                accent = true;
                break;
            }
        }
        if (accent) continue;
        // toupper is undefined for negative values, which a plain char above 0x7F may have; hence
        // the cast.
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        if ((static_cast<unsigned char>(c) < 0x80) && letters.find(upper) != std::string_view::npos) out += upper;
    }
    return out;
}

// Greedy wrap: a word joins the line while the joined text fits maxWidth. A word that is too wide
// alone gets a line of its own, uncut. Runs of spaces shrink to one, but newlines are kept, so "A
// B\n\nC" gives "A B", an empty line and "C".
std::vector<std::string> wrapText(std::string_view text, const render::Font& font, float spacing, float maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at <= text.size()) {
        // With no separator left, find_first_of returns npos and min turns it into the text's end;
        // `at` then becomes size + 1, which ends the loop.
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (!word.empty()) {
            const std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (!line.empty() && font.textWidth(joined, spacing) > maxWidth) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = joined;
            }
        }
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Four lines or fewer stay as they are. With more, the fourth loses its trailing dots and spaces
// before the ellipsis, so "FIXED." ends as "FIXED..." and not with four dots.
void keepFourLines(std::vector<std::string>& lines) {
    if (lines.size() < 5) return;
    lines.resize(4);
    std::string& last = lines[3];
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    last += "...";
}

// Each stage has its own LATER flag: putting off the download does not hide the restart offer once
// an update is ready.
bool offerShowsFor(int state, bool later, bool laterReady) {
    return (state == kOffered && !later) || (state == kReady && !laterReady);
}

// handleUpdateOffer uses the updater without a null check, so it may run only when there is one,
// as a true result here ensures.
bool MenuState::offerShowing(GameContext& context) const {
    const update::Updater* u = context.updater;
    return u != nullptr && offerShowsFor(u->state(), u->later(), u->laterReady());
}

std::string MenuState::menuText(GameContext& context, const std::string& key, const std::string& v,
                                const std::string& a, const std::string& b) {
    return fillPlaceholders(text(context, key), v, a, b);
}

// Choice 0 is the download or restart button, choice 1 is LATER. The flip comes first, so a
// confirm in the same update acts on the new choice. Back means LATER whichever button is lit, but
// a confirm on choice 0 wins over it. Either answer resets the choice to 0 for the next offer.
void MenuState::handleUpdateOffer(GameContext& context) {
    update::Updater& updater = *context.updater;
    bool flip = keys.up || keys.down;
    // With two buttons every direction does the same, and several keys in one update still flip
    // only once.
    for (int p = 0; p < 4; ++p) flip = flip || keys.playerLeft[p] || keys.playerRight[p];
    if (flip) offerChoice = 1 - offerChoice;
    const int state = updater.state();
    if (keys.confirm && offerChoice == 0) {
        if (state == kReady) {
            logInfo("menu: RESTART NOW (update {})", updater.status().version);
            saveAndApply(context);
            context.quit = true;
            context.restart = true;
        } else {
            updater.chooseDownload();
        }
        offerChoice = 0;
    } else if (keys.back || (keys.confirm && offerChoice == 1)) {
        if (state == kReady) {
            updater.setLaterReady();
        } else {
            updater.chooseLater();
        }
        offerChoice = 0;
    }
}

void MenuState::drawStatusLine(GameContext& context, int font, const std::string& line, float y, uint32_t colour,
                               float spacing) {
    const std::string shown = toMenuLetters(line, kMenuLetters);
    const render::Font& f = fonts[font];
    context.renderWorld->drawText(f, shown, 320.0f - f.textWidth(shown, spacing) / 2.0f, y, spacing, colour,
                                  rowBlend, -1, false);
}

void MenuState::drawOfferButton(GameContext& context, const std::string& label, float x, bool selected, float fade) {
    const std::string shown = toMenuLetters(label, kMenuLetters);
    const render::Font& f = fonts[0];
    const float c = selected ? 1.0f : 0.45f;
    context.renderWorld->drawText(f, shown, x - f.textWidth(shown, -3.0f) / 2.0f, kButtonY, -3.0f,
                                  faded(0.0f, c, c, fade, rowBlend), rowBlend, -1, false);
}

// The state is read once, so one frame keeps to one state even if the worker changes it meanwhile.
// The status line needs offerAlpha at or below 0 and the box needs it above 0, so the two are not
// drawn together.
void MenuState::drawUpdateOffer(GameContext& context) {
    if (context.updater == nullptr) return;
    const update::Updater& updater = *context.updater;
    const int state = updater.state();
    const float a = rowsAlpha;
    if (shownPage <= GameTypePage && offerAlpha <= 0.0f && !warming) {
        const update::InstallResult& installed = updater.installResult();
        std::string line;
        float r = 0.55f, g = 0.95f, b = 0.6f;
        // While menuClock is below 8, the result of an install takes precedence over the updater's
        // current state.
        if (menuClock < 8.0f && installed.code == 2) {
            line = menuText(context, "update.installed", installed.version, "", "");
        } else if (menuClock < 8.0f && installed.code == 3) {
            line = menuText(context, "update.install_failed", "", "", "");
            r = 1.0f, g = 0.45f, b = 0.35f;
        } else if (state == kDownloading) {
            const update::Updater::Status status = updater.status();
            // Progress is a fraction of the total: 0.25 of 41943040 bytes is 10485760, shown as
            // "10" of "40".
            const auto done = uint64_t(double(status.downloadBytes) * double(updater.progress()));
            line = menuText(context, "update.downloading", status.version, sizeText(done), sizeText(status.downloadBytes));
        } else if (state == kReady) {
            line = menuText(context, "update.ready_line", updater.status().version, "", "");
        } else if (state == kFailed) {
            line = menuText(context, "update.download_failed", "", "", "");
            r = 1.0f, g = 0.45f, b = 0.35f;
        }
        if (!line.empty()) drawStatusLine(context, 3, line, 446.0f, faded(r, g, b, a, rowBlend), -3.0f);
    }
    if (offerAlpha <= 0.0f) return;
    const float A = offerAlpha * a;
    const update::Updater::Status status = updater.status();
    const bool ready = state == kReady;
    const float spacing = updateFont.metrics != nullptr ? 0.0f : -3.0f;
    std::vector<std::string> notes;
    // A ready update shows no notes, and the empty list selects the shorter layout below. Letters
    // are converted before wrapping so that the measured widths are those drawn.
    if (!ready) {
        notes = wrapText(toMenuLetters(status.notes, kUpdateLetters), updateFont, spacing, 430.0f);
        keepFourLines(notes);
    }
    // The box is laid out upwards from the buttons, so more notes push the title and the panel's
    // top up. With h0 = 24, h3 = 16, hu = 12 and four notes lines: yi = 156, yb = 140, y1 = 88.6
    // and yt = 64.6; without notes yt = 126.
    const float h0 = fonts[0].lineHeight, h3 = fonts[3].lineHeight, hu = updateFont.lineHeight;
    const float yi = kButtonY - h0 - 12.0f;
    const float yb = yi - h3;
    // The empty case is tested first because size() - 1 is unsigned and would wrap to a huge
    // number.
    const float n = notes.empty() ? 0.0f : float(notes.size() - 1);
    const float y1 = yb - 10.0f - n * 1.15f * hu;
    const float yt = notes.empty() ? yb - 14.0f : y1 - hu - 12.0f;
    drawMenuPanel(context, 80.0f, yt - h0 - 14.0f, 560.0f, 206.0f, A);
    drawStatusLine(context, 0, menuText(context, ready ? "update.ready" : "update.available", status.version, "", ""),
                   yt, faded(0.55f, 0.95f, 0.6f, A, rowBlend), -3.0f);
    for (size_t i = 0; i < notes.size(); ++i) {
        const float x = 320.0f - updateFont.textWidth(notes[i], spacing) / 2.0f;
        context.renderWorld->drawText(updateFont, notes[i], x, y1 + 1.15f * hu * float(i), spacing,
                                      faded(0.86f, 0.84f, 0.8f, A, rowBlend), rowBlend, -1, false);
    }
    const std::string info = ready ? menuText(context, "update.ready_info", status.version, "", "")
                                   : menuText(context, "update.size", status.version, sizeText(status.downloadBytes), "");
    drawStatusLine(context, 3, info, yi, faded(0.7f, 0.7f, 0.68f, A, rowBlend), -3.0f);
    // The indices compared with offerChoice must match the ones handleUpdateOffer acts on.
    drawOfferButton(context, text(context, ready ? "update.restart" : "update.download"), 228.0f, offerChoice == 0, A);
    drawOfferButton(context, text(context, "update.later"), 452.0f, offerChoice == 1, A);
}

}  // namespace vexa::frontend
