/*
 * Ties a Loader to a window: start creates a shared context and hands it to the loader's GL
 * thread, and stop joins the threads before the destructor deletes that context.
 */
#include "gl/run_loader.h"

#include "core/base/log.h"

#include <cstdlib>

namespace vexa::gl {

std::unique_ptr<RunLoader> RunLoader::start(Window& window, unsigned hardwareThreads) {
    // The variable's presence is enough, even with an empty value; callers then get null.
    if (std::getenv("VEXA_LOADER_OFF")) {
        return nullptr;
    }
    std::unique_ptr<RunLoader> run(new RunLoader(window));
    run->context_ = window.createSharedContext();
    if (!run->context_) {
        logWarn("loader: no GL context of its own ({}): the main thread makes its textures", SDL_GetError());
    }
    run->workers_ = loaderWorkerCount(hardwareThreads);
    // Copied into both callbacks, so the GL thread does not read this object's members.
    const SharedContext shared = run->context_;
    run->loader_ = std::make_unique<Loader>([shared] { return shared.context && shared.makeCurrent(); },
                                            [shared] { shared.release(); }, run->workers_);
    logInfo("loader: {} workers{}", run->workers_, run->context_ ? " and a GL context of its own" : "");
    return run;
}

void RunLoader::stop() {
    if (loader_) {
        // Leftover textures are deleted here, so the calling thread needs a current context.
        loader_.reset();
        logDebug("loader: threads joined");
    }
}

RunLoader::~RunLoader() {
    stop();
    if (context_) {
        window_->destroySharedContext(context_);
        logDebug("loader: GL context deleted");
    }
}

}  // namespace vexa::gl
