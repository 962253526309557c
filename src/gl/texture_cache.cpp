/*
 * Maps logical names to textures and owns them until the cache is destroyed. get looks in the map
 * first, then takes the loader's result if prefetch asked for the name, and otherwise decodes the
 * file on the calling thread; get2001 does the same for the indexed file, without the loader.
 * Results, null ones included, are stored through insert. The mutex is held only around map access
 * and never during decoding, so two threads may make the same texture, and insert settles which
 * one stays.
 */
#include "gl/texture_cache.h"
#include "core/base/env_switch.h"

#include "core/base/log.h"
#include "core/assets/assets.h"
#include "gl/image_data.h"
#include "gl/loader.h"

#include <chrono>
#include <cstdlib>
#include <optional>

namespace vexa::gl {
namespace {

namespace fs = std::filesystem;

bool loadTrace() {
    static EnvSwitch on("VEXA_LOAD_TRACE");
    return on.set();
}

// Element by element, whichever separator each side was written with.
fs::path comparable(const fs::path& p) {
    // Works on the text alone, without touching the disk: "a\b\.\c.png" and "a/b/c.png" both
    // become "a/b/c.png".
    std::string text = p.string();
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return fs::path(text).lexically_normal();
}

}  // namespace

TextureCache::TextureCache(const Assets* assets, TextureMaking making) : assets_(assets), making_(making) {}

TextureCache::~TextureCache() = default;

TextureDesc TextureCache::descFor(std::string_view name, const fs::path& path) const {
    TextureDesc desc;
    const fs::path& overlay = assets_->overlay();
    // Besides the hires names, a file gets mipmaps when it lies exactly one directory below the
    // overlay: with overlay "mod", "mod/tex/a.png" qualifies and "mod/tex/sub/a.png" does not.
    desc.mipmaps = assets_->hasHires(name) ||
                   (!overlay.empty() && comparable(path).parent_path().parent_path() == comparable(overlay));
    desc.clamp = false;
    desc.linear = true;
    return desc;
}

// The one place that knows how textures are made: in GL, or as their sizes only.
std::unique_ptr<Texture> TextureCache::make(const fs::path& file, const TextureDesc& desc) const {
    auto texture = std::make_unique<Texture>();
    if (making_ == TextureMaking::Gl) {
        return texture->load(file, desc) ? std::move(texture) : nullptr;
    }
    ImageData image;
    if (!image.load(file)) {
        return nullptr;
    }
    // The file is still decoded in full to learn its size and alpha; the pixels are dropped with
    // image, and id stays 0, so this texture needs no context to be deleted.
    texture->width = image.width;
    texture->height = image.height;
    texture->hasAlpha = image.hasAlpha;
    texture->path = image.path;
    return texture;
}

// A null texture is stored like any other, which is how a failed name is remembered. The returned
// pointer stays valid when the map grows, because the map holds owning pointers and the Texture
// objects themselves do not move.
Texture* TextureCache::insert(const std::string& key, std::unique_ptr<Texture> texture) {
    std::lock_guard lock(mutex_);
    // A key that arrived meanwhile wins; the texture made here goes.
    const auto entry = textures_.try_emplace(key, std::move(texture)).first;
    askedAhead_.erase(key);
    return entry->second.get();
}

bool TextureCache::replacedByOverlay(std::string_view name) const {
    if (assets_->overlay().empty()) {
        return false;
    }
    // The name counts as replaced only if the index knows it and the file drawn now is another
    // one; a name found only in the overlay has no indexed version to offer.
    const std::optional<fs::path> indexed = assets_->indexedTexturePath(name);
    if (!indexed) {
        return false;
    }
    const std::optional<fs::path> drawn = assets_->texturePath(name);
    return !drawn || comparable(*drawn) != comparable(*indexed);
}

Texture* TextureCache::get(std::string_view name) {
    const std::string key = assetKey(name);
    std::optional<fs::path> asked;
    {
        // The lock ends with this block: get2001 and insert lock the same non-recursive mutex
        // further down, so holding it until then would deadlock.
        std::lock_guard lock(mutex_);
        const auto present = textures_.find(key);
        if (present != textures_.end()) {
            return present->second.get();
        }
        const auto ahead = askedAhead_.find(key);
        if (ahead != askedAhead_.end()) {
            asked = ahead->second;
        }
    }
    std::unique_ptr<Texture> texture;
    Loader* loader = making_ == TextureMaking::Gl ? Loader::instance() : nullptr;
    bool failed = false;  // the file is there and did not decode: that is logged already
    // The loader is asked only for files that prefetch handed over. If it returns nothing without
    // reporting a failure, the file is loaded here instead; a reported failure is not tried again.
    if (asked && loader) {
        texture = loader->take(*asked, &failed);
    }
    if (!texture && !failed) {
        const auto start = std::chrono::steady_clock::now();
        if (const std::optional<fs::path> file = assets_->texturePath(name)) {
            texture = make(*file, descFor(name, *file));
            failed = !texture;
        }
        if (loadTrace()) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            logInfo("texture {}: loaded here in {:.1f} ms{}", key, ms, asked ? " (asked ahead, not made)" : "");
        }
    }
    if (texture) {
        texture->name = key;
        // Done before insert, so that another thread cannot find the entry while its variant is
        // still missing.
        if (replacedByOverlay(name)) {
            texture->variant2001 = get2001(name);
        }
    } else if (!failed) {
        logWarn("texture not found: {}", name);
    }
    return insert(key, std::move(texture));
}

Texture* TextureCache::get2001(std::string_view name) {
    // The prefix keeps this entry apart from the plain name's entry in the same map, so both
    // versions can be cached at once.
    const std::string key = "2001:" + assetKey(name);
    {
        std::lock_guard lock(mutex_);
        const auto present = textures_.find(key);
        if (present != textures_.end()) {
            return present->second.get();
        }
    }
    std::unique_ptr<Texture> texture;
    bool failed = false;  // the file is there and did not decode: that is logged already
    if (const std::optional<fs::path> file = assets_->indexedTexturePath(name)) {
        texture = make(*file, descFor(name, *file));
        failed = !texture;
    }
    if (texture) {
        texture->name = key;
    } else if (!failed) {
        logWarn("texture not found: {} (2001)", name);
    }
    return insert(key, std::move(texture));
}

bool TextureCache::prefetch(std::string_view name) {
    Loader* loader = making_ == TextureMaking::Gl ? Loader::instance() : nullptr;
    // With no loader there is nothing to wait for, so a caller that polls until true does not
    // hang; get then loads the texture itself.
    if (!loader) {
        return true;
    }
    const std::string key = assetKey(name);
    {
        std::lock_guard lock(mutex_);
        if (textures_.count(key)) {
            return true;
        }
        const auto ahead = askedAhead_.find(key);
        if (ahead != askedAhead_.end()) {
            return loader->isMade(ahead->second);  // cache mutex, then the loader's
        }
    }
    const std::optional<fs::path> file = assets_->texturePath(name);
    if (!file) {
        return true;
    }
    bool inserted = false;
    {
        // The lock was released during the file lookup, so the map is checked again. Only the
        // thread whose try_emplace inserted the key hands the file to the loader, so concurrent
        // calls for one name send one request.
        std::lock_guard lock(mutex_);
        if (textures_.count(key)) {
            return true;
        }
        inserted = askedAhead_.try_emplace(key, *file).second;
    }
    if (inserted) {
        loader->texture(*file, descFor(name, *file));
    }
    return false;
}

Texture* TextureCache::white() {
    if (!white_) {
        if (making_ == TextureMaking::Gl) {
            white_ = createWhiteTexture();
        } else {
            white_ = std::make_unique<Texture>();
            white_->width = 1;
            white_->height = 1;
        }
    }
    return white_.get();
}

}  // namespace vexa::gl
