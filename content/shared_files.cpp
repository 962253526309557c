// SHARED.txt in the data folder: files of the pack stored only once. It holds a plain line, one
// written with a Windows line end, backslashes and capitals, and a path listed twice (the later
// line wins).
#include "pack.h"

namespace content {

void writeSharedFiles(const Pack& pack) {
    const std::string text =
        "# Files stored once: the listed path, a TAB, the file that holds its content.\n"
        "TheVexa/assets/textures/original/stone_copy.png\tTheVexa/assets/textures/original/stone.png\n"
        "TheVexa\\Assets\\Textures\\Original\\Stone_Twin.png\tTheVexa/assets/textures/original/stone.png\r\n"
        "TheVexa/assets/textures/original/rgb_copy.png\tTheVexa/assets/textures/original/grey.png\n"
        "\n"
        "TheVexa/assets/textures/original/rgb_copy.png\tTheVexa/assets/textures/original/rgb.png\n";
    writeText(pack.data / "SHARED.txt", text);
}

}  // namespace content
