/*
 * Turns text into 32-bit and 64-bit integers through one shared scan, and clamps doubles to int32.
 * parseDigits collects the sign, the magnitude and the overflow flags without throwing; each text
 * converter then applies its own range and sign rule. The arithmetic uses fixed 64-bit types, so
 * the platform's width of long has no influence.
 */
#include "core/base/number_text.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vexa {

namespace {

// What the digits of a text give before any range check.
struct ParsedDigits {
    bool valid = false;
    bool negative = false;
    bool beyond32 = false;   // the magnitude exceeds 0xFFFFFFFF
    bool beyond64 = false;   // the magnitude exceeds 0xFFFFFFFFFFFFFFFF
    uint64_t magnitude = 0;  // exact while beyond64 is false
};

int digitValue(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isdigit(u)) {
        return c - '0';
    }
    if (std::isalpha(u)) {
        return std::tolower(u) - 'a' + 10;
    }
    // Above the digit values of bases up to 36, so a character that is neither digit nor letter
    // ends the number.
    return 99;
}

bool isDigitOf(const std::string& text, size_t i, int base) {
    return i < text.size() && digitValue(text[i]) < base;
}

ParsedDigits parseDigits(const std::string& text, int base) {
    ParsedDigits out;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        out.negative = text[i] == '-';
        ++i;
    }
    // "0x" belongs to the number only when a hexadecimal digit follows; "0xg" reads as 0.
    if (base == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        isDigitOf(text, i + 2, 16)) {
        i += 2;
    }
    if (!isDigitOf(text, i, base)) {
        return out;
    }
    out.valid = true;
    const uint64_t radix = static_cast<uint64_t>(base);
    for (; isDigitOf(text, i, base); ++i) {
        if (out.beyond64) {
            // The remaining digits are still consumed, but the magnitude stays frozen, since only
            // the flag counts from here.
            continue;
        }
        const uint64_t digit = static_cast<uint64_t>(digitValue(text[i]));
        // Tested before multiplying, so nothing wraps: in base 10 with magnitude
        // 1844674407370955161, a digit 5 still fits and gives 2^64 - 1, while a digit 6 sets the
        // flag.
        if (out.magnitude > (UINT64_MAX - digit) / radix) {
            out.beyond64 = true;
        } else {
            out.magnitude = out.magnitude * radix + digit;
        }
    }
    out.beyond32 = out.beyond64 || out.magnitude > 0xFFFFFFFFull;
    return out;
}

}  // namespace

int32_t stoi32(const std::string& text, int base) {
    const ParsedDigits d = parseDigits(text, base);
    if (!d.valid) {
        throw std::invalid_argument("invalid stoi argument");
    }
    // The negative side reaches one further: "-2147483648" passes and "2147483648" throws.
    const uint64_t limit = d.negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (d.beyond32 || d.magnitude > limit) {
        throw std::out_of_range("stoi argument out of range");
    }
    const int64_t value = d.negative ? -static_cast<int64_t>(d.magnitude) : static_cast<int64_t>(d.magnitude);
    return static_cast<int32_t>(value);
}

uint32_t stoul32(const std::string& text, int base) {
    const ParsedDigits d = parseDigits(text, base);
    if (!d.valid) {
        throw std::invalid_argument("invalid stoul argument");
    }
    if (d.beyond32) {
        throw std::out_of_range("stoul argument out of range");
    }
    const uint32_t v = static_cast<uint32_t>(d.magnitude);
    // The range check looked at the magnitude alone: "-1" gives 4294967295, while "-4294967296"
    // has already thrown.
    return d.negative ? 0u - v : v;
}

uint64_t stoull64(const std::string& text, int base) {
    const ParsedDigits d = parseDigits(text, base);
    if (!d.valid) {
        throw std::invalid_argument("invalid stoull argument");
    }
    if (d.beyond64) {
        throw std::out_of_range("stoull argument out of range");
    }
    return d.negative ? 0ull - d.magnitude : d.magnitude;
}

int32_t saturatingInt32(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace vexa
