// LevelPictures: paints the story stages' pictures into the pack, one .tga each under
// textures/original, and adds them all to the texture table at save().
#pragma once

#include "stage_parts.h"

#include <array>
#include <string>

namespace content {

using Rgb = std::array<double, 3>;

class LevelPictures {
public:
    explicit LevelPictures(const Pack& pack) : pack_(pack) {}
    void save() const { addTextureEntries(pack_, entries_); }

    void add(const std::string& name, const Image& image);
    // A small picture of a colour in one of surface()'s patterns (0 noise, 1 bricks, 2 planks,
    // 3 stripes, 4 lane marks).
    void plain(const std::string& name, const Rgb& c, int pattern, uint32_t seed);
    void cobbles(const std::string& name, const Rgb& c, uint32_t seed);
    void facade(const std::string& name, const Rgb& wall, const Rgb& lit, uint32_t seed);
    void neon(const std::string& name, const Rgb& tube);
    void ribbed(const std::string& name, const Rgb& c, uint32_t seed);
    void checker(const std::string& name, const Rgb& a, const Rgb& b, uint32_t seed);
    void bays(const std::string& name, uint32_t seed);
    void water(const std::string& name, uint32_t seed);
    void hazard(const std::string& name);

private:
    const Pack& pack_;
    nlohmann::json entries_ = nlohmann::json::object();
};

}  // namespace content
