#include "models/model_json.h"

#include "loaded_material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace vexa::scene {
namespace {

using nlohmann::json;

// One read of the extras, written once for either form; its answer as text.
struct Read {
    const char* name;
    std::function<std::string(const json&)> onJson;
    std::function<std::string(const tinygltf::Value&)> onValue;
};

template <typename Fn>
Read makeRead(const char* name, Fn fn) {
    return {name, fn, fn};
}

std::string text(bool b) { return b ? "true" : "false"; }
std::string text(float f) { return json(f).dump(); }
std::string text(size_t n) { return std::to_string(n); }
std::string text(int32_t n) { return std::to_string(n); }
std::string text(const Vec3& v) { return text(v.x) + " " + text(v.y) + " " + text(v.z); }

// fn's answer, or "error: " and the message of what it raised.
template <typename Fn>
std::string answer(Fn fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

const Read kReads[] = {
    makeRead("boolOr", [](const auto& x) { return text(boolOr(x, "k", true)) + text(boolOr(x, "k", false)); }),
    makeRead("numberOr", [](const auto& x) { return text(numberOr(x, "k", -1.0f)); }),
    makeRead("stringOrEmpty", [](const auto& x) { return stringOrEmpty(member(x, "k")); }),
    makeRead("hasMembers", [](const auto& x) { return text(hasMembers(x)) + text(hasMembers(member(x, "k"))); }),
    makeRead("isObject", [](const auto& x) { return text(isObject(x)) + text(isObject(member(x, "k"))); }),
    makeRead("isNull",
             [](const auto& x) { return text(isNull(member(x, "k"))) + text(isNull(element(member(x, "k"), 1))); }),
    makeRead("array",
             [](const auto& x) { return text(arraySize(member(x, "k"))) + stringOrEmpty(element(member(x, "k"), 0)); }),
    makeRead("first number", [](const auto& x) { return text(jsonNumber(element(member(x, "k"), 0))); }),
    makeRead("isNumber",
             [](const auto& x) { return text(isNumber(member(x, "k"))) + text(isNumber(element(member(x, "k"), 1))); }),
    // A number out of the integers' range has no integer: the conversion is undefined there.
    makeRead("intOr",
             [](const auto& x) {
                 const auto& k = member(x, "k");
                 return isNumber(k) && std::fabs(jsonNumber(k)) > 2e9f ? std::string("out of range")
                                                                      : text(intOr(x, "k", -7));
             }),
    makeRead("jsonVec3Mirrored", [](const auto& x) { return text(jsonVec3Mirrored(x, "k")); }),
};

struct ExtrasCase {
    const char* extras;
    bool whole;  // the library's value holds them whole: read without a JSON
};

const ExtrasCase kCases[] = {
    {R"({"k":true})", true},        {R"({"k":false})", true},         {R"({"k":1})", true},
    {R"({"k":1.5})", true},         {R"({"k":-2})", true},            {R"({"k":0.30000001192092896})", true},
    {R"({"k":"80FF0000"})", true},  {R"({"k":"zz"})", true},          {R"({"k":"1FFFFFFFF"})", true},
    {R"({"k":[1,0.5,2]})", true},   {R"({"k":[1,2]})", true},         {R"({"k":[1,true,3]})", true},
    {R"({"k":[1,2,3,4,5]})", true}, {R"({"k":["a","b"]})", true},     {R"({"k":{"a":1}})", true},
    {R"({"other":1})", true},       {R"({"k":1e+300})", true},        {R"({"k":-0.0})", true},
    {R"({"k":16711680})", true},    {R"({"k":4294967295})", false}, {R"({"k":2164195328})", false}, {R"({"k":-3000000000})", false},
    {R"({"k":[1,null,3]})", false}, {R"({"k":null,"j":1})", false},   {R"({"k":[],"j":1})", false},
    {R"({"k":{},"j":1})", false},   {R"({"k":"null {} []"})", false}, {R"([1,2])", false},
    {R"("text")", false},           {R"(5)", false},                  {R"({})", false},
};

// Read through readExtras (straight from the library's value wherever it can), every answer and
// every error is the one the JSON of the text gives. Where the value holds the extras whole, its
// own read gives that answer too, or ValueUnsure where the JSON raises a type error.
TEST(ModelJsonTest, ReadsOfTheLibrarysValueAnswerAsTheJson) {
    for (const ExtrasCase& c : kCases) {
        const tinygltf::Material m = loadedMaterial(c.extras);
        const json x = extrasJson(m.extras_json_string);
        const tinygltf::Value* whole = wholeExtras(m.extras, m.extras_json_string);
        EXPECT_EQ(whole != nullptr, c.whole) << c.extras;
        for (const Read& read : kReads) {
            SCOPED_TRACE(std::string(c.extras) + " " + read.name);
            const std::string expected = answer([&] { return read.onJson(x); });
            const std::string got = answer([&] {
                return readExtras(m.extras, m.extras_json_string, [&](const auto& e) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(e)>, json>) {
                        return read.onJson(e);
                    } else {
                        return read.onValue(e);
                    }
                });
            });
            EXPECT_EQ(got, expected);
            if (whole) {
                try {
                    EXPECT_EQ(answer([&] { return read.onValue(*whole); }), expected);
                } catch (const ValueUnsure&) {
                    EXPECT_EQ(expected.rfind("error: [json.exception.type_error.302]", 0), 0u) << expected;
                }
            }
        }
    }
}

// Elements made by hand hold only a text, or a text the library could not have made: the text
// settles them, broken text counting as none; no text is no extras, whatever the value.
TEST(ModelJsonTest, ExtrasWithoutTheLibrarysValue) {
    const struct {
        std::string text;
        bool k;
    } cases[] = {{R"({"k":true})", true}, {R"({"k": false})", false}, {"{\"k\": ", false}, {"[true]", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readExtras(tinygltf::Value(), c.text, [](const auto& x) { return boolOr(x, "k", false); }), c.k);
    }
    const tinygltf::Value value(tinygltf::Value::Object{{"k", tinygltf::Value(true)}});
    EXPECT_FALSE(readExtras(value, "", [](const auto& x) { return boolOr(x, "k", false); }));
    EXPECT_NE(wholeExtras(value, ""), nullptr);  // no JSON is made for no extras
}

}  // namespace
}  // namespace vexa::scene
