// The intro: three seconds of black, the maker's logo video with its jingle, the edition's
// splash pictures, then either the clips of the overlay's intro.json or the classic intro (nine
// story pictures with typed captions, then each hero's video and picture). Enter, Escape or a
// pad's pause skips to the menu.
#pragma once

#include "frontend/fade_timer.h"
#include "io/video/video_player.h"
#include "render/font.h"
#include "state/game_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexa::gl {
class Texture;
}

namespace vexa::frontend {

struct IntroClip {
    std::string video;
    std::string sound;
    std::string voice;
};

class IntroState : public GameState {
public:
    enum Phase : int { Wait = 0, Logo, Splash, Choose, Story, HeroVideo, HeroPicture, Clips, Leaving };

    IntroState();
    ~IntroState() override;

    const char* name() const override { return "intro"; }
    void enter(GameContext& context) override;
    void exit(GameContext& context) override;
    void update(GameContext& context, float dt, float k) override;
    void render(GameContext& context) override;

    // Reads <overlay>/video/intro.json into the clips; without an overlay nothing is read.
    void readIntroJson(GameContext& context);

    int phase = Wait;
    float waitLeft = 3.0f;             // seconds of the opening black
    uint64_t enteredAt = 0;            // performance counter at enter
    int chooseFrames = 0;
    int storyIndex = 0;
    int heroIndex = 0;
    int splashIndex = 0;
    bool bigVideos = true;             // the "b" edition of each video, else "s"
    VideoPlayer video;                 // the logo and hero videos
    std::unique_ptr<gl::Texture> videoTexture;
    int videoWidth = 0;
    int videoHeight = 0;
    bool soundStarted = false;
    bool frameShown = false;
    float videoClock = 0.0f;
    double lastVideoTime = 0.0;        // seconds already given to the decoder
    int frameCount = 0;
    double fps = 25.0;
    uint32_t fadeColour = 0xFFFFFFFF;
    int soundId = -1;
    int voice = -1;
    std::vector<IntroClip> clips;
    std::string music;
    bool voices = true;
    float background[3] = {0, 0, 0};
    int currentClip = -1;
    std::unique_ptr<VideoPlayer> clipPlayer;
    std::unique_ptr<VideoPlayer> nextPlayer;
    int nextClip = -1;
    double clipClock = 0.0;
    double clipLength = 0.0;
    int soundsUpTo = -1;
    std::vector<int> clipVoices;
    double outputDelay = 0.0;          // seconds the sound output lags
    FadeTimer fade;
    gl::Texture* picture = nullptr;    // from the texture cache
    float typeTimer = 0.0f;
    int typed = 0;
    render::Font font;

    // VEXA_PERF: the once-a-second line of decoding, upload and ahead times.
    struct Perf {
        bool on = false;
        uint64_t secondStart = 0;
        uint64_t lastUpdate = 0;
        int second = 0;
        int frames = 0;  // of the second running; the counters start again with the next
        double longestGapMs = 0, decodeMs = 0, decodeMaxMs = 0, uploadMs = 0, uploadMaxMs = 0, aheadMs = 0,
               aheadMaxMs = 0;
    };
    const Perf& perf() const { return perf_; }

private:
    void toMenu(GameContext& context);
    bool openVideo(GameContext& context, const std::string& name);
    bool openHeroVideo(GameContext& context);
    bool stepVideo(GameContext& context, float dt);
    void showSplash(GameContext& context, int from);
    void showStoryPicture(GameContext& context, int index);
    void makeVideoTexture(int width, int height);
    void uploadFrame(const VideoPlayer& player);
    bool primeFirstFrame(VideoPlayer& player);
    void startClipSounds(GameContext& context, int index);
    bool startClip(GameContext& context, int index, double carry);
    bool stepClips(GameContext& context, float dt);
    void drawFitted(GameContext& context, gl::Texture* texture, int w, int h, uint32_t colour, uint32_t behind);
    std::string caption(GameContext& context) const;
    void playSound(GameContext& context, const std::string& name, std::vector<int>* into);

    void perfFrame(GameContext& context, double aheadMs);
    // Advances a player by seconds, its decoding time counted; true on a new frame.
    bool advanceVideo(VideoPlayer& player, double seconds);
    Perf perf_;
    bool hasGl_ = false;  // video frames are uploaded (a run without a window only counts them)
};

}  // namespace vexa::frontend
