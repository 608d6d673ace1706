#include "frontend/common/presentation_run.h"

#include <gtest/gtest.h>

#include "app/player_program.h"
#include "core/hw/hw.h"

namespace {

// A program that polls the keyboard port until Enter is pressed, then ends
// with the time it saw it (in tenths of a second) as exit code.
void waitForEnter() {
    while (hw::readPort(0x60) != 0x1C) {
    }
    hw::RegisterSet registers;
    registers.ax = 0x4C00;
    hw::softwareInterrupt(0x21, registers);
}

pc::ProgramImage pollingProgram() {
    pc::ProgramImage program = app::playerProgram();
    program.entry = &waitForEnter;
    return program;
}

frontend::KeyScript keys(const char* text) {
    frontend::KeyScript script;
    std::string error;
    EXPECT_TRUE(frontend::parseKeyScript(text, script, error)) << error;
    return script;
}

TEST(HeadlessRun, AWaitWithNoKeyToComeEndsAfterTenEmulatedMinutes) {
    const frontend::PresentationResult result = frontend::runPresentation(pollingProgram(), {});
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.run.outcome, pc::RunOutcome::KeyWaitTimeout);
    EXPECT_EQ(result.run.exitCode, 3);
    EXPECT_EQ(result.run.endNs, 600'000'000'000ull);
    EXPECT_NE(result.run.message.find("--keys"), std::string::npos);
}

TEST(HeadlessRun, KeyTimesCountFromStartOrFromTheFirstKeyboardRead) {
    struct Case {
        const char* script;
        uint64_t enterNs;
    };
    for (const Case c : {Case{"enter@2.5", 2'500'000'000}, Case{"enter@wait+1", 1'000'000'000},
                         Case{"space@0.5,enter@wait+3", 3'000'000'000}}) {
        frontend::PresentationOptions options;
        options.keys = keys(c.script);
        const frontend::PresentationResult result = frontend::runPresentation(pollingProgram(), options);
        EXPECT_EQ(result.run.outcome, pc::RunOutcome::Exited) << c.script;
        // The poll that sees the make code is the read at its arrival.
        EXPECT_GE(result.run.endNs, c.enterNs) << c.script;
        EXPECT_LT(result.run.endNs, c.enterNs + 10'000) << c.script;
    }
}

TEST(HeadlessRun, KeysAfterTheLastLeaveTheWaitToTheTimeLimit) {
    frontend::PresentationOptions options;
    options.keys = keys("space@1");
    const frontend::PresentationResult result = frontend::runPresentation(pollingProgram(), options);
    EXPECT_EQ(result.run.outcome, pc::RunOutcome::KeyWaitTimeout);
    // Counted from the last byte the keyboard sent (the release, 100 ms on).
    EXPECT_EQ(result.run.endNs, 601'100'000'000ull);
}

}  // namespace
