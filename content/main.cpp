// vexa-content <data folder>: writes the demo content pack into <data>/TheVexa/assets.
#include "pack.h"

#include "platform/folder_swap.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// Puts the fresh pack in the target's place and removes the old one.
void swapIn(const std::filesystem::path& fresh, const std::filesystem::path& target) {
    if (!std::filesystem::exists(target)) {
        std::filesystem::rename(fresh, target);
        return;
    }
    const int error = vexa::swapFolders(fresh, target);
    if (error != 0) {
        throw std::runtime_error("cannot put " + fresh.string() + " in place of " + target.string() + ": " +
                                 std::strerror(error));
    }
    std::filesystem::remove_all(fresh);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexa-content <data folder>\n");
        return 2;
    }
    // The pack is made anew beside the old one, then put in its place in one step: nothing of an
    // older run survives into this one, and a game or test reading the old pack while a build
    // runs never opens a half-written file.
    const std::filesystem::path target = argv[1];
    const std::filesystem::path fresh = target.string() + ".new";
    content::Pack pack;
    pack.data = fresh;
    pack.assets = pack.data / "TheVexa" / "assets";
    try {
        std::filesystem::remove_all(fresh);
        std::filesystem::create_directories(fresh);
        content::writeLanguages(pack);
        content::writeFontAtlas(pack);
        content::writeFontMetrics(pack);
        content::writeMovesPages(pack);
        content::writeTextures(pack);
        content::writeModelTextures(pack);
        content::writeSharedFiles(pack);
        content::writeInputDefaults(pack);
        content::writeVideos(pack);
        content::writeSounds(pack);
        content::writeModels(pack);
        content::writeBrokenModels(pack);
        content::writeOverlayModels(pack);
        content::writeStages(pack);
        content::writeEnemyArena(pack);
        content::writeHeroArena(pack);
        content::writeAutoplayStages(pack);
        content::writeStageScene(pack);
        content::writeScriptStages(pack);
        content::writeDiscoAndSiteStages(pack);
        content::writeStage1bYard(pack);
        content::writeStoryStages(pack);
        content::writeStageEffects(pack);
        content::writeEffectModels(pack);
        content::writePickups(pack);
        content::writeCharacters(pack);
        content::writeBossLook(pack);
        content::writeGunners(pack);
        content::writePlayroomCast(pack);
        content::writeMenuModels(pack);
        content::writeFrontendPictures(pack);
        content::writeFrontendTexts(pack);
        content::writeStoryMap(pack);
        content::writeIntroPack(pack);
        content::writeMenuPictures(pack);
        content::writeMenuTexts(pack);
        content::writeHudPack(pack);
        content::writeHintsPack(pack);
        content::writeSelectionPack(pack);
        swapIn(fresh, target);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexa-content: %s\n", e.what());
        return 1;
    }
    return 0;
}
