// Number converters: text to 32-bit integers with the rules and the error texts of the C
// library's stoi and stoul where long is 32 bits wide, and to 64-bit ones as stoull reads them,
// the same on every platform.
#pragma once

#include <cstdint>
#include <string>

namespace vexa {

// Leading white space, an optional sign, in base 16 an optional "0x", then digits up to the first
// other character (trailing text is ignored). No digit raises std::invalid_argument("invalid
// stoi argument"); a value beyond the signed 32-bit range raises std::out_of_range("stoi
// argument out of range").
int32_t stoi32(const std::string& text, int base = 10);

// The same reading for unsigned values: "invalid stoul argument", and "stoul argument out of
// range" above 0xFFFFFFFF. A minus sign negates the value modulo 2^32, as strtoul does.
uint32_t stoul32(const std::string& text, int base = 10);

// The same reading for unsigned 64-bit values: "invalid stoull argument", and "stoull argument
// out of range" above 0xFFFFFFFFFFFFFFFF. A minus sign negates the value modulo 2^64.
uint64_t stoull64(const std::string& text, int base = 10);

// A floating value as int32, cut toward zero; values beyond the range saturate, NaN gives 0.
int32_t saturatingInt32(double value);

}  // namespace vexa
