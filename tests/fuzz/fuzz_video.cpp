// The intro video: opened by the video player (the .mp4 road, or the MPEG-1 one for .mpg) and
// its first frames decoded and converted.
#include "fuzz_input.h"

#include "io/video/video_player.h"

#ifndef VEXA_FUZZ_VIDEO_FILE
#define VEXA_FUZZ_VIDEO_FILE "video/intro.mpg"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::VideoPlayer player;
    if (player.open(vexa::fuzz::writeInput(data, size, VEXA_FUZZ_VIDEO_FILE))) {
        for (int frame = 0; frame < 8 && !player.finished(); ++frame) {
            player.advance(1.0 / 30.0);
        }
    }
    return 0;
}
