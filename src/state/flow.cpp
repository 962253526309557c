/*
 * Picks the state that follows a finished stage, a finished story chapter or a new game, and puts
 * it into the context's next-state slot. The position in the game is context.game.stageIndex: a
 * new game sets it and nextStageOrMenu() moves it on, but starting a story chapter leaves it at
 * the stage just played. That is why afterStory() can go on from the same index once the chapter
 * is over.
 */
#include "state/flow.h"

#include "core/base/log.h"
#include "state/game_context.h"
#include "state/state_makers.h"

namespace vexa::flow {
namespace {

// The name must be spelled as in stageList(), because chapterAfterStage() looks the list's names
// up in this table.
struct ChapterEnd {
    const char* stage;
    int chapter;
};

// The stages after which a story chapter follows.
constexpr ChapterEnd kChapterEnds[] = {
    {"stage1b", 0}, {"stage2b", 1}, {"stage3c", 2}, {"stage4c", 3}, {"stage5b", 4}, {"stage6b", 5},
};

bool insideList(int index) {
    return index >= 0 && index < int(stageList().size());
}

// The stage after the current one, or the menu after the last.
void nextStageOrMenu(GameContext& context) {
    // After the last stage, index 13, next is 14 and outside the list, so the menu follows and the
    // stored index stays 13.
    const int next = context.game.stageIndex + 1;
    if (insideList(next)) {
        context.game.stageIndex = next;
        context.setNextState(stateMakers().makeStage(context, stageList()[next]));
    } else {
        context.setNextState(stateMakers().makeMenu());
    }
}

}  // namespace

const std::vector<std::string>& stageList() {
    static const std::vector<std::string> stages = {
        "stage1", "stage1b", "stage2", "stage2b", "stage3",  "stage3b", "stage3c",
        "stage4", "stage4b", "stage4c", "stage5", "stage5b", "stage6",  "stage6b",
    };
    return stages;
}

int stageIndex(const std::string& stage) {
    const auto& stages = stageList();
    for (size_t i = 0; i < stages.size(); ++i) {
        if (stages[i] == stage) {
            return int(i);
        }
    }
    return -1;
}

int chapterOfStage(const std::string& stage) {
    for (const ChapterEnd& end : kChapterEnds) {
        if (stage == end.stage) {
            return end.chapter;
        }
    }
    return -1;
}

int chapterAfterStage(const std::string& stage) {
    const int first = stageIndex(stage);
    if (first < 0) {
        return -1;
    }
    const auto& stages = stageList();
    // The search starts at the stage itself, so a chapter-ending stage gives its own chapter. From
    // "stage3" it passes "stage3b" and stops at "stage3c" with chapter 2.
    for (size_t i = size_t(first); i < stages.size(); ++i) {
        const int chapter = chapterOfStage(stages[i]);
        if (chapter >= 0) {
            return chapter;
        }
    }
    return -1;
}

void afterStage(GameContext& context, int result) {
    // Every writer of the stage index keeps it valid; a stray one still names no stage here.
    const int index = context.game.stageIndex;
    const std::string stage = insideList(index) ? stageList()[index] : std::string();
    logInfo("flow: {} ended with result {}", stage, result);
    switch (result) {
    case gameplay::StageLeaveGame:
        context.setNextState(stateMakers().makeClosingCredits());
        return;
    case gameplay::StageEndChapter: {
        const int chapter = chapterOfStage(stage);
        if (chapter >= 0) {
            context.setNextState(stateMakers().makeStory(chapter));
            return;
        }
        logWarn("flow: {} ended with 'next after story' but has no chapter", stage);
        nextStageOrMenu(context);
        return;
    }
    case gameplay::StageCleared:
        nextStageOrMenu(context);
        return;
    case gameplay::StageToMenu:
        context.setNextState(stateMakers().makeMenu());
        return;
    default:
        return;
    }
}

void afterStory(GameContext& context, int chapter) {
    const auto& demo = context.demo;
    // endsAfter need not be a chapter-ending stage: "stage4" leads to chapter 3, so the demo ends
    // once chapter 3 has finished.
    if (demo.demo && !demo.endsAfter.empty() && chapterAfterStage(demo.endsAfter) == chapter) {
        logInfo("flow: the demo ends after chapter {}", chapter);
        context.setNextState(stateMakers().makeDemoEnd());
        return;
    }
    // The index still names the stage before the story, so + 1 is the stage to play next. Chapter
    // 5 is the last and leads to the menu.
    if (chapter < 5 && insideList(context.game.stageIndex + 1)) {
        nextStageOrMenu(context);
        return;
    }
    context.setNextState(stateMakers().makeMenu());
}

void newGame(GameContext& context, int stageIndex) {
    // at() throws on an index outside the list (a negative one becomes a huge size_t), which
    // happens before the context is changed.
    const std::string& stage = stageList().at(size_t(stageIndex));
    context.game.stageIndex = stageIndex;
    logInfo("flow: new game ({} players) at {}", context.game.playerCount, stage);
    context.setNextState(stateMakers().makeStage(context, stage));
}

}  // namespace vexa::flow
