// The overlay's "x" models: the same model in the asset folder and in the overlay folder, the
// overlay's with a node moved and one renamed and a texture of the overlay's own, so that the
// 2001 model beside an overlay model can be shown for real.
#include "gltf_writer.h"
#include "model_shapes.h"
#include "pack.h"

namespace content {

namespace {

using nlohmann::json;

struct SignNode {
    const char* name;
    std::array<float, 3> translation;  // from the root, glTF frame
    std::array<float, 3> half;         // its box, centred on the node
};

// A root with two children, each a box; the root carries the board.
std::vector<uint8_t> signModel(const SignNode (&nodes)[3], const std::string& texture) {
    GltfWriter w;
    const int material = w.add("materials", {{"name", "sign"},
                                             {"extras", {{"renderState", "KOVR_1LT"}, {"textures", {texture}}}}});
    for (const SignNode& n : nodes) {
        MeshData box;
        box.addBox({0, 0, 0}, n.half);
        w.add("meshes", {{"name", n.name}, {"primitives", {box.primitive(w, material)}}});
    }
    w.add("nodes", {{"name", nodes[0].name}, {"mesh", 0}, {"translation", nodes[0].translation}, {"children", {1, 2}}});
    w.add("nodes", {{"name", nodes[1].name}, {"mesh", 1}, {"translation", nodes[1].translation}});
    w.add("nodes", {{"name", nodes[2].name}, {"mesh", 2}, {"translation", nodes[2].translation}});
    w.add("scenes", {{"nodes", {0}}});
    return w.glb();
}

}  // namespace

void writeOverlayModels(const Pack& pack) {
    const std::filesystem::path overlay = pack.data / "TheVexa" / "overlay";
    // The asset folder's own version: the 2001 model.
    const SignNode base[3] = {{"sign", {0, 1, 0}, {0.5f, 0.3f, 0.05f}},
                              {"ARM", {0.6f, 0, 0}, {0.1f, 0.05f, 0.05f}},
                              {"post", {0, -0.5f, 0}, {0.05f, 0.5f, 0.05f}}};
    // The overlay's: the board where it was, the arm moved, the post renamed.
    const SignNode newer[3] = {{"sign", {0, 1, 0}, {0.55f, 0.3f, 0.05f}},
                               {"Arm", {0.8f, 0.1f, 0}, {0.1f, 0.05f, 0.05f}},
                               {"pole", {0, -0.5f, 0}, {0.05f, 0.5f, 0.05f}}};
    const auto baseBytes = signModel(base, "stone.png");
    writeBytes(pack.asset("models/x/sign.glb"), baseBytes.data(), baseBytes.size());
    const auto newerBytes = signModel(newer, "sign_new.png");
    writeBytes(overlay / "models" / "x" / "sign.glb", newerBytes.data(), newerBytes.size());

    // Only in the asset folder: an "x" model the overlay leaves alone.
    const SignNode plain[3] = {{"flag", {0, 0, 0}, {0.3f, 0.2f, 0.02f}},
                               {"pin", {0, 0.3f, 0}, {0.02f, 0.1f, 0.02f}},
                               {"knot", {0, -0.3f, 0}, {0.02f, 0.02f, 0.02f}}};
    const auto plainBytes = signModel(plain, "stone.png");
    writeBytes(pack.asset("models/x/flag.glb"), plainBytes.data(), plainBytes.size());

    // The overlay's own texture: a loose file of its textures folder.
    Image picture;
    picture.width = 16;
    picture.height = 16;
    picture.channels = 4;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const bool light = ((x / 4) + (y / 4)) % 2 == 0;
            const uint8_t rgba[4] = {uint8_t(light ? 240 : 30), uint8_t(light ? 200 : 60), 40, 255};
            picture.pixels.insert(picture.pixels.end(), rgba, rgba + 4);
        }
    }
    writePng(overlay / "textures" / "sign_new.png", picture);
}

}  // namespace content
