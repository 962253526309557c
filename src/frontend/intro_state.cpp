/*
 * Plays the intro as a chain of phases that update advances and render draws. After a short wait
 * come the logo video and the splashes; then either the overlay's clips run, or nine captioned
 * story pictures followed by a video and a picture for each hero, and the menu comes last. The
 * logo and hero videos share one player, while the clips use a second one and a third opened
 * ahead; all of them upload into the same texture. Pictures are held back by the audio output's
 * delay so that they match the sound. enter sets the clocks that update relies on, and exit stops
 * the sounds and closes the players.
 */
#include "frontend/intro_state.h"

#include "core/assets/assets.h"
#include "core/base/log.h"
#include "core/settings/settings.h"
#include "core/timing/perf_counter.h"
#include "core/window/window.h"
#include "frontend/frontend_common.h"
#include "frontend/hero_selection.h"
#include "frontend/screens.h"
#include "gl/texture.h"
#include "gl/texture_cache.h"
#include "io/audio/audio.h"
#include "io/input/input.h"
#include "render/draw_2d.h"
#include "render/render_world.h"
#include "state/game_context.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace vexa::frontend {
namespace {

constexpr int ReturnKey = 40;
constexpr float TypeInterval = 0.07f;

// The subtraction is unsigned, so from must not be later than to; otherwise the result wraps to a
// huge value.
double secondsBetween(uint64_t from, uint64_t to) {
    return double(to - from) / double(perfFrequency());
}

}  // namespace

IntroState::IntroState() {
    fade.start(1.0f, 1.0f, 1.0f, 0);
}

IntroState::~IntroState() = default;

void IntroState::enter(GameContext& context) {
    waitLeft = 3.0f;
    phase = Wait;
    enteredAt = perfCounter();
    storyIndex = heroIndex = 0;
    hasGl_ = context.textures != nullptr;  // a run with a texture cache has a GL context
    bigVideos = context.settings == nullptr || context.settings->textureDetail >= 1;
    initTextFont(font, frontendTexture(context, "text1.tga"), 1.0f);
    readIntroJson(context);
    // The splashes are requested now, so the wait and the logo video give them time to load.
    if (context.textures != nullptr) {
        for (const std::string& name : context.introSplashes) {
            context.textures->prefetch(name);
        }
    }
    perf_.on = std::getenv("VEXA_PERF") != nullptr;
    perf_.secondStart = perf_.lastUpdate = perfCounter();
}

void IntroState::exit(GameContext& context) {
    if (context.audio != nullptr) {
        context.audio->stopMusic();
        if (voice >= 0) {
            context.audio->stopVoice(voice);
        }
        for (const int v : clipVoices) {
            context.audio->stopVoice(v);
        }
    }
    // The voice ids are forgotten once stopped, so a second exit cannot stop a voice that has
    // since been given to another sound.
    voice = -1;
    clipVoices.clear();
    video.close();
    clipPlayer.reset();
    nextPlayer.reset();
}

// An empty clip list is the signal for the built-in story, so a missing overlay or file leaves the
// list empty, and a parse error clears what was read so far.
void IntroState::readIntroJson(GameContext& context) {
    clips.clear();
    if (context.assets == nullptr || context.assets->overlay().empty()) {
        return;
    }
    const std::filesystem::path path = context.assets->overlay() / "video" / "intro.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return;
    }
    try {
        const nlohmann::json doc = nlohmann::json::parse(in);
        music = doc.value("music", std::string());
        voices = doc.value("voices", true);
        // A background with another number of elements is ignored and the colour stays as it was.
        // An object with three members passes the size test, hence the array check inside.
        if (doc.contains("background") && doc.at("background").size() == 3) {
            const nlohmann::json& colour = doc.at("background");
            if (!colour.is_array()) {
                throw std::runtime_error("\"background\" is not an array of three numbers");
            }
            for (size_t i = 0; i < 3; ++i) {
                background[i] = colour.at(i).get<float>();
            }
        }
        // A file without "clips" throws here and ends in the catch below. Members missing from a
        // clip become empty names, which playSound passes over.
        for (const nlohmann::json& clip : doc.at("clips")) {
            clips.push_back({clip.value("video", std::string()), clip.value("sound", std::string()),
                             clip.value("voice", std::string())});
        }
        logInfo("intro: {} clips after the logo ({}), music {}, voices {}", clips.size(), path.string(), music,
                voices ? "on" : "off");
    } catch (const std::exception& e) {
        logWarn("intro: {} unreadable ({}): the 2001 intro", path.string(), e.what());
        clips.clear();
    }
}

// The Leaving phase makes later updates return at once, so the menu is requested a single time.
void IntroState::toMenu(GameContext& context) {
    phase = Leaving;
    context.setNextState(makeMenuState());
}

// storyIndex runs from 0 to 8 while the story shows, which gives the keys intro.story_1 to
// intro.story_9.
std::string IntroState::caption(GameContext& context) const {
    return frontendText(context, "intro.story_" + std::to_string(storyIndex + 1));
}

void IntroState::update(GameContext& context, float dt, float) {
    if (phase == Leaving) {
        return;
    }
    const uint64_t aheadStart = perfCounter();
    prepareMenuAhead(context);
    perfFrame(context, secondsBetween(aheadStart, perfCounter()) * 1000.0);

    // A press skips the whole intro, not just the current picture. During the few frames of Choose
    // it is not looked at.
    if (phase != Choose && context.input != nullptr) {
        const bool enter = context.input->keyPressed(ReturnKey);
        if (enter || context.input->pausePressed()) {
            logInfo("intro: skipped ({})", enter ? "Enter" : "Esc or a pad's PAUSE");
            toMenu(context);
            return;
        }
    }
    switch (phase) {
    case Wait:
        waitLeft -= dt;
        // The wait ends by whichever comes first, the summed frame times or the real clock, so
        // frame times that run slower than real time cannot stretch it past 3 s.
        if (waitLeft <= 0.0f || secondsBetween(enteredAt, perfCounter()) >= 3.0) {
            outputDelay = context.audio != nullptr ? context.audio->outputDelay() : 0.0;
            logInfo("intro: sound output delay {:.0f} ms", outputDelay * 1000.0);
            phase = Logo;
            if (!openVideo(context, bigVideos ? "zelkologob.mpg" : "zelkologos.mpg")) {
                showSplash(context, 0);
            }
        }
        break;
    case Logo:
        if (!stepVideo(context, dt)) {
            video.close();
            soundId = -1;
            if (context.audio != nullptr) {
                context.audio->stopMusic();
            }
            showSplash(context, 0);
        }
        break;
    case Splash:
        if (!fade.step(dt)) {
            showSplash(context, splashIndex + 1);
        }
        break;
    case Choose:
        if (!clips.empty()) {
            // If the first clip does not open, the list is cleared and the built-in story takes
            // over. A later clip that fails ends in the menu instead.
            if (startClip(context, 0, 0.0)) {
                phase = Clips;
                return;
            }
            clips.clear();
        }
        // showSplash sets the counter to 0, so the story starts on the third update spent here.
        if (++chooseFrames >= 3) {
            showStoryPicture(context, storyIndex);
            phase = Story;
            if (context.audio != nullptr && context.assets != nullptr) {
                context.audio->playMusic(context.assets->musicPath("no gates.mp3"), false);
            }
        }
        break;
    case Story:
        // At most one character is added per update, and the count stops at the caption's length.
        if (fade.step(dt)) {
            typeTimer += dt;
            if (typeTimer > TypeInterval) {
                typeTimer = 0.0f;
                typed = std::min(typed + 1, int(caption(context).size()));
            }
        } else if (++storyIndex < 9) {
            // The index has just been raised, so it is 1 to 8 here. When the ninth picture has
            // faded it becomes 9 and the first hero's video is tried; without that video the intro
            // is over.
            showStoryPicture(context, storyIndex);
        } else if (openHeroVideo(context)) {
            phase = HeroVideo;
        } else {
            toMenu(context);
        }
        break;
    case HeroVideo:
        if (!stepVideo(context, dt)) {
            video.close();
            soundId = -1;
            picture = frontendTexture(context, fmt::format("intro{}.bmp", heroIds[heroIndex]));
            fade.start(0.6f, 3.0f, 0.6f, 0xFF000000);
            phase = HeroPicture;
        }
        break;
    case HeroPicture:
        if (!fade.step(dt)) {
            // The index is tested before the video is opened, so heroIds is not read past its
            // fourth entry. The first hero whose video does not open also ends the sequence.
            if (++heroIndex < 4 && openHeroVideo(context)) {
                phase = HeroVideo;
            } else {
                toMenu(context);
            }
        }
        break;
    case Clips:
        if (!stepClips(context, dt)) {
            toMenu(context);
        }
        break;
    default:
        break;
    }
}

bool IntroState::openHeroVideo(GameContext& context) {
    // For the first hero this gives "maxintrob.mpg" with big videos and "maxintros.mpg" without.
    return openVideo(context, fmt::format("{}intro{}.mpg", heroIds[heroIndex], bigVideos ? "b" : "s"));
}

// The texture is kept while the size stays the same. A new one has no defined pixels until
// uploadFrame fills it, which is why render also checks frameShown.
void IntroState::makeVideoTexture(int width, int height) {
    if (videoTexture && videoWidth == width && videoHeight == height) {
        return;
    }
    videoTexture = std::make_unique<gl::Texture>();
    gl::TextureDesc desc;
    desc.clamp = true;
    videoTexture->create(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, desc);
    videoWidth = width;
    videoHeight = height;
}

bool IntroState::openVideo(GameContext& context, const std::string& name) {
    if (context.assets == nullptr || !video.open(context.assets->videoPath(name))) {
        return false;
    }
    fadeColour = 0xFFFFFFFF;
    // A file that gives no frame rate counts as 25 a second. When the duration is 0 the frame
    // count is 0 too, and stepVideo then relies on the player to say that it has finished.
    fps = video.frameRate() > 0.0 ? video.frameRate() : 25.0;
    frameCount = int(std::lround(video.duration() * fps));
    videoClock = 0.0f;
    lastVideoTime = 0.0;
    soundStarted = frameShown = false;
    if (hasGl_) {
        makeVideoTexture(video.width, video.height);
    }
    soundId = -1;
    // The callers change the phase after this call, so a hero's video is opened while the phase is
    // still Story or HeroPicture. The logo is opened in phase Logo and gets no sound effect here;
    // stepVideo starts its music.
    if ((phase == Story || phase == HeroPicture) && context.audio != nullptr) {
        soundId = context.audio->loadSound(context.assets->soundPath(fmt::format("{}intro.wav", heroIds[heroIndex])));
    }
    return true;
}

bool IntroState::stepVideo(GameContext& context, float dt) {
    // The sound starts with the first step rather than at opening, so that it and videoClock begin
    // together.
    if (!soundStarted) {
        if (phase == Logo && context.audio != nullptr && context.assets != nullptr) {
            context.audio->playMusic(context.assets->musicPath("Zelkogames.mp3"), false);
        } else if (phase == HeroVideo && soundId >= 0 && context.audio != nullptr) {
            voice = context.audio->play(soundId, 0, 0, 0, false);
        }
        soundStarted = true;
        frameShown = false;
    }
    videoClock += dt;
    double t = double(videoClock) - outputDelay;  // the pictures wait for the sound
    // With a delay of 0.2 s, 25 frames a second and the clock at 1.0 s, t is 0.8 and f is 20.
    const int f = t > 0.0 ? int(t * fps) : 0;
    if ((frameCount > 0 && f >= frameCount) || (frameCount == 0 && video.finished())) {
        soundStarted = false;
        return false;
    }
    // The last ten frames fade to black. Of 100 frames, number 90 has level 0.8, number 96 has
    // 0.2, and from 97 on it is 0.
    if (frameCount > 0 && f >= frameCount - 10) {
        const float level = f < frameCount - 3 ? float(frameCount - f - 2) / 10.0f : 0.0f;
        fadeColour = render::packColor(level, level, level, 1.0f);
    }
    t = std::max(0.0, t);
    // The player takes the time since the last step, not a position. While the delay has not
    // passed t is 0, so nothing is decoded.
    if (t > lastVideoTime) {
        if (advanceVideo(video, t - lastVideoTime)) {
            uploadFrame(video);
        }
        lastVideoTime = t;
    }
    return true;
}

void IntroState::uploadFrame(const VideoPlayer& player) {
    if (player.width <= 0 || player.height <= 0 || player.rgba.empty()) {
        return;
    }
    const uint64_t start = perfCounter();
    if (hasGl_) {
        makeVideoTexture(player.width, player.height);
        videoTexture->update(player.rgba.data(), GL_RGBA, GL_UNSIGNED_BYTE);
    }
    // Set without a GL context too; render tests the texture as well before it draws.
    frameShown = true;
    const double uploadMs = secondsBetween(start, perfCounter()) * 1000.0;
    perf_.uploadMs += uploadMs;
    perf_.uploadMaxMs = std::max(perf_.uploadMaxMs, uploadMs);
}

// Splashes whose texture is not found are passed over. When none is left from this index on, the
// intro moves on to Choose.
void IntroState::showSplash(GameContext& context, int from) {
    for (int i = std::max(0, from); i < int(context.introSplashes.size()); ++i) {
        if (gl::Texture* found = frontendTexture(context, context.introSplashes[size_t(i)])) {
            picture = found;
            splashIndex = i;
            fade.start(0.5f, 2.5f, 0.5f, 0);
            phase = Splash;
            logInfo("intro: splash {}", context.introSplashes[size_t(i)]);
            return;
        }
    }
    picture = nullptr;
    phase = Choose;
    chooseFrames = 0;
}

void IntroState::showStoryPicture(GameContext& context, int index) {
    picture = frontendTexture(context, fmt::format("intro{:02d}.bmp", index + 1));
    // The picture lasts 7.1 s in all, and at 0.07 s or more a character the typing gets through
    // about 101 characters at most.
    fade.start(1.0f, 5.1f, 1.0f, 0);
    typeTimer = 0.0f;
    typed = 0;
}

bool IntroState::advanceVideo(VideoPlayer& player, double seconds) {
    const uint64_t start = perfCounter();
    const bool fresh = player.advance(seconds);
    const double decodeMs = secondsBetween(start, perfCounter()) * 1000.0;
    perf_.decodeMs += decodeMs;
    perf_.decodeMaxMs = std::max(perf_.decodeMaxMs, decodeMs);
    return fresh;
}

// The player may not deliver a picture at time 0, so it is moved on in steps of 1/60 s, up to a
// quarter of a second. A clip without a picture by then counts as not opened.
bool IntroState::primeFirstFrame(VideoPlayer& player) {
    if (advanceVideo(player, 0.0)) {
        return true;
    }
    for (int i = 0; i < 15; ++i) {
        if (advanceVideo(player, 1.0 / 60.0)) {
            return true;
        }
    }
    return false;
}

void IntroState::playSound(GameContext& context, const std::string& name, std::vector<int>* into) {
    if (name.empty() || context.audio == nullptr || context.assets == nullptr) {
        return;
    }
    const int sound = context.audio->loadSound(context.assets->soundPath(name));
    if (sound >= 0) {
        const int v = context.audio->play(sound, 0, 0, 0, false);
        // The voice is remembered so that exit can stop it if the intro is skipped while it
        // sounds.
        if (v >= 0 && into != nullptr) {
            into->push_back(v);
        }
    }
}

void IntroState::startClipSounds(GameContext& context, int index) {
    // A clip's sounds are asked for twice, early by stepClips and again by startClip. This test
    // lets the first request through and drops the second.
    if (soundsUpTo >= index) {
        return;
    }
    soundsUpTo = index;
    const IntroClip& clip = clips[size_t(index)];
    playSound(context, clip.sound, &clipVoices);
    if (voices) {
        playSound(context, clip.voice, &clipVoices);
    }
}

bool IntroState::startClip(GameContext& context, int index, double carry) {
    const IntroClip& clip = clips[size_t(index)];
    // The player opened ahead already holds its first picture, so the change of clip needs no file
    // opening here. Without a match the clip is opened now.
    if (nextPlayer && nextClip == index) {
        clipPlayer = std::move(nextPlayer);
    } else {
        clipPlayer = std::make_unique<VideoPlayer>();
        const bool opened = context.assets != nullptr && clipPlayer->open(context.assets->videoPath(clip.video)) &&
                            primeFirstFrame(*clipPlayer);
        if (!opened) {
            logWarn("intro: clip {} ({}) did not open", index, clip.video);
            clipPlayer.reset();
            return false;
        }
    }
    nextPlayer.reset();
    nextClip = -1;
    currentClip = index;
    clipClock = 0.0;
    clipLength = clipPlayer->duration();
    uploadFrame(*clipPlayer);
    if (index == 0) {
        if (!music.empty() && context.audio != nullptr && context.assets != nullptr) {
            context.audio->playMusic(context.assets->musicPath(music), false);
        }
        outputDelay = context.audio != nullptr ? context.audio->outputDelay() : 0.0;
        // The first clip has no earlier clip to start its sound ahead, so its clock starts below
        // zero instead: with a delay of 0.2 s the first picture stands for 0.2 s.
        clipClock = -outputDelay;
        logInfo("intro: the pictures wait {:.0f} ms for the sound (the output's delay)", outputDelay * 1000.0);
    }
    startClipSounds(context, index);
    logInfo("intro: clip {} {} ({:.2f} s)", index + 1, clip.video, clipLength);
    // carry is the time by which the last clip overran. If a 5.00 s clip ends at 5.01 s, this one
    // starts at 0.01 s, so the overruns do not add up.
    if (carry > 0.0) {
        clipClock += carry;
        if (clipClock > 0.0 && advanceVideo(*clipPlayer, clipClock)) {
            uploadFrame(*clipPlayer);
        }
    }
    return true;
}

bool IntroState::stepClips(GameContext& context, float dt) {
    if (!clipPlayer) {
        return false;
    }
    const double before = clipClock;
    clipClock += dt;
    const int n = currentClip + 1;
    const bool hasNext = n < int(clips.size());
    // The next clip's sound starts early by the output's delay, to be heard as its picture
    // appears: for a 10 s clip and a delay of 0.2 s, at 9.8 s.
    if (hasNext && clipClock >= clipLength - outputDelay) {
        startClipSounds(context, n);
    }
    // The next clip is opened and its first picture decoded during the last second of this one, to
    // keep that work away from the change itself.
    if (hasNext && !nextPlayer && clipLength - clipClock < 1.0) {
        nextPlayer = std::make_unique<VideoPlayer>();
        if (context.assets != nullptr && nextPlayer->open(context.assets->videoPath(clips[size_t(n)].video)) &&
            primeFirstFrame(*nextPlayer)) {
            nextClip = n;
        } else {
            nextPlayer.reset();
        }
    }
    if (clipClock >= clipLength) {
        // False after the last clip, or when the next one cannot be opened; update then goes to
        // the menu.
        return hasNext && startClip(context, n, clipClock - clipLength);
    }
    // The part of the step below zero does not count: from -0.010 to 0.006 the player moves on by
    // 0.006 s.
    if (clipClock > 0.0 && advanceVideo(*clipPlayer, clipClock - std::max(0.0, before))) {
        uploadFrame(*clipPlayer);
    }
    return true;
}

void IntroState::drawFitted(GameContext& context, gl::Texture* texture, int w, int h, uint32_t colour,
                            uint32_t behind) {
    render::RenderWorld& world = *context.renderWorld;
    const float W = float(std::max(1, context.window != nullptr ? context.window->drawableWidth : 640));
    const float H = float(std::max(1, context.window != nullptr ? context.window->drawableHeight : 480));
    const float a = float(w) / float(std::max(h, 1));
    float width = W;
    float height = W / a;
    // The picture is fitted to the width first, and to the height if that makes it too tall. In a
    // 1920 x 1080 window a 640 x 480 picture would be 1440 high, so it becomes 1440 x 1080 with
    // 240 pixels free on both sides.
    if (height > H) {
        height = H;
        width = H * a;
    }
    // Quads are given in 640 x 480 units, so the pixel positions are converted back through the
    // layout's scale and offset. In the 1920 x 1080 case the 4:3 layout has scale 2.25 and offset
    // 240, which puts the picture at (0, 0) with size 640 x 480.
    float sx = W / 640.0f, sy = H / 480.0f, ox = 0.0f, oy = 0.0f;
    if (world.layout4x3) {
        sx = sy = std::min(sx, sy);
        ox = (W - 640.0f * sx) / 2.0f;
        oy = (H - 480.0f * sy) / 2.0f;
    }
    world.quads.emplace_back();
    // This quad fills the whole window and is added first, so the picture lies on top and the free
    // edges show the colour behind.
    render::makeQuad(world.quads.back(), nullptr, {(0 - ox) / sx, (0 - oy) / sy}, {(W - ox) / sx, (H - oy) / sy},
                     {0, 0}, {1, 1}, behind, 0);
    const render::Point2 from{((W - width) / 2 - ox) / sx, ((H - height) / 2 - oy) / sy};
    world.quads.emplace_back();
    render::makeQuad(world.quads.back(), texture, from, {from.x + width / sx, from.y + height / sy}, {0, 0}, {1, 1},
                     colour, 0);
}

void IntroState::render(GameContext& context) {
    render::RenderWorld& world = *context.renderWorld;
    world.clearColorEnabled = true;
    world.clearColor[0] = world.clearColor[1] = world.clearColor[2] = 0.0f;
    world.clearColor[3] = 1.0f;
    switch (phase) {
    case Logo:
    case HeroVideo:
        if (soundStarted && frameShown && videoTexture) {
            world.quads.emplace_back();
            render::screenQuad(world.quads.back(), videoTexture.get(), fadeColour);
            // Videos of at most 512 pixels both ways are drawn with the nearest flag set, larger
            // ones without it.
            world.quads.back().nearest = videoWidth <= 512 && videoHeight <= 512;
        }
        break;
    case Splash:
        if (picture != nullptr) {
            drawFitted(context, picture, picture->width, picture->height, fade.colour, 0xFF000000);
        }
        break;
    case Story:
        if (picture != nullptr) {
            world.quads.emplace_back();
            render::squareQuad(world.quads.back(), picture, fade.colour);
            world.quads.back().nearest = 1;
        }
        // The caption breaks into lines that stay on the picture.
        world.drawText(font, font.wrapped(caption(context), -1.0f, render::squareTextWidth(100.0f)), 100.0f, 420.0f,
                       -1.0f, 0xFFFFFFA0, 0, typed, true);
        break;
    case HeroPicture:
        if (picture != nullptr) {
            world.quads.emplace_back();
            render::squareQuad(world.quads.back(), picture, fade.colour);
            world.quads.back().nearest = 1;
        }
        break;
    case Clips:
        if (frameShown && videoTexture) {
            drawFitted(context, videoTexture.get(), videoWidth, videoHeight, 0xFFFFFFFF,
                       render::packColor(background[0], background[1], background[2], 1.0f));
        }
        break;
    default:
        break;
    }
}

void IntroState::perfFrame(GameContext& context, double aheadMs) {
    if (!perf_.on) {
        return;
    }
    const uint64_t now = perfCounter();
    // The gap runs from one update to the next, so it includes whatever else the frame did,
    // drawing among it.
    perf_.longestGapMs = std::max(perf_.longestGapMs, secondsBetween(perf_.lastUpdate, now) * 1000.0);
    perf_.lastUpdate = now;
    ++perf_.frames;
    perf_.aheadMs += aheadMs;
    perf_.aheadMaxMs = std::max(perf_.aheadMaxMs, aheadMs);
    if (secondsBetween(perf_.secondStart, now) < 1.0) {
        return;
    }
    // The totals are divided by the frame count to give averages; the second number of each pair
    // in the log is the worst single call.
    const double frames = std::max(1, perf_.frames);
    logInfo("intro: second {}, {} frames (the longest {:.0f} ms): a frame the video's decoding {:.1f} ms (at most "
            "{:.1f}), its upload {:.1f} ({:.1f}), the menu's work ahead {:.1f} ({:.1f}, step {})",
            ++perf_.second, perf_.frames, perf_.longestGapMs, perf_.decodeMs / frames, perf_.decodeMaxMs,
            perf_.uploadMs / frames, perf_.uploadMaxMs, perf_.aheadMs / frames, perf_.aheadMaxMs,
            context.menuAhead.step);
    const int second = perf_.second;
    // Resetting the whole struct clears the sums and the maxima, so the switch, the running second
    // and the two time stamps have to be put back.
    perf_ = Perf();
    perf_.on = true;
    perf_.second = second;
    perf_.secondStart = perf_.lastUpdate = now;
}

}  // namespace vexa::frontend
