// FFmpeg's functions that the video source calls, looked up in its libraries when the first
// video opens: a start that plays no video (a test state, a menu run) never loads the decoder
// and the eighty-odd libraries it needs, which took about a quarter of the start's time and
// 15 MB of its peak memory, and whose symbols every later lookup (the GL driver's) walked.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace vexa {

struct FfmpegLibrary {
    // libavutil
    decltype(&::av_log_set_level) av_log_set_level = nullptr;
    decltype(&::av_dict_set_int) av_dict_set_int = nullptr;
    decltype(&::av_dict_free) av_dict_free = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;
    decltype(&::av_frame_unref) av_frame_unref = nullptr;
    decltype(&::av_frame_move_ref) av_frame_move_ref = nullptr;
    // libavcodec
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_unref) av_packet_unref = nullptr;
    // libavformat
    decltype(&::av_find_input_format) av_find_input_format = nullptr;
    decltype(&::avformat_open_input) avformat_open_input = nullptr;
    decltype(&::avformat_find_stream_info) avformat_find_stream_info = nullptr;
    decltype(&::avformat_close_input) avformat_close_input = nullptr;
    decltype(&::av_find_best_stream) av_find_best_stream = nullptr;
    decltype(&::av_read_frame) av_read_frame = nullptr;
    // libswscale
    decltype(&::sws_getCachedContext) sws_getCachedContext = nullptr;
    decltype(&::sws_freeContext) sws_freeContext = nullptr;
    decltype(&::sws_scale) sws_scale = nullptr;
};

// The functions, loaded by the first call (from any thread); null when a library or one of the
// functions is missing, which is logged once, and no video then opens.
const FfmpegLibrary* ffmpeg();

}  // namespace vexa
