// The font metrics file fonts/panels1.json: proportional advances for the panels1.tga glyphs.
// The letters stand one texel inside their 8-texel cells, so a pad of 1 puts their ink at the
// pen; narrow glyphs step less.
#include "pack.h"

namespace content {

void writeFontMetrics(const Pack& pack) {
    using nlohmann::json;
    json advance = json::object();
    for (const char c : std::string_view("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*?_@.-")) {
        advance[std::string(1, c)] = 7;
    }
    advance["1"] = 6;
    advance["I"] = 6;
    advance["."] = 5;
    advance[" "] = 4;
    const json metrics = {{"atlas", "panels1.tga"}, {"pad", 1}, {"tracking", 0}, {"nominalSpace", 0},
                          {"advance", advance}};
    writeJson(pack.asset("fonts/panels1.json"), metrics);
}

}  // namespace content
