// The moves page: a picture of the heroes' moves shown before a stage while the game waits for
// a key, chosen by language from ui/moves/moves.json, fading in, with a blinking prompt.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace vexa::gl {
class Texture;
}
namespace vexa::render {
class Font;
struct RenderWorld;
}

namespace vexa {

class MovesPage {
public:
    MovesPage();
    ~MovesPage();
    MovesPage(const MovesPage&) = delete;
    MovesPage& operator=(const MovesPage&) = delete;

    // Frees the current page, then loads the page of the language (else the English one). False
    // when there is none; an unreadable picture or a malformed moves.json is logged.
    bool load(const std::filesystem::path& assetsRoot, std::string_view language);
    // Reads moves.json: the picture's file name for the language (else the English one) and the
    // timing. Empty when the file names no picture for either; a malformed file is logged.
    std::string readChoice(std::istream& in, std::string_view language);
    // The page covering the window with its aspect kept (cropped), faded in, and the prompt
    // blinking at promptY once promptAfter seconds have passed. Call with a GL context current.
    void draw(render::RenderWorld& world, int width, int height, float seconds, const render::Font* font,
              std::string_view prompt) const;

    std::unique_ptr<gl::Texture> page;   // the page picture; null = no page
    float fadeIn = 0.35f;                // seconds the page takes to fade in
    float promptAfter = 0.6f;            // seconds before the prompt is shown
    float promptY = 448.0f;              // y of the prompt's line bottom in the virtual screen
};

}  // namespace vexa
