// A fighter's body in one piece: capped tubes from each bone's joint to the next, balls at the
// joints, boxes for the head, jaw, hands and feet. Every part is rigid on its bone and touches its
// parent's part at the joint they share, so the figure holds together in any pose.
#pragma once

#include "biped.h"

#include <vector>

namespace content {

// The fighters' rig, in the order of their bone table.
enum BoneId {
    Root, Pelvis, Spine, Spine1, Neck, Head, Jaw,
    LClavicle, LUpperArm, LForearm, LHand, RClavicle, RUpperArm, RForearm, RHand,
    LThigh, LCalf, LFoot, LToe, RThigh, RCalf, RFoot, RToe,
    Footsteps, Tail1, Tail2, BoneCount
};

// The build of one kind of fighter: how broad, how thick and what hair.
struct FighterBuild {
    float shoulders = 1.0f;  // the chest's width and the shoulders' balls
    float girth = 1.0f;      // the arms' and legs' thickness
    float waist = 1.0f;      // belly and hips
    bool ponytail = false;   // the sprung ponytail's bones wear hair
    bool hairCap = true;     // a cap of hair over the head's box
};

// The body mesh over bones (the fighters' table, with any bones added after its own), each part
// textured by its bone's region; the head's front shows face, its cap hair.
MeshData fighterBody(const std::vector<Bone>& bones, const std::vector<UvRegion>& regions, const UvRegion& face,
                     const UvRegion& hair, const FighterBuild& build);

}  // namespace content
