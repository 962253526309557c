// Stage1bScript's load and its readers: the helicopter's track from the ".x" scene and the
// overlay's rig and flight files.
#include "gameplay/scripts/stage1b_script.h"

#include "core/assets/assets.h"
#include "core/base/env_switch.h"
#include "core/base/log.h"
#include "gameplay/stage/stage.h"
#include "models/model_data.h"
#include "state/game_context.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace vexa::gameplay {

namespace {

using nlohmann::json;

// at() throws on a list of fewer than three entries and get throws on a value that is no number;
// readRig and loadFlight catch both. Further entries are ignored, which lets flightFrame pass its
// whole row.
Vec3 vec3At(const json& list) { return {list.at(0).get<float>(), list.at(1).get<float>(), list.at(2).get<float>()}; }

// [x, y, z, qx, qy, qz, qw]
FlightFrame flightFrame(const json& numbers) {
    if (!numbers.is_array() || numbers.size() < 7) {
        throw std::runtime_error("a frame of fewer than 7 numbers");
    }
    FlightFrame f;
    f.position = vec3At(numbers);
    // The file keeps w last while the quaternion takes it first, so a row ending in 0, 0, 0, 1
    // becomes {1, 0, 0, 0}, no rotation.
    f.rotation = {numbers[6].get<float>(), numbers[3].get<float>(), numbers[4].get<float>(), numbers[5].get<float>()};
    return f;
}

json readJson(std::ifstream& in) {
    json doc = json::parse(in);
    // Valid JSON such as a bare list gets past the parser and is refused here, before the callers
    // look up keys in it.
    if (!doc.is_object()) {
        throw std::runtime_error("not an object");
    }
    return doc;
}

}  // namespace

void Stage1bScript::onLoad(Stage& stage) {
    if (!stage.xSceneModel) {
        return;
    }
    const scene::Model& model = *stage.xSceneModel;
    heliNode = model.findNode("elicottero");
    mainRotorNode = model.findNode("elicotter0");
    tailRotorNode = model.findNode("elicotter1");
    if (!track.build(model, heliNode)) {
        // The hooks run on the empty track: the helicopter counts as landed at once and the
        // boss is still handed the jump down, rather than kept unhittable in it for good.
        logWarn("stage1b: helicopter motion missing");
        // length is still 0, so the first step of advance sets landed. carryBoss then finds 0 < 0
        // false and can go on to mode 2; with landFrame left at 1050 it would stay in mode 0.
        landFrame = loopFrame = 0.0f;
        return;
    }
    length = track.lastFrame();
    // The flight loader needs parentWorld and the built track to work out where the scene's own
    // motion lands, so both are ready before any file is read.
    parentWorld = parentRestWorld(model, stage.xScenePose, heliNode);
    heliWorld = parentWorld * track.sample(0.0f);
    settings = stage.context->settings;
    const Assets* assets = stage.context->assets;
    if (assets && !assets->overlay().empty()) {
        const std::filesystem::path folder = assets->overlay() / "gamedata" / "stages";
        // The rig comes before the flight because a loaded flight sets landForward back to 0; in
        // the other order the rig's slide would be added to the recorded landing.
        readRig(folder / "stage1b.rig.json");
        static EnvSwitch flightFile("VEXA_FLIGHT_FILE");
        const std::optional<std::string> given = flightFile.value();
        loadFlight(given ? std::filesystem::path(*given) : folder / "stage1b.flight.json");
    }
    // Placed after both files, since the rig can change the pivots and the flight can change
    // heliWorld.
    placeRotors(0.0f);
    logInfo("stage1b: helicopter rig ({} frames)", int(length));
    startSound(stage);
}

void Stage1bScript::readRig(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        return;
    }
    try {
        const json doc = readJson(in);
        const json& fans = doc.at("fans");
        // Both pivots are read into locals first, so a bad second one throws before either member
        // changes and the default pivots stay in use.
        const Vec3 mainPivot = vec3At(fans.at(0));
        const Vec3 tailPivot = vec3At(fans.at(1));
        filePivots[0] = mainPivot;
        filePivots[1] = tailPivot;
        hasFilePivots = true;
        landForward = doc.value("landForward", 0.0f);
        // The switch is looked at only once a rig file has given its pivots; without such a file
        // it has no effect.
        static EnvSwitch landSwitch("VEXA_LAND_FORWARD");
        if (const std::optional<std::string> text = landSwitch.value()) {
            landForward = float(std::strtod(text->c_str(), nullptr));
        }
        logInfo("stage1b: rotor pivots from {}, lands {:.2f} m further along its nose", path.string(), landForward);
    } catch (const std::exception& e) {
        logWarn("stage1b: {}: {}", path.string(), e.what());
    }
}

void Stage1bScript::loadFlight(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        return;
    }
    try {
        const json doc = readJson(in);
        // The frames are gathered in a local list, so one bad row rejects the whole file and
        // leaves the track flying.
        std::vector<FlightFrame> frames;
        for (const json& numbers : doc.at("frames")) {
            frames.push_back(flightFrame(numbers));
        }
        if (frames.size() < 2) {
            throw std::runtime_error("fewer than 2 frames");
        }
        const float last = float(frames.size() - 1);
        // The length is an index into the frames, not their count: 1500 frames end at 1499, so a
        // given length of 2000 becomes 1499 and one of 1200 stays.
        const float flown = std::min(last, doc.value("length", last));
        const float descent = doc.value("landFrame", 1050.0f);
        const float loop = doc.value("loopFrame", 1100.0f);
        const Vec3 hub = hubPoint(parentWorld * track.sample(track.lastFrame()));
        // Everything that can be wrong in the file has been read by now, so the members change
        // together or not at all.
        flight = std::move(frames);
        length = flown;
        landFrame = descent;
        loopFrame = loop;
        // flightMatrix reads the flight member, so this must follow the move above. The blades'
        // source is shifted by this difference in strikeWithBlades.
        landOffset = hubPoint(flightMatrix(length)) - hub;
        landForward = 0.0f;
        heliWorld = flightMatrix(0.0f);
        logInfo("stage1b: the flight from {} ({} frames, length {:.0f}, descent at {:.0f}, loops at {:.0f}; lands "
                "{:.2f} m off 2001's)",
                path.string(), flight.size(), length, landFrame, loopFrame, landOffset.length());
    } catch (const std::exception& e) {
        logWarn("stage1b: {}: {} (2001's flight)", path.string(), e.what());
    }
}

Mat4 Stage1bScript::flightMatrix(float at) const {
    if (flight.empty()) {
        return Mat4();
    }
    const size_t n = flight.size();
    const float f = std::clamp(at, 0.0f, float(n - 1));
    // The index stops at the last but one frame so that a next one exists. With 3 frames, 1.25
    // gives i 1 and u 0.25, and 2.0 gives i 1 and u 1, which is exactly the last frame.
    const size_t i = std::min(n > 1 ? n - 2 : 0, size_t(f));
    const float u = f - float(i);
    const FlightFrame& a = flight[i];
    const FlightFrame& b = flight[std::min(i + 1, n - 1)];
    const Vec3 position = a.position + (b.position - a.position) * u;
    return Mat4::fromRotationTranslation(slerp(a.rotation, b.rotation, u), position);
}

Vec3 Stage1bScript::hubPoint(const Mat4& m) const {
    // The default pivot is used even when the rig file brought its own, so that the track's end
    // and the flight's end are measured at the same point of the helicopter.
    return m.transformPoint(defaultPivots[0]);
}

}  // namespace vexa::gameplay
