/*
 * Moves texture work off the main thread in stages: texture records an entry and queues a decode,
 * a worker loads the pixels and hands them to the GL thread, which uploads them, and take collects
 * the result. Without a GL context the pixels stay in the entry and take makes the texture on its
 * caller's thread. One mutex guards both queues, the entries and the state flags. Jobs run outside
 * it, because they lock it again through waitGl, postGl and finish.
 */
#include "gl/loader.h"

#include "platform/crash_signals.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>

namespace vexa::gl {
namespace {

std::atomic<Loader*> runningLoader{nullptr};

constexpr int uploadRowsPerSlice = 64;

}  // namespace

Loader::Loader(std::function<bool()> makeCurrent, std::function<void()> release, int workers)
    : makeCurrent_(std::move(makeCurrent)), release_(std::move(release)) {
    runningLoader = this;
    for (int i = 0; i < std::max(1, workers); ++i) {
        workers_.emplace_back([this] { workerLoop(); });
    }
    glThread_ = std::thread([this] { glLoop(); });
}

Loader::~Loader() {
    {
        // Set under the mutex so that a thread cannot test its wait condition, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workerReady_.notify_all();
    glReady_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    glThread_.join();
    // Clears the pointer only if it still names this loader, so a newer instance stays registered.
    // The exchange needs a variable of its own, as it overwrites the expected value on a mismatch.
    Loader* self = this;
    runningLoader.compare_exchange_strong(self, nullptr);
    // What is left (unrun jobs, entries with their pixels and textures) goes with the members;
    // texture names are deleted here, where the window's context is current.
}

Loader* Loader::instance() { return runningLoader; }

void Loader::workerLoop() {
    const ThreadCrashStack crashStack;  // a stack overflow in a job is still reported
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            workerReady_.wait(lock, [this] { return stopping_ || !workerJobs_.empty(); });
            // Tested before the queue, so a stop drops waiting jobs even when there are some.
            if (stopping_) {
                return;
            }
            job = std::move(workerJobs_.front());
            workerJobs_.pop_front();
        }
        job();
    }
}

void Loader::glLoop() {
    const ThreadCrashStack crashStack;
    const bool ok = makeCurrent_ ? makeCurrent_() : false;
    {
        std::lock_guard lock(mutex_);
        glState_ = ok ? 1 : -1;
    }
    stateChanged_.notify_all();
    if (!ok) {
        return;
    }
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            glReady_.wait(lock, [this] { return stopping_ || !glJobs_.empty(); });
            // Tests the queue rather than the flag, so jobs accepted before the stop still run.
            // postGl refuses new ones from then on, so the queue can only shrink.
            if (glJobs_.empty()) {
                break;  // stopping, and the queue is drained
            }
            job = std::move(glJobs_.front());
            glJobs_.pop_front();
        }
        job();
    }
    if (release_) {
        release_();
    }
}

void Loader::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        workerJobs_.push_back(std::move(job));
    }
    workerReady_.notify_one();
}

bool Loader::postGl(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || glState_ == -1) {
            return false;
        }
        glJobs_.push_back(std::move(job));
    }
    glReady_.notify_one();
    return true;
}

bool Loader::waitGl() {
    std::unique_lock lock(mutex_);
    stateChanged_.wait(lock, [this] { return glState_ != 0; });
    return glState_ == 1;
}

// Purely lexical: "a/./b.png" and "a/b.png" share one entry, but links on disk are not resolved.
std::string Loader::keyOf(const std::filesystem::path& path) { return path.lexically_normal().string(); }

void Loader::texture(const std::filesystem::path& path, const TextureDesc& desc) {
    auto image = std::make_shared<Image>();
    image->desc = desc;
    {
        std::lock_guard lock(mutex_);
        if (!entries_.emplace(keyOf(path), image).second) {
            return;  // the earlier request serves
        }
    }
    post([this, image, path] { decode(image, path); });
}

// Calls finish on each path that does not reach upload, a failed load included; otherwise take
// would wait forever. waitGl comes first so that postGl sees a settled context state. CPU mips are
// built only when the GL thread is there to use them.
void Loader::decode(const std::shared_ptr<Image>& image, const std::filesystem::path& path) {
    image->image.load(path);
    const bool gl = waitGl();
    if (image->desc.mipmaps && gl) {
        image->image.buildMips();
    }
    if (image->image.pixels && gl && postGl([this, image] { upload(image); })) {
        return;
    }
    finish(image);
}

void Loader::upload(const std::shared_ptr<Image>& image) {
    auto texture = std::make_unique<Texture>();
    texture->uploadSliced(image->image, image->desc, uploadRowsPerSlice);
    // Another context will use this texture, so the upload must be complete before finish
    // announces it.
    glFinish();
    image->image.freePixels();
    image->texture = std::move(texture);
    finish(image);
}

void Loader::finish(const std::shared_ptr<Image>& image) {
    {
        std::lock_guard lock(mutex_);
        image->done = true;
    }
    stateChanged_.notify_all();
}

// Also true for a file that failed to decode; false again once take has removed the entry.
bool Loader::isMade(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(keyOf(path));
    return found != entries_.end() && found->second->done;
}

std::unique_ptr<Texture> Loader::take(const std::filesystem::path& path, bool* failed) {
    std::shared_ptr<Image> image;
    {
        std::unique_lock lock(mutex_);
        const auto found = entries_.find(keyOf(path));
        if (found == entries_.end()) {
            return nullptr;
        }
        image = found->second;
        // Erased before the wait, which releases the mutex: a new request for the same path then
        // starts afresh. The local shared pointer keeps the image alive.
        entries_.erase(found);
        stateChanged_.wait(lock, [&] { return image->done; });
    }
    if (image->texture) {
        return std::move(image->texture);
    }
    if (image->image.pixels) {
        auto texture = std::make_unique<Texture>();
        texture->createFromImage(image->image, image->desc);
        return texture;
    }
    if (failed) {
        *failed = true;
    }
    return nullptr;
}

int loaderWorkerCount(unsigned hardwareThreads) {
    // The conversion to int precedes the subtraction, so 0 threads gives -1, clamped to 1, instead
    // of wrapping round. 8 threads give 3 workers and 16 give 7, clamped to 4.
    return std::clamp(int(hardwareThreads / 2) - 1, 1, 4);
}

}  // namespace vexa::gl
