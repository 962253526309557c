// The moves page: ui/moves/moves.json and its 4:3 pictures. Each picture has a left and a right
// half of different colours and yellow bands over its top and bottom eighths, so a 16:9 window's
// crop (v 0.125 to 0.875) shows no yellow.
#include "pack.h"

namespace content {
namespace {

Image movesPicture(uint8_t leftRed, uint8_t rightBlue) {
    Image image(320, 240, 4);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t* p = image.at(x, y);
            const bool band = y < 30 || y >= 210;
            p[0] = band ? 255 : (x < 160 ? leftRed : 0);
            p[1] = band ? 255 : 0;
            p[2] = band ? 0 : (x < 160 ? 0 : rightBlue);
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace

void writeMovesPages(const Pack& pack) {
    using nlohmann::json;
    writePng(pack.asset("ui/moves/moves_en.png"), movesPicture(255, 255));
    writePng(pack.asset("ui/moves/moves_de.png"), movesPicture(128, 128));
    const json moves = {{"pages", {{"en", "moves_en.png"}, {"de", "moves_de.png"}}},
                        {"fadeIn", 0.35},
                        {"promptAfter", 0.6},
                        {"promptY", 448}};
    writeJson(pack.asset("ui/moves/moves.json"), moves);
}

}  // namespace content
