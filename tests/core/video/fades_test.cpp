/*
 * Checks palette fades through the DAC port traffic they cause and the colours they leave. A fade
 * first reads the whole palette, then makes 64 passes that write all 256 entries, moving each
 * component by at most one. The tests set the DAC directly, run a fade, and turn the recorded port
 * events into a flat list of entry writes, in which pass and entry number give the position.
 * Others look only at the final DAC state or at the emulated time.
 */
#include "core/video/fades.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/video/video_access.h"
#include "support/player_fixture.h"

namespace {

using testing_support::PlayerTest;
using testing_support::RecordedEvent;

using Rgb = std::array<uint8_t, 3>;

// Components run from 0 to 63, so 63 steps cover the longest way and the 64th pass writes the
// target once more.
constexpr int kPasses = 64;
// The pixel mask write and the read index write, then three data reads for each of the 256
// entries.
constexpr std::size_t kPaletteReadEvents = 2 + 768;

// One DAC entry write: the write index, then red, green and blue.
struct EntryWrite {
    uint8_t index = 0;
    Rgb rgb{};
};

// The entry writes of a fade, after its palette read. Any other port access
// there fails the test.
std::vector<EntryWrite> entryWritesAfterRead(const std::vector<RecordedEvent>& events) {
    // Takes port events only; a frame or text event in the list would be reported as a wrong
    // write. With no more than 770 events the result is empty, which the callers' size checks
    // catch.
    std::vector<EntryWrite> writes;
    std::size_t i = kPaletteReadEvents;
    while (i < events.size()) {
        const RecordedEvent& index = events[i];
        // An entry write takes the four events i to i + 3, so all of them must exist before any is
        // read.
        if (i + 3 >= events.size()) {
            ADD_FAILURE() << "the DAC entry write at event " << i << " was cut short";
            return writes;
        }
        if (index.kind != RecordedEvent::Kind::PortWrite || index.port != 0x3C8) {
            ADD_FAILURE() << "event " << i << " is not a write of the DAC write index";
            return writes;
        }
        EntryWrite write;
        write.index = index.value;
        for (std::size_t c = 0; c < 3; ++c) {
            const RecordedEvent& data = events[i + 1 + c];
            if (data.kind != RecordedEvent::Kind::PortWrite || data.port != 0x3C9) {
                // The entries gathered so far are returned without the broken one, so the caller's
                // count check fails as well.
                ADD_FAILURE() << "event " << i + 1 + c << " is not a write of the DAC data port";
                return writes;
            }
            write.rgb[c] = data.value;
        }
        writes.push_back(write);
        i += 4;
    }
    return writes;
}

// A start palette unlike the power-on one: components differ from entry to
// entry, and no entry is black or white.
Rgb unusualEntry(int index) {
    // Entry 0 is 1, 7, 62 and entry 20 is 37, 35, 2. Blue stays between 2 and 62, which rules out
    // black and white.
    return {static_cast<uint8_t>((index * 5 + 1) % 64), static_cast<uint8_t>((index * 11 + 7) % 64),
            static_cast<uint8_t>(62 - (index * 3) % 61)};
}

class FadesTest : public PlayerTest {
protected:
    void setEntry(int index, Rgb rgb) {
        // Goes to the DAC object itself and not through the ports, so preparing a palette adds no
        // port events in front of the fade's own.
        machine.vga().dac().setEntry(static_cast<uint8_t>(index), {rgb[0], rgb[1], rgb[2]});
    }
    Rgb entry(int index) {
        const pc::vga::DacEntry& e = machine.vga().dac().entry(static_cast<uint8_t>(index));
        return {e.red, e.green, e.blue};
    }
    void setUnusualPalette() {
        for (int i = 0; i < 256; ++i) {
            setEntry(i, unusualEntry(i));
        }
    }
    // Lays the entries out as the fade expects its target: red, green and blue of entry i at bytes
    // i * 3 to i * 3 + 2.
    core::Palette dacAsPalette() {
        core::Palette palette{};
        for (int i = 0; i < 256; ++i) {
            const Rgb rgb = entry(i);
            for (int c = 0; c < 3; ++c) {
                palette.bytes[i * 3 + c] = rgb[static_cast<std::size_t>(c)];
            }
        }
        return palette;
    }
};

TEST_F(FadesTest, FadeToTheColoursAlreadyShownStillRunsAllSixtyFourPasses) {
    setUnusualPalette();
    const core::Palette target = dacAsPalette();
    runRoutine([&] { core::fadePalette(target); });

    const std::vector<RecordedEvent> events = recorder.portEvents();
    ASSERT_GE(events.size(), kPaletteReadEvents);
    EXPECT_EQ(events[0].kind, RecordedEvent::Kind::PortWrite);
    EXPECT_EQ(events[0].port, 0x3C6);
    EXPECT_EQ(events[0].value, 0xFF);
    EXPECT_EQ(events[1].kind, RecordedEvent::Kind::PortWrite);
    EXPECT_EQ(events[1].port, 0x3C7);
    EXPECT_EQ(events[1].value, 0x00);
    for (std::size_t i = 2; i < kPaletteReadEvents; ++i) {
        ASSERT_EQ(events[i].kind, RecordedEvent::Kind::PortRead) << i;
        ASSERT_EQ(events[i].port, 0x3C9) << i;
    }

    const std::vector<EntryWrite> writes = entryWritesAfterRead(events);
    // 16,384 entry writes. The number of passes must not depend on the distance to the target, so
    // that a fade without visible change takes as many writes as any other.
    ASSERT_EQ(writes.size(), 256u * kPasses);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const int index = static_cast<int>(i % 256);
        ASSERT_EQ(writes[i].index, index) << "write " << i << ": entries go 0 to 255 in every pass";
        ASSERT_EQ(writes[i].rgb, unusualEntry(index)) << "write " << i;
    }
}

// Single entries with what each must show after passes 1, 62, 63 and 64.
TEST_F(FadesTest, EachComponentMovesOneStepAPassAndStopsOnItsTarget) {
    // Passes 62 and 63 are the ones that matter for the longest way: falling from 63, a component
    // is at 1 after pass 62 and reaches 0 only on pass 63.
    struct Case {
        const char* what;
        Rgb start;
        Rgb target;
        Rgb afterPass1;
        Rgb afterPass62;
        Rgb afterPass63;
    };
    const Case cases[] = {
        {"falling the whole range", {63, 63, 63}, {0, 0, 0}, {62, 62, 62}, {1, 1, 1}, {0, 0, 0}},
        {"rising the whole range", {0, 0, 0}, {63, 0, 63}, {1, 0, 1}, {62, 0, 62}, {63, 0, 63}},
        {"two components moving opposite ways", {10, 50, 33}, {40, 20, 33}, {11, 49, 33}, {40, 20, 33}, {40, 20, 33}},
        {"one step from the target", {5, 5, 5}, {6, 4, 5}, {6, 4, 5}, {6, 4, 5}, {6, 4, 5}},
        {"already on the target", {21, 42, 63}, {21, 42, 63}, {21, 42, 63}, {21, 42, 63}, {21, 42, 63}},
        {"different distances per component", {0, 30, 63}, {62, 31, 2}, {1, 31, 62}, {62, 31, 2}, {62, 31, 2}},
    };
    core::Palette target{};
    // Entries without a case start at 7 and have 7 as their target, so they stay still.
    for (int i = 0; i < 256; ++i) {
        setEntry(i, {7, 7, 7});
        target.bytes[i * 3] = target.bytes[i * 3 + 1] = target.bytes[i * 3 + 2] = 7;
    }
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        setEntry(static_cast<int>(n), cases[n].start);
        for (std::size_t c = 0; c < 3; ++c) {
            target.bytes[n * 3 + c] = cases[n].target[c];
        }
    }
    runRoutine([&] { core::fadePalette(target); });

    const std::vector<EntryWrite> writes = entryWritesAfterRead(recorder.portEvents());
    ASSERT_EQ(writes.size(), 256u * kPasses);
    // Passes count from 1 and entries from 0: entry 2 in pass 63 is write 62 * 256 + 2 = 15,874.
    const auto written = [&](std::size_t entryIndex, std::size_t pass) {
        return writes[(pass - 1) * 256 + entryIndex].rgb;
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        EXPECT_EQ(written(n, 1), c.afterPass1) << c.what;
        EXPECT_EQ(written(n, 62), c.afterPass62) << c.what;
        EXPECT_EQ(written(n, 63), c.afterPass63) << c.what;
        EXPECT_EQ(written(n, 64), c.target) << c.what << ": the last pass writes the target again";
        EXPECT_EQ(entry(static_cast<int>(n)), c.target) << c.what;
    }
}

// Over a whole palette of varied starts and targets: in every pass each
// component is one step nearer its target than in the pass before, or on it.
TEST_F(FadesTest, NoComponentEverSkipsAStepOrPassesItsTarget) {
    setUnusualPalette();
    core::Palette target{};
    for (int i = 0; i < 768; ++i) {
        // The targets start 11, 48, 21. Entry 0 begins at 1, 7, 62, so its red and green rise by
        // 10 and 41 while its blue falls by 41.
        target.bytes[i] = static_cast<uint8_t>((i * 37 + 11) % 64);
    }
    runRoutine([&] { core::fadePalette(target); });

    const std::vector<EntryWrite> writes = entryWritesAfterRead(recorder.portEvents());
    ASSERT_EQ(writes.size(), 256u * kPasses);
    for (int index = 0; index < 256; ++index) {
        for (std::size_t c = 0; c < 3; ++c) {
            const int goal = target.bytes[index * 3 + static_cast<int>(c)];
            int previous = unusualEntry(index)[c];
            for (int pass = 1; pass <= kPasses; ++pass) {
                const int now = writes[static_cast<std::size_t>((pass - 1) * 256 + index)].rgb[c];
                // Follows the write of the pass before, beginning with the start colour. A skipped
                // step, a step past the target or a move after arrival therefore fails at the pass
                // where it happens.
                const int expected = previous == goal ? goal : previous + (goal > previous ? 1 : -1);
                ASSERT_EQ(now, expected) << "entry " << index << " component " << c << " pass " << pass;
                previous = now;
            }
        }
        const Rgb finalRgb = entry(index);
        for (std::size_t c = 0; c < 3; ++c) {
            ASSERT_EQ(finalRgb[c], target.bytes[index * 3 + static_cast<int>(c)]) << "entry " << index;
        }
    }
}

TEST_F(FadesTest, FadeToWhiteAndBackRestoresEveryEntry) {
    setUnusualPalette();
    core::Palette white{};
    for (uint8_t& value : white.bytes) {
        value = 63;
    }
    core::Palette saved{};
    runRoutine([&] {
        core::readPalette(saved);
        core::fadePalette(white);
    });
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(entry(i), (Rgb{63, 63, 63})) << "entry " << i << " after the fade to white";
    }
    // Runs on the same machine, so this fade starts from the white left by the first one. The
    // saved palette is declared outside the first routine to last until here.
    machine.runRoutine([&] { core::fadePalette(saved); });
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(entry(i), unusualEntry(i)) << "entry " << i;
    }
}

TEST_F(FadesTest, FadeToBlackLeavesOnlyZerosAndTheFullPixelMask) {
    setUnusualPalette();
    // Any value but 0xFF will do: the check below must be able to see that the fade wrote the
    // mask.
    machine.vga().dac().setPixelMask(0x3C);
    runRoutine([] { core::fadeToBlack(); });
    // Comes before the readPalette call below, because a palette read may itself write the mask.
    EXPECT_EQ(machine.vga().dac().pixelMask(), 0xFF);
    core::Palette after{};
    machine.runRoutine([&] { core::readPalette(after); });
    for (int i = 0; i < 768; ++i) {
        ASSERT_EQ(after.bytes[i], 0) << "byte " << i;
    }
}

TEST_F(FadesTest, OneFadeLastsBetweenAThirdOfASecondAndASecond) {
    setUnusualPalette();
    core::Palette black{};
    load();
    const uint64_t startNs = machine.nowNs();
    machine.runRoutine([&] { core::fadePalette(black); });
    const uint64_t lengthNs = machine.nowNs() - startNs;
    // The limits are 300 ms and one second, or about 4.7 to 15.6 ms for each of the 64 passes.
    // They are wide enough to allow some change in the emulated access costs.
    EXPECT_GE(lengthNs, 300'000'000u);
    EXPECT_LE(lengthNs, 1'000'000'000u);
}

}  // namespace
