// The interrupt controller's mask register and the keyboard controller's
// ports, on the virtual clock: repeated data reads, the output-full flag,
// bytes queued behind one another, the BIOS type-ahead buffer fed while
// IRQ 1 is open, and polling loops on port 0x60.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/hw/register_set.h"
#include "pc/bios/keyboard_bios.h"
#include "pc/machine.h"

namespace {

constexpr uint16_t kMaskPort = 0x21;
constexpr uint16_t kDataPort = 0x60;
constexpr uint16_t kStatusPort = 0x64;
// Bit 0 of the status port is set while a byte waits unread in the controller's output buffer.
constexpr uint8_t kOutputFull = 0x01;
// Line n of the mask is bit n, so IRQ 1 is 1 << 1 = 0x02. A set bit masks the line and a clear one
// opens it.
constexpr uint8_t kKeyboardLineBit = 0x02;

constexpr uint8_t kEnterMake = 0x1C;
// A break code is the make code with bit 7 set: 0x1C | 0x80 = 0x9C.
constexpr uint8_t kEnterBreak = 0x9C;
constexpr uint8_t kAMake = 0x1E;
constexpr uint8_t kABreak = 0x9E;

constexpr uint64_t kMs = 1'000'000;

// Reads the mask back and sets one bit, so the other lines stay as they were. The tests that read
// port 0x60 themselves call this first, or the BIOS would take the bytes through IRQ 1.
void maskKeyboardLine(pc::Machine& machine) {
    machine.writePort(kMaskPort, static_cast<uint8_t>(machine.readPort(kMaskPort) | kKeyboardLineBit));
}

// `timeNs` is an absolute time on the machine's clock, not a delay from now.
void schedule(pc::Machine& machine, uint64_t timeNs, std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> data(bytes);
    machine.keyboard().scheduleBytes(timeNs, data);
}

// The status read itself costs port access time, so a loop on this function moves the clock
// forward and can reach a scheduled arrival.
bool outputFull(pc::Machine& machine) { return (machine.readPort(kStatusPort) & kOutputFull) != 0; }

// Notes when the data port was read and what came back. The two vectors grow together, so one
// index names the same read in both.
class DataReadLog : public pc::MachineObserver {
public:
    void onPortRead(uint64_t timeNs, uint16_t port, uint8_t value) override {
        if (port == kDataPort) {
            times.push_back(timeNs);
            values.push_back(value);
        }
    }
    std::vector<uint64_t> times;
    std::vector<uint8_t> values;
};

TEST(PicMask, ReadModifyWriteOfOneLineKeepsTheOthers) {
    pc::Machine machine;
    const uint8_t initial = machine.readPort(kMaskPort);
    EXPECT_EQ(initial, pc::Pic::kPowerOnMask);
    for (uint8_t line = 0; line < 8; ++line) {
        const auto bit = static_cast<uint8_t>(1u << line);
        machine.writePort(kMaskPort, static_cast<uint8_t>(machine.readPort(kMaskPort) | bit));
        // `initial | bit` is computed as an int, which still fits a byte. In the opening check
        // below, `~bit` has high bits set, but the AND with `initial` clears them.
        EXPECT_EQ(machine.readPort(kMaskPort), initial | bit) << "masking line " << int{line};
        EXPECT_FALSE(machine.pic().lineEnabled(line));
        machine.writePort(kMaskPort, static_cast<uint8_t>(machine.readPort(kMaskPort) & ~bit));
        EXPECT_EQ(machine.readPort(kMaskPort), initial & ~bit) << "opening line " << int{line};
        EXPECT_TRUE(machine.pic().lineEnabled(line));
        // Back to the power-on mask, because the next line's expectations are again worked out
        // from `initial`.
        machine.writePort(kMaskPort, initial);
    }
}

TEST(KeyboardPorts, DataRepeatsTheLastByteAndStatusShowsOnlyANewOne) {
    pc::Machine machine;
    maskKeyboardLine(machine);
    schedule(machine, 2 * kMs, {kEnterMake});
    EXPECT_FALSE(outputFull(machine));
    // Long enough to carry the clock past the arrival at 2 ms.
    machine.busyWork(3000);

    EXPECT_TRUE(outputFull(machine));
    EXPECT_TRUE(outputFull(machine));  // looking at the status takes nothing
    EXPECT_EQ(machine.readPort(kDataPort), kEnterMake);
    EXPECT_FALSE(outputFull(machine));
    // With nothing new arrived, the port gives the same byte again, and the flag stays clear: a
    // program can tell a repeat from a new key only by the status.
    EXPECT_EQ(machine.readPort(kDataPort), kEnterMake);
    EXPECT_FALSE(outputFull(machine));
    machine.busyWork(5000);
    EXPECT_EQ(machine.readPort(kDataPort), kEnterMake);
}

TEST(KeyboardPorts, BytesOfOneTimeArriveOneAfterAnotherAsEachIsRead) {
    pc::Machine machine;
    maskKeyboardLine(machine);
    // Both bytes share one arrival time, so only the reading of the first can let the second
    // through.
    schedule(machine, 1 * kMs, {0xE0, kEnterMake});
    machine.busyWork(20'000);

    // Left unread for long, the first byte is not overwritten by the second.
    ASSERT_TRUE(outputFull(machine));
    EXPECT_EQ(machine.readPort(kDataPort), 0xE0);
    const uint64_t firstTakenNs = machine.nowNs();
    EXPECT_FALSE(outputFull(machine));

    // The second byte must follow after a short gap: not at once, as the check above shows, but
    // within 2 ms of the first being taken.
    while (!outputFull(machine)) {
    }
    EXPECT_GT(machine.nowNs(), firstTakenNs);
    EXPECT_LT(machine.nowNs(), firstTakenNs + 2 * kMs);
    EXPECT_EQ(machine.readPort(kDataPort), kEnterMake);
}

TEST(KeyboardPorts, ArrivalsFollowTheirTimesAndTheOrderTheyWereQueuedIn) {
    struct Schedule {
        uint64_t timeNs;
        std::vector<uint8_t> bytes;
    };
    struct Case {
        const char* name;
        std::vector<Schedule> schedules;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {"later event queued first", {{9 * kMs, {kABreak}}, {4 * kMs, {kAMake}}}, {kAMake, kABreak}},
        {"two events of one time", {{4 * kMs, {kEnterMake}}, {4 * kMs, {kEnterBreak}}}, {kEnterMake, kEnterBreak}},
        {"a two-byte code and a later key",
         {{6 * kMs, {kAMake}}, {4 * kMs, {0xE0, kEnterMake}}},
         {0xE0, kEnterMake, kAMake}},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        maskKeyboardLine(machine);
        for (const Schedule& entry : testCase.schedules) {
            machine.keyboard().scheduleBytes(entry.timeNs, entry.bytes);
        }
        std::vector<uint8_t> received;
        // The time limit ends the loop if a byte never comes; the comparison below then fails on
        // the shorter list.
        while (received.size() < testCase.expected.size() && machine.nowNs() < 50 * kMs) {
            machine.busyWork(100);
            if (outputFull(machine)) {
                received.push_back(machine.readPort(kDataPort));
            }
        }
        EXPECT_EQ(received, testCase.expected) << testCase.name;
    }
}

TEST(KeyboardBiosBuffer, MakeCodesGoToTheBufferWhileIrqOneIsOpen) {
    pc::Machine machine;
    ASSERT_TRUE(machine.pic().lineEnabled(pc::Pic::kKeyboardLine));
    schedule(machine, 1 * kMs, {kEnterMake, kEnterBreak});
    schedule(machine, 5 * kMs, {kAMake, kABreak});
    machine.busyWork(10'000);

    // A buffer entry holds the scan code in the high byte and the character in the low one: 0x1C
    // with 0x0D for Enter, 0x1E with 0x61 for a small a. Four bytes were sent but only two entries
    // follow, since break codes store none.
    EXPECT_EQ(pc::bios::takeKey(machine.memory()), std::optional<uint16_t>{0x1C0D});
    EXPECT_EQ(pc::bios::takeKey(machine.memory()), std::optional<uint16_t>{0x1E61});
    EXPECT_EQ(pc::bios::takeKey(machine.memory()), std::nullopt);
}

TEST(KeyboardBiosBuffer, AByteWaitingWhileMaskedIsTakenWhenTheLineOpens) {
    pc::Machine machine;
    const uint8_t initial = machine.readPort(kMaskPort);
    maskKeyboardLine(machine);
    schedule(machine, 1 * kMs, {kAMake});
    machine.busyWork(3000);
    EXPECT_TRUE(pc::bios::keyBufferEmpty(machine.memory()));

    machine.writePort(kMaskPort, initial);
    // No time is spent between opening the line and this check, so the waiting byte must be
    // handled by the time the mask write returns.
    EXPECT_EQ(pc::bios::takeKey(machine.memory()), std::optional<uint16_t>{0x1E61});
}

TEST(KeyboardBiosBuffer, DosFlushFunctionEmptiesTheBufferBeforeItsInputFunction) {
    struct Case {
        uint8_t function;  // AL
        bool flush;        // AH = 0x0C first, else AH = AL directly
        bool keyReturned;
    };
    const Case cases[] = {
        {0x06, false, true},   // direct console input alone finds the key
        {0x06, true, false},   // after the flush it finds none
        {0x00, true, false},   // a flush alone
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        schedule(machine, 1 * kMs, {kEnterMake, kEnterBreak});
        machine.busyWork(5000);
        // Without a key in the buffer to begin with, an empty one afterwards would prove nothing.
        ASSERT_FALSE(pc::bios::keyBufferEmpty(machine.memory()));

        hw::RegisterSet registers;
        // AH is the first argument. For function 0x06 this gives AX = 0x0C06 with the flush and
        // 0x0606 without it.
        registers.ax = hw::makeWord(testCase.flush ? 0x0C : testCase.function, testCase.function);
        // DL = 0xFF asks function 0x06 for input; another value would be a character to print.
        registers.dx = 0x00FF;
        machine.softwareInterrupt(0x21, registers);

        if (testCase.function == 0x06) {
            // Function 0x06 reports a key by clearing the zero flag and putting its character in
            // AL.
            EXPECT_EQ((registers.flags & hw::kZeroFlag) == 0, testCase.keyReturned);
            EXPECT_EQ(hw::lowByte(registers.ax), testCase.keyReturned ? 0x0D : 0x00);
        }
        EXPECT_EQ(pc::bios::keyBufferEmpty(machine.memory()), testCase.flush || testCase.keyReturned)
            << "AL " << int{testCase.function} << (testCase.flush ? " after a flush" : "");
    }
}

TEST(KeyboardPolling, ARepeatedDataReadJumpsToTheNextArrival) {
    enum class Line { Masked, Open };
    for (const Line line : {Line::Masked, Line::Open}) {
        pc::Machine machine;
        if (line == Line::Masked) {
            maskKeyboardLine(machine);
        }
        DataReadLog log;
        machine.addObserver(&log);
        // The odd 123 ns keep the arrival off round times, so the exact match below needs a jump
        // to the arrival itself, not a step that happens to land there.
        const uint64_t arrivalNs = 100 * kMs + 123;
        schedule(machine, arrivalNs, {kEnterMake});
        schedule(machine, 300 * kMs, {kEnterBreak});

        while (machine.readPort(kDataPort) != kEnterMake) {
        }

        ASSERT_FALSE(log.times.empty());
        EXPECT_EQ(log.times.back(), arrivalNs) << (line == Line::Masked ? "masked" : "open");
        // Reads of about a microsecond would need some 100,000 rounds to cover 100 ms.
        EXPECT_LT(log.times.size(), 20u) << "the poll was not taken to the arrival";
        // A poll on the status port meets the next byte the same way.
        if (line == Line::Masked) {
            // Done only with the line masked: with it open, the BIOS would take the byte and clear
            // the flag.
            while (!outputFull(machine)) {
            }
            // The read that sees the flag starts at the arrival, and the clock then stands one
            // port access later.
            EXPECT_EQ(machine.nowNs(), 300 * kMs + machine.config().costs.portAccessNs);
        }
    }
}

// The Enter make code arrives while one of the poll's reads spends its
// microsecond. The next read must see it: taking the poll on to the break
// code's arrival would lose the key. Each case puts the arrival after a
// different read of the loop.
TEST(KeyboardPolling, AByteArrivingBetweenTwoReadsOfAPollIsSeen) {
    enum class Line { Masked, Open };
    for (const Line line : {Line::Masked, Line::Open}) {
        for (uint64_t readsBefore = 1; readsBefore <= 12; ++readsBefore) {
            // A short bound on waiting for keys that will not come, so a lost
            // key ends the poll quickly.
            pc::MachineConfig config;
            config.keyWaitLimitNs = 20 * kMs;
            pc::Machine machine(config);
            if (line == Line::Masked) {
                maskKeyboardLine(machine);
            }
            DataReadLog log;
            machine.addObserver(&log);
            // Starts the poll at a fixed time, whether or not masking the line has already spent
            // some port accesses.
            machine.advanceTo(10 * kMs);
            // Puts the arrival in the middle of read number `readsBefore`: for 3, at 10 ms + 3000
            // - 500 = 2500 ns, half way through the third microsecond.
            schedule(machine, 10 * kMs + readsBefore * 1000 - 500, {kEnterMake});
            schedule(machine, 60 * kMs, {kEnterBreak});

            const pc::RunResult result = machine.runRoutine([&] {
                // Forty reads leave ample room after the latest arrival, which falls during the
                // twelfth, and still bound the loop if the key is lost.
                for (int reads = 0; reads < 40 && machine.readPort(kDataPort) != kEnterMake; ++reads) {
                }
            });

            SCOPED_TRACE(std::string(line == Line::Masked ? "masked" : "open") + ", " +
                         std::to_string(readsBefore) + " reads before the arrival");
            EXPECT_EQ(result.outcome, pc::RunOutcome::Returned);
            ASSERT_FALSE(log.values.empty());
            EXPECT_EQ(log.values.back(), kEnterMake);
            // The latest arrival is at 10.0115 ms, so a last read before 11 ms shows that the poll
            // was not carried on towards the break code at 60 ms.
            EXPECT_LT(log.times.back(), 11 * kMs);
        }
    }
}

}  // namespace
