// A zip archive made in memory holds its members whole and in order (an
// empty one, one of bytes that do not compress, one that does), and the
// same members always make the same archive, whatever the time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/zip_archive.h"
#include "support/zip_members.h"

namespace {

TEST(ZipArchive, HoldsItsMembersWholeInOrderAndTheSameEveryTime) {
    std::vector<uint8_t> noise(70000);
    uint32_t state = 12345;
    for (uint8_t& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    const std::vector<uint8_t> repeated(100000, 'M');
    const std::vector<uint8_t> empty;
    const std::vector<common::ZipMember> members = {
        {"TEXTSHOW.EXE", noise}, {"EMPTY.TXT", empty}, {"FILLER.BIN", repeated}};
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(common::zipArchiveOf(members, archive, error)) << error;
    EXPECT_LT(archive.size(), noise.size() + 2000) << "the repeated member is deflated";

    const testing_support::ZipMembers read = testing_support::zipMembers(archive);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], (std::pair<std::string, std::vector<uint8_t>>{"TEXTSHOW.EXE", noise}));
    EXPECT_EQ(read[1], (std::pair<std::string, std::vector<uint8_t>>{"EMPTY.TXT", empty}));
    EXPECT_EQ(read[2], (std::pair<std::string, std::vector<uint8_t>>{"FILLER.BIN", repeated}));

    sleep(2);  // a zip entry's time counts in two-second steps
    std::vector<uint8_t> again;
    ASSERT_TRUE(common::zipArchiveOf(members, again, error)) << error;
    EXPECT_EQ(again, archive);
}

TEST(ZipArchive, RefusesTwoMembersOfOneName) {
    const std::vector<uint8_t> bytes = {1, 2, 3};
    std::vector<uint8_t> archive;
    std::string error;
    EXPECT_FALSE(common::zipArchiveOf({{"A.TXT", bytes}, {"A.TXT", bytes}}, archive, error));
    EXPECT_NE(error.find("A.TXT"), std::string::npos) << error;
}

}  // namespace
