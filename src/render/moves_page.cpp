/*
 * Picks a picture by language from a JSON file, uploads it as a texture and draws it over the
 * whole window with a prompt on top. Loading drops the old page first and stores the new one only
 * once its texture has loaded, so after a failure there is no page and drawing does nothing. The
 * fade and prompt timing read along with the file name steer the drawing, which works from the
 * seconds its caller passes in.
 */
#include "render/moves_page.h"

#include "core/base/log.h"
#include "render/draw_2d.h"
#include "render/font.h"
#include "gl/texture.h"
#include "render/render_world.h"

#include <GL/glew.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace vexa {
namespace {

using nlohmann::json;

// The page's file name for the language, else the English one; empty when neither is given.
std::string pageFile(const json& pages, std::string_view language) {
    for (const std::string_view key : {language, std::string_view("en")}) {
        const auto found = pages.find(key);
        if (found != pages.end()) {
            // A value that is not a string throws here, and readChoice catches it. An empty name
            // falls through to the English page.
            const std::string name = found->get<std::string>();
            if (!name.empty()) {
                return name;
            }
        }
    }
    return {};
}

}  // namespace

MovesPage::MovesPage() = default;
// Defined here, where gl::Texture is a complete type, as the unique_ptr needs to delete it; the
// header only declares the class.
MovesPage::~MovesPage() = default;

std::string MovesPage::readChoice(std::istream& in, std::string_view language) {
    try {
        const json doc = json::parse(in);
        const json pages = doc.value("pages", json::object());
        if (!pages.is_object()) {
            throw std::runtime_error("\"pages\" is not an object");
        }
        std::string file = pageFile(pages, language);
        if (file.empty()) {
            return file;
        }
        // A missing key keeps the value already held. One of the wrong type throws, so no file
        // name is returned even though one was found.
        fadeIn = doc.value("fadeIn", fadeIn);
        promptAfter = doc.value("promptAfter", promptAfter);
        promptY = doc.value("promptY", promptY);
        return file;
    } catch (const std::exception& e) {
        logWarn("moves: moves.json: {}", e.what());
        return {};
    }
}

bool MovesPage::load(const std::filesystem::path& assetsRoot, std::string_view language) {
    page.reset();
    if (assetsRoot.empty()) {
        return false;
    }
    const std::filesystem::path folder = assetsRoot / "ui" / "moves";
    std::ifstream in(folder / "moves.json", std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string file = readChoice(in, language);
    if (file.empty()) {
        return false;
    }
    auto texture = std::make_unique<gl::Texture>();
    const std::filesystem::path picture = folder / file;
    gl::TextureDesc desc;
    desc.mipmaps = true;
    desc.clamp = true;
    desc.linear = true;
    if (!texture->load(picture, desc)) {
        logWarn("moves: {} not readable", picture.string());
        return false;
    }
    texture->name = "ui/moves/" + file;
    page = std::move(texture);
    // The loading screen's thread draws the page on another context: it must be complete first.
    glFinish();
    logInfo("moves: page {} ({}x{})", file, page->width, page->height);
    return true;
}

void MovesPage::draw(render::RenderWorld& world, int width, int height, float seconds, const render::Font* font,
                     std::string_view prompt) const {
    if (!page) {
        return;
    }
    // A fade time of zero or less shows the page at full strength at once and avoids the division.
    // At 0.175 of 0.35 seconds alpha is 0.5.
    const float alpha = fadeIn > 0.0f ? std::clamp(seconds / fadeIn, 0.0f, 1.0f) : 1.0f;
    const uint32_t colour = render::packColor(1.0f, 1.0f, 1.0f, alpha);
    const float windowAspect = float(std::max(width, 1)) / float(std::max(height, 1));
    float halfWidth = 320.0f;
    float halfHeight = 240.0f;
    if (windowAspect >= 1.3333334f) {
        // The virtual screen is 640x480 around (320, 240) and is widened or heightened to fill the
        // window. A 16:9 window gives a half width of about 426.7, so x runs from -106.7 to 746.7.
        halfWidth = 240.0f * windowAspect;
    } else {
        halfHeight = 320.0f / windowAspect;
    }
    const float pageAspect = float(page->width) / float(std::max(page->height, 1));
    render::Point2 uvA{0.0f, 0.0f};
    render::Point2 uvB{1.0f, 1.0f};
    if (windowAspect < pageAspect) {
        // Window narrower than the page: the sides are cropped evenly. A 4:3 window and a 16:9
        // page give 0.75, so u runs from 0.125 to 0.875.
        const float half = windowAspect / pageAspect / 2.0f;
        uvA.x = 0.5f - half;
        uvB.x = 0.5f + half;
    } else {
        const float half = pageAspect / windowAspect / 2.0f;
        uvA.y = 0.5f - half;
        uvB.y = 0.5f + half;
    }
    render::Quad2D quad;
    render::makeQuad(quad, page.get(), {320.0f - halfWidth, 240.0f - halfHeight},
                     {320.0f + halfWidth, 240.0f + halfHeight}, uvA, uvB, colour, 2);
    world.quads.push_back(quad);
    // The blink is timed from the prompt's first moment, not from the page's.
    if (font && seconds >= promptAfter && render::blinkOn(seconds - promptAfter)) {
        world.drawTextCentred(*font, prompt, promptY);
    }
}

}  // namespace vexa
