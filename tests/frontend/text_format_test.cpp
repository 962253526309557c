// A translated format's fields: plain ones pass, one with a format spec is found.
#include "frontend/text_format.h"

#include <gtest/gtest.h>

namespace vexa::frontend {
namespace {

TEST(TextFormat, AFieldWithASpecIsFoundAndPlainOnesPass) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"{} POINTS + {}", ""},
        {"{1} of {0}", ""},
        {"{{:>9}} {}", ""},  // braces of the text, not a field
        {"}}{{{}", ""},
        {"{:>400000000}{}", "{:>400000000}"},
        {"{} {1:d}", "{1:d}"},
        {"{{{:x}}}", "{:x}"},
        {"{:", "{:"},  // an open field with a spec
        {"{0", ""},    // open, but no spec: the formatter refuses it
    };
    for (const auto& c : cases) EXPECT_EQ(formatSpecField(c.text), c.field) << c.text;
}

}  // namespace
}  // namespace vexa::frontend
