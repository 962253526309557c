// Hands the state makers of the frontend, the stage and the sandbox to the factory and the flow.
#pragma once

namespace vexa {

void registerStateMakers();

}  // namespace vexa
