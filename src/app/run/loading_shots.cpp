#include "app/run/loading_shots.h"

#include <fmt/format.h>

#include <cstdlib>

namespace vexa {
namespace {

constexpr float kPromptMark = 2.0f;   // prompt marks: 2 + seconds into the prompt
constexpr float kPageMark = 1000.0f;  // page marks: 1000 + seconds into the custom page

// One item of the mark list: "prompt<s>", "page<s>" or a progress; numbers read like atof.
float markOf(const std::string& item) {
    // "prompt1.5" becomes 3.5 and "page2" becomes 1002. A bare "prompt" becomes 2, since atof
    // reads missing digits as 0.
    if (item.size() >= 6 && item.compare(0, 6, "prompt") == 0) {
        return kPromptMark + static_cast<float>(std::atof(item.c_str() + 6));
    }
    if (item.size() >= 4 && item.compare(0, 4, "page") == 0) {
        return kPageMark + static_cast<float>(std::atof(item.c_str() + 4));
    }
    return static_cast<float>(std::atof(item.c_str()));
}

}  // namespace

LoadingShots::LoadingShots() : LoadingShots(std::getenv("VEXA_LOADING_SHOT")) {}

LoadingShots::LoadingShots(const char* text) {
    if (text == nullptr) {
        return;
    }
    value = text;
    // Splitting at the last "@" lets the path itself contain one.
    const size_t at = value->rfind('@');
    if (at == std::string::npos) {
        basePath = *value;
        marks = {0.5f};
        return;
    }
    basePath = value->substr(0, at);
    const std::string list = value->substr(at + 1);
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        marks.push_back(markOf(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
}

std::filesystem::path LoadingShots::nameFor(float progress, float promptSeconds, float pageSeconds) const {
    if (!value || shotsTaken >= marks.size()) {
        return {};
    }
    const float mark = marks[shotsTaken];
    bool due = false;
    // The higher range goes first, because a page mark would also pass the prompt test. A hidden
    // phase's -1 stays below even a wait of 0.
    if (mark >= kPageMark) {
        due = pageSeconds >= mark - kPageMark;
    } else if (mark >= kPromptMark) {
        due = promptSeconds >= mark - kPromptMark;
    } else {
        due = progress >= mark;
    }
    if (!due) {
        return {};
    }
    if (marks.size() == 1 && value->find('@') == std::string::npos) {
        return basePath;
    }
    const std::string name = fmt::format("{}_{}{}", basePath.stem().string(), shotsTaken, basePath.extension().string());
    return basePath.parent_path() / name;
}

}  // namespace vexa
