// The story's later stages: stage4, a workshops' yard by day; stage5, the tower's car park;
// stage5b, the tower's roof at night over the city; stage6, the docks by night between stacked
// containers and the water; and the scenes of their own that the scripted stage4c (a road
// through the works, the bulldozer's) and stage6b (the square before the tower, Mr Drug's) are
// played on.
#include "level_kit.h"
#include "story_stages.h"

namespace content {

namespace {

using nlohmann::json;

// Lays out stage4 and shows the pattern the playable stages share: fill a local Level with
// scenery, props, weapons, lights and enemies, save its scene, then write the stage's JSON from
// the same Level. The description is taken last, after every placement call has run, so a new
// placement belongs above saveScene.
void yard(const Pack& pack) {
    // The x values bound the stretches of the stage: four bounds make three stretches, numbered
    // from 0, and the first argument of enemies picks one. Group 1 stands at x 22 and 24, inside
    // 14 to 28. If a bound moves, move the enemies of the stretches beside it too.
    Level level("stage4", {0, 14, 28, 42});
    level.shell({"works_gravel", "works_brick", "works_fence", 6.0f, 1.0f});
    // Decor boxes are a centre followed by half sizes, relative to the decor's own position. A
    // door centred at y 1.8 with half height 1.8 runs from 0 to 3.6, so it meets the ground.
    // Changing one of the two numbers alone lifts or sinks it.
    level.decor({"shed_doors", {0, 0, -6.45f}, {{9, 1.8f, 0, 2.0f, 1.8f, 0.06f}, {30, 1.8f, 0, 2.0f, 1.8f, 0.06f}},
                 "works_door", "KOVR_1LT"});
    // Half height 0.15 with centres at 0.15, 0.45 and 0.75 stacks three tyres without gaps, from 0
    // to 0.9. The fourth lies beside them, 0.1 clear in x, since 1.0 - 0.45 = 0.55.
    level.decor({"tyres", {4, 0, -5.4f}, {{0, 0.15f, 0, 0.45f, 0.15f, 0.45f}, {0, 0.45f, 0, 0.45f, 0.15f, 0.45f},
                                         {0, 0.75f, 0, 0.45f, 0.15f, 0.45f}, {1.0f, 0.15f, 0.2f, 0.45f, 0.15f, 0.45f}},
                 "works_tyre", "KOVR_1LT"});
    // The upper box starts where the lower one ends: 0.4 + 0.4 = 0.8 and 0.95 - 0.15 = 0.8.
    level.decor({"engine", {22, 0, -5.6f}, {{0, 0.4f, 0, 0.7f, 0.4f, 0.5f}, {0, 0.95f, 0, 0.4f, 0.15f, 0.3f}},
                 "works_steel", "KOVR_1LT"});
    level.block("skip", "works_skip", {16, 0, 4.4f}, {1.6f, 0.6f, 0.8f});
    level.block("bench", "works_bench", {36, 0, -4.8f}, {1.4f, 0.45f, 0.5f});
    level.breakable("drum1", "works_drum", {7, 0, 4.5f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.breakable("crate1", "works_crate", {12, 0, -4.5f}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.breakable("drum2", "works_drum", {26, 0, 4.4f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.breakable("crate2", "works_crate", {40, 0, 4.2f}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.weapon(1, 5, 2);
    level.weapon(6, 30, -2.5);
    level.light(sunLight());
    level.enemies(0, {enemyAt(0, 8, 2, 30), enemyAt(0, 10, -2, 30), enemyAt(2, 13, 0, 30)});
    level.enemies(1, {enemyAt(1, 22, 1.5, 45), enemyAt(0, 24, -2, 30)});
    level.enemies(2, {enemyAt(0, 34, 2, 30), enemyAt(0, 36, -1, 30), enemyAt(1, 39, 1, 45)});
    level.saveScene(pack);
    const json more = {{"skydome", skyDome(21.0)}};
    writeJson(pack.asset("gamedata/stages/stage4.json"),
              level.description({"thug", "brute", "gunner"}, "stage4.mp3", {0.45, 0.55, 0.7}, {0.55, 0.6, 0.68}, more));
}

void carPark(const Pack& pack) {
    // Five bounds give four stretches, so this stage needs enemy groups 0 to 3. The last stretch
    // is 12 long, the others 14.
    Level level("stage5", {0, 14, 28, 42, 54});
    level.shell({"garage_floor", "garage_wall", "garage_kerb", 3.4f, 0.2f});
    // One box serves the whole wall: centre 27 and half length 33 reach from -6 to 60, which is 6
    // past the stage's bounds at either end.
    level.decor({"wall_band", {0, 0, -6.45f}, {{27, 0.5f, 0, 33.0f, 0.5f, 0.03f}}, "garage_hazard", "KOVR_1LT"});
    level.decor({"ceiling_lights", {0, 3.3f, 0}, {{6, 0, -2, 1.0f, 0.05f, 0.15f}, {20, 0, -2, 1.0f, 0.05f, 0.15f},
                                                  {34, 0, -2, 1.0f, 0.05f, 0.15f}, {48, 0, -2, 1.0f, 0.05f, 0.15f}},
                 "garage_lamp", "KOVR_1LT"});
    // Each pillar needs a name of its own, so the names are listed here. The array's size and the
    // loop's count must change together.
    const char* pillars[4] = {"pillar1", "pillar2", "pillar3", "pillar4"};
    for (int i = 0; i < 4; ++i) {
        // Pillars stand at x 7, 21, 35 and 49. Their half height 1.7 is half the 3.4 given to the
        // shell, so a new shell height needs a new value here.
        level.block(pillars[i], "garage_pillar", {7.0f + 14.0f * float(i), 0, -5.4f}, {0.4f, 1.7f, 0.4f});
    }
    level.block("car_red", "garage_car_red", {11, 0, 4.6f}, {2.0f, 0.65f, 0.9f});
    level.block("car_white", "garage_car_white", {38, 0, 4.6f}, {2.0f, 0.65f, 0.9f});
    level.breakable("cone1", "garage_cone", {18, 0, 4.8f}, {0.25f, 0.4f, 0.25f}, 3, -1);
    level.breakable("crate1", "garage_crate", {25, 0, -4.6f}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.breakable("cone2", "garage_cone", {46, 0, 4.8f}, {0.25f, 0.4f, 0.25f}, 3, -1);
    level.weapon(2, 4, 3);
    level.weapon(7, 31, -2);
    level.light(moonLight());
    // The same x values and z -2 as the ceiling lamps above, so each visible lamp has a light. At
    // y 3.1 it hangs just below the lamp, whose underside is at 3.3 - 0.05 = 3.25. Move lamps and
    // lights together.
    for (const float x : {6.0f, 20.0f, 34.0f, 48.0f}) {
        level.light(pointLight({x, 3.1, -2}, {0.8, 1.0, 0.9}, 11.0));
    }
    // The first number of enemyAt follows the order of the names given to description, and that
    // order differs here: 1 is the gunner and 2 the brute, the reverse of stage4. Copying enemy
    // lines between stages without checking this swaps the two.
    level.enemies(0, {enemyAt(0, 9, 1.5, 30), enemyAt(1, 12, -2, 30)});
    level.enemies(1, {enemyAt(0, 22, 2, 30), enemyAt(0, 24, -1.5, 30), enemyAt(2, 26, 0, 45)});
    level.enemies(2, {enemyAt(1, 36, 1.5, 30), enemyAt(0, 39, -2, 30)});
    level.enemies(3, {enemyAt(2, 50, 0, 45), enemyAt(0, 48, 2, 30), enemyAt(0, 51, -2, 30)});
    level.saveScene(pack);
    // No skydome is asked for here, so the extra settings are an explicit empty object; a
    // default-constructed json would be null instead.
    writeJson(pack.asset("gamedata/stages/stage5.json"),
              level.description({"thug", "gunner", "brute"}, "stage5.mp3", {0.1, 0.11, 0.12}, {0.14, 0.15, 0.16},
                                json::object()));
}

void roof(const Pack& pack) {
    Level level("stage5b", {0, 12, 24, 38});
    level.shell({"roof_tar", "roof_parapet", "roof_parapet", 1.2f, 0.6f});
    Boxes towers;
    // The remainder runs 0, 1, 2, 3, 0, 1, 2, giving heights 14, 23, 32, 41, 14, 23 and 32. Towers
    // 7 wide at a spacing of 9 leave gaps of 2, and odd ones stand 4 further back, so the skyline
    // looks uneven yet comes out the same on every run.
    for (int i = 0; i < 7; ++i) {
        const float h = 14.0f + 9.0f * float((i * 5) % 4);
        towers.push_back({-6.0f + 9.0f * float(i), h * 0.5f, -30.0f - 4.0f * float(i % 2), 3.5f, h * 0.5f, 3.0f});
    }
    // Each tower's centre is at half its height, so its foot is at the decor's y. Setting that to
    // -8 puts the feet below the roof's level: the lowest tower tops out at 6, the tallest at 33.
    level.decor({"skyline", {0, -8.0f, 0}, towers, "roof_city", "KOVR_1LT"});
    level.block("stairhouse", "roof_brick", {18, 0, -4.6f}, {2.0f, 1.3f, 1.2f});
    level.block("ac_unit1", "roof_vent", {6, 0, -4.9f}, {0.8f, 0.5f, 0.6f});
    level.block("ac_unit2", "roof_vent", {31, 0, 4.8f}, {0.8f, 0.5f, 0.6f});
    // The legs run from y 0 to 2 and the tank from 2 to 4. At 0.9 + 0.06 = 0.96 the legs stay
    // within the tank's half width of 1.1.
    level.decor({"water_tank", {28, 0, -5.2f}, {{0, 3.0f, 0, 1.1f, 1.0f, 1.1f}, {-0.9f, 1.0f, -0.9f, 0.06f, 1.0f, 0.06f},
                                               {0.9f, 1.0f, -0.9f, 0.06f, 1.0f, 0.06f}, {-0.9f, 1.0f, 0.9f, 0.06f, 1.0f, 0.06f},
                                               {0.9f, 1.0f, 0.9f, 0.06f, 1.0f, 0.06f}},
                 "roof_tank", "KOVR_1LT"});
    level.decor({"antenna", {36, 0, -5.5f}, {{0, 3.5f, 0, 0.05f, 3.5f, 0.05f}, {0, 5.5f, 0, 0.6f, 0.03f, 0.03f},
                                             {0, 6.5f, 0, 0.4f, 0.03f, 0.03f}},
                 "roof_metal", "KOVR_1LT"});
    level.breakable("crate1", "roof_crate", {10, 0, 4.4f}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.breakable("drum1", "roof_drum", {22, 0, 4.5f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.weapon(0, 3, 3);
    level.weapon(5, 26, 2);
    level.light(moonLight());
    // Hangs at the stairhouse's front: its face is at z -4.6 + 1.2 = -3.4, and the light is 0.2
    // before it.
    level.light(pointLight({18, 2.4, -3.2}, {1.0, 0.8, 0.5}, 9.0));
    // The red light sits at the very tip of the antenna, whose mast is centred at 3.5 with half
    // height 3.5 and so ends at 7. It has to follow if the antenna moves.
    level.light(pointLight({36, 7.0, -5.5}, {1.0, 0.15, 0.1}, 8.0));
    level.enemies(0, {enemyAt(0, 8, 2, 30), enemyAt(0, 10, -1.5, 30)});
    level.enemies(1, {enemyAt(1, 20, 2, 45), enemyAt(2, 22, -2, 30), enemyAt(0, 23, 0.5, 30)});
    level.enemies(2, {enemyAt(1, 32, 1.5, 50), enemyAt(0, 34, -2, 30), enemyAt(1, 36, 0, 50)});
    level.saveScene(pack);
    // The doubled braces after "ambient" make it an array holding one sound object. With one pair
    // fewer it would become a plain object.
    const json more = {{"skydome", skyDome(19.0)},
                       {"sounds", {{"ambient", {{{"file", "hwind1.wav"}, {"loop", true}, {"volume", -900}, {"pan", 0}}}}}},
                       {"endStatus", "chapterEnd"}};
    writeJson(pack.asset("gamedata/stages/stage5b.json"),
              level.description({"thug", "brute", "gunner"}, "stage5b.mp3", {0.04, 0.05, 0.12}, {0.08, 0.08, 0.16}, more));
}

void docks(const Pack& pack) {
    Level level("stage6", {0, 14, 28, 42, 56});
    level.shell({"dock_planks", "dock_container_blue", "dock_kerb", 2.6f, 0.35f});
    Boxes red;
    Boxes green;
    // Nine containers, 6 long at a spacing of 7, from x -4 to 52. They alternate between two lists
    // because a decor takes a single picture: five go to red and four to green. Centre 3.9 less
    // half height 1.3 is 2.6, the shell's wall height, so they rest on the blue row.
    for (int i = 0; i < 9; ++i) {
        Boxes& row = i % 2 == 0 ? red : green;
        row.push_back({-4.0f + 7.0f * float(i), 3.9f, 0, 3.0f, 1.3f, 1.2f});
    }
    level.decor({"containers_red", {0, 0, -7.2f}, red, "dock_container_red", "KOVR_1LT"});
    // Keeps the red decor's position; a different one would break the alternating row apart.
    level.decor({"containers_green", {0, 0, -7.2f}, green, "dock_container_green", "KOVR_1LT"});
    level.decor({"water", {0, -1.2f, 0}, tiles(-8, 66, 6, 0, 16.0f, 0.05f, 9.0f), "dock_water", "KOVR_1LT"});
    Boxes bollards;
    // Nine bollards, at x 2, 9 and so on to 58. Their lower end, 0.55 - 0.22 = 0.33, lies just
    // under the shell's 0.35, so no gap shows beneath them.
    for (float x = 2.0f; x < 60.0f; x += 7.0f) {
        bollards.push_back({x, 0.55f, 0, 0.18f, 0.22f, 0.18f});
    }
    level.decor({"bollards", {0, 0, 6.75f}, bollards, "dock_iron", "KOVR_1LT"});
    // The legs reach y 10, where the beam is centred. Its half length 3.3 just covers their outer
    // sides at 3 + 0.25.
    level.decor({"crane", {30, 0, -5.5f}, {{-3, 5, 0, 0.25f, 5, 0.25f}, {3, 5, 0, 0.25f, 5, 0.25f}, {0, 10, 0, 3.3f, 0.3f, 0.4f}},
                 "dock_crane", "KOVR_1LT"});
    level.block("crate_stack", "dock_crate", {20, 0, 4.4f}, {1.0f, 0.6f, 0.7f});
    level.breakable("crate1", "dock_crate", {7, 0, -4.4f}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.breakable("barrel1", "dock_barrel", {15, 0, -4.6f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.breakable("crate2", "dock_crate", {36, 0, 4.5f}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.breakable("barrel2", "dock_barrel", {49, 0, -4.5f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.weapon(3, 4, 2.5);
    level.weapon(6, 31, -2);
    level.light(moonLight());
    for (const float x : {6.0f, 24.0f, 42.0f}) {
        level.light(pointLight({x, 4.5, 5.5}, {1.0, 0.8, 0.45}, 11.0));
    }
    level.enemies(0, {enemyAt(0, 9, 2, 30), enemyAt(0, 11, -2, 30)});
    level.enemies(1, {enemyAt(2, 22, 0, 30), enemyAt(0, 24, 2, 30), enemyAt(1, 26, -2, 45)});
    level.enemies(2, {enemyAt(0, 35, 2, 30), enemyAt(0, 37, -1.5, 30), enemyAt(2, 39, 0.5, 30)});
    level.enemies(3, {enemyAt(1, 49, 1, 50), enemyAt(1, 51, -2, 50), enemyAt(0, 53, 2, 30)});
    level.saveScene(pack);
    writeJson(pack.asset("gamedata/stages/stage6.json"),
              level.description({"thug", "brute", "gunner"}, "stage6.mp3", {0.03, 0.05, 0.1}, {0.06, 0.08, 0.14},
                                {{"skydome", skyDome(28.0)}}));
}

// Stage4c's road through the works: hoardings behind, barriers in front, a site cabin and a heap
// of gravel further on; the bulldozer's own path across the start stays clear.
void roadworks(const Pack& pack) {
    Level level("stage4c", {0, 8, 14, 20, 26, 32, 40});
    level.shell({"roadworks_dirt", "roadworks_hoarding", "roadworks_barrier", 3.0f, 0.8f});
    level.decor({"cabin", {20, 0, -5.2f}, {{0, 1.3f, 0, 2.4f, 1.3f, 1.0f}}, "roadworks_cabin", "KOVR_1LT"});
    level.decor({"gravel_heap", {30, 0, -5.2f}, {{0, 0.5f, 0, 1.8f, 0.5f, 1.0f}, {0, 1.1f, 0, 1.0f, 0.3f, 0.6f}},
                 "roadworks_gravel", "KOVR_1LT"});
    Boxes cones;
    // Seven cones, at x 8 to 38. Starting at the first stretch's end keeps the row out of the
    // stretch from 0 to 8.
    for (float x = 8.0f; x < 40.0f; x += 5.0f) {
        cones.push_back({x, 0.3f, 0, 0.18f, 0.3f, 0.18f});
    }
    level.decor({"cones", {0, 0, 5.6f}, cones, "roadworks_cone", "KOVR_1LT"});
    // Only the scene is saved: this function places no enemies, weapons or lights and writes no
    // stage JSON.
    level.saveScene(pack);
}

// Stage6b's square before the tower: the tower's front with its columns and red banners, and a
// fountain by the kerb.
void towerSquare(const Pack& pack) {
    Level level("stage6b", {0, 10, 20, 30, 40});
    level.shell({"plaza_paving", "plaza_facade", "plaza_kerb", 10.0f, 0.3f});
    Boxes columns;
    Boxes banners;
    // Seven columns, at x 2 to 38, each followed by a banner 3 further on, which is midway to the
    // next column. The last banner, at 41, has no column after it.
    for (float x = 2.0f; x < 42.0f; x += 6.0f) {
        columns.push_back({x, 3.5f, 0, 0.35f, 3.5f, 0.35f});
        banners.push_back({x + 3.0f, 5.0f, 0.05f, 0.6f, 1.6f, 0.03f});
    }
    level.decor({"columns", {0, 0, -6.1f}, columns, "plaza_column", "KOVR_1LT"});
    level.decor({"banners", {0, 0, -6.45f}, banners, "plaza_banner", "KOVR_1LT"});
    // The upper box starts at 0.4, inside the basin that ends at 0.7, so the two join without a
    // seam. It borrows the kerb's picture rather than having one of its own.
    level.decor({"fountain", {20, 0, 6.9f}, {{0, 0.35f, 0, 1.6f, 0.35f, 0.6f}, {0, 1.0f, 0, 0.2f, 0.6f, 0.2f}},
                 "plaza_kerb", "KOVR_1LT"});
    level.saveScene(pack);
}

// The stages refer to these pictures by name alone, so a misspelt or renamed one is not caught by
// the compiler; change both places together. The closing numbers are grouped by stage and none
// occurs twice in this list.
void pictures(LevelPictures& p) {
    p.plain("works_gravel", {135, 125, 105}, 0, 241);
    p.plain("works_brick", {125, 62, 46}, 1, 242);
    p.ribbed("works_fence", {120, 125, 130}, 243);
    p.ribbed("works_door", {70, 90, 120}, 244);
    p.plain("works_tyre", {35, 35, 38}, 3, 245);
    p.plain("works_steel", {95, 100, 105}, 0, 246);
    p.ribbed("works_skip", {60, 120, 60}, 247);
    p.plain("works_bench", {120, 85, 50}, 2, 248);
    p.plain("works_drum", {170, 40, 30}, 3, 249);
    p.plain("works_crate", {165, 120, 70}, 2, 250);
    p.bays("garage_floor", 251);
    p.plain("garage_wall", {150, 150, 145}, 0, 252);
    p.plain("garage_kerb", {120, 120, 118}, 0, 253);
    p.hazard("garage_hazard");
    p.plain("garage_lamp", {235, 255, 240}, 0, 254);
    p.plain("garage_pillar", {160, 160, 155}, 3, 255);
    p.plain("garage_car_red", {180, 30, 30}, 0, 256);
    p.plain("garage_car_white", {215, 215, 220}, 0, 257);
    p.plain("garage_cone", {240, 110, 20}, 3, 258);
    p.plain("garage_crate", {160, 120, 70}, 2, 259);
    p.plain("roof_tar", {70, 70, 76}, 0, 261);
    p.plain("roof_parapet", {140, 135, 130}, 0, 262);
    p.facade("roof_city", {40, 44, 60}, {255, 220, 130}, 263);
    p.plain("roof_brick", {120, 70, 55}, 1, 264);
    p.ribbed("roof_vent", {150, 155, 160}, 265);
    p.ribbed("roof_tank", {110, 90, 70}, 266);
    p.plain("roof_metal", {90, 90, 95}, 0, 267);
    p.plain("roof_crate", {150, 110, 65}, 2, 268);
    p.plain("roof_drum", {50, 100, 60}, 3, 269);
    p.plain("dock_planks", {115, 88, 62}, 2, 271);
    p.ribbed("dock_container_blue", {40, 70, 140}, 272);
    p.ribbed("dock_container_red", {160, 45, 35}, 273);
    p.ribbed("dock_container_green", {45, 120, 70}, 274);
    p.plain("dock_kerb", {130, 128, 120}, 0, 275);
    p.water("dock_water", 276);
    p.plain("dock_iron", {40, 40, 44}, 0, 277);
    // The crane takes the hazard pattern, which is given a name and no colour or number.
    p.hazard("dock_crane");
    p.plain("dock_crate", {150, 110, 60}, 2, 278);
    p.plain("dock_barrel", {60, 80, 140}, 3, 279);
    p.plain("roadworks_dirt", {135, 108, 78}, 0, 281);
    p.plain("roadworks_hoarding", {200, 60, 50}, 3, 282);
    p.hazard("roadworks_barrier");
    p.ribbed("roadworks_cabin", {210, 210, 200}, 283);
    p.plain("roadworks_gravel", {150, 145, 135}, 0, 284);
    p.plain("roadworks_cone", {240, 110, 20}, 3, 285);
    p.checker("plaza_paving", {160, 150, 138}, {120, 112, 104}, 291);
    p.facade("plaza_facade", {175, 165, 150}, {255, 90, 70}, 292);
    p.plain("plaza_kerb", {185, 180, 170}, 0, 293);
    p.plain("plaza_column", {200, 195, 185}, 3, 294);
    p.plain("plaza_banner", {170, 20, 25}, 0, 295);
}

}  // namespace

// Only pictures receives p, which stays the caller's. The six scene functions share nothing but
// the pack, as each builds a Level of its own.
void writeLateStoryStages(const Pack& pack, LevelPictures& p) {
    pictures(p);
    yard(pack);
    carPark(pack);
    roof(pack);
    docks(pack);
    roadworks(pack);
    towerSquare(pack);
}

}  // namespace content
