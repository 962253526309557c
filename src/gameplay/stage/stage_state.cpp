#include "gameplay/stage/stage_state.h"

#include "core/base/log.h"
#include "state/flow.h"

namespace vexa {
namespace {

class StageState : public GameState {
public:
    explicit StageState(std::string stage) : stage_(std::move(stage)) {}

    const char* name() const override { return "stage"; }
    void enter(GameContext&) override { logInfo("stage: {} cannot be played yet", stage_); }
    void exit(GameContext&) override {}
    void update(GameContext& context, float, float) override {
        if (!finished_) {
            finished_ = true;
            flow::afterStage(context, gameplay::StageToMenu);
        }
    }
    void render(GameContext&) override {}

private:
    std::string stage_;      // the stage's name
    bool finished_ = false;  // the result went to the flow
};

}  // namespace

std::unique_ptr<GameState> makeStageState(GameContext&, const std::string& stage) {
    return std::make_unique<StageState>(stage);
}

}  // namespace vexa
