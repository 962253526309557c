/*
 * Checks the readers that turn text into 32-bit and 64-bit integers, and the cut from double to
 * int32_t. The readers skip leading white space, take a sign, read digits as far as they go and
 * ignore the rest. They throw when there is no digit or the value does not fit. The outcome helper
 * turns a value or an error into text, so that one table can hold both kinds of result.
 */
#include "core/base/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace vexa {
namespace {

// Runs one conversion and gives its value or the text of the error it raised.
template <typename Convert>
std::string outcome(Convert convert) {
    try {
        return std::to_string(convert());
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(NumberText, SignedDecimal) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The range is checked at both ends: 2147483647 and -2147483648 pass, one step further fails.
    // A sign must be followed directly by a digit, so "- 1" is invalid, and 23 nines are out of
    // range rather than wrapped.
    const Case cases[] = {
        {" 2abc", "2"},
        {"+3rd", "3"},
        {"\t-17", "-17"},
        {"007", "7"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"abc", "invalid stoi argument"},
        {"", "invalid stoi argument"},
        {"- 1", "invalid stoi argument"},
        {"2147483648", "stoi argument out of range"},
        {"-2147483649", "stoi argument out of range"},
        {"99999999999999999999999", "stoi argument out of range"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome([&] { return stoi32(c.text); }), c.expected) << c.text;
    }
}

TEST(NumberText, UnsignedHexadecimal) {
    // "0xg" and "0x" give 0 because the zero alone is a number when no hex digit follows the x.
    // "x1" has no digit to start with. "-1" wraps to the largest value, and "100000000" is 2^32,
    // the first that does not fit.
    const struct {
        const char* text;
        std::string expected;
    } cases[] = {
        {"0xff777777", std::to_string(0xff777777u)},
        {" 0XFFFFFFFF", std::to_string(0xFFFFFFFFu)},
        {"80ff0000 trailing", std::to_string(0x80ff0000u)},
        {"0xg", "0"},
        {"-1", std::to_string(0xFFFFFFFFu)},
        {"zz", "invalid stoul argument"},
        {"0x", "0"},
        {"x1", "invalid stoul argument"},
        {"100000000", "stoul argument out of range"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome([&] { return stoul32(c.text, 16); }), c.expected) << c.text;
    }
}

TEST(NumberText, UnsignedDecimalRange) {
    // Without a base the text is read as decimal; 4294967295 is 2^32 - 1, the last value that
    // fits.
    EXPECT_EQ(stoul32("4294967295"), 4294967295u);
    EXPECT_EQ(outcome([] { return stoul32("4294967296"); }), "stoul argument out of range");
}

TEST(NumberText, UnsignedSixtyFourBitHex) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"b27430738046e44d", std::to_string(0xb27430738046e44dull)},
        {"ffffffffffffffff", std::to_string(0xffffffffffffffffull)},
        {"0000000000000000000001", "1"},  // leading zeros do not count toward the width
        {" 0x10 tail", "16"},
        {"-1", std::to_string(0xffffffffffffffffull)},
        {"zz", "invalid stoull argument"},
        {"", "invalid stoull argument"},
        {"10000000000000000", "stoull argument out of range"},  // 17 digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome([&] { return stoull64(c.text, 16); }), c.expected) << c.text;
    }
    // This is 2^64 in decimal, one more than the largest 64-bit value.
    EXPECT_EQ(outcome([] { return stoull64("18446744073709551616"); }), "stoull argument out of range");
    // The 32-bit readers keep their range on the shared digit reader.
    EXPECT_EQ(outcome([] { return stoul32("10000000000000000", 16); }), "stoul argument out of range");
}

TEST(NumberText, SaturatingCuts) {
    // The fraction is dropped toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(saturatingInt32(2.9), 2);
    EXPECT_EQ(saturatingInt32(-2.9), -2);
    // A plain cast of a double outside the range, or of NaN, is undefined in C++; here the value
    // stops at the nearest limit and NaN becomes 0.
    EXPECT_EQ(saturatingInt32(1e30), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(saturatingInt32(-1e30), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(saturatingInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace vexa
