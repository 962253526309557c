// ui/moves/moves.json: which picture the moves page shows for a language, and its timing.
#include "fuzz_input.h"

#include "render/moves_page.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vexa::MovesPage page;
    std::istringstream in(vexa::fuzz::inputText(data, size));
    (void)page.readChoice(in, "de");
    return 0;
}
