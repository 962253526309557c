// The run's background loader: its GL thread gets a context shared with the window's (with a
// hidden window of its own where the window system needs one), and a worker per spare core pair.
#pragma once

#include "core/window/window.h"
#include "gl/loader.h"

#include <memory>

namespace vexa::gl {

class RunLoader {
public:
    // Null when VEXA_LOADER_OFF is set. Without a shared context the loader is made all the same
    // and the main thread makes its textures (logged). Call with the window's context current.
    static std::unique_ptr<RunLoader> start(Window& window, unsigned hardwareThreads);
    // Stops the loader, then deletes its context.
    ~RunLoader();
    RunLoader(const RunLoader&) = delete;
    RunLoader& operator=(const RunLoader&) = delete;

    Loader* loader() { return loader_.get(); }
    bool hasContext() const { return bool(context_); }
    int workers() const { return workers_; }
    // Joins the loader's threads; the context stays until destruction.
    void stop();

private:
    explicit RunLoader(Window& window) : window_(&window) {}

    Window* window_;                  // made the context; deletes it
    SharedContext context_;           // the GL thread's context, empty when none could be made
    int workers_ = 0;
    std::unique_ptr<Loader> loader_;
};

}  // namespace vexa::gl
