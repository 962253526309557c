/*
 * Loads zlib through the system's loader to check opening and symbol lookup, then checks that
 * failed opens report why. The system must have libz.so.1 installed.
 */
#include "platform/shared_library.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa {
namespace {

TEST(SharedLibraryTest, OpensALibraryAndFindsItsFunctions) {
    SharedLibrary library;
    std::string error;
    ASSERT_TRUE(library.open("libz.so.1", error)) << error;
    using VersionFn = const char* (*)();
    const auto version = reinterpret_cast<VersionFn>(library.symbol("zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
    EXPECT_EQ(library.symbol("zlibNoSuchFunction"), nullptr);
}

TEST(SharedLibraryTest, WhatIsNoLibraryIsRefusedWithTheLoadersMessage) {
    test::TempDir dir;
    test::writeFile(dir / "text.so", "not a library");
    const std::string notALibrary = (dir / "text.so").string();
    // A bare name goes through the loader's search path, while a name with a slash is opened as
    // that very file, so the two fail for different reasons.
    for (const std::string& name : {std::string("libvexa-nothere.so.0"), notALibrary}) {
        SharedLibrary library;
        std::string error;
        EXPECT_FALSE(library.open(name.c_str(), error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        // After a failed open, lookups find nothing.
        EXPECT_EQ(library.symbol("zlibVersion"), nullptr) << name;
    }
}

}  // namespace
}  // namespace vexa
