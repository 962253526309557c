// The story map models/x/map.glb: the city the heroes win back chapter by chapter, seen from
// above by the story screen. Each chapter's district has its houses, greenery, roads, pavements
// and an arrow standing over it; a river of nine water pieces and four see-through ground
// floors lie under everything. Every node carries its own mesh.
#include "gltf_writer.h"
#include "model_shapes.h"
#include "pack.h"

#include <array>
#include <cmath>
#include <string>

namespace content {
namespace {

using nlohmann::json;

// The district centres along the camera's path, chapter 0 to 5 (x, z).
constexpr std::array<std::array<float, 2>, 6> districts = {{
    {480, 660}, {620, 250}, {320, -80}, {-40, -150}, {-350, -450}, {-640, -720}}};

struct MapWriter {
    GltfWriter w;
    json rootChildren = json::array();
    int houseMaterial = 0, greenMaterial = 0, roadMaterial = 0, pavementMaterial = 0, concreteMaterial = 0,
        otherMaterial = 0, arrowMaterial = 0, waterMaterial = 0, floorMaterial = 0;

    int material(const std::string& name, const json& diffuse, const char* texture, const char* state) {
        json extras = {{"renderState", state}, {"d3dMaterial", {{"diffuse", diffuse}, {"power", 15}}}};
        if (texture != nullptr) {
            extras["textures"] = {texture};
        }
        return w.add("materials", {{"name", name}, {"extras", extras}});
    }

    void node(const std::string& name, const MeshData& mesh, int mat) {
        const int m = w.add("meshes", {{"name", name}, {"primitives", {mesh.primitive(w, mat)}}});
        rootChildren.push_back(w.add("nodes", {{"name", name}, {"mesh", m}}));
    }
};

std::string numbered(const char* stem, int n) {
    return stem + std::to_string(n);
}

// Houses around a district centre: a ring of blocks of several heights.
MeshData houses(float cx, float cz, Random& random) {
    MeshData mesh;
    for (int i = 0; i < 9; ++i) {
        const float gx = float(i % 3 - 1) * 70.0f + (random.unit() - 0.5f) * 14.0f;
        const float gz = float(i / 3 - 1) * 70.0f + (random.unit() - 0.5f) * 14.0f;
        if (i == 4) {
            continue;  // the crossing in the middle stays open
        }
        const float halfW = 16.0f + 10.0f * random.unit();
        const float halfD = 16.0f + 10.0f * random.unit();
        const float height = 25.0f + 65.0f * random.unit();
        mesh.addBox({cx + gx, height / 2.0f, cz + gz}, {halfW, height / 2.0f, halfD});
    }
    return mesh;
}

// Trees: green crowns on the district's edge.
MeshData greenery(float cx, float cz, Random& random) {
    MeshData mesh;
    for (int i = 0; i < 10; ++i) {
        const float angle = float(i) * 0.628f;
        const float x = cx + 115.0f * std::cos(angle) + (random.unit() - 0.5f) * 10.0f;
        const float z = cz + 115.0f * std::sin(angle) + (random.unit() - 0.5f) * 10.0f;
        mesh.addBox({x, 12.0f, z}, {9.0f, 12.0f, 9.0f});
    }
    return mesh;
}

// A crossing of two roads through the centre, and the pavements beside them.
MeshData roads(float cx, float cz) {
    MeshData mesh;
    mesh.addBox({cx, 0.5f, cz}, {130.0f, 0.5f, 12.0f});
    mesh.addBox({cx, 0.5f, cz}, {12.0f, 0.5f, 130.0f});
    return mesh;
}

MeshData pavements(float cx, float cz) {
    MeshData mesh;
    for (const float side : {-17.0f, 17.0f}) {
        mesh.addBox({cx, 1.0f, cz + side}, {130.0f, 1.0f, 5.0f});
        mesh.addBox({cx + side, 1.0f, cz}, {5.0f, 1.0f, 130.0f});
    }
    return mesh;
}

// An arrow standing over the district, pointing down at it.
MeshData arrow(float cx, float cz) {
    MeshData mesh;
    mesh.addBox({cx, 150.0f, cz}, {5.0f, 25.0f, 5.0f});
    for (int step = 0; step < 4; ++step) {
        const float half = 22.0f - 5.5f * float(step);
        mesh.addBox({cx, 120.0f - 6.0f * float(step), cz}, {half, 3.0f, half});
    }
    return mesh;
}

}  // namespace

void writeStoryMap(const Pack& pack) {
    MapWriter map;
    map.houseMaterial = map.material("houses", {0.9, 0.85, 0.8, 1}, "map_facade", "KOVR_1LT");
    map.greenMaterial = map.material("greenery", {0.25, 0.7, 0.25, 1}, nullptr, "KOVR_1L");
    map.roadMaterial = map.material("roads", {0.8, 0.8, 0.8, 1}, "map_road", "KOVR_1LT");
    map.pavementMaterial = map.material("pavements", {0.9, 0.9, 0.9, 1}, "map_pavement", "KOVR_1LT");
    map.concreteMaterial = map.material("concrete", {0.7, 0.7, 0.72, 1}, nullptr, "KOVR_1L");
    map.otherMaterial = map.material("cranes", {0.95, 0.7, 0.1, 1}, nullptr, "KOVR_1L");
    map.arrowMaterial = map.material("arrows", {0.8, 0.1, 0.1, 1}, nullptr, "KOVR_1L");
    map.waterMaterial = map.material("water", {1, 1, 1, 1}, "water01", "KOVR_1LT");
    map.floorMaterial = map.material("floor", {1, 1, 1, 1}, "map_ground", "KOVR_1LT");

    Random random;
    random.state = 2024;
    for (int c = 0; c < 6; ++c) {
        const int n = c + 1;
        const float cx = districts[size_t(c)][0];
        const float cz = districts[size_t(c)][1];
        map.node(numbered("case0", n), houses(cx, cz, random), map.houseMaterial);
        if (n != 3 && n != 4) {
            map.node(numbered("veget0", n), greenery(cx, cz, random), map.greenMaterial);
        }
        map.node(numbered("strade0", n), roads(cx, cz), map.roadMaterial);
        map.node(numbered("marciap0", n), pavements(cx, cz), map.pavementMaterial);
        if (n == 4) {
            MeshData slab;
            slab.addBox({cx + 90.0f, 2.0f, cz - 90.0f}, {40.0f, 2.0f, 30.0f});
            map.node("cemento04", slab, map.concreteMaterial);
        }
        if (n == 1 || n == 4) {
            MeshData crane;  // a harbour crane, a workshop chimney
            crane.addBox({cx - 95.0f, 60.0f, cz + 95.0f}, {4.0f, 60.0f, 4.0f});
            crane.addBox({cx - 75.0f, 118.0f, cz + 95.0f}, {30.0f, 3.0f, 3.0f});
            map.node(numbered("varie0", n), crane, map.otherMaterial);
        }
        map.node(numbered("frecce0", n), arrow(cx, cz), map.arrowMaterial);
    }
    // The river: nine pieces running from the docks past the old town to the far end.
    for (int i = 0; i < 9; ++i) {
        const float t = float(i) / 8.0f;
        MeshData water;
        water.addBox({760.0f - 1500.0f * t, -0.5f, 520.0f - 1350.0f * t + 150.0f}, {95.0f, 0.5f, 95.0f});
        map.node(numbered("Tacqua0", i + 1), water, map.waterMaterial);
    }
    // Four ground floors, one per quarter of the city, reaching 2 km out: the story camera sees
    // past 900 m at its glide's ends, most of all in a wide window. The texture repeats at the
    // size one 900 m quarter gave it.
    constexpr float kQuarter = 1000.0f;  // half a quarter's side
    constexpr float kTile = 450.0f;      // half the ground a texture repeat covers
    for (int q = 0; q < 4; ++q) {
        MeshData floor;
        const float x = q % 2 == 0 ? kQuarter : -kQuarter;
        const float z = q / 2 == 0 ? kQuarter : -kQuarter;
        floor.addBox({x, -2.0f, z}, {kQuarter, 1.0f, kQuarter});
        for (float& uv : floor.uvs) {
            uv *= kQuarter / kTile;
        }
        map.node(numbered("piano0", q + 1), floor, map.floorMaterial);
    }
    const int root = map.w.add("nodes", {{"name", "map"}, {"children", map.rootChildren}});
    map.w.add("scenes", {{"nodes", {root}}});
    const auto bytes = map.w.glb();
    writeBytes(pack.asset("models/x/map.glb"), bytes.data(), bytes.size());
}

}  // namespace content
