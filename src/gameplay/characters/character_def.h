// Character descriptions: the parsed form of one characters/<name>.json, shared read-only by
// every hero or enemy of that name.
#pragma once

#include "core/math/vec3.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexa::gameplay {

// One clip of "anims"; the map key is the clip name.
struct AnimDef {
    std::string motion;     // the model animation played; the clip name when absent
    float start = 0.0f;
    float end = 0.0f;
    float hitTime = 0.0f;
    float endHit = 0.0f;
};

// One element of a blow's "sources".
struct BlowSource {
    std::string bone;       // a logical bone name
    Vec3 offset{0, 0, 0};
};

// One entry of "blows"; the map key is the blow name.
struct BlowDef {
    std::string anim;       // the clip that performs the blow; the blow name when absent
    std::vector<BlowSource> sources;
    float toleranceSq = 0.0f;
    int32_t power = 0;
    bool blood = false;
    bool hitsEnemies = false;
    int32_t blowId = -1;
    bool airborne = false;  // the entry has "airborne"
    float vy0 = 0.0f;
    float groundEps = 0.15f;
    bool pelvisCollision = false;
    nlohmann::json json;    // the whole entry
};

// One element of "ai"."attacks".
struct AttackDef {
    std::string blow;       // a "blows" key
    float weight = 1.0f;
    float minDistSq = -1.0f;
    float maxDistSq = -1.0f;
    int32_t behaviour = -1;
    bool requiresWeapon = false;
    std::string leadIn;     // a lead-in clip name
    float leadInMaxDistSq = -1.0f;
    int32_t voice = 0;
    nlohmann::json json;    // the whole element
};

struct ComboBlowDef {
    int32_t power = 0;
    int32_t limb = 0;
    float start = 0.0f;
    float end = 0.0f;
    float hit = 0.0f;
};

struct ComboDef {
    int32_t index = 0;
    int32_t button = 0;
    float endHitTime = 0.0f;  // "hitEnd" when absent
    std::vector<ComboBlowDef> blows;
};

struct CharacterDef {
    std::string id;
    std::string family;
    std::string displayName;            // the id when absent
    std::string model;                  // logical name in the "characters" model group

    struct Skins {
        std::string mode = "random";
        std::vector<std::string> files;
        std::vector<std::string> textureFlags;
    } skins;

    std::map<std::string, std::string> bones;  // logical bone -> model node name

    struct Voices {
        std::vector<std::string> files;
    } voices;

    struct Blood {
        std::string emitter = "blood";  // "spark" selects sparks
        float radius = 0.0095f;
        float theta = 0.1256f;
        float rate = 15.0f;
        float particleLife = 1.0f;
        float sparkLife = 2.5f;
        uint32_t baseColor = 0xFFFFFFFFu;
        uint32_t fadeColor = 0xFF777777u;
        float planeOffset = 0.02f;
    } blood;

    float translationY = 0.12f;
    float gravity = -15.44f;

    struct Speeds {
        float walk = 0.0f;
        float run = 0.0f;
        float rotation = 0.0f;
        float moveHit = 0.0f;
        float backShift = 0.0f;
    } speeds;

    struct Fall {
        float isHit[2] = {0, 0};
        float isHitH[2] = {0, 0};
        float taked[2] = {0, 0};
        float takedH[3] = {0, 0, 0};
    } fall;

    std::map<std::string, AnimDef> anims;  // clip numbers follow the byte order of the names

    struct Hurt {
        float radiusSq = 0.35f;
        float unhitTime = 0.0f;
    } hurt;

    struct Thrown {
        int32_t power = 8;
        float toleranceSq = 0.4f;
    } thrown;

    int32_t points = 0;
    bool fightingPelvisCollision = false;  // an enemy's combo meets boxes with its pelvis only
    bool deathHeadBlood = true;            // a knocked-down enemy's head bleeds as it dies
    std::map<std::string, BlowDef> blows;
    std::map<std::string, float, std::less<>> constants;  // std::less<>: looked up by a bare name, no string made
    nlohmann::json features = nlohmann::json::object();  // read by the heroes, enemies, clip analysis
    std::vector<std::string> hooks;

    struct Ai {
        float thinkFactor = 0.08f;
        float fightDistSq = 1.5f;
        float facingTolerance = 0.594f;
        float changeDirTime = 9.0f;
        float changeDirDistSq = 9.0f;
        std::string strategy = "melee";
        std::vector<AttackDef> attacks;
    } ai;

    struct Held {
        float escapeTime = 4.0f;
        bool holdable = true;
    } held;

    struct LifeBar {
        int32_t segments = 1;
        float starsY = 55.0f;
        int32_t alpha = 255;
    } lifeBar;

    std::optional<ComboDef> combo;

    struct Traits {
        int32_t power = 0;
        int32_t speed = 0;
        int32_t technique = 0;
    } traits;

    float faceUv[4] = {0.7617f, 0.0078f, 0.9531f, 0.2187f};
    float holdToleranceSq = 0.5f;
    float shortComboDistance = 1.5f;
    int32_t superBlowLifeCost = 6;
    int32_t idleJokeLoops = 6;
    std::vector<ComboDef> combos;
    nlohmann::json hero = nlohmann::json::object();  // read by the hero
    nlohmann::json root = nlohmann::json::object();  // the whole description; a boss reads its "boss"

    // The model node that "bones" maps a logical name to; a shared empty string when unmapped.
    const std::string& boneNode(const std::string& logical) const;
};

// Reads a description from its root value. Malformed content that the format treats strictly
// (a root that is not an object, a non-string bone or list element, a non-boolean flag, a bad
// "fall", "uv", "offset" or colour) throws; lenient groups and numbers take their defaults.
std::shared_ptr<CharacterDef> readCharacterDef(const nlohmann::json& root);

}  // namespace vexa::gameplay
