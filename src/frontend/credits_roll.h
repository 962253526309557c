// The credits roll's rows: the edition's own list, or the built-in one.
#pragma once

#include <string>
#include <vector>

namespace vexa {
struct GameContext;
}

namespace vexa::frontend {

struct CreditsRow {
    std::string key;      // a localization key
    float height = 0.0f;  // the space the row takes before the next one, in virtual-screen units
    int style = 0;        // 0 heading, 1 role, 2 name
};

// The context's credits list when it has one, else the built-in list.
const std::vector<CreditsRow>& creditsRows(GameContext& context);
// 20 plus the rows' heights.
float creditsHeight(GameContext& context);

}  // namespace vexa::frontend
