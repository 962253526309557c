// vexa-content <data folder>: writes the demo content pack into <data>/TheVexa/assets.
#include "pack.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vexa-content <data folder>\n");
        return 2;
    }
    content::Pack pack;
    pack.data = argv[1];
    pack.assets = pack.data / "TheVexa" / "assets";
    try {
        // The pack is made anew: nothing of an older run survives into this one.
        std::filesystem::remove_all(pack.data / "TheVexa");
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
        content::writeStageEffects(pack);
        content::writeEffectModels(pack);
        content::writePickups(pack);
        content::writeCharacters(pack);
        content::writeBossLook(pack);
        content::writeGunners(pack);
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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexa-content: %s\n", e.what());
        return 1;
    }
    return 0;
}
