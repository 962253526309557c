// Model::prefetch, Model::load and Model::clearPrefetched over the process-wide made-ahead map.
#include "models/made_ahead.h"

#include "core/base/log.h"
#include "gl/loader.h"
#include "gl/texture_cache.h"

#include <GL/glew.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace vexa::scene {

namespace {

using Clock = std::chrono::steady_clock;
using AheadPtr = std::shared_ptr<Model::Ahead>;

// One for the program. The mutex guards the map and every entry's done and ok flags; lock order:
// this mutex before the texture cache's, which comes before the loader's.
struct MadeAheadMap {
    std::mutex mutex;
    std::condition_variable doneChanged;  // notified (all) whenever an entry becomes done
    std::unordered_map<std::string, AheadPtr> entries;
};

MadeAheadMap& madeAhead() {
    static MadeAheadMap map;
    return map;
}

double msSince(Clock::time_point t0) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count()) / 1e6;
}

void finish(Model::Ahead& ahead, bool ok) {
    MadeAheadMap& map = madeAhead();
    {
        std::lock_guard lock(map.mutex);
        ahead.ok = ok;
        ahead.done = true;
    }
    map.doneChanged.notify_all();
}

// Held by the parse job: a job the loader drops unrun (it was stopping) still ends its entry as
// failed, so that a load of the path does not wait for ever.
struct ParseGuard {
    explicit ParseGuard(AheadPtr a) : ahead(std::move(a)) {}
    ~ParseGuard() {
        if (!ran) {
            finish(*ahead, false);
        }
    }
    ParseGuard(const ParseGuard&) = delete;
    ParseGuard& operator=(const ParseGuard&) = delete;

    AheadPtr ahead;
    bool ran = false;
};

void uploadJob(const AheadPtr& ahead) {
    const Clock::time_point t0 = Clock::now();
    ahead->staging.uploadBuffers();
    // The buffers must be complete before the main context uses them.
    glFinish();
    ahead->buffersMs = msSince(t0);
    finish(*ahead, true);
}

void parseJob(gl::Loader& loader, const AheadPtr& ahead, const std::filesystem::path& path) {
    const Clock::time_point t0 = Clock::now();
    bool ok = false;
    try {
        ahead->model = std::make_unique<Model>();
        ok = ahead->model->parse(path, ahead->staging);
    } catch (const std::exception& e) {
        logError("cannot load model {} ({})", path.string(), e.what());
        ok = false;
    } catch (...) {
        ok = false;
    }
    ahead->parseMs = msSince(t0);
    if (ok && loader.waitGl() && loader.postGl([ahead] { uploadJob(ahead); })) {
        return;
    }
    finish(*ahead, ok);
}

// Takes the entry of key out of the map, waiting until its work is over; null without one.
AheadPtr takeMadeAhead(const std::string& key) {
    MadeAheadMap& map = madeAhead();
    std::unique_lock lock(map.mutex);
    const auto found = map.entries.find(key);
    if (found == map.entries.end()) {
        return nullptr;
    }
    AheadPtr ahead = std::move(found->second);
    map.entries.erase(found);
    map.doneChanged.wait(lock, [&] { return ahead->done; });
    return ahead;
}

}  // namespace

std::string madeAheadKey(const std::filesystem::path& path) { return path.lexically_normal().string(); }

bool Model::prefetch(const std::filesystem::path& path, gl::TextureCache& textures) {
    gl::Loader* loader = gl::Loader::instance();
    if (!loader) {
        return true;
    }
    const std::string key = madeAheadKey(path);
    MadeAheadMap& map = madeAhead();
    std::unique_lock lock(map.mutex);
    const auto found = map.entries.find(key);
    if (found == map.entries.end()) {
        auto ahead = std::make_shared<Ahead>();
        map.entries.emplace(key, ahead);
        lock.unlock();
        auto guard = std::make_shared<ParseGuard>(ahead);
        loader->post([loader, guard, path] {
            guard->ran = true;
            parseJob(*loader, guard->ahead, path);
        });
        return false;
    }
    const Ahead& ahead = *found->second;
    if (!ahead.done) {
        return false;
    }
    // Every texture is asked for, even after one is not ready, so all of them start loading.
    bool ready = true;
    for (const std::string& name : ahead.staging.textureNames) {
        if (!name.empty() && !textures.prefetch(name)) {
            ready = false;
        }
    }
    return ready;
}

bool Model::load(const std::filesystem::path& path, gl::TextureCache& textures) {
    const Clock::time_point t0 = Clock::now();
    const bool withGl = textures.making() == gl::TextureMaking::Gl;
    const AheadPtr ahead = takeMadeAhead(madeAheadKey(path));
    if (ahead) {
        if (!ahead->ok || !ahead->model) {
            return false;  // the parse logged why
        }
        *this = std::move(*ahead->model);
        if (!withGl) {
            resolveTextures(ahead->staging, textures);
            return true;
        }
        const double waitMs = msSince(t0);
        prepareDraw(ahead->staging, textures);
        const double hereMs = msSince(t0);
        logInfo("model {}: made ahead (parse {:.0f} ms, buffers {:.0f} ms on the loader's threads; {:.1f} ms here, "
                "{:.1f} of it waiting)",
                name, ahead->parseMs, ahead->buffersMs, hereMs, waitMs);
        return true;
    }
    ModelStaging staging;
    if (!parse(path, staging)) {
        return false;
    }
    if (!withGl) {
        resolveTextures(staging, textures);
        return true;
    }
    staging.uploadBuffers();
    prepareDraw(staging, textures);
    return true;
}

void Model::clearPrefetched() {
    std::unordered_map<std::string, AheadPtr> old;
    {
        MadeAheadMap& map = madeAhead();
        std::lock_guard lock(map.mutex);
        old.swap(map.entries);
    }
    logDebug("models made ahead: {} let go", old.size());
    // The old entries go here, outside the lock; one whose jobs still run lives until they end.
}

}  // namespace vexa::scene
