// Writes the settings fuzz target's seeds into the folder given: the file the game saves with its
// defaults, one with other values and an extra key, and a cut-off copy.
#include "core/settings/settings.h"

#include <fstream>
#include <string>

namespace {

void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    vexa::Settings settings;
    write(folder / "default.json", settings.toJson());
    settings.difficulty = 3;
    settings.brightness = 0.25f;
    settings.fullscreen = true;
    settings.fullscreenWidth = 1920;
    settings.language = "it";
    settings.extra["modOption"] = {1, "two", nullptr};
    const std::string changed = settings.toJson();
    write(folder / "changed.json", changed);
    write(folder / "cut.json", changed.substr(0, changed.size() / 2));
    return 0;
}
