// The resident FM music driver: an instrument table, a clock rate and a
// music block from the input, handed over as a program would (functions 2,
// 4 and 6 through its interrupt), then the emulated clock run for a bounded
// time, the driver sequencing as it goes.
//
// Input: clock period (2 bytes, little-endian), instrument count (1 byte),
// transpose (1 byte, signed), then the instrument table (16 bytes an
// instrument) and the music block.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "pc/fmdriver/resident_driver.h"
#include "pc/machine.h"

namespace {

constexpr uint16_t kDataSegment = 0x3000;
constexpr uint8_t kDriverInterrupt = 0x80;
// At most this many driver clock ticks or emulated seconds, whichever
// comes first, so every input ends.
constexpr uint64_t kMaxTicks = 2'000;
constexpr uint64_t kMaxEmulatedNs = 5'000'000'000;

void callDriver(pc::Machine& machine, uint16_t function, uint16_t ax, uint16_t cx, uint16_t dx) {
    hw::RegisterSet registers;
    registers.bx = function;
    registers.ax = ax;
    registers.cx = cx;
    registers.dx = dx;
    machine.softwareInterrupt(kDriverInterrupt, registers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const auto period = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const uint8_t instruments = data[2];
    const auto transpose = static_cast<int8_t>(data[3]);
    const std::size_t body = std::min<std::size_t>(size - 4, 0xFFFF);

    pc::MachineConfig config;
    config.musicDriverInterrupt = kDriverInterrupt;
    pc::Machine machine(config);
    // No pixels: the driver's work is what each run should cost.
    machine.vga().setDrawing(false);
    for (std::size_t i = 0; i < body; ++i) {
        machine.memory().write8(pc::linearAddress({kDataSegment, static_cast<uint16_t>(i)}), data[4 + i]);
    }
    const auto musicOffset = static_cast<uint16_t>(std::min<std::size_t>(body, instruments * 16u));
    callDriver(machine, 2, 0, instruments, kDataSegment);  // instrument table at offset 0
    callDriver(machine, 4, period, 0, 0);
    callDriver(machine, 5, static_cast<uint16_t>(static_cast<int16_t>(transpose)), 0, 0);
    callDriver(machine, 6, musicOffset, 0, kDataSegment);

    const uint64_t periodNs = (static_cast<uint64_t>(period == 0 ? 65'536 : period) * 1'000'000'000) / 1'193'182;
    const uint64_t bound = std::min(kMaxEmulatedNs, machine.nowNs() + kMaxTicks * std::max<uint64_t>(periodNs, 1));
    machine.advanceTo(bound);
    callDriver(machine, 7, 0, 0, 0);
    return 0;
}
