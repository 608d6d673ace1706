#include "core/video/reveal_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/console/console.h"
#include "support/player_fixture.h"

namespace {

using testing_support::PlayerTest;
using testing_support::RecordedEvent;

using DacBytes = std::array<uint8_t, 768>;

constexpr uint32_t kScreenBytes = 4000;

// Every row and every cell different: the character is the row's letter
// ('A' on row 1 to 'Y' on row 25), the attribute changes from cell to cell
// and is never 0 or 7. A row out of place, a lost bottom row, a shifted
// column or a dropped attribute all show.
core::ScreenImage testImage() {
    core::ScreenImage image{};
    for (uint32_t row = 0; row < 25; ++row) {
        for (uint32_t column = 0; column < 80; ++column) {
            const uint32_t cell = row * 80 + column;
            image.bytes[cell * 2] = static_cast<uint8_t>('A' + row);
            uint8_t attribute = static_cast<uint8_t>((cell * 7) % 255 + 1);
            if (attribute == 0x07) {
                attribute = 0x70;
            }
            image.bytes[cell * 2 + 1] = attribute;
        }
    }
    return image;
}

// Calls back at the program's first text memory write.
class FirstTextWriteHook : public pc::MachineObserver {
public:
    explicit FirstTextWriteHook(std::function<void()> callback) : callback_(std::move(callback)) {}
    void onTextWrite(uint64_t /*timeNs*/, uint16_t /*offset*/, uint8_t /*value*/) override {
        if (!done_) {
            done_ = true;
            callback_();
        }
    }

private:
    std::function<void()> callback_;
    bool done_ = false;
};

class RevealEffectsTest : public PlayerTest {
protected:
    std::vector<uint8_t> textMemory(uint32_t from, uint32_t to) {
        std::vector<uint8_t> bytes;
        for (uint32_t offset = from; offset < to; ++offset) {
            bytes.push_back(machine.memory().read8(pc::kTextMemoryStart + offset));
        }
        return bytes;
    }
    static std::vector<uint8_t> bytesOf(const core::ScreenImage& image) {
        return {image.bytes, image.bytes + sizeof image.bytes};
    }
    void setDac(const DacBytes& bytes) {
        for (std::size_t i = 0; i < 256; ++i) {
            machine.vga().dac().setEntry(static_cast<uint8_t>(i), {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]});
        }
    }
    DacBytes dac() {
        DacBytes bytes{};
        for (std::size_t i = 0; i < 256; ++i) {
            const pc::vga::DacEntry& e = machine.vga().dac().entry(static_cast<uint8_t>(i));
            bytes[i * 3] = e.red;
            bytes[i * 3 + 1] = e.green;
            bytes[i * 3 + 2] = e.blue;
        }
        return bytes;
    }
    std::size_t retraceWaits() const {
        std::size_t waits = 0;
        for (const RecordedEvent& event : recorder.events) {
            if (event.kind == RecordedEvent::Kind::PortRead && event.port == 0x3DA && (event.value & 0x08) != 0) {
                ++waits;
            }
        }
        return waits;
    }
    // The values written to one CRT controller register, in order.
    std::vector<uint8_t> crtcWrites(uint8_t index) const {
        std::vector<uint8_t> values;
        int selected = -1;
        for (const RecordedEvent& event : recorder.events) {
            if (event.kind != RecordedEvent::Kind::PortWrite) {
                continue;
            }
            if (event.port == 0x3D4) {
                selected = event.value;
            } else if (event.port == 0x3D5 && selected == index) {
                values.push_back(event.value);
            }
        }
        return values;
    }
    // Index of the first recorded event that matches, or the number of events.
    template <typename Predicate>
    std::size_t findEvent(Predicate predicate) const {
        for (std::size_t i = 0; i < recorder.events.size(); ++i) {
            if (predicate(recorder.events[i])) {
                return i;
            }
        }
        return recorder.events.size();
    }
};

struct RevealCase {
    uint8_t kind;
    const char* name;
};

class EveryRevealTest : public RevealEffectsTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(EveryRevealTest, LeavesTheImageInTextMemoryByteForByte) {
    const core::ScreenImage image = testImage();
    const pc::RunResult result = runRoutine([&] { core::runRevealEffect(GetParam().kind, image); });
    EXPECT_EQ(result.outcome, pc::RunOutcome::Returned);
    EXPECT_EQ(textMemory(0, kScreenBytes), bytesOf(image));
}

INSTANTIATE_TEST_SUITE_P(RevealKinds, EveryRevealTest,
                         ::testing::Values(RevealCase{0, "FadeIn"}, RevealCase{1, "RollIn"}, RevealCase{2, "Unfold"}),
                         [](const ::testing::TestParamInfo<RevealCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

TEST_F(RevealEffectsTest, FadeInPutsTheImageInWhileBlackAndFadesBackToThePaletteFound) {
    DacBytes found{};
    for (std::size_t i = 0; i < found.size(); ++i) {
        found[i] = static_cast<uint8_t>((i * 13 + 5) % 64);
    }
    setDac(found);
    machine.vga().setCrtcRegister(0x08, 0x03);
    machine.vga().setCrtcRegister(0x09, 0x4D);
    DacBytes atCopy = found;
    FirstTextWriteHook hook([&] { atCopy = dac(); });
    machine.addObserver(&hook);
    runRoutine([] { core::runRevealEffect(0, testImage()); });

    EXPECT_EQ(atCopy, DacBytes{}) << "the image went into text memory while the palette showed it";
    EXPECT_EQ(dac(), found);
    EXPECT_EQ(findEvent([](const RecordedEvent& e) {
                  return e.kind == RecordedEvent::Kind::PortWrite && (e.port == 0x3D4 || e.port == 0x3D5);
              }),
              recorder.events.size())
        << "the CRT controller was written";
    EXPECT_EQ(machine.vga().crtcRegister(0x08), 0x03);
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 0x4D);
}

TEST_F(RevealEffectsTest, RollInRaisesEachRowSixteenLinesThenScrollsTheNextIn) {
    machine.vga().setCrtcRegister(0x09, 0x4D);  // 14-line cells
    runRoutine([] { core::runRevealEffect(1, testImage()); });

    std::vector<uint8_t> expectedPresets;
    for (int row = 0; row < 24; ++row) {
        for (uint8_t line = 0; line < 16; ++line) {
            expectedPresets.push_back(line);
        }
        expectedPresets.push_back(0);
    }
    expectedPresets.push_back(0);
    EXPECT_EQ(crtcWrites(0x08), expectedPresets);
    EXPECT_EQ(retraceWaits(), 384u);
    EXPECT_TRUE(crtcWrites(0x09).empty());
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 0x4D) << "the cell height changed";
    EXPECT_EQ(machine.vga().crtcRegister(0x08), 0x00);
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(RevealEffectsTest, UnfoldPutsTheImageInTwoLineCellsAndGrowsThemToSixteen) {
    machine.vga().setCrtcRegister(0x09, 0x4D);  // 14-line cells
    recorder.recordTextWrites = true;
    runRoutine([] { core::runRevealEffect(2, testImage()); });

    const std::vector<uint8_t> expectedHeights{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(crtcWrites(0x09), expectedHeights);
    EXPECT_TRUE(crtcWrites(0x08).empty());
    EXPECT_EQ(machine.vga().crtcRegister(0x09), 15);
    const std::size_t firstHeight =
        findEvent([](const RecordedEvent& e) { return e.kind == RecordedEvent::Kind::PortWrite && e.port == 0x3D5; });
    const std::size_t firstText =
        findEvent([](const RecordedEvent& e) { return e.kind == RecordedEvent::Kind::TextWrite; });
    EXPECT_LT(firstHeight, firstText) << "the image went in before the cells were folded to two lines";
}

class NoRevealTest : public RevealEffectsTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(NoRevealTest, LeavesTheMachineAlone) {
    const std::vector<uint8_t> before = textMemory(0, 0x8000);
    recorder.recordTextWrites = true;
    load();
    const uint64_t startNs = machine.nowNs();
    const core::ScreenImage image = testImage();
    machine.runRoutine([&] { core::runRevealEffect(GetParam(), image); });
    EXPECT_TRUE(std::all_of(recorder.events.begin(), recorder.events.end(),
                            [](const RecordedEvent& e) { return e.kind == RecordedEvent::Kind::Frame; }))
        << "a port access, interrupt or text write";
    EXPECT_EQ(machine.nowNs(), startNs);
    EXPECT_EQ(textMemory(0, 0x8000), before);
}

INSTANTIATE_TEST_SUITE_P(KindsPastUnfold, NoRevealTest, ::testing::Values(uint8_t{3}, uint8_t{255}));

}  // namespace
