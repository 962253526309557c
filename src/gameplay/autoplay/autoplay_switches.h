// The autoplay bot's switches, each read from the environment at its first use.
#pragma once

namespace vexa::gameplay {

// VEXA_AUTOPLAY_WARP: seconds between warps of the heroes ahead; 0 (unset) never.
float autoplayWarpPeriod();
// VEXA_AUTOPLAY_LINGER: seconds to stand in each cleared checkpoint; 0 (unset) none.
float autoplayLingerTime();
// VEXA_AUTOPLAY_WAY 1: at a branching exit take the "otherwise" way.
bool autoplayOtherWay();
// VEXA_AUTOHOLD present: heroes grab enemies; with the value "throw" they throw them.
bool autoplayHolds();
bool autoplayThrows();
// VEXA_GOD present: the bot keeps its heroes' life at 60 or more.
bool autoplayGod();

}  // namespace vexa::gameplay
