#pragma once

// A fresh emulated PC with the player loaded, and a way to run the player's
// routines or the whole presentation on it with a block of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "app/player_program.h"
#include "core/block/block.h"
#include "pc/bios/data_area.h"
#include "pc/machine.h"
#include "support/event_recorder.h"

namespace testing_support {

using Block = std::array<uint8_t, core::kBlockSize>;

inline Block builtInBlock() {
    static const Block original = [] {
        Block block{};
        std::copy(core::presentationBlock, core::presentationBlock + core::kBlockSize, block.begin());
        return block;
    }();
    return original;
}

// Puts the built-in block back when a test that replaced it ends.
class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() : original_(builtInBlock()) { machine.addObserver(&recorder); }
    ~PlayerTest() override { std::copy(original_.begin(), original_.end(), core::presentationBlock); }

    void useBlock(const Block& block) { std::copy(block.begin(), block.end(), core::presentationBlock); }
    void load() { machine.load(app::playerProgram()); }
    template <typename Routine>
    pc::RunResult runRoutine(Routine&& routine) {
        load();
        return machine.runRoutine(std::forward<Routine>(routine));
    }
    // The whole presentation, with Enter pressed shortly into the wait.
    pc::RunResult runPresentation() {
        pressEnterAfterFirstKeyboardRead(100'000'000);
        return machine.run(app::playerProgram());
    }
    void pressEnterAfterFirstKeyboardRead(uint64_t delayNs) {
        const uint8_t make[] = {0x1C};
        const uint8_t release[] = {0x9C};
        machine.keyboard().scheduleBytesAfterFirstRead(delayNs, make);
        machine.keyboard().scheduleBytesAfterFirstRead(delayNs + 100'000'000, release);
    }

    // Screen contents, 1-based column and row as the console counts them.
    uint8_t characterAt(int column, int row) {
        return machine.memory().read8(pc::kTextMemoryStart + static_cast<uint32_t>(((row - 1) * 80 + column - 1) * 2));
    }
    uint8_t attributeAt(int column, int row) {
        return machine.memory().read8(pc::kTextMemoryStart +
                                      static_cast<uint32_t>(((row - 1) * 80 + column - 1) * 2 + 1));
    }
    std::string textAt(int column, int row, int length) {
        std::string text;
        for (int i = 0; i < length; ++i) {
            text += static_cast<char>(characterAt(column + i, row));
        }
        return text;
    }
    // The BIOS cursor of page 0, 1-based.
    std::pair<int, int> cursor() {
        return {machine.memory().read8(pc::bios::kCursorPositions) + 1,
                machine.memory().read8(pc::bios::kCursorPositions + 1) + 1};
    }

    pc::Machine machine;
    EventRecorder recorder;

private:
    Block original_;
};

}  // namespace testing_support
