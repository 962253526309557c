// The least form of the bot's driver: it does nothing yet.
#include "gameplay/stage/stage.h"

namespace vexa::gameplay {

void Stage::autoplayStep() {}

}  // namespace vexa::gameplay
