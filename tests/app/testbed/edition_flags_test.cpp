/*
 * Checks that a known edition flag takes effect with an unknown one beside it in the list, and
 * that only the unknown one is warned about.
 */
#include "app/testbed/testbed_config.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vexa::testbed {
namespace {

TEST(EditionFlags, KnownFlagsChangeTheEditionAndAnUnknownOneWarnsOnce) {
    AppConfig config = demoConfig();
    ASSERT_TRUE(config.demo.demo);
    test::LogCapture log;
    applyEditionFlags(config, "nodemo,bogus");
    EXPECT_FALSE(config.demo.demo);
    EXPECT_EQ(log.count("bogus"), 1u);
    EXPECT_EQ(log.count("[WARN ]"), 1u);
}

}  // namespace
}  // namespace vexa::testbed
