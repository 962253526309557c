// The tests' plain enemy. The pack's thug parries light blows from the front and answers a long
// run of hits with a counter; a test whose blows must land as plain hits takes it without them.
#pragma once

#include "gameplay/characters/character_assets.h"
#include "gameplay/characters/character_def.h"

#include <memory>

namespace vexa::test {

inline void dropGuard(gameplay::CharacterDef& def) {
    def.features.erase("defense");
    def.features.erase("counterReact");
}

// The assets on a copy of their description without the parry and the counter-reaction.
inline std::shared_ptr<gameplay::CharacterAssets> unguarded(const std::shared_ptr<gameplay::CharacterAssets>& base) {
    auto def = std::make_shared<gameplay::CharacterDef>(*base->def);
    dropGuard(*def);
    auto assets = std::make_shared<gameplay::CharacterAssets>(*base);
    assets->def = def;
    return assets;
}

}  // namespace vexa::test
