#include "app/run/screenshot.h"

#include "core/base/log.h"

#include <GL/glew.h>
#include <SDL.h>
#include <fmt/format.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The PNG's deflate by zlib at its fastest level: the image writer's own deflate took about ten
// times as long for a frame, and a run's screenshot is written between two of its frames.
unsigned char* deflateFast(unsigned char* data, int length, int* outLength, int /*quality*/) {
    uLongf size = compressBound(uLong(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));  // freed by the image writer
    if (out == nullptr || compress2(out, &size, data, uLong(length), Z_BEST_SPEED) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = int(size);
    return out;
}

}  // namespace

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS deflateFast
#include <stb/stb_image_write.h>

namespace vexa {

bool writeScreenshot(const std::string& path) {
    int width = 0;
    int height = 0;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window != nullptr) {
        SDL_GL_GetDrawableSize(window, &width, &height);
    }
    bool written = false;
    if (width > 0 && height > 0) {
        std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // GL gives the bottom row first; writing rows bottom-up keeps the picture upright. Each
        // row is filtered by its left neighbour ("sub") instead of trying all five filters a
        // row, which cost more than the deflate and made the file under 2 % smaller. The switches
        // are process-wide and always set to the same values, so threads do not disturb them.
        stbi_flip_vertically_on_write(1);
        stbi_write_force_png_filter = 1;
        written = stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
    }
    if (written) {
        logInfo("screenshot {}", path);
    } else {
        logWarn("screenshot {} not written", path);
    }
    return written;
}

std::string nextKeyShotName() {
    static int32_t counter = 0;
    return fmt::format("shot{:03d}.png", counter++);
}

std::string seriesShotName(const std::string& file, int32_t frame) {
    const std::filesystem::path path(file);
    const std::string name = path.filename().string();
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    return (path.parent_path() / fmt::format("{}_{}{}", stem, frame, extension)).string();
}

ShotPlan::ShotPlan(const LaunchOptions& options, const char* drawBeforeShot)
    : file_(options.screenshotFile), frames_(options.shotFrames), finalFrame_(options.finalFrame) {
    if (drawBeforeShot != nullptr && !file_.empty()) {
        drawBefore_ = std::max(0, std::atoi(drawBeforeShot));
    }
}

int ShotPlan::shotCount() const {
    return int(frames_.size()) + (finalFrame_ > 0 ? 1 : 0);
}

bool ShotPlan::drawsFrame(int32_t frame) const {
    if (drawBefore_ <= 0) {
        return true;
    }
    auto near = [&](int32_t shot) { return shot - drawBefore_ < frame && frame <= shot; };
    if (finalFrame_ > 0 && near(finalFrame_)) {
        return true;
    }
    for (int32_t shot : frames_) {
        if (near(shot)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> ShotPlan::shotsAt(int32_t frame, bool& finalReached) const {
    std::vector<std::string> files;
    finalReached = false;
    if (file_.empty()) {
        return files;
    }
    for (int32_t shot : frames_) {
        if (shot == frame) {
            files.push_back(seriesShotName(file_, shot));
        }
    }
    if (frame == finalFrame_) {
        files.push_back(file_);
        finalReached = true;
    }
    return files;
}

}  // namespace vexa
