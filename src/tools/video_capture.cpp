#include "tools/video_capture.h"

namespace vexa {

std::unique_ptr<VideoCapture> VideoCapture::create() {
    return nullptr;
}

VideoCapture::~VideoCapture() = default;

void VideoCapture::keepWindowSize(Window&) {}

bool VideoCapture::grabFrame(int, int) {
    ++frameCount_;
    return true;
}

void VideoCapture::writeSound(Audio&) {}

}  // namespace vexa
