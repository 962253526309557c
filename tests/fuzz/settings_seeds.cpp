// Writes the settings fuzz target's seeds into the folder given: the file the game saves with its
// defaults, one with other values and an extra key, and a cut-off copy.
#include "seed_files.h"

#include "core/settings/settings.h"

int main(int argc, char** argv) {
    const auto found = vexa::fuzz::seedFolder(argc, argv);
    if (!found) {
        return 2;
    }
    const std::filesystem::path& folder = *found;
    const auto write = vexa::fuzz::writeSeed;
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
