/*
 * Runs a table of texts through parseBlockOptions and checks which are accepted. An accepted text
 * must give the numbers its row lists, and a refused one must leave a message in the error string.
 */
#include "build_tools/block_options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct OptionsCase {
    std::string_view text;
    bool valid;
    common::BlockOptions options;
};

TEST(BlockOptions, ParsesFiveNumbersAndRefusesAnythingElse) {
    // 007 must read as 7, and 255 must pass while 256, one past a byte's range, must not.
    constexpr OptionsCase kCases[] = {
        {"4,2,2,0,0", true, {4, 2, 2, 0, 0}},
        {"255,0,10,24,1", true, {255, 0, 10, 24, 1}},
        {"007,1,2,3,4", true, {7, 1, 2, 3, 4}},
        {"4,2,2,0", false, {}},
        {"4,2,2,0,0,0", false, {}},
        {"4,2,2,0,256", false, {}},
        {"4,2,2,0,1000", false, {}},
        {"4,,2,0,0", false, {}},
        {"4,2,2,0,0,", false, {}},
        {"", false, {}},
        {" 4,2,2,0,0", false, {}},
        {"-1,2,2,0,0", false, {}},
        {"4;2;2;0;0", false, {}},
    };
    for (const OptionsCase& testCase : kCases) {
        // Fresh for each row, so no numbers or message carry over from the row before.
        common::BlockOptions options{};
        std::string error;
        EXPECT_EQ(build_tools::parseBlockOptions(testCase.text, options, error), testCase.valid)
            << '"' << testCase.text << "\": " << error;
        if (testCase.valid) {
            EXPECT_EQ(options, testCase.options) << '"' << testCase.text << '"';
        } else {
            EXPECT_FALSE(error.empty()) << '"' << testCase.text << '"';
        }
    }
}

}  // namespace
