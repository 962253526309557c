// The transformed boss's chrome: textures/original/spheremap.bmp, a sphere map of a blue sky
// over a dark floor with a bright horizon band and a sun highlight. The shiny power-ups use a
// picture of the same name; whichever writer comes first keeps its picture.
#include "pack.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace content {

namespace {

using nlohmann::json;

uint8_t channel(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Each texel is a view direction on the unit sphere's front half: its height picks sky, horizon
// or floor, and the angle to the sun adds the highlight.
Image chromeMap(int size) {
    Image image(size, size, 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float v = 1.0f - (float(y) + 0.5f) / float(size) * 2.0f;
            const float r2 = std::min(u * u + v * v, 1.0f);
            const float z = std::sqrt(1.0f - r2);
            float rgb[3];
            if (v > 0.0f) {
                const float sky = std::pow(v, 0.6f);
                rgb[0] = 0.85f - 0.55f * sky;
                rgb[1] = 0.9f - 0.4f * sky;
                rgb[2] = 1.0f - 0.1f * sky;
            } else {
                const float ground = std::pow(-v, 0.5f);
                rgb[0] = 0.55f - 0.4f * ground;
                rgb[1] = 0.45f - 0.35f * ground;
                rgb[2] = 0.4f - 0.3f * ground;
            }
            const float band = std::exp(-v * v * 60.0f);  // the bright horizon
            const float sun = std::pow(std::max(0.0f, (-0.4f * u + 0.5f * v + 0.77f * z)), 40.0f);
            for (float& c : rgb) c = c + 0.35f * band + 0.9f * sun;
            uint8_t* p = image.at(x, y);
            for (int c = 0; c < 3; ++c) p[c] = channel(rgb[c]);
        }
    }
    return image;
}

}  // namespace

void writeBossLook(const Pack& pack) {
    const std::filesystem::path indexPath = pack.asset("textures/index.json");
    json index;
    {
        std::ifstream in(indexPath);
        in >> index;
    }
    if (index["textures"].contains("spheremap.bmp")) return;
    writeBmp(pack.asset("textures/original/spheremap.bmp"), chromeMap(128));
    index["textures"]["spheremap.bmp"] = json{{"png", "spheremap.bmp"}};
    writeJson(indexPath, index);
}

}  // namespace content
