/*
 * Parses an environment variable as a double; text after the number is ignored, so "16ms" gives
 * 16.
 */
#include "core/timing/env_number.h"

#include <cstdlib>

namespace vexa {

double envNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) {
        return fallback;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end == text ? fallback : value;
}

}  // namespace vexa
