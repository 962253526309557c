// Decoded sounds kept by path, so that playing a loaded sound again costs no decode.
#pragma once

#include "io/audio/sound_file.h"

#include <map>
#include <memory>
#include <string>

namespace vexa {

class PcmCache {
public:
    // The decoded file, decoded now on the first request; null when it cannot be decoded
    // (a failure is not kept: a later request tries again).
    std::shared_ptr<const Pcm> get(const std::string& path);
    void clear() { entries_.clear(); }

private:
    std::map<std::string, std::shared_ptr<const Pcm>> entries_;  // by the opened path
};

}  // namespace vexa
