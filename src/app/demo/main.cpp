// The demo edition's program entry.
#include "core/base/app_config.h"
#include "app/run/run_game.h"

int main(int argc, char** argv) {
    const vexa::AppConfig config = vexa::demoConfig();
    return vexa::runGame(argc, argv, config);
}
