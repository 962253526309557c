// The helicopter's rig and flight files, read from a temporary overlay folder by the stage 1b
// script's load over a scene whose helicopter drives 10 m along x in 60 frames.
#include "support/stage/headless_stage.h"

#include "core/base/env_switch.h"
#include "gameplay/scripts/stage1b_script.h"
#include "models/model_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace vexa::test {
namespace {

using nlohmann::json;
using gameplay::Stage1bScript;

// A scene of one node and no rotors. Its translation keys lie at 0 s and 2 s and the script counts
// 30 frames a second, so the track is 60 frames long. It ends at (10, 0, 0), the point the
// landings below are measured from.
std::unique_ptr<scene::Model> heliNodeScene() {
    auto model = std::make_unique<scene::Model>();
    model->nodes.resize(1);
    model->nodes[0].name = "elicottero";
    model->roots = {0};
    scene::Channel drive;
    drive.node = 0;
    drive.path = 0;
    drive.times = {0.0f, 2.0f};
    drive.vec3Values = {{0, 0, 0}, {10, 0, 0}};
    scene::Animation motion;
    motion.channels = {drive};
    model->animations.push_back(motion);
    return model;
}

// Each row is one flight frame: position x, y, z, then a quaternion x, y, z, w, here without a
// turn. The rows run evenly from (10, 0, 0) to (13, 0, 4), so the last lies 3 m and 4 m off the
// track's end, hence the 5.00 m in the expected log lines. For n = 1 the max keeps the divisor at
// 1 instead of 0.
json frames(int n) {
    json list = json::array();
    for (int i = 0; i < n; ++i) {
        list.push_back({10 + 3.0 * i / std::max(n - 1, 1), 0, 4.0 * i / std::max(n - 1, 1), 0, 0, 0, 1});
    }
    return list;
}

struct Files {
    std::optional<std::string> rig;     // the rig file's text
    std::optional<std::string> flight;  // the flight file's text
};

// The script loaded over the scene with the files in an overlay folder (or none).
struct Loaded {
    // The files and the posed scene must be in place before onLoad, which reads both. With overlay
    // false the files are still written, but the stage is not given their folder.
    explicit Loaded(const Files& files, bool overlay = true) : run(options(overlay)) {
        const std::filesystem::path stages = folder / "gamedata" / "stages";
        if (files.rig) writeFile(stages / "stage1b.rig.json", *files.rig);
        if (files.flight) writeFile(stages / "stage1b.flight.json", *files.flight);
        run->xSceneModel = heliNodeScene();
        run->xScenePose = run->xSceneModel->restPose();
        run->xSceneModel->worldMatrices(run->xScenePose, Mat4());
        script.onLoad(*run);
    }
    HeadlessStage::Options options(bool overlay) {
        HeadlessStage::Options o;
        if (overlay) o.services.overlayFolder = folder.path();
        return o;
    }
    std::string rigPath() const { return (folder / "gamedata" / "stages" / "stage1b.rig.json").string(); }
    std::string flightPath() const { return (folder / "gamedata" / "stages" / "stage1b.flight.json").string(); }

    // Declared before run, because run's initialiser calls options(), which reads the folder's
    // path.
    TempDir folder;
    HeadlessStage run;
    Stage1bScript script;
};

class Stage1bRig : public ::testing::Test {
protected:
    void SetUp() override { rereadEnvSwitches(); }
    // The ScopedEnv objects of a test body are gone by now, so this reread drops their values
    // before the next test.
    void TearDown() override { rereadEnvSwitches(); }
};

TEST_F(Stage1bRig, TheFlightFile) {
    struct Case {
        const char* name;
        json flight;
        size_t frames;    // taken; 0 keeps the track
        float length;
        const char* line;  // after the path
    };
    // The length is the index of the last frame: two frames give 1, and a length of 50 over three
    // frames is cut to 2. The descent and loop frames keep 1050 and 1100 even past that length. A
    // refused file leaves no frames and the track's length of 60; one short row is enough for
    // that, though the row after it is complete.
    const Case cases[] = {
        {"two frames", {{"frames", frames(2)}}, 2, 1,
         " (2 frames, length 1, descent at 1050, loops at 1100; lands 5.00 m off 2001's)"},
        {"a length past the frames", {{"frames", frames(3)}, {"length", 50}, {"landFrame", 1}, {"loopFrame", 2}}, 3, 2,
         " (3 frames, length 2, descent at 1, loops at 2; lands 5.00 m off 2001's)"},
        {"one frame", {{"frames", frames(1)}}, 0, 60, ": fewer than 2 frames (2001's flight)"},
        {"a frame of six numbers", {{"frames", {{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 1}}}}, 0, 60,
         ": a frame of fewer than 7 numbers (2001's flight)"},
        {"no frames", {{"length", 3}}, 0, 60, ": [json.exception.out_of_range.403] key 'frames' not found (2001's flight)"},
        {"not an object", {1, 2}, 0, 60, ": not an object (2001's flight)"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Loaded loaded({std::nullopt, c.flight.dump()});
        const Stage1bScript& s = loaded.script;
        EXPECT_EQ(s.flight.size(), c.frames) << c.name;
        EXPECT_FLOAT_EQ(s.length, c.length) << c.name;
        const std::string head = c.frames ? "stage1b: the flight from " : "stage1b: ";
        EXPECT_TRUE(log.contains(head + loaded.flightPath() + c.line)) << c.name << "\n" << log.text();
        EXPECT_TRUE(log.contains("stage1b: helicopter rig (" + std::to_string(int(c.length)) + " frames)")) << c.name;
        // A loaded flight places the helicopter at its first frame; else the track's first.
        EXPECT_FLOAT_EQ(s.heliWorld[12], c.frames ? 10.0f : 0.0f) << c.name;
    }
}

TEST_F(Stage1bRig, TheRigFileAndTheLandingCorrection) {
    const std::string rig = json{{"fans", {{0.5, 1, 0}, {0, 0, 5}}}, {"landForward", 0.5}}.dump();
    struct Case {
        const char* name;
        Files files;
        const char* landSwitch;  // VEXA_LAND_FORWARD, null unset
        bool pivots;
        float landForward;
        const char* line;  // after "stage1b: " and the rig's path; "" for none
    };
    // The switch replaces the rig's landForward, but counts only when a rig was read. A flight
    // sets the correction back to 0, while the rig's log line still reports the 1.25 m. A rig that
    // fails to parse or convert leaves no pivots and no correction.
    const Case cases[] = {
        {"the rig", {rig, std::nullopt}, nullptr, true, 0.5f, ", lands 0.50 m further along its nose"},
        {"the switch over the rig", {rig, std::nullopt}, "1.25", true, 1.25f, ", lands 1.25 m further along its nose"},
        {"the switch without a rig", {}, "1.25", false, 0.0f, ""},
        {"a flight cancels the correction", {rig, json{{"frames", frames(2)}}.dump()}, "1.25", true, 0.0f,
         ", lands 1.25 m further along its nose"},
        {"malformed", {"{\"fans\": [", std::nullopt}, nullptr, false, 0.0f, ": [json.exception.parse_error"},
        {"one pivot", {R"({"fans": [[1, 2, 3]]})", std::nullopt}, nullptr, false, 0.0f, ": [json.exception"},
        {"a pivot of words", {R"({"fans": [["a", 2, 3], [0, 0, 0]]})", std::nullopt}, nullptr, false, 0.0f,
         ": [json.exception.type_error"},
    };
    for (const Case& c : cases) {
        ScopedEnv land("VEXA_LAND_FORWARD", c.landSwitch);
        // Needed between setting the switch and loading, so that the load sees this case's value.
        rereadEnvSwitches();
        LogCapture log;
        Loaded loaded(c.files);
        const Stage1bScript& s = loaded.script;
        EXPECT_EQ(s.hasFilePivots, c.pivots) << c.name;
        EXPECT_FLOAT_EQ(s.landForward, c.landForward) << c.name;
        // The first character picks the checks: a comma for a rig that was read, a colon for one
        // that was refused, and the end of an empty string for no rig line at all.
        if (*c.line == ',') {
            EXPECT_TRUE(log.contains("stage1b: rotor pivots from " + loaded.rigPath() + c.line)) << c.name << log.text();
            EXPECT_FLOAT_EQ(s.filePivots[0].x, 0.5f) << c.name;
            EXPECT_FLOAT_EQ(s.filePivots[1].z, 5.0f) << c.name;
        } else if (*c.line == ':') {
            EXPECT_TRUE(log.contains("stage1b: " + loaded.rigPath() + c.line)) << c.name << log.text();
        } else {
            EXPECT_FALSE(log.contains("rotor pivots")) << c.name;
        }
    }
}

// Both files exist on disk and the switch names a third, yet without an overlay folder none of
// them is read and the track's 60 frames stay.
TEST_F(Stage1bRig, NoOverlayReadsNoFile) {
    const Files files{json{{"fans", {{0, 0, 0}, {0, 0, 0}}}}.dump(), json{{"frames", frames(2)}}.dump()};
    TempDir elsewhere;
    writeFile(elsewhere / "flight.json", json{{"frames", frames(2)}}.dump());
    ScopedEnv flightFile("VEXA_FLIGHT_FILE", (elsewhere / "flight.json").string().c_str());
    rereadEnvSwitches();
    {
        LogCapture log;
        Loaded loaded(files, false);
        EXPECT_TRUE(loaded.script.flight.empty());
        EXPECT_FALSE(loaded.script.hasFilePivots);
        EXPECT_FALSE(log.contains("flight"));
        EXPECT_TRUE(log.contains("stage1b: helicopter rig (60 frames)"));
    }
    // With an overlay, the switch's file stands in for the overlay's.
    LogCapture log;
    // The overlay's flight has 3 frames and the switch's has 2, so the size tells which file was
    // read.
    Loaded loaded({std::nullopt, json{{"frames", frames(3)}}.dump()});
    EXPECT_EQ(loaded.script.flight.size(), 2u);
    EXPECT_TRUE(log.contains("stage1b: the flight from " + (elsewhere / "flight.json").string() + " (2 frames"));
}

TEST_F(Stage1bRig, FlightMatrixAndHub) {
    Loaded loaded({std::nullopt, json{{"frames", {{0, 0, 0, 0, 0, 0, 1}, {2, 4, 0, 0, 0.7071068, 0, 0.7071068}}}}.dump()});
    const Stage1bScript& s = loaded.script;
    ASSERT_EQ(s.flight.size(), 2u);
    EXPECT_FLOAT_EQ(s.flight[1].rotation.w, 0.7071068f);  // kept w first
    struct Case {
        float frame;
        float x, y;
        float xAxisZ;  // where +x turns: -sin of the yaw
    };
    // The second frame is a yaw of 90 degrees at (2, 4, 0). Frame 0.5 gives half the way, (1, 2),
    // and half the turn, 45 degrees, whose -sin is -0.7071068. Frames -3 and 7 are held at the
    // first and last frame.
    const Case cases[] = {{-3, 0, 0, 0}, {0.5f, 1, 2, -0.7071068f}, {1, 2, 4, -1}, {7, 2, 4, -1}};
    for (const Case& c : cases) {
        const Mat4 m = s.flightMatrix(c.frame);
        EXPECT_NEAR(m[12], c.x, 1e-5) << c.frame;
        EXPECT_NEAR(m[13], c.y, 1e-5) << c.frame;
        EXPECT_NEAR(m[2], c.xAxisZ, 1e-5) << c.frame;
    }
    // With no rotation, the hub is the position plus a fixed offset of (0.019, 0.439, -0.074).
    const Vec3 hub = s.hubPoint(Mat4::fromRotationTranslation(Quat(), {1, 2, 3}));
    EXPECT_FLOAT_EQ(hub.x, 1.019f);
    EXPECT_FLOAT_EQ(hub.y, 2.439f);
    EXPECT_FLOAT_EQ(hub.z, 2.926f);
}

}  // namespace
}  // namespace vexa::test
