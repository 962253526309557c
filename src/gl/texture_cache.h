// The texture cache: textures by logical name for the whole run, made on the calling thread or
// taken from the background loader when asked for ahead; missing names are remembered too.
#pragma once

#include "gl/texture.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vexa {
class Assets;
}

namespace vexa::gl {

// How the cache makes its textures: GL textures, or (for runs without a window) entries that
// hold only what the file says (size, alpha, path) and no GL name.
enum class TextureMaking {
    Gl,
    SizesOnly,
};

class TextureCache {
public:
    explicit TextureCache(const Assets* assets, TextureMaking making = TextureMaking::Gl);
    // Deletes every texture: call with a GL context current (in the Gl mode).
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a name, or null when there is none (remembered: later calls are silent).
    Texture* get(std::string_view name);
    // The texture index's own version of a name that the overlay replaces, or null.
    Texture* get2001(std::string_view name);
    // Asks the loader for the texture ahead; true when a later get will neither wait nor load.
    bool prefetch(std::string_view name);
    // The 1x1 opaque white texture, made on the first call.
    Texture* white();
    TextureDesc descFor(std::string_view name, const std::filesystem::path& path) const;
    // Whether this cache makes GL textures; a SizesOnly cache serves runs without a GL context.
    TextureMaking making() const { return making_; }

private:
    std::unique_ptr<Texture> make(const std::filesystem::path& file, const TextureDesc& desc) const;
    Texture* insert(const std::string& key, std::unique_ptr<Texture> texture);
    bool replacedByOverlay(std::string_view name) const;

    const Assets* assets_;                                               // not owned
    TextureMaking making_;
    std::mutex mutex_;                                                   // guards the two maps
    std::unordered_map<std::string, std::unique_ptr<Texture>> textures_;  // by key; null: not found
    std::unordered_map<std::string, std::filesystem::path> askedAhead_;  // key -> file handed to the loader
    std::unique_ptr<Texture> white_;
};

}  // namespace vexa::gl
