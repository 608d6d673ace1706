// The CMF file the score's writer makes of a tiny score, byte for byte.

#include "build_tools/song_score/score_cmf.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "build_tools/song_score/score_parser.h"

namespace {

// A tiny score whose CMF file is worked out by hand below.
constexpr std::string_view kTinyScore = R"(title T
composer C
remarks R
tempo 120
ticks-per-quarter 48
meter 4/4
rhythm on
instrument lead feedback=5 connection=additive
  modulator mult=3 ksl=1.5 level=20 attack=12 decay=4 sustain=5 release=6 wave=half-sine tremolo ksr
  carrier   mult=1 ksl=6 level=1 attack=15 decay=2 sustain=3 release=7 wave=quarter-sine sustaining
instrument hat feedback=0 connection=fm
  operator mult=2 ksl=3 level=8 attack=15 decay=9 sustain=15 release=9 wave=abs-sine vibrato
track melody channel=2 instrument=lead velocity=100 gate=50
track hat channel=hi-hat instrument=hat velocity=90 key=C4
section a
  melody: | C4 q [E4 G4] q r h | r w |
  hat:    | h x x | r w |
form a
)";

TEST(CmfWriter, WritesTheTinyScoreByteForByte) {
    build_tools::Score score;
    std::string error;
    ASSERT_TRUE(build_tools::parseScore(kTinyScore, score, error)) << error;

    // clang-format off
  const std::vector<uint8_t> expected = {
      // Header: signature, version 1.1, instrument block at 46, music block
      // at 78, 48 ticks per quarter, 96 ticks a second, title, composer and
      // remarks at 40, 42 and 44.
      'C', 'T', 'M', 'F', 0x01, 0x01, 46, 0, 78, 0, 48, 0, 96, 0, 40, 0, 42, 0, 44, 0,
      // Channels in use: 2 and 16.
      0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
      // Two instruments; tempo 120.
      2, 0, 120, 0,
      // The strings.
      'T', 0, 'C', 0, 'R', 0,
      // lead: 0x20 (tremolo, ksr, x3 | sustaining, x1), 0x40 (1.5 dB, 20 |
      // 6 dB, 1), 0x60, 0x80, 0xE0 (half-sine | quarter-sine), 0xC0
      // (feedback 5, additive), padding.
      0x93, 0x21, 0x94, 0xC1, 0xC4, 0xF2, 0x56, 0x37, 0x01, 0x03, 0x0B, 0, 0, 0, 0, 0,
      // hat: one operator in both halves (vibrato, x2; 3 dB is the
      // register's 1).
      0x42, 0x42, 0x48, 0x48, 0xF9, 0xF9, 0xF9, 0xF9, 0x02, 0x02, 0x00, 0, 0, 0, 0, 0,
      // Music: rhythm mode on, programs for channels 2 and 16.
      0x00, 0xB0, 0x67, 0x01,
      0x00, 0xC1, 0x00,
      0x00, 0xCF, 0x01,
      // Tick 0: C4 on channel 2, then the hi-hat.
      0x00, 0x91, 60, 100,
      0x00, 0x9F, 60, 90,
      // Tick 24: C4 off (gate 50 of a quarter).
      0x18, 0x91, 60, 0,
      // Tick 48: the chord, in running status.
      0x18, 64, 100,
      0x00, 67, 100,
      // Tick 72: its note offs.
      0x18, 64, 0,
      0x00, 67, 0,
      // Tick 96: the hi-hat's off, then its second hit.
      0x18, 0x9F, 60, 0,
      0x00, 60, 90,
      // Tick 192: its off.
      0x60, 60, 0,
      // Tick 384, the end of the form: a two-byte delta of 192, then the end.
      0x81, 0x40, 0xFF, 0x2F, 0x00,
  };
    // clang-format on
    EXPECT_EQ(build_tools::buildCmf(score), expected);
}

TEST(CmfWriter, EncodesDeltasInAsFewBytesAsTheyNeed) {
    // One note; its note off follows in running status, then the end.
    const struct {
        std::string_view part;
        std::vector<uint8_t> expectedEnding;  // From the note off's delta on.
    } kCases[] = {
        {"| C4 h. r q |", {0x81, 0x10, 60, 0, 0x30, 0xFF, 0x2F, 0x00}},
        {"| C4 q r h. |", {0x30, 60, 0, 0x81, 0x10, 0xFF, 0x2F, 0x00}},
        // 90 more bars: a delta of 17424 ticks, three bytes.
        {"| C4 q r h. |: r w :|x90", {0x30, 60, 0, 0x81, 0x88, 0x10, 0xFF, 0x2F, 0x00}},
    };
    for (const auto& testCase : kCases) {
        std::string source(kTinyScore.substr(0, kTinyScore.find("section a")));
        source += "section a\n  melody: " + std::string(testCase.part) + "\nform a\n";
        source.replace(source.find("gate=50"), 7, "gate=100");
        build_tools::Score score;
        std::string error;
        ASSERT_TRUE(build_tools::parseScore(source, score, error)) << testCase.part << ": " << error;
        const std::vector<uint8_t> cmf = build_tools::buildCmf(score);
        const auto endingSize = static_cast<ptrdiff_t>(testCase.expectedEnding.size());
        ASSERT_GE(cmf.size(), testCase.expectedEnding.size());
        EXPECT_EQ(std::vector<uint8_t>(cmf.end() - endingSize, cmf.end()), testCase.expectedEnding) << testCase.part;
        // Just before the ending: the note on, in full.
        EXPECT_EQ(std::vector<uint8_t>(cmf.end() - endingSize - 4, cmf.end() - endingSize),
                  (std::vector<uint8_t>{0x00, 0x91, 60, 100}))
            << testCase.part;
    }
}

TEST(CmfWriter, LeavesOutRemarksAndRhythmModeWhenTheScoreHasNone) {
    std::string source(kTinyScore);
    source.erase(source.find("remarks R\n"), 10);
    source.replace(source.find("rhythm on"), 9, "rhythm off");
    source.replace(source.find("channel=hi-hat"), 14, "channel=16");
    build_tools::Score score;
    std::string error;
    ASSERT_TRUE(build_tools::parseScore(source, score, error)) << error;
    const std::vector<uint8_t> cmf = build_tools::buildCmf(score);
    ASSERT_GT(cmf.size(), 80U);
    EXPECT_EQ(cmf[18] | cmf[19] << 8, 0);  // No remarks.
    EXPECT_EQ(cmf[6] | cmf[7] << 8, 44);   // The instruments follow "T" and "C".
    const size_t music = static_cast<size_t>(cmf[8] | cmf[9] << 8);
    EXPECT_EQ(music, 44U + 32U);
    // The music starts with the program changes: no controller 0x67.
    EXPECT_EQ(std::vector<uint8_t>(cmf.begin() + static_cast<ptrdiff_t>(music),
                                   cmf.begin() + static_cast<ptrdiff_t>(music) + 6),
              (std::vector<uint8_t>{0x00, 0xC1, 0x00, 0x00, 0xCF, 0x01}));
}

}  // namespace
