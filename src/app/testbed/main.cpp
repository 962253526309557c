// The testbed edition's program entry.
#include "app/run/run_game.h"
#include "app/testbed/testbed_config.h"

int main(int argc, char** argv) {
    const vexa::AppConfig config = vexa::testbed::testbedConfig();
    return vexa::runGame(argc, argv, config);
}
