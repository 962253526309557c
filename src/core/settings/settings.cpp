#include "core/settings/settings.h"

#include "core/base/log.h"
#include "core/base/whole_file.h"
#include "platform/app_data.h"
#include "platform/durable_file.h"

#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace vexa {

namespace {

using nlohmann::json;

// Numbers and booleans (true = 1); fractions are cut toward zero. Nothing for a number the field
// cannot hold (beyond the 32-bit range), which then reads as the field's default.
std::optional<int32_t> readInt(const json& value) {
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    switch (value.type()) {
    case json::value_t::number_integer: {
        const int64_t n = value.get<int64_t>();
        if (n < kLow || n > kHigh) {
            return std::nullopt;
        }
        return static_cast<int32_t>(n);
    }
    case json::value_t::number_unsigned: {
        const uint64_t n = value.get<uint64_t>();
        if (n > uint64_t(kHigh)) {
            return std::nullopt;
        }
        return static_cast<int32_t>(n);
    }
    case json::value_t::number_float: {
        const double d = std::trunc(value.get<double>());
        if (!(d >= double(kLow) && d <= double(kHigh))) {
            return std::nullopt;  // also NaN and the infinities of an overflowing literal
        }
        return static_cast<int32_t>(d);
    }
    case json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    default:
        return value.get<int32_t>();  // throws the parser's type error
    }
}

// The same for a float field: nothing for a value beyond the float range or not finite.
std::optional<float> readFloat(const json& value) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1.0f : 0.0f;
    }
    const double d = value.get<double>();  // throws for anything but a number
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) {
        return std::nullopt;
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

// A number the field cannot hold reads as the field's default, with a warning naming it.
template <typename T>
void readNumber(T Settings::*field, std::optional<T> value, const Key& key, const json& source,
                const std::filesystem::path& path, Settings& s) {
    if (value) {
        s.*field = *value;
        return;
    }
    s.*field = Settings().*field;
    logWarn("settings: {} in {} is out of range ({}), using the default {}", key.name, path.string(),
            source.dump(), s.*field);
}

void readKey(Settings& s, const Key& key, const json& value, const std::filesystem::path& path) {
    switch (key.kind) {
    case Kind::Int: readNumber(key.intField, readInt(value), key, value, path, s); break;
    case Kind::Float: readNumber(key.floatField, readFloat(value), key, value, path, s); break;
    case Kind::Bool: s.*key.boolField = readBool(value); break;
    case Kind::Text: s.*key.textField = readText(value); break;
    }
}

// A float that is not finite would be written as null, which the reader refuses: the default
// is written instead.
double writableFloat(float value, float fallback) {
    return static_cast<double>(std::isfinite(value) ? value : fallback);
}

void writeKey(const Settings& s, const Key& key, json& out) {
    switch (key.kind) {
    case Kind::Int: out[key.name] = s.*key.intField; break;
    case Kind::Float: out[key.name] = writableFloat(s.*key.floatField, Settings().*key.floatField); break;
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
    // Read by length: the parser would take a zero byte for the end of the file.
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        return false;
    }
    try {
        const json root = parseJsonStrict(*bytes);
        if (root.is_object()) {
            for (const Key& key : kKeys) {
                const auto it = root.find(key.name);
                if (it != root.end()) {
                    readKey(*this, key, *it, path);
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
    const std::string text = toJson();
    // A file that already holds these settings is left as it is: the durable replacement's two
    // flushes to the disk were most of a run's shutdown, and most runs change no setting.
    if (const std::optional<std::string> held = readFileBytes(path); held && *held == text) {
        return true;
    }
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
    if (!replaceFileDurably(path, text, error)) {
        logWarn("settings: {} not saved ({})", path.string(), error);
        return false;
    }
    return true;
}

std::filesystem::path settingsPath(const std::string& name) {
    return appDataFolder() / name / "settings.json";
}

}  // namespace vexa
