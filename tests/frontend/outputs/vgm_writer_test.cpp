#include "frontend/outputs/vgm_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/fixtures.h"
#include "support/temp_folder.h"
#include "support/vgm_log.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;
using testing_support::LeftAtPath;
using testing_support::readBytes;
using testing_support::VgmLog;
using testing_support::VgmWrite;

uint32_t read32(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return uint32_t{bytes[offset]} | (uint32_t{bytes[offset + 1]} << 8) |
           (uint32_t{bytes[offset + 2]} << 16) | (uint32_t{bytes[offset + 3]} << 24);
}

void put32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The earliest time that falls in 44,100 Hz sample `sample`.
uint64_t timeOfSample(uint64_t sample) { return (sample * 1'000'000'000 + 44'099) / 44'100; }

// 44,100 / 1e9 is 441 / 1e7; for times below a year this product fits in
// 64 bits, so it gives the exact sample a time falls in by a route of its
// own.
uint64_t expectedSample(uint64_t timeNs) { return timeNs * 441 / 10'000'000; }

class VgmWriterTest : public testing_support::TempFolderTest {
protected:
    VgmWriterTest() : TempFolderTest("vgm_writer_test_") {}
};

TEST_F(VgmWriterTest, SampleAtFloorsEmulatedTime) {
    struct Case {
        uint64_t timeNs;
        uint64_t sample;
    };
    const Case cases[] = {
        {0, 0},
        {1, 0},
        // Sample 1 starts at 22,675.74 ns.
        {22'675, 0},
        {22'676, 1},
        {1'000'000'000, 44'100},
        {999'999'999, 44'099},
        // A day, and the nanosecond before it.
        {86'400'000'000'000, 3'810'240'000},
        {86'399'999'999'999, 3'810'239'999},
        // The latest time there is: 18,446,744,073.709551615 s.
        {UINT64_MAX, 813'501'413'650'591},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(VgmWriter::sampleAt(testCase.timeNs), testCase.sample) << testCase.timeNs;
    }
}

TEST_F(VgmWriterTest, HeaderIsVgm151ForOneYm3812) {
    const fs::path path = folder / "music.vgm";
    VgmWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path.string(), error)) << error;
    writer.write(0, 0x01, 0x20);
    writer.write(500'000'000, 0xB0, 0x31);
    ASSERT_TRUE(writer.finish(2'000'000'000, error)) << error;
    EXPECT_FALSE(writer.isOpen());

    const std::vector<uint8_t> bytes = readBytes(path);
    ASSERT_GE(bytes.size(), 0x80u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "Vgm ");
    EXPECT_EQ(read32(bytes, 0x04), bytes.size() - 4) << "end-of-file offset";
    EXPECT_EQ(read32(bytes, 0x08), 0x151u) << "version";
    EXPECT_EQ(read32(bytes, 0x18), 88'200u) << "total samples";
    EXPECT_EQ(read32(bytes, 0x34), 0x4Cu) << "data offset: the commands start at 0x80";
    EXPECT_EQ(read32(bytes, 0x50), 3'579'545u) << "YM3812 clock";
    // No other chip, no GD3 tag, no loop, no rate: every other header byte
    // is zero.
    for (std::size_t offset = 0x0C; offset < 0x80; ++offset) {
        const bool known = (offset >= 0x18 && offset < 0x1C) || (offset >= 0x34 && offset < 0x38) ||
                           (offset >= 0x50 && offset < 0x54);
        if (!known) {
            EXPECT_EQ(bytes[offset], 0) << "header byte " << offset;
        }
    }
    // 2 writes, a wait of 22,050 samples (0x5622), a wait to the end of
    // 66,150 samples (65,535 and 615) and the end command.
    const std::vector<uint8_t> data(bytes.begin() + 0x80, bytes.end());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x5A, 0x01, 0x20, 0x61, 0x22, 0x56, 0x5A, 0xB0, 0x31,
                                          0x61, 0xFF, 0xFF, 0x61, 0x67, 0x02, 0x66}));
}

// Each wait in the shortest of the forms a VGM player knows, and long
// waits cut into pieces of at most 65,535 samples.
TEST_F(VgmWriterTest, WaitsUseTheirShortForms) {
    struct Case {
        uint64_t samples;
        std::vector<uint8_t> wait;
    };
    const Case cases[] = {
        {0, {}},
        {1, {0x70}},
        {16, {0x7F}},
        {17, {0x61, 0x11, 0x00}},
        {734, {0x61, 0xDE, 0x02}},
        {735, {0x62}},
        {882, {0x63}},
        {1000, {0x61, 0xE8, 0x03}},
        {65'535, {0x61, 0xFF, 0xFF}},
        {65'536, {0x61, 0xFF, 0xFF, 0x70}},
        {65'551, {0x61, 0xFF, 0xFF, 0x7F}},
        {65'552, {0x61, 0xFF, 0xFF, 0x61, 0x11, 0x00}},
        {65'535 + 735, {0x61, 0xFF, 0xFF, 0x62}},
        // 3 * 65,535 + 3,395 (0x0D43).
        {200'000, {0x61, 0xFF, 0xFF, 0x61, 0xFF, 0xFF, 0x61, 0xFF, 0xFF, 0x61, 0x43, 0x0D}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.samples);
        const fs::path path = folder / "waits.vgm";
        VgmWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(path.string(), error)) << error;
        writer.write(0, 0xA0, 0x44);
        writer.write(timeOfSample(testCase.samples), 0xB0, 0x32);
        ASSERT_TRUE(writer.finish(0, error)) << error;

        std::vector<uint8_t> expected = {0x5A, 0xA0, 0x44};
        expected.insert(expected.end(), testCase.wait.begin(), testCase.wait.end());
        expected.insert(expected.end(), {0x5A, 0xB0, 0x32, 0x66});
        const std::vector<uint8_t> bytes = readBytes(path);
        ASSERT_GE(bytes.size(), 0x80u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 0x80, bytes.end()), expected);

        VgmLog log;
        ASSERT_TRUE(testing_support::readVgmLog(path.string(), log, error)) << error;
        EXPECT_EQ(log.writes, (std::vector<VgmWrite>{{0, 0xA0, 0x44}, {testCase.samples, 0xB0, 0x32}}));
        EXPECT_EQ(log.headerTotalSamples, testCase.samples);
    }
}

TEST_F(VgmWriterTest, RoundTripKeepsWritesAndTheirSamples) {
    struct TimedWrite {
        uint64_t timeNs;
        uint8_t reg;
        uint8_t value;
        uint64_t sample;
    };
    const TimedWrite writes[] = {
        {0, 0x01, 0x20, 0},
        // Several writes within one sample stay in order, with no wait.
        {1, 0x20, 0x01, 0},
        {22'675, 0x23, 0x01, 0},
        {22'676, 0x40, 0x10, 1},
        {1'000'000'000, 0xA0, 0x98, 44'100},
        {1'000'000'000, 0xB0, 0x31, 44'100},
        // Times that go back count as the previous command's.
        {999'999'999, 0xB0, 0x11, 44'100},
        {3'000'000'123, 0xBD, 0x20, 132'300},
        // Over a minute of silence: one long wait, cut up.
        {65'000'000'000, 0xBD, 0x00, 2'866'500},
        {65'000'016'000, 0xFF, 0xFF, 2'866'500},
    };
    const fs::path path = folder / "round.vgm";
    VgmWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path.string(), error)) << error;
    std::vector<VgmWrite> expected;
    for (const TimedWrite& write : writes) {
        writer.write(write.timeNs, write.reg, write.value);
        expected.push_back({write.sample, write.reg, write.value});
    }
    // An end before the last write ends the log at that write.
    ASSERT_TRUE(writer.finish(60'000'000'000, error)) << error;

    VgmLog log;
    ASSERT_TRUE(testing_support::readVgmLog(path.string(), log, error)) << error;
    EXPECT_EQ(log.version, 0x151u);
    EXPECT_EQ(log.ym3812ClockHz, 3'579'545u);
    EXPECT_EQ(log.dataStart, 0x80u);
    EXPECT_EQ(log.writes, expected);
    EXPECT_EQ(log.endSample, 2'866'500u);
    EXPECT_EQ(log.headerTotalSamples, 2'866'500u);
}

// An hour of driver ticks at the PIT's 1,193,182 / 12,429 Hz (a tick every
// 10,416,650.85 ns, 459.37 samples): every write must land on the sample
// its own time gives, so no rounding of the gaps between them builds up.
TEST_F(VgmWriterTest, LongLogsDoNotDrift) {
    constexpr uint64_t kTicks = 96 * 3600;
    const fs::path path = folder / "hour.vgm";
    VgmWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path.string(), error)) << error;
    std::vector<VgmWrite> expected;
    for (uint64_t tick = 0; tick < kTicks; ++tick) {
        const uint64_t timeNs = tick * 12'429 * 1'000'000'000 / 1'193'182;
        const auto value = static_cast<uint8_t>(tick);
        writer.write(timeNs, 0xA0, value);
        expected.push_back({expectedSample(timeNs), 0xA0, value});
    }
    ASSERT_TRUE(writer.finish(3'600'000'000'000, error)) << error;

    VgmLog log;
    ASSERT_TRUE(testing_support::readVgmLog(path.string(), log, error)) << error;
    ASSERT_EQ(log.writes.size(), expected.size());
    std::size_t firstDifference = expected.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!(log.writes[i] == expected[i])) {
            firstDifference = i;
            break;
        }
    }
    EXPECT_EQ(firstDifference, expected.size()) << "tick " << firstDifference << " is off";
    EXPECT_EQ(log.writes.back().sample, 158'759'806u);
    EXPECT_EQ(log.headerTotalSamples, 158'760'000u);
    EXPECT_EQ(log.endSample, 158'760'000u);
}

TEST_F(VgmWriterTest, NothingAppearsAtThePathUntilFinish) {
    const fs::path path = folder / "music.vgm";
    VgmWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path.string(), error)) << error;
    writer.write(1'000, 0x01, 0x20);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(folderContents().size(), 1u);
    ASSERT_TRUE(writer.finish(2'000, error)) << error;
    EXPECT_EQ(folderContents(), (std::set<std::string>{"music.vgm"}));
}

TEST_F(VgmWriterTest, AbandonedLogLeavesNoFile) {
    {
        VgmWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open((folder / "music.vgm").string(), error)) << error;
        writer.write(1'000, 0x01, 0x20);
    }
    EXPECT_TRUE(folderContents().empty());
}

TEST_F(VgmWriterTest, FailuresLeaveNoFile) {
    struct Case {
        const char* label;
        bool pathIsFolder;
        const char* errorFragment;
    };
    const Case cases[] = {
        {"missing folder", false, "No such file or directory"},
        // The temporary file is written in full and only the rename fails,
        // so this also checks that the temporary is removed.
        {"path is a folder", true, "it is a folder"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        fs::path path = folder / "missing" / "music.vgm";
        if (testCase.pathIsFolder) {
            path = folder / "music.vgm";
            fs::create_directory(path);
        }
        const std::set<std::string> before = folderContents();
        VgmWriter writer;
        std::string error;
        bool succeeded = writer.open(path.string(), error);
        if (succeeded) {
            writer.write(0, 0x01, 0x20);
            succeeded = writer.finish(1'000'000, error);
        }
        EXPECT_FALSE(succeeded);
        EXPECT_FALSE(writer.isOpen());
        const LeftAtPath left =
            testCase.pathIsFolder ? LeftAtPath::TheTestsFolder : LeftAtPath::Nothing;
        expectNothingLeftBehind(path, error, testCase.errorFragment, before, left);
    }
}

TEST_F(VgmWriterTest, MisuseIsReported) {
    VgmWriter writer;
    std::string error;
    EXPECT_FALSE(writer.finish(0, error));
    EXPECT_NE(error.find("none is open"), std::string::npos) << error;
    // Writes with no log open go nowhere.
    writer.write(0, 0x01, 0x20);

    ASSERT_TRUE(writer.open((folder / "music.vgm").string(), error)) << error;
    EXPECT_FALSE(writer.open((folder / "other.vgm").string(), error));
    EXPECT_NE(error.find("still open"), std::string::npos) << error;
    ASSERT_TRUE(writer.finish(0, error)) << error;
    EXPECT_EQ(folderContents(), (std::set<std::string>{"music.vgm"}));
}

// The genuine driver's logs: what the reader makes of them, checked against
// values read off the files by hand.
TEST(VgmLogTest, ReadsTheReferenceLogs) {
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    struct Case {
        const char* name;
        std::size_t writes;
        uint32_t totalSamples;
        // The first key-on (a write to 0xB0-0xB8 with bit 5 set), and the
        // first one after the song's start, by index among the writes.
        std::size_t firstKeyOnIndex;
        VgmWrite firstKeyOn;
        std::size_t firstLaterKeyOnIndex;
        VgmWrite firstLaterKeyOn;
        VgmWrite lastWrite;
    };
    const Case cases[] = {
        {"01", 4084, 941'185, 379, {0, 0xB0, 0x2A}, 389, {7349, 0xB0, 0x2E}, {940'726, 0xBD, 0xE0}},
        {"15", 3669, 1'132'270, 369, {0, 0xB0, 0x2E}, 439, {7349, 0xB0, 0x2E}, {1'131'811, 0xBD, 0xE0}},
        {"VOLTEST", 1050, 1'202'089, 369, {0, 0xB0, 0x2D}, 410, {176'386, 0xB1, 0x31},
         {1'201'630, 0xBD, 0xE0}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string path =
            testing_support::driverFixture(std::string(testCase.name) + ".reference.vgm").string();
        VgmLog log;
        std::string error;
        ASSERT_TRUE(testing_support::readVgmLog(path, log, error)) << error;
        EXPECT_EQ(log.version, 0x151u);
        EXPECT_EQ(log.ym3812ClockHz, 3'579'545u);
        EXPECT_EQ(log.dataStart, 0x60u);
        EXPECT_EQ(log.writes.size(), testCase.writes);
        EXPECT_EQ(log.headerTotalSamples, testCase.totalSamples);
        // The waits add up to the length the header gives.
        EXPECT_EQ(log.endSample, testCase.totalSamples);
        // Every log starts by enabling waveform select.
        ASSERT_FALSE(log.writes.empty());
        EXPECT_EQ(log.writes.front(), (VgmWrite{0, 0x01, 0x20}));
        EXPECT_EQ(log.writes.back(), testCase.lastWrite);

        auto isKeyOn = [](const VgmWrite& write) {
            return write.reg >= 0xB0 && write.reg <= 0xB8 && (write.value & 0x20) != 0;
        };
        std::size_t firstKeyOn = log.writes.size();
        std::size_t firstLaterKeyOn = log.writes.size();
        for (std::size_t i = 0; i < log.writes.size(); ++i) {
            if (isKeyOn(log.writes[i])) {
                firstKeyOn = std::min(firstKeyOn, i);
                if (log.writes[i].sample > 0) {
                    firstLaterKeyOn = i;
                    break;
                }
            }
        }
        ASSERT_EQ(firstKeyOn, testCase.firstKeyOnIndex);
        EXPECT_EQ(log.writes[firstKeyOn], testCase.firstKeyOn);
        ASSERT_EQ(firstLaterKeyOn, testCase.firstLaterKeyOnIndex);
        EXPECT_EQ(log.writes[firstLaterKeyOn], testCase.firstLaterKeyOn);
    }
}

// A 1.51 header with its commands at 0x80, followed by `data`.
std::vector<uint8_t> makeLog(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes(0x80 + data.size(), 0);
    std::copy(data.begin(), data.end(), bytes.begin() + 0x80);
    bytes[0] = 'V';
    bytes[1] = 'g';
    bytes[2] = 'm';
    bytes[3] = ' ';
    put32(bytes, 0x08, 0x151);
    put32(bytes, 0x34, 0x4C);
    put32(bytes, 0x50, 3'579'545);
    put32(bytes, 0x04, static_cast<uint32_t>(bytes.size() - 4));
    return bytes;
}

TEST(VgmLogTest, ReadsEveryWaitForm) {
    // 1 + 16 + 735 + 882 + 0x1234 samples before the second write.
    const std::vector<uint8_t> bytes = makeLog(
        {0x5A, 0x01, 0x02, 0x70, 0x7F, 0x62, 0x63, 0x61, 0x34, 0x12, 0x5A, 0x03, 0x04, 0x66});
    VgmLog log;
    std::string error;
    ASSERT_TRUE(testing_support::parseVgmLog(bytes, log, error)) << error;
    EXPECT_EQ(log.writes, (std::vector<VgmWrite>{{0, 0x01, 0x02}, {6294, 0x03, 0x04}}));
    EXPECT_EQ(log.endSample, 6294u);
}

TEST(VgmLogTest, OldHeaderStartsTheCommandsAt0x40) {
    // The same header, cut to 64 bytes with the data offset left zero.
    std::vector<uint8_t> bytes = makeLog({});
    bytes.resize(0x40 + 4);
    put32(bytes, 0x34, 0);
    const uint8_t data[] = {0x5A, 0xBD, 0x20, 0x66};
    std::copy(std::begin(data), std::end(data), bytes.begin() + 0x40);
    put32(bytes, 0x04, static_cast<uint32_t>(bytes.size() - 4));
    VgmLog log;
    std::string error;
    ASSERT_TRUE(testing_support::parseVgmLog(bytes, log, error)) << error;
    EXPECT_EQ(log.dataStart, 0x40u);
    EXPECT_EQ(log.writes, (std::vector<VgmWrite>{{0, 0xBD, 0x20}}));
    // The clock field lies in the data, so counts as zero.
    EXPECT_EQ(log.ym3812ClockHz, 0u);
}

TEST(VgmLogTest, MalformedLogsAreRefused) {
    enum class Damage { None, Ident, EndOffset, Shortened, DataOffset };
    struct Case {
        const char* label;
        std::vector<uint8_t> data;
        Damage damage;
        const char* errorFragment;
    };
    const Case cases[] = {
        // 0x5E is a YMF262 write, which an OPL2 log never holds.
        {"OPL3 command", {0x5A, 0x01, 0x20, 0x5E, 0x01, 0x20, 0x66}, Damage::None,
         "unknown command 0x5E at 0x83"},
        {"data block", {0x67, 0x66}, Damage::None, "unknown command 0x67 at 0x80"},
        {"no end", {0x5A, 0x01, 0x20, 0x70}, Damage::None, "without the end command"},
        {"cut-off wait", {0x5A, 0x01, 0x20, 0x61, 0x05}, Damage::None,
         "command 0x61 at 0x83 is cut off"},
        {"cut-off write", {0x5A, 0x01}, Damage::None, "command 0x5A at 0x80 is cut off"},
        {"not VGM", {0x66}, Damage::Ident, "does not start with \"Vgm \""},
        {"wrong end offset", {0x66}, Damage::EndOffset, "file's end at 0x82"},
        {"short header", {}, Damage::Shortened, "shorter than a VGM header"},
        {"data past the end", {0x66}, Damage::DataOffset, "past the file's end"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        std::vector<uint8_t> bytes = makeLog(testCase.data);
        switch (testCase.damage) {
        case Damage::None:
            break;
        case Damage::Ident:
            bytes[0] = 'v';
            break;
        case Damage::EndOffset:
            put32(bytes, 0x04, 0x7E);
            break;
        case Damage::Shortened:
            bytes.resize(0x3F);
            break;
        case Damage::DataOffset:
            put32(bytes, 0x34, 0x100);
            break;
        }
        VgmLog log;
        log.version = 0xDEAD;
        std::string error;
        EXPECT_FALSE(testing_support::parseVgmLog(bytes, log, error));
        EXPECT_NE(error.find(testCase.errorFragment), std::string::npos) << error;
        // A failed parse leaves the result alone.
        EXPECT_EQ(log.version, 0xDEADu);
    }
}

TEST(VgmLogTest, MissingFileIsReported) {
    VgmLog log;
    std::string error;
    EXPECT_FALSE(testing_support::readVgmLog("/nonexistent/log.vgm", log, error));
    EXPECT_NE(error.find("/nonexistent/log.vgm"), std::string::npos) << error;
}

}  // namespace
}  // namespace frontend
