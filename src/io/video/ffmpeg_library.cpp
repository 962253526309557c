/*
 * Opens four FFmpeg libraries at run time and fills one table of function pointers for callers to
 * use in place of linked functions. The first request walks a list of parts, opening each library
 * and passing it to the function that looks up its symbols, and stops at the first failure. The
 * table is handed out only when every part succeeded, so a caller gets either all the functions or
 * null.
 */
#include "io/video/ffmpeg_library.h"

#include "core/base/log.h"
#include "platform/shared_library.h"

#include <mutex>
#include <string>

namespace vexa {
namespace {

// Each library by the soname of the major version the headers describe.
#define VEXA_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)

// Looks the function up under its own name; false when the library lacks it.
#define VEXA_BIND(library, table, name) \
    (((table).name = reinterpret_cast<decltype((table).name)>((library).symbol(#name))) != nullptr)

// The chain stops at the first missing symbol and leaves the later pointers null, so a false
// result means the table must not be used.
bool bindFfmpegUtil(const SharedLibrary& l, FfmpegLibrary& t) {
    return VEXA_BIND(l, t, av_log_set_level) && VEXA_BIND(l, t, av_dict_set_int) && VEXA_BIND(l, t, av_dict_free) &&
           VEXA_BIND(l, t, av_frame_alloc) && VEXA_BIND(l, t, av_frame_free) && VEXA_BIND(l, t, av_frame_unref) &&
           VEXA_BIND(l, t, av_frame_move_ref);
}

bool bindFfmpegCodec(const SharedLibrary& l, FfmpegLibrary& t) {
    return VEXA_BIND(l, t, avcodec_alloc_context3) && VEXA_BIND(l, t, avcodec_free_context) &&
           VEXA_BIND(l, t, avcodec_parameters_to_context) && VEXA_BIND(l, t, avcodec_open2) &&
           VEXA_BIND(l, t, avcodec_send_packet) && VEXA_BIND(l, t, avcodec_receive_frame) &&
           VEXA_BIND(l, t, av_packet_alloc) && VEXA_BIND(l, t, av_packet_free) && VEXA_BIND(l, t, av_packet_unref);
}

bool bindFfmpegFormat(const SharedLibrary& l, FfmpegLibrary& t) {
    return VEXA_BIND(l, t, av_find_input_format) && VEXA_BIND(l, t, avformat_open_input) &&
           VEXA_BIND(l, t, avformat_find_stream_info) && VEXA_BIND(l, t, avformat_close_input) &&
           VEXA_BIND(l, t, av_find_best_stream) && VEXA_BIND(l, t, av_read_frame);
}

bool bindFfmpegScale(const SharedLibrary& l, FfmpegLibrary& t) {
    return VEXA_BIND(l, t, sws_getCachedContext) && VEXA_BIND(l, t, sws_freeContext) && VEXA_BIND(l, t, sws_scale);
}

#undef VEXA_BIND

struct FfmpegPart {
    const char* soname;
    bool (*bind)(const SharedLibrary&, FfmpegLibrary&);
};

// The names come from the headers' major versions: a major of 60 makes the codec entry
// "libavcodec.so.60". This matters because callers read FFmpeg's structs directly, and their
// layout may differ between major versions.
const FfmpegPart kFfmpegParts[] = {
    {VEXA_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), bindFfmpegUtil},
    {VEXA_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), bindFfmpegCodec},
    {VEXA_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), bindFfmpegFormat},
    {VEXA_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR), bindFfmpegScale},
};

#undef VEXA_SONAME

bool loadFfmpeg(FfmpegLibrary& table) {
    for (const FfmpegPart& part : kFfmpegParts) {
        SharedLibrary library;
        std::string error;
        if (!library.open(part.soname, error)) {
            logWarn("video: FFmpeg not loaded ({})", error);
            return false;
        }
        if (!part.bind(library, table)) {
            logWarn("video: FFmpeg not loaded ({} lacks a function)", part.soname);
            return false;
        }
    }
    return true;
}

}  // namespace

const FfmpegLibrary* ffmpeg() {
    static FfmpegLibrary table;
    static bool loaded = false;
    static std::once_flag once;
    // Threads that arrive during the first load wait for it, so loaded and table are read only
    // once written. A load that returned false also counts as done and isn't tried again.
    std::call_once(once, [] { loaded = loadFfmpeg(table); });
    return loaded ? &table : nullptr;
}

}  // namespace vexa
