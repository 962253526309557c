// The story's stages of the second and third chapters: stage2, an old-town alley at dusk;
// stage3, the neon strip by night in the rain; stage3b, a club's back room with its bar and pool
// tables; stage3c, a warehouse where the boss CJ-100 waits in the last section. Each has its own
// scene model, pictures, lights, props, weapons and tune.
#include "level_kit.h"
#include "level_pictures.h"
#include "story_stages.h"

namespace content {

namespace {

using nlohmann::json;

// Starts from the shared sun and replaces only its diffuse and ambient colours, so every other key
// of sunLight() is kept. backRoom() builds on this result too, so a change to the ambient here
// also tints the club.
json dusk() {
    json sun = sunLight();
    sun["diffuse"] = {1.0, 0.7, 0.5, 1.0};
    sun["ambient"] = {0.3, 0.25, 0.3, 1.0};
    return sun;
}

// The stage runs along x, and the four numbers bound three sections, which enemies() counts from
// 0. Section 1 spans 14 to 28, and its enemies stand at 19, 21 and 24. When a bound moves, check
// the enemy positions against it again. The textures are given by name and must match those
// registered in pictures().
void alley(const Pack& pack) {
    Level level("stage2", {0, 14, 28, 44});
    level.shell({"oldtown_cobbles", "oldtown_facade", "oldtown_kerb", 7.0f, 0.3f});
    // Each box is an offset from the decor's origin followed by half sizes. A door centred at y
    // 1.1 with half height 1.1 therefore stands on the ground and reaches 2.2; change both numbers
    // together or it floats or sinks.
    level.decor({"doors", {0, 0, -6.45f}, {{5, 1.1f, 0, 0.6f, 1.1f, 0.05f}, {17, 1.1f, 0, 0.6f, 1.1f, 0.05f},
                                          {31, 1.1f, 0, 0.6f, 1.1f, 0.05f}, {41, 1.1f, 0, 0.6f, 1.1f, 0.05f}},
                 "oldtown_door", "KOVR_1LT"});
    level.decor({"awning", {22, 2.7f, -6.0f}, {{0, 0, 0, 2.2f, 0.06f, 0.7f}}, "oldtown_awning", "KOVR_1LT"});
    level.decor({"balconies", {0, 3.6f, -6.1f}, {{9, 0, 0, 1.2f, 0.08f, 0.5f}, {26, 0, 0, 1.2f, 0.08f, 0.5f},
                                                 {36, 0, 0, 1.2f, 0.08f, 0.5f}},
                 "oldtown_iron", "KOVR_1LT"});
    // Boxes come in pairs, a post and its head. The post reaches from 0 to 3.2, where the head is
    // centred, shifted 0.3 towards the middle of the alley.
    level.decor({"lamp_posts", {0, 0, 6.2f}, {{8, 1.6f, 0, 0.07f, 1.6f, 0.07f}, {8, 3.2f, -0.3f, 0.2f, 0.1f, 0.3f},
                                              {24, 1.6f, 0, 0.07f, 1.6f, 0.07f}, {24, 3.2f, -0.3f, 0.2f, 0.1f, 0.3f},
                                              {38, 1.6f, 0, 0.07f, 1.6f, 0.07f}, {38, 3.2f, -0.3f, 0.2f, 0.1f, 0.3f}},
                 "oldtown_iron", "KOVR_1LT"});
    level.decor({"flower_boxes", {0, 0, -6.3f}, {{12, 0.3f, 0, 0.8f, 0.3f, 0.25f}, {34, 0.3f, 0, 0.8f, 0.3f, 0.25f}},
                 "oldtown_flowers", "KOVR_1LT"});
    level.block("cart", "oldtown_crate", {26, 0, -4}, {1.2f, 0.5f, 0.7f});
    level.breakable("crate1", "oldtown_crate", {6, 0, -4}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.breakable("barrel1", "oldtown_barrel", {12, 0, 4.5f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.breakable("crate2", "oldtown_crate", {20, 0, 4}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.breakable("barrel2", "oldtown_barrel", {33, 0, -4.5f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.weapon(0, 5, 3);
    level.weapon(1, 22, -3);
    level.light(dusk());
    // One light for each lamp post, at the same three x values. The head sits at z 6.2 - 0.3 = 5.9
    // and its underside at 3.2 - 0.1 = 3.1, which is where the light goes. Move a post and its
    // light must be moved by hand.
    for (const float x : {8.0f, 24.0f, 38.0f}) {
        level.light(pointLight({x, 3.1, 5.9}, {1.0, 0.75, 0.45}, 9.0));
    }
    level.enemies(0, {enemyAt(0, 8, 2, 25), enemyAt(0, 10, -2, 25)});
    level.enemies(1, {enemyAt(0, 19, 2, 30), enemyAt(0, 21, -1.5, 30), enemyAt(0, 24, 0.5, 30)});
    // The first argument of enemyAt() is an index into the list of kinds passed to description()
    // below, so 1 is a brute here. The order of that list differs between stages, so these lines
    // can't be copied to another stage unchanged.
    level.enemies(2, {enemyAt(0, 34, 2, 30), enemyAt(1, 38, -1, 45), enemyAt(0, 40, 1.5, 30)});
    level.saveScene(pack);
    const json more = {{"skydome", skyDome(22.0)},
                       {"sounds", {{"ambient", {{{"file", "hwind2.wav"}, {"loop", true}, {"volume", -1500}, {"pan", 0}}}}}}};
    writeJson(pack.asset("gamedata/stages/stage2.json"),
              level.description({"thug", "brute"}, "stage2.mp3", {0.35, 0.25, 0.35}, {0.4, 0.3, 0.36}, more));
}

// Five bounds make four sections here, so enemies() is filled for 0 to 3. The list of kinds puts
// the gunner at 1 and the brute at 2, unlike the alley, where 1 is the brute.
void neonStrip(const Pack& pack) {
    Level level("stage3", {0, 14, 28, 42, 56});
    level.shell({"neon_asphalt", "neon_shopfront", "neon_kerb", 8.0f, 0.25f});
    const char* signs[6] = {"sign0", "sign1", "sign2", "sign3", "sign4", "sign5"};
    // Signs stand 9 apart, at x 4, 13, 22, 31, 40 and 49; even ones are pink and odd ones cyan.
    // The loop count has to agree with the size of the name array.
    for (int i = 0; i < 6; ++i) {
        level.decor({signs[i], {4.0f + 9.0f * float(i), 4.2f, -6.4f}, {{0, 0, 0, 1.8f, 0.6f, 0.08f}},
                     i % 2 == 0 ? "neon_pink" : "neon_cyan", "KOVR_1LT"});
    }
    // The roof is centred at y 2.4, just where the two posts end (1.2 + 1.2). It is 1.8 to each
    // side, so it covers the posts, whose outer faces are at 1.75.
    level.decor({"shelter", {16, 0, 5.6f}, {{0, 2.4f, 0, 1.8f, 0.06f, 0.6f}, {-1.7f, 1.2f, 0, 0.05f, 1.2f, 0.05f},
                                           {1.7f, 1.2f, 0, 0.05f, 1.2f, 0.05f}},
                 "neon_metal", "KOVR_1LT"});
    level.decor({"phone_booth", {46, 0, -5.6f}, {{0, 1.1f, 0, 0.5f, 1.1f, 0.5f}}, "neon_red", "KOVR_1LT"});
    level.block("parked_car", "neon_car", {31, 0, 4.6f}, {2.0f, 0.65f, 0.9f});
    level.breakable("bin1", "neon_metal", {7, 0, -4.8f}, {0.35f, 0.5f, 0.35f}, 5, -1, 1);
    level.breakable("bin2", "neon_metal", {24, 0, 4.5f}, {0.35f, 0.5f, 0.35f}, 5, -1, 1);
    level.breakable("crate1", "neon_crate", {38, 0, -4.5f}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.breakable("crate2", "neon_crate", {50, 0, 4}, {0.5f, 0.5f, 0.5f}, 8, -1);
    level.weapon(3, 11, 3);
    level.weapon(2, 35, -3);
    level.light(moonLight());
    level.light(pointLight({8, 4.0, -4.5}, {1.0, 0.3, 0.7}, 10.0));
    level.light(pointLight({22, 4.0, -4.5}, {0.3, 0.9, 1.0}, 10.0));
    level.light(pointLight({40, 4.0, -4.5}, {1.0, 0.3, 0.7}, 10.0));
    level.light(pointLight({52, 4.0, -4.5}, {0.3, 0.9, 1.0}, 10.0));
    level.enemies(0, {enemyAt(0, 9, 2, 25), enemyAt(0, 11, -2, 25)});
    level.enemies(1, {enemyAt(0, 22, 1.5, 30), enemyAt(1, 25, -2, 30)});
    level.enemies(2, {enemyAt(0, 35, 2, 30), enemyAt(0, 36, -2, 30), enemyAt(1, 39, 0, 30)});
    level.enemies(3, {enemyAt(2, 50, 0, 45), enemyAt(0, 48, 2, 30), enemyAt(0, 52, -2, 30)});
    level.saveScene(pack);
    const json more = {{"rain", {{"radius", 3.0}, {"height", 8.0}, {"speed", 2.5}, {"sound", "hrain1.wav"}}}};
    writeJson(pack.asset("gamedata/stages/stage3.json"),
              level.description({"thug", "gunner", "brute"}, "stage3.mp3", {0.05, 0.04, 0.1}, {0.1, 0.06, 0.14}, more));
}

// Each pool table is described in three places that must agree in x and z: its block, the lamp
// hanging over it and the point light under that lamp. They are at (8, 2.5) and (29, -2).
void backRoom(const Pack& pack) {
    Level level("stage3b", {0, 12, 24, 36});
    level.shell({"club_floor", "club_wall", "club_rail", 5.0f, 0.9f});
    // The second box is the counter top. It overlaps the body slightly in height, 1.08 against
    // 1.1, so no gap shows, and it overhangs by 0.1 on each side.
    level.decor({"bar", {14, 0, -5.3f}, {{0, 0.55f, 0, 4.5f, 0.55f, 0.5f}, {0, 1.12f, 0, 4.6f, 0.04f, 0.6f}}, "club_wood",
                 "KOVR_1LT"});
    level.decor({"shelves", {14, 1.6f, -6.4f}, {{0, 0, 0, 4.0f, 0.05f, 0.15f}, {0, 0.6f, 0, 4.0f, 0.05f, 0.15f}},
                 "club_wood", "KOVR_1LT"});
    // Bottles rest exactly on the shelves: the lower shelf's top is 1.6 + 0.05 = 1.65, and a
    // bottle's base is 1.8 - 0.15 = 1.65. Those with offset 0.6 stand on the upper shelf, which is
    // raised by the same 0.6.
    level.decor({"bottles", {14, 1.8f, -6.4f}, {{-3, 0, 0, 0.06f, 0.15f, 0.06f}, {-1.5f, 0, 0, 0.06f, 0.15f, 0.06f},
                                               {0.5f, 0, 0, 0.06f, 0.15f, 0.06f}, {2.5f, 0.6f, 0, 0.06f, 0.15f, 0.06f},
                                               {-2, 0.6f, 0, 0.06f, 0.15f, 0.06f}},
                 "club_glass", "KOVR_1LT"});
    level.decor({"table_lamps", {0, 3.4f, 0}, {{8, 0, 2.5f, 0.5f, 0.12f, 0.3f}, {29, 0, -2, 0.5f, 0.12f, 0.3f}},
                 "club_lamp", "KOVR_1LT"});
    level.decor({"jukebox", {32, 0, -6.0f}, {{0, 0.8f, 0, 0.6f, 0.8f, 0.35f}}, "club_jukebox", "KOVR_1LT"});
    level.block("pool_table1", "club_felt", {8, 0, 2.5f}, {1.3f, 0.45f, 0.75f});
    level.block("pool_table2", "club_felt", {29, 0, -2}, {1.3f, 0.45f, 0.75f});
    level.breakable("crate1", "club_crate", {3, 0, -4.5f}, {0.45f, 0.45f, 0.45f}, 8, -1);
    level.breakable("keg1", "club_keg", {20, 0, 4.5f}, {0.35f, 0.45f, 0.35f}, 5, -1, 1);
    level.breakable("crate2", "club_crate", {34, 0, 4.3f}, {0.45f, 0.45f, 0.45f}, 8, -1);
    level.weapon(1, 5, 3.5);
    level.weapon(0, 26, 3);
    // Only the diffuse colour is replaced; the ambient colour stays that of dusk().
    json houseLight = dusk();
    houseLight["diffuse"] = {0.55, 0.4, 0.45, 1.0};
    level.light(houseLight);
    // The first two lights hang just below the table lamps, whose undersides are at 3.4 - 0.12 =
    // 3.28. The third belongs to no lamp and has a much larger last value, 25 against 9.
    level.light(pointLight({8, 3.2, 2.5}, {1.0, 0.85, 0.55}, 9.0));
    level.light(pointLight({29, 3.2, -2}, {1.0, 0.85, 0.55}, 9.0));
    level.light(pointLight({18, 4.5, 0}, {0.8, 0.45, 0.9}, 25.0));
    level.enemies(0, {enemyAt(0, 7, -2, 25), enemyAt(0, 10, 1, 25)});
    level.enemies(1, {enemyAt(0, 17, 2, 30), enemyAt(1, 20, -1.5, 40), enemyAt(0, 22, 1, 30)});
    level.enemies(2, {enemyAt(2, 32, 1, 30), enemyAt(0, 30, 3, 30), enemyAt(0, 33, -3.5, 30)});
    level.saveScene(pack);
    json more = {{"ambientColor", {0.35, 0.28, 0.35}}};
    writeJson(pack.asset("gamedata/stages/stage3b.json"),
              level.description({"thug", "brute", "gunner"}, "stage3b.mp3", {0.08, 0.03, 0.06}, {0.12, 0.05, 0.1}, more));
}

// The warehouse: CJ-100 waits in its last section with three thugs; while he stands the director
// sends thugs and brutes to the thugs' places every 12 s, and once he is down the stage ends and
// the chapter with it.
void warehouse(const Pack& pack) {
    Level level("stage3c", {0, 14, 28, 46});
    level.shell({"depot_floor", "depot_wall", "depot_kerb", 9.0f, 0.2f});
    Boxes racks;
    // Each rack is two uprights and three shelves. For x = 4 the uprights stand at 1.6 and 6.4 and
    // the shelves run from 1.55 to 6.45, just past them.
    for (const float x : {4.0f, 12.0f, 22.0f, 34.0f}) {
        racks.push_back({x - 2.4f, 2.0f, 0, 0.06f, 2.0f, 0.4f});
        racks.push_back({x + 2.4f, 2.0f, 0, 0.06f, 2.0f, 0.4f});
        for (const float y : {0.9f, 2.1f, 3.3f}) {
            racks.push_back({x, y, 0, 2.45f, 0.04f, 0.42f});
        }
    }
    level.decor({"racks", {0, 0, -6.0f}, racks, "depot_rack", "KOVR_1LT"});
    Boxes boxes;
    // Two boxes for each x, one on each of the two lower shelves; the top shelf stays empty. The
    // heights follow from the racks: 1.3 - 0.36 = 0.94 is the top of the shelf at 0.9, and 2.5 -
    // 0.36 = 2.14 that of the one at 2.1. The x values must stay within the racks' spans, so move
    // them along with the racks.
    for (const float x : {2.5f, 4.5f, 11.0f, 13.5f, 21.0f, 23.5f, 33.0f, 35.5f}) {
        boxes.push_back({x, 1.3f, 0, 0.5f, 0.36f, 0.35f});
        boxes.push_back({x + 0.3f, 2.5f, 0, 0.45f, 0.36f, 0.35f});
    }
    level.decor({"rack_boxes", {0, 0, -6.0f}, boxes, "depot_box", "KOVR_1LT"});
    // Painted lines as very thin boxes: from y 0 to 0.01, they rise just above ground level
    // instead of lying in the same plane as it. They run from x -2 to 46, the stage's last bound.
    level.decor({"lanes", {0, 0.005f, 0}, {{22, 0, -2.6f, 24.0f, 0.005f, 0.1f}, {22, 0, 2.6f, 24.0f, 0.005f, 0.1f}},
                 "depot_kerb", "KOVR_1LT"});
    level.decor({"roller_door", {41, 0, -6.45f}, {{0, 2.2f, 0, 2.5f, 2.2f, 0.06f}}, "depot_door", "KOVR_1LT"});
    level.decor({"lamps", {0, 7.0f, 0}, {{7, 0, 0, 0.8f, 0.06f, 0.2f}, {21, 0, 0, 0.8f, 0.06f, 0.2f},
                                        {37, 0, 0, 0.8f, 0.06f, 0.2f}},
                 "depot_lamp", "KOVR_1LT"});
    level.block("forklift", "depot_forklift", {19, 0, 4.3f}, {1.1f, 0.7f, 0.7f});
    level.block("pallets", "depot_box", {31, 0, 4.4f}, {0.9f, 0.4f, 0.7f});
    level.breakable("box1", "depot_box", {6, 0, 4.4f}, {0.5f, 0.45f, 0.5f}, 6, -1);
    level.breakable("drum1", "depot_drum", {10, 0, -4.4f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.breakable("drum2", "depot_drum", {25, 0, -4.4f}, {0.4f, 0.5f, 0.4f}, 5, -1, 1);
    level.breakable("box2", "depot_box", {35, 0, 4.5f}, {0.5f, 0.45f, 0.5f}, 6, -1);
    level.weapon(2, 8, 2.5);
    level.weapon(5, 30, -3);
    level.light(moonLight());
    // The x values repeat those of the lamps above, and the height of 6.6 puts each light below
    // its fitting, which hangs at 7.0.
    for (const float x : {7.0f, 21.0f, 37.0f}) {
        level.light(pointLight({x, 6.6, 0}, {0.85, 0.95, 1.0}, 14.0));
    }
    level.enemies(0, {enemyAt(0, 9, 2, 25), enemyAt(0, 11, -2, 25), enemyAt(0, 12, 1, 25)});
    level.enemies(1, {enemyAt(0, 22, 2, 30), enemyAt(1, 24, -1.5, 40), enemyAt(0, 26, 0.5, 30)});
    // Kind 2 is "cj100" in this stage's list. The entry is held in a variable so that it can be
    // given an extra key before it joins the others.
    json boss = enemyAt(2, 40, 0, 60);
    boss["behaviour"] = 1;  // his entrance, with his shout
    level.enemies(2, {boss, enemyAt(0, 36, 3, 30), enemyAt(0, 36, -3, 30), enemyAt(0, 43, 2.5, 30)});
    // A reference, not a copy, so the edits below reach the level itself. They have to be made
    // before description() is called for the stage file.
    json& last = level.checkpoint(2);
    // The section gets no exit of its own; its ending is left to the boss rule's "whenCleared"
    // below.
    last["exit"] = {{"never", true}};
    // json::array keeps the outer level a list, here with a single object in it.
    last["onEnter"] = json::array({{{"op", "crossfadeMusic"}}});
    level.saveScene(pack);
    // The two 2s mean different things: "checkpoint" is the section that holds the boss, "type"
    // his index in the list of kinds. "pool" uses the same indices, 0 for thug and 1 for brute.
    // Reordering the kinds means changing "type", "pool" and the enemyAt() calls together.
    const json more = {{"boss", {{"checkpoint", 2}, {"type", 2}, {"interval", 12.0}, {"perHero", 2},
                                 {"pool", {0, 1}}, {"whenCleared", "end"}}},
                       {"bossMusic", "io.mp3"},
                       {"endStatus", "chapterEnd"}};
    writeJson(pack.asset("gamedata/stages/stage3c.json"),
              level.description({"thug", "brute", "cj100"}, "stage3c.mp3", {0.12, 0.13, 0.15}, {0.16, 0.17, 0.2}, more));
}

// Registers the pictures for the four stages of this file under the names their shells, decor and
// props use. Nothing but the spelling ties the two together, so the compiler won't catch a renamed
// picture. Some serve several props: "depot_box" covers the rack boxes, the pallets and the
// breakable boxes.
void pictures(LevelPictures& p) {
    p.cobbles("oldtown_cobbles", {125, 115, 105}, 201);
    p.facade("oldtown_facade", {205, 170, 120}, {255, 210, 120}, 202);
    p.plain("oldtown_kerb", {150, 145, 135}, 0, 203);
    p.plain("oldtown_door", {105, 62, 36}, 2, 204);
    p.plain("oldtown_awning", {175, 45, 40}, 3, 205);
    p.plain("oldtown_iron", {45, 45, 50}, 0, 206);
    p.plain("oldtown_flowers", {70, 140, 60}, 0, 207);
    p.plain("oldtown_crate", {160, 115, 65}, 2, 208);
    p.plain("oldtown_barrel", {95, 60, 40}, 3, 209);
    p.add("neon_asphalt", surface(64, 64, 0, 0, 0, 4, 211));
    p.facade("neon_shopfront", {60, 52, 70}, {255, 120, 200}, 212);
    p.plain("neon_kerb", {110, 110, 120}, 0, 213);
    p.neon("neon_pink", {255, 60, 190});
    p.neon("neon_cyan", {60, 230, 255});
    p.plain("neon_metal", {70, 110, 90}, 3, 214);
    p.plain("neon_red", {190, 30, 30}, 0, 215);
    p.plain("neon_car", {200, 200, 210}, 0, 216);
    p.plain("neon_crate", {140, 110, 70}, 2, 217);
    p.checker("club_floor", {120, 20, 32}, {28, 24, 28}, 221);
    p.plain("club_wall", {100, 25, 45}, 3, 222);
    p.plain("club_rail", {190, 150, 60}, 0, 223);
    p.plain("club_wood", {100, 58, 32}, 2, 224);
    p.plain("club_glass", {90, 170, 120}, 0, 225);
    p.plain("club_lamp", {240, 210, 140}, 0, 226);
    p.neon("club_jukebox", {255, 170, 40});
    p.plain("club_felt", {30, 115, 55}, 0, 227);
    p.plain("club_crate", {150, 105, 60}, 2, 228);
    p.plain("club_keg", {160, 160, 170}, 3, 229);
    p.plain("depot_floor", {120, 120, 118}, 0, 231);
    p.ribbed("depot_wall", {100, 118, 108}, 232);
    p.hazard("depot_kerb");
    p.plain("depot_rack", {220, 110, 30}, 0, 233);
    p.plain("depot_box", {175, 135, 85}, 2, 234);
    p.ribbed("depot_door", {150, 150, 155}, 235);
    p.plain("depot_lamp", {240, 250, 255}, 0, 236);
    p.plain("depot_forklift", {230, 180, 30}, 0, 237);
    p.plain("depot_drum", {40, 80, 170}, 3, 238);
}

}  // namespace

// One picture set is shared by these stages and the later ones. save() comes last because
// writeLateStoryStages() is handed the same set and may still add to it.
void writeStoryStages(const Pack& pack) {
    LevelPictures p(pack);
    pictures(p);
    alley(pack);
    neonStrip(pack);
    backRoom(pack);
    warehouse(pack);
    writeLateStoryStages(pack, p);
    p.save();
}

}  // namespace content
