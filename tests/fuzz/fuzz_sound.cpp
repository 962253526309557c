// A sound or music file (WAV, FLAC, MP3) decoded whole, as the sound cache and the music do.
#include "fuzz_input.h"

#include "io/audio/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)vexa::decodeSoundFile(vexa::fuzz::writeInput(data, size, "audio/sfx/input.wav").string());
    return 0;
}
