/*
 * Hands out shared ownership of one decoded copy per path, so clear() frees no sound that a holder
 * still uses.
 */
#include "io/audio/pcm_cache.h"

namespace vexa {

std::shared_ptr<const Pcm> PcmCache::get(const std::string& path) {
    const auto found = entries_.find(path);
    if (found != entries_.end()) {
        return found->second;
    }
    std::shared_ptr<const Pcm> pcm = decodeSoundFile(path);
    if (pcm) {
        entries_.emplace(path, pcm);
    }
    return pcm;
}

}  // namespace vexa
