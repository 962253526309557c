// Developer switches of the timing code that hold a decimal number.
#pragma once

namespace vexa {

// The variable as a decimal number; fallback when it is unset or does not start with a number.
double envNumber(const char* name, double fallback);

}  // namespace vexa
