// Level: one stage of the story built whole, along x over its checkpoints' stretches, 12 m wide
// about z 0: its scene model (the ground, the back wall, the front edge, the end walls, the
// setting's own pieces and the props with their hit and break motions, written by SceneWriter)
// and its description (checkpoints closed at both ends with their enemies and props, the camera
// path, the lights, the weapons, the music), kept together so that each prop's node and entry
// agree.
#pragma once

#include "scene_writer.h"
#include "stage_parts.h"

#include <string>
#include <vector>

namespace content {

// The pictures of a level's shell and the height of its back wall.
struct Shell {
    const char* ground;
    const char* back;
    const char* edge;
    float backHeight;
    float edgeHeight;
};

class Level {
public:
    using json = nlohmann::json;

    // edges: the checkpoints' ends along x, from the start of the first to the end of the last.
    Level(std::string id, std::vector<double> edges);

    void shell(const Shell& look);
    // A piece of the setting, only to look at (or walled by the caller).
    void decor(const Piece& piece) { scene.piece(piece); }
    // A box the fighters cannot walk through, with a top to stand on: its node and its prop.
    void block(const char* mesh, const char* texture, std::array<float, 3> at, std::array<float, 3> half);
    // A box that breaks after life points of blows and drops result (-1 draws at random).
    void breakable(const char* mesh, const char* texture, std::array<float, 3> at, std::array<float, 3> half,
                   int life, int result, int soundType = 0);
    void enemies(int checkpoint, json list) { checkpoints_[size_t(checkpoint)]["enemies"] = std::move(list); }
    void weapon(int type, double x, double z);
    void light(json light) { lights_.push_back(std::move(light)); }

    size_t checkpointCount() const { return checkpoints_.size(); }
    json& checkpoint(int index) { return checkpoints_[size_t(index)]; }

    // The description with the enemy types, the music and the look; keys of more are added last.
    json description(const std::vector<std::string>& enemyTypes, const char* music, const json& clear,
                     const json& fog, const json& more) const;
    // Writes models/stages/<id>.glb.
    void saveScene(const Pack& pack);

    SceneWriter scene;

private:
    int checkpointAt(double x) const;
    void addProp(json prop, double x);

    std::string id_;
    std::vector<double> edges_;
    json checkpoints_ = json::array();
    json props_ = json::array();
    json weapons_ = json::array();
    json lights_ = json::array();
};

// The evening sky's dome over the level, centred at x.
nlohmann::json skyDome(double x);
// The moon: a dim blue light from above, for the night stages.
nlohmann::json moonLight();
// A point light of the given colour and reach, lit from the start.
nlohmann::json pointLight(std::array<double, 3> at, std::array<double, 3> colour, double range);

}  // namespace content
