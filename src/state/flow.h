// The flow between states: the fixed stage list, the story chapters, and the state that follows
// a finished stage, a finished story chapter or a new game.
#pragma once

#include <string>
#include <vector>

namespace vexa {
struct GameContext;
}

namespace vexa::gameplay {

// What a finished stage reports.
enum StageResult : int {
    StageCleared = 1,     // the next stage
    StageToMenu = 2,      // back to the menu
    StageLeaveGame = 3,   // the credits roll, then the game closes
    StageEndChapter = 4,  // the story chapter of the stage
};

}  // namespace vexa::gameplay

namespace vexa::flow {

// The 14 stages in play order.
const std::vector<std::string>& stageList();
// The index in the stage list (exact match), -1 when absent.
int stageIndex(const std::string& stage);
// The chapter that follows a chapter-ending stage, -1 for any other name.
int chapterOfStage(const std::string& stage);
// The chapter the stage leads to: that of the first chapter-ending stage from it on; -1 when
// the name is no stage.
int chapterAfterStage(const std::string& stage);

// Called by the stage state when its stage has finished with a StageResult.
void afterStage(GameContext& context, int result);
// Called by the story screen when a story chapter (0 to 5) has finished.
void afterStory(GameContext& context, int chapter);
// Called by the menu's new-game page with a valid stage index.
void newGame(GameContext& context, int stageIndex);

}  // namespace vexa::flow
