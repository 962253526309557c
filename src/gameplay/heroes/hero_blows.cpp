// The blows a hero's move delivers while inside its hit window: a combo row's (late hits of
// earlier blows, extra hits, the current blow or the finisher), the turn blow, the super blow,
// the run blow's repeats and final, the jump kicks. The same blow id is offered every step of
// a window; the targets ignore a repeat of the id they last took.
#include "gameplay/heroes/hero.h"

#include <algorithm>
#include <string>

namespace vexa::gameplay {

namespace {

// "combo<row>.<blow>": short enough to stay in the string's own buffer.
std::string comboMove(int row, int blow) {
    // Row 1 with blow 12 gives "combo1.12"; blows count from 0, and the result has to match the
    // keys that findHit and extraHits look up.
    std::string name = "combo";
    name += char('0' + row % 10);
    name += '.';
    if (blow >= 10) {
        name += char('0' + blow / 10 % 10);
    }
    name += char('0' + blow % 10);
    return name;
}

// A hit definition's flash variant, -1 when it has none.
int warpOf(const HitDef* h) { return h && h->warp >= 0 ? h->warp : -1; }

}  // namespace

// A running ground row takes precedence over the status, and returns even when it has no blows.
// Outside such a row the status picks the move.
void Hero::deliverBlows() {
    // The blow is a member that outlives the step, so the radius of the previous move must not
    // carry over. Combo blows and hit definitions set their own.
    blow.radius = 0.0f;
    if (combo >= 0 && combo < comboLayout.ground) {
        if (combo < comboCount && !combos[size_t(combo)].blows.empty()) {
            deliverComboBlows();
        }
        return;
    }
    switch (status) {
        case HeroTurning:
            if (turnBlow == 1 || turnBlow == 2) {
                deliverTurnBlow();
            }
            break;
        case HeroSuperBlow:
            deliverSuperBlow();
            break;
        case HeroRunBlow:
            deliverRunBlow();
            break;
        case HeroJump:
            // During a jump this code also tells which kick is under way: 9 to 11 are kicks 1 to
            // 3, and 8 is the jump without one.
            if (blendFrom >= 9 && blendFrom <= 11) {
                deliverJumpKick();
            }
            break;
        case HeroWeaponBlow:
            weaponHits();
            break;
        default:
            break;
    }
}

// Sources at the bones of a list, at most five.
void Hero::sourcesAt(const std::vector<int32_t>& bones) {
    blow.count = 0;
    for (int32_t bone : bones) {
        if (blow.count == Blow::kMaxSources) {
            break;
        }
        blow.sources[blow.count++] = bonePosition(bone);
    }
}

// The hero's blow through the hit definition when there is one, else as it stands.
Hero::BlowResult Hero::offerThrough(const HitDef* def, bool aimed) {
    // A definition replaces the sources and radius already in the blow, so what callers place
    // there counts only without one.
    return def ? offerHitDef(blow, *def, aimed) : offerBlow(blow, aimed);
}

void Hero::deliverComboBlows() {
    const int m = combo;
    const ComboDef& row = combos[size_t(m)];
    const int n = int(row.blows.size());
    // Keeps the index inside the row, which deliverBlows has already checked is not empty.
    const int b = std::clamp(comboRowState[m].blow, 0, n - 1);
    const float t = comboTime;
    const float backShift = def().speeds.backShift / 80.0f;

    // Hit definitions that outlast their blow keep hitting in the blows after it.
    if (!hits.empty()) {
        for (int j = 0; j < b; ++j) {
            const HitDef* late = findHit(comboMove(m, j));
            // If blow 0 ends at 0.5 but its definition runs to 0.7, it can still hit at 0.6, while
            // blow 1 is current.
            if (!late || !(late->to > row.blows[size_t(j)].end) || !(t > late->from && t < late->to)) {
                continue;
            }
            Blow lateBlow;
            lateBlow.facing = facing;
            lateBlow.power = late->power;
            // The same id the blow had while it was current, so a target that last took it is not
            // hurt again by its late part.
            lateBlow.blowId = m * 2 + j;
            lateBlow.blood = false;
            const BlowResult r = offerHitDef(lateBlow, *late, false);
            if (r.hit) {
                blowLanded = true;
                pushBack = backShift;
                flashForHit(r, lateBlow, false, late->warp);
            }
            blowOnProps(lateBlow, late->warp);
        }
    }

    const std::string move = comboMove(m, b);
    // Called before the window test below because extra hits have windows of their own, which may
    // lie outside the main one.
    extraHits(move, t, b + m * 2, false, true);

    const ComboBlowDef& current = row.blows[size_t(b)];
    const HitDef* h = findHit(move);
    const float from = h ? h->from : current.hit;
    // Without a definition the window closes at the end hit time of the whole row, not at the end
    // of this blow.
    const float to = h ? h->to : row.endHitTime;
    if (!(t > from && t < to)) {
        return;
    }
    const int limb = current.limb;
    // A small reach around one limb bone, for rows without a definition; a limb outside 0 to 7
    // falls back to the right hand.
    blow.radius = 0.1f;
    blow.count = 1;
    blow.sources[0] = bonePosition(limb >= 0 && limb <= 7 ? limbBones[limb] : rHandBone);
    blow.facing = facing;
    blow.blood = false;
    const bool last = b == n - 1;
    // The finisher applies to the last blow until this moment, counted from the row's end hit time
    // or from the blow's own hit time. A finisher combo of -1 fits every row.
    const float finisherEnd = (finisher.fromEndHit ? row.endHitTime : current.hit) + finisher.offset;
    const bool finishing =
        finisher.enabled && last && t < finisherEnd && (finisher.combo == -1 || finisher.combo == m);
    if (finishing) {
        // A new id every div / rate seconds: the finisher hits again and again.
        blow.power = finisher.power;
        // With a rate of 100 and a div of 20, 0.41 s gives id 2 and 0.61 s gives id 3. The lower
        // bound of 1 prevents a division by zero.
        blow.blowId = int(t * finisher.rate) / std::max(finisher.div, 1);
    } else {
        blow.power = h ? h->power : current.power;
        blow.blowId = m * 2 + b;
    }
    const BlowResult r = offerThrough(h, false);
    if (r.hit) {
        if (finishing) {
            // A negative value means the constant has not been read yet, so it is looked up on the
            // first landing and kept.
            if (finisherSlowTime < 0.0f) {
                finisherSlowTime = constant("comborallentydeltatime", 0.1f);
            }
            // While this time is positive, runRow advances the row at half speed.
            comboSlowTime = finisherSlowTime;
        }
        // Without this, or a prop struck, nextBlow ends the row after its first blow.
        blowLanded = true;
        pushBack = backShift;
        flashForHit(r, blow, last, warpOf(h));
    }
    blowOnProps(blow, warpOf(h));
}

void Hero::deliverTurnBlow() {
    const bool punch = turnBlow == 1;
    const std::string move = punch ? "turnpunch" : "turnkick";
    // Relies on the turn punch and turn kick standing one and two places after ClipTurn;
    // deliverBlows lets only 1 and 2 through.
    const ClipInfo& c = clipInfo(clipIds[ClipTurn + turnBlow]);
    const float t = c.runTime;
    extraHits(move, t, 5, false, false);
    const HitDef* h = findHit(move);
    const float from = h ? h->from : c.hitTime;
    const float to = h ? h->to : c.endHit;
    if (!(t > from && t < to)) {
        return;
    }
    blow.count = 1;
    blow.sources[0] = bonePosition(punch ? boneFromDescription("turnPunchBone", "lHand")
                                         : boneFromDescription("turnKickBone", "lFoot"));
    blow.power = h ? h->power : int(punch ? constant("turnpunchpower", 5.0f) : constant("turnkickpower", 8.0f));
    // Punch and kick share the id, which stays the same for the whole window.
    blow.blowId = 5;
    blow.facing = facing;
    blow.blood = false;
    const BlowResult r = offerThrough(h, false);
    flashForHit(r, blow, false, warpOf(h));
    blowOnProps(blow, warpOf(h));
}

void Hero::deliverSuperBlow() {
    const ClipInfo& c = clipInfo(clipIds[ClipSuperBlow]);
    const float t = c.runTime;
    extraHits("superblow", t, 7, true, false);
    const HitDef* h = findHit("superblow");
    // Without a definition the description chooses between the clip's hit times and fixed margins:
    // a clip from 1.0 to 3.0 would hit between 1.3 and 2.5.
    const float from = h ? h->from : superBlow.fromHitTime ? c.hitTime : c.start + 0.3f;
    const float to = h ? h->to : superBlow.toEndHit ? c.endHit : c.end - 0.5f;
    if (!(t > from && t < to)) {
        return;
    }
    sourcesAt(superBlow.bones);
    blow.power = h ? h->power : int(constant("superblowpower", 8.0f));
    blow.blowId = 7;
    blow.facing = facing;
    blow.blood = false;
    // Without a definition the bones are the only sources, so an empty list leaves nothing to
    // offer.
    if (!h && blow.count == 0) {
        return;
    }
    // Aimed, so the facing is worked out anew for each enemy instead of being the hero's own.
    const BlowResult r = offerThrough(h, true);
    if (r.hit) {
        // Slot 0 is used whatever the enemy answered, unlike flashForHit, which moves answer 2 to
        // slot 7.
        startFlash(0, blow.sources[0], h && h->warp >= 0 ? h->warp : 1);
    }
    blowOnProps(blow, warpOf(h));
}

void Hero::deliverRunBlow() {
    const ClipInfo& c = clipInfo(clipIds[ClipRunBlow]);
    const float t = c.runTime;
    extraHits("runblow.repeat", t, 8, false, false);
    extraHits("runblow.final", t, 9, false, false);
    const float backShift = def().speeds.backShift / 80.0f;
    blow.facing = facing;
    blow.blood = false;
    const HitDef* repeat = findHit("runblow.repeat");
    const HitDef* closing = findHit("runblow.final");
    // The definitions are used only as a pair; with just one of them the move falls back to the
    // clip times and bone lists below.
    if (repeat && closing) {
        const bool repeating = t > repeat->from && t < repeat->to;
        const bool finishing = t >= closing->from && t < closing->to;
        if (repeating) {
            blow.power = repeat->power;
            blow.blowId = int(t * 100.0f) / 20;  // a new id every 0.2 s
            const BlowResult r = offerHitDef(blow, *repeat, false);
            if (r.hit) {
                pushBack = backShift * 2.0f;
            }
            flashForHit(r, blow, false, repeat->warp);
            // When both windows overlap, the two blows are offered in the same step, but the props
            // get only the closing one.
            if (!finishing) {
                blowOnProps(blow, repeat->warp);
                return;
            }
        }
        if (finishing) {
            blow.power = closing->power;
            blow.blowId = 8;
            const BlowResult r = offerHitDef(blow, *closing, false);
            flashForHit(r, blow, false, closing->warp);
            blowOnProps(blow, closing->warp);
        }
        return;
    }
    if (!(t > c.hitTime && t < c.endHit)) {
        return;
    }
    // With an end of 2.0 and a minus of 0.5, repeats run until 1.5 and the final blow takes over
    // from there.
    const float split = (runBlow.untilEndHit ? c.endHit : c.end) - runBlow.minus;
    BlowResult r;
    if (t < split) {
        sourcesAt(runBlow.repeatBones);
        blow.power = runBlow.repeatPower;
        blow.blowId = int(t * 100.0f) / 20;
        r = offerBlow(blow, false);
        if (r.hit) {
            pushBack = backShift * 2.0f;
        }
    } else {
        sourcesAt(runBlow.finalBones);
        blow.power = int(constant("runblowpower", 8.0f));
        blow.blowId = 8;
        r = offerBlow(blow, false);
    }
    flashForHit(r, blow, false, -1);
    blowOnProps(blow, -1);
}

void Hero::deliverJumpKick() {
    // The value is also an index into the bone and power tables, so it depends on deliverBlows
    // having checked the range 9 to 11.
    const int kick = blendFrom - 8;  // 1 to 3
    const std::string move = "jumpkick" + std::to_string(kick);
    const ClipInfo& jumpClip = clipInfo(clipIds[ClipJump]);
    const float t = jumpClip.runTime;
    extraHits(move, t, 6, false, false);
    const HitDef* h = findHit(move);
    // A definition includes its first moment. Without one there is no lower limit: the kick can
    // hit from its start until the window after the clip's end hit time closes.
    if (h ? !(t >= h->from && t < h->to) : !(t < jumpClip.endHit + jumpKicks.window)) {
        return;
    }
    sourcesAt(jumpKicks.bones[kick - 1]);
    static const float kPowers[3] = {8.0f, 3.0f, 8.0f};
    // Kick 2 looks up "jumpkick2power" and falls back to 3.
    blow.power = h ? h->power : int(constant((move + "power").c_str(), kPowers[kick - 1]));
    blow.blowId = 6;
    blow.facing = facing;
    blow.blood = false;
    const BlowResult r = offerThrough(h, false);
    flashForHit(r, blow, false, warpOf(h));
    blowOnProps(blow, warpOf(h));
}

}  // namespace vexa::gameplay
