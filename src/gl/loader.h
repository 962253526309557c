// The background loader: worker threads decode textures (and run other CPU jobs), one GL thread
// with a context of its own shared with the window's uploads them; the main thread takes them.
#pragma once

#include "gl/image_data.h"
#include "gl/texture.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vexa::gl {

class Loader {
public:
    // A texture asked for ahead; shared by the entries and the jobs working on it.
    struct Image {
        bool done = false;                 // the work is over, whatever its outcome (under the mutex)
        TextureDesc desc;                  // as asked
        ImageData image;                   // decoded by a worker; pixels stay when no GL thread made it
        std::unique_ptr<Texture> texture;  // made on the GL thread
    };

    // makeCurrent runs on the GL thread at its start (false: no GL jobs ever run there);
    // release runs there when it stops. Starts max(1, workers) workers, then the GL thread.
    Loader(std::function<bool()> makeCurrent, std::function<void()> release, int workers);
    // Stops: waiting worker jobs are dropped, queued GL jobs still run; joins every thread.
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    static Loader* instance();

    // A job for the workers; one queued after the stop never runs.
    void post(std::function<void()> job);
    // A job for the GL thread; false (the job dropped unrun) when stopping or without a context.
    bool postGl(std::function<void()> job);
    // Blocks until the GL thread has tried its context; true when it has one.
    bool waitGl();

    void texture(const std::filesystem::path& path, const TextureDesc& desc);
    bool isMade(const std::filesystem::path& path);
    // Removes the entry, waits for its work and returns the texture; made here from the decoded
    // pixels when the GL thread did not make it (needs a current context); null without an entry
    // or when the file did not decode (then failed, when given, is set: the failure is logged).
    std::unique_ptr<Texture> take(const std::filesystem::path& path, bool* failed = nullptr);

private:
    static std::string keyOf(const std::filesystem::path& path);
    void workerLoop();
    void glLoop();
    void decode(const std::shared_ptr<Image>& image, const std::filesystem::path& path);
    void upload(const std::shared_ptr<Image>& image);
    void finish(const std::shared_ptr<Image>& image);

    std::mutex mutex_;                                  // guards everything below but threads and callbacks
    std::condition_variable workerReady_;               // a worker job was queued, or stop
    std::condition_variable glReady_;                   // a GL job was queued, or stop
    std::condition_variable stateChanged_;              // glState_ published, or an entry done
    std::deque<std::function<void()>> workerJobs_;
    std::deque<std::function<void()>> glJobs_;
    std::vector<std::thread> workers_;
    std::thread glThread_;
    std::function<bool()> makeCurrent_;
    std::function<void()> release_;
    int glState_ = 0;                                   // 0 unknown, 1 the GL thread has a context, -1 none
    bool stopping_ = false;
    std::unordered_map<std::string, std::shared_ptr<Image>> entries_;  // by normal path, until taken
};

// The worker count of a run: clamp(hardware threads / 2 - 1, 1, 4).
int loaderWorkerCount(unsigned hardwareThreads);

}  // namespace vexa::gl
