// The testbed edition: the demo edition's AppConfig (same name, title and demo block, so the same
// log file and demo line) plus hooks that add test states and settings.
#pragma once

#include "core/base/app_config.h"

#include <string>

namespace vexa::testbed {

AppConfig testbedConfig();

// Applies the flags of a VEXA_TESTBED_EDITION list ("nodemo,...") to the edition, so the run's
// start-up sees them as a real edition's values; an unknown flag is named in a warning.
void applyEditionFlags(AppConfig& config, const std::string& list);

}  // namespace vexa::testbed
