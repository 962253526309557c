// The testbed edition: the demo edition's AppConfig (same name, title and demo block, so the same
// log file and demo line) plus hooks that add test states and settings.
#pragma once

#include "core/base/app_config.h"

namespace vexa::testbed {

AppConfig testbedConfig();

}  // namespace vexa::testbed
