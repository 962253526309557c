// The pack of this build as links in a folder of its own, so that a test can break or take away
// one file and leave the pack alone.
#pragma once

#include "support/test_support.h"

#include <filesystem>
#include <string>

namespace vexa::test {

class PackCopy {
public:
    PackCopy();
    std::filesystem::path assets() const { return dir_.path() / "TheVexa" / "assets"; }
    // Replaces the link of one pack file by a file of its own holding bytes.
    void write(const std::string& file, const std::string& bytes) const;
    // Takes one pack file away.
    void remove(const std::string& file) const;
    // Puts the link to the pack's own file back.
    void restore(const std::string& file) const;
    std::string original(const std::string& file) const;

private:
    TempDir dir_;
};

}  // namespace vexa::test
