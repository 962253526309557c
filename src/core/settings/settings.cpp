#include "core/settings/settings.h"

#include "core/base/log.h"
#include "platform/app_data.h"
#include "platform/durable_file.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace vexa {

namespace {

using nlohmann::json;

// Numbers and booleans (true = 1); fractions are cut toward zero. A value beyond the 32-bit range
// gives the processor's "integer indefinite" instead of undefined behaviour.
int32_t readInt(const json& value) {
    switch (value.type()) {
    case json::value_t::number_integer:
        return static_cast<int32_t>(value.get<int64_t>());
    case json::value_t::number_unsigned:
        return static_cast<int32_t>(value.get<uint64_t>());
    case json::value_t::number_float: {
        const double d = std::trunc(value.get<double>());
        if (!(d >= -2147483648.0 && d <= 2147483647.0)) {
            return std::numeric_limits<int32_t>::min();
        }
        return static_cast<int32_t>(d);
    }
    case json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    default:
        return value.get<int32_t>();  // throws the parser's type error
    }
}

float readFloat(const json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0f : 0.0f;
    }
    const double d = value.get<double>();  // throws for anything but a number
    if (std::fabs(d) > std::numeric_limits<float>::max()) {
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(d);
}

bool readBool(const json& value) {
    return value.get<bool>();  // only true or false
}

std::string readText(const json& value) {
    return value.get<std::string>();  // only strings
}

// One table of the keys, in the record's order, serving load and save alike.
enum class Kind { Int, Float, Bool, Text };

struct Key {
    const char* name;
    Kind kind;
    int32_t Settings::*intField;
    float Settings::*floatField;
    bool Settings::*boolField;
    std::string Settings::*textField;
};

constexpr Key intKey(const char* n, int32_t Settings::*f) { return {n, Kind::Int, f, nullptr, nullptr, nullptr}; }
constexpr Key floatKey(const char* n, float Settings::*f) { return {n, Kind::Float, nullptr, f, nullptr, nullptr}; }
constexpr Key boolKey(const char* n, bool Settings::*f) { return {n, Kind::Bool, nullptr, nullptr, f, nullptr}; }
constexpr Key textKey(const char* n, std::string Settings::*f) { return {n, Kind::Text, nullptr, nullptr, nullptr, f}; }

const Key kKeys[] = {
    intKey("difficulty", &Settings::difficulty),
    intKey("lives", &Settings::lives),
    intKey("credits", &Settings::credits),
    intKey("violence", &Settings::violence),
    intKey("textureDetail", &Settings::textureDetail),
    intKey("atmosphereDetail", &Settings::atmosphereDetail),
    intKey("lightsDetail", &Settings::lightsDetail),
    intKey("shadowsDetail", &Settings::shadowsDetail),
    floatKey("brightness", &Settings::brightness),
    floatKey("contrast", &Settings::contrast),
    intKey("musicVolume", &Settings::musicVolume),
    intKey("windowWidth", &Settings::windowWidth),
    intKey("windowHeight", &Settings::windowHeight),
    boolKey("fullscreen", &Settings::fullscreen),
    intKey("fullscreenWidth", &Settings::fullscreenWidth),
    intKey("fullscreenHeight", &Settings::fullscreenHeight),
    boolKey("vsync", &Settings::vsync),
    intKey("frameRateCap", &Settings::frameRateCap),
    textKey("language", &Settings::language),
    textKey("renderPipeline", &Settings::renderPipeline),
    boolKey("widescreen", &Settings::widescreen),
    boolKey("emulate16BitTextureAlpha", &Settings::emulate16BitTextureAlpha),
    boolKey("checkUpdates", &Settings::checkUpdates),
    textKey("updateChannel", &Settings::updateChannel),
};

void readKey(Settings& s, const Key& key, const json& value) {
    switch (key.kind) {
    case Kind::Int: s.*key.intField = readInt(value); break;
    case Kind::Float: s.*key.floatField = readFloat(value); break;
    case Kind::Bool: s.*key.boolField = readBool(value); break;
    case Kind::Text: s.*key.textField = readText(value); break;
    }
}

void writeKey(const Settings& s, const Key& key, json& out) {
    switch (key.kind) {
    case Kind::Int: out[key.name] = s.*key.intField; break;
    case Kind::Float: out[key.name] = static_cast<double>(s.*key.floatField); break;
    case Kind::Bool: out[key.name] = s.*key.boolField; break;
    case Kind::Text: out[key.name] = s.*key.textField; break;
    }
}

bool worthWriting(const json& extra) {
    if (extra.is_null()) {
        return false;
    }
    return !((extra.is_object() || extra.is_array()) && extra.empty());
}

// Keeps a copy of an invalid file so that the defaults saved over it lose nothing for good.
void keepInvalidFile(const std::filesystem::path& path) {
    std::filesystem::path kept = path;
    kept += ".invalid";
    std::error_code ec;
    std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        logWarn("settings: the invalid file could not be kept as {} ({})", kept.string(), ec.message());
        return;
    }
    logWarn("settings: the invalid file is kept as {}", kept.string());
}

}  // namespace

bool Settings::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    try {
        const json root = json::parse(in, nullptr, true, false);
        if (root.is_object()) {
            for (const Key& key : kKeys) {
                const auto it = root.find(key.name);
                if (it != root.end()) {
                    readKey(*this, key, *it);
                }
            }
            const auto it = root.find("extra");
            if (it != root.end() && it->is_object()) {
                extra = *it;
            }
            hadFullscreenWidth = root.contains("fullscreenWidth");
        } else {
            hadFullscreenWidth = false;
        }
        return true;
    } catch (const json::exception& e) {
        logWarn("settings: {} is invalid ({}), using defaults", path.string(), e.what());
        *this = Settings();
        in.close();
        keepInvalidFile(path);
        return false;
    }
}

std::string Settings::toJson() const {
    json out = json::object();
    for (const Key& key : kKeys) {
        writeKey(*this, key, out);
    }
    if (worthWriting(extra)) {
        out["extra"] = extra;
    }
    // Broken UTF-8 in a text is replaced rather than thrown out of a save during a run.
    return out.dump(2, ' ', false, json::error_handler_t::replace);
}

bool Settings::save(const std::filesystem::path& path) const {
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            logWarn("settings: cannot make the folder {} ({})", folder.string(), ec.message());
            return false;
        }
    }
    std::string error;
    return replaceFileDurably(path, toJson(), error);
}

std::filesystem::path settingsPath(const std::string& name) {
    return appDataFolder() / name / "settings.json";
}

}  // namespace vexa
