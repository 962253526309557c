// The hero selection's pack: the four players' marker cells of the power-up sheet powups.bmp (the
// hints' pack writes the sheet), and in the overlay folder ui/selection.json (stage1 behind the
// row of heroes, the markers' look and its four-cell shade mask) with three broken variants.
#include "pack.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

using nlohmann::json;

constexpr uint8_t kPlayerColours[4][3] = {{235, 40, 30}, {40, 210, 60}, {50, 90, 240}, {240, 220, 40}};

// Player j's cell at u 44j..44j+43, v 172..211: a downward arrow in the player's colour, lit
// from above, with the player's number cut into it (drawn additively, so black is clear).
void drawMarkerCell(Image& sheet, int j) {
    const int u0 = 44 * j, v0 = 172;
    const uint8_t* c = kPlayerColours[j];
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 44; ++x) {
            const float cx = float(x) - 21.5f;
            const bool body = y >= 2 && y < 22 && std::abs(cx) < 11.0f;
            const bool head = y >= 18 && y < 39 && std::abs(cx) < float(39 - y) * 1.05f;
            if (!body && !head) continue;
            const float light = 1.0f - 0.45f * float(y) / 40.0f;
            uint8_t* p = sheet.at(u0 + x, v0 + y);
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::min(255.0f, float(c[k]) * light + 20.0f));
            if (sheet.channels == 4) p[3] = 255;
        }
    }
    const uint8_t dark[4] = {10, 10, 10, 255};
    drawPackText(sheet, u0 + 17, v0 + 5, std::string(1, char('1' + j)), 2, dark);
}

// Four soft round shadows side by side, one per player: black with the alpha the shade uses.
Image shadeMask() {
    Image mask(128, 32, 4);
    for (int j = 0; j < 4; ++j) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const float dx = (float(x) - 15.5f) / 14.0f, dy = (float(y) - 15.5f) / 14.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                uint8_t* p = mask.at(32 * j + x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(std::clamp(1.0f - r, 0.0f, 1.0f) * 255.0f);
            }
        }
    }
    return mask;
}

json selectionFile() {
    return json{{"stage", "stage1"},
                {"place", {6.0, 0.0, 1.0}},
                {"yaw", 180.0},
                {"spot", 0.7},
                {"beam", 0.4},
                {"hide", {"billboard01"}},
                {"marker", {{"shade", 0.6}, {"tint", 0.85}, {"drop", 4.0}, {"grow", 1.2}, {"mask", "selection_mask.png"},
                            {"maskPad", 1.0}}}};
}

}  // namespace

void drawPlayerMarkers(Image& sheet) {
    for (int j = 0; j < 4; ++j) drawMarkerCell(sheet, j);
}

void writeSelectionPack(const Pack& pack) {

    const std::filesystem::path overlay = pack.data / "TheVexa" / "overlay";
    writePng(overlay / "textures" / "selection_mask.png", shadeMask());
    writeJson(overlay / "ui" / "selection.json", selectionFile());
    json here = selectionFile();
    here["place"] = "here";
    writeJson(overlay / "ui" / "selection_place_here.json", here);
    json noStage = selectionFile();
    noStage.erase("stage");
    writeJson(overlay / "ui" / "selection_no_stage.json", noStage);
    json nosuch = selectionFile();
    nosuch["stage"] = "nosuch";
    writeJson(overlay / "ui" / "selection_nosuch.json", nosuch);
}

}  // namespace content
