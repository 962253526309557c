// The pieces the stage writers share: the description's floors, walls, street checkpoints, look,
// sun and enemy entries; the effects library every playable stage carries; and the scene's
// painted surfaces and rows of boxes.
#pragma once

#include "pack.h"
#include "scene_writer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace content {

using Boxes = std::vector<std::array<float, 6>>;  // centre and half size of each box

nlohmann::json groundQuad(double x0, double z0, double x1, double z1);
nlohmann::json floorEntry(double x0, double z0, double x1, double z1, double y, int id);
// A wall from 1 m below the floor: the walls are met at the pelvis lowered by half a metre, and a
// hero lying after a knock-down must still be stopped by them.
nlohmann::json wallEntry(double ax, double az, double bx, double bz, double height);
// A stretch of street from x0 to x1, 12 m wide, walled on both sides.
nlohmann::json streetCheckpoint(double x0, double x1, double height);
// A street checkpoint's path and view moved along z by dz (its walls and floors are the hall's).
nlohmann::json shiftedZ(nlohmann::json checkpoint, double dz);
// Walls and floor of a whole hall from x0 to x1, 12 m wide about z, closed at both ends: every
// checkpoint keeps its fighters inside it.
nlohmann::json withinHall(nlohmann::json checkpoint, double x0, double x1, double z, double height);
// What every stage's frame needs: the projection, the clear colour, the ambient colour (used at
// light detail 0), the fog and the effects library.
nlohmann::json withLook(nlohmann::json stage, const nlohmann::json& clear, const nlohmann::json& fogColour);
nlohmann::json cameraKey(double x0, double x1);
// The evening sun; it shines from the stage's start.
nlohmann::json sunLight();
// An enemy of the stage's type index at (x, 0, z), facing the heroes who come from -x.
nlohmann::json enemyAt(int type, double x, double z, int life);
// The hit flashes, the swing trails, the dust, the props' smoke and the stage's sparks on the
// soft particle dot: the "gfx" section of every playable stage.
nlohmann::json stageEffectsLibrary();

// A picture of a base colour with a pattern: 0 noise, 1 bricks, 2 planks, 3 stripes, 4 lane marks.
Image surface(int w, int h, double r, double g, double b, int pattern, uint32_t seed);
// Boxes side by side along x from x0 to x1, each `step` wide, so that their pictures repeat.
Boxes tiles(float x0, float x1, float step, float y, float z, float halfY, float halfZ);

// A breakable prop's motion: its hit range (frames 0..8) shakes it about y, its break range
// (10..40) tips it over about x by breakTilt and sinks it by sink from its place at.
void breakMotion(SceneWriter& s, int node, float breakTilt, float sink, const std::array<float, 3>& at);

}  // namespace content
