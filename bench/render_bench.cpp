// Cost of drawing one 720x400 text frame from the adapter's state, away from
// the beam: the per-frame work of the display path, as DAC indices, and as
// RGBA for a front end that shows it.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "pc/machine.h"

namespace {

enum class Blinking { None, CellsAndCursor };

// A screenful of varied text: every code and colour pair, with bit 7 of the
// attribute (blink) left clear unless asked for. The cursor is hidden unless
// blinking is asked for, when it sits mid-screen as a full block.
void fillScreen(pc::Machine& machine, Blinking blinking) {
    for (uint16_t cell = 0; cell < 2000; ++cell) {
        const auto code = static_cast<uint8_t>(cell * 7 + cell / 80);
        auto attribute = static_cast<uint8_t>((cell * 13 + cell / 80 * 3) & 0x7F);
        if (blinking == Blinking::CellsAndCursor && cell % 3 == 0) {
            attribute = static_cast<uint8_t>(attribute | 0x80);
        }
        machine.memory().write8(pc::kTextMemoryStart + cell * 2u, code);
        machine.memory().write8(pc::kTextMemoryStart + cell * 2u + 1, attribute);
    }
    machine.writePort(0x3D4, 0x0A);
    machine.writePort(0x3D5, blinking == Blinking::CellsAndCursor ? 0x00 : 0x20);
    machine.writePort(0x3D4, 0x0B);
    machine.writePort(0x3D5, 0x0F);
    const uint16_t location = 12 * 80 + 40;
    machine.writePort(0x3D4, 0x0E);
    machine.writePort(0x3D5, static_cast<uint8_t>(location >> 8));
    machine.writePort(0x3D4, 0x0F);
    machine.writePort(0x3D5, static_cast<uint8_t>(location & 0xFF));
}

void renderFrames(benchmark::State& state, Blinking blinking) {
    pc::Machine machine;
    fillScreen(machine, blinking);
    uint64_t frame = 0;
    for (auto _ : state) {
        // Successive frame numbers walk through the cursor and blink phases.
        const uint8_t* indices = machine.vga().renderStillIndices(frame++);
        benchmark::DoNotOptimize(indices);
        benchmark::ClobberMemory();
    }
    // Items are frames: items_per_second is frames rendered a second.
    state.SetItemsProcessed(state.iterations());
}

// A frame drawn and made into RGBA whole, as for a window or a PNG: the
// pixel mask changes at every frame, so every line's colours do.
void BM_RenderFrameInColour(benchmark::State& state) {
    pc::Machine machine;
    fillScreen(machine, Blinking::None);
    uint8_t mask = 0xFF;
    for (auto _ : state) {
        mask = mask == 0xFF ? 0xFE : 0xFF;
        machine.writePort(0x3C6, mask);
        const uint32_t* pixels = machine.vga().renderStill(0);
        benchmark::DoNotOptimize(pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RenderFrame(benchmark::State& state) { renderFrames(state, Blinking::None); }
void BM_RenderFrameWithBlink(benchmark::State& state) { renderFrames(state, Blinking::CellsAndCursor); }

BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameWithBlink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrameInColour)->Unit(benchmark::kMicrosecond);

}  // namespace
